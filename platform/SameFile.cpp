#include "platform/SameFile.h"

#include <system_error>

namespace {

namespace fs = std::filesystem;

// The path made absolute and normal, through the links of the part that exists.
fs::path Resolved(const fs::path& p)
{
    std::error_code ec;
    const fs::path absolute = fs::absolute(p, ec);
    if (ec)
        return p.lexically_normal();
    const fs::path resolved = fs::weakly_canonical(absolute, ec);
    return ec ? absolute.lexically_normal() : resolved;
}

} // namespace

bool NameSameFile(const fs::path& a, const fs::path& b)
{
    if (a.empty() || b.empty())
        return false;
    std::error_code ec;
    const bool same = fs::equivalent(a, b, ec);
    if (!ec)
        return same;
    return Resolved(a) == Resolved(b);
}
