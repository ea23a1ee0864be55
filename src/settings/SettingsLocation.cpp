/*
 * Decides which INI file the running program reads and writes. ProgramSettingsFile gathers the
 * program path, the environment and two checks into a TPlaces, and ChooseSettingsFile picks a
 * folder from it. The checks are passed in as functions, so the choice itself asks nothing of the
 * platform layer. File system errors are collected in error codes and lead to a fallback instead
 * of an exception.
 */
#include "SettingsLocation.h"

#include "platform/ProgramPath.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace SettingsLocation {

namespace {

bool IsAbsolute(const char* path) {
    // The null test comes first because getenv returns null for an unset variable; an empty string
    // fails on its first character.
    return path != nullptr && path[0] == '/';
}

std::string WithSlash(std::string folder) {
    if (!folder.ends_with('/'))
        folder += '/';
    return folder;
}

} // namespace

std::string UserConfigFolder(const char* xdgConfigHome, const char* home) {
    // Relative values are invalid by the base directory rules and are ignored.
    if (IsAbsolute(xdgConfigHome))
        return WithSlash(xdgConfigHome) + "kestrun/";
    // With home "/home/ann" this gives "/home/ann/.config/kestrun/".
    if (IsAbsolute(home))
        return WithSlash(home) + ".config/kestrun/";
    return {};
}

bool IsInstallFolder(const std::string& programFolder) {
    static constexpr std::string_view InstallFolder = "/lib/kestrun/";
    if (!programFolder.ends_with(InstallFolder))
        return false;
    // "/usr/lib/kestrun/" leaves "/usr", so the commands looked at are /usr/games/kestrun and
    // /usr/bin/kestrun.
    const std::string prefix = programFolder.substr(0, programFolder.size() - InstallFolder.size());
    std::error_code error;
    // Both sides are resolved through all their links, so the comparison below holds however many
    // links lie between.
    const fs::path program = fs::canonical(fs::path(programFolder) / "Kestrun", error);
    if (error)
        return false;
    // The game's command is in games/ as Debian places games, or in bin/.
    for (const char* folder : {"games", "bin"}) {
        const fs::path command = fs::path(prefix) / folder / "kestrun";
        if (!fs::is_symlink(command, error))
            continue;
        const fs::path target = fs::canonical(command, error);
        if (!error && target == program)
            return true;
    }
    return false;
}

std::string ChooseSettingsFile(const TPlaces& places, const std::string& fileName) {
    const std::string besideProgram = places.ProgramFolder + fileName;
    // IsInstalled may be empty, IsWritable may not: it is called without a test.
    const bool installed = places.IsInstalled && places.IsInstalled(places.ProgramFolder);
    if (places.ConfigFolder.empty() || (!installed && places.IsWritable(places.ProgramFolder)))
        return besideProgram;
    std::error_code error;
    fs::create_directories(places.ConfigFolder, error);
    if (error || !fs::is_directory(places.ConfigFolder, error))
        return besideProgram;
    const std::string own = places.ConfigFolder + fileName;
    // Seeding needs the user's file to be missing, so settings already there are not overwritten.
    if (!fs::exists(own, error) && fs::is_regular_file(besideProgram, error)) {
        // A failed copy leaves no file: the program then starts from no settings, as
        // a first start does.
        fs::copy_file(besideProgram, own, error);
        if (error)
            fs::remove(own, error);
    }
    return own;
}

std::string ProgramSettingsFile() {
    const std::string programFile = Platform::ProgramFilePath();
    const std::string folder = Platform::ProgramFolder();
    // Without a slash rfind gives npos, and npos + 1 is 0, which keeps the whole name.
    const std::string name = programFile.substr(programFile.rfind('/') + 1);
    const TPlaces places{folder,
                         UserConfigFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")),
                         Platform::IsWritableFolder, IsInstallFolder};
    return ChooseSettingsFile(places, Platform::PathWithExtension(name, ".ini"));
}

} // namespace SettingsLocation
