/*
 * Drives the main window as a user would, through menu actions, keys, mouse events and direct
 * calls to its game manager, and checks what the panels, move list, message boxes and assistive
 * technology then say. The fixture redirects settings to a temporary folder and replaces the
 * platform's boxes and web pages with handlers that record or answer. Engines are fakes whose
 * replies wait until the test delivers them, so a typical test opens the window, starts a game,
 * plays, calls Settle and then looks at the result. Handlers, settings file name and text language
 * are shared by the whole process, so TearDown puts them back after each test.
 */
#include "ui/mainForm.h"

#include "game/GameBoard.h"
#include "platform/Accessibility.h"
#include "platform/MainThread.h"
#include "platform/Shell.h"
#include "settings/Config.h"
#include "settings/LanguageHelper.h"
#include "support/FakeEnginePlayer.h"
#include "support/TempDir.h"
#include "ui/BoardPaintBox.h"
#include "ui/StatusTexts.h"
#include "ui/newGameForm.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

namespace {

// A main window over its own settings file, with fake engines, whose message boxes,
// questions and web pages are answered by the test.
class MainFormTest : public ::testing::Test {
protected:
    // Declared first and therefore destroyed last, after the window that uses the settings file
    // inside it.
    TTempDir Dir;
    // Texts of the message boxes in the order shown. Opening over fresh settings already adds one,
    // so many tests clear this list before the step they check.
    std::vector<std::string> Messages;
    std::vector<std::string> Opened;
    // Counts the yes/no questions alone; the handler for yes/no/cancel questions does not touch
    // it.
    int Questions = 0;
    // The reply to each yes/no question. With false, closing the window during a game is refused.
    bool Answer = false;
    // Raw pointers to the engines handed to the window; the fixture does not delete them.
    std::vector<TFakeEnginePlayer*> Engines;
    double EngineScore = 1.5; // the estimate of every engine made from now on
    // Names a file that is not there, so the texts come without a table file. A test that wants a
    // table assigns a new helper before calling Open.
    TLanguageHelper Languages{"/nonexistent/Kestrun.lan"};
    std::unique_ptr<TfrmMain> Window;

    // The window is not created here, so a test can still change the settings path or the language
    // helper before Open.
    void SetUp() override {
        TSettings::SetDefaultFileName(Dir.File("Kestrun.ini"));
        // This handler and the ones below that capture the fixture are valid only while it lives,
        // which is why TearDown has to remove them.
        Platform::SetShowMessageHandler(
            [this](Platform::TMessageKind, const std::string&, const std::string& text) {
                Messages.push_back(text);
            });
        Platform::SetAskYesNoHandler([this](const std::string&, const std::string&) {
            ++Questions;
            return Answer;
        });
        Platform::SetAskYesNoCancelHandler(
            [](const std::string&, const std::string&) { return Platform::TAnswer::No; });
        Platform::SetOpenUrlHandler([this](const std::string& url) {
            Opened.push_back(url);
            return true;
        });
    }
    // The window goes first, while the handlers and the settings path it may still use are in
    // place.
    void TearDown() override {
        Window.reset();
        // Tests switch the shared language to English or Traditional Chinese, and most expected
        // texts here are Simplified Chinese.
        StatusTexts::SetLanguage(StatusTexts::TTextLanguage::SimplifiedChinese);
        TSettings::SetDefaultFileName({});
        Platform::SetShowMessageHandler({});
        Platform::SetAskYesNoHandler({});
        Platform::SetOpenUrlHandler({});
        Platform::SetAskYesNoCancelHandler({});
    }
    // Creates the window with a factory that makes a fake engine on each call. The factory reads
    // EngineScore when it runs, so a change to that field reaches engines made later and leaves
    // existing ones as they are.
    void Open() {
        Window = std::make_unique<TfrmMain>(Languages, [this]() -> TGoPlayer* {
            auto* e = new TFakeEnginePlayer;
            e->Score = EngineScore;
            Engines.push_back(e);
            return e;
        });
        // No pause between steps, so tests need not wait for the game to go on.
        Window->GameManager().StepDelay = 0;
        ServeEvents();
    }
    // The condition is never true, so the 20 ms limit is what ends the processing of events.
    void ServeEvents() {
        Platform::TMainThread::ProcessUntil([] { return false; }, std::chrono::milliseconds(20));
    }
    // The cast holds because the factories in these tests make nothing but TFakeEnginePlayer. A
    // null pointer stays null through it, which Settle relies on.
    TFakeEnginePlayer* Referee() {
        return static_cast<TFakeEnginePlayer*>(Window->GameManager().Referee);
    }
    TFakeEnginePlayer* Estimator() {
        return static_cast<TFakeEnginePlayer*>(Window->GameManager().Estimator());
    }
    // Delivers waiting engine replies one at a time until neither engine has any left. The referee
    // goes first; the estimator gets a turn only when the referee delivered nothing. Both pointers
    // are fetched again each round because a delivery can change the game, for instance by
    // bringing in the estimator after the first move.
    void Settle() {
        while ((Referee() && Referee()->DeliverOne()) ||
               (Estimator() && Estimator()->DeliverOne())) {
        }
    }
    // Black is the person and moves first; White is the engine. A failed ASSERT_TRUE leaves only
    // this helper: the test is marked as failed, but its remaining lines still run.
    void StartPersonAgainstEngine(int size = 9) {
        TGameSettings s;
        s.BoardSize = size;
        s.Black = {KindLocalHuman, 0, 1, nullptr};
        s.White = {KindEngine, 1, 1, nullptr};
        ASSERT_TRUE(Window->StartGame(s));
    }
    // Sends a press and its release straight to the board with the same modifiers. sendEvent
    // returns after the event is handled, so the cursor can be checked right away.
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = Window->pbxGameBoard;
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        Window->activateWindow();
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    }
};

} // namespace

