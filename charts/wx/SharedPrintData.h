// The printer and page settings the program prints with: one set, shared by every view's
// printing and the page set-up command, kept for the run of the program.
#pragma once

#include <wx/cmndata.h>

wxPrintData& SharedPrintData();
