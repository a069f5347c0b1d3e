/*
 * Decodes current-meter records into cells that hold velocity, amplitude, correlation and
 * signal-to-noise ratio by beam. Decode and DecodeScanned check the frame, then DecodeChecked cuts
 * the span to the record's own size and picks a decoder by the id byte. SetSetup has to come
 * before, because the beam count, the expected cell count and most velocity scales are taken from
 * the setup. While m_Averaging is set, XB3RP profiles and processed-current records add to sums
 * that FinishAverage divides. The classic profiles also have a columnar route: DecodeScannedHeader
 * for the fields, GetColumnSetup once, then DecodeCellColumns for the cells.
 */
#include "processing/CurrentData.h"

#include "platform/ByteAccess.h"
#include "platform/Checked.h"
#include "records/RecordFrame.h"
#include "records/RecordHelpers.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using Record = std::span<const uint8_t>;

// The bytes [0, end) lie inside the record and before its checksum word.
bool Fits(Record r, size_t end) { return r.size() >= 2 && end <= r.size() - 2; }

// Pressure in dbar: uint8 MSB and uint16 LSW, in units of 0.001 dbar.
double Pressure(Record r, size_t msb, size_t lsw)
{
    // A high byte of 1 and a low word of 4464 make 70000 units, which is 70 dbar.
    return (bytes::U8(r.data(), msb) * 65536.0 + bytes::U16(r.data(), lsw)) * 0.001;
}

// The mean of whole amplitude counts, divided in integers (the fraction dropped).
inline float IntegerMean(int sum, int n)
{
    // Amplitudes 200 and 201 give 200, not 200.5, in step with the integer division in
    // AmplitudeMeans.
    const int mean = sum / n;
    return static_cast<float>(mean);
}

// Velocities read in single-point records: one for one beam, two for two, else three.
int PointComponents(int beams) { return beams == 1 ? 1 : (beams == 2 ? 2 : 3); }

constexpr int kWaveProfilerKind = 3;   // InstrumentType of the wave/current profiler
constexpr uint16_t kMissingWord = 0xFFFF;
constexpr double kMissingValue = -9.0;

// Where the classic profile layouts put their cells and how far their fixed fields reach.
struct ClassicLayout {
    uint8_t id;
    size_t first;      // first velocity (for the compact profile: first amplitude)
    size_t fixedEnd;   // one past the last fixed field read
};

// The fixed ends follow from the reads in DecodeClassicProfile: the pressure word at 26 ends at
// 28, the word at 51 of the extended profile at 53, and the word at 40 of the compact one at 42. A
// new field read there has to move its end here.
constexpr ClassicLayout kClassicLayouts[] = {
    {REC_PROFILE, 30, 28},
    {REC_PROFILE_ALT, 30, 28},
    {REC_LARGE_PROFILE, 118, 28},
    {REC_PROFILE_EXT, 118, 53},
    {REC_TWO_BEAM_PROFILE, 28, 12},
    {REC_PROFILE_COMPACT, 118, 42},
};

// The layout of a classic profile id; null for other ids.
const ClassicLayout* FindClassicLayout(uint8_t id)
{
    for (const ClassicLayout& l : kClassicLayouts)
        if (l.id == id)
            return &l;
    return nullptr;
}

} // namespace

CCurrentData::CCurrentData() { Reset(); }

// Clamped at each read and not only in SetSetup, so that beam indexes stay inside the arrays and
// divisions by the beam count never meet 0, whatever m_Beams holds.
int CCurrentData::BeamCount() const { return std::clamp<int>(m_Beams, 1, kMaxCurrentBeams); }

int CCurrentData::ActiveCellCount() const { return std::clamp<int>(m_ActiveCells, 0, kMaxCurrentCells); }

// The head matrix is the one part of the setup that survives: it is saved around the assignment
// that puts the rest back to defaults. The ratio tables are not cleared either, since
// ClassicSnrTable compares their noise level before it uses them.
void CCurrentData::Reset()
{
    int16_t headMatrix[16];
    std::memcpy(headMatrix, m_HeadMatrix, sizeof headMatrix);
    static_cast<CurrentSetup&>(*this) = CurrentSetup{};
    std::memcpy(m_HeadMatrix, headMatrix, sizeof headMatrix);

    m_Time = SYSTEMTIME{};
    m_RecordTime = SYSTEMTIME{};
    m_ActiveCells = 1;
    m_BurstCounter = 0;
    m_EnsembleCounter = 0;
    m_CounterWraps = 0;
    m_Status = 0;
    m_Analog1 = m_Analog2 = 0;
    m_Pressure = 0.0;
    std::fill(std::begin(m_CompactBeamValue), std::end(m_CompactBeamValue), 0.0);
    m_RecordCellSize = m_RecordBlanking = 0.0;
    m_Stage = 0.0;
    m_StageQuality = 0;
    m_PressureStage = 0.0;
    m_PressureStageQuality = 0;
    m_BoundaryPosition = 0.0f;
    std::fill(std::begin(m_Noise), std::end(m_Noise), uint16_t{0});
    std::fill(std::begin(m_Cell), std::end(m_Cell), CurrentCell{});
    m_Lag2 = CurrentCell{};
    std::fill(std::begin(m_Extra1), std::end(m_Extra1), 0.0);
    std::fill(std::begin(m_Extra2), std::end(m_Extra2), 0.0);
    std::fill(std::begin(m_Extra3), std::end(m_Extra3), 0.0);
    m_Extra4 = m_Extra5 = 0;
    std::fill(std::begin(m_CellFlagBits), std::end(m_CellFlagBits), uint8_t{0});
    std::fill(std::begin(m_CellQuality), std::end(m_CellQuality), uint8_t{0});
    std::fill(std::begin(m_RejectedCount), std::end(m_RejectedCount), 0);
    m_MaxSampleCount = 1;
    m_Averaging = false;
    // Also zeroes m_SampleCount and m_CellSampleCount, which the lines above leave out.
    ClearAccumulators();
    m_Decoded = 0;
}

