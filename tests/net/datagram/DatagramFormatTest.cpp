/*
 * Checks the byte layout of each datagram kind, the checksum that guards it, and what Decode makes
 * of good, altered and malformed input. Built datagrams are read back at fixed offsets through
 * Field16 and Field32 rather than through Decode, so an error shared by builder and decoder still
 * shows. PeerChecksum relies on TVantorCRC, which is itself held to literal values in the
 * VantorCRC tests. A test that changes a byte on purpose has to seal the datagram again, or the
 * checksum would hide the rule it is after.
 */
#include "net/datagram/DatagramFormat.h"
#include "net/datagram/VantorCRC32.h"

#include "DatagramTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

using namespace DatagramFormat;

namespace {

// Little-endian fields as a peer on the wire sees them.
std::uint32_t Field32(const TBytes& d, std::size_t at) {
    // The top byte is widened before its shift because a byte such as 0xDE, promoted to int and
    // shifted by 24, would reach the sign bit; the lower three fit. Nothing checks the range, so
    // callers assert the size first.
    return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) |
           (static_cast<std::uint32_t>(d[at + 3]) << 24);
}

std::uint16_t Field16(const TBytes& d, std::size_t at) {
    return static_cast<std::uint16_t>(d[at] | (d[at + 1] << 8));
}

// The checksum a peer computes: CRC-32 of the datagram with bytes 2-5 zero.
std::uint32_t PeerChecksum(TBytes d) {
    // The datagram is taken by value, so clearing the field leaves the caller's bytes as they
    // were. The field is cleared because a checksum cannot cover its own value.
    d[2] = d[3] = d[4] = d[5] = 0;
    return TVantorCRC().CrcOfBytes(d);
}

} // namespace

