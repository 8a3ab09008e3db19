#include "VhInkLimitTrafo.h"

#include "VhColors.h"
#include "VhError.h"
#include "VhObject.h"
#include "VhString.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// New channels take the given value.
void Extend(VhVector& v, int32_t n, double value)
{
    const int32_t old = v.GetSize();
    v.Resize(n);
    for (int32_t i = old; i < n; ++i)
        v.GetValueRef(i) = value;
}

VhVector AsInk(const VhVector& in)
{
    return in.GetType() == VhColorTypeRGB ? VhConvertColor(VhColorTypeCMY, in) : in;
}

// Moves a share of cyan to magenta and yellow (sign +1) or back (sign -1), by the amount of gray
// component g; the sum stays.
void ShiftBalance(VhVector& w, double g, double sign)
{
    const double p = g * (1.0 - g / 100.0);
    w.GetValueRef(0) -= sign * p / 4.0;
    w.GetValueRef(1) += sign * p / 8.0;
    w.GetValueRef(2) += sign * p / 8.0;
}

void ThrowWrongType(const char* what, VhColorType type)
{
    VH_THROW_MSG(VhWrongDataType, (VhString(what) + " \"" + VhColorTypeName(type) + "\"").CStr());
}
} // namespace

VhVector VhLimitInkSum(const VhVector& in, double limit, bool balance)
{
    const bool rgb = in.GetType() == VhColorTypeRGB;
    VhVector w = AsInk(in);
    const int32_t n = w.GetSize();
    const double sum = n > 0 ? w.Sum() : 0.0;
    if (sum <= limit) return in;
    w.Unshare();
    const bool balanced = balance && n >= 3;
    const double gray = balanced ? w.Min(0, 2) : 0.0;
    if (balanced) ShiftBalance(w, gray, 1.0);
    // The factor never turns negative: a black above the limit leaves the other inks at 0, not
    // below it.
    double f = 1.0;
    int32_t keep = -1;
    if (n >= 4)
    {
        keep = 3;
        const double k = w[3];
        if (sum - k > 0.0) f = std::max(0.0, limit - k) / (sum - k);
    }
    else if (sum > 0.0)
        f = std::max(0.0, limit) / sum;
    for (int32_t i = 0; i < n; ++i)
        if (i != keep) w[i] *= f;
    // The shift back goes by the gray of the scaled colour, not of the shifted one: so a colour
    // just over the limit stays where it was, and limiting twice is limiting once.
    if (balanced) ShiftBalance(w, gray * f, -1.0);
    if (rgb) VhConvertColor(w, VhColorTypeRGB, w);
    return w;
}

VhInkLimitTrafo::VhInkLimitTrafo(double totalLimit, const VhVector& inkMax)
    : VhColorTrafo(0, 0), m_ChannelLimits(4, VhColorTypeCMYK, 100.0, 100.0, 100.0, 100.0),
      m_InkMax(4, VhColorTypeCMYK, 100.0, 100.0, 100.0, 100.0)
{
    if (inkMax.GetSize() >= 1) SetInkMax(inkMax);
    SetTotalLimit(totalLimit);
    Unprepare();
}

void VhInkLimitTrafo::SetTotalLimit(double total)
{
    if (total <= 0.0)
        m_TotalLimit = 200.0;
    else if (total <= 100.0)
        m_TotalLimit = 100.0;
    else
        m_TotalLimit = total;
    Unprepare();
}

void VhInkLimitTrafo::SetChannelLimits(const VhVector& limits)
{
    m_ChannelLimits = AsInk(limits);
    Unprepare();
}

void VhInkLimitTrafo::SetChannelLimit(double limit)
{
    m_ChannelLimits.Fill(limit);
    Unprepare();
}

void VhInkLimitTrafo::SetInkMax(const VhVector& inkMax)
{
    m_InkMax = AsInk(inkMax);
    Unprepare();
}

VhVector VhInkLimitTrafo::Apply(const VhVector& in)
{
    const bool rgb = in.GetType() == VhColorTypeRGB;
    VhVector w = AsInk(in);
    if (!VhIsInkColorType(w.GetType())) return in;
    if (GetPreparedType() != w.GetType()) SetColorType(w.GetType());
    if (m_Active) LimitInk(w, w);
    if (rgb) VhConvertColor(w, VhColorTypeRGB, w);
    return w;
}

