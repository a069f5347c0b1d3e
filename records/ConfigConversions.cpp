// Conversions of CConfig between user units and the instrument's timing words, counts and
// codes, the code tables, derived defaults and recommendations. Each conversion names its
// rounding (half away from zero, floor or ceiling) and keeps the order of operations of the
// instrument's own arithmetic, so that results agree to the last count.
//
// Divisors that come from a file or the user (frequency, beams, cell sizes, ranges, intervals)
// go through GuardedDiv; every count reaches an integer through CheckedFloatToInt, so a damaged
// configuration gives odd numbers but never a fault.
#include "records/Config.h"

#include "platform/Checked.h"
#include "records/RecordHelpers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The XToCount conversions divide by this unit and the CountToX conversions multiply by it, so a
// change here moves both directions of blanking and range together. Other scales are written out
// as literals in both directions, for example 0.00075 for the lab velocimeter, and there each pair
// of methods has to be edited as one.
constexpr double kTimeUnit = 0.02288818359375; // m of range per count (750 / 32768)
constexpr double kNoLimit = std::numeric_limits<double>::infinity();

// Quotient used as an upper limit: no limit when the divisor is 0 or the quotient not finite.
double LimitDiv(double num, double den) { return GuardedDiv(num, den, kNoLimit); }

// Metres per count of the cell-length word for a head frequency: 750 / (F x 4 / 255).
double CellUnit(double f) { return GuardedDiv(750.0, f * 4.0 / 255.0); }
// Metres per count of the pulse word: 750 / (F x 0.0625).
double PulseUnit(double f) { return GuardedDiv(750.0, f * 0.0625); }

} // namespace

double RoundHalfAway(double x)
{
    // NaN and infinity go back unchanged, so the integer conversion at the caller is what deals
    // with them.
    if (!std::isfinite(x))
        return x;
    double t = std::trunc(x);
    const double dropped = x - t;
    if (dropped >= 0.5)
        t += 1.0;
    else if (dropped <= -0.5)
        t -= 1.0;
    return t;
}

// ---- Free conversions and code tables ---------------------------------------------------

int PingIntervalToCount(double x) { return CheckedFloatToInt<int>(std::ceil(x)); }

// Codes 1 to 6 give two to the power of the code; anything else, 0 included, gives 1.
// RateCodeFromRate and PingPeriodFromRateCode use the same numbering, so the tables must stay in
// step.
int SamplingRateFromCode(int code)
{
    static constexpr int kRates[] = {2, 4, 8, 16, 32, 64};
    return code >= 1 && code <= 6 ? kRates[code - 1] : 1;
}

// Each period is 512 divided by the rate that SamplingRateFromCode gives for the same code: code 3
// is 8 and 512 / 8 = 64. The fallback 512 belongs to the fallback rate of 1.
int PingPeriodFromRateCode(int code)
{
    static constexpr int kPeriods[] = {256, 128, 64, 32, 16, 8};
    return code >= 1 && code <= 6 ? kPeriods[code - 1] : 512;
}

// A rate between two table entries takes the code of the next higher one: 10 gives 4, whose rate
// is 16. Rates below 2 and above 64 both give 0, which SamplingRateFromCode reads as 1.
int RateCodeFromRate(int hz)
{
    if (hz == 2)
        return 1;
    if (hz >= 3 && hz <= 4)
        return 2;
    if (hz >= 5 && hz <= 8)
        return 3;
    if (hz >= 9 && hz <= 16)
        return 4;
    if (hz >= 17 && hz <= 32)
        return 5;
    if (hz >= 33 && hz <= 64)
        return 6;
    return 0;
}

int RateCodeFromPeriod(int word)
{
    // Steps must stay in ascending order, since the first one that holds the word wins. A period
    // between entries takes the longer one, so 100 gives code 2 (128), and anything above 256
    // falls through to 0. Words of 8 or less, zero and negatives included, give code 6.
    static constexpr struct {
        int upTo;
        int code;
    } kSteps[] = {{8, 6}, {16, 5}, {32, 4}, {64, 3}, {128, 2}, {256, 1}};
    for (const auto& s : kSteps)
        if (word <= s.upTo)
            return s.code;
    return 0;
}

int LabWordAForRangeCode(int code)
{
    switch (code) {
    case 0: return 35;
    case 1:
    case 2: return 55;
    case 3: return 155;
    case 4: return 325;
    case 5: return 550;
    default: return 150;
    }
}

// Code 3 has no case of its own and takes the default 320, which codes outside the table get as
// well.
int LabWordBForRangeCode(int code)
{
    switch (code) {
    case 0: return 60;
    case 1: return 150;
    case 2: return 140;
    case 4: return 625;
    case 5: return 1050;
    default: return 320;
    }
}

int VelocimeterReceiveCount(int code)
{
    if (code >= 0 && code <= 5)
        return 44;
    return code == 6 ? 200 : 110;
}

// The count is inversely proportional to x, with a numerator chosen by the code; codes 3, 4 and
// those outside the table keep 26. For code 0 and x = 20 the result is 16 x 100 / 20 = 80.
int VelocimeterLoadCount(int x, int code)
{
    double b = 26.0;
    if (code >= 0 && code <= 2)
        b = 16.0;
    else if (code == 5)
        b = 36.0;
    else if (code == 6)
        b = 140.0;
    return CheckedRoundToInt<int>(GuardedDiv(b * 100.0, x));
}

double AnalogOutputRangeFromCode(int code)
{
    switch (code) {
    case 0: return 7.0;
    case 1: return 2.5;
    case 2: return 1.0;
    default: return 0.3;
    }
}

// A shorter range gives a higher number. The limits are inclusive, unlike those in
// PowerLevelForBand, so exactly 5.0 still gives 3. NaN fails each comparison and ends at 0.
int PowerLevelFromRange(double m)
{
    if (m <= 5.0)
        return 3;
    if (m <= 8.0)
        return 2;
    if (m <= 10.0)
        return 1;
    return 0;
}

