// An engine's diagnostic output, in chunks cut anywhere: every line is bounded, and the
// last words stay short whatever the engine writes.
#include "FuzzInput.h"

#include "engine/GTPDiagnostics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    const std::string text = input.Rest();
    TGTPDiagnostics diagnostics;
    const std::size_t step = size % 7 + 1;
    for (std::size_t at = 0; at < text.size(); at += step)
        for (const std::string& line : diagnostics.Append(text.substr(at, step)))
            FUZZ_CHECK(line.size() <= TGTPDiagnostics::MaxLineBytes);
    FUZZ_CHECK(diagnostics.LastWords().size() <=
               (TGTPDiagnostics::MaxLastWordsLines) * (TGTPDiagnostics::MaxLastWordsLineBytes + 3));
    return 0;
}
