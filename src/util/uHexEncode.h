#pragma once

#include <cstddef>
#include <string>

class TMemoryStream;

// Bytes as text: two upper-case hex digits per byte, high nibble first. Decoding
// accepts both cases; any other character counts as the digit 0. Texts are byte
// strings: a byte's value is its character code.
class THexEncoder {
public:
    THexEncoder();

    std::string Encode(const std::string& text) const;
    std::string EncodeBuffer(const void* buffer, std::size_t count) const;
    // The stream's whole content; the position is left at the end.
    std::string EncodeStream(TMemoryStream& stream) const;

    // Empty when the hex text's length is odd.
    std::string Decode(const std::string& hex) const;
    // Copies at most capacity bytes; returns the full decoded length.
    std::size_t DecodeToBuffer(const std::string& hex, void* buffer, std::size_t capacity) const;
    // Appends at the stream's position; false (and nothing written) for an empty or
    // odd-length text, or one that decodes to more than MaxStreamBytes.
    bool DecodeToStream(const std::string& hex, TMemoryStream& stream) const;

    static constexpr std::size_t MaxStreamBytes = 1048576;
    static int DigitValue(char c);

private:
    char FDigits[16];
};
