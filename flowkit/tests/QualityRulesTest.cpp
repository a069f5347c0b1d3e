// The quality rules on fresh library states: each rule tripped alone, on both sides of its threshold,
// with its switch on and off; the outputs outside the rules; unusable set-ups.
#include "flowkit/src/QualityRules.h"

#include "flowkit/tests/SeededInts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace {

using flowkit::QualityState;
using flowkit::RunCurrentQuality;
using flowkit::SetDataInfo;

constexpr int kBeams = 3;
constexpr int kCells = 20;

// 3 beams, 20 cells of 1 m after 0.5 m blanking, beams 60 degrees from vertical: cell c (0-based)
// reaches the vertical range (1.5 + c) x 0.5 m.
CurrentDataInfo MakeInfo(int32_t beams = kBeams, int32_t cells = kCells)
{
    CurrentDataInfo info;
    std::memset(&info, 0, sizeof info);
    info.cells = cells;
    info.beams = beams;
    info.headFrequency = 1e6f;
    info.beamAngle = 60.0f;
    info.blanking = 0.5f;
    info.cellSize = 1.0f;
    return info;
}

// The settings' defaults with every rule on.
CurrentQualityParams MakeParams()
{
    CurrentQualityParams p;
    std::memset(&p, 0, sizeof p);
    p.lowSnrThreshold = 3.0f;
    p.surfaceBottom = FLOWKIT_SIDE_LOBE_SURFACE;
    p.sideLobeFactor1 = 0.9f;
    p.sideLobeFactor2 = 0.9f;
    p.echoSpikeThreshold = 70.0f;
    p.velocityVariationFactor = 5.0f;
    p.correlationThreshold = 50;
    p.removeTilt = 1;
    p.beamMask = 5;
    p.sideLobeOn = p.lowSnrOn = p.echoSpikeOn = p.velocityVariationOn = p.correlationCheckOn = 1;
    return p;
}

// A clean ensemble no rule flags: noise 20, amplitude falling 2 counts a cell from 120 (SNR at least
// 26.7 dB), correlation 90 %, a constant velocity per beam, the surface 100 m away.
CurrentEnsemble MakeEnsemble()
{
    CurrentEnsemble e;
    std::memset(&e, 0, sizeof e);
    for (int b = 0; b < kBeams; ++b) {
        e.noise[b] = 20;
        for (int c = 0; c < kCells; ++c) {
            e.velocity[b][c] = static_cast<int16_t>(100 * (b + 1));
            e.amplitude[b][c] = static_cast<uint8_t>(120 - 2 * c);
            e.correlation[b][c] = 90;
        }
    }
    e.pressure = 100.0f;
    return e;
}

struct Outputs {
    CurrentQualityFlags flags;
    CurrentQualityResult result;
    int returned;
};

Outputs RunQuality(const CurrentDataInfo& info, const CurrentQualityParams& p, const CurrentEnsemble& e,
            unsigned char fill = 0xA5)
{
    QualityState state;
    SetDataInfo(state, &info);
    Outputs o;
    std::memset(&o.flags, fill, sizeof o.flags);
    std::memset(&o.result, fill, sizeof o.result);
    o.returned = RunCurrentQuality(state, &p, &e, &o.flags, &o.result);
    return o;
}

// ---- Each rule alone ---------------------------------------------------------------------------

// Flags expected on cells of one beam (or of every beam in use when beam is -1).
struct Mark {
    int beam;
    std::vector<int> cells;
    int32_t bit;
};

std::vector<int> Cells(int from, int to)
{
    std::vector<int> cells;
    for (int c = from; c <= to; ++c)
        cells.push_back(c);
    return cells;
}

void ExpectFlags(const Outputs& o, const std::vector<Mark>& marks, const std::vector<int>& beamsInUse)
{
    int32_t expected[kBeams][kCells] = {};
    for (const Mark& m : marks)
        for (int c : m.cells)
            for (int b = 0; b < kBeams; ++b)
                if (m.beam == b || (m.beam < 0 && std::find(beamsInUse.begin(), beamsInUse.end(), b) != beamsInUse.end()))
                    expected[b][c] |= m.bit;
    int rejected = 0;
    for (int c = 0; c < kCells; ++c) {
        int32_t cellFlag = 0;
        for (int b = 0; b < kBeams; ++b) {
            EXPECT_EQ(expected[b][c], +o.flags.beamFlags[b][c]) << "beam " << b << " cell " << c;
            cellFlag |= expected[b][c] & ~FLOWKIT_FLAG_BEAM_OUT_OF_USE;
        }
        EXPECT_EQ(cellFlag, +o.flags.cellFlags[c]) << "cell " << c;
        EXPECT_EQ(cellFlag ? FLOWKIT_CELL_REJECTED : FLOWKIT_CELL_ACCEPTED, +o.result.cellResult4[c]) << "cell " << c;
        rejected += cellFlag ? 1 : 0;
    }
    EXPECT_EQ(rejected, o.returned);
}

