// Reading and writing game record files, without an engine.
#include "game/Handicap.h"
#include "game/SgfReader.h"
#include "game/SgfWriter.h"
#include "game/TimeControlText.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The trailing slash matters, because the tests append a bare file name such as "gbk.sgf".
// KESTRUN_SOURCE_DIR has to be defined by the build as a string.
const std::string Fixtures = std::string(KESTRUN_SOURCE_DIR) + "/tests/game/sgf/";

// Moves as "B ee", "W tt" would read in the file: colour and SGF point, "" for a pass.
std::vector<std::string> MoveTexts(const TSgfGame& game) {
    // TPoint counts X and Y from 1 with Y rising from the bottom, while SGF letters count rows
    // from the top, so the row is turned over with BoardSize. On a 9x9 board {3, 3} gives 'a' + 2
    // and 'a' + 6, which is "cg". A wrong BoardSize would therefore shift every row letter.
    std::vector<std::string> texts;
    for (const TSgfMove& m : game.Moves) {
        std::string t = m.Colour == Black ? "B " : "W ";
        // A pass has no letters to work out, so its text stays "B " or "W " with the trailing
        // blank. Expected lists must keep that blank.
        if (!IsPass(m.Point)) {
            t.push_back(static_cast<char>('a' + m.Point.X - 1));
            t.push_back(static_cast<char>('a' + game.BoardSize - m.Point.Y));
        }
        texts.push_back(t);
    }
    return texts;
}

// Parses from memory, so a case needs no file on disk. The error it returns converts to true on
// failure, which is why the tests wrap calls that must succeed in ASSERT_FALSE.
TSgfError ReadText(const std::string& text, TSgfGame& game) {
    return TSgfReader::Read(text, game);
}

} // namespace

TEST(SgfReader, FilesWrittenByOtherPrograms) {
    // The names are UTF-8 here whatever the encoding of the file. 表 is a telling case: its second
    // byte in Shift_JIS is 5C, the same as a backslash, so undoing escapes before decoding would
    // spoil the name. Games with variations are expected as one line of moves. An absent komi is
    // expected as 0.
    const struct {
        const char* File;
        int Size;
        int Handicap;
        double Komi;
        const char* BlackName;
        const char* WhiteName;
        const char* Result;
        std::vector<std::string> Moves;
    } cases[] = {
        {"gbk.sgf", 9, 0, 7.5, "柯洁乚", "古力乗", "B+R", {"B ee", "W cc"}},
        {"big5.sgf", 9, 0, 0, "許么", "也予", "", {"B ee", "W cc", "B gg"}},
        {"shift_jis.sgf", 13, 0, 0, "表", "囲碁", "", {"B gg", "W dd"}},
        {"euc_kr.sgf", 19, 0, 6.5, "이세돌", "박정환", "", {"B pd", "W dp"}},
        {"latin1.sgf", 9, 0, 0, "José", "Müller", "", {"B ee"}},
        {"gb18030.sgf", 9, 0, 0, "围棋😀", "", "", {"B ee"}},
        {"utf16.sgf", 9, 0, 0, "围棋", "囲碁", "", {"B ee", "W dd"}},
        {"utf8_bom.sgf", 9, 0, 0, "围棋", "", "", {"B ee"}},
        {"tt_passes.sgf", 19, 0, 5.5, "Black", "White", "", {"B pd", "W ", "B dp", "W ", "B "}},
        {"variations.sgf", 9, 0, 0, "", "", "", {"B ee", "W cc", "B gg", "W cg"}},
        {"handicap.sgf", 9, 2, 0.5, "", "", "", {"W ee", "B cc", "W gg"}},
        {"escapes.sgf", 9, 0, 0, "Black ] man", "C:\\games", "", {"B ee", "W dd"}},
        {"ff1.sgf", 9, 0, 0, "Old Master", "", "", {"B ee", "W dd", "B "}},
    };
    for (const auto& c : cases) {
        // Adds the file name to any failure in this round, as the checks below are shared by all
        // rows.
        SCOPED_TRACE(c.File);
        TSgfGame game;
        const TSgfError error = TSgfReader::ReadFile(Fixtures + c.File, game);
        // A failed ASSERT leaves the whole test, so the rows after a file that cannot be read are
        // not tried. The EXPECT checks below let the loop go on.
        ASSERT_FALSE(error) << static_cast<int>(error.Kind) << " " << error.Detail;
        EXPECT_EQ(game.BoardSize, c.Size);
        EXPECT_EQ(game.Handicap, c.Handicap);
        EXPECT_EQ(game.Komi, c.Komi);
        EXPECT_EQ(game.BlackName, c.BlackName);
        EXPECT_EQ(game.WhiteName, c.WhiteName);
        EXPECT_EQ(game.Result, c.Result);
        EXPECT_EQ(MoveTexts(game), c.Moves);
    }
}

