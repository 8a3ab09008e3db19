/*
 * Collects numeric helpers for bit masks, regular grids, small geometry, low-degree equations and
 * the smoothing of curves. The grid functions convert between a node index, its digits per axis
 * and coordinates from 0 to 1, with the last axis fastest throughout. The cubic solver hands its
 * reduced equations to the quadratic one and adds the root it found itself. Smoothing limits each
 * value to bounds predicted from its neighbours. Apart from the triangle, which must be set before
 * it is intersected, the functions keep no state between calls.
 */
#include "VhMathTools.h"

#include "VhError.h"
#include "VhProgress.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// The bit number is taken modulo 32, because a shift by 32 or more is undefined: 33 tests bit 1
// and -1 tests bit 31.
bool VhTestBit(uint32_t value, int32_t bit)
{
    return (value >> (static_cast<uint32_t>(bit) & 31u)) & 1u;
}

uint32_t VhSetBit(uint32_t value, int32_t bit, bool flag)
{
    uint32_t mask = 1u << (static_cast<uint32_t>(bit) & 31u);
    return flag ? value | mask : value & ~mask;
}

// Returns 1 when all bits of the mask are set, 2 when some are and 3 when none is. Value 6 with
// mask 3 shares only bit 1 and gives 2; a zero mask gives 1.
int32_t VhBitsMatch(uint32_t value, uint32_t mask)
{
    uint32_t common = value & mask;
    if (common == mask) return 1;
    return common != 0 ? 2 : 3;
}

namespace
{
double DigitCoordinate(int32_t digit, int32_t steps)
{
    // One step per axis has only the coordinate 0.
    return steps > 1 ? static_cast<double>(digit) / (steps - 1) : 0.0;
}

void CheckSteps(int32_t steps)
{
    if (steps < 1) VH_THROW_MSG(VhArgErr, "Grid steps below 1");
}

// The first bounds are taken as they are; later ones only narrow them.
void IntersectBounds(double& low, double& high, double newLow, double newHigh, bool first)
{
    low = first ? newLow : std::max(low, newLow);
    high = first ? newHigh : std::min(high, newHigh);
}
} // namespace

// Reads the index as a number in base steps whose lowest digit is the last axis. Index 5 with 2
// dimensions and 3 steps has the digits 1 and 2, hence the point (0.5, 1). What remains of an
// index beyond the grid is dropped, so it wraps around.
VhVector VhGridIndexToVector(int32_t index, int32_t dimensions, int32_t steps)
{
    CheckSteps(steps);
    if (dimensions < 0) VH_THROW(VhArgErr);
    if (index < 0) VH_THROW(VhIndexError);
    VhVector out(dimensions);
    for (int32_t k = dimensions - 1; k >= 0; --k)
    {
        out[k] = DigitCoordinate(index % steps, steps);
        index /= steps;
    }
    return out;
}

// Each axis has its own base: index 17 in steps (2, 3, 4) leaves 1 on the last axis, then 4 leaves
// 1 on the middle one, giving (1, 1, 1). All steps are checked before digits is resized, so a bad
// step leaves it unchanged.
void VhGridIndexToDigits(int32_t index, const VhRefArray<int32_t>& steps,
                         VhRefArray<int32_t>& digits)
{
    if (index < 0) VH_THROW(VhIndexError);
    int32_t n = steps.GetCount();
    for (int32_t k = 0; k < n; ++k)
        CheckSteps(steps.GetAt(k));
    digits.SetCount(n);
    for (int32_t k = n - 1; k >= 0; --k)
    {
        int32_t s = steps.GetAt(k);
        digits.At(k) = index % s;
        index /= s;
    }
}

VhVector VhGridIndexToVectorBySteps(int32_t index, const VhRefArray<int32_t>& steps)
{
    VhRefArray<int32_t> digits;
    VhGridIndexToDigits(index, steps, digits);
    return VhDigitsToVector(steps, digits);
}

