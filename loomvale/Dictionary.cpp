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

// The whole file in one block. One read brings a regular file in; the loop only
// matters for files that hand out their content in pieces (pipes, special files).
std::string ReadWholeFile(const std::string& fileName) {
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
    std::string data;
    data.resize(info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 4096);
    std::size_t used = 0;
    for (;;) {
        if (used == data.size())
            data.resize(data.size() * 2);
        const ssize_t n = ::read(file.Fd(), data.data() + used, data.size() - used);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowFileError(fileName);
        }
        if (n == 0)
            break;
        used += static_cast<std::size_t>(n);
    }
    data.resize(used);
    return data;
}

// Reads records from one block of bytes. Every step checks the end first, so a cut
// record is reported instead of read past.
class TRecordReader {
public:
    TRecordReader(const char* data, std::size_t size) : FPos(data), FEnd(data + size) {}

    bool AtEnd() const { return FPos >= FEnd; }

    void ReadRecord(TWord& word) {
        if (*FPos != '{')
            throw EDictionaryFormat("start \"{\" not found!");
        ++FPos;
        ReadField(word.Headword);
        ReadField(word.Explanation);
        // The record end is skipped unread, but it has to be there.
        if (AtEnd())
            throw EDictionaryFormat("Invalid format");
        ++FPos;
    }

private:
    void ReadField(std::string& text) {
        if (AtEnd() || *FPos != '{')
            throw EDictionaryFormat("Invalid format");
        ++FPos;
        for (;;) {
            // Copy the run of plain bytes up to the next brace or backslash in one go.
            const char* run = FPos;
            while (FPos < FEnd && *FPos != '}' && *FPos != '\\')
                ++FPos;
            text.append(run, FPos);
            if (AtEnd())
                throw EDictionaryFormat("Invalid format");
            if (*FPos == '}') {
                ++FPos;
                return;
            }
            // A backslash: the next byte decides.
            if (FPos + 1 >= FEnd)
                throw EDictionaryFormat("Invalid format");
            const char escaped = FPos[1];
            if (escaped != '\\' && escaped != '{' && escaped != '}')
                throw EDictionaryFormat(std::string("Unknow format: \\") + escaped);
            text.push_back(escaped);
            FPos += 2;
        }
    }

    const char* FPos;
    const char* FEnd;
};

inline unsigned char UpperAscii(unsigned char c) {
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

inline bool IsGbkLeadByte(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}

} // namespace

void TDictionary::LoadFromFile(const std::string& fileName) {
    const std::string data = ReadWholeFile(fileName);
    LoadFromBuffer(data.data(), data.size());
}

void TDictionary::LoadFromBuffer(const char* data, std::size_t size) {
    TRecordReader reader(data, size);
    while (!reader.AtEnd()) {
        TWord word;
        reader.ReadRecord(word);
        FWords.push_back(std::move(word));
    }
}

bool StartsWithFolded(const std::string& text, const std::string& prefix) {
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

int TDictionary::Find(const std::string& text) const {
    if (text.empty())
        return 0;
    // Every keystroke runs this over the whole list on a miss: test the first byte
    // before the full comparison, since almost every entry fails there.
    const unsigned char first = UpperAscii(static_cast<unsigned char>(text[0]));
    for (std::size_t i = 0; i < FWords.size(); ++i) {
        const std::string& headword = FWords[i].Headword;
        if (headword.empty() || UpperAscii(static_cast<unsigned char>(headword[0])) != first)
            continue;
        if (StartsWithFolded(headword, text))
            return static_cast<int>(i);
    }
    return 0;
}

const TWord* TDictionary::Items(int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return &FWords[static_cast<std::size_t>(index)];
}
