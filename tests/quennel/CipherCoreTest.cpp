// The cipher object behind the exports: any DES key, the derived key itself, the error
// code and allocation failures, none of which the exports let a caller reach.
#include "ReferenceDes.h"

#include <DES.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

namespace {

// Owns one cipher object for the length of a test. Create can return null when the allocator
// fails, and Free accepts that.
struct TCipher {
    explicit TCipher(CDES::TAllocator allocate = std::malloc) : Des(CDES::Create(allocate)) {}
    ~TCipher() { CDES::Free(Des); }
    CDES* Des;
};

std::string FromHex(const std::string& hex) {
    std::string bytes;
    // Two digits make one byte, so "0E32" gives 0E and 32; a single digit left at the end is
    // ignored.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// The text must hold at least 16 digits, because eight bytes are read without a length check.
ReferenceDes::TKey KeyFromHex(const std::string& hex) {
    ReferenceDes::TKey key{};
    const std::string bytes = FromHex(hex);
    for (int i = 0; i < 8; ++i)
        key[i] = static_cast<std::uint8_t>(bytes[i]);
    return key;
}

// Fails only the request of the table's size, so the object itself is still allocated and the
// state with a missing table can be tested.
void* NoTable(std::size_t size) {
    return size == CDES::SBoxTableSize ? nullptr : std::malloc(size);
}

void* NoMemory(std::size_t) {
    return nullptr;
}

} // namespace

TEST(CipherCore, MatchesPublishedAnswersForAnyKey) {
    struct TCase {
        const char* Key;
        const char* Plain;
        const char* Cipher;
    };
    const TCase cases[] = {
        {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
        {"0E329232EA6D0D73", "8787878787878787", "0000000000000000"},
        {"0123456789ABCDEF", "1111111111111111", "17668DFC7292532D"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "ED39D950FA74BCC4"},
        {"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "7359B2163E4EDC58"},
    };
    // One object serves all the rows, so a key schedule left over from the row before would show
    // up as a wrong answer.
    TCipher cipher;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Key);
        cipher.Des->SetDesKey(ReferenceDes::KeyAsNumber(KeyFromHex(c.Key)));
        std::string block = FromHex(c.Plain);
        ASSERT_EQ(cipher.Des->Encrypt(block.data(), 8), 1);
        EXPECT_EQ(block, FromHex(c.Cipher));
        // Both calls work in place: the block now holds the cipher text and must turn back into
        // the plain text.
        ASSERT_EQ(cipher.Des->Decrypt(block.data(), 8), 1);
        EXPECT_EQ(block, FromHex(c.Plain));
    }
}

TEST(CipherCore, AgreesWithOpenSslForRandomKeysAndBlocks) {
    // The fixed seed gives the same keys and blocks in each run, so a reported round can be
    // repeated.
    std::mt19937_64 random(19770101);
    TCipher cipher;
    for (int round = 0; round < 3000; ++round) {
        ReferenceDes::TKey key;
        for (auto& byte : key)
            byte = static_cast<std::uint8_t>(random());
        // One to four blocks, 8 to 32 bytes, so that buffers of several blocks are covered too.
        std::string block(8 * (1 + random() % 4), '\0');
        for (char& c : block)
            c = static_cast<char>(random());

        cipher.Des->SetDesKey(ReferenceDes::KeyAsNumber(key));
        std::string data = block;
        ASSERT_EQ(cipher.Des->Encrypt(data.data(), static_cast<std::uint32_t>(data.size())), 1);
        ASSERT_EQ(data, ReferenceDes::Ecb(key, block)) << "round " << round;
        ASSERT_EQ(cipher.Des->Decrypt(data.data(), static_cast<std::uint32_t>(data.size())), 1);
        ASSERT_EQ(data, block) << "round " << round;
    }
}

TEST(CipherCore, DerivesTheKeyByDoublingAndSignExtension) {
    TCipher cipher;
    // A new object already has a key before SetKey is called.
    EXPECT_EQ(cipher.Des->DesKey(),
              ReferenceDes::KeyAsNumber(ReferenceDes::KeyFromText("-QORTAV-")));
    std::mt19937_64 random(42);
    for (int round = 0; round < 2000; ++round) {
        std::string keyText;
        // Lengths run from 0 to 10, which includes texts longer than the eight characters that
        // count.
        const int length = static_cast<int>(random() % 11);
        for (int i = 0; i < length; ++i)
            keyText += static_cast<char>(1 + random() % 255);
        // The characters are drawn from 1 to 255 because a zero would end the text early here.
        cipher.Des->SetKey(keyText.c_str());
        ASSERT_EQ(cipher.Des->DesKey(),
                  ReferenceDes::KeyAsNumber(ReferenceDes::KeyFromText(keyText)))
            << "round " << round;
        // The stored bytes are the doubled characters cut to eight bits, without sign extension,
        // and zero past the end of the text. The sign only spreads when they are combined into the
        // key number.
        for (std::size_t i = 0; i < 8; ++i)
            ASSERT_EQ(cipher.Des->GetKeyBytes()[i],
                      i < keyText.size() ? static_cast<std::uint8_t>(keyText[i] * 2) : 0);
    }
    // Bytes 2 to 8 of K are 0xFF once the first character has its 0x40 bit.
    cipher.Des->SetKey("@");
    // "@" is 0x40 and doubles to 0x80. Taken as a signed byte this is negative, so widening it
    // sets all the higher bits.
    EXPECT_EQ(cipher.Des->DesKey(), 0xFFFFFFFFFFFFFF80u);
    cipher.Des->SetKey("?zzzzzzz");
    // "?" is 0x3F and doubles to 0x7E, which is positive and stays in the lowest byte. "z" is 0x7A
    // and doubles to 0xF4, which is negative, so it fills the bytes above the second with FF and
    // the remaining characters change nothing.
    EXPECT_EQ(cipher.Des->DesKey(), 0xFFFFFFFFFFFFF47Eu);
}

TEST(CipherCore, ErrorCodeRecordsTheLastKindOfFailure) {
    TCipher cipher;
    EXPECT_EQ(cipher.Des->GetErrorCode(), 0);
    char buffer[16] = {};
    EXPECT_EQ(cipher.Des->Encrypt(buffer, 16), 1);
    EXPECT_EQ(cipher.Des->GetErrorCode(), 0);
    // 12 is not a multiple of 8, so the call is refused and code 2 recorded.
    EXPECT_EQ(cipher.Des->Decrypt(buffer, 12), 0);
    EXPECT_EQ(cipher.Des->GetErrorCode(), 2);
    // Nothing clears it.
    EXPECT_EQ(cipher.Des->Encrypt(buffer, 8), 1);
    EXPECT_EQ(cipher.Des->GetErrorCode(), 2);
}

TEST(CipherCore, WithoutItsTableTheCipherRefusesEveryBuffer) {
    TCipher cipher(NoTable);
    // Create still returns an object when only the table is missing; the failure shows as code 1.
    ASSERT_NE(cipher.Des, nullptr);
    EXPECT_FALSE(cipher.Des->HasSBoxTable());
    EXPECT_EQ(cipher.Des->GetErrorCode(), 1);

    std::string block = "abcdefgh";
    EXPECT_EQ(cipher.Des->Encrypt(block.data(), 8), 0);
    EXPECT_EQ(cipher.Des->Decrypt(block.data(), 8), 0);
    // A refused call must leave the data unchanged, so a caller that ignores the result still has
    // its plain text.
    EXPECT_EQ(block, "abcdefgh");
    EXPECT_EQ(cipher.Des->GetErrorCode(), 1);
    // The length check comes first.
    EXPECT_EQ(cipher.Des->Encrypt(block.data(), 5), 0);
    EXPECT_EQ(cipher.Des->GetErrorCode(), 2);
    EXPECT_EQ(block, "abcdefgh");
    // It still has a key.
    EXPECT_EQ(cipher.Des->DesKey(),
              ReferenceDes::KeyAsNumber(ReferenceDes::KeyFromText("-QORTAV-")));
}

TEST(CipherCore, NoObjectWithoutMemory) {
    EXPECT_EQ(CDES::Create(NoMemory), nullptr);
    // Freeing null must do nothing, since a failed Create leaves callers with exactly that.
    CDES::Free(nullptr);
}
