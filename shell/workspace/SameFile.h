// Whether two paths name one file, for the checks that keep a run from writing over its input.
#pragma once

#include <filesystem>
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
