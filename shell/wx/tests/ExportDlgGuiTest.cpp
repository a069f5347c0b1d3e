// The two export dialogs under ShowModal, driven by actions queued with CallAfter: what the
// document's model puts into the controls, the export run the "Export" button starts and the
// span it refuses.
#include "shell/wx/tests/ShellGuiFixture.h"

#include "shell/AnalogScalingDlg.h"
#include "shell/Commands.h"
#include "conversion/ExportOptions.h"
#include "workspace/PelmiraGUIDoc.h"
#include "shell/wx/WxExportDlg.h"
#include "shell/tests/FakeLauncher.h"

#include "records/QlConfRecords.h"
#include "testsupport/CurrentRecordBuilder.h"
#include "testsupport/DataFileBuilder.h"
#include "testsupport/core/TempFile.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/modalhook.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

using namespace testsupport;
namespace fs = std::filesystem;
using D = CExportDataDlg;

// Times count in minutes from 10:00:00 on one fixed day, so At(2) is 10:02:00. With three profiles
// one minute apart, At(0) to At(2) is the whole span of the raw file.
SYSTEMTIME At(int minutes) { return AddSeconds(MakeTime(2024, 5, 6, 10, 0, 0), minutes * 60); }

// A wave and current profiler's raw file of three profiles, one minute apart.
Bytes RawFile() { return ProfileSeriesFile(Kind::WaveProfiler, At(0), 3); }

