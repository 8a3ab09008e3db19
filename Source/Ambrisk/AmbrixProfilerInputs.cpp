/*
 * Turns the option texts and the objects handed in by callers into the profiles, transforms and
 * matrices that the computations work on. A profile option holds either a marker for an object in
 * m_ProfileRefs or a text that leads to a file, and GetOptionProfile and GetOptionTrafo resolve
 * both. GetDeviceModelTrafo picks the device model from the held model, the measurement data or
 * "DstProfile", and GetChannelOrder can derive a channel order from the same sources. Functions
 * that return a profile or transform give the caller one reference, while the setters retain what
 * they are given.
 */
#include "AmbrixProfiler.h"

#include "VhBuffer.h"
#include "VhBuildColorModel.h"
#include "VhChannelAnalysis.h"
#include "VhChartFile.h"
#include "VhColorChart.h"
#include "VhColorSetAnalysis.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhFileKind.h"
#include "VhICCProfileInfo.h"
#include "VhLinkGenericTrafo.h"
#include "VhMonitorMgr.h"
#include "VhObjectPtr.h"
#include "VhRenderingIntent.h"
#include "VhStandardColors.h"
#include "VhSystem.h"
#include "VhTrafoList.h"
#include "VhVectorDataSet.h"

#include <cstring>

namespace
{
// The keys of the held profiles, in the order of the members.
constexpr const char* kProfileKeys[AmbrixProfileRefCount] = {
    "SrcProfile",     "DstProfile",     "RefProfile",     "AbstProfile",
    "Src2DstProfile", "Dst2DstProfile", "DLMergeProfile", "RefGamutProfile",
};

// Option texts come from clients that may still send ISO-8859-1 paths.
VhString AsUTF8(const VhString& text)
{
    // One malformed sequence makes the whole text count as Latin-1: a lone byte E9 becomes C3 A9.
    // Valid UTF-8, and so plain ASCII, passes unchanged.
    return text.CountUTF8Errors() > 0 ? text.Latin1ToUTF8() : text;
}

// A bare profile name that is not in the working folder is looked up in the user's colour folder
// and then in the shared ones.
VhFileSpec FindProfileFile(const VhString& path)
{
    const VhFileSpec spec(path);
    if (VhSystem::FileExists(spec)) return spec;
    // Only the file name is carried on, so a full path whose folder no longer exists is still
    // found by its name in a colour folder.
    const VhString name = spec.GetFileName();
    const VhFileSpec user(name, VhFolderKindSystemProfiles);
    if (VhSystem::FileExists(user)) return user;
    for (const VhString& shared : VhSystem::GetSharedDataFolders())
    {
        const VhFileSpec system(shared + "/color/icc/" + name);
        if (VhSystem::FileExists(system)) return system;
    }
    VH_THROW_MSG(VhFileNotOpen,
                 VhString::Format("profile \"%s\" not found in the working folder or the colour "
                                  "profile folders",
                                  path.CStr())
                     .CStr());
}

// The holder takes over the reference of the new object and drops it on return or when reading
// throws; the extra Retain is the reference the caller receives.
VhICCProfile* ReadProfile(const VhFileSpec& spec)
{
    VhObjectPtr<VhICCProfile> profile(new VhICCProfile, true);
    profile->ReadFile(spec, VhICCReadAll);
    profile->Retain();
    return profile.Get();
}

// The plain digest of the bytes the profile writes: profiles computed without a description
// all carry the same one, so only the content tells them apart.
void ProfileDigest(const VhICCProfile& profile, uint8_t digest[16])
{
    // The bytes are written from a copy, which leaves the caller's profile untouched.
    VhICCProfile copy(profile);
    VhBuffer buffer;
    copy.Write(buffer, 0, false);
    VhComputeProfileDigests(buffer, nullptr, digest);
}

// The measured block of a chart text or file.
VhMatrix ChartBlock(const VhColorChart& chart, VhColorType type)
{
    // Columns are patches; a chart without a block of the wanted class gives the block it returns
    // for type 0.
    const VhMatrix block = chart.GetData(type);
    return block.GetCols() > 0 ? block : chart.GetData(0);
}
} // namespace

// The model must not be null, as its source type is read first. The flag true gives the chain the
// only reference to the new conversion; with false the caller keeps his own references to order
// and model.
VhTrafo* AmbrixChainWithOrder(VhTrafo* model, VhColorOrderTrafo* order)
{
    VhObjectPtr<VhTrafoList> chain(new VhTrafoList, true);
    const VhColorType type = model->GetSrcType();
    chain->Append(new VhDefaultColorTrafo(type, 0), true);
    chain->Append(order, false);
    chain->Append(model, false);
    chain->Retain();
    return chain.Get();
}

