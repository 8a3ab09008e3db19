/*
 * Checks the black-generation page, which is reached as the second tab of the CMYK mode page and
 * is therefore built by building that whole page. The tests cover its tree, the two group sizers
 * kept in globals, the start values of its sliders and the fixed size of its graph. A new build
 * overwrites the globals, so they describe the latest page only.
 */
#include "ProfileCMYKBlackGenerationPageLayout.h"

#include "LayoutPageFixture.h"
#include "ProfileCMYKModePageLayout.h"

#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

namespace
{
class ProfileCMYKBlackGenerationPageLayoutTest : public LayoutPageFixture
{
protected:
    // Returns the tab at index 1 of notebook 10282. The surrounding page comes back through
    // modePage, because the screenshot needs the notebook around the tab.
    wxPanel* BuildBlackGeneration(wxPanel*& modePage)
    {
        modePage = BuildPage(ProfileCMYKModePageLayout, "ICCCMYKMode");
        return static_cast<wxPanel*>(static_cast<wxNotebook*>(Find(modePage, 10282))->GetPage(1));
    }
};
} // namespace

TEST_F(ProfileCMYKBlackGenerationPageLayoutTest, TreeEqualsItsTable)
{
    wxPanel* modePage = nullptr;
    ExpectTree(BuildBlackGeneration(modePage), "ProfileCMYKBlackGenerationPageLayout.txt");
}

TEST_F(ProfileCMYKBlackGenerationPageLayoutTest, GroupsAreStoredAndASecondBuildOverwritesThem)
{
    wxPanel* modePage = nullptr;
    wxPanel* first = BuildBlackGeneration(modePage);
    // Copied before the second build, which puts its own sizers in both globals.
    wxStaticBoxSizer* generation = gProfileCMYKBlackGenerationBoxSizer;
    wxStaticBoxSizer* point = gProfileCMYKBlackPointBoxSizer;
    EXPECT_TRUE(Holds(generation, first, 10496));
    EXPECT_TRUE(Holds(point, first, 10510));
    ASSERT_NE(generation, nullptr);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(generation->GetStaticBox()->GetLabel(), "Black-Generation");
    EXPECT_EQ(point->GetStaticBox()->GetLabel(), "Black-Point");
    wxPanel* second = BuildBlackGeneration(modePage);
    EXPECT_NE(gProfileCMYKBlackGenerationBoxSizer, generation);
    EXPECT_NE(gProfileCMYKBlackPointBoxSizer, point);
    // Looks for other controls than the first build's checks did, so between them two controls are
    // confirmed in each group.
    EXPECT_TRUE(Holds(gProfileCMYKBlackGenerationBoxSizer, second, 10483));
    EXPECT_TRUE(Holds(gProfileCMYKBlackPointBoxSizer, second, 10500));
}

TEST_F(ProfileCMYKBlackGenerationPageLayoutTest,
       InkLimitsStartBelowTheirRangeAsTheToolkitClampsThem)
{
    wxPanel* modePage = nullptr;
    wxPanel* page = BuildBlackGeneration(modePage);
    struct Row
    {
        int slider;
        int minimum, maximum, value;
        const char* field;
    };
    // The two sliders that run from 100 to 400 stand at 100, their lowest position, while their
    // text fields are empty. The position alone thus does not show that a limit was entered.
    const Row rows[] = {
        {10487, 0, 100, 0, "0"},    {10490, 0, 100, 0, "0"},    {10493, 0, 100, 0, "0"},
        {10500, 100, 400, 100, ""}, {10503, 100, 400, 100, ""}, {10506, 0, 100, 0, ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.slider);
        auto* slider = static_cast<wxSlider*>(Find(page, row.slider));
        EXPECT_EQ(slider->GetMin(), row.minimum);
        EXPECT_EQ(slider->GetMax(), row.maximum);
        EXPECT_EQ(slider->GetValue(), row.value);
        // A slider's text field has the next id, so slider 10487 goes with field 10488.
        EXPECT_EQ(static_cast<wxTextCtrl*>(Find(page, row.slider + 1))->GetValue(), row.field);
    }
}

TEST_F(ProfileCMYKBlackGenerationPageLayoutTest, GraphKeepsItsSize)
{
    wxPanel* modePage = nullptr;
    ExpectFixedSize(BuildBlackGeneration(modePage), 10511, wxSize(300, 300));
}

TEST_F(ProfileCMYKBlackGenerationPageLayoutTest, Screenshot)
{
    wxPanel* modePage = nullptr;
    BuildBlackGeneration(modePage);
    // A notebook shows one page at a time, so this tab has to be selected before the picture is
    // taken.
    static_cast<wxNotebook*>(Find(modePage, 10282))->SetSelection(1);
    Screenshot(modePage, "page-cmyk-black-generation.png");
}
