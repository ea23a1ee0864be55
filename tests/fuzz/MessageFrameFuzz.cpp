// The stream of a connection cut into frames as it arrives, in chunks of any size:
// cutting chunk by chunk gives the same bodies and leaves the same rest as cutting the
// whole stream at once; a body never holds a closing brace; the rest is what followed the
// last cut; and a frame made around a body cuts back to that body.
#include "FuzzInput.h"

#include "net/service/MessageFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    // Chunk sizes first (up to the first zero byte), then the stream.
    const std::string sizes = input.Field();
    const std::string stream = input.Rest();

    std::string buffer;
    std::vector<std::string> chunked;
    std::size_t at = 0, turn = 0;
    while (at < stream.size()) {
        const std::size_t step = sizes.empty()
                                     ? stream.size()
                                     : static_cast<unsigned char>(sizes[turn++ % sizes.size()]);
        buffer += stream.substr(at, step);
        at += step;
        const std::size_t before = buffer.size();
        const std::string kept = buffer;
        for (std::string& body : CutFrames(buffer)) {
            FUZZ_CHECK(body.find('}') == std::string::npos);
            chunked.push_back(std::move(body));
        }
        FUZZ_CHECK(buffer.size() <= before);
        FUZZ_CHECK(kept.compare(before - buffer.size(), buffer.size(), buffer) == 0);
    }

    std::string whole = stream;
    const std::vector<std::string> atOnce = CutFrames(whole);
    FUZZ_CHECK(atOnce == chunked);
    FUZZ_CHECK(whole == buffer);

    for (const std::string& body : atOnce) {
        for (const bool lineWrite : {false, true}) {
            std::string frame = MakeFrame(body, lineWrite);
            const std::vector<std::string> cut = CutFrames(frame);
            FUZZ_CHECK(cut.size() == 1 && cut[0] == body);
            FUZZ_CHECK(frame == (lineWrite ? "\r\n\r\n" : "\r\n"));
        }
    }
    return 0;
}
