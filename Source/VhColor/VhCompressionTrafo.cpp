/*
 * Maps XYZ colours from the black-to-white range of a source medium onto that of a destination
 * medium, in several styles of compression. Each Apply passes its input through PrepareInput and
 * works between the black and white points held as members. In neutral black mode the colour is
 * first shifted onto the neutral source black and at the end shifted from the neutral destination
 * black to the real one, so these two shifts belong together. The perceptual variant works in
 * CAT02 cone space and relies on matrices, end points and a curve that its Update must have
 * computed beforehand.
 */
#include "VhCompressionTrafo.h"

#include "VhCIECAM02Model.h"
#include "VhError.h"
#include "VhMedian3.h"
#include "VhStandardColors.h"
#include "VhString.h"

#include <algorithm>
#include <cmath>

namespace
{
VhVector Point(double x, double y)
{
    return VhVector(2, 0, x, y);
}

// Sends bs to bd and ws to wd and extends the same line beyond both ends. ws must differ from bs.
double Linear(double c, double bs, double ws, double bd, double wd)
{
    return (c - bs) / (ws - bs) * (wd - bd) + bd;
}

// x^e with the sign of x, relative to the range black..white.
double SignedPower(double c, double black, double white, double e)
{
    // The power is taken of the magnitude because std::pow gives NaN for a negative base with a
    // fractional exponent. Black (x = 0) and white (x = 1) stay fixed for any positive e; with e =
    // 2, x = -0.5 becomes -0.25.
    const double x = (c - black) / (white - black);
    return black + VhSign(x) * std::pow(std::fabs(x), e) * (white - black);
}

// The dark and light halves of the absolute compression between the working points.
double CompressAbsolute(double c, double bs, double ws, double bd, double wd)
{
    if (c <= bs || c >= ws) return Linear(c, bs, ws, bd, wd);
    const double lo = std::max(bs, bd);
    const double hi = std::min(ws, wd);
    // Ranges that only touch leave no room for curves.
    if (hi == lo) return Linear(c, bs, ws, bd, wd);
    const double span = hi - lo;
    const double mid = (lo + hi) / 2.0;
    VhSpanBezierCurve curve;
    if (c < mid)
    {
        // The median clamps d to 1/12..1/6, so e2 lies at most a third of the span above lo and
        // stays below mid. With bs = 0, bd = 10 and both whites 100, span is 90 and d is 0.111,
        // giving e1 = 20 and e2 = 30. Both control points have equal coordinates, which pulls the
        // curve towards leaving colours unchanged.
        const double d = VhMedian3(std::fabs(bs - bd) / span, 1.0 / 12.0, 1.0 / 6.0);
        const double e1 = lo + d * span;
        const double e2 = lo + 2.0 * d * span;
        curve.SetPoints(Point(bs, bd), Point(mid, mid), Point(e1, e1), Point(e2, e2));
    }
    else
    {
        const double d = VhMedian3(std::fabs(ws - wd) / span, 0.2, 0.4);
        const double e1 = hi - 2.0 * d * span;
        const double e2 = hi - d * span;
        curve.SetPoints(Point(mid, mid), Point(ws, wd), Point(e1, e1), Point(e2, e2));
    }
    return curve.Evaluate(c);
}

double CompressRelative(double c, double bs, double ws, double bd, double wd)
{
    if (c <= bs || c >= ws) return Linear(c, bs, ws, bd, wd);
    const double s = (wd - bd) / (ws - bs);
    VhUnitBezierCurve curve;
    // The first control point has slope s, with its larger coordinate held at 0.2. A range of 100
    // going to 80 gives s = 0.8 and (0.2, 0.16); 80 going to 100 gives s = 1.25 and (0.16, 0.2).
    curve.SetControls(s <= 1.0 ? Point(0.2, 0.2 * s) : Point(0.2 / s, 0.2), Point(0.2, 0.2));
    return bd + (wd - bd) * curve.Evaluate((c - bs) / (ws - bs));
}

// The per-component ratios (c - near) / (end - near); the move by the smallest positive one.
void MoveEnd(VhVector& c, const VhVector& near, const VhVector& from, const VhVector& to)
{
    const VhVector r = VhDivideElements(VhSubtractVectors(c, near), VhSubtractVectors(from, near));
    // The ratio is 1 at the end point and 0 at the near limit, so one component at or inside the
    // limit leaves the whole colour alone. With near 10, from 0 and to 5, a component of 4 has
    // ratio 0.6; if that is the smallest, it moves by 3 to 7.
    const double m = r.Min();
    if (m <= 0.0) return;
    for (int32_t i = 0; i < 3; ++i)
        c[i] += m * (to[i] - from[i]);
}

// Holds references only, so it must not outlive the vectors it is built from. All six have the
// same type, so a wrong order in the initialiser would compile unnoticed.
struct Media
{
    const VhVector& srcBlack;
    const VhVector& srcWhite;
    const VhVector& dstBlack;
    const VhVector& dstWhite;
    const VhVector& srcNeutralBlack;
    const VhVector& dstNeutralBlack;
};

VhVector CompressEnds(VhVector c, const Media& media, bool neutral, bool black, bool white)
{
    // The neutral shift matters only when the black end is moved; with white compression alone the
    // real blacks are used.
    const bool shift = neutral && black;
    const VhVector& bs = shift ? media.srcNeutralBlack : media.srcBlack;
    const VhVector& bd = shift ? media.dstNeutralBlack : media.dstBlack;
    const VhVector& ws = media.srcWhite;
    const VhVector& wd = media.dstWhite;
    if (shift) c = VhShiftBlackPoint(c, media.srcBlack, bs, ws);
    VhVector nearBlack(3, VhColorTypeXYZ);
    VhVector nearWhite(3, VhColorTypeXYZ);
    for (int32_t i = 0; i < 3; ++i)
    {
        // Each limit lies strictly inside the source range when white is above black, which keeps
        // the divisors in MoveEnd non-zero. For a source of 0..100 and a destination of 10..90 the
        // limits are 18 and 58.
        nearBlack[i] = std::max(0.9 * bd[i] + 0.1 * wd[i], 0.9 * bs[i] + 0.1 * ws[i]);
        nearWhite[i] = std::min(0.4 * bd[i] + 0.6 * wd[i], 0.4 * bs[i] + 0.6 * ws[i]);
    }
    if (black) MoveEnd(c, nearBlack, bs, bd);
    if (white) MoveEnd(c, nearWhite, ws, wd);
    if (shift) c = VhShiftBlackPoint(c, bd, media.dstBlack, wd);
    c.SetType(VhColorTypeXYZ);
    return c;
}

double D50Sum()
{
    static const double sum = VhD50XYZ().Sum();
    return sum;
}

// The exponent of a medium's effective range E against the D50 range.
double RangeExponent(double e)
{
    // The exponent is 1 at the full D50 sum, meeting the other branch without a jump, and rises to
    // 2 at half of it. e must be above 0 for the logarithm; Update checks this first.
    return e < D50Sum() ? std::log(0.5 * e / D50Sum()) / std::log(0.5) : 1.0;
}
} // namespace

