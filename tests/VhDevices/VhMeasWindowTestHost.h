#pragma once

#include "VhSystem.h"
#include "VhTestInstrumentHost.h"

#include <cstdint>
#include <string>
#include <vector>

// The instrument host for measuring windows: sleeps, keep-awake switches and beeps are recorded,
// never done.
class VhMeasWindowTestHost : public VhTestInstrumentHost
{
protected:
    void SetUp() override
    {
        VhTestInstrumentHost::SetUp();
        VhSystem::SetSleepFunction([this](int32_t ms) { slept.push_back(ms); });
        VhSystem::SetKeepAwakeFunction([this](bool on) { awake.push_back(on); });
        VhSystem::SetBeepFunction([this](int32_t kind) { beeps.push_back(kind); });
    }

    void TearDown() override
    {
        VhSystem::SetSleepFunction(nullptr);
        VhSystem::SetKeepAwakeFunction(nullptr);
        VhSystem::SetBeepFunction(nullptr);
        VhTestInstrumentHost::TearDown();
    }

    // The instrument class with its name and a trigger that does not block; extra script lines
    // follow.
    void ScriptInstrument(const std::string& name, const std::string& more = "")
    {
        Script("class|" + name + "\nanswer|" + name + "|Name|" + name + "\ntrigger|" + name + "\n" +
               more);
    }

    std::vector<int32_t> slept;
    std::vector<bool> awake;
    std::vector<int32_t> beeps;
};
