// What every command table must hold against the ids its window sends: one entry for each,
// none for another id, and an update rule in every entry.
#pragma once

#include "platform/CommandTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

inline void ExpectOneEntryForEach(const CCommandTable& table, std::vector<int> ids)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    for (int id : ids) {
        const auto entries = std::count_if(table.Entries().begin(), table.Entries().end(),
                                           [id](const CCommandTable::Entry& e) { return e.id == id; });
        EXPECT_EQ(entries, 1) << id;
    }
    for (const CCommandTable::Entry& entry : table.Entries()) {
        EXPECT_TRUE(std::binary_search(ids.begin(), ids.end(), entry.id)) << entry.id << " is sent by nothing";
        EXPECT_TRUE(entry.update) << entry.id << " has no update rule";
    }
}
