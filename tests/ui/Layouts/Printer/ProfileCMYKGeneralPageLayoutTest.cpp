/*
 * Checks the general page, the first tab of the CMYK mode page, by building the whole mode page
 * and taking that tab from its notebook. The tests compare its tree, follow three group sizers
 * through two builds, and pin down the start state of its controls and the size of its graph. The
 * group sizers live in globals that the latest build sets, so their earlier values are saved
 * before building again.
 */
#include "ProfileCMYKGeneralPageLayout.h"

#include "LayoutPageFixture.h"
#include "ProfileCMYKModePageLayout.h"

#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>

namespace
{
class ProfileCMYKGeneralPageLayoutTest : public LayoutPageFixture
{
protected:
    // The notebook page as the mode page builds it.
    wxPanel* BuildGeneral(wxPanel*& modePage)
    {
        modePage = BuildPage(ProfileCMYKModePageLayout, "ICCCMYKMode");
        return static_cast<wxPanel*>(static_cast<wxNotebook*>(Find(modePage, 10282))->GetPage(0));
    }
};
} // namespace

TEST_F(ProfileCMYKGeneralPageLayoutTest, TreeEqualsItsTable)
{
    wxPanel* modePage = nullptr;
    ExpectTree(BuildGeneral(modePage), "ProfileCMYKGeneralPageLayout.txt");
}

TEST_F(ProfileCMYKGeneralPageLayoutTest, GroupsAreStoredAndASecondBuildOverwritesThem)
{
    // A group's title, the address of the global that holds its sizer, and a control that must be
    // inside it. The address lets the same row be read again after the second build.
    struct Row
    {
        const char* title;
        wxStaticBoxSizer** stored;
        int id;
    };
    const Row rows[] = {
        {"Perceptual-Compression", &gProfileCMYKCompressionBoxSizer, 10472},
        {"Measurement Processing", &gProfileCMYKMeasurementBoxSizer, 10477},
        {"Highlights", &gProfileCMYKHighlightsBoxSizer, 10480},
    };
    wxPanel* firstMode = nullptr;
    wxPanel* first = BuildGeneral(firstMode);
    std::vector<wxStaticBoxSizer*> before;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.title);
        EXPECT_TRUE(Holds(*row.stored, first, row.id));
        // Ends the test on a null pointer, before it is followed in the next line. It also means
        // that the list of earlier sizers has an entry for each row by the time the second loop
        // reads it by index.
        ASSERT_NE(*row.stored, nullptr);
        EXPECT_EQ((*row.stored)->GetStaticBox()->GetLabel(), row.title);
        before.push_back(*row.stored);
    }
    EXPECT_EQ(gProfileCMYKHighlightsBoxSizer->GetOrientation(), wxHORIZONTAL);
    wxPanel* secondMode = nullptr;
    wxPanel* second = BuildGeneral(secondMode);
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        SCOPED_TRACE(rows[i].title);
        EXPECT_NE(*rows[i].stored, before[i]);
        EXPECT_TRUE(Holds(*rows[i].stored, second, rows[i].id));
    }
}

TEST_F(ProfileCMYKGeneralPageLayoutTest, StartState)
{
    wxPanel* modePage = nullptr;
    wxPanel* page = BuildGeneral(modePage);
    // Starts at the bottom of its range of 1 to 10, so zero is not a value this field can hold.
    auto* spin = static_cast<wxSpinCtrl*>(Find(page, 10480));
    EXPECT_EQ(spin->GetValue(), 1);
    EXPECT_EQ(spin->GetMin(), 1);
    EXPECT_EQ(spin->GetMax(), 10);
    auto* highlights = static_cast<wxChoice*>(Find(page, 10479));
    ASSERT_EQ(highlights->GetCount(), 1u);
    EXPECT_EQ(highlights->GetString(0), "Default");
    // "Default" is offered but not selected, so a reader of this choice gets wxNOT_FOUND until
    // something picks it.
    EXPECT_EQ(highlights->GetSelection(), wxNOT_FOUND);
    auto* chroma = static_cast<wxSlider*>(Find(page, 10472));
    // The range reaches below zero, so the start value of 0 is not the slider's lower end.
    EXPECT_EQ(chroma->GetMin(), -20);
    EXPECT_EQ(chroma->GetValue(), 0);
}

TEST_F(ProfileCMYKGeneralPageLayoutTest, GraphKeepsItsSize)
{
    wxPanel* modePage = nullptr;
    ExpectFixedSize(BuildGeneral(modePage), 10481, wxSize(500, 300));
}

TEST_F(ProfileCMYKGeneralPageLayoutTest, Screenshot)
{
    wxPanel* modePage = nullptr;
    BuildGeneral(modePage);
    static_cast<wxNotebook*>(Find(modePage, 10282))->SetSelection(0);
    Screenshot(modePage, "page-cmyk-general.png");
}
