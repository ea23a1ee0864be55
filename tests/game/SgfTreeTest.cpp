// The whole tree of a game record: kept when read, written back without loss, and laid
// under a record that went on or parted from the file's main line.
#include "game/GameRecorder.h"
#include "game/SgfReader.h"
#include "game/SgfReview.h"
#include "game/SgfWriter.h"
#include "platform/Codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string Fixtures = std::string(KESTRUN_SOURCE_DIR) + "/tests/game/sgf/";

TSgfGame Read(const std::string& text, const TSgfReadOptions& options = {}) {
    TSgfGame game;
    const TSgfError e = TSgfReader::Read(text, game, options);
    EXPECT_FALSE(e) << static_cast<int>(e.Kind) << " " << e.Detail;
    return game;
}

TSgfGame ReadFixture(const std::string& name) {
    TSgfGame game;
    const TSgfError e = TSgfReader::ReadFile(Fixtures + name, game);
    EXPECT_FALSE(e) << static_cast<int>(e.Kind) << " " << e.Detail;
    return game;
}

// The moves of the main line of a tree, as "B ee".
std::vector<std::string> MainLineMoves(const TSgfTree& tree) {
    std::vector<std::string> moves;
    for (int node : tree.MainLine())
        for (const char* ident : {"B", "W"})
            if (const TSgfProperty* p = tree.Find(node, ident))
                moves.push_back(std::string(ident) + " " + p->Values.front());
    return moves;
}

// The game as the program would save it right after loading: the same moves and facts,
// with today's date, which the file's must win over.
TSgfGame AsSaved(const TSgfGame& read) {
    TSgfGame game = read;
    game.Date = "2026-12-16";
    game.Application = "Kestrun:1.0";
    return game;
}

} // namespace

TEST(SgfTree, EverythingIsKeptThroughASave) {
    for (const char* file : {"review.sgf", "variations.sgf", "escapes.sgf", "gbk.sgf",
                             "shift_jis.sgf", "utf16.sgf", "handicap.sgf", "ff1.sgf"}) {
        SCOPED_TRACE(file);
        const TSgfGame read = ReadFixture(file);
        ASSERT_TRUE(read.Tree);
        const std::string saved = TSgfWriter::Write(AsSaved(read));
        const TSgfGame again = Read(saved);
        // The same tree, but for what a save states about the file itself.
        TSgfTree expected = *read.Tree;
        TSgfTree got = *again.Tree;
        for (TSgfTree* tree : {&expected, &got})
            for (const char* ident : {"FF", "CA", "GM", "SZ", "KM", "RU"})
                tree->Remove(0, ident);
        EXPECT_EQ(got, expected) << saved;
        EXPECT_EQ(again.Moves, read.Moves);
        EXPECT_EQ(again.BlackName, read.BlackName);
        EXPECT_EQ(again.Date, read.Date);
        EXPECT_EQ(again.Komi, read.Komi);
        EXPECT_EQ(again.Rule, read.Rule);
        // A second save changes nothing more.
        EXPECT_EQ(TSgfWriter::Write(AsSaved(again)), saved);
    }
}

TEST(SgfTree, UnknownPropertiesAndGameInformationKeepTheirText) {
    const std::string saved = TSgfWriter::Write(AsSaved(ReadFixture("review.sgf")));
    for (const char* text :
         {"XX[keep \\] this\\\n raw]", "GN[Club final]", "PC[Town hall]", "EV[Winter cup]",
          "RO[2 (final)]", "BR[3d]", "WR[5k]", "DT[1999-01-02]", "RE[W+2.5]", "RU[AGA]",
          "AP[SomeEditor:2.1]", "C[A game\nworth a look]", "LB[dd:A][ff:B]", "C[Other reply]",
          "CA[UTF-8]"})
        EXPECT_NE(saved.find(text), std::string::npos) << text << "\n" << saved;
    EXPECT_EQ(saved.find("2026-12-16"), std::string::npos);
    EXPECT_EQ(saved.find("Kestrun"), std::string::npos);
}

