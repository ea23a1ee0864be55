// Load Game and Save Game on the main window, with the real GNU Go as referee and the
// file dialog and message boxes answered by the test.
#include "ui/GameFiles.h"

#include "WindowFixtures.h"
#include "engine/GnuGoEngin.h"
#include "game/SgfReader.h"
#include "platform/Codec.h"
#include "platform/FileDialog.h"
#include "platform/FloatText.h"
#include "platform/MainThread.h"
#include "platform/Shell.h"
#include "settings/Config.h"
#include "settings/LanguageHelper.h"
#include "support/TempDir.h"
#include "ui/ReviewPanel.h"
#include "ui/mainForm.h"

#include <QAction>
#include <QCoreApplication>
#include <QDate>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <deque>
#include <fstream>

namespace {

const std::string Fixtures = std::string(KESTRUN_SOURCE_DIR) + "/tests/game/sgf/";

class GameFilesTest : public TMainWindowTest {
protected:
    // An unsaved game is given up when a file replaces it (the question has tests of its
    // own).
    GameFilesTest() { Answer = Platform::TAnswer::No; }

    // Saves through the menu and reads the file back.
    TSgfGame SaveAndRead() {
        const std::string path = Dir.File("saved.sgf");
        std::remove(path.c_str());
        Choices.push_back(path);
        Trigger("mnuGameSave");
        TSgfGame game;
        EXPECT_FALSE(TSgfReader::ReadFile(path, game));
        return game;
    }
};

} // namespace

TEST_F(GameFilesTest, TheCommandsAreThere) {
    for (const char* name : {"mnuGameLoad", "mnuGameSave"}) {
        EXPECT_TRUE(Window->findChild<QAction*>(name)->isEnabled()) << name;
        EXPECT_EQ(Window->findChild<QAction*>(name)->shortcut(),
                  QKeySequence(name == std::string("mnuGameLoad") ? "Ctrl+L" : "Ctrl+S"));
    }
    for (const char* name : {"tlbLoad", "tlbSave"}) {
        EXPECT_TRUE(Window->findChild<QToolButton*>(name)->isEnabled()) << name;
    }
    // Nothing to save before a game; a cancelled dialog does nothing.
    Trigger("mnuGameSave");
    EXPECT_TRUE(Dialogs.empty());
    ASSERT_EQ(Messages.size(), 1u);
    Trigger("mnuGameLoad");
    EXPECT_EQ(Dialogs.size(), 1u);
    EXPECT_EQ(Game().State, StateNoGame);
    EXPECT_EQ(Messages.size(), 1u);
}

TEST_F(GameFilesTest, AGameAgainstGnuGoIsSavedWithItsPlayersAndResult) {
    TGameSettings s;
    s.BoardSize = 9;
    s.Komi = 5.5;
    s.Black = {KindLocalHuman, 0, 1, nullptr};
    s.White = {KindEngine, 1, 1, nullptr};
    ASSERT_TRUE(Window->StartGame(s));
    Click({5, 5});
    Click({3, 3});
    TSgfGame saved = SaveAndRead();
    EXPECT_EQ(saved.BoardSize, 9);
    EXPECT_EQ(saved.Komi, 5.5);
    EXPECT_EQ(saved.BlackName, "tester");
    EXPECT_EQ(saved.WhiteName, "GNU Go level 1");
    EXPECT_EQ(saved.Date, QDate::currentDate().toString(Qt::ISODate).toStdString());
    EXPECT_TRUE(saved.Application.starts_with("Kestrun")) << saved.Application;
    EXPECT_EQ(saved.Result, "");
    ASSERT_EQ(saved.Moves.size(), 4u);
    EXPECT_EQ(saved.Moves[0], (TSgfMove{Black, {5, 5}}));

    ASSERT_TRUE(Game().Resign());
    saved = SaveAndRead();
    EXPECT_EQ(saved.Result, "W+R");
    EXPECT_TRUE(Messages.size() == 1u) << Messages.back(); // the resignation's own box
}

// Saved at once after the third pass, while the referee still counts: the save waits for
// the count and writes it as the result.
TEST_F(GameFilesTest, SavedRightAfterTheLastPassTheFileHasTheCount) {
    TGameSettings s;
    s.BoardSize = 9;
    s.Komi = 5.5;
    s.Black = {KindLocalHuman, 0, 1, nullptr};
    s.White = {KindLocalHuman, 0, 1, nullptr};
    ASSERT_TRUE(Window->StartGame(s));
    TGoManager& m = Game();
    for (int i = 0; i < 3; ++i) {
        const int before = m.Recorder().Count();
        m.UserPlay(PassPoint);
        ASSERT_TRUE(Wait([&] { return m.Recorder().Count() > before; }));
    }
    ASSERT_EQ(m.State, StateGameOver);
    ASSERT_TRUE(m.ResultPending());
    TSgfGame saved = SaveAndRead();
    EXPECT_FALSE(m.ResultPending());
    ASSERT_TRUE(m.Count.Counted);
    // GNU Go gives white the empty board, komi and all.
    ASSERT_LT(m.Count.Score, 0);
    EXPECT_EQ(saved.Result, "W+" + Platform::FloatToText(-m.Count.Score));
    ASSERT_EQ(Messages.size(), 4u); // three passes, then the end with its count
    EXPECT_EQ(Messages.back(), "对局结束, 白棋胜" + Platform::FloatToText(-m.Count.Score) + "子");

    // Taken up again, the result goes until the game ends anew.
    Trigger("mnuPlayResume");
    EXPECT_EQ(m.State, StatePlaying);
    saved = SaveAndRead();
    EXPECT_EQ(saved.Result, "");
}

