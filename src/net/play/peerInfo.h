#pragma once

#include "util/uHexEncode.h"

#include <cstdint>
#include <string>

// The peer text: the one text form of a peer, on the wire, inside the directory request
// and reply, and in the settings file. Five fields joined by "/":
//
//   | # | field    | written as                                                   |
//   |---|----------|--------------------------------------------------------------|
//   | 1 | Name     | hex of the name's GBK bytes, two upper-case digits per byte  |
//   | 2 | Rank     | decimal                                                      |
//   | 3 | Address  | as it is (a dotted IPv4 address)                             |
//   | 4 | Port     | decimal                                                      |
//   | 5 | LastSeen | day number, general format, up to 15 digits, "." as point    |
//
// Reading is forgiving, field by field: a missing field reads as empty; a name of odd
// length reads as empty; a rank or port that is not a number reads as 0; a time that is
// not a number reads as now.
inline constexpr char PeerTextSeparator[] = "/";

// One other running copy of the program that can be invited.
class TPeer {
public:
    TPeer();

    THexEncoder Encoder;
    std::string Name; // UTF-8 here; GBK in the text form
    std::int32_t Rank = 0;
    std::string Address; // identifies the peer in a list
    std::int32_t Port = 0;
    double LastSeen = 0; // day number: when the information was made at its origin
    std::int32_t QueryCount = 0;

    std::string ToText() const;
    void FromText(const std::string& text);
    // As FromText, with the time that stands in for a missing or malformed LastSeen.
    void FromText(const std::string& text, double now);
};

// Reads a peer text into a new peer (for callers that only need the fields).
TPeer ReadPeerText(const std::string& text);

// A dotted IPv4 address in its plain form: four decimal parts of 0..255 without leading
// zeros, nothing else. Peers learned from outside are only kept with such an address, so
// a peer text can never make the program look up a name or send anywhere it did not mean
// to (a resolver reads "010.0.0.1" as octal, 8.0.0.1, which is not the address shown).
bool IsDottedIPv4(const std::string& address);