TEST(SgfTree, TheMainLineAndTheNodesOfItsMoves) {
    const TSgfGame game = ReadFixture("review.sgf");
    ASSERT_EQ(game.Moves.size(), 5u);
    ASSERT_EQ(game.MoveNodes.size(), 5u);
    EXPECT_EQ(game.Tree->Text(game.StartNode, "C"), "A game\nworth a look");
    EXPECT_EQ(game.Tree->Text(game.MoveNodes[0], "C"), "The centre.");
    EXPECT_EQ(game.Tree->Text(game.MoveNodes[4], "C"), "Main line ends");
    // The other moves at the first branch point.
    const TSgfNode& branch = game.Tree->Nodes[static_cast<size_t>(game.MoveNodes[0])];
    ASSERT_EQ(branch.Children.size(), 2u);
    EXPECT_EQ(game.Tree->Text(branch.Children[1], "W"), "gg");
    // Promoting a variation makes it the main line.
    TSgfTree tree = *game.Tree;
    tree.Promote(branch.Children[1]);
    EXPECT_EQ(MainLineMoves(tree), (std::vector<std::string>{"B ee", "W gg", "B cc"}));
    const TSgfGame promoted = Read(TSgfWriter::Write(AsSaved([&] {
        TSgfGame g = game;
        g.Tree = std::make_shared<TSgfTree>(tree);
        g.Moves = {{Black, {5, 5}}, {White, {7, 3}}, {Black, {3, 7}}};
        return g;
    }())));
    EXPECT_EQ(MainLineMoves(*promoted.Tree), (std::vector<std::string>{"B ee", "W gg", "B cc"}));
    EXPECT_EQ(promoted.Tree->Nodes.size(), game.Tree->Nodes.size());
}

