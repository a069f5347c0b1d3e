/*
 * Routes a message lookup to exactly one text source.
 */
#include "records/ConfigMessages.h"

#include "records/StringTable.h"

bool LoadConfigMessage(unsigned id, std::string& out) { return LoadResourceString(id, out); }

bool LoadConfigMessage(MessageModule module, unsigned id, std::string& out)
{
    // A module's miss is final: the string table isn't tried.
    if (module != nullptr)
        return module(id, out);
    return LoadConfigMessage(id, out);
}
