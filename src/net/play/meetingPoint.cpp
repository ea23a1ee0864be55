// SPDX-License-Identifier: GPL-3.0-or-later
#include "meetingPoint.h"

#include "directoryReply.h"
#include "directoryRequest.h"
#include "platform/NetAddress.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";
// A TURN user name or password in a relay answer.
constexpr std::size_t CredentialMaximum = 256;

// Writes the high half of each byte first: 0xA7 becomes "A7".
std::string UpperHex(const unsigned char* bytes, std::size_t count) {
    std::string text;
    text.reserve(2 * count);
    for (std::size_t i = 0; i < count; ++i) {
        text += HexDigits[bytes[i] >> 4];
        text += HexDigits[bytes[i] & 15];
    }
    return text;
}

// Lower case is refused, so a key has a single spelling. That matters because MailboxIdOf hashes
// the text as it is spelled.
bool IsUpperHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

bool IsUpperHex(const std::string& text, std::size_t length) {
    return text.size() == length && std::all_of(text.begin(), text.end(), IsUpperHexDigit);
}

// Brackets are excluded because they frame the offers in an answer. Bytes from 0x80 up fail
// whether char is signed (negative) or unsigned (above 0x7E).
bool IsOfferCharacter(char c) {
    return c >= 0x21 && c <= 0x7E && c != '[' && c != ']';
}

// A blank fails too, which relay lines rely on, as their fields are split at spaces.
bool IsPrintableToken(const std::string& text, std::size_t maximum) {
    return !text.empty() && text.size() <= maximum &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x21 && c <= 0x7E; });
}

// "scheme://host[:port]" of a url; empty when it has none.
std::string Origin(const std::string& url) {
    const auto scheme = url.find("://");
    if (scheme == std::string::npos || scheme == 0)
        return {};
    const auto hostStart = scheme + 3;
    // Path, query and fragment are cut off here. With none of them hostEnd is npos and substr
    // keeps the whole url; an empty host leaves just hostStart characters and counts as no origin.
    const auto hostEnd = url.find_first_of("/?#", hostStart);
    std::string origin = url.substr(0, hostEnd);
    return origin.size() == hostStart ? std::string() : origin;
}

bool ReadPort(const std::string& text, int& port) {
    int value = 0;
    // The number has to use up the whole text: "80x" stops early and fails, "-1" parses but is out
    // of range, and a value too large for int sets error. On failure port is left alone.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty() ||
        text[0] == '+' || value < 1 || value > 65535)
        return false;
    port = value;
    return true;
}

// "a.b.c.d:port" or "[v6]:port".
bool ReadServerAddress(const std::string& text, std::string& address, int& port) {
    // Splitting at the last colon leaves the colons inside a bracketed IPv6 address intact. The
    // port may already be stored when the host then fails, so callers must discard both on false,
    // as ReadRelayLine does.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || !ReadPort(text.substr(colon + 1), port))
        return false;
    const std::string host = text.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        const std::string inner = host.substr(1, host.size() - 2);
        in6_addr parsed{};
        // inet_pton stops at the first NUL, so without this search text behind one would slip
        // through unread.
        if (inner.find('\0') != std::string::npos ||
            inet_pton(AF_INET6, inner.c_str(), &parsed) != 1)
            return false;
        // Stored without brackets; RelayAnswerLine puts them back.
        address = inner;
        return true;
    }
    if (!Platform::TNetAddress::Parse(host))
        return false;
    address = host;
    return true;
}

std::vector<std::string> Tokens(const std::string& line) {
    std::vector<std::string> tokens;
    std::size_t start = 0;
    // Running up to and including size() makes an empty line give one empty token and a trailing
    // blank an empty last one. Two blanks in a row also give an empty token, which upsets the
    // count ReadRelayLine expects, so such a line is refused.
    while (start <= line.size()) {
        std::size_t end = line.find(' ', start);
        if (end == std::string::npos)
            end = line.size();
        tokens.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return tokens;
}

// The first word and the exact number of tokens must both fit. Any other line gives nullopt and is
// passed over by RelayAnswerServers, so a bad line costs only itself.
std::optional<TRelayServer> ReadRelayLine(const std::string& line) {
    const std::vector<std::string> tokens = Tokens(line);
    TRelayServer server;
    if (tokens.size() == 2 && tokens[0] == "stun") {
        server.Kind = TRelayServer::Stun;
        if (!ReadServerAddress(tokens[1], server.Address, server.Port))
            return std::nullopt;
        return server;
    }
    if (tokens.size() == 5 && tokens[0] == "turn") {
        server.Kind = TRelayServer::Turn;
        if (!ReadServerAddress(tokens[1], server.Address, server.Port))
            return std::nullopt;
        if (tokens[2] == "udp")
            server.Transport = TRelayServer::Udp;
        else if (tokens[2] == "tcp")
            server.Transport = TRelayServer::Tcp;
        else
            return std::nullopt;
        if (!IsPrintableToken(tokens[3], CredentialMaximum) ||
            !IsPrintableToken(tokens[4], CredentialMaximum))
            return std::nullopt;
        server.Username = tokens[3];
        server.Password = tokens[4];
        return server;
    }
    return std::nullopt;
}

} // namespace

