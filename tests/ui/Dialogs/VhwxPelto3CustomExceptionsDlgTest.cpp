#include "VhwxPelto3CustomExceptionsDlg.h"

#include "VhTestDisplay.h"
#include "VhwxTestToolkit.h"

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

namespace
{
class VhwxPelto3CustomExceptionsDlgTest : public testing::Test
{
protected:
    void SetUp() override { VhwxStartToolkit([] { return new wxApp; }); }

    // The list's rows as "state|name|value".
    static std::vector<std::string> Rows(wxDialog& dialog)
    {
        auto* list = static_cast<wxListCtrl*>(dialog.FindWindow(10377));
        std::vector<std::string> rows;
        for (long row = 0; row < list->GetItemCount(); ++row)
            rows.push_back(VhwxUtf8(list->GetItemText(row, 0)) + "|" +
                           VhwxUtf8(list->GetItemText(row, 1)) + "|" +
                           VhwxUtf8(list->GetItemText(row, 2)));
        return rows;
    }

    static void Click(wxWindow* dialog, int id)
    {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(dialog->FindWindow(id));
        dialog->GetEventHandler()->ProcessEvent(click);
    }

    // Types into a field as the user does: the field changes and tells the dialog.
    static void Type(wxWindow* dialog, int id, const wxString& text)
    {
        static_cast<wxTextCtrl*>(dialog->FindWindow(id))->SetValue(text);
    }
};

// Counts the help requests instead of opening a page.
class HelpCountingExceptionsDlg : public VhwxPelto3CustomExceptionsDlg
{
public:
    HelpCountingExceptionsDlg(VhString& text) : VhwxPelto3CustomExceptionsDlg(nullptr, text, true)
    {
    }
    void ShowDialogHelp(const VhString&) override { ++helps; }
    int helps = 0;
};
} // namespace

TEST_F(VhwxPelto3CustomExceptionsDlgTest, ColumnsAndTheThreeWaysToHelp)
{
    VhString text("A\t1 2 3 4\t1");
    auto* dialog = new HelpCountingExceptionsDlg(text);
    auto* list = static_cast<wxListCtrl*>(dialog->FindWindow(10377));
    struct ExceptionColumnRow
    {
        const char* title;
        int width;
    };
    const ExceptionColumnRow columns[] = {{"State", 80}, {"Name", 160}, {"Value", 260}};
    ASSERT_EQ(list->GetColumnCount(), 3);
    for (int column = 0; column < 3; ++column)
    {
        SCOPED_TRACE(columns[column].title);
        wxListItem item;
        item.SetMask(wxLIST_MASK_TEXT);
        list->GetColumn(column, item);
        EXPECT_EQ(VhwxUtf8(item.GetText()), columns[column].title);
        EXPECT_EQ(list->GetColumnWidth(column), columns[column].width);
    }

    Click(dialog, wxID_HELP);
    EXPECT_EQ(dialog->helps, 1) << "the help button";
    wxCommandEvent menu(wxEVT_MENU, wxID_HELP);
    dialog->GetEventHandler()->ProcessEvent(menu);
    EXPECT_EQ(dialog->helps, 2) << "the help command";
    dialog->Show();
    VhwxShowAndPaint(dialog);
    ASSERT_TRUE(VhwxSettleUntil([&] { return dialog->IsShownOnScreen(); }));
    dialog->Raise();
    dialog->FindWindow(10381)->SetFocus();
    VhwxSettle();
    wxUIActionSimulator keyboard;
    keyboard.Char(WXK_F1);
    EXPECT_TRUE(VhwxSettleUntil([&] { return dialog->helps == 3; })) << "F1";
    dialog->Destroy();
    wxTheApp->ProcessIdle();
}

