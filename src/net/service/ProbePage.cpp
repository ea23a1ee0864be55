/*
 * Recognises an HTTP GET in received text and builds the page that answers it. ProbeAnswer takes
 * the command from ProbeCommand and chooses between the version text and the default page; both
 * the version and the time come from the caller, so the answer depends on its arguments alone.
 */
#include "ProbePage.h"

#include "platform/TextTrim.h"

#include <algorithm>
#include <ctime>

bool IsProbeRequest(std::string_view received) {
    return received.starts_with("GET ") && received.find("HTTP/1") != std::string_view::npos;
}

std::string ProbeCommand(std::string_view request) {
    // The min keeps substr from throwing on requests shorter than three characters. "GET
    // /?command=OSVERSION HTTP/1.1" becomes "/?command=OSVERSION HTTP/1.1", and the text between
    // the key and the next space is "OSVERSION".
    const std::string rest(Platform::TrimBlanks(
        std::string_view(request).substr(std::min<std::size_t>(3, request.size()))));
    constexpr std::string_view key = "command=";
    const std::size_t at = rest.find(key);
    if (at == std::string::npos)
        return {};
    const std::size_t start = at + key.size();
    const std::size_t blank = rest.find(' ', start);
    return std::string(Platform::TrimBlanks(std::string_view(rest).substr(
        start, blank == std::string::npos ? std::string::npos : blank - start)));
}

std::string ProbeAnswer(std::string_view request, std::string_view versionText,
                        std::string_view timeText) {
    std::string answer = "HTTP/1.1 200 OK\r\n"
                         "Connection: close\r\n"
                         "Context-Type: text/html\r\n"
                         "Context-Length: 10\r\n"
                         "Server: vantorServer_on_indy\r\n"
                         "\r\n"
                         "<html><head><title>Kestrun</title></head>\r\n"
                         "<body>\r\n";
    if (ProbeCommand(request) == ProbeVersionCommand) {
        answer.append(versionText).append("\r\n");
    } else {
        answer.append("This is Kestrun.<br>\r\n");
        answer.append("Current time: ").append(timeText).append("<br>\r\n");
        answer.append("\r\n");
    }
    answer.append("</body></html>\r\n");
    return answer;
}

std::string ProbeTimeText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Fills the caller's own struct, so simultaneous calls from several connection threads share
    // no buffer.
    localtime_r(&now, &local);
    char text[128];
    // Gives 0 when the text does not fit, and the result is then empty.
    const std::size_t n = std::strftime(text, sizeof text, "%x %X", &local);
    return std::string(text, n);
}
