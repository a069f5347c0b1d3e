// The charts of a processed file against its export: the compass offset and the tilt setting of
// the processing reach the charted directions once, as they reach the exported ones. A raw
// file's charts take the offset once too, and its recorded tilt whatever the tilt setting.
#include "charts/documents/ContTSDoc.h"

#include "charts/documents/GraphIds.h"
#include "charts/documents/tests/DocFixtures.h"
#include "platform/ByteAccess.h"
#include "processing/CoordTrans.h"
#include "records/QlConfRecords.h"
#include "records/RecordFrame.h"
#include "testsupport/CurrentRecordBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace doctest;
namespace fs = std::filesystem;

constexpr int kCells = 4, kEnsembles = 3;
constexpr double kHeading = 40.0, kPitch = 20.0, kRoll = -15.0;
// As east and north, 0.3 and 0.4 m/s point to atan2(0.3, 0.4), about 36.87 degrees. No component
// is zero, so a lost rotation or a swapped axis shows in the direction.
constexpr int16_t kVelocity[3] = {300, 400, 150}; // counts of 0.001 m/s, every cell

// Three profiles 600 s apart of a tilted profiler recording in the given coordinates.
Bytes TiltedProfiler(int coordinates)
{
    testsupport::ConfigSetup setup = ProfilerConfig(3, kCells, 600);
    setup.userWords[usercfg::COORDINATE_SYSTEM] = static_cast<uint16_t>(coordinates);
    testsupport::DataFileBuilder file(setup);
    for (int k = 0; k < kEnsembles; ++k) {
        testsupport::ProfileFields f;
        f.id = REC_PROFILE;
        f.clock = At(600 * k);
        f.beams = 3;
        f.cells = kCells;
        f.pressure = 20000;
        // Velocities are laid out component by component, not cell by cell: four times 300, then
        // four times 400, then four times 150.
        for (int16_t v : kVelocity)
            f.velocity.insert(f.velocity.end(), kCells, v);
        f.amplitude.assign(3 * kCells, 120);
        Bytes r = testsupport::BuildProfile(f);
        // The attitude is patched into the finished record as signed tenths of a degree: 400, 200
        // and -150. Heading, pitch and roll lie at bytes 18, 20 and 22.
        bytes::PutI16(r.data(), 18, static_cast<int16_t>(kHeading * 10));
        bytes::PutI16(r.data(), 20, static_cast<int16_t>(kPitch * 10));
        bytes::PutI16(r.data(), 22, static_cast<int16_t>(kRoll * 10));
        // The patches change bytes after the record was built, so its checksum has to be renewed
        // before the record goes into the file.
        testsupport::RefreshChecksum(r);
        file.Add(r);
    }
    return file.Data();
}

// A raw file processed by the workspace with the settings, exported, and its processed
// document's series.
struct ProcessedRun {
    // Construction does the whole run: write the raw file, process it, read the header of the
    // result, export, parse the export, then load the processed document. Each instance has its
    // own directory, so several runs can live side by side, as the baseline and the run under test
    // do. env is declared before doc because the document is built on its context and must go
    // first.
    fs::path dir = testsupport::UniqueTempPath("-attitude");
    DocEnv env{CContTSDoc::kViewsPerFrame};
    std::unique_ptr<CContTSProcDoc> doc;
    std::vector<double> exportedDirection; // [ensemble][cell]

