/*
 * Tests the colour difference window and the VhCompareColors calculation behind it. Colours reach
 * the window through its setters, through broadcast commands carrying typed text, or from a colour
 * window that attaches to it; the window answers with messages that VhUIRecorder collects. The
 * tests read its results from those messages and check the numbers against LittleCMS or against
 * expected properties of the pair. Since the recorder accumulates messages, it has to be cleared
 * before the action whose answer is read.
 */
#include "VhAppColorDeltaWindow.h"

#include "VhAppColorWindow.h"
#include "VhApplication.h"
#include "VhColorDifference.h"
#include "VhColors.h"
#include "VhCommandNames.h"
#include "VhError.h"
#include "VhSpectral.h"
#include "VhTestSupport.h"
#include "VhUIRecorder.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
class ColorDeltaTestApplication : public VhApplication
{
};

class VhAppColorDeltaWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = new VhAppColorDeltaWindow();
        handle = window->GetHandle();
    }
    void TearDown() override
    {
        // Looks the window up by handle rather than trusting the pointer, because a window closed
        // during a test must not be released a second time.
        if (VhCommObject::FromHandle(handle)) window->Release();
    }
    void Send(int32_t command, int32_t value1, const std::string& text)
    {
        // Drops earlier messages so that the checks after a Send see only what this command
        // caused.
        ui.messages.clear();
        VhCommObject::Broadcast(VhCommMessage(command, handle, value1, VhString(text.c_str()), 0));
    }
    // Returns the first recorded text with this id, so an older message would hide a newer one.
    // The dash marks a missing message, which differs from one sent with empty text.
    std::string Headline(int32_t id) const
    {
        for (const VhUIRecorder::Message& message : ui.WithCommand(VhColorDeltaDifference))
            if (message.value1 == id) return message.text;
        return "-";
    }
    // Id 0 carries the full multi-line report; the other ids used here carry one short difference
    // each, such as 2 for the 1976 formula and 8 for the 2000 one.
    std::string Text() const { return Headline(0); }

    // Members are destroyed in reverse order, so the application outlives the recorder, and
    // TearDown releases the window while both still exist.
    ColorDeltaTestApplication application;
    VhUIRecorder ui;
    VhAppColorDeltaWindow* window = nullptr;
    int32_t handle = 0;
};
} // namespace

// Open shows the two colours, the white base and a comparison of Lab 100 0 0 with itself.
TEST_F(VhAppColorDeltaWindowTest, OpensWithTwoEqualColours)
{
    window->Open();
    ASSERT_GE(ui.messages.size(), 9u);
    EXPECT_EQ(ui.messages[0].command, 6010);
    // The opening message is addressed to target 0 and passes the new window's handle in value1;
    // later messages are checked by position, so their order matters too.
    EXPECT_EQ(ui.messages[0].target, 0);
    EXPECT_EQ(ui.messages[0].value1, handle);
    EXPECT_EQ(ui.messages[1].command, VhColorDeltaRefColor);
    EXPECT_EQ(ui.messages[1].value1, int32_t(VhColorTypeLab));
    EXPECT_TRUE(VhTestContains(ui.messages[1].text, "100.0")) << ui.messages[1].text;
    EXPECT_EQ(ui.messages[3].command, VhColorDeltaWhiteBase);
    EXPECT_EQ(ui.messages[3].text, "D50");
    for (int32_t id : {1, 2, 7, 8})
        EXPECT_TRUE(VhTestContains(Headline(id), " 0.00dE")) << Headline(id);
    EXPECT_EQ(Headline(8), " 0.00dE (2000)");
    const std::string text = Text();
    EXPECT_TRUE(VhTestContains(text, "Reference:\t"));
    EXPECT_TRUE(VhTestContains(text, "(Lcs)\n"));
    EXPECT_FALSE(VhTestContains(text, "Metamerism"));
    size_t lines = 0;
    for (const char* name :
         {"Delta-LCh", "DeltaE-2000", "Delta-JCh", "DeltaE-94", "DeltaE-DIN99:", "DeltaE-DIN99d",
          "DeltaE-94-Kuehni", "Delta-CMC 1:1", "Delta-CMC 2:1", "Delta-Lcsh", "Delta-Perceptual",
          "Delta-Colorimetric", "Delta-Saturation", "Delta-Test"})
        lines += VhTestContains(text, std::string(name)) ? 1 : 0;
    // Counts matches so that a single check covers all 14 names and prints the whole report when
    // one is absent.
    EXPECT_EQ(lines, 14u) << text;
}