// Adding size to the numerator gives one cell more than depth + 8 needs: depth 10 with size 2
// gives 20 / 2 = 10 cells, where 18 / 2 would be 9. The lower bound of 1 covers a negative depth
// and a damaged size.
int WaveCellCount(double depth, double size)
{
    return std::max(1, CheckedFloatToInt<int>(std::ceil(GuardedDiv(depth + 8.0 + size, size))));
}

// ---- Distance and count conversions -----------------------------------------------------

int CConfig::PulseLengthToCount(double cm, double frequencyHz) const
{
    const double f = Freq(frequencyHz);
    const double x = cm * 0.01;
    // These three kinds have fixed units that do not depend on the frequency. The divisors 12000
    // and 3000 are the 16 x 750 and 4 x 750 by which CountToPulseLength multiplies on the way
    // back.
    switch (m_Kind) {
    case INSTRUMENT_TYPE_VELOCIMETER: return CheckedFloatToInt<int>(std::ceil(x * 6000000.0 / 12000.0));
    case INSTRUMENT_TYPE_LARGE_PROFILER: return CheckedFloatToInt<int>(std::ceil(x / kTimeUnit));
    case INSTRUMENT_TYPE_LAB_VELOCIMETER: return CheckedFloatToInt<int>(std::ceil(x * 10000000.0 / 3000.0));
    default: break;
    }
    const double v = GuardedDiv(x, PulseUnit(f));
    // The choice of rounding can change the word: 40 cm at 1000000 Hz is 33.3 counts, which is 33
    // when rounded and 34 with the ceiling.
    return CheckedFloatToInt<int>(m_HighResolution || f < kBand410k ? RoundHalfAway(v) : std::ceil(v));
}

// The word covers the pulse and the blank together, so the pulse length is needed here, and
// CountsToBlanking needs the pulse word to take it off again. A changed pulse length therefore
// means a new blanking word, even when the blanking itself stays the same.
int CConfig::BlankingToCount(double blankCm, double pulseCm, double frequencyHz) const
{
    const double f = Freq(frequencyHz);
    const double x = (blankCm + pulseCm) * 0.01;
    if (m_Kind == INSTRUMENT_TYPE_LAB_VELOCIMETER)
        return CheckedFloatToInt<int>(std::ceil(x / 0.00075));
    // The steps 0.0135 and 0.00675 m are 216 x 0.00003125 m with and without the doubling that
    // CountsToBlanking applies below kBand1010k.
    if (m_HighResolution)
        return CheckedRoundToInt<int>(f < kBand1010k ? x / 0.0135 : x / 0.00675);
    const double v = x / kTimeUnit;
    return CheckedFloatToInt<int>(f >= kBand410k ? std::ceil(v) : RoundHalfAway(v));
}

// The two-beam meter rounds down where the other kinds round up, or to nearest in high resolution.
// For 100 cm at 1000000 Hz the quotient is 20.9: the two-beam meter gets 20 and a plain profiler
// 21, which CountToCellSize reads as 100.4 and floors back to 100.
int CConfig::CellSizeToCount(double cm, double frequencyHz) const
{
    const double f = Freq(frequencyHz);
    const double x = cm * 0.01;
    const double d = GuardedDiv(x, CellUnit(f));
    switch (m_Kind) {
    case INSTRUMENT_TYPE_VELOCIMETER: return CheckedFloatToInt<int>(std::ceil(x * 480000.0 / 750.0));
    case INSTRUMENT_TYPE_TWO_BEAM_METER: return CheckedFloatToInt<int>(std::floor(d));
    case INSTRUMENT_TYPE_LARGE_PROFILER:
        return CheckedFloatToInt<int>(std::ceil(f < kBand210k ? x / 0.2220625 : x / 0.09075));
    case INSTRUMENT_TYPE_LAB_VELOCIMETER: return CheckedFloatToInt<int>(std::ceil(x * 1000000.0 / 750.0));
    default: break;
    }
    // Divides the centimetres first and scales to metres afterwards. Using x here would be equal
    // on paper but could differ in the last bit, enough to move the count when the quotient lies
    // near a half.
    if (m_HighResolution)
        return CheckedRoundToInt<int>(f < kBand1010k ? cm / 0.0135 * 0.01 : cm / 0.00675 * 0.01);
    return CheckedFloatToInt<int>(std::ceil(d));
}

int CConfig::RangeToCount(double cm) const
{
    const double x = cm * 0.01;
    if (m_Kind == INSTRUMENT_TYPE_LAB_VELOCIMETER)
        return CheckedFloatToInt<int>(std::ceil(x / 0.00075));
    // The ceiling keeps the count from falling short of the requested range: 500 cm is 218.45
    // counts and becomes 219. High resolution takes the nearest count, 218.
    const double v = x / kTimeUnit;
    return CheckedFloatToInt<int>(m_HighResolution ? RoundHalfAway(v) : std::ceil(v));
}

// Returns centimetres. The velocimeters keep hundredths, rounded down by the floor of 100 times
// the value; other kinds give whole centimetres, except in high resolution, which rounds to
// hundredths.
double CConfig::CountToPulseLength(int16_t t1, double frequencyHz) const
{
    const double f = Freq(frequencyHz);
    const double c = t1 * 100.0;
    switch (m_Kind) {
    case INSTRUMENT_TYPE_VELOCIMETER: return std::floor(c * 16.0 * 750.0 / 6000000.0 * 100.0) * 0.01;
    case INSTRUMENT_TYPE_LARGE_PROFILER: return std::floor(c * kTimeUnit);
    case INSTRUMENT_TYPE_LAB_VELOCIMETER: return std::floor(c * 4.0 * 750.0 / 10000000.0 * 100.0) * 0.01;
    default: break;
    }
    const double v = GuardedDiv(c * 750.0, f * 0.0625);
    return m_HighResolution ? RoundToScale(v, 100.0) : std::floor(v);
}

