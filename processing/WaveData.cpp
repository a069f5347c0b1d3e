/*
 * Collects one wave burst from a header record and the sample records that follow it. The header
 * gives the burst length, the offset and the scale that the samples are converted with, and
 * empties the sample table, so it has to be decoded before its samples. Samples are then stored in
 * order of arrival until the burst length or the table's end is reached. From then on further
 * samples are ignored until a new header or a clear reopens the table.
 */
#include "processing/WaveData.h"

#include "platform/ByteAccess.h"
#include "platform/Checked.h"
#include "records/RecordFrame.h"
#include "records/RecordHelpers.h"

#include <cmath>
#include <cstring>

namespace {

// Layout sizes of the burst records: a record shorter than these is refused.
constexpr int kWaveHeaderSize = 60;
// The last sample byte read is at 21, which with the two checksum bytes makes 24.
constexpr int kWaveSampleSize = 24;

// Metres per count of the cell distance word.
constexpr double kCellDistanceUnit = 0.02288818359375;

// Flag bits of the header's byte 56.
constexpr uint8_t kFlagDoubleTiltUnit = 0x01;
constexpr uint8_t kFlagMaxPressureHigh = 0x02;
constexpr uint8_t kFlagMinPressureHigh = 0x04;
constexpr uint8_t kFlagMetricCells = 0x40;

// The snapped burst length: the wave library processes 2048, 1024 or 512 samples, or a
// shorter burst as it stands.
int32_t SnapBurstSize(uint16_t announced)
{
    // The strict upper bounds let exact lengths fall through unchanged: 3000 becomes 2048 and 1500
    // becomes 1024, while 1024 and 300 stay as they are.
    if (announced > 2048)
        return 2048;
    if (announced > 1024 && announced < 2048)
        return 1024;
    if (announced > 512 && announced < 1024)
        return 512;
    return announced;
}

} // namespace

CWaveData::CWaveData()
{
    Clear();
    // Has to follow Clear, which sets the scale to 0.
    m_SampleScale = 0.1;
}

void CWaveData::Clear()
{
    m_Setup = WaveSetup{};
    m_TimeOverride = SYSTEMTIME{};
    m_HeaderTime = SYSTEMTIME{};
    m_BurstSize = 0;
    m_CellDistanceWord = 0;
    m_CellDistance = 0.0;
    m_Battery = m_SoundSpeed = m_Heading = m_Pitch = m_Roll = 0.0;
    m_MinPressure = m_MaxPressure = m_Temperature = 0.0;
    m_CellSizeWord = 0;
    m_CellSize = m_VerticalCellDistance = m_AlongBeamCellDistance = 0.0;
    m_HeaderValue46 = m_HeaderValue44 = m_Offset = 0.0;
    std::memset(m_Noise, 0, sizeof m_Noise);
    std::memset(m_BeamMagnitude, 0, sizeof m_BeamMagnitude);
    m_SampleScale = 0.0;
    m_ReservedByte = 0;
    ClearBurst();
}

void CWaveData::SetSetup(const WaveSetup& setup)
{
    // Clear also resets m_Setup, so the new set-up is stored after it.
    Clear();
    m_Setup = setup;
}

void CWaveData::ClearBurst()
{
    m_Complete = 0;
    m_Valid = 0;
    m_SampleCount = 0;
    m_UnusableCount = 0;
    // Fields that a sample leaves unwritten, because it is unusable or of the other record kind,
    // read as 0 thanks to this.
    std::memset(static_cast<void*>(m_Samples), 0, sizeof m_Samples);
}

void CWaveData::FinishBurst()
{
    if (m_Complete)
        return;
    // Set however many samples arrived and however many of them were unusable; m_UnusableCount
    // tells the latter.
    m_Valid = 1;
    m_Complete = 1;
}

BOOL CWaveData::Decode(const SYSTEMTIME* timeOverride, std::span<const uint8_t> record, BOOL usable)
{
    // The id and size are read from the bytes only after the frame has passed.
    if (!IsRecordValid(record.data(), record.size()))
        return FALSE;
    const uint8_t* r = record.data();
    const unsigned id = r[1];
    const int size = GetRecordSize(r);
    switch (id) {
    case REC_WAVE_HEADER:
        if (size < kWaveHeaderSize)
            return FALSE;
        DecodeHeader(timeOverride, r);
        return TRUE;
    case REC_WAVE_DATA:
    case REC_WAVE_DATA_EXT:
        if (size < kWaveSampleSize)
            return FALSE;
        DecodeSample(r, id, usable);
        return TRUE;
    default:
        // Other ids are accepted without changing anything, so TRUE does not mean that a sample
        // was stored.
        return TRUE;
    }
}

