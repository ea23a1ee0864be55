#include "peersManager.h"

#include "directoryReply.h"
#include "directoryRequest.h"
#include "platform/NetAddress.h"
#include "settings/Config.h"
#include "util/Tools.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr double OneSecond = 1.0 / 86400;

// "10.0.0.5" -> "10.0.0.", of a dotted IPv4 address.
std::string RangeOf(const std::string& address) {
    return address.substr(0, static_cast<std::size_t>(LastPos(".", address)));
}

} // namespace

TPeersManager::TPeersManager(int basePort, int portCount, const std::string& settingsFile,
                             std::unique_ptr<TDatagramLink> link, TDayClock clock)
    : FSettingsFile(settingsFile), FClock(std::move(clock)),
      FCipher(PeerKeyOrDefault(TConfig(settingsFile).GetPeerKey())), FLink(std::move(link)) {
    if (FLink) {
        FLink->OnReceiveText = [this](TDatagramLink*, const std::string& text,
                                      const std::string& address,
                                      int port) { HandleMessage(text, address, port); };
        for (int i = 0; i < portCount; ++i) {
            if (FLink->Bind(basePort + i)) {
                FDatagramPort = basePort + i;
                break;
            }
        }
    }
    LastDirectoryRequest = 0;
    DirectoryRequestCount = 0;
    LoadSettings();
    LoadSavedPeers();
}

TPeersManager::~TPeersManager() {
    try {
        SaveActivePeers();
    } catch (...) {
        // A settings file that cannot be written must not take the program down.
    }
    FLink.reset();
}

double TPeersManager::Now() const {
    return DayClockNow(FClock);
}

TPeer* TPeersManager::PeerAt(int index) const {
    if (index < 0 || index >= PeerCount())
        return nullptr;
    return FActivePeers[static_cast<std::size_t>(index)].get();
}

TPeer* TPeersManager::SavedPeerAt(int index) const {
    if (index < 0 || index >= SavedPeerCount())
        return nullptr;
    return FSavedPeers[static_cast<std::size_t>(index)].get();
}

void TPeersManager::LoadSettings() {
    const TConfig config(FSettingsFile);
    const int count = config.GetHttpServerCount();
    for (int i = 1; i <= count; ++i)
        DirectoryServers.push_back(FEncoder.Decode(config.GetHttpServerURL(i)));
    UserName = config.GetUserName();
    UserRank = config.GetUserRank();
    FSweep = config.GetPeerSweep();
}

void TPeersManager::LoadUser() {
    const TConfig config(FSettingsFile);
    UserName = config.GetUserName();
    UserRank = config.GetUserRank();
}

void TPeersManager::LoadSavedPeers() {
    const TConfig config(FSettingsFile);
    const int count = config.GetPeerHistoryCount();
    const double now = Now();
    for (int i = 0; i < count; ++i) {
        auto peer = std::make_unique<TPeer>();
        peer->FromText(config.GetPeerHistory(i), now);
        FSavedPeers.push_back(std::move(peer));
    }
}

void TPeersManager::SaveActivePeers() {
    std::vector<std::string> texts;
    texts.reserve(FActivePeers.size());
    for (const auto& peer : FActivePeers)
        texts.push_back(peer->ToText());
    TConfig(FSettingsFile).SetPeerHistoryList(texts);
}

