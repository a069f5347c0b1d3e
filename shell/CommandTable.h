// The command table of the frames is the one of every window with commands, in
// platform/CommandTable.h (below the chart views, which have tables too); this name of it stays
// for the shell's code.
#pragma once

#include "platform/CommandTable.h"
