// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The meeting point: a directory keeps mailboxes through which two programs that cannot
// reach each other directly exchange the offers and answers of a connection attempt, and
// names the relay servers they may use. Every request carries RequestTagName with its
// kind's tag (directoryReply.h).
//
// Mailbox key and id
//
//   | text | form                                                                      |
//   |------|---------------------------------------------------------------------------|
//   | key  | 16 random bytes, 32 upper-case hex digits; chosen and held by the owner   |
//   |      | only (never logged, listed or stored by a directory)                      |
//   | id   | the first 16 bytes of SHA-256 over the key's 32 characters, 32 upper-case |
//   |      | hex digits; the directory derives it from the key and keeps ids only      |
//
// Requests
//
//   | request                                  | answers                                |
//   |------------------------------------------|----------------------------------------|
//   | collect (the owner):                     | 200 text/plain: the offers that came,  |
//   | GET /kestrun-mailbox?wait=W              | one line each, "[" offer "]\n", in the |
//   |     [&peerinfo=3<enciphered peer text>]  | order they came (delivered offers      |
//   |     &RequestTagName=MailboxRequestTag    | leave the box); empty when none came   |
//   | Authorization: Bearer <key>              | within W seconds (0..25, default 20,   |
//   |                                          | more counts as 25), or when a newer    |
//   | held until an offer is in the box or W   | collect of the same box took over.     |
//   | seconds pass; with peerinfo the mailbox  | 400 W not a number; 401 no well-formed |
//   | is listed while it is live               | key; 429 the directory holds all the   |
//   |                                          | requests it may; 503 store away        |
//   |------------------------------------------|----------------------------------------|
//   | leave an offer:                          | 202 in the box; 404 no live mailbox    |
//   | POST /kestrun-mailbox/<id>               | with that id; 400 bad characters or no |
//   |     ?RequestTagName=OfferRequestTag      | length; 413 too large; 429 the box     |
//   | Content-Length: at most 4096             | holds MaxOffersPerMailbox offers, or   |
//   | body: the offer (IsOfferText)            | the source sent more than its share;   |
//   |                                          | 503 store away                         |
//   |------------------------------------------|----------------------------------------|
//   | relay servers:                           | 200 text/plain, one line per server    |
//   | GET /kestrun-relay                       | (below); empty when the directory      |
//   |     ?RequestTagName=RelayRequestTag      | names none; 429 beyond the source's    |
//   |                                          | share                                  |
//
// A mailbox is live from a collect until MailboxLifetime after its last held request
// ended; its offers go with it, or MailboxLifetime after they were left. A directory that
// keeps no mailboxes answers every one of these requests at once with an empty body:
// a program pauses before collecting again.
//
// Relay answer lines (tokens separated by one blank; lines end in "\n", "\r\n" read too)
//
//   | line                                         | meaning                          |
//   |----------------------------------------------|----------------------------------|
//   | "stun " ADDRESS ":" PORT                     | a STUN server                    |
//   | "turn " ADDRESS ":" PORT " " ("udp"|"tcp")   | a TURN server with credentials   |
//   |        " " USERNAME " " PASSWORD             | valid until the username's time  |
//
// ADDRESS is dotted IPv4 or "[" IPv6 "]", never a name. USERNAME is
// "<expiry, unix seconds>:kestrun" and PASSWORD base64(HMAC-SHA1(secret, USERNAME)), the
// shared-secret scheme of TURN servers ("use-auth-secret"). Other lines are passed over.
//
// Listing item: a directory reply may hold, besides the "[3" items, one line per program
// met through the directory's mailbox:
//
//   | piece      | content                                                           |
//   |------------|-------------------------------------------------------------------|
//   | "[4"       | opens the item; nothing between                                   |
//   | id         | the mailbox id, 32 upper-case hex digits                          |
//   | hex text   | the enciphered peer text, upper-case hex, as in a "[3" item       |
//   | "]"        | closes the item                                                   |
//
// Programs that read only "3" items pass these over. A reply's limit counts both kinds.