// Holds a document over a raw file in a temporary folder and drives the export dialog through it.
// A test hands Run its steps; Run asks the document for the export, the document calls back the
// runner, and the runner shows the dialog while Next feeds it the steps one by one. Steps reach
// the controls through Box, Text, Choice and Click, which need the dialog to be open.
class ExportDialogTest : public ::testing::Test {
protected:
    // The document reports into the recording sink, so a refused export can be read from
    // notices.texts afterwards instead of stopping the test with a message box.
    ExportDialogTest() : folder(UniqueTempPath(".dir")), doc(notices)
    {
        // Only "out" is made for results. Tests that export point the destination there, so the
        // listing in OutFiles is not mixed with deploy.skq, which lies one level up.
        fs::create_directories(folder / "out");
        const Bytes raw = RawFile();
        const fs::path path = folder / "deploy.skq";
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // file is complete on disk before an export reads it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(raw.data()),
                                                    static_cast<std::streamsize>(raw.size()));
        // The data file and the raw file are the same path here. The output names come from it:
        // the tests expect deploy.hdr, deploy.sen and so on.
        doc.m_strDataFilePath = doc.m_strRawFilePath = path.string();
        doc.m_strProcessedFilePath = (folder / "deploy.skb").string();
        EXPECT_TRUE(doc.m_rawFileInfo.ReadHeader(raw.data(), raw.size()));
        // The first and last times are set by hand after the header is read. They are what the raw
        // dialog shows as its span and the limits that the refused spans are measured against.
        doc.m_rawFileInfo.m_CurrentInfo.m_WindowStart = CSystemTime(At(0));
        doc.m_rawFileInfo.m_CurrentInfo.m_WindowStop = CSystemTime(At(2));
    }
    ~ExportDialogTest() override
    {
        // The overload with an error code reports a failed removal without throwing, which matters
        // because an exception leaving a destructor would end the program.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // Fills the model as the raw or processed command does and shows the dialog with the actions.
    int Run(ExportDialogKind kind, std::vector<std::function<void()>> actions)
    {
        // A local class can be handed to the document as its runner and still reach the fixture
        // through m_t. The document fills the model before it calls Run, so the dialog is built
        // from a finished model.
        class Runner final : public IExportDialogRunner {
        public:
            explicit Runner(ExportDialogTest& t) : m_t(t) {}
            void Run(CPelmiraGUIDoc& d, ExportDialogModel& model) override
            {
                // The rules object is made first and the dialog refers to it. Being declared
                // earlier on the stack, it also outlives the dialog.
                const auto rules = CExportDataDlg::Create(d, model, m_t.launcher, m_t.notices);
                CExportDlgWx dialog(nullptr, *rules, m_t.notices);
                // The steps find their controls through this pointer, so it has to be set before
                // Next queues the first of them.
                m_t.dialog = &dialog;
                wxTimer safety;
                // A dialog that a broken test leaves open ends after a while instead of hanging.
                safety.Bind(wxEVT_TIMER, [&dialog](wxTimerEvent&) {
                    ADD_FAILURE() << "dialog left open";
                    // Ending the modal loop with wxID_ABORT makes ShowModal return, and the result
                    // then also differs from the wxID_CANCEL that the tests expect.
                    dialog.EndModal(wxID_ABORT);
                });
                safety.StartOnce(30000);
                // The first step is queued before ShowModal because ShowModal does not return
                // until the dialog ends. The queued call waits and is carried out by the modal
                // loop.
                m_t.Next();
                m_t.result = dialog.ShowModal();
                safety.Stop();
                // The dialog is destroyed when this function returns, so the pointer is cleared
                // while it is still valid.
                m_t.dialog = nullptr;
            }
            ExportDialogTest& m_t;
        } runner(*this);
        // The queue and the step counter are set up before the document's command, as that command
        // shows the dialog and returns after it has closed.
        queue = std::move(actions);
        step = 0;
        if (kind == ExportDialogKind::Raw)
            doc.ExportRawData(runner);
        else
            doc.ExportProcessedData(runner);
        PumpEvents();
        return result;
    }
    void Next()
    {
        // Ends the chain after the last step. If that step did not close the dialog, the safety
        // timer does.
        if (step >= queue.size())
            return;
        // Each step gets a turn of the event loop of its own: the next is queued once the current
        // one has returned. What a step sets off can therefore be checked by the step after it.
        dialog->CallAfter([this] {
            // The action is copied out and the counter moved on before it runs, so the action does
            // not depend on the queue while it executes.
            auto action = queue[step++];
            action();
            Next();
        });
    }
    // The casts give null both for a control the dialog lacks and for one of another class. Tests
    // that expect a control to be absent ask FindWindow directly instead.
    wxCheckBox* Box(int id) { return dynamic_cast<wxCheckBox*>(dialog->FindWindow(id)); }
    wxTextCtrl* Text(int id) { return dynamic_cast<wxTextCtrl*>(dialog->FindWindow(id)); }
    wxChoice* Choice(int id) { return dynamic_cast<wxChoice*>(dialog->FindWindow(id)); }
    void Click(int id)
    {
        // The event is built and processed at once, so the button's handler has finished when
        // Click returns. No mouse or focus is needed.
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(dialog->FindWindow(id));
        dialog->ProcessWindowEvent(event);
    }
    std::vector<std::string> OutFiles() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder / "out"))
            names.push_back(e.path().filename().string());
        // Directory iteration has no fixed order; sorting makes the comparison with a literal list
        // stable.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder;
    // The sink is declared before the document because members are built in declaration order and
    // the document's constructor takes it.
    RecordingNoticeSink notices;
    RecordingLauncher launcher;
    CPelmiraGUIDoc doc;
    // Set only while Run has the dialog open; null before and after.
    CExportDlgWx* dialog = nullptr;
    std::vector<std::function<void()>> queue;
    size_t step = 0;
    // What ShowModal returned, handed back by Run.
    int result = 0;
};

