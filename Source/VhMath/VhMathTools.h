#pragma once

#include "VhMatrix.h"
#include "VhRefArray.h"
#include "VhVector.h"

#include <bit>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Bits: the bit number is taken modulo 32.
bool VhTestBit(uint32_t value, int32_t bit);
uint32_t VhSetBit(uint32_t value, int32_t bit, bool flag);
// 1 when every bit of the mask is set in the value, 2 when some are, 3 when none are.
int32_t VhBitsMatch(uint32_t value, uint32_t mask);

// Regular grids: the last axis varies fastest; a coordinate is digit / (steps - 1) in 0..1.
VhVector VhGridIndexToVector(int32_t index, int32_t dimensions, int32_t steps);
VhVector VhGridIndexToVectorBySteps(int32_t index, const VhRefArray<int32_t>& steps);
void VhGridIndexToDigits(int32_t index, const VhRefArray<int32_t>& steps,
                         VhRefArray<int32_t>& digits);
VhVector VhDigitsToVector(const VhRefArray<int32_t>& steps, const VhRefArray<int32_t>& digits);
int32_t VhDigitsToGridIndex(const VhRefArray<int32_t>& steps, const VhRefArray<int32_t>& digits);
// Product of all steps; 0 for an empty array.
int32_t VhGridPointCount(const VhRefArray<int32_t>& steps);

// 1 for a left (counter-clockwise) turn, -1 for a right turn; collinear points give -1 when
// point 0 lies between points 1 and 2, 1 when point 2 lies beyond point 1, 0 when point 2 lies on
// the segment from point 0 to point 1.
int32_t VhTurnDirection(double x0, double y0, double x1, double y1, double x2, double y2);
// The foot of p on the line through a and b (not clamped to the segment); a when a = b.
VhVector VhNearestPointOnLine(const VhVector& a, const VhVector& b, const VhVector& p);
VhVector VhSolveLeastSquares(const VhMatrix& m, const VhVector& v);
// Number of real roots. With no real root x1 and x2 receive the real and imaginary parts.
int32_t VhSolveQuadratic(double a, double b, double c, double* x1 = nullptr, double* x2 = nullptr);
int32_t VhSolveCubic(double a, double b, double c, double d, double* x1 = nullptr,
                     double* x2 = nullptr, double* x3 = nullptr);
inline double VhSquare(double x)
{
    return x * x;
}
constexpr double VhRadiansToDegrees = 57.29577951308232;
constexpr double VhDegreesToRadians = 0.017453292519943295;
namespace VhCubeRootSteps
{
// Values whose root takes the steps below as they stand: t^3 - x and 2 t^3 + x neither underflow
// nor overflow. Others are scaled by 2^+-54 into this range, exactly, and their root back by
// 2^-+18.
constexpr uint32_t LowestHigh = 0x01900000u;  // 2^-999
constexpr uint32_t HighestHigh = 0x7FD00000u; // 2^1022
inline bool InRange(double x)
{
    const uint32_t high = uint32_t(std::bit_cast<uint64_t>(x) >> 32) & 0x7FFFFFFFu;
    return high - LowestHigh < HighestHigh - LowestHigh;
}
constexpr uint64_t Keep22Bits = 0xFFFFFFFFC0000000u;
constexpr double P0 = 1.87595182427177009643;
constexpr double P1 = -1.88497979543377169875;
constexpr double P2 = 1.621429720105354466140;
constexpr double P3 = -0.758397934778766047437;
constexpr double P4 = 0.145996192886612446982;
} // namespace VhCubeRootSteps

