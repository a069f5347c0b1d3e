/*
 * Cuts a path into four consecutive pieces that join up to the input again: the drive first, then
 * the directory, and the remaining name divided at its last dot.
 */
#include "core/SplitPath.h"

namespace {

bool IsAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

CSplitPath::CSplitPath(const char* path)
{
    // A std::string cannot be built from a null pointer, so null must stop here.
    if (path)
        Split(path);
}

CSplitPath::CSplitPath(const std::string& path)
{
    Split(path);
}

void CSplitPath::Split(const std::string& path)
{
    size_t pos = 0;
    if (path.size() >= 2 && path[1] == ':' && IsAsciiLetter(path[0])) {
        m_drive = path.substr(0, 2);
        pos = 2;
    }
    const size_t lastSep = path.find_last_of("\\/");
    size_t nameStart = pos;
    if (lastSep != std::string::npos && lastSep >= pos) {
        m_dir = path.substr(pos, lastSep + 1 - pos);
        nameStart = lastSep + 1;
    }
    const size_t dot = path.find_last_of('.');
    // A dot before nameStart belongs to a folder, as in "/deploy.2024/run", and starts no
    // extension.
    if (dot != std::string::npos && dot >= nameStart) {
        m_fname = path.substr(nameStart, dot - nameStart);
        m_ext = path.substr(dot);
    } else {
        m_fname = path.substr(nameStart);
    }
}