struct RuleCase {
    const char* name;
    std::function<void(CurrentQualityParams&, CurrentEnsemble&)> change;
    uint8_t CurrentQualityParams::*switchByte; // the rule's switch, turned off for the second run
    std::vector<Mark> on;                      // flags with every switch on
    std::vector<Mark> off = {};                // flags with the rule's switch off
    std::vector<int> beamsInUse = {0, 1, 2};
};

void SetCell(uint8_t (&values)[4][128], int c, std::vector<int> perBeam)
{
    for (int b = 0; b < kBeams; ++b)
        values[b][c] = static_cast<uint8_t>(perBeam[b]);
}

// Amplitudes rising 4 counts a cell from 60 to a broad peak of 120 at cell 15, then falling: the
// bottom echo, at the vertical range (1.5 + 15) x 0.5 = 8.25 m.
void BottomEchoAt15(CurrentEnsemble& e)
{
    for (int b = 0; b < kBeams; ++b)
        for (int c = 0; c < kCells; ++c)
            e.amplitude[b][c] = static_cast<uint8_t>(c <= 15 ? 60 + 4 * c : 120 - 4 * (c - 15));
}

const RuleCase kRuleCases[] = {
    // Low SNR: SNR = (amplitude - 20) x 0.43 dB against 3 dB, the mean over the beams.
    {"cell 7 at 5 counts over the noise: 2.15 dB",
     [](CurrentQualityParams&, CurrentEnsemble& e) { SetCell(e.amplitude, 7, {25, 25, 25}); },
     &CurrentQualityParams::lowSnrOn, {{-1, {7}, FLOWKIT_FLAG_LOW_SNR}}},
    {"cell 7 at 8 counts over the noise: 3.44 dB",
     [](CurrentQualityParams&, CurrentEnsemble& e) { SetCell(e.amplitude, 7, {28, 28, 28}); },
     &CurrentQualityParams::lowSnrOn, {}},
    {"cell 7 at 0, 4.3, 4.3 dB: mean 2.87 dB",
     [](CurrentQualityParams&, CurrentEnsemble& e) { SetCell(e.amplitude, 7, {20, 30, 30}); },
     &CurrentQualityParams::lowSnrOn, {{-1, {7}, FLOWKIT_FLAG_LOW_SNR}}},
    {"cell 7 at 0, 4.73, 4.73 dB: mean 3.15 dB",
     [](CurrentQualityParams&, CurrentEnsemble& e) { SetCell(e.amplitude, 7, {20, 31, 31}); },
     &CurrentQualityParams::lowSnrOn, {}},
    {"cell 7 with one beam 20 counts under the noise counts as 0 dB: mean 3.15 dB",
     [](CurrentQualityParams&, CurrentEnsemble& e) { SetCell(e.amplitude, 7, {0, 31, 31}); },
     &CurrentQualityParams::lowSnrOn, {}},

    // Correlation against 50 %, the mean over the beams.
    {"cell 4 at 49 %",
     [](CurrentQualityParams&, CurrentEnsemble& e) { SetCell(e.correlation, 4, {49, 49, 49}); },
     &CurrentQualityParams::correlationCheckOn, {{-1, {4}, FLOWKIT_FLAG_LOW_CORRELATION}}},
    {"cell 4 at 50 %",
     [](CurrentQualityParams&, CurrentEnsemble& e) { SetCell(e.correlation, 4, {50, 50, 50}); },
     &CurrentQualityParams::correlationCheckOn, {}},
    {"cell 4 at 30, 60, 59 %: mean 49.7 %",
     [](CurrentQualityParams&, CurrentEnsemble& e) { SetCell(e.correlation, 4, {30, 60, 59}); },
     &CurrentQualityParams::correlationCheckOn, {{-1, {4}, FLOWKIT_FLAG_LOW_CORRELATION}}},
    {"cell 4 at 30, 60, 60 %: mean 50 %",
     [](CurrentQualityParams&, CurrentEnsemble& e) { SetCell(e.correlation, 4, {30, 60, 60}); },
     &CurrentQualityParams::correlationCheckOn, {}},
    {"no correlation reported: the check is skipped",
     [](CurrentQualityParams&, CurrentEnsemble& e) { std::memset(e.correlation, 0, sizeof e.correlation); },
     &CurrentQualityParams::correlationCheckOn, {}},
    {"one correlation reported: every cell is checked",
     [](CurrentQualityParams&, CurrentEnsemble& e) {
         std::memset(e.correlation, 0, sizeof e.correlation);
         e.correlation[0][0] = 90;
     },
     &CurrentQualityParams::correlationCheckOn, {{-1, Cells(0, 19), FLOWKIT_FLAG_LOW_CORRELATION}}},

    // Side lobe from the surface: 0.9 x the pressure against the ranges 8.75 m (cell 16),
    // 9.25 m (cell 17), 9.75 m (cell 18).
    {"surface at 10.2 dbar: limit 9.18 m",
     [](CurrentQualityParams&, CurrentEnsemble& e) { e.pressure = 10.2f; },
     &CurrentQualityParams::sideLobeOn, {{-1, Cells(17, 19), FLOWKIT_FLAG_SIDE_LOBE}}},
    {"surface at 10.3 dbar: limit 9.27 m",
     [](CurrentQualityParams&, CurrentEnsemble& e) { e.pressure = 10.3f; },
     &CurrentQualityParams::sideLobeOn, {{-1, Cells(18, 19), FLOWKIT_FLAG_SIDE_LOBE}}},
    {"surface at 10.3 dbar with factor 1: limit 10.3 m",
     [](CurrentQualityParams& p, CurrentEnsemble& e) {
         e.pressure = 10.3f;
         p.sideLobeFactor1 = 1.0f;
     },
     &CurrentQualityParams::sideLobeOn, {}},
    {"out of water at 0 dbar: every cell",
     [](CurrentQualityParams&, CurrentEnsemble& e) { e.pressure = 0.0f; },
     &CurrentQualityParams::sideLobeOn, {{-1, Cells(0, 19), FLOWKIT_FLAG_SIDE_LOBE}}},
    {"pressure not a number: nothing",
     [](CurrentQualityParams&, CurrentEnsemble& e) { e.pressure = std::numeric_limits<float>::quiet_NaN(); },
     &CurrentQualityParams::sideLobeOn, {}},

    // Side lobe from the bottom: factor 2 x 8.25 m against the ranges 7.25 m (cell 13), 7.75 m
    // (cell 14), 8.25 m (cell 15).
    {"bottom echo at cell 15, factor 0.9: limit 7.425 m",
     [](CurrentQualityParams& p, CurrentEnsemble& e) {
         p.surfaceBottom = FLOWKIT_SIDE_LOBE_BOTTOM;
         BottomEchoAt15(e);
     },
     &CurrentQualityParams::sideLobeOn, {{-1, Cells(14, 19), FLOWKIT_FLAG_SIDE_LOBE}}},
    {"bottom echo at cell 15, factor 0.95: limit 7.84 m",
     [](CurrentQualityParams& p, CurrentEnsemble& e) {
         p.surfaceBottom = FLOWKIT_SIDE_LOBE_BOTTOM;
         p.sideLobeFactor2 = 0.95f;
         BottomEchoAt15(e);
     },
     &CurrentQualityParams::sideLobeOn, {{-1, Cells(15, 19), FLOWKIT_FLAG_SIDE_LOBE}}},
    {"bottom mode without the surface rule's pressure: the same ensemble at 1 dbar",
     [](CurrentQualityParams& p, CurrentEnsemble& e) {
         p.surfaceBottom = FLOWKIT_SIDE_LOBE_BOTTOM;
         p.sideLobeFactor2 = 0.95f;
         BottomEchoAt15(e);
         e.pressure = 1.0f;
     },
     &CurrentQualityParams::sideLobeOn, {{-1, Cells(15, 19), FLOWKIT_FLAG_SIDE_LOBE}}},
    // Beam 1 peaks at 122 counts at cell 3 (mean 88.7 there) and has 86 at cell 15 (mean 108.7).
    {"bottom by the mean amplitude: beam 1's own higher peak at cell 3 loses to the mean's at cell 15",
     [](CurrentQualityParams& p, CurrentEnsemble& e) {
         p.surfaceBottom = FLOWKIT_SIDE_LOBE_BOTTOM;
         BottomEchoAt15(e);
         for (int c = 0; c < kCells; ++c)
             e.amplitude[0][c] = static_cast<uint8_t>(c <= 3 ? 110 + 4 * c : 122 - 3 * (c - 3));
     },
     &CurrentQualityParams::sideLobeOn, {{-1, Cells(14, 19), FLOWKIT_FLAG_SIDE_LOBE}}},

    // A plateau of 120 counts over cells 12..15: the first, at 6.75 m, gives the limit 6.075 m
    // between the ranges 6.25 m (cell 11) and 5.75 m (cell 10).
    {"bottom plateau: the first cell of the highest mean",
     [](CurrentQualityParams& p, CurrentEnsemble& e) {
         p.surfaceBottom = FLOWKIT_SIDE_LOBE_BOTTOM;
         for (int b = 0; b < kBeams; ++b)
             for (int c = 0; c < kCells; ++c)
                 e.amplitude[b][c] = static_cast<uint8_t>(c <= 12 ? 60 + 5 * c : c <= 15 ? 120 : 120 - 4 * (c - 15));
     },
     &CurrentQualityParams::sideLobeOn, {{-1, Cells(11, 19), FLOWKIT_FLAG_SIDE_LOBE}}},
    {"surface/bottom 2 reads as surface",
     [](CurrentQualityParams& p, CurrentEnsemble& e) {
         p.surfaceBottom = 2;
         e.pressure = 10.2f;
     },
     &CurrentQualityParams::sideLobeOn, {{-1, Cells(17, 19), FLOWKIT_FLAG_SIDE_LOBE}}},

    // Echo spike at 43 dB: 100 counts over the neighbours' mean of 100 at cell 10.
    {"beam 2 cell 10 at 201 counts",
     [](CurrentQualityParams& p, CurrentEnsemble& e) {
         p.echoSpikeThreshold = 43.0f;
         e.amplitude[1][10] = 201;
     },
     &CurrentQualityParams::echoSpikeOn, {{1, {10}, FLOWKIT_FLAG_ECHO_SPIKE}}},
    {"beam 2 cell 10 at 199 counts",
     [](CurrentQualityParams& p, CurrentEnsemble& e) {
         p.echoSpikeThreshold = 43.0f;
         e.amplitude[1][10] = 199;
     },
     &CurrentQualityParams::echoSpikeOn, {}},
    {"first and last cells have one neighbour: not tested",
     [](CurrentQualityParams& p, CurrentEnsemble& e) {
         p.echoSpikeThreshold = 43.0f;
         e.amplitude[1][0] = 255;
         e.amplitude[1][19] = 255;
     },
     &CurrentQualityParams::echoSpikeOn, {}},

    // Velocity variation. 19 cells at 300 and one 500 counts off: median 300, standard deviation
    // 500 x sqrt(19) / 20 = 108.97, so the outlier is flagged for factors below 4.588.
    {"one outlier of 20 cells, factor 4.5",
     [](CurrentQualityParams& p, CurrentEnsemble& e) {
         p.velocityVariationFactor = 4.5f;
         e.velocity[2][10] = 800;
     },
     &CurrentQualityParams::velocityVariationOn, {{2, {10}, FLOWKIT_FLAG_VELOCITY_VARIATION}}},
    {"one outlier of 20 cells, factor 4.7",
     [](CurrentQualityParams& p, CurrentEnsemble& e) {
         p.velocityVariationFactor = 4.7f;
         e.velocity[2][10] = 800;
     },
     &CurrentQualityParams::velocityVariationOn, {}},
    // Cells 17..19 rejected by the surface (10.2 dbar) stay out: 16 cells at 300 and the outlier give
    // a standard deviation of 4 x 500 / 17, flagged for factors below 4.25. Counted in, their
    // velocities of 30000 would hide it.
    {"rejected cells left out, factor 4.0",
     [](CurrentQualityParams& p, CurrentEnsemble& e) {
         p.velocityVariationFactor = 4.0f;
         e.pressure = 10.2f;
         e.velocity[2][10] = 800;
         e.velocity[2][17] = e.velocity[2][18] = e.velocity[2][19] = 30000;
     },
     &CurrentQualityParams::velocityVariationOn,
     {{-1, Cells(17, 19), FLOWKIT_FLAG_SIDE_LOBE}, {2, {10}, FLOWKIT_FLAG_VELOCITY_VARIATION}},
     {{-1, Cells(17, 19), FLOWKIT_FLAG_SIDE_LOBE}}},
    {"rejected cells left out, factor 4.5",
     [](CurrentQualityParams& p, CurrentEnsemble& e) {
         p.velocityVariationFactor = 4.5f;
         e.pressure = 10.2f;
         e.velocity[2][10] = 800;
         e.velocity[2][17] = e.velocity[2][18] = e.velocity[2][19] = 30000;
     },
     &CurrentQualityParams::velocityVariationOn, {{-1, Cells(17, 19), FLOWKIT_FLAG_SIDE_LOBE}},
     {{-1, Cells(17, 19), FLOWKIT_FLAG_SIDE_LOBE}}},

    // Beam selection (mask 5: beams 1 and 3). Beam 2 is flagged out of use at every cell and its
    // faults no longer count; without the selection they do.
    {"beam 2 out of use hides its echo spike",
     [](CurrentQualityParams& p, CurrentEnsemble& e) {
         p.beamSelection = 1;
         p.echoSpikeThreshold = 43.0f;
         e.amplitude[1][10] = 201;
     },
     &CurrentQualityParams::beamSelection, {{1, Cells(0, 19), FLOWKIT_FLAG_BEAM_OUT_OF_USE}},
     {{1, {10}, FLOWKIT_FLAG_ECHO_SPIKE}}, {0, 2}},
    {"beam 2 out of use leaves the SNR mean: 3.44 dB instead of 2.29 dB",
     [](CurrentQualityParams& p, CurrentEnsemble& e) {
         p.beamSelection = 1;
         SetCell(e.amplitude, 7, {28, 20, 28});
     },
     &CurrentQualityParams::beamSelection, {{1, Cells(0, 19), FLOWKIT_FLAG_BEAM_OUT_OF_USE}},
     {{-1, {7}, FLOWKIT_FLAG_LOW_SNR}}, {0, 2}},
    {"mask 6 (beams 2 and 3): beam 1's low correlation no longer counts",
     [](CurrentQualityParams& p, CurrentEnsemble& e) {
         p.beamSelection = 1;
         p.beamMask = 6;
         SetCell(e.correlation, 4, {0, 70, 70});
     },
     &CurrentQualityParams::beamSelection, {{0, Cells(0, 19), FLOWKIT_FLAG_BEAM_OUT_OF_USE}},
     {{-1, {4}, FLOWKIT_FLAG_LOW_CORRELATION}}, {1, 2}},
};