void VhInkLimitTrafo::SetColorType(VhColorType type)
{
    if (!VhIsDeviceColorType(type))
        ThrowWrongType("ink limits need a device colour type, not", type);
    if (type == GetPreparedType()) return;
    SetSrcType(type);
    SetDstType(type);
    const VhColorType work = type == VhColorTypeRGB ? VhColorTypeCMY : type;
    const int32_t n = VhColorTypeChannels(work);
    // An empty channel-limit vector has no largest value and fails here.
    if (m_ChannelLimits.GetSize() < n) Extend(m_ChannelLimits, n, m_ChannelLimits.Max());
    m_ChannelLimits.SetType(work);
    m_Active = m_ChannelLimits.Min() < 100.0;
    if (m_InkMax.GetSize() < n)
        Extend(m_InkMax, n, m_InkMax.GetSize() > 0 ? m_InkMax.Max() : 100.0);
    m_InkMax.SetType(work);
    // A total below the ink maximum's sum lowers the darkest colour, and so makes limiting active.
    VhVector limited;
    LimitTotal(limited, m_InkMax);
    m_InkMax = limited;
    if (!m_Active) m_Active = m_InkMax.Min() < 100.0;
}

VhVector& VhInkLimitTrafo::LimitInk(VhVector& out, const VhVector& in)
{
    const bool rgb = in.GetType() == VhColorTypeRGB;
    VhVector w = AsInk(in);
    const VhColorType prepared = GetPreparedType();
    if (prepared == 0 || w.GetType() != prepared)
        ThrowWrongType("ink limits are not prepared for", w.GetType());
    LimitBlack(w, w);
    LimitTotal(w, w);
    ClipChannels(w, w);
    if (rgb) VhConvertColor(w, VhColorTypeRGB, w);
    w.SetType(in.GetType());
    out = w;
    return out;
}

VhVector& VhInkLimitTrafo::LimitTotal(VhVector& out, const VhVector& in)
{
    double limit = m_TotalLimit;
    const double inkSum = m_InkMax.GetSize() > 0 ? m_InkMax.Sum() : 0.0;
    if (in.GetSize() > 3 && m_TotalLimit > inkSum + 0.1)
    {
        // Dark colours with black are limited towards the ink maximum's sum, light ones to the
        // full total.
        const double k = in.GetValue(3) / 100.0;
        const double m = in.Min(0, 2) / 100.0;
        double weight = 0.0;
        if (m_Mode & ModeSoftWeight)
        {
            const double h = k * (1.0 - (1.0 - k) * (1.0 - m));
            const double d = 0.2 * h + 1.0 - h;
            weight = d > 0.0 ? 0.2 * h / d : 1.0;
        }
        else if (m_Mode & ModeStrongWeight)
            weight = std::min(1.0, 2.0 * std::max(m, k));
        else
            weight = k * (1.0 - (1.0 - k) * (1.0 - m));
        limit = m_TotalLimit - std::clamp(weight, 0.0, 1.0) * (m_TotalLimit - inkSum);
    }
    out = VhLimitInkSum(in, limit, (m_Mode & ModeBalance) != 0);
    return out;
}

VhVector& VhInkLimitTrafo::ClipChannels(VhVector& out, const VhVector& in)
{
    VhVector w(in);
    w.Unshare();
    for (int32_t i = 0; i < w.GetSize(); ++i)
        w[i] = std::min(w[i], m_ChannelLimits.GetValue(i));
    out = w;
    return out;
}

VhVector& VhInkLimitTrafo::LimitBlack(VhVector& out, const VhVector& in)
{
    VhVector w(in);
    if (w.GetSize() > 3 && m_InkMax.GetSize() > 3 && w.GetValue(3) > m_InkMax.GetValue(3))
    {
        // Light colours may keep black up to 100; the allowed black falls linearly to the black
        // maximum as the gray component nears that of the darkest colour.
        const double kMax = m_InkMax.GetValue(3);
        const double g = w.Min(0, 2);
        const double c = m_InkMax.Min(0, 2);
        const double d = std::min(20.0, 0.75 * c);
        double allowed = kMax;
        if (g < d)
            allowed = 100.0;
        else if (g < c)
            allowed = 100.0 - (100.0 - kMax) * (g - d) / (c - d);
        w.GetValueRef(3) = std::min(w.GetValue(3), allowed);
    }
    out = w;
    return out;
}

