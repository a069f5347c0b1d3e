/*
 * Prepares one burst for directional analysis, working in place on the shared WaveState. The order
 * of steps matters: matrices come first, then channel directions, then the mean current and the
 * velocity rotation, then the transforms, and the positions last. The transform overwrites a
 * series with its spectrum, so anything that needs velocity samples must run before the channel
 * list is built. Directions and channels are filled by two separate counters that walk the same
 * mask bits, so a change to one walk must be matched in the other. Positions combine those
 * directions with the cell range and the mean pressure.
 */
#include "wavelib/src/ChannelGeometry.h"

#include "wavelib/src/SpectralCore.h"
#include "wavelib/src/StateCounts.h"
#include "wavelib/src/WaveMath.h"

#include "wavelib/include/Swellkit64.h"

#include <cmath>
#include <cstring>

namespace swellkit {

// Sends (x, y, z) to (-y, x, z). BuildHeading gives the same matrix, up to rounding, at heading 0,
// where psi is -90 degrees, c is 0 and s is -1.
const double kA0[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};

namespace {

// Sizes the stack work arrays of InvertMatrix, which refuses larger orders.
constexpr int kMaxInvertOrder = 6;
// Head matrix words are integers scaled by this unit: 4096 stands for 1.0 and -2048 for -0.5.
constexpr double kHeadMatrixUnit = 4096.0;
constexpr double kVerticalRollTurn = 5.0; // degrees of extra roll of the vertical beam on some heads

bool IsMlm(int method) { return method == WAVE_METHOD_MLM || method == WAVE_METHOD_MLM_AST; }
bool IsPuvOrSuv(int method) { return method == WAVE_METHOD_PUV || method == WAVE_METHOD_SUV; }
bool Bit(int mask, int bit) { return (mask >> bit) & 1; }

// The output must not be the same array as u: out[0] is written before the later rows have read
// u[0].
void Apply(const double m[3][3], const double u[3], double out[3])
{
    for (int r = 0; r < 3; ++r)
        out[r] = m[r][0] * u[0] + m[r][1] * u[1] + m[r][2] * u[2];
}

// u <- m u for every sample of vel1..vel3, in double precision.
void ConvertVelocities(WaveState& s, const double m[3][3])
{
    const int n = UsableLength(s);
    for (int i = 0; i < n; ++i) {
        // All three components are copied first, because each output mixes all of them and the
        // results go back into the same arrays.
        const double u[3] = {s.vel1[i], s.vel2[i], s.vel3[i]};
        double v[3];
        Apply(m, u, v);
        s.vel1[i] = static_cast<float>(v[0]);
        s.vel2[i] = static_cast<float>(v[1]);
        s.vel3[i] = static_cast<float>(v[2]);
    }
}

// Sums in double so that a long series of floats loses little precision; an empty series gives a
// zero mean.
void MeanVelocity(const WaveState& s, double mean[3])
{
    const int n = UsableLength(s);
    double sum[3] = {0, 0, 0};
    for (int i = 0; i < n; ++i) {
        sum[0] += s.vel1[i];
        sum[1] += s.vel2[i];
        sum[2] += s.vel3[i];
    }
    for (int k = 0; k < 3; ++k)
        mean[k] = n > 0 ? sum[k] / n : 0.0;
}

void SetMeanCurrent(WaveState& s, const double v[3])
{
    for (int k = 0; k < 3; ++k)
        s.meanCurrent[k] = static_cast<float>(v[k]);
}

void SetMeanOfSeries(WaveState& s)
{
    double mean[3];
    MeanVelocity(s, mean);
    SetMeanCurrent(s, mean);
}

// m times the mean of the series, without converting the series.
void SetMeanThrough(WaveState& s, const double m[3][3])
{
    double mean[3];
    double out[3];
    // Rotation is linear, so rotating the mean gives the same vector as averaging rotated samples,
    // and the series keeps its own frame for the later transform.
    MeanVelocity(s, mean);
    Apply(m, mean, out);
    SetMeanCurrent(s, out);
}

void ConvertAndSetMean(WaveState& s, const double m[3][3])
{
    // The conversion must come first, so that the mean is taken in the new frame.
    ConvertVelocities(s, m);
    SetMeanOfSeries(s);
}

// Fills direction slots in order; slots after the last one filled keep what they held.
class DirectionFiller {
public:
    explicit DirectionFiller(WaveState& s) : s_(s) {}
    void Put(double x, double y, double z)
    {
        // Directions beyond the last slot are dropped silently.
        if (slot_ >= kMaxChan)
            return;
        s_.chanDirX[slot_] = static_cast<float>(x);
        s_.chanDirY[slot_] = static_cast<float>(y);
        s_.chanDirZ[slot_] = static_cast<float>(z);
        ++slot_;
    }
    void Put(const double d[3]) { Put(d[0], d[1], d[2]); }

private:
    WaveState& s_;
    int slot_ = 0;
};

// Builds the channel list slot by slot, transforming each channel's series into its half-spectrum.
class ChannelListBuilder {
public:
    explicit ChannelListBuilder(WaveState& s) : s_(s), n_(UsableLength(s)) {}

