/*
 * Pins down the text side of talking to a Go engine: vertices, scores, boards, stone lists and
 * komi as strings, and the cutting of a byte stream into answers. The conversion tests are mostly
 * tables of input and expected value, run through one free function and sharing no state. The
 * framing tests drive an object that does keep state: chunks go in through Append, whole answers
 * come out through TakeAnswer, and DropPending or Clear discards what is left over. There the
 * order of calls matters, because a chunk may end in mid-line and later bytes are judged by what
 * came before them.
 */
#include "engine/GTPAnswers.h"
#include "engine/GTPFraming.h"
#include "engine/GTPProtocol.h"
#include "engine/GTPVertex.h"

#include <gtest/gtest.h>

// The column letters skip I, so X 8 is H while X 9 is J, and X 19 ends at T. The number is Y
// unchanged.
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

// One coordinate out of range is enough: {20, 5} fails on X alone and {5, 0} on Y alone. Callers
// therefore get a playable word even for a point that names no place on the board.
TEST(GTPVertex, EveryPointOutsideOneToNineteenIsAPass) {
    for (TPoint p : {TPoint{20, 5}, TPoint{0, 3}, TPoint{5, 0}, TPoint{3, 20}, PassPoint})
        EXPECT_EQ(PointToVertex(p), "pass");
}

// Unreadable text and a real pass give the same PassPoint, so a caller cannot tell "D4x" or
// "resign" from "pass" by the result. I5 is refused because no column has that letter, not because
// it is off the board.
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
    // The word after "C3\nA1" would be the closing "\r\n", yet index 3 must be empty: line ends at
    // the end of the text are trimmed. With the third argument true the result runs from that word
    // to the trimmed end, and the double space inside it stays.
    const std::string text = "  = G7  C3\nA1 \r\n";
    EXPECT_EQ(GetWord(text, 0), "=");
    EXPECT_EQ(GetWord(text, 1), "G7");
    EXPECT_EQ(GetWord(text, 2), "C3\nA1"); // a line break does not separate
    EXPECT_EQ(GetWord(text, 3), "");
    EXPECT_EQ(GetWord(text, 1, true), "G7  C3\nA1");
    EXPECT_EQ(GetWord("", 0), "");
    EXPECT_EQ(GetWord("=", 1, true), "");
}

// The number is negated for W, so "W+3.5" reads as -3.5, and text after the number is ignored.
// Whatever gives no finite number reads as 0, including "B+1e400", which overflows a double; 0
// thus means either a drawn game or no readable score.
TEST(GTPAnswers, ScoresArePositiveWhenBlackLeads) {
    const struct {
        const char* Text;
        double Score;
    } cases[] = {{"B+12.5", 12.5}, {"W+3.5", -3.5},
                 {"0", 0},         {"", 0},
                 {"b+7", 7},       {"B+35.7 (upper bound: -18.8, lower: -52.6)", 35.7},
                 {"W+x", 0},       {"unknown command", 0},
                 {"B+nan", 0},     {"W+inf", 0},
                 {"W+NaN", 0},     {"B+infinity", 0},
                 {"B+1e400", 0},   {"W+-inf", 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ReadScore(c.Text), c.Score) << c.Text;
}

TEST(GTPAnswers, BoardGroupsBecomeRowsFromTheTop) {
    // A point takes two characters, the stone and a filler, and each brace group is one row. Order
    // tells the cells apart afterwards: -1 marks a cell that was read, while 0 is the default of
    // one the text did not reach.
    TBoardPosition p = ReadBoard("{X O . }\n{. . X }trailing");
    EXPECT_EQ(p.At(1, 1), (TBoardCell{StoneBlack, -1}));
    EXPECT_EQ(p.At(1, 2), (TBoardCell{StoneWhite, -1}));
    EXPECT_EQ(p.At(1, 3), (TBoardCell{StoneEmpty, -1}));
    EXPECT_EQ(p.At(1, 4), (TBoardCell{StoneEmpty, 0})); // not read
    EXPECT_EQ(p.At(2, 3), (TBoardCell{StoneBlack, -1}));
    EXPECT_EQ(p.At(3, 1), (TBoardCell{}));

    // A row text of 37 characters holds only 18 points; odd characters are empty points.
    std::string row(37, ' ');
    // This sets an X at the even indexes 0 to 36, nineteen in all. The last one has no second
    // character to complete its pair, which is why column 19 stays at its default below. Index 2
    // is the second point, so the '?' lands in column 2.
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
        // The two corner stones lie on the diagonal and would survive a swap of rows and columns.
        // This one would come back at (5, 2) and fail the test.
        p.At(2, 5).Stone = StoneWhite;
        TBoardPosition back = ReadBoard(WriteBoard(p, size));
        for (int r = 1; r <= size; ++r)
            for (int c = 1; c <= size; ++c) {
                EXPECT_EQ(back.At(r, c).Stone, p.At(r, c).Stone) << size << ": " << r << "," << c;
                EXPECT_EQ(back.At(r, c).Order, -1);
            }
    }
    // Twenty characters are one whole row of size 9: an opening brace, nine points of two
    // characters, and a closing brace.
    EXPECT_EQ(WriteBoard(TBoardPosition{}, 9).substr(0, 20), "{. . . . . . . . . }");
}

