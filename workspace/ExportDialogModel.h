// What the two export dialogs are filled with when they open: a plain model the workspace
// document fills and hands to a dialog runner. The shell's dialogs implement the runner with
// their toolkit; tests use a fake that keeps the model or starts export runs from it.
#pragma once

#include "platform/OleDateTime.h"

#include <cstdint>
#include <string>

class CPelmiraGUIDoc;

enum class ExportDialogKind {
    Raw,       // "Export Raw Data": raw export runs (raw TRUE, processed FALSE)
    Processed, // "Export Processed Data": processed export runs (raw FALSE, processed TRUE)
};

struct ExportDialogModel {
    ExportDialogKind dialog = ExportDialogKind::Raw;
    int instrumentType = 0; // of the exported file's configuration
    std::string folder;     // destination folder, ending with a separator
    std::string separator;  // column separator
    uint32_t bits = 0;      // option bits the check boxes start from
    int velocityTime = 0;
    int interpolation = 0;
    int analogScaling = 0;
    int rawPings = 0;
    // The exported file's first and last time; status invalid when the file's time does not
    // convert to a date.
    COleDateTime start;
    COleDateTime end;
};

class IExportDialogRunner {
public:
    virtual ~IExportDialogRunner() = default;
    // Shows the dialog modally; its "Export" button calls CPelmiraGUIDoc::ExportData. Nothing
    // is taken back from the model when the dialog ends.
    virtual void Run(CPelmiraGUIDoc& doc, ExportDialogModel& model) = 0;
};