// The headline differences of Lab pairs equal LittleCMS's; Lab pairs ignore the white base.
// LittleCMS's cmsCIE94DeltaE weighs chroma and hue by 0.048 and 0.014 where the CIE 94 formula
// has 0.045 and 0.015; so ΔE94 is held against the formula built from LittleCMS's own parts with
// the published weights, and that same construction with LittleCMS's weights gives its result.
TEST_F(VhAppColorDeltaWindowTest, HeadlinesEqualLittleCMS)
{
    struct ColorDeltaLabRow
    {
        const char* name;
        double l1, a1, b1, l2, a2, b2;
    };
    const std::vector<ColorDeltaLabRow> rows = {
        {"neutral greys", 50, 0, 0, 60, 0, 0},
        {"a red and an orange", 50, 60, 30, 55, 40, 50},
        {"Sharma pair 1", 50, 2.6772, -79.7751, 50, 0, -82.7485},
        {"Sharma pair 17", 50, 2.5, 0, 73, 25, -18},
        {"dark blues", 20, 10, -40, 22, 5, -45},
    };
    for (const ColorDeltaLabRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        window->SetReference(VhVector(3, VhColorTypeLab, row.l1, row.a1, row.b1), true);
        // Setting the reference may already have produced headlines, and Headline takes the first
        // match, so only the messages from SetSample may remain.
        ui.messages.clear();
        window->SetSample(VhVector(3, VhColorTypeLab, row.l2, row.a2, row.b2), true);
        const cmsCIELab lab1 = {row.l1, row.a1, row.b1}, lab2 = {row.l2, row.a2, row.b2};
        const VhColorDeltaResult result =
            VhCompareColors(window->GetReference(), window->GetSample(), window->GetWhiteBase());
        EXPECT_NEAR(result.e76, cmsDeltaE(&lab1, &lab2), 1e-4);
        cmsCIELCh lch1, lch2;
        cmsLab2LCh(&lch1, &lab1);
        cmsLab2LCh(&lch2, &lab2);
        const double dL = lab1.L - lab2.L, dC = lch1.C - lch2.C;
        const double dE = cmsDeltaE(&lab1, &lab2);
        // Hue difference is what remains of the total once lightness and chroma are taken out.
        // Rounding can push the remainder just below zero, as it may for greys, and the maximum
        // keeps the square root from yielding NaN.
        const double dH = std::sqrt(std::max(0.0, dE * dE - dL * dL - dC * dC));
        // The geometric mean of the two chromas makes the weighting symmetric in the pair. For the
        // neutral greys it is 0, both divisors become 1 and the result is the plain lightness
        // difference of 10.
        const double cm = std::sqrt(lch1.C * lch2.C);
        const auto e94 = [&](double kc, double kh) {
            return std::sqrt(dL * dL + std::pow(dC / (1 + kc * cm), 2) +
                             std::pow(dH / (1 + kh * cm), 2));
        };
        EXPECT_NEAR(e94(0.048, 0.014), cmsCIE94DeltaE(&lab1, &lab2), 1e-9);
        EXPECT_NEAR(result.e94, e94(0.045, 0.015), 1e-4);
        EXPECT_NEAR(result.e2000, cmsCIE2000DeltaE(&lab1, &lab2, 1, 1, 1), 1e-4);
        // The width of 5 pads small values with a space, which is why equal colours read \"
        // 0.00dE\" with a leading blank, while 10 fills the field as \"10.00dE\".
        EXPECT_EQ(Headline(2), std::string(VhString::Format("%5.2fdE (76)", result.e76).CStr()));
        EXPECT_EQ(Headline(8),
                  std::string(VhString::Format("%5.2fdE (2000)", result.e2000).CStr()));
        // The same pair under another white must give exactly the same number, hence the
        // comparison without a tolerance.
        const VhColorDeltaResult underA =
            VhCompareColors(window->GetReference(), window->GetSample(), VhIlluminantASpectrum());
        EXPECT_EQ(underA.e2000, result.e2000) << "Lab pairs are compared as they are";
    }
}