TEST(SgfReader, HandicapStonesAreTheSetUpOfTheRoot) {
    TSgfGame game;
    ASSERT_FALSE(TSgfReader::ReadFile(Fixtures + "handicap.sgf", game));
    // In file letters these are cg and gc: row g is the seventh from the top, so Y is 9 - 6 = 3.
    EXPECT_EQ(game.HandicapStones, (std::vector<TPoint>{{3, 3}, {7, 7}})); // C3 and G7, sorted
    // Rectangles of points ("aa:bb") are set-up too; HA agrees or is absent.
    ASSERT_FALSE(ReadText("(;SZ[9]AB[cg][gc]HA[2];W[ee])", game));
    EXPECT_EQ(game.Handicap, 2);
    // There is no HA here, so the handicap comes from counting stones: dd:de covers two points and
    // pp is the third.
    ASSERT_FALSE(ReadText("(;SZ[19]AB[dd:de][pp];W[qq])", game));
    EXPECT_EQ(game.Handicap, 3);
    // A handicap without set-up stones was played out as moves.
    ASSERT_FALSE(ReadText("(;SZ[9]HA[2];B[cg];B[gc];W[ee])", game));
    // HA[2] is dropped because no stones were set up, and the two black stones count as ordinary
    // moves. The game still held a handicap of 3 from the read before, so this also shows that a
    // successful read replaces old values.
    EXPECT_EQ(game.Handicap, 0);
    EXPECT_EQ(game.Moves.size(), 3u);
}

