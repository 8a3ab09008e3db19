/*
 * Smooths the measurements of a set by a model over its device values and mixes the result with
 * the measured colours. Options or a message set the amount, the light protection and the smallest
 * patch count. Process averages repeats, smooths and mixes in Lab, lets ProtectLights bring back
 * measured colours near paper white, and restores spectra where the set had them. When the caller
 * passes a database, it also receives figures on how far the colours moved.
 */
#include "MeasCoTools.h"

#include "VhColorTools.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhCommMessage.h"
#include "VhError.h"
#include "VhProgress.h"
#include "VhSmoothing.h"
#include "VhStatistics.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kSmoothRepeatTolerance = 0.1;
constexpr int32_t kSmoothModelMethod = 3;
constexpr int32_t kSmoothEaseInOut = 1;
} // namespace

void MeasCoSmooth::SetOption(const VhString& name, const VhString& value)
{
    if (name == "SmoothAmount")
        m_Amount = value.ToDouble() * 0.01;
    else if (name == "SmoothProtectLights")
        m_ProtectLights = value.ToDouble() * 0.01;
    else if (name == "SmoothMinPatches")
        m_MinPatches = std::max(value.ToLong(), 1);
    else
        VH_THROW_MSG(VhArgErr, ("MeasCoSmooth: unknown option " + name).CStr());
}

void MeasCoSmooth::SetParameters(const VhCommMessage& message)
{
    m_Amount = message.GetValue1() * 0.01;
    m_MinPatches = std::max(message.GetValue2(), 1);
    VhDataBase settings;
    try
    {
        settings.ReadFromText(message.GetText());
    }
    catch (const VhError&)
    {
        // A message without settings text keeps the protection off.
        settings.RemoveAll();
    }
    m_ProtectLights = settings.GetDouble("ProtectLights", 0.0);
}

bool MeasCoSmooth::CheckData(const VhColorChart& chart)
{
    return chart.GetData(VhColorClassDevice).GetCols() >= m_MinPatches &&
           chart.GetData(VhColorClassCIE).GetCols() >= m_MinPatches;
}

VhColorChart MeasCoSmooth::Process(const VhColorChart& chart, VhDataBase* stats,
                                   VhProgress* progress)
{
    const VhMatrix device = chart.GetData(VhColorClassDevice);
    VhMatrix measured = chart.GetData(VhColorClassCIE);
    VhColorChart result(chart);
    VhSubProgress sub(progress, 0.0, 1.0);
    // Process can be called without CheckData, so the count is tested again; too small a set
    // returns unchanged and keeps its name.
    if (device.GetCols() < m_MinPatches) return result;
    result.SetFileSpec(VhFileSpec(chart.GetFileSpec().GetBaseName() + "-Smoothed.txt"));
    VhAverageDuplicateSamples(device, measured, kSmoothRepeatTolerance, VhAveraging(0));
    // Keeps the averaged measurements in their own colour type, since their spectra serve as
    // shapes for the smoothed colours below.
    const VhMatrix averaged = measured;
    sub.ContinueTo(0.95);
    const VhMatrix lab = VhConvertColorMatrix(VhColorTypeLab, measured);
    VhMatrix smoothed = VhConvertColorMatrix(
        VhColorTypeLab, VhSmoothing(kSmoothModelMethod).Smooth(lab, device, &sub));
    for (int32_t c = 0; c < smoothed.GetCols(); ++c)
        for (int32_t r = 0; r < smoothed.GetRows(); ++r)
            smoothed(r, c) = m_Amount * smoothed(r, c) + (1.0 - m_Amount) * lab(r, c);
    smoothed = ProtectLights(device, smoothed, lab);
    sub.ContinueTo(1.0);
    if (VhIsSpectralColorType(averaged.GetType()) && !VhIsSpectralColorType(smoothed.GetType()) &&
        averaged.GetCols() == smoothed.GetCols())
    {
        VhMatrix spectra;
        smoothed = VhColorsToSpectra(spectra, averaged, smoothed, &sub);
    }
    FinishProgress(sub, progress);
    result.AddData(smoothed, true);
    if (stats)
    {
        double mean = 0.0, largest = 0.0;
        // The comparison is with the chart as it came in, so the effect of averaging repeats
        // counts too.
        MeasCoDifferences(chart.GetData(VhColorClassCIE), result.GetData(VhColorClassCIE), mean,
                          largest);
        // Quality is the geometric mean of two scores: a mean difference of 1 and a largest of 4
        // give 0.8 and 0.8, hence 0.8. A mean of 5 or a largest of 20 alone brings it to 0.
        const double quality = std::clamp(std::sqrt(std::clamp(1.0 - 0.2 * mean, 0.0, 1.0) *
                                                    std::clamp(1.0 - 0.05 * largest, 0.0, 1.0)),
                                          0.0, 1.0);
        stats->SetDouble("_SmoothQuality", quality);
        stats->SetDouble("_SmoothAverageDelta", mean);
        stats->SetDouble("_SmoothMaxDelta", largest);
    }
    return result;
}

VhMatrix MeasCoSmooth::ProtectLights(const VhMatrix& device, const VhMatrix& smoothed,
                                     const VhMatrix& measured)
{
    const double p = m_ProtectLights;
    if (p <= 0.0) return smoothed;
    const VhVector white = VhWhiteColor(device.GetType());
    const double full = VhColorTypeScale(device.GetType());
    // The transition ends at p times k and is at least 0.05 wide: p = 0.02 gives k = 3.5 and a
    // range of 0.02 to 0.07, p = 0.2 gives k = 1.5 and 0.2 to 0.3.
    const double k = std::max(0.05 / p, 0.5) + 1.0;
    VhMatrix result = smoothed;
    VhVector blended;
    for (int32_t i = 0; i < smoothed.GetCols(); ++i)
    {
        double sum = 0.0;
        for (int32_t r = 0; r < device.GetRows(); ++r)
            sum += (device(r, i) - white[r]) * (device(r, i) - white[r]);
        // The distance from white is taken in device values, as a fraction of the full scale, so
        // measurement noise does not decide which patches are protected.
        const double d = std::sqrt(sum) / full;
        double w = 1.0;
        // Weight 0 keeps the measured colour and 1 the smoothed one. With p = 0.2, a distance of
        // 0.25 gives 0.05 / 0.1 = 0.5 before easing.
        if (d < p)
            w = 0.0;
        else if (d < p * k)
            w = (d - p) / (p * (k - 1.0));
        VhBlendColors(blended, measured.GetColumn(i), smoothed.GetColumn(i), w, kSmoothEaseInOut);
        result.SetColumn(i, blended);
    }
    return result;
}
