#pragma once

#include "DatagramLink.h"
#include "DayClock.h"
#include "peerInfo.h"
#include "platform/Event.h"
#include "util/MyDES.h"
#include "util/uHexEncode.h"

#include <deque>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

// The datagram messages between peers: the first character is the kind, the rest the
// body. Replies go to the sender's address and port.
//
//   | kind | body      | on receipt                                                    |
//   |------|-----------|---------------------------------------------------------------|
//   | "Q"  | none      | "R" + own peer text when the own address is public or the     |
//   |      |           | sender is on the same machine or private network (and a       |
//   |      |           | directory would take the text); then "R"                      |
//   |      |           | + peer text for up to 11 peers seen in the last 20 minutes,   |
//   |      |           | from the last active peer backwards; a sender beside us that  |
//   |      |           | is not on the list is asked a "Q" in turn, so it is learned.  |
//   |      |           | A stranger gets a "Q" instead (see below)                     |
//   | "R"  | peer text | the peer is added, when we queried the sender lately          |
//   | "E"  | any       | "echo:" + the whole text + "[" + address + ":" + port + "]"   |
//   | "S"  | any       | the body is kept as a note (up to 64 bytes; longer ones are   |
//   |      |           | ignored); the 10 newest notes are kept                        |
//   | "G"  | none      | each note, oldest first, as its own message; to a stranger    |
//   |      |           | only as many as fit in the size of its own datagram           |
//
// Other kinds and empty texts are ignored.
//
// A datagram's sender address can be forged, so what a stranger's datagram makes us
// send stays about its own size. A stranger is an address we have not asked in the
// last five minutes and that has not answered our "Q" in the last half hour. Its "Q"
// is answered with our own "Q" (as large as its own); a peer that answers that with
// its "R" records is no stranger any more, and gets the answer to its question then. Replies to
// strangers wait behind every other text and are the first dropped when the queue is full.

// Why the own peer text cannot be announced to a directory.
enum class TAnnounceProblem { None, AddressNotIPv4, TextTooLong };

// Keeps the list of other running copies of the program that can be invited: learned
// from the peer directories (over HTTP, through the web game manager) and by asking
// known peers over datagrams. The list is saved in the settings file and seeds the next
// run. Everything runs on the main thread.
class TPeersManager {
public:
    // Binds the datagram link to the first free port of basePort .. basePort +
    // portCount - 1. Without a link nothing is sent or heard; without a settings file the
    // program's own is used; without a clock, the wall clock.
    TPeersManager(int basePort, int portCount, const std::string& settingsFile = {},
                  std::unique_ptr<TDatagramLink> link = {}, TDayClock clock = {});
    ~TPeersManager();
    TPeersManager(const TPeersManager&) = delete;
    TPeersManager& operator=(const TPeersManager&) = delete;

    // Limits, in days where they are times.
    static constexpr double FreshPeerAge = 20.0 / 1440; // relayed to those who ask
    static constexpr double PruneAge = 30.0 / 1440;
    static constexpr double DirectoryPause = 10.0 / 1440;
    static constexpr double QueryMemory = 5.0 / 1440; // an "R" is taken this long after "Q"
    static constexpr int MaxRelayedPeers = 11;
    static constexpr std::size_t MaxNotes = 10;
    static constexpr int SweepFrom = 50;                   // saved peers above which the sweep runs
    static constexpr int SweepLastPart = 220;              // last address part runs 1..220
    static constexpr double SweepRangePause = 60.0 / 1440; // a range is swept once an hour
    static constexpr double ExchangeMemory = 30.0 / 1440;  // an address stays no stranger
    static constexpr std::size_t MaxNoteLength = 64;
    static constexpr std::size_t MaxAskedBack = 4096; // strangers waiting for their answer
    static constexpr int RegularDirectoryRequests = 5;
    static constexpr int FewPeers = 10;
    static constexpr int MaxQueryCount = 100;
    static constexpr int DiscoverBelow = 256;
    static constexpr int PruneAbove = 128;
    // The most peers one directory reply adds, and the most the list holds: twice the
    // size at which the program stops looking for more. A newcomer to a full list is only
    // taken once peers older than PruneAge have made room.
    static constexpr int MaxPeersPerReply = PruneAbove;
    static constexpr int MaxActivePeers = 2 * DiscoverBelow;
    // Datagrams sent to one address within one second: one "Q"'s 12 replies and one
    // "G"'s 10 at once, with room to spare; more than that is a flood we would amplify.
    static constexpr int MaxDatagramsPerAddressPerSecond = 24;

    std::string UserName; // UTF-8
    std::int32_t UserRank = 0;
    std::vector<std::string> DirectoryServers;
    std::deque<std::string> Notes;
    Platform::TEvent<TPeersManager*, const std::string& /*Url*/> OnRequestUrl;
    // The own peer text would be refused by a directory (its address is not dotted IPv4,
    // or it is longer than a directory lists): it is not announced, and this is raised
    // once per reason in a run.
    Platform::TEvent<TPeersManager*, TAnnounceProblem> OnAnnounceRefused;
    double LastDirectoryRequest = 0;
    std::int32_t DirectoryRequestCount = 0;