TEST(FlowkitRules, EachRuleAloneOnAndOff)
{
    for (const RuleCase& rc : kRuleCases) {
        SCOPED_TRACE(rc.name);
        CurrentQualityParams p = MakeParams();
        CurrentEnsemble e = MakeEnsemble();
        rc.change(p, e);
        {
            SCOPED_TRACE("switch on");
            ExpectFlags(RunQuality(MakeInfo(), p, e), rc.on, rc.beamsInUse);
        }
        {
            SCOPED_TRACE("switch off");
            p.*rc.switchByte = 0;
            ExpectFlags(RunQuality(MakeInfo(), p, e), rc.off, {0, 1, 2});
        }
    }
}

TEST(FlowkitRules, CleanEnsemblePassesEveryRule)
{
    const Outputs o = RunQuality(MakeInfo(), MakeParams(), MakeEnsemble());
    ExpectFlags(o, {}, {0, 1, 2});
    EXPECT_EQ(0, o.returned);
}

// Only a non-zero switch byte turns a rule on; with every switch off the worst ensemble passes.
TEST(FlowkitRules, EverySwitchOffFlagsNothing)
{
    CurrentQualityParams p = MakeParams();
    p.sideLobeOn = p.lowSnrOn = p.echoSpikeOn = p.velocityVariationOn = p.correlationCheckOn = 0;
    CurrentEnsemble e = MakeEnsemble();
    std::memset(e.amplitude, 0, sizeof e.amplitude);
    std::memset(e.correlation, 1, sizeof e.correlation);
    e.amplitude[0][5] = 255;
    e.velocity[0][5] = -30000;
    e.pressure = -1.0f;
    ExpectFlags(RunQuality(MakeInfo(), p, e), {}, {0, 1, 2});

    p.lowSnrOn = 0x80; // cell 5 keeps a mean of (255 - 20) x 0.43 / 3 = 33.7 dB
    ExpectFlags(RunQuality(MakeInfo(), p, e), {{-1, Cells(0, 4), FLOWKIT_FLAG_LOW_SNR}, {-1, Cells(6, 19), FLOWKIT_FLAG_LOW_SNR}},
                {0, 1, 2});
}

