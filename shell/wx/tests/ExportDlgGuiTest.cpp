// The two export dialogs under ShowModal, driven by actions queued with CallAfter: what the
// document's model puts into the controls, the export run the "Export" button starts and the
// span it refuses.
#include "ShellGuiFixture.h"

#include "Commands.h"
#include "ExportOptions.h"
#include "PelmiraGUIDoc.h"
#include "WxExportDlg.h"

#include "CurrentRecordBuilder.h"
#include "DataFileBuilder.h"
#include "QlConfRecords.h"
#include "TempFile.h"

#include <wx/checkbox.h>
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
using D = CExportDlgWx;

SYSTEMTIME At(int minutes) { return AddSeconds(MakeTime(2024, 5, 6, 10, 0, 0), minutes * 60); }

// A wave and current profiler's raw file of three profiles, one minute apart.
Bytes RawFile() { return ProfileSeriesFile(Kind::WaveProfiler, At(0), 3); }

class ExportDialogTest : public ::testing::Test {
protected:
    ExportDialogTest() : folder(UniqueTempPath(".dir")), doc(notices)
    {
        fs::create_directories(folder / "out");
        const Bytes raw = RawFile();
        const fs::path path = folder / "deploy.skq";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(raw.data()),
                                                    static_cast<std::streamsize>(raw.size()));
        doc.m_strDataFilePath = doc.m_strRawFilePath = path.string();
        doc.m_strProcessedFilePath = (folder / "deploy.skb").string();
        EXPECT_TRUE(doc.m_rawFileInfo.ReadHeader(raw.data(), raw.size()));
        doc.m_rawFileInfo.m_CurrentInfo.m_WindowStart = CSystemTime(At(0));
        doc.m_rawFileInfo.m_CurrentInfo.m_WindowStop = CSystemTime(At(2));
    }
    ~ExportDialogTest() override
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // Fills the model as the raw or processed command does and shows the dialog with the actions.
    int Run(ExportDialogKind kind, std::vector<std::function<void()>> actions)
    {
        class Runner final : public IExportDialogRunner {
        public:
            explicit Runner(ExportDialogTest& t) : m_t(t) {}
            void Run(CPelmiraGUIDoc& d, ExportDialogModel& model) override
            {
                CExportDlgWx dialog(nullptr, d, model, m_t.notices);
                m_t.dialog = &dialog;
                wxTimer safety;
                // A dialog that a broken test leaves open ends after a while instead of hanging.
                safety.Bind(wxEVT_TIMER, [&dialog](wxTimerEvent&) {
                    ADD_FAILURE() << "dialog left open";
                    dialog.EndModal(wxID_ABORT);
                });
                safety.StartOnce(30000);
                m_t.Next();
                m_t.result = dialog.ShowModal();
                safety.Stop();
                m_t.dialog = nullptr;
            }
            ExportDialogTest& m_t;
        } runner(*this);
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
        if (step >= queue.size())
            return;
        dialog->CallAfter([this] {
            auto action = queue[step++];
            action();
            Next();
        });
    }
    wxCheckBox* Box(int id) { return wxDynamicCast(dialog->FindWindow(id), wxCheckBox); }
    wxTextCtrl* Text(int id) { return wxDynamicCast(dialog->FindWindow(id), wxTextCtrl); }
    void Click(int id)
    {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(dialog->FindWindow(id));
        dialog->ProcessWindowEvent(event);
    }
    std::vector<std::string> OutFiles() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder / "out"))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder;
    RecordingNoticeSink notices;
    CPelmiraGUIDoc doc;
    CExportDlgWx* dialog = nullptr;
    std::vector<std::function<void()>> queue;
    size_t step = 0;
    int result = 0;
};

