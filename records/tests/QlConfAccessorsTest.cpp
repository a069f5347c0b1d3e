// Field accessors of CQlConf, tested by family on records filled with random bytes: a setter
// changes only the bits it owns and never a checksum, and the getter gives back what was set.

#include "records/QlConf.h"

#include "platform/ByteAccess.h"
#include "platform/Checked.h"
#include "records/RecordFrame.h"
#include "testsupport/RecordBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

using testsupport::Bytes;

namespace {

// Unscoped, so that a value can index kSizes, kIds and Snapshot::rec directly and be compared with
// the loop counter in ExpectOnlyOwnedChanged. The order hardware, head, user must be the same in
// those arrays and in the list that Take returns.
enum Rec { HW, HEAD, USER };

// Full record lengths in bytes. Four bytes of frame come first and a two-byte checksum last, so
// the part that can be filled freely is the length minus 6, and the checksum starts at the length
// minus 2.
constexpr size_t kSizes[3] = {HARDWARE_CONFIG_SIZE, HEAD_CONFIG_SIZE, USER_CONFIG_SIZE};
// The id handed to BuildRecord for each kind, in Rec order.
constexpr uint8_t kIds[3] = {0x05, 0x04, 0x00};

// A record of the kind with random contents from offset 4 and a correct frame and checksum;
// patch writes words at record offsets before the checksum is made.
Bytes RandomRecord(Rec rec, std::mt19937& rng, const std::function<void(uint8_t*)>& patch = {})
{
    // The image covers the whole record, frame and checksum places included, so that patch can use
    // the same offsets as the record layout constants. Bytes 0 to 3 and the last two are not
    // passed on below, so a patch written there has no effect.
    Bytes image(kSizes[rec]);
    // One number is drawn for each byte before patch runs. The patch therefore cannot shift the
    // random sequence: with the same seed, a patched and an unpatched record differ only in the
    // patched bytes and the checksum.
    for (auto& b : image)
        b = static_cast<uint8_t>(rng());
    // An empty function, which is also what nullptr converts to, means no patch. Calling it would
    // throw std::bad_function_call.
    if (patch)
        patch(image.data());
    // The payload is what lies between the frame and the checksum. For a length of 48 it would be
    // 42 bytes, offsets 4 to 45.
    return testsupport::BuildRecord(kIds[rec], std::span<const uint8_t>(image).subspan(4, kSizes[rec] - 6));
}

// A configuration loaded from three random records; the user record is loaded last so that
// the type derivation cannot touch it afterwards.
CQlConf RandomConf(uint32_t seed, Rec patchRec = USER, const std::function<void(uint8_t*)>& patch = {})
{
    // One generator feeds the three records in turn, so the seed alone fixes their contents.
    // Changing the order of the three calls below would change what each seed produces.
    std::mt19937 rng(seed);
    CQlConf conf;
    // The patch reaches only the record named by patchRec. With the default arguments that is the
    // user record with an empty function, so nothing is patched.
    const Bytes hw = RandomRecord(HW, rng, patchRec == HW ? patch : nullptr);
    const Bytes head = RandomRecord(HEAD, rng, patchRec == HEAD ? patch : nullptr);
    const Bytes user = RandomRecord(USER, rng, patchRec == USER ? patch : nullptr);
    // EXPECT is used because the ASSERT macros return without a value and do not compile in a
    // function that returns one. A refused record is reported as a failure, and the caller still
    // gets the configuration.
    EXPECT_TRUE(conf.SetHardwareConfig(hw.data(), hw.size()));
    EXPECT_TRUE(conf.SetHeadConfig(head.data(), head.size()));
    EXPECT_TRUE(conf.SetUserConfig(user.data(), user.size()));
    return conf;
}

// The bytes of the three records at one moment, indexed by Rec. Tests take one before and one
// after a call and hand both to ExpectOnlyOwnedChanged.
struct Snapshot {
    Bytes rec[3];
};

Snapshot Take(const CQlConf& c)
{
    // The bytes are copied out, so a setter called later cannot alter a snapshot that was taken
    // before it.
    auto copy = [](auto span) { return Bytes(span.begin(), span.end()); };
    // The order of this list has to follow Rec, since the snapshot is indexed by it.
    return {{copy(c.HardwareRecord()), copy(c.HeadRecord()), copy(c.UserRecord())}};
}

// Bits of one 16-bit word that an accessor owns.
struct Bits {
    Rec rec;
    // Byte offset of the word from the start of the record, frame included. The low byte of the
    // word is at off and the high byte at off + 1.
    size_t off;
    // A set bit marks a bit the accessor may change; left out, the whole word is owned. For
    // example, 0x0380 owns bits 7 to 9, which is bit 7 of the first byte and bits 0 and 1 of the
    // second.
    uint16_t mask = 0xFFFF;
};

// Owns a run of whole words. Range(USER, 468, 8) gives the words at 468, 470, 472 and 474. The
// step is two bytes, so an odd byte count would also take in the byte after the run.
std::vector<Bits> Range(Rec rec, size_t off, size_t bytes)
{
    std::vector<Bits> out;
    for (size_t o = off; o < off + bytes; o += 2)
        out.push_back({rec, o, 0xFFFF});
    return out;
}

// Joins two ownership lists with those of a in front. The order matters because the first entry of
// Accessor::owns is the word that the samples' stored value is compared with.
std::vector<Bits> operator+(std::vector<Bits> a, const std::vector<Bits>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Every byte outside the owned bits, the checksums included, is as before.
void ExpectOnlyOwnedChanged(const Snapshot& before, const Snapshot& after, const std::vector<Bits>& owns)
{
    // All three records are compared whatever the accessor owns, so a setter that writes into a
    // record other than its own is caught too.
    for (int r = 0; r < 3; ++r) {
        // One mask byte for each record byte, starting with nothing owned. A record without an
        // entry in owns must therefore come out identical.
        Bytes owned(kSizes[r], 0);
        for (const auto& b : owns)
            if (b.rec == r) {
                // Splits the word mask over its two bytes, low byte first: 0x0380 gives 0x80 at
                // off and 0x03 at off + 1. The masks are combined with OR, so several entries may
                // name the same word.
                owned[b.off] |= static_cast<uint8_t>(b.mask);
                owned[b.off + 1] |= static_cast<uint8_t>(b.mask >> 8);
            }
        // Masking both sides with the complement leaves the bits the accessor does not own. What
        // happens to the owned bits is not judged here; the callers check their values.
        for (size_t i = 0; i < kSizes[r]; ++i)
            EXPECT_EQ(before.rec[r][i] & ~owned[i], after.rec[r][i] & ~owned[i])
                << "record " << r << " byte " << i << " changed outside the accessor's field";
        // The checksum word is compared without regard to the owned bits, so it must stay as it
        // was even if an ownership list were to run into it.
        const size_t sum = kSizes[r] - 2;
        EXPECT_EQ(bytes::U16(before.rec[r].data(), sum), bytes::U16(after.rec[r].data(), sum))
            << "record " << r << " checksum touched";
    }
}

// One call of a setter and what must hold afterwards. All arguments are kept as double so that one
// table can serve setters of different types; the set function of the accessor converts them.
struct Sample {
    // A double holds whole numbers exactly up to 2^53. The largest integer sample,
    // 0x0004000300020001, is a little above 2^50 and so passes through unchanged.
    double in;
    double out;                    // what the getter returns afterwards
    // Compared under the mask of the first owned word, so it is written at its place in the word:
    // bit 5 set is 0x0020, not 1. When it is empty, the stored word is not checked.
    std::optional<uint16_t> stored; // the owned bits of the first owned word afterwards
};

// One row of the table behind the first two tests: what a setter may touch, how to call the setter
// and the getter, and the values to try. The fields with defaults come last so that most rows can
// leave them out.
struct Accessor {
    std::string name;
    std::vector<Bits> owns; // the first entry is the word the samples' stored value is for
    std::function<void(CQlConf&, double)> set;
    std::function<double(CQlConf&)> get; // null for setters without a getter
    // Applied in order to the same configuration, so each sample starts from the state the one
    // before left behind. The factories use this to make a bit go from set to clear and back.
    std::vector<Sample> samples;
    double zeroValue = 0.0;      // getter result on a zero-filled record
    bool mirrored = false;       // every owned word holds the same value afterwards
    std::function<void(CQlConf&)> prepare = nullptr; // state the conversion depends on
};

// Wraps a getter of any arithmetic return type into one returning double, so that integers, flags
// and scaled values can be compared in the same way. The reference is not const because a getter
// may write: GetHeadFrequency turns a stored 200 into 190.
template <typename G>
std::function<double(CQlConf&)> Getter(G g)
{
    return [g](CQlConf& c) { return static_cast<double>((c.*g)()); };
}

// Family factories. Plain words store the low 16 bits of their argument.
template <typename S, typename G>
Accessor Plain(std::string name, Rec rec, size_t off, S set, G get)
{
    // 0x12345 shows that the upper bits are dropped, leaving 0x2345. -1 is stored as 0xFFFF and
    // read back as 65535, so the getter has to return the word unsigned. The final 0 has to clear
    // a word that holds 0xFFFF.
    return {name,
            {{rec, off}},
            [set](CQlConf& c, double v) { (c.*set)(CheckedFloatToInt<int>(v)); },
            Getter(get),
            {{0x1234, 0x1234, 0x1234}, {0x12345, 0x2345, 0x2345}, {-1, 0xFFFF, 0xFFFF}, {0, 0, 0}}};
}

// A plain user word whose setter also writes the same value to a second word. The primary word
// stays first in owns, and mirrored makes the test compare the second word with it after each
// sample.
template <typename S, typename G>
Accessor Mirrored(std::string name, size_t off, size_t mirror, S set, G get)
{
    Accessor a = Plain(name, USER, off, set, get);
    a.owns.push_back({USER, mirror});
    a.mirrored = true;
    return a;
}

// A flag whose setter takes a 16-bit number and sets the bit only for 1.
template <typename S, typename G>
Accessor FlagEq1(std::string name, size_t off, int bit, S set, G get)
{
    // The cast brings the mask back to 16 bits; bit 15 gives 0x8000.
    const auto m = static_cast<uint16_t>(1u << bit);
    // The second 1 is there for the 3 that follows: the bit is set again, so the setter has to
    // clear it and cannot pass by leaving the word alone. 2 and 3 separate this family from
    // FlagNz, where they set the bit.
    return {name,
            {{USER, off, m}},
            [set](CQlConf& c, double v) { (c.*set)(CheckedFloatToInt<WORD>(v)); },
            Getter(get),
            {{1, 1, m}, {0, 0, 0}, {2, 0, 0}, {1, 1, m}, {3, 0, 0}}};
}

// A flag whose setter takes a BOOL and sets the bit for any non-zero value.
template <typename S, typename G>
Accessor FlagNz(std::string name, size_t off, int bit, S set, G get)
{
    const auto m = static_cast<uint16_t>(1u << bit);
    // 2 and -1 each follow a 0, so the bit has to go from clear to set. The getter must return 1
    // for both, not the number that was passed in.
    return {name,
            {{USER, off, m}},
            [set](CQlConf& c, double v) { (c.*set)(CheckedFloatToInt<BOOL>(v)); },
            Getter(get),
            {{1, 1, m}, {0, 0, 0}, {2, 1, m}, {0, 0, 0}, {-1, 1, m}}};
}

// A flag stored inverted: the bit is set for 0, and the getter is 1 when the bit is clear.
template <typename S, typename G>
Accessor FlagInverted(std::string name, size_t off, int bit, S set, G get)
{
    const auto m = static_cast<uint16_t>(1u << bit);
    // The stored column is the opposite of the getter column: 0 sets the bit and reads as 0, while
    // 1 and 7 clear it and read as 1.
    Accessor a{name,
               {{USER, off, m}},
               [set](CQlConf& c, double v) { (c.*set)(CheckedFloatToInt<BOOL>(v)); },
               Getter(get),
               {{0, 0, m}, {1, 1, 0}, {0, 0, m}, {7, 1, 0}}};
    // In a zero-filled record the bit is clear, which the inverted getter reports as 1.
    a.zeroValue = 1.0;
    return a;
}

// A two-bit code: 1..3 stored as the bits, anything else clears them.
template <typename S, typename G>
Accessor Code(std::string name, size_t off, int shift, S set, G get)
{
    // Two neighbouring bits starting at shift; a shift of 5 would give 0x0060.
    const auto m = static_cast<uint16_t>(3u << shift);
    auto bits = [shift](unsigned code) { return static_cast<uint16_t>(code << shift); };
    // The second 2 puts a bit in place so that the 4 after it has to clear the field. Stored
    // without a range check, 4 would land on the bit above the field and fail the ownership check,
    // and -1 would set bits all the way up the word.
    return {name,
            {{USER, off, m}},
            [set](CQlConf& c, double v) { (c.*set)(CheckedFloatToInt<int>(v)); },
            Getter(get),
            {{1, 1, bits(1)}, {2, 2, bits(2)}, {3, 3, bits(3)}, {0, 0, 0}, {2, 2, bits(2)}, {4, 0, 0}, {-1, 0, 0}}};
}

// For setters that take the double as it is. The samples come from the caller because scale,
// rounding and limits differ from field to field. In a truncated field, 0.29 x 100 is just below
// 29 in binary floating point and is stored as 28. In a rounded one, 0.0296 x 1000 = 29.6 becomes
// 30. The getter value is the stored word scaled back, so 2.99 stored as 29 tenths reads as 2.9.
template <typename S, typename G>
Accessor Scaled(std::string name, size_t off, S set, G get, std::vector<Sample> samples)
{
    return {name, {{USER, off}}, [set](CQlConf& c, double v) { (c.*set)(v); }, Getter(get), std::move(samples)};
}

// A setter without argument that stores a fixed word.
template <typename S, typename G>
Accessor Fixed(std::string name, size_t off, S set, G get, uint16_t value)
{
    // The setter takes no argument, so the sample's input of 0 is only a filler. The getter is
    // expected to give the same word as an unsigned number, for example 0x8000 as 32768.
    return {name, {{USER, off}}, [set](CQlConf& c, double) { (c.*set)(); }, Getter(get), {{0, double(value), value}}};
}

// Builds the OLE date, a count of days with the time of day as the fraction, for use as a sample
// value. If the conversion fails, the failure is reported and the date stays 0.
DATE MakeDate(int y, int mo, int d, int h, int mi, int s)
{
    SYSTEMTIME st = testsupport::MakeTime(y, mo, d, h, mi, s);
    DATE date = 0;
    EXPECT_TRUE(SystemTimeToVariantTime(&st, &date));
    return date;
}

// NOLINTNEXTLINE(readability-function-size): one table, an entry per accessor
std::vector<Accessor> AllAccessors()
{
    using C = CQlConf;
    using namespace usercfg;
    // Several rows may name the same word, as the three for SYSTEM33 do; they do not disturb each
    // other because each row runs on new configurations. Limits appear as samples: a pressure
    // offset of 40.0 is held at 0x7FFF and reads 32.767, and BCD 150 is held at 99, stored as
    // 0x99. A date of 1e9 stores 0x9999 in the first clock word and reads as 0. TimingFlag1 and
    // TimingFlag3Clear own two bits because their setters also clear the bit below the flag.
    std::vector<Accessor> t = {
        // Plain words.
        Plain("T1", USER, T1, &C::SetT1, &C::GetT1),
        Plain("T2", USER, T2, &C::SetT2, &C::GetT2),
        Plain("T3", USER, T3, &C::SetT3, &C::GetT3),
        Plain("T4", USER, T4, &C::SetT4, &C::GetT4),
        Plain("T5", USER, T5, &C::SetT5, &C::GetT5),
        Plain("Pings", USER, PINGS, &C::SetPings, &C::GetPings),
        Plain("AverageInterval", USER, AVERAGE_INTERVAL, &C::SetAverageInterval, &C::GetAverageInterval),
        Plain("NumberOfBeams", USER, BEAMS, &C::SetNumberOfBeams, &C::GetNumberOfBeams),
        Plain("System11", USER, SYSTEM11, &C::SetSystem11, &C::GetSystem11),
        Plain("System12", USER, SYSTEM12, &C::SetSystem12, &C::GetSystem12),
        Plain("System13", USER, SYSTEM13, &C::SetSystem13, &C::GetSystem13),
        Plain("CompassUpdateRate", USER, COMPASS_UPDATE_RATE, &C::SetCompassUpdateRate, &C::GetCompassUpdateRate),
        Plain("CoordinateSystem", USER, COORDINATE_SYSTEM, &C::SetCoordinateSystem, &C::GetCoordinateSystem),
        Plain("NumberOfCells", USER, CELLS, &C::SetNumberOfCells, &C::GetNumberOfCells),
        Plain("CellSize", USER, CELL_SIZE, &C::SetCellSize, &C::GetCellSize),
        Plain("MeasurementInterval", USER, MEASUREMENT_INTERVAL, &C::SetMeasurementInterval,
              &C::GetMeasurementInterval),
        Plain("WrapMode", USER, WRAP_MODE, &C::SetWrapMode, &C::GetWrapMode),
        Plain("DiagnosticsSamples", USER, DIAGNOSTICS_SAMPLES, &C::SetDiagnosticsSamples, &C::GetDiagnosticsSamples),
        Plain("DiagnosticsBeams", USER, DIAGNOSTICS_BEAMS, &C::SetDiagnosticsBeams, &C::GetDiagnosticsBeams),
        Plain("DiagnosticsPings", USER, DIAGNOSTICS_PINGS, &C::SetDiagnosticsPings, &C::GetDiagnosticsPings),
        Plain("QcBeamMask", USER, QC_BEAM_MASK, &C::SetQcBeamMask, &C::GetQcBeamMask),
        Plain("CorrelationThreshold", USER, QC_CORRELATION_THRESHOLD, &C::SetCorrelationThreshold,
              &C::GetCorrelationThreshold),
        Plain("DeploymentDays", USER, DEPLOYMENT_DAYS, &C::SetDeploymentDays, &C::GetDeploymentDays),
        Plain("T3Lag2", USER, T3_LAG2, &C::SetT3Lag2, &C::GetT3Lag2),
        Plain("T2Lag2", USER, T2_LAG2, &C::SetT2Lag2, &C::GetT2Lag2),
        Plain("ConfigWord380", USER, CONFIG_WORD_380, &C::SetConfigWord380, &C::GetConfigWord380),
        Plain("ModemDeviceId", USER, MODEM_DEVICE_ID, &C::SetModemDeviceId, &C::GetModemDeviceId),
        Plain("WaveProcMethod", USER, WAVE_METHOD, &C::SetWaveProcMethod, &C::GetWaveProcMethod),
        Plain("WaveSpectrumType", USER, WAVE_SPECTRUM, &C::SetWaveSpectrumType, &C::GetWaveSpectrumType),
        Plain("WaveBeamMask", USER, WAVE_BEAM_MASK, &C::SetWaveBeamMask, &C::GetWaveBeamMask),
        Plain("CalendarInterval1", USER, CALENDAR_INTERVAL1, &C::SetCalendarInterval1, &C::GetCalendarInterval1),
        Plain("CalendarInterval2", USER, CALENDAR_INTERVAL2, &C::SetCalendarInterval2, &C::GetCalendarInterval2),
        Plain("CalendarWord", USER, CALENDAR_WORD, &C::SetCalendarWord, &C::GetCalendarWord),
        Plain("WaveMode", USER, WAVE_MODE, &C::SetWaveMode, &C::GetWaveMode),
        Plain("WaveCellPosition", USER, WAVE_CELL_POSITION, &C::SetWaveCellPosition, &C::GetWaveCellPosition),
        Plain("System35", USER, SYSTEM35, &C::SetSystem35, &C::GetSystem35),
        Plain("WaveCellSize", USER, WAVE_CELL_SIZE, &C::SetWaveCellSize, &C::GetWaveCellSize),
        Plain("WaveSamples", USER, WAVE_SAMPLES, &C::SetWaveSamples, &C::GetWaveSamples),
        Plain("System38", USER, SYSTEM38, &C::SetSystem38, &C::GetSystem38),
        Plain("System39", USER, SYSTEM39, &C::SetSystem39, &C::GetSystem39),
        Plain("BurstSamples", USER, BURST_SAMPLES, &C::SetBurstSamples, &C::GetBurstSamples),
        Plain("System41", USER, SYSTEM41, &C::SetSystem41, &C::GetSystem41),
        Plain("System42", USER, SYSTEM42, &C::SetSystem42, &C::GetSystem42),
        Plain("System43", USER, SYSTEM43, &C::SetSystem43, &C::GetSystem43),
        Plain("System44", USER, SYSTEM44, &C::SetSystem44, &C::GetSystem44),
        Plain("T1Lag2", USER, T1_LAG2, &C::SetT1Lag2, &C::GetT1Lag2),
        Plain("PhaseToVel1", USER, 468, &C::SetPhaseToVel1, &C::GetPhaseToVel1),
        Plain("Ua1", USER, 470, &C::SetUa1, &C::GetUa1),
        Plain("Uah1", USER, 472, &C::SetUah1, &C::GetUah1),
        Plain("PhaseToVel2", USER, 474, &C::SetPhaseToVel2, &C::GetPhaseToVel2),
        Plain("Ua2", USER, 476, &C::SetUa2, &C::GetUa2),
        Plain("Uah2", USER, 478, &C::SetUah2, &C::GetUah2),
        Plain("Lag1", USER, 480, &C::SetLag1, &C::GetLag1),
        Plain("Lag2", USER, 482, &C::SetLag2, &C::GetLag2),
        Plain("HrProfileRange", USER, HR_PROFILE_RANGE, &C::SetHrProfileRange, &C::GetHrProfileRange),
        Plain("System46", USER, 494, &C::SetSystem46, &C::GetSystem46),
        Plain("System49", USER, 500, &C::SetSystem49, &C::GetSystem49),
        Plain("System50", USER, 502, &C::SetSystem50, &C::GetSystem50),
        Plain("System51", USER, 504, &C::SetSystem51, &C::GetSystem51),
        Plain("System52", USER, 506, &C::SetSystem52, &C::GetSystem52),
        Plain("System53", USER, 508, &C::SetSystem53, &C::GetSystem53),
        Plain("HeadBeams", HEAD, headcfg::BEAMS, &C::SetHeadBeams, &C::GetHeadBeams),
        {"System12Low", {{USER, SYSTEM12, 0x00FF}}, [](C& c, double v) { c.SetSystem12Low(CheckedFloatToInt<BYTE>(v)); },
         Getter(&C::GetSystem12Low), {{0xAB, 0xAB, 0x00AB}, {0, 0, 0}}},
        {"System12High", {{USER, SYSTEM12, 0xFF00}}, [](C& c, double v) { c.SetSystem12High(CheckedFloatToInt<BYTE>(v)); },
         Getter(&C::GetSystem12High), {{0xAB, 0xAB, 0xAB00}, {0, 0, 0}}},
        {"DiagnosticsInterval", Range(USER, DIAGNOSTICS_INTERVAL, 4),
         [](C& c, double v) { c.SetDiagnosticsInterval(CheckedFloatToInt<DWORD>(v)); }, Getter(&C::GetDiagnosticsInterval),
         {{0x12345678, 0x12345678, 0x5678}, {10800, 10800, 10800}}},
        {"PhaseToVelPair", Range(USER, 468, 8), [](C& c, double v) { c.SetPhaseToVelPair(CheckedFloatToInt<uint64_t>(v)); },
         Getter(&C::GetPhaseToVelPair), {{double(0x0004000300020001ull), double(0x0004000300020001ull), 0x0001}}},

        // Fixed default words.
        Fixed("DefaultSystem33", SYSTEM33, &C::SetDefaultSystem33, &C::GetSystem33, 0x8000),
        Fixed("DefaultSystem34", WAVE_CELL_POSITION, &C::SetDefaultSystem34, &C::GetWaveCellPosition, 0x4000),
        Fixed("DefaultUa1", 470, &C::SetDefaultUa1, &C::GetUa1, 0x8000),
        Fixed("DefaultUah1", 472, &C::SetDefaultUah1, &C::GetUah1, 0x4000),
        Fixed("DefaultSystem47", 496, &C::SetDefaultSystem47, &C::GetSystem47, 0x8000),
        Fixed("DefaultSystem48", 498, &C::SetDefaultSystem48, &C::GetSystem48, 0x4000),

        // Mirrored words.
        Mirrored("WaveSmoothingBins", WAVE_SMOOTHING_BINS, WAVE_SMOOTHING_BINS_A, &C::SetWaveSmoothingBins,
                 &C::GetWaveSmoothingBins),

        // Scaled values: truncated unless noted; the stored word is the product's integer part.
        Scaled("LowSnrThreshold", QC_LOW_SNR, &C::SetLowSnrThreshold, &C::GetLowSnrThreshold,
               {{3.0, 3.0, 30}, {2.99, 2.9, 29}, {-1.0, 0.0, 0}, {1e9, 6553.5, 0xFFFF}}),
        Scaled("SidelobeFraction", QC_SIDELOBE_FRACTION, &C::SetSidelobeFraction, &C::GetSidelobeFraction,
               {{0.29, 0.28, 28}, {0.9, 0.9, 90}}),
        {"QcWord348", {{USER, QC_WORD_348}}, [](C& c, double v) { c.SetQcWord348(v); }, nullptr,
         {{0.29, 0, 28}, {0.9, 0, 90}}},
        Scaled("EchoSpikeThreshold", QC_ECHO_SPIKE, &C::SetEchoSpikeThreshold, &C::GetEchoSpikeThreshold,
               {{70.0, 70.0, 700}, {12.34, 12.3, 123}}),
        Scaled("VelocityVariationStd", QC_VELOCITY_VARIATION, &C::SetVelocityVariationStd,
               &C::GetVelocityVariationStd, {{5.0, 5.0, 50}, {std::nan(""), 0.0, 0}}),
        Scaled("WaveStartFrequency", WAVE_START_FREQUENCY, &C::SetWaveStartFrequency, &C::GetWaveStartFrequency,
               {{0.02, 0.02, 20}, {0.4999, 0.499, 499}}),
        Scaled("WaveAstStartFrequency", WAVE_AST_START_FREQUENCY, &C::SetWaveAstStartFrequency,
               &C::GetWaveAstStartFrequency, {{0.02, 0.02, 20}}),
        Scaled("WaveFrequencyStep", WAVE_FREQUENCY_STEP, &C::SetWaveFrequencyStep, &C::GetWaveFrequencyStep,
               {{0.01, 0.01, 10}}),
        Scaled("WaveMountingHeight", WAVE_MOUNTING_HEIGHT, &C::SetWaveMountingHeight, &C::GetWaveMountingHeight,
               {{0.5, 0.5, 5}, {12.39, 12.3, 123}}),
        Scaled("WaveStore414", WAVE_STORE_414, &C::SetWaveStore414, &C::GetWaveStore414, {{0.2, 0.2, 200}}),
        Scaled("System33Milli (rounded)", SYSTEM33, &C::SetSystem33Milli, &C::GetSystem33Milli,
               {{0.0296, 0.030, 30}, {-0.0296, -0.030, 0xFFE2}, {0.0294, 0.029, 29}}),
        Scaled("System33Percent (rounded)", SYSTEM33, &C::SetSystem33Percent, &C::GetSystem33Percent,
               {{100.0, 100, 32767}, {50.0, 50, 16384}, {0.0, 0, 0}}),
        Scaled("SoundSpeed (rounded)", SOUND_SPEED, &C::SetSoundSpeed, &C::GetSoundSpeed,
               {{1500.0, 1500.0, 16384}, {1480.5, 1480.0, 16171}}),

        // Scaled and mirrored.
        {"WaveEndFrequency", {{USER, WAVE_END_FREQUENCY}, {USER, WAVE_END_FREQUENCY_MIRROR}},
         [](C& c, double v) { c.SetWaveEndFrequency(v); }, Getter(&C::GetWaveEndFrequency),
         {{0.49, 0.49, 490}, {0.2999, 0.299, 299}}, 0.0, true},
        {"WaveAstEndFrequency", {{USER, WAVE_AST_END_FREQUENCY}, {USER, WAVE_AST_END_FREQUENCY_MIRROR}},
         [](C& c, double v) { c.SetWaveAstEndFrequency(v); }, Getter(&C::GetWaveAstEndFrequency),
         {{0.49, 0.49, 490}}, 0.0, true},
        {"CompassOffset", {{USER, WAVE_COMPASS_OFFSET}, {USER, QC_COMPASS_OFFSET_COPY}},
         [](C& c, double v) { c.SetCompassOffset(v); }, Getter(&C::GetCompassOffset),
         {{-12.34, -12.3, 0xFF85}, {400.0, 400.0, 4000}}, 0.0, true},
        {"PressureOffset", {{USER, WAVE_PRESSURE_OFFSET}, {USER, QC_PRESSURE_OFFSET_COPY}},
         [](C& c, double v) { c.SetPressureOffset(v); }, Getter(&C::GetPressureOffset),
         {{-1.5, -1.5, 0xFA24}, {40.0, 32.767, 0x7FFF}}, 0.0, true},

        // BCD bytes, each the low or high byte of its word.
        {"Bcd426", {{USER, BCD_426, 0x00FF}}, [](C& c, double v) { c.SetBcd426(CheckedFloatToInt<unsigned>(v)); },
         Getter(&C::GetBcd426), {{42, 42, 0x0042}, {150, 99, 0x0099}, {0x1FF, 99, 0x0099}}},
        {"Bcd427", {{USER, BCD_426, 0xFF00}}, [](C& c, double v) { c.SetBcd427(CheckedFloatToInt<unsigned>(v)); },
         Getter(&C::GetBcd427), {{42, 42, 0x4200}, {7, 7, 0x0700}}},
        {"Bcd430", {{USER, BCD_430, 0x00FF}}, [](C& c, double v) { c.SetBcd430(CheckedFloatToInt<unsigned>(v)); },
         Getter(&C::GetBcd430), {{59, 59, 0x0059}}},
        {"Bcd431", {{USER, BCD_430, 0xFF00}}, [](C& c, double v) { c.SetBcd431(CheckedFloatToInt<unsigned>(v)); },
         Getter(&C::GetBcd431), {{31, 31, 0x3100}}},

        // The deployment start clock: minute and second in the first word.
        {"DeploymentTime", Range(USER, DEPLOYMENT_TIME, 6), [](C& c, double v) { c.SetDeploymentTime(v); },
         Getter(&C::GetDeploymentTime),
         {{MakeDate(2021, 3, 4, 5, 6, 7), MakeDate(2021, 3, 4, 5, 6, 7), 0x0706},
          {MakeDate(1995, 12, 31, 23, 59, 58), MakeDate(1995, 12, 31, 23, 59, 58), 0x5859},
          {1e9, 0.0, 0x9999}}},

        // Flags of the timing control word.
        {"TimingFlag1 (clears bit 0)", {{USER, TIMING_CONTROL, 0x0003}},
         [](C& c, double v) { c.SetTimingFlag1(CheckedFloatToInt<WORD>(v)); }, Getter(&C::IsTimingFlag1),
         {{1, 1, 0x0002}, {0, 0, 0}, {2, 0, 0}}},
        FlagNz("TimingFlag3", TIMING_CONTROL, TIMING_FLAG3, &C::SetTimingFlag3, &C::IsTimingFlag3),
        {"TimingFlag3Clear (clears bit 2)", {{USER, TIMING_CONTROL, 0x000C}},
         [](C& c, double v) { c.SetTimingFlag3Clear(CheckedFloatToInt<BOOL>(v)); }, Getter(&C::IsTimingFlag3Clear),
         {{0, 0, 0x0008}, {1, 1, 0}, {5, 1, 0}}, 1.0},
        FlagNz("TimingFlag10", TIMING_CONTROL, TIMING_FLAG10, &C::SetTimingFlag10, &C::IsTimingFlag10),
        Code("TimingCode", TIMING_CONTROL, TIMING_CODE_SHIFT, &C::SetTimingCode, &C::GetTimingCode),
        {"ZCellPowerCode", {{USER, TIMING_CONTROL, 0xC000}},
         [](C& c, double v) { c.SetZCellPowerCode(CheckedFloatToInt<int>(v)); }, Getter(&C::IsZCellPowerCode1),
         {{1, 1, 0x4000}, {2, 0, 0x8000}, {3, 0, 0xC000}, {0, 0, 0}, {9, 0, 0}}},

        // Power control.
        FlagNz("PowerFlag0", POWER_CONTROL, POWER_FLAG0, &C::SetPowerFlag0, &C::IsPowerFlag0),
        FlagNz("PowerFlag1", POWER_CONTROL, POWER_FLAG1, &C::SetPowerFlag1, &C::IsPowerFlag1),
        Code("PowerLevel", POWER_CONTROL, POWER_LEVEL_SHIFT, &C::SetPowerLevel, &C::GetPowerLevel),

        // System11: bit 5, and the mode code that writes the whole word.
        FlagEq1("System11Bit5", SYSTEM11, SYSTEM11_HALF_PINGS, &C::SetSystem11Bit5, &C::IsSystem11Bit5),
        {"ModeCode", {{USER, SYSTEM11}}, [](C& c, double v) { c.SetModeCode(CheckedFloatToInt<int>(v)); },
         Getter(&C::GetModeCode),
         {{1, 1, 0x2AD2}, {2, 2, 0x2AD3}, {3, 3, 0x49C3}, {0, 0, 0x4ECC}, {7, 0, 0x4ECC}}},

        // Mode word.
        FlagEq1("ModeFlag0", MODE_WORD, MODE_FLAG0, &C::SetModeFlag0, &C::IsModeFlag0),
        FlagEq1("DiagnosticsEnabled", MODE_WORD, MODE_DIAGNOSTICS, &C::SetDiagnosticsEnabled,
                &C::IsDiagnosticsEnabled),
        FlagEq1("ModeFlag2", MODE_WORD, MODE_FLAG2, &C::SetModeFlag2, &C::IsModeFlag2),
        FlagEq1("AdvOutputFormat", MODE_WORD, MODE_ADV_OUTPUT, &C::SetAdvOutputFormat, &C::IsAdvOutputFormat),
        {"ClearAdvOutputFormat", {{USER, MODE_WORD, 0x0008}}, [](C& c, double) { c.ClearAdvOutputFormat(); },
         Getter(&C::IsAdvOutputFormat), {{0, 0, 0}}},
        FlagEq1("FineVelocityScaling", MODE_WORD, MODE_FINE_VELOCITY, &C::SetFineVelocityScaling,
                &C::IsFineVelocityScaling),
        FlagEq1("ModeFlag5", MODE_WORD, MODE_FLAG5, &C::SetModeFlag5, &C::IsModeFlag5),
        FlagEq1("ModeFlag6", MODE_WORD, MODE_FLAG6, &C::SetModeFlag6, &C::IsModeFlag6),
        FlagNz("ModeFlag7", MODE_WORD, MODE_FLAG7, &C::SetModeFlag7, &C::IsModeFlag7),
        FlagEq1("ModeFlag8", MODE_WORD, MODE_FLAG8, &C::SetModeFlag8, &C::IsModeFlag8),
        FlagEq1("ModeFlag9", MODE_WORD, MODE_FLAG9, &C::SetModeFlag9, &C::IsModeFlag9),
        FlagNz("ModeFlag10", MODE_WORD, MODE_FLAG10, &C::SetModeFlag10, &C::IsModeFlag10),
        FlagNz("ModeFlag11", MODE_WORD, MODE_FLAG11, &C::SetModeFlag11, &C::IsModeFlag11),
        FlagInverted("ModeFlag12", MODE_WORD, MODE_FLAG12_INVERTED, &C::SetModeFlag12, &C::IsModeFlag12),
        FlagNz("ModeFlag14", MODE_WORD, MODE_FLAG14, &C::SetModeFlag14, &C::IsModeFlag14),
        FlagNz("LongInterval", MODE_WORD, MODE_LONG_INTERVAL, &C::SetLongInterval, &C::IsLongInterval),

        // Mode-test word.
        FlagEq1("ModeTestFlag0", MODE_TEST, MODE_TEST_FLAG0, &C::SetModeTestFlag0, &C::IsModeTestFlag0),
        FlagEq1("ModeTestFlag1", MODE_TEST, MODE_TEST_FLAG1, &C::SetModeTestFlag1, &C::IsModeTestFlag1),
        FlagEq1("ModeTestFlag2", MODE_TEST, MODE_TEST_FLAG2, &C::SetModeTestFlag2, &C::IsModeTestFlag2),
        FlagEq1("CalendarFlag", MODE_TEST, MODE_TEST_CALENDAR, &C::SetCalendarFlag, &C::IsCalendarFlag),
        FlagEq1("ModeTestFlag4", MODE_TEST, MODE_TEST_FLAG4, &C::SetModeTestFlag4, &C::IsModeTestFlag4),
        FlagEq1("ModeTestFlag8", MODE_TEST, MODE_TEST_FLAG8, &C::SetModeTestFlag8, &C::IsModeTestFlag8),
        FlagNz("ModemEnabled", MODE_TEST, MODE_TEST_MODEM, &C::SetModemEnabled, &C::IsModemEnabled),
        FlagEq1("ModemLowPower", MODE_TEST, MODE_TEST_MODEM_LOW_POWER, &C::SetModemLowPower, &C::IsModemLowPower),
        FlagEq1("ModemAsciiFormat", MODE_TEST, MODE_TEST_MODEM_ASCII, &C::SetModemAsciiFormat,
                &C::IsModemAsciiFormat),
        FlagNz("ModeTestFlag12", MODE_TEST, MODE_TEST_FLAG12, &C::SetModeTestFlag12, &C::IsModeTestFlag12),
        FlagNz("ZCellEnabled", MODE_TEST, MODE_TEST_ZCELL, &C::SetZCellEnabled, &C::IsZCellEnabled),
        Code("HrCode1", MODE_TEST, MODE_TEST_HR_CODE1_SHIFT, &C::SetHrCode1, &C::GetHrCode1),
        Code("HrCode2", MODE_TEST, MODE_TEST_HR_CODE2_SHIFT, &C::SetHrCode2, &C::GetHrCode2),

        // QC flags.
        FlagEq1("SidelobeFromBottom", QC_FLAGS, QC_SIDELOBE_BOTTOM, &C::SetSidelobeFromBottom,
                &C::IsSidelobeFromBottom),
        FlagNz("RemoveTiltEnabled", QC_FLAGS, QC_REMOVE_TILT, &C::SetRemoveTiltEnabled, &C::IsRemoveTiltEnabled),
        FlagNz("BeamRejectionEnabled", QC_FLAGS, QC_BEAM_REJECTION, &C::SetBeamRejectionEnabled,
               &C::IsBeamRejectionEnabled),
        {"QcFlag3", {{USER, QC_FLAGS, 0x0008}}, [](C& c, double v) { c.SetQcFlag3(CheckedFloatToInt<BOOL>(v)); }, nullptr,
         {{1, 0, 0x0008}, {0, 0, 0}, {4, 0, 0x0008}}},
        FlagNz("SidelobeRejectionEnabled", QC_FLAGS, QC_SIDELOBE_REJECTION, &C::SetSidelobeRejectionEnabled,
               &C::IsSidelobeRejectionEnabled),
        FlagNz("LowSnrRejectionEnabled", QC_FLAGS, QC_LOW_SNR_REJECTION, &C::SetLowSnrRejectionEnabled,
               &C::IsLowSnrRejectionEnabled),
        FlagNz("EchoSpikeRejectionEnabled", QC_FLAGS, QC_ECHO_SPIKE_REJECTION, &C::SetEchoSpikeRejectionEnabled,
               &C::IsEchoSpikeRejectionEnabled),
        FlagNz("VelocityVariationRejectionEnabled", QC_FLAGS, QC_VELOCITY_VARIATION_REJECTION,
               &C::SetVelocityVariationRejectionEnabled, &C::IsVelocityVariationRejectionEnabled),
        FlagNz("CorrelationThresholdEnabled", QC_FLAGS, QC_CORRELATION_THRESHOLD_ON,
               &C::SetCorrelationThresholdEnabled, &C::IsCorrelationThresholdEnabled),

        // Wave store flags.
        FlagEq1("WaveStoreFlag0", WAVE_STORE_FLAGS, 0, &C::SetWaveStoreFlag0, &C::IsWaveStoreFlag0),
        FlagNz("WaveStoreFlag1", WAVE_STORE_FLAGS, 1, &C::SetWaveStoreFlag1, &C::IsWaveStoreFlag1),
        FlagNz("WaveStoreFlag2", WAVE_STORE_FLAGS, 2, &C::SetWaveStoreFlag2, &C::IsWaveStoreFlag2),
        FlagNz("WaveStoreFlag3", WAVE_STORE_FLAGS, 3, &C::SetWaveStoreFlag3, &C::IsWaveStoreFlag3),
        FlagEq1("WaveStoreFlag4", WAVE_STORE_FLAGS, 4, &C::SetWaveStoreFlag4, &C::IsWaveStoreFlag4),

        // Wave mode word.
        FlagEq1("WaveModeFlag0", WAVE_MODE, WAVE_MODE_FLAG0, &C::SetWaveModeFlag0, &C::IsWaveModeFlag0),
        FlagEq1("WaveModeFlag1", WAVE_MODE, WAVE_MODE_FLAG1, &C::SetWaveModeFlag1, &C::IsWaveModeFlag1),
        FlagNz("WaveModeFlag3", WAVE_MODE, WAVE_MODE_FLAG3, &C::SetWaveModeFlag3, &C::IsWaveModeFlag3),
        FlagNz("WaveSuvEnabled", WAVE_MODE, WAVE_MODE_SUV, &C::SetWaveSuvEnabled, &C::IsWaveSuvEnabled),
        FlagNz("WaveModeFlag5", WAVE_MODE, WAVE_MODE_FLAG5, &C::SetWaveModeFlag5, &C::IsWaveModeFlag5),
        {"WaveModeFlag6", {{USER, WAVE_MODE, 0x0040}}, [](C& c, double v) { c.SetWaveModeFlag6(CheckedFloatToInt<BOOL>(v)); },
         nullptr, {{1, 0, 0x0040}, {0, 0, 0}, {3, 0, 0x0040}}},
        Code("WaveModeCode", WAVE_MODE, WAVE_MODE_CODE_SHIFT, &C::SetWaveModeCode, &C::GetWaveModeCode),
        {"WaveBurstCode", {{USER, WAVE_MODE, 0x0006}}, [](C& c, double v) { c.SetWaveBurstCode(CheckedFloatToInt<int>(v)); },
         Getter(&C::GetWaveBurstCode), {{2, 2, 0x0006}, {1, 1, 0x0002}, {0, 0, 0}, {3, 0, 0}, {2, 2, 0x0006}}},
        {"WaveDataKind", {{USER, WAVE_MODE, 0x0041}}, [](C& c, double v) { c.SetWaveDataKind(CheckedFloatToInt<int>(v)); },
         Getter(&C::GetWaveDataKind), {{2, 2, 0x0040}, {1, 1, 0x0001}, {0, 0, 0}, {2, 2, 0x0040}, {5, 0, 0}}},

        // Extended flags: the lag mode owns bit 2 alone.
        {"HrLagMode", {{USER, EXTENDED_FLAGS, 0x0004}}, [](C& c, double v) { c.SetHrLagMode(CheckedFloatToInt<BOOL>(v)); },
         [](C& c) { return double((c.GetExtendedFlags() >> 2) & 1); }, {{1, 1, 0x0004}, {0, 0, 0}, {9, 1, 0x0004}}},
    };

    // The two wave words scaled by the ping count n: word 14, halved when word 24 bit 5 is set.
    auto pings = [](int n, bool halve) {
        // n and halve are captured by value, since the function returned here runs long after this
        // call has ended.
        return [n, halve](C& c) {
            // Both inputs of the conversion must be fixed before the setter runs, and must stay
            // the same until the getter has run, because the getter multiplies by the ping count
            // again. Without this call the random record would decide them.
            c.SetPings(n);
            c.SetSystem11Bit5(halve ? 1 : 0);
        };
    };
    // sin 25 deg = 0.42261826174, cos 25 deg = 0.90630778704; the words are truncated.
    // 10 pings: sine 2.0 x 10 / (10 x 0.42261826174) = 4.732 -> 4, read back as
    //   4 x 0.42261826174 x 10 x 0.1 = 1.690473046963;
    //   cosine 1000 x 0.01 / (10 x 0.90630778704 x 0.0478) = 23.083 -> 23, read back as
    //   23 x 0.90630778704 x 0.0478 x 10 x 100 = 996.394781068093.
    // Halved to 5 pings: sine 20 / (5 x 0.42261826174) = 9.465 -> 9, read back as
    //   9 x 0.42261826174 x 5 x 0.1 = 1.901782177833; cosine 10 / (5 x 0.0433215122) = 46.166
    //   -> 46, read back as 46 x 0.90630778704 x 0.0478 x 5 x 100 = 996.394781068093.
    struct WaveWords {
        // Expected results for one ping setting: w36 and w40 are the stored words, sine and cosine
        // the values the getters compute back from them.
        bool halve;
        uint16_t w36;
        double sine;
        uint16_t w40;
        double cosine;
    };
    // The two cosine values are equal because 23 x 10 and 46 x 5 are both 230. The sine values
    // differ because truncation leaves 4 x 10 = 40 in one case and 9 x 5 = 45 in the other.
    const WaveWords waveWords[] = {
        {false, 4, 1.690473046963, 23, 996.394781068093},
        {true, 9, 1.901782177833, 46, 996.394781068093},
    };
    for (const WaveWords& w : waveWords) {
        const bool halve = w.halve;
        // 2.0 goes in, but the getter returns the value of the truncated word, so the expected
        // result comes from the table and not from the input. The same holds for the 1000.0 of the
        // cosine.
        Accessor sine = Scaled("System36Sine", WAVE_CELL_SIZE, &C::SetSystem36Sine, &C::GetSystem36Sine,
                               {{2.0, w.sine, w.w36}});
        Accessor cosine = Scaled("System40Cosine", BURST_SAMPLES, &C::SetSystem40Cosine, &C::GetSystem40Cosine,
                                 {{1000.0, w.cosine, w.w40}});
        // Pointers are used so that the name and prepare are set on the two objects themselves;
        // push_back then copies the finished row.
        for (Accessor* a : {&sine, &cosine}) {
            // The same setter appears once for each ping setting, and the name is what tells the
            // two apart in a failure message.
            a->name += halve ? " (pings 10 halved)" : " (pings 10)";
            a->prepare = pings(10, halve);
            t.push_back(*a);
        }
    }

    // Turning on flag 14 of the mode-test word also rewrites the processing store.
    std::vector<Bits> store = Range(USER, QC_LOW_SNR, 18) + Range(USER, WAVE_METHOD, 32) +
                              Range(USER, WAVE_STORE_FLAGS, 6);
    Accessor flag14 = FlagNz("ModeTestFlag14", MODE_TEST, MODE_TEST_FLAG14, &C::SetModeTestFlag14,
                             &C::IsModeTestFlag14);
    // The store is appended after the flag's own entry, so the stored value of the samples is
    // still compared with the flag bit in MODE_TEST. Owning the other words means that they may
    // change; this row does not say what they must contain.
    flag14.owns = flag14.owns + store;
    t.push_back(flag14);

    // Salinity owns its word and the sound-speed table it rebuilds.
    t.push_back({"Salinity (rounded)", std::vector<Bits>{{USER, SALINITY}} + Range(USER, SOUND_SPEED_TABLE, 180),
                 [](C& c, double v) { c.SetSalinity(v); }, Getter(&C::GetSalinity),
                 {{35.0, 35.0, 350}, {34.96, 35.0, 350}, {0.04, 0.0, 0}}});
    return t;
}

// Runs each row of the table on three random configurations. For each sample it takes a snapshot,
// calls the setter and takes another, then checks the bits outside the field, the stored word, the
// mirror and last the getter.
TEST(QlConfAccessors, SettersChangeOnlyTheirBitsAndGettersReturnWhatWasSet)
{
    for (const Accessor& a : AllAccessors()) {
        SCOPED_TRACE(a.name);
        // The list must have an entry because front() on an empty vector is undefined. ASSERT ends
        // the test here instead of going on to that call.
        ASSERT_FALSE(a.owns.empty());
        // A setter that wrongly writes a neighbouring bit goes unnoticed when the record happens
        // to hold the same value there. Different random contents make it unlikely that this
        // happens with all three seeds.
        for (uint32_t seed : {1u, 2u, 3u}) {
            CQlConf conf = RandomConf(seed);
            // Done before the first snapshot, so the words changed here do not count as changes
            // made by the setter.
            if (a.prepare)
                a.prepare(conf);
            for (const Sample& s : a.samples) {
                SCOPED_TRACE(testing::Message() << "seed " << seed << ", value " << s.in);
                // Taken anew for each sample, so a failure belongs to this call and not to an
                // earlier one.
                const Snapshot before = Take(conf);
                a.set(conf, s.in);
                const Snapshot after = Take(conf);
                ExpectOnlyOwnedChanged(before, after, a.owns);
                const Bits& first = a.owns.front();
                // Read from the snapshot and not through the getter, so that a setter and a getter
                // that are wrong in the same way do not hide each other.
                const uint16_t word = bytes::U16(after.rec[first.rec].data(), first.off);
                if (s.stored) {
                    // Both sides are masked, since the rest of the word holds random bits that
                    // belong to other fields.
                    EXPECT_EQ(word & first.mask, *s.stored & first.mask);
                }
                // Each owned word has to agree with the first one. The first compares with itself,
                // and the mirror follows it in the list.
                if (a.mirrored) {
                    for (const Bits& b : a.owns)
                        EXPECT_EQ(bytes::U16(after.rec[b.rec].data(), b.off) & b.mask, word & first.mask);
                }
                if (a.get) {
                    // The tolerance is for the floating-point products of the scaled getters. For
                    // a date, 1e-9 of a day is less than a tenth of a millisecond, so a clock that
                    // is one second off still fails.
                    EXPECT_NEAR(a.get(conf), s.out, 1e-9);
                }
            }
        }
    }
}

// Checks the getters on a configuration that was constructed and never loaded. The state set by
// prepare is left out on purpose of the case: the ping-scaled getters see a ping count of 0 here
// and must still return 0.
TEST(QlConfAccessors, GettersOnZeroFilledRecordsGiveZero)
{
    for (const Accessor& a : AllAccessors()) {
        // Rows such as QcWord348 have a setter only, and calling an empty function would throw.
        if (!a.get)
            continue;
        SCOPED_TRACE(a.name);
        CQlConf conf;
        // An exact comparison is enough because a zero word scales to exactly 0. The inverted
        // flags and TimingFlag3Clear expect 1 through zeroValue.
        EXPECT_EQ(a.get(conf), a.zeroValue);
    }
}

// ---- Text fields ----------------------------------------------------------------------------

struct TextAccessor {
    const char* name;
    Rec rec;
    size_t off;
    // Length of the field in bytes. No byte is kept for a terminator: text that fills the field to
    // its end has to read back whole.
    size_t len;
    std::function<void(CQlConf&, const std::string&)> set; // null for getters only
    std::function<std::string(const CQlConf&)> get;
};

// Each field is first read from patched records, once full and once with a zero inside. Fields
// with a setter are then written with short, long and empty text in turn.
TEST(QlConfAccessors, TextFieldsStopAtZeroOrFieldEndAndSettersZeroFill)
{
    const TextAccessor table[] = {
        {"DeploymentName", USER, usercfg::DEPLOYMENT_NAME, usercfg::DEPLOYMENT_NAME_LEN,
         [](CQlConf& c, const std::string& s) { c.SetDeploymentName(s); },
         [](const CQlConf& c) { return c.GetDeploymentName(); }},
        {"Comments", USER, usercfg::COMMENTS, usercfg::COMMENTS_LEN,
         [](CQlConf& c, const std::string& s) { c.SetComments(s); }, [](const CQlConf& c) { return c.GetComments(); }},
        {"SerialNumber", HW, hwcfg::SERIAL, hwcfg::SERIAL_LEN, nullptr,
         [](const CQlConf& c) { return c.GetSerialNumber(); }},
        {"HeadSerialNumber", HEAD, headcfg::SERIAL, headcfg::SERIAL_LEN, nullptr,
         [](const CQlConf& c) { return c.GetHeadSerialNumber(); }},
        {"FirmwareVersionText", HW, hwcfg::FIRMWARE, hwcfg::FIRMWARE_LEN, nullptr,
         [](const CQlConf& c) { return c.GetFirmwareVersionText(); }},
        {"KestalFirmwareVersionText", HW, hwcfg::KESTAL_FIRMWARE, hwcfg::KESTAL_FIRMWARE_LEN, nullptr,
         [](const CQlConf& c) { return c.GetKestalFirmwareVersionText(); }},
    };
    const std::string longText(100, 'x');
    for (const auto& t : table) {
        SCOPED_TRACE(t.name);
        // A configuration without loaded records must give empty text for each field.
        EXPECT_EQ(t.get(CQlConf()), "");

        // A field filled to its end reads whole; a zero inside it ends the text.
        for (const bool withZero : {false, true}) {
            // The letters run from A to Z and start over, so a getter that begins at a wrong
            // offset or stops early gives a different string. The patch goes in before the
            // checksum is made, so the record still loads.
            const CQlConf conf = RandomConf(7, t.rec, [&](uint8_t* r) {
                for (size_t i = 0; i < t.len; ++i)
                    r[t.off + i] = static_cast<uint8_t>('A' + i % 26);
                // Only the third byte is zeroed and the letters after it stay. The expected text
                // is "AB", and a getter that merely trims the end of the field would return more.
                if (withZero)
                    r[t.off + 2] = 0;
            });
            std::string expected;
            for (size_t i = 0; i < (withZero ? 2 : t.len); ++i)
                expected += static_cast<char>('A' + i % 26);
            EXPECT_EQ(t.get(conf), expected);
        }

        if (!t.set)
            continue;
        // Starting from random contents makes the zero fill visible: bytes a setter leaves alone
        // would very likely not be 0.
        CQlConf conf = RandomConf(8);
        // The same configuration is used for the three texts, so the empty one has to wipe out the
        // long one written just before it.
        for (const std::string& in : {std::string("AB"), longText, std::string()}) {
            const Snapshot before = Take(conf);
            t.set(conf, in);
            // The whole field is owned, not just the length of the text, because the setter also
            // fills the remainder.
            ExpectOnlyOwnedChanged(before, Take(conf), Range(t.rec, t.off, t.len));
            // Text longer than the field is cut to its length; for shorter text, substr returns it
            // unchanged.
            EXPECT_EQ(t.get(conf), in.substr(0, t.len));
            const auto rec = conf.UserRecord();
            // Starts behind the stored text: for "AB" the bytes from 2 up to the end of the field
            // must be 0. When the text fills the field or is longer, the loop has nothing to
            // check.
            for (size_t i = std::min(in.size(), t.len); i < t.len; ++i)
                EXPECT_EQ(rec[t.off + i], 0) << "byte " << i << " of the field not zero-filled";
        }
    }
}

// ---- Getter-only fields of the hardware, head and user records --------------------------------

struct GetterCase {
    const char* name;
    Rec rec;
    size_t off;
    // The complete word written into an otherwise random record. Bits outside the tested field are
    // chosen on purpose, so a getter that looks at the wrong bits gives another result.
    uint16_t word;
    std::function<double(CQlConf&)> get;
    double expected;
};

// Each case writes a known word into its record, loads it and compares the getter's result. The
// setters are not involved, so these cases also reach fields of the hardware and head records.
TEST(QlConfAccessors, GettersReadTheirBitsOfTheWord)
{
    using C = CQlConf;
    // The "clear" rows set the bits around the tested one: 0xFDFF is all bits but bit 9.
    // HasAnalogCalibration returns the masked bit itself, so 8 is expected and not 1. Word 0xABCD
    // is split into 0xBCD, the low 12 bits, and 0xA, the top four. For GetPowerOutput bit 1 comes
    // before bit 2, so 0x0006 gives 1, and 0xFFF9, with both clear, gives 0.
    const GetterCase table[] = {
        {"SdCardWriteProtected", HW, hwcfg::CONFIG_WORD, 0x0200, Getter(&C::IsSdCardWriteProtected), 1},
        {"SdCardWriteProtected clear", HW, hwcfg::CONFIG_WORD, 0xFDFF, Getter(&C::IsSdCardWriteProtected), 0},
        {"SdCardInserted", HW, hwcfg::CONFIG_WORD, 0x0400, Getter(&C::IsSdCardInserted), 1},
        {"SdCardReady", HW, hwcfg::CONFIG_WORD, 0x0800, Getter(&C::IsSdCardReady), 1},
        {"SdCardSdhc", HW, hwcfg::CONFIG_WORD, 0x1000, Getter(&C::IsSdCardSdhc), 1},
        {"SdCardSupported", HW, hwcfg::CONFIG_WORD, 0x2000, Getter(&C::IsSdCardSupported), 1},
        {"SdCardSupported clear", HW, hwcfg::CONFIG_WORD, 0xDFFF, Getter(&C::IsSdCardSupported), 0},
        {"HardwareFlag14", HW, hwcfg::CONFIG_WORD, 0x4000, Getter(&C::GetHardwareFlag14), 1},
        {"AnalogInput1A1", HW, hwcfg::ANALOG1_A1, 0xBEEF, Getter(&C::GetAnalogInput1A1), 0xBEEF},
        {"InternalCodeVersion", HW, hwcfg::INTERNAL_CODE_VERSION, 0x8001, Getter(&C::GetInternalCodeVersion), 0x8001},
        {"HardwareRevision", HW, hwcfg::HARDWARE_REVISION, 3, Getter(&C::GetHardwareRevision), 3},
        {"HighVelocityRange", HW, hwcfg::STATUS_WORD, 0x0001, Getter(&C::IsHighVelocityRange), 1},
        {"HighVelocityRange clear", HW, hwcfg::STATUS_WORD, 0xFFFE, Getter(&C::IsHighVelocityRange), 0},
        {"PowerOutput battery", HW, hwcfg::STATUS_WORD, 0x0002, Getter(&C::GetPowerOutput), 1},
        {"PowerOutput battery wins", HW, hwcfg::STATUS_WORD, 0x0006, Getter(&C::GetPowerOutput), 1},
        {"PowerOutput 12V", HW, hwcfg::STATUS_WORD, 0x0004, Getter(&C::GetPowerOutput), 2},
        {"PowerOutput 5V", HW, hwcfg::STATUS_WORD, 0xFFF9, Getter(&C::GetPowerOutput), 0},
        {"AnalogCalibration", HW, hwcfg::STATUS_WORD, 0xFFFF, Getter(&C::HasAnalogCalibration), 8},
        {"AnalogCalibration clear", HW, hwcfg::STATUS_WORD, 0xFFF7, Getter(&C::HasAnalogCalibration), 0},
        {"AnalogInput1A0", HW, hwcfg::ANALOG1_A0, 0x1234, Getter(&C::GetAnalogInput1A0), 0x1234},
        {"SyncDataOutDelay", HW, hwcfg::SYNC_DATA_OUT_DELAY, 0xFF12, Getter(&C::GetSyncDataOutDelay), 0x12},
        {"SyncPowerDownDelay", HW, hwcfg::SYNC_DATA_OUT_DELAY, 0xFF12, Getter(&C::GetSyncPowerDownDelay), 0xFF},
        {"AnalogInput2A1", HW, hwcfg::ANALOG2_A1, 0x4321, Getter(&C::GetAnalogInput2A1), 0x4321},
        {"AnalogInput2A0", HW, hwcfg::ANALOG2_A0, 0x0F0F, Getter(&C::GetAnalogInput2A0), 0x0F0F},
        {"SerialOutputDelay", HW, hwcfg::SERIAL_OUTPUT, 0xABCD, Getter(&C::GetSerialOutputDelay), 0xBCD},
        {"NumberOfResends", HW, hwcfg::SERIAL_OUTPUT, 0xABCD, Getter(&C::GetNumberOfResends), 0xA},
        {"PressureSensor", HEAD, headcfg::SENSOR_WORD, 0x0001, Getter(&C::HasPressureSensor), 1},
        {"Compass", HEAD, headcfg::SENSOR_WORD, 0x0002, Getter(&C::HasCompass), 1},
        {"Compass clear", HEAD, headcfg::SENSOR_WORD, 0xFFFD, Getter(&C::HasCompass), 0},
        {"TiltSensor", HEAD, headcfg::SENSOR_WORD, 0x0004, Getter(&C::HasTiltSensor), 1},
        {"HeadFlag8", HEAD, headcfg::SENSOR_WORD, 0x0100, Getter(&C::GetHeadFlag8), 1},
        {"HeadFlag10", HEAD, headcfg::SENSOR_WORD, 0x0400, Getter(&C::GetHeadFlag10), 1},
        {"HeadFlag10 clear", HEAD, headcfg::SENSOR_WORD, 0xFBFF, Getter(&C::GetHeadFlag10), 0},
        {"HeadFrequency", HEAD, headcfg::FREQUENCY, 1000, Getter(&C::GetHeadFrequency), 1000},
        {"HeadFrequency 200 read as 190", HEAD, headcfg::FREQUENCY, 200, Getter(&C::GetHeadFrequency), 190},
        {"TimingControl", USER, usercfg::TIMING_CONTROL, 0xC3A5, Getter(&C::GetTimingControl), 0xC3A5},
        {"PowerControl", USER, usercfg::POWER_CONTROL, 0x0061, Getter(&C::GetPowerControl), 0x0061},
        {"SoftwareVersion", USER, usercfg::SOFTWARE_VERSION, 34100, Getter(&C::GetSoftwareVersion), 34100},
        {"StartCommand", USER, usercfg::START_COMMAND, 20, Getter(&C::GetStartCommand), 20},
        {"ExtendedFlags", USER, usercfg::EXTENDED_FLAGS, 0x002B, Getter(&C::GetExtendedFlags), 0x002B},
        {"ModeCode 0xD2", USER, usercfg::SYSTEM11, 0xFFD2, Getter(&C::GetModeCode), 1},
        {"ModeCode 0xD3", USER, usercfg::SYSTEM11, 0x00D3, Getter(&C::GetModeCode), 2},
        {"ModeCode 0xC3", USER, usercfg::SYSTEM11, 0x12C3, Getter(&C::GetModeCode), 3},
        {"ModeCode other", USER, usercfg::SYSTEM11, 0xD2CC, Getter(&C::GetModeCode), 0},
        {"WaveBurstCode bit 2 alone", USER, usercfg::WAVE_MODE, 0x0004, Getter(&C::GetWaveBurstCode), 0},
        {"WaveDataKind bit 6 wins", USER, usercfg::WAVE_MODE, 0x0041, Getter(&C::GetWaveDataKind), 2},
        {"ZCellPowerCode1 needs 01", USER, usercfg::TIMING_CONTROL, 0xC000, Getter(&C::IsZCellPowerCode1), 0},
        {"AnalogInputUsed bit 1", USER, usercfg::ANALOG_ADDRESSES, 0x0002, Getter(&C::IsAnalogInputUsed), 1},
        {"AnalogInputUsed bit 9", USER, usercfg::ANALOG_ADDRESSES, 0x0200, Getter(&C::IsAnalogInputUsed), 1},
        {"AnalogInputUsed none", USER, usercfg::ANALOG_ADDRESSES, 0xFDDD, Getter(&C::IsAnalogInputUsed), 0},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        for (uint32_t seed : {11u, 12u}) {
            // A new configuration for each case and seed, needed because GetHeadFrequency writes
            // to the record it reads.
            CQlConf conf = RandomConf(seed, c.rec, [&](uint8_t* r) { bytes::PutU16(r, c.off, c.word); });
            EXPECT_EQ(c.get(conf), c.expected);
        }
    }
}

// 0 has to give "0" and not empty text, and 65535 shows that the word is read as unsigned; taken
// as signed it would be "-1".
TEST(QlConfAccessors, KestalIdIsTheDecimalNumber)
{
    for (uint16_t id : {uint16_t(0), uint16_t(1234), uint16_t(65535)}) {
        const CQlConf conf = RandomConf(5, HW, [&](uint8_t* r) { bytes::PutU16(r, hwcfg::KESTAL_ID, id); });
        EXPECT_EQ(conf.GetKestalId(), std::to_string(id));
    }
}

// This getter also writes. The test follows the word from the changed record to the copy handed
// out by GetHeadConfig, where the checksum must fit the new value.
TEST(QlConfAccessors, HeadFrequency200IsRewrittenTo190AndTheChecksumCoversIt)
{
    CQlConf conf = RandomConf(9, HEAD, [](uint8_t* r) { bytes::PutU16(r, headcfg::FREQUENCY, 200); });
    // Must be taken before the first GetHeadFrequency call, while the record still holds 200.
    const Snapshot before = Take(conf);
    EXPECT_EQ(conf.GetHeadFrequency(), 190);
    // The frequency word may change, while the checksum must still be the one for 200. The getter
    // does not bring it up to date itself.
    ExpectOnlyOwnedChanged(before, Take(conf), {{HEAD, headcfg::FREQUENCY}});
    EXPECT_EQ(bytes::U16(conf.HeadRecord().data(), headcfg::FREQUENCY), 190);
    EXPECT_EQ(conf.GetHeadFrequency(), 190);

    // Asking for the whole record is the step that renews the checksum: it was still the old one
    // in the snapshot above, and the record returned here has to pass IsRecordValid.
    const BYTE* head = conf.GetHeadConfig();
    EXPECT_EQ(bytes::U16(head, headcfg::FREQUENCY), 190);
    EXPECT_TRUE(IsRecordValid(head, HEAD_CONFIG_SIZE));
}

// ---- Multi-argument and type-dependent accessors ---------------------------------------------

TEST(QlConfAccessors, TimingFlags789)
{
    struct Case {
        int a, b, c;
        uint16_t bits; // bits 7..9 afterwards
    };
    // Bit 7 is set when a is 0. Bit 9 is set when b is non-zero, and bit 8 when b and c both are.
    // So (1, 1, 0) gives 0x0200 and (0, 5, 5) gives 0x0380, while in (7, 0, 9) the c of 9 has no
    // effect because b is 0.
    const Case table[] = {
        {0, 0, 1, 0x0080}, {0, 0, 0, 0x0080}, {1, 0, 1, 0x0000}, {1, 1, 0, 0x0200},
        {1, 1, 1, 0x0300}, {0, 5, 5, 0x0380}, {7, 0, 9, 0x0000},
    };
    for (const auto& t : table) {
        SCOPED_TRACE(testing::Message() << t.a << "," << t.b << "," << t.c);
        CQlConf conf = RandomConf(21);
        const Snapshot before = Take(conf);
        conf.SetTimingFlags789(t.a, t.b, t.c);
        ExpectOnlyOwnedChanged(before, Take(conf), {{USER, usercfg::TIMING_CONTROL, 0x0380}});
        EXPECT_EQ(conf.GetTimingControl() & 0x0380, t.bits);
        // -1 is a value the getter cannot leave in place unnoticed, so each output must really be
        // written.
        int a = -1, b = -1, c = -1;
        conf.GetTimingFlags789(a, b, c);
        // The first output is 0 in each case, even in those where bit 7 is set; the getter does
        // not report that bit. The other two come from bits 9 and 8.
        EXPECT_EQ(a, 0);
        EXPECT_EQ(b, (t.bits >> 9) & 1);
        EXPECT_EQ(c, (t.bits >> 8) & 1);
    }
}

TEST(QlConfAccessors, AnalogInputRoutingWordsByType)
{
    struct Case {
        int type, in1, in2;
        uint16_t word;
        int get1, get2; // GetAnalogInputRouting afterwards
    };
    // For types other than 1 and 6, in1 writes a 1 into nibble 0 for 1, nibble 2 for 2, and both
    // for 3. With in1 of 1 or "other", in2 writes a 2 into nibble 1, nibble 3 or both; with in1 of
    // 2 or 3, only an in2 of 1 is stored. Types 1 and 6 exchange the places of in1: 1 goes to
    // nibble 2 and 2 to nibble 0. Reading back does not always return the input: (1, 2) gives
    // 0x2001, which reads as (1, 3).
    const Case table[] = {
        // Instruments other than the point velocimeters; in1 or in2 outside 1..3 count as "other".
        {2, 1, 1, 0x0021, 1, 1}, {2, 1, 2, 0x2001, 1, 3}, {2, 1, 3, 0x2021, 1, 3}, {2, 1, 0, 0x0001, 1, 0},
        {2, 2, 1, 0x0120, 2, 1}, {2, 2, 2, 0x0100, 2, 0}, {2, 2, 3, 0x0100, 2, 0}, {2, 2, 0, 0x0100, 2, 0},
        {3, 3, 1, 0x0121, 2, 1}, {3, 3, 2, 0x0101, 2, 0}, {3, 3, 3, 0x0101, 2, 0}, {3, 3, 0, 0x0101, 2, 0},
        {0, 0, 1, 0x0020, 0, 1}, {0, 9, 2, 0x2000, 0, 3}, {0, 0, 3, 0x2020, 0, 3}, {5, 0, 0, 0x0000, 0, 0},
        {4, -1, 4, 0x0000, 0, 0}, {4, 1, -2, 0x0001, 1, 0},
        // Point velocimeters.
        {1, 1, 1, 0x0120, 1, 2}, {6, 1, 2, 0x0120, 1, 2}, {1, 1, 3, 0x0120, 1, 2}, {6, 1, 7, 0x0120, 1, 2},
        {1, 1, 0, 0x0100, 1, 0}, {1, 2, 1, 0x0021, 2, 2}, {6, 2, 2, 0x0201, 2, 1}, {1, 2, 3, 0x0001, 2, 0},
        {1, 2, 0, 0x0001, 2, 0}, {1, 3, 1, 0x0020, 0, 2}, {6, 0, 2, 0x0200, 0, 1}, {1, 0, 3, 0x0000, 0, 0},
        {6, 5, 0, 0x0000, 0, 0},
    };
    for (const auto& t : table) {
        SCOPED_TRACE(testing::Message() << "type " << t.type << " (" << t.in1 << ", " << t.in2 << ")");
        CQlConf conf = RandomConf(31);
        // Set directly, after loading, so the case does not depend on the type derived from the
        // random records. The setter and the getter both choose their layout by it.
        conf.m_InstrumentType = t.type;
        const Snapshot before = Take(conf);
        conf.SetAnalogInputRouting(t.in1, t.in2);
        ExpectOnlyOwnedChanged(before, Take(conf), {{USER, usercfg::ANALOG_ADDRESSES}});
        EXPECT_EQ(bytes::U16(conf.UserRecord().data(), usercfg::ANALOG_ADDRESSES), t.word);
        int in1 = -1, in2 = -1;
        conf.GetAnalogInputRouting(in1, in2);
        EXPECT_EQ(in1, t.get1);
        EXPECT_EQ(in2, t.get2);
    }
}

TEST(QlConfAccessors, AnalogInputRoutingReadsNibblesLowestFirstAndTheLaterWins)
{
    struct Case {
        int type;
        uint16_t word;
        int in1, in2;
    };
    // The digit in a nibble tells which input it belongs to, 1 for in1 and 2 for in2, and the
    // position gives the value; a 3, as in 0x0300, counts for neither. In 0x1111 all nibbles name
    // in1: for type 2 the last one wins and gives 3, for type 1 nibble 3 is ignored and nibble 2
    // gives 1. That is also why 0x2000 reads as (0, 0) for type 1.
    const Case table[] = {
        {2, 0x0101, 2, 0}, // the edge case: (3, 0) written, the later nibble wins
        {2, 0x1111, 3, 0}, {2, 0x2222, 0, 3}, {2, 0x0012, 1, 1}, {2, 0x0300, 0, 0},
        {1, 0x1111, 1, 0}, {1, 0x2000, 0, 0}, {6, 0x0012, 2, 2}, {6, 0x0102, 1, 2},
    };
    for (const auto& t : table) {
        SCOPED_TRACE(testing::Message() << "type " << t.type << " word 0x" << std::hex << t.word);
        CQlConf conf = RandomConf(32, USER, [&](uint8_t* r) { bytes::PutU16(r, usercfg::ANALOG_ADDRESSES, t.word); });
        // This has to come after the load, which derives a type of its own.
        conf.m_InstrumentType = t.type;
        int in1 = -1, in2 = -1;
        conf.GetAnalogInputRouting(in1, in2);
        EXPECT_EQ(in1, t.in1);
        EXPECT_EQ(in2, t.in2);
    }
}

// The same setter and getter are run on two configurations whose serial numbers differ in one
// letter, which is what decides between the two ways of storing the value.
TEST(QlConfAccessors, Xb3rpWaveDataKindUsesTheWholeWordOnlyOnThatPlatform)
{
    for (const bool xb3rp : {true, false}) {
        SCOPED_TRACE(xb3rp ? "XB3RP" : "other");
        CQlConf conf = RandomConf(41, HW, [&](uint8_t* r) {
            // Copies the eight characters without the terminator, so the bytes after them in the
            // serial field stay random.
            std::memcpy(r + hwcfg::SERIAL, xb3rp ? "XB3RP123" : "XB3RQ123", 8);
        });
        struct Sample {
            int in;
            // The bits the setter may change in this mode; stored is compared under the same mask.
            uint16_t mask, stored;
            WORD get;
        };
        // With XB3RP the value is kept as a full word, so 0x1234 comes back as it went in.
        // Otherwise bit 0 alone is used and is set for 1; the 2 comes after the 1 so that the bit
        // really has to be cleared.
        const std::vector<Sample> table = xb3rp ? std::vector<Sample>{{2, 0xFFFF, 2, 2}, {0x1234, 0xFFFF, 0x1234, 0x1234}}
                                                : std::vector<Sample>{{1, 0x0001, 1, 1}, {2, 0x0001, 0, 0}, {0, 0x0001, 0, 0}};
        for (const auto& s : table) {
            const Snapshot before = Take(conf);
            conf.SetXb3rpWaveDataKind(s.in);
            ExpectOnlyOwnedChanged(before, Take(conf), {{USER, usercfg::SYSTEM41, s.mask}});
            EXPECT_EQ(bytes::U16(conf.UserRecord().data(), usercfg::SYSTEM41) & s.mask, s.stored);
            EXPECT_EQ(conf.GetXb3rpWaveDataKind(), s.get);
        }
    }
}

TEST(QlConfAccessors, PingScaledWordsStoreZeroWhenTheQuotientIsUndefined)
{
    struct Case {
        int pings;
        bool halve;
        double value;
    };
    // No pings, one ping halved to none, and values with no integer (NaN, infinity).
    const Case table[] = {{0, false, 2.0}, {1, true, 2.0}, {0, true, -3.0}, {10, false, std::nan("")},
                          {10, false, INFINITY}};
    for (const auto& t : table) {
        SCOPED_TRACE(testing::Message() << "pings " << t.pings << (t.halve ? " halved" : "") << " value " << t.value);
        // The words start out random, so a setter that simply gave up without writing would most
        // likely fail the checks below.
        CQlConf conf = RandomConf(51);
        conf.SetPings(t.pings);
        conf.SetSystem11Bit5(t.halve ? 1 : 0);
        conf.SetSystem36Sine(t.value);
        conf.SetSystem40Cosine(t.value);
        // The plain word getters are used on purpose. The scaled ones multiply by the ping count
        // and would return 0 for zero pings whatever the word holds.
        EXPECT_EQ(conf.GetWaveCellSize(), 0);
        EXPECT_EQ(conf.GetBurstSamples(), 0);
    }
}

TEST(QlConfAccessors, Block486IsTheTwelveWordsAndSystem46To53AreItsLastEight)
{
    CQlConf conf = RandomConf(61);
    // Negative values and -32768 are included to check the sign of the words, and most neighbours
    // differ, so a shifted block would show.
    const std::array<int16_t, 12> block = {-92, -92, -92, -92, -61, -31, 0, 31, 62, 92, 123, -32768};
    const Snapshot before = Take(conf);
    conf.SetBlock486(block);
    // 24 bytes are the twelve words, so the words directly before and after the block must not
    // change.
    ExpectOnlyOwnedChanged(before, Take(conf), Range(USER, usercfg::BLOCK_486, 24));
    EXPECT_EQ(conf.GetBlock486(), block);
    // System46 is at offset 494, four words into the block, so entry i of this list must match
    // block[4 + i].
    const WORD last8[] = {conf.GetSystem46(), conf.GetSystem47(), conf.GetSystem48(), conf.GetSystem49(),
                          conf.GetSystem50(), conf.GetSystem51(), conf.GetSystem52(), conf.GetSystem53()};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(last8[i], static_cast<WORD>(block[4 + i])) << "System" << 46 + i;
}

// Complements the table row for the same setter. There the argument passes through a double, which
// cannot hold this value exactly; here it is given as a 64-bit integer and all four words are
// checked.
TEST(QlConfAccessors, PhaseToVelPairIsFourWordsLowFirst)
{
    CQlConf conf = RandomConf(62);
    // Each word has its own repeated digit, so a wrong order shows at once. Bits 0 to 15 go to the
    // word at 468 and bits 48 to 63 to the one at 474.
    conf.SetPhaseToVelPair(0x4444333322221111ull);
    EXPECT_EQ(conf.GetPhaseToVel1(), 0x1111);
    EXPECT_EQ(conf.GetUa1(), 0x2222);
    EXPECT_EQ(conf.GetUah1(), 0x3333);
    EXPECT_EQ(conf.GetPhaseToVel2(), 0x4444);
    EXPECT_EQ(conf.GetPhaseToVelPair(), 0x4444333322221111ull);
}

} // namespace