// In bottom mode a profile that only falls puts the peak at the first cell: every cell lies beyond
// 0.9 of its range.
TEST(FlowkitRules, BottomModeWithoutEchoRejectsEveryCell)
{
    CurrentQualityParams p = MakeParams();
    p.surfaceBottom = FLOWKIT_SIDE_LOBE_BOTTOM;
    ExpectFlags(RunQuality(MakeInfo(), p, MakeEnsemble()), {{-1, Cells(0, 19), FLOWKIT_FLAG_SIDE_LOBE}}, {0, 1, 2});
}

// Bits of several rules on one cell add up in the beam flag and the cell flag.
TEST(FlowkitRules, FlagsOfSeveralRulesCombine)
{
    CurrentQualityParams p = MakeParams();
    p.echoSpikeThreshold = 43.0f;
    CurrentEnsemble e = MakeEnsemble();
    e.pressure = 10.2f;                          // side lobe on cells 17..19
    SetCell(e.correlation, 18, {10, 10, 10});    // correlation on cell 18
    e.amplitude[2][18] = 250;                    // echo spike on beam 3, cell 18
    ExpectFlags(RunQuality(MakeInfo(), p, e),
                {{-1, Cells(17, 19), FLOWKIT_FLAG_SIDE_LOBE},
                 {-1, {18}, FLOWKIT_FLAG_LOW_CORRELATION},
                 {2, {18}, FLOWKIT_FLAG_ECHO_SPIKE}},
                {0, 1, 2});
}

