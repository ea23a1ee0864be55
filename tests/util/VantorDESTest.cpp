#include "ReferenceDes.h"

#include "util/MyDES.h"
#include "util/uHexEncode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

namespace {

const std::string PeerKey = "Kx7!peer-list-16";

std::string RandomBytes(std::mt19937_64& random, std::size_t length) {
    std::string text(length, '\0');
    for (char& c : text)
        c = static_cast<char>(random());
    return text;
}

// The block text a wrapper enciphered, recovered with the reference DES.
std::string BlockText(const std::string& keyText, const std::string& hex) {
    return ReferenceDes::Ecb(ReferenceDes::KeyFromText(keyText), THexEncoder().Decode(hex), false);
}

// Hex of a block text enciphered with the reference DES, as a peer would send it.
std::string ForgedHex(const std::string& keyText, const std::string& block) {
    return THexEncoder().Encode(ReferenceDes::Ecb(ReferenceDes::KeyFromText(keyText), block));
}

} // namespace

TEST(VantorDES, FramesTheTextWithItsLengthAndFillsCyclically) {
    struct TCase {
        std::string Text;
        std::string Block;
    };
    const TCase cases[] = {
        {"", "0:0:0:0:"},
        {"a", "1:a1:a1:"},
        {"abcdef", "6:abcdef"},
        {"abcdefg", "7:abcdefg7:abcde"},
        {"0123456789", "10:012345678910:"},
        {std::string("\0\x80\xFF", 3), std::string("3:\0\x80\xFF"
                                                   "3:\0",
                                                   8)},
    };
    TVantorDES des(PeerKey);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Block);
        const std::string hex = des.EncipherText(c.Text);
        EXPECT_EQ(hex.size(), 2 * c.Block.size());
        // Any DES with the same key reads it: this is what other installations see.
        EXPECT_EQ(BlockText(PeerKey, hex), c.Block);
    }
}

TEST(VantorDES, RoundTripsEveryByteValueAtEveryLength) {
    std::mt19937_64 random(7);
    TVantorDES des(PeerKey);
    for (std::size_t length = 0; length <= 64; ++length) {
        std::string text = RandomBytes(random, length);
        if (length >= 3) { // make sure the extremes are there
            text[0] = '\0';
            text[1] = static_cast<char>(0x80);
            text[2] = static_cast<char>(0xFF);
        }
        const std::string hex = des.EncipherText(text);
        ASSERT_FALSE(hex.empty());
        EXPECT_EQ(hex.size() % 16, 0u) << length;
        EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos) << length;
        EXPECT_EQ(des.DecipherText(hex), text) << length;
    }
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    EXPECT_EQ(des.DecipherText(des.EncipherText(all)), all);
}

TEST(VantorDES, LowerCaseHexDecipheresLikeUpperCase) {
    TVantorDES des(PeerKey);
    std::string hex = des.EncipherText("peer 127.0.0.1:1976");
    for (char& c : hex)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(des.DecipherText(hex), "peer 127.0.0.1:1976");
}