TEST(SgfReader, BadInputGetsAReasonAndLeavesTheGameAlone) {
    // The binary row passes its length of 11, since a string built from the bare literal would
    // stop at the first zero byte. In the column rows only the column is wrong: j is the 10th
    // letter, n the 14th and t the 20th, each paired with a row that exists. "ta" must not be
    // taken for the pass "tt".
    const struct {
        const char* Name;
        std::string Text;
        TSgfErrorKind Kind;
    } cases[] = {
        {"empty", "", TSgfErrorKind::Empty},
        {"blanks", " \n\t ", TSgfErrorKind::Empty},
        {"plain text", "This is not a game.", TSgfErrorKind::NotSgf},
        {"binary", std::string("\x89PNG\r\n\x1A\n\0\0\0", 11), TSgfErrorKind::NotSgf},
        {"parenthesis alone", "(", TSgfErrorKind::NotSgf},
        {"open tree", "(;SZ[9];B[ee]", TSgfErrorKind::Unbalanced},
        {"open variation", "(;SZ[9];B[ee](;W[dd])", TSgfErrorKind::Unbalanced},
        {"open value", "(;SZ[9];B[ee];C[no end", TSgfErrorKind::Unbalanced},
        {"ident at the end", "(;SZ[9];B", TSgfErrorKind::Unbalanced},
        {"escape at the end", "(;SZ[9]C[abc\\", TSgfErrorKind::EscapeAtEnd},
        {"value without ident", "(;SZ[9];[ee])", TSgfErrorKind::NotSgf},
        {"ident without value", "(;SZ[9];B;W[ee])", TSgfErrorKind::NotSgf},
        {"node after variations", "(;SZ[9](;B[ee]);W[dd])", TSgfErrorKind::NotSgf},
        {"board size 52", "(;SZ[52];B[ee])", TSgfErrorKind::BoardSize},
        {"board size 0", "(;SZ[0])", TSgfErrorKind::BoardSize},
        {"board size 7", "(;SZ[7])", TSgfErrorKind::BoardSize},
        {"board size text", "(;SZ[nine])", TSgfErrorKind::BoardSize},
        {"rectangular board", "(;SZ[9:13])", TSgfErrorKind::BoardSize},
        {"chess", "(;GM[3]SZ[8])", TSgfErrorKind::NotGo},
        {"format 5", "(;FF[5]SZ[9])", TSgfErrorKind::UnsupportedFormat},
        {"move off the board", "(;SZ[9];B[ee];W[jj])", TSgfErrorKind::OffBoard},
        {"three letters", "(;SZ[9];B[eee])", TSgfErrorKind::OffBoard},
        {"upper case point", "(;SZ[9];B[EE])", TSgfErrorKind::OffBoard},
        {"set-up off the board", "(;SZ[9]AB[cc][zz])", TSgfErrorKind::OffBoard},
        // One column past the last, on a row of the board.
        {"column just past 9", "(;SZ[9];B[ja])", TSgfErrorKind::OffBoard},
        {"column just past 13", "(;SZ[13];B[dd];W[ne])", TSgfErrorKind::OffBoard},
        {"column just past 19, which is no pass", "(;SZ[19];B[ta])", TSgfErrorKind::OffBoard},
        {"set-up column just past 9", "(;SZ[9]AB[cc][jc])", TSgfErrorKind::OffBoard},
        {"set-up after a move off the board", "(;SZ[9];B[ee];AB[cc][zz])", TSgfErrorKind::OffBoard},
        {"two moves in a node", "(;SZ[9];B[ee]W[dd])", TSgfErrorKind::BadMove},
        {"two points in a move", "(;SZ[9];B[ee][dd])", TSgfErrorKind::BadMove},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TSgfGame game;
        // A marker that none of the texts could set, as they have no PB. It survives only if the
        // reader leaves the caller's game alone until the whole text has proved good, so neither
        // clearing it first nor filling it step by step would pass.
        game.BlackName = "untouched";
        const TSgfError error = ReadText(c.Text, game);
        EXPECT_EQ(error.Kind, c.Kind) << error.Detail;
        EXPECT_EQ(game.BlackName, "untouched");
    }
}

TEST(SgfReader, TheOffendingMoveIsNamed) {
    TSgfGame game;
    const TSgfError error = ReadText("(;SZ[9];B[ee];W[dd];B[zz])", game);
    EXPECT_EQ(error.Kind, TSgfErrorKind::OffBoard);
    // Moves are numbered from 1: ee is the first, dd the second and zz the third.
    EXPECT_EQ(error.Move, 3);
    EXPECT_EQ(error.Detail, "zz");
}