void CCurrentData::SetSetup(const CurrentSetup& setup)
{
    // Has to precede the assignment, because Reset puts the setup back to its defaults.
    Reset();
    static_cast<CurrentSetup&>(*this) = setup;
    // Owners copy these from configuration words; the arrays hold 4 beams and 128 cells.
    m_Beams = std::clamp<int32_t>(m_Beams, 1, kMaxCurrentBeams);
    m_Cells = std::clamp<int32_t>(m_Cells, 0, kMaxCurrentCells);
    m_ActiveCells = m_Cells;
    // These levels hold until a header or raw amplitude record brings measured ones.
    std::copy(std::begin(m_DefaultNoise), std::end(m_DefaultNoise), m_Noise);
    m_MaxSampleCount = 1;
}

// Averaging state stays with each object: m_Averaging, m_SampleCount, m_CellSampleCount and
// m_MaxSampleCount are not taken over. A copy made in the middle of an ensemble therefore has the
// sums but not the count that FinishAverage divides by.
void CCurrentData::Copy(const CCurrentData& other)
{
    // std::copy does not allow the destination to start inside the source range, as it would here
    // for an object copied to itself.
    if (&other == this)
        return;
    static_cast<CurrentSetup&>(*this) = other.Setup();
    m_Time = other.m_Time;
    m_RecordTime = other.m_RecordTime;
    m_ActiveCells = other.m_ActiveCells;
    m_BurstCounter = other.m_BurstCounter;
    m_EnsembleCounter = other.m_EnsembleCounter;
    m_CounterWraps = other.m_CounterWraps;
    m_Status = other.m_Status;
    m_Analog1 = other.m_Analog1;
    m_Analog2 = other.m_Analog2;
    m_Pressure = other.m_Pressure;
    std::copy(std::begin(other.m_CompactBeamValue), std::end(other.m_CompactBeamValue), m_CompactBeamValue);
    m_RecordCellSize = other.m_RecordCellSize;
    m_RecordBlanking = other.m_RecordBlanking;
    m_Stage = other.m_Stage;
    m_StageQuality = other.m_StageQuality;
    m_PressureStage = other.m_PressureStage;
    m_PressureStageQuality = other.m_PressureStageQuality;
    m_BoundaryPosition = other.m_BoundaryPosition;
    std::copy(std::begin(other.m_Noise), std::end(other.m_Noise), m_Noise);
    std::copy(std::begin(other.m_Cell), std::end(other.m_Cell), m_Cell);
    m_Lag2 = other.m_Lag2;
    std::copy(std::begin(other.m_Extra1), std::end(other.m_Extra1), m_Extra1);
    std::copy(std::begin(other.m_Extra2), std::end(other.m_Extra2), m_Extra2);
    std::copy(std::begin(other.m_Extra3), std::end(other.m_Extra3), m_Extra3);
    m_Extra4 = other.m_Extra4;
    m_Extra5 = other.m_Extra5;
    std::copy(std::begin(other.m_CellFlagBits), std::end(other.m_CellFlagBits), m_CellFlagBits);
    std::copy(std::begin(other.m_CellQuality), std::end(other.m_CellQuality), m_CellQuality);
    std::copy(std::begin(other.m_RejectedCount), std::end(other.m_RejectedCount), m_RejectedCount);
    m_Decoded = other.m_Decoded;
}

// Zeroes all that the averaging decoders add to, so that the first ping of an ensemble starts from
// nothing. m_MaxSampleCount is kept, because it is the largest count over successive ensembles.
void CCurrentData::ClearAccumulators()
{
    std::fill(std::begin(m_Cell), std::end(m_Cell), CurrentCell{});
    std::fill(std::begin(m_CellFlagBits), std::end(m_CellFlagBits), uint8_t{0});
    std::fill(std::begin(m_CellQuality), std::end(m_CellQuality), uint8_t{0});
    std::fill(std::begin(m_RejectedCount), std::end(m_RejectedCount), 0);
    std::fill(std::begin(m_CellSampleCount), std::end(m_CellSampleCount), 0);
    m_Pressure = 0.0;
    m_EnsembleCounter = 0;
    m_SampleCount = 0;
}

bool CCurrentData::IsValueMissing(int quality, int cell) const
{
    // Quality 1 is also what FinishAverage gives a cell with too many rejected pings. The first
    // cell is exempt while m_ZCell is set.
    return quality == 1 && !(cell == 0 && m_ZCell);
}

// ---- Decoding ---------------------------------------------------------------------------

BOOL CCurrentData::Decode(const SYSTEMTIME* overrideTime, std::span<const uint8_t> record, bool processed)
{
    // DecodeChecked reads the id and size bytes without testing the length, so this check must
    // come first.
    if (!IsRecordValid(record.data(), record.size()))
        return FALSE;
    return DecodeChecked(overrideTime, record, processed);
}

BOOL CCurrentData::DecodeScanned(const SYSTEMTIME* overrideTime, std::span<const uint8_t> record, bool processed)
{
    // A frame the quick check cannot settle goes through Decode and its full validation; any other
    // result is refused without touching the object.
    switch (CheckScannedFrame(record.data(), record.size())) {
    case ScannedFrame::kValid: return DecodeChecked(overrideTime, record, processed);
    case ScannedFrame::kCheckInFull: return Decode(overrideTime, record, processed);
    default: return FALSE;
    }
}

bool CCurrentData::HasCellColumns(uint8_t id)
{
    // The classic profiles but the compact one, which holds no velocities.
    return id != REC_PROFILE_COMPACT && FindClassicLayout(id) != nullptr;
}

// Takes the fields outside the cells and leaves m_Time, m_RecordTime and m_Cell as they were. A
// frame that would need the full check gets FALSE here, so the caller has to send that one through
// Decode or DecodeScanned.
BOOL CCurrentData::DecodeScannedHeader(std::span<const uint8_t> record)
{
    const uint8_t* p = record.data();
    if (p == nullptr || record.size() < 4 || !HasCellColumns(p[1]))
        return FALSE;
    // These ids keep their checksum where the scanner looks for it.
    if (CheckScannedFrame(p, record.size()) != ScannedFrame::kValid)
        return FALSE;
    if (!DecodeClassicProfile(record.first(static_cast<size_t>(GetRecordSize(p))), nullptr, false))
        return FALSE;
    m_Decoded = 1;
    return TRUE;
}

