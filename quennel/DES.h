#pragma once

#include <cstddef>
#include <cstdint>

// One DES cipher in ECB mode with its key, as handed out by the library's exports.
//
// Bit numbering: a block or key is read as one little-endian 64-bit number, and DES
// bit k+1 is BitMasks[k], the bit of value 0x80 >> (k mod 8) in byte k div 8. So the
// 64-bit values below are the 8 bytes exactly as they lie in the buffer.
//
// The key text becomes the DES key by a rule of its own (SetKey); other installations
// decipher what this one enciphers, so that rule must never change, not even by a bit.
//
// The object is read-only while enciphering or deciphering (apart from ErrorCode on a
// failure), so several threads may use one object as long as none changes its key.
class CDES {
public:
    // The allocator must return memory that std::free releases (tests hand in one
    // that fails on purpose). Null when the object itself cannot be allocated; an
    // object whose S-box table could not be allocated is returned with ErrorCode 1.
    using TAllocator = void* (*)(std::size_t size);
    static CDES* Create(TAllocator allocate);
    // Accepts null.
    static void Free(CDES* des);

    // Any NUL-terminated text; only its first 8 characters count.
    void SetKey(const char* keyText);
    // Keys the cipher with the 8 bytes of a DES key directly (the lowest bit of every
    // byte, the parity position, is ignored as DES ignores it).
    void SetDesKey(std::uint64_t key);
    // 1 on success, 0 (buffer untouched) when length is not a multiple of 8 or the
    // object has no S-box table. Length 0 succeeds and touches nothing.
    int Encrypt(void* buffer, std::uint32_t length);
    int Decrypt(void* buffer, std::uint32_t length);

    // 0 until a call fails; then 1 (no S-box table) or 2 (bad length). Never cleared.
    std::int32_t GetErrorCode() const { return ErrorCode; }
    // The 64-bit DES key derived from the last key text.
    std::uint64_t DesKey() const;
    const std::uint8_t* GetKeyBytes() const { return KeyBytes; }
    bool HasSBoxTable() const { return SBoxTable != nullptr; }

    static constexpr const char* DefaultKeyText = "-QORTAV-";
    static constexpr std::size_t SBoxTableSize = 4 * 4096;

private:
    CDES() = default;
    int Process(void* buffer, std::uint32_t length, bool decipher);
    // The 12-bit subkey group of every S-box table for each round, in the order the
    // rounds use them.
    using TRoundKeys = std::uint32_t[16][4];
    void PrepareRoundKeys(TRoundKeys& roundKeys, bool decipher) const;
    // Enciphers or deciphers Count independent blocks side by side: ECB blocks do not
    // depend on each other, so the processor can overlap their look-ups.
    template <int Count> void CipherBlocks(std::uint8_t* bytes, const TRoundKeys& roundKeys) const;

    std::uint64_t BitMasks[64];
    std::uint8_t KeyBytes[8];
    // Subkey r keeps its 48 bits in the positions of BitMasks[0..47].
    std::uint64_t SubKeys[16];
    std::uint8_t* SBoxTable;
    std::int32_t ErrorCode;
};
