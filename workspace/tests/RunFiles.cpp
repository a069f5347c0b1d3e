/*
 * Builds synthetic recordings in memory and a document ready to process them. The records come out
 * as separate byte blocks; DocumentFor takes a finished file image, writes it to disk and reads
 * its header. WaveBurst takes its configuration from a document prepared earlier, which must
 * already carry the wave method, sampling rate and instrument type. The two functions that step
 * through a file share RecordOffsets, so they agree on which valid record is the k-th.
 */
#include "workspace/tests/RunFiles.h"

#include "records/QlConfRecords.h"
#include "records/RecordFrame.h"
#include "testsupport/WaveRecordBuilder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace testsupport {

namespace wt = swellkit::test;

ConfigSetup ProfilerSetup(Kind kind, int beams, int cells)
{
    ConfigSetup s = SetupForKind(kind, 60, 3600);
    // The beam count goes into both the head and the user record, so that the two give the same
    // number.
    s.headBeams = static_cast<uint16_t>(beams);
    s.userWords[usercfg::BEAMS] = static_cast<uint16_t>(beams);
    s.userWords[usercfg::CELLS] = static_cast<uint16_t>(cells);
    return s;
}

Bytes Profile(uint8_t id, const SYSTEMTIME& t, int beams, int cells, int16_t v, uint8_t a)
{
    ProfileFields f;
    f.id = id;
    f.clock = t;
    f.beams = beams;
    f.cells = cells;
    f.pressure = 10000; // 10 dbar
    f.velocity.assign(static_cast<size_t>(beams * cells), v);
    f.amplitude.assign(static_cast<size_t>(beams * cells), a);
    return BuildProfile(f);
}

std::vector<Bytes> WaveBurst(const CPelmiraGUIDoc& prepared, const SYSTEMTIME& t, int announced, int given,
                             const BurstSea& sea)
{
    const WaveSetup& setup = prepared.m_waveDataEx.m_Setup;
    wt::BurstSpec spec;
    spec.method = prepared.m_waveDataEx.m_ProcPar.method;
    spec.spectrumType = prepared.m_waveDataEx.m_ProcPar.spectrumType;
    spec.coordSys = setup.m_WaveCoordinateSystem;
    spec.kind = setup.m_InstrumentType;
    spec.rateCode = setup.m_SamplingRateCode;
    spec.headFreq = static_cast<float>(setup.m_HeadFrequency);
    spec.samples = announced;
    spec.beamMask = prepared.m_waveDataEx.m_ProcPar.beamMask;
    spec.meanPress = sea.meanPress;
    spec.cellDistCount = sea.cellDistanceCount;
    // Code 0 stands for 0.75 samples a second; other codes are used as the rate itself.
    const double fs = spec.rateCode == 0 ? 0.75 : spec.rateCode;
    spec.waves = sea.waves;
    // The default frequency is moved so that a whole number of waves fits the burst, which keeps
    // their energy in one line of a spectrum over its full length. With 1000 samples at 0.75 a
    // second, 0.125 Hz would give 166.67 waves; 167 are used, at 0.12525 Hz.
    if (spec.waves.empty())
        spec.waves = {{std::round(0.125 * announced / fs) * fs / announced, 0.75, 200.0, 0.3}};
    spec.noise = 0.002;
    const wt::SyntheticBurst burst = wt::MakeBurst(spec);

    std::vector<Bytes> records;
    WaveHeaderFields h;
    h.time = t;
    h.samples = static_cast<uint16_t>(announced);
    h.cellDistance = static_cast<uint16_t>(burst.header.cellDistanceCount);
    h.cellSize = static_cast<uint16_t>(burst.header.cellSizeCount);
    records.push_back(BuildWaveHeaderRecord(h));
    const bool astSlot = spec.method == WAVE_METHOD_SUV || spec.method == WAVE_METHOD_MLM_AST;
    auto mm = [](double v) { return static_cast<uint16_t>(std::lround(v * 1000.0)); };
    for (int i = 0; i < given && i < static_cast<int>(burst.samples.size()); ++i) {
        const WaveSample& s = burst.samples[static_cast<size_t>(i)];
        WaveSampleFields f;
        f.pressure = mm(s.pressure);
        f.ast1 = mm(s.astDistance1);
        f.velocity[0] = static_cast<int16_t>(std::lround(s.velocity1 * 1000.0));
        f.velocity[1] = static_cast<int16_t>(std::lround(s.velocity2 * 1000.0));
        f.velocity[2] = static_cast<int16_t>(std::lround(s.velocity3 * 1000.0));
        // The slot is 16 bits wide for a distance and a velocity alike. A negative velocity keeps
        // its two's complement bits: -0.25 m/s becomes -250, stored as 65286.
        f.velocity4OrAst2 = astSlot ? mm(s.velocity4OrAst2)
                                    : static_cast<uint16_t>(std::lround(s.velocity4OrAst2 * 1000.0));
        for (int a = 0; a < 3; ++a)
            f.amplitude[a] = static_cast<uint8_t>(s.amplitude[a]);
        records.push_back(BuildWaveSampleRecord(f));
    }
    return records;
}

