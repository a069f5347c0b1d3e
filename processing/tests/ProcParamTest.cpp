/*
 * Checks that the settings objects for profile processing, wave processing and the view keep their
 * archived layout and their values. One Serialize works in both directions: Store runs it on an
 * empty archive to collect bytes, and Load runs it on given bytes and expects them to be used up.
 * The Sample objects and the golden hex strings describe the same values, so writing and reading
 * are each held to a fixed layout and not just to each other. Further tests cover defaults, the
 * parameters filled in by GetProcPar, settings taken from a CQlConf, and the averaging interval
 * with its limits.
 */
#include "processing/ProcParam.h"

#include "platform/Archive.h"
#include "records/QlConf.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Turns each pair of hex digits into one byte, so "2a00" gives 0x2A and 0x00. An empty string
// gives an empty vector.
std::vector<uint8_t> FromHex(const std::string& hex)
{
    std::vector<uint8_t> out;
    // The bound i + 1 < size() drops an odd last digit. Written as i < size() - 1 it would wrap
    // round for an empty string, because the size is unsigned.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Runs the object's own Serialize on a default-constructed archive, which collects what is
// written. The parameter is a non-const reference because the same Serialize also fills the object
// when loading, so a temporary cannot be passed here.
template <typename T>
std::vector<uint8_t> Store(T& obj)
{
    CArchive ar;
    obj.Serialize(ar);
    return ar.GetBuffer();
}

// Constructing the archive from a span is what makes Serialize read instead of write. Members that
// are not archived keep the value they had before the call.
template <typename T>
void Load(T& obj, const std::vector<uint8_t>& bytes)
{
    CArchive ar{std::span<const uint8_t>(bytes)};
    obj.Serialize(ar);
    // A Serialize that read too few members could still leave plausible values behind; the end
    // check shows the bytes left over.
    EXPECT_TRUE(ar.AtEnd());
}

// Golden archives, packed little-endian by hand (int32 "i", BOOL "i", double "d") from the
// values of the Sample* objects below.
// <dddddiiiiiiiiddii: 71.5 3.25 4.5 0.75 0.5 | 1 0 1 6 | 0 1 0 1 | -2.5 0.125 | 1 42
const std::string kProfGolden =
    "0000000000e051400000000000000a400000000000001240000000000000e83f000000000000e03f"
    "01000000000000000100000006000000000000000100000000000000010000000000000000000"
    "4c0000000000000c03f010000002a000000";
// <idddddddiiiiidi: 3 | 0.03125 0.5 0.0625 1.0 0.0078125 0.75 -12.5 | 32 16 3 7 45 | 0.25 | 0
const std::string kWaveGolden =
    "03000000000000000000a03f000000000000e03f000000000000b03f000000000000f03f0000000000"
    "00803f000000000000e83f00000000000029c0200000001000000003000000070000002d000000000000"
    "000000d03f00000000";
// <iiiiiiddiidii: 3 2 30 15 7 1 | 2.5 0.5 | 250 4 | 12.75 | 0 1
const std::string kViewGolden =
    "03000000020000001e0000000f00000007000000010000000000000000000440000000000000e03ffa00"
    "00000400000000000000008029400000000001000000";

// The fractions are sums of powers of two, so a double holds them exactly and EXPECT_EQ can
// compare them. The four rejection flags alternate 0, 1, 0, 1, so neighbours swapped in Serialize
// change the bytes.
CProfProcParam SampleProf()
{
    CProfProcParam p;
    p.m_EchoSpikeThreshold = 71.5;
    p.m_LowSnrThreshold = 3.25;
    p.m_VelocityVariation = 4.5;
    p.m_SidelobeFactor1 = 0.75;
    p.m_SidelobeFactor2 = 0.5;
    p.m_SurfaceBottom = 1;
    p.m_RemoveTilt = false;
    p.m_BeamSelection = true;
    p.m_BeamMask = 6;
    p.m_SidelobeRejection = false;
    p.m_LowSnrRejection = true;
    p.m_EchoSpikeRejection = false;
    p.m_VelocityVariationRejection = true;
    p.m_CorrelationCheck = true;
    p.m_CorrelationThreshold = 42;
    p.m_CompassOffset = -2.5;
    p.m_PressureOffset = 0.125;
    return p;
}

// Each archived member differs from its default, so one that a load leaves out is noticed. The two
// smoothing counts are 32 and 16 because the defaults are both 64, where a swap would go unseen.
CWaveProcParam SampleWave()
{
    CWaveProcParam w;
    w.m_Method = 3;
    w.m_StartFreq = 0.03125;
    w.m_EndFreq = 0.5;
    w.m_AstStartFreq = 0.0625;
    w.m_AstEndFreq = 1.0;
    w.m_FreqStep = 0.0078125;
    w.m_MountingHeight = 0.75;
    w.m_DirectionOffset = -12.5;
    w.m_CrossSmoothing = 32;
    w.m_AutoSmoothing = 16;
    w.m_SpectrumType = 3;
    w.m_BeamMask = 7;
    w.m_Directions = 45;
    w.m_PressureOffset = 0.25;
    w.m_DirectionFrom = false;
    return w;
}

// The span parts 2, 30 and 15 differ from one another, and so do the scales 2.5 and 0.5, so
// members of one type that change places are caught.
CViewSettings SampleView()
{
    CViewSettings v;
    v.m_AveragingMode = 3;
    v.m_SpanHours = 2;
    v.m_SpanMinutes = 30;
    v.m_SpanSeconds = 15;
    v.m_Samples = 7;
    v.m_ShowDataGaps = TRUE;
    v.m_AnalogScale1 = 2.5;
    v.m_AnalogScale2 = 0.5;
    v.m_PlaybackRate = 250;
    v.m_PlaybackStep = 4;
    v.m_MountingDepth = 12.75;
    v.m_DepthAxis = FALSE;
    v.m_Downlooking = TRUE;
    return v;
}

// Field-by-field equality through the archive form, which holds every archived member.
template <typename T>
bool SameArchive(T a, T b)
{
    // The by-value parameters let callers pass temporaries such as SampleProf(), while Store gets
    // the named, modifiable objects it needs. A member outside the archive does not affect the
    // result.
    return Store(a) == Store(b);
}

// A loading archive cut anywhere before its end throws and leaves the object untouched.
template <typename T>
void ExpectCutArchivesRefused(const std::vector<uint8_t>& golden)
{
    for (size_t n = 0; n < golden.size(); ++n) {
        // A new object for each cut keeps one failed load from influencing the next. Its defaults
        // differ from the golden values, which is what makes a partial load visible.
        T obj;
        const std::vector<uint8_t> before = Store(obj);
        std::vector<uint8_t> cut(golden.begin(), golden.begin() + static_cast<ptrdiff_t>(n));
        CArchive ar{std::span<const uint8_t>(cut)};
        EXPECT_THROW(obj.Serialize(ar), CArchiveException) << "cut at " << n;
        // An implementation that assigned members while reading would fail here. A cut at 8
        // already holds the first double of the profile archive, 71.5, which would then have
        // replaced the default 70.
        EXPECT_EQ(Store(obj), before) << "cut at " << n;
    }
}

// The sizes follow from 8 bytes for a double and 4 for an int or a flag: the profile archive has 7
// doubles and 10 ints, 56 + 40 = 96. Changing an expected size or string here means that archives
// already written in this layout no longer match.
TEST(ProcParam, GoldenArchiveBytes)
{
    CProfProcParam p = SampleProf();
    CWaveProcParam w = SampleWave();
    CViewSettings v = SampleView();
    EXPECT_EQ(Store(p).size(), 96u);
    EXPECT_EQ(Store(w).size(), 92u);
    EXPECT_EQ(Store(v).size(), 64u);
    EXPECT_EQ(Store(p), FromHex(kProfGolden));
    EXPECT_EQ(Store(w), FromHex(kWaveGolden));
    EXPECT_EQ(Store(v), FromHex(kViewGolden));
}

TEST(ProcParam, GoldenArchivesLoadIntoEveryMember)
{
    CProfProcParam p;
    Load(p, FromHex(kProfGolden));
    EXPECT_EQ(p.m_EchoSpikeThreshold, 71.5);
    EXPECT_EQ(p.m_SidelobeFactor2, 0.5);
    EXPECT_EQ(p.m_SurfaceBottom, 1);
    EXPECT_FALSE(p.m_RemoveTilt);
    EXPECT_TRUE(p.m_BeamSelection);
    EXPECT_EQ(p.m_BeamMask, 6);
    EXPECT_FALSE(p.m_SidelobeRejection);
    EXPECT_TRUE(p.m_VelocityVariationRejection);
    EXPECT_EQ(p.m_CompassOffset, -2.5);
    EXPECT_EQ(p.m_PressureOffset, 0.125);
    EXPECT_TRUE(p.m_CorrelationCheck);
    EXPECT_EQ(p.m_CorrelationThreshold, 42);
    // The whole-archive comparison covers the members not checked singly above, such as
    // m_LowSnrThreshold and m_SidelobeFactor1.
    EXPECT_TRUE(SameArchive(p, SampleProf()));

    CWaveProcParam w;
    Load(w, FromHex(kWaveGolden));
    EXPECT_EQ(w.m_Method, 3);
    EXPECT_EQ(w.m_StartFreq, 0.03125);
    EXPECT_EQ(w.m_DirectionOffset, -12.5);
    EXPECT_EQ(w.m_CrossSmoothing, 32);
    EXPECT_EQ(w.m_AutoSmoothing, 16);
    EXPECT_EQ(w.m_Directions, 45);
    EXPECT_EQ(w.m_PressureOffset, 0.25);
    EXPECT_FALSE(w.m_DirectionFrom);
    EXPECT_TRUE(SameArchive(w, SampleWave()));

    CViewSettings v;
    Load(v, FromHex(kViewGolden));
    EXPECT_EQ(v.m_AveragingMode, 3);
    EXPECT_EQ(v.m_SpanSeconds, 15);
    EXPECT_EQ(v.m_Samples, 7);
    EXPECT_EQ(v.m_AnalogScale1, 2.5);
    EXPECT_EQ(v.m_PlaybackStep, 4);
    EXPECT_EQ(v.m_MountingDepth, 12.75);
    EXPECT_EQ(v.m_Downlooking, TRUE);
    EXPECT_TRUE(SameArchive(v, SampleView()));
}

// One member of each target is changed before the load. Two untouched default objects would
// compare equal even if Load did nothing.
TEST(ProcParam, DefaultsRoundTrip)
{
    CProfProcParam p, p2;
    p2.m_EchoSpikeThreshold = 1.0;
    Load(p2, Store(p));
    EXPECT_TRUE(SameArchive(p, p2));
    EXPECT_EQ(p2.m_EchoSpikeThreshold, 70.0);

    CWaveProcParam w, w2;
    w2.m_Method = 1;
    Load(w2, Store(w));
    EXPECT_EQ(w2.m_Method, 4);
    EXPECT_TRUE(SameArchive(w, w2));

    CViewSettings v, v2;
    v2.m_PlaybackRate = 7;
    Load(v2, Store(v));
    EXPECT_EQ(v2.m_PlaybackRate, 500);
    EXPECT_TRUE(SameArchive(v, v2));
}

TEST(ProcParam, CutArchiveThrowsAndChangesNothing)
{
    ExpectCutArchivesRefused<CProfProcParam>(FromHex(kProfGolden));
    ExpectCutArchivesRefused<CWaveProcParam>(FromHex(kWaveGolden));
    ExpectCutArchivesRefused<CViewSettings>(FromHex(kViewGolden));
}

// A flag is stored as a 4-byte int, and loading has to test the whole int against zero. Comparing
// it with 1, or looking at its low byte alone, would fail one of the two cases below.
TEST(ProcParam, AnyNonzeroBoolLoadsAsTrue)
{
    std::vector<uint8_t> bytes = FromHex(kProfGolden);
    // Five doubles take bytes 0 to 39 and the first int 40 to 43, so the tilt flag starts at 44.
    bytes[44] = 0x02; // remove tilt, stored 0
    bytes[56] = 0x00;
    // Byte 59 is the top byte of the little-endian int at 56, which becomes 0x80000000: nonzero,
    // though its low byte is 0.
    bytes[59] = 0x80; // side-lobe rejection, stored 0
    CProfProcParam p;
    Load(p, bytes);
    EXPECT_TRUE(p.m_RemoveTilt);
    EXPECT_TRUE(p.m_SidelobeRejection);
    // Stored back as plain 1.
    EXPECT_EQ(Store(p)[44], 1);
    // The flag is written anew from the bool, so the 0x80 read from this byte does not survive a
    // load and store.
    EXPECT_EQ(Store(p)[59], 0);
}

// Starting from the sample values makes SetDefaults do real work: m_BeamMask, for instance, has to
// go from 6 back to 5. A default-constructed object would pass even if the call had no effect.
TEST(ProcParam, ProfDefaults)
{
    CProfProcParam p = SampleProf();
    p.SetDefaults();
    EXPECT_EQ(p.m_EchoSpikeThreshold, 70.0);
    EXPECT_EQ(p.m_LowSnrThreshold, 3.0);
    EXPECT_EQ(p.m_VelocityVariation, 5.0);
    EXPECT_EQ(p.m_SidelobeFactor1, 0.9);
    EXPECT_EQ(p.m_SidelobeFactor2, 0.9);
    EXPECT_EQ(p.m_SurfaceBottom, 0);
    EXPECT_TRUE(p.m_RemoveTilt);
    EXPECT_FALSE(p.m_BeamSelection);
    EXPECT_EQ(p.m_BeamMask, 5);
    EXPECT_TRUE(p.m_SidelobeRejection && p.m_LowSnrRejection && p.m_EchoSpikeRejection &&
                p.m_VelocityVariationRejection);
    EXPECT_FALSE(p.m_CorrelationCheck);
    EXPECT_EQ(p.m_CorrelationThreshold, 50);
    EXPECT_EQ(p.m_CompassOffset, 0.0);
    EXPECT_EQ(p.m_PressureOffset, 0.0);
}

// The settings are doubles and the library's fields are floats, so the expected values carry the f
// suffix: 0.02 and 0.02f are different numbers. The default m_DirectionFrom arrives as reverse =
// 1.
TEST(ProcParam, FreshWaveSettingsGiveTheLibraryItsDefaults)
{
    CWaveProcParam w;
    WaveProcPar par{};
    w.GetProcPar(par);
    EXPECT_EQ(par.method, 4);
    EXPECT_EQ(par.startFreq, 0.02f);
    EXPECT_EQ(par.endFreq, 0.49f);
    EXPECT_EQ(par.astStartFreq, 0.02f);
    EXPECT_EQ(par.astEndFreq, 0.99f);
    EXPECT_EQ(par.freqStep, 0.01f);
    EXPECT_EQ(par.mountingHeight, 0.5f);
    EXPECT_EQ(par.directionOffset, 0.0f);
    EXPECT_EQ(par.crossSmoothing, 64);
    EXPECT_EQ(par.autoSmoothing, 64);
    EXPECT_EQ(par.spectrumType, 2);
    EXPECT_EQ(par.beamMask, 15);
    EXPECT_EQ(par.numDirections, 90);
    EXPECT_EQ(par.pressureOffset, 0.0f);
    EXPECT_EQ(par.reverse, 1);
    EXPECT_EQ(w.m_WaveCellMinDepth, 80.0);
    EXPECT_EQ(w.m_AstDetection, 0);
}

// A double beyond the float range has no defined result when cast to float, so GetProcPar has to
// limit it first: 1e300 becomes FLT_MAX and -1e300 becomes -FLT_MAX. The other fields come from
// distinct sample values, which exposes two fields filled in the wrong order.
TEST(ProcParam, ProcParFieldsInOrderAndFloatRangeHeld)
{
    CWaveProcParam w = SampleWave();
    w.m_MountingHeight = 1e300;   // from a damaged workspace
    w.m_PressureOffset = -1e300;
    WaveProcPar par{};
    w.GetProcPar(par);
    EXPECT_EQ(par.method, 3);
    EXPECT_EQ(par.startFreq, 0.03125f);
    EXPECT_EQ(par.endFreq, 0.5f);
    EXPECT_EQ(par.astStartFreq, 0.0625f);
    EXPECT_EQ(par.astEndFreq, 1.0f);
    EXPECT_EQ(par.freqStep, 0.0078125f);
    EXPECT_EQ(par.mountingHeight, FLT_MAX);
    EXPECT_EQ(par.directionOffset, -12.5f);
    EXPECT_EQ(par.crossSmoothing, 32);
    EXPECT_EQ(par.autoSmoothing, 16);
    EXPECT_EQ(par.spectrumType, 3);
    EXPECT_EQ(par.beamMask, 7);
    EXPECT_EQ(par.numDirections, 45);
    EXPECT_EQ(par.pressureOffset, -FLT_MAX);
    EXPECT_EQ(par.reverse, 0);
}

// Assignment has to carry m_WaveCellMinDepth and m_AstDetection, while Serialize has to pass them
// by, since adding them would change the 92-byte layout.
TEST(ProcParam, HiddenWaveFieldsAreCopiedButNotArchived)
{
    CWaveProcParam w;
    w.m_WaveCellMinDepth = 55.0;
    w.m_AstDetection = 1;
    CWaveProcParam copy;
    copy = w;
    EXPECT_EQ(copy.m_WaveCellMinDepth, 55.0);
    EXPECT_EQ(copy.m_AstDetection, 1);

    CWaveProcParam loaded;
    // 33.0 is neither the default 80.0 nor the 55.0 in w, so the check below tells "left alone"
    // from both "reset" and "loaded".
    loaded.m_WaveCellMinDepth = 33.0;
    Load(loaded, Store(w));
    EXPECT_EQ(loaded.m_WaveCellMinDepth, 33.0);
    EXPECT_EQ(loaded.m_AstDetection, 0);
}

// One setting can feed several members: the single smoothing count 32 goes to both
// m_CrossSmoothing and m_AutoSmoothing, and the compass offset becomes m_DirectionOffset. The
// tolerance of 1e-9 allows for rounding on the way through the configuration.
TEST(ProcParam, InitFromConfigTakesTheWaveStore)
{
    CQlConf conf;
    conf.SetWaveProcMethod(2);
    conf.SetWaveStartFrequency(0.05);
    conf.SetWaveEndFrequency(0.4);
    conf.SetWaveAstStartFrequency(0.03);
    conf.SetWaveAstEndFrequency(0.8);
    conf.SetWaveFrequencyStep(0.02);
    conf.SetWaveMountingHeight(1.5);
    conf.SetCompassOffset(-7.5);
    conf.SetWaveSmoothingBins(32);
    conf.SetWaveSpectrumType(1);
    conf.SetWaveBeamMask(7);
    conf.SetPressureOffset(0.25);

    // The object starts with 45 directions, m_DirectionFrom false and a depth of 10, so the
    // defaults expected at the end prove that InitFromConfig resets what the configuration does
    // not supply.
    CWaveProcParam w = SampleWave();
    w.m_WaveCellMinDepth = 10.0;
    w.InitFromConfig(conf);
    EXPECT_EQ(w.m_Method, 2);
    EXPECT_NEAR(w.m_StartFreq, 0.05, 1e-9);
    EXPECT_NEAR(w.m_EndFreq, 0.4, 1e-9);
    EXPECT_NEAR(w.m_AstStartFreq, 0.03, 1e-9);
    EXPECT_NEAR(w.m_AstEndFreq, 0.8, 1e-9);
    EXPECT_NEAR(w.m_FreqStep, 0.02, 1e-9);
    EXPECT_NEAR(w.m_MountingHeight, 1.5, 1e-9);
    EXPECT_NEAR(w.m_DirectionOffset, -7.5, 1e-9);
    EXPECT_EQ(w.m_CrossSmoothing, 32);
    EXPECT_EQ(w.m_AutoSmoothing, 32);
    EXPECT_EQ(w.m_SpectrumType, 1);
    EXPECT_EQ(w.m_BeamMask, 7);
    EXPECT_NEAR(w.m_PressureOffset, 0.25, 1e-9);
    // Not in the store: the defaults.
    EXPECT_EQ(w.m_Directions, 90);
    EXPECT_TRUE(w.m_DirectionFrom);
    EXPECT_EQ(w.m_WaveCellMinDepth, 80.0);
}

// Only the constructor has run here. The default span is 0:01:00, not zero, and the mounting depth
// starts at -1.
TEST(ProcParam, ViewDefaults)
{
    CViewSettings v;
    EXPECT_EQ(v.m_AveragingMode, 0);
    EXPECT_EQ(v.m_SpanHours, 0);
    EXPECT_EQ(v.m_SpanMinutes, 1);
    EXPECT_EQ(v.m_SpanSeconds, 0);
    EXPECT_EQ(v.m_Samples, 1);
    EXPECT_EQ(v.m_ShowDataGaps, FALSE);
    EXPECT_EQ(v.m_AnalogScale1, 1.0);
    EXPECT_EQ(v.m_AnalogScale2, 1.0);
    EXPECT_EQ(v.m_PlaybackRate, 500);
    EXPECT_EQ(v.m_PlaybackStep, 1);
    EXPECT_EQ(v.m_MountingDepth, -1.0);
    EXPECT_EQ(v.m_DepthAxis, FALSE);
    EXPECT_EQ(v.m_Downlooking, FALSE);
}

// The mode picks a length in seconds: 0 the base times the samples, 1 an hour, 2 a day, 3 the
// span, and other modes the base itself. The result never falls below the base in these cases and
// stops at INT_MAX.
TEST(ProcParam, AveragingInterval)
{
    struct Case {
        int mode, hours, minutes, seconds, samples, base, expected;
    };
    // For the span 1:30:15 the sum is 3600 + 1800 + 15 = 5415. INT_MAX hours come to about 7.7e12
    // seconds, so the arithmetic needs more than 32 bits before it is limited; INT_MIN hours give
    // a negative sum, which the base replaces.
    const Case cases[] = {
        {0, 0, 1, 0, 10, 60, 600},
        {0, 0, 1, 0, 0, 60, 60},        // no samples: the base interval
        {0, 0, 1, 0, -3, 60, 60},
        {1, 0, 1, 0, 1, 60, 3600},
        {1, 0, 1, 0, 1, 7200, 7200},    // never below the base
        {2, 0, 1, 0, 1, 600, 86400},
        {3, 0, 0, 0, 1, 60, 60},        // span 0:00:00
        {3, 1, 30, 15, 1, 60, 5415},
        {3, 0, 0, 30, 1, 60, 60},
        {4, 5, 5, 5, 9, 42, 42},        // unknown mode
        {-1, 5, 5, 5, 9, 42, 42},
        // Values from a damaged workspace are held to the int range.
        {0, 0, 1, 0, INT_MAX, 600, INT_MAX},
        {0, 0, 1, 0, INT_MIN, 600, 600},
        {3, INT_MAX, INT_MAX, INT_MAX, 1, 60, INT_MAX},
        {3, INT_MIN, 0, 0, 1, 60, 60},
    };
    for (const Case& c : cases) {
        CViewSettings v;
        v.m_AveragingMode = c.mode;
        v.m_SpanHours = c.hours;
        v.m_SpanMinutes = c.minutes;
        v.m_SpanSeconds = c.seconds;
        v.m_Samples = c.samples;
        EXPECT_EQ(v.GetAveragingInterval(c.base), c.expected)
            << "mode " << c.mode << " samples " << c.samples << " span " << c.hours << ":"
            << c.minutes << ":" << c.seconds;
    }
}

// EXPECT_STREQ compares the characters of the class names, not the pointers. The second half goes
// through copy assignment for the profile settings and copy construction for the view settings,
// checked through the archive form.
TEST(ProcParam, CreateObjectAndCopy)
{
    EXPECT_STREQ(CProfProcParam::CreateObject()->GetRuntimeClassName(), "CProfProcParam");
    EXPECT_STREQ(CWaveProcParam::CreateObject()->GetRuntimeClassName(), "CWaveProcParam");
    EXPECT_STREQ(CViewSettings::CreateObject()->GetRuntimeClassName(), "CViewSettings");
    CProfProcParam p;
    p = SampleProf();
    EXPECT_TRUE(SameArchive(p, SampleProf()));
    CViewSettings v(SampleView());
    EXPECT_TRUE(SameArchive(v, SampleView()));
}

} // namespace
