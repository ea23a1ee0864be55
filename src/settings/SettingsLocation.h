#pragma once

#include <functional>
#include <string>

// Where a program of the suite keeps its settings file. A copy run from a folder of its
// own that the user may write to (an unpacked folder, the build folder) keeps the file
// beside the program. The installed copy, and any copy whose folder the user cannot
// write to, sends it to the user's configuration folder, seeded once from the defaults
// installed beside the program: the installed defaults are never written, not even by
// root, who may write anywhere.
namespace SettingsLocation {

// The suite's folder among the user's configuration, with a trailing "/":
// $XDG_CONFIG_HOME/kestrun/, or ~/.config/kestrun/ when that variable is unset, empty
// or not an absolute path. Empty when neither gives a folder.
std::string UserConfigFolder(const char* xdgConfigHome, const char* home);

struct TPlaces {
    std::string ProgramFolder; // with a trailing "/"
    std::string ConfigFolder;  // with a trailing "/"; empty: there is none
    std::function<bool(const std::string& folder)> IsWritable;
    // Whether the program folder is where the suite was installed; none: it is not.
    std::function<bool(const std::string& folder)> IsInstalled = {};
};

// Whether programFolder (with a trailing "/") is an installation of the suite:
// <prefix>/lib/kestrun/, with <prefix>/games/kestrun or <prefix>/bin/kestrun leading to
// the Kestrun in it.
bool IsInstallFolder(const std::string& programFolder);

// The settings file fileName ("Kestrun.ini") for a program in places.ProgramFolder.
// Choosing the user's folder creates it and, when the file is not there yet, copies
// the file of the same name from the program folder into it. When the user's folder
// cannot be made, the file stays beside the program (and writes then fail there,
// loudly, as they would anyway).
std::string ChooseSettingsFile(const TPlaces& places, const std::string& fileName);

// The running program's settings file: its own name with ".ini" added, placed by
// ChooseSettingsFile with the program's folder, the user's environment and the
// system's write permission for the program's user.
std::string ProgramSettingsFile();

} // namespace SettingsLocation
