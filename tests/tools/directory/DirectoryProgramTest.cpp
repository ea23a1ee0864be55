// The kestrun-directory program from the program folder, as an administrator runs it.
#include "DirectoryProgram.h"
#include "DirectoryTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Starts the directory as a process of its own with command-line arguments, reads the port from
// its first line of output, talks to it over loopback HTTP and compares its exit code. That line
// has to be read before the first request, because with port 0 the number is known only from
// there. Ask returns an empty list for a failed request and for a status other than 200 as well as
// for an empty reply, so a test wanting proof of an answer has to expect an address.
std::vector<TPeer> Ask(int port, const std::string& path) {
    httplib::Client client("127.0.0.1", port);
    const auto result = client.Get(path.c_str());
    return result && result->status == 200 ? ReadReply(result->body) : std::vector<TPeer>{};
}

TEST(DirectoryProgram, ServesFromMemoryAndEndsOnTerminate) {
    TDirectoryProgram program({"--port", "0", "--bind", "127.0.0.1", "--limit", "1"});
    const std::string listening = program.FirstLine();
    ASSERT_TRUE(listening.find("(memory)") != std::string::npos) << listening;
    const int port = ListeningPort(listening);

    Ask(port, DirectoryPath(Announcement(MakePeer("a", 1, "127.0.0.2", 1976))));
    Ask(port, DirectoryPath(Announcement(MakePeer("b", 1, "127.0.0.3", 1976))));
    // Asking without an announcement leaves nobody out, so it is the limit of 1 that cuts the list
    // down to the later of the two peers.
    EXPECT_EQ(Addresses(Ask(port, DirectoryPath())), std::vector<std::string>{"127.0.0.3"});
    EXPECT_EQ(program.EndWith(SIGTERM), 0);
}

TEST(DirectoryProgram, LogsItsStartAndEachKindOfRefusalOnce) {
    TDirectoryProgram program({"--port", "0", "--bind", "127.0.0.1", "--check-source"});
    const std::string listening = program.FirstLine();
    EXPECT_NE(listening.find("kestrun-directory: listening on 127.0.0.1:"), std::string::npos);
    EXPECT_NE(listening.find("(memory, checking sources)"), std::string::npos) << listening;
    const int port = ListeningPort(listening);

    // Over loopback no announcement passes the source check; the second of a kind is
    // only counted.
    for (int i = 0; i < 2; ++i)
        Ask(port, DirectoryPath(Announcement(MakePeer("a", 1, "127.0.0.2", 1976))));
    Ask(port, "/?peerinfo=3AB");
    const std::string first = program.NextLine();
    EXPECT_NE(first.find("refused (announced address is not the public source address): 1"),
              std::string::npos)
        << first;
    // Had the second announcement been logged too, its line would stand here in place of the
    // missing tag.
    const std::string second = program.NextLine();
    EXPECT_NE(second.find("refused (request without the directory tag): 1"), std::string::npos)
        << second;
    EXPECT_EQ(program.EndWith(SIGTERM), 0);
}

TEST(DirectoryProgram, TwoProgramsShareOneRedis) {
    TRedisServer redis;
    ASSERT_TRUE(redis.Ready());
    const std::string at = "127.0.0.1:" + std::to_string(redis.Port());
    TDirectoryProgram first({"--port", "0", "--bind", "127.0.0.1", "--redis", at});
    TDirectoryProgram second({"--port", "0", "--bind", "127.0.0.1", "--redis", at});
    const std::string firstListening = first.FirstLine();
    ASSERT_TRUE(firstListening.find("(redis " + at + ")") != std::string::npos) << firstListening;
    const int firstPort = ListeningPort(firstListening);
    const int secondPort = ListeningPort(second.FirstLine());

    Ask(firstPort, DirectoryPath(Announcement(MakePeer("a", 1, "127.0.0.2", 1976))));
    // The answer leaves out b, the asker, so the one address in it was announced to the other
    // program and can have come only through Redis.
    EXPECT_EQ(Addresses(Ask(secondPort,
                            DirectoryPath(Announcement(MakePeer("b", 1, "127.0.0.3", 1976))))),
              std::vector<std::string>{"127.0.0.2"});
    // An interrupt and a terminate signal both count as an orderly end, with exit code 0.
    EXPECT_EQ(first.EndWith(SIGINT), 0);
    EXPECT_EQ(second.EndWith(SIGTERM), 0);
}

TEST(DirectoryProgram, EndsWithAReasonWhenItCannotStart) {
    struct TCase {
        const char* What;
        std::vector<std::string> Arguments;
        int ExitCode;
    };
    // Lives until the loop is over, since its port has to go on refusing while that case runs.
    const TRefusingLoopbackPort noRedis;
    const TCase cases[] = {
        {"unknown option", {"--colour", "red"}, 2},
        {"no Redis there",
         {"--port", "0", "--bind", "127.0.0.1", "--redis",
          "127.0.0.1:" + std::to_string(noRedis.Port())},
         1},
        {"not a local address", {"--port", "0", "--bind", "127.0.0.300"}, 1},
        {"help", {"--help"}, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TDirectoryProgram program(c.Arguments);
        // No signal is passed: each case has to end by itself, with 2 for a bad option, 1 for a
        // failed start and 0 for help.
        EXPECT_EQ(program.EndWith(0), c.ExitCode);
    }
}

} // namespace