BOOL CCurrentData::DecodeChecked(const SYSTEMTIME* overrideTime, std::span<const uint8_t> record, bool processed)
{
    // The record's own extent; layouts are checked against it, not against what follows.
    const size_t size = std::min(record.size(), static_cast<size_t>(GetRecordSize(record.data())));
    const Record r = record.first(size);

    // Starts as TRUE so that an id without current values counts as handled; m_Decoded is then set
    // for it too. A failed decoder leaves m_Decoded at its earlier value.
    BOOL ok = TRUE;
    switch (r[1]) {
    case REC_VELOCITY:
    case REC_VELOCITY_EXT:
    case REC_DIAG_DATA:
    case REC_BURST_VELOCITY: ok = DecodePointVelocity(r, overrideTime); break;
    case REC_PV_VELOCITY: ok = DecodePvVelocity(r, overrideTime); break;
    case REC_LV_VELOCITY: ok = DecodeLvVelocity(r, overrideTime); break;
    case REC_PROFILE:
    case REC_PROFILE_ALT:
    case REC_LARGE_PROFILE:
    case REC_PROFILE_EXT:
    case REC_TWO_BEAM_PROFILE:
    case REC_PROFILE_COMPACT: ok = DecodeClassicProfile(r, overrideTime); break;
    case REC_HR_PROFILE: ok = DecodeHrProfile(r, overrideTime); break;
    case REC_XB3RP_PROFILE: ok = DecodeXb3rpProfile(r, overrideTime, processed); break;
    case REC_PROCESSED_CURRENT: ok = DecodeProcessedCurrent(r); break;
    case REC_PROBE_CHECK:
    case REC_PV_VELOCITY_HEADER:
    case REC_LV_HEADER:
    case REC_RAW_AMPLITUDE:
    case REC_STAGE: ok = DecodeAuxiliary(r); break;
    default: break; // other ids carry no current values
    }
    if (ok)
        m_Decoded = 1;
    return ok;
}

void CCurrentData::SetTimes(Record r, const SYSTEMTIME* overrideTime)
{
    // GetRecordTime reads 12 bytes; every caller has checked a longer layout.
    m_RecordTime = static_cast<const SYSTEMTIME&>(GetRecordTime(r.data()));
    // m_RecordTime keeps the instrument's own clock even when the caller supplies the time to use.
    m_Time = overrideTime ? *overrideTime : m_RecordTime;
}

// Widens the record's 8-bit counter: a byte lower than the last one means it has wrapped. After
// ensemble 255 a byte of 2 makes the wrap count 1 and the ensemble 258. A gap of exactly 256
// records leaves no trace in the byte and is not noticed.
void CCurrentData::TakeCounterByte(uint8_t counter)
{
    m_BurstCounter = counter;
    // Holds the wrap count to 16 bits, so the ensemble number stays at or below 65535 * 256 + 255
    // and cannot overflow.
    if (m_CounterWraps < 0 || m_CounterWraps > 65535)
        m_CounterWraps = 0;
    if (counter < (m_EnsembleCounter & 0xFF))
        m_CounterWraps = m_CounterWraps >= 65535 ? 0 : m_CounterWraps + 1;
    m_EnsembleCounter = m_CounterWraps * 256 + counter;
}

double CCurrentData::ClassicSnr(int amplitude, int beam) const
{
    // 0.43 dB per count above the noise level, in integers first.
    return (amplitude - static_cast<int>(m_Noise[beam])) * 43 / 100.0;
}

// An amplitude is one byte, so 256 entries cover every case and a profile needs one lookup per
// value. The table is rebuilt when the beam's noise level has changed, which also changes the
// values behind a pointer handed out earlier.
const double* CCurrentData::ClassicSnrTable(int beam)
{
    SnrTable& t = m_SnrTables[beam];
    // The separate flag is needed because any 16-bit number may be a real noise level, so none
    // could mark an unbuilt table.
    if (!t.made || t.noise != m_Noise[beam]) {
        for (int a = 0; a < 256; ++a)
            t.value[a] = ClassicSnr(a, beam);
        t.noise = m_Noise[beam];
        t.made = true;
    }
    return t.value;
}

BOOL CCurrentData::DecodePointVelocity(Record r, const SYSTEMTIME* overrideTime)
{
    const uint8_t* p = r.data();
    const bool burst = r[1] == REC_BURST_VELOCITY;
    const size_t first = burst ? 40 : 30;  // first velocity
    // For three components in an ordinary record the velocities lie at 30 to 35 and the amplitudes
    // at 36 to 38. These records have no correlations, so those of the cell are not touched.
    const int n = PointComponents(BeamCount());
    // Velocities, then the amplitudes right after them; the fixed fields lie below.
    if (!Fits(r, first + 3 * static_cast<size_t>(n)))
        return FALSE;

    SetTimes(r, overrideTime);
    m_ActiveCells = 1;
    m_Status = bytes::U16(p, 10);
    m_Pressure = Pressure(r, 24, 26);
    // The other point records have no counter here and leave the ensemble number as it was.
    if (burst)
        m_EnsembleCounter = bytes::U16(p, 32);
    CurrentCell& cell = m_Cell[0];
    for (int k = 0; k < n; ++k) {
        cell.m_Velocity[k] = bytes::I16(p, first + 2 * k) * m_VelocityScale;
        cell.m_Amplitude[k] = bytes::U8(p, first + 2 * n + k);
        cell.m_Snr[k] = ClassicSnr(cell.m_Amplitude[k], k);
    }
    ComputeAmplitudeMeans();
    return TRUE;
}

BOOL CCurrentData::DecodePvVelocity(Record r, const SYSTEMTIME* overrideTime)
{
    const uint8_t* p = r.data();
    const int n = PointComponents(BeamCount());
    // Velocities at 10, amplitudes after them, correlations after those.
    if (!Fits(r, 10 + 4 * static_cast<size_t>(n)))
        return FALSE;

    // This record has no clock of its own; without a time from the caller both times keep their
    // earlier values.
    if (overrideTime)
        m_Time = m_RecordTime = *overrideTime;
    m_ActiveCells = 1;
    m_Status = 0;
    m_Pressure = Pressure(r, 4, 6);
    m_Analog1 = m_AnalogRouting1 == 2 ? bytes::U16(p, 8) : 0;
    // The second analog count is split over two separate bytes, high in byte 5 and low in byte 2:
    // 0x12 and 0x34 make 0x1234. An input whose routing is not 2 reads as 0.
    m_Analog2 = m_AnalogRouting2 == 2 ? static_cast<uint16_t>(bytes::U8(p, 5) * 256 + bytes::U8(p, 2)) : 0;
    TakeCounterByte(bytes::U8(p, 3));
    CurrentCell& cell = m_Cell[0];
    for (int k = 0; k < n; ++k) {
        cell.m_Velocity[k] = bytes::I16(p, 10 + 2 * k) * m_VelocityScale;
        cell.m_Amplitude[k] = bytes::U8(p, 10 + 2 * n + k);
        cell.m_Correlation[k] = bytes::U8(p, 10 + 3 * n + k);
        cell.m_Snr[k] = ClassicSnr(cell.m_Amplitude[k], k);
    }
    ComputeAmplitudeMeans();
    ComputeCorrelationMeans();
    return TRUE;
}

