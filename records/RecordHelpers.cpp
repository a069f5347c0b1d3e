/*
 * Converts between packed record bytes and usable values, and holds the numeric and text routines
 * used around them. The clock functions build on each other: stored BCD digits first become
 * SYSTEMTIME fields, from which a DATE or CSystemTime is made, and writing goes through the same
 * fields back to BCD. The seawater and direction formulas depend on their arguments alone. The
 * probe check searches each beam for a peak and then lets the beams vote on one position. No state
 * is kept between calls, so the functions need no set order.
 */
#include "records/RecordHelpers.h"

#include "platform/ByteAccess.h"
#include "platform/Checked.h"
#include "platform/StrFormat.h"
#include "records/InstrumentType.h"
#include "records/RecordFrame.h"
#include "records/StringTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The byte 0x89 gives 2089 and 0x90 gives 1990, so decoded years lie between 1990 and 2089.
WORD ClockYear(BYTE bcdYear)
{
    const BYTE y = BcdToByte(bcdYear);
    return static_cast<WORD>(y < 90 ? 2000 + y : 1900 + y);
}

} // namespace

// ---- BCD clock --------------------------------------------------------------------------

BcdClock ReadBcdClock(const void* p)
{
    BcdClock c;
    // A byte copy works at any address in a record, and six single-byte members leave no padding
    // to disturb the stored layout.
    std::memcpy(&c, p, sizeof c);
    return c;
}

void WriteBcdClock(void* p, const BcdClock& clock) { std::memcpy(p, &clock, sizeof clock); }

BYTE BcdToByte(BYTE bcd)
{
    // The limit acts on the raw byte: 0xA5 becomes 0x99 and gives 99, while 0x3F passes and gives
    // 15 + 30 = 45. No input gives more than 99.
    const BYTE b = std::min<BYTE>(bcd, 0x99);
    return static_cast<BYTE>((b & 0x0F) + 10 * (b >> 4));
}

BYTE ByteToBcd(unsigned value)
{
    // The mask comes before the limit, so 255 becomes 99 but 256 wraps to 0. The value 47 gives 4
    // * 16 + 7, which is 0x47.
    const unsigned v = std::min(value & 0xFFu, 99u);
    return static_cast<BYTE>((v / 10) * 16 + v % 10);
}

// The result 0.0 cannot be confused with a real clock, because decoded years start at 1990 and
// DATE 0 is 30 December 1899.
DATE BcdClockToOleDateTime(const BcdClock& clock)
{
    SYSTEMTIME st;
    BcdClockToSystemTime(st, clock, 0);
    DATE d = 0.0;
    if (!SystemTimeToVariantTime(&st, &d))
        return 0.0;
    // A date is valid only when it converts back to the very same fields.
    SYSTEMTIME back;
    if (!VariantTimeToSystemTime(d, &back))
        return 0.0;
    // Catches a conversion that carries an impossible day onward, such as 31 February into March.
    // The weekday is not compared because st holds a fixed 0 there.
    if (back.wYear != st.wYear || back.wMonth != st.wMonth || back.wDay != st.wDay || back.wHour != st.wHour ||
        back.wMinute != st.wMinute || back.wSecond != st.wSecond)
        return 0.0;
    return d;
}

void BcdClockToSystemTime(SYSTEMTIME& out, const BcdClock& clock, WORD milliseconds)
{
    out.wYear = ClockYear(clock.year);
    out.wMonth = BcdToByte(clock.month);
    // The clock stores no weekday; 0 is a filler and does not mean Sunday.
    out.wDayOfWeek = 0;
    out.wDay = BcdToByte(clock.day);
    out.wHour = BcdToByte(clock.hour);
    out.wMinute = BcdToByte(clock.minute);
    out.wSecond = BcdToByte(clock.second);
    out.wMilliseconds = milliseconds;
}

