/*
 * Drives VhwxRadioBoxDialog without showing it: the tests construct it from a list of texts, find
 * its child windows by id and send it a radio button event. A button's id is kBaseId plus its
 * index in the list, and this links the events, the buttons and GetSelection.
 */
#include "VhwxRadioBoxDialog.h"

#include "VhwxApp.h"
#include "VhwxTestToolkit.h"

#include <gtest/gtest.h>

#include <wx/radiobut.h>

#include <memory>

namespace
{
VhRefArray<VhString> Choices(std::initializer_list<const char*> texts)
{
    VhRefArray<VhString> choices;
    for (const char* text : texts)
        choices.Append(text);
    return choices;
}

class VhwxRadioBoxDialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        VhwxStartToolkit([] { return new VhwxApp; });
    }

    static bool IsOn(wxDialog& dialog, int index)
    {
        // The cast gives null for a missing window as well as for one of another type, so a wrong
        // id makes the check fail instead of crashing.
        auto* button =
            dynamic_cast<wxRadioButton*>(dialog.FindWindow(VhwxRadioBoxDialog::kBaseId + index));
        return button && button->GetValue();
    }
};
} // namespace

TEST_F(VhwxRadioBoxDialogTest, TheInitialChoiceIsSelected)
{
    struct Row
    {
        const char* name;
        int32_t initial;
        int32_t selection;
        const char* text;
    };
    // Three choices have the indexes 0 to 2. Both 5 and -1 fall back to the first choice, so 5 is
    // not clamped to the last one.
    const Row rows[] = {
        {"second", 1, 1, "Uncoated"},
        {"last", 2, 2, "Newsprint"},
        {"beyond the list", 5, 0, "Coated"},
        {"negative", -1, 0, "Coated"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::unique_ptr<VhwxRadioBoxDialog> dialog(
            new VhwxRadioBoxDialog(Choices({"Coated", "Uncoated", "Newsprint"}), "test box",
                                   row.initial, wxSize(300, -1)));
        EXPECT_EQ(dialog->GetSelection(), row.selection);
        EXPECT_STREQ(dialog->GetSelectedText().CStr(), row.text);
        EXPECT_TRUE(IsOn(*dialog, row.selection));
        EXPECT_EQ(dialog->GetName(), "dialog");
        EXPECT_EQ(dialog->GetTitle(), "test box");
        EXPECT_NE(dialog->FindWindow(wxID_OK), nullptr);
        EXPECT_NE(dialog->FindWindow(wxID_CANCEL), nullptr);
        // The buttons take kBaseId to kBaseId + 2, so the next id must be unused.
        EXPECT_EQ(dialog->FindWindow(VhwxRadioBoxDialog::kBaseId + 3), nullptr);
        EXPECT_EQ(dialog->FindWindow(VhwxRadioBoxDialog::kBaseId + 1)->GetName(), "radioButton");
    }
}

TEST_F(VhwxRadioBoxDialogTest, ClickingAButtonChangesTheAnswer)
{
    VhwxRadioBoxDialog dialog(Choices({"A&1", "B", "C"}), "test box", 0);
    EXPECT_STREQ(dialog.GetSelectedText().CStr(), "A1") << "mnemonic markers are removed";
    // The event goes straight to the dialog and no native button is toggled, so the answer has to
    // follow from the event: its id kBaseId + 2 gives index 2.
    wxCommandEvent click(wxEVT_RADIOBUTTON, VhwxRadioBoxDialog::kBaseId + 2);
    dialog.ProcessWindowEvent(click);
    EXPECT_EQ(dialog.GetSelection(), 2);
    EXPECT_STREQ(dialog.GetSelectedText().CStr(), "C");
}

TEST_F(VhwxRadioBoxDialogTest, AnEmptyListGivesAnEmptyDialog)
{
    VhwxRadioBoxDialog dialog(VhRefArray<VhString>(), "test box", 0);
    // Without choices even the OK and Cancel buttons are left out. GetSelection still says 0, so
    // an index of 0 does not prove that a choice exists; the empty text tells the two cases apart.
    EXPECT_EQ(dialog.GetSizer(), nullptr);
    EXPECT_TRUE(dialog.GetChildren().empty());
    EXPECT_EQ(dialog.GetSelection(), 0);
    EXPECT_STREQ(dialog.GetSelectedText().CStr(), "");
}