    // Takes the next free slot. A null series reserves the slot and its type but leaves the
    // spectrum arrays of that slot as they were.
    void Add(int32_t type, float* series)
    {
        // Stopping one short keeps slot_ at or below kMaxChan - 1, so FinishWithPressure can write
        // its slot without a check of its own.
        if (slot_ >= kMaxChan - 1) // the last slot is kept for pressure
            return;
        s_.chanType[slot_] = type;
        if (series)
            Transform(series);
        ++slot_;
    }
    int Count() const { return slot_; }

    // Closes the list and must be called once, after the last Add and after the directions are
    // filled, since it clears the horizontal direction that a filler may have left in this slot.
    void FinishWithPressure()
    {
        s_.chanType[slot_] = WAVE_CHANNEL_PRESSURE;
        s_.chanDirX[slot_] = 0.0f;
        s_.chanDirY[slot_] = 0.0f;
        Transform(s_.press);
        // The array count leaves pressure out and the total includes it. Three velocities and a
        // surface track give nArrayChan 4 and nChan 5, with pressure in slot 4.
        s_.nArrayChan = slot_;
        s_.nChan = slot_ + 1;
    }

private:
    void Transform(float* series)
    {
        // The transform works in place: afterwards the first n/2 floats are the real parts and the
        // next n/2 the imaginary parts, and the time series is gone.
        RealSeriesFft(s_, series, n_);
        const int half = n_ / 2;
        std::memcpy(s_.specRe[slot_], series, sizeof(float) * half);
        std::memcpy(s_.specIm[slot_], series + half, sizeof(float) * half);
    }

