// The graph export dialog run modally through its runner, driven by actions queued once the
// dialog shows: the controls the model's rules give, changes of format and destination, the
// browsed path, F1, and the choice read back after "Export".
#include "charts/wx/PEExportDlgWx.h"
#include "charts/wx/tests/ModalScript.h"
#include "testsupport/core/TempFile.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <unistd.h>
#include <vector>

using namespace peexport;

namespace {

constexpr int kHelpWxId = 6085; // the help command as a menu id of the program

// Repeated because handlers may queue further events, and because a destroyed frame is deleted
// only in idle time.
void Pump()
{
    for (int i = 0; i < 5; ++i) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
    }
}

// What the process writes on its standard error meanwhile (the toolkit's warnings).
class StderrCapture {
public:
    // Redirects descriptor 2 itself, so output from C libraries is caught as well as that of C++
    // streams. The flush first sends text buffered earlier to the real standard error instead of
    // the file.
    StderrCapture() : m_path(testsupport::UniqueTempPath(".stderr"))
    {
        std::fflush(stderr);
        m_saved = dup(2);
        const int fd = open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        dup2(fd, 2);
        // Descriptor 2 now refers to the file too, so this one is no longer needed.
        close(fd);
    }
    ~StderrCapture()
    {
        // The redirection ends before the file is removed; after Text() this does nothing.
        Restore();
        std::remove(m_path.c_str());
    }
    // Ends the capture: restoring first flushes buffered text into the file, so it is complete
    // when read. Anything written later goes to the real standard error, and a second call returns
    // the same text.
    std::string Text()
    {
        Restore();
        std::ifstream in(m_path);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    void Restore()
    {
        // Negative means already restored, which lets both Text() and the destructor call this.
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        dup2(m_saved, 2);
        close(m_saved);
        m_saved = -1;
    }
    std::filesystem::path m_path;
    int m_saved = -1;
};

using Script = ModalScript<CPEExportDlgWx>;

wxRadioButton* Radio(wxWindow& d, int id) { return dynamic_cast<wxRadioButton*>(d.FindWindow(id)); }

// A click on a radio button: it becomes checked and tells the dialog.
void Choose(wxWindow& d, int id)
{
    wxRadioButton* b = Radio(d, id);
    ASSERT_NE(b, nullptr) << id;
    // Checking the button from code sends no event, so the click's event is built by hand below;
    // without it the dialog would not apply its rules.
    b->SetValue(true);
    wxCommandEvent event(wxEVT_RADIOBUTTON, id);
    event.SetEventObject(b);
    event.SetInt(1);
    b->ProcessWindowEvent(event);
}

// The id must belong to an existing control. The handler has finished when this returns, so a test
// can check its effects on the next line.
void Click(wxWindow& d, int id)
{
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(d.FindWindow(id));
    d.FindWindow(id)->ProcessWindowEvent(event);
}

// A control that does not exist counts as not shown, and below as not enabled, so an expected
// false also holds for a missing one.
bool Shown(wxWindow& d, int id) { return d.FindWindow(id) && d.FindWindow(id)->IsShown(); }
bool Enabled(wxWindow& d, int id) { return d.FindWindow(id) && d.FindWindow(id)->IsThisEnabled(); }
wxString Label(wxWindow& d, int id) { return d.FindWindow(id)->GetLabel(); }
wxString Text(wxWindow& d, int id) { return dynamic_cast<wxTextCtrl*>(d.FindWindow(id))->GetValue(); }

// Every shown label, button and box has at least the room its caption asks for; a size field
// shows its whole number (the path field scrolls through a long path).
void ExpectNothingCut(wxWindow& d)
{
    // Captions and visibility may just have changed, so the sizes are brought up to date before
    // they are measured.
    d.Layout();
    for (int id : kManagedControls) {
        wxWindow* w = d.FindWindow(id);
        if (!w || !w->IsShown() || id == IDC_SIZE_BOX || id == IDC_PATH)
            continue;
        // A text field must be strictly wider inside than its number; for other controls the
        // toolkit's best size already includes the borders.
        if (auto* field = dynamic_cast<wxTextCtrl*>(w))
            EXPECT_GT(field->GetClientSize().x, field->GetTextExtent(field->GetValue()).x) << id;
        else
            EXPECT_GE(w->GetSize().x, w->GetBestSize().x) << id << " " << w->GetLabel();
    }
    wxWindow* ok = d.FindWindow(wxID_OK);
    EXPECT_GE(ok->GetSize().x, ok->GetBestSize().x) << ok->GetLabel();
}

class ExportDlgGuiTest : public ::testing::Test {
protected:
    ExportDlgGuiTest()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "chart");
        // Records each menu command that reaches the parent. Dialogs by default stop command
        // events from climbing to their parent, so what arrives here was passed on by the dialog
        // on purpose.
        frame->Bind(wxEVT_MENU, [this](wxCommandEvent& e) { helpCommands.push_back(e.GetId()); });
        frame->Show();
    }
    ~ExportDlgGuiTest() override
    {
        frame->Destroy();
        Pump();
    }

    // Runs the dialog through the program's runner with a chooser that answers browsed.
    int Run(CPEExportDlg& model, std::vector<std::function<void(CPEExportDlgWx&)>> actions)
    {
        Script script(std::move(actions));
        // Stands in for the file dialog, which would block the script: it notes the path it was
        // offered and answers with browsed at once.
        WxPEExportDlgRunner runner(frame, kHelpWxId, [this](wxWindow*, const std::string& current) {
            asked.push_back(current);
            return browsed;
        });
        const int rc = model.DoModal(runner);
        Pump();
        return rc;
    }

    wxFrame* frame = nullptr;
    std::vector<int> helpCommands;
    std::vector<std::string> asked;
    // Empty unless a test sets it, and then the chooser answers as if no file had been picked.
    std::optional<std::string> browsed;
};