void CWaveData::DecodeHeader(const SYSTEMTIME* timeOverride, const uint8_t* r)
{
    using namespace bytes;
    BcdClockToSystemTime(m_HeaderTime, ReadBcdClock(r + 4), 0);
    m_TimeOverride = timeOverride ? *timeOverride : m_HeaderTime;

    m_BurstSize = SnapBurstSize(U16(r, 10));
    // The snapped length replaces the one in the set-up too, so both agree for this burst.
    m_Setup.m_SamplesPerBurst = m_BurstSize;

    const uint8_t flags = U8(r, 56);
    const double cosBeam = std::cos(m_Setup.m_BeamAngle / kDegreesPerRadian);

    m_CellDistanceWord = U16(r, 12);
    if (flags & kFlagMetricCells)
        m_CellDistance = m_CellDistanceWord * 0.1;
    else
        m_CellDistance = m_CellDistanceWord * 100 * kCellDistanceUnit - m_Setup.m_WaveCellPositionDistance;

    m_Battery = U16(r, 14) * 0.1;
    m_SoundSpeed = U16(r, 16) * 0.1;
    m_Heading = U16(r, 18) * 0.1;
    m_Pitch = I16(r, 20) * 0.1;
    m_Roll = I16(r, 22) * 0.1;
    // The flag bit extends the 16-bit word: 1000 counts with the bit set give 1.0 + 65.535 =
    // 66.535.
    m_MinPressure = U16(r, 24) * 0.001 + ((flags & kFlagMinPressureHigh) ? 65.535 : 0.0);
    m_MaxPressure = U16(r, 26) * 0.001 + ((flags & kFlagMaxPressureHigh) ? 65.535 : 0.0);
    m_Temperature = I16(r, 28) * 0.01;

    m_CellSizeWord = U16(r, 30);
    // With metric cells the word is in thousandths, so 500 gives 0.5; otherwise the size depends
    // on the head frequency.
    if (flags & kFlagMetricCells) {
        m_CellSize = m_CellSizeWord * 0.001;
    } else {
        // A head frequency of 0 (no set-up) gives a cell size of 0.
        const double countsPerMetre = m_Setup.m_HeadFrequency * 4 / 255;
        m_CellSize = GuardedDiv(750.0, countsPerMetre) * m_CellSizeWord / 256;
        if (m_Setup.m_AstOption)
            m_CellSize *= cosBeam;
    }
    m_VerticalCellDistance = cosBeam * m_CellDistanceWord * kCellDistanceUnit;
    m_AlongBeamCellDistance = m_CellDistanceWord * kCellDistanceUnit;
    m_HeaderValue46 = U16(r, 46) * 0.02390625;
    m_HeaderValue44 = U16(r, 44) * 0.02390625;
    // Added to the pressure and both AST distances of each usable sample of this burst.
    m_Offset = U16(r, 54) * 0.01;
    for (int b = 0; b < 4; ++b) {
        m_Noise[b] = U8(r, 32 + b);
        m_BeamMagnitude[b] = U16(r, 36 + 2 * b);
    }
    // A signed byte of 50 in an extended sample becomes 5.0 or, with the flag, 10.0.
    m_SampleScale = (flags & kFlagDoubleTiltUnit) ? 0.2 : 0.1;
    // An earlier burst is dropped here even when it was not complete. The offset and scale just
    // set are not affected.
    ClearBurst();
}

void CWaveData::DecodeSample(const uint8_t* r, unsigned id, BOOL usable)
{
    using namespace bytes;
    // Samples beyond the end of a burst are skipped, though Decode still returns TRUE for them.
    if (m_Complete || m_Valid)
        return;
    // The burst size never exceeds the table; the check keeps a sample inside it whatever
    // the size holds.
    if (m_SampleCount >= kMaxWaveSamples) {
        FinishBurst();
        return;
    }
    WaveSampleEntry& s = m_Samples[m_SampleCount];
    // An unusable sample still takes its place in the table, with its values left at 0, so the
    // later samples keep their position in the burst.
    if (usable) {
        for (int b = 0; b < 4; ++b) {
            s.m_Velocity[b] = I16(r, 10 + 2 * b) * 0.001;
            s.m_Amplitude[b] = U8(r, 18 + b);
        }
        s.m_Pressure = U16(r, 4) * 0.001 + m_Offset;
        s.m_AstDistance1 = U16(r, 6) * 0.001 + m_Offset;
        s.m_AstDistance2 = U16(r, 16) * 0.001 + m_Offset;
        // Byte 21 is also read above as the fourth amplitude.
        s.m_AstQuality = U8(r, 21);
        // Bytes 8 and 9 are one analog word in this record kind and two separate signed values in
        // the other.
        if (id == REC_WAVE_DATA) {
            // Routing 2 or 3 on either input means that the word at 8 holds an analog value.
            const bool routed = m_Setup.m_AnalogRouting1 == 2 || m_Setup.m_AnalogRouting1 == 3 ||
                                m_Setup.m_AnalogRouting2 == 2 || m_Setup.m_AnalogRouting2 == 3;
            s.m_AnalogInput = routed ? U16(r, 8) : 0;
        } else {
            s.m_AnalogInput = 0;
            s.m_ExtraValue1 = I16(r, 2) * 0.1;
            s.m_ExtraValue2 = I8(r, 8) * m_SampleScale;
            s.m_ExtraValue3 = I8(r, 9) * m_SampleScale;
        }
    } else {
        ++m_UnusableCount;
    }
    s.m_Usable = usable ? 1 : 0;
    ++m_SampleCount;
    // At or past the burst size: a header announcing 0 samples completes with its first.
    if (m_SampleCount >= m_BurstSize)
        FinishBurst();
}
