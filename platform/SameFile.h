// Whether two paths name one file, so that no run writes over a file it reads.
#pragma once

#include <filesystem>

// The same file on disk (symbolic links followed, hard links included) or, when either does not
// exist, the same path once made absolute with the links of its existing folders resolved. An
// empty path names no file.
bool NameSameFile(const std::filesystem::path& a, const std::filesystem::path& b);