// The real cube root, within 0.501 units in the last place (the C library's reaches 3.2 units),
// without the library's splitting and scaling of the exponent. Inline: the colour steps take three
// roots per colour, and the call would cost as much as a root.
//
// A third of the exponent and the leading mantissa bits give a first value within a few per cent;
// a polynomial in r = t^3 / x brings it to 23 bits (the reciprocal of x is divided out beside the
// first value, off the chain); cut to 22 bits, its square is exact. One Halley step,
// t + t (x - t^3) / (2 t^3 + x), then ends it, with t^3 taken exactly as two products of t with
// the square's halves, so that the difference carries no rounding error and the only ones left are
// the step's last division and sum. With SSE2 every step stays in vector registers: the trips of
// the bits through the integer registers cost a third of the root.
#if defined(__SSE2__)
inline __m128d VhCubeRootLanes(__m128d x)
{
    using namespace VhCubeRootSteps;
    const __m128i bits = _mm_castpd_si128(x);
    const __m128i sign = _mm_and_si128(bits, _mm_set1_epi64x(INT64_MIN));
    const __m128i high = _mm_and_si128(_mm_srli_epi64(bits, 32), _mm_set1_epi64x(0x7FFFFFFF));
    // high / 3 as the upper bits of high x (2^33 + 1) / 3, exact for any 32-bit high.
    const __m128i third = _mm_srli_epi64(_mm_mul_epu32(high, _mm_set1_epi64x(0xAAAAAAAB)), 33);
    __m128d t = _mm_castsi128_pd(
        _mm_or_si128(sign, _mm_slli_epi64(_mm_add_epi64(third, _mm_set1_epi64x(715094163)), 32)));
    const __m128d inverse = _mm_div_pd(_mm_set1_pd(1.0), x);
    const __m128d r = _mm_mul_pd(_mm_mul_pd(_mm_mul_pd(t, t), t), inverse);
    const __m128d inner =
        _mm_add_pd(_mm_set1_pd(P0),
                   _mm_mul_pd(r, _mm_add_pd(_mm_set1_pd(P1), _mm_mul_pd(r, _mm_set1_pd(P2)))));
    const __m128d outer = _mm_mul_pd(_mm_mul_pd(_mm_mul_pd(r, r), r),
                                     _mm_add_pd(_mm_set1_pd(P3), _mm_mul_pd(r, _mm_set1_pd(P4))));
    const __m128d keep = _mm_castsi128_pd(_mm_set1_epi64x(int64_t(Keep22Bits)));
    t = _mm_and_pd(_mm_mul_pd(t, _mm_add_pd(inner, outer)), keep);
    const __m128d square = _mm_mul_pd(t, t);
    const __m128d squareHigh = _mm_and_pd(square, keep);
    const __m128d squareLow = _mm_sub_pd(square, squareHigh);
    const __m128d residual =
        _mm_sub_pd(_mm_sub_pd(x, _mm_mul_pd(squareHigh, t)), _mm_mul_pd(squareLow, t));
    const __m128d cube = _mm_mul_pd(square, t);
    const __m128d step = _mm_div_pd(residual, _mm_add_pd(_mm_add_pd(cube, cube), x));
    return _mm_add_pd(t, _mm_mul_pd(t, step));
}
#endif