BOOL CCurrentData::DecodeLvVelocity(Record r, const SYSTEMTIME* overrideTime)
{
    const uint8_t* p = r.data();
    // Byte 2 holds both counts (its size follows them): bits 0-1 beams - 1, bits 2-4 cells - 1.
    const uint8_t config = bytes::U8(p, 2);
    // A value of 0x0E has 2 in its low bits and 3 in the next, which means 3 beams and 4 cells; bc
    // is then 12 and the layout ends at 4 + 48 = 52.
    const int recordBeams = (config & 0x03) + 1;
    const int cells = ((config >> 2) & 0x07) + 1;
    const size_t bc = static_cast<size_t>(recordBeams) * cells;
    if (!Fits(r, 4 + 4 * bc))
        return FALSE;

    if (overrideTime)
        m_Time = m_RecordTime = *overrideTime;
    // The record's own cell count is taken without comparing it with the setup. Three bits allow 8
    // cells at most, well inside the array.
    m_ActiveCells = cells;
    m_Status = config;
    TakeCounterByte(bytes::U8(p, 3));
    // Beams beyond the setup's count are skipped, but the offsets below still use the record's
    // full block sizes, or amplitudes and correlations would be read from the wrong place.
    const int beams = std::min(recordBeams, BeamCount());
    for (int b = 0; b < beams; ++b) {
        // At least 1, because the ratio divides by it.
        const double noise = std::max<int>(m_Noise[b], 1);
        for (int c = 0; c < cells; ++c) {
            const size_t i = static_cast<size_t>(b) * cells + c;
            CurrentCell& cell = m_Cell[c];
            cell.m_Velocity[b] = bytes::I16(p, 4 + 2 * i) * m_VelocityScale;
            cell.m_Amplitude[b] = bytes::U8(p, 4 + 2 * bc + i);
            cell.m_Correlation[b] = bytes::U8(p, 4 + 3 * bc + i);
            // A logarithm of the ratio here, unlike the linear rule of ClassicSnr: amplitude 100
            // over noise 10 gives 20 dB.
            cell.m_Snr[b] = 20.0 * std::log10(cell.m_Amplitude[b] / noise);
        }
    }
    ComputeAmplitudeMeans();
    ComputeCorrelationMeans();
    return TRUE;
}

// Takes a snapshot of beams, cells and noise, so it belongs after the header of a record with this
// layout has been decoded. If the noise levels or the cell count change, the snapshot must be made
// again.
BOOL CCurrentData::GetColumnSetup(uint8_t id, CurrentColumnSetup& out)
{
    if (!HasCellColumns(id))
        return FALSE;
    const ClassicLayout* layout = FindClassicLayout(id);
    out.beams = BeamCount();
    out.cells = ActiveCellCount();
    out.first = layout->first;
    out.snrInFloatRange = true;
    for (int b = 0; b < out.beams; ++b) {
        const double* table = ClassicSnrTable(b);
        std::copy(table, table + 256, out.snr[b]);
        // A NaN fails the comparison too, so one such entry also clears the flag.
        for (int a = 0; a < 256; ++a)
            out.snrInFloatRange = out.snrInFloatRange && std::fabs(table[a]) < 1e30;
    }
    // A decoded velocity is at most 32768 counts of 0.001 m/s.
    out.largestVelocity = 32.768;
    // Beams the record lacks keep what m_Cell holds, just as decoding cell by cell would leave
    // them, and their size counts towards the largest velocity.
    for (int b = out.beams; b < 4; ++b) {
        for (int c = 0; c < out.cells; ++c) {
            out.velocity[b][c] = m_Cell[c].m_Velocity[b];
            const double m = std::fabs(out.velocity[b][c]);
            out.largestVelocity = LargestMagnitude(out.largestVelocity, m);
        }
    }
    return TRUE;
}

// Fills cells first to last - 1 of the columns from one record, using only the setup and no member
// of the object. The record's length is not tested here: it must already have passed
// DecodeScannedHeader with the same beam and cell counts as the setup.
void CCurrentData::DecodeCellColumns(const CurrentColumnSetup& setup, const uint8_t* record, int first, int last,
                                     CurrentColumns& out)
{
    const int beams = std::clamp(setup.beams, 1, kMaxCurrentBeams);
    const int cells = std::clamp(setup.cells, 0, kMaxCurrentCells);
    first = std::max(first, 0);
    last = std::min(last, CurrentColumns::kStride);
    out.cells = cells;
    out.beams = beams;
    out.snrInFloatRange = setup.snrInFloatRange;
    out.largestVelocity = setup.largestVelocity;
    // Cells before this come from the record; those from here to last are zeroed at the end.
    const int end = std::min(last, cells);
    const uint8_t* velocities = record + setup.first;
    // Velocities take two bytes and amplitudes one: with 3 beams, 20 cells and a first velocity at
    // 30, the amplitudes begin at 30 + 120 = 150.
    const uint8_t* amplitudes = velocities + 2 * static_cast<size_t>(beams) * cells;
    for (int b = 0; b < beams; ++b) {
        const double* snr = setup.snr[b];
        const uint8_t* v = velocities + 2 * static_cast<size_t>(b) * cells;
        const uint8_t* a = amplitudes + static_cast<size_t>(b) * cells;
        double* velocity = out.velocity[b];
        float* amplitude = out.amplitude[b];
        double* ratio = out.snr[b];
        int c = first;
#if defined(__SSE2__)
        // Eight cells at a time: the little-endian words sign-extended and the bytes
        // zero-extended, then the same conversions as one by one.
        const __m128d scale = _mm_set1_pd(0.001);
        // Stops while fewer than eight cells are left, so that the 16-byte and 8-byte loads stay
        // inside this beam's values.
        for (; c + 8 <= end; c += 8) {
            const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + 2 * c));
            // Pairing each word with itself puts it in the upper half of 32 bits, and the
            // arithmetic shift brings it down with its sign: 0xFFFE becomes 0xFFFEFFFE and then
            // -2.
            const __m128i low = _mm_srai_epi32(_mm_unpacklo_epi16(words, words), 16);
            const __m128i high = _mm_srai_epi32(_mm_unpackhi_epi16(words, words), 16);
            _mm_storeu_pd(velocity + c, _mm_mul_pd(_mm_cvtepi32_pd(low), scale));
            // The conversion to double takes only the two lower integers, so the shuffle swaps the
            // halves to reach the upper two.
            _mm_storeu_pd(velocity + c + 2, _mm_mul_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(low, 0x4E)), scale));
            _mm_storeu_pd(velocity + c + 4, _mm_mul_pd(_mm_cvtepi32_pd(high), scale));
            _mm_storeu_pd(velocity + c + 6, _mm_mul_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(high, 0x4E)), scale));
            uint64_t bytes8;
            // Copies exactly eight bytes, with no demand on their alignment.
            std::memcpy(&bytes8, a + c, 8);
            const __m128i b16 = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(bytes8)), _mm_setzero_si128());
            _mm_storeu_ps(amplitude + c, _mm_cvtepi32_ps(_mm_unpacklo_epi16(b16, _mm_setzero_si128())));
            _mm_storeu_ps(amplitude + c + 4, _mm_cvtepi32_ps(_mm_unpackhi_epi16(b16, _mm_setzero_si128())));
            for (int j = 0; j < 8; ++j)
                ratio[c + j] = snr[a[c + j]];
        }