// A mask naming no configured beam leaves no beam in use: every cell is rejected as out of use.
// The velocity-variation rule from its plain definition, for the cells of one beam: median of the
// sorted velocities, population deviation around the mean summed in ascending order.
std::vector<bool> PlainVelocityVariation(const std::vector<int16_t>& v, double factor)
{
    std::vector<bool> flagged(v.size(), false);
    const size_t n = v.size();
    if (n < 3)
        return flagged;
    std::vector<double> sorted(v.begin(), v.end());
    std::sort(sorted.begin(), sorted.end());
    const double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
    double sum = 0;
    for (int16_t x : v)
        sum += x;
    const double mean = sum / n;
    double squares = 0;
    for (double x : sorted)
        squares += (x - mean) * (x - mean);
    const double limit = factor * std::sqrt(squares / n);
    for (size_t i = 0; i < n; ++i)
        flagged[i] = std::fabs(v[i] - median) > limit;
    return flagged;
}

// Random beams of every cell count, with many equal velocities, narrow and wide spreads and
// factors that flag many cells, against the plain definition.
TEST(FlowkitRules, VelocityVariationMatchesItsPlainDefinition)
{
    flowkit::test::SeededInts next(12345);
    for (int run = 0; run < 3000; ++run) {
        const int cells = next(1, 128);
        const int spread = std::vector<int>{0, 2, 40, 32767}[next(0, 3)];
        CurrentDataInfo info = MakeInfo(2, cells);
        CurrentQualityParams p = MakeParams();
        p.sideLobeOn = p.lowSnrOn = p.echoSpikeOn = p.correlationCheckOn = 0;
        // Mostly 0 to 3 deviations; now and then a negative factor, one beyond every deviation,
        // an infinite one or no number.
        const float unusual[] = {-1.0f, -0.0f, 1e30f, std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN()};
        p.velocityVariationFactor = next(0, 9) == 0 ? unusual[next(0, 4)] : next(0, 30) * 0.1f;
        CurrentEnsemble e = MakeEnsemble();
        std::vector<int16_t> v[2];
        for (int b = 0; b < 2; ++b)
            for (int c = 0; c < cells; ++c) {
                const int x = spread == 32767 ? next(-32768, 32767) : next(-spread, spread) + 7 * b;
                e.velocity[b][c] = static_cast<int16_t>(x);
                v[b].push_back(static_cast<int16_t>(x));
            }
        const Outputs o = RunQuality(info, p, e);
        for (int b = 0; b < 2; ++b) {
            const std::vector<bool> want = PlainVelocityVariation(v[b], p.velocityVariationFactor);
            for (int c = 0; c < cells; ++c)
                ASSERT_EQ(want[c] ? FLOWKIT_FLAG_VELOCITY_VARIATION : 0, +o.flags.beamFlags[b][c])
                    << "run " << run << " beam " << b << " cell " << c << " of " << cells;
        }
    }
}

