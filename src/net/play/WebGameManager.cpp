#include "WebGameManager.h"

#include "Trace.h"
#include "game/GoManager.h"
#include "platform/MainThread.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <random>

namespace {

// Why a network game ended when its connection closed; one line for a person.
constexpr char PeerClosedReason[] = "对方关闭了连接, 或者网络已经断开.";
constexpr char SilentReason[] = "对方两分钟没有任何消息, 连接已关闭.";
constexpr char BadMessageReason[] = "对方发来了无法识别的消息, 连接已关闭.";

std::uint32_t RandomIdentity() {
    std::random_device device;
    std::uniform_int_distribution<int> byte(0, 255);
    std::uint32_t identity = 0;
    for (int i = 0; i < 4; ++i)
        identity = (identity << 8) | static_cast<std::uint32_t>(byte(device));
    return identity;
}

} // namespace

TWebGameManager::TWebGameManager(TGoManager* gameManager, TWebGameSetup setup)
    : FGameManager(gameManager), FSettingsFile(setup.SettingsFile), FClock(setup.Clock),
      FService(std::move(setup.Service)) {
    if (!FService)
        FService = MakeConnectionService();
    if (FService) {
        FService->OnConnection = [this](TServiceLink*, const TLinkInfo& info, int state) {
            ConnectionChanged(info, state);
        };
        FService->OnPackage = [this](TServiceLink*, const TLinkInfo& info,
                                     const std::string& bytes) { MessageArrived(info, bytes); };
        FService->OnHttpResult = [this](TServiceLink*, const TLinkInfo& info,
                                        const std::string& url,
                                        const std::string& text) { HttpReplied(info, url, text); };
        FService->OpenServer(setup.FirstPort, ExtraPorts);
    }
    FPeers = std::make_unique<TPeersManager>(ServicePort(), ExtraPorts, FSettingsFile,
                                             std::move(setup.Datagrams), FClock);
    FPeers->OnRequestUrl = [this](TPeersManager*, const std::string& url) { RequestUrl(url); };
    FPeers->SetOwnPort(ServicePort());
    Identity = RandomIdentity();
    FGateway = setup.Gateway;
    FPortMapTimes = setup.PortMapTimes;
    FMayMapPorts = setup.PortMapping != TWebGameSetup::TPortMapping::Never;
    FPortMapStart.setSingleShot(true);
    QObject::connect(&FPortMapStart, &QTimer::timeout, [this] {
        if (FPortMapper)
            FPortMapper->Start();
    });
    if (setup.PortMapping == TWebGameSetup::TPortMapping::On && ServicePort() > 0) {
        FPortMapper = MakePortMapper();
        if (setup.PortMapDelay.count() > 0)
            FPortMapStart.start(setup.PortMapDelay);
        else
            FPortMapper->Start();
    }
    if (setup.KeepAliveTimer) {
        FKeepAliveTimer.setInterval(10000);
        QObject::connect(&FKeepAliveTimer, &QTimer::timeout, [this] { KeepAlive(); });
        FKeepAliveTimer.start();
    }
}

TWebGameManager::~TWebGameManager() {
    *FAlive = false;
    FKeepAliveTimer.stop();
    // The forwarding goes first, while the router is still remembered.
    FPortMapStart.stop();
    FPortMapper.reset();
    if (FService) {
        FService->Stop();
        FService.reset();
    }
    FPeers.reset();
    FConnections.clear();
    FRetired.clear();
}

int TWebGameManager::ServicePort() const {
    return FService ? FService->ServerPort() : 0;
}

TWebGameManager::TConnection* TWebGameManager::Find(std::int32_t id) {
    for (TConnection& connection : FConnections)
        if (connection.Info.ID == id)
            return &connection;
    return nullptr;
}

const TWebGameManager::TConnection* TWebGameManager::Find(std::int32_t id) const {
    return const_cast<TWebGameManager*>(this)->Find(id);
}

TRemoteHumanPlayer* TWebGameManager::PlayerOf(std::int32_t connectionId) const {
    const TConnection* connection = Find(connectionId);
    return connection ? connection->Player.get() : nullptr;
}

TLinkInfo TWebGameManager::InfoOf(std::int32_t connectionId) const {
    const TConnection* connection = Find(connectionId);
    return connection ? connection->Info : TLinkInfo{};
}

std::string TWebGameManager::BuildUrl(const std::string& url, const std::string& tag) {
    return url + (url.find('?') != std::string::npos ? "&" : "?") + RequestTagName + "=" + tag;
}