#endif
        // Does the cells left over from the blocks of eight, or all of them where SSE2 is absent.
        // Both ways must multiply by the same 0.001, or a cell's value would depend on its
        // position.
        for (; c < end; ++c) {
            velocity[c] = bytes::I16(v, 2 * c) * 0.001;
            amplitude[c] = a[c];
            ratio[c] = snr[a[c]];
        }
    }
    for (int b = beams; b < 4; ++b)
        std::copy(setup.velocity[b] + first, setup.velocity[b] + std::max(end, first), out.velocity[b] + first);
    // The means as ComputeAmplitudeMeans forms them: a sum of at most 4 x 255 (which 16 bits
    // hold), divided in integers; the ratios summed from 0.
    const float* a0 = out.amplitude[0];
    // With fewer beams the spare pointers fall back to beam 0 only to point at something; the
    // switch does not read them.
    const float* a1 = out.amplitude[beams > 1 ? 1 : 0];
    const float* a2 = out.amplitude[beams > 2 ? 2 : 0];
    const float* a3 = out.amplitude[beams > 3 ? 3 : 0];
    const double* s0 = out.snr[0];
    const double* s1 = out.snr[beams > 1 ? 1 : 0];
    const double* s2 = out.snr[beams > 2 ? 2 : 0];
    const double* s3 = out.snr[beams > 3 ? 3 : 0];
    const double db = beams;
    switch (beams) {
    case 1:
        for (int c = first; c < end; ++c) {
            out.amplitudeMean[c] = a0[c];
            // Adding to 0.0 turns a ratio of -0.0 into +0.0, as the running sum in AmplitudeMeans
            // does. The cases below also keep its order of additions, because another order could
            // round differently.
            out.snrMean[c] = (0.0 + s0[c]) / db;
        }
        break;
    case 2:
        for (int c = first; c < end; ++c) {
            // The amplitudes are whole numbers up to 255, which a float holds exactly, so the sum
            // loses nothing when it becomes an integer.
            out.amplitudeMean[c] = IntegerMean(static_cast<int>(a0[c] + a1[c]), 2);
            out.snrMean[c] = ((0.0 + s0[c]) + s1[c]) / db;
        }
        break;
    case 3:
        for (int c = first; c < end; ++c) {
            out.amplitudeMean[c] = IntegerMean(static_cast<int>(a0[c] + a1[c] + a2[c]), 3);
            out.snrMean[c] = (((0.0 + s0[c]) + s1[c]) + s2[c]) / db;
        }
        break;
    default:
        for (int c = first; c < end; ++c) {
            out.amplitudeMean[c] = IntegerMean(static_cast<int>(a0[c] + a1[c] + a2[c] + a3[c]), 4);
            out.snrMean[c] = ((((0.0 + s0[c]) + s1[c]) + s2[c]) + s3[c]) / db;
        }
        break;
    }
    // Clears all four beams beyond the record's cells, so that nothing from an earlier, longer
    // record stays in the columns.
    for (int c = std::max(end, first); c < last; ++c) {
        for (int b = 0; b < 4; ++b) {
            out.velocity[b][c] = out.snr[b][c] = 0.0;
            out.amplitude[b][c] = 0.0f;
        }
        out.snrMean[c] = 0.0;
        out.amplitudeMean[c] = 0.0f;
    }
}

