/*
 * Finds a topic's page by a linear search of one table, and a command's topic through the
 * command's description.
 */
#include "shell/HelpTopics.h"

#include "shell/Commands.h"

namespace helptopics {

namespace {

struct TopicPage {
    Topic topic;
    const char* page;
};

constexpr TopicPage kPages[] = {
    {TOPIC_INDEX, "FathomixIndex.htm"},       {TOPIC_GETTING_STARTED, "GettingStarted.htm"},
    {TOPIC_WORKSPACES, "Workspaces.htm"},     {TOPIC_DATA_WINDOWS, "DataWindows.htm"},
    {TOPIC_PROPERTIES, "Properties.htm"},     {TOPIC_PROCESSING, "Processing.htm"},
    {TOPIC_EXPORTING, "Exporting.htm"},       {TOPIC_SUPPORT, "Support.htm"},
    {TOPIC_TOOLBARS, "Toolbars.htm"},
};

} // namespace

const char* PageOf(Topic topic)
{
    for (const TopicPage& p : kPages)
        if (p.topic == topic)
            return p.page;
    // A topic without a row gets the first row's page, so the index must stay first in kPages.
    return kPages[0].page;
}

Topic TopicOfCommand(int id)
{
    const CommandInfo* info = FindCommandInfo(id);
    return info ? info->topic : TOPIC_INDEX;
}

} // namespace helptopics
