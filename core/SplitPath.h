// A path split into drive, directory, file name and extension. Paths may come from files
// written on Windows, so '\' and '/' both separate folders and a leading "X:" is a drive.
#pragma once

#include <cstddef>
#include <string>

class CSplitPath {
public:
    CSplitPath() = default;
    // A null path leaves all parts empty.
    explicit CSplitPath(const char* path);
    explicit CSplitPath(const std::string& path);

    // "C:" or empty.
    const std::string& GetDrive() const { return m_drive; }
    // Everything after the drive up to and including the last separator, or empty.
    const std::string& GetDir() const { return m_dir; }
    // The last component up to its last dot (the whole component when it has none).
    const std::string& GetFname() const { return m_fname; }
    // From the last dot of the last component on, dot included, or empty.
    const std::string& GetExt() const { return m_ext; }
    // The path without the extension of its last component.
    std::string GetBase() const { return m_drive + m_dir + m_fname; }

    // What follows the path's last separator, the whole path when it has none (a leading
    // drive then stays).
    static std::string LastComponent(const std::string& path)
    {
        const size_t cut = path.find_last_of("/\\");
        return cut == std::string::npos ? path : path.substr(cut + 1);
    }

private:
    void Split(const std::string& path);

    std::string m_drive;
    std::string m_dir;
    std::string m_fname;
    std::string m_ext;
};
