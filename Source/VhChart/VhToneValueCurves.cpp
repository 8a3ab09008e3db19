/*
 * Finds the single-channel ramps of a chart and fits, for each, a curve of the printed tone value
 * and one of the density over the nominal value. Build replaces the whole record, while SetChannel
 * writes the tone values of one channel. The getters read what these two left and throw for a
 * channel outside the record. Tone values go in and out in percent; the curves themselves work on
 * 0..1.
 */
#include "VhToneValueCurves.h"

#include "VhColorSeparation.h"
#include "VhColorSetAnalysis.h"
#include "VhColorTools.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhError.h"

#include <algorithm>

namespace
{
// The fit of the printed-value curve, as the chart evaluation makes it.
constexpr int32_t kFitMethod = 0;
constexpr int32_t kFitSamples = 101;

// Both axes are scaled by 0.01, densities included, so whoever evaluates the curve has to multiply
// the result by 100.
VhCurveLinearization FitToneValueCurve(const VhVector& nominal, const VhVector& values)
{
    const int32_t n = nominal.GetSize();
    VhVector x(n), y(n);
    for (int32_t j = 0; j < n; ++j)
    {
        x[j] = nominal[j] * 0.01;
        y[j] = values[j] * 0.01;
    }
    VhCurveLinearization curve;
    curve.Fit(x, y, kFitMethod, kFitSamples);
    return curve;
}

// RGB and CMY charts are read as the CMYK of full under-colour removal, so a gray is a black step.
VhMatrix ToneValueDeviceValues(const VhMatrix& device)
{
    if (device.GetType() != VhColorTypeRGB && device.GetType() != VhColorTypeCMY) return device;
    VhFullUCRSeparation separation(0, VhColorTypeCMYK);
    VhMatrix cmyk(4, device.GetCols(), VhColorTypeCMYK);
    VhVector out;
    for (int32_t i = 0; i < device.GetCols(); ++i)
    {
        separation.ConvertColor(out, VhColorTypeCMYK, device.GetColumn(i));
        cmyk.SetColumn(i, out);
    }
    return cmyk;
}
} // namespace

void VhToneValueCurves::Build(const VhMatrix& device, const VhMatrix& measured)
{
    const VhMatrix dev = ToneValueDeviceValues(device);
    // Checked before Clear, so a mismatch leaves the earlier record in place. Surplus measurements
    // are allowed and ignored, since ramps are sought in the device values only.
    if (measured.GetCols() < dev.GetCols())
        VH_THROW_MSG(VhDimMismatch, VhString::Format("%d device patches with %d measurements",
                                                     dev.GetCols(), measured.GetCols())
                                        .CStr());
    const size_t channels = static_cast<size_t>(dev.GetRows());
    Clear();
    // Every channel gets a slot; one without a usable ramp keeps empty vectors.
    m_Nominal.resize(channels);
    m_Increase.resize(channels);
    m_Density.resize(channels);
    m_IncreaseCurves.resize(channels);
    m_DensityCurves.resize(channels);
    const VhVector paperColor = VhWhiteColor(dev.GetType());
    const double full = VhColorTypeScale(dev.GetType());
    const bool inks = dev.GetType() == VhColorTypeCMY || dev.GetType() == VhColorTypeCMYK;
    bool anyRamp = false;
    for (int32_t c = 0; c < dev.GetRows(); ++c)
    {
        VhRefArray<int32_t> ramp;
        VhFindChannelRamp(ramp, dev, c, true);
        const int32_t n = ramp.GetCount();
        // Taking the smaller and the larger of paper and its opposite makes the test below the
        // same whether paper is 0 or the full value.
        const double low = std::min(paperColor[c], full - paperColor[c]);
        const double high = std::max(paperColor[c], full - paperColor[c]);
        // A ramp counts only with both ends present: on a scale of 100 it has to start below 0.01
        // and end above 99.99, as its first and last patches serve as paper and solid.
        if (n < 2 || dev(c, ramp.GetAt(0)) >= low + 0.01 || dev(c, ramp.GetAt(n - 1)) <= high - 0.01)
            continue;
        anyRamp = true;
        const VhVector paper = measured.GetColumn(ramp.GetAt(0));
        const VhVector solid = measured.GetColumn(ramp.GetAt(n - 1));
        VhVector nominal(n), increase(n), density(n);
        for (int32_t j = 0; j < n; ++j)
        {
            const VhVector sample = measured.GetColumn(ramp.GetAt(j));
            nominal[j] = dev(c, ramp.GetAt(j));
            // The channel number is passed only for CMY and CMYK; other types pass -1.
            increase[j] =
                VhToneValueIncrease(paper, solid, sample, nominal[j] * 0.01, inks ? c : -1) * 100.0;
            // The index stops at 3, so channels after the fourth read the fourth density.
            density[j] = VhConvertColor(VhColorTypeDENS, sample)[std::min(c, 3)];
        }
        VhVector printed(n);
        // The curve holds nominal plus increase: a 50 % step with an increase of 14 is fitted as
        // 0.5 to 0.64.
        for (int32_t j = 0; j < n; ++j)
            printed[j] = nominal[j] + increase[j];
        const size_t i = static_cast<size_t>(c);
        m_IncreaseCurves[i] = FitToneValueCurve(nominal, printed);
        m_DensityCurves[i] = FitToneValueCurve(nominal, density);
        m_Nominal[i] = nominal;
        m_Increase[i] = increase;
        m_Density[i] = density;
    }
    // Without a single ramp the record is emptied, so that CheckChannel refuses each channel.
    if (!anyRamp) Clear();
}

