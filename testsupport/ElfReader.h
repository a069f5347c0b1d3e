// Reads the dynamic section of an ELF64 file: the symbols it defines for other objects and
// the libraries it needs. Used by tests of what a shared library exports and of what a test
// program links at load time.
#pragma once

#include <set>
#include <string>

namespace testsupport {

struct ElfDynamicInfo {
    bool ok = false;                 // the file is an ELF64 object whose sections could be read
    std::set<std::string> exported;  // defined global and weak dynamic symbols
    std::set<std::string> needed;    // DT_NEEDED entries
};

// Every offset and length read from the file is checked against its size.
ElfDynamicInfo ReadElfDynamicInfo(const std::string& path);

} // namespace testsupport
