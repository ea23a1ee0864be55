// SPDX-License-Identifier: GPL-3.0-or-later
// A collect answer from outside: every offer read passes the offer check, at most a
// mailbox's worth are read, and what a directory writes of them reads back the same.
#include "FuzzInput.h"

#include "net/play/meetingPoint.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    const std::string body = input.Rest();
    const std::vector<std::string> offers = CollectAnswerOffers(body);
    FUZZ_CHECK(offers.size() <= MaxOffersPerMailbox);
    for (const std::string& offer : offers)
        FUZZ_CHECK(IsOfferText(offer));
    FUZZ_CHECK(CollectAnswerOffers(CollectAnswerBody(offers)) == offers);
    return 0;
}
