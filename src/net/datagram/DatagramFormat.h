#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

// Building and checking the datagrams of the reliable datagram endpoint, over plain
// bytes. The layout is written down once, in DatagramFormat.cpp; nothing else knows
// where a field stands.
namespace DatagramFormat {

enum class TKind : std::uint8_t {
    Single = 0x31,        // '1': a whole message
    Announce = 0x21,      // '!': a bulk message is coming
    WindowRequest = 0x22, // '"': the receiver asks for a window of blocks
    Block = 0x23,         // '#': one block of bulk content
    Done = 0x24,          // '$': the receiver has the whole message
};

// The most content this endpoint puts into one datagram, and the largest datagram it
// builds (a Single or Block carrying that much).
constexpr std::size_t MaxContent = 512;
constexpr std::size_t MaxDatagramSize = 528;

// The window a receiver asks for: 16 blocks of 512 bytes.
constexpr std::uint16_t WindowBlockSize = 512;
constexpr std::uint16_t WindowBlockCount = 16;

using TBuffer = std::array<std::uint8_t, MaxDatagramSize>;

// The fields of a datagram that passed Decode. Content points into the datagram.
struct TDatagram {
    TKind Kind = TKind::Single;
    std::int32_t Id = 0;                   // every kind but Announce's is where its layout says
    std::int32_t Size = 0;                 // Announce: total content size
    std::uint32_t ContentCrc = 0;          // Announce: CRC-32 of the whole content
    std::int32_t Offset = 0;               // WindowRequest: window start; Block: content offset
    std::uint16_t BlockSize = 0;           // WindowRequest
    std::uint16_t BlockCount = 0;          // WindowRequest
    const std::uint8_t* Content = nullptr; // Single, Block
    std::size_t ContentLength = 0;         // Single, Block
};

// Magic and checksum: at least the common header, the right magic, and a CRC-32 over
// the whole datagram (checksum field taken as zero) equal to the checksum field.
bool Verify(const std::uint8_t* data, std::size_t length);

// Verify, a known kind, at least the fixed part of that kind and no declared content
// running past the end. Anything else gives nothing.
std::optional<TDatagram> Decode(const std::uint8_t* data, std::size_t length);

void FillHeader(std::uint8_t* buffer, TKind kind);
// Writes the checksum of buffer[0 .. length-1] into its header.
void Seal(std::uint8_t* buffer, std::size_t length);

// Each builds a sealed datagram at the start of buffer and returns its length; 0 when
// the content is longer than MaxContent.
std::size_t BuildSingle(TBuffer& buffer, std::int32_t id, const void* content, std::size_t length);
std::size_t BuildAnnounce(TBuffer& buffer, std::int32_t size, std::int32_t id,
                          std::uint32_t contentCrc);
std::size_t BuildWindowRequest(TBuffer& buffer, std::int32_t id, std::int32_t windowStart,
                               std::uint16_t blockSize, std::uint16_t blockCount);
std::size_t BuildBlock(TBuffer& buffer, std::int32_t id, std::int32_t offset, const void* content,
                       std::size_t length);
std::size_t BuildDone(TBuffer& buffer, std::int32_t id);

} // namespace DatagramFormat
