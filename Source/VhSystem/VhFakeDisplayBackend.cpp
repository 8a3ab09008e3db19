/*
 * Answers display calls from a vector of monitors in memory, so what AssociateProfile and
 * WriteRamp store is what GetProfile and ReadRamp later return. Calls that take an index pass
 * through At, which throws for one that is out of range. Only the colour folder and the installing
 * of profiles go on to VhSystem. Counters and injected failures are public fields that a test sets
 * and reads directly.
 */
#include "VhFakeDisplayBackend.h"

#include "VhError.h"
#include "VhSystem.h"

VhFakeDisplayBackend::Monitor& VhFakeDisplayBackend::AddMonitor(const VhString& name,
                                                                const VhRect& rect, bool primary,
                                                                int32_t rampSize)
{
    Monitor monitor;
    monitor.info.name = name;
    monitor.info.rect = rect;
    monitor.info.primary = primary;
    monitor.rampSize = rampSize;
    // The ramp holds three channels one after another, rampSize entries each, rounded to the
    // nearest step from 0 to 65535. With 256 entries, entry 128 is (128 * 65535 + 127) / 255 =
    // 32896. A size of 1 gives 0 instead of dividing by zero.
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t i = 0; i < rampSize; ++i)
            monitor.ramp.push_back(uint16_t(
                rampSize > 1 ? (int64_t(i) * 65535 + (rampSize - 1) / 2) / (rampSize - 1) : 0));
    monitors.push_back(monitor);
    // The reference points into the vector, so the next AddMonitor may invalidate it.
    return monitors.back();
}

VhFakeDisplayBackend::Monitor& VhFakeDisplayBackend::At(int32_t monitor)
{
    if (monitor < 0 || size_t(monitor) >= monitors.size())
        VH_THROW_MSG(VhIndexError, VhString::Format("no fake monitor %d", monitor).CStr());
    return monitors[size_t(monitor)];
}

std::vector<VhDisplayMonitor> VhFakeDisplayBackend::GetMonitors()
{
    std::vector<VhDisplayMonitor> out;
    for (const Monitor& monitor : monitors)
        out.push_back(monitor.info);
    return out;
}

bool VhFakeDisplayBackend::ReadEDID(int32_t monitor, std::vector<uint8_t>& bytes)
{
    const Monitor& m = At(monitor);
    if (!m.hasEDID) return false;
    bytes = m.edid;
    return true;
}

bool VhFakeDisplayBackend::GetProfile(int32_t monitor, VhFileSpec& profile)
{
    const Monitor& m = At(monitor);
    if (m.profile.GetPath().IsEmpty()) return false;
    profile = m.profile;
    return true;
}

VhString VhFakeDisplayBackend::GetColorFolder()
{
    return VhSystem::GetPlatformFolder(VhPlatformFolder::ColourProfiles);
}

void VhFakeDisplayBackend::InstallProfile(const VhFileSpec& profile)
{
    ++installCalls;
    VhSystem::InstallColorProfile(profile);
}

void VhFakeDisplayBackend::AssociateProfile(int32_t monitor, const VhFileSpec& installed)
{
    ++associateCalls;
    Monitor& m = At(monitor);
    // The call is already counted here, and a refused association keeps the previous profile.
    if (associateError)
        VhThrowSystemError(associateError, VhString::Format("AssociateProfile failed for \"%s\"",
                                                            installed.GetFileName().CStr())
                                               .CStr());
    m.profile = installed;
}

int32_t VhFakeDisplayBackend::GetRampSize(int32_t monitor)
{
    return At(monitor).rampSize;
}

void VhFakeDisplayBackend::ReadRamp(int32_t monitor, std::vector<uint16_t>& ramp)
{
    const Monitor& m = At(monitor);
    if (m.rampSize <= 0)
        VH_THROW_MSG(VhVideocardHasNoGammaTable,
                     VhString::Format("fake monitor %d has no CRTC", monitor).CStr());
    ramp = m.ramp;
}

void VhFakeDisplayBackend::WriteRamp(int32_t monitor, const std::vector<uint16_t>& ramp)
{
    Monitor& m = At(monitor);
    if (m.rampSize <= 0)
        VH_THROW_MSG(VhVideocardHasNoGammaTable,
                     VhString::Format("fake monitor %d has no CRTC", monitor).CStr());
    if (refuseRamps || ramp.size() != size_t(3 * m.rampSize))
        VH_THROW_MSG(VhInvalidGammaTable,
                     VhString::Format("fake monitor %d refuses the ramp", monitor).CStr());
    // Counts accepted ramps only: a refused one has thrown above and left the old ramp in place.
    ++rampWrites;
    m.ramp = ramp;
}