TEST_F(ExportDialogTest, RawDialogShowsTheDefaultsAndExportsWithoutClosing)
{
    // Three steps: read the defaults, change them and export, then look at the outcome and cancel.
    // The last two are apart so that the dialog's state is read after the export's handler has
    // returned.
    const int rc = Run(ExportDialogKind::Raw, {
        [this] {
            EXPECT_EQ(Text(D::IDC_FROM)->GetValue(), "2024-05-06 10:00:00");
            EXPECT_EQ(Text(D::IDC_TO)->GetValue(), "2024-05-06 10:02:00");
            // Both times are shown whole.
            for (wxTextCtrl* t : {Text(D::IDC_FROM), Text(D::IDC_TO)})
                EXPECT_GE(t->GetSize().x, t->GetSizeFromTextSize(t->GetTextExtent(t->GetValue()).x).x);
            EXPECT_EQ(Text(D::IDC_DELIMITER)->GetValue(), ";");
            EXPECT_EQ(Text(D::IDC_DESTINATION)->GetValue().utf8_string(), folder.string() + "/");
            // 0x2001: the header and the CSV file.
            EXPECT_EQ(dialog->PackedBits(), 0x2001u);
            EXPECT_TRUE(Box(D::IDC_HEADER)->GetValue());
            EXPECT_TRUE(Box(D::IDC_PROFILE_CSV)->GetValue());
            EXPECT_TRUE(Box(D::IDC_VELOCITY_TIME)->GetValue());
            // A profiler has neither diagnostics nor ranges; raw pings are never offered here.
            EXPECT_FALSE(Box(D::IDC_DIAGNOSTICS)->IsEnabled());
            EXPECT_FALSE(Box(D::IDC_RANGE)->IsEnabled());
            EXPECT_FALSE(Box(D::IDC_RAW_PINGS)->IsEnabled());
            EXPECT_EQ(dialog->FindWindow(D::IDC_WAVE_PARAMETERS), nullptr);
        },
        [this] {
            // The folder is given without a trailing slash, unlike the default shown above, and
            // the files must still land inside it.
            Text(D::IDC_DESTINATION)->SetValue(wxString::FromUTF8((folder / "out").string()));
            // With the CSV box off and the sensor box on, while the header keeps its default,
            // exactly deploy.hdr and deploy.sen are due.
            Box(D::IDC_PROFILE_CSV)->SetValue(false);
            Box(D::IDC_SENSORS)->SetValue(true);
            Text(D::IDC_DELIMITER)->SetValue(",");
            Click(wxID_OK);
        },
        [this] {
            // The OK id belongs to the export button here: pressing it writes the files and leaves
            // the dialog modal, so the user can export again.
            EXPECT_TRUE(dialog->IsModal());
            EXPECT_EQ(OutFiles(), (std::vector<std::string>{"deploy.hdr", "deploy.sen"}));
            // The export also writes back to the document: the three profiles it counted and the
            // delimiter that was typed.
            EXPECT_EQ(doc.m_nMeasurements, 3);
            EXPECT_EQ(doc.m_exportSeparator, ",");
            Click(wxID_CANCEL);
        },
    });
    EXPECT_EQ(rc, wxID_CANCEL);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(notices.texts.empty()) << notices.texts.front();
}

TEST_F(ExportDialogTest, ViewFileListHoldsTheWrittenFilesAndOpensThePickedOne)
{
    const std::string out = (folder / "out").string();
    const int rc = Run(ExportDialogKind::Raw, {
        [this] {
            // There is nothing to view before an export; the list is filled by the run below.
            EXPECT_EQ(Choice(D::IDC_VIEW_FILE)->GetCount(), 0u);
            Text(D::IDC_DESTINATION)->SetValue(wxString::FromUTF8((folder / "out").string()));
            Box(D::IDC_SENSORS)->SetValue(true);
            Click(wxID_OK);
        },
        [this, out] {
            wxChoice* list = Choice(D::IDC_VIEW_FILE);
            // A failed ASSERT leaves this lambda alone, before its Cancel click. The dialog is
            // then closed by the safety timer.
            ASSERT_EQ(list->GetCount(), 3u);
            EXPECT_EQ(list->GetString(0), "Header (.hdr)");
            EXPECT_EQ(list->GetString(1), "Profile (.csv)");
            EXPECT_EQ(list->GetString(2), "Sensor (.sen)");
            // The first file comes selected after the export. It is the header, so picking entry 2
            // below is a real change of selection.
            EXPECT_EQ(list->GetSelection(), 0);
            EXPECT_TRUE(launcher.files.empty()); // the selection made in code opens nothing
            // Setting a selection in code sends no event, so the event that a user's pick would
            // cause is made by hand and carries the same index.
            list->SetSelection(2);
            wxCommandEvent pick(wxEVT_CHOICE, D::IDC_VIEW_FILE);
            pick.SetEventObject(list);
            pick.SetInt(2);
            list->ProcessWindowEvent(pick);
            // The item already shown opens through the button beside the list.
            Click(CExportDlgWx::IDC_VIEW_FILE_OPEN);
            // The same file appears twice: once from the pick in the list and once from the
            // button, which opens the current selection.
            EXPECT_EQ(launcher.files, (std::vector<std::string>{out + "/deploy.sen", out + "/deploy.sen"}));
            Click(wxID_CANCEL);
        },
    });
    EXPECT_EQ(rc, wxID_CANCEL);
    EXPECT_TRUE(notices.texts.empty()) << notices.texts.front();
}

