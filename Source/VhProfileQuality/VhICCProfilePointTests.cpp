// The profile tests that report points and structure: black and white points, slope,
// conformance, hue, gamut volume, merge links and the primaries of the characterization data.
#include "VhICCProfileTest.h"

#include "VhColorSetAnalysis.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhGamut.h"
#include "VhLink.h"
#include "VhObjectPtr.h"
#include "VhProfileTargetData.h"
#include "VhSetColorTypeTrafo.h"
#include "VhStatistics.h"
#include "VhTestChartGenerators.h"
#include "VhTrafo.h"

#include <cmath>

namespace
{
using PointTestTrafo = VhObjectPtr<VhTrafo>;

// White points pass below this largest channel difference.
constexpr double kWhitePointTolerance = 0.1;
// Primaries fail above this largest Lab component difference.
constexpr double kPrimariesTolerance = 0.1;
// Used for averaging and for removing repeated patches alike, so both steps agree on which device
// values are the same.
constexpr double kPrimariesDuplicateTolerance = 0.1;
constexpr double kPrimariesClassTolerance = 1e-8;
// Serves as limit for the average and for the maximum, so no single sample can hide behind a good
// average.
constexpr double kMergeLinkTolerance = 0.01;
// Grid points per input channel of the merge test.
constexpr int32_t kMergeLinkSteps = 11;

// Fills the entry with the colour, its colour-type name and the text of both.
void RecordPointTestColor(VhDataBase& entry, const VhVector& color)
{
    const VhString vector = VhFormatColor(color, nullptr, 0);
    const VhString space = VhColorTypeName(color.GetType());
    entry.SetString("ColorValues/Vector", vector);
    entry.SetString("ColorValues/ColorSpace", space);
    entry.SetString("ResultText", vector + " (" + space + ")");
}
} // namespace

// Shows which device values the profile gives for black and how much they add up to. This is a
// report without a verdict: no success is set here, and the method returns true even after
// recording an error.
bool VhICCProfileTest::TestBlackPointPCS2DCS(int32_t intent)
{
    const VhString key = AddTestEntry(VhProfileTestBlackPointPCS2DCS, intent);
    // The entry is edited in place and then handed back under the same key, here and in the other
    // point tests that record a colour.
    VhDataBase* entry = m_Results.GetTestData(key);
    ClearSamples();
    try
    {
        PointTestTrafo toDevice(m_Profile->CreatePCSToDeviceTrafo(intent), true);
        const VhVector black = VhDefaultColor(ConnectionSpace(), VhBlackAllInks);
        const VhVector device = toDevice->Apply(black);
        const double sum = device.GetSize() > 0 ? device.Sum() : 0.0;
        const bool ink = VhIsInkColorType(device.GetType());
        // Has to come before the sum is added: it writes ResultText anew, while the lines below
        // append to it.
        RecordPointTestColor(*entry, device);
        // Ink values add up to a total coverage, other device values just to a sum. CMYK 80 70 60
        // 90 appends TAC=300.0%, RGB 5 5 5 appends Sum=15.0.
        entry->SetDouble(ink ? "ColorValues/TAC" : "ColorValues/Sum", sum, "%.2f");
        entry->SetString("ResultText", entry->GetString("ResultText", "") +
                                           (ink ? VhString::Format(" TAC=%.1f%%", sum)
                                                : VhString::Format(" Sum=%.1f", sum)));
        m_Results.SetTestData(key, entry, false);
    }
    catch (const VhError& error)
    {
        RecordError(key, error);
    }
    return true;
}

// Shows the colour black really gets: to the device with the intent under test, then back through
// the forward tables.
bool VhICCProfileTest::TestBlackPointPCS2PCS(int32_t intent)
{
    const VhString key = AddTestEntry(VhProfileTestBlackPointPCS2PCS, intent);
    VhDataBase* entry = m_Results.GetTestData(key);
    ClearSamples();
    try
    {
        PointTestTrafo toDevice(m_Profile->CreatePCSToDeviceTrafo(intent), true);
        // The way back uses intent 3 whatever intent is tested, so the reported blacks are all
        // absolute colours and can be compared across intents.
        PointTestTrafo toPCS(m_Profile->CreateDeviceToPCSTrafo(3, VhICCOwnTables, nullptr), true);
        const VhVector black = VhDefaultColor(ConnectionSpace(), VhBlackAllInks);
        VhVector color = toPCS->Apply(toDevice->Apply(black));
        if (VhIsCIEColorType(color.GetType())) color = VhConvertColor(VhColorTypeLab, color);
        RecordPointTestColor(*entry, color);
        m_Results.SetTestData(key, entry, false);
    }
    catch (const VhError& error)
    {
        RecordError(key, error);
    }
    return true;
}

