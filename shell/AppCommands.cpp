#include "AppCommands.h"

#include "AtomicFile.h"
#include "InstrumentType.h"
#include "Launcher.h"
#include "MainFrame.h"
#include "OpenSegmentDlg.h"
#include "PelmiraGUIApp.h"
#include "PelmiraGUIDoc.h"
#include "QlFile.h"
#include "SettingsStore.h"
#include "UserFolders.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The first and last record time of a data file; both invalid when it does not open (the
// open has shown its own message).
void ReadFileSpan(const std::string& path, INoticeSink& notices, COleDateTime& first, COleDateTime& last)
{
    first.SetStatus(COleDateTime::invalid);
    last.SetStatus(COleDateTime::invalid);
    CQlFile file(notices);
    if (!file.OpenDataFile(path))
        return;
    first = COleDateTime(file.GetFirstTime());
    last = COleDateTime(file.GetLastTime());
    file.Close();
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

bool CPelmiraGUIApp::SelectTimeSegment(const std::string& path)
{
    if (!m_pDialogs)
        return false;
    COleDateTime first, last;
    ReadFileSpan(path, Notices(), first, last);

    COpenSegmentDlg dialog(GetCurrentLocalTime().GetOleDateTime());
    dialog.m_fromDate = dialog.m_fromTime = first;
    dialog.m_toDate = dialog.m_toTime = last;
    dialog.m_strFirst = FormatSegmentText(first);
    dialog.m_strLast = FormatSegmentText(last);
    if (!m_pDialogs->RunSegmentDialog(dialog))
        return false;

    m_fileFirstTime = CSystemTime(first);
    m_fileLastTime = CSystemTime(last);
    m_segmentStart = BuildSegmentTime(dialog.m_fromDate, dialog.m_fromTime);
    m_segmentEnd = BuildSegmentTime(dialog.m_toDate, dialog.m_toTime);

    // The times are stored before the refusal: a refused XB3RP file leaves them updated.
    CQlFile file(Notices());
    if (!file.OpenDataFile(path))
        return false;
    const bool refused = IsXb3rpInstrument(file.m_conf);
    file.Close();
    if (refused) {
        Notices().Notice(appcmd::kXb3rpRefusedText, NOTICE_WARNING);
        return false;
    }
    return true;
}

void CPelmiraGUIApp::OnFileOpenDataFile()
{
    if (!m_pDialogs || !m_importDataFile)
        return;
    const std::string path = m_pDialogs->AskDataFilePath();
    if (!path.empty())
        m_importDataFile(path);
}

// ---- Processing ----------------------------------------------------------------------------------

bool StartProcessing(CPelmiraGUIApp& app)
{
    CPelmiraGUIDoc* doc = app.m_pWorkspaceDoc;
    if (!doc)
        return false;
    if (app.m_pMainFrame)
        app.m_pMainFrame->BeginProgress("Processing data...  ");
    const bool processed = doc->ProcessDataFile();
    if (app.m_pMainFrame)
        app.m_pMainFrame->EndProgress();
    if (!processed)
        return false;
    int flags = LOAD_PROCESSED_PROFILE;
    const int kind = doc->m_rawFileInfo.m_Conf.GetInstrumentType();
    const bool profiler = kind == INSTRUMENT_TYPE_PROFILER || kind == INSTRUMENT_TYPE_WAVE_PROFILER;
    if (profiler && doc->m_rawFileInfo.m_Config.m_WaveEnabled)
        flags |= LOAD_PROCESSED_WAVE;
    if (app.m_loadDataDocuments)
        app.m_loadDataDocuments(flags);
    return true;
}

bool StartProcessing() { return StartProcessing(theApp); }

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
    if (!notes)
        notices.Notice(appcmd::kNoReleaseNotesText, NOTICE_WARNING);
    else if (!launcher.OpenFile(*notes))
        // A file gone since the search is "not found"; one that is there failed to open.
        notices.Notice(*notes + (IsMissing(*notes) ? appcmd::kFileNotFoundText : appcmd::kCannotOpenText),
                       NOTICE_WARNING);
}

} // namespace

bool CPelmiraGUIApp::OnAppCommand(int id)
{
    if (const WebPage* page = FindWebPage(id)) {
        if (m_pLauncher)
            m_pLauncher->OpenUrl(GetMakerAddress(page->setting, page->fallback));
        return true;
    }
    switch (id) {
    case ID_FILE_OPEN_DATA_FILE:
        OnFileOpenDataFile();
        return true;
    case ID_FILE_LOAD_MEASUREMENT_PLAN:
        // The current data file again, with a new time segment.
        if (m_pWorkspaceDoc && m_importDataFile) {
            const std::string path = m_pWorkspaceDoc->m_strDataFilePath;
            m_importDataFile(path);
        }
        return true;
    case ID_TIP_OF_THE_DAY:
        if (m_pDialogs)
            ShowTipOfTheDay(*m_pDialogs, m_pSettings, m_strHelpFilePath);
        return true;
    case ID_HELP_RELEASE_NOTES:
        if (m_pLauncher)
            OpenReleaseNotes(*m_pLauncher, Notices(), m_strHelpFilePath);
        return true;
    case ID_FILE_PRINT_SETUP:
        if (m_pDialogs)
            m_pDialogs->RunPageSetup();
        return true;
    default:
        return false;
    }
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
