/*
 * Turns one or two normalised channel values into one by a numbered operation, then mixes that
 * with the first input by the strength. Both Apply methods skip the operation at strength 0, so an
 * unknown mode is reported only once a nonzero strength makes it matter; the constructor accepts
 * it. LinkInto hands the object itself to a link for sampling, so tabulated and direct results
 * come from the same Apply.
 */
#include "VhChannelBlendTrafo.h"

#include "VhError.h"
#include "VhLinkGenericTrafo.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr VhColorType kNorm1 = VhMakeColorType('n', 'm', '0', '1');
constexpr VhColorType kNorm2 = VhMakeColorType('n', 'm', '0', '2');

[[noreturn]] void ThrowMode(const char* trafo, int32_t mode)
{
    VH_THROW_MSG(VhArgErr, VhString::Format("%s mode %d", trafo, mode).CStr());
}

double Clamp(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

// Strength 0.25 with a = 0.8 and y = 0.4 gives 0.6 + 0.1 = 0.7.
double Mix(double a, double y, double strength)
{
    return strength == 1.0 ? y : a * (1.0 - strength) + y * strength;
}

double Merge(int32_t mode, double a, double b, double p)
{
    switch (mode)
    {
    case 0:
        return b;
    case 1:
        return std::min(b, a);
    case 2:
        return std::max(b, a);
    case 3:
        return a * b;
    // The test of a comes first, so 0 over 0 gives 0 and not 1.
    case 4:
        return a == 0.0 ? 0.0 : b == 0.0 ? 1.0 : a / b;
    case 5:
        return 1.0 - (1.0 - a) * (1.0 - b);
    // Testing a against 1 - b before dividing keeps b = 1 from dividing by zero; a = 0.3 and b =
    // 0.5 give 0.6.
    case 6:
        return a == 0.0 ? 0.0 : a >= 1.0 - b ? 1.0 : a / (1.0 - b);
    // A b of 0 gives 0 even for a = 1; a = 0.8 and b = 0.5 give 1 - 0.2 / 0.5 = 0.6.
    case 7:
        return b > 0.0 ? Clamp(1.0 - (1.0 - a) / b) : 0.0;
    case 8:
        return std::min(a + b, 1.0);
    case 9:
        return Clamp(a - b);
    case 10:
        return Clamp(a + b - 1.0);
    case 11:
        return a - b + 0.5;
    case 12:
        return a + b + 0.5;
    case 13:
        return a <= 0.5 ? 2.0 * a * b : 1.0 - 2.0 * (1.0 - a) * (1.0 - b);
    case 14:
        return b <= 0.5 ? 2.0 * a * b : 1.0 - 2.0 * (1.0 - a) * (1.0 - b);
    case 15:
        return b <= 0.5 ? a + (a - a * a) * (2.0 * b - 1.0)
                        : a + (std::sqrt(a) - a) * (2.0 * b - 1.0);
    // Both ends are answered before the divisions, which would have a zero divisor at b = 0 and b
    // = 1.
    case 16:
        if (b <= 0.0) return 0.0;
        if (b <= 0.5) return 1.0 - (1.0 - a) / (2.0 * b);
        if (b < 1.0) return a / (2.0 * (1.0 - b));
        return 1.0;
    // Holds a within the band from 2b - 1 to 2b: b = 0.7 lifts a = 0.2 to 0.4.
    case 17:
        return std::min(std::max(a, 2.0 * b - 1.0), 2.0 * b);
    case 18:
        return b < 1.0 - a ? 0.0 : 1.0;
    case 19:
        return a + 2.0 * b - 1.0;
    case 20:
        return std::fabs(b - a);
    case 21:
        return a + b - 2.0 * a * b;
    // Differences below p leave a alone, and from 2p on the full difference is added. Between them
    // a ramp of slope 2 joins the two without a jump: p = 0.1, a = 0.6 and b = 0.45 give 0.6 + 2 x
    // 0.05 = 0.7.
    case 22:
    {
        const double d = std::fabs(b - a);
        if (d < p) return a;
        if (d >= 2.0 * p) return a + (a - b);
        return a > b ? a + 2.0 * (a - b - p) : a + 2.0 * (a - b + p);
    }
    default:
        ThrowMode("VhMergeChannelTrafo", mode);
    }
}
} // namespace

VhChannelModeTrafo::VhChannelModeTrafo(double strength, int32_t mode, double parameter)
    : m_Strength(strength), m_Parameter(parameter), m_Mode(mode)
{
}

VhColorType VhChannelModeTrafo::GetDstType(VhColorType) const
{
    return kNorm1;
}

VhColorType VhApplyChannelTrafo::GetSrcType() const
{
    return kNorm1;
}

VhVector VhApplyChannelTrafo::Apply(const VhVector& in)
{
    if (in.GetSize() < 1) VH_THROW_MSG(VhDimMismatch, "a channel value is needed");
    const double a = in[0];
    double y = a;
    if (m_Strength != 0.0)
    {
        switch (m_Mode)
        {
        case 0:
            y = a;
            break;
        case 1:
            y = a * m_Parameter;
            break;
        case 2:
            y = a + m_Parameter;
            break;
        case 3:
            y = std::pow(a, m_Parameter);
            break;
        default:
            ThrowMode("VhApplyChannelTrafo", m_Mode);
        }
        y = Mix(a, y, m_Strength);
    }
    VhVector out(1);
    out[0] = y;
    return out;
}

void VhApplyChannelTrafo::LinkInto(VhLinkGenericTrafo& link)
{
    VhVector zero(1), one(1);
    one[0] = 1.0;
    link.LinkTrafos(this, nullptr, nullptr, zero, one, zero, one, 2, nullptr);
}

VhColorType VhMergeChannelTrafo::GetSrcType() const
{
    return kNorm2;
}

VhVector VhMergeChannelTrafo::Apply(const VhVector& in)
{
    if (in.GetSize() < 2) VH_THROW_MSG(VhDimMismatch, "a base and a blend value are needed");
    const double a = in[0];
    VhVector out(1);
    out[0] = m_Strength == 0.0 ? a : Mix(a, Merge(m_Mode, a, in[1], m_Parameter), m_Strength);
    return out;
}

// Base and blend interact, so the object takes the second argument, not the first as the one-value
// operation does. With 65 evenly spaced points a node falls on 0.5, where modes 13 to 16 change
// formula.
void VhMergeChannelTrafo::LinkInto(VhLinkGenericTrafo& link)
{
    VhVector zero(2), one(2, 0, 1.0, 1.0), outZero(1), outOne(1);
    outOne[0] = 1.0;
    link.LinkTrafos(nullptr, this, nullptr, zero, one, outZero, outOne, 65, nullptr);
}
