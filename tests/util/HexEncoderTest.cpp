/*
 * Checks the hex encoder on strings, raw buffers and streams, including how each way of decoding
 * treats malformed input.
 */
#include "util/MemoryStream.h"
#include "util/uHexEncode.h"

#include <gtest/gtest.h>

TEST(HexEncoder, EncodesHighNibbleFirstInUpperCase) {
    THexEncoder hex;
    const unsigned char bytes[] = {0x00, 0x7F, 0xFF};
    EXPECT_EQ(hex.EncodeBuffer(bytes, 3), "007FFF");
    EXPECT_EQ(hex.Encode(""), "");
    EXPECT_EQ(hex.Encode("abc"), "616263");
}

// An odd number of digits gives an empty text, but a character that is no hex digit counts as 0,
// so "G1" becomes the byte 0x01.
TEST(HexEncoder, DecodingIsLenient) {
    THexEncoder hex;
    EXPECT_EQ(hex.Decode("4a4B"), "\x4A\x4B");
    EXPECT_EQ(hex.Decode("4a4"), "");
    EXPECT_EQ(hex.Decode("G1"), std::string("\x01", 1));
    EXPECT_EQ(hex.Decode("zz"), std::string("\0", 1));
}

TEST(HexEncoder, EveryByteRoundTrips) {
    THexEncoder hex;
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    EXPECT_EQ(hex.Decode(hex.Encode(all)), all);
}

TEST(HexEncoder, DecodeToBufferCopiesWhatFitsAndReturnsTheFullLength) {
    THexEncoder hex;
    char buffer[4] = {'x', 'x', 'x', 'x'};
    // The result is the decoded length, 3, although only 2 bytes fit, so a caller can notice the
    // cut. The remaining "xx" shows that nothing is written past the given size.
    EXPECT_EQ(hex.DecodeToBuffer("414243", buffer, 2), 3u);
    EXPECT_EQ(std::string(buffer, 4), "ABxx");
}

TEST(HexEncoder, DecodeToStreamRefusesEmptyOddAndOversized) {
    THexEncoder hex;
    TMemoryStream stream;
    stream.Write("keep", 4);
    EXPECT_FALSE(hex.DecodeToStream("", stream));
    EXPECT_FALSE(hex.DecodeToStream("414", stream));
    // The limit is 1048576 decoded bytes, and this is one more. A refused text leaves both data
    // and position untouched.
    EXPECT_FALSE(hex.DecodeToStream(std::string(2 * 1048577, 'A'), stream));
    EXPECT_EQ(stream.Data(), "keep");
    EXPECT_EQ(stream.Position(), 4u);

    EXPECT_TRUE(hex.DecodeToStream("2131", stream));
    EXPECT_EQ(stream.Data(), "keep!1");

    TMemoryStream big;
    EXPECT_TRUE(hex.DecodeToStream(std::string(2 * 1048576, 'A'), big));
    EXPECT_EQ(big.Size(), 1048576u);
}

TEST(HexEncoder, EncodeStreamReadsFromTheStartAndLeavesThePositionAtTheEnd) {
    THexEncoder hex;
    TMemoryStream empty;
    EXPECT_EQ(hex.EncodeStream(empty), "");
    TMemoryStream stream;
    stream.Write("AB", 2);
    stream.SetPosition(1);
    EXPECT_EQ(hex.EncodeStream(stream), "4142");
    EXPECT_EQ(stream.Position(), 2u);
}
