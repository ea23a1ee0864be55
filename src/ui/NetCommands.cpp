/*
 * Connects the web game manager's events with the main window, the talk window and the person's
 * answers. Start binds the events, either at creation or through Attach when the manager comes
 * later; until then the methods that need a manager return early or say there is no network. A
 * game can begin in two ways: the person's own dialog is accepted, or AskInvitation agrees to a
 * peer's request. Both empty the game display and open the talk window. The dialog runs its own
 * event loop, so an invitation can arrive while it is open, and FInviteDialog links the two paths.
 */
#include "NetCommands.h"

#include "InviteTexts.h"
#include "NetCommandsWindow.h"
#include "StatusTexts.h"
#include "TalkForm.h"
#include "game/GoManager.h"
#include "net/play/WebGameManager.h"
#include "newNetGameForm.h"
#include "platform/Shell.h"
#include "settings/Config.h"

TNetCommands::TNetCommands(TNetCommandsWindow& window, TGoManager& gameManager,
                           std::unique_ptr<TWebGameManager> webGameManager)
    : FWindow(window), FGameManager(gameManager), FWebGameManager(std::move(webGameManager)) {}

TNetCommands::~TNetCommands() {
    // The talk window goes first: it refers to the game manager, which may be gone.
    FTalk.reset();
    // The handlers bound in Start capture this object, so they are cleared before the manager is
    // destroyed and cannot call back into a half-destroyed object.
    if (FWebGameManager) {
        FWebGameManager->OnInvitation = nullptr;
        FWebGameManager->OnTalk = nullptr;
        FWebGameManager->OnReachability = nullptr;
        FWebGameManager->OnInviteReply = nullptr;
        FWebGameManager->OnInvitationLapsed = nullptr;
        FWebGameManager->Peers().OnAnnounceRefused = nullptr;
    }
    FWebGameManager.reset();
}

// Const although it may create the window, which is why FTalk is mutable. Code that uses FTalk
// directly must have called Talk() before or test the pointer.
TfrmTalk& TNetCommands::Talk() const {
    if (!FTalk) {
        FTalk = std::make_unique<TfrmTalk>();
        if (FWebGameManager)
            FTalk->SetOwnName(FWebGameManager->Peers().UserName);
    }
    return *FTalk;
}

QString TNetCommands::PeersText(int count) {
    return QString::fromStdString(StatusTexts::PeersOnlineText(count));
}

QString TNetCommands::PortText(int port) {
    return QString::fromStdString(StatusTexts::ServicePortText(port));
}

std::string TNetCommands::InvitationQuestion(const std::string& name, std::int32_t rank) {
    return StatusTexts::InvitationQuestion(name, rank);
}

void TNetCommands::RelabelPanels() {
    if (FTalk)
        FTalk->Relabel();
    if (!FWebGameManager)
        return;
    FWindow.SetNetPanelText(TNetCommandsWindow::TNetPanel::Port,
                            PortText(FWebGameManager->ServicePort()));
    // The port is known from the start, but the count panel is first filled by TimerStep.
    if (FTickCount > 0) // the count shows from the first tick on
        FWindow.SetNetPanelText(TNetCommandsWindow::TNetPanel::Peers,
                                PeersText(FWebGameManager->Peers().PeerCount()));
}

void TNetCommands::Start() {
    if (!FWebGameManager)
        return;
    // The manager reads the answer from accept when the handler returns, so AskInvitation has to
    // ask and decide before it returns.
    FWebGameManager->OnInvitation =
        [this](TWebGameManager*, const std::string& name, std::int32_t rank,
               const TGameProposal& proposal, TGoPlayer*, TBoardSettings&, std::int32_t,
               std::string&, bool& accept) { AskInvitation(name, rank, proposal, accept); };
    FWebGameManager->OnTalk = [this](TWebGameManager*, const std::string& text) {
        ChatArrived(text);
    };
    FWebGameManager->OnInvitationLapsed = [](TWebGameManager*, TInviteOutcome why) {
        Platform::ShowMessage(Platform::TMessageKind::Information, StatusTexts::NetworkGameTitle(),
                              StatusTexts::InviteOutcomeText(why));
    };
    FWebGameManager->OnReachability = [this](TWebGameManager*) { ReachabilityChanged(); };
    // Said once per reason in a run: the program is not listed, and why.
    FWebGameManager->Peers().OnAnnounceRefused = [](TPeersManager*, TAnnounceProblem problem) {
        Platform::ShowMessage(
            Platform::TMessageKind::Information, "Kestrun",
            StatusTexts::AnnounceProblemText(problem == TAnnounceProblem::TextTooLong));
    };
    FWindow.SetNetPanelText(TNetCommandsWindow::TNetPanel::Port,
                            PortText(FWebGameManager->ServicePort()));
}

void TNetCommands::Attach(std::unique_ptr<TWebGameManager> webGameManager) {
    // A manager that comes second is destroyed on return, since the parameter owns it.
    if (FWebGameManager || !webGameManager)
        return;
    // Stored first, because the three calls below work on the member. Start writes only the port
    // panel; RelabelPanels also corrects the on-line count, which shows 0 if the timer has already
    // ticked without a manager.
    FWebGameManager = std::move(webGameManager);
    Start();
    UserChanged();
    RelabelPanels();
}

void TNetCommands::PortMappingChanged() {
    // Reads the setting from a fresh TConfig, so the options must be saved before this is called.
    if (FWebGameManager)
        FWebGameManager->SetPortMapping(TConfig().GetPortMapping());
}

