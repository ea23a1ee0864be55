// The library through its five exports, as Kestrun uses it.
#include "ReferenceDes.h"

#include <Quennel.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Returns each handle through the library's own export, so what the library allocated is also
// released by it.
struct THandleDeleter {
    void operator()(CDES* handle) const { _FreeDES(handle); }
};
using THandle = std::unique_ptr<CDES, THandleDeleter>;

// A null key text here means that _SetKey isn't called and the cipher keeps its default key. That
// differs from passing an empty text, which does set a key.
THandle MakeCipher(const char* keyText = nullptr) {
    THandle handle(_CreateDES());
    if (handle && keyText)
        _SetKey(handle.get(), keyText);
    return handle;
}

// Spells out a text by its byte values, including those above 0x7F that are awkward to write as
// characters.
std::string Bytes(std::initializer_list<int> values) {
    std::string text;
    for (int v : values)
        text += static_cast<char>(v);
    return text;
}

std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// The export works in place, so the data is taken by value and the caller's string stays as it
// was. A failed call is reported but doesn't stop the test.
std::string Encipher(CDES* handle, std::string data) {
    EXPECT_EQ(_Encrypte(handle, data.data(), static_cast<std::uint32_t>(data.size())), 1);
    return data;
}

// Mirrors Encipher, so nested calls with the same handle should give back the starting text.
std::string Decipher(CDES* handle, std::string data) {
    EXPECT_EQ(_Decrypte(handle, data.data(), static_cast<std::uint32_t>(data.size())), 1);
    return data;
}

// Blocks that touch every byte position with both low and high values.
const std::string Probe = FromHex("0123456789ABCDEF"
                                  "FEDCBA9876543210"
                                  "0000000000000000"
                                  "FFFFFFFFFFFFFFFF"
                                  "8040201008040201");

} // namespace

TEST(Quennel, ExportsExactlyTheFiveFunctions) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen("nm -D --defined-only " QUENNEL_LIBRARY, "r"),
                                               pclose);
    ASSERT_TRUE(pipe);
    std::set<std::string> names;
    char line[512];
    while (std::fgets(line, sizeof line, pipe.get())) {
        std::string text(line);
        // fgets keeps the line end, which would otherwise become part of the name.
        text.erase(text.find_last_not_of("\r\n") + 1);
        // nm prints address, type and name separated by blanks, so the name is whatever follows
        // the last one.
        names.insert(text.substr(text.rfind(' ') + 1));
    }
    // Comparing whole sets makes an additional export fail the test just as a missing one does.
    EXPECT_EQ(names, (std::set<std::string>{"_CreateDES", "_FreeDES", "_SetKey", "_Encrypte",
                                            "_Decrypte"}));
}

// Published DES answers for keys that a key text can produce (parity bits aside).
TEST(Quennel, MatchesPublishedAnswersForReachableKeys) {
    struct TCase {
        std::string KeyText; // gives the DES key in the comment
        const char* Plain;
        const char* Cipher;
    };
    // Each character is doubled to make a key byte, so 0x18 gives 0x30 and 0x08 gives 0x10. DES
    // ignores the lowest bit of each key byte, which makes 0x10 equivalent to the published 0x11.
    // 0x7F doubles to 0xFE, whose sign fills the other seven bytes with FF, and this matches the
    // key of all FF in the same way.
    const TCase cases[] = {
        {"", "0000000000000000", "8CA64DE9C1B123A7"},     // 0000000000000000
        {"", "8000000000000000", "95F8A5E5DD31D900"},     // 0101010101010101
        {"\x18", "1000000000000001", "958E6E627A05557B"}, // 3000000000000000
        {"\x08\x08\x08\x08\x08\x08\x08\x08", "1111111111111111",
         "F40379AB9E0EC533"}, // 1111111111111111
        {"\x08\x08\x08\x08\x08\x08\x08\x08", "0123456789ABCDEF",
         "8A5AE1F81AB8F2DD"},                             // 1111111111111111
        {"\x7F", "FFFFFFFFFFFFFFFF", "7359B2163E4EDC58"}, // FFFFFFFFFFFFFFFF
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Plain);
        THandle des = MakeCipher(c.KeyText.c_str());
        EXPECT_EQ(Encipher(des.get(), FromHex(c.Plain)), FromHex(c.Cipher));
        EXPECT_EQ(Decipher(des.get(), FromHex(c.Cipher)), FromHex(c.Plain));
    }
}