std::unique_ptr<CPelmiraGUIDoc> DocumentFor(const Bytes& raw, const TempFolder& folder, const SYSTEMTIME& start,
                                            const SYSTEMTIME& stop, INoticeSink& notices, IProgressSink& progress)
{
    auto doc = std::make_unique<CPelmiraGUIDoc>(notices, progress);
    const std::filesystem::path rawPath = folder / "deploy.skq";
    WriteFileBytes(rawPath, raw);
    doc->m_strDataFilePath = doc->m_strRawFilePath = rawPath.string();
    doc->m_strProcessedFilePath = (folder / "deploy.skb").string();
    doc->m_bRawFile = true;
    EXPECT_TRUE(doc->m_rawFileInfo.ReadHeader(raw.data(), raw.size()));
    doc->m_rawFileInfo.m_Path = rawPath.string();
    // Set after the header is read, so these times replace whatever ReadHeader left there.
    // Clearing the wave window leaves start and stop to the current stream alone.
    doc->m_rawFileInfo.m_CurrentInfo.m_WindowStart = CSystemTime(start);
    doc->m_rawFileInfo.m_CurrentInfo.m_WindowStop = CSystemTime(stop);
    doc->m_rawFileInfo.m_WaveInfo.m_WindowStart.Clear();
    doc->m_rawFileInfo.m_WaveInfo.m_WindowStop.Clear();
    return doc;
}

namespace {

// Offsets of the records walked from the first one by their sizes.
std::vector<size_t> RecordOffsets(std::span<const uint8_t> file, std::vector<std::pair<int, int>>* list)
{
    std::vector<size_t> offsets;
    size_t pos = 0;
    while (pos < file.size()) {
        const size_t left = file.size() - pos;
        // Checked against the bytes left before the size is used, since the size decides where the
        // next record is looked for.
        if (!IsRecordValid(file.data() + pos, left)) {
            if (list)
                list->emplace_back(-1, static_cast<int>(pos));
            break;
        }
        const int size = GetRecordSize(file.data() + pos);
        offsets.push_back(pos);
        if (list)
            list->emplace_back(file[pos + 1], size);
        pos += static_cast<size_t>(size);
    }
    return offsets;
}

} // namespace

std::vector<std::pair<int, int>> WalkRecords(std::span<const uint8_t> file)
{
    std::vector<std::pair<int, int>> list;
    RecordOffsets(file, &list);
    return list;
}

// k counts from 0, and a k past the last valid record gives an empty span. The result points into
// the bytes of file, which must outlive it.
std::span<const uint8_t> NthRecord(std::span<const uint8_t> file, size_t k)
{
    const std::vector<size_t> offsets = RecordOffsets(file, nullptr);
    if (k >= offsets.size())
        return {};
    const size_t pos = offsets[k];
    return file.subspan(pos, static_cast<size_t>(GetRecordSize(file.data() + pos)));
}

} // namespace testsupport
