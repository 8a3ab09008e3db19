/*
 * Converts a colour to the destination type and then pulls it in from the ends of its range.
 * SetCompression stores the amount and mode that Apply reads. Apply picks its formula by the type
 * of the converted colour: RGB on 0..255, inks on 0..100, lightness types with their first channel
 * handled apart, and other colours by way of their normalised form.
 */
#include "VhColorCompressionTrafo.h"

#include "VhColors.h"
#include "VhObject.h"

#include <algorithm>

namespace
{
bool IsLightnessType(VhColorType type)
{
    return type == VhColorTypeLab || type == VhColorTypeLuv || type == VhColorTypeJab ||
           type == VhColorTypeLcs;
}

// Channels 0..2 move towards the mean of the first `count` channels.
void MoveTowardsMean(VhVector& v, int32_t count, double q)
{
    double mean = 0.0;
    for (int32_t i = 0; i < count; ++i)
        mean += v[i];
    mean /= count;
    for (int32_t i = 0; i < 3; ++i)
        v[i] -= (v[i] - mean) * q;
}

// Maps 0 to range * q and range to range * (1 - q) with the middle fixed, then adds shift: with
// range 100 and q 0.1, 0 becomes 10, 50 stays and 100 becomes 90.
void ScaleRange(VhVector& v, double range, double q, double shift)
{
    for (int32_t i = 0; i < v.GetSize(); ++i)
        v[i] = v[i] * (1.0 - 2.0 * q) + range * q + shift;
}
} // namespace

VhColorCompressionTrafo::VhColorCompressionTrafo(VhColorType srcType, VhColorType dstType)
    : VhColorTrafo(srcType, dstType)
{
}

void VhColorCompressionTrafo::InitParams()
{
    VhColorTrafo::InitParams();
    SetParam(1, "0");
}

void VhColorCompressionTrafo::SetCompression(double amount, int32_t mode)
{
    m_Amount = amount;
    m_Mode = mode;
    SetParam(1, amount >= 0.0 && mode == ModeScale ? "1" : "0");
}

VhVector VhColorCompressionTrafo::Apply(const VhVector& in)
{
    VhVector out;
    ConvertColor(out, 0, in);
    // A colour already of the type comes back sharing the caller's values.
    out.Unshare();
    const double q = m_Amount;
    const VhColorType type = out.GetType();
    const int32_t n = out.GetSize();
    if (type == VhColorTypeRGB && n >= 3)
    {
        if (m_Mode == ModeTowardsMean)
            MoveTowardsMean(out, n, q);
        else
            ScaleRange(out, 255.0, q, m_Mode == ModeExtreme ? -q * (255.0 - out.Max()) : 0.0);
    }
    else if (VhIsInkColorType(type))
    {
        if (m_Mode == ModeTowardsMean)
        {
            if (n >= 3) MoveTowardsMean(out, 3, q);
        }
        else
            ScaleRange(out, 100.0, q, m_Mode == ModeExtreme ? q * out.Min() : 0.0);
    }
    else if (IsLightnessType(type) && n >= 3)
    {
        // ModeExtreme keeps black at 0 and lowers white, 100 to 90 for q 0.1; ModeTowardsMean
        // leaves the lightness alone.
        if (m_Mode == ModeExtreme)
            out[0] *= 1.0 - q;
        else if (m_Mode != ModeTowardsMean)
            out[0] = out[0] * (1.0 - 2.0 * q) + 100.0 * q;
        out[1] *= 1.0 - q;
        out[2] *= 1.0 - q;
    }
    else
    {
        VhVector norm;
        VhColorToNorm(norm, out);
        ScaleRange(norm, 1.0, q, 0.0);
        VhNormToColor(out, norm, type);
    }
    return out;
}