// The window's own run count is the number read before this start was added. The second start
// therefore reads 11, reports 11 and leaves 12 in the settings.
TEST_F(MainFormTest, FirstStartShowsItsMessageOnce) {
    Open();
    EXPECT_TRUE(Window->FirstStart());
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_TRUE(Messages[0].starts_with("为了进行网络对局, \"Kestrun\"将开启网络服务端口."));
    EXPECT_EQ(TConfig().GetRunCount(), 11);
    EXPECT_EQ(TConfig().GetEnginsCount(), 3);
    // The first window must be gone before the second start, which then finds the settings the
    // first one stored.
    Window.reset();
    Messages.clear();
    Open();
    EXPECT_FALSE(Window->FirstStart());
    EXPECT_TRUE(Messages.empty());
    EXPECT_EQ(TConfig().GetRunCount(), 12);
    EXPECT_EQ(Window->RunCount(), 11);
}

TEST_F(MainFormTest, PersonAgainstEngineShowsTurnsMovesAndScore) {
    Open();
    StartPersonAgainstEngine();
    EXPECT_EQ(Window->PanelText(2), "请走黑棋");
    EXPECT_EQ(Window->pbxGameBoard->cursor().shape(), Qt::PointingHandCursor);
    // The scripted reply has to be in place before the person's move, because Settle carries the
    // game through to the engine's answer. Column letters leave out I, so x 4 is D and x 16 is Q.
    Referee()->Moves = {{16, 16}};
    EngineScore = -7.5; // the estimator starts with the first move
    Window->GameManager().UserPlay({4, 4});
    Settle();
    ASSERT_EQ(Window->lsbRecord->count(), 2);
    EXPECT_EQ(Window->lsbRecord->item(0)->text(), "1. 黑棋落子:D4");
    EXPECT_EQ(Window->lsbRecord->item(1)->text(), "2. 白棋落子:Q16");
    // The sign of a score tells the side: -7.5 reads as White leading by 7.5.
    EXPECT_EQ(Window->PanelText(1), "估计: 白棋领先7.5子");
}

// The end by passes is told once the final position is estimated, with that estimate.
TEST_F(MainFormTest, TheEndByPassesTellsTheFinalEstimate) {
    Open();
    StartPersonAgainstEngine(); // the engine passes whenever it is asked
    Window->GameManager().UserPlay({4, 4});
    Settle();
    ASSERT_NE(Estimator(), nullptr);
    // Drops the earlier boxes, among them the one for the engine's first pass, so that the two
    // later passes stand alone below.
    Messages.clear();
    Window->findChild<QAction*>("mnuPlayPass")->trigger(); // the second pass, then the third
    // Delivers for the referee alone. Settle would also deliver the estimate, and the closing
    // message would appear before the score is changed below.
    while (Referee()->DeliverOne()) {
    }
    ASSERT_EQ(Window->GameManager().State, StateGameOver);
    // The game is over, yet the result is still missing from the list: it waits for the
    // estimator's reply.
    EXPECT_EQ(Messages, (std::vector<std::string>{"黑棋弃权一手", "白棋弃权一手"}));
    // Set while the estimate is still waiting, so the final text shows -2.5 and not the 1.5 the
    // engine was made with.
    Estimator()->Score = -2.5;
    Settle();
    ASSERT_EQ(Messages.size(), 3u);
    EXPECT_EQ(Messages.back(), "对局结束, 白棋领先2.5子");
    EXPECT_EQ(Window->PanelText(TfrmMain::PanelScore), "估计: 白棋领先2.5子");
    EXPECT_EQ(Window->PanelText(TfrmMain::PanelTurn), "");
}

TEST_F(MainFormTest, APassIsShownInABox) {
    Open();
    StartPersonAgainstEngine();
    Messages.clear();
    Window->findChild<QAction*>("mnuPlayPass")->trigger();
    Settle();
    // At least one, because the engine answers with a pass of its own, which brings a further box.
    ASSERT_GE(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], "黑棋弃权一手");
    EXPECT_EQ(Window->lsbRecord->item(0)->text(), "1. 黑棋弃权一手");
}

TEST_F(MainFormTest, ResignationShowsTheWinner) {
    Open();
    StartPersonAgainstEngine();
    Messages.clear();
    // No Settle follows: the result is shown within the trigger itself, without waiting for an
    // engine.
    Window->findChild<QAction*>("mnuPlayResign")->trigger();
    EXPECT_EQ(Messages, std::vector<std::string>{"白棋中盘胜"});
    EXPECT_EQ(Window->PanelText(1), "白棋中盘胜");
    EXPECT_EQ(Window->PanelText(2), "");
    EXPECT_EQ(Window->pbxGameBoard->cursor().shape(), Qt::ForbiddenCursor);
}

TEST_F(MainFormTest, AnEngineThatStopsIsReported) {
    Open();
    StartPersonAgainstEngine();
    Messages.clear();
    // The report comes during this call. Its exact wording is left open below; it only has to
    // mention the engine.
    Referee()->Stop();
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_NE(Messages[0].find("引擎"), std::string::npos);
    EXPECT_EQ(Window->PanelText(2), "");
}

TEST_F(MainFormTest, AGameThatCannotStartSaysWhichEngine) {
    Open();
    // The first window has used up the first-start message and filled the settings. Its
    // replacement gets a factory whose engines fail to start.
    Window.reset();
    TGameSettings s;
    s.Black = {KindEngine, 2, 1, nullptr};
    s.White = {KindLocalHuman, 0, 1, nullptr};
    Window = std::make_unique<TfrmMain>(Languages, []() -> TGoPlayer* {
        auto* e = new TFakeEnginePlayer;
        e->StartResult = false;
        return e;
    });
    EXPECT_FALSE(Window->StartGame(s));
    ASSERT_FALSE(Messages.empty());
    // The last message is the one to check, since the first-start message is still in the list.
    EXPECT_NE(Messages.back().find("GNU Go 3.2"), std::string::npos) << Messages.back();
}