inline constexpr char MailboxPath[] = "/kestrun-mailbox";
inline constexpr char RelayPath[] = "/kestrun-relay";
inline constexpr char MailboxRequestTag[] = "4088447F398A62B2E1DE2D748F635C8F";
inline constexpr char OfferRequestTag[] = "2C77AD328DE42010DFD6C78C3B524535";
inline constexpr char RelayRequestTag[] = "6011FE7AA78248C788DCC2F7C5DB8991";
inline constexpr char MailboxWaitName[] = "wait";

inline constexpr std::size_t MailboxKeyLength = 32;
inline constexpr std::size_t MailboxIdLength = 32;
inline constexpr int MailboxWaitDefault = 20;
inline constexpr int MailboxWaitMaximum = 25;
inline constexpr int MailboxLifetimeSeconds = 60;
inline constexpr std::size_t MaxOfferBytes = 4096;
inline constexpr std::size_t MaxOffersPerMailbox = 8;
inline constexpr char MailboxItemForm = '4';
// Servers read from one relay answer at most; the rest is not read.
inline constexpr std::size_t RelayServersMaximum = 8;
// A relay answer line longer than this is passed over.
inline constexpr std::size_t RelayLineMaximum = 600;
inline constexpr char TurnUserSuffix[] = ":kestrun";

// A new mailbox key from the system's random source; empty when it has none to give.
std::string NewMailboxKey();
bool IsMailboxKey(const std::string& text);
bool IsMailboxId(const std::string& text);
// The id of a well-formed key; empty for any other text.
std::string MailboxIdOf(const std::string& key);

// "Bearer " + key, the Authorization header of a collect.
std::string MailboxAuthorization(const std::string& key);
// The key of an Authorization header value ("Bearer", in any case, one blank, the key;
// blanks around are allowed); empty when it holds no well-formed key.
std::string MailboxKeyOfAuthorization(const std::string& value);

// The requests for the directory at directoryUrl (its scheme, host and port kept; path
// and query replaced), tagged; empty when directoryUrl has no "scheme://host".
// encipheredPeerText empty: a reply box, never listed.
std::string MailboxCollectUrl(const std::string& directoryUrl, int waitSeconds,
                              const std::string& encipheredPeerText);
std::string MailboxOfferUrl(const std::string& directoryUrl, const std::string& id);
std::string RelayUrl(const std::string& directoryUrl);

// An offer as a directory takes it: 1..MaxOfferBytes characters of 0x21..0x7E without
// "[" or "]".
bool IsOfferText(const std::string& text);

// The collect answer for the offers, in their order.
std::string CollectAnswerBody(const std::vector<std::string>& offers);
// The offers of a collect answer, in their order: every "[" offer "]" whose offer passes
// IsOfferText, at most MaxOffersPerMailbox; anything else is passed over. One pass.
std::vector<std::string> CollectAnswerOffers(const std::string& body);

struct TMailboxListing {
    std::string Id;
    std::string EncipheredPeerText;

    bool operator==(const TMailboxListing&) const = default;
};

// "[4" + id + encipheredPeerText + "]" (without the line feed).
std::string MailboxListingItem(const std::string& id, const std::string& encipheredPeerText);
// The "4" items of a directory reply, in their order: a well-formed id followed by
// 2..DirectoryItemTextMaximum upper-case hex digits of an even count, at most
// DirectoryReplyItemsMaximum items. One pass.
std::vector<TMailboxListing> MailboxListings(const std::string& body);

struct TRelayServer {
    enum TKind { Stun, Turn };
    enum TTransport { Udp, Tcp };
    TKind Kind = Stun;
    std::string Address; // dotted IPv4, or IPv6 without the brackets
    int Port = 0;
    TTransport Transport = Udp; // TURN only
    std::string Username;       // TURN only
    std::string Password;       // TURN only

    bool operator==(const TRelayServer&) const = default;
};

// One line of a relay answer, with its line feed.
std::string RelayAnswerLine(const TRelayServer& server);
// The servers of a relay answer, in their order, at most RelayServersMaximum.
std::vector<TRelayServer> RelayAnswerServers(const std::string& body);

// TURN credentials by the shared-secret scheme: "<expiry>:kestrun", and
// base64(HMAC-SHA1(secret, username)).
std::string TurnUsername(std::int64_t expiryUnixSeconds);
std::string TurnPassword(const std::string& secret, const std::string& username);
