/*
 * Holds two independent tools that each return a corrected copy of one chart. The first averages
 * patches with the same device values and can drop the repeats, reporting how far the measurements
 * moved. The second corrects the black overprint in one of four modes. Both take their settings
 * from SetOption or SetParameters before Process runs.
 */
#include "MeasCoTools.h"

#include "VhColorTools.h"
#include "VhColors.h"
#include "VhCommMessage.h"
#include "VhError.h"
#include "VhMeasurementCorrections.h"
#include "VhStatistics.h"

#include <algorithm>

namespace
{
constexpr double kRedundancyTolerance = 0.1;
constexpr int32_t kRowLengthKeywordId = 1;
constexpr int32_t kBlackOverprintModes = 4;
} // namespace

void MeasCoRemove::SetOption(const VhString& name, const VhString& value)
{
    if (name == "RedundancyMode")
        m_Mode = value.ToLong();
    else if (name == "RedundancyRemove")
        m_Remove = value.ToBool();
    else
        VH_THROW_MSG(VhArgErr, ("MeasCoRemove: unknown option " + name).CStr());
}

void MeasCoRemove::SetParameters(const VhCommMessage& message)
{
    m_Mode = message.GetValue1();
    m_Remove = message.GetValue2() != 0;
}

bool MeasCoRemove::CheckData(const VhColorChart& chart)
{
    // Asks for neither device values nor measurements by class, so Process has to cope with a set
    // that lacks one of them.
    return chart.GetData(0).GetCols() > 0;
}

VhColorChart MeasCoRemove::Process(const VhColorChart& chart, VhDataBase* stats, VhProgress*)
{
    VhMatrix device = chart.GetData(VhColorClassDevice);
    VhMatrix measured = chart.GetData(VhColorClassCIE);
    VhMatrix before = measured;
    const int32_t deviceCount = device.GetCols();
    const int32_t measuredCount = measured.GetCols();
    const VhString name = chart.GetFileSpec().GetBaseName() + "-RemovedRedundancies.txt";
    // Without device values every measurement repeats one patch.
    if (deviceCount == 0)
    {
        device = VhMatrix(1, measuredCount, VhColorTypeGray);
        device.Fill(0.0);
    }
    // Without measurements the device values take their place, so that the averaging and the
    // figures below have something to work on. The counts taken above keep filled-in data out of
    // the result.
    if (measuredCount == 0) measured = before = device;
    if (m_Mode == 0)
    {
        VhMatrix ordered;
        // Only mode 0 also corrects the ramp order, and does so ahead of averaging. The copy in
        // before stays as read, so this change counts in the figures too.
        measured = VhCorrectRampOrder(ordered, device, measured);
    }
    int32_t repeats = 0, groups = 0;
    double meanSpread = 0.0, largestSpread = 0.0;
    VhAverageDuplicateSamples(device, measured, kRedundancyTolerance, VhAveraging(m_Mode), &repeats,
                              &groups, &meanSpread, &largestSpread);
    double mean = 0.0, largest = 0.0;
    // Has to come before the removal: until then both blocks have the same patches in the same
    // columns.
    MeasCoDifferences(before, measured, mean, largest);
    if (m_Remove) VhRemoveDuplicateColumns(device, measured, kRedundancyTolerance);
    VhColorChart result(chart);
    if (deviceCount > 0) result.AddData(device, true);
    if (measuredCount > 0) result.AddData(measured, true);
    result.SetFileSpec(VhFileSpec(name));
    // With columns gone the old row length no longer fits, so one is guessed from the new patch
    // count.
    if (chart.GetData(VhColorClassCIE).GetCols() != measured.GetCols())
        result.SetKeywordById(kRowLengthKeywordId,
                              VhString::Format("%d", VhGuessRowLength(device.GetCols())));
    if (stats)
    {
        // A largest difference up to 0.1 gives 1 and one of 5 or more gives 0; in between it falls
        // evenly, so 2.55 gives 1 - 2.45 / 4.9 = 0.5.
        stats->SetDouble("_RedundancyQuality", std::clamp(1.0 - (largest - 0.1) / 4.9, 0.0, 1.0));
        stats->SetLong("_RedundancyCount", repeats);
        stats->SetLong("_RedundancyGroupCount", groups);
        stats->SetDouble("_RedundancyAverageDelta", mean);
        stats->SetDouble("_RedundancyMaxDelta", largest);
    }
    result.SetKeyword(".RedundanciesRemoved", "true");
    return result;
}

void MeasCoMerge::SetOption(const VhString& name, const VhString& value)
{
    // An unknown option name throws, but an unknown value does not: it falls through to mode 0.
    if (name != "BlackOverprintMode")
        VH_THROW_MSG(VhArgErr, ("MeasCoMerge: unknown option " + name).CStr());
    if (value == "Gray")
        m_Mode = 1;
    else if (value == "Neutral")
        m_Mode = 2;
    else if (value == "Perfect")
        m_Mode = 3;
    else
        m_Mode = 0;
}

void MeasCoMerge::SetParameters(const VhCommMessage& message)
{
    m_Mode = message.GetValue1();
}

VhString MeasCoMerge::GetDisplayName()
{
    switch (m_Mode)
    {
    case 0:
        return "Merge-Black";
    case 1:
        return "Correct-Gray";
    case 2:
        return "Neutral-Black";
    case 3:
        return "Perfect-Black";
    // SetParameters stores any number, so a mode outside 0 to 3 can get here. It still gets a
    // name, while Process refuses it.
    default:
        return "Correct-Black";
    }
}

VhColorChart MeasCoMerge::Process(const VhColorChart& chart, VhDataBase*, VhProgress* progress)
{
    const VhMatrix device = chart.GetData(VhColorClassDevice);
    const VhMatrix before = chart.GetData(VhColorClassCIE);
    VhColorChart result(chart);
    // Without device colours or CIE measurements the copy goes back unchanged, under its old file
    // name. This comes before the mode test, so such a chart does not throw even with a bad mode.
    if (!VhIsDeviceColorType(device.GetType()) ||
        VhColorTypeClass(before.GetType()) != VhColorClassCIE)
        return result;
    if (m_Mode < 0 || m_Mode >= kBlackOverprintModes)
        VH_THROW_MSG(VhUndefProc,
                     VhString::Format("MeasCoMerge: unknown mode %d", m_Mode).CStr());
    VhMatrix measured;
    // The modes count from 0 here and from 1 in the library call, so mode 2 is passed as 3.
    VhCorrectBlackOverprint(measured, device, before, m_Mode + 1, progress);
    // If spectra went in and plain colours came out, spectra are rebuilt from the measurements
    // read. That pairs the patches by column, hence the test for equal counts.
    if (VhIsSpectralColorType(before.GetType()) && !VhIsSpectralColorType(measured.GetType()) &&
        before.GetCols() == measured.GetCols())
    {
        VhMatrix spectra;
        measured = VhColorsToSpectra(spectra, before, measured, nullptr);
    }
    result.AddData(device, true);
    result.AddData(measured, true);
    result.SetFileSpec(VhFileSpec(chart.GetFileSpec().GetBaseName() + "-Black.txt"));
    return result;
}
