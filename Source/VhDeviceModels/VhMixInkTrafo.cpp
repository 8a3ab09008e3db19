/*
 * Predicts the colour of inks printed over each other, starting from the paper and adding one ink
 * at a time. For each ink LayInk gets the colour of its tone on bare paper from InkColorAtTone,
 * then lets OverprintLayer combine that with what is already printed. MixAdditive is a separate
 * route that sums weighted solids without the paper. EstimateOpacity solves the overprint formula
 * backwards for the opacity of an ink. The paper, the ink records and the surface reflection are
 * shared by these steps.
 */
#include "VhMixInkTrafo.h"

#include "VhColorTools.h"
#include "VhColorTrafo.h"
#include "VhError.h"
#include "VhString.h"

#include <cmath>

namespace
{
constexpr int32_t SpectrumSamples = 36;
// Amounts at or below this share of an ink are not printed.
constexpr double SkippedAmount = 0.001;
// Above this opacity an ink hides its background completely.
constexpr double OpaqueOpacity = 0.99;

// Spectra are used only when both colours have one, since a spectrum reduces to XYZ but XYZ does
// not determine a spectrum. Both domains are linear in light, which the sums and products below
// depend on.
VhColorType WorkingDomain(const VhVector& a, const VhVector& b)
{
    return VhIsSpectralColorType(a.GetType()) && VhIsSpectralColorType(b.GetType())
               ? VhColorTypeRefl
               : VhColorTypeXYZ;
}

VhVector InDomain(VhColorType domain, const VhVector& color)
{
    VhVector out;
    VhConvertColor(out, domain, color);
    return out;
}

void CheckSameSize(const VhVector& a, const VhVector& b)
{
    if (a.GetSize() != b.GetSize())
        VH_THROW_MSG(
            VhDimMismatch,
            VhString::Format("ink colours of %d and %d values", a.GetSize(), b.GetSize()).CStr());
}

// Element by element; a zero divisor leaves the dividend's element, so a paper without light
// in one band cannot fail the mix.
double Quotient(double dividend, double divisor)
{
    return divisor == 0.0 ? dividend : dividend / divisor;
}

// Three colour values as one point of the tone model's space: start + t (end - start).
VhVector Interpolated(const VhVector& start, const VhVector& end, double t)
{
    // Copying start also gives the result its colour type, which later conversions read. t is not
    // clamped, so values outside 0 to 1 extrapolate.
    VhVector out(start);
    for (int32_t i = 0; i < out.GetSize(); ++i)
        out.GetValueRef(i) = start.GetValue(i) + t * (end.GetValue(i) - start.GetValue(i));
    return out;
}

VhVector SquareRoots(const VhVector& v)
{
    VhVector out(v);
    for (int32_t i = 0; i < out.GetSize(); ++i)
        out.GetValueRef(i) = std::sqrt(std::max(v.GetValue(i), 0.0));
    return out;
}
} // namespace

// A new model prints on an ideal white, reflecting 1.0 in each of the samples, until another paper
// is set.
VhMixInkTrafo::VhMixInkTrafo() : m_Paper(SpectrumSamples, VhColorTypeRefl)
{
    m_Paper.Fill(1.0);
}

int32_t VhMixInkTrafo::GetSrcDim() const
{
    return m_Inks.GetCount();
}

VhColorType VhMixInkTrafo::GetSrcType() const
{
    return VhDeviceColorType(m_Inks.GetCount());
}

VhVector VhMixInkTrafo::Apply(const VhVector& in)
{
    VhVector out;
    return Mix(out, in);
}

void VhMixInkTrafo::SetSurfaceReflection(double k)
{
    m_SurfaceReflection = k;
}

VhMixInk VhMixInkTrafo::GetInk(int32_t index) const
{
    CheckInk(index);
    return m_Inks.GetAt(index);
}

void VhMixInkTrafo::CheckInk(int32_t index) const
{
    if (index < 0 || index >= m_Inks.GetCount())
        VH_THROW_MSG(VhIndexError,
                     VhString::Format("ink %d of %d", index, m_Inks.GetCount()).CStr());
}

void VhMixInkTrafo::CopyInk(int32_t index, VhMixInkTrafo* source, int32_t sourceIndex)
{
    if (!source) return;
    if (index < 0 || index >= GetSrcDim())
        VH_THROW_MSG(VhArgErr,
                     VhString::Format("ink %d of a model with %d inks", index, GetSrcDim()).CStr());
    // Reading the record out before writing allows source to be this model. A bad sourceIndex is
    // refused by GetInk.
    const VhMixInk ink = source->GetInk(sourceIndex);
    m_Inks[index] = ink;
}

