/*
 * Puts together the search page's address from a server, a version and a typed word. Build trims
 * the word and returns early when nothing is left, then takes the given server if it passes the
 * check, else the default. The version and the word are percent-encoded; the server goes in as it
 * is, which is why its characters are checked.
 */
#include "SearchAddress.h"

#include "platform/TextTrim.h"

#include <cctype>

namespace SearchAddress {
namespace {

bool IsUnreserved(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

std::string LowerAscii(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A base address: http or https, a host, and nothing that would start a query or a
// fragment or break the address apart.
bool IsUsableServer(const std::string& server) {
    const std::string lower = LowerAscii(server);
    std::size_t hostStart;
    if (lower.starts_with("http://"))
        hostStart = 7;
    else if (lower.starts_with("https://"))
        hostStart = 8;
    else
        return false;
    if (server.size() <= hostStart || server[hostStart] == '/')
        return false;
    for (unsigned char c : server)
        if (c <= ' ' || c >= 0x7F || c == '?' || c == '#' || c == '"' || c == '\\')
            return false;
    return true;
}

} // namespace

std::string PercentEncode(const std::string& utf8Text) {
    static const char Digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(utf8Text.size() * 3);
    // Unsigned, so that c >> 4 stays within 0 to 15 for bytes from 0x80: C3 A9 becomes "%C3%A9".
    for (unsigned char c : utf8Text) {
        if (IsUnreserved(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(Digits[c >> 4]);
            out.push_back(Digits[c & 0x0F]);
        }
    }
    return out;
}

std::string Trim(const std::string& text) {
    return std::string(Platform::TrimBlanks(text));
}

std::string Build(const std::string& server, const std::string& versionText,
                  const std::string& utf8Word) {
    const std::string word = Trim(utf8Word);
    if (word.empty())
        return {};
    std::string base = IsUsableServer(Trim(server)) ? Trim(server) : DefaultServer;
    while (base.ends_with('/'))
        base.pop_back();
    return base + "/pellmor/search/search.php?productid=LMV" + PercentEncode(versionText) +
           "&engine=default&target=" + PercentEncode(word);
}

} // namespace SearchAddress
