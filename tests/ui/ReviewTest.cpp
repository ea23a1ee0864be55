// Reviewing a game on the main window: the side panel and title, the numbered move list
// that steps the record when clicked, and the question before an unsaved game goes. The
// real GNU Go referees; the file dialog and the questions are answered by the test.
#include "WindowFixtures.h"
#include "engine/GnuGoEngin.h"
#include "game/Captures.h"
#include "game/SgfReader.h"
#include "platform/FileDialog.h"
#include "platform/MainThread.h"
#include "platform/Shell.h"
#include "settings/Config.h"
#include "settings/LanguageHelper.h"
#include "support/TempDir.h"
#include "ui/GameFiles.h"
#include "ui/GameInfoPanel.h"
#include "ui/OptionsValues.h"
#include "ui/ReviewPanel.h"
#include "ui/mainForm.h"
#include "ui/newGameForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <fstream>

namespace {

class ReviewTest : public TMainWindowTest {
protected:
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = Dir.File(name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Loads through the menu; the file must open without a word.
    void LoadFile(const std::string& path) {
        ASSERT_NO_FATAL_FAILURE(TMainWindowTest::LoadFile(path));
        ASSERT_TRUE(Messages.empty()) << Messages.front();
    }
    void StartPersonAgainstGnuGo() {
        TGameSettings s;
        s.BoardSize = 9;
        s.Black = {KindLocalHuman, 0, 1, nullptr};
        s.White = {KindEngine, 1, 1, nullptr};
        ASSERT_TRUE(Window->StartGame(s));
    }
    // A real mouse click on a line of the move list.
    void ClickLine(int row) {
        QListWidget* list = Window->lsbRecord;
        list->scrollToItem(list->item(row));
        const QPoint at = list->visualItemRect(list->item(row)).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(list->viewport(), &event);
        }
    }
    QString Label(const char* name) { return Window->findChild<QLabel*>(name)->text(); }
};

// Black takes the white stone in the corner with its third move.
const char* CaptureGame = "(;GM[1]FF[4]CA[UTF-8]SZ[9]KM[6.5]PB[Ann]BR[3d]PW[Bo]WR[1k]RE[B+R]"
                          ";B[ba];W[aa];B[ab];W[ee])";

} // namespace

TEST_F(ReviewTest, PlayersResultFileAndCapturesAreShown) {
    // Before a game: the program's name alone, an empty panel.
    EXPECT_EQ(Window->windowTitle(), QApplication::applicationName());
    EXPECT_TRUE(Label("lblBlack").isEmpty());

    LoadFile(Write("capture.sgf", CaptureGame));
    EXPECT_EQ(Label("lblBlackHeading"), "黑方");
    EXPECT_EQ(Label("lblBlack"), "Ann (3d)");
    EXPECT_EQ(Label("lblWhite"), "Bo (1k)");
    EXPECT_EQ(Label("lblResult"), "结果: B+R");
    EXPECT_EQ(Label("lblFile"), "文件: capture.sgf");
    EXPECT_EQ(Label("lblBlackCaptures"), "提子: 1");
    EXPECT_EQ(Label("lblWhiteCaptures"), "提子: 0");
    const QString title = Window->windowTitle();
    for (const char* part : {"Ann (3d)", "Bo (1k)", "capture.sgf", "B+R"})
        EXPECT_TRUE(title.contains(QString::fromUtf8(part))) << title.toStdString();

    // Stepping back before the capture takes it back from the count.
    Game().Navigate(-2, false);
    EXPECT_EQ(Label("lblBlackCaptures"), "提子: 0");

    // In English.
    Window->ChangeLanguage(LanguageEnglish);
    EXPECT_EQ(Label("lblBlackHeading"), "Black");
    EXPECT_EQ(Label("lblFile"), "File: capture.sgf");
    EXPECT_EQ(Window->lsbRecord->item(0)->text(), "1. Black plays B9");

    // A new game has its own players and no file; a name from a file is plain text.
    Window->ChangeLanguage(LanguageSimplifiedChinese);
    StartPersonAgainstGnuGo();
    EXPECT_EQ(Label("lblBlack"), "tester");
    EXPECT_EQ(Label("lblWhite"), "GNU Go level 1");
    EXPECT_TRUE(Label("lblFile").isEmpty());
    EXPECT_FALSE(Window->windowTitle().contains("capture.sgf"));
    EXPECT_EQ(Window->findChild<QLabel*>("lblBlack")->textFormat(), Qt::PlainText);
}

