/*
 * Checks the calibration of a monitor, from the settings to the ramp in the graphics card. The
 * calibrator turns settings and a fitted display into a target white and black, computes channel
 * curves that lead the display to them, and loads or reads ramps for the selected monitor.
 * Expected values come from stored reference numbers, closed formulas or small hand calculations.
 * The ramp tests work on a fake display backend, so no real card is touched.
 */
#include "VhMonitorCalibration.h"

#include "../VhSystem/VhMonitorTestTools.h"
#include "VhAddRGBTrafo.h"
#include "VhColorLinearization.h"
#include "VhColors.h"
#include "VhGamma.h"
#include "VhMonitorTestModel.h"
#include "VhMonitorTrafo.h"
#include "VhSpectral.h"
#include "VhStandardColors.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace
{
// CIE 1976 u', v' of an XYZ colour.
std::pair<double, double> CalibrationTestUV(const VhVector& xyz)
{
    // The sum d is 0 for an all-zero colour, so callers must pass some light. X = Y = Z = 1 gives
    // d = 19, u' = 4 / 19 and v' = 9 / 19.
    const double d = xyz[0] + 15.0 * xyz[1] + 3.0 * xyz[2];
    return {4.0 * xyz[0] / d, 9.0 * xyz[1] / d};
}

VhVector CalibrationTestGray(double level)
{
    return VhVector(3, VhColorTypeRGB, level, level, level);
}
} // namespace

// Calibrated to 6500 K, 120 cd/m2 and gamma 2.2, the fitted display shows the target along its
// gray axis: relative luminance between the target black and white on q^2.2 and the daylight
// chromaticity (numpy, checked against LittleCMS).
TEST(VhMonitorCalibrationTest, CurvesMakeTheDisplayShowTheTarget)
{
    const MonitorSyntheticDisplay data = MonitorLoadSyntheticDisplay();
    VhObjectPtr<VhMonitorTrafo> display = MonitorFitSyntheticDisplay(data);
    MonitorCalibrationSettings settings;
    settings.SetWhiteKind(6500);
    settings.SetLuminance(120.0);
    settings.SetToneCurve(2.2);

    MonitorCalibrator calibrator;
    // White and black are taken before the curves are set on the display, since the curves change
    // what RGBToXYZ returns for the same gray.
    const VhVector white = calibrator.GetTargetWhite(display.Get(), settings);
    VhVector ownBlack;
    display->RGBToXYZ(ownBlack, CalibrationTestGray(0.0));
    const VhVector black = calibrator.GetTargetBlack(ownBlack, settings);
    EXPECT_NEAR(white[1], 120.0, 1e-9);
    // The black setting is left at its default here, and the target stays within 0.05 of the
    // display's own black luminance.
    EXPECT_NEAR(black[1], ownBlack[1], 0.05);

    VhColorLinearization curves;
    calibrator.ComputeCurves(display.Get(), curves, settings, 11);
    ASSERT_EQ(curves.GetCount(), 3);
    // From here on RGBToXYZ includes the curves, so the loop below measures the calibrated
    // display.
    display->SetOutputCurves(curves);

    const std::vector<double> xy = MonitorOracleNumbers("daylight 6500");
    ASSERT_EQ(xy.size(), 2u);
    // Turns the chromaticity x, y into XYZ with Y = 1: X = x / y and Z = (1 - x - y) / y. The
    // scale does not matter, as only u' and v' are used.
    const VhVector daylight(3, VhColorTypeXYZ, xy[0] / xy[1], 1.0, (1.0 - xy[0] - xy[1]) / xy[1]);
    const auto [u0, v0] = CalibrationTestUV(daylight);
    double worstY = 0.0;
    double worstUV = 0.0;
    // Starts at q = 0.1; at the dark end the black's own tint would outweigh the daylight
    // chromaticity.
    for (int32_t i = 2; i <= 20; ++i)
    {
        const double q = i / 20.0;
        SCOPED_TRACE(q);
        VhVector xyz;
        display->RGBToXYZ(xyz, CalibrationTestGray(255.0 * q));
        // Taking off the black makes the curve run from 0 to 1 whatever the black level. At q =
        // 0.5 it should be 0.5^2.2, about 0.218.
        const double relative = (xyz[1] - black[1]) / (white[1] - black[1]);
        worstY = std::max(worstY, std::abs(relative - std::pow(q, 2.2)));
        const auto [u, v] = CalibrationTestUV(xyz);
        worstUV = std::max(worstUV, std::hypot(u - u0, v - v0));
    }
    std::cout << "calibrated gray: largest Y error " << worstY << ", largest du'v' " << worstUV
              << "\n";
    // The limits are tested on the largest errors after the loop, so the printed line shows both
    // figures even when a test fails.
    EXPECT_LE(worstY, 0.002);
    EXPECT_LE(worstUV, 0.002);
}

