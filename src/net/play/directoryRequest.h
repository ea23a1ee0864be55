#pragma once

#include <string>

// The directory request: an HTTP GET of a directory's address with these query
// parameters, in this order.
//
//   | parameter      | value                                                            |
//   |----------------|------------------------------------------------------------------|
//   | "peerinfo"     | "3" + the enciphered own peer text (upper-case hex of the text   |
//   |                | cipher); sent only from a public address                         |
//   | RequestTagName | DirectoryRequestTag (directoryReply.h); every HTTP request of    |
//   |                | a Kestrun program carries RequestTagName with its kind's value   |
//
// Programs and directories encipher the peer text with a shared key: DefaultPeerKey
// unless a setting names another.
inline constexpr char PeerInfoName[] = "peerinfo";
inline constexpr char DefaultPeerKey[] = "Q2MWRT59607XPV3A";

// The key to use for a configured one: the configured key, DefaultPeerKey when empty.
std::string PeerKeyOrDefault(const std::string& configured);

// A directory's address with the announcement of this program; the address alone when
// encipheredPeerText is empty (not announced).
std::string DirectoryAnnouncementUrl(const std::string& directory,
                                     const std::string& encipheredPeerText);

// The url with the request tag added: "?" or "&" + RequestTagName + "=" + tag.
std::string TaggedRequestUrl(const std::string& url, const std::string& tag);
