// The loading of a data file's documents without a display: the four kinds in their order,
// each into its window opened before its read, with the progress captions, the wave
// collection's message, the stop at a failed read, and processing's way back.
#include "shell/AppCommands.h"
#include "shell/tests/ShellFakes.h"
#include "shell/tests/WindowlessDocuments.h"
#include "shell/wx/tests/DataFileFixtures.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using Steps = std::vector<std::string>;

struct DataLoadingTest : ::testing::Test, AppOnFakeFrame {
    DataLoadingTest() { EXPECT_NE(app.OpenDocumentFile(nullptr), nullptr); }
    WindowlessDocuments docs{app, frame};
    datafiles::DataFolder folder;
};

TEST_F(DataLoadingTest, TheKindsLoadInTheirOrderEachReadAfterItsWindowOpened)
{
    const std::string raw = folder.Write("SEA.skq", datafiles::SeaAndProfileFile());
    ASSERT_TRUE(app.LoadDataFile(raw));
    EXPECT_EQ(docs.steps, (Steps{"open CContTSDoc: Reading raw profile data...  ", "show CContTSDoc",
                                 "open CBurstTSDoc: Reading raw wave data...  ", "show CBurstTSDoc"}));
    EXPECT_TRUE(notices.texts.empty());
    EXPECT_TRUE(docs.notices.texts.empty());
    EXPECT_FALSE(frame.HasProgress());

    // Processing's way back: the processed kinds, and the raw wave and processed profile
    // views read again once the processed profile is in.
    docs.steps.clear();
    ASSERT_TRUE(StartProcessing(app));
    EXPECT_EQ(docs.steps, (Steps{"open CContTSProcDoc: Reading processed profile data...  ", "show CContTSProcDoc",
                                 "show CBurstTSDoc", "show CContTSProcDoc",
                                 "open CBurstTSProcDoc: Reading processed wave data...  ", "show CBurstTSProcDoc"}));

    // The whole set again, from its processed file: the documents there are reused.
    docs.steps.clear();
    ASSERT_TRUE(app.LoadDataFile(fs::path(raw).replace_extension(".skb").string()));
    EXPECT_EQ(docs.steps, (Steps{"show CContTSDoc", "show CBurstTSDoc", "show CContTSProcDoc", "show CBurstTSDoc",
                                 "show CContTSProcDoc", "show CBurstTSProcDoc"}));
    EXPECT_TRUE(notices.texts.empty());
}

// A wave profiler whose deployment collected no waves: its profiles alone, and the message.
TEST_F(DataLoadingTest, AWaveProfilerWithoutWavesLoadsItsProfilesAndSaysSo)
{
    testsupport::ConfigSetup setup = doctest::WaveProfilerConfig(false);
    setup.userWords[usercfg::CELL_SIZE] = 500;
    setup.userBits.erase(usercfg::MODE_WORD);
    testsupport::DataFileBuilder file(setup);
    for (int k = 0; k < 6; ++k)
        file.Add(datafiles::WaveProfilerProfile(600 * k, k));
    ASSERT_TRUE(app.LoadDataFile(folder.Write("CALM.skq", file.Data())));
    EXPECT_EQ(docs.steps, (Steps{"open CContTSDoc: Reading raw profile data...  ", "show CContTSDoc"}));
    EXPECT_EQ(notices.texts, Steps{"The system was deployed with\nwave data collection disabled."});
}

// A read that fails closes its window again and loads none of the kinds after it; the
// progress bar goes.
TEST_F(DataLoadingTest, AFailedReadClosesItsWindowAndStopsTheLoad)
{
    CPelmiraGUIDoc& ws = *app.m_pWorkspaceDoc;
    ws.m_bRawFile = true;
    ws.m_strRawFilePath = folder.Write("NOISE.skq", testsupport::Bytes(4096, 0x5A));
    EXPECT_TRUE(app.LoadDataDocuments(LOAD_RAW_PROFILE | LOAD_RAW_WAVE | LOAD_PROCESSED_PROFILE));
    EXPECT_EQ(docs.steps, (Steps{"open CContTSDoc: Reading raw profile data...  ", "close CContTSDoc"}));
    EXPECT_EQ(docs.notices.texts.size(), 1u);
    EXPECT_FALSE(frame.HasProgress());
    EXPECT_TRUE(app.m_pContTSTemplate->GetDocumentList().empty());
}

} // namespace
