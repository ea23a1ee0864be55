/*
 * Checks the small page that answers a plain HTTP request, without using a socket. IsProbeRequest
 * decides whether a text counts as such a request, ProbeCommand takes the command out of it, and
 * ProbeAnswer joins fixed header lines with one of two pages. Version and time are passed to
 * ProbeAnswer, so whole answers can be compared byte for byte. ProbeTimeText and the blank
 * trimming are checked on their own.
 */
#include "net/service/ProbePage.h"
#include "platform/TextTrim.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Expected unchanged in front of either page, whatever the request was.
const std::string Header = "HTTP/1.1 200 OK\r\n"
                           "Connection: close\r\n"
                           "Context-Type: text/html\r\n"
                           "Context-Length: 10\r\n"
                           "Server: vantorServer_on_indy\r\n"
                           "\r\n";

const std::string DefaultPage = "<html><head><title>Kestrun</title></head>\r\n"
                                "<body>\r\n"
                                "This is Kestrun.<br>\r\n"
                                "Current time: 2026/12/15 16:49:46<br>\r\n"
                                "\r\n"
                                "</body></html>\r\n";

const std::string VersionPage = "<html><head><title>Kestrun</title></head>\r\n"
                                "<body>\r\n"
                                "3.0\r\n"
                                "</body></html>\r\n";

// GET must be the very first text, in capitals. The version may stand in a later line, and HTTP/1
// without a minor number is enough.
TEST(ProbePage, RequestIsGetWithAnHttpOneVersionAnywhere) {
    struct TCase {
        const char* Text;
        bool Probe;
    } cases[] = {
        {"GET / HTTP/1.1\r\n\r\n", true},
        {"GET /?command=OSVERSION HTTP/1.0\r\n", true},
        {"GET /\r\nX: HTTP/1\r\n", true},
        {"GET / HTTP/2\r\n\r\n", false},
        {"GET /\r\n\r\n", false},
        {"get / HTTP/1.1\r\n", false},
        {"POST / HTTP/1.1\r\n", false},
        {" GET / HTTP/1.1\r\n", false},
        {"GET", false},
        {"", false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(IsProbeRequest(c.Text), c.Probe) << c.Text;
}

// A line end stops the command just as a blank does, but an ampersand does not, so OSVERSION&x=1
// is one command. Without command= the result is empty, the same as for an empty command.
TEST(ProbePage, CommandIsTheTextAfterCommandEqualsUpToABlank) {
    struct TCase {
        const char* Request;
        const char* Command;
    } cases[] = {
        {"GET /?command=OSVERSION HTTP/1.1\r\n\r\n", "OSVERSION"},
        {"GET /?command=osversion HTTP/1.1\r\n", "osversion"},
        {"GET /page?a=1&command=OSVERSION HTTP/1.1\r\n", "OSVERSION"},
        {"GET /?command=OSVERSION&x=1 HTTP/1.1\r\n", "OSVERSION&x=1"},
        {"GET /?command= HTTP/1.1\r\n", ""},
        {"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", ""},
        {"GET /?command=OSVERSION", "OSVERSION"},
        {"GET /?command=OSVERSION\r\n", "OSVERSION"},
        {"GET", ""},
        {"", ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ProbeCommand(c.Request), c.Command) << c.Request;
}

// The version page needs exactly OSVERSION: another case or one more character, as in OSVERSION2,
// gives the default page. The path plays no part in the choice.
TEST(ProbePage, AnswerIsTheHeaderLinesAndOneOfTwoPages) {
    struct TCase {
        const char* Request;
        std::string Page;
    } cases[] = {
        {"GET / HTTP/1.1\r\n\r\n", DefaultPage},
        {"GET /?command=OSVERSION HTTP/1.1\r\n\r\n", VersionPage},
        {"GET /?command=osversion HTTP/1.1\r\n\r\n", DefaultPage},
        {"GET /?command=OSVERSION2 HTTP/1.1\r\n\r\n", DefaultPage},
        {"GET /../../etc/passwd HTTP/1.1\r\n\r\n", DefaultPage},
        {"GET %00%ff<script> HTTP/1.0\r\n\r\n", DefaultPage},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ProbeAnswer(c.Request, "3.0", "2026/12/15 16:49:46"), Header + c.Page)
            << c.Request;
}

// The clock's value cannot be foreseen, so the blank and the colon are all that is checked.
TEST(ProbePage, TimeTextHoldsADateAndATime) {
    const std::string text = ProbeTimeText();
    EXPECT_NE(text.find(' '), std::string::npos) << text;
    EXPECT_NE(text.find(':'), std::string::npos) << text;
}

TEST(ProbePage, TrimDropsBlanksAndControlCharactersAtBothEnds) {
    // The blank between the two words stays, since trimming works from the ends.
    EXPECT_EQ(Platform::TrimBlanks(" \t\r\n peer list \r\n\x01"), "peer list");
    EXPECT_EQ(Platform::TrimBlanks(" \r\n "), "");
    EXPECT_EQ(Platform::TrimBlanks("a"), "a");
    EXPECT_EQ(Platform::TrimBlanks("\xB0\xA1 "), "\xB0\xA1"); // bytes above 0x7F are text
}

} // namespace
