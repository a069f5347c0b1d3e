// The window list of "More Windows..." and the help topics of commands, without a window.
#include "shell/HelpTopics.h"
#include "shell/WindowListDlg.h"

#include "shell/Commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace helptopics;

namespace {

TEST(WindowListDlgTest, TheActiveWindowIsChosenFirstAndActivateNeedsAChoice)
{
    struct Case {
        std::vector<std::string> titles;
        int active;
        int chosen;
    };
    // The second argument is a zero-based index into the titles: 1 of three is kept as the
    // selection, while -1, 3 with a single title, and 0 with an empty list all give -1, no
    // selection.
    const Case cases[] = {
        {{"RUN.zmp", "RUN.zmp Waves", "Halvane Home"}, 1, 1},
        {{"RUN.zmp"}, -1, -1},
        {{"RUN.zmp"}, 3, -1},
        {{}, 0, -1},
    };
    for (const Case& c : cases) {
        CWindowListDlg dialog(c.titles, c.active);
        EXPECT_EQ(dialog.GetTitles(), c.titles);
        EXPECT_EQ(dialog.GetSelection(), c.chosen) << c.active;
        EXPECT_EQ(dialog.CanActivate(), c.chosen >= 0) << c.active;
    }
    CWindowListDlg dialog({"a", "b"}, 0);
    dialog.Select(1);
    EXPECT_EQ(dialog.GetSelection(), 1);
    // With two titles the last valid index is 1, so 2 clears the selection instead of leaving the
    // earlier 1 in place.
    dialog.Select(2);
    EXPECT_EQ(dialog.GetSelection(), -1);
    EXPECT_FALSE(dialog.CanActivate());
}

TEST(HelpTopicsTest, CommandsFindThePageThatTellsOfThem)
{
    struct Case {
        int id;
        const char* page;
    };
    const Case cases[] = {
        {ID_FILE_OPEN, "Workspaces.htm"},
        {ID_FILE_MRU_FILE1 + 3, "Workspaces.htm"},
        {ID_FILE_OPEN_DATA_FILE, "GettingStarted.htm"},
        {ID_FILE_EXPORT_PROCESSED, "Exporting.htm"},
        {ID_PROCESSING_SETTINGS, "Processing.htm"},
        {ID_VIEW_PROPERTIES, "Properties.htm"},
        {ID_DATA_PLAY, "DataWindows.htm"},
        {ID_MODE_PROCESSING, "DataWindows.htm"},
        {33003, "DataWindows.htm"}, // a data window's quantity button
        {ID_CUSTOMIZE, "Toolbars.htm"},
        {ID_CONTEXT_HELP, "Toolbars.htm"},
        {ID_HELP_TECHNICAL_SUPPORT, "Support.htm"},
        {ID_APP_ABOUT, "FathomixIndex.htm"},
        {0, "FathomixIndex.htm"},
        {99999, "FathomixIndex.htm"},
    };
    // EXPECT_STREQ compares the characters; comparing the two pointers would test addresses. Ids 0
    // and 99999 check the fallback to the index page.
    for (const Case& c : cases)
        EXPECT_STREQ(PageOf(TopicOfCommand(c.id)), c.page) << c.id;
}

TEST(HelpTopicsTest, EveryTopicsPageIsShippedAndInTheHelpProject)
{
    const std::filesystem::path folder = BRISEL_HELP_DIR;
    std::ifstream project(folder / "Brisel.hhp");
    std::stringstream text;
    // If the project file can't be opened, the text stays empty and the search below fails for
    // each topic.
    text << project.rdbuf();
    // The topics are listed by hand, so a new one is checked only once it is added here.
    for (Topic t : {TOPIC_INDEX, TOPIC_GETTING_STARTED, TOPIC_WORKSPACES, TOPIC_DATA_WINDOWS, TOPIC_PROPERTIES,
                    TOPIC_PROCESSING, TOPIC_EXPORTING, TOPIC_SUPPORT, TOPIC_TOOLBARS}) {
        const std::string page = PageOf(t);
        EXPECT_TRUE(std::filesystem::is_regular_file(folder / page)) << page;
        // The newlines on both sides demand a whole line: "OldSupport.htm" would not pass for
        // "Support.htm", nor would an entry on the very first line.
        EXPECT_NE(text.str().find("\n" + page + "\n"), std::string::npos) << page << " is not in the project";
    }
}

} // namespace
