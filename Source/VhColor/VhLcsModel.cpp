/*
 * Converts between XYZ and a lightness-chroma space relative to a settable white. Going forward, a
 * colour is scaled to the white in CAT02 cones, compressed in a second cone space, turned into
 * opponent channels, and then has its chroma limited and its hues corrected. ToXYZ undoes these
 * steps in reverse order. Conversions only read the model's state, while SetWhite rewrites it and
 * so must not run alongside them.
 */
#include "VhLcsModel.h"

#include "VhCIECAM02Model.h"
#include "VhError.h"

#include <cmath>

namespace
{
// in and out must be different arrays, because out is written while in is still being read.
void Multiply(const VhMatrix& m, const double in[3], double out[3])
{
    for (int32_t r = 0; r < 3; ++r)
        out[r] = m(r, 0) * in[0] + m(r, 1) * in[1] + m(r, 2) * in[2];
}

// The matrices are the model's own copies, not the process-wide ones.
VhMatrix CopyOf(const VhMatrix& m)
{
    VhMatrix copy(m.GetRows(), m.GetCols(), m.GetType());
    for (int32_t r = 0; r < m.GetRows(); ++r)
        for (int32_t c = 0; c < m.GetCols(); ++c)
            copy(r, c) = m(r, c);
    return copy;
}

// (c, s) is a point in the chroma plane and degrees the bend around its direction. The point's
// length matters too, since the bend fades to zero there.
struct HueCorrection
{
    double c;
    double s;
    double degrees;
};
// The order is part of the model: FromXYZ applies the entries from first to last and ToXYZ from
// last to first.
constexpr HueCorrection HueCorrections[] = {
    {-66.0, -20.0, -14.0},
    {100.0, -23.0, -16.0},
    {-23.0, 83.0, 8.0},
    {0.0, -100.0, 10.0},
};
} // namespace

VhLcsModel::VhLcsModel(const VhVector& white)
    : m_Cat(CopyOf(VhCAT02Matrix())), m_Hpe(CopyOf(VhHPEFromCAT02Matrix())), m_Opponent(3, 3)
{
    m_CatInverse = VhInvertMatrix(m_Cat);
    m_HpeInverse = VhInvertMatrix(m_Hpe);
    // The second and third rows each sum to zero, so three equal responses give c = s = 0.
    m_Opponent.SetValues(3, 3, 0.7, 1.0, 0.05, 1.0, -12.0 / 11.0, 1.0 / 11.0, 1.0 / 9.0, 1.0 / 9.0,
                         -2.0 / 9.0);
    m_OpponentInverse = VhInvertMatrix(m_Opponent);
    for (const HueCorrection& h : HueCorrections)
        m_HueCorrections.Append(VhObjectPtr<VhHueCorrectionTrafo>(
            new VhHueCorrectionTrafo(h.c, h.s, h.degrees, 0), true));
    // Comes last because SetWhite already multiplies by the matrices set above.
    SetWhite(white);
}

void VhLcsModel::SetWhite(const VhVector& white)
{
    if (VhVectorsEqual(white, m_White)) return;
    const double xyz[3] = {white.GetValue(0), white.GetValue(1), white.GetValue(2)};
    double cone[3];
    Multiply(m_Cat, xyz, cone);
    // FromXYZ scales the white itself to Yw in all three cones, so this triple is what the white
    // looks like to ToOpponent.
    const double neutral[3] = {xyz[1], xyz[1], xyz[1]};
    double opponent[3];
    ToOpponent(neutral, opponent);
    m_White = white;
    m_WhiteCone = VhVector(3, 0, cone[0], cone[1], cone[2]);
    m_WhiteOpponent = VhVector(3, 0, opponent[0], opponent[1], opponent[2]);
}

void VhLcsModel::ToOpponent(const double cone[3], double out[3]) const
{
    double e[3];
    Multiply(m_Hpe, cone, e);
    double f[3];
    for (int32_t i = 0; i < 3; ++i)
        f[i] = Compress(e[i] * 0.01);
    Multiply(m_Opponent, f, out);
}

double VhLcsModel::Compress(double t) const
{
    // The pieces meet at 0.08, and 1 maps to 1. Zero and negative responses take the straight
    // piece and keep their sign.
    return t <= 0.008856451679 ? 9.032962962962962 * t : 1.16 * std::cbrt(t) - 0.16;
}

double VhLcsModel::Expand(double value) const
{
    // The slope is the reciprocal of 9.032962962962962, and the switch at 0.08 is where Compress
    // changes pieces; the two must change together.
    if (value <= 0.08) return value * 0.1107056459879454;
    const double f = (value + 0.16) / 1.16;
    return f * f * f;
}

