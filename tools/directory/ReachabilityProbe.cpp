/*
 * Connects back to a program over IPv4 and looks for a known title in what it sends. Answer checks
 * the port and claims one of a limited number of slots, then Probe connects, asks and reads on a
 * non-blocking socket, with poll doing the waiting against a deadline. An empty string from Probe
 * means success; other text is the reason passed on in the answer.
 */
#include "ReachabilityProbe.h"

#include "net/play/reachability.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>

namespace {

// What the service of a Kestrun program answers on its port: its page's title.
constexpr char KestrunGreeting[] = "<title>Kestrun</title>";
constexpr char Question[] = "GET /?command=OSVERSION HTTP/1.1\r\nConnection: close\r\n\r\n";
// The page is a few hundred bytes; more is not a Kestrun program's answer.
constexpr std::size_t MaxAnswer = 4096;

class TSocket {
public:
    TSocket() : FFd(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {}
    ~TSocket() {
        if (FFd >= 0)
            close(FFd);
    }
    int Fd() const { return FFd; }

private:
    int FFd;
};

// Never negative, since poll takes a negative timeout as waiting without end.
int Remaining(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// True also when poll reports an error or hang-up; the socket call that follows brings it out.
// After a signal the wait resumes with only the time that is left.
bool WaitFor(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    pollfd waiting{fd, events, 0};
    for (;;) {
        const int result = poll(&waiting, 1, Remaining(deadline));
        if (result > 0)
            return true;
        if (result == 0 || errno != EINTR)
            return false;
    }
}

} // namespace

std::string TReachabilityProbe::Answer(const std::string& address, const std::string& port) {
    int portNumber = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), portNumber);
    // The whole text must be a number: "80x" stops before the end, "+80" and an empty text do not
    // parse, and 70000 is out of range.
    if (error != std::errc{} || end != port.data() + port.size() || portNumber <= 0 ||
        portNumber > 65535)
        return ReachabilityAnswerText(false, "no port asked about");
    // Counting first and checking the earlier value keeps concurrent callers within AtOnce: with
    // 32 running, the next one sees 32, takes its count back and is told to wait.
    if (FRunning.fetch_add(1) >= FSettings.AtOnce) {
        FRunning.fetch_sub(1);
        return ReachabilityAnswerText(false, "busy, ask again later");
    }
    const std::string problem = Probe(address, portNumber);
    FRunning.fetch_sub(1);
    return ReachabilityAnswerText(problem.empty(), problem);
}

std::string TReachabilityProbe::Probe(const std::string& address, int port) const {
    sockaddr_in far{};
    far.sin_family = AF_INET;
    far.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, address.c_str(), &far.sin_addr) != 1)
        return "the question came from no IPv4 address";
    TSocket connection;
    if (connection.Fd() < 0)
        return "the directory cannot open a connection";
    const auto connectBy = std::chrono::steady_clock::now() + FSettings.ConnectTime;
    if (connect(connection.Fd(), reinterpret_cast<sockaddr*>(&far), sizeof far) != 0) {
        if (errno != EINPROGRESS)
            return ReasonConnectionRefused;
        if (!WaitFor(connection.Fd(), POLLOUT, connectBy))
            return ReasonNoAnswer;
        // Writable only means that the attempt has ended; SO_ERROR tells whether it succeeded.
        int failure = 0;
        socklen_t length = sizeof failure;
        getsockopt(connection.Fd(), SOL_SOCKET, SO_ERROR, &failure, &length);
        if (failure != 0)
            return failure == ECONNREFUSED ? std::string(ReasonConnectionRefused) : ReasonNoAnswer;
    }
    // One deadline covers sending and reading together, so a peer that trickles bytes cannot
    // extend it. With the default settings a probe waits about 3 + 3 = 6 seconds at most.
    const auto answerBy = std::chrono::steady_clock::now() + FSettings.AnswerTime;
    std::string question = Question;
    std::size_t sent = 0;
    while (sent < question.size()) {
        if (!WaitFor(connection.Fd(), POLLOUT, answerBy))
            return ReasonNoAnswer;
        const ssize_t wrote =
            send(connection.Fd(), question.data() + sent, question.size() - sent, MSG_NOSIGNAL);
        if (wrote <= 0 && errno != EAGAIN)
            return ReasonNotKestrun;
        if (wrote > 0)
            sent += static_cast<std::size_t>(wrote);
    }
    std::string answer;
    // The whole answer is searched each time, so a title split across two reads is found. The size
    // is checked before a read, so up to 4095 + 1024 = 5119 bytes may be held.
    while (answer.size() < MaxAnswer && answer.find(KestrunGreeting) == std::string::npos) {
        if (!WaitFor(connection.Fd(), POLLIN, answerBy))
            return answer.empty() ? std::string(ReasonNoAnswer) : ReasonNotKestrun;
        char buffer[1024];
        const ssize_t got = recv(connection.Fd(), buffer, sizeof buffer, 0);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            break;
        }
        answer.append(buffer, static_cast<std::size_t>(got));
    }
    return answer.find(KestrunGreeting) != std::string::npos ? std::string{} : ReasonNotKestrun;
}
