/*
 * Checks a display model that turns device RGB into XYZ and back, using patches computed by an
 * external oracle and colour differences computed by LittleCMS. The tests take a new model or fit
 * one in the order primaries, tone curves, correction, then send colours through RGBToXYZ and
 * compare them with known numbers or with measured patches. Fitting and judging accuracy use
 * separate patch sets, so a model that merely reproduces its fitting data is not enough to pass.
 * Other tests cover the limits: too few patches, a range without spread and matrices with the
 * wrong number of rows.
 */
#include "VhMonitorTrafo.h"

#include "VhColors.h"
#include "VhMonitorTestModel.h"
#include "VhObjectPtr.h"
#include "VhStandardColors.h"
#include "VhStatistics.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <lcms2.h>

#include <algorithm>
#include <cmath>

namespace
{
// Lab under the display's own white, by LittleCMS (which also gives the CIEDE2000 differences).
cmsCIELab MonitorTestLab(const VhVector& xyz, const VhVector& white)
{
    // Lab depends only on the ratio of colour to white, so the divisor 100 cancels out; what
    // matters is that both structs are scaled alike. A display white of Y 150 still comes out as
    // L* 100.
    const cmsCIEXYZ w{white[0] / 100.0, white[1] / 100.0, white[2] / 100.0};
    const cmsCIEXYZ c{xyz[0] / 100.0, xyz[1] / 100.0, xyz[2] / 100.0};
    cmsCIELab lab;
    cmsXYZ2Lab(&w, &lab, &c);
    return lab;
}
} // namespace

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
    // Half drive on gamma 2.0 gives (127.5 / 255)^2 = 0.25, so Y is 25 where white is 100.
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

    // Calibration and gamma both leave the reset state here, and the three channels get different
    // levels, so an inverse that skipped a stage or swapped channels would show up in the round
    // trip.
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

// Fitted as the profiler fits it, the model predicts the synthetic display's held-out patches.
TEST(VhMonitorTrafoTest, FittedModelPredictsHeldOutPatches)
{
    const MonitorSyntheticDisplay data = MonitorLoadSyntheticDisplay();
    ASSERT_EQ(data.testDevice.GetCols(), 200);
    VhObjectPtr<VhMonitorTrafo> display = MonitorFitSyntheticDisplay(data);
    ASSERT_NE(display->GetCorrection(), nullptr);
    // Both Lab values below use this one measured white, so an error in the predicted white counts
    // as a difference instead of being normalised away.
    const VhVector white = data.fitXYZ.GetColumn(
        VhFindNearestColumn(data.fitDevice, VhVector(3, VhColorTypeRGB, 255.0, 255.0, 255.0)));
    double sum = 0.0;
    double worst = 0.0;
    for (int32_t j = 0; j < data.testDevice.GetCols(); ++j)
    {
        VhVector predicted;
        display->RGBToXYZ(predicted, data.testDevice.GetColumn(j));
        const cmsCIELab a = MonitorTestLab(predicted, white);
        const cmsCIELab b = MonitorTestLab(data.testXYZ.GetColumn(j), white);
        const double delta = cmsCIE2000DeltaE(&a, &b, 1.0, 1.0, 1.0);
        sum += delta;
        worst = std::max(worst, delta);
    }
    // The mean alone could hide a single bad patch: one that is off by 20 adds only 20 / 200 = 0.1
    // to it. That is why the worst patch has its own limit.
    const double mean = sum / data.testDevice.GetCols();
    RecordProperty("MeanDeltaE00", std::to_string(mean));
    RecordProperty("MaxDeltaE00", std::to_string(worst));
    std::cout << "held-out patches: mean dE00 " << mean << ", max " << worst << "\n";
    EXPECT_LE(mean, 0.5);
    EXPECT_LE(worst, 2.0);
}