// Flips the caller's order object for the duration of the call, so nothing else may use it
// meanwhile. It has to be flipped back on both ways out, or later uses would map the channels in
// the wrong direction.
VhMatrix AmbrixGatherChannels(VhColorOrderTrafo& order, const VhMatrix& device)
{
    order.ToggleInverse();
    VhMatrix gathered;
    try
    {
        gathered = order.ApplyMatrix(device);
    }
    catch (...)
    {
        order.ToggleInverse();
        throw;
    }
    order.ToggleInverse();
    gathered.SetType(device.GetType());
    return gathered;
}

int32_t AmbrixProfiler::ProfileRefIndex(const VhString& key)
{
    // The index found here is also the index into m_ProfileRefs, which is why the key list must
    // keep its order.
    for (int32_t i = 0; i < AmbrixProfileRefCount; ++i)
        if (key == kProfileKeys[i]) return i;
    return -1;
}

int32_t AmbrixProfiler::SetOptionProfile(const VhString& key, VhICCProfile* profile)
{
    const int32_t index = ProfileRefIndex(key);
    if (index < 0) return VhArgErr;
    // Retaining first keeps the profile alive when the same one is set again and the slot held its
    // last reference.
    if (profile) profile->Retain();
    VhICCProfile* old = m_ProfileRefs[index];
    m_ProfileRefs[index] = profile;
    VhTrafo::ReleaseHeld(old);
    // The marker replaces any path stored under the key, so GetOptionProfile turns to the held
    // object from now on.
    m_Options.SetString(key, AmbrixProfileRefMarker);
    return 0;
}

VhICCProfile* AmbrixProfiler::GetOptionProfile(const VhString& key)
{
    const VhString value = GetOption(key, "");
    if (value == AmbrixProfileRefMarker)
    {
        const int32_t index = ProfileRefIndex(key);
        // A marker under a key without a slot, or with an empty slot, gives null and no error.
        VhICCProfile* profile = index >= 0 ? m_ProfileRefs[index] : nullptr;
        if (profile) profile->Retain();
        return profile;
    }
    if (value == "MonitorProfile")
    {
        VhFileSpec display;
        VhGetMonitorProfile(display, GetOption("MntrID", "").ToLong(), true);
        return ReadProfile(display);
    }
    if (value.IsEmpty()) return nullptr;
    const VhString path = AsUTF8(value);
    // Other kinds of file give null here; GetOptionTrafo reads them as charts instead.
    if (VhDetectFileKind(VhFileSpec(path)) != 2) return nullptr;
    return ReadProfile(FindProfileFile(path));
}

// A profile supplies its own transform for the intent. Any other text leads to measurement data,
// from which a colour model is built and, unless the profile's own tables are asked for, sampled
// into a link of the given grid.
VhTrafo* AmbrixProfiler::GetOptionTrafo(const VhString& key, int32_t intent, int32_t grid)
{
    const VhString value = AsUTF8(GetOption(key, ""));
    if (value.IsEmpty()) return nullptr;
    if (value == AmbrixProfileRefMarker || VhDetectFileKind(VhFileSpec(value)) == VhFileKindProfile)
    {
        VhObjectPtr<VhICCProfile> profile(GetOptionProfile(key), true);
        if (!profile.Get()) return nullptr;
        return profile->CreateDeviceToPCSTrafo(intent, grid, nullptr);
    }
    VhColorChart chart;
    // The chart text then sits under the key with "Data" added, such as "SrcProfileData" for
    // "SrcProfile".
    if (value == "ProfileData")
        chart.ReadText(GetOption(key + "Data", ""), 0);
    else
        VhReadChartFile(chart, VhFileSpec(value));
    const VhMatrix device = chart.GetData(VhColorClassDevice);
    VhMatrix measured = chart.GetData(VhColorClassCIE);
    // Column n of both matrices is the same patch, so unequal counts cannot be paired.
    if (device.GetCols() == 0 || device.GetCols() != measured.GetCols())
        VH_THROW_MSG(VhNoMeasurementData,
                     VhString::Format("the measurement data of \"%s\" have no device and measured "
                                      "values of one patch count (%d and %d)",
                                      key.CStr(), device.GetCols(), measured.GetCols())
                         .CStr());
    VhObjectPtr<VhXYZTrafoBase> rendering(VhCreateRenderingIntentTrafo(uint32_t(intent), 1), true);
    if (rendering.Get())
    {
        VhVector black, paper;
        VhGetPaperAndBlack(device, measured, black, paper);
        // Maps the measured black and paper to the reference black and the D50 white, so that the
        // model is relative to the paper. Without a rendering transform for the intent the
        // measured values stay as they are.
        rendering->SetPoints(black, paper, VhBlackXYZ(), VhD50XYZ());
        measured = rendering->ApplyMatrix(measured);
        measured.SetType(VhColorTypeXYZ);
    }
    VhMatrix lab;
    VhConvertColorMatrix(lab, VhColorTypeLab, measured);
    VhObjectPtr<VhTrafo> model(VhBuildColorModel(device, lab, 0, nullptr), true);
    if (grid == VhICCOwnTables)
    {
        // The holder drops its reference on return, so the caller needs one of his own.
        model->Retain();
        return model.Get();
    }
    VhObjectPtr<VhLinkGenericTrafo> link(new VhLinkGenericTrafo, true);
    link->LinkTrafo(model.Get(), grid, nullptr);
    link->Retain();
    return link.Get();
}

