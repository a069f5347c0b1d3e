#include "Mlm.h"

#include "WaveMath.h"

#include <algorithm>
#include <cmath>

namespace swellkit {

namespace {

using Complex = Cplx;

int MatrixOrder(const WaveState& s) { return ClampInt(s.nArrayChan, 0, kMaxChan); }
int DirectionCount(const WaveState& s) { return ClampInt(s.nDir, 1, kMaxDir); }

// Element r, c of the Hermitian matrix held in packed form.
Complex Packed(const double (&m)[kMaxChan][kMaxChan], int r, int c)
{
    if (r == c)
        return {m[r][r], 0.0};
    if (r > c)
        return {m[r][c], m[c][r]};
    return {m[c][r], -m[r][c]};
}


} // namespace

void LoadMlmMatrix(WaveState& s)
{
    const int n = MatrixOrder(s);
    for (int r = 0; r < kMaxChan; ++r)
        for (int c = 0; c < kMaxChan; ++c)
            s.mlmMatrix[r][c] = (r < n && c < n) ? s.crossSpec[r][c] : 0.0;
}

int FactorCrossSpectra(WaveState& s)
{
    const int n = MatrixOrder(s);
    Complex a[kMaxChan][kMaxChan];
    Complex l[kMaxChan][kMaxChan] = {};
    double d[kMaxChan];
    float dmax = 0.0f;
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            a[r][c] = Packed(s.mlmMatrix, r, c);
            if (!std::isfinite(a[r][c].re) || !std::isfinite(a[r][c].im))
                return 0;
        }
        d[r] = a[r][r].re;
        s.pivotOrder[r] = r;
        dmax = std::max(dmax, static_cast<float>(d[r]));
    }
    const float cut = s.tol * dmax;

    int rank = 0;
    for (int k = 0; k < n; ++k) {
        int p = k;
        for (int i = k + 1; i < n; ++i)
            if (d[i] > d[p])
                p = i;
        if (!(d[p] > cut))
            break;
        if (p != k) {
            std::swap(s.pivotOrder[k], s.pivotOrder[p]);
            std::swap(d[k], d[p]);
            for (int c = 0; c < n; ++c)
                std::swap(a[k][c], a[p][c]);
            for (int r = 0; r < n; ++r)
                std::swap(a[r][k], a[r][p]);
            for (int t = 0; t < k; ++t)
                std::swap(l[k][t], l[p][t]);
        }
        const double lkk = std::sqrt(d[k]);
        l[k][k] = lkk;
        for (int r = k + 1; r < n; ++r) {
            Complex sum = a[r][k];
            for (int t = 0; t < k; ++t)
                sum -= l[r][t] * Conj(l[k][t]);
            l[r][k] = sum / lkk;
            d[r] -= Norm(l[r][k]);
        }
        rank = k + 1;
    }

    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            if (r == c)
                s.mlmMatrix[r][r] = l[r][r].re;
            else if (r > c)
                s.mlmMatrix[r][c] = l[r][c].re;
            else
                s.mlmMatrix[r][c] = l[c][r].im;
        }
    }
    return rank;
}