BOOL CCurrentData::DecodeClassicProfile(Record r, const SYSTEMTIME* overrideTime, bool cellsWanted)
{
    const uint8_t* p = r.data();
    const uint8_t id = r[1];
    const ClassicLayout* layout = FindClassicLayout(id);
    if (layout == nullptr)
        return FALSE;
    const bool compact = id == REC_PROFILE_COMPACT;
    const int beams = BeamCount();
    // The cell count is worked out from the record's size and the setup's beam count, so a wrong
    // beam count shows up as a wrong or negative number of cells.
    const int cells = GetCellsFromSize(id, static_cast<int>(r.size()), beams);
    if (cells < 0)
        return FALSE;
    const size_t bc = static_cast<size_t>(beams) * cells;
    // A compact cell is one amplitude byte; the others have two velocity bytes and one amplitude.
    // With 3 beams, 20 cells and a first velocity at 30 the cells end at 30 + 180 = 210.
    const size_t cellEnd = layout->first + (compact ? bc : 3 * bc);
    if (!Fits(r, std::max(layout->fixedEnd, cellEnd)))
        return FALSE;

    // Done before the cell count is compared, so a record refused for its cells still moves the
    // times on.
    if (cellsWanted)
        SetTimes(r, overrideTime);
    // The cell count must match the setup. On a mismatch the active count returns to the
    // configured one and the stored cells keep their earlier values.
    if (cells != m_Cells || cells > kMaxCurrentCells) {
        m_ActiveCells = m_Cells;
        return FALSE;
    }

    m_ActiveCells = cells;
    switch (id) {
    // Here the bytes around 24 hold the stage and its quality in place of the pressure, which is
    // therefore set to 0.
    case REC_PROFILE_ALT:
        m_Pressure = 0.0;
        m_StageQuality = bytes::U8(p, 24);
        m_Stage = bytes::U16(p, 26) * 0.001;
        break;
    case REC_TWO_BEAM_PROFILE:
        m_Status = bytes::U16(p, 10);
        break;
    default:
        m_Pressure = Pressure(r, 24, 26);
        break;
    }
    // The same record id has these extra fields only on the XB3RP platform; otherwise the earlier
    // values stay.
    if (id == REC_PROFILE_EXT && m_Xb3rp) {
        for (int k = 0; k < 4; ++k) {
            m_Extra1[k] = bytes::I16(p, 38 + 2 * k) * 0.001;
            m_Extra2[k] = bytes::I16(p, 30 + 2 * k) * 0.01;
            m_Extra3[k] = bytes::U8(p, 46 + k);
        }
        m_Extra4 = bytes::U8(p, 50);
        m_Extra5 = bytes::U16(p, 51);
    }
    if (compact) {
        for (int b = 0; b < beams; ++b)
            m_CompactBeamValue[b] = bytes::U16(p, 30 + 2 * b) * 0.1;
        m_RecordBlanking = bytes::U16(p, 38) * 0.001;
        m_RecordCellSize = bytes::U16(p, 40) * 0.001;
    }

    // The header-only route ends here, with everything but times, cells and means updated.
    if (!cellsWanted)
        return TRUE;
    // Velocities [beam][cell] always count 0.001 m/s here, then amplitudes [beam][cell].
    const size_t amplitudes = layout->first + (compact ? 0 : 2 * bc);
    for (int b = 0; b < beams; ++b) {
        // The table is fetched once for each beam, which holds because m_Noise does not change
        // during the loop.
        const double* snr = ClassicSnrTable(b);
        for (int c = 0; c < cells; ++c) {
            const size_t i = static_cast<size_t>(b) * cells + c;
            CurrentCell& cell = m_Cell[c];
            // A compact record has no velocities, so 0 is stored to keep those of an earlier
            // record from staying.
            cell.m_Velocity[b] = compact ? 0.0 : bytes::I16(p, layout->first + 2 * i) * 0.001;
            const uint8_t amplitude = bytes::U8(p, amplitudes + i);
            cell.m_Amplitude[b] = amplitude;
            cell.m_Snr[b] = snr[amplitude];
        }
    }
    ComputeAmplitudeMeans();
    return TRUE;
}

BOOL CCurrentData::DecodeHrProfile(Record r, const SYSTEMTIME* overrideTime)
{
    const uint8_t* p = r.data();
    const int beams = BeamCount();
    // The cell count is in byte 35, so the fixed part must be known to be present before the full
    // length can be worked out from it.
    if (!Fits(r, 54))
        return FALSE;
    const int cells = bytes::U8(p, 35);
    const size_t bc = static_cast<size_t>(beams) * cells;
    if (!Fits(r, 54 + 4 * bc))
        return FALSE;

    SetTimes(r, overrideTime);
    if (cells != m_Cells || cells > kMaxCurrentCells) {
        m_ActiveCells = m_Cells;
        return FALSE;
    }

    double scale = m_VelocityScale;
    if (m_Xb3rp) {
        // The XB3RP platform says its own scale and cell geometry in every record.
        scale = (bytes::U8(p, 25) & 0x02) ? 0.0001 : 0.001;
        // Overwrites the cell size and blanking of the setup itself, so they follow the latest
        // record.
        m_CellSize = bytes::I16(p, 48) * 0.001;
        m_Blanking = bytes::I16(p, 50) * 0.001;
    }
    m_ActiveCells = cells;
    m_Pressure = Pressure(r, 24, 26);
    // The second-lag block has room for three beams: velocities at 36, amplitudes at 42,
    // correlations at 45. A larger count would run from one group into the next.
    const int lag2 = std::min<int>(bytes::U8(p, 34), 3);
    for (int i = 0; i < lag2; ++i) {
        m_Lag2.m_Velocity[i] = bytes::I16(p, 36 + 2 * i) * scale;
        m_Lag2.m_Amplitude[i] = bytes::U8(p, 42 + i);
        m_Lag2.m_Correlation[i] = bytes::U8(p, 45 + i);
        m_Lag2.m_Snr[i] = ClassicSnr(m_Lag2.m_Amplitude[i], i);
    }
    for (int b = 0; b < beams; ++b) {
        for (int c = 0; c < cells; ++c) {
            const size_t i = static_cast<size_t>(b) * cells + c;
            CurrentCell& cell = m_Cell[c];
            cell.m_Velocity[b] = bytes::I16(p, 54 + 2 * i) * scale;
            cell.m_Amplitude[b] = bytes::U8(p, 54 + 2 * bc + i);
            cell.m_Correlation[b] = bytes::U8(p, 54 + 3 * bc + i);
            cell.m_Snr[b] = ClassicSnr(cell.m_Amplitude[b], b);
        }
    }
    ComputeAmplitudeMeans();
    ComputeCorrelationMeans();
    return TRUE;
}

