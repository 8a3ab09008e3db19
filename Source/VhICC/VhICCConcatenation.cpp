/*
 * Builds one transform chain from a row of profiles by appending, for each, a step between its
 * data space and its connection space. The colour type at the end of the list is the state that
 * steers the work: it decides from which side a profile is entered and whether a conversion must
 * come first. Input, monitor and printer profiles may add a second step, so that the next profile
 * finds the space it needs. Intent 19 puts a white adaptation between two profiles, for which the
 * destination's own tables may be searched.
 */
#include "VhICCConcatenation.h"

#include "VhColorTools.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhICCProfile.h"
#include "VhObjectPtr.h"
#include "VhTrafoList.h"
#include "VhWhiteXYZTrafo.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr int32_t kRelativeLightnessIntent = 19;
constexpr int32_t kMaxFiles = 10;
constexpr int32_t kBradford = 2;

// An empty list answers 0, which VhICCConcatenateProfile takes as fitting either side of a
// profile.
VhColorType CurrentType(VhTrafoList* list)
{
    return list->GetCount() == 0 ? 0 : list->GetDstType(0);
}

bool EnteredFromDataSide(const VhICCHeader& header)
{
    return header.deviceClass == VhICCClassLink || header.deviceClass == VhICCClassAbstract;
}

// Links and abstract profiles are left out, so they add one step and are not left again.
bool MayLeaveAgain(const VhICCHeader& header)
{
    return header.deviceClass == VhICCClassInput || header.deviceClass == VhICCClassMonitor ||
           header.deviceClass == VhICCClassPrinter;
}

// The later profile that is not null, or null at the end.
VhICCProfile* NextProfile(int32_t count, VhICCProfile* const* profiles, int32_t from)
{
    for (int32_t k = from + 1; k < count; ++k)
        if (profiles[k]) return profiles[k];
    return nullptr;
}

int32_t PreviousPosition(VhICCProfile* const* profiles, int32_t before)
{
    for (int32_t k = before - 1; k >= 0; --k)
        if (profiles[k]) return k;
    return -1;
}
} // namespace

bool VhICCConcatenateProfile(VhTrafoList* list, VhICCProfile* profile, int32_t intent, bool forward)
{
    const VhICCHeader& header = profile->GetHeader();
    const VhColorType d = CurrentType(list);
    const VhColorType cs = header.colorSpace;
    const VhColorType pcs = header.pcs;
    const bool fitsData = VhColorTypesCompatible(d, cs);
    const bool fitsPCS = VhColorTypesCompatible(d, pcs);

    // The preferred side first, the other one when the chain does not fit it.
    const bool preferData = forward || EnteredFromDataSide(header);
    // A chain in Lab with forward false meets a printer profile of CMYK data and Lab PCS: the PCS
    // side fits, so toPCS is false and the step runs to the device. With forward true the data
    // side is tried first, does not fit, and the same step results. An empty chain takes the
    // preferred side.
    bool toPCS;
    if (preferData)
        toPCS = d == 0 || fitsData;
    else
        toPCS = !(d == 0 || fitsPCS);
    const bool fits = d == 0 || (toPCS ? fitsData : fitsPCS);
    if (!fits)
        VH_THROW_MSG(VhTrafoCreationErr,
                     VhString::Format("a profile of data space '%s' and PCS '%s' cannot follow a "
                                      "chain that ends in '%s'",
                                      VhColorTypeName(cs).CStr(), VhColorTypeName(pcs).CStr(),
                                      VhColorTypeName(d).CStr())
                         .CStr());

    // The step is created before anything is appended, so a profile that cannot deliver it leaves
    // the list as it was.
    VhObjectPtr<VhTrafo> step(toPCS
                                  ? profile->CreateDeviceToPCSTrafo(intent, VhICCOwnTables, nullptr)
                                  : profile->CreatePCSToDeviceTrafo(intent),
                              true);
    const VhColorType stepType = step->GetSrcType();
    // The chain type and the step type may be compatible without being equal, such as two CIE
    // types; the conversion bridges them. An empty chain has nothing to convert from.
    if (d != 0 && d != stepType) list->Append(new VhDefaultColorTrafo(d, stepType), true);
    list->Append(step.Get(), false);
    // After a PCS-to-device step the chain stands in device values; after a device-to-PCS step
    // only a link to a device space leaves it there.
    return toPCS ? VhIsDeviceColorType(pcs) : true;
}

void VhICCConcatenate(VhTrafoList* list, int32_t count, VhICCProfile* const* profiles,
                      const int32_t* intents, int32_t mode)
{
    if (!profiles) VH_THROW_MSG(VhArgErr, "the profile array is null");
    int32_t intent = intents && count > 0 ? intents[0] : 0;
    bool forward = true;
    for (int32_t i = 0; i < count; ++i)
    {
        VhICCProfile* p = profiles[i];
        if (!p) continue;
        // While the chain stands in a connection space, the intent of the profile before stays in
        // force. For [source, printer, proofer] with intents a, b, c, the source and the way into
        // the printer use a, the way out of the printer and into the proofer use b, and a final
        // return in mode 1 uses c.
        if (intents && VhIsDeviceColorType(CurrentType(list))) intent = intents[i];
        intent = p->ResolveIntent(intent);

        const int32_t j = PreviousPosition(profiles, i);
        // A profile at position 0 does not count as a predecessor here.
        if (j >= 1 && VhIsCIEColorType(CurrentType(list)))
            list->Append(VhCreateRelativeLightnessTrafo(profiles[j], p, intent), true);

        forward = VhICCConcatenateProfile(list, p, intent, forward);
        if (intents) intent = p->ResolveIntent(intents[i]);

        // The count includes null entries: a single profile with count 1 gets one step whatever
        // the mode, while one beside a null entry can still be left again in mode 1.
        if (count <= 1 || !MayLeaveAgain(p->GetHeader())) continue;
        VhICCProfile* next = NextProfile(count, profiles, i);
        const bool atEnd = next == nullptr;
        const bool inPCS = VhIsCIEColorType(CurrentType(list));
        const bool nextTakesDevice = next && EnteredFromDataSide(next->GetHeader()) &&
                                     VhIsDeviceColorType(next->GetHeader().colorSpace);
        // The same profile is applied a second time in three cases: the chain is in PCS but the
        // next profile takes device values, the chain is in device values but the next one does
        // not start from them, or mode 1 asks for PCS at the end. The updated forward flag makes
        // this step run the opposite way.
        if ((inPCS && nextTakesDevice) || (!inPCS && !atEnd && !nextTakesDevice) ||
            (mode == 1 && !inPCS && atEnd))
            forward = VhICCConcatenateProfile(list, p, intent, forward);
    }
}

