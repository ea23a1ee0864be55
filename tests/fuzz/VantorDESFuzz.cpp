// The text cipher: whatever hex a peer sends deciphers to a text or to nothing, and
// every text survives the trip through the cipher.
#include "FuzzInput.h"

#include "util/MyDES.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    TVantorDES des(input.Field());
    const std::string text = input.Rest();
    des.DecipherText(text);
    FUZZ_CHECK(des.DecipherText(des.EncipherText(text)) == text);
    return 0;
}
