// The time control of a game record (TM, OT): any text reads or is refused, and what
// reads writes back to the same control.
#include "FuzzInput.h"

#include "game/TimeControlText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    const std::string mainTime = input.Field();
    const std::string overtime = input.Rest();
    const auto control = TimeControlText::FromSgf(mainTime, overtime);
    if (!control)
        return 0;
    const auto back = TimeControlText::FromSgf(TimeControlText::SgfMainTime(*control),
                                               TimeControlText::SgfOvertime(*control));
    FUZZ_CHECK(back.has_value());
    FUZZ_CHECK(*back == *control);
    return 0;
}
