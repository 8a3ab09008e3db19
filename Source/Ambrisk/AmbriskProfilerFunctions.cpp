/*
 * Drives the profiler objects behind the C interface and builds device links from pairs of
 * profiles. A profiler is created, given chart data, a transform or options, and then computed
 * into a caller's profile or straight into a file. The link functions need no profiler: they read
 * two profile files, form one transform from source to destination device values, and hand it out
 * as a handle or bake it into a link file. Apart from the profilers themselves, the one piece of
 * shared state is the last save error, which is guarded by a mutex.
 */
#include "AmbriskEngineApi.h"
#include "AmbriskGuarded.h"
#include "AmbrixProfiler.h"
#include "VhABXTrafo.h"
#include "VhBuildColorModel.h"
#include "VhChannelAnalysis.h"
#include "VhColorDifference.h"
#include "VhColorSeparation.h"
#include "VhColors.h"
#include "VhDeviceLinkTrafo.h"
#include "VhDeviceValueCorrector.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhICCProfile.h"
#include "VhICCProfileLink.h"
#include "VhObjectPtr.h"
#include "VhPredefinedColorCharts.h"
#include "VhProgress.h"
#include "VhVector.h"
#include "VhVectorDataSet.h"

#include <cstring>
#include <memory>
#include <mutex>

namespace
{
constexpr int32_t LastErrorSize = 1024;
constexpr const char* EngineVersion = "1.9.114, build 19086";
// The rendering intent of links from measured charts, the curve size of computed links and the
// chart that samples a link for its fitted model.
constexpr int32_t kLinkExAbsolute = 3;
constexpr int32_t kLinkCurveEntries = 256;
constexpr int32_t kLinkFittingChart = 16;

// The text of the last failed save; written and read under the lock, as batch threads save too.
std::mutex gLastErrorLock;
// Starts as empty text, so a query before the first failed save answers an empty string. A later
// successful save does not clear it.
char gLastErrorString[LastErrorSize] = {};

AmbrixProfiler* Profiler(VhProfilerRef ref)
{
    return static_cast<AmbrixProfiler*>(ref);
}

// A private copy of the handle's whole path; a null handle gives an empty path.
VhFileSpec VhFileSpecFromRef(VhFileSpecRef ref)
{
    return ref ? VhFileSpec(static_cast<VhFileSpec*>(ref)->GetPath()) : VhFileSpec();
}

void SetLastError(const char* text)
{
    const std::lock_guard<std::mutex> lock(gLastErrorLock);
    // strncpy copies at most 1023 characters and pads a shorter text with zeros, so nothing of an
    // earlier, longer message remains. The last byte is set for texts that fill the buffer.
    strncpy(gLastErrorString, text, LastErrorSize - 1);
    gLastErrorString[LastErrorSize - 1] = 0;
}

// The template parameter hides the Profiler function in here and names the class to create. Every
// exception is caught, as none may cross the C interface; the caller sees null.
template <typename Profiler> VhProfilerRef NewProfiler()
{
    try
    {
        return new Profiler;
    }
    catch (...)
    {
        return nullptr;
    }
}
} // namespace

extern "C" VhProfilerRef VhNewVhProfilerRef(void)
{
    return NewProfiler<AmbrixProfiler>();
}

extern "C" VhProfilerRef VhNewMixProfilerRef(void)
{
    return NewProfiler<AmbrixMixProfiler>();
}

extern "C" void VhFreeVhProfilerRef(VhProfilerRef profiler)
{
    // Serves plain and mix profilers alike. The object is deleted through its base class, which
    // therefore needs a virtual destructor.
    delete Profiler(profiler);
}

extern "C" int32_t VhSetProfilerData(VhProfilerRef profiler, int32_t count,
                                     const VhVectorDataSet* device, const VhVectorDataSet* measured)
{
    if (!profiler) return VhArgErr;
    return AmbriskGuarded(
        [&]
        {
            // Both sets are read with the same count, since entry i of the measured values belongs
            // to entry i of the device values.
            Profiler(profiler)->SetDCSData(count, device);
            Profiler(profiler)->SetPCSData(count, measured);
        });
}

