#pragma once

#include "net/datagram/DatagramFormat.h"

#include <cstdint>
#include <string>
#include <vector>

using TBytes = std::vector<std::uint8_t>;

inline TBytes ToBytes(const DatagramFormat::TBuffer& buffer, std::size_t length) {
    return TBytes(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(length));
}

inline TBytes ToBytes(const std::string& text) {
    return TBytes(text.begin(), text.end());
}

inline TBytes SingleDatagram(std::int32_t id, const std::string& text) {
    DatagramFormat::TBuffer b;
    return ToBytes(b, DatagramFormat::BuildSingle(b, id, text.data(), text.size()));
}

inline TBytes AnnounceDatagram(std::int32_t size, std::int32_t id, std::uint32_t contentCrc) {
    DatagramFormat::TBuffer b;
    return ToBytes(b, DatagramFormat::BuildAnnounce(b, size, id, contentCrc));
}

inline TBytes WindowRequestDatagram(std::int32_t id, std::int32_t start) {
    DatagramFormat::TBuffer b;
    return ToBytes(b, DatagramFormat::BuildWindowRequest(b, id, start, 512, 16));
}

inline TBytes BlockDatagram(std::int32_t id, std::int32_t offset, const TBytes& content) {
    DatagramFormat::TBuffer b;
    return ToBytes(b, DatagramFormat::BuildBlock(b, id, offset, content.data(), content.size()));
}

inline TBytes DoneDatagram(std::int32_t id) {
    DatagramFormat::TBuffer b;
    return ToBytes(b, DatagramFormat::BuildDone(b, id));
}

// Seals a datagram again after a test changed it, so that only the change counts.
inline TBytes Resealed(TBytes datagram) {
    if (datagram.size() >= 6)
        DatagramFormat::Seal(datagram.data(), datagram.size());
    return datagram;
}

// count bytes that differ from one position to the next and between messages.
inline TBytes Pattern(std::size_t count, unsigned seed = 1) {
    TBytes bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 7 + seed * 13 + i / 251) & 0xFF);
    return bytes;
}

// Ways to spoil a datagram as a faulty or hostile peer would, each sealed again unless
// the checksum is what is spoilt.
inline TBytes Truncated(TBytes datagram, std::size_t length) {
    datagram.resize(length);
    return Resealed(datagram);
}

// The 16-bit length field of a Single or Block (offset 14).
inline TBytes WithLengthField(TBytes datagram, std::uint16_t length) {
    datagram[14] = static_cast<std::uint8_t>(length);
    datagram[15] = static_cast<std::uint8_t>(length >> 8);
    return Resealed(datagram);
}

inline TBytes WithByte(TBytes datagram, std::size_t at, std::uint8_t value) {
    datagram[at] = value;
    return Resealed(datagram);
}

inline TBytes WithWrongChecksum(TBytes datagram) {
    datagram[2] ^= 0x40;
    return datagram;
}

struct TMalformed {
    const char* Name;
    TBytes Datagram;
};

// Datagrams that fail verification or are too short for what they declare.
inline std::vector<TMalformed> MalformedDatagrams() {
    return {
        {"nothing", {}},
        {"five bytes", Truncated(SingleDatagram(1, "x"), 5)},
        {"header only", Truncated(SingleDatagram(1, "x"), 6)},
        {"other magic", WithByte(SingleDatagram(1, "x"), 0, 'C')},
        {"wrong checksum", WithWrongChecksum(SingleDatagram(1, "x"))},
        {"unknown kind", WithByte(SingleDatagram(1, "x"), 1, '2')},
        {"kind 0", WithByte(DoneDatagram(1), 1, 0)},
        {"kind 0xFF", WithByte(DoneDatagram(1), 1, 0xFF)},
        {"Single cut in its fixed part", Truncated(SingleDatagram(1, "x"), 15)},
        {"Single content past its end", WithLengthField(SingleDatagram(1, "abc"), 4)},
        {"Single length 65535", WithLengthField(SingleDatagram(1, "abc"), 0xFFFF)},
        {"Announce cut", Truncated(AnnounceDatagram(100, 1, 0), 17)},
        {"WindowRequest cut", Truncated(WindowRequestDatagram(1, 0), 17)},
        {"Block cut in its fixed part", Truncated(BlockDatagram(1, 0, {1}), 15)},
        {"Block content past its end", WithLengthField(BlockDatagram(1, 0, {1, 2}), 3)},
        {"Done cut", Truncated(DoneDatagram(1), 9)},
    };
}
