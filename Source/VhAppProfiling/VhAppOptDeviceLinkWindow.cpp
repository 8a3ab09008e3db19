/*
 * Turns window messages into the inputs of a device-link re-fit: the link, its two profiles, the
 * chart's reference and measured values, the grid size and the rendering intent. Choosing a link
 * also overwrites the intent, grid size and profiles as far as the link supplies them, so a
 * message that sets one of these by hand has to come after the choice. Handled messages other than
 * the save finish in UpdateStatus, which sends the whole state back and reports saving as
 * supported only when IsReady agrees. Saving copies the state into a profiler's options and gives
 * that profiler to RunProfiler.
 */
#include "VhAppOptDeviceLinkWindow.h"

#include "VhColors.h"
#include "VhCommandFactory.h"
#include "VhCommandNames.h"
#include "VhDataBase.h"
#include "VhDebug.h"
#include "VhFileKind.h"
#include "VhError.h"
#include "VhICCProfile.h"
#include "VhICCProfileInfo.h"
#include "VhICCTagLut.h"
#include "VhICCTools.h"
#include "VhProfileList.h"
#include "VhProfilingSaveTools.h"
#include "VhSystem.h"

namespace
{
constexpr int32_t kOptLinkOpen = 4270;
constexpr int32_t kOptLinkChoice = 4275;
constexpr int32_t kOptLinkName = 4276;
constexpr int32_t kOptLinkRefPane = 4282;
constexpr int32_t kOptLinkMeasPane = 4284;
// Choice 1 of the profile save folders: the system colour-profile folder.
constexpr int32_t kOptLinkSystemFolder = 1;

// Constructed during static initialisation, which ties the open command to this window class
// without an explicit call.
VhCommandRegistration g_OptDeviceLinkCommand(kOptLinkOpen,
                                             &VhOpenAmbrixProfilerWindow<VhAppOptDeviceLinkWindow>);
} // namespace

VhAppOptDeviceLinkWindow::VhAppOptDeviceLinkWindow()
    : VhAppAmbrixProfilerBaseWindow(kOptLinkRefPane, kOptLinkMeasPane)
{
}

int32_t VhAppOptDeviceLinkWindow::HandleMessage(const VhCommMessage& message)
{
    // Built for every command, although the numeric ones, such as the grid size, leave it unused.
    const VhFileSpec path(message.GetText());
    const int32_t value1 = message.GetValue1();
    switch (message.GetCommand())
    {
    case VhOptDeviceLinkICCSrc:
        SetSourceProfile(path);
        UpdateStatus();
        break;
    case VhOptDeviceLinkICCDst:
        SetDestinationProfile(path);
        UpdateStatus();
        break;
    case kOptLinkChoice:
        // An empty text means the choice is a list position in value1, otherwise the text is the
        // link's path. With three links listed, 0 to 2 are accepted, while -1 and 3 throw before
        // the current link is touched.
        if (message.GetText().IsEmpty())
        {
            if (value1 < 0 || value1 >= static_cast<int32_t>(m_DeviceLinkList.size()))
                VH_THROW_MSG(
                    VhIndexError,
                    VhString::Format("There is no device link at list position %d", value1).CStr());
            SetDeviceLink(m_DeviceLinkList[static_cast<size_t>(value1)]);
        }
        else
            SetDeviceLink(path);
        UpdateStatus();
        break;
    case VhOptDeviceLinkGridSize:
        m_GridSize = value1;
        UpdateStatus();
        break;
    case VhOptDeviceLinkSave:
        SaveProfile(path);
        break;
    case VhOptDeviceLinkLoadRef:
        // One file may hold both kinds of values. The reference data were asked for, so their
        // failure leaves the handler at once; measured values are an extra whose absence is only
        // logged.
        LoadRefData(path);
        try
        {
            LoadMeasData(path);
        }
        catch (const VhError& error)
        {
            VhDebugPrintf(1, "Device-link optimiser: no measured values in \"%s\": %s\n",
                          path.GetPath().CStr(), error.GetText());
        }
        UpdateStatus();
        break;
    case VhOptDeviceLinkLoadMeas:
        // The mirror of the case above: here the measured values must load and the reference
        // values are the optional part.
        LoadMeasData(path);
        try
        {
            LoadRefData(path);
        }
        catch (const VhError& error)
        {
            VhDebugPrintf(1, "Device-link optimiser: no reference values in \"%s\": %s\n",
                          path.GetPath().CStr(), error.GetText());
        }
        UpdateStatus();
        break;
    case VhOptDeviceLinkRendering:
        m_Rendering = value1;
        UpdateStatus();
        break;
    default:
        return VhAppAmbrixProfilerBaseWindow::HandleMessage(message);
    }
    return 0;
}