TEST(Quennel, AgreesWithOpenSslForRandomKeyTextsAndBlocks) {
    std::mt19937_64 random(20240611);
    for (int round = 0; round < 3000; ++round) {
        std::string keyText;
        // Lengths from 0 to 11 cover empty texts, short ones and those with characters beyond the
        // eighth.
        const int length = static_cast<int>(random() % 12);
        for (int i = 0; i < length; ++i)
            keyText += static_cast<char>(1 + random() % 255);
        std::string block(8 * (1 + random() % 4), '\0');
        for (char& c : block)
            c = static_cast<char>(random());

        THandle des = MakeCipher(keyText.c_str());
        // The expected key is worked out separately from the text, so this checks the key
        // derivation as well as the cipher.
        const ReferenceDes::TKey key = ReferenceDes::KeyFromText(keyText);
        const std::string cipher = Encipher(des.get(), block);
        ASSERT_EQ(cipher, ReferenceDes::Ecb(key, block)) << "round " << round;
        // Deciphering uses the same handle, which shows that enciphering leaves its key unchanged.
        ASSERT_EQ(Decipher(des.get(), cipher), block) << "round " << round;
    }
}

// Pairs of key texts that must give the same cipher, and what that cipher's key is.
TEST(Quennel, KeyTextRule) {
    struct TCase {
        const char* Name;
        std::string First;
        std::string Second;
        ReferenceDes::TKey Key;
    };
    // "1" is 0x31 and doubles to 0x62. 0xB1 doubles to 0x162, which is cut to the same 0x62, so
    // top bits make no difference. "A" is 0x41 and doubles to 0x82, a negative byte that turns all
    // later bytes into FF and hides the characters there. 0x80 doubles to 0x100 and is cut to
    // zero, so it equals a missing character.
    const TCase cases[] = {
        {"empty text is the zero key", "", "", {0, 0, 0, 0, 0, 0, 0, 0}},
        {"past the eighth character",
         "12345678",
         "12345678tail",
         {0x62, 0x64, 0x66, 0x68, 0x6A, 0x6C, 0x6E, 0x70}},
        {"top bits dropped", "\x31\x32\x33", "\xB1\xB2\xB3", {0x62, 0x64, 0x66, 0, 0, 0, 0, 0}},
        {"0x40 bit of the first character",
         "A",
         "Azzzzzzz",
         {0x82, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"0x40 bit later on", "12A", "12A45678", {0x62, 0x64, 0x82, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"short text leaves zeros", "1", Bytes({0x31, 0x80, 0x80}), {0x62, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        THandle first = MakeCipher(c.First.c_str());
        THandle second = MakeCipher(c.Second.c_str());
        // Both ciphers are held against the reference with the stated key. Comparing them only
        // with each other would also pass if both were wrong in the same way.
        const std::string expected = ReferenceDes::Ecb(c.Key, Probe);
        EXPECT_EQ(Encipher(first.get(), Probe), expected);
        EXPECT_EQ(Encipher(second.get(), Probe), expected);
    }
}

TEST(Quennel, NewCipherUsesTheDefaultKeyUntilTheKeyChanges) {
    THandle fresh = MakeCipher();
    THandle keyed = MakeCipher("-QORTAV-");
    // The handle without a _SetKey call must already behave as if it had been given this text.
    EXPECT_EQ(Encipher(fresh.get(), Probe), Encipher(keyed.get(), Probe));

    // Each new key replaces the last one completely.
    for (const char* keyText : {"first", "second key", "", "first"}) {
        _SetKey(fresh.get(), keyText);
        EXPECT_EQ(Encipher(fresh.get(), Probe),
                  ReferenceDes::Ecb(ReferenceDes::KeyFromText(keyText), Probe))
            << keyText;
    }
}

TEST(Quennel, EcbLeavesEqualBlocksEqualAndDecipheringRestores) {
    THandle des = MakeCipher("kestrun!");
    // Three blocks: the first two are equal and the third differs.
    const std::string plain = std::string(8, 'x') + std::string(8, 'x') + std::string(8, 'y');
    const std::string cipher = Encipher(des.get(), plain);
    // Each block is enciphered on its own, with no chaining, so equal input blocks must give equal
    // output blocks.
    EXPECT_EQ(cipher.substr(0, 8), cipher.substr(8, 8));
    EXPECT_NE(cipher.substr(0, 8), cipher.substr(16, 8));
    EXPECT_NE(cipher.substr(0, 8), plain.substr(0, 8));
    EXPECT_EQ(Decipher(des.get(), cipher), plain);
}

TEST(Quennel, BadLengthsFailAndLeaveTheBufferAlone) {
    THandle des = MakeCipher("key");
    // Tries the lengths 1 to 23 except 8 and 16, so both a short buffer and whole blocks followed
    // by a remainder are refused.
    for (std::uint32_t length = 1; length < 24; ++length) {
        if (length % 8 == 0)
            continue;
        std::vector<std::uint8_t> buffer(length);
        // Neighbouring bytes differ, so a buffer that was partly enciphered or shifted would not
        // compare equal.
        for (std::uint32_t i = 0; i < length; ++i)
            buffer[i] = static_cast<std::uint8_t>(0xA5 ^ i);
        const std::vector<std::uint8_t> before = buffer;
        EXPECT_EQ(_Encrypte(des.get(), buffer.data(), length), 0) << length;
        EXPECT_EQ(_Decrypte(des.get(), buffer.data(), length), 0) << length;
        // For a length such as 20, even the two whole blocks at the front must stay as they were.
        EXPECT_EQ(buffer, before) << length;
    }
    // A failure leaves the cipher working.
    EXPECT_EQ(Encipher(des.get(), Probe),
              ReferenceDes::Ecb(ReferenceDes::KeyFromText("key"), Probe));
}

TEST(Quennel, EmptyBuffersAndNullHandles) {
    THandle des = MakeCipher();
    std::uint8_t byte = 7;
    // Zero is a multiple of eight, so an empty buffer succeeds with nothing done, even when its
    // pointer is null.
    EXPECT_EQ(_Encrypte(des.get(), &byte, 0), 1);
    EXPECT_EQ(_Decrypte(des.get(), nullptr, 0), 1);
    EXPECT_EQ(byte, 7);

    EXPECT_EQ(_FreeDES(nullptr), 0);
    // Refused, not dereferenced.
    std::string block = Probe;
    EXPECT_EQ(_Encrypte(nullptr, block.data(), 8), 0);
    EXPECT_EQ(_Decrypte(nullptr, block.data(), 8), 0);
    // With a length above zero a null buffer is refused, unlike the empty case above.
    EXPECT_EQ(_Encrypte(des.get(), nullptr, 8), 0);
    EXPECT_EQ(_SetKey(nullptr, "key"), 0);
    EXPECT_EQ(block, Probe);
    // A null key text counts as the empty one.
    EXPECT_EQ(_SetKey(des.get(), nullptr), 0);
    EXPECT_EQ(Encipher(des.get(), Probe), ReferenceDes::Ecb(ReferenceDes::TKey{}, Probe));
}

TEST(Quennel, CiphersAreIndependent) {
    THandle first = MakeCipher("one");
    THandle second = MakeCipher("two");
    const std::string fromFirst = Encipher(first.get(), Probe);
    // Changing one handle's key must not reach the other, which would happen if the key schedule
    // were shared between handles.
    _SetKey(second.get(), "three");
    EXPECT_EQ(Encipher(first.get(), Probe), fromFirst);
    // The second handle must differ from the first, or the equality above would prove little.
    EXPECT_NE(Encipher(second.get(), Probe), fromFirst);
}
