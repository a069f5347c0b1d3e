/*
 * Collects notices while a file is opened, then passes them on. Begin must run before the headers
 * are read and ShowGathered afterwards, since the configurations point at this object in between.
 */
#include "shell/ConfigNotices.h"

#include "workspace/PelmiraGUIDoc.h"

#include <algorithm>

void CConfigNotices::Notice(const std::string& text, int kind)
{
    if (!m_gathering)
        return;
    // Only the text is compared: a repeat with another kind is dropped.
    const auto same = [&](const std::pair<std::string, int>& n) { return n.first == text; };
    if (std::none_of(m_gathered.begin(), m_gathered.end(), same))
        m_gathered.emplace_back(text, kind);
}

void CConfigNotices::Begin(CPelmiraGUIDoc& workspace)
{
    m_gathered.clear();
    m_gathering = true;
    workspace.m_rawFileInfo.m_Config.SetNoticeSink(this);
    workspace.m_processedFileInfo.m_Config.SetNoticeSink(this);
}

void CConfigNotices::ShowGathered(CPelmiraGUIDoc& workspace, INoticeSink& notices)
{
    workspace.m_rawFileInfo.m_Config.SetNoticeSink(nullptr);
    workspace.m_processedFileInfo.m_Config.SetNoticeSink(nullptr);
    m_gathering = false;
    // Emptied into a local first, so showing a notice cannot alter the list being walked.
    const std::vector<std::pair<std::string, int>> gathered = std::move(m_gathered);
    m_gathered.clear();
    for (const auto& [text, kind] : gathered)
        notices.Notice(text, kind);
}
