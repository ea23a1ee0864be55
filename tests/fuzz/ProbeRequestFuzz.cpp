// What an accepted connection received, read as the HTTP request of a reachability
// probe: the command comes out trimmed and without blanks, and the answer is always the
// whole fixed page around it.
#include "FuzzInput.h"

#include "net/service/ProbePage.h"
#include "platform/TextTrim.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    const std::string received = input.Rest();
    const bool request = IsProbeRequest(received);
    FUZZ_CHECK(!request || received.rfind("GET ", 0) == 0);

    const std::string command = ProbeCommand(received);
    FUZZ_CHECK(command == Platform::TrimBlanks(command));
    FUZZ_CHECK(command.find(' ') == std::string::npos);
    FUZZ_CHECK(command.size() <= received.size());

    const std::string answer = ProbeAnswer(received, "Kestrun 1.0", "01/02/03 04:05:06");
    FUZZ_CHECK(answer.rfind("HTTP/1.1 200 OK\r\n", 0) == 0);
    const std::string end = "</body></html>\r\n";
    FUZZ_CHECK(answer.size() > end.size() &&
               answer.compare(answer.size() - end.size(), end.size(), end) == 0);
    const bool version = answer.find("\r\nKestrun 1.0\r\n") != std::string::npos;
    FUZZ_CHECK(version == (command == ProbeVersionCommand));
    return 0;
}
