#include "mainForm.h"

#include "AboutForm.h"
#include "Artwork.h"
#include "BoardKeys.h"
#include "BoardPaintBox.h"
#include "GameFiles.h"
#include "GameInfoPanel.h"
#include "MainWindowWidgets.h"
#include "MoveList.h"
#include "OptionsForm.h"
#include "ReviewPanel.h"
#include "ReviewTexts.h"
#include "StatusTexts.h"
#include "WebPages.h"
#include "engine/GTPVertex.h"
#include "game/Captures.h"
#include "net/play/WebGameManager.h"
#include "newGameForm.h"
#include "platform/ProgramPath.h"
#include "platform/QtTranslation.h"
#include "platform/Shell.h"
#include "settings/Config.h"
#include "settings/LanguageHelper.h"
#include "settings/StartUp.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QKeyEvent>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace {

constexpr int MinimumBoardSide = 240;
constexpr int MinimumSidePanelWidth = 120;

QString PlainCaption(QString caption) {
    // Compiled once: the tool tips are written for every button at each change of language.
    static const QRegularExpression accessKey("\\(&.\\)");
    caption.remove(accessKey);
    return caption.remove('&');
}

} // namespace

TfrmMain::TfrmMain(TLanguageHelper& languages, TEngineFactory engineFactory,
                   const TWebGameFactory& webGameFactory)
    : TMultiLanguageForm(*this, languages),
      FGameManager(std::make_unique<TGoManager>(engineFactory)) {
    FNet = std::make_unique<TNetCommands>(
        *this, *FGameManager, webGameFactory ? webGameFactory(FGameManager.get()) : nullptr);
    setObjectName("frmMain");
    setWindowTitle(QApplication::applicationName());
    BuildMenus();
    BuildToolBar();
    BuildClientArea();
    FGameFiles = std::make_unique<TGameFiles>(*FGameManager, std::move(engineFactory), lsbRecord);
    // A file does not drop a network game without a word: the person resigns it first.
    FGameFiles->LeaveNetworkGame = [this] { return FNet->LeaveNetworkGame(); };
    // A loaded game has no estimate yet; the last game's does not belong to it.
    FGameFiles->OnLoaded = [this] {
        SetPanelText(PanelScore, {});
        FScorePanel = TScorePanel::Empty;
        ShowGameInfo();
        ShowReviewLater();
    };
    FReviewPanel->OnComment = [this](int step, const std::string& text) {
        FGameFiles->SetComment(step, text);
    };
    FReviewPanel->OnVariation = [this](int step, int index) {
        FGameFiles->ChooseVariation(step, index);
    };
    FGameFiles->OnSaved = [this] { ShowGameInfo(); };
    BuildStatusBar();
    BuildClock();
    resize(751, 591 + 44 + 28);
    if (QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    qApp->installEventFilter(this);
    DoCreate();
}

void TfrmMain::StartNetwork(const TWebGameFactory& factory) {
    if (factory && !FNet->WebGameManager())
        FNet->Attach(factory(FGameManager.get()));
}

TfrmMain::~TfrmMain() {
    qApp->removeEventFilter(this);
    FGameFiles.reset();
    // The console reads the game manager's transcripts until it goes.
    FGtpConsole.reset();
    FGameManager.reset();
    // The web game manager outlives the game manager: the game refers to its players.
    FNet.reset();
}

void TfrmMain::BuildMenus() {
    auto menu = [this](QMenu* parent, const char* name, const QString& text) {
        QMenu* m = parent ? parent->addMenu(text) : menuBar()->addMenu(text);
        m->setObjectName(name);
        m->menuAction()->setObjectName(name);
        return m;
    };
    auto item = [this](QMenu* parent, const char* name, const QString& text,
                       const QKeySequence& shortcut, std::function<void()> action,
                       std::optional<TCommandIcon> icon = std::nullopt) {
        auto* a = new QAction(text, this);
        a->setObjectName(name);
        // A held key runs a command once; only stepping through the record repeats.
        a->setAutoRepeat(false);
        if (!shortcut.isEmpty())
            a->setShortcut(shortcut);
        if (icon)
            a->setIcon(CommandIcon(*icon));
        connect(a, &QAction::triggered, this, [action] { action(); });
        parent->addAction(a);
        return a;
    };
    auto separator = [](QMenu* m, const char* name) {
        QAction* a = m->addSeparator();
        a->setObjectName(name);
        a->setText("-");
    };
    TGoManager& game = *FGameManager;

    QMenu* mnuGame = menu(nullptr, "mnuGame", "&Game");
    item(
        mnuGame, "mnuGameNew", "&New Game", QKeySequence("Ctrl+N"), [this] { mnuGameNewClick(); },
        TCommandIcon::NewGame);
    item(
        mnuGame, "mnuGameNewNetworkGame", "Networ&k Game", QKeySequence("Ctrl+K"),
        [this] { mnuGameNewNetworkGameClick(); }, TCommandIcon::NetworkGame);
    item(
        mnuGame, "mnuGameLoad", "&Load Game", QKeySequence("Ctrl+L"),
        [this] { FGameFiles->Load(); }, TCommandIcon::Load);
    item(
        mnuGame, "mnuGameSave", "&Save Game", QKeySequence("Ctrl+S"),
        [this] { FGameFiles->Save(); }, TCommandIcon::Save);
    // For a file whose names came out wrong: read it again in a code page the person picks.
    QMenu* reopen = menu(mnuGame, "mnuGameReopen", "Re-open with &Encoding");
    for (const char* charset : {"UTF-8", "GB18030", "Big5", "Shift_JIS", "EUC-KR", "ISO-8859-1"})
        reopen->addAction(charset, this, [this, charset] { FGameFiles->Reopen(charset); });
    separator(mnuGame, "mnuGameSep1");
    item(
        mnuGame, "mnuGameOptions", "&Option", {}, [this] { mnuGameOptionsClick(); },
        TCommandIcon::Options);
    QMenu* status = menu(mnuGame, "mnuSystemGameStatus", "Network Game Stat&us");
    mnuSystemGameStatusInvite = item(status, "mnuSystemGameStatusInvite", "&Invite",
                                     QKeySequence("F2"), [this] { SetInviteState(true); });
    mnuSystemGameStatusTruce = item(status, "mnuSystemGameStatusTruce", "&Truce",
                                    QKeySequence("Ctrl+F2"), [this] { SetInviteState(false); });
    mnuSystemGameStatusInvite->setCheckable(true);
    mnuSystemGameStatusTruce->setCheckable(true);
    mnuSystemGameStatusInvite->setChecked(true);
    separator(mnuGame, "mnuGameSep2");
    item(
        mnuGame, "mnuGameExit", "E&xit", {}, [this] { close(); }, TCommandIcon::Exit);

    QMenu* mnuView = menu(nullptr, "mnuView", "&View");
    // These items are checkable: triggering one toggles its check, then its handler
    // shows what the check says.
    mnuViewToolbar = item(mnuView, "mnuViewToolbar", "&Tool bar", QKeySequence("F3"),
                          [this] { tlbGo->setVisible(mnuViewToolbar->isChecked()); });
    mnuViewStatusbar = item(mnuView, "mnuViewStatusbar", "&Status bar", QKeySequence("F4"),
                            [this] { statusBar()->setVisible(mnuViewStatusbar->isChecked()); });
    item(mnuView, "mnuViewDialog", "&Dialog Form", QKeySequence("Ctrl+D"),
         [this] { mnuViewDialogClick(); });
    item(mnuView, "mnuViewGtpConsole", "&GTP console", {}, [this] { mnuViewGtpConsoleClick(); });
    mnuViewStoneOrder = item(mnuView, "mnuViewStoneOrder", "Show Stone &Order", {},
                             [this] { Board().SetShowStoneOrder(mnuViewStoneOrder->isChecked()); });
    separator(mnuView, "mnuViewSep1");
    mnuViewFullscreen = item(
        mnuView, "mnuViewFullscreen", "&Full screen", QKeySequence("Ctrl+F"),
        [this] { mnuViewFullscreenClick(); }, TCommandIcon::FullScreen);
    for (QAction* a : {mnuViewToolbar, mnuViewStatusbar, mnuViewStoneOrder, mnuViewFullscreen})
        a->setCheckable(true);
    mnuViewToolbar->setChecked(true);
    mnuViewStatusbar->setChecked(true);
    mnuViewStoneOrder->setChecked(true);

    QMenu* mnuPlay = menu(nullptr, "mnuPlay", "&Play");
    item(
        mnuPlay, "mnuPlayHint", "&Hint", QKeySequence("F9"), [&game] { game.Hint(); },
        TCommandIcon::Hint);
    item(
        mnuPlay, "mnuPlayResign", "&Resign", {}, [this] { mnuPlayResignClick(); },
        TCommandIcon::Resign);
    item(
        mnuPlay, "mnuPlayPass", "&Pass", QKeySequence("F10"), [&game] { game.UserPlay(PassPoint); },
        TCommandIcon::Pass);
    // The players disagree with the count: play goes on from the last position.
    item(mnuPlay, "mnuPlayResume", "&Resume play", {}, [this] { mnuPlayResumeClick(); });
    separator(mnuPlay, "mnuPlaySep1");
    const struct {
        const char* Name;
        const char* Text;
        const char* Key;
        int Delta;
        TCommandIcon Icon;
    } record[] = {
        {"mnuPlayUndotostart", "Undo to &Start", "Ctrl+F5", -100000, TCommandIcon::ToStart},
        {"mnuPlayUndo10", "Un&do 10", "F5", -10, TCommandIcon::Back10},
        {"mnuPlayUndo", "&Undo", "F6", -1, TCommandIcon::Back},
        {"mnuPlayNext", "&Next", "F7", 1, TCommandIcon::Next},
        {"mnuPlayNext10", "Ne&xt 10", "F8", 10, TCommandIcon::Next10},
        {"mnuPlaytoend", "Next to &end", "Ctrl+F8", 10000, TCommandIcon::ToEnd},
    };
    for (const auto& r : record) {
        const int delta = r.Delta;
        item(
            mnuPlay, r.Name, r.Text, QKeySequence(r.Key),
            [&game, delta] { game.Navigate(delta, true); }, r.Icon)
            ->setAutoRepeat(true);
    }

    QMenu* mnuHelp = menu(nullptr, "mnuHelp", "&Help");
    // The manual shipped in the program folder; its caption is not one of the language
    // table's keys, so it is set with the status texts.
    mnuHelpManual =
        item(mnuHelp, "mnuHelpManual", "&Manual", QKeySequence("F1"), [this] { OpenWebPage(0); });
    item(mnuHelp, "mnuHelpGNUGO", "Go to &GNUGo homepage", {},
         [] { WebPages::Open(WebPages::EngineHomePage); });
    QMenu* web = menu(mnuHelp, "mnuHelpKestrun", "&Kestrun on the web");
    item(web, "mnuHelpKestrunUrl1", "Homepage(&1)", {}, [this] { OpenWebPage(0); });
    item(web, "mnuHelpKestrunUrl2", "Mirror &2", {}, [this] { OpenWebPage(1); });
    item(web, "mnuHelpKestrunUrl3", "Mirror &3", {}, [this] { OpenWebPage(2); });
    item(web, "mnuHelpKestrunUrl4", "Manual download", {}, [this] { OpenWebPage(3); });
    item(web, "mnuHelpZedUduve", "", {}, [] {})->setVisible(false);
    item(mnuHelp, "mnuHelpMailto", "Send e&Mail to author", {},
         [] { WebPages::Open(WebPages::FeedbackMailLink()); });
    separator(mnuHelp, "mnuHelpSep1");
    item(
        mnuHelp, "mnuHelpAbout", "&About", {}, [this] { mnuHelpAboutClick(); },
        TCommandIcon::About);
}

void TfrmMain::BuildToolBar() {
    tlbGo = addToolBar("Kestrun");
    tlbGo->setObjectName("tlbGo");
    tlbGo->setMovable(false);
    tlbGo->setIconSize(QSize(32, 32));
    tlbGo->setFixedHeight(44);
    // Each tool button runs its menu item's command; it keeps its picture and takes
    // its hint from the menu item's caption.
    auto button = [this](const char* name, const char* menuItem) {
        auto* b = new QToolButton(tlbGo);
        b->setObjectName(name);
        b->setFixedSize(40, 40);
        b->setAutoRaise(true);
        auto* source = findChild<QAction*>(menuItem);
        b->setIcon(source->icon());
        b->setEnabled(source->isEnabled());
        connect(source, &QAction::changed, b, [b, source] { b->setEnabled(source->isEnabled()); });
        b->setProperty("menuItem", menuItem);
        connect(b, &QToolButton::clicked, source, &QAction::trigger);
        tlbGo->addWidget(b);
    };
    button("tlbNewGame", "mnuGameNew");
    button("tbnNetGame", "mnuGameNewNetworkGame");
    button("tlbLoad", "mnuGameLoad");
    button("tlbSave", "mnuGameSave");
    tlbGo->addSeparator();
    button("tlbConfig", "mnuGameOptions");
    tlbGo->addSeparator();
    button("tlbHint", "mnuPlayHint");
    button("tlbPass", "mnuPlayPass");
    tlbGo->addSeparator();
    button("tlb2Begin", "mnuPlayUndotostart");
    button("tlbBack10", "mnuPlayUndo10");
    button("tlbBack", "mnuPlayUndo");
    button("tlbNext", "mnuPlayNext");
    button("tlbNext10", "mnuPlayNext10");
    button("tlb2End", "mnuPlaytoend");
    tlbGo->addSeparator();
    button("tlbAbout", "mnuHelpAbout");
}

void TfrmMain::UpdateToolTips() {
    for (QToolButton* b : tlbGo->findChildren<QToolButton*>()) {
        const QVariant menuItem = b->property("menuItem");
        if (!menuItem.isValid())
            continue;
        if (auto* source = findChild<QAction*>(menuItem.toString())) {
            const QString caption = PlainCaption(source->text());
            // Tool tips read markup; a caption from a table is shown as the text it is.
            b->setToolTip(Qt::mightBeRichText(caption) ? Qt::convertFromPlainText(caption)
                                                       : caption);
            // A button that shows only a picture is named for screen readers by its command.
            b->setAccessibleName(caption);
            b->setStatusTip(caption);
            source->setStatusTip(caption);
        }
    }
}

void TfrmMain::BuildClientArea() {
    FSplitter = new QSplitter(Qt::Horizontal, this);
    FSplitter->setObjectName("Splitter1");
    FSplitter->setHandleWidth(8);
    FBoardPanel = new TResizePanel([this] { pnlBoardResize(); });
    FBoardPanel->setObjectName("pnlBoard");
    // The window never shrinks the board out of sight.
    FBoardPanel->setMinimumSize(MinimumBoardSide, MinimumBoardSide);
    pbxGameBoard = new TBoardPaintBox(FBoardPanel);
    pbxGameBoard->setObjectName("pbxGameBoard");
    pbxGameBoard->OnPaint = [this] { Board().Repaint(); };
    pbxGameBoard->OnPixelRatioChange = [this] { pnlBoardResize(); };
    pbxGameBoard->OnMouseMove = [this](TPoint pixel) {
        Board().SetCursor(Board().PixelToPoint(pixel));
    };
    pbxGameBoard->OnMouseDown = [this](TPoint) { FPressedPoint = Board().CursorPoint(); };
    pbxGameBoard->OnMouseUp = [this](TPoint pixel) {
        Board().SetCursor(Board().PixelToPoint(pixel));
        if (Board().CursorPoint() == FPressedPoint)
            GameManager().UserPlay(FPressedPoint);
    };

    auto* side = new QWidget;
    side->setObjectName("Panel1");
    pnlGameInfo = new TGameInfoPanel(side);
    lsbRecord = new QListWidget(side);
    lsbRecord->setObjectName("lsbRecord");
    // A click (or Enter) on a move steps the record there, as the step commands do.
    connect(lsbRecord, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { JumpToMoveLine(lsbRecord->row(item)); });
    connect(lsbRecord, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { JumpToMoveLine(lsbRecord->row(item)); });
    auto* adv = new QWidget(side);
    adv->setObjectName("pnlAdv");
    adv->setFixedHeight(96);
    auto* pbxAdv = new TAdvPaintBox([this] { VisitStartPage(100); });
    pbxAdv->setObjectName("pbxAdv");
    auto* advLayout = new QVBoxLayout(adv);
    advLayout->setContentsMargins(0, 0, 0, 0);
    advLayout->addWidget(pbxAdv);
    FReviewPanel = new TReviewPanel(side);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->addWidget(pnlGameInfo);
    sideLayout->addWidget(lsbRecord, 3);
    sideLayout->addWidget(FReviewPanel, 1);
    sideLayout->addWidget(adv);

    side->setMinimumWidth(MinimumSidePanelWidth);
    FSplitter->addWidget(FBoardPanel);
    FSplitter->addWidget(side);
    FSplitter->setChildrenCollapsible(false);
    FSplitter->setStretchFactor(0, 1);
    FSplitter->setStretchFactor(1, 0);
    FSplitter->setSizes({751 - 217 - 8, 217});
    setCentralWidget(FSplitter);
}

void TfrmMain::BuildStatusBar() {
    FStatus = std::make_unique<TStatusPanels>(*statusBar());
}

void TfrmMain::BuildClock() {
    FClock = new QTimer(this);
    FClock->setObjectName("tmrTime");
    FClock->setInterval(1000);
    connect(FClock, &QTimer::timeout, this, &TfrmMain::tmrTimeTimer);
    FGameClock = new QTimer(this);
    FGameClock->setObjectName("tmrGameClock");
    FGameClock->setInterval(200);
    connect(FGameClock, &QTimer::timeout, this, &TfrmMain::ShowClock);
}

void TfrmMain::FormCreate() {
    QRandomGenerator::global()->generate(); // the start-page visits draw from it
    BindGameManager();
    FNet->Start();
    LoadSettings();
    FClock->start();
    FGameClock->start();
    pnlBoardResize();
}

// Once the steps shown in a row (a record laid down, an animation) are done.
void TfrmMain::ShowReviewLater() {
    if (FReviewPending)
        return;
    FReviewPending = true;
    QTimer::singleShot(0, this, [this] {
        FReviewPending = false;
        const int step = FGameManager->Recorder().Current();
        FReviewPanel->ShowStep(step, FGameFiles->Comment(step), FGameFiles->NextMoves(step));
    });
}

void TfrmMain::BindGameManager() {
    TGoManager& game = *FGameManager;
    game.OnStepShown = [this](TGoManager*) { ShowReviewLater(); };
    game.OnTurn = [this](TGoManager*, int s, std::uint8_t k, std::uint8_t c) { ShowTurn(s, k, c); };
    game.OnScore = [this](TGoManager*, int kind, double score) { ShowScore(kind, score); };
    game.OnMove = [this](TGoManager*, std::uint8_t c, TPoint p, bool hint) {
        RecordMove(c, p, hint);
    };
    game.OnGameOver = [this](TGoManager*, int kind, double score) { GameEnded(kind, score); };
}

void TfrmMain::LoadSettings() {
    TConfig config;
    // Settings that cannot be written (a read-only folder or file) do not stop the
    // program: it runs with what it could read and says once what went wrong.
    std::string writeError;
    const auto attempt = [&writeError](const std::function<void()>& step) {
        try {
            step();
        } catch (const std::exception& e) {
            if (writeError.empty())
                writeError = e.what();
        }
    };
    attempt([&] {
        FFirstStart = InitializeFirstStart(config, Platform::ProgramFolder(),
                                           std::chrono::system_clock::now());
    });
    FRunCount = CountedRun(config.GetRunCount());
    attempt([&] { FRunCount = CountRun(config); });
    if (!writeError.empty()) {
        QTimer::singleShot(0, this, [writeError] {
            Platform::ShowMessage(Platform::TMessageKind::Warning, "Kestrun", writeError);
        });
    }
    if (FFirstStart) {
        // Shown once the window is on the screen, so the box stands over it.
        QTimer::singleShot(0, this, [] {
            Platform::ShowMessage(Platform::TMessageKind::Information, "Kestrun",
                                  StatusTexts::FirstStartText(WebPages::AuthorMail));
        });
    }
    ApplyBoardLook();
    const bool showOrder = config.GetShowStoneOrder();
    Board().SetShowStoneOrder(showOrder);
    mnuViewStoneOrder->setChecked(showOrder);
    try {
        ChangeLanguage(config.GetLanguage());
    } catch (const std::exception& e) {
        Platform::ShowMessage(Platform::TMessageKind::Warning, "Kestrun", e.what());
    }
    SetInviteState(config.GetWebGameState() != 0);
    // The web game manager read the user before a first start named one.
    FNet->UserChanged();
}

// Relabelling gives every list box the items of its table entry, which would empty
// the move list: it is kept aside and put back.
void TfrmMain::BeforeLanguageChange() {
    FRecordLines = MoveList::TakeAll(lsbRecord);
}

void TfrmMain::AfterLanguageChange() {
    StatusTexts::SetLanguage(StatusTexts::TextLanguageOf(Languages().Current().value_or(0)));
    MoveList::Restore(lsbRecord, FRecordLines);
    FRecordLines.clear();
    MoveList::MarkCurrent(lsbRecord, GameManager().Recorder().Current());
    ShowGameInfo();
    UpdateToolTips();
    RelabelFixedTexts();
}

void TfrmMain::RelabelFixedTexts() {
    static const char* const QtLanguages[] = {"zh_CN", "zh_TW", "en"};
    Platform::UseQtTranslation(QtLanguages[static_cast<int>(StatusTexts::Language())]);
    ShowTurn(FTurn.State, FTurn.Kind, FTurn.Colour);
    if (FScorePanel == TScorePanel::Estimate)
        ShowScore(0, FScore);
    else if (FScorePanel == TScorePanel::GameOver)
        SetPanelText(PanelScore, QString::fromStdString(GameOverPanelText()));
    SetPanelText(PanelInvite, QString::fromStdString(StatusTexts::InviteStateText(FInviteState)));
    if (FNet)
        FNet->RelabelPanels();
    mnuHelpManual->setText(QString::fromStdString(StatusTexts::ManualCaption()));
    lsbRecord->setAccessibleName(QString::fromStdString(StatusTexts::MoveListName()));
    if (FReviewPanel) {
        FReviewPanel->Relabel();
        // A set-up among the next moves is worded in the language chosen.
        if (FGameFiles && FReviewPanel->Step() > 0)
            FReviewPanel->ShowNextMoves(FGameFiles->NextMoves(FReviewPanel->Step()));
    }
    pbxGameBoard->setAccessibleName(QString::fromStdString(StatusTexts::BoardName()));
    ReportBoardCursor();
}

void TfrmMain::ReportBoardCursor() {
    const TGameBoard& board = Board();
    const TPoint point = board.CursorPoint();
    const bool onBoard = board.IsOnBoard(point);
    const QString description =
        QString::fromStdString(StatusTexts::BoardDescription(board.BoardSize()));
    if (pbxGameBoard->accessibleDescription() != description)
        pbxGameBoard->setAccessibleDescription(description);
    QRect square;
    if (onBoard) {
        const TPoint centre = board.PointToPixel(point); // widget pixels: the board's own
        const int r = std::max(board.StoneRadius(), 1);
        square = QRect(centre.X - r, centre.Y - r, 2 * r + 1, 2 * r + 1);
    }
    pbxGameBoard->SetAccessibleCursor(
        QString::fromStdString(StatusTexts::CursorText(point, board.BoardSize(),
                                                       onBoard ? board.Cell(point) : TBoardCell{})),
        square);
}

void TfrmMain::pnlBoardResize() {
    const int side = std::min(FBoardPanel->width(), FBoardPanel->height());
    pbxGameBoard->setGeometry((FBoardPanel->width() - side) / 2, (FBoardPanel->height() - side) / 2,
                              side, side);
    TBoardPaintBox* box = pbxGameBoard;
    // Every finished picture also tells assistive technology where the cursor stands.
    Board().Attach(
        [this, box](const QImage& picture, QPoint origin) {
            box->ShowPicture(picture, origin);
            ReportBoardCursor();
            FollowRecord();
        },
        QRect(0, 0, side, side), pbxGameBoard->devicePixelRatioF());
    pbxGameBoard->update();
}

bool TfrmMain::StartGame(const TGameSettings& settings) {
    const TGameStart start = GameManager().NewGame(settings);
    if (start)
        FGameFiles->NewGameStarted();
    ShowGameInfo();
    if (start) {
        // The last game's estimate or result does not belong to this one.
        SetPanelText(PanelScore, {});
        FScorePanel = TScorePanel::Empty;
        return true;
    }
    // Tell the user which engine could not be started, rather than doing nothing.
    std::string text = StatusTexts::EngineNotStartedText();
    if (start.FailedEngine != 0) {
        const TGoEnginConfig engine = TConfig().GetEngin(start.FailedEngine);
        text = StatusTexts::EngineNotExecutableText(engine.Description, engine.EnginFile);
    }
    Platform::ShowMessage(Platform::TMessageKind::Warning, "Kestrun", text);
    return false;
}

void TfrmMain::mnuGameNewClick() {
    TfrmNewGame dialog(Languages(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // An unsaved game is not dropped without a word: the person may save it first.
    if (!FGameFiles->MayDiscardGame())
        return;
    // A network game is not dropped without a word: the person resigns it, and the peer
    // learns so before the connection closes.
    if (!FNet->LeaveNetworkGame())
        return;
    lsbRecord->clear();
    StartGame(dialog.GetSettings());
    if (FRunCount > 100)
        VisitStartPage(FRunCount - 100);
}

void TfrmMain::mnuPlayResignClick() {
    // In a network game the person may resign on either turn, after saying so once more.
    if (GameManager().IsNetworkGame() &&
        !Platform::AskYesNo(StatusTexts::NetworkGameTitle(), StatusTexts::ResignQuestion()))
        return;
    GameManager().Resign();
}

void TfrmMain::UpdatePlayCommands() {
    // Hints and the record commands have nothing to do in a network game: the record
    // cannot be stepped and the referee gives no hints against a person.
    const bool enabled = !GameManager().IsNetworkGame();
    for (const char* name : {"mnuPlayHint", "mnuPlayUndotostart", "mnuPlayUndo10", "mnuPlayUndo",
                             "mnuPlayNext", "mnuPlayNext10", "mnuPlaytoend"})
        if (auto* action = findChild<QAction*>(name))
            action->setEnabled(enabled);
}

void TfrmMain::mnuGameOptionsClick() {
    TfrmOption dialog(Languages(), this, FEngineCatalog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    FNet->UserChanged();
    FNet->PortMappingChanged();
    ApplyBoardLook();
    try {
        ChangeLanguage(TConfig().GetLanguage());
    } catch (const std::exception& e) {
        Platform::ShowMessage(Platform::TMessageKind::Warning, "Kestrun", e.what());
    }
}

void TfrmMain::mnuHelpAboutClick() {
    TfrmAbout dialog(this);
    dialog.exec();
}

void TfrmMain::mnuViewGtpConsoleClick() {
    if (!FGtpConsole)
        FGtpConsole = std::make_unique<TfrmGtpConsole>(Languages(), *FGameManager, this);
    FGtpConsole->show();
    FGtpConsole->raise();
    FGtpConsole->activateWindow();
}

void TfrmMain::mnuViewDialogClick() {
    FNet->mnuViewDialogClick();
}

void TfrmMain::mnuGameNewNetworkGameClick() {
    FNet->mnuGameNewNetworkGameClick();
}

void TfrmMain::SetInviteState(bool on) {
    mnuSystemGameStatusInvite->setChecked(on);
    mnuSystemGameStatusTruce->setChecked(!on);
    FInviteState = on;
    SetPanelText(PanelInvite, QString::fromStdString(StatusTexts::InviteStateText(on)));
}

void TfrmMain::VisitStartPage(int chance) {
    if (static_cast<int>(QRandomGenerator::global()->bounded(100)) < chance)
        Platform::OpenUrl(WebPages::StartPage());
}

void TfrmMain::OpenWebPage(int index) {
    WebPages::Open(WebPages::Page(index));
}

// Runs after the item's check was toggled.
void TfrmMain::mnuViewFullscreenClick() {
    if (mnuViewFullscreen->isChecked()) {
        FNormal.Geometry = geometry();
        FNormal.ToolBar = mnuViewToolbar->isChecked();
        FNormal.StatusBar = mnuViewStatusbar->isChecked();
        FNormal.State = windowState();
        setWindowState(Qt::WindowFullScreen);
        mnuViewToolbar->setChecked(true);
        mnuViewStatusbar->setChecked(true);
    } else {
        setWindowState(FNormal.State);
        setGeometry(FNormal.Geometry);
        mnuViewToolbar->setChecked(!FNormal.ToolBar);
        mnuViewStatusbar->setChecked(!FNormal.StatusBar);
    }
    // Each bar command toggles its check and shows or hides its bar.
    mnuViewToolbar->trigger();
    mnuViewStatusbar->trigger();
}

void TfrmMain::ShowTurn(int state, std::uint8_t kind, std::uint8_t colour) {
    FTurn = {state, kind, colour};
    pbxGameBoard->setCursor(state == TurnStateToMove && kind == KindLocalHuman
                                ? Qt::PointingHandCursor
                                : Qt::ForbiddenCursor);
    SetPanelText(PanelTurn, QString::fromStdString(StatusTexts::TurnText(state, kind, colour)));
    UpdatePlayCommands();
}

void TfrmMain::ShowScore(int, double score) {
    FScorePanel = TScorePanel::Estimate;
    FScore = score;
    SetPanelText(PanelScore, QString::fromStdString(StatusTexts::EstimateText(score)));
}

void TfrmMain::RecordMove(std::uint8_t colour, TPoint point, bool) {
    const std::string text = StatusTexts::MoveText(colour, IsPass(point), PointToVertex(point));
    if (IsPass(point))
        Platform::ShowMessage(Platform::TMessageKind::Information, "Kestrun", text);
    // The list shows the record: a move played after stepping back replaces the moves
    // the record dropped. The record's first step is the empty board.
    const int earlierMoves = std::max(GameManager().Recorder().Current() - 2, 0);
    while (lsbRecord->count() > earlierMoves)
        delete lsbRecord->takeItem(lsbRecord->count() - 1);
    MoveList::Append(lsbRecord, colour, IsPass(point), PointToVertex(point));
    FollowRecord();
}

void TfrmMain::JumpToMoveLine(int row) {
    if (row >= 0 && row < lsbRecord->count())
        GameManager().Navigate(MoveList::StepOfLine(row) - GameManager().Recorder().Current(),
                               false);
    // A jump the game refused (a network game, forward during play) leaves the mark on
    // the move shown.
    FollowRecord();
}

void TfrmMain::FollowRecord() {
    const TGameRecorder& record = GameManager().Recorder();
    MoveList::MarkCurrent(lsbRecord, record.Current());
    const std::array<const void*, 2> players{GameManager().Black, GameManager().White};
    const std::array<int, 3> steps{record.Current(), record.Count(), GameManager().State};
    if (steps == FShownSteps && players == FShownPlayers)
        return;
    ShowGameInfo();
}

void TfrmMain::ShowGameInfo() {
    const TGameRecorder& record = GameManager().Recorder();
    FShownSteps = {record.Current(), record.Count(), GameManager().State};
    FShownPlayers = {GameManager().Black, GameManager().White};
    TGameInfo info = FGameFiles->Info();
    info.Captures = CapturesUpTo(record, record.Current());
    const bool haveGame = GameManager().State != StateNoGame;
    pnlGameInfo->Show(info, haveGame);
    setWindowTitle(QString::fromStdString(
        ReviewTexts::WindowTitle(QApplication::applicationName().toStdString(), info, haveGame)));
}

void TfrmMain::ApplyBoardLook() {
    const TBoardLook look = LookForSurface(TConfig().GetBoardLook());
    if (look.Surface == Board().Look().Surface)
        return;
    Board().SetLook(look);
    Board().Repaint();
}

void TfrmMain::GameEnded(int kind, double score) {
    FGameFiles->GameEnded(kind, score);
    ShowGameInfo();
    FGameOverKind = kind;
    const std::string panel = GameOverPanelText();
    if (!panel.empty()) {
        SetPanelText(PanelScore, QString::fromStdString(panel));
        FScorePanel = TScorePanel::GameOver;
    }
    const TGoManager& game = GameManager();
    const bool counted = kind == GameOverByPasses && game.Count.Counted;
    const std::string text =
        counted ? StatusTexts::CountedGameOverText(game.Count.Score, game.HasRemotePlayer())
                : StatusTexts::GameOverText(kind, score, game.StopReason);
    if (!text.empty())
        Platform::ShowMessage(Platform::TMessageKind::Information, "Kestrun", text);
}

void TfrmMain::ShowClock() {
    TGoManager& game = GameManager();
    const bool timed = game.State != StateNoGame && game.Clock().Timed();
    if (const auto name = FClockSpeech.Next(timed ? &game.Clock() : nullptr))
        FStatus->SetAccessibleName(PanelClock, QString::fromStdString(*name));
    if (!timed)
        return; // the time of day, written every second
    const QString text = QString::fromStdString(ClockDisplay::PanelText(game.Clock()));
    if (PanelText(PanelClock) != text)
        SetPanelText(PanelClock, text);
}

std::string TfrmMain::GameOverPanelText() const {
    const TGoManager& game = *FGameManager;
    if (FGameOverKind == GameOverByPasses && game.Count.Counted)
        return StatusTexts::CountText(game.Count.Score, game.HasRemotePlayer());
    return StatusTexts::GameOverPanelText(FGameOverKind);
}

void TfrmMain::mnuPlayResumeClick() {
    if (!GameManager().Resume())
        return;
    SetPanelText(PanelScore, {});
    FScorePanel = TScorePanel::Empty;
}

void TfrmMain::tmrTimeTimer() {
    FNet->TimerStep();
    ShowClock();
    if (GameManager().State != StateNoGame && GameManager().Clock().Timed())
        return;
    // A game read from a file with its clocks shows them as they were at the step shown.
    if (const std::string recorded = FGameFiles->RecordedClockText(); !recorded.empty()) {
        SetPanelText(PanelClock, QString::fromStdString(recorded));
        return;
    }
    // The interface language's conventions: an English date in a Chinese window reads as
    // a slip. English follows the system's English conventions where it has them.
    static const char* const ChineseLocales[] = {"zh_CN", "zh_TW"};
    const StatusTexts::TTextLanguage language = StatusTexts::Language();
    QLocale locale;
    if (language != StatusTexts::TTextLanguage::English)
        locale = QLocale(ChineseLocales[static_cast<int>(language)]);
    else if (locale.language() != QLocale::English)
        locale = QLocale(QLocale::English, QLocale::UnitedKingdom);
    const QDateTime now = QDateTime::currentDateTime();
    SetPanelText(PanelClock, locale.toString(now.date(), QLocale::ShortFormat) + " " +
                                 locale.toString(now.time(), QLocale::LongFormat));
}

QString TfrmMain::PanelText(int i) const {
    return FStatus->Text(i);
}

void TfrmMain::SetPanelText(int i, const QString& text) {
    FStatus->SetText(i, text);
}

void TfrmMain::SetNetPanelText(TNetPanel panel, const QString& text) {
    SetPanelText(panel == TNetPanel::Peers ? PanelPeers : PanelPort, text);
}

void TfrmMain::ClearGameDisplay() {
    lsbRecord->clear();
    FGameFiles->NewGameStarted();
    ShowGameInfo();
    SetPanelText(PanelScore, {});
    FScorePanel = TScorePanel::Empty;
}

void TfrmMain::ShowReachability(const QString& text) {
    // The message room says it until the next hint; the port panel keeps it.
    statusBar()->showMessage(text);
    FStatus->SetToolTip(PanelPort, text);
}

bool TfrmMain::CloseNeedsQuestion() const {
    return FGameManager->State == StatePlaying || FGameManager->State == StateReviewing;
}

bool TfrmMain::MayDiscardGame() {
    return FGameFiles->MayDiscardGame();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // The question comes first: a failed save must not close a game unasked. An unsaved
    // game's question (save, close without saving, cancel) stands for the close question,
    // except in a network game, which is resigned: that is asked first.
    const bool unsaved = FGameFiles->HasUnsavedGame();
    bool close =
        !CloseNeedsQuestion() || (unsaved && !GameManager().IsNetworkGame()) ||
        Platform::AskYesNo(StatusTexts::CloseQuestionTitle(), StatusTexts::CloseQuestionText());
    if (close && unsaved)
        close = FGameFiles->MayDiscardGame();
    if (close)
        FNet->ResignBeforeClosing();
    try {
        TConfig().SetShowStoneOrder(Board().ShowStoneOrder());
    } catch (const std::exception& e) {
        Platform::ShowMessage(Platform::TMessageKind::Warning, "Kestrun", e.what());
    }
    event->setAccepted(close);
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QMainWindow::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // Keys to any control of this window reach the board first; dialogs are windows of
    // their own and keep their keys.
    if (!widget || widget->window() != this || !BoardMayTake(widget))
        return QMainWindow::eventFilter(watched, event);
    if (HandleBoardKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

bool TfrmMain::BoardMayTake(QWidget* receiver) const {
    // Menus, the menu bar worked from the keyboard and other windows keep their keys.
    if (QApplication::activePopupWidget() || QWidget::keyboardGrabber())
        return false;
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this)
        return false;
    if (qobject_cast<QMenuBar*>(receiver) || qobject_cast<QMenu*>(receiver))
        return false;
    // The comment being written keeps its arrows and line breaks.
    if (receiver == FReviewPanel->CommentEdit() ||
        FReviewPanel->CommentEdit()->isAncestorOf(receiver))
        return false;
    // A key the focused control kept travels on to its parents: the board saw it at the
    // control already, and acts once per key.
    QWidget* focus = QApplication::focusWidget();
    return !(focus && focus != receiver && receiver->isAncestorOf(focus));
}

bool TfrmMain::HandleBoardKey(QKeyEvent* event) {
    TBoardKey key;
    switch (event->key()) {
    case Qt::Key_Left:
        key = TBoardKey::Left;
        break;
    case Qt::Key_Right:
        key = TBoardKey::Right;
        break;
    case Qt::Key_Up:
        key = TBoardKey::Up;
        break;
    case Qt::Key_Down:
        key = TBoardKey::Down;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        key = TBoardKey::Enter;
        break;
    default:
        return false;
    }
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const TBoardKeyResult result =
        ApplyBoardKey(key, ctrl, Board().CursorPoint(), Board().BoardSize());
    if (!result.Handled)
        return false;
    const bool consume = !lsbRecord->hasFocus();
    // The board acts when the key goes down, with the modifiers held then (Ctrl let go
    // before the arrow still moved five lines); the release is only kept from other
    // controls. A held Enter plays once; held arrows keep moving the cursor.
    if (event->type() == QEvent::KeyPress) {
        Board().SetCursor(result.Cursor);
        FPressedPoint = result.Cursor;
        if (result.Play && !event->isAutoRepeat())
            GameManager().UserPlay(result.Cursor);
    }
    return consume;
}
