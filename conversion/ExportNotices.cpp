#include "conversion/ExportNotices.h"

#include "platform/StrFormat.h"

#include <sys/stat.h>

std::string MappingErrorText(const std::string& path, int err)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return "it is a folder, not a data file";
        if (!S_ISREG(st.st_mode))
            return "it is not a regular file";
        if (st.st_size == 0)
            return "the file is empty";
    }
    return err == 0 ? "the file is empty or not a regular file" : SystemErrorText(err);
}

std::string ExportStoppedText(const std::string& cause)
{
    return "Export stopped: " + cause + "\rThe earlier files are kept.";
}

std::string ExportCannotWriteText(const std::string& path, const std::string& why)
{
    return ExportStoppedText("cannot write " + path + ": " + why);
}

std::string ExportCannotReadText(const std::string& path, const std::string& why)
{
    return ExportStoppedText("cannot read " + path + ": " + why);
}

std::string ExportReplacesSourceText(const std::string& path)
{
    return ExportStoppedText(path + " would replace the data file it is exported from.");
}