bool AmbrixProfiler::IsSameProfile(const VhString& key1, const VhString& key2)
{
    const VhString value1 = GetOption(key1, "");
    const VhString value2 = GetOption(key2, "");
    // Texts are compared as they stand: two different paths to one file count as different
    // profiles.
    if (!(value1 == value2.CStr())) return false;
    if (!(value1 == AmbrixProfileRefMarker)) return true;
    // The marker is the same text for all held profiles and proves nothing by itself. Contents are
    // compared only for this pair in this order; other pairs count as different.
    if (!(key1 == "SrcProfile") || !(key2 == "DstProfile")) return false;
    // Slots 0 and 1 are "SrcProfile" and "DstProfile" in kProfileKeys.
    const VhICCProfile* source = m_ProfileRefs[0];
    const VhICCProfile* destination = m_ProfileRefs[1];
    // Settles the case of one shared object, or of two empty slots, without writing and digesting
    // both profiles.
    if (source == destination) return true;
    if (!source || !destination) return false;
    uint8_t digest1[16], digest2[16];
    ProfileDigest(*source, digest1);
    ProfileDigest(*destination, digest2);
    return std::memcmp(digest1, digest2, sizeof digest1) == 0;
}

void AmbrixProfiler::ImportOptions(const VhFileSpec& spec)
{
    if (!spec.HasFileName()) return;
    // Settings are gathered here first, so a file that cannot be read merges nothing into the
    // options.
    VhDataBase data;
    if (spec.GetFileKind() == 2)
    {
        VhObjectPtr<VhICCProfile> profile(ReadProfile(spec), true);
        ReadSeparationFromProfile(*profile, 0);
        VhGetProfileInfo(data, *profile, nullptr);
        const VhICCHeader& header = static_cast<const VhICCProfile&>(*profile).GetHeader();
        // The header only fills gaps; a type recorded in the stored settings takes precedence.
        if (!data.HasKey("SrcType")) data.SetString("SrcType", VhColorTypeName(header.colorSpace));
        if (!data.HasKey("DstType")) data.SetString("DstType", VhColorTypeName(header.pcs));
    }
    else
        data.ReadFile(spec);
    m_Options.Merge(&data, false, false);
}

void AmbrixProfiler::SetDCSData(int32_t count, const VhVectorDataSet* set)
{
    // Lasts only while the option "DCSData" is empty: LoadMeasurementData, run at the start of
    // CalcProfileByType, otherwise replaces these values.
    m_DeviceValues = VhMatrixFromDataSet(count, set);
}

void AmbrixProfiler::SetPCSData(int32_t count, const VhVectorDataSet* set)
{
    m_MeasuredValues = VhMatrixFromDataSet(count, set);
}

void AmbrixProfiler::SetDeviceModel(VhTrafo* trafo)
{
    // Retained before the old model is released, so setting the held model again is harmless.
    if (trafo) trafo->Retain();
    VhTrafo* old = m_DeviceModel;
    m_DeviceModel = trafo;
    VhTrafo::ReleaseHeld(old);
}

VhColorOrderTrafo* AmbrixProfiler::GetChannelOrder()
{
    const VhString value = GetOption("ChannelOrder", "");
    if (value.IsEmpty()) return nullptr;
    VhObjectPtr<VhColorOrderTrafo> order(new VhColorOrderTrafo, true);
    if (value.CompareNoCase("Auto") == 0)
    {
        // An order can be read from the data only if device values are paired with CIE values;
        // otherwise it is derived from the device model, requested without an order because that
        // is what is being determined.
        if (VhColorTypeClass(m_DeviceValues.GetType()) == VhColorClassDevice &&
            VhIsCIEColorType(m_MeasuredValues.GetType()))
            order->SetOrderFromData(m_DeviceValues, m_MeasuredValues);
        else
        {
            VhObjectPtr<VhTrafo> model(GetDeviceModelTrafo(1, nullptr, nullptr), true);
            order->SetOrderFromTrafo(model.Get());
        }
    }
    else
        order->SetMapping(value);
    order->Trim();
    // Nothing left after trimming means the identity; null spares callers a reordering step
    // without effect.
    if (order->GetMap().GetCount() == 0) return nullptr;
    order->Retain();
    return order.Get();
}