inline double VhCubeRoot(double x)
{
    using namespace VhCubeRootSteps;
    if (!InRange(x))
    {
        // Zero, infinities and NaN are their own roots.
        if (!std::isfinite(x) || x == 0.0) return x + x;
        return std::fabs(x) < 1.0 ? VhCubeRoot(x * 0x1p54) * 0x1p-18
                                  : VhCubeRoot(x * 0x1p-54) * 0x1p18;
    }
#if defined(__SSE2__)
    return _mm_cvtsd_f64(VhCubeRootLanes(_mm_set1_pd(x)));
#else
    const uint64_t bits = std::bit_cast<uint64_t>(x);
    const uint64_t sign = bits & 0x8000000000000000u;
    const uint64_t high = (bits >> 32) & 0x7FFFFFFFu;
    double t = std::bit_cast<double>(sign | uint64_t(high / 3 + 715094163u) << 32);
    const double r = ((t * t) * t) * (1.0 / x);
    t = t * ((P0 + r * (P1 + r * P2)) + ((r * r) * r) * (P3 + r * P4));
    t = std::bit_cast<double>(std::bit_cast<uint64_t>(t) & Keep22Bits);
    const double square = t * t;
    const double squareHigh = std::bit_cast<double>(std::bit_cast<uint64_t>(square) & Keep22Bits);
    const double squareLow = square - squareHigh;
    const double residual = (x - squareHigh * t) - squareLow * t;
    const double cube = square * t;
    return t + t * (residual / ((cube + cube) + x));
#endif
}
// Both cube roots, each bit for bit VhCubeRoot's. With SSE2 the pair shares one register and one
// chain of divisions, which set the pace of a root; a zero, subnormal, very large, infinite or NaN
// value sends both to VhCubeRoot.
inline void VhCubeRootPair(double& a, double& b)
{
#if defined(__SSE2__)
    if (VhCubeRootSteps::InRange(a) && VhCubeRootSteps::InRange(b))
    {
        const __m128d root = VhCubeRootLanes(_mm_set_pd(b, a));
        a = _mm_cvtsd_f64(root);
        b = _mm_cvtsd_f64(_mm_unpackhi_pd(root, root));
        return;
    }
#endif
    a = VhCubeRoot(a);
    b = VhCubeRoot(b);
}
// Sine and cosine of an angle in degrees, within two units in the last place of the exact values:
// the angle is reduced exactly to -45..45 degrees, where fdlibm's kernel polynomials hold.
// Always inline and without a branch on the quadrant: hues come in any order, and a call would
// pass both results back through memory. Angles beyond a million degrees, infinities and NaN take
// the C library's functions.
__attribute__((always_inline)) inline void VhSinCosDegrees(double degrees, double& sine,
                                                           double& cosine)
{
    if (!(std::fabs(degrees) < 1e6))
    {
        sine = std::sin(degrees * 0.017453292519943295);
        cosine = std::cos(degrees * 0.017453292519943295);
        return;
    }
    // Round to the nearest integer by the 1.5 x 2^52 shift; degrees - 90 k is exact.
    const double shifted = degrees * (1.0 / 90.0) + 0x1.8p52;
    const int32_t quadrant = int32_t(std::bit_cast<uint64_t>(shifted) & 3);
    const double k = shifted - 0x1.8p52;
    const double x = (degrees - k * 90.0) * 0.017453292519943295;
    const double z = x * x;
    const double w = z * z;
    const double rs = 8.33333333332248946124e-03 +
                      z * (-1.98412698298579493134e-04 + z * 2.75573137070700676789e-06) +
                      z * w * (-2.50507602534068634195e-08 + z * 1.58969099521155010221e-10);
    const double s = x + z * x * (-1.66666666666666324348e-01 + z * rs);
    const double rc = z * (4.16666666666666019037e-02 +
                           z * (-1.38888888888741095749e-03 + z * 2.48015872894767294178e-05)) +
                      w * w *
                          (-2.75573143513906633035e-07 +
                           z * (2.08757232129817482790e-09 + z * -1.13596475577881948265e-11));
    const double hz = 0.5 * z;
    const double one = 1.0 - hz;
    const double c = one + (((1.0 - one) - hz) + z * rc);
    // Quadrant q turns (s, c) by q right angles, by the cosine and sine of q right angles from a
    // constant table: each product is exact, and the row is read while s and c are still being
    // computed (a table of s and c themselves waits for them and goes through memory).
    static constexpr double turns[4][2] = {{1.0, 0.0}, {0.0, 1.0}, {-1.0, 0.0}, {0.0, -1.0}};
    const double* turn = turns[quadrant];
    sine = s * turn[0] + c * turn[1];
    cosine = c * turn[0] - s * turn[1];
}

