#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Takes a fuzz input apart: bytes that steer the run, and texts.
class TFuzzInput {
public:
    TFuzzInput(const std::uint8_t* data, std::size_t size)
        : FData(reinterpret_cast<const char*>(data)), FSize(size) {}

    bool Empty() const { return FAt >= FSize; }
    std::uint8_t Byte() { return Empty() ? 0 : static_cast<std::uint8_t>(FData[FAt++]); }
    // Up to count bytes.
    std::string Text(std::size_t count) {
        const std::size_t n = count < FSize - FAt ? count : FSize - FAt;
        std::string text(FData + FAt, n);
        FAt += n;
        return text;
    }
    // Up to the next zero byte (dropped), or the rest.
    std::string Field() {
        std::string text;
        while (!Empty()) {
            const char c = FData[FAt++];
            if (c == '\0')
                break;
            text += c;
        }
        return text;
    }
    std::string Rest() { return Text(FSize - FAt); }

private:
    const char* FData;
    std::size_t FSize;
    std::size_t FAt = 0;
};

// A fault the sanitizers cannot see: a result that breaks the parser's own promise.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition))                                                                          \
            __builtin_trap();                                                                      \
    } while (0)