// A display cannot be made brighter than it is: a reachable Y of 100 stays 100. The native white
// at full luminance leaves the channels their full range.
TEST(VhMonitorCalibrationTest, TargetWhiteAndNativeWhiteCurves)
{
    VhObjectPtr<VhMonitorTrafo> dim(new VhMonitorTrafo, true);
    VhVector daylight = VhDaylightXYZ(6500.0);
    // Scaled to Y = 100, so the requested 120 lies out of reach.
    daylight.Scale(100.0 / daylight[1]);
    dim->GetMatrixModel()->SetWhite(daylight);
    MonitorCalibrationSettings settings;
    settings.SetWhiteKind(6500);
    settings.SetLuminance(120.0);
    MonitorCalibrator calibrator;
    EXPECT_NEAR(calibrator.GetTargetWhite(dim.Get(), settings)[1], 100.0, 0.5);
    // The looser test allows a small shortfall, but the target may not exceed what the display can
    // give.
    EXPECT_LE(calibrator.GetTargetWhite(dim.Get(), settings)[1], 100.0 + 1e-9);
    EXPECT_EQ(VhErrorCodeOf([&] { calibrator.GetTargetWhite(nullptr, settings); }), VhPtrInvalid);

    const MonitorSyntheticDisplay data = MonitorLoadSyntheticDisplay();
    VhObjectPtr<VhMonitorTrafo> display = MonitorFitSyntheticDisplay(data);
    MonitorCalibrationSettings native;
    // Kind 0 keeps the display's own white; with relative luminance 1 the target must equal what
    // full RGB shows.
    native.SetWhiteKind(0);
    native.SetRelativeLuminance(1.0);
    const VhVector white = calibrator.GetTargetWhite(display.Get(), native);
    VhVector full;
    display->RGBToXYZ(full, CalibrationTestGray(255.0));
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_NEAR(white[i], full[i], 1e-9);
    VhColorLinearization curves;
    calibrator.ComputeCurves(display.Get(), curves, native, 11);
    // Full input has to stay full output, or the calibration would give away brightness that
    // nobody asked to lose.
    for (int32_t c = 0; c < 3; ++c)
        EXPECT_NEAR(curves.GetCurve(c).Evaluate(1.0), 1.0, 1e-3) << c;
}