VhVector& VhMixInkTrafo::MixAdditive(VhVector& out, const VhVector& amounts)
{
    VhVector a;
    VhColorToNorm(a, amounts);
    VhVector sum;
    for (int32_t i = 0; i < a.GetSize(); ++i)
    {
        CheckInk(i);
        const VhVector& solid = m_Inks.PeekAt(i).solid;
        // The type of the amounts takes part in the choice, so amounts that are not spectral give
        // an XYZ sum even for spectral solids. Amounts 0.5 and 0.25 of solids with Y 40 and 20 add
        // up to 20 + 5 = 25.
        const VhColorType domain = WorkingDomain(amounts, solid);
        VhVector term = InDomain(domain, solid);
        term.Scale(a.GetValue(i));
        if (i == 0)
            sum = term;
        else
            AddColors(sum, VhVector(sum), term);
    }
    out = sum;
    return out;
}

void VhMixInkTrafo::LayInk(VhVector& result, VhColorType& current, const VhVector& amounts,
                           int32_t ink)
{
    if (ink < 0 || ink >= amounts.GetSize())
        VH_THROW_MSG(VhIndexError,
                     VhString::Format("ink %d of %d amounts", ink, amounts.GetSize()).CStr());
    CheckInk(ink);
    const VhMixInk record = m_Inks.GetAt(ink);
    // A spectral running colour takes on the type of the ink's solid, and this happens before the
    // amount is tested, so an ink that is not printed can still change the type. Once current is
    // no longer spectral it stays as it is.
    if (VhIsSpectralColorType(current))
    {
        current = record.solid.GetType();
        result = InDomain(current, result);
    }
    const double amount = amounts.GetValue(ink);
    if (amount <= SkippedAmount) return;
    VhVector layer;
    InkColorAtTone(layer, ink, amount);
    // Mode 1 replaces everything below with the layer. Otherwise the opacity shrinks with the
    // amount: 0.8 at half tone hides like 0.4.
    if (record.mixMode == 1)
        result = layer;
    else
        OverprintLayer(result, VhVector(result), layer, m_Paper, record.opacity * amount, record);
}

VhVector& VhMixInkTrafo::MixInOrder(VhVector& out, const VhVector& amounts,
                                    const VhRefArray<int32_t>& order)
{
    VhVector a;
    VhColorToNorm(a, amounts);
    VhVector result(m_Paper);
    VhColorType current = m_Paper.GetType();
    // Places beyond the end of order use their own index: order 1, 0 with four amounts lays 1, 0,
    // 2, 3. A short order must therefore permute the leading inks among themselves, or an ink is
    // laid twice.
    for (int32_t place = 0; place < a.GetSize(); ++place)
        LayInk(result, current, a, place < order.GetCount() ? order.GetAt(place) : place);
    // Needed even when current has not changed, because OverprintLayer leaves its result in the
    // working domain and not in current.
    VhConvertColor(out, current, result);
    return out;
}

VhVector& VhMixInkTrafo::Mix(VhVector& out, const VhVector& amounts)
{
    return MixInOrder(out, amounts, VhRefArray<int32_t>());
}

VhVector& VhMixInkTrafo::InkColorAtTone(VhVector& out, int32_t ink, double tone)
{
    CheckInk(ink);
    const VhMixInk record = m_Inks.GetAt(ink);
    const VhVector& solid = record.solid;
    int32_t curve = record.curveType;
    if (curve == VhInkCurveAuto)
        curve = solid.GetType() == VhColorTypeRefl ? VhInkCurveYuleNielsen : VhInkCurveLcs;
    // The correction adds a parabola that vanishes at 0 and 1 and is largest at half tone, so
    // paper and solid stay fixed. Tone 0.5 with correction 0.2 gives 0.5 + 0.25 * 0.2 = 0.55.
    const double t = tone + (tone - tone * tone) * record.toneCorrection;
    VhVector color;
    switch (curve)
    {
    case VhInkCurveLab:
        color = Interpolated(InDomain(VhColorTypeLab, m_Paper), InDomain(VhColorTypeLab, solid), t);
        break;
    case VhInkCurveSqrtXYZ:
    {
        // Interpolates the roots and squares the result afterwards. Between 81 and 9 at t = 0.5
        // the roots 9 and 3 give 6, hence 36, darker than the linear mean of 45.
        color = Interpolated(SquareRoots(InDomain(VhColorTypeXYZ, m_Paper)),
                             SquareRoots(InDomain(VhColorTypeXYZ, solid)), t);
        for (int32_t i = 0; i < color.GetSize(); ++i)
            color.GetValueRef(i) *= color.GetValue(i);
        break;
    }
    case VhInkCurveYuleNielsen:
        VhMixSpectra(color, solid, m_Paper, t, record.ynFactor);
        break;
    case VhInkCurveLcs:
        color = Interpolated(InDomain(VhColorTypeLcs, m_Paper), InDomain(VhColorTypeLcs, solid), t);
        break;
    default:
        VH_THROW_MSG(VhArgErr, VhString::Format("ink curve type %d", record.curveType).CStr());
    }
    if (color.GetSize() != solid.GetSize())
    {
        // A tristimulus tone of a spectral ink keeps the spectral model's shape.
        VhVector spectral;
        VhMixSpectra(spectral, solid, m_Paper, t, record.ynFactor);
        VhColorToSpectrum(color, spectral, color);
    }
    VhConvertColor(out, solid.GetType(), color);
    return out;
}