std::string TWebGameManager::ResolveIPv4(const std::string& host) {
    in_addr plain{};
    if (inet_pton(AF_INET, host.c_str(), &plain) == 1)
        return host;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return host;
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    const bool ok = inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr;
    freeaddrinfo(found);
    return ok ? std::string(text) : host;
}

void TWebGameManager::Connect(const std::string& host, int port) {
    // The service reports the peer by its address, so a name must become one first or
    // the invitation would never find its connection.
    const std::string address = ResolveIPv4(host);
    PendingInvite = address + ":" + std::to_string(port);
    FInviteConnection = 0;
    if (FService)
        FService->Connect(address, port);
}

void TWebGameManager::CancelInvite() {
    PendingInvite.clear();
    const std::int32_t id = FInviteConnection;
    FInviteConnection = 0;
    if (id != 0 && Find(id))
        CloseSoon(id);
}

void TWebGameManager::CheckTimeouts() {
    std::vector<std::int32_t> silent;
    for (const TConnection& connection : FConnections)
        if (connection.Player->IsSilent())
            silent.push_back(connection.Info.ID);
    for (std::int32_t id : silent) {
        FCloseReasons[id] = SilentReason;
        if (FService)
            FService->DisconnectById(id);
    }
}

void TWebGameManager::KeepAlive() {
    std::vector<TRemoteHumanPlayer*> quiet;
    for (const TConnection& connection : FConnections)
        if (connection.Player->IsQuietFor(KeepAliveAfter))
            quiet.push_back(connection.Player.get());
    for (TRemoteHumanPlayer* player : quiet)
        player->Protocol->SendQuery(1);
}

void TWebGameManager::ConnectionChanged(const TLinkInfo& info, int state) {
    if (state == 0) {
        auto player = std::make_unique<TRemoteHumanPlayer>(
            static_cast<std::int64_t>(static_cast<std::int32_t>(Identity)), FClock);
        TKestrunProtocol& protocol = *player->Protocol;
        protocol.OnHello = [this](TKestrunProtocol* s, std::int32_t id) { HelloArrived(s, id); };
        protocol.OnSend = [this](TKestrunProtocol* s, const TProtocolMessage& m, std::int32_t id) {
            SendMessage(s, m, id);
        };
        protocol.OnInvite = [this](TKestrunProtocol* s, const std::string& name, std::int32_t rank,
                                   TGoPlayer* p, TBoardSettings& settings, std::int32_t id,
                                   std::string& replyName, bool& accept) {
            InvitationArrived(s, name, rank, p, settings, id, replyName, accept);
        };
        protocol.OnInviteReply = [this](TKestrunProtocol* s, TGoPlayer* p, bool accepted,
                                        const TBoardSettings& settings, std::int32_t id) {
            InviteReplyArrived(s, p, accepted, settings, id);
        };
        protocol.OnResign = [this](TKestrunProtocol* s, TGoPlayer* p) { PeerResigned(s, p); };
        protocol.OnTalk = [this](TKestrunProtocol*, const std::string& text) {
            OnTalk(this, text);
        };
        protocol.ConnectionId = info.ID;
        TRemoteHumanPlayer* opened = player.get();
        FConnections.push_back({info, std::move(player)});
        if (info.Origin == 1)
            opened->Protocol->SendHello(1);
        Trace("connectedm ID= " + std::to_string(info.ID));
        return;
    }
    if (state != 1)
        return;
    for (auto it = FConnections.begin(); it != FConnections.end(); ++it) {
        if (it->Info.ID != info.ID)
            continue;
        std::unique_ptr<TRemoteHumanPlayer> player = std::move(it->Player);
        FConnections.erase(it);
        const auto reason = FCloseReasons.find(info.ID);
        const std::string why = reason != FCloseReasons.end() ? reason->second : PeerClosedReason;
        if (FGameManager)
            FGameManager->PlayerGone(player.get(), why);
        // The player may be further up this very call chain: free it later.
        player->Protocol->OnSend = nullptr;
        FRetired.push_back(std::move(player));
        Platform::TMainThread::Later(FAlive, [this] { FreeRetired(); });
        break;
    }
    if (info.ID == FInviteConnection)
        FInviteConnection = 0;
    FCloseReasons.erase(info.ID);
    FToClose.erase(info.ID);
    Trace("Disconnected ID= " + std::to_string(info.ID));
}

void TWebGameManager::FreeRetired() {
    // A message is still being handled further down the stack (the person is being asked
    // about an invitation): its player may be one of these. It is freed once that is done.
    if (FReceiving > 0)
        return;
    FRetired.clear();
}