VhAbsCompressionTrafo::VhAbsCompressionTrafo(int32_t options) : VhXYZTrafoBase(options) {}

VhVector VhAbsCompressionTrafo::Apply(const VhVector& in)
{
    VhVector c = PrepareInput(in);
    // A black whose sum is 2% of the white's gives an exponent of 1.07. The real blacks are used
    // here even in neutral black mode.
    const double gs = 1.0 + 3.5 * m_SrcBlack.Sum() / m_SrcWhite.Sum();
    const double gd = 1.0 + 3.5 * m_DstBlack.Sum() / m_DstWhite.Sum();
    const bool neutral = IsNeutralBlackMode();
    // The source points are copied because they are scaled below, while the destination points can
    // stay references.
    VhVector bs = neutral ? m_SrcNeutralBlack : m_SrcBlack;
    VhVector ws = m_SrcWhite;
    const VhVector& bd = neutral ? m_DstNeutralBlack : m_DstBlack;
    const VhVector& wd = m_DstWhite;
    if (neutral) c = VhShiftBlackPoint(c, m_SrcBlack, bs, ws);
    // Makes the source's white plus black sum equal the destination's: 240 + 10 against 195 + 5
    // gives k = 0.8. Colour, black and white are scaled together, so the colour keeps its relative
    // place in the range.
    const double k = (wd.Sum() + m_DstBlack.Sum()) / (ws.Sum() + m_SrcBlack.Sum());
    c.Scale(k);
    bs.Scale(k);
    ws.Scale(k);
    for (int32_t i = 0; i < 3; ++i)
    {
        // The source exponent is applied before the compression and the inverse of the destination
        // exponent after it. Both steps leave their own black and white fixed, so the end points
        // still map onto each other.
        const double linear = SignedPower(c[i], bs[i], ws[i], gs);
        const double mapped = CompressAbsolute(linear, bs[i], ws[i], bd[i], wd[i]);
        c[i] = SignedPower(mapped, bd[i], wd[i], 1.0 / gd);
    }
    if (neutral) c = VhShiftBlackPoint(c, bd, m_DstBlack, wd);
    c.SetType(VhColorTypeXYZ);
    return c;
}