// Takes the pulse off as CountToPulseLength reads it, already rounded, and rounds the difference
// once more. At 1000000 Hz on a plain profiler, a blank and a pulse of 50 cm each are stored as t1
// = 42 and t2 = 44; these read as a pulse of 50 and floor(100.7 - 50) = 50. The result is negative
// when t2 spans less than the pulse.
double CConfig::CountsToBlanking(int16_t t1, int16_t t2, double frequencyHz) const
{
    const double f = Freq(frequencyHz);
    const double p = CountToPulseLength(t1, f);
    switch (m_Kind) {
    case INSTRUMENT_TYPE_VELOCIMETER: return std::floor((t2 * 100.0 * kTimeUnit - p) * 100.0) * 0.01;
    case INSTRUMENT_TYPE_LAB_VELOCIMETER: return std::floor((t2 * 100.0 * 0.00075 - p) * 100.0) * 0.01;
    default: break;
    }
    if (m_HighResolution) {
        // One count is 216 steps of 0.00003125 m, or 0.675 cm, and twice that below kBand1010k.
        // CountToCellSize uses the same step.
        double w = t2 * 216.0;
        if (f < kBand1010k)
            w *= 2.0;
        return RoundToScale(w * 100.0 * 0.00003125 - p, 100.0);
    }
    return std::floor(t2 * 100.0 * kTimeUnit - p);
}

double CConfig::CountToCellSize(int16_t t3, double frequencyHz) const
{
    const double f = Freq(frequencyHz);
    const double d = t3 * 100.0;
    switch (m_Kind) {
    case INSTRUMENT_TYPE_VELOCIMETER: return std::floor(d * 750.0 / 480000.0 * 100.0) * 0.01;
    case INSTRUMENT_TYPE_LARGE_PROFILER: return std::floor((f < kBand210k ? 0.2220625 : 0.09075) * d);
    case INSTRUMENT_TYPE_LAB_VELOCIMETER: return std::floor(d * 750.0 / 1000000.0 * 100.0) * 0.01;
    default: break;
    }
    if (m_HighResolution) {
        double w = t3 * 216.0;
        if (f < kBand1010k)
            w *= 2.0;
        return RoundToScale(w * 100.0 * 0.00003125, 100.0);
    }
    return std::floor(CellUnit(f) * d);
}

double CConfig::CountToRange(int16_t t4) const
{
    const double d = t4 * 100.0 * kTimeUnit;
    if (m_Kind == INSTRUMENT_TYPE_VELOCIMETER)
        return std::floor(d * 100.0) * 0.01;
    if (m_Kind == INSTRUMENT_TYPE_LAB_VELOCIMETER)
        return std::floor(t4 * 100.0 * 0.00075 * 100.0) * 0.01;
    return m_HighResolution ? RoundHalfAway(d) : std::floor(d);
}

// The count is whole on arrival, so the different roundings can differ only in the last bit left
// by the multiplication by 0.01.
double CConfig::CountToPingInterval(int16_t t5) const
{
    if (m_Kind == INSTRUMENT_TYPE_VELOCIMETER || m_Kind == INSTRUMENT_TYPE_LAB_VELOCIMETER)
        return std::floor(t5 * 100.0) * 0.01;
    return m_HighResolution ? RoundHalfAway(t5) : std::floor(static_cast<double>(t5));
}

// The word holds cell-length counts in steps of 1/256, and the result is in metres.
// DistanceToCounts compares against this method for the two-beam meter, so its floor to hundredths
// there is part of how that word is chosen.
double CConfig::CountsToDistance(WORD word) const
{
    const double f = m_HeadFrequency;
    const double d = word / 256.0;
    if (m_Kind == INSTRUMENT_TYPE_TWO_BEAM_METER)
        return std::floor(CellUnit(f) * d * 100.0) * 0.01;
    if (m_Kind == INSTRUMENT_TYPE_LARGE_PROFILER)
        return RoundToScale(d * (f < kBand210k ? 0.2220625 : 0.09075), m_HighResolution ? 10000.0 : 100.0);
    // The divisor 6144000000 is 256 x 24000000, so the scale works out to 0.0135 or 0.00675 m per
    // 256 steps, the same as in DistanceToCounts.
    if (m_HighResolution)
        return RoundToScale(word / 6144000000.0 * (f < kBand1010k ? 324000.0 : 162000.0), 10000.0);
    return RoundToScale(CellUnit(f) * d, 100.0);
}

WORD CConfig::DistanceToCounts(double m) const
{
    const double f = m_HeadFrequency;
    const double a = m * 256.0;
    double v;
    if (m_Kind == INSTRUMENT_TYPE_LARGE_PROFILER)
        v = f < kBand210k ? a / 0.2220625 : a / 0.09075;
    else if (m_HighResolution)
        v = a * 24000000.0 / (f < kBand1010k ? 324000.0 : 162000.0);
    else
        v = GuardedDiv(a, CellUnit(f));
    // One metre at 1000000 Hz is 5354.25 steps. The other kinds that use CellUnit store 5354,
    // which rounds to 1.00 when read; the two-beam meter would floor it to 0.99, so its search
    // below ends at 5355.
    if (m_Kind != INSTRUMENT_TYPE_TWO_BEAM_METER)
        return CheckedFloatToInt<WORD>(RoundHalfAway(v));

    // The two-beam meter reads its distances rounded down, so the word of a distance is the
    // first word that reads as at least that distance: a distance read from a word then
    // converts back to a word of the same distance, and reading and writing a configuration
    // never shortens its cells. The quotient lands within a word of it; the steps settle the
    // last word against the rounding of the quotient.
    WORD w = CheckedFloatToInt<WORD>(std::ceil(v));
    // The bounds on w keep the unsigned word from wrapping at either end, and the limit of four
    // steps ends the search even when a damaged frequency makes the word read far from m. A NaN
    // distance fails both comparisons and moves nothing.
    for (int step = 0; step < 4 && w < 0xFFFF && CountsToDistance(w) < m; ++step)
        ++w;
    for (int step = 0; step < 4 && w > 0 && CountsToDistance(static_cast<WORD>(w - 1)) >= m; ++step)
        --w;
    return w;
}

