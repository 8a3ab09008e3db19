/*
 * Refines an existing device link against measured patches and leaves the result in m_Profile. The
 * patches' device values go through the source transform to give target colours, which a rendering
 * intent may map to the destination's black and white. A corrector combines the existing link, the
 * destination transform, the measurements and the targets into a new transform. Exceptions are
 * then placed around it, and the whole chain is sampled into the tables of a new link.
 */
#include "AmbrixProfiler.h"

#include "VhColorDifference.h"
#include "VhColorException.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhDeviceLinkBlack.h"
#include "VhDeviceValueCorrector.h"
#include "VhError.h"
#include "VhICCProfileLink.h"
#include "VhICCTagLut.h"
#include "VhObjectPtr.h"
#include "VhProgress.h"
#include "VhRenderingIntent.h"
#include "VhStatistics.h"
#include "VhTrafoList.h"
#include "VhXYZTrafoBase.h"

namespace
{
// Set alone, this bit bypasses CreateLinkException and only adds the VhPreserveTVIException step
// to the chain.
constexpr uint32_t kOptimizeLinkPreserveTVI = 0x40000000;
} // namespace

void AmbrixMediaPoints(AmbrixProfiler& profiler, const char* key, VhTrafo& trafo, VhVector& black,
                       VhVector& white)
{
    VhObjectPtr<VhICCProfile> profile(profiler.GetOptionProfile(key), true);
    if (profile.Get())
    {
        profile->GetMediaBlackPoint(black, false);
        profile->GetMediaWhitePoint(white, false);
        black.SetType(VhColorTypeXYZ);
        white.SetType(VhColorTypeXYZ);
        return;
    }
    // Without a profile the points are calculated: the black and white of the source type are sent
    // through the transform itself.
    const VhColorType type = trafo.GetSrcType();
    black = trafo.Apply(VhDefaultColor(type, 1));
    white = trafo.Apply(VhWhiteColor(type));
}

