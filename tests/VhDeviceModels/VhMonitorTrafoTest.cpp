#include "VhMonitorTrafo.h"

#include "VhColors.h"
#include "VhObjectPtr.h"
#include "VhStandardColors.h"

#include <gtest/gtest.h>

#include <cmath>

// The reset model: white to D50, black to zero, a mid grey on gamma 2.0; the way back inverts
// the chain, calibration curves included.
TEST(VhMonitorTrafoTest, ResetModelAndItsInverse)
{
    VhObjectPtr<VhMonitorTrafo> display(new VhMonitorTrafo, true);
    ASSERT_NE(display->GetMatrixModel(), nullptr);
    ASSERT_NE(display->GetLinearization(), nullptr);
    ASSERT_NE(display->GetOutputCurves(), nullptr);
    EXPECT_EQ(display->GetCorrection(), nullptr);
    struct MonitorResetRow
    {
        double level;
        double expectedY;
    };
    for (const MonitorResetRow& row :
         {MonitorResetRow{255.0, 100.0}, MonitorResetRow{0.0, 0.0}, MonitorResetRow{127.5, 25.0}})
    {
        SCOPED_TRACE(row.level);
        VhVector xyz;
        display->RGBToXYZ(xyz, VhVector(3, VhColorTypeRGB, row.level, row.level, row.level));
        EXPECT_NEAR(xyz[1], row.expectedY, 1e-6);
        if (row.level != 255.0) continue;
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_NEAR(xyz[i], VhD50XYZ()[i], 1e-6);
    }

    VhColorLinearization calibration(VhColorTypeRGB);
    for (int32_t c = 0; c < 3; ++c)
        calibration.GetCurve(c).SetCurveCode(1.4);
    display->SetOutputCurves(calibration);
    display->SetToneCurveGamma(2.2);
    const VhVector rgb(3, VhColorTypeRGB, 40.0, 128.0, 220.0);
    VhVector xyz, back;
    display->RGBToXYZ(xyz, rgb);
    display->XYZToRGB(back, xyz);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_NEAR(back[i], rgb[i], 0.05);
}
