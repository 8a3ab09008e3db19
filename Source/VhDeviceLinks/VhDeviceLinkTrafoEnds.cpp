/*
 * Fills in the source, destination and abstract transforms that a later build of the chain draws
 * on, along with the black points and ink limits that belong to them. The file setters pass a
 * profile to the matching profile setter, or fit a model to chart data and store that. The profile
 * setters work out models, blacks and limits in locals, then store them through the plain
 * transform setters. Those setters clear the profile and black point of their side, so profile
 * values have to be assigned after them.
 */
#include "VhDeviceLinkTrafo.h"

#include "VhAdjustMaxInkForProfile.h"
#include "VhAutoSeparation.h"
#include "VhBuildColorModel.h"
#include "VhChartFile.h"
#include "VhColorChart.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhFastInkTrafo.h"
#include "VhFileSpec.h"
#include "VhICCProfile.h"
#include "VhRenderingIntent.h"

// The two ends of a link: device models from profiles, transforms or measurement files, and the
// ink limits of the destination.

void VhDeviceLinkTrafo::SetInkLimits(const VhVector& limits, double total, int32_t mode)
{
    // Works on a copy, so both members are assigned only after any adjustment has returned. A
    // total of zero or less means no separate limit: 90, 80, 80, 100 gives 350.
    VhVector inkMax = limits;
    if (total <= 0.0) total = inkMax.Sum();
    // RGB runs the other way from ink, with low values dark, so its total is raised to at least
    // the ink equivalent. Limits of 51, 51, 51 with total 0 first sum to 153, then 300 - 60 = 240
    // wins.
    if (inkMax.GetType() == VhColorTypeRGB)
        total = std::max(total, 300.0 - inkMax.Sum() / 255.0 * 100.0);
    // ModeLock stores the limits as given. The other modes use the destination model held at this
    // moment, so the destination has to be set first.
    if (mode != VhAutoSeparation::ModeLock && inkMax.GetSize() >= 4)
    {
        VhAutoSeparation automatic;
        automatic.SetDeviceTrafo(m_DstTrafo.Get(), false, VhAutoSeparation::AutoWhiteAdaptation);
        automatic.AdjustMaxInk(inkMax, total, mode, 0.0);
    }
    m_InkLimits = inkMax;
    m_TotalLimit = total;
}

void VhDeviceLinkTrafo::SetSourceTrafo(VhTrafo* trafo, bool adopt)
{
    m_SrcTrafo = VhObjectPtr<VhTrafo>(trafo, adopt);
    m_SrcProfile = VhObjectPtr<VhICCProfile>();
    m_SrcBlackPoint = VhVector();
    ResetLinearizations();
}

void VhDeviceLinkTrafo::SetDestinationTrafo(VhTrafo* trafo, bool adopt)
{
    m_DstTrafo = VhObjectPtr<VhTrafo>(trafo, adopt);
    m_DstProfile = VhObjectPtr<VhICCProfile>();
    m_DstBlackPoint = VhVector();
    ResetLinearizations();
}

void VhDeviceLinkTrafo::SetDestinationInverseTrafo(VhTrafo* trafo, bool adopt)
{
    m_DstInverseTrafo = VhObjectPtr<VhTrafo>(trafo, adopt);
    m_DstBlackPoint = VhVector();
}

void VhDeviceLinkTrafo::SetSource(VhICCProfile* profile, VhTrafo* trafo, bool adopt)
{
    if (!profile)
    {
        SetSourceTrafo(trafo, adopt);
        return;
    }
    // The intents in force at this call choose the tables. The profile is read into locals first,
    // so an exception there leaves the previous source in place.
    VhObjectPtr<VhTrafo> model(profile->CreateDeviceToPCSTrafo(ProfileIntent(), VhICCOwnTables,
                                                               nullptr),
                               true);
    VhVector black;
    profile->GetBlackDeviceValue(black, ProfileIntent(), nullptr);
    VhVector blackPoint;
    if (UsesProfileBlackPoint()) profile->GetBlackPoint(blackPoint, 1, nullptr, false);
    // Only the adjusted black is kept; total serves this call alone.
    if (black.GetSize() >= 4)
    {
        VhAutoSeparation automatic;
        double total = 400.0;
        VhAdjustMaxInkForProfile(automatic, *profile, black, total, VhAutoSeparation::ModeBalanceCMY,
                                 0.0);
    }
    // The local pointer still owns its reference, hence adopt is false. This call must precede the
    // assignments below, since it clears the profile and black point.
    SetSourceTrafo(model.Get(), false);
    m_SrcProfile = VhObjectPtr<VhICCProfile>(profile);
    m_SrcProfileIntent = ProfileIntent();
    m_SrcBlackPoint = blackPoint;
    m_SrcBlackDevice = black;
}