VhVector VhDigitsToVector(const VhRefArray<int32_t>& steps, const VhRefArray<int32_t>& digits)
{
    int32_t n = steps.GetCount();
    VhVector out(n);
    for (int32_t k = 0; k < n; ++k)
        out[k] = DigitCoordinate(digits.GetAt(k), steps.GetAt(k));
    return out;
}

// The inverse of VhGridIndexToDigits: digits (1, 1, 1) in steps (2, 3, 4) give 1 + 4 + 12 = 17.
// Digits are not checked against their steps.
int32_t VhDigitsToGridIndex(const VhRefArray<int32_t>& steps, const VhRefArray<int32_t>& digits)
{
    int64_t index = 0;
    int64_t stride = 1;
    for (int32_t k = steps.GetCount() - 1; k >= 0; --k)
    {
        index += digits.GetAt(k) * stride;
        stride *= steps.GetAt(k);
        // Checking in every round keeps the next products within 64 bits. The stride counts too,
        // so a grid of 65536 by 65536 throws even for node 0.
        if (index > INT32_MAX || index < INT32_MIN || stride > INT32_MAX || stride < INT32_MIN)
            VH_THROW_MSG(VhArgErr, "Grid index beyond 32 bits");
    }
    return static_cast<int32_t>(index);
}

int32_t VhGridPointCount(const VhRefArray<int32_t>& steps)
{
    int32_t n = steps.GetCount();
    // Without axes the product would be 1, but such a grid counts as having no points.
    if (n <= 0) return 0;
    int64_t count = 1;
    for (int32_t k = 0; k < n; ++k)
    {
        count *= steps.GetAt(k);
        if (count > INT32_MAX || count < INT32_MIN)
            VH_THROW_MSG(VhArgErr, "Grid point count beyond 32 bits");
    }
    return static_cast<int32_t>(count);
}

// The sign of the cross product tells on which side of the line from point 0 to point 1 point 2
// lies: 1 is counterclockwise with y pointing up. On the line itself the order decides. With
// points 0 and 1 at x = 0 and 1, a point at 2 gives 1, at -1 gives -1 and at 0.5 gives 0.
int32_t VhTurnDirection(double x0, double y0, double x1, double y1, double x2, double y2)
{
    double dx1 = x1 - x0;
    double dy1 = y1 - y0;
    double dx2 = x2 - x0;
    double dy2 = y2 - y0;
    if (dx1 * dy2 > dy1 * dx2) return 1;
    if (dx1 * dy2 < dy1 * dx2) return -1;
    if (dx1 * dx2 < 0 || dy1 * dy2 < 0) return -1;
    if (dx1 * dx1 + dy1 * dy1 < dx2 * dx2 + dy2 * dy2) return 1;
    return 0;
}

// Projects p onto the line through a and b. The factor t is not limited to 0..1, so the result may
// lie outside the segment: a = (0, 0), b = (2, 0), p = (3, 4) gives t = 1.5 and the point (3, 0).
// Equal a and b define no direction, and a is returned.
VhVector VhNearestPointOnLine(const VhVector& a, const VhVector& b, const VhVector& p)
{
    VhVector direction = VhSubtractVectors(b, a);
    double length2 = VhDotProduct(direction, direction);
    if (length2 == 0.0) return a;
    double t = VhDotProduct(VhSubtractVectors(p, a), direction) / length2;
    return VhAddVectors(a, VhScaleVector(t, direction));
}

// The pseudo-inverse also serves systems that are not square or lack full rank, where no ordinary
// inverse exists.
VhVector VhSolveLeastSquares(const VhMatrix& m, const VhVector& v)
{
    VhMatrix inverse;
    m.PseudoInverse(inverse, 1e-6, nullptr);
    return VhMultiplyMatrixVector(inverse, v);
}

