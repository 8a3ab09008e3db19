/*
 * Builds a profile straight from paired input and output samples and picks its kind by the colour
 * type of the input: device input gives a device link, any other type an abstract profile sampled
 * from a fitted colour model. With a device model set, the work goes to CalcProfileFromModel and
 * the samples are not read here. Both branches work on prepared copies of the samples, and the
 * steps after them (data storage, embedding, assignment to m_Profile) treat either product alike.
 */
#include "AmbrixProfiler.h"

#include "VhBuildColorModel.h"
#include "VhColorException.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhICCProfileAbst.h"
#include "VhICCProfileLink.h"
#include "VhObjectPtr.h"
#include "VhProgress.h"
#include "VhStatistics.h"

namespace
{
constexpr double kDirectLinkDuplicateDistance = 0.1;
} // namespace

void AmbrixProfiler::CalcDirectLink(VhProgress* progress)
{
    if (m_DeviceModel)
    {
        CalcProfileFromModel(progress);
        return;
    }
    VhSubProgress sub(progress, 0.0, 1.0);
    VhMatrix input = m_DeviceValues;
    VhMatrix output = m_MeasuredValues;
    // The preparation below rewrites both matrices, so they are first detached from the data the
    // members hold.
    input.Unshare();
    output.Unshare();
    VhMatrix adaptation;
    PrepareMeasurementData(input, output, adaptation, &sub);
    int32_t grid = 0, a2b1 = 0, a2b2 = 0, b2a0 = 0, b2a1 = 0, b2a2 = 0, gamut = 0;
    CalcGridSizes(input.GetType(), grid, a2b1, a2b2, b2a0, b2a1, b2a2, gamut);

    // A borrowed pointer. link and abstract own the objects and are declared outside the branches,
    // so that the chosen one lives until it is copied into m_Profile.
    VhICCProfile* result = nullptr;
    VhObjectPtr<VhICCDeviceProfileLink> link;
    VhObjectPtr<VhICCProfileAbst> abstract;
    // The type is tested after the preparation, which turns emission spectra on the input side
    // into XYZ.
    if (VhIsDeviceColorType(input.GetType()))
    {
        const VhString flagText = GetOption("DLExceptions", "");
        const uint32_t flags = flagText.IsEmpty() ? 0 : uint32_t(flagText.ToLong());
        const VhString list = AmbrixExceptionList(*this, grid);
        const double range = AmbrixExceptionRange(*this);
        // A missing or zero "DLExceptions" leaves this pointer empty, and BuildFromData then
        // receives null.
        VhObjectPtr<VhColorException> exception;
        if (flags != 0)
            exception = VhObjectPtr<VhColorException>(
                CreateLinkException(input.GetType(), output.GetType(), flags, range, list), true);
        link = VhObjectPtr<VhICCDeviceProfileLink>(new VhICCDeviceProfileLink, true);
        ApplyHeaderOptions(*link);
        link->AddSequenceDescTag();
        link->BuildFromData(input, output, exception.Get(), 256, 256, grid, true, &sub);
        WriteChannelTables(*link, nullptr, nullptr, false);
        WriteChannelTables(*link, nullptr, nullptr, true);
        if (VhIsDeviceColorType(output.GetType()))
        {
            VhObjectPtr<VhICCProfile> source(GetOptionProfile("SrcProfile"), true);
            VhObjectPtr<VhICCProfile> destination(GetOptionProfile("DstProfile"), true);
            // The opened profiles are used only when both are there. With one of them missing, the
            // texts of both options are handed over instead.
            if (source.Get() && destination.Get())
                link->SetSequenceIdTag(source.Get(), destination.Get(), nullptr);
            else
                link->SetSequenceIdTagFromFiles(GetOption("SrcProfile", ""),
                                                GetOption("DstProfile", ""), VhString());
        }
        result = link.Get();
    }
    else
    {
        abstract = VhObjectPtr<VhICCProfileAbst>(new VhICCProfileAbst, true);
        VhAverageDuplicateSamples(input, output, kDirectLinkDuplicateDistance, VhAveraging(0));
        VhRemoveDuplicateColumns(input, output, kDirectLinkDuplicateDistance);
        VhObjectPtr<VhTrafo> model(VhBuildColorModel(input, output, 1, nullptr), true);
        ApplyHeaderOptions(*abstract);
        // The header follows the model's types: a Lab table under the constructor's XYZ header
        // would be a wrong profile.
        abstract->SetA2B0FromTrafo(model.Get(), grid, &sub);
        result = abstract.Get();
    }
    StoreMeasurementData(*result, input, output,
                         GetOption("SaveProfilerData", "0").ToLong() & AmbrixStoredDataBits);
    // The files go in before the result is replaced, so that an unreadable one leaves it as it
    // was.
    VhObjectPtr<VhICCProfile> sourceProfile(GetOptionProfile("SrcProfile"), true);
    VhObjectPtr<VhICCProfile> destinationProfile(GetOptionProfile("DstProfile"), true);
    AmbrixEmbedLinkedProfiles(*this, *result, sourceProfile.Get() != nullptr,
                              destinationProfile.Get() != nullptr);
    m_Profile = *result;
}