// One lag is 750 x 216 / 24000000 = 0.00675 m, and double that below kBand1010k: a lag of 100
// reads as 0.675 m or 1.35 m.
double CConfig::LagToDistance(WORD lag) const
{
    const double d = lag * 750.0 * 216.0 / 24000000.0;
    return m_HeadFrequency < kBand1010k ? d * 2.0 : d;
}

// Truncates, so a distance between two lags gets the shorter one, and a quotient a hair under a
// whole number loses the whole lag. That makes the order of the multiplication and division
// matter.
int CConfig::DistanceToLag(double m) const
{
    return CheckedFloatToInt<int>(std::trunc(m * 24000000.0 / (m_HeadFrequency < kBand1010k ? 324000.0 : 162000.0)));
}

int CConfig::VelocityRangeToLag(double metresPerSecond) const
{
    const double g = m_HeadFrequency < kBand1010k ? 1000000.0 : 2000000.0;
    const double sin25 = std::sin(25.0 / kDegreesPerRadian);
    return CheckedFloatToInt<int>(
        std::trunc(GuardedDiv((1500.0 / (2.0 * g)) * (g / 18.0), 2.0 * metresPerSecond * sin25)));
}

double CConfig::GetVerticalExtent(int n, double size) const
{
    return m_HighResolution ? BeamToVertical3(n * size, m_BeamAngle) : BeamToVertical2(n * size, m_BeamAngle);
}

// Blanking and pulse are in centimetres while cellSize and the result are in metres. The start of
// the profile is never nearer than 14 or 7 cm: with a blank of 5 and a pulse of 3 below
// kBand1010k, 20 cells of 0.1 m reach 0.14 + 2 = 2.14 m.
double CConfig::GetProfileRange(int cells, double cellSize, double blankCm, double pulseCm) const
{
    const double minimum = m_HeadFrequency < kBand1010k ? 14.0 : 7.0;
    return RoundToScale(std::max(blankCm + pulseCm, minimum) * 0.01 + cells * cellSize, 1000.0);
}

int CConfig::CellsForRange(double range, double cellSize, double blankCm, double pulseCm) const
{
    double cells;
    if (m_HighResolution) {
        const double minimum = m_HeadFrequency < kBand1010k ? 14.0 : 7.0;
        // Undoes GetProfileRange with the same minimum start, so the two must change together.
        // Only whole cells count: a range of 2.2 m with a start of 0.14 m and cells of 0.1 m gives
        // 20.6, hence 20.
        cells = std::floor(GuardedDiv(range - std::max(blankCm + pulseCm, minimum) * 0.01, cellSize));
    } else {
        cells = RoundHalfAway(GuardedDiv(range, BeamToVertical2(m_CellSize, m_BeamAngle)));
    }
    const int n = CheckedFloatToInt<int>(cells);
    // Zero and negative counts also become 1, so a range shorter than the blanking still yields
    // one cell.
    return n < 2 ? 1 : n;
}

// ---- Codes and tables -------------------------------------------------------------------

double CConfig::GetNominalVelocityRange(int code) const
{
    // The same code stands for different ranges in the two tables: code 0 is 4.0 for the lab
    // velocimeter and 7.0 elsewhere. A code outside its table gives 0.3 in both cases.
    static constexpr double kLab[] = {4.0, 2.5, 1.0, 0.3, 0.1, 0.03};
    static constexpr double kOthers[] = {7.0, 4.0, 2.0, 1.0, 0.3, 0.1, 0.01};
    if (m_Kind == INSTRUMENT_TYPE_LAB_VELOCIMETER)
        return code >= 0 && code <= 5 ? kLab[code] : 0.3;
    return code >= 0 && code <= 6 ? kOthers[code] : 0.3;
}

// RangeCodeFromLag uses these values as the upper edges of its steps, so a change here needs the
// same change there. Lab code 3 and code 4 of the other kinds come from the defaults, 140 and 130,
// shared with unknown codes.
int CConfig::Lag1ForRangeCode(int code) const
{
    if (m_Kind == INSTRUMENT_TYPE_LAB_VELOCIMETER) {
        switch (code) {
        case 0: return 25;
        case 1: return 40;
        case 2: return 70;
        case 4: return 300;
        case 5: return 500;
        default: return 140;
        }
    }
    switch (code) {
    case 0: return 12;
    case 1: return 20;
    case 2: return 30;
    case 3: return 50;
    case 5: return 300;
    case 6: return 2000;
    default: return 130;
    }
}

// Lab code 1 takes the default 140 along with unknown codes. For the other kinds only codes 0 to 3
// have a second lag, and the rest give 0.
int CConfig::Lag2ForRangeCode(int code) const
{
    if (m_Kind == INSTRUMENT_TYPE_LAB_VELOCIMETER) {
        switch (code) {
        case 0: return 70;
        case 2: return 160;
        case 3: return 300;
        case 4: return 600;
        case 5: return 1000;
        default: return 140;
        }
    }
    switch (code) {
    case 0: return 24;
    case 1: return 40;
    case 2: return 60;
    case 3: return 130;
    default: return 0;
    }
}

