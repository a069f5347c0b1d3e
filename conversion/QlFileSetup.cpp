// CQlFile gap interpolation (one profile half-way between two) and the set-up blocks of the
// converter's data records.
#include "conversion/QlFile.h"

#include "platform/ByteAccess.h"
#include "platform/Checked.h"
#include "records/RecordFrame.h"
#include "records/RecordHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Byte offset of the first cell of a profile record. Ids without a case of their own,
// REC_PROFILE_COMPACT among them, use 118.
size_t SetupCellStart(uint8_t id)
{
    switch (id) {
    case REC_PROFILE:
    case REC_PROFILE_ALT: return 30;
    case REC_HR_PROFILE: return 54;
    default: return 118;
    }
}

// OLE dates before 1899-12-30 count their fraction the other way: unfold onto a line.
double Unfold(double x) { return x < 0.0 ? 2.0 * std::ceil(x) - x : x; }
// Inverse of Unfold: the OLE date -2.75 unfolds to -1.25 on the line, and folding -1.25 gives -4 +
// 1.25 = -2.75 again.
double Fold(double m) { return m < 0.0 ? 2.0 * std::floor(m) - m : m; }

// The sum is formed in int, so two int16_t extremes cannot overflow. Halving truncates toward
// zero: -3 and 0 give -1.
int16_t SignedMean(int a, int b) { return static_cast<int16_t>((a + b) / 2); }
uint16_t UnsignedMean(unsigned a, unsigned b) { return static_cast<uint16_t>((a + b) >> 1); }

} // namespace

// Overwrites prev with the record half-way to cur, so a caller that still needs the earlier
// profile must copy it first. Both records must share one id and layout, since the offsets come
// from prev alone and are applied to cur as well.
void CQlFile::InterpolateProfile(uint8_t* prev, const uint8_t* cur, int beams, int cells) const
{
    const uint8_t id = prev[1];
    const size_t size = static_cast<size_t>(bytes::U16(prev, 2)) * 2;
    const double tp = BcdClockToOleDateTime(ReadBcdClock(prev + 4));
    const double tc = BcdClockToOleDateTime(ReadBcdClock(cur + 4));
    // The mean is taken on the unfolded line because raw OLE values do not run evenly below zero,
    // then folded back into an OLE date.
    const double m = Fold(Unfold(tp) + (Unfold(tc) - Unfold(tp)) / 2.0);
    BcdClock clock;
    OleDateTimeToBcdClock(clock, COleDateTime(m));
    WriteBcdClock(prev + 4, clock);

    // Pressure is 24 bits: high byte at 24, low word at 26. Both values are summed whole before
    // halving so that the carry survives: 65535 and 65537 give 131072 >> 1 = 65536, stored as high
    // 1 and low 0.
    const uint32_t p = ((prev[24] + cur[24]) * 65536u + bytes::U16(prev, 26) + bytes::U16(cur, 26)) >> 1;
    prev[24] = static_cast<uint8_t>(p >> 16);
    bytes::PutU16(prev, 26, static_cast<uint16_t>(p));
    for (size_t off : {12, 14, 16})
        bytes::PutU16(prev, off, UnsignedMean(bytes::U16(prev, off), bytes::U16(cur, off)));
    // Headings are tenths of a degree and need a directional mean; a plain mean of 3500 and 100
    // would give 1800, the opposite way.
    const double heading = MeanDirection(bytes::I16(prev, 18) * 0.1, bytes::I16(cur, 18) * 0.1) * 10.0;
    bytes::PutI16(prev, 18, CheckedFloatToInt<int16_t>(heading));
    for (size_t off : {20, 22, 28})
        bytes::PutI16(prev, off, SignedMean(bytes::I16(prev, off), bytes::I16(cur, off)));

    const size_t start = SetupCellStart(id);
    // Negative counts become zero before the cast, which would otherwise turn them into huge
    // sizes.
    const size_t bc = static_cast<size_t>(std::max(beams, 0)) * static_cast<size_t>(std::max(cells, 0));
    const bool vel = id != REC_PROFILE_COMPACT;
    // Each cell takes two velocity bytes and one amplitude byte, the compact record amplitude
    // only. REC_PROFILE with 3 beams and 20 cells needs 30 + 3 * 60 = 210 bytes.
    const size_t need = start + (vel ? 3 : 1) * bc;
    // The last word is the checksum and must not be averaged. Testing size first keeps the
    // unsigned subtraction from wrapping. If the cells do not fit, they keep prev's values and
    // only the header is averaged.
    if (size >= 2 && need <= size - 2) {
        size_t amp = start;
        if (vel) {
            for (size_t i = 0; i < bc; ++i)
                bytes::PutI16(prev, start + 2 * i,
                              SignedMean(bytes::I16(prev, start + 2 * i), bytes::I16(cur, start + 2 * i)));
            amp = start + 2 * bc;
        }
        for (size_t i = 0; i < bc; ++i)
            prev[amp + i] = static_cast<uint8_t>((prev[amp + i] + cur[amp + i]) >> 1);
    }
    // Must come last, as it sums the words changed above, leaving out the checksum word itself.
    if (size >= 4)
        bytes::PutU16(prev, size - 2, RecordChecksum(prev, static_cast<int>(size / 2) - 1));
}

