/*
 * Escapes text byte by byte and reverses it in one forward pass; both directions treat "#" as the
 * only escape character.
 */
#include "SimpleEncode.h"

std::string TSimpleEncode::Encode(const std::string& text) const {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the control byte
        // test; unsigned, they are copied unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '#')
            out += "##";
        else if (byte < 0x20)
            out += "#" + FHex.EncodeBuffer(&byte, 1);
        else
            out += c;
    }
    return out;
}

std::string TSimpleEncode::Decode(const std::string& text) const {
    std::string out;
    out.reserve(text.size());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        if (text[i] != '#') {
            out += text[i++];
        } else if (i + 1 == n) {
            out += '#'; // a "#" at the very end stands for itself
            break;
        } else if (text[i + 1] == '#') {
            out += '#';
            i += 2;
        } else if (i + 2 == n) {
            break; // "#" and one character at the end: both dropped
        } else {
            // "#0A" gives 0 * 16 + 10 = 10, a line feed, and uses up three characters.
            out += static_cast<char>(THexEncoder::DigitValue(text[i + 1]) * 16 +
                                     THexEncoder::DigitValue(text[i + 2]));
            i += 3;
        }
    }
    return out;
}
