/*
 * Loads a whole ELF64 file into memory and walks its section headers to collect two sets of names.
 * ReadAt copies structures out of the buffer after a bounds check, and StringAt resolves a name
 * through the string table that the section's sh_link selects. The ok flag is set as the last
 * step, so after an early return the sets may be partly filled and ok stays false.
 */
#include "testsupport/ElfReader.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace testsupport {
namespace {

template <typename T>
bool ReadAt(const std::vector<char>& file, size_t offset, T& out)
{
    // Subtracting once the offset is known to be in range avoids offset + sizeof(T), which could
    // wrap for a huge offset taken from the file.
    if (offset > file.size() || file.size() - offset < sizeof(T))
        return false;
    std::memcpy(&out, file.data() + offset, sizeof(T));
    return true;
}

std::string StringAt(const std::vector<char>& file, const Elf64_Shdr& strtab, size_t index)
{
    if (index >= strtab.sh_size || strtab.sh_offset > file.size() || file.size() - strtab.sh_offset < strtab.sh_size)
        return {};
    const size_t start = strtab.sh_offset + index;
    const size_t end = strtab.sh_offset + strtab.sh_size;
    const char* p = file.data() + start;
    // The length limit stops a name that has no terminating zero at the end of the table.
    return std::string(p, strnlen(p, end - start));
}

} // namespace

ElfDynamicInfo ReadElfDynamicInfo(const std::string& path)
{
    ElfDynamicInfo info;
    std::ifstream in(path, std::ios::binary);
    // A path that cannot be opened gives an empty buffer, so the header read below fails.
    const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Elf64_Ehdr eh;
    if (!ReadAt(file, 0, eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64)
        return info;
    if (eh.e_shentsize < sizeof(Elf64_Shdr))
        return info;
    std::vector<Elf64_Shdr> sections(eh.e_shnum);
    for (size_t i = 0; i < sections.size(); ++i)
        if (!ReadAt(file, eh.e_shoff + i * eh.e_shentsize, sections[i]))
            return info;

    for (const Elf64_Shdr& sh : sections) {
        if (sh.sh_link >= sections.size())
            continue;
        const Elf64_Shdr& strtab = sections[sh.sh_link];
        if (sh.sh_type == SHT_DYNSYM) {
            // Entry 0 of a dynamic symbol table is the reserved undefined symbol, so the walk
            // begins at entry 1.
            for (size_t off = sizeof(Elf64_Sym); off + sizeof(Elf64_Sym) <= sh.sh_size; off += sizeof(Elf64_Sym)) {
                Elf64_Sym sym;
                if (!ReadAt(file, sh.sh_offset + off, sym))
                    return info;
                const int bind = ELF64_ST_BIND(sym.st_info);
                // SHN_UNDEF marks a symbol this file imports from elsewhere, which is not an
                // export.
                if (sym.st_shndx != SHN_UNDEF && (bind == STB_GLOBAL || bind == STB_WEAK))
                    info.exported.insert(StringAt(file, strtab, sym.st_name));
            }
        } else if (sh.sh_type == SHT_DYNAMIC) {
            for (size_t off = 0; off + sizeof(Elf64_Dyn) <= sh.sh_size; off += sizeof(Elf64_Dyn)) {
                Elf64_Dyn dyn;
                if (!ReadAt(file, sh.sh_offset + off, dyn))
                    return info;
                if (dyn.d_tag == DT_NEEDED)
                    info.needed.insert(StringAt(file, strtab, dyn.d_un.d_val));
            }
        }
    }
    info.ok = true;
    return info;
}

} // namespace testsupport
