// Checks of the input files that the processing run and the exports share: whether two paths
// name one file (NameSameFile, so a run never writes over its input), and why a file could not
// be mapped.
#pragma once

#include "platform/SameFile.h"
#include "platform/StrFormat.h"

#include <string>

// Why a data file could not be mapped: the system's text, or the mapping's own refusal of an
// empty file or one that is not a regular file (no system error then).
inline std::string MappingErrorText(int err)
{
    return err == 0 ? "the file is empty or not a regular file" : SystemErrorText(err);
}