TEST(GTPFraming, AnAnswerEndsAtABlankLineWhereverTheChunksSplitIt) {
    const std::string wire[] = {"= D4\r\n\r\n", "= D4\n\n", "= D4\r\n\n"};
    for (const std::string& text : wire) {
        // The cuts include both ends, so one of the two chunks may be empty. A cut before the last
        // byte, as in "= D4\r\n\r", must not yield an answer yet; the blank line counts only once
        // its "\n" has arrived.
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            TGTPFraming framing;
            std::string answer;
            framing.Append(text.substr(0, cut));
            const bool early = framing.TakeAnswer(answer);
            EXPECT_EQ(early, cut == text.size()) << cut;
            framing.Append(text.substr(cut));
            // When the first chunk held everything, the answer is already taken and a second call
            // here would rightly fail. Either way, one answer must come out and then no more.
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
    framing.DropPending();
    // What follows the blank line answers nothing: a stray answer is dropped, and the
    // rest of a line is no answer's start.
    framing.Append(" = 1\n\n");
    EXPECT_FALSE(framing.TakeAnswer(answer));
    EXPECT_EQ(framing.LastWords(), "stray = 1");
    // Unlike DropPending, Clear also forgets that a line was under way. The "=" that follows is at
    // a line start again and opens an answer.
    framing.Clear();
    framing.Append("= 1\n\n= stray");
    ASSERT_TRUE(framing.TakeAnswer(answer));
    framing.DropPending();
    EXPECT_EQ(framing.Pending(), "");
}

TEST(GTPFraming, LinesBeforeAnAnswerAreTheEnginesDiagnostics) {
    const struct {
        const char* Output;
        const char* Answer;
        const char* LastWords;
    } cases[] = {
        {"gnugo: warning\n= Q16\n\n", "= Q16", "gnugo: warning"},
        {"gnugo: warning\r\n= 1\r\n\r\n", "= 1", "gnugo: warning"},
        {"one\n\ntwo\n? unknown command\n\n", "? unknown command", "one / two"},
        {"  \n= 2\n\n", "= 2", ""},
        {"a\nb\nc\nd\n=\n\n", "=", "b / c / d"}, // the last three lines are kept
        {"x=1\n?x\n\n", "?x", "x=1"},            // "=" counts only at a line start
        {"= 1\n\n", "= 1", ""},
    };
    for (const auto& c : cases) {
        const std::string text = c.Output;
        // Cutting at every position covers a chunk that ends between "\n" and "=", where the line
        // start has to be remembered across two Append calls. A blank line among diagnostics, as
        // after "one", ends nothing because no answer has begun.
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            TGTPFraming framing;
            std::string answer;
            framing.Append(text.substr(0, cut));
            framing.Append(text.substr(cut));
            ASSERT_TRUE(framing.TakeAnswer(answer)) << c.Output << " cut at " << cut;
            EXPECT_EQ(answer, c.Answer) << c.Output << " cut at " << cut;
            EXPECT_EQ(framing.LastWords(), c.LastWords) << c.Output << " cut at " << cut;
        }
    }

    // Last words include a line not ended yet, and what follows a dropped answer; a long
    // line is cut short.
    TGTPFraming framing;
    std::string answer;
    // The stray answer spans two lines and is dropped up to its blank line, so neither line shows
    // up in the last words. The unfinished "Segmentation fa" is kept as an open line, and the next
    // chunk continues it instead of starting a new one.
    framing.Append("= D4\n\n= stray\n{X . }\n\nafter\nSegmentation fa");
    ASSERT_TRUE(framing.TakeAnswer(answer));
    framing.DropPending();
    EXPECT_EQ(framing.LastWords(), "after / Segmentation fa");
    framing.Append("ult");
    EXPECT_EQ(framing.LastWords(), "after / Segmentation fault");
    framing.Append("\n" + std::string(1000, 'w') + "\n");
    EXPECT_EQ(framing.LastWords(), "after / Segmentation fault / " +
                                       std::string(TGTPFraming::MaxLastWordsLineBytes, 'w'));
}

