/*
 * Parses, prints and classifies IPv4 addresses, and resolves host names to them. An address is one
 * 32-bit number in host byte order with the leftmost part in the top bits; text checks go through
 * Parse and then Scope, so malformed text ends up as Unusable.
 */
#include "NetAddress.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace Platform {

std::optional<TNetAddress> TNetAddress::Parse(std::string_view text) {
    std::uint32_t value = 0;
    std::size_t at = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (at >= text.size() || text[at] != '.')
                return std::nullopt;
            ++at;
        }
        const std::size_t start = at;
        int number = 0;
        // Stopping after three digits keeps number at 999 or below; a fourth digit is left over
        // and fails the next dot or end check.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 3)
            number = number * 10 + (text[at++] - '0');
        const std::size_t digits = at - start;
        if (digits == 0 || number > 255 || (digits > 1 && text[start] == '0'))
            return std::nullopt;
        value = (value << 8) | static_cast<std::uint32_t>(number);
    }
    if (at != text.size())
        return std::nullopt;
    return TNetAddress(value);
}

std::string TNetAddress::ToString() const {
    return std::to_string(Part(0)) + "." + std::to_string(Part(1)) + "." + std::to_string(Part(2)) +
           "." + std::to_string(Part(3));
}

TAddressScope TNetAddress::Scope() const {
    const int a = Part(0), b = Part(1), c = Part(2);
    if (a == 0 || a >= 224)
        return TAddressScope::Unusable;
    if (a == 127)
        return TAddressScope::Loopback;
    if ((a == 192 && b == 0 && c == 2) || (a == 198 && b == 51 && c == 100) ||
        (a == 203 && b == 0 && c == 113))
        return TAddressScope::Documentation;
    const bool notRouted = a == 10 || (a == 100 && b >= 64 && b <= 127) || // private, shared,
                           (a == 169 && b == 254) ||                       // link-local,
                           (a == 172 && b >= 16 && b <= 31) ||             // private,
                           (a == 192 && b == 168) ||                       // private,
                           (a == 192 && b == 0 && c == 0) ||               // protocol,
                           (a == 198 && (b == 18 || b == 19));             // benchmark
    return notRouted ? TAddressScope::Private : TAddressScope::Public;
}

TAddressScope ScopeOf(std::string_view text) {
    const auto address = TNetAddress::Parse(text);
    return address ? address->Scope() : TAddressScope::Unusable;
}

bool ReachableLocally(std::string_view address, std::string_view other) {
    // Equal scopes alone are not enough: two Public, Documentation or Unusable addresses give
    // false. Nor does Loopback pair with Private.
    const TAddressScope scope = ScopeOf(address);
    return (scope == TAddressScope::Loopback || scope == TAddressScope::Private) &&
           ScopeOf(other) == scope;
}

std::string EndpointKey(const std::string& address, int port) {
    return address + ":" + std::to_string(port);
}

std::optional<TNetAddress> ResolveIPv4(const std::string& host) {
    // Dotted text is answered here without asking the resolver, so it does not block.
    if (auto plain = TNetAddress::Parse(host))
        return plain;
    if (host.empty())
        return std::nullopt;
    addrinfo hints{};
    // Restricting the family to IPv4 is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return std::nullopt;
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    // The address arrives in network byte order and is copied out before the list that holds it is
    // freed.
    const TNetAddress result(ntohl(address->sin_addr.s_addr));
    freeaddrinfo(found);
    return result;
}

} // namespace Platform
