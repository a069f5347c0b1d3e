// The commands' descriptions without a display: one for each command, and the menus, the
// toolbars, the data windows' buttons and the help reading theirs.
#include "shell/ChildFrame.h"
#include "shell/CommandBars.h"
#include "shell/Commands.h"
#include "shell/HelpTopics.h"

#include <gtest/gtest.h>

#include <set>
#include <span>

namespace {

bool IsCommandItem(const MenuItemDef& item)
{
    return item.id != 0 && (item.kind == ITEM_NORMAL || item.kind == ITEM_CHECK || item.kind == ITEM_RADIO);
}

TEST(CommandDescriptions, EachCommandIsDescribedOnce)
{
    std::set<int> ids;
    for (const CommandInfo& info : CommandInfos()) {
        EXPECT_NE(info.id, 0);
        EXPECT_TRUE(ids.insert(info.id).second) << info.id << " is described twice";
        EXPECT_EQ(FindCommandInfo(info.id), &info) << info.id;
    }
    EXPECT_EQ(FindCommandInfo(0), nullptr);
    EXPECT_EQ(FindCommandInfo(99999), nullptr);
}

// A menu item shows its command's description's text (the same text, not a copy), and so does
// the list of the customise sheet.
TEST(CommandDescriptions, TheMenusReadTheTextOfTheDescription)
{
    const auto expectRead = [](std::span<const MenuItemDef> items) {
        for (const MenuItemDef& item : items) {
            if (!IsCommandItem(item))
                continue;
            const CommandInfo* info = FindCommandInfo(item.id);
            ASSERT_NE(info, nullptr) << item.id;
            ASSERT_NE(info->text, nullptr) << item.id;
            EXPECT_EQ(item.text, info->text) << item.id;
            EXPECT_EQ(FindMenuText(item.id), info->text) << item.id;
        }
    };
    for (const MenuDef& menu : MenuBarDefs())
        expectRead(menu.items);
    expectRead(TabMenuDefs());
    for (const commandbars::Category& category : commandbars::BuildCategories(MenuBarDefs(), {})) {
        for (const commandbars::CommandEntry& entry : category.entries) {
            if (entry.item.kind == commandbars::BAR_COMMAND) {
                EXPECT_EQ(entry.text, commandbars::DisplayText(FindCommandInfo(entry.item.id)->text)) << entry.item.id;
            }
        }
    }
}

// Each button of the two toolbars has its text (the button's tip) and picture in its
// description; each button of a data window's toolbars its short text.
TEST(CommandDescriptions, TheToolbarsReadTheTextPictureAndLabelOfTheDescription)
{
    for (std::span<const int> bar : {StandardToolbarIds(), DataToolbarIds()})
        for (int id : bar) {
            if (id == 0)
                continue;
            const CommandInfo* info = FindCommandInfo(id);
            ASSERT_NE(info, nullptr) << id;
            EXPECT_NE(info->text, nullptr) << id;
            EXPECT_NE(info->icon, nullptr) << id;
            EXPECT_EQ(FindMenuText(id), info->text) << id;
        }
    for (size_t bar = 0; bar < childframe::Toolbars().size(); ++bar)
        for (int id = childframe::Toolbars()[bar].firstId; id <= childframe::Toolbars()[bar].lastId; ++id) {
            const CommandInfo* info = FindCommandInfo(id);
            ASSERT_NE(info, nullptr) << id;
            ASSERT_NE(info->label, nullptr) << id;
            EXPECT_EQ(childframe::ViewCommandLabel(id), info->label) << id;
        }
}

// The help tells of a command on the page of its description's topic.
TEST(CommandDescriptions, TheHelpReadsTheTopicOfTheDescription)
{
    for (const CommandInfo& info : CommandInfos())
        EXPECT_EQ(helptopics::TopicOfCommand(info.id), info.topic) << info.id;
    EXPECT_EQ(helptopics::TopicOfCommand(99999), helptopics::TOPIC_INDEX);
}

// The main frame's one key without a menu item is its command's description's; a menu item's key
// follows the tab of its text.
TEST(CommandDescriptions, TheKeysAreInTheDescriptions)
{
    for (const CommandInfo& info : CommandInfos())
        if (info.key) {
            EXPECT_EQ(info.id, ID_CONTEXT_HELP);
            EXPECT_STREQ(info.key, "Shift+F1");
            EXPECT_EQ(info.text, nullptr) << "a menu item's key is in its text";
        }
    EXPECT_STREQ(FindCommandInfo(ID_FILE_PRINT)->text, "&Print...\tCtrl+P");
    EXPECT_STREQ(FindCommandInfo(ID_HELP_CONTENTS)->text, "&Contents and Index\tF1");
}

} // namespace

