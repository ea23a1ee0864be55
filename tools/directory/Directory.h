#pragma once

#include "PeerStore.h"
#include "net/play/directoryReply.h"
#include "net/play/directoryRequest.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class TRefusalLog;
class TVantorDES;

// A peer text longer than this would not fit into the one datagram in which programs
// pass peers on to each other, so the directory does not take it.
inline constexpr std::size_t MaxPeerTextLength = 511;

struct TDirectorySettings {
    std::string PeerKey;      // the key of the text cipher; the programs' default when empty
    std::size_t Limit = 50;   // peers in one reply
    bool CheckSource = false; // only take a public address announced from that address
};

// What the directory needs of one HTTP request.
struct TDirectoryRequest {
    std::optional<std::string> Tag;      // the request tag's value
    std::optional<std::string> PeerInfo; // the announcement
    std::string Source;                  // the address the request came from
};

// A peer as the directory takes it from an announcement.
struct TAnnouncedPeer {
    // The name's bytes exactly as announced: in whatever code page the peer's system
    // writes names, which only a program showing the name decodes.
    std::string Name;
    int Rank = 0;
    std::string Address;
    int Port = 0;
};

using TDirectoryClock = std::function<TDirectoryTime()>;

// The peer directory without its transport: reads an announcement, remembers the peer,
// and answers with the peers seen lately. Safe to use from several threads at once.
//
// A request is bad, and answered with an empty list without storing anything, when it
// lacks the directory tag, or when its announcement does not decipher into a peer text
// with a dotted IPv4 address and a port of 1..65535 (with CheckSource: the public
// address the request came from).
class TDirectory {
public:
    TDirectory(TDirectorySettings settings, TPeerStore& store, TDirectoryClock clock = {});
    ~TDirectory();

    // The reply body: one bracketed item per line.
    std::string Answer(const TDirectoryRequest& request);

    // The peer an announcement names, when the directory takes it from that source;
    // otherwise the kind of refusal goes into refusal, when given.
    std::optional<TAnnouncedPeer> ReadAnnouncement(const std::string& peerInfo,
                                                   const std::string& source,
                                                   std::string* refusal = nullptr) const;

    // Where refused requests are noted; none by default.
    void SetRefusalLog(TRefusalLog* log) { FLog = log; }

    const TDirectorySettings& Settings() const { return FSettings; }

    // The peer text the directory lists for a peer seen at the given time.
    static std::string ListedPeerText(const TAnnouncedPeer& peer, TDirectoryTime seen);

private:
    // Making a cipher builds its tables, which costs more than a peer text's worth of
    // ciphering; each request borrows one that is ready.
    std::unique_ptr<TVantorDES> BorrowCipher() const;
    void ReturnCipher(std::unique_ptr<TVantorDES> cipher) const;

    TDirectorySettings FSettings;
    TPeerStore& FStore;
    TDirectoryClock FClock;
    TRefusalLog* FLog = nullptr;
    mutable std::mutex FCiphersLock;
    mutable std::vector<std::unique_ptr<TVantorDES>> FCiphers;
};

// Programs on the directory's own machine all announce 127.0.0.1: there the port tells
// them apart. So a directory on loopback lists every other program of its machine, and a
// program asking from 127.0.0.1 without announcing itself is listed to itself (the
// programs leave themselves out).
inline constexpr char ThisMachine[] = "127.0.0.1";

// The key of a peer in the table: its address, with the port on this machine.
std::string PeerKey(const std::string& address, int port);

// A dotted IPv4 address that can be reached from the Internet: not private, shared,
// loopback, link-local, documentation, benchmark, multicast or reserved.
bool IsPublicIPv4(const std::string& address);

// The IPv4 address in an IPv4-mapped IPv6 address ("::ffff:1.2.3.4"), else as it is.
std::string PlainSourceAddress(const std::string& address);