extern "C" int32_t VhSetProfilerTrafo(VhProfilerRef profiler, VhTrafoRef trafo)
{
    if (!profiler) return VhArgErr;
    return AmbriskGuarded(
        [&] { Profiler(profiler)->SetDeviceModel(VhABXTrafoGet(VhABXTrafoOf(trafo))); });
}

extern "C" int32_t VhCalcProfile(VhProfilerRef profiler, VhICCProfileRef profile,
                                 VhProgressFunc progress, void* userData)
{
    if (!profiler || !profile) return VhArgErr;
    return AmbriskGuarded(
        [&]
        {
            VhCallBackProgress callBack(progress, userData);
            // The result is assigned into the caller's profile only after the calculation has
            // returned. An exception on the way leaves that profile as it was, and on success its
            // handle stays the same while the contents are replaced.
            Profiler(profiler)->CalcProfileByType(&callBack);
            *static_cast<VhICCProfile*>(profile) = Profiler(profiler)->GetProfile();
        });
}

extern "C" int32_t VhSaveProfile(VhProfilerRef profiler, VhFileSpecRef spec,
                                 VhProgressFunc progress, void* userData)
{
    if (!profiler || !spec) return VhArgErr;
    try
    {
        VhCallBackProgress callBack(progress, userData);
        AmbrixProfiler* computer = Profiler(profiler);
        // The profile is calculated anew here, so no earlier VhCalcProfile call is needed. This
        // function has its own catch block to keep the error's text for the "LastErrorString"
        // option, besides returning its code.
        computer->CalcProfileByType(&callBack);
        computer->SaveProfileToFile(VhFileSpecFromRef(spec));
        return 0;
    }
    catch (const VhError& error)
    {
        SetLastError(error.GetText());
        return error.GetCode();
    }
}

extern "C" int32_t VhSetProfilerOption(VhProfilerRef profiler, const char* key, const char* value)
{
    if (!profiler) return VhArgErr;
    return Profiler(profiler)->SetOption(key ? key : "", value ? value : "");
}

extern "C" int32_t VhGetProfilerOption(VhProfilerRef profiler, const char* key, char* answer)
{
    if (!key) return VhArgErr;
    VhString text;
    // "Version" and "LastErrorString" belong to the engine, not to one profiler, so they are
    // answered before the handle is tested and work with a null profiler.
    if (strcmp(key, "Version") == 0)
        text = EngineVersion;
    else if (strcmp(key, "LastErrorString") == 0)
    {
        // The text is copied while the lock is held, because another thread's failed save may
        // overwrite the buffer at the same time.
        const std::lock_guard<std::mutex> lock(gLastErrorLock);
        text = gLastErrorString;
    }
    else
    {
        if (!profiler) return VhArgErr;
        text = Profiler(profiler)->GetOption(key, "");
    }
    if (answer) memcpy(answer, text.CStr(), static_cast<size_t>(text.Length()) + 1);
    return 0;
}

extern "C" int32_t VhSetOptionProfile(VhProfilerRef profiler, const char* key,
                                      VhICCProfileRef profile)
{
    if (!profiler) return VhArgErr;
    return Profiler(profiler)->SetOptionProfile(key ? key : "",
                                                static_cast<VhICCProfile*>(profile));
}

extern "C" int32_t VhImportProfilerOptions(VhProfilerRef profiler, VhFileSpecRef spec)
{
    // Unlike in the functions above, a null profiler counts as nothing to do and answers 0.
    if (!profiler) return 0;
    return AmbriskGuarded([&] { Profiler(profiler)->ImportOptions(VhFileSpecFromRef(spec)); });
}

extern "C" int32_t VhExportProfilerOptions(VhProfilerRef profiler, VhFileSpecRef spec)
{
    if (!profiler) return 0;
    return AmbriskGuarded([&]
                          { Profiler(profiler)->GetOptions().WriteFile(VhFileSpecFromRef(spec)); });
}