// Gives the first code whose lag from Lag1ForRangeCode is at least lag1: outside the lab
// velocimeter 25 gives code 2 (30). Lags beyond the last step go to the code that has the default
// lag, 4 here and 3 for the lab velocimeter.
int CConfig::RangeCodeFromLag(int lag1) const
{
    if (m_Kind == INSTRUMENT_TYPE_LAB_VELOCIMETER) {
        if (lag1 < 26)
            return 0;
        if (lag1 <= 40)
            return 1;
        if (lag1 <= 70)
            return 2;
        if (lag1 >= 141 && lag1 <= 300)
            return 4;
        if (lag1 >= 301 && lag1 <= 500)
            return 5;
        return 3;
    }
    static constexpr struct {
        int upTo;
        int code;
    } kSteps[] = {{12, 0}, {20, 1}, {30, 2}, {50, 3}, {130, 4}, {300, 5}, {2000, 6}};
    for (const auto& s : kSteps)
        if (lag1 <= s.upTo)
            return s.code;
    return 4;
}

namespace {

// Scale base of the analog output words for the kind and velocity-range code.
double AnalogOutputBase(int kind, int rangeCode)
{
    // The higher range codes use a tenth of the normal base. Both directions of the scale word
    // take their base from here, so a word only converts back properly with the rangeCode it was
    // made with.
    if (kind == INSTRUMENT_TYPE_LAB_VELOCIMETER)
        return rangeCode >= 3 && rangeCode <= 5 ? 838860.8 : 8388608.0;
    return rangeCode >= 4 && rangeCode <= 6 ? 3355443.2 : 33554432.0;
}

} // namespace

int CConfig::AnalogOutputScaleWord(int code, int rangeCode) const
{
    const double b = AnalogOutputBase(m_Kind, rangeCode);
    const double word = RoundHalfAway(b / (AnalogOutputRangeFromCode(code) * 1000.0));
    // Clamps to the largest 16-bit value before converting: 33554432 / 300 is about 111848 and
    // becomes 65535.
    return word >= 65535.0 ? 65535 : CheckedFloatToInt<int>(word);
}

int CConfig::AnalogOutputCodeFromWord(int word, int rangeCode) const
{
    // A zero word would scale without bound: the widest range.
    if (word == 0)
        return 0;
    // The limits below are the ranges of AnalogOutputRangeFromCode times 1000. Rounding first
    // absorbs what was lost when the word was rounded: range 2.5 on base 8388608 is stored as
    // 3355, which divides back to 2500.3; unrounded, that would pass the 2500 limit and give code
    // 0 instead of 1.
    const double v = RoundHalfAway(AnalogOutputBase(m_Kind, rangeCode) / word);
    if (v <= 300.0)
        return 3;
    if (v <= 1000.0)
        return 2;
    if (v <= 2500.0)
        return 1;
    return 0;
}

double CConfig::GetNyquistFrequency() const
{
    // Here the sampling code itself is halved as a rate, whereas the table below holds half of the
    // rates that GetWaveSamplingRate lists for 1, 2 and the default.
    if (m_IsXb3rp)
        return m_WaveSamplingCode * 0.5;
    switch (m_WaveDataKind) {
    case 1: return 1.0;
    case 2: return 0.375;
    default: return 0.5;
    }
}

double CConfig::GetWaveSamplingRate(int code) const
{
    if (m_Kind == INSTRUMENT_TYPE_WAVE_PROFILER && m_HeadFrequency < kBand410k)
        return 0.75;
    switch (code) {
    case 1: return 2.0;
    case 2: return 0.75;
    default: return 1.0;
    }
}

// The interval is an upper bound for each code: with 60, code 0 gives 1 on the capped kinds and 60
// on the rest, code 1 gives 2, and other codes give 60. An interval of 0 stays 0.
int CConfig::CompassUpdateRateFor(int code, int interval) const
{
    if (code == 0) {
        const bool capped = m_Kind == INSTRUMENT_TYPE_CURRENT_METER || m_Kind == INSTRUMENT_TYPE_PROFILER ||
                            m_Kind == INSTRUMENT_TYPE_LARGE_PROFILER;
        return capped ? std::min(interval, 1) : interval;
    }
    if (code == 1)
        return std::min(interval, 2);
    return interval;
}

// Only limits from above; zero and negative intervals pass through unchanged.
int CConfig::LimitAverageInterval(int interval) const
{
    int limit = 60;
    if (m_Kind == INSTRUMENT_TYPE_WAVE_PROFILER && m_HeadFrequency < kBand410k)
        limit = 90;
    else if (m_Kind == INSTRUMENT_TYPE_LARGE_PROFILER && m_HeadFrequency < kBand210k)
        limit = 100;
    return std::min(interval, limit);
}

double CConfig::DefaultSalinity(int appCode, int scatterCode) const
{
    switch (m_Kind) {
    case INSTRUMENT_TYPE_CURRENT_METER:
    case INSTRUMENT_TYPE_LARGE_PROFILER: return scatterCode == 0 ? 0.0 : 35.0;
    case INSTRUMENT_TYPE_VELOCIMETER:
    case INSTRUMENT_TYPE_LAB_VELOCIMETER: return scatterCode == 1 || scatterCode == 3 ? 0.0 : 35.0;
    // The application code that stands for zero salinity depends on the mode: 0 in high resolution
    // and 1 otherwise.
    case INSTRUMENT_TYPE_PROFILER: return appCode == (m_HighResolution ? 0 : 1) ? 0.0 : 35.0;
    default: return 35.0;
    }
}

