#include "charts/documents/ContTSDoc.h"

#include "charts/documents/tests/DocFixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace doctest;

TEST(ContTSProcDoc, QualityRecordsOfTheEnsembleTimeReplaceItsVelocities)
{
    DocEnv env(CContTSDoc::kViewsPerFrame);
    testsupport::TempFile file(ProcessedCurrentFile(), ".skb");
    CContTSProcDoc doc(env.Context());
    CSystemTime from = CAt(60), to = CAt(420);
    ASSERT_TRUE(doc.LoadFile(file.PathString(), CAt(60), CAt(420), from, to, nullptr));
    EXPECT_EQ(doc.GetTitle(), file.Path().stem().string() + ":curr(proc)");
    ASSERT_EQ(doc.GetSeriesLength(), 7);
    const float* v = nullptr;
    const float* a = nullptr;
    doc.GetGraphData().GetSeries(8, 0, nullptr, &v);
    doc.GetGraphData().GetSeries(17, 0, nullptr, &a);
    // k: 0x6A of the same time (1, 3, 5: its velocity), of another time (2: raw), damaged
    // (4: raw, and k = 5 is not lost to the search), none (6, 7: raw).
    const bool qc[] = {true, false, true, false, true, false, false};
    for (int k = 1; k <= 7; ++k) {
        EXPECT_FLOAT_EQ(a[k - 1], FixtureAmplitude(k)) << k;
        EXPECT_NEAR(v[k - 1], (qc[k - 1] ? 500 + k : FixtureVelocity(k)) * 0.001, 1e-6) << k;
    }
    // The raw file's statistics are not the processed document's to set.
    EXPECT_EQ(env.workspace.m_processedFileInfo.m_CurrentInfo.m_ValidCount, 0);
}

} // namespace