extern "C" int32_t VhSetMixProfilerProfile(VhProfilerRef profiler, VhFileSpecRef spec)
{
    if (!profiler || !spec) return VhArgErr;
    // Handles of both profiler kinds have the same type, so the class is tested at run time. A
    // handle from VhNewVhProfilerRef gives null here and is refused with VhArgErr.
    auto* mix = dynamic_cast<AmbrixMixProfiler*>(Profiler(profiler));
    if (!mix) return VhArgErr;
    return AmbriskGuarded([&] { mix->SetMixProfile(VhFileSpecFromRef(spec)); });
}

extern "C" void* VhGetProfilerSeparation(VhProfilerRef profiler, int32_t)
{
    if (!profiler) return nullptr;
    try
    {
        // The channel order is held locally until the separation has been created from it, and
        // released on return. The unnamed integer parameter has no effect on the result.
        VhObjectPtr<VhColorOrderTrafo> order(Profiler(profiler)->GetChannelOrder(), true);
        VhVector limits;
        double total = 0.0;
        VhColorSeparationBase* separation =
            Profiler(profiler)->CreateSeparation(limits, total, 0, order.Get());
        if (!separation) return nullptr;
        separation->SetSrcType(VhColorTypeCMY);
        return VhABXTrafoNew(separation, true);
    }
    catch (...)
    {
        return nullptr;
    }
}

extern "C" int32_t VhLinkProfiles2Trafo(VhTrafoRef* out, VhFileSpecRef source,
                                        VhFileSpecRef destination, int32_t intent, int32_t linkType)
{
    if (!out || !source || !destination) return VhArgErr;
    try
    {
        // The local pointer holds the link until return, so the handle is made with false to take
        // a hold of its own. On failure out is set to null, so the caller has no stale handle to
        // free.
        VhObjectPtr<VhDeviceLinkTrafo> link(VhCreateDeviceLinkTrafo(VhFileSpecFromRef(source),
                                                                    VhFileSpecFromRef(destination),
                                                                    intent, linkType),
                                            true);
        *out = VhABXTrafoNew(link.Get(), false);
        return 0;
    }
    catch (const VhError& error)
    {
        *out = nullptr;
        return error.GetCode();
    }
    catch (...)
    {
        *out = nullptr;
        return VhUnexpectedErr;
    }
}

extern "C" int32_t VhLinkProfiles(VhFileSpecRef link, VhFileSpecRef source,
                                  VhFileSpecRef destination, int32_t gridPoints, int32_t intent,
                                  int32_t linkType, VhProgressFunc progress, void* userData)
{
    if (!link || !source || !destination) return VhArgErr;
    return AmbriskGuarded(
        [&]
        {
            VhCallBackProgress callBack(progress, userData);
            VhObjectPtr<VhICCDeviceProfileLink> profile(new VhICCDeviceProfileLink(), true);
            VhObjectPtr<VhTrafo> trafo(VhCreateDeviceLinkTrafo(VhFileSpecFromRef(source),
                                                               VhFileSpecFromRef(destination),
                                                               intent, linkType),
                                       true);
            // A CMYK link of a type that separates anew is smoothed through a model of the
            // fitting chart; the chart is CMYK, so only a CMYK source can be sampled with it.
            if (trafo->GetDstType(trafo->GetSrcType()) == VhColorTypeCMYK && linkType > 0 &&
                trafo->GetSrcType() == VhColorTypeCMYK)
            {
                // Creating the link counts as the first half of the progress and sampling as the
                // second, so 40 percent of the sampling shows as 0.5 + 0.4 * 0.5 = 0.7.
                callBack.SetProgress(0.5);
                VhMatrix samples;
                VhMakePredefinedChart(samples, kLinkFittingChart);
                VhSubProgress sampling(&callBack, 0.5, 1.0);
                const VhMatrix results = trafo->ApplyMatrix(samples, &sampling);
                // The samples have already passed through the exact link, so the model is built
                // from the two matrices alone. The assignment then replaces that link, and
                // everything below works with the smoothed one.
                trafo = VhObjectPtr<VhTrafo>(VhBuildColorModel(samples, results, 0, nullptr), true);
                callBack.SetProgress(1.0);
            }
            const VhFileSpec linkFile = VhFileSpecFromRef(link);
            profile->SetDescriptionTag(linkFile.GetBaseName());
            profile->SetCopyrightTag(VhString(VhICCDefaultCopyright));
            profile->AddSequenceDescTag();
            profile->SetRenderingIntent(intent);
            // The caller chooses only the grid size; the curves on both sides have a fixed 256
            // entries. The tags are set before this, as WriteFile stores the profile as it stands
            // then.
            profile->BuildFromTrafo(trafo.Get(), kLinkCurveEntries, kLinkCurveEntries, gridPoints,
                                    false, nullptr);
            profile->WriteFile(linkFile, 0, false);
        });
}