// Thresholds that make twice the limit in counts an integer, fall just beside one, lie beyond every
// rise of 8-bit amplitudes (both signs) or are no number at all.
TEST(FlowkitRules, EchoSpikeMatchesItsPlainDefinition)
{
    const float dbPerCount = static_cast<float>(FLOWKIT_DB_PER_COUNT);
    const float thresholds[] = {0.0f, -0.0f, 0.43f, 0.215f, 10.0f, 21.5f, 21.5f * (1 + 1e-7f), 21.5f * (1 - 1e-7f),
                                -5.0f, -109.65f, -109.9f, -110.0f, 109.65f, 109.9f, 110.0f, 1e30f, -1e30f,
                                std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                std::numeric_limits<float>::quiet_NaN(), 127.5f * dbPerCount, -127.5f * dbPerCount};
    uint64_t seed = 777;
    auto next = [&seed](int lo, int hi) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return lo + static_cast<int>((seed >> 33) % static_cast<uint64_t>(hi - lo + 1));
    };
    for (const float threshold : thresholds) {
        SCOPED_TRACE(threshold);
        for (int run = 0; run < 200; ++run) {
            constexpr int cells = 128;
            CurrentQualityParams p = MakeParams();
            p.sideLobeOn = p.lowSnrOn = p.velocityVariationOn = p.correlationCheckOn = 0;
            p.beamSelection = 0;
            p.echoSpikeThreshold = threshold;
            CurrentEnsemble e = MakeEnsemble();
            for (int b = 0; b < 2; ++b)
                for (int c = 0; c < cells; ++c) // extremes often, so that the largest rises occur
                    e.amplitude[b][c] = static_cast<uint8_t>(next(0, 3) == 0 ? 255 * next(0, 1) : next(0, 255));
            const Outputs o = RunQuality(MakeInfo(2, cells), p, e);
            const double limit = static_cast<double>(threshold) / FLOWKIT_DB_PER_COUNT;
            for (int b = 0; b < 2; ++b)
                for (int c = 1; c + 1 < cells; ++c) {
                    const uint8_t* a = e.amplitude[b];
                    const bool want = a[c] - (a[c - 1] + a[c + 1]) / 2.0 > limit;
                    ASSERT_EQ(want ? FLOWKIT_FLAG_ECHO_SPIKE : 0, o.flags.beamFlags[b][c] & FLOWKIT_FLAG_ECHO_SPIKE)
                        << "run " << run << " beam " << b << " cell " << c;
                }
        }
    }
}

TEST(FlowkitRules, NoBeamInUseRejectsEveryCell)
{
    for (int32_t mask : {0, 8, -8}) {
        SCOPED_TRACE(mask);
        CurrentQualityParams p = MakeParams();
        p.beamSelection = 1;
        p.beamMask = mask;
        const Outputs o = RunQuality(MakeInfo(), p, MakeEnsemble());
        EXPECT_EQ(kCells, o.returned);
        for (int c = 0; c < kCells; ++c) {
            EXPECT_EQ(FLOWKIT_FLAG_BEAM_OUT_OF_USE, +o.flags.cellFlags[c]);
            EXPECT_EQ(FLOWKIT_CELL_REJECTED, +o.result.cellResult4[c]);
            for (int b = 0; b < kBeams; ++b) {
                EXPECT_EQ(FLOWKIT_FLAG_BEAM_OUT_OF_USE, +o.flags.beamFlags[b][c]);
                EXPECT_EQ(FLOWKIT_MISSING, +o.result.snr[b][c]);
            }
        }
    }
}

// ---- The values planes -------------------------------------------------------------------------