// A row outside 0 .. count - 1 selects none; a valid one is selected alone and scrolled to.
TEST_F(VhwxPelto3CustomExceptionsDlgTest, SelectRowTakesOnlyRowsOfTheList)
{
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += (i ? "\r" : "") + std::to_string(i) + "\t1 2 3 4\t1";
    struct SelectRowRow
    {
        const char* name;
        long row;
        long selected;
    };
    const SelectRowRow rows[] = {
        {"the first", 0, 0},   {"the last", 39, 39},   {"the row count", 40, -1},
        {"below the first", -1, -1}, {"the second", 1, 1},
    };
    VhString edited(text.c_str());
    auto* dialog = new VhwxPelto3CustomExceptionsDlg(nullptr, edited, false);
    VhwxShowAndPaint(dialog);
    auto* list = static_cast<wxListCtrl*>(dialog->FindWindow(10377));
    for (const SelectRowRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        dialog->SelectRow(row.row);
        VhwxSettle();
        EXPECT_EQ(dialog->GetSelectedRow(), row.selected);
        EXPECT_EQ(list->GetSelectedItemCount(), row.selected < 0 ? 0 : 1);
        if (row.selected < 0)
        {
            // Typing with no row selected changes no row.
            Type(dialog, 10381, "typed");
            for (long item = 0; item < list->GetItemCount(); ++item)
                ASSERT_EQ(VhwxUtf8(list->GetItemText(item, 1)), std::to_string(item));
            continue;
        }
        EXPECT_NE(list->GetItemState(row.selected, wxLIST_STATE_SELECTED), 0);
        const long top = list->GetTopItem();
        EXPECT_TRUE(row.selected >= top && row.selected < top + list->GetCountPerPage())
            << "top " << top;
    }
    dialog->Destroy();
    wxTheApp->ProcessIdle();
}

TEST_F(VhwxPelto3CustomExceptionsDlgTest, TextsReadAndWrittenBack)
{
    struct Row
    {
        const char* name;
        const char* text;
        std::vector<std::string> rows;
        const char* written;
    };
    std::string many;
    std::vector<std::string> manyRows;
    for (int i = 0; i < 1001; ++i)
    {
        many += (i ? "\r" : "") + std::to_string(i) + "\t1 2 3 4\t1";
        manyRows.push_back("x|" + std::to_string(i) + "|1 2 3 4");
    }
    const Row rows[] = {
        {"empty", "", {}, ""},
        {"CR LF between lines", "A\t1 2 3 4\t1\r\nB\t5 6 7 8\t0",
         {"x|A|1 2 3 4", "-|B|5 6 7 8"}, "A\t1 2 3 4\t1\rB\t5 6 7 8\t0"},
        {"leading and doubled line ends", "\n\nA\t1 2 3 4\t2\n\n\r", {"x|A|1 2 3 4"},
         "A\t1 2 3 4\t1"},
        {"an empty name moves the fields", "\t1 2 3 4\t1", {"-|1 2 3 4|1"}, "1 2 3 4\t1\t0"},
        {"missing fields", "Only", {"-|Only|"}, "Only\t\t0"},
        {"every line of many", many.c_str(), manyRows, many.c_str()},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhString text(row.text);
        VhwxPelto3CustomExceptionsDlg dialog(nullptr, text, true);
        EXPECT_EQ(Rows(dialog), row.rows);
        EXPECT_EQ(dialog.GetSelectedRow(), row.rows.empty() ? -1 : 0);
        Click(&dialog, wxID_OK);
        EXPECT_EQ(std::string(text.CStr()), row.written);
    }
}