namespace {

using namespace doctest;

// What follows a ping of the processed XB3RP file.
enum class Qc { Same, OtherTime, Damaged, None };

// Ping p = 1..3 of ensemble e of the processed XB3RP file.
struct Ping {
    int e, p;
    int64_t Seconds() const { return 60 * e + p - 1; }
    int16_t RawVelocity() const { return static_cast<int16_t>(100 + 10 * e + 3 * (p - 1)); }
    int16_t QcVelocity() const { return static_cast<int16_t>(500 + 10 * e + 3 * (p - 1)); }
    uint8_t Amplitude() const { return static_cast<uint8_t>(100 + 10 * e + 2 * (p - 1)); }
};

// The 0x6A record after each ping: e = 0 and 4 all of the ping's time; e = 1 all 30 s off;
// e = 2 the first damaged; e = 3 none after the third (its search reaches e = 4's first);
// e = 5, the last, none at all.
Qc QcOf(const Ping& ping)
{
    switch (ping.e) {
    case 1: return Qc::OtherTime;
    case 2: return ping.p == 1 ? Qc::Damaged : Qc::Same;
    case 3: return ping.p == 3 ? Qc::None : Qc::Same;
    case 5: return Qc::None;
    default: return Qc::Same;
    }
}

// A processed file of an XB3RP profiler (4 beams, 3 cells, 60 s, beam coordinates): ensembles
// e = 0..5 at 60e s, each of three pings one second apart, every ping copied and followed by
// its 0x6A record as QcOf says. Every value of a ping is the same in each beam and cell.
Bytes ProcessedXb3rpFile()
{
    testsupport::ConfigSetup s = testsupport::SetupForKind(testsupport::Kind::Xb3rpProfiler, 60, 3600);
    s.headBeams = 4;
    s.userWords[usercfg::BEAMS] = 4;
    s.userWords[usercfg::CELLS] = 3;
    s.userWords[usercfg::COORDINATE_SYSTEM] = 2;
    testsupport::DataFileBuilder file(s);
    file.AddStringRecord("ID,SN=4321");
    for (int e = 0; e < 6; ++e) {
        for (int p = 1; p <= 3; ++p) {
            const Ping ping{e, p};
            testsupport::Xb3rpProfileFields f;
            f.clock = At(ping.Seconds());
            f.beams = 4;
            f.cells = 3;
            f.counter = p;
            f.velocity.assign(12, ping.RawVelocity());
            f.amplitude.assign(12, ping.Amplitude());
            f.correlation.assign(12, 90);
            file.Add(testsupport::BuildXb3rpProfile(f));

            const Qc qc = QcOf(ping);
            if (qc == Qc::None)
                continue;
            testsupport::ProcessedCurrentFields q;
            q.clock = At(ping.Seconds() + (qc == Qc::OtherTime ? 30 : 0));
            q.beams = 4;
            q.cells = 3;
            q.velocity.assign(12, ping.QcVelocity());
            q.snr.assign(12, 2000);
            q.cellFlags.assign(3, 0);
            q.cellResult4.assign(3, 0);
            Bytes r = testsupport::BuildProcessedCurrent(q);
            if (qc == Qc::Damaged)
                r[r.size() - 1] ^= 0x5A;
            file.Add(r);
        }
    }
    return file.Data();
}

TEST(ContTSProcDoc, Xb3rpPingsAverageTheirOwnQualityRecords)
{
    DocEnv env(CContTSDoc::kViewsPerFrame);
    testsupport::TempFile file(ProcessedXb3rpFile(), ".skb");
    CContTSProcDoc doc(env.Context());
    CSystemTime from = CAt(0), to = CAt(302);
    ASSERT_TRUE(doc.LoadFile(file.PathString(), CAt(0), CAt(302), from, to, nullptr));
    ASSERT_TRUE(doc.IsXb3rpInstrument());
    ASSERT_EQ(doc.GetSeriesLength(), 6);

    // Beam-1 velocity counts (0.001 m/s) and signal-to-noise ratio (dB) of each ensemble,
    // worked from the pings' values: QC velocities 500 + 10e + {0, 3, 6} with 20 dB, raw ones
    // 100 + 10e + {0, 3, 6} with half the amplitude, (102 + 10e) / 2 dB on average.
    struct Case {
        int e;
        double counts;
        double snr;
        const char* what;
    };
    const Case cases[] = {
        {0, 503.0, 20.0, "three matching 0x6A: their mean"},
        {1, 113.0, 56.0, "0x6A of other times: the raw pings' mean"},
        {2, 524.5, 20.0, "first 0x6A damaged: pings 2 and 3 (523, 526), none lost to the search"},
        {3, 531.5, 20.0, "no 0x6A after ping 3: pings 1 and 2 (530, 533)"},
        {4, 543.0, 20.0, "first ping closed e = 3 and was decoded again with its own 0x6A"},
        {5, 153.0, 76.0, "no 0x6A left in the file: raw, closed at the end of the data"},
    };
    for (int cell : {0, 2}) {
        const double* t = nullptr;
        const float* v = nullptr;
        const float* a = nullptr;
        const float* snr = nullptr;
        ASSERT_EQ(doc.GetGraphData().GetSeries(8, cell, &t, &v), 6);
        doc.GetGraphData().GetSeries(17, cell, nullptr, &a);
        doc.GetGraphData().GetSeries(12, cell, nullptr, &snr);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_NEAR(v[c.e], c.counts * 0.001, 1e-6) << c.e << " cell " << cell;
            // Amplitudes are the pings' own, 100 + 10e + {0, 2, 4}, whatever the 0x6A.
            EXPECT_NEAR(a[c.e], 102.0 + 10 * c.e, 1e-4) << c.e;
            EXPECT_NEAR(snr[c.e], c.snr, 1e-4) << c.e;
            EXPECT_NEAR(t[c.e], CAt(60 * c.e).GetDateMs(), 1e-9) << c.e;
        }
    }
}

TEST(ContTSProcDoc, Xb3rpWindowEndingBeforeTheData)
{
    DocEnv env(CContTSDoc::kViewsPerFrame);
    testsupport::TempFile file(ProcessedXb3rpFile(), ".skb");
    CContTSProcDoc doc(env.Context());
    // e = 3 (180..182 s) is the window's last; e = 4's first ping at 240 s closes it, and its
    // 0x6A and the later pings stay out of it.
    CSystemTime from = CAt(0), to = CAt(190);
    ASSERT_TRUE(doc.LoadFile(file.PathString(), CAt(0), CAt(302), from, to, nullptr));
    ASSERT_EQ(doc.GetSeriesLength(), 4);
    const float* v = nullptr;
    const float* a = nullptr;
    doc.GetGraphData().GetSeries(8, 1, nullptr, &v);
    doc.GetGraphData().GetSeries(17, 1, nullptr, &a);
    const double counts[] = {503.0, 113.0, 524.5, 531.5};
    for (int e = 0; e < 4; ++e) {
        EXPECT_NEAR(v[e], counts[e] * 0.001, 1e-6) << e;
        EXPECT_NEAR(a[e], 102.0 + 10 * e, 1e-4) << e;
    }
}

} // namespace
