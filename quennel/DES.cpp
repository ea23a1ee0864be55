#include "DES.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <new>

// The tables are the published DES tables, 1-based bit numbers. The key schedule
// applies them bit by bit as listed; the block path uses per-nibble and per-byte tables
// derived from them at compile time, which give the same results at a fraction of the
// cost.
namespace {

// clang-format off
constexpr std::uint8_t InitialPermutation[64] = {
    58, 50, 42, 34, 26, 18, 10,  2,
    60, 52, 44, 36, 28, 20, 12,  4,
    62, 54, 46, 38, 30, 22, 14,  6,
    64, 56, 48, 40, 32, 24, 16,  8,
    57, 49, 41, 33, 25, 17,  9,  1,
    59, 51, 43, 35, 27, 19, 11,  3,
    61, 53, 45, 37, 29, 21, 13,  5,
    63, 55, 47, 39, 31, 23, 15,  7};

constexpr std::uint8_t FinalPermutation[64] = {
    40,  8, 48, 16, 56, 24, 64, 32,
    39,  7, 47, 15, 55, 23, 63, 31,
    38,  6, 46, 14, 54, 22, 62, 30,
    37,  5, 45, 13, 53, 21, 61, 29,
    36,  4, 44, 12, 52, 20, 60, 28,
    35,  3, 43, 11, 51, 19, 59, 27,
    34,  2, 42, 10, 50, 18, 58, 26,
    33,  1, 41,  9, 49, 17, 57, 25};

constexpr std::uint8_t Expansion[48] = {
    32,  1,  2,  3,  4,  5,
     4,  5,  6,  7,  8,  9,
     8,  9, 10, 11, 12, 13,
    12, 13, 14, 15, 16, 17,
    16, 17, 18, 19, 20, 21,
    20, 21, 22, 23, 24, 25,
    24, 25, 26, 27, 28, 29,
    28, 29, 30, 31, 32,  1};

constexpr std::uint8_t RoundPermutation[32] = {
    16,  7, 20, 21,
    29, 12, 28, 17,
     1, 15, 23, 26,
     5, 18, 31, 10,
     2,  8, 24, 14,
    32, 27,  3,  9,
    19, 13, 30,  6,
    22, 11,  4, 25};

constexpr std::uint8_t PermutedChoice1[56] = {
    57, 49, 41, 33, 25, 17,  9,
     1, 58, 50, 42, 34, 26, 18,
    10,  2, 59, 51, 43, 35, 27,
    19, 11,  3, 60, 52, 44, 36,
    63, 55, 47, 39, 31, 23, 15,
     7, 62, 54, 46, 38, 30, 22,
    14,  6, 61, 53, 45, 37, 29,
    21, 13,  5, 28, 20, 12,  4};

constexpr std::uint8_t PermutedChoice2[48] = {
    14, 17, 11, 24,  1,  5,
     3, 28, 15,  6, 21, 10,
    23, 19, 12,  4, 26,  8,
    16,  7, 27, 20, 13,  2,
    41, 52, 31, 37, 47, 55,
    30, 40, 51, 45, 33, 48,
    44, 49, 39, 56, 34, 53,
    46, 42, 50, 36, 29, 32};

constexpr std::uint8_t Rotations[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
// clang-format on

constexpr std::uint8_t SBoxes[8][4][16] = {
    {{14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7},
     {0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8},
     {4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0},
     {15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13}},
    {{15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10},
     {3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5},
     {0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15},
     {13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9}},
    {{10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8},
     {13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1},
     {13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7},
     {1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12}},
    {{7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15},
     {13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9},
     {10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4},
     {3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14}},
    {{2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9},
     {14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6},
     {4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14},
     {11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3}},
    {{12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11},
     {10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8},
     {9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6},
     {4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13}},
    {{4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1},
     {13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6},
     {1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2},
     {6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12}},
    {{13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7},
     {1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2},
     {7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8},
     {2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11}}};

constexpr bool SBoxRowsArePermutations() {
    for (const auto& box : SBoxes)
        for (const auto& row : box) {
            unsigned seen = 0;
            for (std::uint8_t v : row)
                seen |= 1u << v;
            if (seen != 0xFFFF)
                return false;
        }
    return true;
}
static_assert(SBoxRowsArePermutations(), "a DES S-box row is mistyped");

// The library's bit numbering: DES bit k+1 is this bit of the little-endian number.
constexpr std::uint64_t BitMask(int k) {
    return std::uint64_t{0x80} >> (k % 8) << (8 * (k / 8));
}

// S-box n (1..8) read at a 6-bit value: row from the outer bits, column from the inner.
constexpr std::uint8_t SBox(int n, unsigned x) {
    return SBoxes[n - 1][((x >> 4) & 2) | (x & 1)][(x >> 1) & 15];
}

// Table t pairs S-boxes 2t+1 (high nibble) and 2t+2 (low nibble) on one 12-bit index,
// so a round needs four look-ups instead of eight.
constexpr std::array<std::uint8_t, CDES::SBoxTableSize> MakeSBoxTable() {
    std::array<std::uint8_t, CDES::SBoxTableSize> table{};
    for (int t = 0; t < 4; ++t)
        for (unsigned j = 0; j < 4096; ++j)
            table[t * 4096 + j] =
                static_cast<std::uint8_t>(SBox(2 * t + 1, j >> 6) << 4 | SBox(2 * t + 2, j & 63));
    return table;
}
constexpr auto CombinedSBoxes = MakeSBoxTable();

// The block path holds L and R as 32-bit numbers with DES bit 1 as the most significant
// bit ("big-endian order"), where the expansion is a pair of shifts and the S-box indices
// are plain bit fields. Each table below gives, for one input nibble or byte at one
// place, the bits it contributes to a permutation's output; OR-ing the entries of all
// input pieces equals the bit-by-bit permutation.

// IP and IP^-1 work on nibbles rather than bytes: twice the look-ups per block, but
// tables of 2 KiB instead of 16 KiB, which leaves the first-level cache to the rounds.
// Nibble n of a byte-ordered value is the high (n even) or low half of byte n / 2.
using TNibbleTables = std::array<std::array<std::uint64_t, 16>, 16>;

// IP: nibble n of the buffer -> 64-bit output in big-endian order.
constexpr TNibbleTables MakeInitialTables() {
    TNibbleTables tables{};
    for (int n = 0; n < 16; ++n)
        for (unsigned v = 0; v < 16; ++v)
            for (int o = 0; o < 64; ++o) {
                const int e = InitialPermutation[o] - 1;
                if (e / 4 == n && (v & (0x8u >> (e % 4))))
                    tables[n][v] |= std::uint64_t{1} << (63 - o);
            }
    return tables;
}

// IP^-1: nibble n of the big-endian R||L block -> output in the buffer's byte order.
constexpr TNibbleTables MakeFinalTables() {
    TNibbleTables tables{};
    for (int n = 0; n < 16; ++n)
        for (unsigned v = 0; v < 16; ++v)
            for (int o = 0; o < 64; ++o) {
                const int e = FinalPermutation[o] - 1;
                if (e / 4 == n && (v & (0x8u >> (e % 4))))
                    tables[n][v] |= BitMask(o);
            }
    return tables;
}

// P: S-box output byte t (S-box 2t+1 in the high nibble) -> 32-bit big-endian output.
constexpr std::array<std::array<std::uint32_t, 256>, 4> MakeRoundPermutationTables() {
    std::array<std::array<std::uint32_t, 256>, 4> tables{};
    for (int t = 0; t < 4; ++t)
        for (unsigned v = 0; v < 256; ++v)
            for (int o = 0; o < 32; ++o) {
                const int e = RoundPermutation[o] - 1;
                if (e / 8 == t && (v & (0x80u >> (e % 8))))
                    tables[t][v] |= std::uint32_t{1} << (31 - o);
            }
    return tables;
}

constexpr auto InitialTables = MakeInitialTables();
constexpr auto FinalTables = MakeFinalTables();
constexpr auto RoundPermutationTables = MakeRoundPermutationTables();

// The expansion E in big-endian order: rotating R right by one gives the sequence of
// DES bits 32, 1, 2, ..., 31; written twice in a row, E's 6-bit group j is the slice
// that starts at index 4j. This must agree with the Expansion table (checked below).
constexpr std::uint64_t ExpansionSource(std::uint32_t r) {
    const std::uint64_t rotated = (r >> 1) | (r << 31);
    return rotated << 32 | rotated;
}
constexpr unsigned ExpansionGroup(std::uint64_t source, int j) {
    return static_cast<unsigned>(source >> (58 - 4 * j)) & 63;
}

constexpr bool ExpansionMatchesTable() {
    for (int bit = 0; bit < 32; ++bit) {
        const std::uint32_t r = std::uint32_t{1} << (31 - bit); // DES bit (bit + 1) alone
        const std::uint64_t source = ExpansionSource(r);
        for (int o = 0; o < 48; ++o) {
            const bool fromTable = Expansion[o] == bit + 1;
            const bool fromShifts = (ExpansionGroup(source, o / 6) >> (5 - o % 6)) & 1;
            if (fromTable != fromShifts)
                return false;
        }
    }
    return true;
}
static_assert(ExpansionMatchesTable(), "the shift form of E differs from the table");

std::uint64_t ReadLittleEndian(const std::uint8_t* bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value |= std::uint64_t{bytes[i]} << (8 * i);
    return value;
}

void WriteLittleEndian(std::uint8_t* bytes, std::uint64_t value) {
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Subkey in big-endian order: BitMasks[k] becomes bit 63 - k.
std::uint64_t ToBigEndianOrder(std::uint64_t value) {
    return __builtin_bswap64(value);
}

} // namespace

CDES* CDES::Create(TAllocator allocate) {
    void* memory = allocate(sizeof(CDES));
    if (!memory)
        return nullptr;
    CDES* des = new (memory) CDES;
    for (int k = 0; k < 64; ++k)
        des->BitMasks[k] = BitMask(k);
    des->ErrorCode = 0;
    des->SBoxTable = nullptr;
    des->SetKey(DefaultKeyText);
    des->SBoxTable = static_cast<std::uint8_t*>(allocate(SBoxTableSize));
    if (des->SBoxTable)
        std::memcpy(des->SBoxTable, CombinedSBoxes.data(), SBoxTableSize);
    else
        des->ErrorCode = 1;
    return des;
}

void CDES::Free(CDES* des) {
    if (!des)
        return;
    std::free(des->SBoxTable);
    des->~CDES();
    std::free(des);
}

void CDES::SetKey(const char* keyText) {
    // A null text is taken as the empty one rather than read.
    if (!keyText)
        keyText = "";
    std::memset(KeyBytes, 0, sizeof KeyBytes);
    // Doubling drops each character's top bit and leaves the parity position 0.
    for (int i = 0; i < 8 && keyText[i] != '\0'; ++i)
        KeyBytes[i] = static_cast<std::uint8_t>(static_cast<unsigned char>(keyText[i]) << 1);
    SetDesKey(DesKey());
}

std::uint64_t CDES::DesKey() const {
    // Each key byte is sign-extended before it is shifted into place, so a byte with its
    // top bit set turns every later byte of K into 0xFF. Installations in the field
    // derive their keys this way; it stays.
    std::uint64_t key = 0;
    for (int i = 0; i < 8; ++i) {
        const auto extended = static_cast<std::uint64_t>(
            static_cast<std::int64_t>(static_cast<std::int8_t>(KeyBytes[i])));
        key |= extended << (8 * i);
    }
    return key;
}

void CDES::SetDesKey(std::uint64_t key) {
    // PC-1 into 56 flags: C is the first 28, D the last 28.
    std::uint8_t flags[56];
    for (int i = 0; i < 56; ++i)
        flags[i] = (key & BitMasks[PermutedChoice1[i] - 1]) != 0;
    for (int r = 0; r < 16; ++r) {
        for (int step = 0; step < Rotations[r]; ++step)
            for (std::uint8_t* half : {flags, flags + 28}) {
                const std::uint8_t front = half[0];
                std::memmove(half, half + 1, 27);
                half[27] = front;
            }
        std::uint64_t subKey = 0;
        for (int i = 0; i < 48; ++i)
            if (flags[PermutedChoice2[i] - 1])
                subKey |= BitMasks[i];
        SubKeys[r] = subKey;
    }
}

int CDES::Encrypt(void* buffer, std::uint32_t length) {
    return Process(buffer, length, false);
}

int CDES::Decrypt(void* buffer, std::uint32_t length) {
    return Process(buffer, length, true);
}

int CDES::Process(void* buffer, std::uint32_t length, bool decipher) {
    if (length % 8 != 0) {
        ErrorCode = 2;
        return 0;
    }
    if (!SBoxTable) {
        ErrorCode = 1;
        return 0;
    }
    TRoundKeys roundKeys;
    PrepareRoundKeys(roundKeys, decipher);
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    std::uint32_t offset = 0;
    for (; offset + 16 <= length; offset += 16)
        CipherBlocks<2>(bytes + offset, roundKeys);
    if (offset < length)
        CipherBlocks<1>(bytes + offset, roundKeys);
    return 1;
}

void CDES::PrepareRoundKeys(TRoundKeys& roundKeys, bool decipher) const {
    for (int n = 0; n < 16; ++n) {
        const std::uint64_t subKey = ToBigEndianOrder(SubKeys[decipher ? 15 - n : n]);
        // Subkey bits 12t+1 ... 12t+12 meet S-box table t.
        for (int t = 0; t < 4; ++t)
            roundKeys[n][t] = static_cast<std::uint32_t>(subKey >> (52 - 12 * t)) & 0xFFF;
    }
}

template <int Count>
void CDES::CipherBlocks(std::uint8_t* bytes, const TRoundKeys& roundKeys) const {
    std::uint32_t left[Count];
    std::uint32_t right[Count];
    for (int b = 0; b < Count; ++b) {
        const std::uint64_t block = ReadLittleEndian(bytes + 8 * b);
        std::uint64_t permuted = 0;
        for (int i = 0; i < 8; ++i) {
            const auto byte = static_cast<unsigned>(block >> (8 * i)) & 0xFF;
            permuted |= InitialTables[2 * i][byte >> 4] | InitialTables[2 * i + 1][byte & 15];
        }
        left[b] = static_cast<std::uint32_t>(permuted >> 32);
        right[b] = static_cast<std::uint32_t>(permuted);
    }

    const std::uint8_t* sTable = SBoxTable;
    for (int n = 0; n < 16; ++n)
        for (int b = 0; b < Count; ++b) {
            const std::uint64_t source = ExpansionSource(right[b]);
            std::uint32_t f = 0;
            for (int t = 0; t < 4; ++t) {
                // 12 bits: E groups 2t and 2t+1, XOR-ed with their subkey bits.
                const unsigned expanded =
                    ExpansionGroup(source, 2 * t) << 6 | ExpansionGroup(source, 2 * t + 1);
                const unsigned index = expanded ^ roundKeys[n][t];
                f |= RoundPermutationTables[t][sTable[t * 4096 + index]];
            }
            const std::uint32_t next = f ^ left[b];
            left[b] = right[b];
            right[b] = next;
        }

    for (int b = 0; b < Count; ++b) {
        const std::uint64_t preOutput = std::uint64_t{right[b]} << 32 | left[b];
        std::uint64_t output = 0;
        for (int n = 0; n < 16; ++n)
            output |= FinalTables[n][(preOutput >> (60 - 4 * n)) & 15];
        WriteLittleEndian(bytes + 8 * b, output);
    }
}