void VhICCConcatenateFiles(VhTrafoList* list, int32_t count, const VhFileSpec* const* fileSpecs,
                           const int32_t* intents, int32_t mode)
{
    if (!fileSpecs) VH_THROW_MSG(VhArgErr, "the profile file array is null");
    if (count > kMaxFiles)
        VH_THROW_MSG(
            VhBufferTooSmall,
            VhString::Format("%d profile files; at most %d can be concatenated", count, kMaxFiles)
                .CStr());
    // The holders release every profile read, also when reading or concatenating fails.
    std::vector<VhObjectPtr<VhICCProfile>> held(std::max(count, 0));
    // A negative count would turn into a huge vector size, hence the lower bound of 0.
    std::vector<VhICCProfile*> profiles(std::max(count, 0), nullptr);
    for (int32_t i = 0; i < count; ++i)
    {
        if (!fileSpecs[i]) continue;
        held[i] = VhObjectPtr<VhICCProfile>(new VhICCProfile, true);
        held[i]->ReadFile(*fileSpecs[i], VhICCReadAll);
        profiles[i] = held[i].Get();
    }
    // Concatenation starts once all files are read, so a read error leaves the list untouched.
    VhICCConcatenate(list, count, profiles.data(), intents, mode);
}

namespace
{
constexpr double kMonitorWhiteTolerance = 0.02;
constexpr int32_t kAbsoluteIntent = 3;

// The source white scaled as far as the destination still reproduces it at absolute colorimetric
// intent, searched upwards from a quarter of the destination's media white in eighths of it.
// A destination that cannot print even the start keeps its media white.
VhVector ReproducibleWhite(const VhVector& srcWhite, const VhVector& media,
                           VhICCProfile& destination, double tolerance)
{
    // With a source white of Y 100 and a media white of Y 80 the unit is 0.8: the search starts at
    // Y 20 and climbs in steps of Y 10, keeping the proportions of the source white.
    const double unit = media.GetValue(1) / srcWhite.GetValue(1);
    VhObjectPtr<VhTrafo> toDevice(destination.CreatePCSToDeviceTrafo(kAbsoluteIntent), true);
    VhObjectPtr<VhTrafoList> fromWhite(new VhTrafoList, true);
    fromWhite->Append(new VhDefaultColorTrafo(srcWhite.GetType(), toDevice->GetSrcType()), true);
    fromWhite->Append(toDevice.Get(), false);
    VhObjectPtr<VhTrafo> back(
        destination.CreateDeviceToPCSTrafo(kAbsoluteIntent, VhICCOwnTables, nullptr), true);
    VhVector white;
    VhVector device;
    if (!VhFindWhiteScale(*fromWhite, back.Get(), VhScaleVector(unit / 4, srcWhite),
                          VhScaleVector(unit / 8, srcWhite), white, device, tolerance))
        return media;
    return white;
}
} // namespace

VhTrafo* VhCreateRelativeLightnessTrafo(VhICCProfile* source, VhICCProfile* destination,
                                        int32_t intent)
{
    if (intent != kRelativeLightnessIntent || !source || !destination) return nullptr;
    if (!VhIsCIEColorType(source->GetHeader().pcs) ||
        !VhIsCIEColorType(destination->GetHeader().pcs))
        return nullptr;
    VhVector srcWhite;
    source->GetMediaWhitePoint(srcWhite, true);
    const uint32_t dstClass = destination->GetHeader().deviceClass;
    VhVector media;
    destination->GetMediaWhitePoint(media, false);
    VhVector dstWhite;
    if (dstClass == VhICCClassMonitor || dstClass == VhICCClassPrinter)
        dstWhite = ReproducibleWhite(srcWhite, media, *destination,
                                     dstClass == VhICCClassMonitor ? kMonitorWhiteTolerance : 0);
    else
    {
        // Other destinations get the source white scaled down until no component exceeds theirs.
        double ratio = media.GetValue(0) / srcWhite.GetValue(0);
        // One common ratio keeps the chromaticity of the source white. A source of (90, 100, 80)
        // and a media white of (81, 80, 72) give ratios 0.9, 0.8 and 0.9; the smallest yields (72,
        // 80, 64).
        for (int32_t c = 1; c < 3; ++c)
            ratio = std::min(ratio, media.GetValue(c) / srcWhite.GetValue(c));
        dstWhite = VhScaleVector(ratio, srcWhite);
    }
    return new VhWhiteXYZTrafo(srcWhite, dstWhite, kBradford);
}
