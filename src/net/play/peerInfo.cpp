/*
 * Writes a peer as five joined fields and reads them back from the front of a shrinking copy, so
 * both directions must keep the same order. Reading reports no failure; the peers manager checks
 * address and port itself before it keeps a peer.
 */
#include "peerInfo.h"

#include "platform/Codec.h"
#include "platform/DayNumber.h"
#include "platform/FloatText.h"
#include "platform/NetAddress.h"
#include "util/Tools.h"

#include <charconv>
#include <cmath>

namespace {

// The whole field as a decimal integer (an optional sign, digits), or nothing.
bool ReadInteger(const std::string& field, std::int32_t& value) {
    const char* first = field.data();
    const char* last = field.data() + field.size();
    // from_chars takes a leading minus but no plus.
    if (first != last && *first == '+')
        ++first;
    if (first == last)
        return false;
    std::int32_t parsed = 0;
    const auto [end, error] = std::from_chars(first, last, parsed);
    // "80x" stops before the end and "2147483648" overflows; both leave the caller's value
    // untouched.
    if (error != std::errc() || end != last)
        return false;
    value = parsed;
    return true;
}

} // namespace

// Starting at day 0 instead would make a new peer look old enough to prune.
TPeer::TPeer() : LastSeen(Platform::NowDayNumber()) {}

std::string TPeer::ToText() const {
    return Encoder.Encode(Platform::Utf8ToGbk(Name)) + PeerTextSeparator + std::to_string(Rank) +
           PeerTextSeparator + Address + PeerTextSeparator + std::to_string(Port) +
           PeerTextSeparator + Platform::FloatToText(LastSeen);
}

void TPeer::FromText(const std::string& text) {
    FromText(text, Platform::NowDayNumber());
}

void TPeer::FromText(const std::string& text, double now) {
    std::string rest = text;
    std::string field;

    SplitFirst(rest, PeerTextSeparator, field);
    Name = Platform::GbkToUtf8(Encoder.Decode(field));

    SplitFirst(rest, PeerTextSeparator, field);
    // Cleared first, since a failed read would otherwise keep the rank of an earlier text.
    Rank = 0;
    ReadInteger(field, Rank);

    SplitFirst(rest, PeerTextSeparator, field);
    Address = field;

    SplitFirst(rest, PeerTextSeparator, field);
    Port = 0;
    ReadInteger(field, Port);

    SplitFirst(rest, PeerTextSeparator, field);
    const auto seen = Platform::TextToFloat(field);
    // "nan" and "inf" read as numbers but would keep a peer from ever growing old.
    LastSeen = seen && std::isfinite(*seen) ? *seen : now;
}

TPeer ReadPeerText(const std::string& text) {
    TPeer peer;
    peer.FromText(text);
    return peer;
}

bool IsDottedIPv4(const std::string& address) {
    return Platform::TNetAddress::Parse(address).has_value();
}
