// The datagrams, every multi-byte field little-endian, offsets from the start:
//
//   every kind   0  1  magic 'c' (0x63)
//                1  1  kind
//                2  4  CRC-32 of the whole datagram, computed with these 4 bytes zero
//
//   Single        '1' 0x31   16 + L bytes
//                6  4  identifier at the sender (signed)
//               10  4  reserved: written 0, ignored
//               14  2  content length L
//               16  L  content
//   Announce      '!' 0x21   18 bytes
//                6  4  total content size (signed)
//               10  4  identifier at the sender   <- at 10, not 6
//               14  4  CRC-32 of the whole content
//   WindowRequest '"' 0x22   18 bytes
//                6  4  identifier
//               10  4  window start: content offset of the first block wanted (signed)
//               14  2  block size
//               16  2  block count
//   Block         '#' 0x23   16 + N bytes
//                6  4  identifier
//               10  4  content offset of this block (signed)
//               14  2  block length N
//               16  N  content from that offset
//   Done          '$' 0x24   10 bytes
//                6  4  identifier
//
// A datagram may be longer than its kind needs; the checksum covers all of it.

#include "DatagramFormat.h"

#include "VantorCRC32.h"

#include <cstring>

namespace DatagramFormat {
namespace {

constexpr std::uint8_t Magic = 0x63;
constexpr std::size_t KindAt = 1;
constexpr std::size_t ChecksumAt = 2;
constexpr std::size_t HeaderSize = 6;

// Announce carries the total size at this offset and its identifier four bytes later, so Decode
// and the builders must pick the offset by kind.
constexpr std::size_t IdAt = 6; // all kinds but Announce
constexpr std::size_t SingleLengthAt = 14;
constexpr std::size_t SingleContentAt = 16;
constexpr std::size_t AnnounceSizeAt = 6;
constexpr std::size_t AnnounceIdAt = 10;
constexpr std::size_t AnnounceCrcAt = 14;
constexpr std::size_t AnnounceSize = 18;
constexpr std::size_t WindowStartAt = 10;
constexpr std::size_t WindowBlockSizeAt = 14;
constexpr std::size_t WindowBlockCountAt = 16;
constexpr std::size_t WindowRequestSize = 18;
constexpr std::size_t BlockOffsetAt = 10;
constexpr std::size_t BlockLengthAt = 14;
constexpr std::size_t BlockContentAt = 16;
constexpr std::size_t DoneSize = 10;

// BuildSingle and BuildBlock check a length against MaxContent alone. These two equalities turn
// that check into a bound on the whole datagram, so a longer header must be matched by a change to
// the limits.
static_assert(MaxDatagramSize == SingleContentAt + MaxContent);
static_assert(MaxDatagramSize == BlockContentAt + MaxContent);

std::uint16_t Read16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t Read32(const std::uint8_t* p) {
    // Each byte is widened to unsigned before its shift. Left as a promoted int, a top byte of
    // 0x80 or more would be shifted into the sign bit.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Undoes the cast to unsigned that the builders make: -1 travels as FF FF FF FF and comes back as
// -1.
std::int32_t ReadSigned32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(Read32(p));
}

void Write16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void Write32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Content of length bytes at contentAt, behind a length field at lengthAt.
bool ReadContent(const std::uint8_t* data, std::size_t length, std::size_t lengthAt,
                 std::size_t contentAt, TDatagram& datagram) {
    // This test comes first for two reasons: the length field lies before contentAt, so it is now
    // known to be there, and the subtraction below cannot wrap around.
    if (length < contentAt)
        return false;
    const std::size_t count = Read16(data + lengthAt);
    // With 20 bytes received and content at 16, a count of up to 4 passes. A smaller count is fine
    // too, and the bytes after the content are ignored.
    if (count > length - contentAt)
        return false;
    // Points into the received bytes without copying them, so the datagram may be used only as
    // long as that buffer lives unchanged.
    datagram.Content = data + contentAt;
    datagram.ContentLength = count;
    return true;
}

} // namespace

bool Verify(const std::uint8_t* data, std::size_t length) {
    if (data == nullptr || length < HeaderSize || data[0] != Magic)
        return false;
    // Four zero bytes stand in for the checksum field, which gives the sum Seal computed while
    // leaving the received data untouched. A 10-byte datagram is summed as 2 bytes, 4 zeros and
    // the last 4 bytes.
    const std::uint8_t zero[4] = {};
    TVantorCRC crc;
    crc.Update(data, 0, ChecksumAt);
    crc.Update(zero, 0, sizeof zero);
    crc.Update(data, HeaderSize, static_cast<std::ptrdiff_t>(length - HeaderSize));
    return crc.Value() == Read32(data + ChecksumAt);
}

// Nothing is read before the checksum matches, and each kind then checks its own minimum length
// before its fields. Values are passed on as received: whether an offset, size or block count
// makes sense is for the caller to decide.
std::optional<TDatagram> Decode(const std::uint8_t* data, std::size_t length) {
    if (!Verify(data, length))
        return std::nullopt;
    TDatagram d;
    d.Kind = static_cast<TKind>(data[KindAt]);
    switch (d.Kind) {
    case TKind::Single:
        if (!ReadContent(data, length, SingleLengthAt, SingleContentAt, d))
            return std::nullopt;
        d.Id = ReadSigned32(data + IdAt);
        return d;
    case TKind::Announce:
        if (length < AnnounceSize)
            return std::nullopt;
        d.Size = ReadSigned32(data + AnnounceSizeAt);
        d.Id = ReadSigned32(data + AnnounceIdAt);
        d.ContentCrc = Read32(data + AnnounceCrcAt);
        return d;
    case TKind::WindowRequest:
        if (length < WindowRequestSize)
            return std::nullopt;
        d.Id = ReadSigned32(data + IdAt);
        d.Offset = ReadSigned32(data + WindowStartAt);
        d.BlockSize = Read16(data + WindowBlockSizeAt);
        d.BlockCount = Read16(data + WindowBlockCountAt);
        return d;
    case TKind::Block:
        if (!ReadContent(data, length, BlockLengthAt, BlockContentAt, d))
            return std::nullopt;
        d.Id = ReadSigned32(data + IdAt);
        d.Offset = ReadSigned32(data + BlockOffsetAt);
        return d;
    case TKind::Done:
        if (length < DoneSize)
            return std::nullopt;
        d.Id = ReadSigned32(data + IdAt);
        return d;
    }
    // Reached by a datagram with a matching checksum whose kind is none of the five.
    return std::nullopt;
}

void FillHeader(std::uint8_t* buffer, TKind kind) {
    buffer[0] = Magic;
    buffer[KindAt] = static_cast<std::uint8_t>(kind);
    Write32(buffer + ChecksumAt, 0);
}

// Has to be the last step of a builder, since a byte changed afterwards no longer fits the
// checksum. The field is cleared first because it is part of the summed range, which also lets a
// datagram be sealed again after a change.
void Seal(std::uint8_t* buffer, std::size_t length) {
    Write32(buffer + ChecksumAt, 0);
    Write32(buffer + ChecksumAt, TVantorCRC().CrcOfBytes(buffer, length));
}

// Returns the number of bytes to send, 116 for 100 bytes of content. Zero means the content is too
// long, and the buffer is then left as it was.
std::size_t BuildSingle(TBuffer& buffer, std::int32_t id, const void* content, std::size_t length) {
    if (length > MaxContent)
        return 0;
    std::uint8_t* p = buffer.data();
    FillHeader(p, TKind::Single);
    Write32(p + IdAt, static_cast<std::uint32_t>(id));
    // Written out because the caller's buffer may still hold bytes of an earlier datagram.
    Write32(p + IdAt + 4, 0); // reserved
    Write16(p + SingleLengthAt, static_cast<std::uint16_t>(length));
    // Empty content may come with a null pointer, which memcpy does not allow even for a length of
    // zero.
    if (length > 0)
        std::memcpy(p + SingleContentAt, content, length);
    Seal(p, SingleContentAt + length);
    return SingleContentAt + length;
}

// contentCrc covers the whole content that is being announced and is separate from the header's
// checksum, which covers just these 18 bytes.
std::size_t BuildAnnounce(TBuffer& buffer, std::int32_t size, std::int32_t id,
                          std::uint32_t contentCrc) {
    std::uint8_t* p = buffer.data();
    FillHeader(p, TKind::Announce);
    Write32(p + AnnounceSizeAt, static_cast<std::uint32_t>(size));
    Write32(p + AnnounceIdAt, static_cast<std::uint32_t>(id));
    Write32(p + AnnounceCrcAt, contentCrc);
    Seal(p, AnnounceSize);
    return AnnounceSize;
}

// windowStart counts bytes of content, not blocks. A start of 4000 with 8 blocks of 1000 bytes
// asks for the content from 4000 up to, but not including, 12000.
std::size_t BuildWindowRequest(TBuffer& buffer, std::int32_t id, std::int32_t windowStart,
                               std::uint16_t blockSize, std::uint16_t blockCount) {
    std::uint8_t* p = buffer.data();
    FillHeader(p, TKind::WindowRequest);
    Write32(p + IdAt, static_cast<std::uint32_t>(id));
    Write32(p + WindowStartAt, static_cast<std::uint32_t>(windowStart));
    Write16(p + WindowBlockSizeAt, blockSize);
    Write16(p + WindowBlockCountAt, blockCount);
    Seal(p, WindowRequestSize);
    return WindowRequestSize;
}

// offset is the place of the block in the whole content, so a receiver can put it there whatever
// the order of arrival. With blocks of 1000 bytes the third one has offset 2000.
std::size_t BuildBlock(TBuffer& buffer, std::int32_t id, std::int32_t offset, const void* content,
                       std::size_t length) {
    if (length > MaxContent)
        return 0;
    std::uint8_t* p = buffer.data();
    FillHeader(p, TKind::Block);
    Write32(p + IdAt, static_cast<std::uint32_t>(id));
    Write32(p + BlockOffsetAt, static_cast<std::uint32_t>(offset));
    Write16(p + BlockLengthAt, static_cast<std::uint16_t>(length));
    if (length > 0)
        std::memcpy(p + BlockContentAt, content, length);
    Seal(p, BlockContentAt + length);
    return BlockContentAt + length;
}

std::size_t BuildDone(TBuffer& buffer, std::int32_t id) {
    std::uint8_t* p = buffer.data();
    FillHeader(p, TKind::Done);
    Write32(p + IdAt, static_cast<std::uint32_t>(id));
    Seal(p, DoneSize);
    return DoneSize;
}

} // namespace DatagramFormat
