/*
 * Checks how TActiveDataPackage puts a bulk content together from blocks, with no socket involved
 * and the clock passed in as plain numbers. AcceptBlock writes blocks and moves Received and
 * WindowStart, and sets LastSent to 0 when a new request should go out at once. IsDue and
 * IsExpired then judge by the clock, the attempts made and the credit the sender has earned. A
 * content is complete only once all bytes are there and its CRC-32 fits. The tests set the public
 * fields by hand to stand for requests that were sent.
 */
#include "net/datagram/SmartUdp.h"

#include "DatagramTestSupport.h"

#include <gtest/gtest.h>

namespace {

// An incoming bulk package as an announcement leaves it, its request already sent.
TActiveDataPackage Announced(const TBytes& content, std::uint32_t contentCrc) {
    // The content is sized in advance and filled with zeros, so an untouched byte can be
    // recognised. LastSent and Attempts get values other than 0, which lets a test see whether a
    // block reset them or left them alone.
    TActiveDataPackage package(3000);
    package.Content.resize(content.size());
    package.ContentCrc = contentCrc;
    package.LastSent = 3010;
    package.Attempts = 2;
    return package;
}

TActiveDataPackage Announced(const TBytes& content) {
    return Announced(content, TVantorCRC().CrcOfBytes(content));
}

// Cuts the block from the same offset it is delivered to, so the bytes are right for their place.
// Offset and length must stay within content.
void Accept(TActiveDataPackage& package, const TBytes& content, std::size_t offset,
            std::size_t length) {
    package.AcceptBlock(content.data() + offset, static_cast<std::int32_t>(offset), length);
}

} // namespace

TEST(ActiveDataPackage, AnInOrderBlockThatFillsTheContentCompletesOnlyWithTheRightCrc) {
    const TBytes content = Pattern(300);
    TActiveDataPackage good = Announced(content);
    Accept(good, content, 0, 300);
    EXPECT_TRUE(good.Complete);
    EXPECT_EQ(good.Received, 300);
    EXPECT_EQ(good.Content, content);
    // Progress sets the attempts back from 2 to 0, so a transfer that moves on does not run out of
    // them.
    EXPECT_EQ(good.Attempts, 0);

    TActiveDataPackage bad = Announced(content, TVantorCRC().CrcOfBytes(content) ^ 1);
    Accept(bad, content, 0, 300);
    // All 300 bytes have arrived, but the flipped CRC bit keeps the package from being complete.
    EXPECT_FALSE(bad.Complete);
    EXPECT_EQ(bad.Received, 300);
}

TEST(ActiveDataPackage, BlocksInOrderAreWrittenAndCounted) {
    const TBytes content = Pattern(1300);
    TActiveDataPackage package = Announced(content);
    Accept(package, content, 0, 512);
    EXPECT_EQ(package.Received, 512);
    EXPECT_EQ(package.Attempts, 0);
    EXPECT_EQ(package.LastSent, 3010u) << "inside the window nothing is asked";
    EXPECT_FALSE(package.Complete);
    Accept(package, content, 512, 512);
    // 512 + 512 + 276 makes 1300, so this shorter block is the one that triggers the CRC check.
    Accept(package, content, 1024, 276);
    EXPECT_TRUE(package.Complete);
    EXPECT_EQ(package.Content, content);
}

TEST(ActiveDataPackage, AReceivedWindowMakesTheNextOneDueAtOnce) {
    const TBytes content = Pattern(20000);
    TActiveDataPackage package = Announced(content);
    // Delivers 15 blocks, 7680 bytes in all, one block short of the window of 8192.
    for (std::size_t offset = 0; offset < 8192 - 512; offset += 512)
        Accept(package, content, offset, 512);
    EXPECT_EQ(package.WindowStart, 0);
    EXPECT_EQ(package.LastSent, 3010u);
    Accept(package, content, 8192 - 512, 512);
    EXPECT_EQ(package.WindowStart, 8192);
    // 0 counts as sent long ago, which makes the request for the next window due without waiting
    // out the interval.
    EXPECT_EQ(package.LastSent, 0u);
}