// The correction needs 30 usable patches; 50 or more add the cubic terms. Gray inputs pass it
// unchanged.
TEST(VhMonitorTrafoTest, CorrectionTermsFollowThePatchCount)
{
    const MonitorSyntheticDisplay data = MonitorLoadSyntheticDisplay();
    struct MonitorCorrectionRow
    {
        // Zero terms stands for no correction at all, which the loop checks as null pointers.
        int32_t patches;
        int32_t terms;
    };
    // The counts 29/30 and 49/50 sit on either side of the two thresholds. The last row needs at
    // least 288 fitting patches, or the index total - 1 - j would become negative.
    for (const MonitorCorrectionRow& row :
         {MonitorCorrectionRow{29, 0}, MonitorCorrectionRow{30, 12}, MonitorCorrectionRow{49, 12},
          MonitorCorrectionRow{50, 24}, MonitorCorrectionRow{288, 24}})
    {
        SCOPED_TRACE(row.patches);
        VhMatrix device = data.fitDevice;
        VhMatrix measured = data.fitXYZ;
        // The grid's patches, the last ones first, so every count mixes the channels.
        const int32_t total = device.GetCols();
        VhMatrix usedDevice(3, row.patches, VhColorTypeRGB);
        VhMatrix usedMeasured(3, row.patches, VhColorTypeXYZ);
        for (int32_t j = 0; j < row.patches; ++j)
        {
            // Device and measured columns use the same index, so each RGB stays paired with its
            // own XYZ.
            usedDevice.SetColumn(j, device.GetColumn(total - 1 - j));
            usedMeasured.SetColumn(j, measured.GetColumn(total - 1 - j));
        }
        // A new model for each row keeps a correction from an earlier row out of the null checks.
        // Primaries and curves use the full data, so only the correction depends on the patch
        // count.
        VhObjectPtr<VhMonitorTrafo> display(new VhMonitorTrafo, true);
        display->SetPrimariesFromMeasurements(data.fitDevice, data.fitXYZ);
        display->FitToneCurves(data.fitDevice, data.fitXYZ);
        display->FitCorrection(usedDevice, usedMeasured);
        if (row.terms == 0)
        {
            EXPECT_EQ(display->GetCorrection(), nullptr);
            EXPECT_EQ(display->GetInverseCorrection(), nullptr);
            continue;
        }
        // The class name in the string and the type in the cast must agree, because static_cast
        // does no check at run time.
        auto* correction = static_cast<VhRGBMinSqrCorrectionTrafo*>(
            display->GetCorrection()->CastTo("VhRGBMinSqrCorrectionTrafo"));
        ASSERT_NE(correction, nullptr);
        ASSERT_NE(display->GetInverseCorrection(), nullptr);
        // The coefficient columns and the length of the term vector are held to the same number,
        // so the two fit together.
        EXPECT_EQ(correction->GetCoefficients().GetCols(), row.terms);
        EXPECT_EQ(correction->GetParamTrafo()
                      ->Apply(VhVector(3, VhColorTypeRGB, 10.0, 90.0, 200.0))
                      .GetSize(),
                  row.terms);
        // The tolerance is far below any fitting error, so grays must pass by construction and not
        // merely by a good fit. The level 254.5 covers a value between whole device steps.
        for (const double level : {0.0, 17.0, 128.0, 254.5, 255.0})
        {
            const VhVector gray(3, VhColorTypeRGB, level, level, level);
            const VhVector out = correction->Apply(gray);
            for (int32_t c = 0; c < 3; ++c)
                EXPECT_NEAR(out[c], level, 1e-12);
        }
    }
}

// A source matrix without spread gives zero terms instead of a division by zero.
TEST(VhMonitorTrafoTest, CorrectionTermsOfAFlatRangeAreZero)
{
    VhRGBCorrectionParamTrafo terms;
    terms.Prepare(VhMatrix(3, 40, VhColorTypeRGB));
    // Twelve terms are expected because 40 columns lie in the range from 30 to 49. The exact
    // comparison with zero also fails on NaN, which 0 / 0 would give.
    const VhVector out = terms.Apply(VhVector(3, VhColorTypeRGB, 10.0, 20.0, 30.0));
    ASSERT_EQ(out.GetSize(), 12);
    for (int32_t i = 0; i < 12; ++i)
        EXPECT_EQ(out[i], 0.0);
}

