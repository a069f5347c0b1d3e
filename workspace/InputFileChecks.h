// Checks of the input files that the processing run and the exports share: whether two paths
// name one file (so a run never writes over its input), and why a file could not be mapped.
#pragma once

#include "StrFormat.h"

#include <filesystem>
#include <string>
#include <system_error>

// The same file on disk (links resolved) or, for files that do not exist yet, the same path
// once made absolute and normal. An empty path names no file.
inline bool NameSameFile(const std::filesystem::path& a, const std::filesystem::path& b)
{
    namespace fs = std::filesystem;
    if (a.empty() || b.empty())
        return false;
    std::error_code ec;
    if (fs::equivalent(a, b, ec) && !ec)
        return true;
    const fs::path pa = fs::absolute(a, ec).lexically_normal();
    const fs::path pb = fs::absolute(b, ec).lexically_normal();
    return pa == pb;
}

// Why a data file could not be mapped: the system's text, or the mapping's own refusal of an
// empty file or one that is not a regular file (no system error then).
inline std::string MappingErrorText(int err)
{
    return err == 0 ? "the file is empty or not a regular file" : SystemErrorText(err);
}