void TWebGameManager::MessageArrived(const TLinkInfo& info, const std::string& bytes) {
    TProtocolMessage message;
    if (!DecodeMessage(bytes, message))
        return; // shorter than a message
    TConnection* connection = Find(info.ID);
    if (!connection)
        return;
    TRemoteHumanPlayer* player = connection->Player.get();
    player->LastSequence = message.Sequence;
    player->Protocol->ConnectionId = info.ID;
    ++FReceiving;
    const bool ok = player->Protocol->Receive(message, player);
    --FReceiving;
    if (!ok) {
        FCloseReasons.emplace(info.ID, BadMessageReason);
        FToClose.insert(info.ID);
    }
    if (FReceiving == 0 && !FRetired.empty())
        Platform::TMainThread::Later(FAlive, [this] { FreeRetired(); });
    CloseRequested();
}

void TWebGameManager::CloseSoon(std::int32_t connectionId) {
    FToClose.insert(connectionId);
    if (FReceiving == 0)
        CloseRequested();
}

void TWebGameManager::CloseRequested() {
    if (FReceiving > 0)
        return;
    const std::set<std::int32_t> closing = std::move(FToClose);
    FToClose.clear();
    for (std::int32_t id : closing)
        if (FService)
            FService->DisconnectById(id);
}

void TWebGameManager::SendMessage(TKestrunProtocol*, const TProtocolMessage& message,
                                  std::int32_t connectionId) {
    TConnection* connection = Find(connectionId);
    if (!connection || connectionId == 0 || !FService)
        return;
    TRemoteHumanPlayer* player = connection->Player.get();
    TProtocolMessage numbered = message;
    numbered.Sequence = player->NextSequence++;
    player->LastSent = Now();
    FService->Send(connection->Info, EncodeMessage(numbered));
}

void TWebGameManager::HelloArrived(TKestrunProtocol* sender, std::int32_t connectionId) {
    const TConnection* connection = Find(connectionId);
    if (!connection || PendingInvite.empty())
        return;
    if (connection->Info.PeerIP + ":" + std::to_string(connection->Info.PeerPort) != PendingInvite)
        return;
    PendingInvite.clear();
    FInviteConnection = connectionId;
    sender->SendInvite(FPeers->UserName, FPeers->UserRank);
}

void TWebGameManager::InvitationArrived(TKestrunProtocol*, const std::string& name,
                                        std::int32_t rank, TGoPlayer* player,
                                        TBoardSettings& settings, std::int32_t connectionId,
                                        std::string& replyName, bool& accept) {
    if (!player || player->Kind != KindRemoteHuman)
        return;
    accept = false;
    if (OnInvitation)
        OnInvitation(this, name, rank, player, settings, connectionId, replyName, accept);
    // The person may have been asked for a while: a peer that hung up meanwhile gets no
    // game.
    if (accept && PlayerOf(connectionId) != player)
        accept = false;
    if (accept) {
        settings.BoardSize = 0; // the defaults of a network game apply
        std::random_device device;
        const bool remoteIsWhite = std::uniform_int_distribution<int>(0, 999)(device) < 500;
        accept = StartNetGame(remoteIsWhite, player, settings);
        replyName = FPeers->UserName;
    }
    if (!accept) {
        Trace("不接受对局请求, 关闭连接ID= " + std::to_string(connectionId));
        // The protocol answers after this returns; the connection closes after that.
        CloseSoon(connectionId);
    }
}

void TWebGameManager::InviteReplyArrived(TKestrunProtocol*, TGoPlayer* player, bool accepted,
                                         const TBoardSettings& settings,
                                         std::int32_t connectionId) {
    // Only the answer to the invitation still waiting on this connection counts: a reply
    // nobody asked for, or one that comes after the person gave up, starts no game and
    // reaches no window.
    if (connectionId == 0 || connectionId != FInviteConnection) {
        FCloseReasons.emplace(connectionId, BadMessageReason);
        CloseSoon(connectionId);
        return;
    }
    FInviteConnection = 0;
    TBoardSettings copy = settings;
    bool started = false;
    if (accepted && player && player->Kind == KindRemoteHuman)
        started = StartNetGame(player->Colour == 1, player, copy);
    if (!started)
        accepted = false;
    if (!accepted)
        CloseSoon(connectionId);
    OnInviteReply(this, player, accepted, copy, connectionId);
}

