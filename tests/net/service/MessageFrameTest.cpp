/*
 * Checks that frames are built and cut back out as the same text. MakeFrame puts a hex body in
 * braces behind the marker, and CutFrames takes a receive buffer by reference, returns the
 * complete bodies in order and leaves the unused text in the buffer. The table pins down what is
 * cut and what stays. The later tests feed MakeFrame's output back through CutFrames, split at
 * each position and in bulk, reusing the same buffer as a receiver would between reads.
 */
#include "net/service/MessageFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string M(FrameMarker);

struct TCutCase {
    const char* Name;
    std::string Buffer;
    std::vector<std::string> Bodies;
    // A cut ends at the closing brace, so the line ends behind the last frame stay here until a
    // later frame is cut.
    std::string Left;
};

class FrameCutting : public ::testing::TestWithParam<TCutCase> {};

TEST_P(FrameCutting, CutsEveryCompleteFrameAndKeepsTheRest) {
    std::string buffer = GetParam().Buffer;
    EXPECT_EQ(CutFrames(buffer), GetParam().Bodies);
    EXPECT_EQ(buffer, GetParam().Left);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameCutting,
    ::testing::Values(
        TCutCase{"OneFrame", M + "{4142}\r\n", {"4142"}, "\r\n"},
        TCutCase{"LineWrittenFrame", M + "{4142}\r\n\r\n", {"4142"}, "\r\n\r\n"},
        TCutCase{"TwoFramesInOneChunk", M + "{41}\r\n" + M + "{42}\r\n", {"41", "42"}, "\r\n"},
        TCutCase{"BothLineEndsMixed",
                 M + "{41}\r\n\r\n" + M + "{42}\r\n" + M + "{43}\r\n\r\n",
                 {"41", "42", "43"},
                 "\r\n\r\n"},
        TCutCase{"LeftoverLineEndsBeforeTheNextFrame", "\r\n\r\n" + M + "{41}\r\n", {"41"}, "\r\n"},
        TCutCase{"FirstHalfOfAFrame", M + "{41", {}, M + "{41"},
        TCutCase{"CompleteFrameThenAHalf", M + "{41}\r\n" + M + "{4", {"41"}, "\r\n" + M + "{4"},
        TCutCase{"HalfAMarker", "BRISVANE-COMM", {}, "BRISVANE-COMM"},
        TCutCase{"BracesWithoutMarker", "{41}", {}, "{41}"},
        TCutCase{"ClosingBraceFirst", M + "}{41}", {}, M + "}{41}"},
        TCutCase{"EmptyBody", M + "{}\r\n", {""}, "\r\n"},
        TCutCase{"TextBeforeTheBraceGoesWithTheFrame", "junk" + M + "xx{41}tail", {"41"}, "tail"},
        TCutCase{"MarkerAnywhereInTheBuffer", "{41}" + M, {"41"}, M},
        TCutCase{"SecondBodyWithoutItsMarkerStays", M + "{41}{42}", {"41"}, "{42}"},
        TCutCase{"EmptyBuffer", "", {}, ""}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(MessageFrame, IsMarkerBracedHexAndOneOrTwoLineEnds) {
    EXPECT_EQ(MakeFrame("00FF", false), M + "{00FF}\r\n");
    EXPECT_EQ(MakeFrame("00FF", true), M + "{00FF}\r\n\r\n");
    EXPECT_EQ(MakeFrame("", false), M + "{}\r\n");
    EXPECT_TRUE(HasFrameMarker("xx" + M + "yy"));
    EXPECT_FALSE(HasFrameMarker(M.substr(0, M.size() - 1)));
}

TEST(MessageFrame, FrameSplitAnywhereIsCutOnceWhole) {
    const std::string frames = MakeFrame("0102", true) + MakeFrame("0304", false);
    // Both ends are included: at 0 the first chunk is empty, at frames.size() the second is. What
    // the first cut leaves must stay in the buffer, because the rest is appended to it.
    for (std::size_t split = 0; split <= frames.size(); ++split) {
        std::string buffer = frames.substr(0, split);
        std::vector<std::string> bodies = CutFrames(buffer);
        buffer += frames.substr(split);
        for (std::string& b : CutFrames(buffer))
            bodies.push_back(b);
        EXPECT_EQ(bodies, (std::vector<std::string>{"0102", "0304"})) << "split at " << split;
    }
}

TEST(MessageFrame, ManyFramesInOneBufferComeOutInOrder) {
    std::string buffer;
    std::vector<std::string> expected;
    for (int i = 0; i < 5000; ++i) {
        expected.push_back(std::to_string(i));
        buffer += MakeFrame(expected.back(), i % 2 == 0);
    }
    buffer += M + "{12"; // and the start of one more
    EXPECT_EQ(CutFrames(buffer), expected);
    // The last index, 4999, is odd, so its frame was made with one line end, and that single \r\n
    // stays in front of the unfinished frame.
    EXPECT_EQ(buffer, "\r\n" + M + "{12");
}

} // namespace
