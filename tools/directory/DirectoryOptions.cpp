/*
 * Turns the command line into settings. The loop walks the arguments once: flags stand alone,
 * other options take the next argument as their value, which is checked before it replaces the
 * default. The first problem ends the parse with no options and a reason in error. An option given
 * twice keeps the later value.
 */
#include "DirectoryOptions.h"

#include <charconv>
#include <limits>

namespace {

// The whole text as a number of first..last.
template <typename T> bool ReadNumber(const std::string& text, T first, T last, T& value) {
    // from_chars takes no leading space or plus sign and stops at the first character that does
    // not fit: for "80x" end points at the x, so the text is refused. A number too large for T
    // comes back as a problem. value is written only on success, so a default survives a bad text.
    T parsed{};
    const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (problem != std::errc() || end != text.data() + text.size() || text.empty() ||
        parsed < first || parsed > last)
        return false;
    value = parsed;
    return true;
}

bool ReadHostPort(const std::string& text, std::string& host, int& port) {
    // The last colon parts host and port, so a host may hold colons itself: "::1:6379" gives "::1"
    // and 6379, while ":6379" is refused for its empty host.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    // Written before the port is checked; on a bad port ParseDirectoryOptions drops the options as
    // a whole.
    host = text.substr(0, colon);
    return ReadNumber(text.substr(colon + 1), 1, 65535, port);
}

} // namespace

std::optional<TDirectoryOptions> ParseDirectoryOptions(const std::vector<std::string>& arguments,
                                                       std::string& error) {
    TDirectoryOptions options;
    constexpr std::size_t many = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        if (name == "--help" || name == "-h") {
            // Parsing goes on, so a bad option after --help still fails.
            options.Help = true;
            continue;
        }
        if (name == "--check-source") {
            options.Directory.CheckSource = true;
            continue;
        }
        // Checked before the name is looked up: a misspelt "--prot" in last place is told it needs
        // a value, while a bare word there is unknown.
        if (i + 1 >= arguments.size()) {
            error = name.starts_with("--") ? name + " needs a value" : "unknown argument " + name;
            return std::nullopt;
        }
        const std::string& value = arguments[++i];
        // For plain texts the comma expression assigns and yields true, and && skips it when the
        // value is empty. ReadNumber<std::size_t> is spelled out because the int literals would
        // clash with the std::size_t field in deducing T.
        bool good = true;
        if (name == "--port")
            good = ReadNumber(value, 0, 65535, options.Server.Port);
        else if (name == "--bind")
            good = !value.empty() && (options.Server.Host = value, true);
        else if (name == "--limit")
            good = ReadNumber<std::size_t>(value, 1, 10000, options.Directory.Limit);
        else if (name == "--max-peers")
            good = ReadNumber<std::size_t>(value, 1, many, options.MaxPeers);
        else if (name == "--threads")
            good = ReadNumber<std::size_t>(value, 1, 1024, options.Server.Threads);
        else if (name == "--max-per-source")
            good = ReadNumber<std::size_t>(value, 0, many, options.Server.MaxPerSource);
        else if (name == "--max-connections")
            good = ReadNumber<std::size_t>(value, 1, many, options.Server.MaxConnections);
        else if (name == "--request-seconds")
            good = ReadNumber(value, 1, 3600, options.Server.RequestSeconds);
        else if (name == "--redis")
            good = ReadHostPort(value, options.RedisHost, options.RedisPort);
        else if (name == "--key")
            good = !value.empty() && (options.Directory.PeerKey = value, true);
        else {
            error = "unknown argument " + name;
            return std::nullopt;
        }
        if (!good) {
            error = "bad value for " + name + ": " + value;
            return std::nullopt;
        }
    }
    return options;
}

// The defaults are written out by hand, such as 50 for --limit and 100000 for --max-peers, so a
// change in the settings structs needs one here too.
std::string DirectoryUsage() {
    return "Usage: kestrun-directory [options]\n"
           "The peer directory of Kestrun: remembers the programs that announce themselves\n"
           "and lists those seen in the last 20 minutes, most recent first.\n"
           "\n"
           "  --port N          port to listen on (default 8080; 0: any free port)\n"
           "  --bind ADDRESS    address to listen on (default 0.0.0.0)\n"
           "  --limit N         peers in one reply (default 50)\n"
           "  --max-peers N     peers remembered at most, the oldest dropped first\n"
           "                    (default 100000)\n"
           "  --redis HOST:PORT keep the peer table in Redis, shared by every directory\n"
           "                    that uses the same Redis (default: in this process)\n"
           "  --check-source    only take an announced address that is public and is the\n"
           "                    address the request came from\n"
           "  --key TEXT        key of the peer text cipher (default: the programs' default)\n"
           "  --threads N       threads serving the connections (default 4)\n"
           "  --request-seconds N\n"
           "                    time a client has for each whole request header; also\n"
           "                    how long an idle connection stays open (default 5)\n"
           "  --max-per-source N\n"
           "                    open connections from one address (default 32; 0: no\n"
           "                    limit, for a directory behind a proxy that limits them)\n"
           "  --max-connections N\n"
           "                    open connections in all (default 20000)\n"
           "  --help            this text\n"
           "\n"
           "It logs one line to standard error when it starts and one per kind of refused\n"
           "request (repeats counted, at most one line a minute per kind). It ends on\n"
           "SIGINT or SIGTERM.\n";
}