TEST_F(GameFilesTest, ALoadedGameGoesOnAndSavesUnderItsOwnNames) {
    LoadFile(Fixtures + "gbk.sgf");
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    EXPECT_EQ(Game().State, StatePlaying);
    EXPECT_EQ(Game().Board().BoardSize(), 9);
    EXPECT_EQ(Game().Board().Cell({5, 5}).Stone, StoneBlack);
    EXPECT_EQ(Game().Board().Cell({3, 7}).Stone, StoneWhite);
    ASSERT_EQ(Window->lsbRecord->count(), 2);
    EXPECT_EQ(Window->lsbRecord->item(1)->text(), "2. 白棋落子:C7");

    TSgfGame saved = SaveAndRead();
    EXPECT_EQ(saved.BlackName, "柯洁乚");
    EXPECT_EQ(saved.WhiteName, "古力乗");
    EXPECT_EQ(saved.Result, "B+R"); // the file's, while its moves are the game
    EXPECT_EQ(saved.Komi, 7.5);

    // Black goes on; the result no longer holds.
    const int before = Game().Recorder().Count();
    Game().UserPlay({7, 7});
    ASSERT_TRUE(Wait([&] { return Game().Recorder().Count() == before + 1; }));
    saved = SaveAndRead();
    EXPECT_EQ(saved.Result, "");
    EXPECT_EQ(saved.Moves.size(), 3u);
    EXPECT_EQ(saved.BlackName, "柯洁乚");
}

// A game started while a file is still being replayed stays: the file gives way.
TEST_F(GameFilesTest, ANewGameDropsAFileStillBeingLoaded) {
    Choices.push_back(Fixtures + "gbk.sgf");
    Trigger("mnuGameLoad");
    ASSERT_TRUE(Window->GameFiles().Loading());
    TGameSettings settings;
    settings.BoardSize = 13;
    settings.Black = settings.White = {KindLocalHuman, 0, 0, nullptr};
    ASSERT_TRUE(Window->StartGame(settings));
    EXPECT_FALSE(Window->GameFiles().Loading()); // its engine and late answers are gone
    EXPECT_EQ(Game().Board().BoardSize(), 13);
    EXPECT_EQ(Game().Recorder().Count(), 1);
    EXPECT_TRUE(Messages.empty());
}

// The estimate of the last game does not stay on screen over a game read from a file.
TEST_F(GameFilesTest, AnOpenedFileClearsTheLastEstimate) {
    Window->ShowScore(0, -7.5);
    ASSERT_FALSE(Window->PanelText(TfrmMain::PanelScore).isEmpty());
    LoadFile(Fixtures + "gbk.sgf");
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    EXPECT_EQ(Window->PanelText(TfrmMain::PanelScore), "");
    // A file that cannot be opened leaves the game, and what is shown of it, as it was.
    Window->ShowScore(0, 3.5);
    LoadFile(Dir.File("missing.sgf"));
    EXPECT_EQ(Window->PanelText(TfrmMain::PanelScore), "估计: 黑棋领先3.5子");
}

