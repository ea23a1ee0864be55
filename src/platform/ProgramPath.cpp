#include "ProgramPath.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <string_view>
#include <vector>

namespace Platform {

std::string WithoutDeletedMark(const std::string& path) {
    // The kernel marks the link of a program file that was replaced or removed while it
    // runs; the program still belongs where it was started from.
    static constexpr std::string_view Mark = " (deleted)";
    return path.ends_with(Mark) ? path.substr(0, path.size() - Mark.size()) : path;
}

std::string ProgramFilePath() {
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return {};
        if (static_cast<size_t>(n) < buffer.size())
            return WithoutDeletedMark(std::string(buffer.data(), n));
        buffer.resize(buffer.size() * 2);
    }
}

std::string ProgramFolder() {
    const std::string path = ProgramFilePath();
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string PathWithExtension(const std::string& path, const std::string& extension) {
    return path + extension;
}

bool IsWritableFolder(const std::string& folder) {
    return faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

std::string ProgramPathWithExtension(const std::string& extension) {
    return PathWithExtension(ProgramFilePath(), extension);
}

} // namespace Platform
