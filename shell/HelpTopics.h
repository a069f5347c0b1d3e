// Which help page tells about a command, a pane or a dialog: the pages shipped beside the
// program (shell/help). The context-help mode, F1 in a dialog and the help of the active window
// open the page a topic names.
#pragma once

namespace helptopics {

enum Topic {
    TOPIC_INDEX,
    TOPIC_GETTING_STARTED,
    TOPIC_WORKSPACES,
    TOPIC_DATA_WINDOWS,
    TOPIC_PROPERTIES,
    TOPIC_PROCESSING,
    TOPIC_EXPORTING,
    TOPIC_SUPPORT,
    TOPIC_TOOLBARS,
};

// The file name of the topic's page in the help folder.
const char* PageOf(Topic topic);
// The topic of a command of the menus and toolbars (its description's, shell/Commands.h); the
// index for a command no page tells of.
Topic TopicOfCommand(int id);

} // namespace helptopics