void VhDeviceLinkTrafo::SetDestination(VhICCProfile* profile, VhTrafo* trafo, bool adopt)
{
    if (!profile)
    {
        SetDestinationTrafo(trafo, adopt);
        // A transform given without a profile brings no inverse, so one left from an earlier
        // destination is dropped.
        m_DstInverseTrafo = VhObjectPtr<VhTrafo>();
        m_DstBlackPoint = VhVector();
        return;
    }
    const int32_t intent = ProfileIntent();
    VhObjectPtr<VhTrafo> model(profile->CreateDeviceToPCSTrafo(intent, VhICCOwnTables, nullptr),
                               true);
    VhObjectPtr<VhTrafo> inverse(profile->CreatePCSToDeviceTrafo(intent), true);
    // The black a destination reaches, as black-point compensation finds it.
    VhVector blackPoint;
    if (UsesProfileBlackPoint()) profile->GetBPCBlackPoint(blackPoint, 1, nullptr, true);
    VhVector limits;
    double total = 400.0;
    profile->GetBlackDeviceValue(limits, intent, &total);
    SetDestinationTrafo(model.Get(), false);
    m_DstProfile = VhObjectPtr<VhICCProfile>(profile);
    m_DstProfileIntent = intent;
    // Also clears the destination black point, which is why that is assigned next.
    SetDestinationInverseTrafo(inverse.Get(), false);
    m_DstBlackPoint = blackPoint;
    // ModeLock keeps the profile's own limits unadjusted.
    SetInkLimits(limits, total, VhAutoSeparation::ModeLock);
}

void VhDeviceLinkTrafo::SetAbstract(VhICCProfile* profile, VhTrafo* trafo, bool adopt)
{
    if (!profile)
    {
        m_AbstractTrafo = VhObjectPtr<VhTrafo>(trafo, adopt);
        return;
    }
    const VhICCHeader& header = profile->GetHeader();
    if (!VhIsCIEColorType(header.colorSpace) || !VhIsCIEColorType(header.pcs))
        VH_THROW_MSG(VhArgErr, "An abstract profile converts between CIE colours");
    // Follows m_Intent alone, not ProfileIntent() as the two ends do; an intent outside the base
    // ones falls back to 3.
    const int32_t intent =
        VhIsBaseRenderingIntent(static_cast<uint32_t>(m_Intent)) ? m_Intent : 3;
    m_AbstractTrafo =
        VhObjectPtr<VhTrafo>(profile->CreateDeviceToPCSTrafo(intent, VhICCOwnTables, nullptr),
                             true);
}

void VhDeviceLinkTrafo::SetSourceFile(const VhFileSpec& file)
{
    if (!file.HasFileName())
    {
        // Two nulls end in SetSourceTrafo, which empties the model, profile and black point.
        SetSource(nullptr, nullptr, false);
        return;
    }
    if (file.GetFileKind() == 2)
    {
        VhObjectPtr<VhICCProfile> profile(new VhICCProfile(), true);
        profile->ReadFile(file, VhICCReadAll);
        SetSource(profile.Get(), nullptr, false);
        return;
    }
    VhColorChart chart;
    VhReadChartFile(chart, file);
    const VhMatrix device = chart.GetData(VhColorClassDevice);
    const VhMatrix measured = chart.GetData(VhColorClassCIE);
    SetSourceTrafo(VhBuildColorModel(device, measured, 0, nullptr), true);
}

void VhDeviceLinkTrafo::SetDestinationFile(const VhFileSpec& file)
{
    if (!file.HasFileName())
    {
        SetDestination(nullptr, nullptr, false);
        return;
    }
    if (file.GetFileKind() == 2)
    {
        VhObjectPtr<VhICCProfile> profile(new VhICCProfile(), true);
        profile->ReadFile(file, VhICCReadAll);
        SetDestination(profile.Get(), nullptr, false);
        return;
    }
    VhColorChart chart;
    VhReadChartFile(chart, file);
    // The model is fitted before it is handed over, so a failed fit leaves the previous
    // destination model in place.
    VhObjectPtr<VhFastInkTrafo> model(new VhFastInkTrafo(), true);
    model->BuildFromMeasurements(chart.GetData(VhColorClassDevice),
                                 chart.GetData(VhColorClassCIE), nullptr);
    SetDestinationTrafo(model.Get(), false);
}
