/*
 * Builds the RGB mode page through the shared fixture and checks its window tree, its start values
 * and how it shares out extra width. Each test builds a page of its own with BuildPage and then
 * reaches the controls by numeric id through Find. The two group sizers are reached through global
 * pointers that every build overwrites, so a test comparing two builds has to copy them in
 * between. The resize test measures at the page's minimum size first and then at kLarge, and
 * compares the two.
 */
#include "ProfileRGBModePageLayout.h"

#include "LayoutLineColors.h"
#include "LayoutPageFixture.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

namespace
{
class ProfileRGBModePageLayoutTest : public LayoutPageFixture
{
};
} // namespace

TEST_F(ProfileRGBModePageLayoutTest, TreeEqualsItsTable)
{
    ExpectTree(BuildPage(ProfileRGBModePageLayout, "ICCRGBMode"), "ProfileRGBModePageLayout.txt");
}

TEST_F(ProfileRGBModePageLayoutTest, GroupsAreStoredAndASecondBuildOverwritesThem)
{
    wxPanel* first = BuildPage(ProfileRGBModePageLayout, "ICCRGBMode");
    // Copied before the second build, which replaces both globals; without the copies there would
    // be nothing left to compare.
    wxStaticBoxSizer* compression = gProfileRGBCompressionBoxSizer;
    wxStaticBoxSizer* measurement = gProfileRGBMeasurementBoxSizer;
    ASSERT_NE(compression, nullptr);
    ASSERT_NE(measurement, nullptr);
    EXPECT_TRUE(Holds(compression, first, 10326));
    EXPECT_TRUE(Holds(measurement, first, 10334));
    EXPECT_EQ(compression->GetStaticBox()->GetLabel(), "Perceptual-Compression");
    EXPECT_EQ(measurement->GetStaticBox()->GetLabel(), "Measurement Processing");
    wxPanel* second = BuildPage(ProfileRGBModePageLayout, "ICCRGBMode");
    EXPECT_NE(gProfileRGBCompressionBoxSizer, compression);
    EXPECT_NE(gProfileRGBMeasurementBoxSizer, measurement);
    EXPECT_TRUE(Holds(gProfileRGBCompressionBoxSizer, second, 10324));
    EXPECT_TRUE(Holds(gProfileRGBMeasurementBoxSizer, second, 10330));
}

TEST_F(ProfileRGBModePageLayoutTest, StartState)
{
    wxPanel* page = BuildPage(ProfileRGBModePageLayout, "ICCRGBMode");
    auto* chroma = static_cast<wxSlider*>(Find(page, 10326));
    EXPECT_EQ(chroma->GetValue(), 0);
    EXPECT_EQ(chroma->GetMin(), -20);
    EXPECT_EQ(chroma->GetMax(), 20);
    EXPECT_EQ(static_cast<wxTextCtrl*>(Find(page, 10327))->GetValue(), "0");
    EXPECT_TRUE(static_cast<wxChoice*>(Find(page, 10321))->IsEmpty());
    EXPECT_TRUE(static_cast<wxChoice*>(Find(page, 10333))->IsEmpty());
    auto* compression = static_cast<wxChoice*>(Find(page, 10324));
    EXPECT_EQ(compression->GetCount(), 3u);
    // The three entries are there but none is chosen, so code that reads this choice has to expect
    // wxNOT_FOUND.
    EXPECT_EQ(compression->GetSelection(), wxNOT_FOUND);
    for (int id : {10328, 10329, 10330, 10331})
        EXPECT_FALSE(static_cast<wxCheckBox*>(Find(page, id))->GetValue()) << id;
}

TEST_F(ProfileRGBModePageLayoutTest, RuleRunsAcrossInThePrinterLineColour)
{
    ExpectRule(BuildPage(ProfileRGBModePageLayout, "ICCRGBMode"), kPrinterLine, gPrinterLineColor);
}

// The right edge of a wxRect is inclusive. In a page 1000 pixels wide the last column is 999, and
// the border of 15 puts the graph's right edge at 984.
TEST_F(ProfileRGBModePageLayoutTest, GraphKeepsItsSizeAndTheColumnTakesTheWidth)
{
    wxPanel* page = BuildPage(ProfileRGBModePageLayout, "ICCRGBMode");
    ExpectFixedSize(page, 10335, wxSize(500, 300));
    const wxSize minimum = MinimumOf(page);
    LayOut(page, minimum);
    const int narrow = Find(page, 10333)->GetSize().x;
    LayOut(page, kLarge);
    // The graph is fixed at 500 by 300, so a page that is 200 pixels wider must make this choice
    // exactly 200 pixels wider.
    EXPECT_EQ(Find(page, 10333)->GetSize().x - narrow, kLarge.x - minimum.x);
    // The graph stays at the right with its 15-pixel border.
    EXPECT_EQ(Find(page, 10335)->GetRect().GetRight(), kLarge.x - 1 - 15);
}

TEST_F(ProfileRGBModePageLayoutTest, Screenshot)
{
    Screenshot(BuildPage(ProfileRGBModePageLayout, "ICCRGBMode"), "page-rgb-mode.png");
}