TEST_F(GameFilesTest, BadFilesAreToldAndTheGameStays) {
    LoadFile(Fixtures + "big5.sgf");
    ASSERT_EQ(Game().Recorder().Count(), 4);
    const std::string bad = Dir.File("bad.sgf");
    const struct {
        const char* Text;
        const char* Told;
    } cases[] = {
        {"", "文件是空的."},
        {"hello", "这不是 SGF 棋谱文件."},
        {"(;SZ[52])", "不支持的棋盘大小 52, 只能是 9 到 19 路."},
        {"(;SZ[9];B[ee]", "棋谱不完整: 缺少 \")\"."},
        {"(;SZ[9];B[ee];W[zz])", "第 2 手的坐标 [zz] 不在棋盘上."},
        {"(;SZ[9];B[ee];W[dd];B[dd])", "第 3 手 黑棋 D6 不合规则, 棋谱没有打开."},
        // The message names the property of the stone that could not stay.
        {"(;SZ[9]AB[aa]AW[ba][ab];B[ee])",
         "棋谱中摆放的棋子 (AB) 无法摆上棋盘 (有棋子没有气), 无法打开."},
        {"(;SZ[9];B[ee];AB[aa]AW[ba][ab])",
         "棋谱中摆放的棋子 (AB) 无法摆上棋盘 (有棋子没有气), 无法打开."},
        {"(;SZ[9];B[ee];AW[aa]AB[ba][ab])",
         "棋谱中摆放的棋子 (AW) 无法摆上棋盘 (有棋子没有气), 无法打开."},
        {"(;SZ[9];B[ee];AW[cc][zz])", "棋谱中摆放的棋子 (AW) 的坐标 [zz] 不在棋盘上."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        std::ofstream(bad) << c.Text;
        Messages.clear();
        LoadFile(bad);
        ASSERT_EQ(Messages.size(), 1u);
        EXPECT_EQ(Messages[0], std::string("无法打开棋谱 \"bad.sgf\":\n") + c.Told);
        EXPECT_EQ(Game().Recorder().Count(), 4);
        EXPECT_EQ(Window->lsbRecord->count(), 3);
    }
    Messages.clear();
    LoadFile(Dir.File("missing.sgf"));
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_TRUE(Messages[0].starts_with("无法打开棋谱 \"missing.sgf\":\n无法读取文件: "));

    // The game on the board is still the one loaded first, under its own names.
    EXPECT_EQ(SaveAndRead().BlackName, "許么");

    // A save that cannot be written says so.
    Messages.clear();
    Choices.push_back(Dir.File("no/such/folder/game.sgf"));
    Trigger("mnuGameSave");
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_TRUE(Messages[0].starts_with("无法保存对局 \"game.sgf\":\n无法写入文件: "));
}

// A file's comments beside the board while stepping, a comment written and saved, and a
// variation chosen at a branch point.
TEST_F(GameFilesTest, CommentsAreShownWrittenAndSavedAndVariationsChosen) {
    LoadFile(Fixtures + "review.sgf");
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    auto* panel = Window->findChild<TReviewPanel*>();
    ASSERT_TRUE(panel);
    auto shown = [panel] { return panel->CommentEdit()->toPlainText().toStdString(); };
    ASSERT_TRUE(Wait([&] { return shown() == "Main line ends"; }));
    EXPECT_TRUE(panel->NextMoveList()->isHidden());

    // Back to the first move: its comment, and the two replies that follow it.
    Game().Navigate(2 - Game().Recorder().Current(), false);
    ASSERT_TRUE(Wait([&] { return shown() == "The centre."; }));
    ASSERT_EQ(panel->NextMoveList()->count(), 2);
    EXPECT_EQ(panel->NextMoveList()->item(1)->text(), "W G3");

    // Keys typed into the comment stay there: the record does not step.
    panel->CommentEdit()->setFocus();
    for (int key : {Qt::Key_Left, Qt::Key_Return}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(panel->CommentEdit(), &press);
    }
    EXPECT_EQ(Game().Recorder().Current(), 2);
    // A comment written here goes into the saved file, with everything the file had.
    panel->CommentEdit()->setPlainText("Written here");
    panel->OnComment(2, "Written here");
    TSgfGame saved = SaveAndRead();
    EXPECT_EQ(saved.Tree->Text(saved.MoveNodes[0], "C"), "Written here");
    EXPECT_EQ(saved.Tree->Text(0, "GN"), "Club final");
    EXPECT_EQ(saved.Date, "1999-01-02");
    EXPECT_EQ(saved.Tree->Nodes.size(), 9u);

    // Choosing the other reply replays the file along it, shown at that reply.
    emit panel->NextMoveList()->itemActivated(panel->NextMoveList()->item(1));
    ASSERT_TRUE(Wait([this] { return !Window->GameFiles().Loading(); }));
    ASSERT_TRUE(Wait([&] { return shown() == "Mirror"; }));
    EXPECT_EQ(Game().Recorder().Current(), 3);
    EXPECT_EQ(Game().Board().Cell({7, 3}).Stone, StoneWhite);
    saved = SaveAndRead();
    EXPECT_EQ(saved.Moves.size(), 3u);
    EXPECT_EQ(saved.Tree->Text(saved.MoveNodes[0], "C"), "Written here");
    EXPECT_EQ(saved.Tree->Nodes.size(), 9u);
}

TEST_F(GameFilesTest, AFileCanBeReopenedInAnotherEncoding) {
    // Big5 bytes without CA under the Simplified Chinese interface are read in its code
    // page, where they mean something else.
    const std::string path = Dir.File("nocharset.sgf");
    std::ofstream(path) << "(;SZ[9]PB[" << Platform::Utf8ToBig5("圍棋") << "];B[ee])";
    LoadFile(path);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    EXPECT_NE(SaveAndRead().BlackName, "圍棋");
    auto* reopen = Window->findChild<QMenu*>("mnuGameReopen");
    ASSERT_TRUE(reopen);
    for (QAction* a : reopen->actions())
        if (a->text() == "Big5")
            a->trigger();
    ASSERT_TRUE(Wait([this] { return !Window->GameFiles().Loading(); }));
    EXPECT_EQ(SaveAndRead().BlackName, "圍棋");
}