    WaveState& s_;
    int n_;
    int slot_ = 0;
};

void SetVelocityPosition(WaveState& s, int slot, float cellVertical)
{
    // Direction cosines times the range along the beam give the horizontal offsets from the
    // instrument.
    s.chanPosX[slot] = s.chanDirX[slot] * s.cellPos;
    s.chanPosY[slot] = s.chanDirY[slot] * s.cellPos;
    // Mean pressure serves as the depth of the instrument, so z is the depth of the cell below the
    // surface: pressure 20 and a vertical distance of 12 give 8.
    s.chanPosZ[slot] = s.meanPress - cellVertical;
}

void SetAstPosition(WaveState& s, int slot)
{
    // The range to the surface is taken as the mean pressure itself. With a vertical cosine of
    // 0.99 and pressure 20, z is 20 - 19.8 = 0.2, and a truly vertical beam gives 0.
    const float p = s.meanPress;
    s.chanPosX[slot] = s.chanDirX[slot] * p;
    s.chanPosY[slot] = s.chanDirY[slot] * p;
    s.chanPosZ[slot] = p - s.chanDirZ[slot] * p;
    s.astVertFactor = s.chanDirZ[slot];
}

// Positions of the PUV and SUV branches: velocity slots at the wave cell, the surface-track slot at
// its surface point, with its vertical factor when the input is not already in earth components.
void SetPuvSuvPositions(WaveState& s)
{
    // Reset for each burst, so that a factor from an earlier one cannot survive when no
    // surface-track slot sets it.
    s.astVertFactor = 1.0f;
    for (int slot = 0; slot < s.nChan; ++slot) {
        if (s.chanType[slot] == WAVE_CHANNEL_VELOCITY)
            SetVelocityPosition(s, slot, s.chanDirZ[slot] * s.cellPos);
        else if (s.chanType[slot] == WAVE_CHANNEL_AST) {
            // The surface point, so that the sensor spacing never reads an earlier burst's position.
            const float p = s.meanPress;
            s.chanPosX[slot] = s.chanDirX[slot] * p;
            s.chanPosY[slot] = s.chanDirY[slot] * p;
            s.chanPosZ[slot] = p - s.chanDirZ[slot] * p;
            if (s.coordSys != COORD_ENU)
                s.astVertFactor = s.chanDirZ[slot];
        }
    }
}

// Product of a pitch and a roll rotation, with roll applied to the vector first. Zero angles give
// the identity.
void BuildTilt(double pitchDeg, double rollDeg, double t[3][3])
{
    const double p = pitchDeg * kDegToRad;
    const double r = rollDeg * kDegToRad;
    const double cp = std::cos(p), sp = std::sin(p), cr = std::cos(r), sr = std::sin(r);
    const double rows[3][3] = {{cp, -sp * sr, -cr * sp}, {0, cr, -sr}, {sp, sr * cp, cr * cp}};
    std::memcpy(t, rows, sizeof rows);
}

void BuildHeading(double headingDeg, double hd[3][3])
{
    // The shift by 90 degrees makes heading 90 the identity, where instrument x already points
    // along earth x.
    const double psi = (headingDeg - 90.0) * kDegToRad;
    const double c = std::cos(psi), s = std::sin(psi);
    const double rows[3][3] = {{c, s, 0}, {-s, c, 0}, {0, 0, 1}};
    std::memcpy(hd, rows, sizeof rows);
}

// X, Y, Z of one four-beam sample from its beam velocities. A zero divisor contributes 0.
void FourBeamToXyz(const double b[4], double betaMinusP, double betaMinusR, double xyz[3])
{
    const double cosP = std::cos(betaMinusP);
    const double cosR = std::cos(betaMinusR);
    // Opposite beams see the same vertical velocity, so their difference cancels it and leaves
    // twice the horizontal part. At an angle of 30 degrees, beams of 1 and 0 give 1 / (2 * 0.5) =
    // 1.
    xyz[0] = DivOr(b[0] - b[2], 2.0 * std::sin(betaMinusP), 0.0);
    xyz[1] = DivOr(b[3] - b[1], 2.0 * std::sin(betaMinusR), 0.0);
    // Here the horizontal parts of opposite beams cancel instead, and the four vertical estimates
    // are averaged.
    xyz[2] = (DivOr(b[0], cosP, 0.0) + DivOr(b[1], cosR, 0.0) + DivOr(b[2], cosP, 0.0) +
              DivOr(b[3], cosR, 0.0)) / 4.0;
}

// Four-beam velocities to earth components (Hd T) in vel1..vel3.
void ConvertFourBeamToEarth(WaveState& s, const BurstFrames& fr)
{
    const double bp = (s.beamAngle - s.pitch) * kDegToRad;
    const double br = (s.beamAngle - s.roll) * kDegToRad;
    const int n = UsableLength(s);
    for (int i = 0; i < n; ++i) {
        // The four beams are read before the first three arrays are overwritten. vel4 itself is
        // left as a beam velocity.
        const double b[4] = {s.vel1[i], s.vel2[i], s.vel3[i], s.vel4[i]};
        double xyz[3];
        double e[3];
        FourBeamToXyz(b, bp, br, xyz);
        Apply(fr.HdT, xyz, e);
        s.vel1[i] = static_cast<float>(e[0]);
        s.vel2[i] = static_cast<float>(e[1]);
        s.vel3[i] = static_cast<float>(e[2]);
    }
}

} // namespace

void MultiplyMatrix3(const double a[3][3], const double b[3][3], double c[3][3])
{
    // The product is built in a local array, so c may be the same matrix as a or b.
    double out[3][3];
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            out[r][k] = a[r][0] * b[0][k] + a[r][1] * b[1][k] + a[r][2] * b[2][k];
    std::memcpy(c, out, sizeof out);
}

// Works on copies of both inputs. Each round picks the largest remaining element, moves it to the
// diagonal and clears its column, while the inverse grows in the places of w that the elimination
// frees.
int InvertMatrix(const double* a, int n, double* b, int m, double* aInv)
{
    // An m of 0 is accepted and inverts without a right-hand side.
    if (n < 1 || n > kMaxInvertOrder || m < 0 || m > kMaxInvertOrder)
        return -1;
    double w[kMaxInvertOrder][kMaxInvertOrder];
    double x[kMaxInvertOrder][kMaxInvertOrder];
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c)
            w[r][c] = a[r * n + c];
        for (int c = 0; c < m; ++c)
            x[r][c] = b[r * m + c];
    }

    int pivoted[kMaxInvertOrder] = {};
    int rowOf[kMaxInvertOrder];
    int colOf[kMaxInvertOrder];
    for (int i = 0; i < n; ++i) {
        // Starting below zero lets even an all-zero remainder pick a pivot, which the test further
        // down then rejects as singular.
        double big = -1.0;
        int prow = 0;
        int pcol = 0;
        for (int r = 0; r < n; ++r) {
            if (pivoted[r])
                continue;
            for (int c = 0; c < n; ++c) {
                if (!pivoted[c] && std::fabs(w[r][c]) > big) {
                    big = std::fabs(w[r][c]);
                    prow = r;
                    pcol = c;
                }
            }
        }
        pivoted[pcol] = 1;
        // Swapping rows brings the pivot to the diagonal. The right-hand side follows, so its rows
        // stay matched to the equations.
        if (prow != pcol) {
            for (int c = 0; c < n; ++c)
                std::swap(w[prow][c], w[pcol][c]);
            for (int c = 0; c < m; ++c)
                std::swap(x[prow][c], x[pcol][c]);
        }
        rowOf[i] = prow;
        colOf[i] = pcol;
        // The first test catches a zero pivot, the second an infinite or NaN one.
        if (!(w[pcol][pcol] != 0.0) || !std::isfinite(w[pcol][pcol]))
            return -1;
        const double inv = 1.0 / w[pcol][pcol];
        // Writing 1 before the scaling leaves 1/pivot here, which is the entry of the inverse: a
        // pivot of 4 turns into 0.25.
        w[pcol][pcol] = 1.0;
        for (int c = 0; c < n; ++c)
            w[pcol][c] *= inv;
        for (int c = 0; c < m; ++c)
            x[pcol][c] *= inv;
        for (int r = 0; r < n; ++r) {
            if (r == pcol)
                continue;
            const double f = w[r][pcol];
            // Cleared first for the same reason: the subtraction then leaves -f times the scaled
            // pivot entry, a term of the inverse and not a zero.
            w[r][pcol] = 0.0;
            for (int c = 0; c < n; ++c)
                w[r][c] -= w[pcol][c] * f;
            for (int c = 0; c < m; ++c)
                x[r][c] -= x[pcol][c] * f;
        }
    }
    // Row swaps of the matrix appear as column swaps of its inverse, so they are undone on
    // columns, in reverse order. The solution x needs no such step.
    for (int i = n - 1; i >= 0; --i) {
        if (rowOf[i] == colOf[i])
            continue;
        for (int r = 0; r < n; ++r)
            std::swap(w[r][rowOf[i]], w[r][colOf[i]]);
    }
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            if (!std::isfinite(w[r][c]))
                return -1;

    // Results are copied out only after the checks have passed, which keeps the caller's arrays
    // intact on failure.
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c)
            aInv[r * n + c] = w[r][c];
        for (int c = 0; c < m; ++c)
            b[r * m + c] = x[r][c];
    }
    return 0;
}

