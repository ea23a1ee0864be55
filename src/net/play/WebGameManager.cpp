#include "WebGameManager.h"

#include "Trace.h"
#include "directoryRequest.h"
#include "game/GoManager.h"
#include "platform/MainThread.h"
#include "platform/NetAddress.h"

#include <cmath>
#include <optional>
#include <random>

namespace {

// Settings of a game the referee can play and the board can show. A board size of 7 or
// less asks for the defaults of a network game.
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
    if (FService) {
        FService->OnConnection = [this](TServiceLink*, const TLinkInfo& info, int state) {
            ConnectionChanged(info, state);
        };
        FService->OnPackage = [this](TServiceLink*, const TLinkInfo& info,
                                     const std::string& bytes) { MessageArrived(info, bytes); };
        FService->OnConnectFailed = [this](TServiceLink*, const std::string& host, int port,
                                           int why) { ConnectFailed(host, port, why); };
        FService->OnHttpResult = [this](TServiceLink*, const TLinkInfo& info,
                                        const std::string& url,
                                        const std::string& text) { HttpReplied(info, url, text); };
        FService->OpenServer(setup.FirstPort, ExtraPorts);
    }
    FPeers = std::make_unique<TPeersManager>(ServicePort(), ExtraPorts, FSettingsFile,
                                             std::move(setup.Datagrams), FClock);
    FPeers->OnRequestUrl = [this](TPeersManager*, const std::string& url) { RequestUrl(url); };
    FPeers->SetOwnPort(ServicePort());
    // One directory request at start, so that peers are listed (and this program is
    // announced where it can be reached) at once rather than at the first periodic step.
    FPeers->RequestDirectory();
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

bool TWebGameManager::ConnectionOpen(std::int32_t connectionId) const {
    return Find(connectionId) && (!FService || FService->IsOpen(connectionId));
}

TLinkInfo TWebGameManager::InfoOf(std::int32_t connectionId) const {
    const TConnection* connection = Find(connectionId);
    return connection ? connection->Info : TLinkInfo{};
}

std::string TWebGameManager::BuildUrl(const std::string& url, const std::string& tag) {
    return TaggedRequestUrl(url, tag);
}

std::string TWebGameManager::ResolveIPv4(const std::string& host) {
    const auto address = Platform::ResolveIPv4(host);
    return address ? address->ToString() : host;
}

void TWebGameManager::Connect(const std::string& host, int port) {
    Connect(host, port, TGameProposal{});
}

void TWebGameManager::Connect(const std::string& host, int port, const TGameProposal& proposal) {
    FProposal = proposal;
    // The service reports the peer by its address, so a name must become one first or
    // the invitation would never find its connection.
    const std::string address = ResolveIPv4(host);
    PendingInvite = Platform::EndpointKey(address, port);
    FInviteConnection = 0;
    if (FService)
        FService->Connect(address, port);
}

void TWebGameManager::ConnectFailed(const std::string& host, int port, int why) {
    // Only the connection of the invitation still waiting concerns the person.
    if (PendingInvite.empty() || Platform::EndpointKey(host, port) != PendingInvite)
        return;
    PendingInvite.clear();
    OnInviteFailed(this, why == TServiceLink::ConnectUnresolved ? TInviteOutcome::Unresolved
                         : why == TServiceLink::ConnectRefused  ? TInviteOutcome::Refused
                         : why == TServiceLink::ConnectNoAnswer ? TInviteOutcome::NoAnswer
                                                                : TInviteOutcome::Unreachable);
}

void TWebGameManager::CancelInvite() {
    PendingInvite.clear();
    const std::int32_t id = FInviteConnection;
    FInviteConnection = 0;
    FInviteSent = false;
    if (id != 0 && Find(id))
        CloseSoon(id);
}

void TWebGameManager::CheckTimeouts() {
    std::vector<std::int32_t> silent;
    for (const TConnection& connection : FConnections)
        if (connection.Player->IsSilent())
            silent.push_back(connection.Info.ID);
    for (std::int32_t id : silent) {
        FCloseReasons[id] = TStopCode::PeerSilent;
        if (FService)
            FService->DisconnectById(id);
    }
}

void TWebGameManager::KeepAlive() {
    // Only the running game's connection is kept: one without a game, or whose game is
    // over, falls silent and closes.
    if (!GameRuns())
        return;
    std::vector<TRemoteHumanPlayer*> quiet;
    for (const TConnection& connection : FConnections)
        if (InGame(connection.Player.get()) && connection.Player->IsQuietFor(KeepAliveAfter))
            quiet.push_back(connection.Player.get());
    for (TRemoteHumanPlayer* player : quiet)
        player->Protocol->SendQuery(1);
}

bool TWebGameManager::NetworkGameRuns() const {
    return FGameManager && FGameManager->IsNetworkGame();
}

bool TWebGameManager::GameRuns() const {
    return FGameManager &&
           (FGameManager->State == StatePlaying || FGameManager->State == StateReviewing);
}

bool TWebGameManager::InGame(const TGoPlayer* player) const {
    return FGameManager && player &&
           (player == FGameManager->Black || player == FGameManager->White);
}

bool TWebGameManager::OwnInviteTo(std::int64_t peerId) const {
    const TConnection* own = FInviteConnection ? Find(FInviteConnection) : nullptr;
    return own && peerId != 0 && own->PeerId == peerId;
}

bool TWebGameManager::OwnInviteStands(std::int64_t peerId) const {
    return LocalId() < peerId;
}

void TWebGameManager::WithdrawInvite(TInviteOutcome why) {
    if (!InviteWaits())
        return;
    CancelInvite();
    OnInviteFailed(this, why);
}

bool TWebGameManager::LeaveGame() {
    if (!FGameManager || !FGameManager->IsNetworkGame())
        return false;
    TGoPlayer* remote =
        FGameManager->Black->Kind == KindRemoteHuman ? FGameManager->Black : FGameManager->White;
    std::int32_t id = 0;
    for (const TConnection& connection : FConnections)
        if (connection.Player.get() == remote)
            id = connection.Info.ID;
    FGameManager->Resign(); // the peer hears of it before the connection closes
    if (id != 0 && Find(id))
        CloseSoon(id);
    return true;
}

void TWebGameManager::PlayerReleased(TRemoteHumanPlayer* player) {
    // The same player may be taken into the next game at once (a new invitation on the
    // same connection): look again once the game manager is done.
    for (const TConnection& connection : FConnections) {
        if (connection.Player.get() != player)
            continue;
        const std::int32_t id = connection.Info.ID;
        Platform::TMainThread::Later(FAlive, [this, id] {
            const TConnection* still = Find(id);
            if (still && !InGame(still->Player.get()) && id != FInviteConnection &&
                id != FAskingConnection)
                CloseSoon(id);
        });
        return;
    }
}

void TWebGameManager::PeerClosing(TKestrunProtocol* sender, std::int32_t why) {
    if (why == CloseIllegalMove)
        FCloseReasons[sender->ConnectionId] = TStopCode::PeerRefusedOurMove;
}

void TWebGameManager::ConnectionChanged(const TLinkInfo& info, int state) {
    if (state == TServiceLink::ConnectionOpened) {
        auto player = std::make_unique<TRemoteHumanPlayer>(
            static_cast<std::int64_t>(static_cast<std::int32_t>(Identity)), FClock);
        TKestrunProtocol& protocol = *player->Protocol;
        protocol.OnHello = [this](TKestrunProtocol* s, std::int32_t id) { HelloArrived(s, id); };
        protocol.OnSend = [this](TKestrunProtocol* s, const TProtocolMessage& m, std::int32_t id) {
            SendMessage(s, m, id);
        };
        protocol.OnInvite = [this](TKestrunProtocol* s, const std::string& name, std::int32_t rank,
                                   const TGameProposal& proposal, TGoPlayer* p,
                                   TBoardSettings& settings, std::int32_t id,
                                   std::string& replyName, bool& accept) {
            InvitationArrived(s, name, rank, proposal, p, settings, id, replyName, accept);
        };
        protocol.OnInviteReply = [this](TKestrunProtocol* s, TGoPlayer* p, bool accepted,
                                        const TBoardSettings& settings, std::int32_t id) {
            InviteReplyArrived(s, p, accepted, settings, id);
        };
        protocol.OnResign = [this](TKestrunProtocol* s, TGoPlayer* p) { PeerResigned(s, p); };
        TRemoteHumanPlayer* opened = player.get();
        // Chat counts only from the game's own connection: anyone may connect to the
        // port, and must not speak for the partner.
        protocol.OnTalk = [this, opened](TKestrunProtocol*, const std::string& text) {
            if (InGame(opened))
                OnTalk(this, text);
        };
        protocol.OnClose = [this](TKestrunProtocol* s, std::int32_t why) { PeerClosing(s, why); };
        opened->OnReleased = [this](TRemoteHumanPlayer* p) { PlayerReleased(p); };
        protocol.ConnectionId = info.ID;
        FConnections.push_back({info, std::move(player), 0});
        if (info.Origin == TLinkInfo::OriginConnected) {
            // This program opens connections only to invite.
            if (!PendingInvite.empty() &&
                Platform::EndpointKey(info.PeerIP, info.PeerPort) == PendingInvite) {
                PendingInvite.clear();
                FInviteConnection = info.ID;
                FInviteSent = false;
            } else {
                CloseSoon(info.ID); // the invitation was withdrawn while connecting
            }
            opened->Protocol->SendHello(1);
        }
        Trace("connectedm ID= " + std::to_string(info.ID));
        return;
    }
    if (state != TServiceLink::ConnectionClosed)
        return;
    for (auto it = FConnections.begin(); it != FConnections.end(); ++it) {
        if (it->Info.ID != info.ID)
            continue;
        std::unique_ptr<TRemoteHumanPlayer> player = std::move(it->Player);
        FConnections.erase(it);
        const auto reason = FCloseReasons.find(info.ID);
        const TStopReason why{reason != FCloseReasons.end() ? reason->second
                                                            : TStopCode::PeerClosed};
        if (FGameManager)
            FGameManager->PlayerGone(player.get(), why);
        // The player may be further up this very call chain: free it later.
        player->Protocol->OnSend = nullptr;
        FRetired.push_back(std::move(player));
        Platform::TMainThread::Later(FAlive, [this] { FreeRetired(); });
        break;
    }
    if (info.ID == FInviteConnection) {
        // Closed before the answer came: the person must not wait for one.
        FInviteConnection = 0;
        FInviteSent = false;
        OnInviteFailed(this, TInviteOutcome::ClosedUnanswered);
    }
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
    if (connection->PeerId == 0 && message.SenderId != LocalId())
        connection->PeerId = message.SenderId;
    player->LastSequence = message.Sequence;
    player->Protocol->ConnectionId = info.ID;
    ++FReceiving;
    const bool ok = player->Protocol->Receive(message, player);
    --FReceiving;
    if (!ok) {
        FCloseReasons.emplace(info.ID, TStopCode::PeerBadMessage);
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
    if (!connection || connectionId != FInviteConnection || FInviteSent)
        return;
    // The peer's own invitation to us is being asked about here: only one of the two
    // may stand.
    const TConnection* asking = FAskingConnection ? Find(FAskingConnection) : nullptr;
    if (asking && asking->PeerId == connection->PeerId && connection->PeerId != 0) {
        if (!OwnInviteStands(connection->PeerId)) {
            WithdrawInvite(TInviteOutcome::Crossed);
            return;
        }
        FAskingOverruled = true;
    }
    FInviteSent = true;
    sender->SendInvite(FPeers->UserName, FPeers->UserRank, FProposal);
}

void TWebGameManager::InvitationArrived(TKestrunProtocol*, const std::string& name,
                                        std::int32_t rank, const TGameProposal& proposal,
                                        TGoPlayer* player, TBoardSettings& settings,
                                        std::int32_t connectionId, std::string& replyName,
                                        bool& accept) {
    if (!player || player->Kind != KindRemoteHuman)
        return;
    accept = false;
    const TConnection* here = Find(connectionId);
    const std::int64_t peerId = here ? here->PeerId : 0;
    bool ask = true;
    if (OwnInviteTo(peerId)) {
        // Both invited each other at once: both sides keep the same one invitation.
        if (OwnInviteStands(peerId)) {
            ask = false; // theirs is declined; ours is answered there
        } else {
            WithdrawInvite(TInviteOutcome::Crossed);
        }
    }
    if (ask && OnInvitation) {
        FAskingConnection = connectionId;
        FAskingOverruled = false;
        OnInvitation(this, name, rank, proposal, player, settings, connectionId, replyName, accept);
        FAskingConnection = 0;
        // The question waited for the person while the world went on: a peer that hung
        // up, a crossing invitation of ours that stands, or a network game that started
        // meanwhile leaves nothing to accept.
        if (accept) {
            std::optional<TInviteOutcome> lapsed;
            if (PlayerOf(connectionId) != player || !ConnectionOpen(connectionId))
                lapsed = TInviteOutcome::HungUp;
            else if (FAskingOverruled)
                lapsed = TInviteOutcome::Overruled;
            else if (FGameManager && FGameManager->IsNetworkGame())
                lapsed = TInviteOutcome::Busy;
            if (lapsed) {
                accept = false;
                OnInvitationLapsed(this, *lapsed);
            }
        }
        FAskingOverruled = false;
    }
    if (accept) {
        // One game at a time: our own invitation elsewhere is given up.
        WithdrawInvite(TInviteOutcome::OtherGame);
        // The inviter's proposal, or else the defaults of a network game.
        settings = proposal.Empty() ? TBoardSettings{0, 0, 0, 0, {}, {}} : proposal.Settings;
        std::random_device device;
        bool remoteIsWhite = std::uniform_int_distribution<int>(0, 999)(device) < 500;
        if (proposal.Colour != TColourWish::Random && !proposal.Empty())
            remoteIsWhite = proposal.Colour == TColourWish::InviterWhite;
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
    if (connectionId == 0 || connectionId != FInviteConnection || !FInviteSent) {
        FCloseReasons.emplace(connectionId, TStopCode::PeerBadMessage);
        CloseSoon(connectionId);
        return;
    }
    FInviteConnection = 0;
    FInviteSent = false;
    if (accepted && !PlayableBoardSettings(settings)) {
        // The peer chose a game the referee cannot play: no game, and the person hears why.
        CloseSoon(connectionId);
        OnInviteFailed(this, TInviteOutcome::Unplayable);
        return;
    }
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
        game.Time = settings.Time;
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
    FPeers->DirectoryAnswered(url, info.LocalIP, info.PeerIP);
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
    const std::string about = Platform::EndpointKey(FPeers->AnnouncedAddress(), port);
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

TReachabilityReport TWebGameManager::Reachability() const {
    TReachabilityReport report;
    report.State = FReachability.State;
    if (report.State != TReachability::NotReachable)
        return report;
    // The directory knows what it saw; the program knows what the router said.
    report.DirectoryReason = FReachability.Reason;
    if (FMayMapPorts && !PortMapping())
        report.PortMappingOff = true;
    else if (!PortMap().Mapped)
        report.RouterReason = PortMap().Problem;
    return report;
}

void TWebGameManager::RequestUrl(const std::string& url) {
    if (FService)
        FService->HttpGet(BuildUrl(url, DirectoryRequestTag));
}
