#include "Codec.h"

#include <iconv.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace Platform {
namespace {

// Length of the UTF-8 sequence that starts with this byte (1 for a stray byte).
size_t Utf8SequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    if (lead >= 0xE0)
        return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2)
        return 2;
    return 1;
}

// Opening a converter costs far more than converting a short text (a keystroke in the
// dictionary, a peer's name), so each thread keeps the few it has opened.
class TConverters {
public:
    TConverters() = default;
    TConverters(const TConverters&) = delete;
    TConverters& operator=(const TConverters&) = delete;
    ~TConverters() {
        for (const TEntry& entry : FEntries)
            iconv_close(entry.Cd);
    }

    // A converter in its initial state, or (iconv_t)-1.
    iconv_t Get(const char* to, const char* from) {
        for (const TEntry& entry : FEntries)
            if (entry.To == to && entry.From == from) {
                iconv(entry.Cd, nullptr, nullptr, nullptr, nullptr);
                return entry.Cd;
            }
        const iconv_t cd = iconv_open(to, from);
        if (cd != reinterpret_cast<iconv_t>(-1))
            FEntries.push_back({to, from, cd});
        return cd;
    }

private:
    struct TEntry {
        std::string To;
        std::string From;
        iconv_t Cd;
    };
    std::vector<TEntry> FEntries;
};

// Converts with iconv; on an unconvertible or invalid sequence writes "?" (in the
// target's encoding, which is ASCII-compatible for all our code pages) and skips one
// source character: a whole UTF-8 sequence, or one unit of a code page (one byte, two
// for UTF-16).
std::string Convert(iconv_t cd, const std::string& text, bool fromUtf8, size_t unit = 1) {
    std::string out;
    out.reserve(text.size() * 2);
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char buffer[4096];
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, outPtr - buffer);
        if (rc != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG)
            continue;
        // EILSEQ or EINVAL (a sequence cut at the end): replace one character.
        size_t skip = fromUtf8 ? Utf8SequenceLength(static_cast<unsigned char>(*in)) : unit;
        if (skip > inLeft)
            skip = inLeft;
        if (fromUtf8 && skip > 1) {
            // A broken multi-byte sequence counts as one bad byte.
            for (size_t i = 1; i < skip; ++i)
                if ((static_cast<unsigned char>(in[i]) & 0xC0) != 0x80) {
                    skip = 1;
                    break;
                }
        }
        in += skip;
        inLeft -= skip;
        out.push_back('?');
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

std::string Convert(const char* to, const char* from, const std::string& text, bool fromUtf8) {
    if (text.empty())
        return {};
    thread_local TConverters converters;
    iconv_t cd = converters.Get(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("code page not available: ") + from + " to " + to);
    std::string out = Convert(cd, text, fromUtf8);
    return out;
}

// The iconv name for a character set as files name it. Legacy names map to the code page
// that programs actually write under them (GB2312 files carry GBK characters, Shift_JIS
// files carry a backslash at 5C). Empty for a name that is not a plain character set name.
std::string IconvName(const std::string& charset) {
    std::string name;
    for (char c : charset) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (std::isspace(u))
            continue;
        if (!std::isalnum(u) && c != '-' && c != '_' && c != '.' && c != ':')
            return {};
        name.push_back(static_cast<char>(std::toupper(u)));
    }
    if (name.empty() || name.size() > 40)
        return {};
    static const struct {
        const char* Alias;
        const char* Name;
    } aliases[] = {
        {"UTF8", "UTF-8"},           {"GB2312", "GBK"},
        {"EUC-CN", "GBK"},           {"CP936", "GBK"},
        {"GB-2312", "GBK"},          {"BIG-5", "BIG5"},
        {"SHIFT_JIS", "CP932"},      {"SHIFT-JIS", "CP932"},
        {"SJIS", "CP932"},           {"MS_KANJI", "CP932"},
        {"WINDOWS-31J", "CP932"},    {"EUC-KR", "CP949"},
        {"KS_C_5601-1987", "CP949"}, {"LATIN1", "ISO-8859-1"},
        {"ISO8859-1", "ISO-8859-1"}, {"ISO_8859-1", "ISO-8859-1"},
    };
    for (const auto& a : aliases)
        if (name == a.Alias)
            return a.Name;
    return name;
}

} // namespace

bool DecodeToUtf8(const std::string& text, const std::string& charset, std::string& utf8) {
    const std::string name = IconvName(charset);
    if (name.empty())
        return false;
    iconv_t cd = iconv_open("UTF-8", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    const bool utf16 = name.starts_with("UTF-16") || name.starts_with("UCS-2");
    utf8 = Convert(cd, text, name == "UTF-8", utf16 ? 2 : 1);
    iconv_close(cd);
    return true;
}

bool IsValidUtf8(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        const size_t length = Utf8SequenceLength(lead);
        if (length == 1 || i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        const unsigned char second = static_cast<unsigned char>(text[i + 1]);
        // Overlong forms, surrogates and code points above U+10FFFF.
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
            (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))
            return false;
        i += length;
    }
    return true;
}

std::string Utf8ToGbk(const std::string& text) {
    return Convert("GBK", "UTF-8", text, true);
}
std::string GbkToUtf8(const std::string& text) {
    return Convert("UTF-8", "GBK", text, false);
}
std::string Utf8ToBig5(const std::string& text) {
    return Convert("BIG5", "UTF-8", text, true);
}
std::string Big5ToUtf8(const std::string& text) {
    return Convert("UTF-8", "BIG5", text, false);
}

} // namespace Platform