// The table holds vertical metres, which are turned into a distance along the beam and then into
// centimetres. The default of 35.0 is in centimetres already and returns before that step.
double CConfig::DefaultBlanking() const
{
    const double f = m_HeadFrequency;
    double vertical;
    switch (m_Kind) {
    case INSTRUMENT_TYPE_PROFILER:
    case INSTRUMENT_TYPE_WAVE_PROFILER:
        vertical = f < kBand410k ? 1.0 : f < kBand610k ? 0.5 : f < kBand1010k ? 0.4 : 0.2;
        break;
    case INSTRUMENT_TYPE_TWO_BEAM_METER: vertical = f < kBand610k ? 2.0 : f < kBand1010k ? 1.0 : 0.5; break;
    case INSTRUMENT_TYPE_LARGE_PROFILER: vertical = f < kBand210k ? 2.0 : 1.0; break;
    default: return 35.0;
    }
    return VerticalToBeam2(vertical, m_BeamAngle) * 100.0;
}

// Returns metres along the beam, not centimetres as DefaultBlanking does. The frequency limits are
// tested in ascending order, so each value holds from the previous limit up to its own.
double CConfig::DefaultCellSize() const
{
    const double f = m_HeadFrequency;
    switch (m_Kind) {
    case INSTRUMENT_TYPE_PROFILER:
    case INSTRUMENT_TYPE_WAVE_PROFILER:
        return VerticalToBeam5(f < kBand410k ? 2.5 : f < kBand610k ? 2.0 : f < kBand1010k ? 1.0 : 0.5, m_BeamAngle);
    case INSTRUMENT_TYPE_TWO_BEAM_METER: return VerticalToBeam2(f < kBand610k ? 2.0 : 1.0, m_BeamAngle);
    case INSTRUMENT_TYPE_LARGE_PROFILER: return VerticalToBeam2(f < kBand210k ? 5.0 : 2.0, m_BeamAngle);
    default: return 1.0;
    }
}

double CConfig::ZCellSizeForCellSize(double m) const
{
    const double v = m * m_HeadFrequency / 2000000.0;
    // Written as a negated comparison so that NaN also ends at 0.4. In range the value scales with
    // frequency: 1 m at 1000000 Hz gives 0.5, while at 400000 Hz it would be 0.2 and is raised to
    // 0.4.
    if (!(v >= 0.4))
        return 0.4;
    return std::min(v, 2.0);
}

double CConfig::HrReceiveRange(double a, double b) const
{
    return (std::max(a, b) + (m_HeadFrequency < kBand1010k ? 10.0 : 5.0)) * 100.0;
}

// Takes the largest of three needs: the profile with its margins (g), a fixed minimum for the band
// (h) and a term from the cell length shared among the beams (a). In the last band at 2000000 Hz,
// with 20 cells of 0.5 m, cellCm 50, blankCm 20 and 3 beams, g is about 1476, h is 1000 and a is
// 275, so the result is about 1476.
double CConfig::ReceiveRange(double cellCm, double blankCm, int cells, double cellSize, int beams) const
{
    const double f = m_HeadFrequency;
    const double b = cells * cellSize * 100.0 + (cellCm + blankCm);
    switch (m_Kind) {
    case INSTRUMENT_TYPE_PROFILER:
    case INSTRUMENT_TYPE_WAVE_PROFILER:
    case INSTRUMENT_TYPE_TWO_BEAM_METER: {
        double g = CellUnit(f) * 1500.0 + b + 350.0;
        double h;
        if (f < kBand410k) {
            g += 160.0;
            h = 8000.0;
        } else if (f < kBand610k) {
            g += 80.0;
            h = 6000.0;
        } else if (f < kBand1010k) {
            g += 40.0;
            h = 3100.0;
        } else {
            g += 20.0;
            h = 1000.0;
        }
        const double a = GuardedDiv((cellCm + 5.0) * 15.0, beams);
        return std::max(a, std::max(h, g));
    }
    case INSTRUMENT_TYPE_LARGE_PROFILER: return f < kBand210k ? 37000.0 : std::max(12000.0, b + 1000.0);
    default: return 1000.0;
    }
}

// ---- Pings and measurement load ---------------------------------------------------------

int CConfig::LoadFromPings(int pings, int beams, int fourHz) const
{
    const double fq = m_HeadFrequency;
    // Scales the load to three beams, with 100 as full load. The factors below are the inverses of
    // those in PingsFromLoad: a profiler between kBand410k and kBand610k with 3 beams reaches 100
    // at 4 pings, and PingsFromLoad multiplies by that same 4. Change them in pairs.
    const double f = beams * 100.0 / 3.0 * pings;
    double load;
    switch (m_Kind) {
    case INSTRUMENT_TYPE_PROFILER:
    case INSTRUMENT_TYPE_WAVE_PROFILER:
        if (fq < kBand410k)
            load = m_Kind == INSTRUMENT_TYPE_WAVE_PROFILER ? f * 0.5 : f / 3.0;
        else if (fq < kBand610k)
            load = f * 0.25;
        else if (fq < kBand1010k)
            load = f * 0.125;
        else
            load = f / 23.0;
        break;
    case INSTRUMENT_TYPE_TWO_BEAM_METER: {
        const double g = beams * 100.0 * 0.5 * pings;
        load = fq < kBand610k ? g * 0.25 : fq < kBand1010k ? g * 0.125 : g / 24.0;
        break;
    }
    case INSTRUMENT_TYPE_LARGE_PROFILER: load = fq < kBand210k ? pings * 100.0 * 0.5 : pings * 100.0 / 6.0; break;
    default: load = fourHz ? f / 6.0 : f / 23.0; break;
    }
    return CheckedRoundToInt<int>(load);
}

