/*
 * Computes a device link profile from a source, a destination and an optional abstract profile or
 * transform. The main method resolves these ends from the options, settles grid, separation and
 * exception flags, and runs one or two link computations whose results are chained. The chain is
 * then sampled into the link's table, after which the channel tables and, on request, the original
 * profiles are added. The steps depend on each other: the grid feeds quality and exception list,
 * and a channel order must be applied to the destination before anything is computed from it.
 */
#include "AmbrixProfiler.h"

#include "VhColorDifference.h"
#include "VhColorException.h"
#include "VhColorSeparation.h"
#include "VhColors.h"
#include "VhDeviceLinkCheck.h"
#include "VhDeviceLinkTrafo.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhFilterICCProfile.h"
#include "VhICCProfileLink.h"
#include "VhObjectPtr.h"
#include "VhProgress.h"
#include "VhTrafoList.h"
#include "VhChannelAnalysis.h"

namespace
{
// The first two constants are link types, the next two are metrics for SetMetric, and the last two
// are request bits inside the exception flags.
constexpr int32_t kDeviceLinkKeepSeparation = 1;
constexpr int32_t kDeviceLinkInkSaving2 = 9;
constexpr int32_t kDeviceLinkInkSaveMetric = 31;
constexpr int32_t kDeviceLinkOOGv1Metric = 20;
constexpr uint32_t kDeviceLinkAutoOn = 0x10000000;
constexpr uint32_t kDeviceLinkAutoOff = 0x20000000;

// The link's chroma factor grows with a positive percentage: +50 gives 1.5, -50 gives 0.667.
double DeviceLinkChromaFactor(int32_t percent)
{
    // The divisor for a negative percentage is above 100, so it cannot become zero; -100 gives
    // 0.5.
    return percent >= 0 ? (100.0 + percent) / 100.0 : 100.0 / (100.0 - percent);
}

// Tells an absent or empty option from an explicit "0", which ToLong alone could not do. "DLType"
// needs this, since 0 is a link type of its own there.
bool DeviceLinkOptionSet(AmbrixProfiler& profiler, const char* key)
{
    return !profiler.GetOption(key, "").IsEmpty();
}
} // namespace

// A non-zero option is counted backwards, so 1 gives 3 and 3 gives 1. An option of 0 leaves the
// choice to the grid: 5 gives 3, 6 gives 2, 17 gives 1, and a grid below 4 gives 0.
int32_t AmbrixLinkQuality(int32_t option, int32_t grid)
{
    if (option != 0) return 4 - option;
    if (grid < 4) return 0;
    if (grid <= 5) return 3;
    if (grid == 6) return 2;
    return 1;
}

// Each end is tried as a profile first and as a transform only if that fails, so at most one of
// the two pointers is set per end. Both stay empty when the option yields neither, and callers
// have to test them. Without any source, srcType keeps its initial value.
AmbrixLinkEnds AmbrixGetLinkEnds(AmbrixProfiler& profiler, int32_t intent)
{
    AmbrixLinkEnds ends;
    ends.source = VhObjectPtr<VhICCProfile>(profiler.GetOptionProfile("SrcProfile"), true);
    ends.destination = VhObjectPtr<VhICCProfile>(profiler.GetOptionProfile("DstProfile"), true);
    ends.abstract = VhObjectPtr<VhICCProfile>(profiler.GetOptionProfile("AbstProfile"), true);
    if (!ends.source.Get())
        ends.sourceTrafo =
            VhObjectPtr<VhTrafo>(profiler.GetOptionTrafo("SrcProfile", intent, 0), true);
    if (!ends.destination.Get())
        ends.destinationTrafo =
            VhObjectPtr<VhTrafo>(profiler.GetOptionTrafo("DstProfile", intent, 0), true);
    if (!ends.abstract.Get())
        ends.abstractTrafo = VhObjectPtr<VhTrafo>(
            profiler.GetOptionTrafo("AbstProfile", intent, VhICCOwnTables), true);
    if (ends.source.Get())
        ends.srcType = ends.source->GetHeader().colorSpace;
    else if (ends.sourceTrafo.Get())
        ends.srcType = ends.sourceTrafo->GetSrcType();
    return ends;
}