// Returns the number of distinct real roots, or 1 with both outputs 0 when all coefficients are 0.
// Null outputs are skipped.
int32_t VhSolveQuadratic(double a, double b, double c, double* x1, double* x2)
{
    if (a == 0.0 && b == 0.0)
    {
        if (c != 0.0) return 0;
        if (x1) *x1 = 0.0;
        if (x2) *x2 = 0.0;
        return 1;
    }
    if (a == 0.0)
    {
        double x = -c / b;
        if (x1) *x1 = x;
        if (x2) *x2 = x;
        return 1;
    }
    // Negating all coefficients keeps the roots and makes b positive, so the sum in q adds terms
    // of the same sign. For 1, -3, 2 this gives -1, 3, -2, then q = -2 and the roots 2 and 1.
    if (b < 0.0)
    {
        a = -a;
        b = -b;
        c = -c;
    }
    double discriminant = b * b - 4.0 * a * c;
    if (discriminant < 0.0)
    {
        // The complex pair is reported as real part in x1 and imaginary part in x2, although the
        // count is 0: 1, 2, 5 gives -1 and 2.
        if (x1) *x1 = -b / (2.0 * a);
        if (x2) *x2 = std::sqrt(-discriminant) / (2.0 * a);
        return 0;
    }
    // The form of q avoids cancelling b against the root.
    double q = -(b + std::sqrt(discriminant)) / 2.0;
    if (x1) *x1 = q / a;
    if (x2) *x2 = c / q;
    return discriminant == 0.0 ? 1 : 2;
}

// Solves by the trigonometric form when all roots are real, else finds one real root and divides
// it out. When the result is 1, x2 and x3 may hold the real and imaginary parts of a complex pair.
// With a = 0 the equation is quadratic and x3 is not written.
int32_t VhSolveCubic(double a, double b, double c, double d, double* x1, double* x2, double* x3)
{
    if (a == 0.0) return VhSolveQuadratic(b, c, d, x1, x2);
    if (d == 0.0)
    {
        if (x1) *x1 = 0.0;
        return VhSolveQuadratic(a, b, c, x2, x3) + 1;
    }
    double f = b / a;
    double g = c / a;
    double q = (f * f - 3.0 * g) / 9.0;
    double r = (2.0 * f * f * f - 9.0 * f * g + 27.0 * d / a) / 54.0;
    double l = q * q * q - r * r;
    // Here q cannot be negative, since its cube is at least r squared, so the square root is
    // defined.
    if (l >= 0.0)
    {
        double rootQ = std::sqrt(q);
        double s = rootQ * rootQ * rootQ;
        double theta = 0.0;
        // Rounding can push the ratio just beyond 1, where acos would return NaN. If s is 0, theta
        // stays 0 and all three roots fall on -f / 3.
        if (s != 0.0) theta = std::acos(std::clamp(r / s, -1.0, 1.0));
        const double pi = 3.14159265358979323846;
        double* roots[3] = {x1, x2, x3};
        for (int k = 0; k < 3; ++k)
            if (roots[k])
                *roots[k] = -2.0 * rootQ * std::cos((theta + 2.0 * pi * k) / 3.0) - f / 3.0;
        return s == 0.0 ? 1 : 3;
    }
    // Taking the absolute value of r adds two terms of like sign and keeps big above 0 for the
    // division; the sign of r returns below. For x^3 + x - 2, big is 1.2638 - 0.2638 = 1, and the
    // root is 1.
    double big = std::cbrt(std::sqrt(-l) + std::fabs(r));
    big += q / big;
    double root = r >= 0.0 ? -big - f / 3.0 : big - f / 3.0;
    if (x1) *x1 = root;
    // These are the coefficients left after dividing the cubic by x - root.
    return VhSolveQuadratic(1.0, f + root, g + root * (f + root), x2, x3) + 1;
}