// The angle of (x, y) in degrees, 0 <= angle < 360 (atan2 (y, x) made positive), within three
// units in the last place: fdlibm's arctangent with its reduction chosen without branches. Zeros,
// infinite ratios and NaN take the C library's atan2.
inline double VhAngleDegrees(double y, double x)
{
    const double ax = std::fabs(x);
    const double ay = std::fabs(y);
    const double t = ay / ax;
    if (!(ax > 0.0 && ay > 0.0 && t <= 1.7976931348623157e308))
    {
        const double angle = std::atan2(y, x) * 57.29577951308232;
        return angle < 0.0 ? angle + 360.0 : angle;
    }
    static constexpr double hi[5] = {0.0, 4.63647609000806093515e-01, 7.85398163397448278999e-01,
                                     9.82793723247329054082e-01, 1.57079632679489655800e+00};
    static constexpr double lo[5] = {0.0, 2.26987774529616870924e-17, 3.06161699786838301793e-17,
                                     1.39033110312309984516e-17, 6.12323399573676603587e-17};
    // Interval i maps t to (a t - b) / (c + d t) around the point of arctangent hi[i].
    static constexpr double ta[5] = {1.0, 2.0, 1.0, 1.0, 0.0};
    static constexpr double tb[5] = {0.0, 1.0, 1.0, 1.5, 1.0};
    static constexpr double tc[5] = {1.0, 2.0, 1.0, 1.0, 0.0};
    static constexpr double td[5] = {0.0, 1.0, 1.0, 1.5, 1.0};
    const int32_t i =
        int32_t(t >= 0.4375) + int32_t(t >= 0.6875) + int32_t(t >= 1.1875) + int32_t(t >= 2.4375);
    const double r = (ta[i] * t - tb[i]) / (tc[i] + td[i] * t);
    const double z = r * r;
    const double w = z * z;
    const double s1 =
        z * (3.33333333333329318027e-01 +
             w * (1.42857142725034663711e-01 +
                  w * (9.09088713343650656196e-02 +
                       w * (6.66107313738753120669e-02 +
                            w * (4.97687799461593236017e-02 + w * 1.62858201153657823623e-02)))));
    const double s2 =
        w * (-1.99999999998764832476e-01 +
             w * (-1.11111104054623557880e-01 +
                  w * (-7.69187620504482999495e-02 +
                       w * (-5.83357013379057348645e-02 + w * -3.65315727442169155270e-02))));
    const double angle = (hi[i] - ((r * (s1 + s2) - lo[i]) - r)) * 57.29577951308232;
    // Mirrored for x < 0 and again for y < 0, by table rather than by branch.
    static constexpr double base[2][2] = {{0.0, 180.0}, {360.0, 180.0}};
    static constexpr double sign[2] = {1.0, -1.0};
    const int32_t left = int32_t(x < 0.0);
    const int32_t below = int32_t(y < 0.0);
    return base[below][left] + sign[left ^ below] * angle;
}

// Pearson correlation over the first min(sizes) elements; 0 when it cannot be formed.
double VhCorrelation(const VhVector& x, const VhVector& y);

// A triangle for ray tests in three dimensions.
struct VhTriangle
{
    VhMatrix projection;
    VhVector origin;
    VhVector vertex1;
    VhVector vertex2;

    void Set(const VhVector& o, const VhVector& p1, const VhVector& p2);
    // Whether the line through point along direction meets the triangle; intersection receives
    // the point where it meets the triangle's plane (empty when the test cannot be made).
    bool IntersectRay(const VhVector& point, const VhVector& direction,
                      VhVector* intersection = nullptr) const;
};

// The range of five linear predictions of a value between b and c from its neighbours; with
// first the range replaces low and high, otherwise it narrows them.
void VhNeighbourBounds(double a, double b, double c, double d, bool first, double& low,
                       double& high);
// Removes spikes from sampled curve values without flattening monotone runs.
VhVector VhSmoothCurveValues(const VhVector& v);
VhMatrix VhSmoothMatrixRows(const VhMatrix& m);
void VhNarrowChannelBounds(VhVector& low, VhVector& high, const VhVector& p, const VhVector& a,
                           const VhVector& b, const VhVector& q, const VhVector& r);

// The plain progress callback: progress is a VhProgress* or null. Reports done / total to it and
// answers the code of a VhError it raises (1 for any other exception), else 0.
int VhProgressCallback(int32_t done, int32_t total, void* progress);
