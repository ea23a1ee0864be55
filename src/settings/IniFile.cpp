#include "IniFile.h"

#include "platform/TextTrim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <strings.h>

namespace {

std::string Trim(const std::string& text) {
    return std::string(Platform::TrimChars(text, " \t\r"));
}

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

// The section a header line opens, or nothing for another line.
std::optional<std::string> HeaderName(const std::string& line) {
    const std::string t = Trim(line);
    if (t.size() < 2 || t.front() != '[')
        return std::nullopt;
    const auto close = t.find(']');
    if (close == std::string::npos)
        return std::nullopt;
    return Trim(t.substr(1, close - 1));
}

// Splits "Key=Value"; false for a line without "=" or with an empty key.
bool SplitEntry(const std::string& line, std::string& key, std::string& value) {
    const auto eq = line.find('=');
    if (eq == std::string::npos)
        return false;
    key = Trim(line.substr(0, eq));
    if (key.empty() || key[0] == ';' || key[0] == '[')
        return false;
    value = Trim(line.substr(eq + 1));
    return true;
}

[[noreturn]] void FailWrite(const std::string& fileName, int error) {
    throw std::runtime_error("Cannot write the settings file " + fileName + ": " +
                             std::strerror(error));
}

// Closes a descriptor on every way out.
class TDescriptor {
public:
    explicit TDescriptor(int fd) : FFd(fd) {}
    ~TDescriptor() {
        if (FFd >= 0)
            ::close(FFd);
    }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    int Fd() const { return FFd; }
    // Closes now; false (errno set) when the close reports a failed write.
    bool Close() {
        const int fd = FFd;
        FFd = -1;
        return ::close(fd) == 0;
    }

private:
    int FFd;
};

std::string FolderOf(const std::string& fileName) {
    const auto slash = fileName.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : fileName.substr(0, slash);
}

// A temporary file beside fileName that no other writer uses: this process's id, a
// counter and O_EXCL make it unique. Created with the default permissions (the umask
// applies), as the settings file itself would be.
int CreateTemporary(const std::string& fileName, std::string& temp) {
    static std::atomic<unsigned> counter{0};
    for (;;) {
        temp = fileName + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
}

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";

} // namespace

TIniFile TIniFile::FromText(const std::string& text) {
    TIniFile ini;
    std::string line;
    std::istringstream in(text.starts_with(Utf8Mark) ? text.substr(Utf8Mark.size()) : text);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        ini.FLines.push_back(line);
    }
    return ini;
}

TIniFile TIniFile::Load(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        return {};
    std::stringstream s;
    s << in.rdbuf();
    return FromText(s.str());
}

std::string TIniFile::Text() const {
    std::string text;
    for (const std::string& line : FLines)
        text += line + "\n";
    return text;
}

std::optional<std::string> TIniFile::Value(const std::string& section,
                                           const std::string& key) const {
    bool inSection = false;
    std::string k, v;
    for (const std::string& line : FLines) {
        if (auto header = HeaderName(line)) {
            inSection = SameName(*header, section);
        } else if (inSection && SplitEntry(line, k, v) && SameName(k, key)) {
            return v;
        }
    }
    return std::nullopt;
}

void TIniFile::SetValue(const std::string& section, const std::string& key,
                        const std::string& value) {
    const std::string entry = key + "=" + value;
    bool inSection = false;
    std::optional<size_t> sectionEnd; // the line after the last entry of the section
    std::string k, v;
    for (size_t i = 0; i < FLines.size(); ++i) {
        if (auto header = HeaderName(FLines[i])) {
            inSection = SameName(*header, section);
            if (inSection)
                sectionEnd = i + 1;
        } else if (inSection) {
            if (SplitEntry(FLines[i], k, v) && SameName(k, key)) {
                FLines[i] = k + "=" + value; // keeps the key's spelling in the file
                return;
            }
            if (!Trim(FLines[i]).empty())
                sectionEnd = i + 1;
        }
    }
    if (sectionEnd) {
        FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(*sectionEnd), entry);
        return;
    }
    if (!FLines.empty() && !Trim(FLines.back()).empty())
        FLines.push_back("");
    FLines.push_back("[" + section + "]");
    FLines.push_back(entry);
}

void TIniFile::Save(const std::string& fileName) const {
    if (access(fileName.c_str(), F_OK) == 0 && access(fileName.c_str(), W_OK) != 0)
        FailWrite(fileName, errno);
    std::string temp;
    TDescriptor file(CreateTemporary(fileName, temp));
    if (file.Fd() < 0)
        FailWrite(fileName, errno);
    const auto fail = [&](int error) {
        ::unlink(temp.c_str());
        FailWrite(fileName, error);
    };
    // A rewrite keeps the permissions the file was given.
    struct stat existing {};
    if (::stat(fileName.c_str(), &existing) == 0 &&
        ::fchmod(file.Fd(), existing.st_mode & 07777) != 0)
        fail(errno);
    if (!WriteAll(file.Fd(), Text()))
        fail(errno);
    if (!file.Close())
        fail(errno);
    if (std::rename(temp.c_str(), fileName.c_str()) != 0)
        fail(errno);
}

void TIniFile::Update(const std::string& fileName, const std::function<void(TIniFile&)>& change) {
    // The lock sits on the folder: the file itself is replaced by every write, so a lock
    // on it would guard a file that is no longer there.
    TDescriptor folder(::open(FolderOf(fileName).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Fd() < 0)
        FailWrite(fileName, errno);
    while (::flock(folder.Fd(), LOCK_EX) != 0) {
        if (errno != EINTR)
            FailWrite(fileName, errno);
    }
    TIniFile ini = Load(fileName);
    change(ini);
    ini.Save(fileName);
    // Closing the folder releases the lock.
}