void TWebGameManager::PeerResigned(TKestrunProtocol*, TGoPlayer* player) {
    // The peer resigned: its own side, whoever is to move.
    if (FGameManager)
        FGameManager->PlayerResigned(player);
}

bool TWebGameManager::StartNetGame(bool remoteIsWhite, TGoPlayer* player,
                                   TBoardSettings& settings) {
    player->Colour = remoteIsWhite ? 1 : 0;
    TGameSettings game;
    if (settings.BoardSize <= 7) {
        game.BoardSize = 19;
        game.Handicap = 0;
        game.Komi = 3.5;
        game.Rule = 1;
    } else {
        game.BoardSize = settings.BoardSize;
        game.Handicap = settings.Handicap;
        game.Komi = settings.Komi;
        game.Rule = settings.Rule;
    }
    const TPlayerSettings local{KindLocalHuman, 0, 0, nullptr};
    const TPlayerSettings remote{KindRemoteHuman, 0, 0, player};
    game.Black = remoteIsWhite ? local : remote;
    game.White = remoteIsWhite ? remote : local;
    settings = game.Board();
    return FGameManager && FGameManager->NewGame(game);
}

void TWebGameManager::HttpReplied(const TLinkInfo& info, const std::string& url,
                                  const std::string& text) {
    if (url.find(ReachabilityRequestTag) != std::string::npos) {
        // Only the answer to the latest question: an earlier one was about another port.
        if (url == FAskedUrl)
            ReachabilityReplied(text);
        return;
    }
    if (url.find(DirectoryRequestTag) == std::string::npos)
        return;
    FLastDirectory = url;
    FPeers->ParseDirectoryReply(text);
    FPeers->SetOwnAddress(info.LocalIP);
    // After the answer to an announcement: can the directory reach what we announced?
    AskReachability();
}

void TWebGameManager::SetPortMapping(bool on) {
    if (!FMayMapPorts || on == PortMapping())
        return;
    if (!on) {
        FPortMapStart.stop();
        FPortMapper.reset();
        PortMapChanged({});
        return;
    }
    const int tcpPort = ServicePort();
    if (tcpPort <= 0)
        return;
    FPortMapper = MakePortMapper();
    FPortMapper->Start();
}

std::unique_ptr<TPortMapper> TWebGameManager::MakePortMapper() {
    auto mapper = std::make_unique<TPortMapper>(FGateway, ServicePort(), FPeers->DatagramPort(),
                                                FPortMapTimes);
    mapper->OnChange = [this](const TPortMapState& state) { PortMapChanged(state); };
    return mapper;
}

TPortMapState TWebGameManager::PortMap() const {
    return FPortMapper ? FPortMapper->State() : TPortMapState{};
}

void TWebGameManager::PortMapChanged(const TPortMapState& state) {
    // Announcing the forwarded address asks a directory at once; its answer brings the
    // reachability question.
    FPeers->SetForwardedAddress(state.Mapped ? state.ExternalAddress : std::string{},
                                state.ExternalPort);
    OnReachability(this);
    AskReachability();
}

void TWebGameManager::AskReachability() {
    if (!FService || FLastDirectory.empty())
        return;
    const int port = FPeers->AnnouncedPort();
    const std::string about = FPeers->AnnouncedAddress() + ":" + std::to_string(port);
    if (about == FAskedAbout)
        return;
    const std::string url = ReachabilityUrl(FLastDirectory, port);
    if (url.empty())
        return;
    FAskedAbout = about;
    FAskedUrl = BuildUrl(url, ReachabilityRequestTag);
    FService->HttpGet(FAskedUrl);
}

void TWebGameManager::ReachabilityReplied(const std::string& text) {
    const TReachability answer = ParseReachability(text);
    if (answer.State == TReachability::Unknown || answer == FReachability)
        return;
    FReachability = answer;
    OnReachability(this);
}

TReachability TWebGameManager::Reachability() const {
    TReachability shown = FReachability;
    if (shown.State != TReachability::NotReachable)
        return shown;
    // The directory knows what it saw; the program knows what the router said.
    std::string own;
    if (FMayMapPorts && !PortMapping())
        own = "port forwarding is switched off";
    else if (!PortMap().Mapped && !PortMap().Problem.empty())
        own = PortMap().Problem;
    if (!own.empty())
        shown.Reason += (shown.Reason.empty() ? "" : "; ") + own;
    return shown;
}

void TWebGameManager::RequestUrl(const std::string& url) {
    if (FService)
        FService->HttpGet(BuildUrl(url, DirectoryRequestTag));
}
