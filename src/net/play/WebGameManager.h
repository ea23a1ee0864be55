#pragma once

#include "DatagramLink.h"
#include "DayClock.h"
#include "RemotePlayer.h"
#include "ServiceLink.h"
#include "directoryReply.h"
#include "game/StopReason.h"
#include "net/portmap/PortMapper.h"
#include "peersManager.h"
#include "platform/Event.h"
#include "reachability.h"

#include <QTimer>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class TGoManager;

// What a web game manager is made with. The transports are the owner's choice (the
// program passes MakeConnectionService and MakeDatagramEndpoint; tests pass stand-ins);
// without them there is no network play. Every other field has the program's default.
struct TWebGameSetup {
    std::string SettingsFile;                 // the program's own when empty
    TDayClock Clock;                          // the wall clock when empty
    int FirstPort = 1976;                     // the service tries it and the 10 ports after it
    std::unique_ptr<TServiceLink> Service;    // none: no connections
    std::unique_ptr<TDatagramLink> Datagrams; // none: no peer exchange
    bool KeepAliveTimer = true;               // run KeepAlive from a timer of its own
    // Whether the router is asked to forward the service port: never (tests, unless they
    // point Gateway at a stand-in router), or off or on as the person's setting says,
    // switched later with SetPortMapping.
    enum class TPortMapping { Never, Off, On } PortMapping = TPortMapping::Never;
    TGatewayOptions Gateway;
    TPortMapTimes PortMapTimes;
    // The router is first asked this long after start, so that starting costs nothing and
    // a program that is only opened and closed again asks nothing.
    std::chrono::milliseconds PortMapDelay{5000};
};

// Whether invitations from the internet reach this program: what the directory last
// answered, and what this program knows of its router when it is not reachable. The
// windows word it.
struct TReachabilityReport {
    TReachability::TState State = TReachability::Unknown;
    std::string DirectoryReason;  // the directory's words (ReasonNoAnswer, ...), if any
    bool PortMappingOff = false;  // the person switched port forwarding off
    TPortMapProblem RouterReason; // why the router forwards nothing, if it said
};

// Why an invitation came to nothing: ours (OnInviteFailed) or a peer's that the person
// accepted too late (OnInvitationLapsed). The windows word it.
enum class TInviteOutcome {
    ClosedUnanswered, // the peer closed the connection without answering
    Crossed,          // the peer invited us at the same time, and its invitation stands
    OtherGame,        // we started another game, so ours was withdrawn
    HungUp,           // the inviter hung up before the person answered
    Overruled,        // both invited at once, and our own invitation stands
    Busy,             // another network game began while the person was asked
    Unresolved,       // the peer's name cannot be found
    Refused,          // nothing listens at that address and port
    NoAnswer,         // no answer: a wrong address or a firewall
    Unreachable,      // any other failure to connect
    Unplayable,       // the peer answered with settings that cannot be played
};

// The hub of network play: gives every open connection a remote player, routes the
// connection's messages to that player's protocol, runs the invitation handshake,
// starts the network game on the game manager, ends it when the connection is lost,
// closes silent connections, keeps quiet ones alive, and fetches the peer directory.
// Everything runs on the main thread.
//
// Destroy it after the game manager (or once no network game runs on it): the game
// manager refers to remote players that belong to this object.
class TWebGameManager {
public:
    explicit TWebGameManager(TGoManager* gameManager, TWebGameSetup setup = {});
    ~TWebGameManager();
    TWebGameManager(const TWebGameManager&) = delete;
    TWebGameManager& operator=(const TWebGameManager&) = delete;

    static constexpr int ExtraPorts = 10;
    // A connection that carried nothing either way for this long is asked a Query, so
    // that a peer who is only thinking never looks silent.
    static constexpr double KeepAliveAfter = 30.0 / 86400;

    std::uint32_t Identity = 0;
    std::string PendingInvite; // address and port of the connection opened to invite

    Platform::TEvent<TWebGameManager*, TGoPlayer*, bool /*Accepted*/, const TBoardSettings&,
                     std::int32_t /*ConnectionId*/>
        OnInviteReply;
    Platform::TEvent<TWebGameManager*, const std::string& /*Name*/, std::int32_t /*Rank*/,
                     TGoPlayer*, TBoardSettings& /*Settings*/, std::int32_t /*ConnectionId*/,
                     std::string& /*ReplyName*/, bool& /*Accept*/>
        OnInvitation;
    Platform::TEvent<TWebGameManager*, const std::string& /*Text*/> OnTalk;
    // Our invitation came to nothing without an answer from the peer: it could not be
    // delivered, the connection closed before the answer, or it was withdrawn because
    // another game starts.
    Platform::TEvent<TWebGameManager*, TInviteOutcome /*Why*/> OnInviteFailed;
    // The person accepted a peer's invitation, but by the time the answer came the game
    // could no longer start (the peer hung up, a crossing invitation stands, another
    // network game began).
    Platform::TEvent<TWebGameManager*, TInviteOutcome /*Why*/> OnInvitationLapsed;
    // The forwarding on the router or the directory's reachability answer changed.
    Platform::TEvent<TWebGameManager*> OnReachability;

    int ServicePort() const;
    TPeersManager& Peers() { return *FPeers; }
    // Invites the program at host (an address or a name) and port.
    void Connect(const std::string& host, int port);
    // The person gave up waiting for the answer to the invitation: a late answer starts no
    // game here, and the connection opened for it closes.
    void CancelInvite();
    // The connection the outstanding invitation went out on; 0 when none waits.
    std::int32_t InviteConnection() const { return FInviteConnection; }
    // Asks the router to forward the service's port (on), or removes the forwarding;
    // nothing when made with TPortMapping::Never.
    void SetPortMapping(bool on);
    bool PortMapping() const { return FPortMapper != nullptr; }
    // The forwarding as last learned; nothing mapped while switched off.
    TPortMapState PortMap() const;
    // What the directory last answered to "can you reach me?", with this program's own
    // reasons when it is not reachable.
    TReachabilityReport Reachability() const;
    // Asks the directory that answered last whether it can reach the announced port.
    void AskReachability();

