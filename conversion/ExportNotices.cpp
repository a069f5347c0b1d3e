/*
 * Builds the notices of a stopped export: three of the four functions only word a cause and pass
 * it to ExportStoppedText, whose carriage return sets off the closing sentence.
 */
#include "conversion/ExportNotices.h"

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