// The tone curves of the curve codes against numpy's DICOM display function, LittleCMS's
// CIECAM02 and their formulas.
TEST(VhMonitorCalibrationTest, ToneCurvesOfTheCurveCodes)
{
    const VhVector black(3, VhColorTypeXYZ, 0.48, 0.5, 0.41);
    const VhVector white(3, VhColorTypeXYZ, 114.0, 120.0, 130.0);
    {
        SCOPED_TRACE("DICOM");
        VhCurveLinearization curve;
        // This curve depends on absolute luminance, so black and white must have the Y values 0.5
        // and 120 for which the reference numbers were made.
        VhMonitorTargetToneCurve(curve, -12.0, black, white, nullptr);
        const VhVector values = curve.GetValues();
        const std::vector<double> oracle = MonitorOracleNumbers("gsdf 0.5 120");
        ASSERT_EQ(values.GetSize(), 256);
        ASSERT_EQ(oracle.size(), 256u);
        EXPECT_EQ(values[0], 0.0);
        EXPECT_NEAR(values[255], 1.0, 1e-12);
        for (int32_t i = 0; i < 256; ++i)
            ASSERT_NEAR(values[i], oracle[size_t(i)], 1e-6) << i;
    }
    struct CalibrationCamRow
    {
        double code;
        const char* surround;
    };
    // The three codes differ only in the viewing surround, whose parameters also select the
    // matching set of reference numbers.
    for (const CalibrationCamRow& row :
         {CalibrationCamRow{-6.0, "1.0 0.69 1.0"}, CalibrationCamRow{-8.0, "0.9 0.59 0.95"},
          CalibrationCamRow{-10.0, "0.8 0.525 0.8"}})
    {
        SCOPED_TRACE(row.code);
        VhCurveLinearization curve;
        VhMonitorTargetToneCurve(curve, row.code, black, white, nullptr);
        const VhVector values = curve.GetValues();
        const std::vector<double> oracle = MonitorOracleNumbers(std::string("cam ") + row.surround);
        ASSERT_EQ(values.GetSize(), 256);
        ASSERT_EQ(oracle.size(), 256u);
        EXPECT_NEAR(values[0], 0.0, 1e-12);
        EXPECT_NEAR(values[255], 1.0, 1e-12);
        for (int32_t i = 0; i < 256; ++i)
            ASSERT_NEAR(values[i], oracle[size_t(i)], 1e-4) << i;
    }
    // Goes from signal to light, with a straight piece near black: 0.01 becomes about 0.0022 and
    // 0.5 about 0.26.
    const auto rec709 = [](double x)
    { return x < 0.018 ? x / 4.5 : std::pow((x + 0.099) / 1.099, 1.0 / 0.45); };
    struct CalibrationFormulaRow
    {
        double code;
        std::function<double(double)> expected;
    };
    const CalibrationFormulaRow formulas[] = {
        {-20.0, rec709},
        {-14.0, rec709},
        {-16.0, [](double x) { return std::pow(x, 1.0 / 0.45); }},
        {-18.0, [](double x) { return std::pow(x, 1.0 / 0.45); }},
        {2.2, [](double x) { return std::pow(x, 2.2); }},
        {2.6, [](double x) { return std::pow(x, 2.6); }},
    };
    for (const CalibrationFormulaRow& row : formulas)
    {
        SCOPED_TRACE(row.code);
        VhCurveLinearization curve;
        VhMonitorTargetToneCurve(curve, row.code, black, white, nullptr);
        // At 0.5 the exponent 1 / 0.45 gives 0.2143 and 2.2 gives 0.2176, far enough apart for the
        // tolerance to tell them from each other. 0.01 falls on the straight piece of the formula
        // above.
        for (const double x : {0.0, 0.01, 0.2, 0.5, 0.9, 1.0})
            EXPECT_NEAR(curve.Evaluate(x), row.expected(x), 1e-4) << x;
    }
    VhCurveLinearization plain;
    VhMonitorTargetToneCurve(plain, 2.2, black, white, nullptr);
    // A positive code has to stay a true gamma curve and not turn into a table.
    EXPECT_TRUE(plain.IsGamma());

    VhObjectPtr<VhMonitorTrafo> display(new VhMonitorTrafo, true);
    // The channel gammas average 2.22, but the result must be 2.2 to within 1e-12, so neither the
    // plain average nor a single channel's value would pass.
    const double gammas[3] = {2.18, 2.22, 2.26};
    for (int32_t c = 0; c < 3; ++c)
        display->GetLinearization()->GetCurve(c).SetCurveCode(gammas[c]);
    VhCurveLinearization own;
    VhMonitorTargetToneCurve(own, -1.0, black, white, display.Get());
    EXPECT_NEAR(own.Evaluate(0.5), std::pow(0.5, 2.2), 1e-12);
}

