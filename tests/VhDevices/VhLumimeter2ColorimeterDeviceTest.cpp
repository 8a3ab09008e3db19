/*
 * Tests the layer that turns a luminance meter into a colorimeter: the luminance comes from the
 * meter, the chromaticity from the patch colour that was set before. The device manager is made to
 * open scripted meters, and the tests look into the stack of layers it builds around them. The
 * patch colour must reach the layer before a measurement, and an optional white adapts its
 * chromaticity. The last test calls the conversion function directly, without a device.
 */
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhCorrectedMeasDevice.h"
#include "VhError.h"
#include "VhLumimeter2ColorimeterDevice.h"
#include "VhStandardColors.h"
#include "VhTestInstrumentHost.h"
#include "VhTestSupport.h"
#include "VhVector.h"

#include <gtest/gtest.h>

#include <cstring>

class VhLumimeter2ColorimeterDeviceTest : public VhTestInstrumentHost
{
protected:
    VhMeasDeviceMgr* Manager() { return VhMeasDeviceMgr::GetInstance(); }

    // Opens by way of the preferences, so the manager chooses the layers itself. The class "Meter"
    // must have been scripted before.
    VhMeasDevice* OpenMeter()
    {
        Preferences().SetString("MeasureDeviceMgr/DeviceName", "Meter");
        return Manager()->OpenDevice(false, 0);
    }
};

TEST_F(VhLumimeter2ColorimeterDeviceTest, LuminanceMetersAreStackedUnderTheCorrection)
{
    struct LumimeterStackRow
    {
        const char* name;
        const char* answer;
        bool stacked;
    };
    for (const LumimeterStackRow& row :
         {LumimeterStackRow{"luminance meter", "1", true}, {"colorimeter", "0", false}})
    {
        SCOPED_TRACE(row.name);
        // Clears the instruments of the row before, so that "Meter" can be scripted with another
        // answer.
        Control("Reset");
        Script(std::string("class|Meter\nanswer|Meter|Lumimeter|") + row.answer + "\n");
        VhMeasDevice* device = OpenMeter();
        auto* corrected = dynamic_cast<VhCorrectedMeasDevice*>(device);
        ASSERT_NE(corrected, nullptr);
        auto* lumimeter = dynamic_cast<VhLumimeter2ColorimeterDevice*>(corrected->GetDevice());
        EXPECT_EQ(lumimeter != nullptr, row.stacked);
        if (lumimeter)
        {
            // Below the luminance layer comes the instrument itself, not another layer.
            EXPECT_EQ(dynamic_cast<VhMeasDeviceLayer*>(lumimeter->GetDevice()), nullptr);
        }
        Manager()->CloseDevice(device);
        EXPECT_EQ(Live(), 0);
    }
}

TEST_F(VhLumimeter2ColorimeterDeviceTest, ChromaticityOfThePatchLuminanceOfTheMeter)
{
    // Only the second number of a reading is used, so 7 and 9 leave no trace in the results. The
    // third reading has no second number and must end in an index error.
    Script("class|Meter\nanswer|Meter|Lumimeter|1\nanswer|Meter|Name|Luminance probe\n"
           "reading|Meter|XYZ |7 120 9\nreading|Meter|XYZ |7 80 9\nreading|Meter|XYZ |5\n");
    VhMeasDevice* device = OpenMeter();
    const VhVector white = VhRGBWhite();
    device->SetPatchColor(white);
    EXPECT_EQ(CountCalls("SetPatchColor"), 1);

    VhVector expected;
    VhConvertColor(expected, VhColorTypeXYZ, white);
    const double sum = expected[0] + expected[1] + expected[2];
    VhVector result;
    device->Measure(result);
    EXPECT_EQ(result.GetType(), VhColorTypeXYZ);
    ASSERT_EQ(result.GetSize(), 3);
    EXPECT_NEAR(result[1], 120.0, 1e-9);
    const double resultSum = result[0] + result[1] + result[2];
    EXPECT_NEAR(result[0] / resultSum, expected[0] / sum, 1e-9);
    EXPECT_NEAR(result[1] / resultSum, expected[1] / sum, 1e-9);

    // The D50 white given explicitly adapts nothing; a white of two numbers is no white.
    char answer[32] = {};
    device->Query("White", "96.42 100 82.49", nullptr, 0);
    device->Query("Name", nullptr, answer, sizeof(answer));
    EXPECT_STREQ(answer, "Luminance probe");
    auto* lumimeter = dynamic_cast<VhLumimeter2ColorimeterDevice*>(
        dynamic_cast<VhCorrectedMeasDevice*>(device)->GetDevice());
    ASSERT_NE(lumimeter, nullptr);
    EXPECT_EQ(lumimeter->GetWhite().GetType(), VhColorTypeXYZ);
    // The layer keeps the white for itself, while the name query above went through to the meter.
    EXPECT_EQ(CountCalls("Query", "White"), 0);
    device->Measure(result);
    EXPECT_NEAR(result[1], 80.0, 1e-9);
    // The white's numbers are read in single precision.
    EXPECT_NEAR(result[0] / (result[0] + result[1] + result[2]), expected[0] / sum, 1e-6);
    device->Query("White", "1 2", nullptr, 0);
    // The unusable white also removes the one set before.
    EXPECT_EQ(lumimeter->GetWhite().GetSize(), 0);

    // A reading without a luminance element.
    EXPECT_EQ(VhErrorCodeOf([&] { device->Measure(result); }), VhIndexError);
    Manager()->CloseDevice(device);
    EXPECT_EQ(Live(), 0);
}

TEST(VhLumimeterToXYZTest, AnXYZWhiteMovesTheChromaticity)
{
    const VhVector patch(3, VhColorTypeXYZ, 96.42, 100.0, 82.49);
    // Two values are enough, as the luminance is the element at index 1. The plain result is the
    // patch scaled by 50 / 100, about 48.2, 50 and 41.2.
    const VhVector reading(2, 0, 0.0, 50.0);
    const VhVector d65(3, VhColorTypeXYZ, 95.047, 100.0, 108.883);
    const VhVector plain = VhLumimeterToXYZ(patch, reading, VhVector());
    const VhVector adapted = VhLumimeterToXYZ(patch, reading, d65);
    EXPECT_NEAR(plain[1], 50.0, 1e-9);
    EXPECT_NEAR(adapted[1], 50.0, 1e-9);
    // The D50 patch adapted to D65 takes the D65 chromaticity.
    EXPECT_NEAR(adapted[2] / adapted[1], d65[2] / d65[1], 1e-3);
    EXPECT_NEAR(plain[2] / plain[1], patch[2] / patch[1], 1e-9);
}
