/*
 * Computes device ink amounts for a colour from a small set of samples of the device model: its
 * solid inks and, for one method, overprints. SetDeviceTrafo runs the model on these and keeps ink
 * and Lab values as paired columns, next to white, the darkest overprint, the black channel and
 * linearization curves. Apply works from that stored state without calling the model again, so
 * SetDeviceTrafo has to come first. Of the three methods, the first interpolates between the
 * samples, the second rates lightness, hue and chroma against the solids, and the third solves for
 * a mix of colour vectors. The class at the end picks one and forwards to it.
 */
#include "VhCIESeparation.h"

#include "VhCalcColorLinearization.h"
#include "VhChannelAnalysis.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhGamut.h"
#include "VhLinearizationCurveTools.h"
#include "VhRampSamples.h"
#include "VhTrafoList.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <vector>

namespace
{
constexpr int32_t MetricLcsh = 19;
constexpr int32_t MetricDeltaE76 = 2;
constexpr double LinearizationSmoothing = 0.5;
constexpr int32_t HullResolution = 11;
// Overprints that lie farther outside the gamut than this widen it.
constexpr double OverprintMargin = 10.0;
constexpr double InterpolationWidth = 20.0;

// Distance around the hue circle in degrees, 0 to 180: hues 350 and 10 differ by 340 directly,
// which becomes 20.
double HueDistance(double a, double b)
{
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

// The channel a single-ink or overprint device sample stands for: its largest value.
int32_t ChannelOf(const VhVector& device)
{
    // The strict comparison leaves a tie with the lowest channel.
    int32_t best = 0;
    for (int32_t i = 1; i < device.GetSize(); ++i)
        if (device.GetValue(i) > device.GetValue(best)) best = i;
    return best;
}

// The listed channels at their solid value, the rest as in the device white.
VhVector FullChannels(VhColorType type, std::initializer_list<int32_t> channels)
{
    VhVector device = VhWhiteColor(type);
    for (const int32_t c : channels)
        device.GetValueRef(c) = VhChannelColor(type, c).GetValue(c);
    return device;
}
} // namespace

VhColorType VhCIESeparationBase::GetSrcType() const
{
    return 0;
}

// Taken from the samples, so it is settled only once a device trafo has been set.
VhColorType VhCIESeparationBase::GetDstType(VhColorType) const
{
    return m_DeviceSamples.GetType();
}

VhVector VhCIESeparationBase::Apply(const VhVector& in)
{
    VhVector out = in;
    out.Unshare();
    return out;
}

// Overrides call this first: it drops the old samples, and anything added before it would be lost.
// A null trafo stops after the clearing.
void VhCIESeparationBase::SetDeviceTrafo(VhTrafo* trafo)
{
    ClearSamples();
    if (!trafo) return;
    const VhColorType type = trafo->GetSrcType();
    int32_t black = -1;
    VhFindCMYKChannels(trafo, nullptr, nullptr, nullptr, &black);
    // Black counts only when it is channel 3. Otherwise -1 matches no channel, and the methods
    // treat channel 3 like any further ink.
    m_BlackChannel = black == 3 ? 3 : -1;
    m_White = trafo->Apply(VhWhiteColor(type));
    m_Darkest = trafo->Apply(FullChannels(type, {0, 1, 2, 3}));
    m_Linearization = VhColorLinearization(type);
}

void VhCIESeparationBase::ClearSamples()
{
    m_ColorSamples = VhMatrix();
    m_DeviceSamples = VhMatrix();
    m_BlackChannel = 3;
}

// Runs the ramps through the device model and derives the curves from the resulting colours;
// without a trafo the curves are reset for the same colour type.
void VhCIESeparationBase::BuildLinearization(VhTrafo* trafo, int32_t metric)
{
    if (!trafo)
    {
        m_Linearization = VhColorLinearization(m_Linearization.GetSrcType());
        return;
    }
    VhMatrix ramps;
    VhMakeRampSamples(ramps, trafo->GetSrcType(), 0);
    const VhMatrix colors = trafo->ApplyMatrix(ramps);
    VhCalcColorLinearization calculator(ramps, colors);
    calculator.SetMetric(metric);
    calculator.Compute(m_Linearization);
    VhSmoothLinearizationCurves(m_Linearization, LinearizationSmoothing);
}

// Column k of one matrix always belongs to column k of the other. Columns keep the order of the
// calls, which the first and third methods rely on to find a channel's solid by its number.
void VhCIESeparationBase::AddSample(const VhVector& device, const VhVector& color)
{
    const VhVector lab = VhConvertColor(VhColorTypeLab, color);
    const int32_t col = m_DeviceSamples.GetCols();
    // The first sample fixes the number of rows and the colour types; later ones only add a
    // column.
    if (col == 0)
    {
        m_DeviceSamples = VhMatrix(device.GetSize(), 1, device.GetType());
        m_ColorSamples = VhMatrix(lab.GetSize(), 1, VhColorTypeLab);
    }
    else
    {
        m_DeviceSamples.Resize(m_DeviceSamples.GetRows(), col + 1);
        m_ColorSamples.Resize(m_ColorSamples.GetRows(), col + 1);
    }
    m_DeviceSamples.SetColumn(col, device);
    m_ColorSamples.SetColumn(col, lab);
}

// Last step of the three methods; curves built for another colour type are passed over.
VhVector VhCIESeparationBase::Linearize(const VhVector& out)
{
    if (m_Linearization.GetSrcType() == out.GetType()) return m_Linearization.Apply(out);
    return out;
}

// Black rises linearly from 0 at the white's lightness to 100 at the darkest overprint's and
// shrinks with the squared chroma. With white at 95 and darkest at 15, lightness 55 gives 50, and
// a squared chroma of 2000 halves that to 25. The two tests also keep the divisor from being zero.
double VhCIESeparationBase::BlackOf(double lightness, double chroma2) const
{
    const VhVector w = VhConvertColor(VhColorTypeLcsh, m_White);
    const VhVector d = VhConvertColor(VhColorTypeLcsh, m_Darkest);
    double black = 0.0;
    if (d.GetValue(0) > lightness)
        black = 100.0;
    else if (w.GetValue(0) > lightness)
        black = 100.0 * (lightness - w.GetValue(0)) / (d.GetValue(0) - w.GetValue(0));
    return black * 2000.0 / (chroma2 + 2000.0);
}

VhCIESeparation1::VhCIESeparation1() : m_Interpolation(InterpolationWidth) {}

void VhCIESeparation1::SetDeviceTrafo(VhTrafo* trafo)
{
    // Checked before the base class clears anything, so a refused trafo leaves the previous state
    // intact.
    if (trafo && trafo->GetSrcDim() < 4)
        VH_THROW_MSG(VhArgErr, "the separation by overprints needs a device of four or more inks");
    VhCIESeparationBase::SetDeviceTrafo(trafo);
    if (!trafo) return;
    const VhColorType type = trafo->GetSrcType();
    const int32_t n = trafo->GetSrcDim();
    const auto sample = [&](const VhVector& device) { AddSample(device, trafo->Apply(device)); };
    // The solids must come first and in channel order: Apply reads column i as the solid of
    // channel i.
    for (int32_t i = 0; i < n; ++i)
        sample(VhChannelColor(type, i));
    sample(VhWhiteColor(type));
    sample(FullChannels(type, {1, 2}));
    sample(FullChannels(type, {2, 0}));
    sample(FullChannels(type, {0, 1}));
    VhVector all = VhWhiteColor(type);
    for (int32_t i = 0; i < n; ++i)
        all.GetValueRef(i) = VhChannelColor(type, i).GetValue(i);
    sample(all);

    // The hull of the samples so far decides which overprints of the further inks are worth
    // adding.
    VhGamut hull;
    hull.SetSamples(m_ColorSamples, VhVector(), VhVector());
    for (int32_t i = 3; i < n; ++i)
    {
        if (i == m_BlackChannel) continue;
        const int32_t sector = VhFindHueSector(trafo, trafo->Apply(VhChannelColor(type, i)));
        // The two of the first three channels other than the sector's own: sector 1 gives 2 and 0.
        const int32_t a = (sector + 1) % 3;
        const int32_t b = (sector + 2) % 3;
        for (const VhVector& device :
             {FullChannels(type, {i, a}), FullChannels(type, {i, b}), FullChannels(type, {i, a, b})})
        {
            const VhVector lab = VhConvertColor(VhColorTypeLab, trafo->Apply(device));
            if (hull.GetSignedDistance(lab, VhVector()) <= OverprintMargin) continue;
            AddSample(device, lab);
            // Rebuilt after each addition, so the next overprint is measured against the widened
            // gamut and the order of candidates matters.
            hull.SetSamples(m_ColorSamples, VhVector(), VhVector());
        }
    }
    // The points run from Lab to device values, the reverse of the device model, and are set once
    // the sample list is complete.
    m_Interpolation.SetPoints(m_ColorSamples, m_DeviceSamples);
    BuildLinearization(trafo, MetricDeltaE76);
}

VhVector VhCIESeparation1::Apply(const VhVector& in)
{
    VhVector out = m_Interpolation.Apply(VhConvertColor(m_ColorSamples.GetType(), in));
    out.SetType(m_DeviceSamples.GetType());
    const int32_t n = out.GetSize();
    const double chroma = VhConvertColor(VhColorTypeLCh, in).GetValue(1);
    std::vector<double> extras;
    for (int32_t i = 3; i < n; ++i)
    {
        if (i == m_BlackChannel) continue;
        const double solid =
            VhConvertColor(VhColorTypeLCh, m_ColorSamples.GetColumn(i)).GetValue(1);
        // Limits a further ink by the colour's chroma relative to its solid: nothing up to 1/11 of
        // it, all from the full chroma on. Chroma 30 against 60 gives 1.1 * 0.5 - 0.1, a limit of
        // 45.
        const double ratio = solid > 0.0 ? chroma / solid : 0.0;
        out.GetValueRef(i) =
            std::min(out.GetValue(i), 100.0 * std::clamp(1.1 * ratio - 0.1, 0.0, 1.0));
        extras.push_back(out.GetValue(i));
    }
    std::sort(extras.begin(), extras.end(), std::greater<>());
    // The share to take off the further inks: the smallest of the first three channels or the
    // second largest further ink, whichever is more. At most one further ink therefore stays above
    // zero.
    double p = std::min({out.GetValue(0), out.GetValue(1), out.GetValue(2)});
    if (extras.size() > 1) p = std::max(p, extras[1]);
    double top = out.GetValue(0);
    for (int32_t i = 1; i < n; ++i)
        top = std::max(top, out.GetValue(i));
    for (int32_t i = 3; i < n; ++i)
    {
        if (i == m_BlackChannel) continue;
        double v = std::max(0.0, out.GetValue(i) - p);
        // Stretches what is left so that an ink at the top value keeps it. With 60, 20, 10 and
        // further inks 50 and 30, p is 30 and top 60: 50 becomes 20 * 60 / 30 = 40, and 30 becomes
        // 0. If p equals top, v is already 0 and the division is skipped.
        if (p < top) v *= top / (top - p);
        out.GetValueRef(i) = v;
    }
    return Linearize(out);
}

void VhCIESeparation2::SetDeviceTrafo(VhTrafo* trafo)
{
    VhCIESeparationBase::SetDeviceTrafo(trafo);
    if (!trafo) return;
    const VhColorType type = trafo->GetSrcType();
    const int32_t n = trafo->GetSrcDim();
    // The gamut reached with CMY input alone, against which the solids are compared.
    VhObjectPtr<VhTrafoList> cmyDevice(new VhTrafoList, true);
    cmyDevice->Append(new VhDefaultColorTrafo(VhColorTypeCMY, type), true);
    cmyDevice->Append(trafo, false);
    VhGamut hull;
    hull.Calculate(cmyDevice.Get(), HullResolution);

    m_SolidChromas = VhVector(n);
    for (int32_t i = 0; i < n; ++i)
    {
        const VhVector device = VhChannelColor(type, i);
        const VhVector color = trafo->Apply(device);
        const VhVector lab = VhConvertColor(VhColorTypeLab, color);
        VhVector boundary;
        const double distance = hull.GetSignedDistance(lab, VhVector(), &boundary);
        // A solid outside the hull is represented by its boundary point, so the stored chroma is
        // what CMY reaches there.
        const VhVector onHull = distance > 0.0 ? boundary : lab;
        m_SolidChromas.GetValueRef(i) = VhConvertColor(VhColorTypeLcsh, onHull).GetValue(1);
        // A further ink inside the CMY gamut gets no sample, so Apply never uses it. Columns may
        // thus skip channels, and Apply has to recover the channel with ChannelOf.
        if (i < 4 || i == m_BlackChannel || distance > 0.0) AddSample(device, color);
    }
    BuildLinearization(trafo, MetricLcsh);
}

// Sets black and the further inks only; the first three channels stay at their white value, though
// their samples still serve as hue neighbours.
VhVector VhCIESeparation2::Apply(const VhVector& in)
{
    const VhVector c = VhConvertColor(VhColorTypeLcsh, in);
    const VhVector w = VhConvertColor(VhColorTypeLcsh, m_White);
    const VhVector d = VhConvertColor(VhColorTypeLcsh, m_Darkest);
    const double lightness = c.GetValue(0);
    const double chroma = c.GetValue(1);
    VhVector out = VhWhiteColor(m_DeviceSamples.GetType());
    if (m_BlackChannel >= 0)
        out.GetValueRef(m_BlackChannel) = BlackOf(lightness, chroma * chroma);

    const int32_t count = m_ColorSamples.GetCols();
    std::vector<VhVector> samples;
    std::vector<int32_t> channels;
    for (int32_t k = 0; k < count; ++k)
    {
        samples.push_back(VhConvertColor(VhColorTypeLcsh, m_ColorSamples.GetColumn(k)));
        channels.push_back(ChannelOf(m_DeviceSamples.GetColumn(k)));
    }
    for (int32_t s = 0; s < count; ++s)
    {
        const int32_t channel = channels[s];
        if (channel == m_BlackChannel || channel < 3) continue;
        const VhVector& S = samples[s];
        // Lightness factor: 1 at the solid's lightness, falling to 0 at white and at the darkest
        // overprint. With 95, 55 and 15 for white, solid and darkest, both 75 and 35 give 0.5.
        double f;
        if (S.GetValue(0) <= lightness && lightness < w.GetValue(0))
            f = (w.GetValue(0) - lightness) / (w.GetValue(0) - S.GetValue(0));
        else if (S.GetValue(0) >= lightness && lightness > d.GetValue(0))
            f = (lightness - d.GetValue(0)) / (S.GetValue(0) - d.GetValue(0));
        else
            continue;
        if (f <= 0.0) continue;
        f = std::min(f, 1.0);
        if (chroma <= 0.0 || S.GetValue(1) <= 0.0) continue;
        double ratioI = chroma / S.GetValue(1);

        // Hue factor: 1 at the ink's own hue, falling to 0 at the neighbouring sample's. For ink
        // hue 50, neighbour 90 and colour 60 it is 30 / 40 = 0.75. A colour beyond that span and
        // nearer to another sample gets none of this ink.
        double j = 1.0;
        const double dcS = HueDistance(c.GetValue(2), S.GetValue(2));
        for (int32_t a = 0; a < count && j > 0.0; ++a)
        {
            if (a == s || channels[a] == m_BlackChannel) continue;
            const double dSA = HueDistance(S.GetValue(2), samples[a].GetValue(2));
            const double dcA = HueDistance(c.GetValue(2), samples[a].GetValue(2));
            if (dcS < dSA && dcA < dSA)
                j = std::min(j, dcA / dSA);
            else if (dcA < dcS)
                j = 0.0;
        }
        if (j <= 0.0) continue;
        j = std::min(j, 1.0);

        const double solid = m_SolidChromas.GetValue(channel);
        // Where the CMY boundary has more chroma than the ink, the ink is held back, and the
        // chroma ratio becomes that of the colour to the boundary, at most 1.
        if (solid > S.GetValue(1))
        {
            const double r = S.GetValue(1) / solid;
            f *= r;
            ratioI = std::min(1.0, r * ratioI);
        }
        // Bends the lightness ramp by how much chroma the ink gains per lightness lost: v = 1
        // leaves f as it is, v = 3 lifts 0.5 to 0.75.
        const double p = std::fabs(w.GetValue(0) - S.GetValue(0));
        const double v =
            p == 0.0 ? 3.0
                     : std::clamp(4.0 * std::fabs(w.GetValue(1) - S.GetValue(1)) / p - 1.0, 1.0, 3.0);
        // The chroma term exceeds 1 for colours stronger than the solid, hence the cap. With j =
        // 0.5, f = 0.5, v = 3 and ratio 1, z is 0.75 * 0.75 = 0.5625.
        double z = (2.0 * j - j * j) * v * f / (f * (v - 1.0) + 1.0) * 2.0 * ratioI / (ratioI + 1.0);
        z = std::min(z, 1.0);
        // Suppresses small amounts and hardly touches large ones: 0.2 becomes 0, 0.5 about 0.47,
        // and 1 stays 1.
        z = std::clamp(z - std::pow(1.0 - z, 5.0), 0.0, 1.0);
        out.GetValueRef(channel) = 100.0 * z;
    }
    return Linearize(out);
}

void VhCIESeparation3::SetDeviceTrafo(VhTrafo* trafo)
{
    VhCIESeparationBase::SetDeviceTrafo(trafo);
    if (!trafo) return;
    const VhColorType type = trafo->GetSrcType();
    // No channel is left out, so column numbers equal channel numbers and Apply can compare them
    // with the black channel.
    for (int32_t i = 0; i < trafo->GetSrcDim(); ++i)
    {
        const VhVector device = VhChannelColor(type, i);
        AddSample(device, trafo->Apply(device));
    }
    BuildLinearization(trafo, MetricLcsh);
}

VhVector VhCIESeparation3::Apply(const VhVector& in)
{
    const VhVector c = VhConvertColor(VhColorTypeLcs, in);
    const VhVector w = VhConvertColor(VhColorTypeLcs, m_White);
    const VhVector d = VhConvertColor(VhColorTypeLcs, m_Darkest);
    VhVector out = VhWhiteColor(m_DeviceSamples.GetType());
    if (m_BlackChannel >= 0)
        out.GetValueRef(m_BlackChannel) =
            BlackOf(c.GetValue(0), c.GetValue(1) * c.GetValue(1) + c.GetValue(2) * c.GetValue(2));

    const int32_t count = m_ColorSamples.GetCols();
    std::vector<VhVector> samples;
    for (int32_t k = 0; k < count; ++k)
        samples.push_back(VhConvertColor(VhColorTypeLcs, m_ColorSamples.GetColumn(k)));
    VhVector target(3);
    for (int32_t r = 0; r < 3; ++r)
        target.GetValueRef(r) = c.GetValue(r) - w.GetValue(r);
    // Writes the colour, seen from white, as a mix of ink i, a partner ink j and the darkest
    // overprint. The ink's amount is its smallest share over the partners whose own share is not
    // negative. The solid itself yields 1, white yields 0.
    for (int32_t i = 0; i < count; ++i)
    {
        if (i == m_BlackChannel) continue;
        double weight = 1.0;
        for (int32_t j = 0; j < count && weight > 0.0; ++j)
        {
            if (j == i || j == m_BlackChannel) continue;
            VhMatrix system(3, 3);
            for (int32_t r = 0; r < 3; ++r)
            {
                system.GetRef(r, 0) = samples[i].GetValue(r) - w.GetValue(r);
                system.GetRef(r, 1) = samples[j].GetValue(r) - w.GetValue(r);
                system.GetRef(r, 2) = d.GetValue(r) - w.GetValue(r);
            }
            const VhVector x = VhMultiplyMatrixVector(VhInvertMatrix(system), target);
            if (x.GetValue(1) >= 0.0) weight = std::min(weight, x.GetValue(0));
        }
        weight = std::clamp(weight, 0.0, 1.0);
        // Damps weak amounts of the further inks and joins the straight part at 0.5: 0.25 becomes
        // 0.125 and 0.1 becomes 0.
        if (i > 2 && weight < 0.5)
        {
            const double t = 2.0 * weight;
            weight = 0.5 * std::clamp(2.4 * t * t - 1.2 * t * t * t - 0.2, 0.0, 1.0);
        }
        out.GetValueRef(ChannelOf(m_DeviceSamples.GetColumn(i))) = 100.0 * weight;
    }
    out.Clip(0.0, 100.0);
    return Linearize(out);
}

// Any number other than 1 or 3 selects the second method.
VhCIESeparation::VhCIESeparation(int32_t method)
{
    VhCIESeparationBase* object;
    if (method == 1)
        object = new VhCIESeparation1;
    else if (method == 3)
        object = new VhCIESeparation3;
    else
        object = new VhCIESeparation2;
    m_Method = VhObjectPtr<VhCIESeparationBase>(object, true);
}

VhColorType VhCIESeparation::GetSrcType() const
{
    return 0;
}

VhColorType VhCIESeparation::GetDstType(VhColorType srcType) const
{
    return m_Method->GetDstType(srcType);
}

VhVector VhCIESeparation::Apply(const VhVector& in)
{
    return m_Method->Apply(in);
}

void VhCIESeparation::SetDeviceTrafo(VhTrafo* trafo)
{
    m_Method->SetDeviceTrafo(trafo);
}