void VhAppOptDeviceLinkWindow::OpenWindow()
{
    // The window is asked to open first, because the list and the status that follow are sent to
    // it.
    OpenWithPanes(kOptLinkOpen);
    FillDeviceLinkList();
}

void VhAppOptDeviceLinkWindow::FillDeviceLinkList()
{
    // Rebuilt from nothing on each call, so that positions sent to the window and indexes into
    // this vector stay the same numbers.
    m_DeviceLinkList.clear();
    VhProfileList found;
    VhProfileListMgr::Instance()->GetProfiles(&found, VhICCClassLink, 0, 0, 0, 0, 0, 0, -1);
    for (int32_t i = 0; i < found.GetCount(); ++i)
        m_DeviceLinkList.push_back(found.PeekAt(i));

    // Position -1 with an empty text goes ahead of the entries, which then follow as 0, 1, 2 and
    // so on, the numbers that kOptLinkChoice takes back.
    SendToWindow(kOptLinkChoice, -1, VhString());
    for (size_t i = 0; i < m_DeviceLinkList.size(); ++i)
        SendToWindow(kOptLinkChoice, static_cast<int32_t>(i), m_DeviceLinkList[i].GetFileName());
    // With no link found, the current link is left as it is.
    if (!m_DeviceLinkList.empty()) SetDeviceLink(m_DeviceLinkList.front());
    UpdateStatus();
}

void VhAppOptDeviceLinkWindow::SetSourceProfile(const VhFileSpec& profile)
{
    m_SrcProfile = profile;
}

void VhAppOptDeviceLinkWindow::SetDestinationProfile(const VhFileSpec& profile)
{
    m_DstProfile = profile;
}

void VhAppOptDeviceLinkWindow::SetDeviceLink(const VhFileSpec& link)
{
    m_DeviceLink = link;
    // Reset before the read, so that a link which cannot be opened does not have reference data
    // judged by the previous link's colour space.
    m_LinkSpace = 0;
    try
    {
        VhICCProfile profile;
        profile.ReadFile(link, VhICCReadAll);
        m_LinkSpace = static_cast<VhColorType>(profile.GetHeader().colorSpace);
        VhDataBase settings;
        VhGetProfileInfo(settings, profile, nullptr);
        // The stored setting wins over the header: a "Rendering" text of "1" gives 1 even if the
        // header says 0. The header counts only when the text is empty.
        const VhString rendering = settings.GetString("Rendering", "");
        m_Rendering = rendering.IsEmpty()
                          ? static_cast<int32_t>(profile.GetHeader().renderingIntent)
                          : static_cast<int32_t>(rendering.ToLong());
        // A link without this tag, or with one that is not a lookup table, keeps the grid size set
        // before.
        if (VhICCTag* tag = profile.FindTag(VhFourCC("A2B0")))
            if (auto* lut = static_cast<VhICCLutTag*>(tag->CastTo("VhICCLutTag")))
                m_GridSize = lut->GetGridPoints();
        // A profile the link names but that is not installed is taken too, so that the notice
        // can name what is missing.
        for (const bool destination : {false, true})
        {
            // The source is looked up first, then the destination. An empty path leaves the
            // profile already held.
            VhString path;
            VhFindLinkProfile(path, profile, destination, nullptr);
            if (!path.IsEmpty()) (destination ? m_DstProfile : m_SrcProfile) = VhFileSpec(path);
        }
    }
    catch (const VhError& error)
    {
        VhDebugPrintf(1, "Device-link optimiser: \"%s\" read in part: %s\n", link.GetPath().CStr(),
                      error.GetText());
    }
}