// Measures how steeply the tables react: over a grid of inputs, output distance is divided by
// input distance, and the steepest ratio found for each grid point is kept. The largest value, its
// column and the average are recorded as text; no limit is applied.
bool VhICCProfileTest::TestSlope(int32_t intent, bool deviceToPCS)
{
    const VhString title = VhProfileTestTitle(
        deviceToPCS ? VhProfileTestSlopeDCS2PCS : VhProfileTestSlopePCS2DCS, intent);
    VhRunningStatistics statistics;
    ClearSamples();
    try
    {
        PointTestTrafo trafo(
            deviceToPCS ? m_Profile->CreateDeviceToPCSTrafo(intent, VhICCOwnTables, nullptr)
                        : m_Profile->CreatePCSToDeviceTrafo(intent),
            true);
        const int32_t channels = trafo->GetSrcDim();
        const int32_t steps = VhLinkGridSize(channels, 0);
        VhMatrix input;
        VhMakeGridChart(input, trafo->GetSrcType(), steps);
        const int32_t count = input.GetCols();
        // Has to run before the conversions below: the transform expects the grid in its own
        // source type, whereas the Lab version of the input serves for measuring distances.
        VhMatrix output = trafo->ApplyMatrix(input);
        VhMatrix slopes(input.GetRows(), count, VhColorTypeGray);
        slopes.Fill(0.0);
        // Connection colours are brought to Lab on either side, so that distances there are colour
        // differences; device values are measured as they are.
        if (VhIsCIEColorType(input.GetType())) input = VhConvertColorMatrix(VhColorTypeLab, input);
        if (VhIsCIEColorType(output.GetType()))
            output = VhConvertColorMatrix(VhColorTypeLab, output);
        // Set by the first pair examined and kept for the whole run: candidates farther apart in
        // the input than twice the first step are no neighbours.
        double threshold = -1.0;
        for (int32_t i = 0; i < count; ++i)
        {
            double best = 0.0;
            const VhVector in = input.GetColumn(i);
            const VhVector out = output.GetColumn(i);
            for (int32_t side = -1; side <= 1; side += 2)
            {
                int64_t distance = 1;
                for (int32_t candidate = 0; candidate < channels; ++candidate)
                {
                    const int64_t j = i + side * distance;
                    distance *= channels;
                    if (j < 0 || j >= count) continue;
                    const double dIn = in.Distance(input.GetColumn(int32_t(j)));
                    const double dOut = out.Distance(output.GetColumn(int32_t(j)));
                    if (threshold < 0)
                        threshold = 2 * dIn;
                    else if (dIn > threshold)
                        break;
                    const double ratio = dOut / dIn;
                    if (ratio >= best) best = ratio;
                }
            }
            // Stored ten times larger for the sample view, while the statistic gets the plain
            // ratio: a slope of 0.8 is stored as 8 and counted as 0.8. The rows below row 0 stay
            // zero.
            slopes(0, i) = 10 * best;
            statistics.Add(best);
        }
        SetSamples(input, slopes);
        m_Results.SetResultText(title + " (Max)", VhString::Format("%f", statistics.GetMax()));
        // The number is the column in the grid chart and also in the stored samples, so the
        // steepest point can be found there.
        m_Results.SetResultText(title + " (MaxId)", VhString::Format("%d", statistics.maxIndex));
        m_Results.SetResultText(title + " (Average)", VhString::Format("%f", statistics.GetMean()));
    }
    catch (const VhError& error)
    {
        RecordError(title, error);
    }
    return true;
}

// Checks that the kind of profile the profiler noted agrees with the device class in the ICC
// header: "Printer" needs the printer class, the listed link kinds need the link class. An empty
// or unlisted kind passes. A result is written just for a mismatch, such as "Printer" in a profile
// of the link class.
bool VhICCProfileTest::TestConformance()
{
    static const char* const kLinkProfileTypes[] = {
        "DeviceLink",      "DirectLink",         "OptimizeDeviceLink",
        "MergeDeviceLink", "InkLimitDeviceLink", "LinearizationDeviceLink",
    };
    const VhString kind = m_ProfilerInfo.GetString("ProfileType", "");
    const uint32_t profileClass = m_Profile->GetHeader().deviceClass;
    bool ok = true;
    if (kind == "Printer") ok = profileClass == VhICCClassPrinter;
    for (const char* linkType : kLinkProfileTypes)
        if (kind == linkType) ok = profileClass == VhICCClassLink;
    if (ok) return true;
    m_Results.SetSuccess(VhString(VhProfileTestName(VhProfileTestConformance)) + " ProfileType",
                         false);
    return false;
}

