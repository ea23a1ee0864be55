#include "Codec.h"

#include <iconv.h>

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

// Converts with iconv; on an unconvertible or invalid sequence writes "?" (in the
// target's encoding, which is ASCII-compatible for all our code pages) and skips one
// source character: a whole UTF-8 sequence, or one byte of a code page.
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
            if (std::strcmp(entry.To, to) == 0 && std::strcmp(entry.From, from) == 0) {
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
        const char* To;
        const char* From;
        iconv_t Cd;
    };
    std::vector<TEntry> FEntries;
};

std::string Convert(const char* to, const char* from, const std::string& text, bool fromUtf8) {
    if (text.empty())
        return {};
    thread_local TConverters converters;
    iconv_t cd = converters.Get(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("code page not available: ") + from + " to " + to);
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
        size_t skip = fromUtf8 ? Utf8SequenceLength(static_cast<unsigned char>(*in)) : 1;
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

} // namespace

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
