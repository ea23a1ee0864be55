#pragma once

#include <cstddef>
#include <string>

// A growable byte buffer with a read/write position, as the encoders and the
// connection service pass message bodies around.
class TMemoryStream {
public:
    std::size_t Size() const { return FData.size(); }
    std::size_t Position() const { return FPosition; }
    void SetPosition(std::size_t position) { FPosition = position < Size() ? position : Size(); }

    // Writes at the position, overwriting and then extending; moves the position on.
    void Write(const void* buffer, std::size_t count);
    // Reads up to count bytes from the position; returns how many were read.
    std::size_t Read(void* buffer, std::size_t count);

    const std::string& Data() const { return FData; }
    void Clear() {
        FData.clear();
        FPosition = 0;
    }

private:
    std::string FData;
    std::size_t FPosition = 0;
};
