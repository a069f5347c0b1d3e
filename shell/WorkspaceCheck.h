// A chosen workspace file read through before anything of the open workspace closes for it,
// as a chosen data file is checked before its segment is asked: into a workspace document of
// its own, whose data documents open without windows and read their records into the views a
// data window would make for them. What the real read would refuse is refused here, with its
// message, while the open workspace stays as it was.
#pragma once

#include "core/Notices.h"

#include <string>

struct WorkspaceFileCheck {
    bool refused = false;
    std::string text; // the one message of a refusal
    int kind = NOTICE_ERROR;
};

// Refuses a file that is missing or cannot be read, one that is no workspace of this program
// or is damaged (the read's own message), and a workspace whose data file set is gone
// (CPelmiraGUIDoc::DataFileProblemText, a warning). A workspace saved before any data file was
// opened names none and is not refused for it.
WorkspaceFileCheck CheckWorkspaceFile(const std::string& path);
