#pragma once

#include "VhDataBase.h"
#include "VhDebug.h"
#include "VhDisplayBackend.h"
#include "VhFakeDisplayBackend.h"
#include "VhMonitorSimulation.h"
#include "VhSystem.h"

#include <memory>
#include <string>
#include <vector>

// Installs a fake display backend for the test's lifetime and restores the previous one, so the
// monitor list is built from the fake.
class VhScopedFakeDisplay
{
public:
    VhScopedFakeDisplay() : m_Fake(std::make_shared<VhFakeDisplayBackend>())
    {
        m_Previous = VhSetDisplayBackend(m_Fake);
    }
    ~VhScopedFakeDisplay() { VhSetDisplayBackend(m_Previous); }
    VhScopedFakeDisplay(const VhScopedFakeDisplay&) = delete;
    VhScopedFakeDisplay& operator=(const VhScopedFakeDisplay&) = delete;

    VhFakeDisplayBackend& operator*() const { return *m_Fake; }
    VhFakeDisplayBackend* operator->() const { return m_Fake.get(); }
    // After the fake's monitors changed: the list is built again at its next use.
    void Rebuild() { VhSetDisplayBackend(m_Fake); }

private:
    std::shared_ptr<VhFakeDisplayBackend> m_Fake;
    std::shared_ptr<VhDisplayBackend> m_Previous;
};

// Removes both simulation files when made and when ended, so every test starts without them.
class VhScopedSimulationFiles
{
public:
    VhScopedSimulationFiles() { Remove(); }
    ~VhScopedSimulationFiles() { Remove(); }
    VhScopedSimulationFiles(const VhScopedSimulationFiles&) = delete;
    VhScopedSimulationFiles& operator=(const VhScopedSimulationFiles&) = delete;

    static void Remove()
    {
        for (const VhFileSpec& spec :
             {VhMonitorSimulation::GetSimulationFile(), VhMonitorSimulation::GetControlsFile()})
            if (VhSystem::FileExists(spec)) VhSystem::DeleteFile(spec);
    }
};

// Collects the lines of the given debug channels while it lives, with the channels on.
class VhMonitorChannelLog
{
public:
    explicit VhMonitorChannelLog(std::vector<int32_t> channels) : m_Channels(std::move(channels))
    {
        for (const int32_t channel : m_Channels)
        {
            m_WasOn.push_back(VhDebugGetChannel(channel).on);
            VhDebugSetChannel(channel, true);
        }
        m_Previous = VhDebugSetLineSink(
            [this](int32_t channel, const char* line, int32_t length)
            {
                for (const int32_t wanted : m_Channels)
                    if (channel == wanted)
                    {
                        m_Lines.emplace_back(std::to_string(channel) + ":" +
                                             std::string(line, size_t(length)));
                        return true;
                    }
                return false;
            });
    }
    ~VhMonitorChannelLog()
    {
        VhDebugSetLineSink(m_Previous);
        for (size_t i = 0; i < m_Channels.size(); ++i)
            VhDebugSetChannel(m_Channels[i], m_WasOn[i]);
    }
    VhMonitorChannelLog(const VhMonitorChannelLog&) = delete;
    VhMonitorChannelLog& operator=(const VhMonitorChannelLog&) = delete;

    // "channel:line" for every line written.
    const std::vector<std::string>& Lines() const { return m_Lines; }

private:
    std::vector<int32_t> m_Channels;
    std::vector<bool> m_WasOn;
    VhDebugLineSink m_Previous;
    std::vector<std::string> m_Lines;
};
