#pragma once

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
// Every HTTP request of a Kestrun program carries this query parameter; its value names
// the kind of request, and a directory request carries DirectoryRequestTag.
inline constexpr char RequestTagName[] = "6A0B018EBC4307E00D59871951F07070";
inline constexpr char DirectoryRequestTag[] = "56FD4E32B3387BF2CC61E9FFC9FB3149";

inline constexpr char DirectoryItemForm = '3';
inline constexpr int DirectoryItemMinimum = 16; // characters between the brackets

// The enciphered peer texts of a reply body, in the order they stand (without the "3").
std::vector<std::string> DirectoryReplyItems(const std::string& body);

// One item as a directory writes it: "[3" + the enciphered peer text + "]".
std::string DirectoryReplyItem(const std::string& encipheredPeerText);