TEST_F(VhwxPelto3CustomExceptionsDlgTest, EditingTheSelectedRow)
{
    VhString text("A\t1 2 3 4\t1\rB\t5 6 7 8\t0");
    VhwxPelto3CustomExceptionsDlg dialog(nullptr, text, false);
    EXPECT_FALSE(dialog.FindWindow(wxID_HELP)->IsShown());
    EXPECT_EQ(dialog.GetDefaultItem(), dialog.FindWindow(wxID_OK)) << "Enter in a field is OK";
    EXPECT_EQ(
        VhwxUtf8(static_cast<wxTextCtrl*>(dialog.FindWindow(10381))->GetValue()),
        "A");
    EXPECT_TRUE(static_cast<wxCheckBox*>(dialog.FindWindow(10384))->GetValue());
    // The user selecting the second row shows its fields.
    auto* list = static_cast<wxListCtrl*>(dialog.FindWindow(10377));
    list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    EXPECT_EQ(dialog.GetSelectedRow(), 1);
    EXPECT_EQ(VhwxUtf8(static_cast<wxTextCtrl*>(dialog.FindWindow(10381))->GetValue()), "B");
    EXPECT_EQ(VhwxUtf8(static_cast<wxTextCtrl*>(dialog.FindWindow(10383))->GetValue()),
              "5 6 7 8");
    EXPECT_FALSE(static_cast<wxCheckBox*>(dialog.FindWindow(10384))->GetValue());
    list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    ASSERT_EQ(dialog.GetSelectedRow(), 0);
    // A click on the check box, as the user makes it, disables the row and back.
    auto* enabled = static_cast<wxCheckBox*>(dialog.FindWindow(10384));
    for (const bool state : {false, true})
    {
        enabled->SetValue(state);
        wxCommandEvent click(wxEVT_CHECKBOX, 10384);
        click.SetEventObject(enabled);
        click.SetInt(state);
        enabled->GetEventHandler()->ProcessEvent(click);
        EXPECT_EQ(Rows(dialog)[0], std::string(state ? "x" : "-") + "|A|1 2 3 4");
    }
    Type(&dialog, 10383, "12.9 -3.7");
    EXPECT_EQ(Rows(dialog)[0], "x|A|12 -3 0 0");
    EXPECT_EQ(
        VhwxUtf8(static_cast<wxTextCtrl*>(dialog.FindWindow(10383))->GetValue()),
        "12.9 -3.7")
        << "the field keeps what was typed";
    Type(&dialog, 10383, "none");
    EXPECT_EQ(Rows(dialog)[0], "x|A|0 0 0 0");
    Type(&dialog, 10381, "");
    EXPECT_EQ(Rows(dialog)[0], "x|Untitled|0 0 0 0");
    Type(&dialog, 10381, "Tab\there\nnext");
    EXPECT_EQ(Rows(dialog)[0], "x|Tab here next|0 0 0 0");
    Click(&dialog, 10378);
    EXPECT_EQ(Rows(dialog).back(), "x|Untitled|0 0 0 0");
    EXPECT_EQ(dialog.GetSelectedRow(), 2);
    Click(&dialog, 10379);
    EXPECT_EQ(dialog.GetSelectedRow(), 1) << "the new last row";
    Click(&dialog, 10379);
    Click(&dialog, 10379);
    EXPECT_TRUE(Rows(dialog).empty());
    EXPECT_EQ(dialog.GetSelectedRow(), -1);
    Type(&dialog, 10381, "after the last");
    EXPECT_TRUE(Rows(dialog).empty());
    Click(&dialog, wxID_CANCEL);
    EXPECT_EQ(std::string(text.CStr()), "A\t1 2 3 4\t1\rB\t5 6 7 8\t0") << "Cancel keeps the text";
}

TEST_F(VhwxPelto3CustomExceptionsDlgTest, DeleteSelectsTheRowAtTheSameIndexOrTheNewLast)
{
    struct DeleteRow
    {
        const char* name;
        const char* text;
        long selected;
        std::vector<std::string> rows;
        long selectedAfter;
        // The name field once the selection moved; the deleted row's name when none is left.
        const char* field;
    };
    const char* const three = "A\t1 2 3 4\t1\rB\t5 6 7 8\t0\rC\t9 9 9 9\t1";
    const DeleteRow rows[] = {
        {"the first row", three, 0, {"-|B|5 6 7 8", "x|C|9 9 9 9"}, 0, "B"},
        {"a middle row", three, 1, {"x|A|1 2 3 4", "x|C|9 9 9 9"}, 1, "C"},
        {"the last row", three, 2, {"x|A|1 2 3 4", "-|B|5 6 7 8"}, 1, "B"},
        {"the only row", "A\t1 2 3 4\t1", 0, {}, -1, "A"},
    };
    for (const DeleteRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhString text(row.text);
        VhwxPelto3CustomExceptionsDlg dialog(nullptr, text, false);
        dialog.SelectRow(row.selected);
        ASSERT_EQ(dialog.GetSelectedRow(), row.selected);
        Click(&dialog, 10379);
        EXPECT_EQ(Rows(dialog), row.rows);
        EXPECT_EQ(dialog.GetSelectedRow(), row.selectedAfter);
        EXPECT_EQ(VhwxUtf8(static_cast<wxTextCtrl*>(dialog.FindWindow(10381))->GetValue()),
                  row.field);
    }
}

TEST_F(VhwxPelto3CustomExceptionsDlgTest, Screenshot)
{
    VhString text("Spot red\t10 20 30 0\t1\rLogo blue\t-5 0 0 0\t0");
    auto* dialog = new VhwxPelto3CustomExceptionsDlg(nullptr, text, true);
    dialog->Move(40, 40);
    VhwxShowAndPaint(dialog);
    EXPECT_TRUE(VhTestDisplay().SaveScreenshot(VH_TEST_BINARY_DIR "/custom-exceptions.png"));
    dialog->Destroy();
}