std::string NewMailboxKey() {
    unsigned char bytes[MailboxKeyLength / 2];
    // An empty key signals that no random bytes were to be had; IsMailboxKey refuses it, and
    // MailboxIdOf then gives an empty id.
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        return {};
    return UpperHex(bytes, sizeof bytes);
}

bool IsMailboxKey(const std::string& text) {
    return IsUpperHex(text, MailboxKeyLength);
}

bool IsMailboxId(const std::string& text) {
    return IsUpperHex(text, MailboxIdLength);
}

std::string MailboxIdOf(const std::string& key) {
    if (!IsMailboxKey(key))
        return {};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The hash runs over the hex text of the key, not over the bytes it spells; hashing the
    // decoded bytes would give different ids. Only the first MailboxIdLength / 2 bytes of the
    // SHA-256 digest are used, two digits each.
    if (EVP_Digest(key.data(), key.size(), digest, &length, EVP_sha256(), nullptr) != 1 ||
        length < MailboxIdLength / 2)
        return {};
    return UpperHex(digest, MailboxIdLength / 2);
}

std::string MailboxAuthorization(const std::string& key) {
    return "Bearer " + key;
}

std::string MailboxKeyOfAuthorization(const std::string& value) {
    std::size_t begin = 0;
    std::size_t end = value.size();
    while (begin < end && (value[begin] == ' ' || value[begin] == '\t'))
        ++begin;
    while (end > begin && (value[end - 1] == ' ' || value[end - 1] == '\t'))
        --end;
    constexpr std::size_t schemeLength = 7; // "Bearer "
    // Testing the exact length first keeps both substr calls in range and leaves room for just one
    // blank between scheme and key.
    if (end - begin != schemeLength + MailboxKeyLength)
        return {};
    std::string scheme = value.substr(begin, schemeLength);
    // Only the scheme is compared without regard to case; the key keeps its spelling and must be
    // upper case. Lowering by hand keeps the locale out of it.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    if (scheme != "bearer ")
        return {};
    std::string key = value.substr(begin + schemeLength, MailboxKeyLength);
    return IsMailboxKey(key) ? key : std::string();
}

std::string MailboxCollectUrl(const std::string& directoryUrl, int waitSeconds,
                              const std::string& encipheredPeerText) {
    // Only the origin of the directory's address is kept, so its own path and query do not reach
    // the mailbox url.
    const std::string origin = Origin(directoryUrl);
    if (origin.empty())
        return {};
    // The wait is forced into 0..MailboxWaitMaximum, so -5 is sent as 0. This part opens the
    // query, which is why what follows is joined with "&".
    std::string url = origin + MailboxPath + "?" + MailboxWaitName + "=" +
                      std::to_string(std::clamp(waitSeconds, 0, MailboxWaitMaximum));
    if (!encipheredPeerText.empty())
        url += std::string("&") + PeerInfoName + "=" + DirectoryItemForm + encipheredPeerText;
    return TaggedRequestUrl(url, MailboxRequestTag);
}

std::string MailboxOfferUrl(const std::string& directoryUrl, const std::string& id) {
    const std::string origin = Origin(directoryUrl);
    // The id becomes a path segment, so anything but upper-case hex of the right length gives an
    // empty url.
    if (origin.empty() || !IsMailboxId(id))
        return {};
    return TaggedRequestUrl(origin + MailboxPath + "/" + id, OfferRequestTag);
}

std::string RelayUrl(const std::string& directoryUrl) {
    const std::string origin = Origin(directoryUrl);
    if (origin.empty())
        return {};
    return TaggedRequestUrl(origin + RelayPath, RelayRequestTag);
}

bool IsOfferText(const std::string& text) {
    return !text.empty() && text.size() <= MaxOfferBytes &&
           std::all_of(text.begin(), text.end(), IsOfferCharacter);
}

// Offers are framed unchecked and should have passed IsOfferText: a "]" inside one would end it
// early for CollectAnswerOffers. The line break lies outside the brackets and is skipped on
// reading.
std::string CollectAnswerBody(const std::vector<std::string>& offers) {
    std::string body;
    for (const std::string& offer : offers)
        body += "[" + offer + "]\n";
    return body;
}

