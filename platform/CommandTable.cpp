/*
 * Finds commands by a linear scan and calls what the entry holds; an empty handler or rule answers
 * just as a missing entry does.
 */
#include "platform/CommandTable.h"

const CCommandTable::Entry* CCommandTable::FindEntry(int id) const
{
    // Add does not look for duplicates, so the earliest entry of an id wins.
    for (const Entry& entry : m_entries)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

bool CCommandTable::Run(int id) const
{
    const Entry* entry = FindEntry(id);
    return entry && entry->run && entry->run();
}

std::optional<CommandUpdate> CCommandTable::Find(int id) const
{
    const Entry* entry = FindEntry(id);
    if (!entry || !entry->update)
        return std::nullopt;
    return entry->update();
}

std::string MenuDisplayText(const std::string& menuText)
{
    std::string out;
    for (size_t i = 0; i < menuText.size() && menuText[i] != '\t'; ++i) {
        // "&Save && E&xit\tCtrl+Q" comes out as "Save & Exit".
        if (menuText[i] == '&') {
            if (i + 1 < menuText.size() && menuText[i + 1] == '&')
                out += menuText[++i];
            continue;
        }
        out += menuText[i];
    }
    return out;
}