// The luminance setters and the target black of each case.
TEST(VhMonitorCalibrationTest, SettingsAndTargetBlack)
{
    MonitorCalibrationSettings settings;
    // 5 is raised to the minimum of 10. The two ways of giving a luminance exclude each other: the
    // relative value set next is cut to 1 and clears the absolute one.
    settings.SetLuminance(5.0);
    EXPECT_EQ(settings.GetLuminance(), 10.0);
    EXPECT_EQ(settings.GetRelativeLuminance(), 0.0);
    settings.SetRelativeLuminance(2.0);
    EXPECT_EQ(settings.GetRelativeLuminance(), 1.0);
    EXPECT_EQ(settings.GetLuminance(), 0.0);
    settings.SetLuminance(80.0);
    // Zero and negative values are ignored, so the 80 set before survives both calls.
    settings.SetRelativeLuminance(0.0);
    settings.SetLuminance(-3.0);
    EXPECT_EQ(settings.GetLuminance(), 80.0);
    EXPECT_EQ(settings.GetRelativeLuminance(), 0.0);
    settings.SetRelativeLuminance(0.05);
    // The relative value has a minimum as well: 0.05 becomes 0.1.
    EXPECT_EQ(settings.GetRelativeLuminance(), 0.1);

    const VhVector own(3, VhColorTypeXYZ, 0.5, 0.4, 0.2);
    const VhVector daylight = VhDaylightXYZ(6500.0);
    struct CalibrationBlackRow
    {
        const char* name;
        VhVector target;
        VhVector expected;
    };
    // Factor that projects the own black onto the direction of daylight, the dot product divided
    // by the squared length. The length of the daylight vector cancels once the factor is
    // multiplied back.
    const double towardsWhite =
        (own[0] * daylight[0] + own[1] * daylight[1] + own[2] * daylight[2]) /
        (daylight[0] * daylight[0] + daylight[1] * daylight[1] + daylight[2] * daylight[2]);
    const VhVector tinted(3, VhColorTypeXYZ, 0.2, 0.2, 0.1);
    // Same projection onto the tinted target: 0.2 / 0.09 is about 2.22, giving a black of about
    // 0.444, 0.444, 0.222.
    const double towardsTarget = (own[0] * 0.2 + own[1] * 0.2 + own[2] * 0.1) / 0.09;
    // The target's Y chooses the case. Negative keeps the own black; at or above the own Y of 0.4
    // the target is taken as it is; below that, the display cannot get so dark and the own black
    // is projected onto the target's direction. A target of all zeros has no direction, so the
    // white's is used.
    const CalibrationBlackRow rows[] = {
        {"own black kept", VhVector(3, VhColorTypeXYZ, 0.0, -1.0, 0.0), own},
        {"darker display", VhVector(3, VhColorTypeXYZ, 0.6, 0.5, 0.4),
         VhVector(3, VhColorTypeXYZ, 0.6, 0.5, 0.4)},
        {"equal Y", VhVector(3, VhColorTypeXYZ, 0.6, 0.4, 0.4),
         VhVector(3, VhColorTypeXYZ, 0.6, 0.4, 0.4)},
        {"onto the target's direction", tinted,
         VhVector(3, VhColorTypeXYZ, 0.2 * towardsTarget, 0.2 * towardsTarget,
                  0.1 * towardsTarget)},
        {"white's chromaticity", VhVector(3, VhColorTypeXYZ, 0.0, 0.0, 0.0),
         VhVector(3, VhColorTypeXYZ, daylight[0] * towardsWhite, daylight[1] * towardsWhite,
                  daylight[2] * towardsWhite)},
    };
    MonitorCalibrator calibrator;
    MonitorCalibrationSettings blackSettings;
    blackSettings.SetWhiteKind(6500);
    for (const CalibrationBlackRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Only the black changes from row to row; the white kind stays at 6500, as the row with an
        // all-zero target needs it.
        blackSettings.SetBlackXYZ(row.target);
        const VhVector black = calibrator.GetTargetBlack(own, blackSettings);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_NEAR(black[i], row.expected[i], 1e-12);
    }

    MonitorCalibrationSettings adapt;
    adapt.SetWhiteKind(6500);
    const VhVector measured(3, VhColorTypeXYZ, 140.0, 150.0, 160.0);
    // With no luminance set, the measured Y of 150 is kept and only the chromaticity moves to the
    // chosen white.
    EXPECT_NEAR(calibrator.AdaptWhite(measured, adapt)[1], 150.0, 1e-9);
    adapt.SetLuminance(100.0);
    EXPECT_NEAR(calibrator.AdaptWhite(measured, adapt)[1], 100.0, 1e-9);
    adapt.SetWhiteKind(0);
    // Replaces the absolute 100 set above. With the native white, every component is simply
    // halved, to 70, 75 and 80.
    adapt.SetRelativeLuminance(0.5);
    const VhVector half = calibrator.AdaptWhite(measured, adapt);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_NEAR(half[i], measured[i] * 0.5, 1e-9);
}

