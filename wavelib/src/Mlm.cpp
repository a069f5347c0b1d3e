#include "wavelib/src/Mlm.h"

#include "wavelib/src/WaveMath.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace swellkit {

namespace {

using Complex = Cplx;

// Two doubles of the compiler's generic vectors (plain code where the machine has none).
typedef double Pair __attribute__((vector_size(16)));

// Clears a small array by plain stores: the block clear the compiler makes of "= {}" starts slower
// than these few stores, on every one of the many calls.
template <typename T, size_t n>
void Clear(T (&a)[n])
{
#pragma GCC unroll 64
    for (size_t i = 0; i < n; ++i)
        a[i] = T{};
}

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
    // The pivoting permutes rows and columns alike; the permuted matrix is read through
    // pivotOrder from mlmMatrix, which keeps the input until the factor replaces it at the end.
    Complex l[kMaxChan][kMaxChan];
    double d[kMaxChan];
    float dmax = 0.0f;
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c)
            if (!std::isfinite(s.mlmMatrix[r][c]))
                return 0;
        d[r] = s.mlmMatrix[r][r];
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
            for (int t = 0; t < k; ++t)
                std::swap(l[k][t], l[p][t]);
        }
        const double lkk = std::sqrt(d[k]);
        l[k][k] = lkk;
        const int pk = s.pivotOrder[k];
        for (int r = k + 1; r < n; ++r) {
            Complex sum = Packed(s.mlmMatrix, s.pivotOrder[r], pk);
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

namespace {

// Entries of the packed lower triangle of an order-n matrix, padded to an even count.
constexpr int ProductCount(int n) { return (n * n + 1) & ~1; }

template <int N>
using Order = std::integral_constant<int, N>;

// The half layout of the products (see WaveState) for order N whose first K channels turn sign
// under the opposite direction (the velocities lead the channel list) and whose others keep it:
// each element's sign is s_r s_c for real parts and the diagonal, -s_r s_c for imaginary parts;
// the elements of sign +1 take the first slots, the others follow, each group padded to pairs.
template <int N, int K>
struct HalfLayout {
    struct Table {
        int slot[N > 0 ? N * N : 1] = {};
        int plus = 0, minus = 0;
    };
    static constexpr Table Make()
    {
        Table t;
        int sign[N > 0 ? N * N : 1] = {};
        int e = 0;
        for (int r = 0; r < N; ++r) {
            for (int c = 0; c < r; ++c) {
                const int rc = (r < K ? -1 : 1) * (c < K ? -1 : 1);
                sign[e] = rc;
                sign[e + 1] = -rc;
                e += 2;
            }
            sign[e++] = 1;
        }
        for (int i = 0; i < N * N; ++i)
            (sign[i] > 0 ? t.plus : t.minus) += 1;
        int nextPlus = 0, nextMinus = (t.plus + 1) & ~1;
        for (int i = 0; i < N * N; ++i)
            t.slot[i] = sign[i] > 0 ? nextPlus++ : nextMinus++;
        return t;
    }
    static constexpr Table kTable = Make();
    static constexpr int Slot(int e) { return kTable.slot[e]; }
    static constexpr int kPlusPairs = (kTable.plus + 1) / 2;
    static constexpr int kMinusPairs = (kTable.minus + 1) / 2;
    static constexpr int kSlots = 2 * (kPlusPairs + kMinusPairs);
    static_assert(kSlots <= kMaxChan * kMaxChan + 2);
};

// The split K of the half layout the transfer allows for order N, or -1 for the full layout.
template <int N>
int HalfSplit(const WaveState& s)
{
    if (N <= 0 || s.transferOpposite < N || DirectionCount(s) % 2 != 0)
        return -1;
    int k = 0;
    while (k < N && s.transferSign[k] == -1)
        ++k;
    for (int c = k; c < N; ++c)
        if (s.transferSign[c] != 1)
            return -1;
    return k;
}

// Calls f(Order<k>{}) for the split k (0 .. N) of the half layout.
template <int N, typename F>
auto BySplit(int k, F f)
{
    switch (k) {
    case 0: return f(Order<0>{});
    case 1: return f(Order<std::min(1, N)>{});
    case 2: return f(Order<std::min(2, N)>{});
    case 3: return f(Order<std::min(3, N)>{});
    case 4: return f(Order<std::min(4, N)>{});
    case 5: return f(Order<std::min(5, N)>{});
    default: return f(Order<N>{});
    }
}

// Slot of each element of the plain layout: its place in the packed lower triangle.
template <int N>
struct PlainLayout {
    static constexpr int Slot(int e) { return e; }
};

// The products a(r) conj a(c) of direction m into the slots of the layout, each where it belongs
// (the element loops unroll, so every slot is a constant).
template <int N, typename Layout>
void DirectionProducts(const WaveState& s, int m, double* p)
{
    double re[std::max(N, 1)], im[std::max(N, 1)];
#pragma GCC unroll 6
    for (int r = 0; r < N; ++r) {
        re[r] = s.transferRe[r][m];
        im[r] = s.transferIm[r][m];
    }
    int e = 0;
#pragma GCC unroll 6
    for (int r = 0; r < N; ++r) {
#pragma GCC unroll 6
        for (int c = 0; c < r; ++c) {
            p[Layout::Slot(e)] = re[r] * re[c] + im[r] * im[c];
            p[Layout::Slot(e + 1)] = im[r] * re[c] - re[r] * im[c];
            e += 2;
        }
        p[Layout::Slot(e++)] = re[r] * re[r] + im[r] * im[r];
    }
}

template <int N, int K>
void BuildHalfProducts(WaveState& s, int rows)
{
    using Layout = HalfLayout<N, K>;
    for (int m = 0; m < rows; ++m) {
        double* p = s.mlmProducts[m];
        if constexpr (Layout::kTable.plus % 2 != 0)
            p[Layout::kTable.plus] = 0.0; // the padding of each group
        if constexpr (Layout::kTable.minus % 2 != 0)
            p[Layout::kSlots - 1] = 0.0;
        DirectionProducts<N, Layout>(s, m, p);
    }
}

template <int N>
void BuildProducts(WaveState& s)
{
    const int nDir = DirectionCount(s);
    const int split = HalfSplit<N>(s);
    s.productsHalf = split + 1;
    if (split < 0) {
        for (int m = 0; m < nDir; ++m) {
            if constexpr (N * N % 2 != 0)
                s.mlmProducts[m][N * N] = 0.0; // the padding
            DirectionProducts<N, PlainLayout<N>>(s, m, s.mlmProducts[m]);
        }
        return;
    }
    BySplit<N>(split, [&](auto k) { BuildHalfProducts<N, decltype(k)::value>(s, nDir / 2); });
}

// acc (the packed lower triangle) = sum over directions of dirDistWork(m) p(m), from the half layout:
// b(m) p(m) + b(m') p(m') = (b(m) + b(m')) p(m) on the elements of sign +1 and
// (b(m) - b(m')) p(m) on the others, m' = m + half. Returns the sum of the weights, in direction
// order, two of them each step so that the sum runs beside the products.
template <int N, int K>
double ModelHalf(const WaveState& s, int half, double* acc)
{
    using Layout = HalfLayout<N, K>;
    Pair slots[Layout::kSlots / 2 > 0 ? Layout::kSlots / 2 : 1];
    Clear(slots);
    double weight = 0.0;
    for (int m = 0; m < half; ++m) {
        weight += s.dirDistWork[2 * m];
        weight += s.dirDistWork[2 * m + 1];
        const double b0 = s.dirDistWork[m], b1 = s.dirDistWork[m + half];
        if (b0 == 0.0 && b1 == 0.0)
            continue;
        const double* p = s.mlmProducts[m];
        const Pair sum = {b0 + b1, b0 + b1}, difference = {b0 - b1, b0 - b1};
#pragma GCC unroll 19
        for (int x = 0; x < Layout::kPlusPairs; ++x) {
            Pair v;
            std::memcpy(&v, p + 2 * x, sizeof v);
            slots[x] += sum * v;
        }
#pragma GCC unroll 19
        for (int x = Layout::kPlusPairs; x < Layout::kSlots / 2; ++x) {
            Pair v;
            std::memcpy(&v, p + 2 * x, sizeof v);
            slots[x] += difference * v;
        }
    }
    double flat[Layout::kSlots > 0 ? Layout::kSlots : 1];
    std::memcpy(flat, slots, sizeof flat);
    for (int e = 0; e < N * N; ++e)
        acc[e] = flat[Layout::kTable.slot[e]];
    return weight;
}

template <int N>
bool ModelFromProducts(WaveState& s)
{
    constexpr int kCount = ProductCount(N);
    const int nDir = DirectionCount(s);
    double acc[kCount > 0 ? kCount : 1];
    Clear(acc);
    double weight = 0.0;
    if (s.productsHalf > 0) {
        BySplit<N>(s.productsHalf - 1,
                   [&](auto k) { weight = ModelHalf<N, decltype(k)::value>(s, nDir / 2, acc); });
    } else {
        for (int m = 0; m < nDir; ++m) {
            const double b = s.dirDistWork[m];
            weight += b;
            if (b == 0.0)
                continue;
            const double* p = s.mlmProducts[m];
#pragma GCC unroll 36
            for (int e = 0; e < kCount; ++e)
                acc[e] += b * p[e];
        }
    }
    const bool usable = weight != 0.0 && std::isfinite(weight);
    for (int r = 0; r < kMaxChan; ++r)
        for (int c = 0; c < kMaxChan; ++c)
            s.mlmMatrix[r][c] = 0.0;
    if (!usable)
        return false;
    int e = 0;
    for (int r = 0; r < N; ++r) {
        for (int c = 0; c < r; ++c) {
            s.mlmMatrix[r][c] = acc[e] / weight;
            s.mlmMatrix[c][r] = acc[e + 1] / weight;
            e += 2;
        }
        s.mlmMatrix[r][r] = acc[e++] / weight;
    }
    return true;
}

// Calls f(Order<n>{}) for the matrix order n of the state.
template <typename F>
auto ByOrder(const WaveState& s, F f)
{
    switch (MatrixOrder(s)) {
    case 1: return f(Order<1>{});
    case 2: return f(Order<2>{});
    case 3: return f(Order<3>{});
    case 4: return f(Order<4>{});
    case 5: return f(Order<5>{});
    case 6: return f(Order<6>{});
    default: return f(Order<0>{});
    }
}

} // namespace

namespace {

// Directions go two at a time; an odd count computes the padding row past it and drops its result.
static_assert(kMaxDir % 2 == 0);

// q(m) = A + B and q(m') = A - B, m' = m + half, from the half layout, with A and B the sums of the
// weighted products of sign +1 and -1; w holds the weights in the order of the packed lower triangle.
template <int N, int K>
void QuadraticHalf(const WaveState& s, const double* w, int half, double* q)
{
    using Layout = HalfLayout<N, K>;
    // The weights in slot order, paired element by element: a pair loaded whole from two scalar
    // stores would wait for both of them.
    double ws[Layout::kSlots > 0 ? Layout::kSlots : 1];
    Clear(ws);
#pragma GCC unroll 36
    for (int i = 0; i < N * N; ++i)
        ws[Layout::kTable.slot[i]] = w[i];
    Pair wp[Layout::kSlots / 2 > 0 ? Layout::kSlots / 2 : 1];
#pragma GCC unroll 19
    for (int x = 0; x < Layout::kSlots / 2; ++x)
        wp[x] = Pair{ws[2 * x], ws[2 * x + 1]};
    // The sums of one direction: A and B, each over its pairs of slots.
    auto sums = [&](int m, Pair& plus, Pair& minus) {
        const double* p = s.mlmProducts[m];
        plus = Pair{};
        minus = Pair{};
#pragma GCC unroll 19
        for (int x = 0; x < Layout::kPlusPairs; ++x) {
            Pair v;
            std::memcpy(&v, p + 2 * x, sizeof v);
            plus += wp[x] * v;
        }
#pragma GCC unroll 19
        for (int x = Layout::kPlusPairs; x < Layout::kSlots / 2; ++x) {
            Pair v;
            std::memcpy(&v, p + 2 * x, sizeof v);
            minus += wp[x] * v;
        }
    };
    // Two directions at a time, so that their final additions go in pairs too.
    int m = 0;
    for (; m + 1 < half; m += 2) {
        Pair plus0, minus0, plus1, minus1;
        sums(m, plus0, minus0);
        sums(m + 1, plus1, minus1);
        const Pair a = Pair{plus0[0], plus1[0]} + Pair{plus0[1], plus1[1]};
        const Pair b = Pair{minus0[0], minus1[0]} + Pair{minus0[1], minus1[1]};
        const Pair here = a + b, opposite = a - b;
        std::memcpy(q + m, &here, sizeof here);
        std::memcpy(q + m + half, &opposite, sizeof opposite);
    }
    for (; m < half; ++m) {
        Pair plus, minus;
        sums(m, plus, minus);
        const double a = plus[0] + plus[1], b = minus[0] + minus[1];
        q[m] = a + b;
        q[m + half] = a - b;
    }
}

// The quadratic forms q(m) = |L^-1 P a(m)|^2 of every direction as a(m)^H M a(m) over the
// transfer products, M = L^-H L^-1 in the channels' order. L^-1 comes from forward substitution of
// the unit vectors; a position whose diagonal is 0 contributes nothing.
template <int N>
void QuadraticForms(const WaveState& s, int rank, int nDir, double* q)
{
    constexpr int kN = std::max(N, 1);
    constexpr int kCount = ProductCount(N);
    double tr[kN][kN], ti[kN][kN]; // L^-1 by position
    for (int i = 0; i < kN; ++i) {
        Clear(tr[i]);
        Clear(ti[i]);
    }
    for (int j = 0; j < rank; ++j) {
        for (int k = j; k < rank; ++k) {
            double vr = k == j ? 1.0 : 0.0, vi = 0.0;
            for (int t = j; t < k; ++t) {
                const double lr = s.mlmMatrix[k][t], li = s.mlmMatrix[t][k];
                vr -= lr * tr[t][j] - li * ti[t][j];
                vi -= lr * ti[t][j] + li * tr[t][j];
            }
            const double lkk = s.mlmMatrix[k][k];
            tr[k][j] = lkk != 0.0 ? vr / lkk : 0.0;
            ti[k][j] = lkk != 0.0 ? vi / lkk : 0.0;
        }
    }
    // Weights in the products' order (row r starts at r^2) from M(r, c) by channel, for r >= c
    // only: a pair r > c counts twice, Re(conj(p) M(r, c)); channels past the rank weigh 0.
    double w[kCount > 0 ? kCount : 1];
    Clear(w);
    for (int i = 0; i < rank; ++i) {
        for (int j = 0; j < rank; ++j) {
            const int r = ClampInt(s.pivotOrder[i], 0, kN - 1), c = ClampInt(s.pivotOrder[j], 0, kN - 1);
            if (r < c)
                continue;
            double gr = 0.0, gi = 0.0;
            for (int k = std::max(i, j); k < rank; ++k) {
                gr += tr[k][i] * tr[k][j] + ti[k][i] * ti[k][j];
                gi += tr[k][i] * ti[k][j] - ti[k][i] * tr[k][j];
            }
            if (r == c) {
                w[r * r + 2 * r] = gr;
            } else {
                w[r * r + 2 * c] = 2.0 * gr;
                w[r * r + 2 * c + 1] = 2.0 * gi;
            }
        }
    }
    if (s.productsHalf > 0) {
        BySplit<N>(s.productsHalf - 1, [&](auto k) { QuadraticHalf<N, decltype(k)::value>(s, w, nDir / 2, q); });
        return;
    }
    // Two products at a time (kCount is even) and two directions at a time: the directions' sums
    // are independent chains, each in the order of one direction alone.
    Pair wp[kCount / 2 > 0 ? kCount / 2 : 1];
    std::memcpy(wp, w, sizeof(double) * kCount);
    for (int m = 0; m < nDir; m += 2) {
        const double* p0 = s.mlmProducts[m];
        const double* p1 = s.mlmProducts[m + 1];
        Pair acc0{}, acc1{};
#pragma GCC unroll 18
        for (int x = 0; x < kCount / 2; ++x) {
            Pair v0, v1;
            std::memcpy(&v0, p0 + 2 * x, sizeof v0);
            std::memcpy(&v1, p1 + 2 * x, sizeof v1);
            acc0 += wp[x] * v0;
            acc1 += wp[x] * v1;
        }
        const Pair even = {acc0[0], acc1[0]}, odd = {acc0[1], acc1[1]};
        const Pair sum = even + odd;
        std::memcpy(q + m, &sum, sizeof sum);
    }
}

} // namespace

bool EstimateMlm(WaveState& s, int)
{
    const int rank = FactorCrossSpectra(s);
    if (rank <= 0)
        return false;
    const int nDir = DirectionCount(s);
    if (!s.productsCurrent)
        BuildTransferProducts(s);
    double sum[kMaxDir];
    ByOrder(s, [&](auto o) { QuadraticForms<decltype(o)::value>(s, rank, nDir, sum); });

    // 1 / q where q > 0, else 0, two at a time: the divisions dominate otherwise. Their sum runs
    // beside them, in direction order.
    double raw[kMaxDir];
    double total = 0.0;
    for (int m = 0; m < nDir; m += 2) {
        Pair v;
        std::memcpy(&v, sum + m, sizeof v);
        const Pair zero = {0.0, 0.0};
        const Pair r = v > zero ? 1.0 / v : zero;
        std::memcpy(raw + m, &r, sizeof r);
        total += r[0];
        if (m + 1 < nDir)
            total += r[1];
    }
    const double norm = total * kTwoPi / nDir;
    if (!(norm > 0.0) || !std::isfinite(norm))
        return false;
    // Every direction, the last included, is normalised by the same sum.
    const double scale = 1.0 / norm;
    for (int m = 0; m < nDir; ++m)
        s.dirDist[m] = raw[m] * scale;
    return true;
}

void BuildTransferProducts(WaveState& s)
{
    ByOrder(s, [&](auto o) { BuildProducts<decltype(o)::value>(s); });
    s.productsCurrent = 1;
}

bool ModelFromTransferProducts(WaveState& s)
{
    return ByOrder(s, [&](auto o) { return ModelFromProducts<decltype(o)::value>(s); });
}

bool ModelCrossSpectra(WaveState& s, int)
{
    BuildTransferProducts(s);
    return ModelFromTransferProducts(s);
}

void IterateImlm(WaveState& s, int freqIndex)
{
    if (!s.productsCurrent)
        BuildTransferProducts(s);
    const int nDir = DirectionCount(s);
    for (int m = 0; m < nDir; ++m)
        s.dirDistMlm[m] = s.dirDistPrev[m] = s.dirDistWork[m] = s.dirDist[m];

    const double step = kTwoPi / nDir;
    for (int it = 0; it < s.imlmIter; ++it) {
        // MLM estimate of the model of the current iterate; a model that cannot be estimated ends
        // the refinement with the last good iterate.
        if (!ModelFromTransferProducts(s) || !EstimateMlm(s, freqIndex))
            break;
        float delta = 0.0f;
        double next[kMaxDir];
        double total = 0.0;
        for (int m = 0; m < nDir; ++m) {
            const double change = s.dirDistMlm[m] - s.dirDist[m];
            delta = std::max(delta, static_cast<float>(std::fabs(change)));
            next[m] = static_cast<float>(std::max(0.0, change + s.dirDistPrev[m]));
            total += next[m];
        }
        const double norm = step * total;
        if (!(norm > 0.0) || !std::isfinite(norm))
            break;
        const double scale = 1.0 / norm;
        for (int m = 0; m < nDir; ++m)
            s.dirDistWork[m] = next[m] * scale;
        if (delta <= s.tol)
            break;
        for (int m = 0; m < nDir; ++m)
            s.dirDistPrev[m] = s.dirDistWork[m];
    }
    for (int m = 0; m < nDir; ++m)
        s.dirDist[m] = s.dirDistWork[m];
}

} // namespace swellkit