SYSTEMTIME GetRecordFields(const void* record)
{
    const unsigned id = bytes::U8(record, 1);
    // The id in byte 1 decides whether the two bytes right behind the clock (offsets 4 to 9) are
    // milliseconds. Without the test, other record types would have unrelated data read as time.
    const WORD ms = HasMillisecondsField(id) ? bytes::U16(record, 10) : 0;
    const auto* p = static_cast<const BYTE*>(record);
    SYSTEMTIME st;
    BcdClockToSystemTime(st, ReadBcdClock(p + 4), ms);
    return st;
}

CSystemTime GetRecordTime(const void* record)
{
    const SYSTEMTIME st = GetRecordFields(record);
    CSystemTime t;
    t.SetFromSystemTime(&st);
    return t;
}

void SystemTimeToBcdClock(BcdClock& out, const SYSTEMTIME& st)
{
    // The modulo must come first: ByteToBcd keeps only the low 8 bits, so 2024 passed whole would
    // become 232 and then 99 instead of 24.
    out.year = ByteToBcd(st.wYear % 100u);
    out.month = ByteToBcd(st.wMonth);
    out.day = ByteToBcd(st.wDay);
    out.hour = ByteToBcd(st.wHour);
    out.minute = ByteToBcd(st.wMinute);
    out.second = ByteToBcd(st.wSecond);
}

void OleDateTimeToBcdClock(BcdClock& out, const COleDateTime& dt)
{
    SYSTEMTIME st;
    if (dt.GetStatus() != COleDateTime::valid || !dt.GetAsSystemTime(st)) {
        // Read back, these bytes give month 99, which BcdClockToOleDateTime answers with 0.0, so
        // the bad date stays recognisable once stored.
        std::memset(&out, 0x99, sizeof out);
        return;
    }
    SystemTimeToBcdClock(out, st);
}

// ---- Instrument defaults and beam geometry ----------------------------------------------

int GetDefaultNoiseLevel(int instrumentType, int headFrequencyKHz)
{
    // The frequency matters for the profiler, two-beam and wave profiler types only; an unknown
    // type gets the same level as the current meter.
    switch (instrumentType) {
    case INSTRUMENT_TYPE_VELOCIMETER:
    case INSTRUMENT_TYPE_LARGE_PROFILER:
    case INSTRUMENT_TYPE_LAB_VELOCIMETER:
        return 45;
    case INSTRUMENT_TYPE_PROFILER:
        if (headFrequencyKHz == 400 || headFrequencyKHz == 600)
            return 33;
        // Any frequency not named here ends at 18, including 0.
        return headFrequencyKHz == 1000 ? 25 : 18;
    case INSTRUMENT_TYPE_TWO_BEAM_METER:
        return headFrequencyKHz == 1000 ? 25 : 18;
    case INSTRUMENT_TYPE_WAVE_PROFILER:
        return headFrequencyKHz == 600 ? 33 : 20;
    case INSTRUMENT_TYPE_CURRENT_METER:
    default:
        return 25;
    }
}

double CosBeamAngle(double beamAngle) { return std::cos(beamAngle / kDegreesPerRadian); }

// At 25 degrees the cosine is about 0.9063: 10 along the beam gives 9.06 vertical, and
// VerticalToBeam2 turns that into 9.9966, rounded to 10.00.
double BeamToVertical2(double x, double beamAngle) { return RoundToScale(x * CosBeamAngle(beamAngle), 1e2); }
double VerticalToBeam2(double x, double beamAngle) { return RoundToScale(GuardedDiv(x, CosBeamAngle(beamAngle)), 1e2); }
double BeamToVertical3(double x, double beamAngle) { return RoundToScale(x * CosBeamAngle(beamAngle), 1e3); }
// The extra decimals show what rounding took away: 9.063 at 25 degrees gives 9.99991, not 10.
double VerticalToBeam5(double x, double beamAngle) { return RoundToScale(GuardedDiv(x, CosBeamAngle(beamAngle)), 1e5); }

