/*
 * Converts bytes to hex text and back. The encoding methods end in EncodeBuffer and the decoding
 * ones in Decode, so the digit table and DigitValue settle the format for strings, buffers and
 * streams alike.
 */
#include "uHexEncode.h"

#include "MemoryStream.h"

#include <algorithm>
#include <cstring>

THexEncoder::THexEncoder() {
    // Copies the 16 digits without the literal's closing zero, for which FDigits has no room.
    std::memcpy(FDigits, "0123456789ABCDEF", 16);
}

int THexEncoder::DigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

std::string THexEncoder::Encode(const std::string& text) const {
    return EncodeBuffer(text.data(), text.size());
}

std::string THexEncoder::EncodeBuffer(const void* buffer, std::size_t count) const {
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    std::string out(count * 2, '\0');
    for (std::size_t i = 0; i < count; ++i) {
        // The high nibble picks the first digit and the low one the second: byte 0x3F gives the
        // indexes 3 and 15, hence "3F".
        out[2 * i] = FDigits[bytes[i] >> 4];
        out[2 * i + 1] = FDigits[bytes[i] & 0x0F];
    }
    return out;
}

std::string THexEncoder::EncodeStream(TMemoryStream& stream) const {
    stream.SetPosition(stream.Size());
    return EncodeBuffer(stream.Data().data(), stream.Size());
}

std::string THexEncoder::Decode(const std::string& hex) const {
    if (hex.size() % 2 != 0)
        return {};
    std::string out(hex.size() / 2, '\0');
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char>(DigitValue(hex[2 * i]) * 16 + DigitValue(hex[2 * i + 1]));
    return out;
}

std::size_t THexEncoder::DecodeToBuffer(const std::string& hex, void* buffer,
                                        std::size_t capacity) const {
    const std::string bytes = Decode(hex);
    // A result above capacity tells the caller that the buffer holds only the first part.
    std::memcpy(buffer, bytes.data(), std::min(capacity, bytes.size()));
    return bytes.size();
}

bool THexEncoder::DecodeToStream(const std::string& hex, TMemoryStream& stream) const {
    const std::size_t n = hex.size() / 2;
    // Checked before Decode, so an oversized text costs no allocation.
    if (n == 0 || n > MaxStreamBytes || hex.size() % 2 != 0)
        return false;
    const std::string bytes = Decode(hex);
    stream.Write(bytes.data(), bytes.size());
    return true;
}