// Answers the analog-scaling dialog that box 1517 opens: OK with new values, or Cancel.
class AnalogAnswer : public wxModalDialogHook {
public:
    // Chosen by the test between ticks: true answers with new values, false cancels.
    bool ok = true;
    std::vector<std::string> titles;

protected:
    // The hook is asked before a modal dialog appears. wxID_NONE lets it show; another value
    // becomes the result of its ShowModal without it being shown.
    int Enter(wxDialog* dialog) override
    {
        if (dialog->GetTitle() != CAnalogScalingDlg::kCaption)
            return wxID_NONE; // the export dialog itself shows
        titles.push_back(dialog->GetTitle().utf8_string());
        if (!ok)
            return wxID_CANCEL;
        // A dialog answered here is not shown, so the filling of its controls that comes with
        // showing has to be done by hand. Without it the untouched fields would be written back as
        // they stand in the empty controls.
        dialog->TransferDataToWindow();
        dynamic_cast<wxTextCtrl*>(dialog->FindWindow(CAnalogScalingDlg::IDC_VOLT_MAX1))->SetValue("4.5");
        dynamic_cast<wxTextCtrl*>(dialog->FindWindow(CAnalogScalingDlg::IDC_OFFSET2))->SetValue("-1.25");
        // Reading the controls back puts the new values into the dialog's data. OK is answered
        // only if that transfer succeeds.
        return dialog->TransferDataFromWindow() ? wxID_OK : wxID_CANCEL;
    }
    // The base class declares this pure virtual, so it needs a body even though nothing is to be
    // done.
    void Exit(wxDialog*) override {}
};

TEST_F(ExportDialogTest, AnalogBoxRunsTheScalingDialog)
{
    AnalogAnswer answer;
    answer.Register();
    // Gives input 1 known values to start from: conversion 1, lowest voltage 0.5, highest 3. The
    // checks at the end tell the edited field from those left alone.
    doc.m_analogInput1.SetScaling(1, 0.5, 3, 0, 10, 0);
    // SetValue changes the box without an event; the click event that follows is what makes the
    // export dialog react.
    auto tick = [this](bool checked) {
        Box(D::IDC_ANALOG_SCALING)->SetValue(checked);
        wxCommandEvent click(wxEVT_CHECKBOX, D::IDC_ANALOG_SCALING);
        click.SetEventObject(Box(D::IDC_ANALOG_SCALING));
        click.SetInt(checked ? 1 : 0);
        dialog->ProcessWindowEvent(click);
    };
    const int rc = Run(ExportDialogKind::Raw, {
        [&] {
            answer.ok = false;
            tick(true);
            // After Cancel the document still has 3, although the scaling dialog was opened.
            EXPECT_EQ(doc.m_analogInput1.m_VoltMax, 3);
            tick(false); // unticking opens nothing
            answer.ok = true;
            tick(true);
            EXPECT_TRUE(Box(D::IDC_ANALOG_SCALING)->GetValue());
            Click(wxID_CANCEL);
        },
    });
    // The hook applies to modal dialogs of the whole program, so it is taken out as soon as the
    // dialog has closed.
    answer.Unregister();
    EXPECT_EQ(rc, wxID_CANCEL);
    // Two openings for three ticks: the cancelled one and the accepted one. The title list would
    // hold a third entry if unticking opened the dialog.
    EXPECT_EQ(answer.titles, (std::vector<std::string>{"Analog Inputs", "Analog Inputs"}));
    EXPECT_EQ(doc.m_analogInput1.m_VoltMax, 4.5);
    // Only the edited fields changed: the highest voltage went from 3 to 4.5, while the lowest
    // stays 0.5 and the conversion 1.
    EXPECT_EQ(doc.m_analogInput1.m_VoltMin, 0.5);
    EXPECT_EQ(doc.m_analogInput1.m_Conversion, 1);
    EXPECT_EQ(doc.m_analogInput2.m_Offset, -1.25);
}