// ---- Seawater and directions ------------------------------------------------------------

double CalcSoundSpeed(double salinity, double temperature, double pressure)
{
    const double s = salinity;
    const double t = temperature;
    const double p = pressure / 10.0; // dbar to bar
    // The absolute value keeps the root real for a slightly negative salinity, which would
    // otherwise turn the whole result into NaN.
    const double sr = std::sqrt(std::fabs(s));

    // S^2 term.
    const double d = 1.727e-3 - 7.9836e-6 * p;
    // S^3/2 term.
    const double b1 = 7.3637e-5 + 1.7945e-7 * t;
    const double b0 = -1.922e-2 - 4.42e-5 * t;
    const double b = b0 + b1 * p;
    // S^1 term.
    const double a3 = (-3.389e-13 * t + 6.649e-12) * t + 1.100e-10;
    const double a2 = ((7.988e-12 * t - 1.6002e-10) * t + 9.1041e-9) * t - 3.9064e-7;
    const double a1 = (((-2.0122e-10 * t + 1.0507e-8) * t - 6.4885e-8) * t - 1.2580e-5) * t + 9.4742e-5;
    const double a0 = (((-3.21e-8 * t + 2.006e-6) * t + 7.164e-5) * t - 1.262e-2) * t + 1.389;
    const double a = ((a3 * p + a2) * p + a1) * p + a0;
    // S^0 term.
    const double c3 = (-2.3643e-12 * t + 3.8504e-10) * t - 9.7729e-9;
    const double c2 = (((1.0405e-12 * t - 2.5335e-10) * t + 2.5974e-8) * t - 1.7107e-6) * t + 3.1260e-5;
    const double c1 = (((-6.1185e-10 * t + 1.3621e-7) * t - 8.1788e-6) * t + 6.8982e-4) * t + 0.153563;
    const double c0 = ((((3.1464e-9 * t - 1.47800e-6) * t + 3.3420e-4) * t - 5.80852e-2) * t + 5.03711) * t + 1402.388;
    // c0 to c3 are polynomials in temperature that act as the coefficients of the powers of
    // pressure. At 0 degrees and zero pressure only 1402.388 remains.
    const double c = ((c3 * p + c2) * p + c1) * p + c0;

    // Expands to c + a S + b S^1.5 + d S^2, where sr supplies the half power; at zero salinity
    // only c is left.
    return c + (a + b * sr + d * s) * s;
}

double PracticalSalinity(double rt, double temperature)
{
    // A negative ratio counts as 0, since its root would be NaN.
    const double xr = std::sqrt(std::max(rt, 0.0));
    const double xt = temperature - 15.0;
    const double base = ((((2.7081 * xr - 7.0261) * xr + 14.0941) * xr + 25.3851) * xr - 0.1692) * xr + 0.0080;
    const double poly = ((((-0.0144 * xr + 0.0636) * xr - 0.0375) * xr - 0.0066) * xr - 0.0056) * xr + 0.0005;
    // The second term corrects for temperatures away from 15 degrees and vanishes there: rt = 1 at
    // 15 degrees leaves base, whose coefficients add up to 35.
    return base + GuardedDiv(xt, 1.0 + 0.0162 * xt) * poly;
}

double SalinityFromConductivity(double conductivity, double temperature, double pressure)
{
    const double r = conductivity / 42.914; // ratio to C(35, 15, 0)
    const double t = temperature;
    const double p = pressure;
    // Temperature function rt(T) and pressure correction Rp(R, T, P) of PSS-78.
    const double rt35 = (((1.0031e-9 * t - 6.9698e-7) * t + 1.104259e-4) * t + 2.00564e-2) * t + 0.6766097;
    const double cp = ((3.989e-15 * p - 6.370e-10) * p + 2.070e-5) * p;
    const double bt = (4.464e-4 * t + 3.426e-2) * t + 1.0;
    const double at = -3.107e-3 * t + 0.4215;
    const double rp = 1.0 + GuardedDiv(cp, bt + at * r);
    // Dividing by rp and rt35 takes the pressure and temperature effects out of r. For 42.914
    // mS/cm at 15 degrees and zero pressure all three are 1, giving salinity 35.
    return PracticalSalinity(GuardedDiv(r, rp * rt35), t);
}

