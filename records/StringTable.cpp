#include "StringTable.h"

#include <algorithm>
#include <iterator>

namespace {

struct StringTableEntry {
    unsigned id;
    const char* text;
};

// Sorted by id (checked at compile time) so that lookup is a binary search.
constexpr StringTableEntry kStringTable[] = {
    {2104, "Invalid configuration!\r\r"},
    {2120, "Please change the setting."},
};

constexpr bool IsSortedById()
{
    for (size_t i = 1; i < std::size(kStringTable); ++i)
        if (kStringTable[i - 1].id >= kStringTable[i].id)
            return false;
    return true;
}
static_assert(IsSortedById(), "string table ids must be unique and ascending");

} // namespace

bool LoadResourceString(unsigned id, std::string& out)
{
    const auto* end = std::end(kStringTable);
    const auto* it = std::lower_bound(std::begin(kStringTable), end, id,
                                      [](const StringTableEntry& e, unsigned key) { return e.id < key; });
    if (it == end || it->id != id)
        return false;
    out = it->text;
    return true;
}
