/*
 * Builds the globals dialog and checks its own tree, the tree of each notebook page, and the size
 * it takes when fitted. The layout function receives the dialog and two flags: the tests pass true
 * for the first when they need the fitted size, and true for the second to have the sizer
 * installed. Each test creates its own dialog under m_Frame and destroys it at the end.
 */
#include "GlobalsDlgLayout.h"

#include "LayoutPageFixture.h"
#include "VhTestDisplay.h"
#include "VhwxTestToolkit.h"

#include <wx/dialog.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <string>

namespace
{
class GlobalsDlgLayoutTest : public LayoutPageFixture
{
protected:
    wxDialog* NewGlobalsDialog()
    {
        return new wxDialog(m_Frame, wxID_ANY, "Globals", wxDefaultPosition, wxDefaultSize,
                            wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    }
};
} // namespace

TEST_F(GlobalsDlgLayoutTest, TreeAndPagesEqualTheirTables)
{
    wxDialog* dialog = NewGlobalsDialog();
    wxSizer* top = GlobalsDlgLayout(dialog, false, true);
    EXPECT_EQ(dialog->GetSizer(), top);
    ExpectTree(dialog, "GlobalsDlgLayout.txt");
    auto* book = dynamic_cast<wxNotebook*>(Find(dialog, 10000));
    ASSERT_NE(book, nullptr);
    const char* const pages[] = {"GlobalsPageLayout.txt",    "GeneralPageLayout.txt",
                                 "DevicesPageLayout.txt",    "MathPageLayout.txt",
                                 "TestToolPageLayout.txt",   "SpotColorsPageLayout.txt"};
    // The page index is also used for the table names, so unequal counts must end the test before
    // the loop reads past the array.
    ASSERT_EQ(book->GetPageCount(), std::size(pages));
    for (size_t page = 0; page < book->GetPageCount(); ++page)
    {
        SCOPED_TRACE(pages[page]);
        ExpectTree(book->GetPage(page), pages[page]);
    }
    EXPECT_EQ(Find(dialog, 1)->GetFont().GetPointSize(), 12);
    dialog->Destroy();
}

TEST_F(GlobalsDlgLayoutTest, TheFittedDialogTakesTheLayoutsSizeAsItsLeast)
{
    wxDialog* dialog = NewGlobalsDialog();
    wxSizer* top = GlobalsDlgLayout(dialog, true, true);
    // The layout's minimum is compared with the client area, since title bar and borders are not
    // part of what the sizer arranges.
    EXPECT_EQ(dialog->GetMinClientSize(), top->GetMinSize());
    EXPECT_EQ(dialog->GetClientSize(), top->GetMinSize());
    dialog->Destroy();
}

TEST_F(GlobalsDlgLayoutTest, Screenshot)
{
    wxDialog* dialog = NewGlobalsDialog();
    GlobalsDlgLayout(dialog, true, true);
    // Index 5 is the last of the six pages, the one compared with the spot colours table above.
    dynamic_cast<wxNotebook*>(Find(dialog, 10000))->SetSelection(5);
    dialog->Move(0, 0);
    dialog->Show();
    VhwxSettle();
    // Refresh marks the window for repainting and Update paints it at once; the capture comes only
    // after the toolkit has settled again.
    dialog->Refresh();
    dialog->Update();
    VhwxSettle();
    EXPECT_TRUE(VhTestDisplay().SaveScreenshot(std::string(VH_TEST_BINARY_DIR "/") +
                                               "dialog-globals.png"));
    dialog->Destroy();
}