void CQlFile::SetupProcessors()
{
    const bool xb3rp = IsXb3rpInstrument(m_conf) != FALSE;
    int route1 = 0, route2 = 0;
    m_conf.GetAnalogInputRouting(route1, route2);
    const uint8_t* head = m_conf.GetHeadConfig();

    CurrentSetup cs;
    cs.m_Kind = m_kind;
    const int maxBeams =
        (m_kind == INSTRUMENT_TYPE_LAB_VELOCIMETER || m_kind == INSTRUMENT_TYPE_WAVE_PROFILER || xb3rp) ? 4 : 3;
    // Bounds the configured beam count to what the instrument kind can have, so a bad count cannot
    // reach the record layout.
    cs.m_Beams = std::clamp<int>(m_conf.GetNumberOfBeams(), 1, maxBeams);
    cs.m_Cells = std::clamp<int>(m_conf.GetNumberOfCells(), 0, kMaxCells);
    cs.m_ZCell = m_conf.IsZCellEnabled() ? 1 : 0;
    cs.m_HighResolution = m_conf.HasHrOption() ? 1 : 0;
    cs.m_Xb3rp = xb3rp ? 1 : 0;
    cs.m_Spare = 0;
    cs.m_CoordinateSystem = m_conf.GetCoordinateSystem();
    cs.m_AverageInterval = m_conf.GetAverageInterval();
    if (cs.m_HighResolution) {
        cs.m_Blanking = BeamToVertical3(m_config.m_Blanking * 0.01, m_config.m_BeamAngle);
        cs.m_CellSize = BeamToVertical3(m_config.m_CellSize, m_config.m_BeamAngle);
    } else {
        cs.m_Blanking = RoundToScale(BeamToVertical2(m_config.m_Blanking * 0.01, m_config.m_BeamAngle), 20.0);
        cs.m_CellSize = BeamToVertical2(m_config.m_CellSize, m_config.m_BeamAngle);
    }
    // Value of one velocity count: a raw 1234 becomes 0.1234 with fine scaling and 1.234 without.
    cs.m_VelocityScale = m_conf.IsFineVelocityScaling() ? 0.0001 : 0.001;
    cs.m_AnalogRouting1 = route1;
    cs.m_AnalogRouting2 = route2;
    std::fill(std::begin(cs.m_DefaultNoise), std::end(cs.m_DefaultNoise), uint16_t{0});
    for (int i = 0; i < 16; ++i)
        cs.m_HeadMatrix[i] = bytes::I16(head, 30 + 2 * i);
    m_currentData.SetSetup(cs);

    SensorSetup ss;
    ss.m_Kind = m_kind;
    ss.m_AnalogRouting1 = route1;
    ss.m_AnalogRouting2 = route2;
    ss.m_UseFixedSoundSpeed = m_conf.IsModeFlag0() ? 1 : 0;
    ss.m_FixedSoundSpeed = m_conf.GetSoundSpeed();
    ss.m_Salinity = m_conf.GetSalinity();
    m_sensorData.SetSetup(ss);

    // Other kinds leave m_waveData as it was.
    if (m_kind == INSTRUMENT_TYPE_PROFILER || m_kind == INSTRUMENT_TYPE_WAVE_PROFILER) {
        WaveSetup ws{};
        ws.m_InstrumentType = m_kind;
        if (xb3rp) {
            ws.m_SamplingRateCode = m_conf.GetXb3rpWaveDataKind();
        } else {
            const int k = m_conf.GetWaveDataKind();
            // Remaps the configured kind: 1 becomes 2, 2 becomes 0 and the rest 1. The Xb3rp
            // branch above passes its code on unchanged.
            ws.m_SamplingRateCode = k == 1 ? 2 : k == 2 ? 0 : 1;
        }
        ws.m_SamplesPerBurst = m_conf.GetWaveSamples();
        ws.m_HeadFrequency = m_conf.GetHeadFrequency() * 1000.0;
        ws.m_BeamAngle = m_conf.GetBeamAngle();
        ws.m_WaveCellPositionDistance = m_config.m_WaveCellPosition * 0.01;
        ws.m_AnalogRouting1 = route1;
        ws.m_AnalogRouting2 = route2;
        ws.m_NoiseAveragingCount = m_conf.GetDiagnosticsPings();
        if (xb3rp)
            ws.m_WaveCoordinateSystem = m_conf.GetCoordinateSystem();
        else if (m_kind == INSTRUMENT_TYPE_WAVE_PROFILER)
            ws.m_WaveCoordinateSystem = m_conf.IsWaveSuvEnabled() ? 0 : 2;
        else
            ws.m_WaveCoordinateSystem = 2;
        ws.m_WaveCellPositionCount = m_conf.GetWaveCellPosition();
        ws.m_AstOption = m_conf.HasAstOption() ? 1 : 0;
        ws.m_SuvMode = m_conf.IsWaveSuvEnabled() ? 1 : 0;
        for (int i = 0; i < 16; ++i)
            ws.m_HeadMatrix[i] = bytes::I16(head, 30 + 2 * i);
        ws.m_WaveModeWord = m_conf.GetWaveMode();
        // Blanking goes in unscaled here, unlike the current setup, which takes it times 0.01 and
        // projected by the beam angle.
        ws.m_Blanking = m_config.m_Blanking;
        ws.m_CellSize = m_config.m_CellSize;
        m_waveData.SetSetup(ws);
        m_waveData.ClearBurst();
    }
    // FormatLabVelocityLine multiplies the sample index by this interval for its time column; a
    // rate of 25 gives 0.04.
    if (m_kind == INSTRUMENT_TYPE_LAB_VELOCIMETER)
        m_sampleInterval = GuardedDiv(1.0, m_config.m_SamplingRate, 0.0);
}
