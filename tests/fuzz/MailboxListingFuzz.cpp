// SPDX-License-Identifier: GPL-3.0-or-later
// A directory reply from outside, read for the programs met through the directory's
// mailbox: every item has a well-formed id and a bounded hex text, the count is bounded,
// and what a directory writes of them reads back the same.
#include "FuzzInput.h"

#include "net/play/directoryReply.h"
#include "net/play/meetingPoint.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    const std::string body = input.Rest();
    const std::vector<TMailboxListing> listings = MailboxListings(body);
    FUZZ_CHECK(listings.size() <= DirectoryReplyItemsMaximum);
    std::string written;
    for (const TMailboxListing& listing : listings) {
        FUZZ_CHECK(IsMailboxId(listing.Id));
        FUZZ_CHECK(listing.EncipheredPeerText.size() >= 2);
        FUZZ_CHECK(listing.EncipheredPeerText.size() <= DirectoryItemTextMaximum);
        FUZZ_CHECK(listing.EncipheredPeerText.size() % 2 == 0);
        written += MailboxListingItem(listing.Id, listing.EncipheredPeerText) + "\n";
    }
    FUZZ_CHECK(MailboxListings(written) == listings);
    // The items of the Parts are never taken for these.
    FUZZ_CHECK(DirectoryReplyItems(written).empty());
    return 0;
}
