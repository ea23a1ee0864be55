#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <vector>

// CRC-32 as in IEEE 802.3 (reflected polynomial 0xEDB88320, initial state all ones,
// result inverted), one table look-up per byte. "123456789" gives 0xCBF43926.
class TVantorCRC {
public:
    TVantorCRC() { Reset(); }

    void Reset() { FState = 0xFFFFFFFFu; }
    // Feeds buffer[start .. start+count-1]; nothing when count <= 0.
    void Update(const void* buffer, std::ptrdiff_t start, std::ptrdiff_t count);
    // The CRC of what was fed since the last Reset; the state is left as it is.
    std::uint32_t Value() const { return ~FState; }

    std::uint32_t CrcOfBytes(const void* bytes, std::size_t count);
    std::uint32_t CrcOfBytes(const std::vector<std::uint8_t>& bytes) {
        return CrcOfBytes(bytes.data(), bytes.size());
    }
    // Reads the stream from its start to its end in pieces of up to 2048 bytes; the
    // stream is left at its end.
    std::uint32_t CrcOfStream(std::istream& stream);

private:
    std::uint32_t FState;
};
