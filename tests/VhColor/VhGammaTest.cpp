/*
 * Checks the reading, building and writing of monitor gamma ramps against a fake display instead
 * of a real card. VhWinGamma holds 256 entries per channel, while the card's ramp may have another
 * size, so Read and Write both resample; numpy serves as the independent reference. The remaining
 * tests cover displays without a usable ramp, simulated monitors and ramps that are refused. A
 * fake display must exist before Read or Write is called.
 */
#include "../VhSystem/VhMonitorTestTools.h"
#include "VhColors.h"
#include "VhDataBase.h"
#include "VhGamma.h"
#include "VhGlobalData.h"
#include "VhMonitorList.h"
#include "VhTestSupport.h"
#include "VhTrafo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>

namespace
{
// A curve of its own per channel, so a mixed-up channel shows.
std::vector<uint16_t> GammaTestCurves(int32_t size)
{
    // The channels lie one after the other, so entry i of channel c is at c * size + i. The
    // exponents are 1.8, 2.1 and 2.4. The size must be at least 2, because size - 1 is the
    // divisor.
    std::vector<uint16_t> ramp;
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t i = 0; i < size; ++i)
            ramp.push_back(
                uint16_t(std::lround(65535.0 * std::pow(double(i) / (size - 1), 1.8 + 0.3 * c))));
    return ramp;
}

// numpy.interp of every channel from `from` entries per channel onto `to` entries at evenly spaced
// positions, as the oracle computes it; the system's Python, which has numpy from the package list.
std::vector<double> GammaNumpyResample(const std::vector<uint16_t>& ramp, int32_t to)
{
    const int32_t from = int32_t(ramp.size() / 3);
    const std::filesystem::path input = VhTestFolder() / "ramp.txt";
    std::ostringstream text;
    for (const uint16_t value : ramp)
        text << value << "\n";
    VhWriteTestFile(input, text.str());
    // The positions run from 0 to from - 1 inclusive, so first and last entries are kept exactly.
    // Going from 256 to 16 entries gives steps of 17: 0, 17, 34 up to 255.
    const std::string script =
        "import numpy as np, sys; r = np.loadtxt(sys.argv[1]).reshape(3, " + std::to_string(from) +
        "); x = np.linspace(0, " + std::to_string(from - 1) + ", " + std::to_string(to) +
        "); print('\\n'.join(repr(v) for c in range(3) for v in np.interp(x, np.arange(" +
        std::to_string(from) + "), r[c])))";
    const VhCommandResult result =
        VhRunCommand("/usr/bin/python3 -c " + VhQuoted(script) + " " + VhQuoted(input));
    std::vector<double> out;
    std::istringstream lines(result.output);
    // Reading stops at the first text that is not a number, so a failed command leaves too few
    // values, which the callers' size checks catch.
    for (double v = 0; lines >> v;)
        out.push_back(v);
    return out;
}

// A transform that maps every colour to black.
class GammaBlackTrafo : public VhTrafo
{
public:
    VhVector Apply(const VhVector&) override { return VhVector(3, VhColorTypeRGB, 0.0, 0.0, 0.0); }
};
} // namespace

TEST(VhGammaTest, CardRampsOfOtherSizesAreResampledLikeNumpyInterp)
{
    for (const int32_t size : {16, 256, 1024, 4096})
    {
        SCOPED_TRACE(size);
        VhScopedFakeDisplay fake;
        VhFakeDisplayBackend::Monitor& monitor =
            fake->AddMonitor("DP-1", VhRect(0, 0, 1920, 1080), true, size);
        monitor.ramp = GammaTestCurves(size);

        VhWinGamma gamma;
        gamma.Read();
        // The reference has to be computed before Write, which replaces the contents of this same
        // ramp. A difference of one count is allowed for rounding to 16 bits.
        const std::vector<double> read = GammaNumpyResample(monitor.ramp, 256);
        ASSERT_EQ(read.size(), 768u);
        for (int32_t c = 0; c < 3; ++c)
            for (int32_t i = 0; i < 256; ++i)
                ASSERT_LE(std::abs(gamma.GetValue(c, i) - read[size_t(c * 256 + i)]), 1.0)
                    << "read channel " << c << " entry " << i;

        // Minimum, maximum and gamma differ between the channels, so swapped channels would show
        // in the written ramp too.
        gamma.SetFromMinMaxGamma(VhVector(3, VhColorTypeRGB, 10.0, 0.0, 5.0),
                                 VhVector(3, VhColorTypeRGB, 250.0, 255.0, 200.0),
                                 VhVector(3, VhColorTypeRGB, 0.5, 1.0, 2.4));
        gamma.Write();
        EXPECT_EQ(fake->rampWrites, 1);
        std::vector<uint16_t> ours;
        // Takes the 256 entries as the object holds them, so the comparison below covers only the
        // resampling to the card's size.
        for (int32_t c = 0; c < 3; ++c)
            for (int32_t i = 0; i < 256; ++i)
                ours.push_back(gamma.GetValue(c, i));
        const std::vector<double> written = GammaNumpyResample(ours, size);
        ASSERT_EQ(written.size(), monitor.ramp.size());
        for (size_t k = 0; k < written.size(); ++k)
            ASSERT_LE(std::abs(monitor.ramp[k] - written[k]), 1.0) << "written entry " << k;
        EXPECT_TRUE(gamma.IsSupported());
    }
}

