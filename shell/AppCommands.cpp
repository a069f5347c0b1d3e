#include "shell/AppCommands.h"

#include "charts/documents/DataDocument.h"
#include "conversion/QlFile.h"
#include "platform/AtomicFile.h"
#include "platform/UserFolders.h"
#include "processing/CurrentData.h"
#include "records/FileInfo.h"
#include "records/InstrumentType.h"
#include "shell/Launcher.h"
#include "shell/MainFrame.h"
#include "shell/OpenSegmentDlg.h"
#include "shell/PelmiraGUIApp.h"
#include "shell/SettingsStore.h"
#include "workspace/PelmiraGUIDoc.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A scanned record time: 0 stands for none found and is not valid.
COleDateTime ScannedTime(double t)
{
    COleDateTime v(t);
    if (t == 0.0)
        v.SetStatus(COleDateTime::invalid);
    return v;
}

// The start of a data file as far as its header reaches: the three configuration records and
// the configuration string record of the XB3RP platform that may follow them.
std::vector<BYTE> ReadFileStart(const std::string& path)
{
    constexpr size_t kMostHeaderBytes = kHeaderStringRecordOffset + kStringRecordTextOffset + 0xFFFF;
    std::vector<BYTE> bytes(kMostHeaderBytes);
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(in ? bytes.size() : static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return bytes;
}

// The header a data document reads from the file's start: valid, with streams, and with no
// more cells than the series hold.
bool HasLoadableHeader(const std::string& path)
{
    const std::vector<BYTE> start = ReadFileStart(path);
    CFileInfo info;
    return info.ReadHeader(start.data(), start.size()) && info.m_Config.m_Cells <= kMaxCurrentCells;
}

bool EndsWithIgnoringCase(const std::string& text, const std::string& tail)
{
    if (text.size() < tail.size())
        return false;
    return std::equal(tail.begin(), tail.end(), text.end() - static_cast<std::ptrdiff_t>(tail.size()),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
}

// The folder of the help file, where the tips and the release notes lie beside it.
fs::path HelpFolder(const std::string& helpFilePath)
{
    fs::path folder = fs::path(helpFilePath).parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// Writes the four placeholder tips into a new file; false when it cannot be made.
bool WritePlaceholderTips(const fs::path& path)
{
    AtomicFile file;
    return file.Open(path) && file.Write("Tip #1\nTip #2\nTip #3\nTip #4\n") && file.Commit();
}

} // namespace

// ---- Opening a data file ----------------------------------------------------------------------

namespace appcmd {

DataFileCheck CheckDataFile(const std::string& path)
{
    DataFileCheck check;
    check.first.SetStatus(COleDateTime::invalid);
    check.last.SetStatus(COleDateTime::invalid);
    appcmd::FirstNotice opening;
    CQlFile file(opening);
    if (!file.OpenDataFile(path)) {
        // Missing, empty, or of an extension no data file has: the open's own message.
        check.refused = true;
        check.text = opening.m_text;
        check.kind = opening.m_kind;
        return check;
    }
    // The configuration the open found (an XB3RP file's own record counts as all three), and
    // for a file whose data documents load, the header they read.
    const bool configured = file.m_hardwareFound && file.m_headFound && file.m_userFound;
    const bool loadable = CPelmiraGUIDoc::IsRawDataFile(path) || CPelmiraGUIDoc::IsProcessedDataFile(path);
    if (loadable ? !HasLoadableHeader(path) : !configured) {
        check.refused = true;
        check.text = path + "\r" + CDataDocument::kInvalidHeaderText;
        check.kind = NOTICE_ERROR;
        return check;
    }
    // A header of another instrument kind than the extension names is told once, not refused.
    if (opening.m_given) {
        check.text = opening.m_text;
        check.kind = opening.m_kind;
    }
    check.first = ScannedTime(file.GetFirstTime());
    check.last = ScannedTime(file.GetLastTime());
    check.xb3rp = IsXb3rpInstrument(file.m_conf) != FALSE;
    return check;
}

int ProcessedLoadFlags(CPelmiraGUIDoc& doc)
{
    int flags = LOAD_PROCESSED_PROFILE;
    const int kind = doc.m_rawFileInfo.m_Conf.GetInstrumentType();
    const bool profiler = kind == INSTRUMENT_TYPE_PROFILER || kind == INSTRUMENT_TYPE_WAVE_PROFILER;
    if (profiler && doc.m_rawFileInfo.m_Config.m_WaveEnabled)
        flags |= LOAD_PROCESSED_WAVE;
    return flags;
}

} // namespace appcmd

bool CPelmiraGUIApp::SelectTimeSegment(const std::string& path)
{
    if (!m_services.Dialogs())
        return false;
    // A file that cannot be a data file is refused with one message before the dialog.
    const appcmd::DataFileCheck check = appcmd::CheckDataFile(path);
    if (!check.text.empty())
        Notices().Notice(check.text, check.kind);
    if (check.refused)
        return false;

    COpenSegmentDlg dialog(GetCurrentLocalTime().GetOleDateTime());
    dialog.m_fromDate = dialog.m_fromTime = check.first;
    dialog.m_toDate = dialog.m_toTime = check.last;
    dialog.m_strFirst = FormatSegmentText(check.first);
    dialog.m_strLast = FormatSegmentText(check.last);
    if (!m_services.Dialogs()->RunSegmentDialog(dialog))
        return false;

    m_fileFirstTime = CSystemTime(check.first);
    m_fileLastTime = CSystemTime(check.last);
    m_segmentStart = BuildSegmentTime(dialog.m_fromDate, dialog.m_fromTime);
    m_segmentEnd = BuildSegmentTime(dialog.m_toDate, dialog.m_toTime);

    // The times are stored before the refusal: a refused XB3RP file leaves them updated.
    if (check.xb3rp) {
        Notices().Notice(appcmd::kXb3rpRefusedText, NOTICE_WARNING);
        return false;
    }
    return true;
}

void CPelmiraGUIApp::OnFileOpenDataFile()
{
    if (!m_services.Dialogs())
        return;
    const std::string path = m_services.Dialogs()->AskDataFilePath();
    if (!path.empty())
        ImportDataFile(path);
}

// ---- Processing ----------------------------------------------------------------------------------

bool StartProcessing(CPelmiraGUIApp& app)
{
    CPelmiraGUIDoc* doc = app.m_pWorkspaceDoc;
    if (!doc)
        return false;
    if (app.Services().MainFrame())
        app.Services().MainFrame()->BeginProgress("Processing data...  ");
    const bool processed = doc->ProcessDataFile();
    if (app.Services().MainFrame())
        app.Services().MainFrame()->EndProgress();
    if (!processed)
        return false;
    app.LoadDataDocuments(appcmd::ProcessedLoadFlags(*doc));
    return true;
}

// ---- The commands ------------------------------------------------------------------------------

namespace {

// The maker's pages of the Help menu: the command, the address setting and its default.
struct WebPage {
    int id;
    const char* setting;
    const char* fallback;
};
constexpr WebPage kWebPages[] = {
    {ID_HELP_ONLINE_SUPPORT, maker::kSupportPageName, maker::kDefaultSupportPage},
    {ID_HELP_HOME_PAGE, maker::kHomePageName, maker::kDefaultHomePage},
    {ID_HELP_FORUM, maker::kFaqPageName, maker::kDefaultFaqPage}, // "FAQ" and "Forum" both
};

const WebPage* FindWebPage(int id)
{
    for (const WebPage& page : kWebPages)
        if (page.id == id)
            return &page;
    return nullptr;
}

// The tips dialog on the tips file, starting where it stopped last time; the check box's
// choice and the next tip are stored.
void ShowTipOfTheDay(IAppDialogs& dialogs, ISettingsStore* settings, const std::string& helpFilePath)
{
    const std::string userFolder = appcmd::UserDataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    const std::string tips = appcmd::PrepareTipsFile(helpFilePath, userFolder);
    bool show = !settings || settings->ReadInt(appcmd::kTipsSection, appcmd::kTipsStartUp, 1) != 0;
    const int stored = settings ? settings->ReadInt(appcmd::kTipsSection, appcmd::kTipsIndex, 0) : 0;
    size_t index = stored > 0 ? static_cast<size_t>(stored) : 0;
    dialogs.ShowTips(tips, show, index);
    if (!settings)
        return;
    settings->WriteInt(appcmd::kTipsSection, appcmd::kTipsStartUp, show ? 1 : 0);
    settings->WriteInt(appcmd::kTipsSection, appcmd::kTipsIndex, static_cast<int>(std::min<size_t>(index, INT_MAX)));
}

// True when nothing is at the path (a link whose file is gone counts as nothing).
bool IsMissing(const std::string& path)
{
    std::error_code ec;
    return !std::filesystem::exists(path, ec) && !ec;
}

void OpenReleaseNotes(ILauncher& launcher, INoticeSink& notices, const std::string& helpFilePath)
{
    const std::optional<std::string> notes = appcmd::FindReleaseNotes(HelpFolder(helpFilePath).string());
    if (!notes) {
        notices.Notice(appcmd::kNoReleaseNotesText, NOTICE_WARNING);
        return;
    }
    // A file gone since the search is "not found"; one that is there failed to open.
    launcher.OpenFile(*notes, [&notices, path = *notes] {
        notices.Notice(path + (IsMissing(path) ? appcmd::kFileNotFoundText : ILauncher::kCannotOpenText),
                       NOTICE_WARNING);
    });
}

} // namespace

void CPelmiraGUIApp::OnFileLoadMeasurementPlan()
{
    // The current data file again, with a new time segment.
    if (m_pWorkspaceDoc) {
        const std::string path = m_pWorkspaceDoc->m_strDataFilePath;
        ImportDataFile(path);
    }
}

void CPelmiraGUIApp::OnFilePrintSetup()
{
    if (m_services.Dialogs())
        m_services.Dialogs()->RunPageSetup();
}

void CPelmiraGUIApp::OnTipOfTheDay()
{
    if (m_services.Dialogs())
        ShowTipOfTheDay(*m_services.Dialogs().Get(), m_services.Settings().Get(), m_strHelpFilePath);
}

void CPelmiraGUIApp::OnHelpWebPage(int id)
{
    if (const WebPage* page = FindWebPage(id); page && m_services.Launcher()) {
        const std::string address = GetMakerAddress(page->setting, page->fallback);
        m_services.Launcher()->OpenUrl(address, SayCannotOpen(Notices(), address));
    }
}

void CPelmiraGUIApp::OnHelpReleaseNotes()
{
    if (m_services.Launcher())
        OpenReleaseNotes(*m_services.Launcher().Get(), Notices(), m_strHelpFilePath);
}

// ---- Files beside the help file ------------------------------------------------------------------

namespace appcmd {

std::string UserDataFolder(const char* xdgDataHome, const char* home)
{
    const std::string base = UserBaseFolder(xdgDataHome, home, ".local/share");
    if (base.empty())
        return {};
    return (fs::path(base) / "Halvane" / "Brisel").string();
}

bool IsFolderWritable(const std::string& folder)
{
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    // The bits of the class this process falls in; search permission is needed as well.
    const mode_t need = st.st_uid == ::geteuid()   ? (S_IWUSR | S_IXUSR)
                        : st.st_gid == ::getegid() ? (S_IWGRP | S_IXGRP)
                                                   : (S_IWOTH | S_IXOTH);
    if ((st.st_mode & need) != need)
        return false;
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

std::string PrepareTipsFile(const std::string& helpFilePath, const std::string& userFolder)
{
    const fs::path folder = HelpFolder(helpFilePath);
    const fs::path besideHelp = folder / kTipsFileName;
    std::error_code ec;
    if (fs::exists(besideHelp, ec))
        return besideHelp.string();
    if (IsFolderWritable(folder.string()) && WritePlaceholderTips(besideHelp))
        return besideHelp.string();
    if (userFolder.empty())
        return besideHelp.string();
    const fs::path inUserFolder = fs::path(userFolder) / kTipsFileName;
    if (!fs::exists(inUserFolder, ec)) {
        fs::create_directories(userFolder, ec);
        WritePlaceholderTips(inUserFolder);
    }
    return inUserFolder.string();
}

std::optional<std::string> FindReleaseNotes(const std::string& folder)
{
    struct Match {
        std::string name;
        fs::file_time_type time;
    };
    std::vector<Match> matches;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!EndsWithIgnoringCase(name, kReleaseNotesPattern) || !it->is_regular_file(ec))
            continue;
        const fs::file_time_type time = it->last_write_time(ec);
        if (!ec)
            matches.push_back({name, time});
        ec.clear();
    }
    if (matches.empty())
        return std::nullopt;
    // The newest; of equal times the first name.
    const auto best = std::min_element(matches.begin(), matches.end(), [](const Match& a, const Match& b) {
        return a.time != b.time ? a.time > b.time : a.name < b.name;
    });
    return (fs::path(folder) / best->name).string();
}

} // namespace appcmd