TEST(GTPFraming, AnswersInOneChunkAreTakenOneByOne) {
    TGTPFraming framing;
    std::string answer;
    framing.Append("= 19\n\nwarning\n= A1 B2\n\n= ");
    ASSERT_TRUE(framing.TakeAnswer(answer));
    EXPECT_EQ(answer, "= 19");
    ASSERT_TRUE(framing.TakeAnswer(answer));
    EXPECT_EQ(answer, "= A1 B2");
    EXPECT_FALSE(framing.TakeAnswer(answer));
    // TakeRest hands over the unfinished remainder and empties the buffer, whereas TakeAnswer
    // leaves an incomplete answer where it is.
    EXPECT_EQ(framing.TakeRest(), "= ");
    EXPECT_EQ(framing.Pending(), "");
}

TEST(GTPFraming, OutputThatNeverEndsIsBoundedAndCheap) {
    // Without a blank line, in console-sized chunks: each chunk is searched once, and
    // nothing past the bound is kept. (Searching the whole buffer per chunk took minutes.)
    const std::string chunk(1024, 'x');
    // The three starts reach the bound in different states: inside an answer's first line, inside
    // a diagnostic line that does not end, and inside a later line of an answer.
    for (const char* start : {"= ", "", "= {. . }\n"}) {
        TGTPFraming framing;
        framing.Append(start);
        std::string answer;
        std::size_t appended = 0;
        // The factor 8 only stops the loop if the overflow is never reported; the check after the
        // loop then fails instead of the test hanging.
        while (!framing.Overflowed() && appended < 8 * TGTPFraming::MaxAnswerBytes) {
            framing.Append(chunk);
            appended += chunk.size();
            ASSERT_FALSE(framing.TakeAnswer(answer));
            ASSERT_LE(framing.PendingSize(), TGTPFraming::MaxAnswerBytes + chunk.size());
        }
        EXPECT_TRUE(framing.Overflowed()) << start;
        // Overflow must not come early either: less than one chunk may be missing from the bound
        // when it is reported.
        EXPECT_GT(appended, TGTPFraming::MaxAnswerBytes - chunk.size()) << start;
        framing.Append("\n\n= 1\n\n"); // nothing more is collected
        EXPECT_FALSE(framing.TakeAnswer(answer));
    }

    // A long answer under the bound is still whole, and so are endless diagnostics, one
    // line at a time.
    TGTPFraming framing;
    std::string answer;
    framing.Append("= ");
    for (int i = 0; i < 900; ++i)
        framing.Append(chunk);
    framing.Append("\n\n");
    ASSERT_TRUE(framing.TakeAnswer(answer));
    EXPECT_EQ(answer.size(), 2 + 900 * chunk.size());
    // About 4.1 million bytes pass through here, but finished diagnostic lines are let go, so the
    // pending size stays within two chunks. The bound applies to what is held, not to the total
    // received.
    for (int i = 0; i < 4000; ++i)
        framing.Append(chunk + "\n");
    EXPECT_FALSE(framing.Overflowed());
    EXPECT_LE(framing.PendingSize(), 2 * chunk.size());
    framing.Append("= 1\n\n");
    ASSERT_TRUE(framing.TakeAnswer(answer));
    EXPECT_EQ(answer, "= 1");
}