// One byte too many refuses the whole block: nothing is written, and the attempts stay at 2
// because it was no progress.
TEST(ActiveDataPackage, ABlockPastTheContentSizeIsIgnored) {
    const TBytes content = Pattern(600);
    TActiveDataPackage package = Announced(content);
    const TBytes tooLong = Pattern(601);
    package.AcceptBlock(tooLong.data(), 0, tooLong.size());
    EXPECT_EQ(package.Received, 0);
    EXPECT_EQ(package.Attempts, 2);
    EXPECT_EQ(package.Content, TBytes(600, 0));
}

TEST(ActiveDataPackage, AGapAsksFromTheFirstMissingByteOnce) {
    const TBytes content = Pattern(2000);
    TActiveDataPackage package = Announced(content);
    Accept(package, content, 0, 512);
    package.LastSent = 5000;
    // Received counts only the bytes without a gap from the start, so it stays at 512. The window
    // moves back to that point and LastSent drops to 0 to ask for the missing block.
    Accept(package, content, 1024, 512); // 512..1023 missing
    EXPECT_EQ(package.WindowStart, 512);
    EXPECT_EQ(package.LastSent, 0u);
    EXPECT_EQ(package.Received, 512);

    package.LastSent = 5010; // the request went out
    Accept(package, content, 1536, 464);
    EXPECT_EQ(package.WindowStart, 512);
    // If each later block behind the same gap reset LastSent, each would set off another request
    // for the same bytes.
    EXPECT_EQ(package.LastSent, 5010u) << "the window starts at the gap already";
}

TEST(ActiveDataPackage, ARepeatedBlockIsWrittenOnce) {
    const TBytes content = Pattern(1024);
    TActiveDataPackage package = Announced(content);
    Accept(package, content, 0, 512);
    // A different pattern for the same place, so overwriting would show in the content and also
    // spoil the CRC needed for completion below.
    const TBytes other = Pattern(512, 9);
    package.Attempts = 4;
    package.AcceptBlock(other.data(), 0, other.size());
    EXPECT_EQ(package.Received, 512);
    EXPECT_EQ(package.Attempts, 4) << "a repeated block is no progress";
    EXPECT_EQ(TBytes(package.Content.begin(), package.Content.begin() + 512),
              TBytes(content.begin(), content.begin() + 512));
    Accept(package, content, 512, 512);
    EXPECT_TRUE(package.Complete);
}

TEST(ActiveDataPackage, NegativeAndHugeOffsetsChangeNoContent) {
    const TBytes content = Pattern(1024);
    TActiveDataPackage package = Announced(content);
    // The second offset is the largest 32-bit signed value; adding the block length to it in 32
    // bits would overflow, so the range check must not rest on such a sum.
    const TBytes block = Pattern(512);
    package.AcceptBlock(block.data(), -512, block.size());
    package.AcceptBlock(block.data(), 0x7FFFFFFF, block.size());
    EXPECT_EQ(package.Received, 0);
    EXPECT_EQ(package.Content, TBytes(1024, 0));
}

TEST(ActiveDataPackage, DueAndExpiredOnTheEndpointClock) {
    TActiveDataPackage package(3000);
    package.RequestCredit = TActiveDataPackage::MaxRequestCredit; // a sender that sent
    // A request is due when more than 3000 has passed since LastSent. Here that is exactly 3000
    // since 0, which is not enough; below, 6010 - 3010 is again 3000 and 6011 gives 3001.
    EXPECT_FALSE(package.IsDue(3000)) << "due only once the clock has passed 3000";
    EXPECT_TRUE(package.IsDue(3010));
    package.LastSent = 3010;
    EXPECT_FALSE(package.IsDue(6010));
    EXPECT_TRUE(package.IsDue(6011));

    package.Attempts = 5;
    EXPECT_FALSE(package.IsExpired(3010));
    package.Attempts = 6;
    EXPECT_TRUE(package.IsExpired(3010));
    package.Attempts = 0;
    // The age counts from the creation at 3000: at 303000 it is exactly 300000 and still allowed,
    // one more is too old.
    EXPECT_FALSE(package.IsExpired(303000));
    EXPECT_TRUE(package.IsExpired(303001));
    TActiveDataPackage late(0xFFFFFF00u); // the clock wraps around unsigned
    // Unsigned, 0x100 - 0xFFFFFF00 is 0x200, so the package is 512 old and not billions.
    EXPECT_FALSE(late.IsExpired(0x100u));
}

