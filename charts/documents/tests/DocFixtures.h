// Data files and fakes for the document tests: files built in code, a recording notice and
// progress sink, a fake shell with views that write a few bytes each.
#pragma once

#include "charts/documents/BurstTSDoc.h"
#include "charts/documents/DocumentShell.h"
#include "workspace/PelmiraGUIDoc.h"

#include "testsupport/CurrentRecordBuilder.h"
#include "testsupport/DataFileBuilder.h"
#include "testsupport/RecordingSinks.h"
#include "testsupport/core/TempFile.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace doctest {

using testsupport::Bytes;
using testsupport::RecordingNotices;
using testsupport::RecordingProgress;

// A view whose record is its tag and a counter.
class FakeView final : public IArchivedView {
public:
    explicit FakeView(int32_t tag) : tag(tag) {}
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << tag;
        else
            ar >> readTag;
    }
    int32_t tag;
    int32_t readTag = -1;
};

// Frames of viewsPerFrame fake views each; counts updates.
class FakeShell final : public IDocumentShell {
public:
    explicit FakeShell(int viewsPerFrame, int frames = 1) : m_perFrame(viewsPerFrame)
    {
        for (int f = 0; f < frames; ++f)
            OpenNewFrame();
    }
    void ViewsUpdated(int hint) override { hints.push_back(hint); }
    void UpdatePropertiesPane(const CFileInfo&) override { ++propertiesUpdates; }
    int GetFrameCount() override { return m_frames; }
    bool OpenNewFrame() override
    {
        for (int v = 0; v < m_perFrame; ++v)
            m_views.push_back(std::make_unique<FakeView>(100 * (m_frames + 1) + v));
        ++m_frames;
        ++framesOpened;
        return true;
    }
    std::vector<IArchivedView*> GetViewList() override
    {
        std::vector<IArchivedView*> list;
        for (auto& v : m_views)
            list.push_back(v.get());
        return list;
    }
    FakeView& View(size_t i) { return *m_views[i]; }
    void BeginProgress(const std::string& caption) override { progress.push_back(caption); }
    void EndProgress() override { progress.push_back("end"); }
    std::vector<std::string> progress;

    std::vector<int> hints;
    int propertiesUpdates = 0;
    int framesOpened = 0;

private:
    int m_perFrame;
    int m_frames = 0;
    std::vector<std::unique_ptr<FakeView>> m_views;
};

// A workspace, sinks and shell for one document.
struct DocEnv {
    RecordingNotices notices;
    RecordingProgress progress;
    CPelmiraGUIDoc workspace{notices, progress};
    bool loadingData = false;
    std::unique_ptr<FakeShell> shell;
    explicit DocEnv(int viewsPerFrame) : shell(std::make_unique<FakeShell>(viewsPerFrame)) {}
    DocumentContext Context()
    {
        return DocumentContext{&workspace, &notices, &progress, shell.get(), &loadingData};
    }
};

// 2026-03-01 10:00:00 plus the seconds.
SYSTEMTIME At(int64_t seconds);
CSystemTime CAt(int64_t seconds);

// A classic profiler (record 0x21) of the beams and cells, measurement interval 60 s, beam
// coordinates.
testsupport::ConfigSetup ProfilerConfig(int beams, int cells, uint16_t interval = 60);

// A profile at the seconds: every velocity v counts, amplitude a; pressure 10 dbar.
Bytes Profile(int64_t seconds, int beams, int cells, int16_t v, uint8_t a);

// The current profiler of the tests: 3 beams, 20 cells, records every 60 s at k = 0..11
// (velocity 100 + 10k, amplitude 50 + k) without k = 4, 5, 6; a record of 19 cells at
// k = 8 + 30 s (it fails to decode). Segment [60, 600] s holds k = 1..10.
Bytes CurrentProfilerFile();

// An XB3RP profiler (of the beams, 3 cells, 60 s): ensembles e = 0..3 at 60e s, each of three
// pings one second apart whose beam-1 amplitudes are 100 + 10e, 102 + 10e and 104 + 10e.
Bytes Xb3rpProfilerFile(int beams = 4);

// Velocity and amplitude counts of record k of CurrentProfilerFile.
inline int FixtureVelocity(int k) { return 100 + 10 * k; }
inline int FixtureAmplitude(int k) { return 50 + k; }

} // namespace doctest

namespace doctest {

// A wave profiler with 512 samples per burst and bursts every 3600 s; with the surface-track
// option when ast is set.
testsupport::ConfigSetup WaveProfilerConfig(bool ast);

// One raw burst at the seconds: header k (battery 12.0 + 0.1k V, temperature 10 + k degC,
// noise 20 on beam 1) announcing 512 samples, and 8 samples l = 0..7: pressure 10 + 0.001 l
// dbar, velocity 1 0.1 + 0.001 l m/s, amplitude 1 100, surface track 5 + 0.001 l m (second
// 6 + 0.001 l m), quality 0 for even l, 50 for odd.
std::vector<Bytes> RawBurst(int64_t seconds, int k);

// The wave profiler of the tests: bursts k = 0, 1 at 0 and 3600 s, an undecodable header at
// 7200 s, burst 3 one second late at 10801 s, none at 14400 s, burst 5 at 18000 s.
Bytes WaveProfilerFile(bool ast = false);

} // namespace doctest

namespace doctest {

// A quality-controlled record at the seconds for 3 beams x 20 cells, every velocity v counts.
Bytes ProcessedCurrent(int64_t seconds, int16_t v, bool badChecksum = false);

// The processed current file of the tests: profiles k = 1..7 every 60 s (velocity 100 + 10k,
// amplitude 50 + k), each followed by its 0x6A (velocity 500 + k) except: k = 2's 0x6A is 30 s
// off, k = 4's is damaged, k = 6 and 7 have none.
Bytes ProcessedCurrentFile();

} // namespace doctest

namespace doctest {

// The processed wave file of the tests: bursts k = 0, 1, 2 at 0, 3600 and 7200 s, one after
// the other with nothing between them, none at 10800 s, burst 4 at 14400 s, each later by the
// offset. Each is its 0x60 (Hm0 (k + 1) m) and a pressure energy spectrum of 48 bins,
// 0.1 (k + 1) + 0.0001 i m^2/Hz.
Bytes ProcessedWaveFile(int offsetSeconds = 0);

} // namespace doctest

namespace doctest {

// A wave profiler of 1024-sample bursts of a synthetic sea (one wave train at 0.125 of the
// sampling rate, linear wave theory), made for the set-up and processing parameters the document
// makes of the configuration: a workspace that loaded the configuration alone, and files of
// bursts for it.
struct SyntheticSea {
    static constexpr int kSamples = 1024;
    static constexpr double kAmplitude = 0.5; // m

    DocEnv env{CBurstTSDoc::kViewsPerFrame};
    WaveSetup setup{};
    WaveProcPar par{};
    SyntheticSea();
    static testsupport::ConfigSetup Config();
    // Bursts at the seconds, each of its first records (header and samples) and of its wave
    // amplitude (m), then a header at end that ends the last.
    struct Burst {
        int64_t seconds;
        size_t records = SIZE_MAX;
        double amplitude = kAmplitude;
    };
    Bytes File(std::initializer_list<Burst> bursts, int64_t end) const;
};

} // namespace doctest
