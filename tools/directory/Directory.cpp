/*
 * Turns one request into one reply text. Answer checks the tag, then passes an announcement
 * through ReadAnnouncement, which deciphers and checks it, and ListedPeerText, which writes it
 * anew; enciphered again, it goes to the store, which remembers it and gives the listing in the
 * same call. A request without an announcement goes straight to the listing. Requests on several
 * threads share the idle ciphers under FCiphersLock; a cipher that is lent out belongs to its
 * borrower alone.
 */
#include "Directory.h"

#include "RefusalLog.h"
#include "net/play/directoryReply.h"
#include "net/play/peerInfo.h"
#include "platform/DayNumber.h"
#include "platform/FloatText.h"
#include "platform/NetAddress.h"
#include "util/MyDES.h"
#include "util/Tools.h"
#include "util/uHexEncode.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

bool IsHexText(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    });
}

} // namespace

TDirectory::TDirectory(TDirectorySettings settings, TPeerStore& store, TDirectoryClock clock)
    : FSettings(std::move(settings)), FStore(store), FClock(std::move(clock)) {
    // Settled before a cipher is made, so that all of them are built from the same key.
    FSettings.PeerKey = PeerKeyOrDefault(FSettings.PeerKey);
    // An empty std::function throws when called, so a missing clock becomes the system clock.
    if (!FClock)
        FClock = [] { return std::chrono::system_clock::now(); };
}

TDirectory::~TDirectory() = default;

std::unique_ptr<TVantorDES> TDirectory::BorrowCipher() const {
    {
        std::lock_guard lock(FCiphersLock);
        if (!FCiphers.empty()) {
            std::unique_ptr<TVantorDES> cipher = std::move(FCiphers.back());
            FCiphers.pop_back();
            return cipher;
        }
    }
    // Built outside the lock, so that other requests need not wait for it. It happens just when no
    // cipher is idle, so there are never more of them than were lent out at one time.
    return std::make_unique<TVantorDES>(FSettings.PeerKey);
}

void TDirectory::ReturnCipher(std::unique_ptr<TVantorDES> cipher) const {
    std::lock_guard lock(FCiphersLock);
    FCiphers.push_back(std::move(cipher));
}

std::string TDirectory::Answer(const TDirectoryRequest& request) {
    if (!request.Tag || *request.Tag != DirectoryRequestTag) {
        if (FLog)
            FLog->Note("request without the directory tag");
        return {};
    }
    const std::string source = PlainSourceAddress(request.Source);
    const TDirectoryTime now = FClock();
    std::vector<std::string> leaveOut{source};
    if (request.PeerInfo) {
        std::string refusal;
        const std::optional<TAnnouncedPeer> announced =
            ReadAnnouncement(*request.PeerInfo, source, &refusal);
        if (!announced) {
            if (FLog)
                FLog->Note(refusal);
            return {};
        }
        // Written afresh: only the fields the directory checked travel on, and the time
        // is the directory's own, so a peer cannot place itself in the future.
        const std::string text = ListedPeerText(*announced, now);
        if (text.size() > MaxPeerTextLength) { // the directory's time is written longer
            if (FLog)
                FLog->Note("bad announcement");
            return {};
        }
        std::unique_ptr<TVantorDES> cipher = BorrowCipher();
        const std::string enciphered = cipher->EncipherText(text);
        // Given back before the store is asked, so a slow store does not keep a cipher from other
        // requests.
        ReturnCipher(std::move(cipher));
        const std::string key = PeerKey(announced->Address, announced->Port);
        if (key != source)
            leaveOut.push_back(key);
        const std::optional<std::string> listed =
            enciphered.empty()
                ? std::nullopt
                : FStore.RememberAndListing(key, enciphered, now, FSettings.Limit, leaveOut);
        if (!listed) {
            if (FLog)
                FLog->Note("peer table not reachable");
            return {};
        }
        return std::move(*listed);
    }
    return FStore.Listing(now, FSettings.Limit, leaveOut);
}

std::optional<TAnnouncedPeer> TDirectory::ReadAnnouncement(const std::string& peerInfo,
                                                           const std::string& source,
                                                           std::string* refusal) const {
    std::string ignored;
    std::string& reason = refusal ? *refusal : ignored;
    // Set up front for the early returns below. It stays there on success too, so callers look at
    // the result, not at this text.
    reason = "bad announcement";
    if (peerInfo.size() < 2 || peerInfo[0] != DirectoryItemForm)
        return std::nullopt;
    // The first character is the item form; the rest may have at most 2 * (511 + 16) = 1054
    // digits, two to a byte.
    const std::string hex = peerInfo.substr(1);
    // Ciphertext of the longest peer text taken, framed and filled to whole blocks.
    if (!IsHexText(hex) || hex.size() > 2 * (MaxPeerTextLength + 16))
        return std::nullopt;
    std::unique_ptr<TVantorDES> cipher = BorrowCipher();
    const std::string text = cipher->DecipherText(hex);
    ReturnCipher(std::move(cipher));
    if (text.empty() || text.size() > MaxPeerTextLength)
        return std::nullopt;
    const TPeer peer = ReadPeerText(text);
    if (!IsDottedIPv4(peer.Address) || peer.Port < 1 || peer.Port > 65535)
        return std::nullopt;
    if (FSettings.CheckSource &&
        (peer.Address != PlainSourceAddress(source) || !IsPublicIPv4(peer.Address))) {
        reason = "announced address is not the public source address";
        return std::nullopt;
    }
    // The peer reads its name into text of this system; the directory keeps the bytes.
    std::string nameField = text;
    std::string nameHex;
    SplitFirst(nameField, PeerTextSeparator, nameHex);
    return TAnnouncedPeer{THexEncoder().Decode(nameHex), peer.Rank, peer.Address, peer.Port};
}

std::string TDirectory::ListedPeerText(const TAnnouncedPeer& peer, TDirectoryTime seen) {
    return THexEncoder().Encode(peer.Name) + PeerTextSeparator + std::to_string(peer.Rank) +
           PeerTextSeparator + peer.Address + PeerTextSeparator + std::to_string(peer.Port) +
           PeerTextSeparator + Platform::FloatToText(Platform::DayNumberFromTime(seen));
}

std::string PeerKey(const std::string& address, int port) {
    return address == ThisMachine ? address + ":" + std::to_string(port) : address;
}

bool IsPublicIPv4(const std::string& address) {
    const auto parsed = Platform::TNetAddress::Parse(address);
    return parsed && parsed->Scope() == Platform::TAddressScope::Public;
}

std::string PlainSourceAddress(const std::string& address) {
    // sizeof counts the closing zero, so the prefix is 8 - 1 = 7 characters long. A text that is
    // just the prefix stays as it is.
    constexpr char mapped[] = "::ffff:";
    if (address.size() > sizeof(mapped) - 1 && address.compare(0, sizeof(mapped) - 1, mapped) == 0)
        return address.substr(sizeof(mapped) - 1);
    return address;
}
