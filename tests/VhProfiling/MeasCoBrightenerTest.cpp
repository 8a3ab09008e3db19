/*
 * Checks how MeasCoBrightener takes its amount and what it does to measured paper colours. Two
 * small builders supply a paper-and-black chart in Lab and a paper spectrum with a blue peak; the
 * tests send these through Process directly or through a MeasCoData list and Run. Column 0 is the
 * paper patch throughout, so the checks read that column. VhBrightenerCorrectionTrafo is also
 * asked on its own for the white it aims at, which separates a wrong target from a wrong
 * application.
 */
#include "MeasCoTools.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhCommMessage.h"
#include "VhError.h"
#include "VhTestSupport.h"
#include "VhWhiteXYZTrafo.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Paper (no ink) and a solid black.
VhMatrix PaperAndBlackDevice()
{
    // Rows are ink channels and columns are patches, so (3, 1) is the fourth channel of the second
    // patch.
    VhMatrix device(4, 2, VhColorTypeCMYK);
    device.Fill(0.0);
    device(3, 1) = 100.0;
    return device;
}

VhColorChart LabSet(double paperB)
{
    VhMatrix lab(3, 2, VhColorTypeLab);
    lab.SetColumn(0, VhVector(3, VhColorTypeLab, 95.0, 1.0, paperB));
    lab.SetColumn(1, VhVector(3, VhColorTypeLab, 18.0, 0.5, 0.5));
    VhColorChart chart(PaperAndBlackDevice(), lab, nullptr);
    // The directory and the space are there for BluishLabPaper, which expects the result name to
    // drop the first and keep the second.
    chart.SetFileSpec(VhFileSpec(VhString("/data/press sheet.txt")));
    return chart;
}

// A paper whose brightener lifts the blue end above the flat paper: low below 420 nm, a peak at
// 440 nm, a valley at 490 nm.
VhVector BrightenedPaper()
{
    // 36 samples at 10 nm steps run from 380 to 730 nm, so index 6 is 440 nm and index 11 is 490
    // nm.
    VhVector paper(36, VhColorTypeRefl);
    for (int32_t j = 0; j < 36; ++j)
    {
        const double nm = 380.0 + 10.0 * j;
        const double glow = 0.35 * std::exp(-std::pow((nm - 440.0) / 22.0, 2.0));
        const double base = nm < 420.0 ? 0.4 + 0.01 * (nm - 380.0) : 0.88;
        // At 440 nm this gives 0.88 + 0.35 = 1.23, a reflectance above 1; at 490 nm it gives about
        // 0.85.
        paper[j] = base + glow - (nm >= 470.0 && nm <= 510.0 ? 0.03 : 0.0);
    }
    return paper;
}
} // namespace

TEST(MeasCoBrightenerTest, Amount)
{
    struct Row
    {
        const char* value;
        double amount;
    };
    // Option values are percent and the amount is a fraction. A comma and a point both work as
    // decimal mark: "12,5" and "12.5" give 0.125.
    const Row rows[] = {{"50", 0.5}, {"12,5", 0.125}, {"12.5", 0.125}, {"100", 1.0}, {"0", 0.0}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.value);
        MeasCoBrightener tool;
        tool.SetOption("BrightenerAmount", row.value);
        EXPECT_DOUBLE_EQ(tool.GetAmount(), row.amount);
    }
    MeasCoBrightener tool;
    EXPECT_DOUBLE_EQ(tool.GetAmount(), 1.0);
    // An option name the tool doesn't know is an error and isn't skipped.
    EXPECT_EQ(VhErrorCodeOf([&] { tool.SetOption("Amount", "50"); }), VhArgErr);
    tool.SetParameters(VhCommMessage(0, 0, 40));
    EXPECT_DOUBLE_EQ(tool.GetAmount(), 0.4);
}