// How the colour types of the pair decide what is compared.
TEST_F(VhAppColorDeltaWindowTest, PairsByColourType)
{
    const VhVector d50 = VhDaylight5000Spectrum();
    const VhVector illuminantA = VhIlluminantASpectrum();
    VhVector grey(36, VhColorTypeRefl);
    VhVector pink(36, VhColorTypeRefl);
    for (int32_t i = 0; i < 36; ++i)
    {
        grey.GetValueRef(i) = 0.5;
        // A step in the middle of the spectrum gives pink a different shape from the flat grey, so
        // the pair's difference changes with the light.
        pink.GetValueRef(i) = i < 18 ? 0.4 : 0.7;
    }
    struct ColorDeltaPairRow
    {
        const char* name;
        VhVector reference, sample, white;
        bool metamerism;
        // States whether replacing the white base by illuminant A must change the 1976 difference.
        bool whiteMatters;
        bool onlyRaw;
    };
    const std::vector<ColorDeltaPairRow> rows = {
        {"two XYZ colours follow the white base", VhVector(3, VhColorTypeXYZ, 40, 30, 20),
         VhVector(3, VhColorTypeXYZ, 35, 35, 25), d50, false, true, false},
        {"two spectra add the metamerism line", grey, pink, d50, true, true, false},
        {"a spectrum and a Lab colour do not", pink, VhVector(3, VhColorTypeLab, 50, 0, 0), d50,
         false, true, false},
        // RGB values are taken relative to the white, so their Lab does not move with it.
        {"RGB against Lab", VhVector(3, VhColorTypeRGB, 200, 10, 10),
         VhVector(3, VhColorTypeLab, 50, 60, 40), d50, false, false, false},
        {"no known white type: the raw distance alone", VhVector(3, VhColorTypeLab, 50, 0, 0),
         VhVector(3, VhColorTypeLab, 53, 4, 0), VhVector(), false, false, true},
    };
    for (const ColorDeltaPairRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhColorDeltaResult result = VhCompareColors(row.reference, row.sample, row.white);
        EXPECT_EQ(VhTestContains(VhTestStr(result.text), "Metamerism:\t"), row.metamerism);
        if (row.onlyRaw)
        {
            // The raw figure is the plain distance between the values: 3 in L and 4 in a give
            // sqrt(9 + 16) = 5.
            EXPECT_EQ(VhTestStr(result.text), "Delta-Raw:\t 5.00\n");
            EXPECT_DOUBLE_EQ(result.raw, 5);
            EXPECT_EQ(result.e76, 0);
            // Leaves before the checks below, which need a nonzero 1976 difference; here it stays
            // 0.
            continue;
        }
        EXPECT_GT(result.e76, 0);
        const VhColorDeltaResult underA = VhCompareColors(row.reference, row.sample, illuminantA);
        // An exact comparison on purpose: where the white does not matter, the two results must be
        // identical, not merely close.
        EXPECT_EQ(underA.e76 != result.e76, row.whiteMatters);
    }
    // Different sizes without a known white base cannot be compared.
    EXPECT_EQ(VhErrorCodeOf(
                  [&] { VhCompareColors(grey, VhVector(3, VhColorTypeLab, 1, 2, 3), VhVector()); }),
              VhDimMismatch);
}

