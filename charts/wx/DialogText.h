// Numbers in the text controls of the views' dialogs: written with as many digits as the value
// needs and '.' for the point, whatever the user's locale.
#pragma once

#include <wx/string.h>

#include <cstdio>

inline wxString FormatDialogDouble(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}
