#include "engine/GTPAnswers.h"
#include "engine/GTPFraming.h"
#include "engine/GTPProtocol.h"
#include "engine/GTPVertex.h"

#include <gtest/gtest.h>

TEST(GTPVertex, PointsAndTheirTextAgree) {
    const struct {
        TPoint Point;
        const char* Text;
    } cases[] = {{{1, 1}, "A1"},    {{8, 3}, "H3"},    {{9, 1}, "J1"},
                 {{16, 16}, "Q16"}, {{19, 19}, "T19"}, {{4, 4}, "D4"}};
    for (const auto& c : cases) {
        EXPECT_EQ(PointToVertex(c.Point), c.Text);
        EXPECT_EQ(VertexToPoint(c.Text), c.Point) << c.Text;
    }
}

TEST(GTPVertex, EveryPointOutsideOneToNineteenIsAPass) {
    for (TPoint p : {TPoint{20, 5}, TPoint{0, 3}, TPoint{5, 0}, TPoint{3, 20}, PassPoint})
        EXPECT_EQ(PointToVertex(p), "pass");
}

TEST(GTPVertex, ReadingIsLenientInCaseAndStrictInForm) {
    const struct {
        const char* Text;
        TPoint Point;
    } cases[] = {
        {"d4", {4, 4}},         {"q16", {16, 16}},  {"PASS", PassPoint}, {"pass", PassPoint},
        {"resign", PassPoint},  {"I5", PassPoint},  {"", PassPoint},     {"D", PassPoint},
        {"D4x", PassPoint},     {"A25", PassPoint}, {"A0", PassPoint},   {"Z3", PassPoint},
        {"T123456", PassPoint},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VertexToPoint(c.Text), c.Point) << '"' << c.Text << '"';
}

TEST(GTPAnswers, WordsAreSplitAtRunsOfSpacesOnly) {
    const std::string text = "  = G7  C3\nA1 \r\n";
    EXPECT_EQ(GetWord(text, 0), "=");
    EXPECT_EQ(GetWord(text, 1), "G7");
    EXPECT_EQ(GetWord(text, 2), "C3\nA1"); // a line break does not separate
    EXPECT_EQ(GetWord(text, 3), "");
    EXPECT_EQ(GetWord(text, 1, true), "G7  C3\nA1");
    EXPECT_EQ(GetWord("", 0), "");
    EXPECT_EQ(GetWord("=", 1, true), "");
}

TEST(GTPAnswers, ScoresArePositiveWhenBlackLeads) {
    const struct {
        const char* Text;
        double Score;
    } cases[] = {{"B+12.5", 12.5}, {"W+3.5", -3.5},
                 {"0", 0},         {"", 0},
                 {"b+7", 7},       {"B+35.7 (upper bound: -18.8, lower: -52.6)", 35.7},
                 {"W+x", 0},       {"unknown command", 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ReadScore(c.Text), c.Score) << c.Text;
}

TEST(GTPAnswers, BoardGroupsBecomeRowsFromTheTop) {
    TBoardPosition p = ReadBoard("{X O . }\n{. . X }trailing");
    EXPECT_EQ(p.At(1, 1), (TBoardCell{StoneBlack, -1}));
    EXPECT_EQ(p.At(1, 2), (TBoardCell{StoneWhite, -1}));
    EXPECT_EQ(p.At(1, 3), (TBoardCell{StoneEmpty, -1}));
    EXPECT_EQ(p.At(1, 4), (TBoardCell{StoneEmpty, 0})); // not read
    EXPECT_EQ(p.At(2, 3), (TBoardCell{StoneBlack, -1}));
    EXPECT_EQ(p.At(3, 1), (TBoardCell{}));

    // A row text of 37 characters holds only 18 points; odd characters are empty points.
    std::string row(37, ' ');
    for (int i = 0; i < 37; i += 2)
        row[i] = 'X';
    row[2] = '?';
    p = ReadBoard("{" + row + "}");
    EXPECT_EQ(p.At(1, 1).Stone, StoneBlack);
    EXPECT_EQ(p.At(1, 2).Stone, StoneEmpty);
    EXPECT_EQ(p.At(1, 18).Stone, StoneBlack);
    EXPECT_EQ(p.At(1, 19), (TBoardCell{}));

    EXPECT_EQ(ReadBoard("unknown command"), TBoardPosition{});
    EXPECT_EQ(ReadBoard("} {X }"), TBoardPosition{}); // "{" must come before "}"
}

TEST(GTPAnswers, WrittenBoardReadsBack) {
    TBoardPosition p;
    for (int size : {9, 13, 19}) {
        p = {};
        p.At(1, 1).Stone = StoneBlack;
        p.At(size, size).Stone = StoneWhite;
        p.At(2, 5).Stone = StoneWhite;
        TBoardPosition back = ReadBoard(WriteBoard(p, size));
        for (int r = 1; r <= size; ++r)
            for (int c = 1; c <= size; ++c) {
                EXPECT_EQ(back.At(r, c).Stone, p.At(r, c).Stone) << size << ": " << r << "," << c;
                EXPECT_EQ(back.At(r, c).Order, -1);
            }
    }
    EXPECT_EQ(WriteBoard(TBoardPosition{}, 9).substr(0, 20), "{. . . . . . . . . }");
}

TEST(GTPFraming, AnAnswerEndsAtABlankLineWhereverTheChunksSplitIt) {
    const std::string wire[] = {"= D4\r\n\r\n", "= D4\n\n", "= D4\r\n\n"};
    for (const std::string& text : wire) {
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            TGTPFraming framing;
            std::string answer;
            framing.Append(text.substr(0, cut));
            const bool early = framing.TakeAnswer(answer);
            EXPECT_EQ(early, cut == text.size()) << cut;
            framing.Append(text.substr(cut));
            if (!early) {
                ASSERT_TRUE(framing.TakeAnswer(answer)) << cut;
            }
            EXPECT_EQ(answer, "= D4");
            EXPECT_FALSE(framing.TakeAnswer(answer));
        }
    }
    TGTPFraming framing;
    std::string answer;
    framing.Append("= {. . }\n{. X }\n\nstray");
    ASSERT_TRUE(framing.TakeAnswer(answer));
    EXPECT_EQ(answer, "= {. . }\n{. X }");
    EXPECT_EQ(framing.Pending(), ""); // what follows the blank line answers nothing
}

TEST(GTPProtocolText, KomiIsWrittenInItsShortestForm) {
    EXPECT_EQ(KomiText(3.75), "3.75");
    EXPECT_EQ(KomiText(0), "0");
    EXPECT_EQ(KomiText(5.5), "5.5");
    EXPECT_EQ(KomiText(-2), "-2");
}
