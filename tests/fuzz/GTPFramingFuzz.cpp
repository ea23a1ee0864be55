// The engine's output cut into answers, split into chunks anywhere: answers come out
// whole, memory stays bounded, and the answers read without fault.
#include "FuzzInput.h"

#include "engine/GTPAnswers.h"
#include "engine/GTPFraming.h"
#include "engine/GTPVertex.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    // The bound is small here, so that a run reaches it in a few steps.
    const std::size_t bound = 64 + 64 * std::size_t(input.Byte());
    TGTPFraming framing(bound);
    std::string answer;
    int large = 0; // enough to pass the bound, few enough to keep a run short
    while (!input.Empty()) {
        const std::uint8_t step = input.Byte();
        if (step == 0xFF && ++large <= 20) {
            framing.Append(std::string(bound / 4, 'x'));
        } else {
            framing.Append(input.Text(step % 64 + 1));
        }
        FUZZ_CHECK(framing.PendingSize() <= 2 * bound + 64 || framing.Overflowed());
        while (framing.TakeAnswer(answer)) {
            FUZZ_CHECK(!answer.empty() && (answer[0] == '=' || answer[0] == '?'));
            FUZZ_CHECK(answer.find("\n\n") == std::string::npos);
            FUZZ_CHECK(answer.find('\r') == std::string::npos);
            GetWord(answer, 1);
            ReadScore(GetWord(answer, 1, true));
            ReadBoard(answer);
            VertexToPoint(GetWord(answer, 1));
            if (step & 1)
                framing.DropPending();
        }
        framing.LastWords();
    }
    framing.TakeRest();
    return 0;
}
