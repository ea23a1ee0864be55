#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

// Where an address can be reached from. Unusable: no host has it (0/8, multicast and
// above). Loopback: this machine only. Private: a home or other network the internet does
// not route to (private, shared, link-local, protocol and benchmark ranges).
// Documentation: the ranges set aside for examples and test networks (192.0.2/24,
// 198.51.100/24, 203.0.113/24), which the internet never routes either and which test
// networks use to stand for it. Public: anywhere.
enum class TAddressScope { Unusable, Loopback, Private, Documentation, Public };

// An IPv4 address as peers exchange it: read from and written as dotted decimal text.
class TNetAddress {
public:
    TNetAddress() = default;
    explicit TNetAddress(std::uint32_t value) : FValue(value) {}

    // Four decimal parts 0..255 joined by dots, nothing else; no leading zeros beyond a
    // lone "0" (they would be read as octal elsewhere).
    static std::optional<TNetAddress> Parse(std::string_view text);

    std::uint32_t Value() const { return FValue; }
    // The part at index 0..3, from the left.
    int Part(int index) const { return static_cast<int>((FValue >> (24 - 8 * index)) & 0xFF); }
    std::string ToString() const;
    TAddressScope Scope() const;

    auto operator<=>(const TNetAddress&) const = default;

private:
    std::uint32_t FValue = 0;
};

// The scope of a dotted IPv4 text; Unusable when it is not one.
TAddressScope ScopeOf(std::string_view text);

// Whether a host at other reaches address on a network that is not the internet: both on
// this machine, or both on private networks.
bool ReachableLocally(std::string_view address, std::string_view other);

// The text that keys one peer's endpoint: "address:port".
std::string EndpointKey(const std::string& address, int port);

// The first IPv4 address of host: host itself when it is one, else what the system's
// name resolution gives; none when it gives nothing. Blocks while the system resolves.
std::optional<TNetAddress> ResolveIPv4(const std::string& host);

} // namespace Platform