TEST_F(ReviewTest, TheMoveListIsNumberedAndAClickSteps) {
    Window->show();
    LoadFile(Write("capture.sgf", CaptureGame));
    QListWidget* list = Window->lsbRecord;
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->item(0)->text(), "1. 黑棋落子:B9");
    EXPECT_EQ(list->item(3)->text(), "4. 白棋落子:E5");
    EXPECT_EQ(list->currentRow(), 3); // the last move is shown

    // Lines, the record step each shows, and a stone the board holds only there.
    const struct {
        int Row;
        int Step;
        TPoint Point;
        std::uint8_t Stone;
    } cases[] = {{0, 2, {1, 9}, StoneEmpty}, // before white's A9
                 {1, 3, {1, 9}, StoneWhite}, // white's stone before it is taken
                 {2, 4, {1, 9}, StoneEmpty}, // taken
                 {3, 5, {5, 5}, StoneWhite},
                 {0, 2, {5, 5}, StoneEmpty}};
    for (const auto& c : cases) {
        ClickLine(c.Row);
        EXPECT_EQ(Game().Recorder().Current(), c.Step) << c.Row;
        EXPECT_EQ(Game().Board().Cell(c.Point).Stone, c.Stone) << c.Row;
        EXPECT_EQ(list->currentRow(), c.Row);
        EXPECT_EQ(list->selectedItems().size(), 1);
    }
    // The step commands move the highlight along.
    Trigger("mnuPlayNext");
    EXPECT_EQ(list->currentRow(), 1);
    Trigger("mnuPlayUndotostart");
    EXPECT_EQ(list->currentRow(), -1); // the empty board: no move highlighted
    EXPECT_TRUE(list->selectedItems().isEmpty());
    Trigger("mnuPlaytoend");
    EXPECT_EQ(list->currentRow(), 3);

    // Playing on from an earlier move replaces the rest, numbered on.
    ClickLine(1);
    ASSERT_TRUE(Wait([this] { return Game().Referee->IsReady(); }));
    Game().UserPlay({7, 3}); // two people play on from a file
    ASSERT_TRUE(Wait([this] { return Game().Recorder().Count() == 4; }));
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(2)->text(), "3. 黑棋落子:G3");
    EXPECT_EQ(list->currentRow(), 2);
}

