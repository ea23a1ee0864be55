#pragma once

#include <cstdint>
#include <string>

namespace Platform {

// Version information the build puts into a program file: four numbers in an ELF
// section of their own (FileVersionRecord.cpp writes it).
struct TFileVersion {
    std::uint32_t Major = 0;
    std::uint32_t Minor = 0;
    std::uint32_t Release = 0;
    std::uint32_t Build = 0;
};

inline constexpr const char* FileVersionSection = ".kestrun_version";
inline constexpr std::uint32_t FileVersionMagic = 0x4B565231; // "KVR1"

// Reads the version of a program file; false for a file without one, a file that is
// not ELF, or one that cannot be read.
bool ReadFileVersion(const std::string& fileName, TFileVersion& version);

} // namespace Platform
