#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The directory reply: free text in which each peer stands as one bracketed item.
//
//   | piece    | content                                                          |
//   |----------|------------------------------------------------------------------|
//   | "["      | opens an item                                                    |
//   | blanks   | optional (blanks and control characters)                         |
//   | "3"      | the form of the item                                             |
//   | hex text | the enciphered peer text (upper-case hex of the text cipher)     |
//   | blanks   | optional                                                         |
//   | "]"      | closes the item                                                  |
//
// Anything outside brackets is ignored. An item with 15 characters or fewer between its
// brackets is ignored, as is one whose content does not start with "3". Every "[" is
// looked at, also one inside another item.
//
// A directory lists peer texts of at most 511 bytes (what fits in a datagram reply), so
// an item whose enciphered text is longer than such a text's is skipped unread, and a
// reply yields at most DirectoryReplyItemsMaximum items; the rest of it is not read. The
// body is read in one pass, whatever it holds.
// Every HTTP request of a Kestrun program carries this query parameter; its value names
// the kind of request, and a directory request carries DirectoryRequestTag.
inline constexpr char RequestTagName[] = "6A0B018EBC4307E00D59871951F07070";
inline constexpr char DirectoryRequestTag[] = "56FD4E32B3387BF2CC61E9FFC9FB3149";

inline constexpr char DirectoryItemForm = '3';
inline constexpr std::size_t DirectoryItemMinimum = 16; // characters between the brackets
// The longest peer text a directory may list, and its enciphered form: a length prefix
// ("511:"), the text, padded to the cipher's 8-byte blocks, two hex digits per byte.
inline constexpr std::size_t ListedPeerTextMaximum = 511;
inline constexpr std::size_t DirectoryItemTextMaximum =
    2 * ((4 + ListedPeerTextMaximum + 7) / 8 * 8);
// Room for the "3" and a few blanks around the enciphered text.
inline constexpr std::size_t DirectoryItemSpanMaximum = DirectoryItemTextMaximum + 64;
inline constexpr std::size_t DirectoryReplyItemsMaximum = 200;

// The enciphered peer texts of a reply body, in the order they stand (without the "3").
std::vector<std::string> DirectoryReplyItems(const std::string& body);

// One item as a directory writes it: "[3" + the enciphered peer text + "]".
std::string DirectoryReplyItem(const std::string& encipheredPeerText);