void AmbrixProfiler::CalcOptimizeDeviceLink(VhProgress* progress)
{
    VhSubProgress sub(progress, 0.0, 1.0);
    VhObjectPtr<VhICCDeviceProfileLink> link(new VhICCDeviceProfileLink, true);

    VhObjectPtr<VhTrafo> source(GetOptionTrafo("SrcProfile", 3, 0), true);
    VhObjectPtr<VhTrafo> destination(GetOptionTrafo("DstProfile", 3, 0), true);
    VhObjectPtr<VhTrafo> existing(GetOptionTrafo("Src2DstProfile", 3, VhICCOwnTables), true);
    const double limit = GetOption("OptimizationLimit", "0").ToDouble();
    const int32_t metric =
        VhColorDifference::TypeFromName(GetOption("OOGMethod", "Perceptual").CStr());
    // Unshare detaches both copies, so the preparation can change them while the members keep the
    // data as read, which ApplyHeaderOptions stores later.
    VhMatrix device = m_DeviceValues;
    VhMatrix measured = m_MeasuredValues;
    device.Unshare();
    measured.Unshare();
    int32_t grid = 0, a2b1 = 0, a2b2 = 0, b2a0 = 0, b2a1 = 0, b2a2 = 0, gamut = 0;
    // Only the first size is used below; the others are there because the call returns them all.
    CalcGridSizes(device.GetType(), grid, a2b1, a2b2, b2a0, b2a1, b2a2, gamut);
    const VhString intentText = GetOption("Rendering", "");
    const int32_t intent = intentText.IsEmpty() ? 0 : intentText.ToLong();
    // The two options are joined bit by bit, so 1 in one and 4 in the other give 5.
    uint32_t flags = uint32_t(GetOption("DLExceptions", "").ToLong());
    flags |= uint32_t(GetOption("DLOptimizeExceptions", "").ToLong());
    const VhString list = AmbrixExceptionList(*this, grid);
    const double range = AmbrixExceptionRange(*this);

    if (!source.Get() || !destination.Get() || !existing.Get())
        VH_THROW_MSG(VhArgErr, "err: \"OptimizeDeviceLink\" needs \"SrcProfile\", \"DstProfile\" "
                               "and the link to optimise in \"Src2DstProfile\"");

    VhMatrix adaptation;
    PrepareMeasurementData(device, measured, adaptation, &sub);
    VhMatrix targets = source->ApplyMatrix(device);

    // With these two intents the targets stay the source's own colours, without any mapping of
    // black and white.
    if (intent != 3 && intent != 18)
    {
        VhVector srcBlack, srcWhite, dstBlack, dstWhite;
        AmbrixMediaPoints(*this, "SrcProfile", *source, srcBlack, srcWhite);
        AmbrixMediaPoints(*this, "DstProfile", *destination, dstBlack, dstWhite);
        // A patch at the device white shows the paper as printed.
        double distance = 0.0;
        const int32_t paper =
            VhFindNearestColumn(device, VhWhiteColor(device.GetType()), &distance);
        // The measured paper replaces the destination's white only if its patch lies closer than
        // 1.0 to the device white: at 0.4 it does, at 1.0 the white from AmbrixMediaPoints stays.
        if (paper >= 0 && distance < 1.0) dstWhite = measured.GetColumn(paper);
        VhObjectPtr<VhXYZTrafoBase> rendering(VhCreateRenderingIntentTrafo(uint32_t(intent), 1),
                                              true);
        if (rendering.Get())
        {
            rendering->SetPoints(srcBlack, srcWhite, dstBlack, dstWhite);
            VhMatrix xyz = rendering->ApplyMatrix(VhConvertColorMatrix(VhColorTypeXYZ, targets));
            xyz.SetType(VhColorTypeXYZ);
            targets = xyz;
        }
    }
    // Mapped XYZ and untouched source colours meet here, so the corrector gets Lab targets in
    // either case.
    targets = VhConvertColorMatrix(VhColorTypeLab, targets);

    sub.ContinueTo(0.5);
    const VhDeviceValueCorrector optimizer(metric, limit);
    VhObjectPtr<VhTrafoList> chain(new VhTrafoList, true);
    chain->Append(
        optimizer.CorrectLink(existing.Get(), destination.Get(), device, measured, targets, &sub),
        true);

    if (flags & ~kOptimizeLinkPreserveTVI)
    {
        const VhColorType srcType = chain->GetSrcType();
        VhObjectPtr<VhColorException> exception(
            CreateLinkException(srcType, chain->GetDstType(srcType), flags, range, list), true);
        // The front step sees the device values before the correction and the back step sees the
        // corrected output, so the exception takes part at both ends of the chain.
        chain->Prepend(new VhSetRefVectorTrafo(exception.Get(), false), true);
        chain->Append(exception.Get(), false);
    }
    // Built from the chain as it stands, so the exceptions above have to be in it already.
    if (flags & kOptimizeLinkPreserveTVI)
        chain->Prepend(VhPreserveTVIException(chain.Get(), source.Get(), destination.Get()), true);

    StoreMeasurementData(*link, device, measured,
                         GetOption("SaveProfilerData", "0").ToLong() & AmbrixStoredDataBits);
    ApplyHeaderOptions(*link);
    link->AddSequenceDescTag();
    sub.ContinueTo(1.0);
    // The refined link keeps the table layout of the link it refines where the grid is the same:
    // the nodes then lie where they lay, and what the measurement did not move stays as it was.
    VhObjectPtr<VhICCProfile> refined(GetOptionProfile("Src2DstProfile"), true);
    VhICCLutTag* layout = nullptr;
    if (refined.Get())
        if (VhICCTag* tag = refined->FindTag(VhICCSigA2B0))
            layout = static_cast<VhICCLutTag*>(tag->CastTo("VhICCLutTag"));
    const VhColorType srcType = chain->GetSrcType();
    // A 17-point table with 4 inputs and 4 outputs is reused for a 17-point CMYK to CMYK chain;
    // with a grid of 33 the tables are laid out anew.
    if (layout && layout->GetGridPoints() == grid &&
        layout->GetInputChannels() == VhColorTypeChannels(srcType) &&
        layout->GetOutputChannels() == VhColorTypeChannels(chain->GetDstType(srcType)))
        link->BuildFromTrafoInLayout(chain.Get(), *layout, 256, 256, &sub);
    else
        link->BuildFromTrafo(chain.Get(), 256, 256, grid, false, &sub);
    // Assigned last, because ApplyHeaderOptions reads the version from the old m_Profile, and an
    // error thrown earlier leaves that profile in place.
    m_Profile = *link;
}
