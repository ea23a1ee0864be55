#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

// Where an address can be reached from: this machine only, a home or other network that
// the internet does not route to (private, link-local, shared, documentation, reserved
// and multicast ranges), or anywhere.
enum class TAddressScope { Loopback, Private, Public };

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

// The text that keys one peer's endpoint: "address:port".
std::string EndpointKey(const std::string& address, int port);

// The first IPv4 address of host: host itself when it is one, else what the system's
// name resolution gives; none when it gives nothing. Blocks while the system resolves.
std::optional<TNetAddress> ResolveIPv4(const std::string& host);

} // namespace Platform
