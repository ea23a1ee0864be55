/*
 * Renders reply items as bracketed lines, singly or as a whole body, through one helper so that
 * both forms match byte for byte.
 */
#include "PeerStore.h"

#include "net/play/directoryReply.h"

namespace {

void AppendListingLine(std::string& text, const std::string& item) {
    text += '[';
    text += DirectoryItemForm;
    text += item;
    text += "]\n";
}

} // namespace

std::string ListingLine(const std::string& item) {
    std::string line;
    // The 4 extra characters are "[", the form character, "]" and the line feed.
    line.reserve(item.size() + 4);
    AppendListingLine(line, item);
    return line;
}

std::string ListingBody(const std::vector<std::string>& items) {
    std::size_t size = 0;
    for (const std::string& item : items)
        size += item.size() + 4;
    std::string body;
    body.reserve(size);
    for (const std::string& item : items)
        AppendListingLine(body, item);
    return body;
}