void VhLcsModel::LimitChroma(double& c, double& s) const
{
    // hypot rather than the square root of c^2 + s^2, which overflows for huge chroma.
    const double r = std::hypot(c, s);
    if (!(r > m_ChromaKnee)) return;
    // With K for the knee and m_ChromaKneeSquared as K^2, the new chroma is 2K - K^2 / r: K stays
    // K, 2K becomes 1.5K, and no chroma reaches 2K. Scaling both channels by k keeps the hue.
    const double k = std::fabs(2.0 * m_ChromaKnee / r) - m_ChromaKneeSquared / (r * r);
    c *= k;
    s *= k;
}

void VhLcsModel::UnlimitChroma(double& c, double& s) const
{
    double r = std::hypot(c, s);
    if (!(r > m_ChromaKnee)) return;
    // Has to precede the division below, whose denominator falls to zero at r = 2K.
    if (r > MaxInvertibleChroma)
    {
        c *= MaxInvertibleChroma / r;
        s *= MaxInvertibleChroma / r;
        r = MaxInvertibleChroma;
    }
    // Solves the forward formula for r: 1.5K gives k = 1 / (3 - 2.25) = 4/3 and so returns to 2K.
    const double k = m_ChromaKneeSquared / (std::fabs(r * 2.0 * m_ChromaKnee) - r * r);
    c *= k;
    s *= k;
}

// FromXYZ divides by these responses; ToXYZ only multiplies by them and does not call this.
void VhLcsModel::CheckWhiteCone() const
{
    for (int32_t i = 0; i < 3; ++i)
        if (m_WhiteCone[i] == 0.0)
            VH_THROW_MSG(
                VhDivZero,
                VhString::Format("Lcs white has a zero cone response in channel %d", i).CStr());
}

VhVector& VhLcsModel::FromXYZ(VhVector& out, const VhVector& xyz)
{
    CheckWhiteCone();
    const double in[3] = {xyz.GetValue(0), xyz.GetValue(1), xyz.GetValue(2)};
    const double yw = m_White[1];
    double d[3];
    Multiply(m_Cat, in, d);
    for (int32_t i = 0; i < 3; ++i)
        d[i] = d[i] / m_WhiteCone[i] * yw;
    double lcs[3];
    ToOpponent(d, lcs);
    // The white itself comes out as L = 100.
    const double L = lcs[0] * 100.0 / m_WhiteOpponent[0];
    double c = lcs[1] * m_ScaleC;
    double s = lcs[2] * m_ScaleS;
    LimitChroma(c, s);
    if (c > 0.0)
    {
        // Only s shrinks. Because c is unchanged, ToXYZ can compute the same divisor again; red =
        // 0.5 divides s by 1.25.
        const double red = m_RedCompression * c;
        s /= 1.0 + red * red;
    }
    // At() hands out the held pointer itself: no reference count changes, so threads may share
    // the model.
    for (int32_t i = 0; i < m_HueCorrections.GetCount(); ++i)
        m_HueCorrections.At(i)->BendForward(c, s);
    out = VhVector(3, VhColorTypeLcs, L, c, s);
    return out;
}

VhVector& VhLcsModel::ToXYZ(VhVector& out, const VhVector& lcs)
{
    double L = lcs.GetValue(0);
    double c = lcs.GetValue(1);
    double s = lcs.GetValue(2);
    // The bends do not commute, so the last one applied is undone first.
    for (int32_t i = m_HueCorrections.GetCount() - 1; i >= 0; --i)
        m_HueCorrections.At(i)->BendInverse(c, s);
    if (c > 0.0)
    {
        const double red = m_RedCompression * c;
        s *= 1.0 + red * red;
    }
    // Chroma far beyond any forward result can overflow the steps above; such a colour goes
    // back as the most saturated one of its hue instead of as infinity or NaN.
    const double inputChroma = std::hypot(lcs.GetValue(1), lcs.GetValue(2));
    if (!(std::isfinite(c) && std::isfinite(s)) && std::isfinite(inputChroma) && inputChroma > 0.0)
    {
        // The input's own hue is used because c and s no longer carry one. The division is
        // defined, as inputChroma is finite and above 0 here.
        c = lcs.GetValue(1) / inputChroma * MaxInvertibleChroma;
        s = lcs.GetValue(2) / inputChroma * MaxInvertibleChroma;
    }
    UnlimitChroma(c, s);
    L = L * m_WhiteOpponent[0] * 0.01;
    c /= m_ScaleC;
    s /= m_ScaleS;
    const double opponent[3] = {L, c, s};
    double f[3];
    Multiply(m_OpponentInverse, opponent, f);
    double e[3];
    for (int32_t i = 0; i < 3; ++i)
        e[i] = Expand(f[i]) * 100.0;
    double d[3];
    Multiply(m_HpeInverse, e, d);
    const double yw = m_White[1];
    // Reverses the white scaling of FromXYZ, bringing equal cone values back to the white's own
    // responses.
    for (int32_t i = 0; i < 3; ++i)
        d[i] = d[i] / yw * m_WhiteCone[i];
    double xyz[3];
    Multiply(m_CatInverse, d, xyz);
    out = VhVector(3, VhColorTypeXYZ, xyz[0], xyz[1], xyz[2]);
    return out;
}