// A point off the board names the property that holds it: a move's, or a set-up's
// before or after the first move.
TEST(SgfReader, TheOffendingPropertyIsNamed) {
    // Move is 0 for a set-up property even when it comes after a move, as in the rows starting
    // with B[ee]. For a rectangle, Detail holds the one corner that is off the board: bb:bj on 9x9
    // reports "bj", because j would be row 10.
    const struct {
        const char* Text;
        const char* Property;
        const char* Detail;
        int Move;
    } cases[] = {
        {"(;SZ[9];B[ee];W[zz])", "W", "zz", 2},
        {"(;SZ[9]AB[cc][zz])", "AB", "zz", 0},
        {"(;SZ[9]AB[cc]AW[jc])", "AW", "jc", 0},
        {"(;SZ[9]AB[aa:cc]AE[bb:bj])", "AE", "bj", 0},
        {"(;SZ[9];B[ee];AW[cc];AB[dd][ej])", "AB", "ej", 0},
        {"(;SZ[9];B[ee];AE[ee:zz])", "AE", "zz", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        TSgfGame game;
        const TSgfError error = ReadText(c.Text, game);
        EXPECT_EQ(error.Kind, TSgfErrorKind::OffBoard);
        EXPECT_EQ(error.Property, c.Property);
        EXPECT_EQ(error.Detail, c.Detail);
        EXPECT_EQ(error.Move, c.Move);
    }
    TSgfGame game;
    const TSgfError twoMoves = ReadText("(;SZ[9];B[ee];W[dd]B[cc])", game);
    EXPECT_EQ(twoMoves.Kind, TSgfErrorKind::BadMove);
    // The first move of the node is accepted as such, and the second one, B[cc], is what gets
    // reported.
    EXPECT_EQ(twoMoves.Property, "B");
}

// The points AE empties before the first move are kept, to check the start position by;
// a later AB or AW on the point takes it back.
TEST(SgfReader, ThePointsEmptiedBeforeTheFirstMoveAreKept) {
    TSgfGame game;
    // AB[aa:cc] sets nine stones and AE[bb] removes one, leaving eight. AE[ee] is undone by the
    // later AW[ee], while ff stays empty. AE[aa] follows the move gg, so it neither removes a
    // handicap stone nor joins StartCleared.
    ASSERT_FALSE(ReadText("(;SZ[9]AB[aa:cc]AE[bb][ee];AE[ff]AW[ee];B[gg];AE[aa])", game));
    // bb is {2, 8} and ff is {6, 4} on a 9x9 board.
    EXPECT_EQ(game.StartCleared, (std::vector<TPoint>{{2, 8}, {6, 4}}));
    EXPECT_EQ(game.WhiteStones, (std::vector<TPoint>{{5, 5}}));
    EXPECT_EQ(game.HandicapStones.size(), 8u);
}

TEST(SgfReader, HugeAndDeepFilesEndWithAReasonNotACrash) {
    TTempDir dir;
    // 50 MB: refused by its size, without reading it.
    const std::string big = dir.File("big.sgf");
    {
        // The inner block closes the stream, so its text is on disk before the size is changed.
        std::ofstream out(big);
        out << "(;SZ[9]C[";
    }
    // Growing a file with truncate fills it with zero bytes, so the test gets its size without
    // writing 50 MB.
    ASSERT_EQ(truncate(big.c_str(), 50 * 1024 * 1024), 0);
    TSgfGame game;
    EXPECT_EQ(TSgfReader::ReadFile(big, game).Kind, TSgfErrorKind::FileTooLarge);
    // The limit holds for text in memory too, here one byte above it. It has to be checked before
    // parsing, as a text of opening parentheses alone would otherwise give another error.
    EXPECT_EQ(TSgfReader::Read(std::string(TSgfReader::MaxFileSize + 1, '('), game).Kind,
              TSgfErrorKind::FileTooLarge);
    // Nesting variations 200000 deep needs no stack.
    std::string deep = "(;SZ[9]";
    // Each round adds 7 characters, so the finished text is about 1.6 MB. MaxFileSize must stay
    // above that, or the reads below would end with FileTooLarge instead.
    for (int i = 0; i < 200000; ++i)
        deep += "(;B[ee]";
    EXPECT_EQ(ReadText(deep, game).Kind, TSgfErrorKind::Unbalanced);
    // One more than the loop count, for the parenthesis that opens the root.
    deep += std::string(200001, ')');
    ASSERT_FALSE(ReadText(deep, game));
    // Each nested variation adds one move to the line that is followed. They are all on ee, so the
    // reader evidently does not check moves against the rules of play.
    EXPECT_EQ(game.Moves.size(), 200000u);
    // Missing and unreadable files.
    EXPECT_EQ(TSgfReader::ReadFile(dir.File("missing.sgf"), game).Kind,
              TSgfErrorKind::FileUnreadable);
    // The path of a folder, which exists but cannot be read as a file.
    EXPECT_EQ(TSgfReader::ReadFile(dir.Path(), game).Kind, TSgfErrorKind::FileUnreadable);
}

TEST(SgfReader, AKomiThatIsNoNumberCountsAsNone) {
    // "nan", "inf" and "1e300" are accepted by the usual number parsers, so the reader has to turn
    // them away by value and not just by syntax. The file as a whole still reads without an error.
    for (const char* komi : {"KM[six]", "KM[nan]", "KM[inf]", "KM[1e300]", "KM[]"}) {
        TSgfGame game;
        ASSERT_FALSE(ReadText(std::string("(;SZ[9]") + komi + ";B[ee])", game)) << komi;
        EXPECT_EQ(game.Komi, 0) << komi;
    }
}

TEST(SgfReader, PlayersRanksAreRead) {
    TSgfGame game;
    // The blanks around 12k are expected to be trimmed.
    ASSERT_FALSE(ReadText("(;SZ[9]PB[Ann]BR[3d]PW[Bo]WR[ 12k ];B[ee])", game));
    EXPECT_EQ(game.BlackRank, "3d");
    EXPECT_EQ(game.WhiteRank, "12k");
    // The assignment yields game itself, so the reader fills an emptied game and no rank is
    // carried over from above.
    ASSERT_FALSE(ReadText("(;SZ[9];B[ee])", game = {}));
    EXPECT_EQ(game.BlackRank, "");
}

TEST(SgfReader, UnknownPropertiesAndTextBeforeTheGameAreIgnored) {
    TSgfGame game;
    ASSERT_FALSE(ReadText("From: a friend\n\n(;FF[4]SZ[9]XY[1]TB[aa][bb]MN[2]\n;B[ee]LB[dd:1]"
                          "TR[cc];W[dd]BL[30.5]OW[1])\n(;SZ[19];B[aa])",
                          game));
    // The moves come from the first game of the collection. The second tree, with its 19x19 board,
    // adds nothing.
    EXPECT_EQ(MoveTexts(game), (std::vector<std::string>{"B ee", "W dd"}));
    EXPECT_EQ(game.BoardSize, 9);
}

TEST(SgfWriter, WritesTheWholeGame) {
    TSgfGame game;
    game.BoardSize = 9;
    game.Komi = 0.5;
    game.Handicap = 2;
    game.HandicapStones = {{3, 3}, {7, 7}};
    game.Application = "Kestrun:1.0.0.0";
    game.BlackName = "user20261215";
    game.WhiteName = "GNU Go level 1";
    game.Date = "2026-12-15";
    game.Result = "W+R";
    game.Moves = {{Black, {5, 5}}, {White, PassPoint}, {Black, {1, 9}}};
    // The exact text is compared, so property order and line breaks are fixed here as well. A pass
    // is written as empty brackets, and the ranks, which were not set, leave no BR or WR behind.
    EXPECT_EQ(TSgfWriter::Write(game),
              "(;FF[4]GM[1]CA[UTF-8]AP[Kestrun:1.0.0.0]SZ[9]KM[0.5]HA[2]RU[Chinese]\n"
              "PB[user20261215]PW[GNU Go level 1]DT[2026-12-15]RE[W+R]\n"
              "AB[cg][gc]\n"
              ";B[ee];W[];B[aa])\n");
}

TEST(SgfWriter, WhatIsWrittenReadsBack) {
    TSgfGame game;
    game.BoardSize = 19;
    // 3.75 is exact in binary, so the komi can be compared without a tolerance after the trip
    // through text.
    game.Komi = 3.75;
    game.Rule = 2;
    // Holds a closing bracket and a single backslash, both of which the writer must escape for the
    // value to end in the right place.
    game.BlackName = "黑] \\ [白";
    game.WhiteName = "Spieler Ü";
    game.Result = "B+3.5";
    game.HandicapStones = FixedHandicapStones(19, 4);
    game.Handicap = 4;
    // Every seventh move is a pass, five in all, beginning with i = 6. The other points stay
    // within 1 to 19, and repeat after 19 moves, which is fine because nothing here plays them
    // out.
    for (int i = 0; i < 40; ++i)
        game.Moves.push_back({i % 2 == 0 ? Black : White,
                              i % 7 == 6 ? PassPoint : TPoint{1 + i % 19, 1 + (i * 7) % 19}});
    TSgfGame read;
    ASSERT_FALSE(ReadText(TSgfWriter::Write(game), read));
    EXPECT_EQ(read.BoardSize, game.BoardSize);
    EXPECT_EQ(read.Komi, game.Komi);
    EXPECT_EQ(read.Rule, game.Rule);
    EXPECT_EQ(read.Handicap, game.Handicap);
    EXPECT_EQ(read.BlackName, game.BlackName);
    EXPECT_EQ(read.WhiteName, game.WhiteName);
    EXPECT_EQ(read.Result, game.Result);
    EXPECT_EQ(read.Moves, game.Moves);
    EXPECT_EQ(read.HandicapStones.size(), 4u);
}

TEST(SgfWriter, ATimedGameKeepsItsTimeControlAndTheTimeLeftAfterEachMove) {
    TGameRecorder record;
    record.Reset();
    // The main time and the period length are in seconds, 600 and 30, followed by five periods.
    // Clock readings are in milliseconds.
    const TTimeControl byoYomi{TTimeSystem::ByoYomi, 600, 30, 5, 0};
    record.Add(Black, {3, 3}, {});
    // The number is that of the position after the move, and the start position is 1, so the first
    // move has 2 and the second 3.
    record.SetClockAfter(2, {587'500, 30'000, 5, 0, false});
    record.Add(White, PassPoint, {});
    record.SetClockAfter(3, {0, 12'000, 3, 0, false});
    record.Add(Black, {4, 4}, {}); // a move whose clock is unknown
    TGameSettings settings;
    settings.BoardSize = 9;
    settings.Time = byoYomi;
    TSgfGame game = SgfGameFromRecord(record, settings);
    game.Result = "W+T";
    const std::string text = TSgfWriter::Write(game);
    EXPECT_NE(text.find("RE[W+T]TM[600]OT[5x30 byo-yomi]"), std::string::npos) << text;
    // The first move still has main time, so only BL is written, although the reading also holds a
    // full period. The second is in overtime: 12'000 ms become WL[12] and the three periods left
    // become OW[3]. The third has no reading and gets no time property.
    EXPECT_NE(text.find(";B[cg]BL[587.5];W[]WL[12]OW[3];B[df])"), std::string::npos) << text;

    TSgfGame read;
    ASSERT_FALSE(ReadText(text, read));
    EXPECT_EQ(read.Time, byoYomi);
    EXPECT_EQ(read.Result, "W+T");
    EXPECT_EQ(read.Moves, game.Moves);

    // The record still holds the clock readings. The time control in the settings alone decides
    // whether they are written.
    settings.Time = {}; // untimed: nothing of time is written
    const std::string untimed = TSgfWriter::Write(SgfGameFromRecord(record, settings));
    EXPECT_EQ(untimed.find("TM["), std::string::npos);
    EXPECT_EQ(untimed.find("BL["), std::string::npos);
}

TEST(SgfReader, TheOvertimeIsTheOneBesideTheMainTime) {
    // An OT in a later node does not join the main time of the root, so a game written
    // with the root's time control alone reads back the same.
    TSgfGame read;
    ASSERT_FALSE(ReadText("(;SZ[9]TM[600];B[ee]OT[5x30 byo-yomi];W[cc])", read));
    // The expected value has an empty overtime, so the OT beside B[ee] must have been left out.
    EXPECT_EQ(read.Time, TimeControlText::FromSgf("600", ""));
    TSgfGame again;
    ASSERT_FALSE(ReadText(TSgfWriter::Write(read), again));
    EXPECT_EQ(again.Time, read.Time);
    // Writing and reading once more changes nothing, so a game saved repeatedly does not drift.
    EXPECT_EQ(TSgfWriter::Write(again), TSgfWriter::Write(read));
}

TEST(SgfReader, TheTimeLeftReadsAsAClockReading) {
    const TTimeControl byoYomi{TTimeSystem::ByoYomi, 600, 30, 5, 0};
    const TTimeControl canadian{TTimeSystem::Canadian, 300, 600, 0, 25};
    // The overtime text decides how the seconds are read. Without it they are main time, so
    // "587.5" becomes 587'500 ms; with it they are overtime, and the count goes to periods for
    // byo-yomi or to stones for Canadian. Zero seconds is a valid reading, while negative,
    // non-numeric or huge values give none.
    const struct {
        TTimeControl Control;
        const char* Seconds;
        const char* Overtime;
        std::optional<TClockReading> Reading;
    } cases[] = {
        {byoYomi, "587.5", "", TClockReading{587'500, 0, 0, 0, false}},
        {byoYomi, "12", "3", TClockReading{0, 12'000, 3, 0, false}},
        {canadian, "100", "7", TClockReading{0, 100'000, 0, 7, false}},
        {byoYomi, "0", "", TClockReading{0, 0, 0, 0, false}},
        {byoYomi, "-3", "", std::nullopt},
        {byoYomi, "ten", "", std::nullopt},
        {byoYomi, "1e300", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Seconds);
        EXPECT_EQ(TimeControlText::ReadingFromSgf(c.Control, c.Seconds, c.Overtime), c.Reading);
    }
    // What the writer writes reads back as the reading it came from.
    const TClockReading overtime{0, 12'250, 3, 0, false};
    // A reading in overtime is used because one in main time comes back with its period fields at
    // 0. The 12'250 ms also need the fraction to survive, as 12.25 seconds.
    EXPECT_EQ(TimeControlText::ReadingFromSgf(byoYomi, TimeControlText::SgfSecondsLeft(overtime),
                                              TimeControlText::SgfOvertimeLeft(byoYomi, overtime)),
              overtime);
}

TEST(SgfWriter, AFailedSaveLeavesTheOldFile) {
    TTempDir dir;
    const std::string path = dir.File("game.sgf");
    TSgfGame game;
    game.Moves = {{Black, {4, 4}}};
    ASSERT_FALSE(TSgfWriter::WriteFile(path, game));
    // A mode set by hand, so that the next save shows whether it carries over to the new content.
    chmod(path.c_str(), 0640);
    game.Moves.push_back({White, {16, 16}});
    ASSERT_FALSE(TSgfWriter::WriteFile(path, game)); // replaces it, keeping its mode
    TSgfGame read;
    ASSERT_FALSE(TSgfReader::ReadFile(path, read));
    EXPECT_EQ(read.Moves.size(), 2u);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the file type bits, which st_mode holds beside the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0640u);

    if (geteuid() != 0) { // root writes anywhere
        // Without write permission on the folder no entry can be created or renamed in it. The
        // file itself is still writable by its owner, so the failure expected here depends on
        // saving through a new file in the same folder.
        chmod(dir.Path().c_str(), 0500);
        game.Moves.push_back({Black, {10, 10}});
        const TSgfError error = TSgfWriter::WriteFile(path, game);
        // Restored before the checks, because a failed ASSERT would leave the test with the folder
        // still locked.
        chmod(dir.Path().c_str(), 0700);
        EXPECT_EQ(error.Kind, TSgfErrorKind::WriteFailed);
        EXPECT_FALSE(error.Detail.empty());
        ASSERT_FALSE(TSgfReader::ReadFile(path, read));
        // Still the two moves of the last good save; the third was only in memory.
        EXPECT_EQ(read.Moves.size(), 2u);
    }
    // Folders missing from the path are not created.
    EXPECT_EQ(TSgfWriter::WriteFile(dir.File("no/such/folder/game.sgf"), game).Kind,
              TSgfErrorKind::WriteFailed);
}

TEST(Handicap, FixedPlacement) {
    EXPECT_EQ(FixedHandicapStones(9, 2), (std::vector<TPoint>{{3, 3}, {7, 7}}));
    // With five stones the last one is the centre, (19 + 1) / 2 = 10.
    EXPECT_EQ(FixedHandicapStones(19, 5).back(), (TPoint{10, 10}));
    EXPECT_EQ(FixedHandicapStones(13, 9).size(), 9u);
    // A single stone or more than nine gives an empty list and not a shortened one.
    EXPECT_TRUE(FixedHandicapStones(19, 1).empty());
    EXPECT_TRUE(FixedHandicapStones(19, 10).empty());
    // A board of even size has no centre point, so five stones cannot be placed on 10x10, though
    // four still can.
    EXPECT_TRUE(FixedHandicapStones(10, 5).empty());
    EXPECT_EQ(FixedHandicapStones(10, 4).size(), 4u);
}