bool BuildBurstFrames(const WaveState& s, BurstFrames& fr)
{
    BuildTilt(s.pitch, s.roll, fr.T);
    BuildHeading(s.heading, fr.Hd);
    MultiplyMatrix3(fr.Hd, fr.T, fr.HdT);

    // A first word from 9001 to 9999 marks a head whose vertical beam is rolled further: a roll of
    // 2 degrees is then used as 7, for V alone.
    const uint16_t firstWord = static_cast<uint16_t>(s.headMatrix[0]);
    const double rollV = (firstWord >= 9001 && firstWord <= 9999) ? s.roll + kVerticalRollTurn : s.roll;
    const double rv = rollV * kDegToRad;
    const double pv = s.pitch * kDegToRad;
    // This is A0 T applied to (0, 0, 1), with the adjusted roll, so V is a unit vector in the same
    // heading 0 frame as the rows of W.
    fr.V[0] = std::sin(rv);
    fr.V[1] = -std::cos(rv) * std::sin(pv);
    fr.V[2] = std::cos(rv) * std::cos(pv);

    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            fr.Hm[r][c] = s.headMatrix[3 * r + c] / kHeadMatrixUnit;
    double a0t[3][3];
    MultiplyMatrix3(kA0, fr.T, a0t);
    MultiplyMatrix3(a0t, fr.Hm, fr.M);
    // Same chain as M but with the measured heading, taking beam velocities straight to earth
    // components.
    MultiplyMatrix3(fr.HdT, fr.Hm, fr.HdTHm);

    // InvertMatrix replaces its right-hand side, so it gets throwaway copies and fr.T survives. If
    // the first inversion fails, the second is not run and HmInv stays unset.
    double tilt[3][3];
    std::memcpy(tilt, fr.T, sizeof tilt);
    double tiltCopy[3][3];
    std::memcpy(tiltCopy, fr.T, sizeof tiltCopy);
    fr.headMatrixValid = InvertMatrix(&fr.M[0][0], 3, &tilt[0][0], 3, &fr.W[0][0]) == 0 &&
                         InvertMatrix(&fr.Hm[0][0], 3, &tiltCopy[0][0], 3, &fr.HmInv[0][0]) == 0;
    return fr.headMatrixValid;
}

