// A peer text from outside (a datagram, a directory, the settings file): every field
// reads to something usable, and writing the peer out and reading it again keeps every
// field (once the time has been rounded to what the text form holds). An address is
// taken as dotted IPv4 exactly when the system's own parser takes it.
#include "FuzzInput.h"

#include "net/play/peerInfo.h"

#include <arpa/inet.h>

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    const std::string text = input.Rest();
    constexpr double Now = 46000.5;

    TPeer peer;
    peer.FromText(text, Now);
    FUZZ_CHECK(std::isfinite(peer.LastSeen));
    FUZZ_CHECK(peer.Address.find('/') == std::string::npos);

    TPeer again;
    again.FromText(peer.ToText(), Now + 1);
    FUZZ_CHECK(again.Rank == peer.Rank);
    FUZZ_CHECK(again.Port == peer.Port);
    FUZZ_CHECK(again.Address == peer.Address);
    // The time is written with 15 digits and the name in GBK: the first writing may
    // round the one and drop bytes of the other that are not GBK, later ones change
    // nothing.
    TPeer third;
    third.FromText(again.ToText(), Now);
    FUZZ_CHECK(third.LastSeen == again.LastSeen);
    FUZZ_CHECK(third.Name == again.Name);

    in_addr parsed{};
    const bool plain = peer.Address.find('\0') == std::string::npos &&
                       inet_pton(AF_INET, peer.Address.c_str(), &parsed) == 1;
    FUZZ_CHECK(IsDottedIPv4(peer.Address) == plain);
    return 0;
}