double VhCorrelation(const VhVector& x, const VhVector& y)
{
    int32_t n = std::min(x.GetSize(), y.GetSize());
    if (n < 2) return 0.0;
    double mx = x.Mean();
    double my = y.Mean();
    double sxy = 0.0;
    double sxx = 0.0;
    double syy = 0.0;
    for (int32_t i = 0; i < n; ++i)
    {
        double dx = x.GetValue(i) - mx;
        double dy = y.GetValue(i) - my;
        sxy += dx * dy;
        sxx += dx * dx;
        syy += dy * dy;
    }
    double denominator = std::sqrt(sxx * syy);
    // A constant vector has no spread, and its correlation is reported as 0 instead of dividing by
    // zero.
    return denominator == 0.0 ? 0.0 : sxy / denominator;
}

// Besides the corners it stores the pseudo-inverse of the two edge vectors, which turns an offset
// from the origin into its least-squares weights along those edges.
void VhTriangle::Set(const VhVector& o, const VhVector& p1, const VhVector& p2)
{
    origin = o;
    vertex1 = p1;
    vertex2 = p2;
    VhMatrix edges(o.GetSize(), 2);
    edges.SetColumn(0, VhSubtractVectors(p1, o));
    edges.SetColumn(1, VhSubtractVectors(p2, o));
    edges.PseudoInverse(projection, 1e-6, nullptr);
}

// Solves point - origin = u edge1 + v edge2 + w direction. The sign of w is not tested, so
// crossings on either side of point count. The crossing with the triangle's plane is written even
// when it lies outside the triangle and the result is false.
bool VhTriangle::IntersectRay(const VhVector& point, const VhVector& direction,
                              VhVector* intersection) const
{
    VhMatrix system(origin.GetSize(), 3);
    VhMatrix inverse;
    if (origin.GetSize() == 3)
    {
        system.SetColumn(0, VhSubtractVectors(vertex1, origin));
        system.SetColumn(1, VhSubtractVectors(vertex2, origin));
        system.SetColumn(2, direction);
        system.Invert(inverse, false);
    }
    // The inverse stays empty for points that are not three-dimensional; an empty one counts as no
    // crossing.
    if (inverse.GetRows() == 0)
    {
        if (intersection) *intersection = VhVector();
        return false;
    }
    VhVector uvw = VhMultiplyMatrixVector(inverse, VhSubtractVectors(point, origin));
    double u = uvw.GetValue(0);
    double v = uvw.GetValue(1);
    if (intersection)
        *intersection = VhSubtractVectors(point, VhScaleVector(uvw.GetValue(2), direction));
    return u >= 0.0 && v >= 0.0 && u + v <= 1.0;
}

// Takes a, b and c, d as equally spaced samples on either side of a missing centre and predicts it
// from five straight lines through pairs of them. For 0, 1, 3, 6 the predictions run from 0 to
// 2.67, which become the bounds.
void VhNeighbourBounds(double a, double b, double c, double d, bool first, double& low,
                       double& high)
{
    const double predictions[5] = {(2.0 * c + a) / 3.0, (b + c) / 2.0, 2.0 * b - a,
                                   (2.0 * b + d) / 3.0, 2.0 * c - d};
    double lo = predictions[0];
    double hi = predictions[0];
    for (double p : predictions)
    {
        lo = std::min(lo, p);
        hi = std::max(hi, p);
    }
    IntersectBounds(low, high, lo, hi, first);
}