bool SetupChannelsAndFft(WaveState& s)
{
    BurstFrames fr;
    // Leaves before the state is touched.
    if (!BuildBurstFrames(s, fr))
        return false;
    s.nChan = 0;
    const int mask = s.beamMask;
    const int method = s.methodRun;

    // Row r of W turns an earth velocity into beam r, so it also holds the direction of that beam.
    // Slots are packed: a mask with bits 0 and 2 puts those beams in slots 0 and 1.
    DirectionFiller dirs(s);
    for (int row = 0; row < 3; ++row)
        if (Bit(mask, row))
            dirs.Put(fr.W[row]);
    if (Bit(mask, 3))
        dirs.Put(fr.V);
    // With bit 3 clear this still places V right after the velocity slots, where the SUV surface
    // track goes. With both bits set, the second V lands one slot later.
    if (Bit(mask, 0))
        dirs.Put(fr.V);

    // Velocity frame: MLM works on beam velocities of an instrument at heading 0, PUV and SUV on
    // earth components.
    if (IsMlm(method)) {
        switch (s.coordSys) {
        case COORD_XYZ:
            // The mean current is wanted in earth components while the array works on beams, so it
            // is taken before the series leaves the instrument frame.
            SetMeanThrough(s, fr.HdT);
            ConvertVelocities(s, fr.HmInv);
            break;
        case COORD_BEAM:
            SetMeanThrough(s, fr.HdTHm);
            break;
        default: // COORD_ENU
            SetMeanOfSeries(s);
            ConvertVelocities(s, fr.W);
            // Earth velocities already contain the heading, and W brings them to an instrument at
            // heading 0, so only the configured offset is left to apply.
            s.headingRef = static_cast<float>(s.dirOffset);
            break;
        }
    } else if (IsPuvOrSuv(method)) {
        switch (s.coordSys) {
        case COORD_XYZ:
            ConvertAndSetMean(s, fr.HdT);
            break;
        case COORD_BEAM:
            ConvertAndSetMean(s, fr.HdTHm);
            break;
        default:
            SetMeanOfSeries(s);
            break;
        }
        // The series is in earth components by now, so adding the heading again when the moments
        // are stored would turn the waves twice.
        s.headingRef = static_cast<float>(s.dirOffset);
    }

    // These heads have three beams: velocity 4 holds no measurement, so bit 3 adds no velocity
    // channel (its zeros would lower the mean velocity energy by a quarter); it only asks for the
    // surface-track slot.
    ChannelListBuilder list(s);
    if (IsMlm(method) || IsPuvOrSuv(method)) {
        float* const vel[3] = {s.vel1, s.vel2, s.vel3};
        for (int b = 0; b < 3; ++b)
            if (Bit(mask, b))
                list.Add(WAVE_CHANNEL_VELOCITY, vel[b]);
    }
    // Counted before the surface track and pressure are added, so it covers velocity channels
    // alone.
    if (IsMlm(method))
        s.nVelChan = list.Count();
    if ((method == WAVE_METHOD_MLM_AST && Bit(mask, 3)) || method == WAVE_METHOD_SUV)
        list.Add(WAVE_CHANNEL_AST, nullptr); // filed by the driver from the surface-track transform
    list.FinishWithPressure();

    if (IsMlm(method)) {
        for (int slot = 0; slot < s.nArrayChan; ++slot) {
            if (s.chanType[slot] == WAVE_CHANNEL_VELOCITY)
                SetVelocityPosition(s, slot, s.chanDirZ[slot] * s.cellPos);
            else if (s.chanType[slot] == WAVE_CHANNEL_AST)
                SetAstPosition(s, slot);
        }
    } else if (IsPuvOrSuv(method)) {
        SetPuvSuvPositions(s);
    }
    return true;
}

