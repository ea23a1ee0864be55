/*
 * Builds the question for a directory and converts between its one-line answer and a state.
 * ParseReachability reads what ReachabilityAnswerText writes, so the two must change together;
 * unusable input gives an empty URL or Unknown, not an error.
 */
#include "reachability.h"

std::string ReachabilityUrl(const std::string& directoryUrl, int port) {
    const auto scheme = directoryUrl.find("://");
    if (scheme == std::string::npos || scheme == 0 || port <= 0 || port > 65535)
        return {};
    const auto hostStart = scheme + 3;
    // With no path, query or fragment this is npos and substr takes the whole string; a "/" right
    // after "://" leaves only the scheme, refused below.
    const auto hostEnd = directoryUrl.find_first_of("/?#", hostStart);
    const std::string origin = directoryUrl.substr(0, hostEnd);
    if (origin.size() == hostStart)
        return {};
    return origin + ReachabilityPath + "?port=" + std::to_string(port);
}

TReachability ParseReachability(const std::string& body) {
    std::string line = body.substr(0, body.find_first_of("\r\n"));
    // One short line; anything longer is not ours to show.
    if (line.size() > 200)
        return {};
    if (line == ReachableAnswer)
        return {TReachability::Reachable, {}};
    const std::string notReachable = std::string(NotReachableAnswer);
    if (line == notReachable)
        return {TReachability::NotReachable, {}};
    if (line.starts_with(notReachable + ": ")) {
        std::string reason = line.substr(notReachable.size() + 2);
        for (char& c : reason)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
                c = '?';
        return {TReachability::NotReachable, reason};
    }
    return {};
}

std::string ReachabilityAnswerText(bool reachable, const std::string& reason) {
    if (reachable)
        return std::string(ReachableAnswer) + "\n";
    return std::string(NotReachableAnswer) + (reason.empty() ? "" : ": " + reason) + "\n";
}