TEST(FlowkitResults, VelocitySnrAndMissingValues)
{
    CurrentQualityParams p = MakeParams();
    p.beamSelection = 1; // mask 5: beam 2 out of use
    p.sideLobeOn = p.lowSnrOn = p.echoSpikeOn = p.velocityVariationOn = p.correlationCheckOn = 0;
    CurrentEnsemble e = MakeEnsemble();
    e.noise[2] = 50;
    e.velocity[0][3] = -32768;
    e.velocity[1][3] = 32767;
    e.amplitude[0][3] = 10; // under the noise
    e.amplitude[2][3] = 150;
    const Outputs o = RunQuality(MakeInfo(), p, e);

    EXPECT_EQ(-32768.0f, +o.result.velocity[0][3]);
    EXPECT_EQ(32767.0f, +o.result.velocity[1][3]); // a beam out of use keeps its velocity
    EXPECT_EQ(300.0f, +o.result.velocity[2][3]);
    EXPECT_EQ(0.0f, +o.result.snr[0][3]);
    EXPECT_EQ(FLOWKIT_MISSING, +o.result.snr[1][3]);
    EXPECT_FLOAT_EQ(43.0f, +o.result.snr[2][3]);  // (150 - 50) x 0.43
    EXPECT_FLOAT_EQ(39.56f, +o.result.snr[0][4]); // (112 - 20) x 0.43
    for (int c = 0; c < kCells; ++c) {
        for (int b = 0; b < kBeams; ++b)
            EXPECT_EQ(FLOWKIT_MISSING, +o.result.plane3[b][c]);
        EXPECT_EQ(FLOWKIT_MISSING, +o.result.cellResult1[c]);
        EXPECT_EQ(FLOWKIT_MISSING, +o.result.cellResult2[c]);
        EXPECT_EQ(FLOWKIT_MISSING, +o.result.cellResult3[c]);
    }
}

// Slots outside the configured beams and cells: out of use, no values, rejected; reserved bytes 0.
TEST(FlowkitResults, SlotsOutsideTheGeometry)
{
    const Outputs o = RunQuality(MakeInfo(), MakeParams(), MakeEnsemble());
    for (int c = 0; c < FLOWKIT_MAX_CELLS; ++c) {
        SCOPED_TRACE(c);
        for (int b = 0; b < FLOWKIT_MAX_BEAMS; ++b) {
            if (b < kBeams && c < kCells)
                continue;
            EXPECT_EQ(FLOWKIT_FLAG_BEAM_OUT_OF_USE, +o.flags.beamFlags[b][c]);
            EXPECT_EQ(FLOWKIT_MISSING, +o.result.velocity[b][c]);
            EXPECT_EQ(FLOWKIT_MISSING, +o.result.snr[b][c]);
            EXPECT_EQ(FLOWKIT_MISSING, +o.result.plane3[b][c]);
        }
        if (c >= kCells) {
            EXPECT_EQ(FLOWKIT_FLAG_BEAM_OUT_OF_USE, +o.flags.cellFlags[c]);
            EXPECT_EQ(FLOWKIT_CELL_REJECTED, +o.result.cellResult4[c]);
            EXPECT_EQ(FLOWKIT_MISSING, +o.result.cellResult1[c]);
        }
        EXPECT_EQ(0, +o.result.reserved[c]);
    }
}

