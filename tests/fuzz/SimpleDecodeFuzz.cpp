// The one-line text escape ("#" doubled, control bytes as "#" and two hex digits):
// any text decodes, and what was encoded decodes back.
#include "FuzzInput.h"

#include "util/SimpleEncode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    const std::string text = input.Rest();
    TSimpleEncode codec;
    codec.Decode(text);
    FUZZ_CHECK(codec.Decode(codec.Encode(text)) == text);
    return 0;
}
