#include "MyDES.h"

#include <Quennel.h>

#include <charconv>
#include <climits>

namespace {

// The length prefix: an optional sign and decimal digits that fit an int; anything
// else counts as 0.
int LengthPrefix(const std::string& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+')
        ++first;
    int value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || first == last)
        return 0;
    return value;
}

} // namespace

TVantorDES::TVantorDES(const std::string& keyText) : TVantorDES(keyText, _CreateDES) {}

TVantorDES::TVantorDES(const std::string& keyText, THandleSource source) : FHandle(source()) {
    SetKeyText(keyText);
}

TVantorDES::~TVantorDES() {
    _FreeDES(FHandle);
}

void TVantorDES::SetKeyText(const std::string& keyText) {
    FKeyText = keyText;
    _SetKey(FHandle, FKeyText.c_str());
}

std::string TVantorDES::EncipherText(const std::string& text) {
    std::string block = std::to_string(text.size()) + ":" + text;
    // Fill with the block's own characters from its start; as the block grows this
    // repeats it cyclically, which matters for the shortest texts ("0:0:0:0:").
    for (std::size_t i = 0; block.size() % 8 != 0; ++i)
        block.push_back(block[i]);
    if (block.size() > static_cast<std::size_t>(INT_MAX) ||
        EncipherBuffer(block.data(), static_cast<int>(block.size())) < 0)
        return {};
    return FHexEncoder.EncodeBuffer(block.data(), block.size());
}

std::string TVantorDES::DecipherText(const std::string& hex) {
    if (hex.empty() || hex.size() % 16 != 0 || hex.size() / 2 > static_cast<std::size_t>(INT_MAX))
        return {};
    std::string block = FHexEncoder.Decode(hex);
    if (DecipherBuffer(block.data(), static_cast<int>(block.size())) < 0)
        return {};
    const std::size_t colon = block.find(':');
    if (colon == std::string::npos)
        return {};
    const int count = LengthPrefix(block.substr(0, colon));
    if (count <= 0)
        return {};
    return block.substr(colon + 1, static_cast<std::size_t>(count));
}

int TVantorDES::EncipherBuffer(void* buffer, int length) {
    return ProcessBuffer(buffer, length, false);
}

int TVantorDES::DecipherBuffer(void* buffer, int length) {
    return ProcessBuffer(buffer, length, true);
}

int TVantorDES::ProcessBuffer(void* buffer, int length, bool decipher) {
    if (length <= 0)
        return 0;
    if (length % 8 != 0)
        return -1;
    const auto size = static_cast<std::uint32_t>(length);
    const int done = decipher ? _Decrypte(FHandle, buffer, size) : _Encrypte(FHandle, buffer, size);
    // A failed call leaves the buffer as it was; passing it on as ciphertext would send
    // the plain text.
    return done ? length : -1;
}