VhString AmbrixExceptionList(AmbrixProfiler& profiler, int32_t grid)
{
    const VhString list = profiler.GetOption("DLExceptionList", "");
    // An empty list stays empty, so a grid line is not passed on by itself.
    if (list.IsEmpty()) return list;
    return VhString::Format("GridSize %d\n", grid) + list;
}

// The option is a percentage and the result a fraction. A missing option gives 0.01, the same as
// "1", while an explicit "0" gives 0.
double AmbrixExceptionRange(AmbrixProfiler& profiler)
{
    const VhString range = profiler.GetOption("DLExceptionRange", "");
    return range.IsEmpty() ? 0.01 : range.ToDouble() * 0.01;
}

VhColorException* AmbrixProfiler::CreateLinkException(VhColorType srcType, VhColorType dstType,
                                                      uint32_t flags, double range,
                                                      const VhString& list)
{
    VhObjectPtr<VhColorException> exception(new VhColorException(srcType, dstType), true);
    exception->SetFlags(flags | VhColorException::FilterExceptions);
    exception->SetTolerance(range);
    exception->SetParameters(list);
    // The extra reference makes up for the one that the local pointer gives back on return. It
    // passes to the caller, who has to release it.
    exception->Retain();
    return exception.Get();
}

// Bit 0 of "SaveProfiles" stands for the source and bit 1 for the destination, so 3 embeds both.
// The data is read from the files named in the options, so a destination whose channels were
// reordered in memory is embedded in its original form. An end that was given only as a transform
// is not embedded.
void AmbrixEmbedLinkedProfiles(AmbrixProfiler& profiler, VhICCProfile& target, bool hasSource,
                               bool hasDestination)
{
    const int32_t save = profiler.GetOption("SaveProfiles", "").ToLong();
    const VhString source = profiler.GetOption("SrcProfile", "");
    const VhString destination = profiler.GetOption("DstProfile", "");
    if (hasSource && (save & 1) && !source.IsEmpty())
        target.SetDataTagFromFile(VhFourCC("PSRC"), VhFileSpec(source));
    if (hasDestination && (save & 2) && !destination.IsEmpty())
        target.SetDataTagFromFile(VhFourCC("PDST"), VhFileSpec(destination));
}

// Runs one configured pass; all setters must have been called on the link before.
void AmbrixProfiler::ComputeDeviceLink(VhDeviceLinkTrafo& link, VhProgress* progress)
{
    link.Build(progress);
}

