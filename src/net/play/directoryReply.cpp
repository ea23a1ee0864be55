#include "directoryReply.h"

#include <algorithm>

namespace {

bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

} // namespace

// One pass over the body. Every "[" is closed by the first "]" after it, so the closing
// position only moves forward and is searched for once; the trimmed end before it is
// found once per "]" as well. Only items that are kept are copied, and each is bounded.
std::vector<std::string> DirectoryReplyItems(const std::string& body) {
    std::vector<std::string> items;
    std::size_t close = 0;      // the first "]" at or after the current "[" (size: none)
    std::size_t trimmedEnd = 0; // one past the last non-blank before close
    bool closeFound = false;
    const std::size_t size = body.size();
    for (std::size_t open = 0; open < size; ++open) {
        if (body[open] != '[')
            continue;
        if (!closeFound || close < open) {
            close = body.find(']', open + 1);
            if (close == std::string::npos)
                break; // no later "[" is closed either
            closeFound = true;
            trimmedEnd = close;
            // Blanks before the "]" are trimmed for every "[" it closes: found once.
            while (trimmedEnd > open + 1 && IsBlank(body[trimmedEnd - 1]))
                --trimmedEnd;
        }
        const std::size_t between = close - open - 1;
        if (between < DirectoryItemMinimum || between > DirectoryItemSpanMaximum)
            continue;
        std::size_t begin = open + 1;
        while (begin < close && IsBlank(body[begin]))
            ++begin;
        // The trimmed end was found for the first "[" this "]" closes; a later "[" that
        // stands inside those blanks has nothing but blanks in its item.
        const std::size_t end = std::max(begin, trimmedEnd);
        if (begin >= end || body[begin] != DirectoryItemForm)
            continue;
        if (end - begin - 1 > DirectoryItemTextMaximum)
            continue;
        items.push_back(body.substr(begin + 1, end - begin - 1));
        if (items.size() >= DirectoryReplyItemsMaximum)
            break;
    }
    return items;
}

std::string DirectoryReplyItem(const std::string& encipheredPeerText) {
    return std::string("[") + DirectoryItemForm + encipheredPeerText + "]";
}
