// Numbers stored as text (day numbers, the komi): any text reads or is refused, and
// every number written reads back.
#include "FuzzInput.h"

#include "platform/FloatText.h"

#include <cmath>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    if (size >= sizeof(double)) {
        double value;
        std::memcpy(&value, data, sizeof value);
        if (std::isfinite(value)) {
            const auto back = Platform::TextToFloat(Platform::FloatToText(value));
            FUZZ_CHECK(back.has_value());
            FUZZ_CHECK(std::abs(*back - value) <= std::abs(value) * 1e-14);
        }
    }
    if (const auto value = Platform::TextToFloat(input.Rest()); value && std::isfinite(*value))
        FUZZ_CHECK(Platform::TextToFloat(Platform::FloatToText(*value)).has_value());
    return 0;
}