void VhAppOptDeviceLinkWindow::LoadRefData(const VhFileSpec& spec)
{
    // A chart of another colour space was not printed through this link: the computation would
    // fail only in the batch job, after the window had offered the save.
    LoadPaneData(m_RefData, m_RefPane, spec, VhColorClassDevice, nullptr,
                 [&](const VhMatrix& loaded)
                 {
                     // Rows are the channels of the loaded matrix. The tests for missing data
                     // elsewhere look at columns instead.
                     const VhString reason = UnfitReference(loaded.GetRows());
                     if (!reason.IsEmpty())
                         VH_THROW_MSG(VhIllegalMeasurementData,
                                      ("\"" + spec.GetFileName() + "\": " + reason).CStr());
                 });
}

VhString VhAppOptDeviceLinkWindow::UnfitReference(int32_t channels) const
{
    // An unknown input space gives no channel count to compare with, so it is accepted. A link
    // taking four channels refuses a matrix of three rows and names both numbers in the text.
    const int32_t wanted = VhColorTypeChannels(m_LinkSpace);
    if (wanted <= 0 || channels == wanted) return VhString();
    return VhString::Format("the reference data hold %d channels, but the DeviceLink-Profile "
                            "%s takes %s data of %d channels. Please select the data of a "
                            "chart printed through this link.",
                            static_cast<int>(channels), m_DeviceLink.GetFileName().CStr(),
                            VhColorTypeName(m_LinkSpace).CStr(), static_cast<int>(wanted));
}

void VhAppOptDeviceLinkWindow::LoadMeasData(const VhFileSpec& spec)
{
    // No channel check is passed here: these are CIE values, whose count does not depend on the
    // link's input space.
    LoadPaneData(m_MeasData, m_MeasPane, spec, VhColorClassCIE, nullptr);
}

bool VhAppOptDeviceLinkWindow::IsReady() const
{
    // These are the conditions StatusNotice walks through one at a time. A condition added to one
    // must be added to the other, or the save state and the notice will disagree.
    return m_DeviceLink.HasFileName() && m_SrcProfile.HasFileName() &&
           VhSystem::FileExists(m_SrcProfile) && m_DstProfile.HasFileName() &&
           VhSystem::FileExists(m_DstProfile) && m_RefData.GetCols() > 0 &&
           m_MeasData.GetCols() > 0 && UnfitReference(m_RefData.GetRows()).IsEmpty();
}

VhString VhAppOptDeviceLinkWindow::StatusNotice() const
{
    // The first unmet condition decides the text, so the order leads from the link to its profiles
    // and then to the data. Without a link, nothing is said about missing data.
    if (!m_DeviceLink.HasFileName()) return "Please select a DeviceLink-Profile to optimize";
    if (!m_SrcProfile.HasFileName())
        return "The source profile is unknown. Please check the DeviceLink-Profile.";
    if (!VhSystem::FileExists(m_SrcProfile))
        return "The source profile (" + m_SrcProfile.GetFileName() +
               ") could not be found. Please check the DeviceLink-Profile and your installed "
               "profiles.";
    if (!m_DstProfile.HasFileName())
        return "The destination profile is unknown. Please check the DeviceLink-Profile.";
    if (!VhSystem::FileExists(m_DstProfile))
        return "The destination profile (" + m_DstProfile.GetFileName() +
               ") could not be found. Please check the DeviceLink-Profile and your installed "
               "profiles.";
    // Tested before the two single cases, which would otherwise ask for the reference data alone
    // when both are missing.
    if (m_RefData.GetCols() == 0 && m_MeasData.GetCols() == 0)
        return "Please select the reference or measurement data of the optimization target.";
    if (m_RefData.GetCols() == 0)
        return "Please select the reference data of the optimization target.";
    if (m_MeasData.GetCols() == 0)
        return "Please select the measurement data of the optimization target.";
    // The link chosen after the data may take other ones.
    const VhString unfit = UnfitReference(m_RefData.GetRows());
    if (!unfit.IsEmpty()) return "The reference data do not fit: " + unfit;
    return "You may save an optimized profile now. You may overwrite the old DeviceLink-Profile. "
           "We recommend to save a new profile with a different name.";
}

