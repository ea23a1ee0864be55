// Engine command lines typed by a person or read from the settings file: any text is cut
// into words or refused, and words joined into a line cut back into the same words.
#include "FuzzInput.h"

#include "platform/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    const std::string text = input.Rest();
    if (const auto words = Platform::SplitCommandLine(text)) {
        const auto back = Platform::SplitCommandLine(Platform::JoinCommandLine(*words));
        FUZZ_CHECK(back.has_value());
        FUZZ_CHECK(*back == *words);
    }
    return 0;
}