VhVector& VhMixInkTrafo::AddColors(VhVector& out, const VhVector& a, const VhVector& b)
{
    const VhColorType domain = WorkingDomain(a, b);
    // Working on local copies lets out be the same object as a or b. The sum is left in the
    // working domain, not in the type of a.
    VhVector sum = InDomain(domain, a);
    const VhVector other = InDomain(domain, b);
    CheckSameSize(sum, other);
    sum.Add(other);
    out = sum;
    return out;
}

VhVector& VhMixInkTrafo::OverprintLayer(VhVector& out, const VhVector& background,
                                        const VhVector& layer, const VhVector& paper,
                                        double opacity, const VhMixInk& ink)
{
    const VhColorType domain = WorkingDomain(background, layer);
    const VhVector b = InDomain(domain, background);
    const VhVector l = InDomain(domain, layer);
    // An opaque layer is returned as it is, without the surface term or any use of the paper.
    if (opacity > OpaqueOpacity)
    {
        out = l;
        return out;
    }
    const VhVector p = InDomain(domain, paper);
    CheckSameSize(b, l);
    CheckSameSize(b, p);
    // The opaque share m S reflects by itself; the rest of the layer filters the background.
    VhVector hiding(b.GetSize(), domain);
    hiding.Fill(0.0);
    if (opacity > 0.0)
    {
        // An ink record without a solid falls back on the layer's own colour.
        const VhVector s = ink.solid.GetSize() > 0 ? InDomain(domain, ink.solid) : l;
        CheckSameSize(b, s);
        for (int32_t i = 0; i < hiding.GetSize(); ++i)
            hiding.GetValueRef(i) = opacity * s.GetValue(i);
    }
    const double k = m_SurfaceReflection;
    VhVector result(b.GetSize(), domain);
    // On bare paper b equals p and the formula gives back the layer itself. With b 0.5, p 1, l
    // 0.4, hiding 0.05 and k 0.02 it gives 0.5 * 0.35 + 0.05 + 0.02 * 0.5 = 0.235.
    for (int32_t i = 0; i < result.GetSize(); ++i)
        result.GetValueRef(i) =
            b.GetValue(i) * Quotient(l.GetValue(i) - hiding.GetValue(i), p.GetValue(i)) +
            hiding.GetValue(i) + k * (p.GetValue(i) - b.GetValue(i));
    out = result;
    return out;
}

double VhMixInkTrafo::EstimateOpacity(const VhVector& solid, const VhVector& paper,
                                      const VhVector& background, const VhVector& overprint)
{
    const double a = InDomain(VhColorTypeXYZ, solid).GetValue(1);
    const double p = InDomain(VhColorTypeXYZ, paper).GetValue(1);
    const double g = InDomain(VhColorTypeXYZ, background).GetValue(1);
    const double d = InDomain(VhColorTypeXYZ, overprint).GetValue(1);
    // OverprintLayer's formula for a full tone, solved for the opacity on Y alone. With a 40, p
    // 80, g 20, d 25 and no surface reflection this is 80 * 25 - 20 * 40 = 1200 over 40 * 60 =
    // 2400, an opacity of 0.5.
    const double numerator = p * (d - m_SurfaceReflection * (p - g)) - g * a;
    const double denominator = a * (p - g);
    if (numerator <= 0.0) return 0.0;
    // Coming after the test for a positive numerator, this also catches a zero or negative
    // denominator, as with a background as light as the paper, so the division below has a
    // positive divisor.
    if (numerator >= denominator) return 1.0;
    return numerator / denominator;
}