bool EstimateMlm(WaveState& s, int)
{
    const int rank = FactorCrossSpectra(s);
    if (rank <= 0)
        return false;
    const int nDir = DirectionCount(s);

    // The factor and the permuted transfer rows in locals, so the loops below stay in registers.
    double lre[kMaxChan][kMaxChan], lim[kMaxChan][kMaxChan], ldiag[kMaxChan];
    const double* tRe[kMaxChan];
    const double* tIm[kMaxChan];
    for (int k = 0; k < rank; ++k) {
        ldiag[k] = s.mlmMatrix[k][k];
        for (int t = 0; t < k; ++t) {
            lre[k][t] = s.mlmMatrix[k][t];
            lim[k][t] = s.mlmMatrix[t][k];
        }
        const int ch = ClampInt(s.pivotOrder[k], 0, kMaxChan - 1);
        tRe[k] = s.transferRe[ch];
        tIm[k] = s.transferIm[ch];
    }

    double raw[kMaxDir];
    double total = 0.0;
    for (int m = 0; m < nDir; ++m) {
        // Forward substitution y = L^-1 P a; positions beyond the rank contribute nothing.
        double yr[kMaxChan], yi[kMaxChan];
        double sum = 0.0;
        for (int k = 0; k < rank; ++k) {
            if (ldiag[k] == 0.0) {
                yr[k] = yi[k] = 0.0;
                continue;
            }
            double vr = tRe[k][m], vi = tIm[k][m];
            for (int t = 0; t < k; ++t) {
                vr -= lre[k][t] * yr[t] - lim[k][t] * yi[t];
                vi -= lre[k][t] * yi[t] + lim[k][t] * yr[t];
            }
            yr[k] = vr / ldiag[k];
            yi[k] = vi / ldiag[k];
            sum += yr[k] * yr[k] + yi[k] * yi[k];
        }
        raw[m] = sum > 0.0 ? 1.0 / sum : 0.0;
        total += raw[m];
    }
    const double norm = total * kTwoPi / nDir;
    if (!(norm > 0.0) || !std::isfinite(norm))
        return false;
    // Every direction, the last included, is normalised by the same sum.
    for (int m = 0; m < nDir; ++m)
        s.dirDist[m] = raw[m] / norm;
    return true;
}

bool ModelCrossSpectra(WaveState& s, int)
{
    const int n = MatrixOrder(s);
    const int nDir = DirectionCount(s);
    double acc[kMaxChan][kMaxChan] = {};
    double weight = 0.0;
    for (int m = 0; m < nDir; ++m) {
        const double b = s.dirDistWork[m];
        weight += b;
        if (b == 0.0)
            continue;
        double re[kMaxChan], im[kMaxChan];
        for (int r = 0; r < n; ++r) {
            re[r] = s.transferRe[r][m];
            im[r] = s.transferIm[r][m];
        }
        for (int r = 0; r < n; ++r) {
            for (int c = 0; c <= r; ++c) {
                acc[r][c] += b * (re[r] * re[c] + im[r] * im[c]);
                if (c < r)
                    acc[c][r] += b * (im[r] * re[c] - re[r] * im[c]);
            }
        }
    }
    const bool usable = weight != 0.0 && std::isfinite(weight);
    for (int r = 0; r < kMaxChan; ++r)
        for (int c = 0; c < kMaxChan; ++c)
            s.mlmMatrix[r][c] = (usable && r < n && c < n) ? acc[r][c] / weight : 0.0;
    return usable;
}

void IterateImlm(WaveState& s, int freqIndex)
{
    const int nDir = DirectionCount(s);
    for (int m = 0; m < nDir; ++m)
        s.dirDistMlm[m] = s.dirDistPrev[m] = s.dirDistWork[m] = s.dirDist[m];

    const double step = kTwoPi / nDir;
    for (int it = 0; it < s.imlmIter; ++it) {
        // MLM estimate of the model of the current iterate; a model that cannot be estimated ends
        // the refinement with the last good iterate.
        if (!ModelCrossSpectra(s, freqIndex) || !EstimateMlm(s, freqIndex))
            break;
        float delta = 0.0f;
        for (int m = 0; m < nDir; ++m)
            delta = std::max(delta, static_cast<float>(std::fabs(s.dirDistMlm[m] - s.dirDist[m])));
        double next[kMaxDir];
        double total = 0.0;
        for (int m = 0; m < nDir; ++m) {
            next[m] = static_cast<float>(std::max(0.0, s.dirDistMlm[m] - s.dirDist[m] + s.dirDistPrev[m]));
            total += next[m];
        }
        const double norm = step * total;
        if (!(norm > 0.0) || !std::isfinite(norm))
            break;
        for (int m = 0; m < nDir; ++m)
            s.dirDistWork[m] = next[m] / norm;
        if (delta <= s.tol)
            break;
        for (int m = 0; m < nDir; ++m)
            s.dirDistPrev[m] = s.dirDistWork[m];
    }
    for (int m = 0; m < nDir; ++m)
        s.dirDist[m] = s.dirDistWork[m];
}

} // namespace swellkit