VhRelCompressionTrafo::VhRelCompressionTrafo(int32_t options) : VhAbsCompressionTrafo(options) {}

VhVector VhRelCompressionTrafo::Apply(const VhVector& in)
{
    VhVector c = PrepareInput(in);
    const bool neutral = IsNeutralBlackMode();
    const VhVector& bs = neutral ? m_SrcNeutralBlack : m_SrcBlack;
    const VhVector& bd = neutral ? m_DstNeutralBlack : m_DstBlack;
    if (neutral) c = VhShiftBlackPoint(c, m_SrcBlack, bs, m_SrcWhite);
    for (int32_t i = 0; i < 3; ++i)
        c[i] = CompressRelative(c[i], bs[i], m_SrcWhite[i], bd[i], m_DstWhite[i]);
    if (neutral) c = VhShiftBlackPoint(c, bd, m_DstBlack, m_DstWhite);
    c.SetType(VhColorTypeXYZ);
    return c;
}

VhPercCompressionTrafo::VhPercCompressionTrafo(int32_t options) : VhXYZTrafoBase(options) {}

void VhPercCompressionTrafo::Update()
{
    VhXYZTrafoBase::Update();
    // Stays set until the last line, so an exception from a check below leaves the state marked as
    // not up to date.
    m_Dirty = true;
    m_Cone = VhCAT02Matrix();
    m_ConeInverse = VhCAT02InverseMatrix();
    const bool neutral = IsNeutralBlackMode();
    // The choice of black must match the shift made in Apply, which measures colours against these
    // cone values.
    m_ConeSrcBlack = VhMultiplyMatrixVector(m_Cone, neutral ? m_SrcNeutralBlack : m_SrcBlack);
    m_ConeDstBlack = VhMultiplyMatrixVector(m_Cone, neutral ? m_DstNeutralBlack : m_DstBlack);
    m_ConeSrcWhite = VhMultiplyMatrixVector(m_Cone, m_SrcWhite);
    m_ConeDstWhite = VhMultiplyMatrixVector(m_Cone, m_DstWhite);
    RequireRange(m_ConeSrcBlack, m_ConeSrcWhite, "source cone-space");
    RequireRange(m_ConeDstBlack, m_ConeDstWhite, "destination cone-space");
    const double es = 0.25 * m_SrcWhite.Sum() + 0.75 * D50Sum() - m_SrcBlack.Sum();
    const double ed = 0.25 * m_DstWhite.Sum() + 0.75 * D50Sum() - m_DstBlack.Sum();
    // The negated comparison also rejects NaN, which a plain test for <= 0 would let through.
    if (!(es > 0.0) || !(ed > 0.0))
        VH_THROW_MSG(VhDivZero, VhString::Format("The effective ranges of the media must be "
                                                 "above 0 (source %g, destination %g)",
                                                 es, ed)
                                    .CStr());
    // Equal exponents give the point (0.3, 0.3). A source exponent of 1 with a destination
    // exponent of 2 gives 0.3^0.5, about 0.55, which lifts the darker tones for the smaller
    // destination range.
    m_Curve.SetThroughPoint(0.3, std::pow(0.3, RangeExponent(es) / RangeExponent(ed)));
    m_Dirty = false;
}

