#pragma once

#include <string>

namespace Platform {

// The running program file's full path, found from the executable itself (never from
// the working directory).
std::string ProgramFilePath();
// The folder of the program file, with a trailing "/".
std::string ProgramFolder();
// The program file's path with an extension added: Linux program files have none, so
// "Kestrun" becomes "Kestrun.ini". A path that has an extension gets it replaced.
std::string ProgramPathWithExtension(const std::string& extension);
std::string PathWithExtension(const std::string& path, const std::string& extension);

} // namespace Platform