double DepthFromPressure(double pressure, double latitude)
{
    const double p = pressure;
    const double s = std::sin(std::fabs(latitude) / 57.29578);
    const double x = s * s;
    // Gravity rises with latitude and slightly with pressure. On the equator 1000 dbar gives
    // 9704.30 / 9.78141, about 992.12 m.
    const double gr = 9.780318 * (1.0 + (5.2788e-3 + 2.36e-5 * x) * x) + 1.092e-6 * p;
    const double depth = (((-1.82e-15 * p + 2.279e-10) * p - 2.2512e-5) * p + 9.72659) * p;
    return GuardedDiv(depth, gr);
}

double Atan2Degrees(double y, double x)
{
    // Also covers negative zero, for which atan2(0, -0.0) would give 180 degrees.
    if (y == 0.0 && x == 0.0)
        return 0.0;
    double a = std::atan2(y, x) * kDegreesPerRadian;
    if (a < 0.0)
        a += 360.0;
    // A tiny negative angle plus 360 rounds to 360 itself, which is north again.
    return a >= 360.0 ? 0.0 : a;
}

double MeanDirection(double a, double b)
{
    const double ra = a / kDegreesPerRadian;
    const double rb = b / kDegreesPerRadian;
    // Averaging the components instead of the angles handles the wrap at north: 350 and 10 give
    // about 0, where a plain mean would give 180.
    const double meanSin = (std::sin(ra) + std::sin(rb)) / 2.0;
    const double meanCos = (std::cos(ra) + std::cos(rb)) / 2.0;
    return Atan2Degrees(meanSin, meanCos);
}

// ---- Texts, checksums and messages ------------------------------------------------------

void StringToCharArray(void* field, const std::string& text, size_t length)
{
    // Clearing the whole field first leaves no old bytes behind a shorter text: "abc" in a field
    // of 5 is followed by two zeros.
    std::memset(field, 0, length);
    std::memcpy(field, text.data(), std::min(length, text.size()));
}

std::string CharArrayToString(const void* field, size_t length)
{
    const auto* p = static_cast<const char*>(field);
    // The search is bounded by length because a full field has no terminator; in that case all
    // length bytes are the text.
    const void* zero = std::memchr(p, 0, length);
    const size_t n = zero ? static_cast<size_t>(static_cast<const char*>(zero) - p) : length;
    return std::string(p, n);
}

std::string ByteToBitString(BYTE value)
{
    std::string s(8, '0');
    // The mask moves down from 0x80 as the index moves up, so 5 gives "00000101".
    for (int bit = 0; bit < 8; ++bit)
        if (value & (0x80u >> bit))
            s[static_cast<size_t>(bit)] = '1';
    return s;
}

std::string AddNmeaChecksum(const std::string& sentence)
{
    unsigned c = 0;
    // Starts at 1 to leave out the first character, whatever it is. "$AB" gives 0x41 ^ 0x42 = 0x03
    // and so ends in "*03"; an empty sentence gets "*00".
    for (size_t i = 1; i < sentence.size(); ++i)
        c ^= static_cast<unsigned char>(sentence[i]);
    return sentence + StrPrintf("*%2.2X\n", c);
}

WORD ByteChecksum(const void* bytes, int n)
{
    const auto* p = static_cast<const BYTE*>(bytes);
    WORD sum = 0;
    for (int i = 0; i < n; ++i)
        sum = static_cast<WORD>(sum + p[i]);
    return sum;
}