namespace {

// Programs on one machine all have the address 127.0.0.1 for each other: there the
// port tells them apart. Elsewhere an address is one program.
constexpr char ThisMachine[] = "127.0.0.1";

bool SamePeer(const std::string& address, int port, const TPeer& peer) {
    return peer.Address == address && (address != ThisMachine || peer.Port == port);
}

std::string OwnPeerTextAt(const TPeersManager& manager, const std::string& address, int port,
                          double now) {
    TPeer own;
    own.Name = manager.UserName;
    own.Rank = manager.UserRank;
    own.Address = address;
    own.Port = port;
    own.LastSeen = now;
    return own.ToText();
}

// The host of an address such as "http://host:port/path?query".
std::string UrlHost(const std::string& url) {
    std::size_t start = url.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    const std::size_t end = url.find_first_of(":/?#", start);
    return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

} // namespace

std::string TPeersManager::OwnPeerText() const {
    return OwnPeerTextAt(*this, AnnouncedAddress(), AnnouncedPort(), Now());
}

bool TPeersManager::IsOwnPeer(const TPeer& peer) const {
    return !FOwnAddress.empty() && peer.Address == FOwnAddress && peer.Port == FOwnPort;
}

const TPeer* TPeersManager::FindPeer(const std::string& address, int port) const {
    for (const auto& known : FActivePeers)
        if (SamePeer(address, port, *known))
            return known.get();
    return nullptr;
}

TAnnounceProblem TPeersManager::AnnounceProblem(const std::string& ownPeerText) const {
    return AnnounceProblem(ownPeerText, AnnouncedAddress());
}

TAnnounceProblem TPeersManager::AnnounceProblem(const std::string& ownPeerText,
                                                const std::string& address) const {
    if (!IsDottedIPv4(address))
        return TAnnounceProblem::AddressNotIPv4;
    if (ownPeerText.size() > ListedPeerTextMaximum)
        return TAnnounceProblem::TextTooLong;
    return TAnnounceProblem::None;
}

bool TPeersManager::AddPeer(const std::string& text) {
    return AddPeerSeen(text, nullptr);
}

bool TPeersManager::AddPeerSeen(const std::string& text, const double* seen) {
    const double now = Now();
    auto peer = std::make_unique<TPeer>();
    peer->FromText(text, now);
    // Only a plain address and a real port: a peer text must never make us look up a
    // name or send to a port that cannot be.
    if (!IsDottedIPv4(peer->Address) || peer->Port <= 0 || peer->Port > 65535)
        return false;
    // Ourselves, relayed back by a peer or listed by a directory on this machine.
    if (IsOwnPeer(*peer) || FindPeer(peer->Address, peer->Port))
        return false;
    if (PeerCount() >= MaxActivePeers) {
        Prune();
        if (PeerCount() >= MaxActivePeers)
            return false;
    }
    peer->LastSeen = seen ? *seen : std::min(peer->LastSeen, now);
    FActivePeers.push_back(std::move(peer));
    return true;
}

void TPeersManager::RequestDirectory() {
    if (DirectoryServers.empty())
        return;
    std::uniform_int_distribution<std::size_t> pick(0, DirectoryServers.size() - 1);
    RequestDirectoryFrom(DirectoryServers[pick(FRandom)]);
}

std::string TPeersManager::AnnouncedPeerText(const std::string& address, int port) {
    // A text the directory would refuse only asks for the list; the person hears why the
    // program is not listed, once, instead of it being announced in vain.
    const std::string own = OwnPeerTextAt(*this, address, port, Now());
    const TAnnounceProblem problem = AnnounceProblem(own, address);
    if (problem == TAnnounceProblem::None)
        return own;
    if (std::find(FReportedProblems.begin(), FReportedProblems.end(), problem) ==
        FReportedProblems.end()) {
        FReportedProblems.push_back(problem);
        OnAnnounceRefused(this, problem);
    }
    return {};
}

void TPeersManager::RequestDirectoryFrom(const std::string& server) {
    std::string url = server;
    // Where the server has answered before, it told which own address reaches it and
    // where it stands; else its address may be written in its URL.
    const auto route = FRoutes.find(server);
    const std::string local = route != FRoutes.end() ? route->second.Local : FOwnAddress;
    const std::string directory =
        route != FRoutes.end() ? route->second.Directory : UrlHost(server);
    std::string announced;
    if (IsPublicIP(AnnouncedAddress()))
        announced = AnnouncedPeerText(AnnouncedAddress(), AnnouncedPort());
    else if (Platform::ReachableLocally(local, directory))
        announced = AnnouncedPeerText(local, FOwnPort);
    if (!announced.empty())
        url = DirectoryAnnouncementUrl(server, FCipher.EncipherText(announced));
    LastDirectoryRequest = Now();
    ++DirectoryRequestCount;
    OnRequestUrl(this, url);
}

// A directory lists only peers it heard from lately, and it writes their times with its
// own clock; the reply's arrival is the time we know them by.
void TPeersManager::ParseDirectoryReply(const std::string& body) {
    const double arrived = Now();
    int taken = 0;
    for (const std::string& item : DirectoryReplyItems(body)) {
        if (taken >= MaxPeersPerReply)
            break;
        const std::string text = FCipher.DecipherText(item);
        if (text.size() <= ListedPeerTextMaximum && AddPeerSeen(text, &arrived))
            ++taken;
    }
    if (PeerCount() < FewPeers)
        DiscoverStep();
}

void TPeersManager::DiscoverStep() {
    if (FSweep && SavedPeerCount() > SweepFrom && SweepOneRange())
        return;
    if (Now() - LastDirectoryRequest > DirectoryPause && PeerCount() < FewPeers &&
        DirectoryRequestCount < RegularDirectoryRequests) {
        RequestDirectory();
        return;
    }
    TPeer* chosen = nullptr;
    for (const auto& peer : FActivePeers)
        if (peer->QueryCount <= MaxQueryCount &&
            (!chosen || peer->QueryCount <= chosen->QueryCount))
            chosen = peer.get();
    if (chosen) {
        ++chosen->QueryCount;
        SendTo("Q", chosen->Address, chosen->Port);
    }
}

// The neighbourhood sweep asks every address of a remembered peer's range. To the
// networks it crosses that looks like a scan, so it is kept to one range per step, and
// a range is not swept again within the hour. False when there was none to sweep.
bool TPeersManager::SweepOneRange() {
    const double now = Now();
    std::erase_if(FSwept, [now](const auto& entry) {
        return now - entry.second >= SweepRangePause || entry.second > now;
    });
    std::vector<const TPeer*> candidates;
    for (const auto& peer : FSavedPeers)
        if (IsDottedIPv4(peer->Address) && !FSwept.count(RangeOf(peer->Address)))
            candidates.push_back(peer.get());
    if (candidates.empty())
        return false;
    std::uniform_int_distribution<std::size_t> pick(0, candidates.size() - 1);
    const TPeer& peer = *candidates[pick(FRandom)];
    const std::string prefix = RangeOf(peer.Address);
    FSwept[prefix] = now;
    for (int n = 1; n <= SweepLastPart; ++n)
        SendTo("Q", prefix + std::to_string(n), peer.Port);
    return true;
}

void TPeersManager::Prune() {
    const double now = Now();
    std::erase_if(FActivePeers, [now](const std::unique_ptr<TPeer>& peer) {
        return now - peer->LastSeen > PruneAge;
    });
}

void TPeersManager::Tick() {
    if (PeerCount() < DiscoverBelow)
        DiscoverStep();
    if (PeerCount() > PruneAbove)
        Prune();
}

void TPeersManager::SetOwnAddress(const std::string& address) {
    if (address == FOwnAddress)
        return;
    FOwnAddress = address;
    // While the router forwards a port, the forwarded address is the one announced.
    if (FForwardedAddress.empty() && IsPublicIP(FOwnAddress))
        RequestDirectory();
}

const std::string& TPeersManager::AnnouncedAddress() const {
    return FForwardedAddress.empty() ? FOwnAddress : FForwardedAddress;
}

int TPeersManager::AnnouncedPort() const {
    return FForwardedAddress.empty() ? FOwnPort : FForwardedPort;
}

void TPeersManager::SetForwardedAddress(const std::string& address, int port) {
    if (address == FForwardedAddress && port == FForwardedPort)
        return;
    FForwardedAddress = address;
    FForwardedPort = address.empty() ? 0 : port;
    if (IsPublicIP(AnnouncedAddress()))
        RequestDirectory();
}

void TPeersManager::AnswerQuery(const std::string& address, int port) {
    // Without a public address, this program is still reached from its own machine or
    // private network.
    const bool local = !IsPublicIP(FOwnAddress) && Platform::ReachableLocally(FOwnAddress, address);
    // A program beside us gets our address here; others the address we announce.
    const std::string& ownAddress = local ? FOwnAddress : AnnouncedAddress();
    const std::string own =
        OwnPeerTextAt(*this, ownAddress, local ? FOwnPort : AnnouncedPort(), Now());
    if ((local || IsPublicIP(ownAddress)) &&
        AnnounceProblem(own, ownAddress) == TAnnounceProblem::None)
        SendTo("R" + own, address, port);
    const double now = Now();
    int replies = 0;
    for (auto it = FActivePeers.rbegin(); it != FActivePeers.rend() && replies < MaxRelayedPeers;
         ++it) {
        if (now - (*it)->LastSeen < FreshPeerAge) {
            SendTo("R" + (*it)->ToText(), address, port);
            ++replies;
        }
    }
}

// At most MaxAskedBack strangers wait for their answer; the list is cleared of old
// ones at most once a second, so that a flood of strangers costs no scan per datagram.
bool TPeersManager::RoomToAskBack() {
    const double now = Now();
    if (FAskedBack.size() >= MaxAskedBack &&
        (now - FAskedBackCleared >= OneSecond || now < FAskedBackCleared)) {
        FAskedBackCleared = now;
        std::erase_if(FAskedBack,
                      [now](const auto& entry) { return now - entry.second.At > QueryMemory; });
    }
    return FAskedBack.size() < MaxAskedBack;
}

bool TPeersManager::AskedBack(const std::string& address) const {
    const auto found = FAskedBack.find(address);
    return found != FAskedBack.end() && Now() - found->second.At <= QueryMemory &&
           found->second.At <= Now();
}

std::string TPeersManager::ServerOf(const std::string& url) const {
    std::string server;
    for (const std::string& candidate : DirectoryServers)
        if (url.starts_with(candidate) && candidate.size() > server.size())
            server = candidate;
    return server;
}

void TPeersManager::DirectoryAnswered(const std::string& url, const std::string& localAddress,
                                      const std::string& directoryAddress) {
    const std::string server = ServerOf(url);
    if (server.empty() || IsPublicIP(localAddress)) {
        SetOwnAddress(localAddress);
        return;
    }
    TDirectoryRoute& route = FRoutes[server];
    route.Local = localAddress;
    route.Directory = directoryAddress;
    FOwnAddress = localAddress;
    // A directory on this machine lists this program too, before it knew its address.
    std::erase_if(FActivePeers,
                  [this](const std::unique_ptr<TPeer>& peer) { return IsOwnPeer(*peer); });
    if (Platform::ReachableLocally(localAddress, directoryAddress) &&
        route.Announced != localAddress) {
        route.Announced = localAddress;
        RequestDirectoryFrom(server);
    }
}

void TPeersManager::HandleMessage(const std::string& text, const std::string& address, int port) {
    // Our own query, come back through a listing of ourselves: answering it would only
    // ask ourselves again.
    if (text.empty() || IsOwnEndpoint(address, port))
        return;
    const std::string body = text.substr(1);
    // Programs beside us (this machine, or our private network while we have no public
    // address) find each other without a directory's help: they are no strangers.
    const bool local = !IsPublicIP(FOwnAddress) && Platform::ReachableLocally(FOwnAddress, address);
    const bool stranger = !local && !Exchanged(address);
    switch (text[0]) {
    case 'Q': {
        if (!stranger) {
            AnswerQuery(address, port);
        } else if (!AskedBack(address) && RoomToAskBack()) {
            // Our own "Q", as large as its own; its question waits for the answer.
            FAskedBack[address] = {port, Now()};
            SendTo("Q", address, port, true);
            break;
        }
        // A program beside us that asks knows us, but we may not know it (it came to the
        // directory after us): ask it in turn, so that both list each other.
        if (local && IsDottedIPv4(address) && port > 0 && !FindPeer(address, port) &&
            PeerCount() < DiscoverBelow)
            SendTo("Q", address, port);
        break;
    }
    case 'R': {
        // Only as an answer: anyone else could fill the list (and the next sweep) with
        // addresses of their choosing.
        const bool askedBack = AskedBack(address);
        if (!WasQueried(address) && !askedBack)
            break;
        NoteExchange(address);
        AddPeer(body);
        if (askedBack) {
            const int askedPort = FAskedBack[address].Port;
            FAskedBack.erase(address);
            AnswerQuery(address, askedPort);
        }
        break;
    }
    case 'E':
        // A few bytes more than it came with, whoever asks.
        SendTo("echo:" + text + "[" + address + ":" + std::to_string(port) + "]", address, port,
               stranger);
        break;
    case 'S':
        if (body.size() > MaxNoteLength)
            break;
        Notes.push_back(body);
        while (Notes.size() > MaxNotes)
            Notes.pop_front();
        break;
    case 'G': {
        // A stranger gets no more bytes than its own datagram held.
        constexpr std::size_t datagramHeader = 16;
        std::size_t allowance = stranger ? datagramHeader + text.size() : SIZE_MAX;
        for (const std::string& note : Notes) {
            if (datagramHeader + note.size() > allowance)
                break;
            if (stranger)
                allowance -= datagramHeader + note.size();
            SendTo(note, address, port, stranger);
        }
        break;
    }
    default:
        break;
    }
}

bool TPeersManager::IsOwnEndpoint(const std::string& address, int port) const {
    return FDatagramPort > 0 && port == FDatagramPort &&
           (address == FOwnAddress || address == ThisMachine);
}

int TPeersManager::SendTo(const std::string& text, const std::string& address, int port,
                          bool toStranger) {
    if (!FLink || IsOwnEndpoint(address, port) || !SendAllowed(address))
        return -1;
    if (text == "Q" && !toStranger)
        NoteQuery(address);
    return toStranger ? FLink->SendToStranger(text, address, port)
                      : FLink->Send(text, address, port);
}

void TPeersManager::NoteExchange(const std::string& address) {
    const double now = Now();
    if (FExchanged.size() > 8192)
        std::erase_if(FExchanged,
                      [now](const auto& entry) { return now - entry.second > ExchangeMemory; });
    FExchanged[address] = now;
}

bool TPeersManager::Exchanged(const std::string& address) {
    if (WasQueried(address))
        return true;
    const double now = Now();
    const auto found = FExchanged.find(address);
    return found != FExchanged.end() && now - found->second <= ExchangeMemory &&
           found->second <= now;
}

bool TPeersManager::SendAllowed(const std::string& address) {
    const double now = Now();
    // Cleared of past windows at most once a second, so that a flood from many
    // addresses costs no scan per datagram.
    if (FSent.size() > 4096 && (now - FSentCleared >= OneSecond || now < FSentCleared)) {
        FSentCleared = now;
        std::erase_if(FSent,
                      [now](const auto& entry) { return now - entry.second.Start >= OneSecond; });
    }
    TSendWindow& window = FSent[address];
    if (now - window.Start >= OneSecond || now < window.Start)
        window = {now, 0};
    if (window.Count >= MaxDatagramsPerAddressPerSecond)
        return false;
    ++window.Count;
    return true;
}

void TPeersManager::NoteQuery(const std::string& address) {
    const double now = Now();
    if (FQueried.size() > 8192)
        std::erase_if(FQueried,
                      [now](const auto& entry) { return now - entry.second > QueryMemory; });
    FQueried[address] = now;
}

bool TPeersManager::WasQueried(const std::string& address) {
    const auto found = FQueried.find(address);
    return found != FQueried.end() && Now() - found->second <= QueryMemory;
}