TEST(GTPAnswers, ListedStonesBecomeAPositionOnlyFromSoundAnswers) {
    const struct {
        const char* Size;
        const char* Black;
        const char* White;
        bool Read;
    } cases[] = {
        {"= 9", "= A1 J9", "= E5", true},
        {"= 9", "=", "=", true},
        {"= 9", "= A1  T19 J9 ", "= E5 pass", true}, // off the board: left out
        {"? no", "= A1", "= E5", false},
        {"= 9", "? no", "= E5", false},
        {"= 9", "= A1", "", false},
        {"= 0", "=", "=", false},
        {"= 20", "=", "=", false},
        {"= 9x", "=", "=", false},
        {"= -9", "=", "=", false},
        {"= 99999999999999999999", "=", "=", false}, // out of range for an int
        {"=", "=", "=", false},
    };
    for (const auto& c : cases) {
        int size = 0;
        const auto position = ReadListedPosition(c.Size, c.Black, c.White, size);
        ASSERT_EQ(position.has_value(), c.Read) << c.Size << " | " << c.Black << " | " << c.White;
        if (!position)
            continue;
        EXPECT_EQ(size, 9);
        TBoardPosition expected;
        // Rows count from the top, so on size 9 a vertex with number Y lies in row 9 - Y + 1: A1
        // is At(9, 1) and J9 is At(1, 9). Only Stone is set, so the comparison also requires Order
        // to keep its default.
        if (std::string(c.Black).find("A1") != std::string::npos) {
            expected.At(9, 1).Stone = StoneBlack;
            expected.At(1, 9).Stone = StoneBlack;
            expected.At(5, 5).Stone = StoneWhite;
        }
        EXPECT_EQ(*position, expected) << c.Black;
    }
}

TEST(GTPProtocolText, KomiIsWrittenInItsShortestForm) {
    EXPECT_EQ(KomiText(3.75), "3.75");
    EXPECT_EQ(KomiText(0), "0");
    EXPECT_EQ(KomiText(5.5), "5.5");
    EXPECT_EQ(KomiText(-2), "-2");
}

// Points keep the order of their first appearance, and duplicates are found after reading, so "c3"
// and "C3" are one point. Line breaks and tabs separate words here, unlike in GetWord. Words that
// are no point, "pass" included, are skipped without spoiling the rest.
TEST(GTPAnswers, VertexListsGiveEachPointOnce) {
    const struct {
        const char* Answer;
        std::vector<TPoint> Points;
    } cases[] = {
        {"= C3 D3\nQ16", {{3, 3}, {4, 3}, {16, 16}}},
        {"=\n", {}},
        {"", {}},
        {"= pass Z9 I5 C33 hello T19", {{19, 19}}},
        {"= c3  C3\r\n\tc3", {{3, 3}}},
        {"? unknown command", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadVertexList(c.Answer), c.Points) << c.Answer;
}
