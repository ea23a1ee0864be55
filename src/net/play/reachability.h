#pragma once

#include <string>

// The reachability question a program asks a peer directory: "can you reach me?". The
// directory connects back to the address the question came from, at the given port,
// asks the service there for its HTTP page, and answers whether a Kestrun program
// greeted it. A directory without this path answers something else, which counts as no
// answer.
//
//   question: GET <directory origin>/kestrun-reachability?port=<port>&<request tag>
//   answer (text/plain, one line):
//
//   | text                           | meaning                                     |
//   |--------------------------------|---------------------------------------------|
//   | "reachable"                    | a Kestrun program answered at the port      |
//   | "not reachable: " + reason     | nothing, or something else, answered        |
//
// Reasons the directory gives are the three below; a program shows any other as it stands.
inline constexpr char ReasonConnectionRefused[] = "connection refused";
inline constexpr char ReasonNoAnswer[] = "no answer";
inline constexpr char ReasonNotKestrun[] = "not a Kestrun program";
inline constexpr char ReachabilityPath[] = "/kestrun-reachability";
inline constexpr char ReachabilityRequestTag[] = "9E2F61C0A4B7D35818C6E0F27D4A9B13";
inline constexpr char ReachableAnswer[] = "reachable";
inline constexpr char NotReachableAnswer[] = "not reachable";

struct TReachability {
    enum TState { Unknown, Reachable, NotReachable };
    TState State = Unknown;
    std::string Reason; // why not, as the directory or this program says it

    bool operator==(const TReachability&) const = default;
};

// The question for the directory at directoryUrl (its scheme, host and port are kept;
// path and query are replaced); empty when directoryUrl has no "scheme://host".
std::string ReachabilityUrl(const std::string& directoryUrl, int port);

// The answer in a reply body; Unknown when the body is no answer of this form.
TReachability ParseReachability(const std::string& body);

// The body a directory writes.
std::string ReachabilityAnswerText(bool reachable, const std::string& reason);
