#pragma once

#include "uHexEncode.h"

#include <string>

class CDES;

// Text cipher over Quennel: a text of any bytes is framed as "<length>:<text>", filled
// cyclically with its own characters up to whole 8-byte blocks, enciphered with DES in
// ECB mode and handed back as upper-case hex. Deciphering reverses that and answers an
// empty text for anything malformed. Peers running other installations decipher what
// this produces, so the framing and fill must stay exactly as they are.
//
// One thread at a time; each wrapper holds its own cipher handle.
class TVantorDES {
public:
    // Where the cipher handle comes from: the library, or a test that makes it fail.
    using THandleSource = CDES* (*)();

    explicit TVantorDES(const std::string& keyText);
    TVantorDES(const std::string& keyText, THandleSource source);
    ~TVantorDES();
    TVantorDES(const TVantorDES&) = delete;
    TVantorDES& operator=(const TVantorDES&) = delete;

    // Only the first 8 characters reach the DES key.
    void SetKeyText(const std::string& keyText);
    const std::string& KeyText() const { return FKeyText; }

    // Empty only when the cipher itself failed (out of memory at creation).
    std::string EncipherText(const std::string& text);
    // The plain text, or an empty text for a malformed input.
    std::string DecipherText(const std::string& hex);

    // 0 when length <= 0; -1 when length is not a multiple of 8 or the cipher failed
    // (buffer untouched); otherwise length, the buffer rewritten in place.
    int EncipherBuffer(void* buffer, int length);
    int DecipherBuffer(void* buffer, int length);

private:
    int ProcessBuffer(void* buffer, int length, bool decipher);

    THexEncoder FHexEncoder;
    CDES* FHandle;
    std::string FKeyText;
};