// A window request is sent only on credit its sender earned: one for an announcement
// (repeated ones do not add up), one for each block that brought new content.
TEST(ActiveDataPackage, WindowRequestsAreSentOnlyOnCreditTheSenderEarned) {
    TActiveDataPackage package(3000);
    EXPECT_FALSE(package.IsDue(3010)) << "nothing announced, nothing earned";
    package.Announced();
    package.Announced();
    // A repeated announcement leaves the credit at 1, so sending many of them does not earn many
    // requests.
    EXPECT_EQ(package.RequestCredit, 1);
    EXPECT_TRUE(package.IsDue(3010));
    package.RequestCredit = 0; // the request went out
    package.LastSent = 3010;
    // Without credit the package waits out the same interval as a request would: 6010 - 3010 is
    // 3000, still within it, and 6011 is past it.
    EXPECT_FALSE(package.IsExpired(6010));
    EXPECT_FALSE(package.IsDue(6011));
    EXPECT_TRUE(package.IsExpired(6011)) << "unanswered: dropped when the next would be due";
    // Earning more than the limit is cut off at MaxRequestCredit. With credit again, the same
    // moment that meant expiry now means a request is due.
    for (int i = 0; i < 20; ++i)
        package.EarnRequest();
    EXPECT_EQ(package.RequestCredit, TActiveDataPackage::MaxRequestCredit);
    EXPECT_TRUE(package.IsDue(6011));
    EXPECT_FALSE(package.IsExpired(6011));
}

// Once a content is whole its CRC-32 is known: it is computed once, however many
// more blocks come.
TEST(ActiveDataPackage, AWholeContentIsCheckedOnce) {
    const TBytes content = Pattern(1024);
    // Both outcomes are run, because a failed check must be final just as a passed one is.
    for (const bool right : {true, false}) {
        SCOPED_TRACE(right ? "right CRC" : "wrong CRC");
        TActiveDataPackage package = Announced(content);
        if (!right)
            package.ContentCrc ^= 1;
        Accept(package, content, 0, 512);
        EXPECT_FALSE(package.ContentChecked);
        Accept(package, content, 512, 512);
        EXPECT_TRUE(package.ContentChecked);
        EXPECT_EQ(package.Complete, right);
        // Empty blocks at the end change nothing, and cost nothing: spoil the content
        // behind the package's back, and it is not looked at again.
        package.Content[0] ^= 0xFF;
        // The blocks are empty and start exactly at the end of the content. Were the CRC computed
        // again here, the spoiled byte would turn the complete package into an incomplete one.
        for (int i = 0; i < 3; ++i)
            package.AcceptBlock(content.data(), 1024, 0);
        EXPECT_EQ(package.Complete, right);
        package.ContentCrc = TVantorCRC().CrcOfBytes(package.Content);
        package.AcceptBlock(content.data(), 1024, 0);
        // The expected CRC now fits the spoiled content, so a second check would make the package
        // with the wrong CRC complete.
        EXPECT_EQ(package.Complete, right) << "checked once, not again";
    }
}

TEST(ActiveDataPackage, AssignCopiesAddressesAndContentAndComputesTheCrc) {
    TDataPackage source;
    source.LocalPort = 1977;
    source.LocalAddress = "127.0.0.1";
    source.PeerPort = 1980;
    source.PeerAddress = "127.0.0.2";
    source.Content = ToBytes("123456789");
    TActiveDataPackage copy;
    copy.Assign(source);
    EXPECT_EQ(copy.LocalPort, 1977);
    EXPECT_EQ(copy.LocalAddress, "127.0.0.1");
    EXPECT_EQ(copy.PeerPort, 1980);
    EXPECT_EQ(copy.PeerAddress, "127.0.0.2");
    EXPECT_EQ(copy.Content, source.Content);
    // This is the well-known CRC-32 check value for the text "123456789". The source is a
    // TDataPackage whose CRC was never set, so Assign has to compute it from the content.
    EXPECT_EQ(copy.ContentCrc, 0xCBF43926u);

    TDataPackage plain;
    // Assign also works the other way, from an active package into a plain one.
    plain.Assign(copy);
    EXPECT_EQ(plain.Content, source.Content);
    EXPECT_EQ(plain.PeerAddress, "127.0.0.2");
}