// An offer holds no "[", so the search for the next one goes on where this one ended:
// every byte is looked at once.
std::vector<std::string> CollectAnswerOffers(const std::string& body) {
    std::vector<std::string> offers;
    std::size_t at = body.find('[');
    while (at != std::string::npos && offers.size() < MaxOffersPerMailbox) {
        std::size_t end = at + 1;
        // The run may go one character past the maximum, which is how the test below tells an
        // offer that is too long from one of exactly MaxOfferBytes.
        while (end < body.size() && end - at - 1 <= MaxOfferBytes && IsOfferCharacter(body[end]))
            ++end;
        const std::size_t length = end - at - 1;
        if (end < body.size() && body[end] == ']' && length >= 1 && length <= MaxOfferBytes)
            offers.push_back(body.substr(at + 1, length));
        // The search resumes at the character that stopped the run, since that may itself be a
        // "[": in "[ab[cd]" the first item is dropped and "cd" is still found.
        at = body.find('[', end);
    }
    return offers;
}

// No separator stands between id and peer text; MailboxListings splits them by the fixed length of
// the id.
std::string MailboxListingItem(const std::string& id, const std::string& encipheredPeerText) {
    return std::string("[") + MailboxItemForm + id + encipheredPeerText + "]";
}

// The content of an item is hex digits only, so the search for the next "[" goes on where
// its run of digits ended: every byte is looked at once.
std::vector<TMailboxListing> MailboxListings(const std::string& body) {
    std::vector<TMailboxListing> listings;
    constexpr std::size_t longest = MailboxIdLength + DirectoryItemTextMaximum;
    std::size_t at = body.find('[');
    while (at != std::string::npos && listings.size() < DirectoryReplyItemsMaximum) {
        std::size_t end = at + 1;
        if (end < body.size() && body[end] == MailboxItemForm) {
            // The increment steps over the form character, so digits marks the first character of
            // the id.
            const std::size_t digits = ++end;
            while (end < body.size() && end - digits <= longest && IsUpperHexDigit(body[end]))
                ++end;
            const std::size_t length = end - digits;
            // Subtracting the minimum keeps the unsigned result from wrapping: an item shorter
            // than an id gives 0 and fails the test for at least one whole byte, two digits, of
            // peer text.
            const std::size_t text = length - std::min(length, MailboxIdLength);
            if (end < body.size() && body[end] == ']' && length <= longest && text >= 2 &&
                text % 2 == 0)
                listings.push_back({body.substr(digits, MailboxIdLength),
                                    body.substr(digits + MailboxIdLength, text)});
        }
        at = body.find('[', end);
    }
    return listings;
}

std::string RelayAnswerLine(const TRelayServer& server) {
    // A colon marks an IPv6 address, which needs brackets to keep its own colons apart from the
    // port's.
    const bool v6 = server.Address.find(':') != std::string::npos;
    const std::string address = (v6 ? "[" + server.Address + "]" : server.Address) + ":" +
                                std::to_string(server.Port);
    if (server.Kind == TRelayServer::Stun)
        return "stun " + address + "\n";
    // User name and password go out as they are; a blank in either would make more than five
    // tokens, and the reader would drop the line.
    return "turn " + address + (server.Transport == TRelayServer::Tcp ? " tcp " : " udp ") +
           server.Username + " " + server.Password + "\n";
}

std::vector<TRelayServer> RelayAnswerServers(const std::string& body) {
    std::vector<TRelayServer> servers;
    std::size_t start = 0;
    // Only servers that were read count towards the maximum, not the lines passed over.
    while (start < body.size() && servers.size() < RelayServersMaximum) {
        std::size_t end = body.find('\n', start);
        if (end == std::string::npos)
            end = body.size();
        std::size_t lineEnd = end;
        // Takes off the "\r" of a CRLF line end. The guard keeps an empty line from looking at the
        // byte before its start.
        if (lineEnd > start && body[lineEnd - 1] == '\r')
            --lineEnd;
        if (lineEnd - start <= RelayLineMaximum)
            if (const auto server = ReadRelayLine(body.substr(start, lineEnd - start)))
                servers.push_back(*server);
        start = end + 1;
    }
    return servers;
}

// The expiry leads the name, so a TURN server sharing the secret can read it there and derive the
// same password.
std::string TurnUsername(std::int64_t expiryUnixSeconds) {
    return std::to_string(expiryUnixSeconds) + TurnUserSuffix;
}

std::string TurnPassword(const std::string& secret, const std::string& username) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The password is the Base64 form of HMAC-SHA1 over the user name, keyed with the secret. On
    // failure it is empty, and ReadRelayLine would refuse a line carrying it.
    if (!HMAC(EVP_sha1(), secret.data(), static_cast<int>(secret.size()),
              reinterpret_cast<const unsigned char*>(username.data()), username.size(), mac,
              &length))
        return {};
    // Base64 takes 4 characters for every 3 bytes begun, and EVP_EncodeBlock adds a NUL: the 20
    // bytes of SHA-1 need 28 + 1. Its return value leaves out the NUL, so the resize trims the
    // text to 28.
    std::string encoded(4 * ((length + 2) / 3) + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()), mac,
                                        static_cast<int>(length));
    encoded.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
    return encoded;
}
