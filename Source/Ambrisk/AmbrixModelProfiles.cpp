/*
 * Produces a profile in one of three ways: by sampling the device model into tables, by deriving a
 * simulation from an existing profile, or by running chosen tables of a profile copy through an
 * edit transform. Each way works on a local profile and assigns it to m_Profile as its last step,
 * so an error thrown earlier never reaches that assignment.
 */
#include "AmbrixProfiler.h"

#include "VhBuildColorModel.h"
#include "VhColorType.h"
#include "VhDerivedProfiles.h"
#include "VhError.h"
#include "VhFilterICCProfile.h"
#include "VhICCProfileAuto.h"
#include "VhICCProfilePrtr.h"
#include "VhICCTag.h"
#include "VhObjectPtr.h"
#include "VhProgress.h"
#include "VhTrafo.h"

namespace
{
// The LUT tags an edit may change, each with the option of its edit mode.
struct EditProfileTable
{
    uint32_t signature;
    const char* option;
};
constexpr EditProfileTable kEditProfileTables[] = {
    {VhFourCC("A2B0"), "A2B0EditMode"}, {VhFourCC("A2B1"), "A2B1EditMode"},
    {VhFourCC("A2B2"), "A2B2EditMode"}, {VhFourCC("B2A0"), "B2A0EditMode"},
    {VhFourCC("B2A1"), "B2A1EditMode"}, {VhFourCC("B2A2"), "B2A2EditMode"}};
// Edit-mode bits: input curves, output curves, grid.
constexpr int32_t kEditInputCurves = 1;
constexpr int32_t kEditOutputCurves = 2;
// The values are bits that add up: mode 5 filters the input curves and the grid but leaves the
// output curves, and mode 0 leaves the table as it is.
constexpr int32_t kEditGrid = 4;
} // namespace

void AmbrixProfiler::CalcProfileFromModel(VhProgress* progress)
{
    VhSubProgress sub(progress, 0.0, 1.0);
    // The model has to be set beforehand; measurements are not turned into one here.
    if (!m_DeviceModel) VH_THROW_MSG(VhArgErr, "no device model to make a profile from");
    VhObjectPtr<VhICCProfileAuto> profile(new VhICCProfileAuto, true);
    ApplyHeaderOptions(*profile);
    int32_t a2b0 = 0, a2b1 = 0, a2b2 = 0, b2a0 = 0, b2a1 = 0, b2a2 = 0, gamut = 0;
    // Sizes for all the tables come back together, but only the first is used, because the model
    // is sampled in the device-to-PCS direction alone.
    CalcGridSizes(m_DeviceModel->GetSrcType(), a2b0, a2b1, a2b2, b2a0, b2a1, b2a2, gamut);
    // A model on a normalised colour type samples badly through split curves: its grid alone.
    if (m_DeviceModel->GetParam(1).ToLong() != 0)
        profile->BuildFromParts(m_DeviceModel, nullptr, nullptr, a2b0, 256, 256, &sub);
    else
        profile->BuildFromTrafo(m_DeviceModel, a2b0, 256, 256, &sub);
    m_Profile = *profile;
}

void AmbrixProfiler::CalcPreviewProfile(VhProgress* progress)
{
    VhObjectPtr<VhICCProfile> source(GetOptionProfile("SrcProfile"), true);
    if (!source.Get())
        VH_THROW_MSG(VhArgErr, "\"PreviewProfile\" needs a profile in \"SrcProfile\"");
    VhObjectPtr<VhICCProfilePrtr> preview(VhMakeSimulationProfile(*source, progress), true);
    // The result is checked before it is dereferenced, since the header options are written
    // straight into it.
    if (!preview.Get()) VH_THROW_MSG(VhPtrInvalid, "no preview of \"SrcProfile\" could be made");
    ApplyHeaderOptions(*preview);
    m_Profile = *preview;
}

void AmbrixProfiler::CalcEditProfile(VhProgress* progress)
{
    VhObjectPtr<VhICCProfile> source(GetOptionProfile("SrcProfile"), true);
    if (!source.Get()) VH_THROW_MSG(VhArgErr, "\"EditProfile\" needs a profile in \"SrcProfile\"");
    // The edited tables are the result's own: a profile handed in by the caller stays as it was.
    VhObjectPtr<VhICCProfile> work(new VhICCProfile(*source), true);
    // The modes are read once and kept by table index, so the cloning loop and the filtering loop
    // act on the same choices.
    int32_t modes[std::size(kEditProfileTables)] = {};
    for (size_t i = 0; i < std::size(kEditProfileTables); ++i)
    {
        modes[i] = GetOption(kEditProfileTables[i].option, "0").ToLong();
        const uint32_t signature = kEditProfileTables[i].signature;
        VhICCTag* tag = work->FindTag(signature, false);
        // Only tables about to be filtered are cloned. A mode of 8 has none of the three bits set,
        // so it neither clones nor filters.
        if (tag && (modes[i] & (kEditInputCurves | kEditOutputCurves | kEditGrid)))
            work->AddTag(tag->Clone(), true);
    }

    // A device model that is already set takes precedence as the edit transform; otherwise one is
    // built from the measurements.
    VhObjectPtr<VhTrafo> edit(m_DeviceModel, false);
    if (!edit.Get())
    {
        VhMatrix device, measured, adaptation;
        PrepareDataCopies(device, measured, adaptation);
        edit =
            VhObjectPtr<VhTrafo>(VhBuildColorModel(device, measured, VhModelFine, progress), true);
        // Measurement data is stored only on this path, where it shaped the edit; with a ready
        // device model there is none to record.
        StoreMeasurementData(*work, device, measured,
                             GetOption("SaveProfilerData", "0").ToLong() & AmbrixStoredDataBits);
    }

    VhFilterICCProfile filter;
    filter.SetProfile(work.Get(), false);
    filter.SetTrafo(edit.Get(), false);
    for (size_t i = 0; i < std::size(kEditProfileTables); ++i)
    {
        const uint32_t signature = kEditProfileTables[i].signature;
        // A table the profile lacks is passed over without an error, even when its edit mode is
        // set.
        if (!work->FindTag(signature, false)) continue;
        if (modes[i] & kEditInputCurves) filter.FilterCurves(signature, true);
        if (modes[i] & kEditOutputCurves) filter.FilterCurves(signature, false);
        // The grid is filtered last, after any curves of the same table.
        if (modes[i] & kEditGrid) filter.FilterGrid(signature, true, progress);
    }
    m_Profile = *work;
}