VhTrafo* AmbrixProfiler::GetDeviceModelTrafo(int32_t method, VhColorOrderTrafo* order,
                                             VhColorType* outType)
{
    // A held model takes precedence over the data and over "DstProfile".
    if (m_DeviceModel)
    {
        if (outType) *outType = m_DeviceModel->GetSrcType();
        if (!order)
        {
            m_DeviceModel->Retain();
            return m_DeviceModel;
        }
        return AmbrixChainWithOrder(m_DeviceModel, order);
    }
    if (GetOption("DstProfile", "").IsEmpty())
    {
        // Type 0 means that no device values are set. outType is left unwritten on this way out.
        if (m_DeviceValues.GetType() == 0 || !VhIsCIEColorType(m_MeasuredValues.GetType()))
            return nullptr;
        VhMatrix device = m_DeviceValues;
        VhMatrix measured = m_MeasuredValues;
        // Matrix copies share their buffer, and the extraction below works in place, so without
        // this it could change the profiler's own data.
        device.Unshare();
        measured.Unshare();
        // Reports the type of the data as given, before data of more than four channels are
        // narrowed to their CMYK patches.
        if (outType) *outType = device.GetType();
        if (order) device = AmbrixGatherChannels(*order, device);
        if (device.GetRows() > 4) VhExtractSubspaceColors(device, measured, VhColorTypeCMYK);
        // The extraction may leave no patches, and there is nothing to fit a model to then.
        if (device.GetCols() == 0) return nullptr;
        return VhBuildColorModel(device, measured, method, nullptr);
    }
    // Intent 3 is ICC-absolute colorimetric, which keeps the paper colour in the result as
    // measured data do.
    VhObjectPtr<VhTrafo> trafo(GetOptionTrafo("DstProfile", 3, VhICCOwnTables), true);
    if (!trafo.Get()) return nullptr;
    if (outType) *outType = trafo->GetSrcType();
    if (!order)
    {
        trafo->Retain();
        return trafo.Get();
    }
    return AmbrixChainWithOrder(trafo.Get(), order);
}

void AmbrixProfiler::LoadMeasurementData()
{
    const VhString deviceText = GetOption("DCSData", "");
    if (!deviceText.IsEmpty())
    {
        const VhColorChart chart(deviceText);
        m_DeviceValues = ChartBlock(chart, VhColorClassDevice);
    }
    const VhString measuredText = GetOption("PCSData", "");
    if (!measuredText.IsEmpty())
    {
        const VhColorChart chart(measuredText);
        m_MeasuredValues = ChartBlock(chart, VhColorClassCIE);
    }
    const VhString deviceType = GetOption("DCSDataType", "");
    // CMY values are converted to RGB, whereas four-channel values below are only relabelled as
    // CMYK and keep their numbers. Either way the type no longer matches afterwards, so a second
    // call does not convert again.
    if (m_DeviceValues.GetType() == VhColorTypeCMY && deviceType == "RGB")
    {
        VhMatrix rgb;
        VhConvertColorMatrix(rgb, VhColorTypeRGB, m_DeviceValues);
        m_DeviceValues = rgb;
    }
    else if (m_DeviceValues.GetType() == VhColorTypeNCLR(4) && deviceType == "CMYK")
    {
        // Detached first so that a matrix sharing the buffer is not relabelled along with this
        // one.
        m_DeviceValues.Unshare();
        m_DeviceValues.SetType(VhColorTypeCMYK);
    }
}

void AmbrixMixProfiler::SetMixProfile(const VhFileSpec& spec)
{
    VhObjectPtr<VhICCProfile> profile(ReadProfile(spec), true);
    // Created before the old transform is given up, so a failure leaves the profiler as it was.
    // The member takes over the reference that the call returns, hence no Retain.
    VhTrafo* trafo = profile->CreateDeviceToPCSTrafo(3, VhICCOwnTables, nullptr);
    VhTrafo* old = m_MixTrafo;
    m_MixTrafo = trafo;
    VhTrafo::ReleaseHeld(old);
}