std::string BuildMessage(unsigned prefixId, const std::string& text, unsigned suffixId)
{
    std::string result;
    std::string part;
    // One buffer can serve both lookups because LoadResourceString replaces its content, and it is
    // appended only after a successful lookup.
    if (prefixId != 0 && LoadResourceString(prefixId, part))
        result += part;
    result += text;
    if (suffixId != 0 && LoadResourceString(suffixId, part))
        result += part;
    return result;
}

// ---- Rounding ---------------------------------------------------------------------------

float RoundFloat(const float* x)
{
    if (!x)
        return 0.0f;
    const float v = *x;
    // Adding half a unit away from zero before truncating does the rounding: 2.5 gives 30 / 10 =
    // 3, 2.4 gives 2.9 and then 2, and -2.5 gives -3.
    const float shifted = v >= 0.0f ? 10.0f * v + 5.0f : 10.0f * v - 5.0f;
    return std::trunc(shifted / 10.0f);
}

double RoundTo5Decimals(double x)
{
    // Works with one digit more than is kept: 1.234567 becomes 1234572, then 123457, then 1.23457.
    const double shifted = x >= 0.0 ? 1e6 * x + 5.0 : 1e6 * x - 5.0;
    return std::trunc(shifted / 10.0) / 1e5;
}

BOOL IsEqualFloat(const float* a, const float* b)
{
    if (!a || !b)
        return FALSE;
    // The limit is absolute and far below the spacing of floats of ordinary size, so such values
    // must be identical to pass. A NaN on either side gives FALSE.
    const float diff = *a - *b;
    return std::fabs(static_cast<double>(diff)) <= static_cast<double>(1e-20f) ? TRUE : FALSE;
}

// ---- Probe-check boundary detection -----------------------------------------------------

float FindAmplitudePeak(const BYTE* samples, int count)
{
    // Together with the 15-sample margin of the scan, this means that fewer than 126 samples
    // always give -1.
    constexpr int kScanStart = 110;
    constexpr int kRiseLag = 5;     // rise measured over five samples
    constexpr int kMinRise = 15;    // counts
    constexpr int kPeakSpan = 15;   // peak searched in samples[i] .. samples[i + 14]
    constexpr int kHalfWindow = 5;  // fit over m - 5 .. m + 5
    constexpr int kFitPoints = 2 * kHalfWindow + 1;

    if (!samples)
        return -1.0f;

    // 1. Rise point; i < count - 15 keeps i + 5 and i + 14 inside the samples.
    int rise = -1;
    // Stops at the first rise that is steep enough, so a later and stronger echo does not count.
    for (int i = kScanStart; i < count - kPeakSpan; ++i) {
        if (samples[i + kRiseLag] - samples[i] >= kMinRise) {
            rise = i;
            break;
        }
    }
    if (rise < 0)
        return -1.0f;

    // 2. First index of the largest value after the rise.
    int m = rise;
    // The strict comparison keeps the first of equal maxima, which matters on a saturated plateau.
    // m can reach count - 2, so the fit window may still run past the end and is checked next.
    for (int i = rise + 1; i < rise + kPeakSpan; ++i)
        if (samples[i] > samples[m])
            m = i;

    // The fit window must lie within the samples.
    if (m - kHalfWindow < 0 || m + kHalfWindow > count - 1)
        return -1.0f;

    // 3. Least-squares parabola through the window, with centred variables.
    float meanX2 = 0.0f, meanX = 0.0f, meanY = 0.0f;
    for (int x = m - kHalfWindow; x <= m + kHalfWindow; ++x) {
        const float fx = static_cast<float>(x);
        meanX2 += fx * fx;
        meanX += fx;
        meanY += static_cast<float>(samples[x]);
    }
    meanX2 /= kFitPoints;
    meanX /= kFitPoints;
    meanY /= kFitPoints;

    // Subtracting the means removes the constant term of y = a x^2 + b x + c, leaving two
    // equations for a and b.
    float sumUU = 0.0f, sumTT = 0.0f, sumUT = 0.0f, sumUD = 0.0f, sumTD = 0.0f;
    for (int x = m - kHalfWindow; x <= m + kHalfWindow; ++x) {
        const float fx = static_cast<float>(x);
        const float u = fx * fx - meanX2;
        const float t = fx - meanX;
        const float d = static_cast<float>(samples[x]) - meanY;
        sumUU += u * u;
        sumTT += t * t;
        sumUT += u * t;
        sumUD += u * d;
        sumTD += t * d;
    }
    // f is the negated determinant of those two equations; zero means they have no unique solution
    // and would divide by zero below.
    const float f = sumUT * sumUT - sumUU * sumTT;
    if (f == 0.0f)
        return -1.0f;
    const float a = (sumTD * sumUT - sumUD * sumTT) / f;
    const float b = (sumUD * sumUT - sumTD * sumUU) / f;

    // 4. Vertex of a clearly curved parabola.
    if (std::fabs(a) > 0.01f)
        return -b / (2.0f * a) - 6.0f;
    return -1.0f;
}

