/*
 * Computes CRC-32 from a table built at compile time. Update carries the running state in FState,
 * so feeding "1234" and then "56789" gives the same value as feeding "123456789" at once. The
 * whole-input methods reset that state first, which discards anything fed before.
 */
#include "VantorCRC32.h"

#include <array>

namespace {

constexpr std::array<std::uint32_t, 256> MakeTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> Table = MakeTable();

constexpr std::size_t StreamPiece = 2048;

} // namespace

void TVantorCRC::Update(const void* buffer, std::ptrdiff_t start, std::ptrdiff_t count) {
    if (count <= 0)
        return;
    const auto* p = static_cast<const std::uint8_t*>(buffer) + start;
    std::uint32_t state = FState;
    for (std::ptrdiff_t i = 0; i < count; ++i)
        state = Table[(state ^ p[i]) & 0xFF] ^ (state >> 8);
    FState = state;
}

std::uint32_t TVantorCRC::CrcOfBytes(const void* bytes, std::size_t count) {
    Reset();
    Update(bytes, 0, static_cast<std::ptrdiff_t>(count));
    return Value();
}

std::uint32_t TVantorCRC::CrcOfStream(std::istream& stream) {
    // An earlier read to the end leaves failbit set, and seekg would then fail.
    stream.clear();
    stream.seekg(0);
    Reset();
    char piece[StreamPiece];
    // A short last read fails yet still delivers bytes: 5000 bytes arrive as 2048, 2048 and 904.
    while (stream.read(piece, sizeof piece) || stream.gcount() > 0)
        Update(piece, 0, stream.gcount());
    return Value();
}