void VhToneValueCurves::Clear()
{
    m_Nominal.clear();
    m_Increase.clear();
    m_Density.clear();
    m_IncreaseCurves.clear();
    m_DensityCurves.clear();
}

// The nominal values give the valid range, since Build and SetChannel both size them.
void VhToneValueCurves::CheckChannel(int32_t channel) const
{
    if (channel < 0 || channel >= static_cast<int32_t>(m_Nominal.size()))
        VH_THROW_MSG(VhIndexError, VhString::Format("tone-value channel %d of %d", channel,
                                                    static_cast<int32_t>(m_Nominal.size()))
                                       .CStr());
}

void VhToneValueCurves::SetChannel(int32_t channel, const VhVector& nominal,
                                   const VhVector& increase)
{
    if (channel < 0 || channel >= VhMaxColorChannels)
        VH_THROW_MSG(VhIndexError, VhString::Format("tone-value channel %d (0..%d)", channel,
                                                    VhMaxColorChannels - 1)
                                       .CStr());
    const int32_t n = nominal.GetSize();
    if (increase.GetSize() != n)
        VH_THROW_MSG(
            VhDimMismatch,
            VhString::Format("%d tone values with %d increases", n, increase.GetSize()).CStr());
    // Fitted first, so that a failing fit leaves the record as it was.
    VhVector printed(n);
    for (int32_t j = 0; j < n; ++j)
        printed[j] = nominal[j] + increase[j];
    const VhCurveLinearization curve = FitToneValueCurve(nominal, printed);
    const size_t size = static_cast<size_t>(channel) + 1;
    // Setting channel 2 in an empty record makes three slots, of which 0 and 1 stay empty. The
    // density vectors are not touched.
    if (m_Nominal.size() < size)
    {
        m_Nominal.resize(size);
        m_Increase.resize(size);
        m_IncreaseCurves.resize(size);
    }
    m_Nominal[size - 1] = nominal;
    m_Increase[size - 1] = increase;
    m_IncreaseCurves[size - 1] = curve;
}

VhVector VhToneValueCurves::GetVector(int32_t channel) const
{
    CheckChannel(channel);
    return m_Nominal[static_cast<size_t>(channel)];
}

double VhToneValueCurves::GetTVI(int32_t channel, double nominal) const
{
    CheckChannel(channel);
    const double x = nominal * 0.01;
    // For nominal 50 and a curve value of 0.64 this gives (0.64 - 0.5) * 100 = 14.
    return (m_IncreaseCurves[static_cast<size_t>(channel)].Evaluate(x) - x) * 100.0;
}

double VhToneValueCurves::GetDensity(int32_t channel, double nominal) const
{
    CheckChannel(channel);
    // Density curves come from Build alone and can be fewer than the channels once SetChannel has
    // extended the record, so CheckChannel is not enough here.
    if (static_cast<size_t>(channel) >= m_DensityCurves.size())
        VH_THROW_MSG(VhIndexError,
                     VhString::Format("no densities for tone-value channel %d", channel).CStr());
    // The factor 100 undoes the scaling made for the fit, so the result is a plain density, not a
    // percentage.
    return m_DensityCurves[static_cast<size_t>(channel)].Evaluate(nominal * 0.01) * 100.0;
}

// Gives the increases at the recorded steps, not values read off the fitted curve.
VhVector VhToneValueCurves::GetTVIVector(int32_t channel) const
{
    CheckChannel(channel);
    return m_Increase[static_cast<size_t>(channel)];
}