bool SetupChannelsAndFftFourBeam(WaveState& s)
{
    BurstFrames fr;
    BuildBurstFrames(s, fr); // only the tilt and heading part is used
    s.nChan = 0;
    const int mask = s.beamMask;
    const int method = s.methodRun;

    // Slanted beams from the beam angle, each tilted by pitch or roll; then the vertical beam.
    struct Beam {
        double azimuth; // radians
        double tiltSign;
        bool byPitch;
    };
    // Opposite beams share a tilt angle with opposite signs. With a beam angle of 25 and a pitch
    // of 3 degrees, beam 0 leans 22 degrees from the vertical and beam 2 leans 28, so beam 0
    // points along (0, 0.375, 0.927).
    static constexpr Beam kBeams[4] = {
        {kPi / 2, -1.0, true}, {0.0, +1.0, false}, {-kPi / 2, +1.0, true}, {kPi, -1.0, false}};
    DirectionFiller dirs(s);
    for (int b = 0; b < 4; ++b) {
        if (!Bit(mask, b))
            continue;
        const Beam& beam = kBeams[b];
        const double tilt = beam.byPitch ? s.pitch : s.roll;
        const double incl = (s.beamAngle + beam.tiltSign * tilt) * kDegToRad;
        dirs.Put(std::cos(beam.azimuth) * std::sin(incl), std::sin(beam.azimuth) * std::sin(incl),
                 std::cos(incl));
    }
    if (Bit(mask, 4)) {
        const double p = s.pitch * kDegToRad;
        const double r = s.roll * kDegToRad;
        dirs.Put(std::sin(r), -std::sin(p), std::cos(r) * std::cos(p));
    }

    if (IsMlm(method)) {
        // MLM takes the velocities as they stand, whatever coordSys says, and reports no mean
        // current.
        s.meanCurrent[0] = s.meanCurrent[1] = s.meanCurrent[2] = 0.0f;
    } else if (IsPuvOrSuv(method)) {
        switch (s.coordSys) {
        case COORD_XYZ:
            ConvertAndSetMean(s, fr.HdT);
            break;
        case COORD_BEAM:
            // Needs its own routine because four beams are combined into three components, which a
            // 3 x 3 matrix cannot do.
            ConvertFourBeamToEarth(s, fr);
            SetMeanOfSeries(s);
            break;
        default:
            SetMeanOfSeries(s);
            break;
        }
        s.headingRef = static_cast<float>(s.dirOffset);
    }

    ChannelListBuilder list(s);
    float* const vel[4] = {s.vel1, s.vel2, s.vel3, s.vel4};
    if (IsMlm(method)) {
        for (int b = 0; b < 4; ++b)
            if (Bit(mask, b))
                list.Add(WAVE_CHANNEL_VELOCITY, vel[b]);
        s.nVelChan = list.Count();
        if (method == WAVE_METHOD_MLM_AST && Bit(mask, 4))
            list.Add(WAVE_CHANNEL_AST, nullptr);
    } else if (IsPuvOrSuv(method)) {
        for (int b = 0; b < 3; ++b)
            if (Bit(mask, b))
                list.Add(WAVE_CHANNEL_VELOCITY, vel[b]);
        // Only three components exist in the earth frame, so no spectrum is made for this slot. It
        // still has to be taken, because the filler gave bit 3 a direction and the surface track
        // must line up with the next one.
        if (Bit(mask, 3))
            list.Add(WAVE_CHANNEL_VELOCITY, nullptr);
        if (method == WAVE_METHOD_SUV)
            list.Add(WAVE_CHANNEL_AST, nullptr);
    }
    list.FinishWithPressure();

    if (IsMlm(method)) {
        for (int slot = 0; slot < s.nArrayChan; ++slot) {
            // Runs for every array slot; a surface-track slot then has all three coordinates
            // overwritten.
            SetVelocityPosition(s, slot, s.cellPos); // the cell range taken as vertical
            if (s.chanType[slot] == WAVE_CHANNEL_AST)
                SetAstPosition(s, slot);
        }
    } else if (IsPuvOrSuv(method)) {
        SetPuvSuvPositions(s);
    }
    return true;
}

} // namespace swellkit
