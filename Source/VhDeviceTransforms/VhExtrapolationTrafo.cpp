/*
 * Apply evaluates the wrapped transform at the clipped input and then, according to the mode,
 * returns that value or extends it past the edge of the range, either by further evaluations or,
 * for black overflow, by adding the overshoot to the inks. A transform must be set before Apply;
 * without one the type queries answer 0 and Apply throws.
 */
#include "VhExtrapolationTrafo.h"

#include "VhColorValues.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhObject.h"

#include <algorithm>
#include <cmath>

namespace
{
VhVector Difference(const VhVector& a, const VhVector& b)
{
    VhVector d(a);
    d.Subtract(b);
    return d;
}

VhVector Scaled(const VhVector& a, double f)
{
    VhVector s(a);
    s.Scale(f);
    return s;
}
} // namespace

VhColorType VhExtrapolationTrafo::GetSrcType() const
{
    return m_Trafo.Get() ? m_Trafo->GetSrcType() : 0;
}

VhColorType VhExtrapolationTrafo::GetDstType(VhColorType srcType) const
{
    return m_Trafo.Get() ? m_Trafo->GetDstType(srcType) : 0;
}

void VhExtrapolationTrafo::SetTrafo(VhTrafo* trafo, bool adopt)
{
    m_Trafo = VhObjectPtr<VhTrafo>(trafo, adopt);
}

void VhExtrapolationTrafo::SetMode(int32_t mode)
{
    m_Mode = mode;
}

VhVector VhExtrapolationTrafo::Apply(const VhVector& in)
{
    if (!m_Trafo.Get()) VH_THROW_MSG(VhArgErr, "extrapolation without a transform");
    VhTrafo& t = *m_Trafo;
    VhVector inside(in);
    VhLimitColor(inside, 0.0);
    const VhVector y = t.Apply(inside);
    const bool rgb = in.GetType() == VhColorTypeRGB;
    const double middle = rgb ? 128.0 : 50.0;
    switch (m_Mode)
    {
    case ModePointMirror:
    {
        const VhVector d = Difference(in, inside);
        if (std::fabs(d.MaxAbsValue()) == 0.0) return y;
        // Reflects through the edge point: a channel at 110 of 100 has 100 inside and 90 as its
        // mirror, which gives 2 * t(100) - t(90).
        return Difference(Scaled(y, 2.0), t.Apply(Difference(inside, d)));
    }
    case ModeClip:
        return y;
    case ModeChannelMirror:
    {
        VhVector out(y);
        // Each overshooting channel is mirrored alone while the others keep their clipped values,
        // so the corrections simply add up, at one more evaluation per such channel.
        for (int32_t i = 0; i < in.GetSize(); ++i)
        {
            if (inside[i] == in[i]) continue;
            VhVector g(inside);
            g.GetValueRef(i) = 2.0 * inside[i] - in[i];
            out.Add(Difference(y, t.Apply(g)));
        }
        return out;
    }
    case ModeBlackOverflow:
        return BlackOverflow(in, inside, y);
    case ModeLinearFromMiddle:
    {
        VhVector out(y);
        for (int32_t i = 0; i < in.GetSize(); ++i)
        {
            if (inside[i] == in[i]) continue;
            VhVector g(inside);
            g.GetValueRef(i) = middle;
            // Carries on the line from middle to edge: 110 adds (110 - 100) / (100 - 50) = 0.2 of
            // the change between them. Below 0 both differences are negative, so the factor stays
            // positive.
            out.Add(Scaled(Difference(y, t.Apply(g)), (in[i] - inside[i]) / (inside[i] - middle)));
        }
        return out;
    }
    case ModeRadial:
    {
        VhVector centre(in);
        centre.Fill(middle);
        VhVector g(in);
        g.Clip(0.0, 2.0 * middle);
        // The largest overshoot sets one factor for the whole colour: (110, 120, 50) is clipped to
        // (100, 100, 50), r is 20, and 20 / 50 = 0.4 of the difference from the centre's result is
        // added.
        const double r = std::fabs(Difference(in, g).MaxAbsValue());
        VhVector out = t.Apply(g);
        if (r > 0.0) out.Add(Scaled(Difference(out, t.Apply(centre)), r / middle));
        return out;
    }
    default:
        break;
    }
    // SetMode takes any number, so an unknown mode is reported only here.
    VH_THROW_MSG(VhUndefProc, VhString::Format("extrapolation mode %d", m_Mode).CStr());
}

VhVector VhExtrapolationTrafo::BlackOverflow(const VhVector& in, const VhVector& inside,
                                             VhVector y) const
{
    if (in.GetType() != VhColorTypeCMY || y.GetSize() <= 3)
        VH_THROW_MSG(VhWrongDataType, "black overflow needs CMY input and a black channel");
    VhVector g = Difference(in, inside);
    double& black = y.GetValueRef(3);
    // Black takes part of the overshoot common to all three inks, and nothing when their signs
    // differ. With black 30 and a least ink of 30, r is 0.5; an overshoot of (10, 20, 30) then
    // adds 5 to black and (5, 15, 25) to the inks.
    if (black > 0.0)
    {
        const double r = black / (std::min({y[0], y[1], y[2]}) + black);
        const double smallest = g.Min();
        const double largest = g.Max();
        const double shift = smallest > 0.0 ? smallest : largest < 0.0 ? largest : 0.0;
        black += shift * r;
        g.SubtractScalar(shift * r);
    }
    for (int32_t i = 0; i < 3; ++i)
        y.GetValueRef(i) += g[i];
    return y;
}
