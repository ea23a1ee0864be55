#pragma once

#include <optional>
#include <string>

namespace Platform {

// A number in general format with up to 15 significant digits and "." as the decimal
// point, whatever the locale: 39538.396 stays "39538.396", 1e20 becomes "1E20",
// 0.000001 becomes "1E-6".
std::string FloatToText(double value);
// Reads such a text (and ordinary decimal or exponent forms) back; nothing for a text
// that is not a number as a whole.
std::optional<double> TextToFloat(const std::string& text);

} // namespace Platform