// Resetting the card loads the identity; only a card without a ramp is tolerated.
TEST(VhMonitorCalibrationTest, ResetGammaToleratesOnlyAMissingRamp)
{
    struct CalibrationResetRow
    {
        const char* name;
        bool addMonitor;
        bool refuse;
        int32_t code;
    };
    for (const CalibrationResetRow& row :
         {CalibrationResetRow{"no ramp", false, false, 0},
          CalibrationResetRow{"card refuses", true, true, VhInvalidGammaTable},
          CalibrationResetRow{"loaded", true, false, 0}})
    {
        SCOPED_TRACE(row.name);
        VhScopedFakeDisplay fake;
        if (row.addMonitor)
        {
            VhFakeDisplayBackend::Monitor& monitor =
                fake->AddMonitor("DP-1", VhRect(0, 0, 800, 600), true);
            // Halving the ramp makes the reset visible: an untouched ramp would read back about
            // 0.25 at 0.5.
            for (uint16_t& value : monitor.ramp)
                value = uint16_t(value / 2);
        }
        fake->refuseRamps = row.refuse;
        MonitorCalibrator calibrator;
        // Code 0 stands for a call that raised no error, which is expected both without a monitor
        // and after a normal load.
        EXPECT_EQ(VhErrorCodeOf([&] { calibrator.ResetGamma(); }), row.code);
        // Only the last row has a freshly loaded ramp to read back.
        if (!row.addMonitor || row.refuse) continue;
        VhColorLinearization curves;
        calibrator.ReadGammaCurves(curves);
        for (int32_t c = 0; c < 3; ++c)
            EXPECT_TRUE(curves.GetCurve(c).GetValues().GetSize() == 256 &&
                        std::abs(curves.GetCurve(c).Evaluate(0.5) - 0.5) < 1e-3);
    }
}