VhVector VhPercCompressionTrafo::Apply(const VhVector& in)
{
    VhVector c = PrepareInput(in);
    const bool neutral = IsNeutralBlackMode();
    if (neutral) c = VhShiftBlackPoint(c, m_SrcBlack, m_SrcNeutralBlack, m_SrcWhite);
    const VhVector cone = VhMultiplyMatrixVector(m_Cone, c);
    double r[3];
    for (int32_t i = 0; i < 3; ++i)
        r[i] = (cone[i] - m_ConeSrcBlack[i]) / (m_ConeSrcWhite[i] - m_ConeSrcBlack[i]);
    const double gainAtMax = m_Curve.GainAt(std::max({r[0], r[1], r[2]}));
    VhVector mapped(3);
    for (int32_t i = 0; i < 3; ++i)
    {
        // Averaging with the gain of the largest component limits how far the ratios between
        // components drift. With gains of 1.4 at 0.2 and 1.1 at 0.8, the results are 0.25 and
        // 0.88.
        double ri = 0.5 * (m_Curve.GainAt(r[i]) + gainAtMax) * r[i];
        // Below the black the colour is bent towards -0.02 of the range.
        if (ri < 0.0) ri /= 1.0 - 50.0 * ri;
        mapped[i] = m_ConeDstBlack[i] + ri * (m_ConeDstWhite[i] - m_ConeDstBlack[i]);
    }
    c = VhMultiplyMatrixVector(m_ConeInverse, mapped);
    c.SetType(VhColorTypeXYZ);
    if (neutral) c = VhShiftBlackPoint(c, m_DstNeutralBlack, m_DstBlack, m_DstWhite);
    return c;
}

VhMinCompressionTrafo::VhMinCompressionTrafo(int32_t options, bool compressBlack,
                                             bool compressWhite)
    : VhXYZTrafoBase(options), m_CompressBlack(compressBlack), m_CompressWhite(compressWhite)
{
}

VhVector VhMinCompressionTrafo::Apply(const VhVector& in)
{
    const VhVector c = PrepareInput(in);
    // With both flags off no end is moved and the prepared colour comes back merely tagged as XYZ.
    return CompressEnds(
        c, {m_SrcBlack, m_SrcWhite, m_DstBlack, m_DstWhite, m_SrcNeutralBlack, m_DstNeutralBlack},
        IsNeutralBlackMode(), m_CompressBlack, m_CompressWhite);
}

VhTestCompressionTrafo::VhTestCompressionTrafo(int32_t options) : VhXYZTrafoBase(options) {}

VhVector VhTestCompressionTrafo::Apply(const VhVector& in)
{
    const VhVector c = PrepareInput(in);
    return CompressEnds(
        c, {m_SrcBlack, m_SrcWhite, m_DstBlack, m_DstWhite, m_SrcNeutralBlack, m_DstNeutralBlack},
        IsNeutralBlackMode(), true, true);
}
