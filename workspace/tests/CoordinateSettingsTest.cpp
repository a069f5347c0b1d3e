// The compass offset and the tilt compensation of the current settings in a processed export: the
// directions of earth velocities turn by the offset, and without tilt compensation they are those
// of the heading alone, as the program's own coordinate conversion makes them.
#include "workspace/PelmiraGUIDoc.h"

#include "platform/ByteAccess.h"
#include "processing/CoordTrans.h"
#include "records/QlConfRecords.h"
#include "records/RecordFrame.h"
#include "testsupport/CurrentRecordBuilder.h"
#include "testsupport/DataFileBuilder.h"
#include "workspace/tests/RunFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace testsupport;
namespace fs = std::filesystem;

constexpr int kBeams = 3, kCells = 4;
constexpr double kHeading = 40.0, kPitch = 20.0, kRoll = -15.0;
constexpr int16_t kEast = 300, kNorth = 400, kUp = 150; // counts of 0.001 m/s, every cell

SYSTEMTIME At(int seconds) { return AddSeconds(MakeTime(2024, 5, 6, 10, 0, 0), seconds); }

// Three profiles 600 s apart of a profiler that records earth (or XYZ) velocities, tilted.
Bytes TiltedProfiler(int coordinates)
{
    ConfigSetup setup = SetupForKind(Kind::Profiler, 600, 3600);
    setup.headBeams = kBeams;
    setup.userWords[usercfg::BEAMS] = kBeams;
    setup.userWords[usercfg::CELLS] = kCells;
    setup.userWords[usercfg::COORDINATE_SYSTEM] = static_cast<uint16_t>(coordinates);
    DataFileBuilder file(setup);
    for (int k = 0; k < 3; ++k) {
        ProfileFields f;
        f.id = REC_PROFILE;
        f.clock = At(600 * k);
        f.beams = kBeams;
        f.cells = kCells;
        f.pressure = 20000;
        for (int16_t v : {kEast, kNorth, kUp})
            f.velocity.insert(f.velocity.end(), kCells, v);
        f.amplitude.assign(kBeams * kCells, 120);
        Bytes r = BuildProfile(f);
        bytes::PutI16(r.data(), 18, static_cast<int16_t>(kHeading * 10));
        bytes::PutI16(r.data(), 20, static_cast<int16_t>(kPitch * 10));
        bytes::PutI16(r.data(), 22, static_cast<int16_t>(kRoll * 10));
        RefreshChecksum(r);
        file.Add(r);
    }
    return file.Data();
}

std::vector<std::string> Split(const std::string& line, char separator)
{
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, separator))
        fields.push_back(field);
    return fields;
}