    int PeerCount() const { return static_cast<int>(FActivePeers.size()); }
    TPeer* PeerAt(int index) const;
    int SavedPeerCount() const { return static_cast<int>(FSavedPeers.size()); }
    TPeer* SavedPeerAt(int index) const;
    const std::string& OwnAddress() const { return FOwnAddress; }
    int OwnPort() const { return FOwnPort; }
    // What the own peer text carries: the router's external address and port while the
    // router forwards one to us, otherwise the own address and port.
    const std::string& AnnouncedAddress() const;
    int AnnouncedPort() const;
    // The datagram port that was bound, 0 when none could be.
    int DatagramPort() const { return FDatagramPort; }
    TVantorDES& Cipher() { return FCipher; }

    void Tick();
    // Reads the user's name and rank from the settings again, after they were changed.
    void LoadUser();
    void ParseDirectoryReply(const std::string& body);
    void SetOwnAddress(const std::string& address);
    // A directory answered the request for url, on a connection from localAddress to
    // directoryAddress: the own address as that directory reaches it. Announces it there
    // at once when the directory can reach it: a public address anywhere, a loopback one
    // to a directory on this machine, a private one to a directory on a private network.
    void DirectoryAnswered(const std::string& url, const std::string& localAddress,
                           const std::string& directoryAddress);
    void SetOwnPort(int port) { FOwnPort = port; }
    // The router forwards external address and port to us (empty address: no longer);
    // a public one is announced to a directory at once.
    void SetForwardedAddress(const std::string& address, int port);

    // The parts of the periodic step, for the owner and for tests.
    void DiscoverStep();
    void RequestDirectory();
    // A request to one server of the list.
    void RequestDirectoryFrom(const std::string& server);
    void Prune();
    // Adds the peer of a peer text unless its address is already known or unusable, or
    // the list is full. A time in the future is taken as now: another program's clock
    // (and its time zone) must not keep a peer young for ever.
    bool AddPeer(const std::string& text);
    std::string OwnPeerText() const;
    // Whether a peer text names this program itself.
    bool IsOwnPeer(const TPeer& peer) const;
    // Whether a directory would take this own peer text (naming the own address, or the
    // given one).
    TAnnounceProblem AnnounceProblem(const std::string& ownPeerText) const;
    TAnnounceProblem AnnounceProblem(const std::string& ownPeerText,
                                     const std::string& address) const;
    void SaveActivePeers();

    // A datagram text from a peer.
    void HandleMessage(const std::string& text, const std::string& address, int port);

private:
    void LoadSettings();
    // An address we asked lately, or that answered our "Q" with "R" in the last half
    // hour, is no stranger.
    bool Exchanged(const std::string& address);
    // The "R" records a "Q" gets.
    void AnswerQuery(const std::string& address, int port);
    // A stranger's "Q" was answered with ours lately.
    bool AskedBack(const std::string& address) const;
    bool RoomToAskBack();
    void NoteExchange(const std::string& address);
    bool SweepOneRange();
    void LoadSavedPeers();
    // AddPeer, with the peer's time replaced by seen when one is given.
    bool AddPeerSeen(const std::string& text, const double* seen);
    const TPeer* FindPeer(const std::string& address, int port) const;
    std::string ServerOf(const std::string& url) const;
    // The own peer text naming address, or nothing (reported once per reason) when a
    // directory would refuse it.
    std::string AnnouncedPeerText(const std::string& address, int port);
    int SendTo(const std::string& text, const std::string& address, int port,
               bool toStranger = false);
    // The address and port of our own datagram endpoint.
    bool IsOwnEndpoint(const std::string& address, int port) const;
    bool SendAllowed(const std::string& address);
    void NoteQuery(const std::string& address);
    bool WasQueried(const std::string& address);
    double Now() const;

    std::string FSettingsFile;
    TDayClock FClock;
    THexEncoder FEncoder;
    int FOwnPort = 0;
    int FDatagramPort = 0;
    std::vector<std::unique_ptr<TPeer>> FActivePeers;
    std::vector<std::unique_ptr<TPeer>> FSavedPeers;
    TVantorDES FCipher;
    std::string FOwnAddress;
    // What each directory server's last answer told: the own address on the connection to
    // it and its own address; and the own address last announced to it for its scope.
    struct TDirectoryRoute {
        std::string Local;
        std::string Directory;
        std::string Announced;
    };
    std::map<std::string, TDirectoryRoute> FRoutes;
    std::string FForwardedAddress;
    int FForwardedPort = 0;
    std::vector<TAnnounceProblem> FReportedProblems;
    std::mt19937 FRandom{std::random_device{}()};
    // When each address was last sent a "Q" (an "R" is only taken from those).
    std::map<std::string, double> FQueried;
    // Datagrams sent to each address in its current one-second window.
    struct TSendWindow {
        double Start = 0;
        int Count = 0;
    };
    std::map<std::string, TSendWindow> FSent;
    // When each address last proved it is no stranger.
    std::map<std::string, double> FExchanged;
    // Strangers whose "Q" we answered with our own, and where their answer goes.
    struct TAskedBack {
        int Port = 0;
        double At = 0;
    };
    std::map<std::string, TAskedBack> FAskedBack;
    double FAskedBackCleared = 0;
    double FSentCleared = 0;
    // When each address range ("10.0.0.") was last swept.
    std::map<std::string, double> FSwept;
    bool FSweep = true; // the neighbourhood sweep is on
    // Declared last: it stops first, before anything its deliveries could reach.
    std::unique_ptr<TDatagramLink> FLink;
};
