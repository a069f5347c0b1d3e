// The program's compiled-in string table: message texts looked up by numeric id.
#pragma once

#include <string>

// Sets out to the text of the id and returns true; returns false and leaves out unchanged
// when the table has no such id.
bool LoadResourceString(unsigned id, std::string& out);