bool VhICCProfileTest::TestHueConsistency(VhColorType, int32_t)
{
    ClearSamples();
    return true;
}

// Sends the white of the connection space to the device and expects the device's own white, which
// for inks means blank paper. The verdict is stored in the entry; the return value is true in
// every case.
bool VhICCProfileTest::TestWhitePointPCS2DCS(int32_t intent)
{
    const VhString key = AddTestEntry(VhProfileTestWhitePointPCS2DCS, intent);
    VhDataBase* entry = m_Results.GetTestData(key);
    ClearSamples();
    try
    {
        PointTestTrafo toDevice(m_Profile->CreatePCSToDeviceTrafo(intent), true);
        const VhVector device = toDevice->Apply(VhWhiteColor(ConnectionSpace()));
        const VhVector white = VhWhiteColor(device.GetType());
        RecordPointTestColor(*entry, device);
        m_Results.SetTestData(key, entry, false);
        // Absolute colorimetry moves the paper white on purpose.
        if (intent != 3)
            m_Results.SetSuccess(key, white.MaxAbsDifference(device) < kWhitePointTolerance);
    }
    catch (const VhError& error)
    {
        RecordError(key, error);
    }
    return true;
}

// The opposite direction: device white has to arrive as the white of the target space. For a link
// the entry carries -1 as its intent, yet the transform is still created with the intent passed
// in.
bool VhICCProfileTest::TestWhitePointDCS2PCS(int32_t intent)
{
    const VhString key = AddTestEntry(VhProfileTestWhitePointDCS2PCS, IsLink() ? -1 : intent);
    VhDataBase* entry = m_Results.GetTestData(key);
    ClearSamples();
    try
    {
        PointTestTrafo toPCS(m_Profile->CreateDeviceToPCSTrafo(intent, VhICCOwnTables, nullptr),
                             true);
        VhVector color = toPCS->Apply(VhWhiteColor(DataSpace()));
        if (VhIsCIEColorType(color.GetType())) color = VhConvertColor(VhColorTypeLab, color);
        // Taken after the conversion, so the white is in the same space as the colour: Lab for a
        // profile with a CIE connection space, the output device space for a link between devices.
        const VhVector white = VhWhiteColor(color.GetType());
        RecordPointTestColor(*entry, color);
        m_Results.SetTestData(key, entry, false);
        // Intent 3 gets no verdict, since the paper's own tint remains in the absolute colour and
        // would differ from the ideal white.
        if (intent != 3)
            m_Results.SetSuccess(key, white.MaxAbsDifference(color) < kWhitePointTolerance);
    }
    catch (const VhError& error)
    {
        RecordError(key, error);
    }
    return true;
}

// Records the volume of the gamut reached through the forward tables. With fewer than three
// channels there is no solid to measure, and a link that ends in a device space has no colours to
// measure it in; both return true without a result.
bool VhICCProfileTest::TestGamutVolume(int32_t intent)
{
    const VhString title = VhProfileTestTitle(VhProfileTestGamutVolume, intent);
    ClearSamples();
    if (VhColorTypeChannels(DataSpace()) < 3 || !VhIsCIEColorType(ConnectionSpace())) return true;
    try
    {
        PointTestTrafo toPCS(m_Profile->CreateDeviceToPCSTrafo(intent, VhICCOwnTables, nullptr),
                             true);
        // Declared after the transform, so it is destroyed before the transform it was calculated
        // from.
        VhGamut gamut;
        gamut.Calculate(toPCS.Get(), 0);
        m_Results.SetResultText(title, VhString::Format("%.0f", gamut.GetVolume(nullptr)));
    }
    catch (const VhError& error)
    {
        RecordError(title, error);
    }
    return true;
}

