// Opening a file the program reads as its input (a data file, a workspace): never blocking, and
// only a regular file. A FIFO, a socket or a device named as the input would otherwise hold the
// open until a writer appears, or read from what is no file.
#pragma once

#include <string>

// Opens path read-only without waiting (a FIFO with no writer would block an ordinary open) and
// checks that it is a regular file; returns the descriptor, whose later reads block as usual.
// -1 with errno set on failure: EISDIR for a folder, EINVAL for anything else that is not a
// regular file.
int OpenInputFile(const std::string& path);

// Why the input file at path could not be read or mapped, in the user's words: a folder and
// anything else that is not a regular file are told as such (the file itself is looked at,
// without opening it), and so is an empty file that the mapping refused (EINVAL, or no err);
// otherwise the system's text for err.
std::string InputFileErrorText(const std::string& path, int err);
