/*
 * Converts between doubles and locale-independent text. Writing takes scientific digits from
 * to_chars, splits them into sign, digits and exponent, and lays them out again; reading trims
 * spaces and leaves the parsing to from_chars.
 */
#include "FloatText.h"

#include <charconv>
#include <cmath>

namespace Platform {

std::string FloatToText(double value) {
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    // Negative zero compares equal too, so it loses its sign.
    if (value == 0)
        return "0";
    // 15 significant digits in scientific form, then laid out as fixed or exponent.
    char buffer[64];
    // Precision 14 counts the digits after the point; with the one before it that makes 15.
    auto written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    std::string text(buffer, written.ptr);
    double back = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), back).ec != std::errc()) {
        // Rounded up past the largest double (1.79769313486232E308 is too large to read
        // back): cut the digits instead, towards zero.
        written =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 16);
        text.assign(buffer, written.ptr);
        // 17 digits less the last two leaves 15: 1.7976931348623157e+308 becomes
        // 1.79769313486231e+308.
        text.erase(text.find('e') - 2, 2);
    }
    const auto e = text.find('e');
    int exponent = 0;
    const char* exponentText = text.c_str() + e + 1;
    // from_chars does not accept a leading plus sign.
    if (*exponentText == '+')
        ++exponentText;
    std::from_chars(exponentText, text.data() + text.size(), exponent);
    std::string mantissa = text.substr(0, e);
    const bool negative = mantissa[0] == '-';
    if (negative)
        mantissa.erase(0, 1);
    std::string digits;
    for (char c : mantissa)
        if (c != '.')
            digits += c;
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out = negative ? "-" : "";
    // Exponents -5 to 14 are laid out as fixed: 0.000012 has digits "12" and exponent -5, giving
    // "0.", four zeros and "12".
    if (exponent >= 15 || exponent < -5) {
        out += digits.substr(0, 1);
        if (digits.size() > 1)
            out += "." + digits.substr(1);
        out += "E" + std::to_string(exponent);
    } else if (exponent < 0) {
        out += "0." + std::string(-exponent - 1, '0') + digits;
    } else {
        // 39538.396 has digits "39538396" and exponent 4, so five go before the point; 1200 has
        // "12" and exponent 3, so two zeros are added.
        const size_t intDigits = static_cast<size_t>(exponent) + 1;
        if (digits.size() <= intDigits) {
            out += digits + std::string(intDigits - digits.size(), '0');
        } else {
            out += digits.substr(0, intDigits) + "." + digits.substr(intDigits);
        }
    }
    return out;
}

std::optional<double> TextToFloat(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && text[begin] == ' ')
        ++begin;
    while (end > begin && text[end - 1] == ' ')
        --end;
    if (begin == end)
        return std::nullopt;
    const char* first = text.data() + begin;
    if (*first == '+')
        ++first;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(first, text.data() + end, value);
    // Parsing must reach the end of the trimmed text, so "12abc" gives nothing, as does a number
    // out of range.
    if (ec != std::errc() || ptr != text.data() + end)
        return std::nullopt;
    return value;
}

} // namespace Platform