// Collects the options first, then computes, and assigns m_Profile as its last step. The
// measurement matrices are cleared at the start and stay empty even if a later step throws.
void AmbrixProfiler::CalcDeviceLink(VhProgress* progress)
{
    // A device link comes from profiles and transform options only.
    m_DeviceValues = VhMatrix();
    m_MeasuredValues = VhMatrix();

    VhObjectPtr<VhICCDeviceProfileLink> link(new VhICCDeviceProfileLink, true);
    VhObjectPtr<VhTrafoList> chain(new VhTrafoList, true);
    VhSubProgress sub(progress, 0.0, 1.0);

    const int32_t intent = GetRenderingIntent();
    AmbrixLinkEnds ends = AmbrixGetLinkEnds(*this, intent);
    const VhObjectPtr<VhICCProfile>& source = ends.source;
    // A reference into ends that is not const, like destinationTrafo below, because a channel
    // order replaces the object it points to.
    VhObjectPtr<VhICCProfile>& destination = ends.destination;
    const VhObjectPtr<VhICCProfile>& abstract = ends.abstract;
    const VhObjectPtr<VhTrafo>& sourceTrafo = ends.sourceTrafo;
    VhObjectPtr<VhTrafo>& destinationTrafo = ends.destinationTrafo;
    const VhObjectPtr<VhTrafo>& abstractTrafo = ends.abstractTrafo;
    const VhColorType srcType = ends.srcType;
    VhObjectPtr<VhTrafo> dstToDst(GetOptionTrafo("Dst2DstProfile", 0, VhICCOwnTables), true);
    VhObjectPtr<VhTrafo> merge(GetOptionTrafo("DLMergeProfile", 0, VhICCOwnTables), true);

    const int32_t intent2 = GetOption("PerceptualCompression2", "0").ToLong();
    int32_t metric = VhColorDifference::TypeFromName(GetOption("OOGMethod", "-1").CStr());
    const int32_t multicolour = GetOption("MultvEradeGeneration", "0").ToLong();
    const double chroma = DeviceLinkChromaFactor(GetOption("ChromaCompression", "0").ToLong());
    const double mergeFactor = GetOption("PerceptualCompressionMergeFactor", "0").ToDouble() * 0.01;
    // Zero when the destination is only a transform; the choice of the progress share below then
    // treats it like one with up to three channels.
    const int32_t dstChannels =
        destination.Get() ? VhColorTypeChannels(destination->GetHeader().colorSpace) : 0;

    VhObjectPtr<VhColorOrderTrafo> order(GetChannelOrder(), true);
    if (order.Get())
    {
        if (destination.Get())
        {
            // The order goes into a copy, so the profile obtained from the options is not changed.
            VhObjectPtr<VhICCProfile> reordered(new VhICCProfile(*destination), true);
            VhApplyChannelOrder(reordered.Get(), order.Get());
            destination = reordered;
        }
        else if (destinationTrafo.Get())
            destinationTrafo = VhObjectPtr<VhTrafo>(
                AmbrixChainWithOrder(destinationTrafo.Get(), order.Get()), true);
    }

    // A negative metric counts as not chosen. Only then, and only for intent 0 with a destination
    // profile of this creator, is the metric replaced; an explicit "OOGMethod" wins.
    if (intent == 0 && metric < 0 && destination.Get() &&
        destination->GetHeader().creator == VhFourCC("DAZ "))
        metric = kDeviceLinkOOGv1Metric;

    int32_t grid = 0, a2b1 = 0, a2b2 = 0, b2a0 = 0, b2a1 = 0, b2a2 = 0, gamut = 0;
    // Only the first of the seven sizes is used for a link, as the grid of its single table.
    CalcGridSizes(srcType, grid, a2b1, a2b2, b2a0, b2a1, b2a2, gamut);
    const int32_t quality = AmbrixLinkQuality(GetOption("DLQuality", "0").ToLong(), grid);

    int32_t linkType = kDeviceLinkKeepSeparation;
    if (DeviceLinkOptionSet(*this, "DLType")) linkType = GetOption("DLType", "").ToLong();
    const int32_t autoMode =
        (linkType == 7 || linkType == 8 || linkType == 9 || linkType == 13) ? 4 : 0;
    VhVector limits;
    double total = 400.0;
    // This call has to stay ahead of the passes, which use the separation together with limits and
    // total.
    VhObjectPtr<VhColorSeparationBase> separation(
        CreateSeparation(limits, total, autoMode, order.Get()), true);

    uint32_t flags = 0, optimizeFlags = 0;
    if (DeviceLinkOptionSet(*this, "DLExceptions"))
        flags = uint32_t(GetOption("DLExceptions", "").ToLong());
    const VhString list = AmbrixExceptionList(*this, grid);
    if (DeviceLinkOptionSet(*this, "DLOptimizeExceptions"))
        optimizeFlags = uint32_t(GetOption("DLOptimizeExceptions", "").ToLong());
    const double range = AmbrixExceptionRange(*this);
    const double replaceCMY = GetOption("DLReplaceCMY", "0").ToDouble() * 0.01;
    const double addBlack = GetOption("DLAddBlack", "0").ToDouble() * 0.01;
    const double addCMY = GetOption("DLAddCMY", "0").ToDouble() * 0.01;
    const VhString bypassText = GetOption("DLBypassBlack", "100");
    // The value -1 marks "auto", in upper or lower case. Other values go on as written, without
    // the factor 0.01 applied to the ink percentages above.
    const double bypass = bypassText.CompareNoCase("auto") == 0 ? -1.0 : bypassText.ToDouble();
    const double inkRange = GetOption("DLOptimizeInkRange", "0.2").ToDouble();
    const double inkClipping = GetOption("DLOptimizeInkRangeClipping", "1").ToDouble();
    const int32_t blackPreference = GetOption("PreferBlackTAC", "0").ToDouble() > 0.0 ? 4 : 0;

    const bool sameProfile = IsSameProfile("SrcProfile", "DstProfile");
    // Source and destination are the same profile and no abstract profile intervenes, so extra
    // exception bits are switched on according to the link type. They are only added with OR, so
    // bits set by the user remain.
    if (sameProfile && !DeviceLinkOptionSet(*this, "AbstProfile") && inkClipping > 0.0)
    {
        flags |= 0x10f0;
        if (linkType == 1 || linkType == 2 || linkType == 14)
        {
            flags |= 0xa100;
            optimizeFlags |= 0x82200;
        }
        else if (linkType == 8 || linkType == 9 || linkType == 13)
        {
            flags |= 0x8100;
            optimizeFlags |= 0x80200;
            // The defaults of 0 meet all three conditions. Asking for less replacement, less black
            // or more CMY keeps this bit from being added here.
            if (replaceCMY >= 0.0 && addBlack >= 0.0 && addCMY <= 0.0)
            {
                flags |= 0x2000;
                optimizeFlags |= 0x2000;
            }
        }
    }

    // One request bit in either set of flags is enough to start the automatic choice for both. It
    // runs after the bits for identical profiles were added, so these take part in it as well.
    if ((flags | optimizeFlags) & (kDeviceLinkAutoOn | kDeviceLinkAutoOff))
    {
        VhDeviceLinkCheck check;
        check.Setup(source.Get(), destination.Get(), intent, linkType);
        VhString report;
        uint32_t proposed = 0, removed = 0;
        check.ChooseExceptions(report, proposed, removed);
        // Removals apply to both sets, but proposals go to the optimizing set only, which is why 0
        // is passed here.
        flags = VhCombineExceptionFlags(flags, 0, removed);
        optimizeFlags = VhCombineExceptionFlags(optimizeFlags, proposed, removed);
        // The final flags are stored as options of their own, which leaves the user's
        // "DLExceptions" and "DLOptimizeExceptions" as they were given.
        SetOption("DLExceptions-Auto", VhString::Format("%u", flags));
        SetOption("DLOptimizeExceptions-Auto", VhString::Format("%u", optimizeFlags));
    }

    ApplyHeaderOptions(*link);
    link->AddSequenceDescTag();
    // Loaded profiles can identify the sequence only if no used end is a bare transform. A missing
    // abstract end is fine; otherwise the file names from the options are used.
    if (source.Get() && destination.Get() && (abstract.Get() || !abstractTrafo.Get()))
        link->SetSequenceIdTag(source.Get(), abstract.Get(), destination.Get());
    else
        link->SetSequenceIdTagFromFiles(GetOption("SrcProfile", ""), GetOption("AbstProfile", ""),
                                        GetOption("DstProfile", ""));

    // Part of the progress range reserved for the link computation; building the table gets the
    // rest. With 0.9 a single pass ends at 0.9, and two passes end at 0.45 and 0.9. The cases
    // below reserve just 0.1.
    double share = 0.9;
    if (quality < 1 || (linkType == 0 && dstChannels > 3) ||
        (dstChannels <= 3 && (intent <= 3 || intent == 9 || intent == 10)))
        share = 0.1;

    // Identical profiles always take the single pass, where the ink saving metric is set instead
    // of adding a second computation.
    const bool twoPasses = GetOption("DLApplyInkSave", "0").ToLong() != 0 && !sameProfile;
    if (!twoPasses)
    {
        VhObjectPtr<VhDeviceLinkTrafo> trafo(new VhDeviceLinkTrafo, true);
        trafo->SetLinkType(linkType);
        trafo->SetRenderingIntents(intent, intent2, mergeFactor);
        trafo->SetChromaScale(chroma);
        trafo->SetSource(source.Get(), sourceTrafo.Get(), false);
        trafo->SetDestination(destination.Get(), destinationTrafo.Get(), false);
        trafo->SetAbstract(abstract.Get(), abstractTrafo.Get(), false);
        trafo->SetInkLimits(limits, total, 1);
        trafo->SetInkAdjustments(replaceCMY, addBlack, addCMY);
        trafo->SetSeparation(separation.Get(), false);
        trafo->SetInkRangeOptimization(inkRange, inkClipping);
        trafo->SetExceptions(flags, optimizeFlags, range, bypass, list);
        trafo->SetQuality(quality, multicolour, blackPreference);
        trafo->SetMetric(metric, -1.0);
        // Has to follow the call above, because it replaces the metric taken from the options.
        if (sameProfile) trafo->SetMetric(kDeviceLinkInkSaveMetric, -1.0);
        trafo->SetMergeTrafo(merge.Get(), false);
        sub.ContinueTo(share);
        ComputeDeviceLink(*trafo, &sub);
        // Passed with false because trafo holds its own reference, unlike an object appended
        // straight from new.
        chain->Append(trafo.Get(), false);
    }
    else
    {
        VhObjectPtr<VhDeviceLinkTrafo> first(new VhDeviceLinkTrafo, true);
        first->SetLinkType(linkType);
        first->SetSeparation(separation.Get(), false);
        // The ink work is split between the passes so that nothing is applied twice: black and CMY
        // are added here, while CMY replacement and the ink limits are left to the second pass.
        first->SetInkAdjustments(0.0, addBlack, addCMY);
        first->SetRenderingIntents(intent, intent2, mergeFactor);
        first->SetChromaScale(chroma);
        first->SetSource(source.Get(), sourceTrafo.Get(), false);
        first->SetDestination(destination.Get(), destinationTrafo.Get(), false);
        first->SetAbstract(abstract.Get(), abstractTrafo.Get(), false);
        first->SetInkRangeOptimization(inkRange, inkClipping);
        first->SetExceptions(flags, optimizeFlags, range, bypass, list);
        first->SetQuality(quality, multicolour, blackPreference);
        first->SetMetric(metric, -1.0);
        first->SetMergeTrafo(merge.Get(), false);
        sub.ContinueTo(share * 0.5);
        ComputeDeviceLink(*first, &sub);

        // The ink saving runs on the destination's own colours, relative colorimetric.
        VhObjectPtr<VhDeviceLinkTrafo> second(new VhDeviceLinkTrafo, true);
        second->SetLinkType(kDeviceLinkInkSaving2);
        second->SetRenderingIntents(1, 0, 0.0);
        // Both ends are the destination, in its reordered form if there is a channel order, so
        // this pass takes over the channel layout that the first one delivers. Source, abstract
        // end, chroma scale and merge transform have already had their effect there.
        second->SetSource(destination.Get(), destinationTrafo.Get(), false);
        second->SetDestination(destination.Get(), destinationTrafo.Get(), false);
        second->SetInkLimits(limits, total, 1);
        second->SetInkAdjustments(replaceCMY, 0.0, 0.0);
        second->SetInkRangeOptimization(inkRange, inkClipping);
        second->SetExceptions(flags, optimizeFlags, range, bypass, list);
        second->SetQuality(quality, multicolour, blackPreference);
        second->SetMetric(kDeviceLinkInkSaveMetric, -1.0);
        sub.ContinueTo(share);
        ComputeDeviceLink(*second, &sub);
        // The order matters: the first link leads from source to destination, and the second one
        // turns these destination colours into ink-saving ones.
        chain->Append(first.Get(), false);
        chain->Append(second.Get(), false);
    }

    // The passes worked with the reordered destination, so the order transform comes directly
    // after them and before any destination to destination conversion.
    if (order.Get()) chain->Append(order.Get(), false);
    if (dstToDst.Get()) chain->Append(dstToDst.Get(), false);
    sub.ContinueTo(1.0);
    // Here the chain is turned into the link's table, so a transform appended later would have no
    // effect on the profile.
    link->BuildFromTrafo(chain.Get(), 256, 256, grid, false, &sub);

    // Follows the building of the table because the colour spaces of both sides are read from the
    // link's header. The first call covers the source channels, the second the destination
    // channels.
    WriteChannelTables(*link, source.Get(), sourceTrafo.Get(), false);
    WriteChannelTables(*link, destination.Get(), destinationTrafo.Get(), true);
    AmbrixEmbedLinkedProfiles(*this, *link, source.Get() != nullptr, destination.Get() != nullptr);
    m_Profile = *link;
}
