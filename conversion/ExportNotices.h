// The words the exports and the processing run share for an input that cannot be read and an
// export that stops: which file and why (InputFileErrorText, platform/InputFile.h, says why an
// input cannot be read), and that the files there before stay as they were.
#pragma once

#include <string>

// What follows the path in the notice of a data file whose header does not read.
inline constexpr const char* kInvalidHeaderText = "Invalid data file header";

// "Export stopped: " and the cause, then that every file there before is kept: an export
// that stops puts none of its files in place.
std::string ExportStoppedText(const std::string& cause);
// The stopped export's notice of a file it cannot write (or make) and of one it cannot read.
std::string ExportCannotWriteText(const std::string& path, const std::string& why);
std::string ExportCannotReadText(const std::string& path, const std::string& why);
// The stopped export's notice of an output that would replace a data file it reads.
std::string ExportReplacesSourceText(const std::string& path);
