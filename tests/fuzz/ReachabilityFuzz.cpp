// A directory's answer to the reachability question, from outside: an answer is only
// taken in its one-line form, its reason is printable and short, and what a directory
// writes reads back as written.
#include "FuzzInput.h"

#include "net/play/reachability.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    const std::string body = input.Rest();
    const TReachability answer = ParseReachability(body);
    FUZZ_CHECK(answer.Reason.size() <= 200);
    for (const char c : answer.Reason)
        FUZZ_CHECK(c >= 0x20 && c <= 0x7E);
    if (answer.State == TReachability::Unknown || answer.State == TReachability::Reachable)
        FUZZ_CHECK(answer.Reason.empty());
    if (answer.State == TReachability::NotReachable) {
        const TReachability again = ParseReachability(ReachabilityAnswerText(false, answer.Reason));
        FUZZ_CHECK(again == answer);
    }
    // Any text as a directory's address gives no question or one on the reachability path.
    const std::string url = ReachabilityUrl(body, 1976);
    FUZZ_CHECK(url.empty() || url.ends_with(std::string(ReachabilityPath) + "?port=1976"));
    return 0;
}