int CConfig::PingsFromLoad(int load, double blankCm, double rangeCm, int beams, int fourHz) const
{
    const double fq = m_HeadFrequency;
    const double g = load * 6.0 / 100.0;
    const double h = load * 2.0 / 100.0;
    const double r = GuardedDiv(3.0, beams);
    double p;
    switch (m_Kind) {
    case INSTRUMENT_TYPE_PROFILER:
    case INSTRUMENT_TYPE_WAVE_PROFILER: {
        // A zero distance gives infinity through LimitDiv, so the minimum then leaves the load to
        // decide alone.
        const double b = LimitDiv(25000.0, blankCm + rangeCm);
        if (fq < kBand410k) {
            p = m_Kind == INSTRUMENT_TYPE_WAVE_PROFILER ? std::min(b, h * r) : std::min(b, load * 3.0 / 100.0 * r);
        } else {
            const double m = load * (fq < kBand610k ? 4.0 : fq < kBand1010k ? 8.0 : 23.0);
            p = std::min(b, m / 100.0 * r);
        }
        break;
    }
    case INSTRUMENT_TYPE_TWO_BEAM_METER: {
        const double m = load * (fq < kBand610k ? 4.0 : fq < kBand1010k ? 8.0 : 24.0);
        p = m / 100.0 * GuardedDiv(2.0, beams);
        break;
    }
    case INSTRUMENT_TYPE_LARGE_PROFILER: {
        const double b = LimitDiv(75000.0, blankCm + rangeCm);
        p = fq < kBand210k ? std::min(b, h) : std::min(b, g);
        // The large profiler's limit leaves out the beam count, unlike the common one at the end,
        // and its result is at least 2 rather than 1.
        p = std::min(p, std::floor(LimitDiv(74000.0, rangeCm)));
        p = std::max(p, 2.0);
        return CheckedRoundToInt<int>(p);
    }
    default: p = fourHz ? g * r : load * 23.0 / 100.0 * r; break;
    }
    // The lower bound has to come after the range limit. With 3 beams and 5000 cm the limit is
    // floor(74000 / 15000) = 4, but a very long range brings it to 0, and one ping must remain.
    p = std::min(p, std::floor(LimitDiv(74000.0, beams * rangeCm)));
    p = std::max(p, 1.0);
    return std::max(1, CheckedRoundToInt<int>(p));
}

// Estimates pings from the averaging interval, then caps them by what the beams share and by
// range, and applies the lower bound last. A longer interval needs fewer pings, since avg is a
// divisor in each estimate.
int CConfig::PingsFromAverageInterval(int avg, double cellCm, double rangeCm, int beams, int fourHz) const
{
    const double fq = m_HeadFrequency;
    const double f = GuardedDiv(90.0, avg);
    double r;
    switch (m_Kind) {
    case INSTRUMENT_TYPE_TWO_BEAM_METER: {
        // The quotient is kept whole before 1 is added: avg 15 gives 3 and so 4 pings, while any
        // avg above 50 gives a single ping.
        const int t = GuardedDiv(50, avg, 0);
        const double v = fq < kBand610k ? 8.0 : fq < kBand1010k ? 16.0 : 48.0;
        r = std::min(static_cast<double>(t) + 1.0, GuardedDiv(v, beams));
        r = std::min(r, std::floor(LimitDiv(74000.0, beams * rangeCm)));
        break;
    }
    case INSTRUMENT_TYPE_LARGE_PROFILER: {
        if (fq < kBand210k) {
            const double q = GuardedDiv(750.0, cellCm);
            r = std::min(std::trunc(q * q * f) + 1.0, 2.0);
        } else {
            const double q = GuardedDiv(300.0, cellCm);
            r = std::min(std::trunc(q * q * f) + 1.0, 6.0);
        }
        r = std::min(r, std::floor(LimitDiv(74000.0, rangeCm)));
        r = std::max(r, 2.0);
        return CheckedRoundToInt<int>(r);
    }
    default: {
        double o;
        int cap;
        if (m_Kind == INSTRUMENT_TYPE_PROFILER || m_Kind == INSTRUMENT_TYPE_WAVE_PROFILER) {
            const double x = fq < kBand410k ? 375.0 : fq < kBand610k ? 250.0 : fq < kBand1010k ? 150.0 : 75.0;
            const double q = GuardedDiv(x, cellCm);
            // The estimate grows with the square of the reference size over the cell size, so
            // halving the cell takes about four times the pings. With a reference of 150, a 50 cm
            // cell and avg 60 it is trunc(9 x 1.5) + 1 = 14; the cap of 24 shared by 3 beams then
            // cuts it to 8.
            o = std::trunc(q * q * f) + 1.0;
            if (fq < kBand410k)
                cap = m_Kind == INSTRUMENT_TYPE_WAVE_PROFILER ? 6 : 9;
            else
                cap = fq < kBand610k ? 12 : fq < kBand1010k ? 24 : 69;
        } else {
            o = static_cast<double>(GuardedDiv(50, avg, 0)) + 1.0;
            cap = fourHz ? 18 : 69;
        }
        r = std::min(o, static_cast<double>(GuardedDiv(cap, beams, 0)));
        const double total = m_Kind == INSTRUMENT_TYPE_WAVE_PROFILER && fq < kBand410k ? 74951.0 : 74000.0;
        r = std::min(r, std::floor(LimitDiv(total, beams * rangeCm)));
        break;
    }
    }
    r = std::max(r, 1.0);
    return std::max(1, CheckedRoundToInt<int>(r));
}

// Rounds up so that the load is not understated, while HrPingsFromLoad rounds its pings down. With
// a receive range of 512 and 3 beams below kBand1010k, 20 pings make a load of 100; the divisors
// 20 and 41 are perLoad in that method.
int CConfig::HrLoadFromPings(int pings, int beams) const
{
    const double x = GuardedDiv(512.0, m_ReceiveRange) * (beams / 3.0 * 100.0) * pings;
    return CheckedFloatToInt<int>(std::ceil(m_HeadFrequency < kBand1010k ? x / 20.0 : x / 41.0));
}