float VoteBoundaryPosition(const BYTE* samples, int beams, int samplesPerBeam, float out[3])
{
    // Beams that are not searched keep -1, so out gets three defined values even when beams is 0
    // or negative.
    float b[3] = {-1.0f, -1.0f, -1.0f};
    const int used = std::min(beams, 3);
    for (int i = 0; i < used; ++i) {
        const BYTE* block = samples ? samples + static_cast<size_t>(i) * static_cast<size_t>(std::max(samplesPerBeam, 0))
                                    : nullptr;
        b[i] = FindAmplitudePeak(block, samplesPerBeam);
    }
    if (out)
        std::copy(b, b + 3, out);

    switch (used) {
    case 1:
        return b[0];
    case 2:
        // Both beams must have found a boundary, otherwise two failures of -1 would agree
        // perfectly.
        if (b[0] >= 0.0f && b[1] >= 0.0f && std::fabs(b[0] - b[1]) < 3.0f)
            return (b[0] + b[1]) / 2.0f;
        return -1.0f;
    case 3: {
        constexpr float kApart = 1e10f;
        // A failed beam is put very far from the others, so it can never join a pair or the group
        // of three.
        auto dist = [](float p, float q) { return p > 0.0f && q > 0.0f ? std::fabs(p - q) : kApart; };
        const float d12 = dist(b[0], b[1]);
        const float d13 = dist(b[0], b[2]);
        const float d23 = dist(b[1], b[2]);
        if (d12 < 3.0f && d13 < 3.0f && d23 < 3.0f)
            return (b[0] + b[1] + b[2]) / 3.0f;
        // Without full agreement a pair must be closer, and the first match in this order wins.
        // Positions 120, 122.5 and 124.2 differ by 2.5, 4.2 and 1.7, so the last two give 123.35.
        if (d12 < 2.0f)
            return (b[0] + b[1]) / 2.0f;
        if (d13 < 2.0f)
            return (b[0] + b[2]) / 2.0f;
        if (d23 < 2.0f)
            return (b[1] + b[2]) / 2.0f;
        return -1.0f;
    }
    default:
        return -1.0f;
    }
}

double ProbeCheckDistance(unsigned n, double soundSpeed)
{
    constexpr double kMinX = 76.0327560989341; // sqrt(5780.98)
    const double x = soundSpeed / 480.0 * n;
    // Above the limit the numerator is positive and the divisor stays well away from zero. At 1500
    // m/s x grows by 3.125 per sample: n = 24 gives 75 and -99999, n = 30 gives 93.75 and about
    // 21.97.
    if (x > kMinX)
        return (x * x - 5780.98) / (2.0 * (x - 25.3));
    return -99999.0;
}