VhScaledInkLimitTrafo::VhScaledInkLimitTrafo(double totalLimit)
    : VhInkLimitTrafo(totalLimit, VhVector())
{
}

void VhScaledInkLimitTrafo::SetColorType(VhColorType type)
{
    if (type == GetPreparedType()) return;
    const VhColorType work = type == VhColorTypeRGB ? VhColorTypeCMY : type;
    const int32_t n = VhColorTypeChannels(work);
    if (VhIsDeviceColorType(type) && n > MaxChannels)
        VH_THROW_MSG(
            VhDimMismatch,
            VhString::Format("scaled ink limits take at most %d channels, not %d", MaxChannels, n)
                .CStr());
    VhInkLimitTrafo::SetColorType(type);
    const int32_t corners = 1 << n;
    VhMatrix table(n, corners, work);
    for (int32_t p = 0; p < corners; ++p)
    {
        VhVector corner(n, work);
        // Channel 0 is the most significant bit of the corner number.
        for (int32_t i = 0; i < n; ++i)
            if ((p >> (n - 1 - i)) & 1) corner[i] = m_ChannelLimits.GetValue(i);
        if (corner.Sum() > m_TotalLimit)
        {
            LimitBlack(corner, corner);
            LimitTotal(corner, corner);
            m_Active = true;
        }
        table.SetColumn(p, corner);
    }
    m_Corners = table;
}

VhVector& VhScaledInkLimitTrafo::LimitInk(VhVector& out, const VhVector& in)
{
    const VhColorType prepared = GetPreparedType();
    if (prepared == 0 || in.GetType() != prepared)
        ThrowWrongType("ink limits are not prepared for", in.GetType());
    const int32_t n = m_Corners.GetRows();
    const int32_t corners = m_Corners.GetCols();
    if (in.GetSize() != n)
        VH_THROW_MSG(VhDimMismatch, VhString::Format("a colour of %d channels for ink limits of %d",
                                                     in.GetSize(), n)
                                        .CStr());
    VhVector x;
    VhColorToNorm(x, in);
    // Multilinear corner weights, built channel by channel so that channel 0 ends up as the most
    // significant bit of the corner number.
    std::vector<double> weights(1, 1.0);
    for (int32_t i = 0; i < n; ++i)
    {
        std::vector<double> next(weights.size() * 2);
        for (size_t q = 0; q < weights.size(); ++q)
        {
            next[2 * q] = weights[q] * (1.0 - x.GetValue(i));
            next[2 * q + 1] = weights[q] * x.GetValue(i);
        }
        weights.swap(next);
    }
    VhVector w(n, in.GetType());
    for (int32_t r = 0; r < n; ++r)
    {
        double v = 0.0;
        for (int32_t p = 0; p < corners; ++p)
            v += m_Corners(r, p) * weights[p];
        w[r] = v;
    }
    if (n == m_InkMax.GetSize())
    {
        // Near full ink the result is pulled to the ink maximum itself.
        double distance = 0.0;
        for (int32_t i = 0; i < n; ++i)
            distance += (in.GetValue(i) - 100.0) * (in.GetValue(i) - 100.0);
        const double r = 1.0 - std::sqrt(distance) / 100.0;
        if (r > 0.0)
            for (int32_t i = 0; i < n; ++i)
                w[i] += r * r * weights[corners - 1] *
                        (m_InkMax.GetValue(i) - m_Corners(i, corners - 1));
    }
    out = w;
    return out;
}

VhInkLimitExTrafo::VhInkLimitExTrafo(double totalLimit, const VhVector& inkMax)
    : VhInkLimitTrafo(totalLimit, inkMax)
{
}

VhVector VhInkLimitExTrafo::Apply(const VhVector& in)
{
    if (in.GetSize() <= 3) return in;
    VhVector out = VhInkLimitTrafo::Apply(in);
    out.Unshare();
    const int32_t n = std::min(in.GetSize(), out.GetSize());
    for (int32_t i = 0; i < n; ++i)
    {
        const double v = in.GetValue(i);
        if ((v < 0.0 && out[i] <= 0.1) || (v > 100.0 && out[i] >= 99.9)) out[i] = v;
    }
    return out;
}
