#pragma once

#include <string>

namespace Platform {

// The running program file's full path, found from the executable itself (never from
// the working directory); also after the file was replaced while the program runs.
std::string ProgramFilePath();
// path without the " (deleted)" the kernel adds to the link of a replaced program file.
std::string WithoutDeletedMark(const std::string& path);
// The folder of the program file, with a trailing "/".
std::string ProgramFolder();
// The program file's path with an extension added: Linux program files have none, so
// "Kestrun" becomes "Kestrun.ini". A dot already in the name is part of the name
// ("Kestrun-1.0" keeps its settings in "Kestrun-1.0.ini").
std::string ProgramPathWithExtension(const std::string& extension);
std::string PathWithExtension(const std::string& path, const std::string& extension);
// Whether the running program's user may create files in folder (the effective user's
// permissions, as the system will judge the write itself).
bool IsWritableFolder(const std::string& folder);

} // namespace Platform
