#pragma once

#include "VhColors.h"
#include "VhMatrix.h"
#include "VhMonitorTrafo.h"
#include "VhObjectPtr.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

// The numbers printed by tests/data/monitor/monitor_oracles.py (numpy and LittleCMS) for the
// command and arguments, in order.
inline std::vector<double> MonitorOracleNumbers(const std::string& arguments)
{
    const std::string script = std::string(VH_TEST_DATA_DIR) + "/monitor/monitor_oracles.py";
    const VhCommandResult result =
        VhRunCommand("/usr/bin/python3 " + VhQuoted(script) + " " + arguments);
    EXPECT_EQ(result.status, 0) << arguments;
    std::vector<double> numbers;
    std::istringstream lines(result.output);
    std::string word;
    while (lines >> word)
    {
        try
        {
            numbers.push_back(std::stod(word));
        }
        catch (const std::exception&)
        {
            // the block names of the display data
        }
    }
    return numbers;
}

// The synthetic display of the oracle: known sRGB-like primaries in cd/m2 (white Y 150), gamma
// 2.4, a mild interaction of the channels that leaves the grays alone, black Y 0.4.
struct MonitorSyntheticDisplay
{
    VhMatrix fitDevice;
    VhMatrix fitXYZ;
    VhMatrix testDevice;
    VhMatrix testXYZ;
};

inline MonitorSyntheticDisplay MonitorLoadSyntheticDisplay()
{
    const std::vector<double> numbers = MonitorOracleNumbers("display");
    MonitorSyntheticDisplay data;
    size_t at = 0;
    for (auto [device, xyz] :
         {std::pair{&data.fitDevice, &data.fitXYZ}, std::pair{&data.testDevice, &data.testXYZ}})
    {
        const auto count = static_cast<int32_t>(numbers.at(at++));
        *device = VhMatrix(3, count, VhColorTypeRGB);
        *xyz = VhMatrix(3, count, VhColorTypeXYZ);
        for (int32_t j = 0; j < count; ++j)
        {
            for (int32_t i = 0; i < 3; ++i)
                (*device)(i, j) = numbers.at(at++);
            for (int32_t i = 0; i < 3; ++i)
                (*xyz)(i, j) = numbers.at(at++);
        }
    }
    return data;
}

// Fitted as the profiler fits a display: reset, primaries, tone curves, correction.
inline VhObjectPtr<VhMonitorTrafo> MonitorFitSyntheticDisplay(const MonitorSyntheticDisplay& data)
{
    VhObjectPtr<VhMonitorTrafo> display(new VhMonitorTrafo, true);
    display->Reset();
    display->SetPrimariesFromMeasurements(data.fitDevice, data.fitXYZ);
    display->FitToneCurves(data.fitDevice, data.fitXYZ);
    display->FitCorrection(data.fitDevice, data.fitXYZ);
    return display;
}
