// Hex text from outside: decoding never writes past its buffer or its bound, and what
// was encoded decodes back.
#include "FuzzInput.h"

#include "util/MemoryStream.h"
#include "util/uHexEncode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    const std::size_t capacity = input.Byte();
    const std::string hex = input.Rest();
    THexEncoder encoder;
    const std::string decoded = encoder.Decode(hex);
    FUZZ_CHECK(decoded.size() == (hex.size() % 2 ? 0 : hex.size() / 2));

    std::string buffer(capacity, '\0');
    encoder.DecodeToBuffer(hex, buffer.data(), buffer.size());

    TMemoryStream stream;
    stream.Write("ab", 2);
    stream.SetPosition(1);
    encoder.DecodeToStream(hex, stream);

    FUZZ_CHECK(encoder.Decode(encoder.Encode(hex)) == hex);
    return 0;
}
