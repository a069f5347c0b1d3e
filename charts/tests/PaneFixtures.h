// What the pane tests share: a current-profile document over a file of the fixtures, loaded
// for the segment [60, 600] s of the window [0, 660] s.
#pragma once

#include "ContTSDoc.h"
#include "DocFixtures.h"

namespace panetest {

struct LoadedDoc {
    doctest::DocEnv env{CContTSDoc::kViewsPerFrame};
    testsupport::TempFile file;
    CContTSDoc doc;
    BOOL loaded = FALSE;
    // prepare: view settings set before the load.
    template <class Prepare>
    LoadedDoc(const testsupport::Bytes& bytes, Prepare prepare) : file(bytes, ".zmp"), doc(env.Context())
    {
        prepare(doc);
        CSystemTime from = doctest::CAt(60), to = doctest::CAt(600);
        loaded = doc.LoadFile(file.PathString(), doctest::CAt(0), doctest::CAt(660), from, to, &env.progress);
    }
    explicit LoadedDoc(const testsupport::Bytes& bytes = doctest::CurrentProfilerFile())
        : LoadedDoc(bytes, [](CContTSDoc&) {})
    {
    }
};

} // namespace panetest