TEST_F(ReviewTest, AnUnsavedGameIsNotLostUnasked) {
    // Nothing to lose: no game, or a game without moves, is replaced without a word.
    EXPECT_TRUE(Window->GameFiles().MayDiscardGame());
    StartPersonAgainstGnuGo();
    EXPECT_FALSE(Window->GameFiles().HasUnsavedGame());
    Click({5, 5});
    EXPECT_TRUE(Window->GameFiles().HasUnsavedGame());

    // Cancel keeps the game: no file dialog at all.
    const std::string other = Write("other.sgf", CaptureGame);
    Answer = Platform::TAnswer::Cancel;
    Choices = {other};
    Trigger("mnuGameLoad");
    ASSERT_EQ(Questions.size(), 1u);
    EXPECT_EQ(Questions[0], "当前对局尚未保存。要先保存吗?");
    EXPECT_TRUE(Dialogs.empty());
    EXPECT_EQ(Game().Recorder().Count(), 3);

    // Yes with the save dialog cancelled: neither saved nor replaced.
    Answer = Platform::TAnswer::Yes;
    Choices = {""};
    Trigger("mnuGameLoad");
    EXPECT_EQ(Dialogs, (std::vector{Platform::TFileDialogKind::Save}));
    EXPECT_EQ(Game().Recorder().Count(), 3);

    // Yes: saved first, then the file opens; the saved game is no longer unsaved.
    Dialogs.clear();
    const std::string saved = Dir.File("kept.sgf");
    Choices = {saved, ""};
    Trigger("mnuGameLoad");
    EXPECT_EQ(Dialogs,
              (std::vector{Platform::TFileDialogKind::Save, Platform::TFileDialogKind::Open}));
    TSgfGame kept;
    ASSERT_FALSE(TSgfReader::ReadFile(saved, kept));
    EXPECT_EQ(kept.Moves.size(), 2u);
    EXPECT_FALSE(Window->GameFiles().HasUnsavedGame());
    EXPECT_EQ(Label("lblFile"), "文件: kept.sgf");

    // Saved and unchanged: no question; a loaded file untouched: none either.
    Questions.clear();
    LoadFile(other);
    EXPECT_TRUE(Questions.empty());
    EXPECT_FALSE(Window->GameFiles().HasUnsavedGame());
    Choices = {""};
    Trigger("mnuGameLoad");
    EXPECT_TRUE(Questions.empty());

    // A move after loading makes it unsaved again; No lets the new file replace it.
    Game().UserPlay({9, 1}); // two people play on from a file
    ASSERT_TRUE(Wait([this] { return Game().Recorder().Count() == 6; }));
    EXPECT_TRUE(Window->GameFiles().HasUnsavedGame());
    Answer = Platform::TAnswer::No;
    LoadFile(Write("third.sgf", "(;SZ[9];B[ee])"));
    EXPECT_EQ(Questions.size(), 1u);
    EXPECT_EQ(Game().Recorder().Count(), 2);
    EXPECT_EQ(Label("lblFile"), "文件: third.sgf");
}

TEST_F(ReviewTest, ANewGameAsksBeforeAnUnsavedOneGoes) {
    StartPersonAgainstGnuGo();
    Click({5, 5});
    // The new game dialog is accepted as it comes up, for two people; then the question
    // is asked.
    auto acceptNewGameDialog = [] {
        QTimer::singleShot(0, [] {
            if (auto* dialog = qobject_cast<TfrmNewGame*>(QApplication::activeModalWidget())) {
                dialog->rdbBHuman->setChecked(true);
                dialog->rdbWHuman->setChecked(true);
                dialog->accept();
            }
        });
    };
    auto stillTheGame = [this] {
        const TPlayStep* first = Game().Recorder().GetStep(2);
        return first && first->Point == TPoint{5, 5};
    };
    const struct {
        Platform::TAnswer Answer;
        bool Kept;
    } cases[] = {{Platform::TAnswer::Cancel, true}, {Platform::TAnswer::No, false}};
    for (const auto& c : cases) {
        Answer = c.Answer;
        Questions.clear();
        acceptNewGameDialog();
        Window->mnuGameNewClick();
        EXPECT_EQ(Questions.size(), 1u);
        EXPECT_EQ(stillTheGame(), c.Kept) << (Messages.empty() ? "" : Messages.back());
    }
}

TEST_F(ReviewTest, StonesSetUpDuringAGameHaveALineOfTheirOwn) {
    LoadFile(Write("later.sgf", "(;SZ[9];B[ee];W[cc];AB[gg]PL[W];W[dd])"));
    QListWidget* list = Window->lsbRecord;
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->item(1)->text(), "2. 白棋落子:C7");
    EXPECT_EQ(list->item(2)->text(), "摆放棋子"); // no move: no number
    EXPECT_EQ(list->item(3)->text(), "3. 白棋落子:D6");
    EXPECT_EQ(Game().Recorder().Count(), 5);
    EXPECT_TRUE(Game().BlackToMove);
    // Saved untouched, the file's set-up node is what it was.
    TSgfGame saved;
    const std::string path = Dir.File("again.sgf");
    ASSERT_TRUE(Window->GameFiles().SaveTo(path));
    ASSERT_FALSE(TSgfReader::ReadFile(path, saved));
    ASSERT_EQ(saved.Moves.size(), 4u);
    EXPECT_TRUE(saved.Moves[2].SetUp);
    EXPECT_EQ(saved.Moves[2].AddBlack, (std::vector<TPoint>{{7, 3}}));
}

