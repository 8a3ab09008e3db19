/*
 * Corrects the measurements of one chart and returns a renamed copy. Process averages repeated
 * patches first, then runs the steps chosen by the flag bits, and limits the lightness range
 * whatever the flags are. Each step takes the measurements the one before it left, so their order
 * matters.
 */
#include "MeasCoTools.h"

#include "VhColorTools.h"
#include "VhColors.h"
#include "VhCommMessage.h"
#include "VhError.h"
#include "VhMeasurementCorrections.h"
#include "VhProgress.h"
#include "VhSmoothing.h"
#include "VhStatistics.h"

#include <algorithm>

namespace
{
constexpr int32_t kCorrectErrorsFlag = 1;
constexpr int32_t kCorrectOverprintFlag = 2;
constexpr double kCorrectRepeatTolerance = 0.1;
} // namespace

void MeasCoCorrect::SetOption(const VhString& name, const VhString& value)
{
    // Clearing keeps just the other bit: flags 3 with CorrectErrors off give 3 & 2 = 2.
    // CorrectMode sets both bits at once.
    if (name == "CorrectErrors")
        m_Flags = value.ToBool() ? m_Flags | kCorrectErrorsFlag : m_Flags & kCorrectOverprintFlag;
    else if (name == "CorrectOverprint")
        m_Flags = value.ToBool() ? m_Flags | kCorrectOverprintFlag : m_Flags & kCorrectErrorsFlag;
    else if (name == "CorrectMode")
        m_Flags = value.ToLong();
    else
        VH_THROW_MSG(VhArgErr, ("MeasCoCorrect: unknown option " + name).CStr());
}

void MeasCoCorrect::SetParameters(const VhCommMessage& message)
{
    m_Flags = message.GetValue1();
}

VhColorChart MeasCoCorrect::Process(const VhColorChart& chart, VhDataBase* stats,
                                    VhProgress* progress)
{
    const VhMatrix device = chart.GetData(VhColorClassDevice);
    const VhMatrix input = chart.GetData(VhColorClassCIE);
    VhMatrix measured = input;
    VhColorChart result(chart);
    result.SetFileSpec(VhFileSpec(chart.GetFileSpec().GetBaseName() + "-Corrected.txt"));
    VhSubProgress sub(progress, 0.0, 1.0);
    VhAverageDuplicateSamples(device, measured, kCorrectRepeatTolerance, VhAveraging(0));
    // Kept after averaging but before any correction, as the base for turning corrected colours
    // back into spectra.
    const VhMatrix reference = measured;
    VhMatrix step;
    if (m_Flags & kCorrectErrorsFlag)
    {
        sub.SetRange(0.0, 0.8);
        // The result travels in step, which is what the smoothing takes in; measured is unchanged
        // until the smoothing returns.
        VhCorrectRampOrder(step, device, measured);
        measured = VhSmoothing(2).Smooth(step, device, &sub);
    }
    if (m_Flags & kCorrectOverprintFlag)
    {
        sub.ContinueTo(0.9);
        measured = VhEnforceMonotonicity(step, device, measured, 0, &sub);
    }
    sub.ContinueTo(0.95);
    measured = VhLimitLightnessRange(step, device, measured, &sub);
    sub.ContinueTo(1.0);
    if (VhIsSpectralColorType(reference.GetType()) && !VhIsSpectralColorType(measured.GetType()) &&
        reference.GetCols() == measured.GetCols())
        measured = VhColorsToSpectra(step, reference, measured, &sub);
    FinishProgress(sub, progress);
    result.AddData(measured, true);
    if (stats)
    {
        double mean = 0.0, largest = 0.0;
        MeasCoDifferences(input, measured, mean, largest);
        // Quality is high if either the changes are evenly spread (q1) or the largest is small
        // (q2). A mean of 0.5 with a largest of 5 gives q1 = 0.5 and q2 = 0.5, so 1 - 0.5 * 0.5 =
        // 0.75. The test for a largest of 0 avoids a division by zero.
        const double q1 = largest <= 0.0 ? 1.0 : std::clamp(5.0 * mean / largest, 0.0, 1.0);
        const double q2 = std::clamp(1.0 - largest / 10.0, 0.0, 1.0);
        stats->SetDouble("_CorrectQuality", std::clamp(1.0 - (1.0 - q1) * (1.0 - q2), 0.0, 1.0));
        stats->SetDouble("_CorrectAverageDelta", mean);
        stats->SetDouble("_CorrectMaxDelta", largest);
    }
    return result;
}