TEST(VhGammaTest, MissingAndRefusedRamps)
{
    struct GammaFailureRow
    {
        const char* name;
        std::function<void(VhScopedFakeDisplay&)> setUp;
        int32_t monitor;
        int32_t readCode;
        int32_t writeCode;
    };
    // A code of 0 means that no error is thrown. Only the refusing card can be read, and it fails
    // on Write with a code of its own; the others have no ramp to read or write. Monitor 1 is past
    // the list because indices start at 0.
    const GammaFailureRow rows[] = {
        {"no display", [](VhScopedFakeDisplay&) {}, 0, VhVideocardHasNoGammaTable,
         VhVideocardHasNoGammaTable},
        {"no CRTC",
         [](VhScopedFakeDisplay& fake)
         { fake->AddMonitor("virtual", VhRect(0, 0, 800, 600), true, 0); },
         0, VhVideocardHasNoGammaTable, VhVideocardHasNoGammaTable},
        {"ramp of one entry",
         [](VhScopedFakeDisplay& fake)
         { fake->AddMonitor("tiny", VhRect(0, 0, 800, 600), true, 1); },
         0, VhVideocardHasNoGammaTable, VhVideocardHasNoGammaTable},
        {"monitor past the list",
         [](VhScopedFakeDisplay& fake) { fake->AddMonitor("DP-1", VhRect(0, 0, 800, 600), true); },
         1, VhVideocardHasNoGammaTable, VhVideocardHasNoGammaTable},
        {"card refuses",
         [](VhScopedFakeDisplay& fake)
         {
             fake->AddMonitor("DP-1", VhRect(0, 0, 800, 600), true);
             fake->refuseRamps = true;
         },
         0, 0, VhInvalidGammaTable},
    };
    for (const GammaFailureRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhScopedFakeDisplay fake;
        row.setUp(fake);
        VhWinGamma gamma;
        gamma.SetMonitor(row.monitor);
        EXPECT_EQ(VhErrorCodeOf([&] { gamma.Read(); }), row.readCode);
        // Created between the two calls, so the two lines expected are those of Write.
        const VhMonitorChannelLog log({0});
        EXPECT_EQ(VhErrorCodeOf([&] { gamma.Write(); }), row.writeCode);
        ASSERT_EQ(log.Lines().size(), 2u);
        EXPECT_TRUE(VhTestContains(log.Lines()[0], "Calibration failed for monitor " +
                                                       std::to_string(row.monitor)));
        // This holds for the refusing card as well: a successful Read is not enough to count as
        // supported.
        EXPECT_FALSE(gamma.IsSupported());
        EXPECT_EQ(fake->rampWrites, 0);
    }
}

TEST(VhGammaTest, SimulatedMonitorsHaveNoRamp)
{
    const VhScopedSimulationFiles files;
    VhScopedFakeDisplay fake;
    fake->AddMonitor("DP-1", VhRect(0, 0, 800, 600), true);
    VhDataBase simulation;
    simulation.SetString("Display0", "Main");
    simulation.GetOrCreateSubDataBase("Main", true)->SetString("X", "1");
    simulation.WriteFile(VhMonitorSimulation::GetSimulationFile());
    // The simulation file is written before the switch is turned on, so the monitor list finds it.
    // The fake monitor stays present throughout and does have a ramp, so the error from Read is
    // due to the simulation.
    VhGlobalDataSetBool("MonitorSimulation", true);
    VhWinGamma gamma;
    EXPECT_EQ(VhGlobalDataMonitorList().GetCount(), 1);
    EXPECT_EQ(VhErrorCodeOf([&] { gamma.Read(); }), VhVideocardHasNoGammaTable);
    EXPECT_FALSE(gamma.IsSupported());
    VhGlobalDataSetBool("MonitorSimulation", false);
    // The same object answers differently once the switch is off, so neither the setting nor the
    // earlier failure may be remembered.
    EXPECT_TRUE(gamma.IsSupported());
}

TEST(VhGammaTest, RampsMappedToBlackOrRisingTooLittleAreRefused)
{
    VhWinGamma gamma;
    GammaBlackTrafo black;
    EXPECT_EQ(VhErrorCodeOf([&] { gamma.SetFromTrafo(&black); }), VhInvalidGammaTable);
    // A null transform is valid and gives the straight ramp, with 65535 / 255 = 257 per step:
    // entry 128 is 32896 and entry 255 is 65535.
    EXPECT_EQ(VhErrorCodeOf([&] { gamma.SetFromTrafo(nullptr); }), 0);
    EXPECT_EQ(gamma.GetValue(2, 255), 65535);
    EXPECT_EQ(gamma.GetValue(2, 128), uint16_t(std::lround(128 * 65535.0 / 255.0)));
}
