// The toolkit's MDI child frames (tabs) run a top-level window's realize step on a plain
// child widget, and GTK answers with the same few warnings for every data window. They say
// nothing to a user; every other message still goes to the default handler.
#pragma once

// Installs the filter once; later calls do nothing.
void FilterMdiChildWarnings();
// Whether the filter drops a message of the domain.
bool IsMdiChildWarning(const char* domain, const char* message);
