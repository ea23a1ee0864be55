/*
 * Turns the raw target of a request into a decoded path and a parameter map. The target is cut at
 * the first "?", at each "&" and at the first "=" of a pair before the pieces are decoded, so an
 * escaped separator such as %26 ends up inside a value instead of splitting it.
 */
#include "HttpQuery.h"

#include "util/uHexEncode.h"

namespace {

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

} // namespace

std::string PercentDecode(const std::string& text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A malformed or cut-off escape is kept as it stands: "%4" and "%zz" come out unchanged.
        if (c == '%' && i + 2 < text.size() && IsHexDigit(text[i + 1]) && IsHexDigit(text[i + 2])) {
            decoded += static_cast<char>(THexEncoder::DigitValue(text[i + 1]) * 16 +
                                         THexEncoder::DigitValue(text[i + 2]));
            i += 2;
        } else {
            decoded += c == '+' ? ' ' : c;
        }
    }
    return decoded;
}

THttpTarget ReadHttpTarget(const std::string& target) {
    THttpTarget read;
    const std::size_t question = target.find('?');
    read.Path = PercentDecode(target.substr(0, question));
    if (question == std::string::npos)
        return read;
    std::size_t start = question + 1;
    // start may equal the size, after a trailing "?" or "&"; substr then gives an empty pair,
    // which is skipped.
    while (start <= target.size()) {
        std::size_t end = target.find('&', start);
        if (end == std::string::npos)
            end = target.size();
        const std::string pair = target.substr(start, end - start);
        if (!pair.empty()) {
            const std::size_t equals = pair.find('=');
            read.Query.emplace(PercentDecode(pair.substr(0, equals)),
                               equals == std::string::npos
                                   ? std::string()
                                   : PercentDecode(pair.substr(equals + 1)));
        }
        start = end + 1;
    }
    return read;
}