TEST_F(MainFormTest, KeyboardMovesTheCursorAndEnterPlays) {
    Open();
    StartPersonAgainstEngine(19);
    TGameBoard& board = Window->Board();
    // Up raises y and Right raises x.
    Key(Qt::Key_Right); // from (0, 0): still off the board
    EXPECT_EQ(board.CursorPoint(), (TPoint{1, 0}));
    Key(Qt::Key_Up);
    // Ctrl moves five lines: from x 1 to 6, 11 and 16, and the fourth step stops at the edge, 19,
    // instead of reaching 21.
    Key(Qt::Key_Right, Qt::ControlModifier);
    Key(Qt::Key_Right, Qt::ControlModifier);
    Key(Qt::Key_Right, Qt::ControlModifier);
    Key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(board.CursorPoint(), (TPoint{19, 1}));
    Key(Qt::Key_Left);
    Key(Qt::Key_Up);
    EXPECT_EQ(board.CursorPoint(), (TPoint{18, 2}));
    Key(Qt::Key_Return);
    // Enter only hands the move in. It reaches the record once the referee's reply on its legality
    // is delivered by Settle.
    EXPECT_TRUE(Window->GameManager().AwaitingLegality);
    Settle();
    EXPECT_EQ(Window->lsbRecord->item(0)->text(), "1. 黑棋落子:S2");
}

TEST_F(MainFormTest, TheCloseQuestionOnlyDuringAGame) {
    Open();
    // A new close event counts as accepted, so the window has to ignore it actively in order to
    // stay open.
    QCloseEvent close;
    QApplication::sendEvent(Window.get(), &close);
    EXPECT_TRUE(close.isAccepted());
    EXPECT_EQ(Questions, 0);

    StartPersonAgainstEngine();
    // Answer is false, so the question is put and the close is refused.
    QCloseEvent refused;
    QApplication::sendEvent(Window.get(), &refused);
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_EQ(Questions, 1);

    Window->GameManager().Resign();
    QCloseEvent after;
    QApplication::sendEvent(Window.get(), &after);
    EXPECT_TRUE(after.isAccepted());
    // Still one: a game ended by resignation closes without a second question.
    EXPECT_EQ(Questions, 1);
}

TEST_F(MainFormTest, TheStoneOrderChoiceIsSavedOnClose) {
    Open();
    // Stone order is shown at first, so one trigger turns it off.
    Window->mnuViewStoneOrder->trigger();
    EXPECT_FALSE(Window->Board().ShowStoneOrder());
    QCloseEvent close;
    QApplication::sendEvent(Window.get(), &close);
    // A new TConfig reads the stored value, so this shows that the close event wrote the setting.
    EXPECT_FALSE(TConfig().GetShowStoneOrder());
}

TEST_F(MainFormTest, FullScreenTwiceReturnsToTheSameWindow) {
    Open();
    Window->show();
    // With one bar hidden and the other shown, leaving full screen has to restore each to its own
    // earlier state; showing both again would fail.
    Window->mnuViewStatusbar->trigger(); // the status bar hidden before
    const QRect before = Window->geometry();
    Window->mnuViewFullscreen->trigger();
    EXPECT_FALSE(Window->tlbGo->isVisible());
    EXPECT_FALSE(Window->statusBar()->isVisible());
    Window->mnuViewFullscreen->trigger();
    EXPECT_EQ(Window->geometry(), before);
    EXPECT_TRUE(Window->tlbGo->isVisible());
    EXPECT_FALSE(Window->statusBar()->isVisible());
    // The menu's check marks must agree with the bars after the round trip.
    EXPECT_TRUE(Window->mnuViewToolbar->isChecked());
    EXPECT_FALSE(Window->mnuViewStatusbar->isChecked());
}

TEST_F(MainFormTest, InviteAndTruceAreExclusive) {
    Open();
    EXPECT_EQ(Window->PanelText(3), "休战");
    // Choosing one state clears the other's check mark, and the panel names the state now in
    // force.
    Window->mnuSystemGameStatusInvite->trigger();
    EXPECT_EQ(Window->PanelText(3), "邀战");
    EXPECT_FALSE(Window->mnuSystemGameStatusTruce->isChecked());
    Window->mnuSystemGameStatusTruce->trigger();
    EXPECT_EQ(Window->PanelText(3), "休战");
    EXPECT_FALSE(Window->mnuSystemGameStatusInvite->isChecked());
    EXPECT_EQ(TConfig().GetWebGameState(), 0); // not stored here
}

TEST_F(MainFormTest, StartPageVisits) {
    Open();
    // The argument is a chance in percent, so 0 must open nothing however often it is tried.
    for (int i = 0; i < 50; ++i)
        Window->VisitStartPage(0);
    EXPECT_TRUE(Opened.empty());
    int visits = 0;
    for (int i = 0; i < 400; ++i) {
        Opened.clear();
        Window->VisitStartPage(50);
        visits += static_cast<int>(Opened.size());
    }
    // 400 tries at 50 percent give 200 visits on average with a standard deviation of 10. The
    // limits lie 80 away on either side, eight deviations, so chance alone practically cannot fail
    // the test.
    EXPECT_GT(visits, 120);
    EXPECT_LT(visits, 280);
    Opened.clear();
    Window->VisitStartPage(100);
    EXPECT_EQ(Opened.size(), 1u);
}

TEST_F(MainFormTest, TheClockFillsPanelSix) {
    Open();
    // Called directly, so the test need not wait for the timer.
    Window->tmrTimeTimer();
    EXPECT_FALSE(Window->PanelText(6).isEmpty());
}

// The date reads as the interface language writes it, whatever the system's language.
TEST_F(MainFormTest, TheClockFollowsTheInterfaceLanguage) {
    Open();
    const struct {
        int Language;
        QLocale Locale;
    } cases[] = {
        {LanguageSimplifiedChinese, QLocale("zh_CN")},
        {LanguageTraditionalChinese, QLocale("zh_TW")},
        {LanguageEnglish, QLocale(QLocale::English, QLocale::UnitedKingdom)},
    };
    const QLocale system;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        Window->ChangeLanguage(c.Language);
        // The date is read before the clock is filled and compared again after it. If it changed,
        // the panel may show either day, and the case is skipped.
        const QDate today = QDate::currentDate();
        Window->tmrTimeTimer();
        if (QDate::currentDate() != today)
            continue; // midnight passed in between
        // English follows the system's own locale when that is English too, so its regional date
        // order is kept. On any other system the British form is expected.
        const QLocale expected =
            c.Language == LanguageEnglish && system.language() == QLocale::English ? system
                                                                                   : c.Locale;
        EXPECT_TRUE(Window->PanelText(PanelClock)
                        .startsWith(expected.toString(today, QLocale::ShortFormat) + " "))
            << Window->PanelText(PanelClock).toStdString();
    }
    Window->ChangeLanguage(LanguageSimplifiedChinese);
}

