/*
 * Checks the layout that fills the profile comparison dialog, which works on a dialog that already
 * holds its picture. The tests prepare such a dialog, run the layout on it, look up the resulting
 * windows by id and destroy the dialog at the end. The second argument of the layout decides
 * whether the dialog is fitted to its content, the third is passed as true throughout.
 */
#include "ProfileCompareLayout.h"

#include "LayoutPageFixture.h"
#include "ProfileMgrPageLayout.h"
#include "VhError.h"
#include "VhTestDisplay.h"
#include "VhTestSupport.h"
#include "VhwxTestToolkit.h"

#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <string>

namespace
{
class ProfileCompareLayoutTest : public LayoutPageFixture
{
protected:
    // The dialog as its constructor prepares it: the picture first, then the content.
    wxDialog* NewCompareDialog()
    {
        auto* dialog = new wxDialog(m_Frame, wxID_ANY, "compare");
        // The layout depends on this window: when no picture is present it reports VhPtrInvalid.
        new wxStaticBitmap(dialog, 10094, wxBitmap());
        return dialog;
    }
};
} // namespace

TEST_F(ProfileCompareLayoutTest, TreeEqualsItsTable)
{
    wxDialog* dialog = NewCompareDialog();
    wxSizer* top = ProfileCompareLayout(dialog, false, true);
    EXPECT_EQ(dialog->GetSizer(), top);
    ExpectTree(dialog, "ProfileCompareLayout.txt");
    dialog->Destroy();
}

TEST_F(ProfileCompareLayoutTest, WithoutItsPictureNothingIsCreated)
{
    // Made by hand and not with NewCompareDialog, so that the picture is absent.
    auto* dialog = new wxDialog(m_Frame, wxID_ANY, "compare");
    EXPECT_EQ(VhErrorCodeOf([&] { ProfileCompareLayout(dialog, true, true); }), VhPtrInvalid);
    // A failed call leaves the dialog as it was, with neither a sizer nor half of the controls.
    EXPECT_EQ(dialog->GetSizer(), nullptr);
    EXPECT_TRUE(dialog->GetChildren().empty());
    dialog->Destroy();
}

TEST_F(ProfileCompareLayoutTest, FittedDialogTakesTheSizeOfItsEmptyContent)
{
    wxDialog* dialog = NewCompareDialog();
    wxSizer* top = ProfileCompareLayout(dialog, true, true);
    EXPECT_EQ(dialog->GetClientSize(), top->GetMinSize());
    EXPECT_EQ(dialog->GetMinClientSize(), top->GetMinSize());
    // The result line keeps its border of 10, the picture stands in the first cell.
    EXPECT_EQ(top->GetItem(Find(dialog, 10120), true)->GetBorder(), 10);
    auto* outer = static_cast<wxFlexGridSizer*>(top->GetItem(size_t(0))->GetSizer());
    EXPECT_EQ(outer->GetItem(size_t(0))->GetWindow(), Find(dialog, 10094));
    EXPECT_EQ(Find(dialog, wxID_OK)->GetLabel(), "OK");
    dialog->Destroy();
}

TEST_F(ProfileCompareLayoutTest, ReferenceTextDoesNotMeetThePages)
{
    wxPanel* page = BuildPage(ProfileMgrPageLayout, "ProfileMgr");
    wxDialog* dialog = NewCompareDialog();
    ProfileCompareLayout(dialog, true, true);
    // The page and the dialog both contain a window with the id 10047, so a lookup has to start
    // from the right one of the two.
    wxWindow* pageReference = Find(page, 10047);
    wxWindow* dialogReference = Find(dialog, 10047);
    EXPECT_NE(pageReference, dialogReference);
    // The dialog is a child of the frame, but FindWindow does not descend into top-level children,
    // so only the page's text is found.
    EXPECT_EQ(m_Frame->FindWindow(10047), pageReference) << "the dialog is a window of its own";
    EXPECT_EQ(dialogReference->GetParent(), dialog);
    static_cast<wxStaticText*>(dialogReference)->SetLabel("reference.icc");
    EXPECT_EQ(pageReference->GetLabel(), "-");
    dialog->Destroy();
}

TEST_F(ProfileCompareLayoutTest, Screenshot)
{
    wxDialog* dialog = NewCompareDialog();
    ProfileCompareLayout(dialog, true, true);
    Find(dialog, 10096)->SetLabel("Perceptual");
    dialog->Move(0, 0);
    dialog->Show();
    VhwxSettle();
    dialog->Refresh();
    // Update carries out at once the repaint that Refresh asked for, so the content is drawn
    // before the picture is taken.
    dialog->Update();
    VhwxSettle();
    EXPECT_TRUE(VhTestDisplay().SaveScreenshot(std::string(VH_TEST_BINARY_DIR "/") +
                                               "dialog-profile-compare.png"));
    dialog->Destroy();
}
