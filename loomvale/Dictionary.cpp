#include "Dictionary.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes the descriptor on every way out of the read.
class TFileHandle {
public:
    explicit TFileHandle(int fd) : FFd(fd) {}
    ~TFileHandle() {
        if (FFd >= 0)
            ::close(FFd);
    }
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;
    int Fd() const { return FFd; }

private:
    int FFd;
};

[[noreturn]] void ThrowFileError(const std::string& fileName) {
    throw std::system_error(errno, std::generic_category(), fileName);
}

struct TBlock {
    std::unique_ptr<char[]> Data;
    std::size_t Size = 0;
};

// The whole file in one block, read with one read for a regular file. The loop only
// matters for files that hand out their content in pieces (pipes, special files, a
// file that grows while it is read).
TBlock ReadWholeFile(const std::string& fileName) {
    TFileHandle file(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Fd() < 0)
        ThrowFileError(fileName);
    struct stat info {};
    if (::fstat(file.Fd(), &info) != 0)
        ThrowFileError(fileName);
    if (S_ISDIR(info.st_mode)) {
        errno = EISDIR;
        ThrowFileError(fileName);
    }
    // One byte more than the size, so that a read filling it shows the file grew.
    std::size_t capacity = (info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 4096) + 1;
    TBlock block{std::make_unique_for_overwrite<char[]>(capacity), 0};
    for (;;) {
        if (block.Size == capacity) {
            auto bigger = std::make_unique_for_overwrite<char[]>(capacity * 2);
            std::memcpy(bigger.get(), block.Data.get(), block.Size);
            block.Data = std::move(bigger);
            capacity *= 2;
        }
        const ssize_t n = ::read(file.Fd(), block.Data.get() + block.Size, capacity - block.Size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowFileError(fileName);
        }
        if (n == 0)
            return block;
        block.Size += static_cast<std::size_t>(n);
    }
}

// Reads records from one block of bytes and resolves escapes in place. Every step
// checks the end first, so a cut record is reported instead of read past.
class TRecordReader {
public:
    TRecordReader(char* data, std::size_t size) : FPos(data), FEnd(data + size) {}

    bool AtEnd() const { return FPos >= FEnd; }

    void ReadRecord(TWord& word) {
        if (*FPos != '{')
            throw EDictionaryFormat("start \"{\" not found!");
        ++FPos;
        word.Headword = ReadField();
        word.Explanation = ReadField();
        // The record end is skipped unread; the last record of a file may lack it.
        if (!AtEnd())
            ++FPos;
    }

private:
    std::string_view ReadField() {
        if (AtEnd() || *FPos != '{')
            throw EDictionaryFormat("Invalid format");
        char* const start = ++FPos;
        const auto* close = static_cast<char*>(std::memchr(FPos, '}', FEnd - FPos));
        const auto* escape =
            static_cast<char*>(std::memchr(FPos, '\\', (close ? close : FEnd) - FPos));
        if (!escape) {
            // The common case: no escape, the text is the bytes up to the brace.
            if (!close)
                throw EDictionaryFormat("Invalid format");
            FPos = const_cast<char*>(close) + 1;
            return {start, static_cast<std::size_t>(close - start)};
        }
        // Escapes: move the text down over each backslash as it goes.
        char* out = const_cast<char*>(escape);
        FPos = out;
        for (;;) {
            if (AtEnd())
                throw EDictionaryFormat("Invalid format");
            const char c = *FPos;
            if (c == '}') {
                ++FPos;
                return {start, static_cast<std::size_t>(out - start)};
            }
            if (c == '\\') {
                if (FPos + 1 >= FEnd)
                    throw EDictionaryFormat("Invalid format");
                const char escaped = FPos[1];
                if (escaped != '\\' && escaped != '{' && escaped != '}')
                    throw EDictionaryFormat(std::string("Unknow format: \\") + escaped);
                *out++ = escaped;
                FPos += 2;
            } else {
                *out++ = c;
                ++FPos;
            }
        }
    }

    char* FPos;
    char* const FEnd;
};

inline unsigned char UpperAscii(unsigned char c) {
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

inline bool IsGbkLeadByte(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}

} // namespace

void TDictionary::LoadFromFile(const std::string& fileName) {
    TBlock block = ReadWholeFile(fileName);
    LoadBlock(std::move(block.Data), block.Size);
}

void TDictionary::LoadFromBuffer(const char* data, std::size_t size) {
    auto block = std::make_unique_for_overwrite<char[]>(size > 0 ? size : 1);
    if (size > 0)
        std::memcpy(block.get(), data, size);
    LoadBlock(std::move(block), size);
}

void ParseDictionaryRecords(char* data, std::size_t size, std::vector<TWord>& words) {
    TRecordReader reader(data, size);
    while (!reader.AtEnd()) {
        TWord word;
        reader.ReadRecord(word);
        words.push_back(word);
    }
}

void TDictionary::LoadBlock(std::unique_ptr<char[]> block, std::size_t size) {
    // Entries keep pointing into the block, also those read before a format error.
    char* data = block.get();
    FBlocks.push_back(std::move(block));
    const std::size_t first = FWords.size();
    auto indexFirstBytes = [&] {
        for (std::size_t i = first; i < FWords.size(); ++i) {
            const std::string_view headword = FWords[i].Headword;
            FFirstBytes.push_back(
                headword.empty() ? 0 : UpperAscii(static_cast<unsigned char>(headword[0])));
        }
    };
    try {
        ParseDictionaryRecords(data, size, FWords);
    } catch (...) {
        indexFirstBytes();
        throw;
    }
    indexFirstBytes();
}

bool StartsWithFolded(std::string_view text, std::string_view prefix) {
    if (prefix.size() > text.size())
        return false;
    bool secondHalf = false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const auto t = static_cast<unsigned char>(text[i]);
        const auto p = static_cast<unsigned char>(prefix[i]);
        if (secondHalf) {
            if (t != p)
                return false;
            secondHalf = false;
        } else if (IsGbkLeadByte(t)) {
            if (t != p)
                return false;
            secondHalf = true;
        } else if (UpperAscii(t) != UpperAscii(p)) {
            return false;
        }
    }
    return true;
}

int TDictionary::Find(std::string_view text) const {
    if (text.empty())
        return 0;
    // Every keystroke runs this, over the whole list on a miss: only entries whose
    // headword starts with the same (folded) byte are compared in full.
    const unsigned char first = UpperAscii(static_cast<unsigned char>(text[0]));
    const unsigned char* const begin = FFirstBytes.data();
    const unsigned char* const end = begin + FFirstBytes.size();
    for (const unsigned char* at = begin; at < end; ++at) {
        at = static_cast<const unsigned char*>(std::memchr(at, first, end - at));
        if (!at)
            break;
        const auto index = static_cast<std::size_t>(at - begin);
        if (StartsWithFolded(FWords[index].Headword, text))
            return static_cast<int>(index);
    }
    return 0;
}

const TWord* TDictionary::Items(int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return &FWords[static_cast<std::size_t>(index)];
}
