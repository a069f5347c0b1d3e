/*
 * Chooses a base folder from its arguments alone, without touching the disk.
 */
#include "platform/UserFolders.h"

#include <filesystem>

std::string UserBaseFolder(const char* xdgValue, const char* home, const char* homeRelative)
{
    namespace fs = std::filesystem;
    if (xdgValue && fs::path(xdgValue).is_absolute())
        return fs::path(xdgValue).string();
    // An absolute homeRelative would replace home in the join.
    if (home && fs::path(home).is_absolute())
        return (fs::path(home) / homeRelative).string();
    return {};
}