TEST(MeasCoBrightenerTest, BluishLabPaper)
{
    // corrected: the paper the correction aims at; the paper patch itself gets there fully unless
    // it is so bluish that Z exceeds X, where the adaptation fades.
    struct Row
    {
        double b;
        double corrected;
        double low;
        double high;
    };
    // The shift isn't proportional to b: -4 moves by 2 and -20 by 5, while papers at 0 or 3 stay
    // where they are.
    const Row rows[] = {
        {-4.0, -2.0, -2.05, -1.95},
        {-20.0, -15.0, -16.0, -15.0},
        {3.0, 3.0, 2.95, 3.05},
        {0.0, 0.0, -0.05, 0.05},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.b);
        const VhColorChart chart = LabSet(row.b);
        VhBrightenerCorrectionTrafo trafo;
        // 1.0 matches the amount of a fresh tool, so this target can be compared with the Run
        // below.
        trafo.SetPaper(chart.GetData(VhColorTypeLab).GetColumn(0), 1.0);
        const VhVector target = VhConvertColor(VhColorTypeLab, trafo.GetDstWhite());
        EXPECT_NEAR(target[2], row.corrected, 0.05);

        MeasCoData list;
        list.Add(chart, false);
        MeasCoBrightener tool;
        ASSERT_TRUE(tool.CanRunOnAny(list));
        const MeasCoData result = tool.Run(list, nullptr);
        const VhMatrix lab = result.GetCIEData(0);
        ASSERT_EQ(lab.GetType(), VhColorTypeLab);
        EXPECT_GE(lab(2, 0), row.low);
        EXPECT_LE(lab(2, 0), row.high);
        EXPECT_NEAR(lab(0, 0), 95.0, 0.5);
        EXPECT_STREQ(result.GetChart(0).GetFileSpec().GetPath().CStr(),
                     "press sheet-Brightener.txt");
    }
}

TEST(MeasCoBrightenerTest, SpectralPaperStaysSpectral)
{
    const VhVector paper = BrightenedPaper();
    VhMatrix spectra(36, 2, VhColorTypeRefl);
    spectra.SetColumn(0, paper);
    VhVector dark(36, VhColorTypeRefl);
    for (int32_t j = 0; j < 36; ++j)
        dark[j] = 0.03;
    spectra.SetColumn(1, dark);
    MeasCoBrightener tool;
    const VhColorChart out =
        tool.Process(VhColorChart(PaperAndBlackDevice(), spectra, nullptr), nullptr, nullptr);
    const VhMatrix corrected = out.GetData(VhColorClassCIE);
    ASSERT_EQ(corrected.GetType(), VhColorTypeRefl);
    ASSERT_EQ(corrected.GetRows(), 36);
    bool changed = false;
    for (int32_t j = 0; j < 36; ++j)
    {
        // The smallest paper value is about 0.4, so the division is well defined. The correction
        // must stay between halving and doubling a band.
        const double factor = corrected(j, 0) / paper[j];
        EXPECT_GE(factor, 0.5 - 1e-9) << j;
        EXPECT_LE(factor, 2.0 + 1e-9) << j;
        changed = changed || std::fabs(factor - 1.0) > 1e-3;
    }
    EXPECT_TRUE(changed);
    // The brightener's glow is what goes.
    EXPECT_LT(corrected(6, 0), paper[6]);
}

TEST(MeasCoBrightenerTest, XYZComesOutLabAndOtherTypesStay)
{
    MeasCoBrightener tool;
    const VhColorChart lab = LabSet(-4.0);
    VhColorChart xyz(PaperAndBlackDevice(),
                     VhConvertColorMatrix(VhColorTypeXYZ, lab.GetData(VhColorTypeLab)), nullptr);
    const VhColorChart fromXYZ = tool.Process(xyz, nullptr, nullptr);
    const VhMatrix out = fromXYZ.GetData(VhColorClassCIE);
    EXPECT_EQ(out.GetType(), VhColorTypeLab);
    EXPECT_NEAR(out(2, 0), -2.0, 0.05);

    // A chart with device values and no measured block: CheckData refuses it, yet Process hands it
    // back with its full path, without a new name.
    VhMatrix hsv(3, 2, VhColorTypeRGB);
    hsv.Fill(50.0);
    VhColorChart other(hsv, VhMatrix(), nullptr);
    other.SetFileSpec(VhFileSpec(VhString("/data/screen.txt")));
    EXPECT_FALSE(tool.CheckData(other));
    const VhColorChart same = tool.Process(other, nullptr, nullptr);
    EXPECT_EQ(same.GetBlockCount(), 1);
    EXPECT_STREQ(same.GetFileSpec().GetPath().CStr(), "/data/screen.txt");
    MeasCoData list;
    list.Add(other, false);
    EXPECT_FALSE(tool.CanRunOnAny(list));
}