// Only absolute colorimetry: the chart's measurements are absolute colours.
extern "C" int32_t VhLinkProfilesEx(VhFileSpecRef link, VhFileSpecRef source,
                                    VhFileSpecRef destination, int32_t count,
                                    const VhVectorDataSet* sourceDevice,
                                    const VhVectorDataSet* printed, const VhVectorDataSet* measured,
                                    int32_t gridPoints, int32_t intent, VhProgressFunc progress,
                                    void* userData)
{
    if (!link || !source || !destination || intent != kLinkExAbsolute) return VhArgErr;
    return AmbriskGuarded(
        [&]
        {
            VhCallBackProgress callBack(progress, userData);
            VhObjectPtr<VhICCProfile> sourceProfile(new VhICCProfile(), true);
            sourceProfile->ReadFile(VhFileSpecFromRef(source), VhICCReadAll);
            VhObjectPtr<VhICCProfile> destinationProfile(new VhICCProfile(), true);
            destinationProfile->ReadFile(VhFileSpecFromRef(destination), VhICCReadAll);
            // The three sets run in parallel: entry i holds the source values of a patch, the
            // device values printed for it and the colour measured from that print. They must
            // therefore all have count entries.
            const VhMatrix sourceValues = VhMatrixFromDataSet(count, sourceDevice);
            const VhMatrix printedValues = VhMatrixFromDataSet(count, printed);
            const VhMatrix measuredValues = VhMatrixFromDataSet(count, measured);
            // Both models use the absolute intent, so that the colours they predict can be
            // compared with the absolute measurements.
            VhObjectPtr<VhTrafo> sourceModel(
                sourceProfile->CreateDeviceToPCSTrafo(kLinkExAbsolute, VhICCOwnTables, nullptr),
                true);
            VhObjectPtr<VhTrafo> destinationModel(destinationProfile->CreateDeviceToPCSTrafo(
                                                      kLinkExAbsolute, VhICCOwnTables, nullptr),
                                                  true);
            // The source profile tells which colour each patch should have; the corrector works
            // from these targets and the measured colours.
            const VhMatrix targets = sourceModel->ApplyMatrix(sourceValues);
            callBack.SetProgress(0.7);
            const VhDeviceValueCorrector corrector(VhColorDifference::Perceptual, 0.0);
            // Fitting fills the last 30 percent of the progress, so half of it shows as 0.85.
            VhSubProgress fitting(&callBack, 0.7, 1.0);
            VhObjectPtr<VhTrafo> linkTrafo(
                corrector.CorrectedLink(destinationModel.Get(), sourceValues, printedValues,
                                        measuredValues, targets, &fitting),
                true);
            callBack.SetProgress(1.0);
            const VhFileSpec linkFile = VhFileSpecFromRef(link);
            VhObjectPtr<VhICCDeviceProfileLink> profile(new VhICCDeviceProfileLink(), true);
            profile->SetDescriptionTag(linkFile.GetBaseName());
            profile->SetCopyrightTag(VhString(VhICCDefaultCopyright));
            profile->AddSequenceDescTag();
            profile->SetRenderingIntent(kLinkExAbsolute);
            profile->BuildFromTrafo(linkTrafo.Get(), kLinkCurveEntries, kLinkCurveEntries,
                                    gridPoints, false, nullptr);
            profile->WriteFile(linkFile, 0, false);
        });
}
