/*
 * Finds version numbers in an ELF file without running or loading it. The identification bytes
 * choose the 32- or 64-bit structures, the section table leads to the named section, and its first
 * five 32-bit words are checked and copied out. A failed step ends the search with false.
 */
#include "FileVersion.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <vector>

namespace Platform {
namespace {

// A read cut short by the end of the file leaves the stream failed, so callers stop at the first
// false.
bool ReadAt(std::ifstream& in, std::uint64_t offset, void* buffer, std::size_t size) {
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(static_cast<char*>(buffer), static_cast<std::streamsize>(size));
    return in.gcount() == static_cast<std::streamsize>(size);
}

// Locates a named section; Ehdr and Shdr are the 32- or 64-bit ELF structures.
template <typename Ehdr, typename Shdr>
bool FindSection(std::ifstream& in, const char* name, std::uint64_t& offset, std::uint64_t& size) {
    Ehdr header;
    if (!ReadAt(in, 0, &header, sizeof header))
        return false;
    // The file's own numbers are checked before they size a buffer or index the table: at most
    // 4096 sections here, at most 1 MiB of names below.
    if (header.e_shentsize != sizeof(Shdr) || header.e_shnum == 0 ||
        header.e_shstrndx >= header.e_shnum || header.e_shnum > 4096)
        return false;
    std::vector<Shdr> sections(header.e_shnum);
    if (!ReadAt(in, header.e_shoff, sections.data(), sizeof(Shdr) * sections.size()))
        return false;
    const Shdr& names = sections[header.e_shstrndx];
    if (names.sh_size == 0 || names.sh_size > (1u << 20))
        return false;
    // The extra zero byte ends the last name, so strcmp stays inside the table even when the
    // file's names lack a terminator.
    std::vector<char> table(names.sh_size + 1, '\0');
    if (!ReadAt(in, names.sh_offset, table.data(), names.sh_size))
        return false;
    for (const Shdr& s : sections) {
        if (s.sh_name < names.sh_size && std::strcmp(table.data() + s.sh_name, name) == 0 &&
            s.sh_type == SHT_PROGBITS) {
            offset = s.sh_offset;
            size = s.sh_size;
            return true;
        }
    }
    return false;
}

} // namespace

bool ReadFileVersion(const std::string& fileName, TFileVersion& version) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        return false;
    unsigned char ident[EI_NIDENT];
    // Headers and record are copied as raw bytes, with no byte swapping, so only little-endian
    // files are taken.
    if (!ReadAt(in, 0, ident, sizeof ident) || std::memcmp(ident, ELFMAG, SELFMAG) != 0 ||
        ident[EI_DATA] != ELFDATA2LSB)
        return false;
    std::uint64_t offset = 0, size = 0;
    const bool found =
        ident[EI_CLASS] == ELFCLASS64
            ? FindSection<Elf64_Ehdr, Elf64_Shdr>(in, FileVersionSection, offset, size)
        : ident[EI_CLASS] == ELFCLASS32
            ? FindSection<Elf32_Ehdr, Elf32_Shdr>(in, FileVersionSection, offset, size)
            : false;
    std::uint32_t record[5];
    if (!found || size < sizeof record || !ReadAt(in, offset, record, sizeof record) ||
        record[0] != FileVersionMagic)
        return false;
    // Reached only after every check, so the caller's version keeps its old value on failure.
    version = {record[1], record[2], record[3], record[4]};
    return true;
}

} // namespace Platform