TEST_F(ExportDialogTest, SpanOutsideTheFileOrBackwardsIsRefused)
{
    // The file covers 10:00:00 to 10:02:00, both ends included. The cases miss that by one second
    // on either side, turn the span round, make it empty or give text that does not parse.
    struct Case {
        const char* from;
        const char* to;
        const char* notice;
    } cases[] = {
        {"2024-05-06 10:02:00", "2024-05-06 10:01:00", D::kBadSpanText}, // backwards
        {"2024-05-06 10:01:00", "2024-05-06 10:01:00", D::kBadSpanText}, // empty
        {"2024-05-06 09:59:59", "2024-05-06 10:01:00", D::kBadSpanText}, // before the first record
        {"2024-05-06 10:00:00", "2024-05-06 10:02:01", D::kBadSpanText}, // after the last record
        {"yesterday", "2024-05-06 10:01:00", D::kBadTimeText},           // not a time
        {"2024-05-06 10:00:00", "2024-05-06 10:01", D::kBadTimeText},    // a time without seconds
    };
    std::vector<std::function<void()>> actions;
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        // The case is captured by value, because the step runs later, inside the dialog's loop,
        // when the loop variable is gone.
        actions.push_back([this, c] {
            Text(D::IDC_DESTINATION)->SetValue(wxString::FromUTF8((folder / "out").string()));
            Text(D::IDC_FROM)->SetValue(c.from);
            Text(D::IDC_TO)->SetValue(c.to);
            // The refusal leaves the dialog open, which is why the next case can type its own
            // times into the same controls.
            Click(wxID_OK);
        });
        expected.push_back(c.notice);
    }
    actions.push_back([this] { Click(wxID_CANCEL); });
    EXPECT_EQ(Run(ExportDialogKind::Raw, actions), wxID_CANCEL);
    // Comparing the whole list checks the order too: one notice for each case and none for the
    // final Cancel.
    EXPECT_EQ(notices.texts, expected);
    EXPECT_TRUE(OutFiles().empty());
}

TEST_F(ExportDialogTest, ProcessedDialogPacksTheReportWithTheHeaderAndOffersNoVelocityTime)
{
    const Bytes head = DataFileBuilder(SetupForKind(Kind::WaveProfiler, 60, 3600)).Data();
    // The header is read into the document first, since the processed dialog takes its model from
    // it. Without a header the checks below would have nothing to stand on, so the test stops
    // here.
    ASSERT_TRUE(doc.m_processedFileInfo.ReadHeader(head.data(), head.size()));
    const int rc = Run(ExportDialogKind::Processed, {
        [this] {
            // 0x8100001: the header with its report, and the wave parameters.
            EXPECT_EQ(dialog->PackedBits(), 0x8100001u);
            EXPECT_TRUE(Box(D::IDC_WAVE_PARAMETERS)->GetValue());
            EXPECT_FALSE(Box(D::IDC_VELOCITY_TIME)->GetValue());
            EXPECT_FALSE(Box(D::IDC_VELOCITY_TIME)->IsEnabled());
            // The diagnostics box does not exist in this dialog, where the raw one has it
            // disabled; for that reason the window is looked up without a cast.
            EXPECT_EQ(dialog->FindWindow(D::IDC_DIAGNOSTICS), nullptr);
            // The processed file has no times: nothing limits the span.
            EXPECT_EQ(Text(D::IDC_FROM)->GetValue(), "");
            Box(D::IDC_WAVE_PARAMETERS)->SetValue(false);
            Box(D::IDC_FOURIER)->SetValue(true);
            // The bits follow the boxes at once: the wave parameters are gone and the Fourier
            // coefficients are in. The report stays, as it goes with the header box, which was not
            // touched.
            EXPECT_EQ(dialog->PackedBits(), EXPORT_HEADER | EXPORT_HEADER_REPORT | EXPORT_FOURIER_COEFFICIENTS);
            Click(wxID_CANCEL);
        },
    });
    EXPECT_EQ(rc, wxID_CANCEL);
}

