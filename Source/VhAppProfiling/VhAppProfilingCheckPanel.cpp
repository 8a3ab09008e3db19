/*
 * Tests a profile against the characterization data stored inside it and shows the result as text.
 * VhProfileCheckReport sends the stored device values through the profile's own transform and
 * compares the outcome with the stored measurements in Lab; the panel's Refresh builds that report
 * anew for the job's selected profile.
 */
#include "VhAppProfilingCheckPanel.h"

#include "VhAppProfilingGuide.h"
#include "VhAppProfilingSavePanel.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhICCProfile.h"
#include "VhObjectPtr.h"
#include "VhProfileTargetData.h"
#include "VhStatistics.h"

namespace
{
constexpr int32_t CheckPanelId = 11090;
constexpr int32_t TestReportCommand = 11091;
constexpr int32_t AbsoluteIntent = 3;
} // namespace

VhString VhProfileCheckReport(const VhFileSpec& profileSpec)
{
    // A bare file name is looked for in the colour folder; a spec with a directory is used as it
    // stands.
    const VhFileSpec spec = profileSpec.GetDirectory().IsEmpty()
                                ? VhProfileSpecInColorFolder(profileSpec.GetFileName())
                                : profileSpec;
    VhObjectPtr<VhICCProfile> profile(new VhICCProfile(), true);
    profile->ReadFile(spec, VhICCReadAll);
    VhString text = VhString("Profile:\t") + spec.GetPath() + "\n";
    text += VhString("Device Color Space:\t") +
            VhColorTypeName(VhColorType(profile->GetHeader().colorSpace)) + "\n";

    VhMatrix device, measured;
    VhReadProfileTargetData(device, *profile, 0, nullptr);
    VhReadProfileTargetData(measured, *profile, VhTargetDataMeasurements, nullptr);
    // Columns are compared in pairs, so both matrices need the same, non-zero number of them.
    if (device.GetCols() == 0 || device.GetCols() != measured.GetCols())
        VH_THROW_MSG(
            VhNoMeasurementData,
            (VhString("The profile carries no characterization data: ") + spec.GetPath()).CStr());
    // A media-relative intent would map the paper white to Lab 100, 0, 0 and count the paper's own
    // colour as error.
    VhObjectPtr<VhTrafo> trafo(
        profile->CreateDeviceToPCSTrafo(AbsoluteIntent, VhICCOwnTables, nullptr), true);
    VhMatrix rendered, renderedLab, measuredLab;
    rendered = trafo->ApplyMatrix(device);
    // Both sides go to Lab, as a profile's connection space may also be XYZ.
    VhConvertColorMatrix(renderedLab, VhColorTypeLab, rendered);
    VhConvertColorMatrix(measuredLab, VhColorTypeLab, measured);
    const VhRunningStatistics statistics = VhColumnDistanceStatistics(renderedLab, measuredLab);
    // Distances of 1, 2 and 6 read "Average 3.0, Maximum 6.0".
    text += VhString::Format("Quality:\tAverage %.1f, Maximum %.1f\n", statistics.GetMean(),
                             statistics.GetMax());
    return text;
}

VhAppProfilingCheckPanel::VhAppProfilingCheckPanel(VhAppProfilingGuide* guide, VhProfilingJob* job)
    : VhAppProfilingPanel(guide, CheckPanelId, job)
{
}

void VhAppProfilingCheckPanel::Refresh()
{
    // When the report throws, nothing is sent and the error reaches the caller.
    SendText(TestReportCommand, VhProfileCheckReport(m_Job->profileSelection));
}
