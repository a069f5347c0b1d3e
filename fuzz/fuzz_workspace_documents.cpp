// Reads arbitrary bytes as a workspace file through the program's own readers: the shell's
// document templates, the data documents they open, and the graphs (with their axes, subsets,
// marks and chart states) of each document's views. The check is FuzzWorkspaceRead.h's.
#include "fuzz/FuzzDocuments.h"
#include "fuzz/FuzzWorkspaceRead.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzworkspace::CheckWorkspaceRead<fuzzdocuments::Workspace>(data, size);
}