TEST(SgfTree, ARecordThatWentOnOrPartedKeepsTheFilesLine) {
    const TSgfGame read = Read("(;SZ[9]C[root];B[ee]C[one];W[cc]C[two];B[gg]C[three])");
    const TSgfMove ee{Black, {5, 5}}, cc{White, {3, 7}}, gg{Black, {7, 3}};
    const TSgfMove cg{White, {3, 3}}, gc{Black, {7, 7}}, pass{White, PassPoint};
    const struct {
        const char* Name;
        std::vector<TSgfMove> Moves;
        std::map<int, std::string> Comments;
        const char* Expected;
    } cases[] = {
        {"the same", {ee, cc, gg}, {}, "(;C[root];B[ee]C[one];W[cc]C[two];B[gg]C[three])"},
        {"went on", {ee, cc, gg, cg}, {}, "(;C[root];B[ee]C[one];W[cc]C[two];B[gg]C[three];W[cg])"},
        {"parted at the second move",
         {ee, cg, gc},
         {},
         "(;C[root];B[ee]C[one](;W[cg];B[gc])(;W[cc]C[two];B[gg]C[three]))"},
        {"commented",
         {ee, cc, gg, cg},
         {{0, ""}, {2, "new"}, {4, "last"}},
         "(;;B[ee]C[one];W[cc]C[new];B[gg]C[three];W[cg]C[last])"},
        {"a pass put in between two moves of one side",
         {ee, pass, cg},
         {},
         "(;C[root];B[ee]C[one](;W[];W[cg])(;W[cc]C[two];B[gg]C[three]))"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TSgfGame game = read;
        game.Moves = c.Moves;
        game.Comments = c.Comments;
        TSgfTree tree = TSgfWriter::MergedTree(game);
        for (const char* ident : {"FF", "CA", "GM", "SZ", "KM", "RU"})
            tree.Remove(0, ident);
        EXPECT_EQ(tree, *Read(c.Expected).Tree) << TSgfWriter::Write(game);
    }
    // A property named in lower-case letters only is dropped: it could not be written.
    EXPECT_EQ(Read("(;SZ[9]B[ee]hite[dd])").Tree->Nodes[0].Properties.size(), 2u);
    // A root that holds the first move.
    TSgfGame rooted = Read("(;SZ[9]B[ee];W[cc])");
    EXPECT_EQ(TSgfWriter::MergedTree(rooted).Nodes.size(), 2u);
    // Two moves of one side in the file: the pass the record put between them is not
    // written.
    TSgfGame twice = Read("(;SZ[9];B[ee];B[cc];W[gg])");
    twice.Moves = {ee, pass, {Black, {3, 7}}, {White, {7, 3}}};
    EXPECT_EQ(twice.Tree->Nodes.size(), TSgfWriter::MergedTree(twice).Nodes.size());
}

TEST(SgfTree, AnEmptyVariationIsSkipped) {
    const TSgfGame game = Read("(;SZ[9];B[ee]()(;W[cc]))");
    EXPECT_EQ(game.Moves, (std::vector<TSgfMove>{{Black, {5, 5}}, {White, {3, 7}}}));
    EXPECT_EQ(game.Tree->Nodes.size(), 3u);
    EXPECT_EQ(Read("(;SZ[9];B[ee](;W[cc])()(;W[gg]))").Tree->Nodes[1].Children.size(), 2u);
}

TEST(SgfTree, SetUpBeforeTheFirstMoveIsTheStartPosition) {
    const struct {
        const char* Text;
        int Handicap;
        std::vector<TPoint> Black, White;
    } cases[] = {
        {"(;SZ[19]HA[3]AB[pd][dp][pp];W[dd])", 3, {{4, 4}, {16, 4}, {16, 16}}, {}},
        {"(;SZ[19]HA[2]AB[dd][pp];W[dp])", 2, {{4, 16}, {16, 4}}, {}},
        {"(;SZ[9]AB[ee];W[cc])", 0, {{5, 5}}, {}},
        {"(;SZ[9]AW[ee];B[cc])", 0, {}, {{5, 5}}},
        {"(;SZ[9]AB[aa:ab]AW[ba][bb];AE[ab];B[ee])", 0, {{1, 9}}, {{2, 8}, {2, 9}}},
        {"(;SZ[9]AB[aa:ab]AE[ab];B[ee])", 0, {{1, 9}}, {}},
        {"(;SZ[9]HA[3]AB[cg][gc];W[ee])", 0, {{3, 3}, {7, 7}}, {}},
        {"(;SZ[9];AB[cc][gg]C[later node];W[ee])", 2, {{3, 7}, {7, 3}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const TSgfGame game = Read(c.Text);
        EXPECT_EQ(game.Handicap, c.Handicap);
        EXPECT_EQ(game.HandicapStones, c.Black);
        EXPECT_EQ(game.WhiteStones, c.White);
        // Written back by the plain writer too, it reads the same.
        TSgfGame plain = game;
        plain.Tree.reset();
        const TSgfGame again = Read(TSgfWriter::Write(plain));
        EXPECT_EQ(again.HandicapStones, c.Black);
        EXPECT_EQ(again.WhiteStones, c.White);
    }
    // The settings lay them down unless they are the fixed handicap.
    EXPECT_TRUE(SettingsFromSgfGame(Read("(;SZ[9]HA[2]AB[cg][gc];W[ee])")).Setup.empty());
    const TGameSettings free = SettingsFromSgfGame(Read("(;SZ[19]HA[3]AB[pd][dp][pp];W[dd])"));
    EXPECT_EQ(free.Handicap, 3u);
    EXPECT_EQ(free.Setup.size(), 3u);
}

TEST(SgfTree, SetUpAfterTheFirstMoveIsAStepOfItsOwn) {
    const TSgfMove ee{Black, {5, 5}}, cc{White, {3, 7}}, dd{Black, {4, 6}};
    auto setUp = [](TColor notToMove, std::vector<TPoint> black, std::vector<TPoint> white,
                    std::vector<TPoint> clear) {
        return TSgfMove{notToMove, PassPoint, true, black, white, clear};
    };
    const struct {
        const char* Text;
        std::vector<TSgfMove> Moves;
        std::vector<int> Nodes;
    } cases[] = {
        // Who moves next: the next move's side, else the other side than the last mover.
        {"(;SZ[9];B[ee];W[cc];AB[gg][gc]AW[cg];B[dd])",
         {ee, cc, setUp(White, {{7, 3}, {7, 7}}, {{3, 3}}, {}), dd},
         {1, 2, 3, 4}},
        {"(;SZ[9];B[ee];AB[cc])", {ee, setUp(Black, {{3, 7}}, {}, {})}, {1, 2}},
        // PL decides; AE clears; a point named twice in one node is what its last says.
        {"(;SZ[9];B[ee];AE[ee]AB[cc]AW[cc]PL[B])",
         {ee, setUp(White, {}, {{3, 7}}, {{5, 5}})},
         {1, 2}},
        // A node with a set-up and a move: the set-up first, whatever the order.
        {"(;SZ[9];B[ee];W[cc]AB[gg];B[dd])",
         {ee, setUp(Black, {{7, 3}}, {}, {}), cc, dd},
         {1, 2, 2, 3}},
        // Rectangles, and a set-up followed by another.
        {"(;SZ[9];B[ee];AW[aa:ab];AB[ii]C[x];W[cc])",
         {ee, setUp(Black, {}, {{1, 8}, {1, 9}}, {}), setUp(Black, {{9, 1}}, {}, {}), cc},
         {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const TSgfGame game = Read(c.Text);
        EXPECT_EQ(game.Moves, c.Moves);
        EXPECT_EQ(game.MoveNodes, c.Nodes);
        // Saved again unchanged: the same tree.
        EXPECT_EQ(TSgfWriter::MergedTree(AsSaved(game)).Nodes.size(), game.Tree->Nodes.size());
        TSgfTree merged = TSgfWriter::MergedTree(AsSaved(game));
        TSgfTree expected = *game.Tree;
        for (TSgfTree* tree : {&merged, &expected})
            for (const char* ident : {"FF", "CA", "GM", "SZ", "KM", "RU"})
                tree->Remove(0, ident);
        EXPECT_EQ(merged, expected) << TSgfWriter::Write(AsSaved(game));
        // The plain writer gives every set-up a node of its own that reads back the same.
        TSgfGame plain = game;
        plain.Tree.reset();
        const TSgfGame again = Read(TSgfWriter::Write(plain));
        EXPECT_EQ(again.Moves, game.Moves) << TSgfWriter::Write(plain);
    }
    // The record played on after a set-up that shares its node with a move: the set-up is
    // kept for the new line too.
    TSgfGame game = Read("(;SZ[9];B[ee];W[cc]AB[gg];B[dd])");
    game.Moves.back() = {Black, {1, 1}};
    game.Moves[2] = {White, {9, 9}};
    game.Moves.pop_back();
    game.Moves.push_back({Black, {1, 1}});
    const TSgfGame again = Read(TSgfWriter::Write(AsSaved(game)));
    EXPECT_EQ(again.Moves, game.Moves) << TSgfWriter::Write(AsSaved(game));
    // The plain writer's node, from a record's steps: what changed, and PL.
    TGameRecorder record;
    record.Reset();
    TBoardPosition one, two;
    one.At(5, 5).Stone = StoneBlack;
    two.At(1, 1).Stone = StoneWhite;
    record.Add(Black, {5, 5}, one);
    record.Add(Black, PassPoint, two, true);
    TGameSettings settings;
    settings.BoardSize = 9;
    const TSgfGame fromRecord = SgfGameFromRecord(record, settings);
    ASSERT_EQ(fromRecord.Moves.size(), 2u);
    EXPECT_EQ(fromRecord.Moves[1], setUp(Black, {}, {{1, 9}}, {{5, 5}}));
    EXPECT_NE(TSgfWriter::Write(fromRecord).find(";AW[aa]AE[ee]PL[W]"), std::string::npos)
        << TSgfWriter::Write(fromRecord);
}

// Clock properties go through a save of a file's tree and are read back.
TEST(SgfTree, TheTimeControlAndTheTimeLeftGoThroughTheTree) {
    const char* text = "(;SZ[9]TM[600]OT[5x30 byo-yomi]XT[own];B[ee]BL[590.5]C[a];W[cc]WL[0]OW[3]"
                       ";B[dd])";
    const TSgfGame read = Read(text);
    const TTimeControl byoYomi{TTimeSystem::ByoYomi, 600, 30, 5, 0};
    EXPECT_EQ(read.Time, byoYomi);
    ASSERT_EQ(read.TimesLeft.size(), 3u);
    EXPECT_TRUE(read.TimesLeft[0].Known);
    EXPECT_EQ(read.TimesLeft[0].Seconds, "590.5");
    EXPECT_EQ(read.TimesLeft[1].Overtime, "3");
    EXPECT_FALSE(read.TimesLeft[2].Known);
    // Saved untouched, and saved with the times the game knows: the same tree, the file's
    // own texts kept where they say the same.
    for (bool withTimes : {false, true}) {
        TSgfGame game = AsSaved(read);
        if (!withTimes) {
            game.Time = {};
            game.TimesLeft.clear();
        }
        const std::string saved = TSgfWriter::Write(game);
        const TSgfGame again = Read(saved);
        TSgfTree expected = *read.Tree, got = *again.Tree;
        for (TSgfTree* tree : {&expected, &got})
            for (const char* ident : {"FF", "CA", "GM", "SZ", "KM", "RU"})
                tree->Remove(0, ident);
        EXPECT_EQ(got, expected) << saved;
        EXPECT_EQ(again.Time, byoYomi);
        EXPECT_EQ(again.TimesLeft.size(), 3u);
    }
    // A game that went on under its clock: its own control and times replace the file's.
    TSgfGame game = AsSaved(read);
    game.Time = {TTimeSystem::Canadian, 300, 600, 0, 25};
    game.TimesLeft[2] = {true, "12", "7"};
    game.Moves.push_back({White, {7, 7}});
    game.TimesLeft.push_back({true, "100", ""});
    const TSgfGame again = Read(TSgfWriter::Write(game));
    EXPECT_EQ(again.Time, game.Time);
    ASSERT_EQ(again.TimesLeft.size(), 4u);
    EXPECT_EQ(again.TimesLeft[2].Seconds, "12");
    EXPECT_EQ(again.TimesLeft[2].Overtime, "7");
    EXPECT_EQ(again.TimesLeft[3].Seconds, "100");
    EXPECT_EQ(again.Tree->Text(0, "XT"), "own");
}

TEST(SgfTree, ALegacyCodePageIsTriedForAFileWithoutCharset) {
    const std::string name = "\xE5\x9B\xB4\xE6\xA3\x8B"; // two Chinese characters, UTF-8
    const std::string gbk = "(;SZ[9]PB[" + Platform::Utf8ToGbk(name) + "];B[ee])";
    const std::string traditional = "\xE5\x9C\x8D\xE6\xA3\x8B";
    const std::string big5 = "(;SZ[9]PB[" + Platform::Utf8ToBig5(traditional) + "];B[ee])";
    EXPECT_EQ(Read(gbk, {"", "GB18030"}).BlackName, name);
    EXPECT_EQ(Read(gbk, {"", "GB18030"}).Charset, "GB18030");
    EXPECT_EQ(Read(big5, {"", "Big5"}).BlackName, traditional);
    // Without one, or when it does not decode cleanly: the format's ISO-8859-1.
    EXPECT_EQ(Read(gbk).Charset, "ISO-8859-1");
    EXPECT_EQ(Read("(;SZ[9]PB[\xFF\xFF];B[ee])", {"", "Big5"}).Charset, "ISO-8859-1");
    // The person's choice wins over CA and guessing.
    const std::string labelled = "(;CA[ISO-8859-1]SZ[9]PB[" + Platform::Utf8ToGbk(name) + "])";
    EXPECT_EQ(Read(labelled, {"GBK", ""}).BlackName, name);
    EXPECT_NE(Read(labelled).BlackName, name);
}

TEST(SgfReview, CommentsAndTheMovesAtABranch) {
    TSgfGame game = ReadFixture("review.sgf");
    game.Comments[2] = "written here";
    const TSgfReview review(game);
    EXPECT_EQ(review.Comment(1), "A game\nworth a look");
    EXPECT_EQ(review.Comment(2), "The centre.");
    EXPECT_EQ(review.Comment(3), "written here");
    EXPECT_EQ(review.Comment(99), "");
    EXPECT_EQ(review.NextMoves(2), (std::vector<TSgfNextMove>{{"W C7"}, {"W G3"}}));
    EXPECT_EQ(review.NextMoves(4), (std::vector<TSgfNextMove>{{"W C3"}, {"W G7"}}));
    EXPECT_TRUE(review.NextMoves(1).empty());
    EXPECT_TRUE(review.NextMoves(3).empty());
    EXPECT_FALSE(review.WithVariation(2, 2));
    const std::shared_ptr<TSgfTree> other = review.WithVariation(2, 1);
    ASSERT_TRUE(other);
    TSgfGame chosen;
    ASSERT_FALSE(TSgfReader::FromTree(other, chosen));
    EXPECT_EQ(chosen.Moves,
              (std::vector<TSgfMove>{{Black, {5, 5}}, {White, {7, 3}}, {Black, {3, 7}}}));
    // The comment written here went into the tree with the choice.
    EXPECT_NE(TSgfWriter::Write(chosen).find("C[written here]"), std::string::npos);
    // A game without a file: its own comments only, and no branches.
    TSgfGame plain;
    plain.Moves = {{Black, {5, 5}}};
    plain.Comments = {{0, "start"}, {1, "first"}};
    EXPECT_EQ(TSgfReview(plain).Comment(2), "first");
    EXPECT_TRUE(TSgfReview(plain).NextMoves(1).empty());
    EXPECT_EQ(Read(TSgfWriter::Write(plain)).Tree->Text(0, "C"), "start");
}

// A way on that begins with stones set up is told from a pass or an empty node; a set-up
// on the main line is a step of its own, so the branch after it is shown at its step,
// not at the move before it.
TEST(SgfReview, SetUpsAtAndBeforeABranch) {
    const TSgfGame branches = Read("(;SZ[9];B[ee](;W[cc];B[gg])(;AW[cc][dd]PL[B];B[gg])"
                                   "(;AB[cc]W[gc])(;C[a thought];W[dg])(;W[]))");
    EXPECT_EQ(
        TSgfReview(branches).NextMoves(2),
        (std::vector<TSgfNextMove>{{"W C7"}, {"", true}, {"W G7", true}, {"", false}, {"W pass"}}));

    const TSgfGame later = Read("(;SZ[9];B[ee];AW[cc](;B[gg])(;B[cg]))");
    const TSgfReview review(later);
    EXPECT_TRUE(review.NextMoves(2).empty());
    EXPECT_EQ(review.NextMoves(3), (std::vector<TSgfNextMove>{{"B G3"}, {"B C3"}}));
    const std::shared_ptr<TSgfTree> other = review.WithVariation(3, 1);
    ASSERT_TRUE(other);
    TSgfGame chosen;
    ASSERT_FALSE(TSgfReader::FromTree(other, chosen));
    ASSERT_EQ(chosen.Moves.size(), 3u);
    EXPECT_TRUE(chosen.Moves[1].SetUp);
    EXPECT_EQ(chosen.Moves[2], (TSgfMove{Black, {3, 3}}));
    EXPECT_FALSE(review.WithVariation(2, 1)); // no branch after the move before the set-up

    // A node with a comment only still leads on to the branch after it.
    EXPECT_EQ(TSgfReview(Read("(;SZ[9];B[ee];C[think](;W[cc])(;W[gg]))")).NextMoves(2),
              (std::vector<TSgfNextMove>{{"W C7"}, {"W G3"}}));
}
