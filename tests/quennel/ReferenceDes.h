#pragma once

// Reference points for the cipher tests: OpenSSL's DES for the block cipher, and the key
// text rule written out independently of the library, byte by byte.

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

namespace ReferenceDes {

using TKey = std::array<std::uint8_t, 8>;

// Byte i of the DES key is 0xFF once an earlier doubled character reached 0x80, and
// the doubled character i (0 past the text's end, its first NUL or its eighth
// character) otherwise.
inline TKey KeyFromText(const std::string& keyText) {
    const std::size_t length = std::strlen(keyText.c_str());
    TKey key{};
    bool filled = false;
    for (std::size_t i = 0; i < 8; ++i) {
        const unsigned character = i < length ? static_cast<unsigned char>(keyText[i]) : 0;
        const auto doubled = static_cast<std::uint8_t>(character * 2);
        key[i] = filled ? 0xFF : doubled;
        filled = filled || doubled >= 0x80;
    }
    return key;
}

// The key as the library's 64-bit number: byte i of the buffer order is bits 8i...8i+7.
inline std::uint64_t KeyAsNumber(const TKey& key) {
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value |= std::uint64_t{key[i]} << (8 * i);
    return value;
}

// Enciphers or deciphers the whole 8-byte blocks of length bytes in ECB mode.
inline void Ecb(const TKey& key, std::uint8_t* data, std::size_t length, bool encipher = true) {
    DES_cblock keyBlock;
    std::memcpy(keyBlock, key.data(), 8);
    DES_key_schedule schedule;
    DES_set_key_unchecked(&keyBlock, &schedule);
    for (std::size_t offset = 0; offset + 8 <= length; offset += 8) {
        DES_cblock in;
        DES_cblock out;
        std::memcpy(in, data + offset, 8);
        DES_ecb_encrypt(&in, &out, &schedule, encipher ? DES_ENCRYPT : DES_DECRYPT);
        std::memcpy(data + offset, out, 8);
    }
}

inline std::string Ecb(const TKey& key, std::string data, bool encipher = true) {
    Ecb(key, reinterpret_cast<std::uint8_t*>(data.data()), data.size(), encipher);
    return data;
}

} // namespace ReferenceDes