TEST_F(MainFormTest, SwitchingLanguageRelabelsTheOpenWindowAtOnce) {
    Open();
    auto caption = [this](const char* name) { return Window->findChild<QAction*>(name)->text(); };
    Window->ChangeLanguage(LanguageEnglish);
    EXPECT_EQ(caption("mnuGameNew"), "&New Game");
    EXPECT_EQ(Window->findChild<QMenu*>("mnuView")->title(), "&View");
    // Relabelling must leave separators alone; a caption given to one could make it an ordinary
    // item.
    EXPECT_TRUE(Window->findChild<QAction*>("mnuGameSep1")->isSeparator());
    EXPECT_EQ(Window->windowTitle(), QApplication::applicationName());
    Window->ChangeLanguage(LanguageTraditionalChinese);
    EXPECT_EQ(Window->findChild<QMenu*>("mnuView")->title(), "視圖(&V)");
    EXPECT_TRUE(Window->findChild<QAction*>("mnuGameSep1")->isSeparator());
    // Tool buttons keep their pictures and take their hints from the menu items.
    auto* newGame = Window->findChild<QToolButton*>("tlbNewGame");
    EXPECT_FALSE(newGame->icon().isNull());
    // The hint is the menu caption without its mnemonic mark.
    EXPECT_EQ(newGame->toolTip(), "新局");
}

TEST_F(MainFormTest, SwitchingLanguageKeepsTheMoveList) {
    Open();
    StartPersonAgainstEngine();
    Referee()->Moves = {{5, 5}};
    Window->GameManager().UserPlay({3, 3});
    Settle();
    ASSERT_EQ(Window->lsbRecord->count(), 2);
    Window->ChangeLanguage(LanguageEnglish);
    // Two switches in a row, so lines added again without clearing the list would show up as a
    // count above 2.
    Window->ChangeLanguage(LanguageTraditionalChinese);
    ASSERT_EQ(Window->lsbRecord->count(), 2);
    EXPECT_EQ(Window->lsbRecord->item(1)->text(), "2. 白棋落子:E5");
}

TEST_F(MainFormTest, DialogsOpenInTheWindowsLanguage) {
    Open();
    Window->ChangeLanguage(LanguageEnglish);
    TfrmNewGame dialog(Languages, Window.get());
    EXPECT_EQ(dialog.windowTitle(), "Create a new game");
    EXPECT_EQ(dialog.rdbBHuman->text(), "&Human");
    // The first dialog still exists here; the second takes the language in force when it is
    // created.
    Window->ChangeLanguage(LanguageSimplifiedChinese);
    TfrmNewGame chinese(Languages, Window.get());
    EXPECT_EQ(chinese.windowTitle(), "新局");
    // Translating the dialog must not drop or double the entries of the komi list.
    EXPECT_EQ(chinese.cbxKomi->count(), 11);
}