void VhAppOptDeviceLinkWindow::UpdateStatus()
{
    SendToWindow(VhSupportsCommand, VhOptDeviceLinkSave, IsReady() ? "1" : "0");
    SendToWindow(VhOptDeviceLinkGridSize, m_GridSize, VhString());
    SendToWindow(VhOptDeviceLinkRendering, m_Rendering, VhString());
    SendToWindow(VhOptDeviceLinkICCSrcName, 0, m_SrcProfile.GetPath());
    SendToWindow(VhOptDeviceLinkICCDstName, 0, m_DstProfile.GetPath());
    SendToWindow(kOptLinkName, 0, m_DeviceLink.GetPath());
    // Works on a copy, so the link itself keeps its name while the window is offered an unused
    // one. Value 1 marks this suggestion and value 0 the link's own path.
    VhFileSpec suggested(m_DeviceLink);
    if (suggested.HasFileName()) suggested.MakeUnique();
    SendToWindow(kOptLinkName, 1, suggested.GetFileName());
    SendToWindow(VhInformationMessage, 0, StatusNotice());
}

void VhAppOptDeviceLinkWindow::SetupProfiler(VhProfilerRef profiler)
{
    const auto set = [profiler](const char* key, const VhString& value)
    { VhSetProfilerOption(profiler, key, value.CStr()); };
    set("ProfileType", "OptimizeDeviceLink");
    set("ProfileFormat", VhIntText(m_ProfileFormat));
    set("SaveProfilerData", "1");
    set("ProfileSize", "1");
    // Starts from the "ProfileSize" of "1" set above: -2 replaces it with "2" and -1 with "0". A
    // positive size such as 9 keeps "1" and adds "GridA2B0" as "9"; 0 changes nothing.
    if (m_GridSize == -2)
        set("ProfileSize", "2");
    else if (m_GridSize == -1)
        set("ProfileSize", "0");
    else if (m_GridSize > 0)
        set("GridA2B0", VhIntText(m_GridSize));
    set("Rendering", VhIntText(m_Rendering));
    set("SrcProfile", m_SrcProfile.GetPath());
    set("DstProfile", m_DstProfile.GetPath());
    set("Src2DstProfile", m_DeviceLink.GetPath());
    SetProfilerMatrices(profiler, m_RefData, m_MeasData);
}

void VhAppOptDeviceLinkWindow::SaveProfile(const VhFileSpec& target)
{
    VhFileSpec spec(target);
    spec.SetFileKind(VhFileKindProfile);
    if (spec.GetDirectory().IsEmpty())
    {
        // Copied out first, because the spec is then passed along with it to be filled in.
        const VhString name = spec.GetFileName();
        VhMakeProfileSaveSpec(spec, name, kOptLinkSystemFolder, nullptr);
    }
    // Asked as every saving window asks: the name may be the link's own or a printer profile's.
    if (VhSystem::FileExists(spec) && !VhAskOverwriteFile(spec, VhICCClassLink)) return;
    // Created only after the overwrite question, so a refusal leaves nothing to undo. The local
    // owner keeps the profiler while the options are set; HandOver then gives it away, and it must
    // not be used here afterwards.
    VhOwnedProfiler profiler;
    SetupProfiler(profiler.Get());
    RunProfiler(profiler.HandOver(), spec, 0, 0);
}