std::vector<std::string> Lines(const fs::path& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Speed (m/s) and direction (degrees) of every cell of every ensemble, from the CSV and the NMEA
// files of one processed export.
struct Exported {
    std::vector<double> csvSpeed, csvDirection, nmeaSpeed, nmeaDirection;
};

Exported ProcessAndExport(const Bytes& raw, double offset, bool removeTilt)
{
    TempFolder folder;
    const SYSTEMTIME start = At(0), stop = At(1200);
    auto doc = DocumentFor(raw, folder, start, stop);
    CProfProcParam& p = doc->m_profProcParam;
    p.m_SidelobeRejection = p.m_LowSnrRejection = p.m_EchoSpikeRejection = p.m_VelocityVariationRejection = false;
    p.m_CompassOffset = offset;
    p.m_RemoveTilt = removeTilt;
    EXPECT_TRUE(doc->ProcessDataFile());
    const Bytes skb = ReadFileBytes(folder / "deploy.skb");
    EXPECT_TRUE(doc->m_processedFileInfo.ReadHeader(skb.data(), skb.size()));
    doc->m_processedFileInfo.m_Path = (folder / "deploy.skb").string();
    doc->m_processedFileInfo.m_CurrentInfo.m_WindowStart = CSystemTime(start);
    doc->m_processedFileInfo.m_CurrentInfo.m_WindowStop = CSystemTime(stop);
    doc->PrepareProcessing();
    fs::create_directory(folder / "out");
    EXPECT_TRUE(doc->ExportCurrentData(COleDateTime(start), COleDateTime(stop), (folder / "out").string(), 0, 0,
                                       EXPORT_PROFILE_CSV | EXPORT_NMEA));
    Exported e;
    const std::vector<std::string> csv = Lines(folder / "out" / "deploy_p.csv");
    for (size_t i = 1; i < csv.size(); ++i) {
        const std::vector<std::string> f = Split(csv[i], ';');
        for (int c = 0; c < kCells && f.size() >= 11u + 2 * c; ++c) {
            e.csvSpeed.push_back(std::stod(f[9 + 2 * c]));
            e.csvDirection.push_back(std::stod(f[10 + 2 * c]));
        }
    }
    for (const std::string& line : Lines(folder / "out" / "deploy_p.nmea")) {
        const std::vector<std::string> f = Split(line, ',');
        if (f.size() > 7 && f[0] == "$PQVMC") {
            e.nmeaSpeed.push_back(std::stod(f[6]));
            e.nmeaDirection.push_back(std::stod(f[7]));
        }
    }
    EXPECT_EQ(3u * kCells, e.csvDirection.size());
    EXPECT_EQ(e.csvDirection.size(), e.nmeaDirection.size());
    return e;
}

double AngleDiff(double a, double b) { return std::remainder(a - b, 360.0); }

// Direction and speed of the recorded earth velocity turned back to the instrument with the
// recorded attitude and to the earth with the given one, by the program's own conversions.
void Reattituded(double heading, double pitch, double roll, double& speed, double& direction)
{
    const double unit[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    CCoordTrans toXyz, toEnu;
    toXyz.SetMatrix(COORD_ENU, COORD_XYZ, unit, false, 3);
    toEnu.SetMatrix(COORD_XYZ, COORD_ENU, unit, false, 3);
    toXyz.SetAttitude(kHeading, kPitch, kRoll);
    toEnu.SetAttitude(heading, pitch, roll);
    const double enu[3] = {kEast * 0.001, kNorth * 0.001, kUp * 0.001};
    double xyz[3], out[3];
    toXyz.Transform(enu, xyz);
    toEnu.Transform(xyz, out);
    speed = std::hypot(out[0], out[1]);
    direction = std::atan2(out[0], out[1]) * 180.0 / 3.14159265358979323846;
}

TEST(ProcessedCoordinateSettings, CompassOffsetTurnsTheExportedDirections)
{
    const Bytes raw = TiltedProfiler(COORD_ENU);
    const Exported none = ProcessAndExport(raw, 0.0, true);
    const Exported turned = ProcessAndExport(raw, 30.0, true);
    ASSERT_EQ(none.csvDirection.size(), turned.csvDirection.size());
    for (size_t i = 0; i < none.csvDirection.size(); ++i) {
        EXPECT_NEAR(36.87, none.csvDirection[i], 0.01) << "recorded: atan2(300, 400)";
        EXPECT_NEAR(30.0, AngleDiff(turned.csvDirection[i], none.csvDirection[i]), 0.1) << i;
        EXPECT_NEAR(30.0, AngleDiff(turned.nmeaDirection[i], none.nmeaDirection[i]), 0.1) << i;
        EXPECT_NEAR(none.csvSpeed[i], turned.csvSpeed[i], 0.0015) << i;
        EXPECT_NEAR(turned.csvDirection[i], turned.nmeaDirection[i], 0.1) << "CSV and NMEA agree";
    }
}

TEST(ProcessedCoordinateSettings, WithoutTiltCompensationTheHeadingAloneTurnsTheVelocities)
{
    const Bytes raw = TiltedProfiler(COORD_ENU);
    const Exported kept = ProcessAndExport(raw, 0.0, true);
    for (double offset : {0.0, 30.0}) {
        SCOPED_TRACE(offset);
        const Exported untilted = ProcessAndExport(raw, offset, false);
        double speed = 0, direction = 0;
        Reattituded(kHeading + offset, 0.0, 0.0, speed, direction);
        for (size_t i = 0; i < untilted.csvDirection.size(); ++i) {
            EXPECT_NEAR(0.0, AngleDiff(untilted.csvDirection[i], direction), 0.1) << i;
            EXPECT_NEAR(speed, untilted.csvSpeed[i], 0.0015) << i;
            // The tilt of 20 and -15 degrees moves the direction about 0.65 degrees, ten times
            // what whole counts can.
            EXPECT_GT(std::fabs(AngleDiff(untilted.csvDirection[i], kept.csvDirection[i] + offset)), 0.4) << i;
        }
    }
}

TEST(ProcessedCoordinateSettings, VelocitiesWithoutDirectionStayAsRecorded)
{
    // XYZ velocities carry the instrument's own directions, which no compass turns.
    const Bytes raw = TiltedProfiler(COORD_XYZ);
    const Exported none = ProcessAndExport(raw, 0.0, true);
    const Exported set = ProcessAndExport(raw, 30.0, false);
    EXPECT_EQ(none.csvDirection, set.csvDirection);
    EXPECT_EQ(none.nmeaDirection, set.nmeaDirection);
}

} // namespace