TEST_F(MainFormTest, ReleasingOnAnotherPointPlacesNothing) {
    Open();
    StartPersonAgainstEngine();
    Window->resize(800, 700);
    Window->show();
    ServeEvents();
    TGameBoard& board = Window->Board();
    // Pixel positions depend on the board's size, so they are taken after the window is resized,
    // shown and laid out.
    const TPoint a = board.PointToPixel({3, 3});
    const TPoint b = board.PointToPixel({5, 5});
    auto mouse = [this](QEvent::Type type, TPoint p) {
        // On a release the button is still named as the cause but is no longer among those held
        // down, as Qt reports it for a real mouse.
        QMouseEvent e(type, QPointF(p.X, p.Y), QPointF(p.X, p.Y), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(Window->pbxGameBoard, &e);
    };
    mouse(QEvent::MouseMove, a);
    mouse(QEvent::MouseButtonPress, a);
    mouse(QEvent::MouseMove, b);
    mouse(QEvent::MouseButtonRelease, b);
    // Press and release were on different points, so no move was handed to the referee.
    EXPECT_FALSE(Window->GameManager().AwaitingLegality);
    // The pointer is already on this point, so press and release now match and the move goes in.
    mouse(QEvent::MouseButtonPress, b);
    mouse(QEvent::MouseButtonRelease, b);
    EXPECT_TRUE(Window->GameManager().AwaitingLegality);
    Settle();
    EXPECT_EQ(Window->lsbRecord->item(0)->text(), "1. 黑棋落子:E5");
}

// Settings that cannot be written (here: a folder that is not there) neither stop the
// program nor close a game unasked: the error is shown once and play goes on.
TEST_F(MainFormTest, SettingsThatCannotBeWrittenDoNotStopTheProgram) {
    // Replaces the path from SetUp and has to come before Open, which already tries to write.
    TSettings::SetDefaultFileName(Dir.File("missing/Kestrun.ini"));
    Open();
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_NE(Messages[0].find("Kestrun.ini"), std::string::npos) << Messages[0];
    // The one message is the write error. The window does not report a first start, and its run
    // count stays at the default 10.
    EXPECT_FALSE(Window->FirstStart());
    EXPECT_EQ(Window->RunCount(), 10);

    StartPersonAgainstEngine();
    Messages.clear();
    QCloseEvent close;
    QApplication::sendEvent(Window.get(), &close);
    // Closing tries to save again and reports the error once, but the question about the running
    // game is still put, and its "no" still counts.
    EXPECT_EQ(Questions, 1);
    EXPECT_FALSE(close.isAccepted());
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_NE(Messages[0].find("Kestrun.ini"), std::string::npos) << Messages[0];
    EXPECT_EQ(Window->GameManager().State, StatePlaying);
}

namespace {

// Shows the window and puts the keyboard focus on one of its controls.
void FocusOn(TfrmMain& window, QWidget* control) {
    // A widget gets the keyboard focus only in a visible, active window, so those changes are
    // processed before the focus is asked for.
    window.show();
    window.activateWindow();
    QApplication::processEvents();
    control->setFocus();
    QApplication::processEvents();
}

// Sends one half of a key stroke, unlike Key, so a test can choose the receiver and mark the event
// as an automatic repeat.
void SendKey(QWidget* target, QEvent::Type type, int key, bool autoRepeat = false) {
    QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(target, &event);
}

} // namespace

// The move list keeps a key it has the focus for; the key then travels on to the list's
// parents. The board still acts on it once.
TEST_F(MainFormTest, AKeyActsOnceWhileTheMoveListHasTheFocus) {
    Open();
    StartPersonAgainstEngine(19);
    FocusOn(*Window, Window->lsbRecord);
    ASSERT_TRUE(Window->lsbRecord->hasFocus());
    // Starts away from the edges. Were a key handled both by the list and by the board, Up would
    // lead to (5, 7) instead of (5, 6).
    Window->Board().SetCursor({5, 5});
    const struct {
        int Key;
        TPoint Cursor;
    } cases[] = {{Qt::Key_Up, {5, 6}}, {Qt::Key_Left, {4, 6}}, {Qt::Key_Down, {4, 5}}};
    for (const auto& c : cases) {
        SendKey(Window->lsbRecord, QEvent::KeyPress, c.Key);
        SendKey(Window->lsbRecord, QEvent::KeyRelease, c.Key);
        EXPECT_EQ(Window->Board().CursorPoint(), c.Cursor) << c.Key;
    }
}

// A held key sends repeated presses and releases: Enter plays once; the arrows keep
// moving the cursor.
TEST_F(MainFormTest, AHeldEnterPlaysOnce) {
    Open();
    TGameSettings s;
    s.BoardSize = 9;
    // Two people, so no engine answers and each line in the record comes from the Enter key.
    s.Black = {KindLocalHuman, 0, 1, nullptr};
    s.White = {KindLocalHuman, 0, 1, nullptr};
    ASSERT_TRUE(Window->StartGame(s));
    Messages.clear();
    // The cursor is off the board: each play would be a pass, and three end the game.
    QWidget* board = Window->pbxGameBoard;
    // Three pairs marked as repeats and one that is not. Only the unmarked one may play, which
    // leaves a single pass in the record and the game still running.
    for (bool repeat : {true, true, true, false}) {
        SendKey(board, QEvent::KeyPress, Qt::Key_Return, repeat);
        SendKey(board, QEvent::KeyRelease, Qt::Key_Return, repeat);
        Settle();
    }
    EXPECT_EQ(Window->lsbRecord->count(), 1);
    EXPECT_EQ(Window->GameManager().State, StatePlaying);

    Window->Board().SetCursor({1, 1});
    // Here all three presses count, repeats included: x goes from 1 to 4.
    for (bool repeat : {true, true, false}) {
        SendKey(board, QEvent::KeyPress, Qt::Key_Right, repeat);
        SendKey(board, QEvent::KeyRelease, Qt::Key_Right, repeat);
    }
    EXPECT_EQ(Window->Board().CursorPoint(), (TPoint{4, 1}));
}

// The board acts on the press, with the modifiers held then: letting Ctrl go before the
// arrow still moves five lines, and nothing waits for the release.
TEST_F(MainFormTest, BoardKeysActWhenPressed) {
    Open();
    StartPersonAgainstEngine(19);
    QWidget* board = Window->pbxGameBoard;
    const struct {
        int Key;
        Qt::KeyboardModifiers AtPress;
        Qt::KeyboardModifiers AtRelease;
        TPoint AfterPress;
    } cases[] = {
        {Qt::Key_Right, Qt::ControlModifier, Qt::NoModifier, {15, 10}},
        {Qt::Key_Up, Qt::ControlModifier, Qt::NoModifier, {15, 15}},
        {Qt::Key_Left, Qt::NoModifier, Qt::ControlModifier, {14, 15}},
        {Qt::Key_Down, Qt::ControlModifier, Qt::ControlModifier, {14, 10}},
    };
    // The table is one continuous walk: Ctrl+Right takes x from 10 to 15, Ctrl+Up takes y to 15,
    // Left takes x to 14 and Ctrl+Down takes y back to 10.
    Window->Board().SetCursor({10, 10});
    for (const auto& c : cases) {
        QKeyEvent press(QEvent::KeyPress, c.Key, c.AtPress);
        QApplication::sendEvent(board, &press);
        EXPECT_EQ(Window->Board().CursorPoint(), c.AfterPress) << c.Key;
        QKeyEvent release(QEvent::KeyRelease, c.Key, c.AtRelease);
        QApplication::sendEvent(board, &release);
        // Checked again after the release, which must not move the cursor even where its modifiers
        // differ from those of the press.
        EXPECT_EQ(Window->Board().CursorPoint(), c.AfterPress) << c.Key;
    }
    // Enter plays at the press.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(board, &enter);
    Settle();
    ASSERT_GE(Window->lsbRecord->count(), 1);
    EXPECT_EQ(Window->lsbRecord->item(0)->text(), "1. 黑棋落子:O10");
}

// Held command keys (F10 passes, F9 asks for hints) run their command once; only the
// steps through the record repeat.
TEST_F(MainFormTest, OnlyTheRecordStepsRepeatWhileTheirKeyIsHeld) {
    Open();
    const struct {
        const char* Name;
        bool Repeats;
    } cases[] = {{"mnuGameNew", false},    {"mnuPlayHint", false},  {"mnuPlayPass", false},
                 {"mnuPlayResign", false}, {"mnuHelpAbout", false}, {"mnuViewFullscreen", false},
                 {"mnuPlayUndo", true},    {"mnuPlayNext10", true}, {"mnuPlaytoend", true}};
    // Reads the property Qt uses to decide whether a held shortcut fires again, so no keys have to
    // be sent.
    for (const auto& c : cases)
        EXPECT_EQ(Window->findChild<QAction*>(c.Name)->autoRepeat(), c.Repeats) << c.Name;
}

// An open menu, the menu bar and a modal dialog keep their keys: the board neither moves
// its cursor nor plays.
TEST_F(MainFormTest, OpenMenusKeepTheirKeys) {
    Open();
    StartPersonAgainstEngine(19);
    Window->show();
    ServeEvents();
    // The cursor stands on an empty point, so an Enter that got through would hand in a move
    // there.
    Window->Board().SetCursor({5, 5});
    auto* menu = Window->findChild<QMenu*>("mnuPlay");
    // A local object with the window as its parent. It is destroyed at the end of the test, before
    // TearDown deletes the window, so the parent does not delete it a second time.
    QDialog dialog(Window.get());
    const struct {
        const char* Name;
        // Brings about the state to test and returns the widget that gets the keys. For the menu
        // and the dialog that is the board itself, which must refuse them.
        std::function<QWidget*()> Receiver;
        std::function<void()> Done;
    } cases[] = {
        {"open menu",
         [&]() -> QWidget* {
             // popup returns at once, where exec would block the test until the menu closed.
             menu->popup(Window->mapToGlobal(QPoint(10, 10)));
             QApplication::processEvents();
             EXPECT_EQ(QApplication::activePopupWidget(), menu);
             return Window->pbxGameBoard;
         },
         [&] { menu->close(); }},
        {"menu bar", [&]() -> QWidget* { return Window->menuBar(); }, [] {}},
        {"modal dialog",
         [&]() -> QWidget* {
             // open shows the dialog as modal and returns, so the keys can be sent while it is up.
             dialog.open();
             QApplication::processEvents();
             EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
             return Window->pbxGameBoard;
         },
         [&] { dialog.reject(); }},
    };
    for (const auto& c : cases) {
        QWidget* receiver = c.Receiver();
        for (int key : {Qt::Key_Right, Qt::Key_Up, Qt::Key_Return}) {
            SendKey(receiver, QEvent::KeyPress, key);
            SendKey(receiver, QEvent::KeyRelease, key);
        }
        // Closes the menu or dialog before the checks, so that the next case does not start
        // underneath it.
        c.Done();
        EXPECT_EQ(Window->Board().CursorPoint(), (TPoint{5, 5})) << c.Name;
        EXPECT_FALSE(Window->GameManager().AwaitingLegality) << c.Name;
    }
}

// Stepping back and playing on drops the old continuation from the record; the move
// list shows the record.
TEST_F(MainFormTest, TheMoveListShowsTheRecordAfterPlayingOnFromAnEarlierMove) {
    Open();
    StartPersonAgainstEngine();
    // Set again before the second line of play, since the fake takes its replies from here.
    Referee()->Moves = {{5, 5}};
    Window->GameManager().UserPlay({4, 4});
    Settle();
    ASSERT_EQ(Window->lsbRecord->count(), 2);
    // Two steps back undo White's reply and Black's first move, so the next move starts the record
    // anew: two lines are expected, not four.
    Window->GameManager().Navigate(-2, false);
    Settle();
    Referee()->Moves = {{7, 7}};
    Window->GameManager().UserPlay({3, 3});
    Settle();
    ASSERT_EQ(Window->lsbRecord->count(), 2);
    EXPECT_EQ(Window->lsbRecord->item(0)->text(), "1. 黑棋落子:C3");
    EXPECT_EQ(Window->lsbRecord->item(1)->text(), "2. 白棋落子:G7");
}

// At the design size the hints have room beside the panels; a narrow window stops where
// the board and the panels still fit.
TEST_F(MainFormTest, TheStatusBarShowsItsTextsAndTheBoardStaysInSight) {
    Open();
    StartPersonAgainstEngine();
    // A long estimate and an engine's turn, so the panels have real texts to fit.
    Window->ShowScore(1, -17.25);
    Window->ShowTurn(TurnStateToMove, KindEngine, White);
    Window->tmrTimeTimer();
    Window->show();
    auto panels = Window->statusBar()->findChildren<QLabel*>();
    ASSERT_EQ(panels.size(), 6);
    // findChildren follows the order of the child objects, not their place on screen, and the
    // overlap check below needs them from left to right.
    std::sort(panels.begin(), panels.end(), [](QLabel* a, QLabel* b) { return a->x() < b->x(); });
    // The second size is smaller than the window allows, so the resize stops at the minimum, and
    // that is what gets checked.
    for (QSize size : {QSize(751, 663), QSize(200, 150)}) {
        Window->resize(size);
        ServeEvents();
        const std::string name = std::to_string(size.width());
        EXPECT_GE(panels.front()->x(), 120) << name; // the room of the hints
        for (int i = 0; i < panels.size(); ++i) {
            EXPECT_GE(panels[i]->width(), panels[i]->minimumSizeHint().width()) << name << i;
            if (i + 1 < panels.size()) {
                // right() is the last pixel inside a rectangle: a panel at x 10 that is 5 wide
                // ends at 14.
                EXPECT_LE(panels[i]->geometry().right(), panels[i + 1]->x()) << name << i;
            }
        }
        EXPECT_GE(std::min(Window->pbxGameBoard->width(), Window->pbxGameBoard->height()), 240)
            << name;
    }
}

// Long status texts never widen the window: the panels share the width it has, and a
// text cut short shows whole in its panel's tool tip.
TEST_F(MainFormTest, LongStatusTextsAreCutShortAndTheWindowKeepsItsWidth) {
    Open();
    Window->show();
    Window->resize(751, 663);
    ServeEvents();
    const int width = Window->width();
    // 31 characters six times over, 186 in all, far more than one panel's share of the width.
    const QString longText = QString("Computer thinking for White... ").repeated(6);
    for (int panel : {int(TfrmMain::PanelScore), int(TfrmMain::PanelTurn),
                      int(TfrmMain::PanelPeers), int(TfrmMain::PanelClock)}) {
        Window->SetPanelText(panel, longText);
        ServeEvents();
        EXPECT_EQ(Window->width(), width) << panel;
        // The panel keeps the full text; only what is drawn is shortened.
        EXPECT_EQ(Window->PanelText(panel), longText) << panel;
    }
    auto panels = Window->statusBar()->findChildren<QLabel*>();
    int cut = 0;
    for (QLabel* label : panels) {
        EXPECT_LE(label->geometry().right(), Window->statusBar()->width()) << label->x();
        if (label->text() == longText) {
            EXPECT_EQ(label->toolTip(), longText);
            ++cut;
        }
    }
    // Makes sure the loop really met the four long texts; without this it would pass even if it
    // had found none.
    EXPECT_EQ(cut, 4);
    // A text that fits has no tool tip of its own.
    Window->SetPanelText(TfrmMain::PanelTurn, "x");
    ServeEvents();
    for (QLabel* label : panels) {
        if (label->text() == "x") {
            EXPECT_TRUE(label->toolTip().isEmpty());
        }
    }
}

TEST_F(MainFormTest, ANewGameClearsTheLastResult) {
    Open();
    StartPersonAgainstEngine();
    Window->GameManager().Resign();
    EXPECT_EQ(Window->PanelText(TfrmMain::PanelScore), "白棋中盘胜");
    StartPersonAgainstEngine();
    // The panel belongs to the window, not to a game, so starting again has to empty it.
    EXPECT_EQ(Window->PanelText(TfrmMain::PanelScore), "");
}

// Captions from a table file are text: a caption that looks like markup loads nothing
// as the hint of its tool button.
TEST_F(MainFormTest, ToolTipsShowTableCaptionsAsText) {
    // The stream is a temporary, closed at the end of this statement, so the file is complete when
    // the next line reads it.
    std::ofstream(Dir.File("Kestrun.lan")) << "frmMain-mnuGameNew=<img src=\"/etc/x.png\">New\n";
    // Has to come before Open, which passes the helper to the window.
    Languages = TLanguageHelper(Dir.File("Kestrun.lan"));
    Open();
    Window->ChangeLanguage(LanguageTableFile);
    auto* newGame = Window->findChild<QToolButton*>("tlbNewGame");
    EXPECT_FALSE(newGame->toolTip().contains("<img")) << newGame->toolTip().toStdString();
    // Qt draws a tool tip as rich text when it looks like markup, so the opening angle bracket has
    // to arrive escaped. The status tip below is plain text and keeps the caption unchanged.
    EXPECT_TRUE(newGame->toolTip().contains("&lt;img")) << newGame->toolTip().toStdString();
    EXPECT_EQ(newGame->statusTip(), "<img src=\"/etc/x.png\">New");
}

// What a box of Qt's own says on its standard button in the current language.
QString YesButtonText() {
    // The box is not shown; its button takes its caption from the translation in force when it is
    // made.
    QMessageBox box(QMessageBox::Question, "t", "q", QMessageBox::Yes | QMessageBox::No);
    return box.button(QMessageBox::Yes)->text();
}

TEST_F(MainFormTest, EachLanguageWritesTheGamesTextsAndQtsButtonsInItsOwnWords) {
    Open();
    StartPersonAgainstEngine();
    Referee()->Moves = {{5, 5}};
    EngineScore = -7.5; // the estimator starts with the first move
    Window->GameManager().UserPlay({4, 4});
    Settle();
    ASSERT_EQ(Window->lsbRecord->count(), 2);
    // Puts the truce text into its panel, so that it too is on show when the language changes.
    Window->SetInviteState(false);

    const struct {
        int Language;
        const char* Turn;
        const char* Estimate;
        const char* Move;
        const char* Truce;
        const char* Yes;
        const char* Pass;
    } cases[] = {
        {LanguageEnglish, "Black to play", "Estimate: White leads by 7.5", "White plays E5",
         "Truce", "&Yes", "Black passes"},
        {LanguageTraditionalChinese, "請走黑棋", "估計: 白棋領先7.5子", "白棋落子:E5", "休戰",
         "是(&Y)", "黑棋棄權一手"},
        {LanguageSimplifiedChinese, "请走黑棋", "估计: 白棋领先7.5子", "白棋落子:E5", "休战",
         "是(&Y)", "黑棋弃权一手"},
        {1, "请走黑棋", "估计: 白棋领先7.5子", "白棋落子:E5", "休战", "是(&Y)", "黑棋弃权一手"},
    };
    // The game is played once and only the language changes, so each row checks that texts already
    // on show are written again from what they stand for. The last row's 1 is expected to read
    // like Simplified Chinese.
    for (const auto& c : cases) {
        Window->ChangeLanguage(c.Language);
        EXPECT_EQ(Window->PanelText(Window->PanelTurn).toStdString(), c.Turn) << c.Language;
        EXPECT_EQ(Window->PanelText(Window->PanelScore).toStdString(), c.Estimate) << c.Language;
        EXPECT_EQ(Window->PanelText(Window->PanelInvite).toStdString(), c.Truce) << c.Language;
        ASSERT_EQ(Window->lsbRecord->count(), 2) << c.Language;
        EXPECT_EQ(Window->lsbRecord->item(1)->text().toStdString(), std::string("2. ") + c.Move)
            << c.Language;
        EXPECT_EQ(YesButtonText().toStdString(), c.Yes) << c.Language;
        EXPECT_EQ(StatusTexts::MoveText(0, true, "pass"), c.Pass) << c.Language;
    }

    // A message raised by the game speaks the language chosen.
    Window->ChangeLanguage(LanguageEnglish);
    Messages.clear();
    Window->GameManager().UserPlay(PassPoint);
    Settle();
    ASSERT_FALSE(Messages.empty());
    EXPECT_EQ(Messages[0], "Black passes");
    // The pass is the third move, after E5, so it stands at index 2.
    EXPECT_EQ(Window->lsbRecord->item(2)->text().toStdString(), "3. Black passes");
}

TEST_F(MainFormTest, AResignationShownInThePanelFollowsTheLanguage) {
    Open();
    StartPersonAgainstEngine();
    Window->GameManager().Resign();
    Settle();
    EXPECT_EQ(Window->PanelText(Window->PanelScore).toStdString(), "白棋中盘胜");
    // The result was written in Chinese and is worded anew here, with no game running any more.
    Window->ChangeLanguage(LanguageEnglish);
    EXPECT_EQ(Window->PanelText(Window->PanelScore).toStdString(), "White wins by resignation");
}

// Records what reaches assistive technology while it is switched on.
class TAccessibleEvents {
public:
    // The list is static and outlives the object, so it is emptied before recording starts. There
    // is one handler for the process, so two recorders must not be alive together.
    TAccessibleEvents() {
        Recorded = {};
        Platform::SetAccessibilityHandler(&Record);
    }
    ~TAccessibleEvents() { Platform::SetAccessibilityHandler({}); }
    struct TEvent {
        QAccessible::Event Type;
        std::string Name;
    };
    static inline std::vector<TEvent> Recorded;

private:
    // Static because it is installed by its address, without an object; that is also why the list
    // is static. An event with no interface is kept with an empty name.
    static void Record(QAccessibleEvent* event) {
        QAccessibleInterface* target = event->accessibleInterface();
        // The name is copied at the moment of the event, since the cursor's name changes with its
        // next step.
        Recorded.push_back(
            {event->type(), target ? target->text(QAccessible::Name).toStdString() : ""});
    }
};

TEST_F(MainFormTest, TheBoardTellsAssistiveTechnologyWhereTheCursorIsAndWhatStandsThere) {
    Open();
    TAccessibleEvents events;
    StartPersonAgainstEngine(9);
    Window->show();
    Window->activateWindow();
    // The board needs the focus before the steps below, whose announcements are expected as focus
    // events.
    Window->pbxGameBoard->setFocus();
    ServeEvents();
    ASSERT_TRUE(Window->pbxGameBoard->hasFocus());
    QAccessibleInterface* board = QAccessible::queryAccessibleInterface(Window->pbxGameBoard);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->role(), QAccessible::Canvas);
    EXPECT_EQ(board->text(QAccessible::Name).toStdString(), "棋盘");
    EXPECT_EQ(board->text(QAccessible::Description).toStdString(),
              "9路棋盘. 方向键移动光标, 回车键落子.");
    // The cursor is the board's one child in the accessible tree. The same object is kept
    // throughout the test, and its name is read afresh after each step.
    ASSERT_EQ(board->childCount(), 1);
    QAccessibleInterface* cursor = board->child(0);
    EXPECT_EQ(cursor->parent(), board);
    EXPECT_EQ(board->indexOfChild(cursor), 0);
    EXPECT_EQ(cursor->text(QAccessible::Name).toStdString(), "棋盘外");

    Window->ChangeLanguage(LanguageEnglish);
    EXPECT_EQ(board->text(QAccessible::Name).toStdString(), "Board");
    EXPECT_EQ(board->text(QAccessible::Description).toStdString(),
              "9 by 9 board. The arrow keys move the cursor, Enter plays there.");

    // Each step of the cursor is announced as a focus on the cursor and a new name.
    const struct {
        int Key;
        Qt::KeyboardModifiers Modifiers;
        const char* Heard;
    } steps[] = {
        {Qt::Key_Right, Qt::NoModifier, "off the board"}, // (1, 0) is not a point yet
        {Qt::Key_Up, Qt::NoModifier, "A1, empty"},
        {Qt::Key_Right, Qt::ControlModifier, "F1, empty"},
        {Qt::Key_Up, Qt::ControlModifier, "F6, empty"},
        {Qt::Key_Left, Qt::NoModifier, "E6, empty"},
    };
    // The cursor goes from (1, 0) to (1, 1), then five right to (6, 1), five up to (6, 6) and one
    // left to (5, 6), which is E6.
    for (const auto& step : steps) {
        Key(step.Key, step.Modifiers);
        EXPECT_EQ(cursor->text(QAccessible::Name).toStdString(), step.Heard);
    }
    const auto heard = [](QAccessible::Event type) {
        std::vector<std::string> names;
        for (const auto& e : TAccessibleEvents::Recorded)
            if (e.Type == type)
                names.push_back(e.Name);
        return names;
    };
    // Four entries for five steps: the one that stayed off the board is not announced as a focus.
    EXPECT_EQ(heard(QAccessible::Focus),
              (std::vector<std::string>{"A1, empty", "F1, empty", "F6, empty", "E6, empty"}));
    const auto named = heard(QAccessible::NameChanged);
    ASSERT_FALSE(named.empty());
    EXPECT_EQ(named.back(), "E6, empty");
    EXPECT_TRUE(cursor->state().focused);
    EXPECT_FALSE(cursor->rect().isEmpty());
    EXPECT_TRUE(board->rect().contains(cursor->rect()));

    // A stone played on the cursor point is heard with its move number.
    Referee()->Moves = {{3, 3}};
    Key(Qt::Key_Return);
    Settle();
    EXPECT_EQ(cursor->text(QAccessible::Name).toStdString(), "E6, black stone, move 1");
    // The cursor has not moved; its name changed because a stone now stands under it, and that
    // alone has to be announced.
    EXPECT_EQ(heard(QAccessible::NameChanged).back(), "E6, black stone, move 1");
    Key(Qt::Key_Down, Qt::ControlModifier); // to E1, then two steps left to C3
    Key(Qt::Key_Left);
    Key(Qt::Key_Left);
    Key(Qt::Key_Up);
    Key(Qt::Key_Up);
    EXPECT_EQ(cursor->text(QAccessible::Name).toStdString(), "C3, white stone, move 2");
    Window->ChangeLanguage(LanguageSimplifiedChinese);
    // The same cursor object answers in the new language without being moved.
    EXPECT_EQ(cursor->text(QAccessible::Name).toStdString(), "C3, 白子, 第2手");

    // The move list and the status panels read as they show.
    QAccessibleInterface* moves = QAccessible::queryAccessibleInterface(Window->lsbRecord);
    ASSERT_NE(moves, nullptr);
    EXPECT_EQ(moves->text(QAccessible::Name).toStdString(), "着法记录");
    std::vector<std::string> lines;
    for (int i = 0; i < moves->childCount(); ++i)
        lines.push_back(moves->child(i)->text(QAccessible::Name).toStdString());
    EXPECT_EQ(lines, (std::vector<std::string>{"1. 黑棋落子:E6", "2. 白棋落子:C3"}));
    for (int panel : {Window->PanelScore, Window->PanelTurn, Window->PanelInvite}) {
        // Panels count from 1 and the labels from 0. The check that follows makes sure this is the
        // right label before its accessible name is compared.
        auto* label = Window->statusBar()->findChildren<QLabel*>().at(panel - 1);
        ASSERT_EQ(label->text(), Window->PanelText(panel));
        EXPECT_EQ(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name),
                  Window->PanelText(panel))
            << panel;
    }
}
