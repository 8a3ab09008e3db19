/*
 * Predicts a print by letting each ink take its share of the light that the paper returns.
 * SetPaper and AddInk pass a colour through Represent, which yields normalised ink values or RGB
 * fractions, and Apply picks its formula by the type the ink matrix received from AddInk. Both
 * Build methods start from Clear, then set the paper and add one ink per device channel in channel
 * order, so that column i of the matrix answers to input channel i.
 */
#include "VhSimpleInkTrafo.h"

#include "VhAddRGBTrafo.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhStatistics.h"
#include "VhString.h"

#include <algorithm>

namespace
{
// Adobe RGB (1998) at D50.
constexpr int32_t RepresentationSpace = 2;

// The colour in the model's representation, RGB fractions clamped to [low, 1].
VhVector Represent(const VhVector& color, double low)
{
    if (VhIsInkColorType(color.GetType()))
    {
        VhVector out;
        return VhColorToNorm(out, color);
    }
    VhStandardRGBTrafo toRGB(color.GetType(), VhColorTypeRGB, RepresentationSpace);
    VhVector out = toRGB.Apply(color);
    // The loop below writes into out, so out must own its data first.
    out.Unshare();
    for (int32_t i = 0; i < out.GetSize(); ++i)
        out[i] = std::clamp(out[i] / 255.0, low, 1.0);
    out.SetType(VhColorTypeRGB);
    return out;
}
} // namespace

VhColorType VhSimpleInkTrafo::GetSrcType() const
{
    return VhDeviceColorType(m_Inks.GetCols());
}

VhColorType VhSimpleInkTrafo::GetDstType(VhColorType) const
{
    // Normalised results leave as device values of the row count, as Apply gives them.
    return VhIsNormColorType(m_Inks.GetType()) ? VhDeviceColorType(m_Inks.GetRows())
                                               : m_Inks.GetType();
}

void VhSimpleInkTrafo::Clear()
{
    m_Paper = VhVector();
    m_Inks = VhMatrix();
}

void VhSimpleInkTrafo::SetPaper(const VhVector& color)
{
    // The floor of 0.1 acts on RGB fractions: Apply divides by the paper there, so a paper value
    // of 0 is kept as 0.1.
    m_Paper = color.GetSize() ? Represent(color, 0.1) : color;
}

void VhSimpleInkTrafo::AddInk(const VhVector& color)
{
    const VhVector ink = Represent(color, 0.0);
    const int32_t j = m_Inks.GetCols();
    // The first ink fixes the row count. The check comes before the resize, so a refused ink
    // leaves the matrix as it was.
    if (j > 0 && m_Inks.GetRows() != ink.GetSize())
        VH_THROW_MSG(VhDimMismatch, VhString::Format("an ink of %d values beside inks of %d",
                                                     ink.GetSize(), m_Inks.GetRows())
                                        .CStr());
    m_Inks.Resize(ink.GetSize(), j + 1);
    m_Inks.SetType(ink.GetType());
    m_Inks.SetColumn(j, ink);
}

void VhSimpleInkTrafo::RemoveInk(int32_t index)
{
    m_Inks.RemoveColumn(index);
}

VhVector VhSimpleInkTrafo::Solid(VhColorType type, int32_t channel)
{
    if (type != VhColorTypeRGB) return VhChannelColor(type, channel);
    // Apply reads an RGB channel at 0 as full ink, so the solid of channel 0 is cyan turned into
    // RGB, not the red primary.
    return VhConvertColor(VhColorTypeRGB, VhChannelColor(VhColorTypeCMY, channel));
}

void VhSimpleInkTrafo::BuildFromTrafo(VhTrafo* trafo)
{
    Clear();
    if (!trafo) return;
    const VhColorType type = trafo->GetSrcType();
    SetPaper(trafo->Apply(VhWhiteColor(type)));
    for (int32_t i = 0; i < trafo->GetSrcDim(); ++i)
        AddInk(trafo->Apply(Solid(type, i)));
}

void VhSimpleInkTrafo::BuildFromMeasurements(const VhMatrix& device, const VhMatrix& measured)
{
    Clear();
    const VhColorType type = device.GetType();
    // No distance limit applies: the nearest sample stands for the paper, and below for each
    // solid, however far off it lies.
    SetPaper(measured.GetColumn(VhFindNearestColumn(device, VhWhiteColor(type))));
    for (int32_t i = 0; i < device.GetRows(); ++i)
        AddInk(measured.GetColumn(VhFindNearestColumn(device, Solid(type, i))));
}

VhVector VhSimpleInkTrafo::Apply(const VhVector& in)
{
    const bool rgbInput = in.GetType() == VhColorTypeRGB;
    const int32_t rows = m_Inks.GetRows();
    // Surplus input channels, or inks without an input channel, take no part.
    const int32_t inks = std::min(in.GetSize(), m_Inks.GetCols());
    // RGB 51 and an ink value of 80 both give the amount 0.8.
    const auto amount = [&](int32_t i)
    { return rgbInput ? 1.0 - in.GetValue(i) / 255.0 : in.GetValue(i) / 100.0; };
    VhVector out(rows, m_Inks.GetType());
    if (VhIsNormColorType(m_Inks.GetType()))
    {
        for (int32_t s = 0; s < rows; ++s)
        {
            const double w = s < m_Paper.GetSize() ? m_Paper.GetValue(s) : 0.0;
            // A paper at full tone has nothing left to cover: the row stays at 1.
            if (w >= 1.0)
            {
                out[s] = 1.0;
                continue;
            }
            double light = 1.0 - w;
            for (int32_t i = 0; i < inks; ++i)
                light *= 1.0 - amount(i) * m_Inks(s, i) / (1.0 - w);
            out[s] = 1.0 - std::clamp(light, 0.0, 1.0);
        }
        VhVector device;
        return VhNormToColor(device, out, VhDeviceColorType(rows));
    }
    for (int32_t s = 0; s < rows; ++s)
    {
        // Values are light in this branch, so a row the paper lacks counts as full white.
        const double w = s < m_Paper.GetSize() ? m_Paper.GetValue(s) : 1.0;
        // Paper 0.8 and a solid of 0.4 at amount 0.5 give 0.8 * (1 - 0.5 * 0.5) = 0.6, halfway
        // between the two; a second such ink brings it to 0.45.
        double light = w;
        for (int32_t i = 0; i < inks; ++i)
            light *= 1.0 - amount(i) * (1.0 - m_Inks(s, i) / w);
        out[s] = 255.0 * std::clamp(light, 0.0, 1.0);
    }
    return out;
}
