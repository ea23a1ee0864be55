/*
 * Copies bytes in and out at one shared position, so reading back what was just written needs
 * SetPosition() first.
 */
#include "MemoryStream.h"

#include <algorithm>
#include <cstring>

void TMemoryStream::Write(const void* buffer, std::size_t count) {
    if (count == 0)
        return;
    if (FPosition + count > FData.size())
        FData.resize(FPosition + count);
    std::memcpy(FData.data() + FPosition, buffer, count);
    FPosition += count;
}

std::size_t TMemoryStream::Read(void* buffer, std::size_t count) {
    // FPosition never exceeds the size, so the subtraction cannot wrap; at the end n is 0.
    const std::size_t n = std::min(count, FData.size() - FPosition);
    if (n > 0)
        std::memcpy(buffer, FData.data() + FPosition, n);
    FPosition += n;
    return n;
}
