// What the pane tests share: a current-profile document over a file of the fixtures, loaded
// for the segment [60, 600] s of the window [0, 660] s.
#pragma once

#include "charts/documents/ContTSDoc.h"
#include "charts/documents/tests/DocFixtures.h"
#include "records/QlConfRecords.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace panetest {

// The fixtures' current profiler (records at k = 0 .. 11 every 60 s without k = 4 .. 6) with
// other cells, the Z-cell option, or a cell size (user word; 0: the default record's).
inline testsupport::Bytes ProfilerFile(int cells, bool zCell, uint16_t cellSizeWord = 0)
{
    testsupport::ConfigSetup setup = doctest::ProfilerConfig(3, cells);
    if (zCell)
        setup.userBits[usercfg::MODE_TEST] = 1u << usercfg::MODE_TEST_ZCELL;
    if (cellSizeWord)
        setup.userWords[usercfg::CELL_SIZE] = cellSizeWord;
    testsupport::DataFileBuilder file(setup);
    for (int k = 0; k <= 11; ++k) {
        if (k >= 4 && k <= 6)
            continue;
        file.Add(doctest::Profile(60 * k, 3, cells, static_cast<int16_t>(doctest::FixtureVelocity(k)),
                                  static_cast<uint8_t>(doctest::FixtureAmplitude(k))));
    }
    return file.Data();
}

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

// Bytes of a pane's workspace section laid out by hand: the count, then (at most four) graphs
// without axes, marks or engine state.
inline std::vector<uint8_t> HandSection(int32_t graphs)
{
    std::vector<uint8_t> b;
    auto i32 = [&](int32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    };
    auto f64 = [&](double v) {
        uint8_t raw[8];
        std::memcpy(raw, &v, 8);
        b.insert(b.end(), raw, raw + 8);
    };
    i32(graphs);
    for (int32_t g = 0; g < std::min(graphs, 4); ++g) {
        i32(3000); // control id
        i32(0);    // grid row
        i32(0);    // grid column
        i32(1);    // X mode
        i32(3);    // X type
        f64(46082.0);
        f64(46083.0);
        b.insert(b.end(), {0, 0, 0, 0, 0, 0}); // no axes, no cell marks, no time marks
        i32(0);                                // no engine state
    }
    return b;
}

} // namespace panetest