    ProcessedRun(const Bytes& raw, double offset, bool removeTilt)
    {
        fs::create_directories(dir / "out");
        const fs::path rawPath = dir / "deploy.skq", skbPath = dir / "deploy.skb";
        // The stream is a temporary that closes at the end of this statement, so all the bytes are
        // in the file before the workspace opens it.
        std::ofstream(rawPath, std::ios::binary)
            .write(reinterpret_cast<const char*>(raw.data()), static_cast<std::streamsize>(raw.size()));
        CPelmiraGUIDoc& w = env.workspace;
        w.m_strDataFilePath = w.m_strRawFilePath = rawPath.string();
        w.m_strProcessedFilePath = skbPath.string();
        w.m_bRawFile = true;
        // The checks in this constructor are EXPECT, since the ASSERT macros return from the
        // function and cannot be used in a constructor. After a failure the later steps still run,
        // so the first message is the one to look at.
        EXPECT_TRUE(w.m_rawFileInfo.ReadHeader(raw.data(), raw.size()));
        w.m_rawFileInfo.m_Path = rawPath.string();
        // The window runs from the first profile at 0 s to the last at 1200 s, so both ends must
        // count as inside for all three profiles to be kept.
        w.m_rawFileInfo.m_CurrentInfo.m_WindowStart = CAt(0);
        w.m_rawFileInfo.m_CurrentInfo.m_WindowStop = CAt(1200);
        w.m_rawFileInfo.m_WaveInfo.m_WindowStart.Clear();
        w.m_rawFileInfo.m_WaveInfo.m_WindowStop.Clear();
        CProfProcParam& p = w.m_profProcParam;
        // With the rejections off, the settings under test, offset and tilt, are what
        // distinguishes one run from another, and every cell can be compared.
        p.m_SidelobeRejection = p.m_LowSnrRejection = p.m_EchoSpikeRejection = p.m_VelocityVariationRejection = false;
        p.m_CompassOffset = offset;
        p.m_RemoveTilt = removeTilt;
        // The settings sheet gives the wave settings the same offset.
        w.m_waveProcParam.m_DirectionOffset = offset;
        EXPECT_TRUE(w.ProcessDataFile());

        // The header is taken from the processed file as it was written to disk, so the export
        // below works from the stored result. The extra parentheses around the first iterator keep
        // the next statement from being parsed as a function declaration.
        std::ifstream in(skbPath, std::ios::binary);
        const Bytes skb((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(w.m_processedFileInfo.ReadHeader(skb.data(), skb.size()));
        w.m_processedFileInfo.m_Path = skbPath.string();
        w.m_processedFileInfo.m_CurrentInfo.m_WindowStart = CAt(0);
        w.m_processedFileInfo.m_CurrentInfo.m_WindowStop = CAt(1200);
        w.PrepareProcessing();
        EXPECT_TRUE(w.ExportCurrentData(COleDateTime(At(0)), COleDateTime(At(1200)), (dir / "out").string(), 0, 0,
                                        EXPORT_PROFILE_CSV));
        ReadExport(dir / "out" / "deploy_p.csv");

        Load();
    }
    // The processed document, loaded anew.
    void Load()
    {
        // The new document is built before the assignment destroys the old one, so for a moment
        // both exist on the same env. The workspace settings are left as they are, which lets a
        // test change them and load again without processing anew.
        doc = std::make_unique<CContTSProcDoc>(env.Context());
        CSystemTime from = CAt(0), to = CAt(1200);
        EXPECT_TRUE(doc->LoadFile((dir / "deploy.skb").string(), CAt(0), CAt(1200), from, to, nullptr));
        EXPECT_EQ(kEnsembles, doc->GetSeriesLength());
    }
    ~ProcessedRun()
    {
        // The document goes before its files are removed. The error_code form of remove_all
        // reports a failure without throwing, as a destructor must not let an exception out.
        doc.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // The destructor deletes the directory, so a copy would take the files away from the other
    // instance.
    ProcessedRun(const ProcessedRun&) = delete;
    ProcessedRun& operator=(const ProcessedRun&) = delete;

    void ReadExport(const fs::path& csv)
    {
        std::ifstream in(csv);
        std::string line;
        std::getline(in, line); // the column names
        // Rows are appended in file order, one per ensemble, so the value of ensemble k and cell c
        // ends up at index k * kCells + c.
        while (std::getline(in, line)) {
            std::vector<std::string> f;
            std::stringstream fields(line);
            for (std::string s; std::getline(fields, s, ';');)
                f.push_back(s);
            // The direction of cell c is in field 10 + 2c, counted from 0: fields 10, 12, 14 and
            // 16 for the four cells. A short row stops the loop early and is then caught by the
            // count of 12 values below.
            for (int c = 0; c < kCells && f.size() > static_cast<size_t>(10 + 2 * c); ++c)
                exportedDirection.push_back(std::stod(f[10 + 2 * c]));
        }
        EXPECT_EQ(static_cast<size_t>(kEnsembles * kCells), exportedDirection.size());
    }

    // The charted value of the quantity at ensemble k and the cell.
    double Charted(int id, int k, int cell) const
    {
        // The series belongs to the document, so the value is copied out at once and stays usable
        // after Load replaces doc. The caller keeps k below the series length.
        const float* v = nullptr;
        doc->GetGraphData().GetSeries(id, cell, nullptr, &v);
        return v[k];
    }
};

// The difference is folded into -180 to 180, so directions on both sides of north compare as
// close: 359 and 1 give -2, not 358.
double AngleDiff(double a, double b) { return std::remainder(a - b, 360.0); }

TEST(ProcessedAttitude, EarthVelocitiesAreChartedAsTheyAreExported)
{
    const Bytes raw = TiltedProfiler(COORD_ENU);
    // The baseline has no offset and the tilt removed; the runs below are measured against it.
    const ProcessedRun plain(raw, 0.0, true);
    const struct {
        double offset;
        bool removeTilt;
    } cases[] = {{0.0, true}, {30.0, true}, {30.0, false}, {-45.0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " remove tilt " << c.removeTilt);
        const ProcessedRun run(raw, c.offset, c.removeTilt);
        for (int k = 0; k < kEnsembles; ++k) {
            for (int cell = 0; cell < kCells; ++cell) {
                const double exported = run.exportedDirection[static_cast<size_t>(k * kCells + cell)];
                EXPECT_NEAR(0.0, AngleDiff(run.Charted(GQ_DIRECTION, k, cell), exported), 0.01) << k << " " << cell;
                // Just the runs with the tilt removed match the baseline in all but the offset, so
                // only they must be turned by exactly c.offset. The others differ by the tilt as
                // well.
                if (c.removeTilt) {
                    EXPECT_NEAR(0.0,
                                AngleDiff(run.Charted(GQ_DIRECTION, k, cell),
                                          plain.Charted(GQ_DIRECTION, k, cell) + c.offset),
                                0.1);
                }
                // The instrument's own values are the recorded ones whatever the settings.
                for (int id : {GQ_X, GQ_Y, GQ_Z})
                    EXPECT_NEAR(plain.Charted(id, k, cell), run.Charted(id, k, cell), 0.002) << id;
            }
        }
    }
}

TEST(ProcessedAttitude, XyzVelocitiesTakeTheSettingsInTheCharts)
{
    const Bytes raw = TiltedProfiler(COORD_XYZ);
    // With a unit matrix and XYZ input, the transform is down to the attitude alone.
    const double unit[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const double xyz[3] = {kVelocity[0] * 0.001, kVelocity[1] * 0.001, kVelocity[2] * 0.001};
    const struct {
        double offset;
        bool removeTilt;
    } cases[] = {{0.0, true}, {30.0, true}, {30.0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " remove tilt " << c.removeTilt);
        CCoordTrans toEnu;
        toEnu.SetMatrix(COORD_XYZ, COORD_ENU, unit, false, 3);
        // Without tilt removal the expected turn uses the heading only, with pitch and roll at
        // zero. One expected direction serves every ensemble and cell, because all of them hold
        // the same velocity and attitude.
        toEnu.SetAttitude(kHeading + c.offset, c.removeTilt ? kPitch : 0.0, c.removeTilt ? kRoll : 0.0);
        double enu[3];
        toEnu.Transform(xyz, enu);
        const double expected = std::atan2(enu[0], enu[1]) * 180.0 / 3.14159265358979323846;
        const ProcessedRun run(raw, c.offset, c.removeTilt);
        for (int k = 0; k < kEnsembles; ++k)
            for (int cell = 0; cell < kCells; ++cell)
                EXPECT_NEAR(0.0, AngleDiff(run.Charted(GQ_DIRECTION, k, cell), expected), 0.01) << k << " " << cell;
    }
}

TEST(ProcessedAttitude, RawFilesTakeTheOffsetOnceAndTheirTiltAlways)
{
    // A raw file's charts turn the recorded velocities to the earth with the heading plus the
    // offset and the recorded tilt; the tilt setting belongs to the processing. Earth velocities
    // keep their recorded directions, the instrument's values follow from them.
    const double unit[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const double recorded[3] = {kVelocity[0] * 0.001, kVelocity[1] * 0.001, kVelocity[2] * 0.001};
    const struct {
        int coordinates;
        double offset;
        bool removeTilt;
        // The expected values take no account of this flag, so loading with and without columns
        // must give the same charts.
        bool columns;
    } cases[] = {{COORD_ENU, 0.0, true, true},  {COORD_ENU, 30.0, false, true}, {COORD_ENU, 30.0, false, false},
                 {COORD_XYZ, 0.0, true, false}, {COORD_XYZ, 30.0, false, true}, {COORD_XYZ, -45.0, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "system " << c.coordinates << " offset " << c.offset << " remove tilt "
                                        << c.removeTilt << " by columns " << c.columns);
        const bool earth = c.coordinates == COORD_ENU;
        // The turn goes from the recorded system to the other one, so both the earth and the
        // instrument values are known whichever was recorded.
        CCoordTrans turn;
        turn.SetMatrix(earth ? COORD_ENU : COORD_XYZ, earth ? COORD_XYZ : COORD_ENU, unit, false, 3);
        turn.SetAttitude(kHeading + c.offset, kPitch, kRoll);
        double other[3];
        turn.Transform(recorded, other);
        const double* enu = earth ? recorded : other;
        const double* xyz = earth ? other : recorded;
        const double direction = std::atan2(enu[0], enu[1]) * 180.0 / 3.14159265358979323846;

        DocEnv env(CContTSDoc::kViewsPerFrame);
        // The settings are in the workspace before the document is created and loaded, so the load
        // can already see them.
        env.workspace.m_profProcParam.m_CompassOffset = c.offset;
        env.workspace.m_profProcParam.m_RemoveTilt = c.removeTilt;
        testsupport::TempFile file(TiltedProfiler(c.coordinates), ".zmp");
        CContTSDoc doc(env.Context());
        doc.SetColumnsAllowed(c.columns);
        CSystemTime from = CAt(0), to = CAt(1200);
        ASSERT_TRUE(doc.LoadFile(file.PathString(), CAt(0), CAt(1200), from, to, nullptr));
        ASSERT_EQ(kEnsembles, doc.GetSeriesLength());
        const auto charted = [&doc](int id, int k, int cell) {
            const float* v = nullptr;
            doc.GetGraphData().GetSeries(id, cell, nullptr, &v);
            return static_cast<double>(v[k]);
        };
        for (int k = 0; k < kEnsembles; ++k) {
            for (int cell = 0; cell < kCells; ++cell) {
                EXPECT_NEAR(0.0, AngleDiff(charted(GQ_DIRECTION, k, cell), direction), 0.01) << k << " " << cell;
                // Counting up from GQ_X relies on GQ_X, GQ_Y and GQ_Z being consecutive ids in the
                // order of the components.
                for (int i = 0; i < 3; ++i)
                    EXPECT_NEAR(xyz[i], charted(GQ_X + i, k, cell), 1e-5) << i;
            }
        }
    }
}

TEST(ProcessedAttitude, ProcessedFilesAreChartedWithTheSettingsTheyWereProcessedWith)
{
    // The workspace's settings change after the processing, or are reset when the file is opened
    // again: the charts of the processed file stay the same.
    const struct {
        int coordinates;
        double offset;
        bool removeTilt;
    } cases[] = {{COORD_ENU, 30.0, false}, {COORD_XYZ, 30.0, false}, {COORD_XYZ, -12.25, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "system " << c.coordinates << " offset " << c.offset << " remove tilt "
                                        << c.removeTilt);
        ProcessedRun run(TiltedProfiler(c.coordinates), c.offset, c.removeTilt);
        const int ids[] = {GQ_DIRECTION, GQ_X, GQ_Y, GQ_Z};
        // Holds 4 quantities times 3 ensembles times 4 cells, 48 values. The comparison below
        // walks the same three loops in the same order, so a change to one nesting must be made in
        // the other.
        std::vector<double> before;
        for (int id : ids)
            for (int k = 0; k < kEnsembles; ++k)
                for (int cell = 0; cell < kCells; ++cell)
                    before.push_back(run.Charted(id, k, cell));
        for (bool reset : {false, true}) {
            SCOPED_TRACE(reset ? "settings reset" : "settings changed");
            CPelmiraGUIDoc& w = run.env.workspace;
            // Both passes start from the defaults, so nothing set in the first pass carries over
            // into the second.
            w.m_profProcParam.SetDefaults();
            w.m_waveProcParam.SetDefaults();
            if (!reset) {
                // 90 degrees and the opposite tilt setting differ from every case above, so a
                // chart that took the workspace's values would move visibly.
                w.m_profProcParam.m_CompassOffset = w.m_waveProcParam.m_DirectionOffset = 90.0;
                w.m_profProcParam.m_RemoveTilt = !c.removeTilt;
            }
            run.Load();
            size_t i = 0;
            for (int id : ids)
                for (int k = 0; k < kEnsembles; ++k)
                    for (int cell = 0; cell < kCells; ++cell) {
                        // The file keeps the offset in tenths of a degree.
                        const double now = run.Charted(id, k, cell), was = before[i++];
                        // An offset of -12.25 can only be kept as -12.2 or -12.3, which is 0.05
                        // off, so the direction is allowed 0.06.
                        if (id == GQ_DIRECTION)
                            EXPECT_NEAR(0.0, AngleDiff(now, was), 0.06) << k << " " << cell;
                        else
                            EXPECT_NEAR(was, now, 5e-4) << id << " " << k << " " << cell;
                    }
        }
    }
}

} // namespace