TEST_F(ExportDlgGuiTest, FollowsFormatAndDestinationAndHandsBackTheChoice)
{
    // The contour view's preset.
    CPEExportDlg model;
    model.m_nFormat = FORMAT_BMP;
    model.m_nDestination = DEST_CLIPBOARD;
    model.m_nSizeUnit = UNIT_MILLIMETERS;
    model.m_dWidth = 152.4;
    model.m_dHeight = 101.6;
    // 6 + 294 = 300 characters and no extension, so the result shows both that nothing is cut off
    // and that ".dat" is added, giving 304.
    const std::string longName = "/data/" + std::string(294, 'x');
    browsed = longName;

    // Starts before the dialog is created, so warnings from building, laying out and closing it
    // are all caught.
    StderrCapture errors;
    const int rc = Run(model, {
        [](CPEExportDlgWx& d) {
            EXPECT_TRUE(Radio(d, IDC_BMP)->GetValue());
            EXPECT_TRUE(Radio(d, IDC_CLIPBOARD)->GetValue());
            EXPECT_TRUE(Radio(d, IDC_MILLIMETERS)->GetValue());
            EXPECT_EQ(Text(d, IDC_WIDTH), "152.4");
            EXPECT_EQ(Text(d, IDC_HEIGHT), "101.6");
            // A bitmap to the clipboard has a fixed size and no file, so the size fields, the
            // units and Browse are off, while the formats and destinations still open to the user
            // stay on.
            for (int id : {IDC_JPG, IDC_PNG, IDC_FILE, IDC_BROWSE, IDC_WIDTH, IDC_DPI, IDC_MILLIMETERS})
                EXPECT_FALSE(Enabled(d, id)) << id;
            for (int id : {IDC_EMF, IDC_TEXT, IDC_PRINTER})
                EXPECT_TRUE(Enabled(d, id)) << id;
            EXPECT_FALSE(Shown(d, IDC_HELP_BUTTON));
            EXPECT_EQ(Label(d, wxID_OK), "&Export");
            ExpectNothingCut(d);
        },
        [](CPEExportDlgWx& d) {
            // Choosing the printer reuses two controls under new captions: the pixels button
            // becomes "Full Page" and OK becomes "&Print...".
            Choose(d, IDC_PRINTER);
            EXPECT_EQ(Label(d, IDC_PIXELS), "Full Page");
            EXPECT_EQ(Label(d, wxID_OK), "&Print...");
            EXPECT_FALSE(Shown(d, IDC_DPI));
            EXPECT_FALSE(Shown(d, IDC_LARGE_FONT));
            ExpectNothingCut(d);
        },
        [](CPEExportDlgWx& d) {
            // Text after the printer: to the clipboard, without the size group.
            Choose(d, IDC_TEXT);
            // Only the format was clicked: text cannot go to the printer, so the dialog itself
            // moves the destination to the clipboard.
            EXPECT_TRUE(Radio(d, IDC_CLIPBOARD)->GetValue());
            EXPECT_FALSE(Enabled(d, IDC_PRINTER));
            EXPECT_TRUE(Enabled(d, IDC_FILE));
            for (int id : {IDC_SIZE_BOX, IDC_PIXELS, IDC_WIDTH, IDC_HEIGHT, IDC_UNIT_LABEL, IDC_DPI})
                EXPECT_FALSE(Shown(d, id)) << id;
            EXPECT_EQ(Label(d, wxID_OK), "&Export");
        },
        [this, &longName](CPEExportDlgWx& d) {
            Choose(d, IDC_FILE);
            EXPECT_TRUE(Enabled(d, IDC_BROWSE));
            Click(d, IDC_BROWSE);
            // The chooser is offered the current path, which is still empty on the first browse.
            EXPECT_EQ(asked, (std::vector<std::string>{""}));
            // The whole name, with the default extension.
            EXPECT_EQ(Text(d, IDC_PATH).utf8_string(), longName + ".dat");
            // The path can be changed only through Browse.
            EXPECT_FALSE(dynamic_cast<wxTextCtrl*>(d.FindWindow(IDC_PATH))->IsEditable());
            ExpectNothingCut(d);
        },
        [helpCount = [this] { return helpCommands.size(); }](CPEExportDlgWx& d) {
            // F1 goes to the parent as the program's help command.
            d.Raise();
            // A real key press goes to the window with the focus, so the dialog is raised and one
            // of its controls focused first. The pointer is moved over it as well, for displays
            // where the focus follows the pointer.
            d.FindWindow(wxID_CANCEL)->SetFocus();
            wxUIActionSimulator keys;
            keys.MouseMove(d.GetScreenRect().GetPosition() + wxPoint(20, 20));
            keys.Char(WXK_F1);
            // The key arrives through the window system at some later time, so this waits up to
            // 1000 * 10 ms = 10 s and stops at the first help command. That is well under the
            // script's 30 s limit.
            for (int i = 0; i < 1000 && helpCount() == 0; ++i) {
                wxMilliSleep(10);
                wxTheApp->Yield(true);
            }
        },
        [](CPEExportDlgWx& d) {
            // So do a help request and the help command.
            wxHelpEvent help(wxEVT_HELP, d.GetId());
            help.SetEventObject(&d);
            d.ProcessWindowEvent(help);
            wxCommandEvent command(wxEVT_MENU, wxID_HELP);
            d.ProcessWindowEvent(command);
            // EMF while File is chosen: back to the clipboard, the unit button hidden.
            Choose(d, IDC_EMF);
            // EMF cannot go to a file, so the destination falls back to the clipboard just as it
            // did for text after the printer.
            EXPECT_TRUE(Radio(d, IDC_CLIPBOARD)->GetValue());
            EXPECT_FALSE(Enabled(d, IDC_FILE));
            EXPECT_FALSE(Shown(d, IDC_PIXELS));
            EXPECT_TRUE(Shown(d, IDC_WIDTH));
            ExpectNothingCut(d);
        },
        [](CPEExportDlgWx& d) {
            // EMF reset the destination, so File must be chosen again. The path browsed earlier is
            // still held and is exported without a second browse.
            Choose(d, IDC_TEXT);
            Choose(d, IDC_FILE);
            Click(d, wxID_OK);
        },
    });
    EXPECT_EQ(rc, CPEExportDlg::IDOK);
    // The size and unit come back as preset even though their controls were hidden for text.
    EXPECT_EQ(model.GetChoice(), (PEExportChoice{FORMAT_TEXT, DEST_FILE, UNIT_MILLIMETERS, 152.4, 101.6, FALSE,
                                                 longName + ".dat"}));
    EXPECT_EQ(model.GetChoice().path.size(), 304u);
    // F1, the help request and the help command give one entry each, all under the program's id,
    // although the last was sent as wxID_HELP.
    EXPECT_EQ(helpCommands, (std::vector<int>{kHelpWxId, kHelpWxId, kHelpWxId}));
    EXPECT_EQ(errors.Text(), "");
}