// Checks that a merging link passes its leading channels through unchanged when the additional
// ones are empty. With seven channels in and four out, rows 4 to 6 are set to zero and the four
// outputs should equal rows 0 to 3. A link that doesn't reduce the number of channels isn't of
// this kind and returns true without a result.
bool VhICCProfileTest::TestMergeDeviceLink()
{
    const VhString title = VhProfileTestTitle(VhProfileTestMergeDeviceLink, 0);
    ClearSamples();
    const VhColorType inputSpace = DataSpace();
    const VhColorType outputSpace = ConnectionSpace();
    const int32_t inputChannels = VhColorTypeChannels(inputSpace);
    const int32_t outputChannels = VhColorTypeChannels(outputSpace);
    if (outputChannels >= inputChannels) return true;
    try
    {
        PointTestTrafo link(m_Profile->CreateDeviceToPCSTrafo(0, VhICCOwnTables, nullptr), true);
        VhMatrix grid;
        VhMakeGridChart(grid, inputSpace, kMergeLinkSteps);
        for (int32_t col = 0; col < grid.GetCols(); ++col)
            for (int32_t row = outputChannels; row < inputChannels; ++row)
                grid(row, col) = 0.0;
        VhMatrix output = link->ApplyMatrix(grid);
        // RGB output runs from 0 to 255, the grid it is compared with from 0 to 100, so 127.5
        // becomes 50.
        if (outputSpace == VhColorTypeRGB) output.Scale(100.0 / 255.0);
        // Gives the output the colour type of the input, because RecordStatistic and SetSamples
        // take the two matrices as a pair. It has to follow the scaling, which depends on the
        // original output space.
        VhSetColorTypeTrafo relabel(output.GetType(), inputSpace);
        output = relabel.ApplyMatrix(output);
        const bool ok = RecordStatistic(grid, output, kMergeLinkTolerance, kMergeLinkTolerance,
                                        "MergeDeviceLinkTest");
        // The statistic is stored under its own key, the verdict under the test's title. The
        // return value doesn't carry the verdict, so a caller has to look it up in the results.
        m_Results.SetSuccess(title, ok);
        SetSamples(grid, output);
    }
    catch (const VhError& error)
    {
        RecordError(title, error);
    }
    return true;
}

// Checks the forward tables at the primaries of the characterization data, where computed and
// measured Lab should agree almost exactly. Missing data gives true without a result. An error is
// recorded and also gives true, so false means that patches were really compared and at least one
// failed.
bool VhICCProfileTest::TestPrimariesA2B()
{
    const VhString name = "Colorants A2B";
    try
    {
        VhMatrix device, measured;
        VhReadProfileTargetData(device, *m_Profile, 0, nullptr);
        VhReadProfileTargetData(measured, *m_Profile, VhTargetDataMeasurements, nullptr);
        if (device.GetCols() == 0 || device.GetCols() != measured.GetCols()) return true;
        ClearSamples();
        // Averaging has to come before the removal. Once the repeated patches are gone, their
        // measurements can no longer enter the mean, and the result would rest on a single
        // reading.
        VhAverageDuplicateSamples(device, measured, kPrimariesDuplicateTolerance, VhAveraging(0));
        VhRemoveDuplicateColumns(device, measured, kPrimariesDuplicateTolerance);
        PointTestTrafo toPCS(m_Profile->CreateDeviceToPCSTrafo(3, VhICCOwnTables, nullptr), true);
        int32_t count = 0, failures = 0;
        for (int32_t col = 0; col < device.GetCols(); ++col)
        {
            const VhVector patch = device.GetColumn(col);
            // Patches without this flag are skipped and not counted, so the number in the result
            // text covers the judged patches alone.
            if ((VhClassifyColor(patch, kPrimariesClassTolerance) & VhPatchAllAtEnds) == 0)
                continue;
            ++count;
            const VhVector computed = VhConvertColor(VhColorTypeLab, toPCS->Apply(patch));
            const VhVector measuredLab = VhConvertColor(VhColorTypeLab, measured.GetColumn(col));
            // One component is enough to fail: differences of 0.05, 0.12 and 0.02 give 0.12, which
            // is above 0.1. Exactly 0.1 still passes, unlike in the white point tests.
            if (computed.MaxAbsDifference(measuredLab) > kPrimariesTolerance) ++failures;
        }
        // If no patch was selected, failures is still 0, and the entry reads "0 checked" and
        // counts as a success. With 12 patches and two misses it reads "12 checked, 2 failed".
        m_Results.SetSuccess(name, failures == 0);
        m_Results.SetResultText(
            name, failures == 0 ? VhString::Format("%d checked", count)
                                : VhString::Format("%d checked, %d failed", count, failures));
        return failures == 0;
    }
    catch (const VhError& error)
    {
        RecordError(name, error);
        return true;
    }
}