int CConfig::HrPingsFromLoad(int load, double rangeCm, double pingInterval, int beams, int cells,
                             int lagFactor) const
{
    const double perLoad = m_HeadFrequency < kBand1010k ? 20.0 : 41.0;
    const double byRange = GuardedDiv(GuardedDiv(75000.0, beams), rangeCm);
    const double byLoad = load * perLoad / 100.0 * GuardedDiv(3.0, beams);
    // The subtracted term grows with the cells and the lag factor and can exceed the first one, so
    // the result is held at 1 before it is floored.
    const double h = std::min(byRange, byLoad) * pingInterval / 512.0 -
                     GuardedDiv(GuardedDiv(cells * 18.0 * lagFactor * 512.0, pingInterval), rangeCm);
    return CheckedFloatToInt<int>(std::floor(std::max(h, 1.0)));
}

int CConfig::AuxiliaryPings(int waveDataKind, double rangeCm, int beams) const
{
    const double fq = m_HeadFrequency;
    // Kinds 0 and 2 get twice the pings of the others wherever the flag is consulted.
    const bool flag = waveDataKind == 0 || waveDataKind == 2;
    double p;
    if (m_Kind == INSTRUMENT_TYPE_PROFILER) {
        if (fq < kBand610k)
            p = flag ? 4.0 : 2.0;
        else if (fq < kBand1010k)
            p = flag ? 8.0 : 4.0;
        else
            p = flag ? 24.0 : 12.0;
    } else if (m_Kind == INSTRUMENT_TYPE_WAVE_PROFILER) {
        p = m_AstOption ? (flag ? 4.0 : 2.0) : (flag ? 6.0 : 3.0);
    } else {
        p = 4.0;
    }
    // With the option set, the range limit is not applied at all. Otherwise kind 1 has half the
    // allowance: 3 beams at 5000 cm allow 2 pings for it and 4 for the rest.
    if (!m_AstOption)
        p = std::min(p, std::floor(LimitDiv(waveDataKind == 1 ? 37000.0 : 74000.0, beams * rangeCm)));
    p = std::max(p, 1.0);
    return std::max(1, CheckedRoundToInt<int>(p));
}

namespace {

// Power level by the reach m of the band thresholds shared by profilers and the two-beam meter.
int PowerLevelForBand(double m, double f)
{
    // Thresholds rise from t3 to t1, so the first match is the highest level the reach allows. The
    // comparisons are strict, and NaN passes through to 0, which RecommendPowerLevel relies on for
    // an unusable cell size.
    double t3, t2, t1;
    if (f < kBand610k) {
        t3 = 20.0, t2 = 25.0, t1 = 30.0;
    } else if (f >= kBand1010k) {
        t3 = 4.0, t2 = 5.5, t1 = 7.0;
    } else {
        t3 = 10.0, t2 = 13.0, t1 = 15.0;
    }
    if (m < t3)
        return 3;
    if (m < t2)
        return 2;
    if (m < t1)
        return 1;
    return 0;
}

} // namespace

int CConfig::RecommendPowerLevel(int appCode, int scatterCode, int rangeCode, int stageFlag) const
{
    const double f = m_HeadFrequency;
    const double c = m_CellSize;
    // Reach in metres, with the blanking brought over from centimetres. The additions for appCode
    // and the cell term are divided by the frequency in MHz, so they weigh more at low
    // frequencies: appCode 0 adds 2 m at 1 MHz and 4 m at 0.5 MHz.
    const double h = m_Cells * c + m_Blanking * 0.01;
    const double l = f / 1000000.0;
    double m = h;
    if (appCode == 0)
        m = h + GuardedDiv(2.0, l);
    else if (appCode == 3)
        m = h + GuardedDiv(4.0, l);
    // The reach less the cell-size term; a cell size of 0 or below leaves no number, which
    // matches no threshold.
    const double cellTerm = GuardedDiv(std::log10(c) * 10.0, l);
    // Larger cells lower the reach and cells under 1 m raise it: at 1 MHz a 2 m cell takes off
    // about 3 m, a 1 m cell nothing.
    const double reduced = c > 0.0 ? m - cellTerm : std::numeric_limits<double>::quiet_NaN();

    switch (m_Kind) {
    case INSTRUMENT_TYPE_VELOCIMETER:
        return rangeCode == 5 || rangeCode == 6 || scatterCode == 2 || scatterCode == 3 ? 2 : 0;
    case INSTRUMENT_TYPE_PROFILER:
        if (appCode == 2)
            return 0;
        if (f < kBand410k)
            return reduced < 25.0 ? 3 : reduced < 30.0 ? 2 : reduced < 40.0 ? 1 : 0;
        return PowerLevelForBand(reduced, f);
    // Starts from h instead of m, as the two-beam case does, so appCode has no influence on these
    // kinds. They bypass reduced and therefore test the cell size themselves.
    case INSTRUMENT_TYPE_WAVE_PROFILER: return c > 0.0 && h - cellTerm < 15.0 ? 1 : 0;
    case INSTRUMENT_TYPE_TWO_BEAM_METER:
        if (stageFlag == 1)
            return 0;
        return c > 0.0 ? PowerLevelForBand(h - cellTerm, f) : 0;
    case INSTRUMENT_TYPE_LARGE_PROFILER:
        if (appCode == 2)
            return 0;
        if (f < kBand210k)
            return reduced < 50.0 ? 3 : reduced < 80.0 ? 2 : reduced < 100.0 ? 1 : 0;
        return reduced < 30.0 ? 3 : reduced < 40.0 ? 2 : reduced < 50.0 ? 1 : 0;
    case INSTRUMENT_TYPE_LAB_VELOCIMETER: return rangeCode == 5 ? 3 : 0;
    default:
        if (appCode == 0)
            return 0;
        if (scatterCode == 0)
            return 3;
        return scatterCode == 1 || scatterCode == 2 ? 2 : 0;
    }
}
