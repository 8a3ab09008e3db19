/*
 * Checks the layout of the device-link optimisation dialog, which arranges two patch panes that
 * its caller must already have created. The tests cover the finished tree, the refusal when the
 * panes are absent, and the way extra height is shared between the panes and the guidance text.
 * The helper prepares a dialog in the order the layout depends on, and each test destroys its
 * dialog.
 */
#include "OptDeviceLinkLayout.h"

#include "LayoutPageFixture.h"
#include "VhError.h"
#include "VhTestDisplay.h"
#include "VhTestSupport.h"
#include "VhwxColorPatchesPane.h"
#include "VhwxTestToolkit.h"

#include <wx/dialog.h>
#include <wx/sizer.h>

#include <string>

namespace
{
class OptDeviceLinkLayoutTest : public LayoutPageFixture
{
protected:
    // The dialog as its constructor prepares it: the two patch panes first, then the content.
    wxDialog* NewOptLinkDialog()
    {
        auto* dialog = new wxDialog(m_Frame, wxID_ANY, "optimise", wxDefaultPosition,
                                    wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
        // Ids 10081 and 10082 must exist as children before OptDeviceLinkLayout runs. The dialog
        // owns both panes as their parent, so the pointers need not be kept.
        new VhwxColorPatchesPane(dialog, 10081, wxSize(150, 100), 0);
        new VhwxColorPatchesPane(dialog, 10082, wxSize(150, 100), 0);
        return dialog;
    }
};
} // namespace

TEST_F(OptDeviceLinkLayoutTest, TreeEqualsItsTable)
{
    wxDialog* dialog = NewOptLinkDialog();
    wxSizer* top = OptDeviceLinkLayout(dialog, false, true);
    EXPECT_EQ(dialog->GetSizer(), top);
    ExpectTree(dialog, "OptDeviceLinkLayout.txt");
    dialog->Destroy();
}

TEST_F(OptDeviceLinkLayoutTest, WithoutItsPanesNothingIsCreated)
{
    auto* dialog = new wxDialog(m_Frame, wxID_ANY, "optimise");
    EXPECT_EQ(VhErrorCodeOf([&] { OptDeviceLinkLayout(dialog, true, true); }), VhPtrInvalid);
    EXPECT_EQ(dialog->GetSizer(), nullptr);
    // An empty child list shows that the missing panes are noticed before any control is created,
    // so a failed call leaves no half-built dialog.
    EXPECT_TRUE(dialog->GetChildren().empty());
    dialog->Destroy();
}

TEST_F(OptDeviceLinkLayoutTest, GrowingGivesThePanesThreeQuartersAndTheGuidanceOneQuarter)
{
    wxDialog* dialog = NewOptLinkDialog();
    wxSizer* top = OptDeviceLinkLayout(dialog, true, true);
    EXPECT_EQ(dialog->GetMinClientSize(), top->GetMinSize());
    // The starting sizes are read after the fitted layout, so that the differences below come from
    // the added height alone.
    const wxSize minimum = dialog->GetClientSize();
    const int paneHeight = dialog->FindWindow(10081)->GetSize().y;
    const int textHeight = dialog->FindWindow(10122)->GetSize().y;
    dialog->SetClientSize(minimum + wxSize(0, 400));
    // The explicit Layout applies the new size now instead of relying on a size event to be
    // handled first.
    dialog->Layout();
    // The 400 added pixels split 3 : 1, which gives the pane 300 and the guidance text 100.
    EXPECT_EQ(dialog->FindWindow(10081)->GetSize().y - paneHeight, 300);
    EXPECT_EQ(dialog->FindWindow(10122)->GetSize().y - textHeight, 100);
    dialog->Destroy();
}

TEST_F(OptDeviceLinkLayoutTest, Screenshot)
{
    wxDialog* dialog = NewOptLinkDialog();
    OptDeviceLinkLayout(dialog, true, true);
    // SaveScreenshot is given a file path but no window, so the dialog is placed in the corner of
    // the screen, where it can be found in the picture.
    dialog->Move(0, 0);
    dialog->Show();
    VhwxSettle();
    dialog->Refresh();
    dialog->Update();
    VhwxSettle();
    EXPECT_TRUE(VhTestDisplay().SaveScreenshot(std::string(VH_TEST_BINARY_DIR "/") +
                                               "dialog-optimize-device-link.png"));
    dialog->Destroy();
}