TEST_F(ExportDialogTest, RawDialogShowsTheDefaultsAndExportsWithoutClosing)
{
    const int rc = Run(ExportDialogKind::Raw, {
        [this] {
            EXPECT_EQ(Text(D::IDC_FROM)->GetValue(), "2024-05-06 10:00:00");
            EXPECT_EQ(Text(D::IDC_TO)->GetValue(), "2024-05-06 10:02:00");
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
            Text(D::IDC_DESTINATION)->SetValue(wxString::FromUTF8((folder / "out").string()));
            Box(D::IDC_PROFILE_CSV)->SetValue(false);
            Box(D::IDC_SENSORS)->SetValue(true);
            Text(D::IDC_DELIMITER)->SetValue(",");
            Click(wxID_OK);
        },
        [this] {
            EXPECT_TRUE(dialog->IsModal());
            EXPECT_EQ(OutFiles(), (std::vector<std::string>{"deploy.hdr", "deploy.sen"}));
            EXPECT_EQ(doc.m_nMeasurements, 3);
            EXPECT_EQ(doc.m_exportSeparator, ",");
            Click(wxID_CANCEL);
        },
    });
    EXPECT_EQ(rc, wxID_CANCEL);
    EXPECT_TRUE(notices.texts.empty()) << notices.texts.front();
}

TEST_F(ExportDialogTest, SpanOutsideTheFileOrBackwardsIsRefused)
{
    struct Case {
        const char* from;
        const char* to;
    } cases[] = {
        {"2024-05-06 10:02:00", "2024-05-06 10:01:00"}, // backwards
        {"2024-05-06 10:01:00", "2024-05-06 10:01:00"}, // empty
        {"2024-05-06 09:59:59", "2024-05-06 10:01:00"}, // before the first record
        {"2024-05-06 10:00:00", "2024-05-06 10:02:01"}, // after the last record
        {"yesterday", "2024-05-06 10:01:00"},           // not a time
    };
    std::vector<std::function<void()>> actions;
    for (const Case& c : cases)
        actions.push_back([this, c] {
            Text(D::IDC_DESTINATION)->SetValue(wxString::FromUTF8((folder / "out").string()));
            Text(D::IDC_FROM)->SetValue(c.from);
            Text(D::IDC_TO)->SetValue(c.to);
            Click(wxID_OK);
        });
    actions.push_back([this] { Click(wxID_CANCEL); });
    EXPECT_EQ(Run(ExportDialogKind::Raw, actions), wxID_CANCEL);
    EXPECT_EQ(notices.texts, std::vector<std::string>(std::size(cases), CExportDlgWx::kBadSpanText));
    EXPECT_TRUE(OutFiles().empty());
}

TEST_F(ExportDialogTest, ProcessedDialogPacksTheReportWithTheHeaderAndOffersNoVelocityTime)
{
    const Bytes head = DataFileBuilder(SetupForKind(Kind::WaveProfiler, 60, 3600)).Data();
    ASSERT_TRUE(doc.m_processedFileInfo.ReadHeader(head.data(), head.size()));
    const int rc = Run(ExportDialogKind::Processed, {
        [this] {
            // 0x8100001: the header with its report, and the wave parameters.
            EXPECT_EQ(dialog->PackedBits(), 0x8100001u);
            EXPECT_TRUE(Box(D::IDC_WAVE_PARAMETERS)->GetValue());
            EXPECT_FALSE(Box(D::IDC_VELOCITY_TIME)->GetValue());
            EXPECT_FALSE(Box(D::IDC_VELOCITY_TIME)->IsEnabled());
            EXPECT_EQ(dialog->FindWindow(D::IDC_DIAGNOSTICS), nullptr);
            // The processed file has no times: nothing limits the span.
            EXPECT_EQ(Text(D::IDC_FROM)->GetValue(), "");
            Box(D::IDC_WAVE_PARAMETERS)->SetValue(false);
            Box(D::IDC_FOURIER)->SetValue(true);
            EXPECT_EQ(dialog->PackedBits(), EXPORT_HEADER | EXPORT_HEADER_REPORT | EXPORT_FOURIER_COEFFICIENTS);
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
        titles.push_back(dialog->GetTitle().utf8_string());
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}

public:
    std::vector<std::string> titles;
};

class ExportCommandGuiTest : public ShellGuiTest {
protected:
    ExportCommandGuiTest() { m_hook.Register(); }
    ~ExportCommandGuiTest() override { m_hook.Unregister(); }
    void Command(int id)
    {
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
    EXPECT_EQ(theApp.m_pWorkspaceDoc->m_rawExportMask, 0x2001u);
    Command(ID_FILE_EXPORT_PROCESSED);
    EXPECT_EQ(theApp.m_pWorkspaceDoc->m_procExportMask, 0x8100001u);
    EXPECT_EQ(m_hook.titles, (std::vector<std::string>{"Export Raw Data", "Export Processed Data"}));
}

} // namespace