TEST(VantorCRC, CheckValues) {
    const struct {
        // A std::string keeps its length, so the input of three zero bytes counts as three and is
        // told apart from the empty one.
        std::string Input;
        std::uint32_t Crc;
    } cases[] = {
        {"123456789", 0xCBF43926u},
        {"", 0u},
        {"a", 0xE8B7BE43u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
        {std::string(3, '\0'), 0xFF41D912u},
    };
    for (const auto& c : cases) {
        TVantorCRC crc;
        EXPECT_EQ(crc.CrcOfBytes(c.Input.data(), c.Input.size()), c.Crc) << c.Input;
        // Reset has to bring the object back to the state of no input; otherwise Update would
        // continue from whatever came before and the same expected value would not fit.
        crc.Reset();
        crc.Update(c.Input.data(), 0, static_cast<std::ptrdiff_t>(c.Input.size()));
        EXPECT_EQ(crc.Value(), c.Crc) << "Update after Reset: " << c.Input;
        EXPECT_EQ(crc.Value(), c.Crc) << "Value leaves the state alone";
    }
}

TEST(VantorCRC, UpdateInPiecesAndNothingForEmptyCounts) {
    const std::string text = "123456789";
    TVantorCRC crc;
    // The pieces are "1234", nothing, nothing and "56789": 4 + 5 gives the nine bytes whose
    // checksum is known. The count is signed, so -3 must be ignored and not turn into a huge
    // length.
    crc.Update(text.data(), 0, 4);
    crc.Update(text.data(), 4, 0);
    crc.Update(text.data(), 4, -3);
    crc.Update(text.data(), 4, 5);
    EXPECT_EQ(crc.Value(), 0xCBF43926u);
}

TEST(VantorCRC, StreamIsReadFromItsStartToItsEnd) {
    // 5000 splits into 2048 + 2048 + 904, so full pieces and a short last one are both covered.
    const TBytes bytes = Pattern(5000); // more than two pieces of 2048
    std::stringstream stream(std::string(bytes.begin(), bytes.end()));
    stream.seekg(1234); // not where the CRC starts
    TVantorCRC crc;
    EXPECT_EQ(crc.CrcOfStream(stream), TVantorCRC().CrcOfBytes(bytes));
    EXPECT_EQ(stream.peek(), std::char_traits<char>::eof());
}

TEST(DatagramFormat, EachKindIsBuiltAsItsLayoutSays) {
    // 18 is 16 fixed bytes plus the two of "hi". The negative id shows that the sign survives as
    // two's complement.
    const TBytes single = SingleDatagram(-7, "hi");
    ASSERT_EQ(single.size(), 18u);
    EXPECT_EQ(single[0], 0x63);
    EXPECT_EQ(single[1], 0x31);
    EXPECT_EQ(Field32(single, 2), PeerChecksum(single));
    EXPECT_EQ(static_cast<std::int32_t>(Field32(single, 6)), -7);
    EXPECT_EQ(Field32(single, 10), 0u);
    EXPECT_EQ(Field16(single, 14), 2);
    EXPECT_EQ(single[16], 'h');
    EXPECT_EQ(single[17], 'i');

    // 70000 does not fit 16 bits and 0xDEADBEEF has four different bytes, so a narrowed or swapped
    // field would show.
    const TBytes announce = AnnounceDatagram(70000, 9, 0xDEADBEEF);
    ASSERT_EQ(announce.size(), 18u);
    EXPECT_EQ(announce[1], 0x21);
    EXPECT_EQ(Field32(announce, 2), PeerChecksum(announce));
    EXPECT_EQ(Field32(announce, 6), 70000u);
    EXPECT_EQ(Field32(announce, 10), 9u);
    EXPECT_EQ(Field32(announce, 14), 0xDEADBEEFu);

    // The 512 and 16 found at offsets 14 and 16 are put in by the helper, not by this call.
    const TBytes request = WindowRequestDatagram(9, 8192);
    ASSERT_EQ(request.size(), 18u);
    EXPECT_EQ(request[1], 0x22);
    EXPECT_EQ(Field32(request, 2), PeerChecksum(request));
    EXPECT_EQ(Field32(request, 6), 9u);
    EXPECT_EQ(Field32(request, 10), 8192u);
    EXPECT_EQ(Field16(request, 14), 512);
    EXPECT_EQ(Field16(request, 16), 16);

    const TBytes block = BlockDatagram(9, 512, {1, 2, 3});
    ASSERT_EQ(block.size(), 19u);
    EXPECT_EQ(block[1], 0x23);
    EXPECT_EQ(Field32(block, 2), PeerChecksum(block));
    EXPECT_EQ(Field32(block, 6), 9u);
    EXPECT_EQ(Field32(block, 10), 512u);
    EXPECT_EQ(Field16(block, 14), 3);
    EXPECT_EQ(TBytes(block.begin() + 16, block.end()), (TBytes{1, 2, 3}));

    const TBytes done = DoneDatagram(0);
    ASSERT_EQ(done.size(), 10u);
    EXPECT_EQ(done[1], 0x24);
    EXPECT_EQ(Field32(done, 2), PeerChecksum(done));
    EXPECT_EQ(Field32(done, 6), 0u);
}

TEST(DatagramFormat, ContentUpTo512BytesFitsOneDatagram) {
    TBuffer b;
    const TBytes content = Pattern(513);
    // 528 is 16 + 512. A content one byte too long yields 0, meaning that nothing was built, and a
    // null pointer is accepted as long as the length is 0.
    EXPECT_EQ(BuildSingle(b, 1, content.data(), 512), 528u);
    EXPECT_EQ(BuildSingle(b, 1, content.data(), 513), 0u);
    EXPECT_EQ(BuildBlock(b, 1, 0, content.data(), 512), 528u);
    EXPECT_EQ(BuildBlock(b, 1, 0, content.data(), 513), 0u);
    EXPECT_EQ(BuildSingle(b, 1, nullptr, 0), 16u);
}

TEST(DatagramFormat, AnyFlippedBitFailsVerification) {
    const TBytes datagrams[] = {SingleDatagram(3, "flip me"), AnnounceDatagram(100, 3, 77),
                                WindowRequestDatagram(3, 0), BlockDatagram(3, 0, Pattern(40)),
                                DoneDatagram(3)};
    for (const TBytes& sealed : datagrams) {
        // The untouched datagram has to pass first; otherwise the refusals below would prove
        // nothing.
        ASSERT_TRUE(Verify(sealed.data(), sealed.size()));
        for (std::size_t bit = 0; bit < sealed.size() * 8; ++bit) {
            TBytes flipped = sealed;
            // Bit 20, for example, is byte 2 with mask 0x10. The loop also runs through the
            // checksum field itself.
            flipped[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
            EXPECT_FALSE(Verify(flipped.data(), flipped.size()))
                << "kind " << int(sealed[1]) << " bit " << bit;
            EXPECT_FALSE(Decode(flipped.data(), flipped.size()));
        }
    }
}

TEST(DatagramFormat, DecodeGivesTheFieldsOfEachKind) {
    // The zero in the middle shows that the length field, not a terminator, ends the content.
    const TBytes single = SingleDatagram(5, std::string("a\0b", 3));
    auto d = Decode(single.data(), single.size());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Kind, TKind::Single);
    EXPECT_EQ(d->Id, 5);
    EXPECT_EQ(std::string(d->Content, d->Content + d->ContentLength), std::string("a\0b", 3));

    const TBytes announce = AnnounceDatagram(-1, 6, 0x12345678);
    d = Decode(announce.data(), announce.size());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Kind, TKind::Announce);
    // Decode hands a negative size on as it is; turning such an announcement down is left to the
    // endpoint.
    EXPECT_EQ(d->Size, -1);
    EXPECT_EQ(d->Id, 6);
    EXPECT_EQ(d->ContentCrc, 0x12345678u);

    const TBytes request = WindowRequestDatagram(7, 1024);
    d = Decode(request.data(), request.size());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Kind, TKind::WindowRequest);
    EXPECT_EQ(d->Id, 7);
    EXPECT_EQ(d->Offset, 1024);
    EXPECT_EQ(d->BlockSize, 512);
    EXPECT_EQ(d->BlockCount, 16);

    const TBytes block = BlockDatagram(8, 2048, Pattern(512));
    d = Decode(block.data(), block.size());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Kind, TKind::Block);
    EXPECT_EQ(d->Id, 8);
    EXPECT_EQ(d->Offset, 2048);
    EXPECT_EQ(TBytes(d->Content, d->Content + d->ContentLength), Pattern(512));

    const TBytes done = DoneDatagram(9);
    d = Decode(done.data(), done.size());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Kind, TKind::Done);
    EXPECT_EQ(d->Id, 9);
}

TEST(DatagramFormat, ReservedAndTrailingBytesAreIgnored) {
    TBytes single = SingleDatagram(5, "text");
    // Bytes 10 to 13 lie between the id and the length. The result is 21 bytes long while the
    // length field still says 4, so the last byte must not reach the content.
    std::fill(single.begin() + 10, single.begin() + 14, 0xA5);
    single.push_back(0xEE); // past the declared content
    single = Resealed(single);
    const auto d = Decode(single.data(), single.size());
    ASSERT_TRUE(d);
    EXPECT_EQ(std::string(d->Content, d->Content + d->ContentLength), "text");
}

TEST(DatagramFormat, MalformedDatagramsAreRefused) {
    for (const TMalformed& c : MalformedDatagrams())
        EXPECT_FALSE(Decode(c.Datagram.data(), c.Datagram.size())) << c.Name;
    // The length has to be looked at before the pointer is followed.
    EXPECT_FALSE(Verify(nullptr, 0));
}