BOOL CCurrentData::DecodeXb3rpProfile(Record r, const SYSTEMTIME* overrideTime, bool processed)
{
    const uint8_t* p = r.data();
    const int beams = BeamCount();
    if (!Fits(r, 54))
        return FALSE;
    // The high byte lies apart from the low one: 44 in byte 35 and 1 in byte 52 make 300 cells,
    // which the limit below then refuses.
    const int cells = bytes::U8(p, 35) + 256 * bytes::U8(p, 52);
    const size_t bc = static_cast<size_t>(beams) * cells;
    if (!Fits(r, 54 + 4 * bc))
        return FALSE;
    const int32_t counter = bytes::I32(p, 30);
    const double pressure = Pressure(r, 24, 26);
    const bool cellsMatch = cells == m_Cells && cells <= kMaxCurrentCells;

    if (!m_Averaging) {
        SetTimes(r, overrideTime);
        if (!cellsMatch) {
            m_ActiveCells = m_Cells;
            return FALSE;
        }
        // A counter that goes down, such as 512 followed by 1, marks a new burst. The burst number
        // stops at its largest value instead of overflowing.
        if (counter < m_EnsembleCounter && m_BurstCounter < INT32_MAX)
            ++m_BurstCounter;
        m_EnsembleCounter = counter;
        m_ActiveCells = cells;
        m_Pressure = pressure;
        for (int b = 0; b < beams; ++b) {
            for (int c = 0; c < cells; ++c) {
                const size_t i = static_cast<size_t>(b) * cells + c;
                CurrentCell& cell = m_Cell[c];
                cell.m_Amplitude[b] = bytes::U8(p, 54 + 2 * bc + i);
                cell.m_Correlation[b] = bytes::U8(p, 54 + 3 * bc + i);
                // With processed set, velocity and ratio are left to DecodeProcessedCurrent, so
                // that the raw values do not replace the processed ones.
                if (!processed) {
                    cell.m_Velocity[b] = bytes::I16(p, 54 + 2 * i) * m_VelocityScale;
                    // Half a dB per count with no noise level taken off: amplitude 80 gives 40.
                    cell.m_Snr[b] = cell.m_Amplitude[b] * 0.5;
                }
            }
        }
        ComputeAmplitudeMeans();
        ComputeCorrelationMeans();
        return TRUE;
    }

    // Averaging: the pings of one ensemble are summed until the first ping of the next.
    if (!cellsMatch) {
        m_ActiveCells = m_Cells;
        return FALSE;
    }
    m_EnsembleCounter = counter;
    // After pings 1 to 5 the next counter of 1 divides the sums by 5 and returns without reading
    // this record's cells. FinishAverage sets m_SampleCount to 0, so the same record presented
    // again falls through to the branch below.
    if (counter == 1 && m_SampleCount > 0) {
        // The caller presents this record again to open the next ensemble.
        FinishAverage(processed);
        return TRUE;
    }
    if (counter == 1) {
        // Wipes the finished average, so the caller has to take the results between the two
        // presentations of this record. The ensemble's time is that of its first ping.
        ClearAccumulators();
        SetTimes(r, overrideTime);
    }
    m_ActiveCells = cells;
    for (int b = 0; b < beams; ++b) {
        for (int c = 0; c < cells; ++c) {
            const size_t i = static_cast<size_t>(b) * cells + c;
            CurrentCell& cell = m_Cell[c];
            const int amplitude = bytes::U8(p, 54 + 2 * bc + i);
            if (!processed) {
                cell.m_Velocity[b] += bytes::I16(p, 54 + 2 * i) * m_VelocityScale;
                cell.m_Snr[b] += amplitude * 0.5;
            }
            // Summed apart from the 16-bit amplitude, which receives its value only when
            // FinishAverage divides.
            cell.m_AmplitudeSum[b] += amplitude;
            cell.m_CorrelationSum[b] += bytes::U8(p, 54 + 3 * bc + i);
        }
    }
    ++m_SampleCount;
    // While an ensemble is open m_Pressure is a sum and not a pressure; FinishAverage turns it
    // into the mean.
    m_Pressure += pressure;
    return TRUE;
}

BOOL CCurrentData::DecodeProcessedCurrent(Record r)
{
    const uint8_t* p = r.data();
    if (!Fits(r, 14))
        return FALSE;
    // Laid out by its own beams and cells, which its size must follow.
    const int recordBeams = bytes::U8(p, 12);
    const int cells = bytes::U8(p, 13);
    // The length must match exactly, because the offsets below all follow from these two counts.
    if (static_cast<int>(r.size()) != GetExpectedRecordSize(REC_PROCESSED_CURRENT, recordBeams, cells))
        return FALSE;
    if (cells != m_Cells || cells > kMaxCurrentCells) {
        m_ActiveCells = m_Cells;
        return FALSE;
    }

    const size_t bc = static_cast<size_t>(recordBeams) * cells;
    const size_t velocities = 14, snrs = 14 + 2 * bc;
    // The flags follow seven bytes for each beam and cell and six for each cell, of which only the
    // first four bytes per beam and cell are read here. With 3 beams and 10 cells the ratios start
    // at 74, the flags at 284 and the results at 294.
    const size_t cellFlags = 14 + 7 * bc + 6 * static_cast<size_t>(cells);
    const size_t cellResults = cellFlags + cells;
    const int beams = std::min(recordBeams, BeamCount());
    m_ActiveCells = cells;
    for (int c = 0; c < cells; ++c) {
        CurrentCell& cell = m_Cell[c];
        const uint8_t flags = bytes::U8(p, cellFlags + c);
        const uint8_t result = bytes::U8(p, cellResults + c);
        // A result of 1 rejects the cell: it stays out of the sums while averaging, but is stored
        // with its quality when single records are decoded.
        const bool take = !m_Averaging || result != 1;
        for (int b = 0; take && b < beams; ++b) {
            const size_t i = static_cast<size_t>(b) * cells + c;
            const double velocity = bytes::I16(p, velocities + 2 * i) * m_VelocityScale;
            const uint16_t w = bytes::U16(p, snrs + 2 * i);
            // The word 1234 is 12.34 dB; 0xFFFF has no ratio and becomes -9.
            const double snr = w == kMissingWord ? kMissingValue : w * 0.01;
            if (m_Averaging) {
                cell.m_Velocity[b] += velocity;
                cell.m_Snr[b] += snr;
            } else {
                cell.m_Velocity[b] = velocity;
                cell.m_Snr[b] = snr;
            }
        }
        if (!m_Averaging) {
            m_CellFlagBits[c] = flags;
            m_CellQuality[c] = result;
            continue;
        }
        // A flag raised by any ping of the ensemble stays raised.
        m_CellFlagBits[c] |= flags;
        // The two counts let FinishAverage divide by the accepted pings and judge the rejected
        // share. The ping itself is counted by DecodeXb3rpProfile, so m_SampleCount is not
        // advanced here.
        if (result == 1)
            ++m_RejectedCount[c];
        else
            ++m_CellSampleCount[c];
    }
    return TRUE;
}

