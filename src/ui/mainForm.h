#pragma once

#include "ClockDisplay.h"
#include "EngineCatalog.h"
#include "GtpConsoleForm.h"
#include "NetCommands.h"
#include "NetCommandsWindow.h"
#include "StatusPanels.h"
#include "game/GoManager.h"
#include "settings/multiLanguageForm.h"

#include <QMainWindow>

#include <array>
#include <memory>

class QAction;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QSplitter;
class QTimer;
class QToolBar;
class TBoardPaintBox;
class TGameFiles;
class TGameInfoPanel;

// Kestrun's main window: the board, the game commands, the move list and the status
// bar. It forwards input to the game manager and shows the manager's events; the game
// logic lives in the manager.
class TReviewPanel;
class TfrmMain : public QMainWindow, public TMultiLanguageForm, public TNetCommandsWindow {
    Q_OBJECT
public:
    // Without a web game factory the window offers no network play.
    TfrmMain(TLanguageHelper& languages, TEngineFactory engineFactory,
             const TWebGameFactory& webGameFactory = {});
    ~TfrmMain() override;

    TGoManager& GameManager() { return *FGameManager; }
    TGameBoard& Board() { return FGameManager->Board(); }
    // Load Game and Save Game, and the file named on the command line.
    TGameFiles& GameFiles() { return *FGameFiles; }
    int RunCount() const override { return FRunCount; }
    // The network commands, the web game manager and the talk window.
    TNetCommands& Net() { return *FNet; }
    // Invitations are offered to the person (true) or refused unasked (truce).
    bool InviteState() const override { return FInviteState; }
    bool MayDiscardGame() override;
    bool FirstStart() const { return FFirstStart; }

    // Commands, as the menu and the tool bar run them.
    void mnuGameNewClick();
    void mnuGameOptionsClick();
    void mnuPlayResignClick();
    void mnuPlayResumeClick();
    // Enables the commands that a network game leaves without meaning, or disables them.
    void UpdatePlayCommands();
    void mnuViewFullscreenClick();
    void mnuHelpAboutClick();
    void mnuViewDialogClick();
    // Shows the GTP console (made on first use).
    void mnuViewGtpConsoleClick();
    TfrmGtpConsole* GtpConsole() const { return FGtpConsole.get(); }
    // Lets the options dialog add engines and find installed ones.
    void SetEngineCatalog(TEngineCatalog catalog) { FEngineCatalog = std::move(catalog); }
    void mnuGameNewNetworkGameClick();
    void SetInviteState(bool on);
    void VisitStartPage(int chance) override;
    void OpenWebPage(int index);
    // Starts a game from settings as the new game dialog gives them; tells the user
    // which engine could not be started when it fails.
    bool StartGame(const TGameSettings& settings);

    // The handlers of the game manager's events.
    void ShowTurn(int state, std::uint8_t kind, std::uint8_t colour);
    void ShowScore(int kind, double score);
    void RecordMove(std::uint8_t colour, TPoint point, bool isHint);
    void GameEnded(int kind, double score);
    // What the score panel shows after the game: its count, or how it ended.
    std::string GameOverPanelText() const;
    void tmrTimeTimer();
    // The clock panel: both sides' time in a timed game, else the time of day.
    void ShowClock();

    // Whether closing now needs the user's confirmation.
    bool CloseNeedsQuestion() const;
    // A click on line row of the move list: the record steps to that move.
    void JumpToMoveLine(int row);
    // The side panel and the title follow the game: players, result, file, captures.
    void ShowGameInfo();
    // Applies the board look stored in the settings.
    void ApplyBoardLook();

    // The panels of the status bar, from the left (StatusPanels.h).
    using TStatusPanelIndex = ::TStatusPanelIndex;
    using enum ::TStatusPanelIndex;
    // Starts the network with a web game manager from factory, for a window made without
    // one; nothing when it has one already.
    void StartNetwork(const TWebGameFactory& factory);
    // The text of status panel i, whole even where the panel shows it cut short.
    QString PanelText(int i) const;
    void SetPanelText(int i, const QString& text);

    // Controls the tests and the language tables reach by name.
    QToolBar* tlbGo;
    TBoardPaintBox* pbxGameBoard;
    QListWidget* lsbRecord;
    TGameInfoPanel* pnlGameInfo;
    QAction *mnuViewToolbar, *mnuViewStatusbar, *mnuViewStoneOrder, *mnuViewFullscreen;
    QAction *mnuSystemGameStatusInvite, *mnuSystemGameStatusTruce;
    QAction* mnuHelpManual;

protected:
    void FormCreate() override;
    void BeforeLanguageChange() override;
    void AfterLanguageChange() override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // What the network commands change in the window.
    void SetNetPanelText(TNetPanel panel, const QString& text) override;
    void ClearGameDisplay() override;
    void ShowReachability(const QString& text) override;
    QWidget* DialogParent() override { return this; }
    TLanguageHelper& DialogLanguages() const override { return Languages(); }

private:
    void BuildMenus();
    void BuildToolBar();
    void BuildClientArea();
    void BuildStatusBar();
    void BuildClock();
    void LoadSettings();
    void BindGameManager();
    void pnlBoardResize();
    bool BoardMayTake(QWidget* receiver) const;
    bool HandleBoardKey(QKeyEvent* event);
    void UpdateToolTips();
    // The texts that follow the interface language without a table entry: the game's
    // status panels, the move list, Qt's standard buttons and the board's accessible
    // texts.
    void RelabelFixedTexts();
    void ReportBoardCursor();
    // The move list marks the step shown; the side panel follows a step or game change.
    void FollowRecord();

    std::unique_ptr<TGoManager> FGameManager;
    std::unique_ptr<TGameFiles> FGameFiles;
    TReviewPanel* FReviewPanel = nullptr; // the comment and next moves of the step shown
    bool FReviewPending = false;
    void ShowReviewLater();
    std::unique_ptr<TNetCommands> FNet;
    TPoint FPressedPoint{0, 0};
    int FRunCount = 10;
    bool FFirstStart = false;
    bool FInviteState = false;
    // The normal display to return to from full screen.
    struct {
        QRect Geometry;
        bool ToolBar = true, StatusBar = true;
        Qt::WindowStates State;
    } FNormal;
    QWidget* FBoardPanel = nullptr;
    QSplitter* FSplitter = nullptr;
    std::unique_ptr<TStatusPanels> FStatus;
    QTimer* FClock = nullptr;
    // Looks at a timed game's clocks several times a second, so that no second is missed.
    QTimer* FGameClock = nullptr;
    TClockSpeech FClockSpeech;
    QList<QListWidgetItem*> FRecordLines; // the move list, kept while the tables relabel the window
    // What the game's panels show, to be written anew in another language.
    struct {
        int State = 0;
        std::uint8_t Kind = 0, Colour = 0;
    } FTurn;
    enum class TScorePanel { Empty, Estimate, GameOver } FScorePanel = TScorePanel::Empty;
    double FScore = 0;
    int FGameOverKind = 0;
    // What the side panel last showed: the record's steps and state, and the players.
    std::array<int, 3> FShownSteps{};
    std::array<const void*, 2> FShownPlayers{};
    TEngineCatalog FEngineCatalog;
    // Last, so that it goes before the game manager whose transcripts it reads.
    std::unique_ptr<TfrmGtpConsole> FGtpConsole;
};