    // Closes every connection whose peer has been silent for more than two minutes.
    void CheckTimeouts();
    // Asks a Query on the running game's connection when it has carried nothing for 30
    // seconds; connections without a game are left to fall silent.
    void KeepAlive();
    // The person leaves the running network game (a new game, a loaded game, another
    // invitation): the peer is told that this side resigns, and the connection closes.
    // False when no network game runs.
    bool LeaveGame();
    // An invitation of ours waits: being connected, greeted or answered.
    bool NetworkGameRuns() const;
    bool InviteWaits() const { return !PendingInvite.empty() || FInviteConnection != 0; }

    // The connection is open at the transport now (its closed event may be on its way).
    bool ConnectionOpen(std::int32_t connectionId) const;
    int ConnectionCount() const { return static_cast<int>(FConnections.size()); }
    TRemoteHumanPlayer* PlayerOf(std::int32_t connectionId) const;
    TLinkInfo InfoOf(std::int32_t connectionId) const;

    static std::string BuildUrl(const std::string& url, const std::string& tag);
    // The dotted IPv4 address of host, or host itself when it cannot be resolved.
    static std::string ResolveIPv4(const std::string& host);

private:
    struct TConnection {
        TLinkInfo Info;
        std::unique_ptr<TRemoteHumanPlayer> Player;
        std::int64_t PeerId = 0; // the peer's identity, from its messages; 0 until heard
    };

    TConnection* Find(std::int32_t id);
    const TConnection* Find(std::int32_t id) const;
    double Now() const { return DayClockNow(FClock); }

    void ConnectionChanged(const TLinkInfo& info, int state);
    void MessageArrived(const TLinkInfo& info, const std::string& bytes);
    void ConnectFailed(const std::string& host, int port, int why);
    void HttpReplied(const TLinkInfo& info, const std::string& url, const std::string& text);
    void RequestUrl(const std::string& url);
    std::unique_ptr<TPortMapper> MakePortMapper();
    void PortMapChanged(const TPortMapState& state);
    void ReachabilityReplied(const std::string& text);
    void SendMessage(TKestrunProtocol* sender, const TProtocolMessage& message,
                     std::int32_t connectionId);
    void HelloArrived(TKestrunProtocol* sender, std::int32_t connectionId);
    void InvitationArrived(TKestrunProtocol* sender, const std::string& name, std::int32_t rank,
                           TGoPlayer* player, TBoardSettings& settings, std::int32_t connectionId,
                           std::string& replyName, bool& accept);
    void InviteReplyArrived(TKestrunProtocol* sender, TGoPlayer* player, bool accepted,
                            const TBoardSettings& settings, std::int32_t connectionId);
    void PeerResigned(TKestrunProtocol* sender, TGoPlayer* player);
    bool StartNetGame(bool remoteIsWhite, TGoPlayer* player, TBoardSettings& settings);
    // The player takes part in the game of the game manager (running or just ended).
    bool InGame(const TGoPlayer* player) const;
    bool GameRuns() const;
    // Our own invitation to the peer with this identity waits for its answer.
    bool OwnInviteTo(std::int64_t peerId) const;
    // Two invitations between the same two programs crossed: the one sent by the program
    // with the smaller identity stands, on both sides alike, without a word between them.
    bool OwnInviteStands(std::int64_t peerId) const;
    std::int64_t LocalId() const {
        return static_cast<std::int64_t>(static_cast<std::int32_t>(Identity));
    }
    // Our waiting invitation is given up; the dialog learns why.
    void WithdrawInvite(TInviteOutcome why);
    void PlayerReleased(TRemoteHumanPlayer* player);
    void PeerClosing(TKestrunProtocol* sender, std::int32_t why);
    void CloseSoon(std::int32_t connectionId);
    void CloseRequested();
    void FreeRetired();

    TGoManager* FGameManager;
    std::string FSettingsFile;
    TDayClock FClock;
    std::vector<TConnection> FConnections;
    std::unique_ptr<TServiceLink> FService;
    std::unique_ptr<TPeersManager> FPeers;
    // Connections to close once the message being handled has had its answer.
    std::set<std::int32_t> FToClose;
    // Why this side closed a connection, for the person whose game it ends.
    std::map<std::int32_t, TStopCode> FCloseReasons;
    std::int32_t FInviteConnection = 0;
    bool FInviteSent = false; // the Invite went out on FInviteConnection
    // The invitation the person is being asked about, and whether a crossing invitation
    // of ours overruled it meanwhile.
    std::int32_t FAskingConnection = 0;
    bool FAskingOverruled = false;
    int FReceiving = 0;
    // Players of closed connections wait here until the event loop is back at the top.
    std::vector<std::unique_ptr<TRemoteHumanPlayer>> FRetired;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
    QTimer FKeepAliveTimer;
    bool FMayMapPorts = false;
    TGatewayOptions FGateway;
    TPortMapTimes FPortMapTimes;
    std::unique_ptr<TPortMapper> FPortMapper;
    QTimer FPortMapStart;
    std::string FLastDirectory; // the directory that answered last
    std::string FAskedAbout;    // the address and port the last question was about
    std::string FAskedUrl;
    TReachability FReachability; // its answer
};
