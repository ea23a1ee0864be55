// One datagram from the network: checked and taken apart without reading past its end,
// and whatever decodes builds again into a datagram that decodes to the same fields.
// The first byte steers: bit 0 seals the rest, so that runs get past the checksum.
#include "FuzzInput.h"

#include "net/datagram/DatagramFormat.h"

#include <cstring>
#include <vector>

using namespace DatagramFormat;

namespace {

std::size_t Rebuild(TBuffer& buffer, const TDatagram& d) {
    switch (d.Kind) {
    case TKind::Single:
        return BuildSingle(buffer, d.Id, d.Content, d.ContentLength);
    case TKind::Announce:
        return BuildAnnounce(buffer, d.Size, d.Id, d.ContentCrc);
    case TKind::WindowRequest:
        return BuildWindowRequest(buffer, d.Id, d.Offset, d.BlockSize, d.BlockCount);
    case TKind::Block:
        return BuildBlock(buffer, d.Id, d.Offset, d.Content, d.ContentLength);
    case TKind::Done:
        return BuildDone(buffer, d.Id);
    }
    return 0;
}

bool SameFields(const TDatagram& a, const TDatagram& b) {
    return a.Kind == b.Kind && a.Id == b.Id && a.Size == b.Size && a.ContentCrc == b.ContentCrc &&
           a.Offset == b.Offset && a.BlockSize == b.BlockSize && a.BlockCount == b.BlockCount &&
           a.ContentLength == b.ContentLength &&
           (a.ContentLength == 0 || std::memcmp(a.Content, b.Content, a.ContentLength) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    const std::uint8_t steer = input.Byte();
    const std::string rest = input.Rest();
    // An exact-size copy, so that the address sanitizer sees any read past the end.
    std::vector<std::uint8_t> datagram(rest.begin(), rest.end());
    if ((steer & 1) && datagram.size() >= 6)
        Seal(datagram.data(), datagram.size());

    const bool verified = Verify(datagram.data(), datagram.size());
    const std::optional<TDatagram> decoded = Decode(datagram.data(), datagram.size());
    if (!decoded)
        return 0;
    FUZZ_CHECK(verified);
    const TDatagram& d = *decoded;
    if (d.ContentLength > 0) {
        FUZZ_CHECK(d.Content >= datagram.data());
        FUZZ_CHECK(d.Content + d.ContentLength <= datagram.data() + datagram.size());
    }

    TBuffer buffer;
    const std::size_t length = Rebuild(buffer, d);
    if (length == 0) {
        // Only content too long for one datagram of ours is refused.
        FUZZ_CHECK(d.ContentLength > MaxContent);
        return 0;
    }
    FUZZ_CHECK(length <= MaxDatagramSize);
    const std::vector<std::uint8_t> again(buffer.begin(), buffer.begin() + length);
    const std::optional<TDatagram> redecoded = Decode(again.data(), again.size());
    FUZZ_CHECK(redecoded && SameFields(d, *redecoded));
    return 0;
}