// Curves loaded through the calibrator reach the card of its monitor and read back as curves.
TEST(VhMonitorCalibrationTest, LoadAndReadTheCardsRamp)
{
    VhScopedFakeDisplay fake;
    fake->AddMonitor("DP-1", VhRect(0, 0, 800, 600), true);
    VhFakeDisplayBackend::Monitor& second =
        fake->AddMonitor("DP-2", VhRect(800, 0, 800, 600), false);
    MonitorCalibrator calibrator;
    EXPECT_EQ(calibrator.GetMonitor(), 0);
    // Index 1 selects the monitor added second, whose ramp is examined below.
    calibrator.SetMonitor(1);
    EXPECT_EQ(calibrator.GetMonitor(), 1);
    VhColorLinearization curves(VhColorTypeRGB);
    // Three different gammas, so that swapped channels would be noticed.
    const double gammas[3] = {1.2, 1.0, 0.8};
    for (int32_t c = 0; c < 3; ++c)
        curves.GetCurve(c).SetCurveCode(gammas[c]);
    calibrator.LoadGamma(&curves);
    ASSERT_EQ(second.ramp.size(), 768u);
    // The ramp holds 256 entries for each channel, one channel after the other. Entry 128 of the
    // first is (128 / 255)^1.2, about 0.437 of full scale.
    for (int32_t c = 0; c < 3; ++c)
        EXPECT_NEAR(second.ramp[size_t(c * 256 + 128)] / 65535.0,
                    std::pow(128.0 / 255.0, gammas[c]), 1e-4)
            << c;
    VhColorLinearization read;
    calibrator.ReadGammaCurves(read);
    // The point 0.25 lies between two table entries, so the tolerance is wider than for the stored
    // entry above.
    for (int32_t c = 0; c < 3; ++c)
        EXPECT_NEAR(read.GetCurve(c).Evaluate(0.25), std::pow(0.25, gammas[c]), 1e-3) << c;
    // A null loads the identity: entry 128 becomes 128 * 257 = 32896.
    calibrator.LoadGamma(nullptr);
    EXPECT_NEAR(second.ramp[128] / 65535.0, 128.0 / 255.0, 1e-4);
}

// Channel curves from paired device values: x scaled to its largest value, y by 255; applied,
// they replace y by the curves' values of x.
TEST(VhMonitorCalibrationTest, ChannelCurvesFromPairedValues)
{
    struct CalibrationPairRow
    {
        int32_t points;
        double gamma;
    };
    for (const CalibrationPairRow& row : {CalibrationPairRow{5, 1.6}, CalibrationPairRow{21, 0.7}})
    {
        SCOPED_TRACE(row.points);
        VhMatrix x(3, row.points, VhColorTypeRGB);
        VhMatrix y(3, row.points, VhColorTypeRGB);
        for (int32_t j = 0; j < row.points; ++j)
            for (int32_t i = 0; i < 3; ++i)
            {
                // Both row sizes are odd, so the middle column lies exactly at t = 0.5. For gamma
                // 1.6 its y is 255 * 0.33, about 84.
                const double t = double(j) / (row.points - 1);
                x(i, j) = 255.0 * t;
                y(i, j) = 255.0 * std::pow(t, row.gamma);
            }
        MonitorCalibrator calibrator;
        VhColorLinearization curves;
        // With true the call also writes into y, so the data generated above is gone after it.
        calibrator.FitChannelCurves(x, y, curves, true);
        ASSERT_EQ(curves.GetCount(), 3);
        for (int32_t c = 0; c < 3; ++c)
            EXPECT_NEAR(curves.GetCurve(c).Evaluate(0.5), std::pow(0.5, row.gamma), 0.02) << c;
        const int32_t mid = row.points / 2;
        VhVector column = x.GetColumn(mid);
        column.SetType(VhColorTypeRGB);
        // x is left as it was, so its middle column can still be sent through the fitted curves to
        // find what y must now contain.
        const VhVector expected = curves.ApplyForward(column);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_NEAR(y(i, mid), expected[i], 1e-9);
    }
    MonitorCalibrator calibrator;
    VhColorLinearization curves;
    // Four columns against the five of x: the values cannot be paired, and the call must refuse
    // them.
    VhMatrix y(3, 4, VhColorTypeRGB);
    EXPECT_EQ(
        VhErrorCodeOf([&] { calibrator.FitChannelCurves(VhMatrix(3, 5, 0), y, curves, false); }),
        VhDimMismatch);
}
