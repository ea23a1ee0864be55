#include "directoryReply.h"

#include "util/Tools.h"

namespace {

bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

std::string Trimmed(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

} // namespace

std::vector<std::string> DirectoryReplyItems(const std::string& body) {
    std::vector<std::string> items;
    for (int a = PosFrom("[", body, 1); a > 0; a = PosFrom("[", body, a + 1)) {
        const int b = PosFrom("]", body, a);
        if (b - a <= DirectoryItemMinimum)
            continue; // too short, or never closed
        const std::string inner = Trimmed(body.substr(a, b - a - 1));
        if (!inner.empty() && inner[0] == DirectoryItemForm)
            items.push_back(inner.substr(1));
    }
    return items;
}

std::string DirectoryReplyItem(const std::string& encipheredPeerText) {
    return std::string("[") + DirectoryItemForm + encipheredPeerText + "]";
}