// Typed texts: an unreadable colour empties the comparison; a daylight name becomes the white base.
TEST_F(VhAppColorDeltaWindowTest, TypedColoursAndWhiteBases)
{
    Send(VhColorDeltaRefColor, int32_t(VhColorTypeLab), "50 10 10");
    EXPECT_EQ(window->GetReference().GetSize(), 3);
    EXPECT_NE(Headline(2), " 0.00dE (76)");
    Send(VhColorDeltaSampleColor, int32_t(VhColorTypeLab), "no colour");
    EXPECT_EQ(window->GetSample().GetSize(), 0);
    EXPECT_EQ(Text(), "");
    // With no sample the headline falls back to zero, so a zero there does not by itself mean
    // equal colours; the empty report tells the cases apart.
    EXPECT_EQ(Headline(8), " 0.00dE (2000)");

    Send(VhColorDeltaWhiteBase, int32_t(VhColorTypeEmis), "D65");
    EXPECT_EQ(window->GetWhiteBase().GetType(), VhColorTypeEmis);
    ASSERT_FALSE(ui.WithCommand(VhSupportsCommand).empty());
    EXPECT_EQ(ui.WithCommand(VhSupportsCommand)[0].value1, VhColorDeltaWhiteBase);
    // Accepting the daylight name is also announced by a message that holds the white base command
    // in value1 and the text 1.
    EXPECT_EQ(ui.WithCommand(VhSupportsCommand)[0].text, "1");
    const VhVector d65 = window->GetWhiteBase();
    Send(VhColorDeltaWhiteBase, int32_t(VhColorTypeXYZ), "not a white");
    // Unlike an unreadable colour, which empties its field, an unreadable white leaves the
    // previous one in place and sends no such announcement.
    EXPECT_EQ(window->GetWhiteBase().GetSize(), d65.GetSize());
    EXPECT_TRUE(ui.WithCommand(VhSupportsCommand).empty());
}

// A colour window gives the picked patch as reference and the selected one as sample.
TEST_F(VhAppColorDeltaWindowTest, FedByAColourWindow)
{
    auto* colors = new VhAppColorWindow();
    colors->OpenWindow(0, 0, true, false);
    VhMatrix lab(3, 2, VhColorTypeLab);
    lab.SetColumn(0, VhVector(3, VhColorTypeLab, 50, 0, 0));
    lab.SetColumn(1, VhVector(3, VhColorTypeLab, 60, 5, 5));
    colors->SetColors(lab, nullptr);
    // Attaching with value 2 brings up the difference window, which GetDeltaWindow then returns.
    VhCommObject::Broadcast(VhCommMessage(VhColorAttach, colors->GetHandle(), 2, VhString(""), 0));
    VhAppColorDeltaWindow* delta = VhAppColorWindow::GetDeltaWindow();
    ASSERT_NE(delta, nullptr);
    EXPECT_EQ(delta->GetReference().GetSize(), 0) << "nothing picked yet";
    // The last argument decides the role of the column given in value1: 1 picks it as the
    // reference, and 0 in the next broadcast selects it as the sample.
    VhCommObject::Broadcast(
        VhCommMessage(VhColorSelection, colors->GetHandle(), 0, VhString(""), 1));
    EXPECT_DOUBLE_EQ(delta->GetReference().GetValue(0), 50);
    VhCommObject::Broadcast(
        VhCommMessage(VhColorSelection, colors->GetHandle(), 1, VhString(""), 0));
    EXPECT_DOUBLE_EQ(delta->GetSample().GetValue(0), 60);
    VhCommObject::Broadcast(VhCommMessage(VhColorAttach, colors->GetHandle(), 2, VhString(""), 0));
    EXPECT_EQ(VhAppColorWindow::GetDeltaWindow(), delta) << "one difference window per process";
    VhCommObject::Broadcast(VhCommMessage(VhCloseWindow, delta->GetHandle(), 0, VhString(""), 0));
    // Closing must also clear the shared pointer, or the next call would hand out a window that is
    // gone.
    EXPECT_EQ(VhAppColorWindow::GetDeltaWindow(), nullptr);
    colors->Close();
    // The picked colour is kept per process, not per window. Emptying it lets a later run of this
    // test find no reference again.
    VhAppColorWindow::SetPickedColor(VhVector());
}