TEST_F(ExportDlgGuiTest, NothingChosenChecksNoButtonAndCancelReturnsCancel)
{
    CPEExportDlg model;
    // A model left at its defaults must not make the toolkit check the first button of each group.
    const int rc = Run(model, {
        [](CPEExportDlgWx& d) {
            for (int id : kFormatButtons)
                EXPECT_FALSE(Radio(d, id)->GetValue()) << id;
            for (int id : kDestinationButtons)
                EXPECT_FALSE(Radio(d, id)->GetValue()) << id;
            for (int id : kUnitButtons)
                EXPECT_FALSE(Radio(d, id)->GetValue()) << id;
            EXPECT_TRUE(Enabled(d, IDC_BROWSE));
            Click(d, IDC_BROWSE); // the chooser answers nothing: the path stays empty
            EXPECT_EQ(Text(d, IDC_PATH), "");
            Click(d, wxID_CANCEL);
        },
    });
    EXPECT_EQ(rc, CPEExportDlg::IDCANCEL);
    // Cancel leaves the model as it was, here with no format.
    EXPECT_EQ(model.GetChoice().format, FORMAT_NONE);
}

TEST_F(ExportDlgGuiTest, BrowseAsksForADataFileToSave)
{
    const std::filesystem::path folder = testsupport::UniqueTempPath(".dir");
    std::filesystem::create_directories(folder);
    // The dialog is built but not shown, so its settings can be read without a modal loop. The
    // given path is split into the folder, which really exists here, and the file name.
    const std::unique_ptr<wxFileDialog> dialog =
        CPEExportDlgWx::MakeBrowseDialog(frame, (folder / "out.txt").string());
    // Both cases are listed because file names are case-sensitive on this platform.
    EXPECT_EQ(dialog->GetWildcard(), "Data Files (*.dat;*.txt)|*.dat;*.txt;*.DAT;*.TXT");
    EXPECT_TRUE(dialog->HasFlag(wxFD_SAVE));
    EXPECT_TRUE(dialog->HasFlag(wxFD_OVERWRITE_PROMPT));
    EXPECT_EQ(dialog->GetFilename(), "out.txt");
    EXPECT_EQ(dialog->GetDirectory().utf8_string(), folder.string());
    std::filesystem::remove_all(folder);
}

} // namespace
