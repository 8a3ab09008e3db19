/*
 * Checks two settings dialogs, one for preferences and one for custom exceptions. The preferences
 * layout also publishes sizers in globals, so that whole groups of controls can be hidden, while
 * the exceptions layout needs a banner window made beforehand. Both are given plain wxDialog
 * objects without a parent, which each test must destroy itself.
 */
#include "PreferencesDialogLayout.h"
#include "CustomExceptionsDialogLayout.h"

#include "LayoutPageFixture.h"
#include "VhTestSupport.h"

#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/sizer.h>

namespace
{
class SettingsDialogLayoutsTest : public LayoutPageFixture
{
};
} // namespace

TEST_F(SettingsDialogLayoutsTest, PreferencesTreeEqualsItsTable)
{
    ExpectTree(BuildPage(PreferencesDialogLayout, "Preferences"), "PreferencesDialogLayout.txt");
}

TEST_F(SettingsDialogLayoutsTest, PreferencesKeepTheirSizersForTheDialog)
{
    auto* dialog = new wxDialog(nullptr, wxID_ANY, "prefs");
    // With both flags false the function only returns the sizer; the controls exist as children of
    // the dialog, but nothing arranges them yet.
    wxSizer* top = PreferencesDialogLayout(dialog, false, false);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(dialog->GetSizer(), nullptr) << "the dialog installs the sizer itself";
    EXPECT_TRUE(Holds(gPrefsViewOptionsSizer, dialog, 10584));
    EXPECT_TRUE(Holds(gPrefsProfileOptionsSizer, dialog, 10585));
    EXPECT_TRUE(Holds(gPrefsReportOptionsSizer, dialog, 10593));
    // From here the dialog owns the sizer and deletes it along with itself.
    dialog->SetSizer(top);
    dialog->Show();
    // The format column hides its caption and both radio buttons, one group, as a whole.
    gPrefsReportFormatSizer->ShowItems(false);
    for (const int id : {10589, 10590, 10591})
    {
        SCOPED_TRACE(id);
        EXPECT_TRUE(Holds(gPrefsReportFormatSizer, dialog, id));
        EXPECT_FALSE(Find(dialog, id)->IsShown());
    }
    // wxRB_GROUP marks the first button of a group. The second must lack it, or it would start a
    // group of its own and both could be selected together.
    EXPECT_TRUE(Find(dialog, 10590)->HasFlag(wxRB_GROUP));
    EXPECT_FALSE(Find(dialog, 10591)->HasFlag(wxRB_GROUP));
    // A control outside the format column stays visible, so ShowItems reached only that sizer's
    // own items.
    EXPECT_TRUE(Find(dialog, 10587)->IsShown());
    dialog->Destroy();
    ExpectNothingInstalledWithoutSetSizer(PreferencesDialogLayout);
}

TEST_F(SettingsDialogLayoutsTest, CustomExceptionsTreeEqualsItsTable)
{
    auto* dialog = new wxDialog(nullptr, wxID_ANY, "exceptions");
    // The call fails with VhArgErr while window 10376 is missing, and leaves no sizer behind, so
    // the same dialog can be used again once the banner has been added.
    EXPECT_EQ(VhErrorCodeOf([&] { CustomExceptionsDialogLayout(dialog, false, true); }), VhArgErr)
        << "without its banner";
    EXPECT_EQ(dialog->GetSizer(), nullptr);
    new wxWindow(dialog, 10376, wxDefaultPosition, wxDefaultSize, 0, "panel");
    wxSizer* top = CustomExceptionsDialogLayout(dialog, false, true);
    EXPECT_EQ(dialog->GetSizer(), top);
    ExpectTree(dialog, "CustomExceptionsDialogLayout.txt");
    // Only the list gains height and only the value column of the fields gains width.
    dialog->SetSize(top->GetMinSize());
    dialog->Layout();
    const wxSize list = Find(dialog, 10377)->GetSize();
    const wxSize name = Find(dialog, 10381)->GetSize();
    const wxSize caption = Find(dialog, 10380)->GetSize();
    const wxRect ok = Find(dialog, wxID_OK)->GetRect();
    // Growing by a difference keeps the check independent of the window's borders: 100 more
    // outside is 100 more inside.
    dialog->SetSize(dialog->GetSize() + wxSize(100, 80));
    dialog->Layout();
    EXPECT_EQ(Find(dialog, 10377)->GetSize().y, list.y + 80);
    EXPECT_EQ(Find(dialog, 10381)->GetSize().x, name.x + 100);
    EXPECT_EQ(Find(dialog, 10380)->GetSize(), caption);
    // The OK button moves right by the full 100 pixels, while the position check below expects
    // 10378 to remain at x = 10.
    EXPECT_EQ(Find(dialog, wxID_OK)->GetRect().GetRight(), ok.GetRight() + 100)
        << "the dialog buttons stay at the right edge";
    EXPECT_EQ(Find(dialog, 10378)->GetPosition().x, 10) << "New and Delete stay at the left";
    dialog->Destroy();
}