TEST_F(ReviewTest, AFilesClocksAreShownAtTheStepShown) {
    LoadFile(Write("timed.sgf", "(;SZ[9]TM[600]OT[5x30 byo-yomi];B[ee]BL[590.5];W[cc]WL[20]OW[3]"
                                ";B[dd])"));
    Window->tmrTimeTimer();
    EXPECT_EQ(Window->PanelText(TfrmMain::PanelClock), "黑棋 9:51  白棋 0:20 (3)");
    Game().Navigate(-2, false);
    Window->tmrTimeTimer();
    EXPECT_EQ(Window->PanelText(TfrmMain::PanelClock), "黑棋 9:51  白棋 10:00");
    // A file without clocks leaves the time of day.
    LoadFile(Write("untimed.sgf", "(;SZ[9];B[ee];W[cc])"));
    Window->tmrTimeTimer();
    EXPECT_EQ(Window->PanelText(TfrmMain::PanelClock).indexOf("黑棋"), -1);
}

TEST_F(ReviewTest, AFileFromOutsideAndClosingTheWindowAskBeforeAnUnsavedGameGoes) {
    const std::string other = Write("other.sgf", "(;SZ[9];B[ee])");
    auto stillTheGame = [this] {
        const TPlayStep* first = Game().Recorder().GetStep(2);
        return first && first->Point == TPoint{3, 3};
    };
    enum TWay { CommandLine, CloseWindow };
    const struct {
        TWay Way;
        Platform::TAnswer Answer;
        const char* SaveAs; // what the save dialog answers after Yes
        bool Kept;
    } cases[] = {
        {CommandLine, Platform::TAnswer::Cancel, "", true},
        {CommandLine, Platform::TAnswer::Yes, "", true}, // the save dialog cancelled
        {CommandLine, Platform::TAnswer::Yes, "first.sgf", false},
        {CommandLine, Platform::TAnswer::No, "", false},
        {CloseWindow, Platform::TAnswer::Cancel, "", true},
        {CloseWindow, Platform::TAnswer::Yes, "", true},
        {CloseWindow, Platform::TAnswer::Yes, "second.sgf", false},
        {CloseWindow, Platform::TAnswer::No, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Way) + " " + std::to_string(int(c.Answer)) + " " + c.SaveAs);
        StartPersonAgainstGnuGo();
        Click({3, 3});
        Questions.clear();
        Dialogs.clear();
        Answer = c.Answer;
        Choices = {std::string(c.SaveAs).empty() ? "" : Dir.File(c.SaveAs)};
        bool closed = false;
        if (c.Way == CommandLine) {
            Window->GameFiles().OpenAsked(other);
            ASSERT_TRUE(Wait([this] { return !Window->GameFiles().Loading(); }));
        } else {
            QCloseEvent close;
            QApplication::sendEvent(Window.get(), &close);
            closed = close.isAccepted();
        }
        // One question, the unsaved game's own: it stands for the close question too.
        ASSERT_EQ(Questions, std::vector<std::string>{"当前对局尚未保存。要先保存吗?"});
        EXPECT_EQ(Dialogs.size(), c.Answer == Platform::TAnswer::Yes ? 1u : 0u);
        if (c.Way == CommandLine)
            EXPECT_EQ(stillTheGame(), c.Kept);
        else
            EXPECT_EQ(closed, !c.Kept);
        if (*c.SaveAs) {
            TSgfGame saved;
            ASSERT_FALSE(TSgfReader::ReadFile(Dir.File(c.SaveAs), saved));
            EXPECT_EQ(saved.Moves.front().Point, (TPoint{3, 3}));
        }
    }
}

