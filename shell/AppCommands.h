// The application's own commands beside the workspace ones: the data-file dialog and the time
// segment, processing, the tips, the maker's web pages, the release notes and the printer
// set-up. The dialogs come through IAppDialogs (the toolkit's in the program, scripted in
// tests); files and pages outside the program open through ILauncher.
#pragma once

#include "core/Notices.h"
#include "platform/OleDateTime.h"
#include "shell/DataLoading.h"

#include <cstddef>
#include <optional>
#include <string>

class COpenSegmentDlg;
class CPelmiraGUIApp;
class CPelmiraGUIDoc;

class IAppDialogs {
public:
    virtual ~IAppDialogs() = default;
    // The data file chosen in the open dialog; empty when cancelled.
    virtual std::string AskDataFilePath() = 0;
    // The time-segment dialog, modal. OK saves the controls into the members and gives true;
    // Cancel gives false with the members as they were.
    virtual bool RunSegmentDialog(COpenSegmentDlg& dialog) = 0;
    // The tip-of-the-day dialog on the tips file, modal, starting at tip index. Gives back the
    // show-at-start-up choice and the next tip's index.
    virtual void ShowTips(const std::string& tipsPath, bool& showAtStartup, size_t& index) = 0;
    // The printer's page set-up, modal, on the print data the views print with.
    virtual void RunPageSetup() = 0;
};


// The processing run of the workspace document under the progress bar "Processing data...  ",
// then the processed documents loaded again: the processed profile, and the processed wave too
// when the raw file is a profiler's or wave profiler's with wave data on. False when the run
// failed (it has shown its own message) or there is no workspace.
bool StartProcessing(CPelmiraGUIApp& app);

namespace appcmd {
// Keeps the first notice given instead of showing it: a check tells the refusal it found once.
class FirstNotice final : public INoticeSink {
public:
    void Notice(const std::string& text, int kind) override
    {
        if (!m_given) {
            m_given = true;
            m_text = text;
            m_kind = kind;
        }
    }
    bool m_given = false;
    std::string m_text;
    int m_kind = NOTICE_ERROR;
};

// The documents a processing run of doc loads again: the processed profile, and the processed
// wave too when the raw file is a profiler's or wave profiler's with wave data on.
int ProcessedLoadFlags(CPelmiraGUIDoc& doc);

// What a chosen data file gives before anything is closed for it: whether it is refused, the
// one message to show (the refusal, or the open's warning of a header whose instrument kind
// differs from the extension's), its first and last record time (not valid when none can be
// read) and whether it comes from an XB3RP instrument.
struct DataFileCheck {
    bool refused = false;
    std::string text;
    int kind = 0;
    COleDateTime first;
    COleDateTime last;
    bool xb3rp = false;
};
// Refuses a file that does not open as a data file (missing, empty, an unknown extension) with
// the open's message, and one without a readable configuration (for a raw or processed file,
// the header its data documents read) with the path and "Invalid data file header".
DataFileCheck CheckDataFile(const std::string& path);

// The file-dialog filter of the data files, in the toolkit's form: each pattern in both cases
// (GTK matches case), no blanks round '|' and no trailing ';' (GTK takes them literally).
inline constexpr const char* kDataFileFilter =
    "Data Files (*.skq;*.skb;*.zmp;*.dvx;*.mrv;*.jqv;*.ktp;*.xb3rp)|"
    "*.skq;*.SKQ;*.skb;*.SKB;*.zmp;*.ZMP;*.dvx;*.DVX;*.mrv;*.MRV;*.jqv;*.JQV;*.ktp;*.KTP;*.xb3rp;*.XB3RP|"
    "All Files (*.*)|*";
inline constexpr const char* kDataFileDialogTitle = "Select data file to open";
inline constexpr const char* kXb3rpRefusedText = "XB3RP data files are not supported by this version.";
inline constexpr const char* kTipsFileName = "BriselTips.txt";
inline constexpr const char* kTipsSection = "Tip";
inline constexpr const char* kTipsStartUp = "StartUp";   // 1: the tips show at start-up
inline constexpr const char* kTipsIndex = "TipIndex";    // the next tip to show
inline constexpr const char* kReleaseNotesPattern = "ReadMe.txt";
inline constexpr const char* kNoReleaseNotesText = "File not found!\rContact Halvane for updated release notes.";
inline constexpr const char* kFileNotFoundText = "\rFile not found.";

// The folder of the user's own files of the program: $XDG_DATA_HOME/Halvane/Brisel, with
// ~/.local/share when XDG_DATA_HOME is unset, empty or relative; empty without an absolute home.
std::string UserDataFolder(const char* xdgDataHome, const char* home);
// True when the folder's permission bits let this process create files in it. The bits
// decide, for the superuser too: a program folder made read-only stays untouched.
bool IsFolderWritable(const std::string& folder);
// The tips file: beside the help file when it is there or that folder is writable, else in
// the user data folder. A missing file is created with four placeholder tips (a failure is
// ignored: the dialog copes with a missing file).
std::string PrepareTipsFile(const std::string& helpFilePath, const std::string& userFolder);
// The newest file of the folder whose name ends in "ReadMe.txt" in any case; of equal times
// the first in name order. None when there is no such file.
std::optional<std::string> FindReleaseNotes(const std::string& folder);
} // namespace appcmd