TEST(VantorDES, MalformedInputGivesAnEmptyText) {
    TVantorDES des(PeerKey);
    const std::string good = des.EncipherText("hello");
    struct TCase {
        const char* Name;
        std::string Hex;
    };
    const TCase cases[] = {
        {"empty", ""},
        {"15 digits", good.substr(0, 15)},
        {"17 digits", good + "0"},
        {"no colon", ForgedHex(PeerKey, "no colon here...")},
        {"prefix not a number", ForgedHex(PeerKey, "x5:hello")},
        {"prefix with a blank", ForgedHex(PeerKey, " 5:hello")},
        {"prefix overflows", ForgedHex(PeerKey, "99999999999:abcd")},
        {"zero length", ForgedHex(PeerKey, "0:hello!")},
        {"negative length", ForgedHex(PeerKey, "-5:hello")},
        {"empty prefix", ForgedHex(PeerKey, ":5:hello")},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(des.DecipherText(c.Hex), "") << c.Name;
}

TEST(VantorDES, LengthPrefixSelectsWhatFollowsTheFirstColon) {
    TVantorDES des(PeerKey);
    EXPECT_EQ(des.DecipherText(ForgedHex(PeerKey, "3:a:bcdefghijklm")), "a:b");
    // A count past the end gives what there is.
    EXPECT_EQ(des.DecipherText(ForgedHex(PeerKey, "40:abcde")), "abcde");
    EXPECT_EQ(des.DecipherText(ForgedHex(PeerKey, "+2:abcde")), "ab");
    EXPECT_EQ(des.DecipherText(ForgedHex(PeerKey, "007:abcdefghijkl")), "abcdefg");
}

TEST(VantorDES, OnlyTheFirstEightKeyCharactersCount) {
    TVantorDES first("12345678 first");
    TVantorDES second("12345678 second");
    TVantorDES other("12345679 first");
    EXPECT_EQ(first.EncipherText("same"), second.EncipherText("same"));
    EXPECT_NE(first.EncipherText("same"), other.EncipherText("same"));
    EXPECT_EQ(first.KeyText(), "12345678 first");

    // A wrong key as a rule finds no colon.
    EXPECT_EQ(other.DecipherText(first.EncipherText("secret text")), "");

    second.SetKeyText("99999999");
    EXPECT_EQ(second.KeyText(), "99999999");
    EXPECT_EQ(second.EncipherText("x"), TVantorDES("99999999").EncipherText("x"));
    EXPECT_EQ(BlockText("99999999", second.EncipherText("x")), "1:x1:x1:");
}

TEST(VantorDES, BufferLengthsAreCheckedBeforeTheCipher) {
    TVantorDES des(PeerKey);
    std::string buffer = "twelve bytes";
    EXPECT_EQ(des.EncipherBuffer(buffer.data(), 12), -1);
    EXPECT_EQ(des.DecipherBuffer(buffer.data(), 12), -1);
    EXPECT_EQ(buffer, "twelve bytes");
    EXPECT_EQ(des.EncipherBuffer(buffer.data(), 0), 0);
    EXPECT_EQ(des.EncipherBuffer(buffer.data(), -8), 0);
    EXPECT_EQ(des.DecipherBuffer(nullptr, 0), 0);
    EXPECT_EQ(buffer, "twelve bytes");

    std::string block = "sixteen byte blk";
    EXPECT_EQ(des.EncipherBuffer(block.data(), 16), 16);
    EXPECT_EQ(block, ReferenceDes::Ecb(ReferenceDes::KeyFromText(PeerKey), "sixteen byte blk"));
    EXPECT_EQ(des.DecipherBuffer(block.data(), 16), 16);
    EXPECT_EQ(block, "sixteen byte blk");
}

TEST(VantorDES, AFailingCipherGivesEmptyTextsAndLeavesBuffersAlone) {
    // As when the library cannot create its cipher (out of memory).
    TVantorDES des(PeerKey, []() -> CDES* { return nullptr; });
    EXPECT_EQ(des.EncipherText("a secret"), "");
    EXPECT_EQ(des.EncipherText(""), "");
    EXPECT_EQ(des.DecipherText(TVantorDES(PeerKey).EncipherText("a secret")), "");
    std::string block = "sixteen byte blk";
    EXPECT_EQ(des.EncipherBuffer(block.data(), 16), -1);
    EXPECT_EQ(des.DecipherBuffer(block.data(), 16), -1);
    EXPECT_EQ(block, "sixteen byte blk"); // never handed on as if enciphered
}

// Random input of every shape must give an empty text or a text, never a crash. The
// sanitizer build runs it with KESTRUN_DES_FUZZ_ROUNDS raised to a few hundred thousand.
TEST(VantorDES, RandomInputNeverBreaksDeciphering) {
    long rounds = 20000;
    if (const char* value = std::getenv("KESTRUN_DES_FUZZ_ROUNDS"))
        rounds = std::atol(value);
    std::mt19937_64 random(1976);
    TVantorDES des(PeerKey);
    const std::string digits = "0123456789abcdefABCDEF";
    for (long round = 0; round < rounds; ++round) {
        std::string input;
        switch (round % 4) {
        case 0: // any bytes, any length
            input = RandomBytes(random, random() % 200);
            break;
        case 1: // hex digits of whole blocks: these reach the cipher and the prefix parser
        case 2:
            input.resize(16 * (1 + random() % 8));
            for (char& c : input)
                c = digits[random() % digits.size()];
            break;
        default: // a valid block text with a random prefix, enciphered with the right key
            input = ForgedHex(PeerKey,
                              std::to_string(static_cast<long long>(random()) % 100000 - 50000) +
                                  ":" + RandomBytes(random, 8 + random() % 16))
                        .substr(0, 16 * (1 + random() % 3));
            break;
        }
        const std::string plain = des.DecipherText(input);
        ASSERT_LE(plain.size(), input.size() / 2) << "round " << round;
    }
}
