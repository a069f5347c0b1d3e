// The check both workspace-file fuzzers make. A read either succeeds, and then stores to a
// file that reads back, into a fresh workspace, and stores to the same bytes; or it throws a
// CArchiveException (or the version refusal), leaving no document behind and the loading flag
// clear. W is a workspace of the fuzzer: its CPelmiraGUIDoc doc, its loading flag and
// Documents().
#pragma once

#include "platform/Archive.h"
#include "workspace/PelmiraGUIDoc.h"
#include "workspace/WorkspaceFile.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace fuzzworkspace {

// The workspace file doc stores.
inline std::vector<uint8_t> StoreWorkspace(CPelmiraGUIDoc& doc)
{
    CArchive out;
    doc.Serialize(out);
    return out.GetBuffer();
}

template <class W>
int CheckWorkspaceRead(const uint8_t* data, size_t size)
{
    W w;
    CArchive in{std::span<const uint8_t>(data, size)};
    try {
        w.doc.Serialize(in);
    } catch (const CWorkspaceVersionError&) {
        if (w.loading || w.Documents() != 0)
            __builtin_trap();
        return 0;
    } catch (const CArchiveException&) {
        if (w.loading || w.Documents() != 0)
            __builtin_trap();
        return 0;
    }
    if (w.loading)
        __builtin_trap();
    const std::vector<uint8_t> first = StoreWorkspace(w.doc);
    W again;
    CArchive back{std::span<const uint8_t>(first)};
    again.doc.Serialize(back);
    if (!back.AtEnd() || StoreWorkspace(again.doc) != first)
        __builtin_trap();
    return 0;
}

} // namespace fuzzworkspace
