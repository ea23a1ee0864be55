#include "NetCommands.h"

#include "NetCommandsWindow.h"
#include "StatusTexts.h"
#include "TalkForm.h"
#include "game/GoManager.h"
#include "net/play/WebGameManager.h"
#include "newNetGameForm.h"
#include "platform/Shell.h"
#include "settings/Config.h"

namespace {

constexpr char NoTalkWindowText[] = "只有正在进行网络对局时, 才能看到对话窗体";
constexpr char NoNetworkText[] = "网络服务没有启动, 无法进行网络对局.";
constexpr char NotIPv4Text[] =
    "本机连接对局服务器所用的地址不是IPv4地址, 对局服务器无法登记本机; 其他用户仍可从对局服务器"
    "得到名单, 但看不到本机.";
constexpr char TextTooLongText[] =
    "用户名太长, 对局服务器无法登记本机. 请在选项中改用较短的用户名.";

} // namespace

TNetCommands::TNetCommands(TNetCommandsWindow& window, TGoManager& gameManager,
                           std::unique_ptr<TWebGameManager> webGameManager)
    : FWindow(window), FGameManager(gameManager), FTalk(std::make_unique<TfrmTalk>()),
      FWebGameManager(std::move(webGameManager)) {}

TNetCommands::~TNetCommands() {
    // The talk window goes first: it refers to the game manager, which may be gone.
    FTalk.reset();
    if (FWebGameManager) {
        FWebGameManager->OnInvitation = nullptr;
        FWebGameManager->OnTalk = nullptr;
        FWebGameManager->OnReachability = nullptr;
        FWebGameManager->OnInviteReply = nullptr;
        FWebGameManager->Peers().OnAnnounceRefused = nullptr;
    }
    FWebGameManager.reset();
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
    if (!FWebGameManager)
        return;
    FWindow.SetNetPanelText(TNetCommandsWindow::TNetPanel::Port,
                            PortText(FWebGameManager->ServicePort()));
    if (FTickCount > 0) // the count shows from the first tick on
        FWindow.SetNetPanelText(TNetCommandsWindow::TNetPanel::Peers,
                                PeersText(FWebGameManager->Peers().PeerCount()));
}

void TNetCommands::Start() {
    if (!FWebGameManager)
        return;
    FWebGameManager->OnInvitation = [this](TWebGameManager*, const std::string& name,
                                           std::int32_t rank, TGoPlayer*, TBoardSettings&,
                                           std::int32_t, std::string&,
                                           bool& accept) { AskInvitation(name, rank, accept); };
    FWebGameManager->OnTalk = [this](TWebGameManager*, const std::string& text) {
        ChatArrived(text);
    };
    FWebGameManager->OnReachability = [this](TWebGameManager*) { ReachabilityChanged(); };
    // Said once per reason in a run: the program is not listed, and why.
    FWebGameManager->Peers().OnAnnounceRefused = [](TPeersManager*, TAnnounceProblem problem) {
        Platform::ShowMessage(Platform::TMessageKind::Information, "Kestrun",
                              problem == TAnnounceProblem::TextTooLong ? TextTooLongText
                                                                       : NotIPv4Text);
    };
    FWindow.SetNetPanelText(TNetCommandsWindow::TNetPanel::Port,
                            PortText(FWebGameManager->ServicePort()));
}

void TNetCommands::PortMappingChanged() {
    if (FWebGameManager)
        FWebGameManager->SetPortMapping(TConfig().GetPortMapping());
}

void TNetCommands::ReachabilityChanged() {
    if (!FWebGameManager)
        return;
    const TReachability reach = FWebGameManager->Reachability();
    const QString text = QString::fromStdString(
        StatusTexts::ReachabilityText(static_cast<int>(reach.State), reach.Reason));
    if (text.isEmpty())
        return;
    FWindow.ShowReachability(text);
}

void TNetCommands::UserChanged() {
    if (!FWebGameManager)
        return;
    FWebGameManager->Peers().LoadUser();
    FTalk->SetOwnName(FWebGameManager->Peers().UserName);
}

void TNetCommands::mnuGameNewNetworkGameClick() {
    if (!FWebGameManager) {
        Platform::ShowMessage(Platform::TMessageKind::Warning, "Kestrun", NoNetworkText);
        return;
    }
    TfrmNewNetGame dialog(FWindow.DialogLanguages(), FWindow.DialogParent());
    dialog.SetWebGameManager(FWebGameManager.get());
    dialog.SetTalkWindow(FTalk.get());
    if (dialog.exec() == QDialog::Accepted)
        NetworkGameStarted();
}

void TNetCommands::NetworkGameStarted() {
    FWindow.ClearGameDisplay();
    OpenTalk();
    FWindow.VisitStartPage(FWindow.RunCount());
}

void TNetCommands::OpenTalk() {
    FTalk->show();
    FTalk->SetGameManager(&FGameManager);
    if (FWebGameManager)
        FTalk->SetOwnName(FWebGameManager->Peers().UserName);
}

void TNetCommands::mnuViewDialogClick() {
    if (!FGameManager.IsNetworkGame()) {
        Platform::ShowMessage(Platform::TMessageKind::Information, "Kestrun", NoTalkWindowText);
        return;
    }
    FTalk->show();
    FTalk->raise();
    FTalk->activateWindow();
}

void TNetCommands::AskInvitation(const std::string& name, std::int32_t rank, bool& accept) {
    accept = false;
    if (FGameManager.IsNetworkGame() || !FWindow.InviteState())
        return;
    accept = Platform::AskYesNo("网络对局", InvitationQuestion(name, rank));
    if (!accept)
        return;
    // The web game manager starts the game once this returns.
    FWindow.ClearGameDisplay();
    OpenTalk();
    FTalk->SetPeerName(name);
}

void TNetCommands::ChatArrived(const std::string& text) {
    FTalk->AddMessage(false, text);
}

void TNetCommands::TimerStep() {
    if (FTickCount % PeersEvery == 0)
        FWindow.SetNetPanelText(
            TNetCommandsWindow::TNetPanel::Peers,
            PeersText(FWebGameManager ? FWebGameManager->Peers().PeerCount() : 0));
    ++FTickCount;
    if (FTickCount % CheckEvery == 0 && FWebGameManager) {
        FWebGameManager->CheckTimeouts();
        FWebGameManager->Peers().Tick();
    }
}