TEST_F(ReviewTest, TheBoardLookIsASetting) {
    Window->show();
    EXPECT_EQ(Game().Board().Look().Surface, TBoardSurface::Plain);
    TOptionsValues values = LoadOptions(TConfig());
    EXPECT_EQ(values.BoardLook, 0);
    values.BoardLook = 1;
    TConfig config;
    SaveOptions(config, values);
    EXPECT_EQ(TConfig().GetBoardLook(), 1);
    Window->ApplyBoardLook();
    EXPECT_EQ(Game().Board().Look().Surface, TBoardSurface::Wood);
    // The picture changed with it: the margin is no longer silver.
    EXPECT_NE(Game().Board().Picture().pixelColor(2, 2), QColor(192, 192, 192));
    values.BoardLook = 0;
    SaveOptions(config, values);
    Window->ApplyBoardLook();
    EXPECT_EQ(Game().Board().Look().Surface, TBoardSurface::Plain);
}

// After stones set up, the move list and the stones number moves only, also when the game
// goes on; a way on at a branch point that begins with stones set up says so, in the
// interface language, and can be chosen.
TEST_F(ReviewTest, SetUpsAreNoMovesInTheNumbersAndAreNamedAtABranch) {
    LoadFile(Write("branch.sgf", "(;SZ[9];B[ee](;W[cc];AB[gg]PL[W];W[dd])"
                                 "(;AW[cc][dd]PL[B];B[gg])(;AB[cc]W[gc])(;W[]))"));
    QListWidget* list = Window->lsbRecord;
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->item(2)->text(), "摆放棋子");
    EXPECT_EQ(list->item(3)->text(), "3. 白棋落子:D6");
    EXPECT_EQ(Game().Board().Cell({4, 6}).Order, 4); // shown as 3
    EXPECT_EQ(Game().Board().Cell({7, 3}).Order, 0); // set up: no number

    // Played on, black's move is the fourth.
    ASSERT_TRUE(Wait([this] { return Game().Referee->IsReady(); }));
    Game().UserPlay({2, 2});
    ASSERT_TRUE(Wait([this] { return Game().Recorder().Count() == 6; }));
    ASSERT_EQ(list->count(), 5);
    EXPECT_EQ(list->item(4)->text(), "4. 黑棋落子:B2");
    EXPECT_EQ(Game().Board().Cell({2, 2}).Order, 5);

    // At black's first move: the ways on, the set-ups worded as the move list words them.
    auto* panel = Window->findChild<TReviewPanel*>();
    ASSERT_TRUE(panel);
    QListWidget* next = panel->NextMoveList();
    auto lines = [next] {
        std::vector<std::string> texts;
        for (int row = 0; row < next->count(); ++row)
            texts.push_back(next->item(row)->text().toStdString());
        return texts;
    };
    Game().Navigate(2 - Game().Recorder().Current(), false);
    ASSERT_TRUE(Wait([&] { return next->count() == 4; }));
    EXPECT_EQ(lines(), (std::vector<std::string>{"W C7", "摆放棋子", "摆放棋子, W G7", "W pass"}));
    Window->ChangeLanguage(LanguageEnglish);
    EXPECT_EQ(lines(),
              (std::vector<std::string>{"W C7", "Stones set up", "Stones set up, W G7", "W pass"}));
    EXPECT_EQ(list->item(2)->text(), "Stones set up");
    Window->ChangeLanguage(LanguageSimplifiedChinese);
    EXPECT_EQ(lines()[1], "摆放棋子");

    // Chosen, the set-up is the step shown, and black's move after it is the second.
    emit next->itemActivated(next->item(1));
    ASSERT_TRUE(Wait([this] { return !Window->GameFiles().Loading(); }));
    ASSERT_TRUE(Wait([this] { return Game().Recorder().Count() == 4; }));
    EXPECT_EQ(Game().Recorder().Current(), 3);
    EXPECT_TRUE(Game().Recorder().GetStep(3)->SetUp);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(1)->text(), "摆放棋子");
    EXPECT_EQ(list->item(2)->text(), "2. 黑棋落子:G3");
    EXPECT_EQ(Game().Board().Cell({7, 3}).Order, 3);
}
