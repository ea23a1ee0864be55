// Code page conversions of texts from peers, language tables and the word list: any
// bytes convert, and converting back and forth settles.
#include "FuzzInput.h"

#include "platform/Codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    const std::string text = input.Rest();
    const std::string gbk = Platform::Utf8ToGbk(text);
    const std::string big5 = Platform::Utf8ToBig5(text);
    const std::string fromGbk = Platform::GbkToUtf8(text);
    Platform::Big5ToUtf8(text);
    // What came out of GBK is valid UTF-8 that GBK holds: the round trip changes nothing.
    FUZZ_CHECK(Platform::GbkToUtf8(Platform::Utf8ToGbk(fromGbk)) == fromGbk);
    Platform::GbkToUtf8(gbk);
    Platform::Big5ToUtf8(big5);
    return 0;
}