VhVector VhSmoothCurveValues(const VhVector& values)
{
    VhVector v = values;
    int32_t n = v.GetSize();
    if (n < 3) return v;
    // The runs of equal values at both ends, up to j and from e on, are never changed.
    int32_t j = 0;
    while (j + 1 < n && v.GetValue(j + 1) == v.GetValue(j))
        ++j;
    int32_t e = n - 1;
    while (e > 0 && v.GetValue(e - 1) == v.GetValue(e))
        --e;
    // Counts the rising and falling stretches, which sets the widest neighbour distance: 0, 2, 1,
    // 3 has three. The passes then turn it into 0, 1, 2, 3.
    int32_t p = 1;
    for (int32_t i = 2; i < n; ++i)
        if ((v.GetValue(i - 1) < v.GetValue(i)) != (v.GetValue(i - 2) < v.GetValue(i - 1))) ++p;

    for (int32_t w = p; w >= 1; --w)
    {
        // Each pass reads only v and writes to next, so a value already limited does not affect
        // its neighbours in the same pass.
        VhVector next = v;
        for (int32_t c = j + w; c + w <= e; ++c)
        {
            double left = v.GetValue(c - w);
            // Where the outer neighbour would lie beyond the end of the curve, the inner one takes
            // its place.
            double a = c - 2 * w >= 0 ? v.GetValue(c - 2 * w) : left;
            double right = v.GetValue(c + w);
            double d = c + 2 * w < n ? v.GetValue(c + 2 * w) : right;
            double low = 0.0;
            double high = 0.0;
            VhNeighbourBounds(a, left, right, d, true, low, high);
            double x = v.GetValue(c);
            next.GetValueRef(c) = x < low ? low : (x > high ? high : x);
        }
        v = next;
    }
    return v;
}

VhMatrix VhSmoothMatrixRows(const VhMatrix& m)
{
    VhMatrix out = m;
    if (m.GetCols() < 3 || m.GetRows() < 1) return out;
    for (int32_t r = 0; r < m.GetRows(); ++r)
        out.SetRow(r, VhSmoothCurveValues(m.GetRow(r)));
    return out;
}

void VhNarrowChannelBounds(VhVector& low, VhVector& high, const VhVector& p, const VhVector& a,
                           const VhVector& b, const VhVector& q, const VhVector& r)
{
    // An empty bound marks the first call, which sets the bounds; later calls can only narrow
    // them.
    bool first = low.GetSize() == 0 || high.GetSize() == 0;
    if (first)
    {
        low = a;
        high = a;
    }
    for (int32_t i = 0; i < a.GetSize(); ++i)
    {
        double pi = p.GetValue(i);
        double ai = a.GetValue(i);
        double bi = b.GetValue(i);
        double qi = q.GetValue(i);
        double r2 = r.GetValue(i) * r.GetValue(i);
        double& lo = low.GetValueRef(i);
        double& hi = high.GetValueRef(i);
        // The new bounds are the two solutions x of (x - a)(x - b) = r^2, so they enclose both a
        // and b. For a = 0, b = 3, r = 2 the root is 5 and the bounds are -1 and 4.
        double root = std::sqrt((bi - ai) * (bi - ai) + 4.0 * r2);
        double newLow = (ai + bi - root) / 2.0;
        double newHigh = (ai + bi + root) / 2.0;
        IntersectBounds(lo, hi, newLow, newHigh, first);
        // The outer neighbours p and q tighten one side each, more so the further they lie from a
        // or b. Equal values are skipped, as they would divide by zero.
        if (ai > pi)
            lo = std::max(lo, ai - r2 / (ai - pi));
        else if (ai < pi)
            hi = std::min(hi, ai - r2 / (ai - pi));
        if (bi < qi)
            hi = std::min(hi, bi + r2 / (qi - bi));
        else if (bi > qi)
            lo = std::max(lo, bi + r2 / (qi - bi));
    }
}

// Lets no exception out: a VhError becomes its code and anything else 1, while 0 means the report
// went through or there was nothing to report.
int VhProgressCallback(int32_t done, int32_t total, void* progress)
{
    if (!progress || total <= 0) return 0;
    try
    {
        static_cast<VhProgress*>(progress)->SetProgress(static_cast<double>(done) / total);
    }
    catch (const VhError& error)
    {
        return error.GetCode();
    }
    catch (...)
    {
        return 1;
    }
    return 0;
}