// Primaries, white and black come from the patches nearest to the corners of the RGB cube.
TEST(VhMonitorTrafoTest, PrimariesFromMeasurementsAndDeviceShapes)
{
    const MonitorSyntheticDisplay data = MonitorLoadSyntheticDisplay();
    VhObjectPtr<VhMonitorTrafo> display(new VhMonitorTrafo, true);
    display->SetPrimariesFromMeasurements(data.fitDevice, data.fitXYZ);
    // The corners do not depend on the gamma, since 0 and 1 stay 0 and 1 under any positive
    // exponent. The comparison therefore tests the primaries, white and black alone.
    display->SetToneCurveGamma(2.4);
    for (const VhVector& corner :
         {VhVector(3, VhColorTypeRGB, 255.0, 0.0, 0.0),
          VhVector(3, VhColorTypeRGB, 0.0, 255.0, 0.0),
          VhVector(3, VhColorTypeRGB, 0.0, 0.0, 255.0), VhVector(3, VhColorTypeRGB, 0.0, 0.0, 0.0),
          VhVector(3, VhColorTypeRGB, 255.0, 255.0, 255.0)})
    {
        VhVector xyz;
        display->RGBToXYZ(xyz, corner);
        const VhVector measured =
            data.fitXYZ.GetColumn(VhFindNearestColumn(data.fitDevice, corner));
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_NEAR(xyz[i], measured[i], 0.02)
                << corner[0] << " " << corner[1] << " " << corner[2];
    }
    // The matrix with four device rows must be refused before the model changes; the white check
    // at the end of the test would reveal primaries that were already overwritten.
    EXPECT_EQ(VhErrorCodeOf(
                  [&]
                  { display->SetPrimariesFromMeasurements(VhMatrix(4, 5, 0), VhMatrix(3, 5, 0)); }),
              VhDimMismatch);
    // Without 3 device rows the correction and the primaries stay.
    display->FitCorrection(VhMatrix(4, 40, 0), VhMatrix(3, 40, 0));
    display->FitPrimaries(VhMatrix(4, 40, 0), VhMatrix(3, 40, 0), true);
    VhVector white;
    display->RGBToXYZ(white, VhVector(3, VhColorTypeRGB, 255.0, 255.0, 255.0));
    // White is the 150 of the primaries plus the black of 0.4, so 150.4 shows that the three calls
    // with four rows left the model as it was.
    EXPECT_NEAR(white[1], 150.4, 1e-6);
}

// Primaries fitted by optimisation after the tone curves keep the model close to the display.
TEST(VhMonitorTrafoTest, PrimariesByOptimisation)
{
    const MonitorSyntheticDisplay data = MonitorLoadSyntheticDisplay();
    // Every fourth patch keeps the search short.
    const int32_t sampled = data.fitDevice.GetCols() / 4;
    VhMatrix device(3, sampled, VhColorTypeRGB);
    VhMatrix measured(3, sampled, VhColorTypeXYZ);
    for (int32_t j = 0; j < sampled; ++j)
    {
        // With sampled = columns / 4 rounded down, the highest index 4 * (sampled - 1) stays
        // inside the fitting set.
        device.SetColumn(j, data.fitDevice.GetColumn(4 * j));
        measured.SetColumn(j, data.fitXYZ.GetColumn(4 * j));
    }
    for (const bool zeroBlack : {false, true})
    {
        SCOPED_TRACE(zeroBlack);
        // FitPrimaries changes the model, so each setting starts from a freshly fitted one and the
        // second run does not inherit the result of the first.
        VhObjectPtr<VhMonitorTrafo> display = MonitorFitSyntheticDisplay(data);
        display->FitPrimaries(device, measured, zeroBlack);
        // White is looked up in the full fitting set, because taking every fourth patch may drop
        // the white one.
        const VhVector white = data.fitXYZ.GetColumn(
            VhFindNearestColumn(data.fitDevice, VhVector(3, VhColorTypeRGB, 255.0, 255.0, 255.0)));
        double sum = 0.0;
        for (int32_t j = 0; j < data.testDevice.GetCols(); ++j)
        {
            VhVector predicted;
            display->RGBToXYZ(predicted, data.testDevice.GetColumn(j));
            const cmsCIELab a = MonitorTestLab(predicted, white);
            const cmsCIELab b = MonitorTestLab(data.testXYZ.GetColumn(j), white);
            sum += cmsCIE2000DeltaE(&a, &b, 1.0, 1.0, 1.0);
        }
        EXPECT_LE(sum / data.testDevice.GetCols(), 1.0);
        VhVector black;
        display->RGBToXYZ(black, VhVector(3, VhColorTypeRGB, 0.0, 0.0, 0.0));
        // With zeroBlack the fitted black must fall to zero; otherwise it keeps the display's own
        // 0.4. The tolerance of 0.05 is small enough to tell the two apart.
        EXPECT_NEAR(black[1], zeroBlack ? 0.0 : 0.4, 0.05);
    }
}