TEST_F(ExportDialogTest, ProcessedDialogShowsTheProcessedFilesFirstAndLastTimes)
{
    const Bytes head = DataFileBuilder(SetupForKind(Kind::WaveProfiler, 60, 3600)).Data();
    ASSERT_TRUE(doc.m_processedFileInfo.ReadHeader(head.data(), head.size()));
    // The processed file starts at 10:01:00 while the raw one starts at 10:00:00, so the text in
    // the From box shows which of the two files it was taken from.
    doc.m_processedFileInfo.m_CurrentInfo.m_WindowStart = CSystemTime(At(1));
    doc.m_processedFileInfo.m_CurrentInfo.m_WindowStop = CSystemTime(At(2));
    const int rc = Run(ExportDialogKind::Processed, {
        [this] {
            EXPECT_EQ(Text(D::IDC_FROM)->GetValue(), "2024-05-06 10:01:00");
            EXPECT_EQ(Text(D::IDC_TO)->GetValue(), "2024-05-06 10:02:00");
            EXPECT_TRUE(Text(D::IDC_FROM)->IsEnabled());
            Click(wxID_CANCEL);
        },
    });
    EXPECT_EQ(rc, wxID_CANCEL);
}

// The two menu commands open their dialog on the workspace document: the hook answers for the
// user and keeps the dialogs' titles.
class TitleHook : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dialog) override
    {
        // The title is noted before the answer. Answering Cancel for whatever dialog opens keeps
        // the command from waiting for a user.
        titles.push_back(dialog->GetTitle().utf8_string());
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}

public:
    std::vector<std::string> titles;
};

class ExportCommandGuiTest : public ShellGuiTest {
protected:
    // The hook is in place for the whole life of the fixture, including the start of the shell.
    ExportCommandGuiTest() { m_hook.Register(); }
    ~ExportCommandGuiTest() override { m_hook.Unregister(); }
    void Command(int id)
    {
        // The command's id is translated by ToWxId, as the menus use the wx ids, and the event
        // goes straight to the frame. It returns after the dialog has been answered.
        wxCommandEvent event(wxEVT_MENU, ToWxId(id));
        Frame()->GetEventHandler()->ProcessEvent(event);
    }
    TitleHook m_hook;
};

TEST_F(ExportCommandGuiTest, EachCommandOpensItsDialogFilledByTheWorkspace)
{
    ASSERT_TRUE(Start());
    ASSERT_NE(theApp.m_pWorkspaceDoc, nullptr);
    Command(ID_FILE_EXPORT_RAW);
    // The masks are set on the document although both dialogs are cancelled: they are the model's
    // defaults, the same 0x2001 and 0x8100001 that the dialogs pack in the tests above.
    EXPECT_EQ(theApp.m_pWorkspaceDoc->m_rawExportMask, 0x2001u);
    Command(ID_FILE_EXPORT_PROCESSED);
    EXPECT_EQ(theApp.m_pWorkspaceDoc->m_procExportMask, 0x8100001u);
    EXPECT_EQ(m_hook.titles, (std::vector<std::string>{"Export Raw Data", "Export Processed Data"}));
}

} // namespace
