/*
 * Answers which colour profile each monitor uses, installs new ones and caches the colour
 * transforms made from them. Monitor data come from the global monitor list, while the manager
 * keeps per monitor the profile installed through it and one transform for each direction. State
 * ties this cache to the list's generation and is the way to reach an entry. An active simulation
 * takes the place of the display backend for reading and installing profiles.
 */
#include "VhMonitorMgr.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhDebug.h"
#include "VhDisplayBackend.h"
#include "VhError.h"
#include "VhGlobalData.h"
#include "VhICCProfile.h"
#include "VhMonitorList.h"
#include "VhMonitorSimulation.h"

namespace
{
// Display colours are shown relative to the monitor's white.
constexpr int32_t kMonitorTrafoIntent = 1;
} // namespace

MonitorMgr& MonitorMgr::GetInstance()
{
    static MonitorMgr manager;
    // Set on every call, so the manager follows the list that the global data currently return.
    manager.m_List = &VhGlobalDataMonitorList();
    return manager;
}

int32_t MonitorMgr::GetCount() const
{
    return m_List->GetCount();
}

void MonitorMgr::GetName(int32_t index, VhString& name) const
{
    name = m_List->GetName(index);
}

void MonitorMgr::GetRect(int32_t index, VhRect& rect) const
{
    rect = m_List->GetRect(index);
}

void MonitorMgr::SetEDID(int32_t index, const uint8_t* edid)
{
    m_List->SetEDID(index, edid);
}

MonitorMgr::MonitorState& MonitorMgr::State(int32_t index)
{
    m_List->GetRecord(index);
    // A new generation or another monitor count drops all entries, including remembered profiles
    // and transforms, because an index may now mean another monitor. References returned earlier
    // are invalid after that.
    if (m_Generation != m_List->GetGeneration() || m_States.size() != size_t(GetCount()))
    {
        m_States.clear();
        m_States.resize(size_t(GetCount()));
        m_Generation = m_List->GetGeneration();
    }
    return m_States[size_t(index)];
}

void MonitorMgr::GetProfile(int32_t index, VhFileSpec& profile, bool required)
{
    if (const VhMonitorSimulation* simulation = m_List->GetSimulation())
    {
        // In a simulation a missing profile gives an empty path, and required has no effect.
        profile.SetPath(simulation->GetValue("ICCProfile", VhString(), index));
        return;
    }
    MonitorState& state = State(index);
    // A profile installed through this manager is answered from memory, without asking the
    // backend.
    if (state.profileInstalled)
    {
        profile = state.installedProfile;
        return;
    }
    VhFileSpec current;
    // When nothing is found and required is false, profile keeps its old content, so callers pass
    // in an empty spec.
    if (m_List->GetBackend()->GetProfile(index, current))
        profile = current;
    else if (required)
        VH_THROW_MSG(VhNoSystemProfile, VhString::Format("monitor %d '%s' has no display profile",
                                                         index, m_List->GetName(index).CStr())
                                            .CStr());
}

void MonitorMgr::InstallProfile(int32_t index, const VhFileSpec& profile)
{
    if (const VhMonitorSimulation* simulation = m_List->GetSimulation())
    {
        simulation->SetValue("ICCProfile", profile.GetPath(), index);
        return;
    }
    VhDisplayBackend& backend = *m_List->GetBackend();
    VhFileSpec destination;
    // The profile is used from the colour folder under its own file name, not from the path it was
    // given by.
    destination.SetDirAndName(backend.GetColorFolder(), profile.GetFileName());
    MonitorState& state = State(index);
    state.installedProfile = destination;
    state.profileInstalled = true;
    // Both transforms belong to the former profile; clearing them makes GetMonitorTrafo build new
    // ones.
    state.deviceToPCS = VhObjectPtr<VhTrafo>();
    state.pcsToDevice = VhObjectPtr<VhTrafo>();
    backend.InstallProfile(profile);
    VhDebugPrintf(0, "DeviceID: %s", m_List->GetName(index).CStr());
    // Association comes after installation because it names the destination in the colour folder.
    backend.AssociateProfile(index, destination);
}

VhTrafo* MonitorMgr::GetMonitorTrafo(int32_t index, bool toDevice)
{
    MonitorState& state = State(index);
    VhObjectPtr<VhTrafo>& cached = toDevice ? state.pcsToDevice : state.deviceToPCS;
    // The caller gets a plain pointer to the cached object. InstallProfile or a new list
    // generation clears the cache's hold on it.
    if (cached.Get()) return cached.Get();
    VhFileSpec spec;
    GetProfile(index, spec, false);
    VhTrafo* made = nullptr;
    // Without a profile the monitor is treated as plain RGB: Lab to RGB towards the device, RGB to
    // Lab from it. This result is cached as well.
    if (spec.HasFileName())
    {
        VhObjectPtr<VhICCProfile> profile(new VhICCProfile, true);
        profile->ReadFile(spec, VhICCReadAll);
        made = toDevice
                   ? profile->CreatePCSToDeviceTrafo(kMonitorTrafoIntent)
                   : profile->CreateDeviceToPCSTrafo(kMonitorTrafoIntent, VhICCOwnTables, nullptr);
    }
    else
        made = toDevice ? new VhDefaultColorTrafo(VhColorTypeLab, VhColorTypeRGB)
                        : new VhDefaultColorTrafo(VhColorTypeRGB, VhColorTypeLab);
    // The profile may have dropped the list's state while it was read.
    MonitorState& kept = State(index);
    (toDevice ? kept.pcsToDevice : kept.deviceToPCS) = VhObjectPtr<VhTrafo>(made, true);
    return made;
}

void MonitorMgr::Init()
{
    m_List->Init();
}

void MonitorMgr::AddMonitor(const VhString& name, const VhRect& rect, int32_t number, bool primary)
{
    m_List->AddMonitor(name, rect, number, primary);
}

void VhGetMonitorProfile(VhFileSpec& profile, int32_t monitor, bool required)
{
    // Cleared first, so an empty spec tells the caller that no profile was found when required is
    // false.
    profile = VhFileSpec();
    MonitorMgr::GetInstance().GetProfile(monitor, profile, required);
}

void VhInstallMonitorProfile(const VhFileSpec& profile, int32_t monitor)
{
    MonitorMgr::GetInstance().InstallProfile(monitor, profile);
}