BOOL CCurrentData::DecodeAuxiliary(Record r)
{
    const uint8_t* p = r.data();
    switch (r[1]) {
    case REC_PROBE_CHECK: {
        if (!Fits(r, 8))
            return FALSE;
        const int samples = bytes::U16(p, 4);
        // The beams' sample blocks follow each other from offset 8 and end before the checksum.
        if (!Fits(r, 8 + static_cast<size_t>(std::min(BeamCount(), 3)) * samples))
            return FALSE;
        float perBeam[3];
        m_BoundaryPosition = VoteBoundaryPosition(p + 8, BeamCount(), samples, perBeam);
        return TRUE;
    }
    case REC_PV_VELOCITY_HEADER:
    case REC_LV_HEADER: {
        if (!Fits(r, 16))
            return FALSE;
        const bool lab = r[1] == REC_LV_HEADER;
        for (int k = 0; k < 4; ++k) {
            const uint8_t noise = bytes::U8(p, 12 + k);
            // DecodeLvVelocity divides by the noise, so its header stores no level below 1; the
            // other header keeps a 0, since ClassicSnr only subtracts.
            m_Noise[k] = lab ? std::max<uint8_t>(noise, 1) : noise;
        }
        // A header opens a new run of counter bytes; without this, its first low byte would be
        // taken for a wrap of the old run.
        m_EnsembleCounter = 0;
        m_CounterWraps = 0;
        return TRUE;
    }
    case REC_RAW_AMPLITUDE:
        if (!Fits(r, 18))
            return FALSE;
        for (int k = 0; k < 4; ++k)
            m_Noise[k] = bytes::U8(p, 14 + k);
        return TRUE;
    case REC_STAGE:
        if (!Fits(r, 22))
            return FALSE;
        // For this kind of instrument the record is accepted but none of its values are stored.
        if (m_Kind == kWaveProfilerKind)
            return TRUE;
        m_Pressure = bytes::U16(p, 10) * 0.001;
        m_Stage = bytes::I16(p, 12) * 0.001;
        m_StageQuality = bytes::U16(p, 14);
        m_PressureStage = bytes::I16(p, 18) * 0.001;
        m_PressureStageQuality = bytes::U16(p, 20);
        m_RecordBlanking = bytes::U16(p, 4) * 0.001;
        return TRUE;
    default:
        return TRUE;
    }
}

// ---- Averages and means -----------------------------------------------------------------

int CCurrentData::FinishAverage(bool perCell)
{
    // With no pings summed there is nothing to divide, so a second call leaves the finished
    // averages alone.
    const int n = m_SampleCount;
    if (n <= 0)
        return 0;
    const int beams = BeamCount();
    const int cells = ActiveCellCount();
    for (int c = 0; c < cells; ++c) {
        CurrentCell& cell = m_Cell[c];
        // With perCell the velocity and ratio sums hold only accepted pings, so they are divided
        // by that count: with 3 of 10 pings rejected the divisor is 7. If all were rejected the
        // divisor is 1 and the zero sum stays 0. Amplitude and correlation are summed for every
        // ping and use n.
        const double divisor = perCell ? std::max(m_CellSampleCount[c], 1) : n;
        for (int b = 0; b < beams; ++b) {
            cell.m_Velocity[b] /= divisor;
            cell.m_Snr[b] /= divisor;
            cell.m_Amplitude[b] = CheckedRoundToInt<uint16_t>(cell.m_AmplitudeSum[b] / n);
            cell.m_Correlation[b] = CheckedRoundToInt<uint16_t>(cell.m_CorrelationSum[b] / n);
        }
        if (perCell) {
            // With 3 of 10 pings rejected the share is 30 and the quality 1; with 1 of 4 it is 25,
            // which is not above the limit, and the quality is 3. The wide type keeps the product
            // by 100 from overflowing.
            const long long percent = static_cast<long long>(m_RejectedCount[c]) * 100 / n;
            m_CellQuality[c] = percent > 25 ? 1 : 3;
        }
    }
    m_Pressure /= n;
    std::fill(std::begin(m_CellSampleCount), std::end(m_CellSampleCount), 0);
    m_MaxSampleCount = std::max(m_MaxSampleCount, n);
    m_SampleCount = 0;
    // The means come last, because they are formed from the averaged beam values and not from the
    // sums.
    ComputeAmplitudeMeans();
    ComputeCorrelationMeans();
    return 0;
}

namespace {

// The means of the cells over B beams (B fixed, so that the division by it is a constant's).
template <int B>
void AmplitudeMeans(CurrentCell* cells, int n)
{
    for (int c = 0; c < n; ++c) {
        CurrentCell& cell = cells[c];
        uint16_t sum = 0;   // 16 bits, as the mean has always been formed
        double snr = 0.0;
        for (int b = 0; b < B; ++b) {
            // The addition is done in int and cut back to 16 bits at each step; four byte
            // amplitudes reach 1020 at most, so for them nothing is lost.
            sum = static_cast<uint16_t>(sum + cell.m_Amplitude[b]);
            snr += cell.m_Snr[b];
        }
        cell.m_AmplitudeMean = static_cast<uint16_t>(sum / B);
        cell.m_SnrMean = snr / B;
    }
}

} // namespace

void CCurrentData::ComputeAmplitudeMeans()
{
    // Covers the active cells only, so m_ActiveCells and the beam values must be set before this
    // is called.
    const int cells = ActiveCellCount();
    switch (BeamCount()) {
    case 1: AmplitudeMeans<1>(m_Cell, cells); break;
    case 2: AmplitudeMeans<2>(m_Cell, cells); break;
    case 3: AmplitudeMeans<3>(m_Cell, cells); break;
    // BeamCount returns 1 to 4, so this is the four-beam case.
    default: AmplitudeMeans<4>(m_Cell, cells); break;
    }
}

void CCurrentData::ComputeCorrelationMeans()
{
    const int beams = BeamCount();
    for (int c = 0; c < ActiveCellCount(); ++c) {
        CurrentCell& cell = m_Cell[c];
        uint16_t sum = 0;
        for (int b = 0; b < beams; ++b)
            sum = static_cast<uint16_t>(sum + cell.m_Correlation[b]);
        // The fraction is dropped, as for the amplitudes: correlations 90, 91 and 93 sum to 274
        // and give 91.
        cell.m_CorrelationMean = static_cast<uint16_t>(sum / beams);
    }
}