void TNetCommands::ReachabilityChanged() {
    if (!FWebGameManager)
        return;
    const QString text =
        QString::fromStdString(StatusTexts::ReachabilityText(FWebGameManager->Reachability()));
    // With nothing to say, the sentence shown before stays.
    if (text.isEmpty())
        return;
    FWindow.ShowReachability(text);
}

void TNetCommands::UserChanged() {
    if (!FWebGameManager)
        return;
    // Loaded first, so that the talk window below gets the new name.
    FWebGameManager->Peers().LoadUser();
    if (FTalk)
        FTalk->SetOwnName(FWebGameManager->Peers().UserName);
}

void TNetCommands::mnuGameNewNetworkGameClick() {
    if (!FWebGameManager) {
        Platform::ShowMessage(Platform::TMessageKind::Warning, "Kestrun",
                              StatusTexts::NoNetworkText());
        return;
    }
    TfrmNewNetGame dialog(FWindow.DialogLanguages(), FWindow.DialogParent());
    dialog.SetWebGameManager(FWebGameManager.get());
    dialog.SetTalkWindow(&Talk());
    dialog.OfferAddress(FLastAddress);
    dialog.SetProposal(FLastProposal);
    // The dialog lives on this stack frame, so the pointer is valid only while exec() runs and is
    // cleared right after. In that time AskInvitation may reject the dialog; the result is then
    // not Accepted, and NetworkGameStarted does not run a second time for the same game.
    FInviteDialog = &dialog;
    const int result = dialog.exec();
    FInviteDialog = nullptr;
    // The address typed is offered again next time, whether or not the peer accepted.
    if (!dialog.TypedAddress().Host.isEmpty() || !dialog.TypedAddress().Port.isEmpty())
        FLastAddress = dialog.TypedAddress();
    // Kept after a cancel too, so the next dialog opens with the same proposal.
    FLastProposal = dialog.Proposal();
    if (result == QDialog::Accepted)
        NetworkGameStarted();
}

void TNetCommands::NetworkGameStarted() {
    FWindow.ClearGameDisplay();
    OpenTalk();
    // The run count serves directly as the percentage: on the 7th run the chance is 7.
    FWindow.VisitStartPage(FWindow.RunCount());
}

void TNetCommands::OpenTalk() {
    // Talk() creates the window if needed, which makes the direct uses of FTalk below valid.
    Talk().show();
    FTalk->SetGameManager(&FGameManager);
    if (FWebGameManager)
        FTalk->SetOwnName(FWebGameManager->Peers().UserName);
}

void TNetCommands::mnuViewDialogClick() {
    if (!FGameManager.IsNetworkGame()) {
        Platform::ShowMessage(Platform::TMessageKind::Information, "Kestrun",
                              StatusTexts::NoTalkWindowText());
        return;
    }
    Talk().show();
    FTalk->raise();
    FTalk->activateWindow();
}

void TNetCommands::AskInvitation(const std::string& name, std::int32_t rank,
                                 const TGameProposal& proposal, bool& accept) {
    // Refusal is the starting answer, so each early return declines the invitation.
    accept = false;
    if (FGameManager.IsNetworkGame() || !FWindow.InviteState())
        return;
    // Accepting ends a game that runs here against the engine or a person at this machine.
    const bool endsGame =
        FGameManager.State == StatePlaying || FGameManager.State == StateReviewing;
    // A running or reviewed game changes only the wording of the question here.
    accept = Platform::AskYesNo(StatusTexts::NetworkGameTitle(),
                                InviteTexts::InvitationQuestion(name, rank, proposal, endsGame));
    // The question waited for the person: a network game may have started meanwhile.
    if (!accept || FGameManager.IsNetworkGame()) {
        accept = false;
        return;
    }
    // The person's own invitation dialog has nothing left to wait for.
    if (FInviteDialog)
        FInviteDialog->reject();
    // The web game manager starts the game once this returns.
    FWindow.ClearGameDisplay();
    // Opened before the peer's name is set, so the window already has its game manager and the
    // person's own name.
    OpenTalk();
    Talk().SetPeerName(name);
}

bool TNetCommands::LeaveNetworkGame() {
    // True means the caller may go on, so having no network game to leave counts as agreement.
    if (!FWebGameManager || !FGameManager.IsNetworkGame())
        return true;
    if (!Platform::AskYesNo(StatusTexts::NetworkGameTitle(),
                            StatusTexts::LeaveNetworkGameQuestion()))
        return false;
    FWebGameManager->LeaveGame(); // the game may have ended while the person was asked
    return true;
}

void TNetCommands::ResignBeforeClosing() {
    if (FWebGameManager && FGameManager.IsNetworkGame())
        FWebGameManager->LeaveGame();
}

void TNetCommands::ChatArrived(const std::string& text) {
    // A line that arrives before the window was ever opened is kept, as Talk() makes the window
    // without showing it.
    Talk().AddMessage(false, text);
}

void TNetCommands::TimerStep() {
    // Tested before the counter goes up, so the very first tick fills the panel, then the 6th, the
    // 11th and so on.
    if (FTickCount % PeersEvery == 0)
        FWindow.SetNetPanelText(
            TNetCommandsWindow::TNetPanel::Peers,
            PeersText(FWebGameManager ? FWebGameManager->Peers().PeerCount() : 0));
    ++FTickCount;
    // Tested after the counter went up: the first check falls on tick 120, two minutes in, and not
    // at the start.
    if (FTickCount % CheckEvery == 0 && FWebGameManager) {
        FWebGameManager->CheckTimeouts();
        FWebGameManager->Peers().Tick();
    }
}
