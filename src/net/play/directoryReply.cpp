#include "directoryReply.h"

#include "platform/TextTrim.h"
#include "util/Tools.h"

namespace {} // namespace

std::vector<std::string> DirectoryReplyItems(const std::string& body) {
    std::vector<std::string> items;
    for (int a = PosFrom("[", body, 1); a > 0; a = PosFrom("[", body, a + 1)) {
        const int b = PosFrom("]", body, a);
        if (b - a <= DirectoryItemMinimum)
            continue; // too short, or never closed
        const std::string inner(Platform::TrimBlanks(std::string_view(body).substr(a, b - a - 1)));
        if (!inner.empty() && inner[0] == DirectoryItemForm)
            items.push_back(inner.substr(1));
    }
    return items;
}

std::string DirectoryReplyItem(const std::string& encipheredPeerText) {
    return std::string("[") + DirectoryItemForm + encipheredPeerText + "]";
}