// Every byte of both outputs is written: two runs over different fill patterns give the same bytes.
TEST(FlowkitResults, OutputsFullyOverwritten)
{
    const struct {
        const char* name;
        CurrentDataInfo info;
    } cases[] = {
        {"3 beams, 20 cells", MakeInfo()},
        {"4 beams, 128 cells", MakeInfo(4, 128)},
        {"1 beam, 1 cell", MakeInfo(1, 1)},
        {"129 cells", MakeInfo(3, 129)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CurrentQualityParams p = MakeParams();
        p.echoSpikeThreshold = 43.0f;
        CurrentEnsemble e = MakeEnsemble();
        e.amplitude[0][5] = 250;
        const Outputs a = RunQuality(c.info, p, e, 0xA5);
        const Outputs b = RunQuality(c.info, p, e, 0x5A);
        EXPECT_EQ(0, std::memcmp(&a.flags, &b.flags, sizeof a.flags));
        EXPECT_EQ(0, std::memcmp(&a.result, &b.result, sizeof a.result));
    }
}

// The records are packed: a caller may place them at any address, and every byte offset gives the
// bytes of aligned records, for usable and unusable set-ups alike.
TEST(FlowkitResults, OutputsAtAnyAddress)
{
    const CurrentDataInfo cases[] = {MakeInfo(), MakeInfo(4, 128), MakeInfo(1, 1), MakeInfo(3, 129)};
    for (const CurrentDataInfo& info : cases) {
        SCOPED_TRACE(testing::Message() << info.beams << " beams, " << info.cells << " cells");
        const CurrentQualityParams p = MakeParams();
        const CurrentEnsemble e = MakeEnsemble();
        const Outputs aligned = RunQuality(info, p, e);
        QualityState state;
        SetDataInfo(state, &info);
        for (size_t shift = 1; shift < 8; ++shift) {
            SCOPED_TRACE(shift);
            std::vector<unsigned char> buffer(shift + sizeof(CurrentQualityFlags) + sizeof(CurrentQualityResult), 0xA5);
            auto* flags = reinterpret_cast<CurrentQualityFlags*>(buffer.data() + shift);
            auto* result = reinterpret_cast<CurrentQualityResult*>(buffer.data() + shift + sizeof(CurrentQualityFlags));
            EXPECT_EQ(aligned.returned, RunCurrentQuality(state, &p, &e, flags, result));
            EXPECT_EQ(0, std::memcmp(flags, &aligned.flags, sizeof aligned.flags));
            EXPECT_EQ(0, std::memcmp(result, &aligned.result, sizeof aligned.result));
        }
    }
}

// ---- Unusable set-ups ----------------------------------------------------------------------------

void ExpectAllRejected(const CurrentQualityFlags& flags, const CurrentQualityResult& result)
{
    for (int c = 0; c < FLOWKIT_MAX_CELLS; ++c) {
        EXPECT_EQ(FLOWKIT_CELL_REJECTED, +result.cellResult4[c]) << "cell " << c;
        EXPECT_EQ(FLOWKIT_FLAG_BEAM_OUT_OF_USE, +flags.cellFlags[c]) << "cell " << c;
        EXPECT_EQ(FLOWKIT_MISSING, +result.velocity[0][c]) << "cell " << c;
        EXPECT_EQ(FLOWKIT_MISSING, +result.snr[0][c]) << "cell " << c;
    }
}

TEST(FlowkitSetUp, BeforeSetUpEveryCellIsRejected)
{
    const QualityState fresh;
    CurrentQualityFlags flags;
    CurrentQualityResult result;
    const CurrentQualityParams p = MakeParams();
    const CurrentEnsemble e = MakeEnsemble();
    EXPECT_EQ(-1, RunCurrentQuality(fresh, &p, &e, &flags, &result));
    ExpectAllRejected(flags, result);
}

TEST(FlowkitSetUp, GeometryOutsideTheRecordsRejectsEveryCell)
{
    const struct {
        int32_t beams, cells;
        bool usable;
    } cases[] = {
        {3, 129, false}, {5, 20, false}, {0, 20, false}, {-1, 20, false}, {3, 0, false},
        {3, -128, false}, {INT32_MIN, INT32_MAX, false}, {4, 128, true}, {1, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.beams << " beams, " << c.cells << " cells");
        QualityState state;
        const CurrentDataInfo info = MakeInfo(c.beams, c.cells);
        EXPECT_EQ(c.usable ? 0 : -1, SetDataInfo(state, &info));
        const CurrentQualityParams p = MakeParams();
        const CurrentEnsemble e = MakeEnsemble();
        CurrentQualityFlags flags;
        CurrentQualityResult result;
        const int returned = RunCurrentQuality(state, &p, &e, &flags, &result);
        if (c.usable) {
            EXPECT_LE(0, returned);
            EXPECT_EQ(FLOWKIT_CELL_ACCEPTED, +result.cellResult4[0]);
        } else {
            EXPECT_EQ(-1, returned);
            ExpectAllRejected(flags, result);
        }
    }
}

TEST(FlowkitSetUp, MissingRecords)
{
    QualityState state;
    const CurrentDataInfo info = MakeInfo();
    ASSERT_EQ(0, SetDataInfo(state, &info));
    const CurrentQualityParams p = MakeParams();
    const CurrentEnsemble e = MakeEnsemble();
    CurrentQualityFlags flags;
    CurrentQualityResult result;

    EXPECT_EQ(-1, RunCurrentQuality(state, nullptr, &e, &flags, &result));
    ExpectAllRejected(flags, result);
    EXPECT_EQ(0, RunCurrentQuality(state, &p, &e, &flags, &result));
    EXPECT_EQ(-1, RunCurrentQuality(state, &p, nullptr, &flags, &result));
    ExpectAllRejected(flags, result);

    // One output alone is written; none at all is no fault.
    std::memset(&result, 0, sizeof result);
    EXPECT_EQ(0, RunCurrentQuality(state, &p, &e, nullptr, &result));
    EXPECT_EQ(FLOWKIT_CELL_ACCEPTED, +result.cellResult4[0]);
    EXPECT_EQ(0, RunCurrentQuality(state, &p, &e, nullptr, nullptr));

    // A missing set-up record clears the earlier one.
    EXPECT_EQ(-1, SetDataInfo(state, nullptr));
    EXPECT_EQ(-1, RunCurrentQuality(state, &p, &e, &flags, &result));
    ExpectAllRejected(flags, result);
}

// Geometry values that are not numbers make the side-lobe rule flag nothing instead of everything.
TEST(FlowkitSetUp, NonFiniteGeometry)
{
    CurrentDataInfo info = MakeInfo();
    info.beamAngle = std::numeric_limits<float>::quiet_NaN();
    CurrentEnsemble e = MakeEnsemble();
    e.pressure = 0.0f;
    ExpectFlags(RunQuality(info, MakeParams(), e), {}, {0, 1, 2});
    info = MakeInfo();
    info.cellSize = std::numeric_limits<float>::infinity();
    ExpectFlags(RunQuality(info, MakeParams(), MakeEnsemble()), {{-1, Cells(0, 19), FLOWKIT_FLAG_SIDE_LOBE}}, {0, 1, 2});
}

} // namespace
