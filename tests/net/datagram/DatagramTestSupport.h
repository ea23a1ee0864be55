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
