#include "VhwxViewICCDialog.h"

#include "VhCommandNames.h"
#include "VhTestDisplay.h"
#include "VhwxApp.h"
#include "VhwxBook.h"
#include "VhwxFileDropTarget.h"
#include "VhwxGraphPane.h"
#include "VhwxTestToolkit.h"

#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// The engine handle of the inspector model the tests stand in for.
constexpr int32_t kViewICCTestModel = 4711;

class VhwxViewICCDialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        VhwxStartToolkit([] { return new VhwxApp; });
        m_Engine = &VhBoundStubEngine();
        m_Dialog = new VhwxViewICCDialog(kViewICCTestModel);
        m_Engine->Reset();
    }
    void TearDown() override
    {
        m_Dialog->Destroy();
        VhwxSettle();
        m_Engine->Reset();
    }

    void FromEngine(int32_t command, int32_t value1, const char* text = "",
                    int32_t target = kViewICCTestModel)
    {
        m_Engine->CallUI(command, target, value1, text, 0);
    }
    wxListCtrl* TagList() const { return dynamic_cast<wxListCtrl*>(m_Dialog->FindWindow(10004)); }
    wxChoice* Modes() const { return dynamic_cast<wxChoice*>(m_Dialog->FindWindow(10005)); }
    void AddTags(int count)
    {
        for (int i = 0; i < count; ++i)
            FromEngine(VhViewICCAddTag, 0, "desc\tdesc\t120\t240\t");
    }
    void SelectOnly(std::initializer_list<long> rows)
    {
        wxListCtrl* list = TagList();
        for (long row = 0; row < list->GetItemCount(); ++row)
            list->SetItemState(row, 0, wxLIST_STATE_SELECTED);
        for (long row : rows)
            list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        m_Engine->Reset();
    }
    void ListEvent(wxEventType type, long row)
    {
        wxListEvent event(type, 10004);
        event.SetEventObject(TagList());
        event.m_itemIndex = row;
        TagList()->GetEventHandler()->ProcessEvent(event);
    }
    void Menu(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_Dialog);
        m_Dialog->GetEventHandler()->ProcessEvent(event);
    }
    // The menu bar as "title{entry=id - sub{...}}".
    static std::string DumpMenu(wxMenu* menu)
    {
        std::string out;
        for (wxMenuItem* item : menu->GetMenuItems())
        {
            if (!out.empty()) out += ' ';
            if (item->IsSeparator())
                out += '-';
            else
                out += item->GetItemLabelText().ToStdString() + "=" + std::to_string(item->GetId());
        }
        return out;
    }

    VhStubEngine* m_Engine = nullptr;
    VhwxViewICCDialog* m_Dialog = nullptr;
};
} // namespace

TEST_F(VhwxViewICCDialogTest, StartsWithAnEmptyBookOneModeAndResetDisabled)
{
    ASSERT_NE(m_Dialog->GetBook(), nullptr);
    EXPECT_EQ(m_Dialog->GetBook()->GetPageCount(), 0u);
    EXPECT_EQ(m_Dialog->GetPanelCount(), 0);
    EXPECT_FALSE(m_Dialog->FindWindow(10007)->IsEnabled());
    ASSERT_EQ(Modes()->GetCount(), 1u);
    EXPECT_EQ(Modes()->GetString(0), "ChoiceItem");
    ASSERT_EQ(TagList()->GetColumnCount(), 6);
    const char* titles[] = {"No", "Signature", "Type", "Size", "Offset", "Info"};
    const int widths[] = {40, 80, 80, 80, 80, 300};
    for (int c = 0; c < 6; ++c)
    {
        wxListItem column;
        column.SetMask(wxLIST_MASK_TEXT);
        TagList()->GetColumn(c, column);
        EXPECT_EQ(column.GetText(), titles[c]);
        EXPECT_EQ(TagList()->GetColumnWidth(c), widths[c]);
    }
    ASSERT_NE(m_Dialog->GetMenuBar(), nullptr);
    EXPECT_EQ(m_Dialog->GetMenuBar()->GetMenuCount(), 0u);
    EXPECT_EQ(m_Dialog->GetName(), "ViewICCDlg");
}

TEST_F(VhwxViewICCDialogTest, TagRowsFollowTheHeaderRow)
{
    FromEngine(VhViewICCAddTag, 0,
               "A2B0\tmft2\t41480\t416\tInput: 256, Output: 2, LUT: 9 points\tx\ty");
    wxListCtrl* list = TagList();
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItemText(0, 0), "");
    EXPECT_EQ(list->GetItemText(0, 1), "header");
    EXPECT_EQ(list->GetItemData(0), 0);
    EXPECT_EQ(list->GetItemText(1, 0), " 1");
    EXPECT_EQ(list->GetItemData(1), 1);
    const char* fields[] = {"A2B0", "mft2", "41480", "416", "Input: 256, Output: 2, LUT: 9 points"};
    for (int c = 1; c <= 5; ++c)
        EXPECT_EQ(list->GetItemText(1, c), fields[c - 1]);
    AddTags(9);
    EXPECT_EQ(list->GetItemText(10, 0), "10");
    FromEngine(VhViewICCAddTag, 0, "");
    EXPECT_EQ(list->GetItemCount(), 0);
}

TEST_F(VhwxViewICCDialogTest, SelectingRowsOpensHeaderOrTag)
{
    AddTags(4);
    struct RowSelection
    {
        long row;
        int32_t command;
        int32_t value1;
    };
    const RowSelection rows[] = {{0, VhViewICCOpenHeader, 0}, {3, VhViewICCOpenTag, 2}};
    for (const RowSelection& row : rows)
    {
        SCOPED_TRACE(row.row);
        m_Engine->Reset();
        ListEvent(wxEVT_LIST_ITEM_SELECTED, row.row);
        const std::vector<VhStubMessage> sent = m_Engine->Received();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].command, row.command);
        EXPECT_EQ(sent[0].target, kViewICCTestModel);
        EXPECT_EQ(sent[0].value1, row.value1);
    }
    // Activating the header row asks for nothing.
    m_Engine->Reset();
    VhwxDialogScript script;
    ListEvent(wxEVT_LIST_ITEM_ACTIVATED, 0);
    EXPECT_TRUE(m_Engine->Received().empty());
    EXPECT_TRUE(script.GetShown().empty());
}

TEST_F(VhwxViewICCDialogTest, SelectionQueryAnswersTagIndicesInRowOrder)
{
    AddTags(6);
    struct QueryRow
    {
        std::initializer_list<long> selected;
        std::vector<int32_t> replies;
    };
    const QueryRow rows[] = {{{2, 5}, {1, 4}}, {{0, 2}, {}}};
    for (const QueryRow& row : rows)
    {
        SelectOnly(row.selected);
        FromEngine(VhViewICCQuerySelection, 321);
        const std::vector<VhStubMessage> sent = m_Engine->Received();
        ASSERT_EQ(sent.size(), row.replies.size());
        for (size_t i = 0; i < sent.size(); ++i)
        {
            EXPECT_EQ(sent[i].command, VhReply);
            EXPECT_EQ(sent[i].target, 321);
            EXPECT_EQ(sent[i].value1, row.replies[i]);
        }
    }
}

TEST_F(VhwxViewICCDialogTest, MenuComesFromPathsAndOnlyEngineEntriesReachIt)
{
    const std::vector<std::pair<int32_t, const char*>> menu = {
        {7, "File/Save\tCtrl-S"},
        {9, "File/Save Copy..."},
        {14, "Edit/Copy\tCtrl-C"},
        {13, "Edit/Cut\tCtrl-X"},
        {15, "Edit/Paste\tCtrl-V"},
        {16, "Edit/Delete"},
        {0, "Edit/-"},
        {4990, "Edit/Signature..."},
        {4999, "View/Header"},
    };
    for (const auto& entry : menu)
        FromEngine(VhAddTool, entry.first, entry.second);
    wxMenuBar* bar = m_Dialog->GetMenuBar();
    ASSERT_EQ(bar->GetMenuCount(), 2u);
    EXPECT_EQ(bar->GetMenuLabelText(0), "File");
    EXPECT_EQ(DumpMenu(bar->GetMenu(0)), "Save=7 Save Copy...=9");
    EXPECT_EQ(bar->GetMenuLabelText(1), "Edit");
    EXPECT_EQ(DumpMenu(bar->GetMenu(1)), "Copy=14 Cut=13 Paste=15 Delete=16 - Signature...=4990");

    Menu(16);
    std::vector<VhStubMessage> sent = m_Engine->Received();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, 16);
    EXPECT_EQ(sent[0].target, kViewICCTestModel);

    // A cancelled file dialog sends command 0; a chosen file goes with the command.
    VhwxDialogScript script;
    script.ThenReturn(wxID_CANCEL);
    m_Engine->Reset();
    Menu(9);
    sent = m_Engine->Received();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, 0);
    EXPECT_EQ(sent[0].text, "");
    ASSERT_EQ(script.GetShown().size(), 1u);
    EXPECT_EQ(script.GetShown()[0].message, "Select a file");

    // An id the engine did not add never reaches it.
    m_Engine->Reset();
    Menu(4999);
    EXPECT_TRUE(m_Engine->Received().empty());
}

TEST_F(VhwxViewICCDialogTest, SignatureIsAskedThroughTheTextPrompt)
{
    FromEngine(VhAddTool, 4990, "Edit/Signature...");
    AddTags(3);
    SelectOnly({2});
    VhwxDialogScript script;
    wxString offered = "unset";
    wxString caption;
    script.Then(
        [&](wxDialog& dialog)
        {
            caption = dialog.GetTitle();
            auto& entry = dynamic_cast<wxTextEntryDialog&>(dialog);
            offered = entry.GetValue();
            entry.SetValue("abcd");
            return wxID_OK;
        });
    Menu(4990);
    const std::vector<VhStubMessage> sent = m_Engine->Received();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].command, VhViewICCEditSignature);
    EXPECT_EQ(sent[0].value1, 1);
    EXPECT_EQ(sent[0].text, "abcd");
    EXPECT_EQ(sent[1].command, 0);
    EXPECT_EQ(offered, "");
    ASSERT_EQ(script.GetShown().size(), 1u);
    EXPECT_EQ(caption, "hallo");
}

TEST_F(VhwxViewICCDialogTest, PagesOpenActivateAndCommitTheirText)
{
    FromEngine(VhViewICCOpenTextDump, 801);
    FromEngine(VhViewICCOpenHexDump, 802);
    FromEngine(VhViewICCOpenHeader, 803);
    FromEngine(VhViewICCOpenCurve, 804);
    ASSERT_EQ(m_Dialog->GetPanelCount(), 4);
    EXPECT_EQ(m_Dialog->GetBook()->GetPageCount(), 4u);
    EXPECT_EQ(m_Dialog->GetBook()->GetSelection(), 3);
    FromEngine(VhViewICCActivate, 802);
    EXPECT_EQ(m_Dialog->GetBook()->GetSelection(), 1);
    FromEngine(VhViewICCActivate, 999);
    EXPECT_EQ(m_Dialog->GetBook()->GetSelection(), 1);

    struct PageRow
    {
        int32_t panel;
        int32_t content;
    };
    const PageRow rows[] = {
        {801, VhViewICCTextDump}, {802, VhViewICCHexDump}, {803, VhViewICCHeader}};
    for (const PageRow& row : rows)
    {
        SCOPED_TRACE(row.panel);
        FromEngine(row.content, 0, "shown text", row.panel);
        auto* field =
            dynamic_cast<wxTextCtrl*>(m_Dialog->GetPanel(row.panel - 801)->FindWindow(10002));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->GetValue(), "shown text");
        field->ChangeValue("typed text");
        m_Engine->Reset();
        FromEngine(VhViewICCCommit, 0, "", row.panel);
        const std::vector<VhStubMessage> sent = m_Engine->Received();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].command, row.content);
        EXPECT_EQ(sent[0].target, row.panel);
        EXPECT_EQ(sent[0].text, "typed text");
    }

    // The commit button and the mode choice speak to the model.
    FromEngine(VhViewICCAddMode, 0, "");
    FromEngine(VhViewICCAddMode, 0, "Text");
    FromEngine(VhViewICCAddMode, 2, "Hex-View");
    FromEngine(VhViewICCSetMode, 1);
    EXPECT_EQ(Modes()->GetCount(), 2u);
    EXPECT_EQ(Modes()->GetSelection(), 1);
    m_Engine->Reset();
    wxCommandEvent choice(wxEVT_CHOICE, 10005);
    choice.SetEventObject(Modes());
    Modes()->GetEventHandler()->ProcessEvent(choice);
    wxCommandEvent button(wxEVT_BUTTON, 10006);
    button.SetEventObject(m_Dialog->FindWindow(10006));
    m_Dialog->FindWindow(10006)->GetEventHandler()->ProcessEvent(button);
    const std::vector<VhStubMessage> sent = m_Engine->Received();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].command, VhViewICCSetMode);
    EXPECT_EQ(sent[0].value1, 1);
    EXPECT_EQ(sent[1].command, VhViewICCCommit);

    FromEngine(VhViewICCProfileInfo, 0, "ProfileID: 00");
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(m_Dialog->FindWindow(10001))->GetValue(), "ProfileID: 00");
}

TEST_F(VhwxViewICCDialogTest, CurveTextDrawsOverXFromZeroToOne)
{
    FromEngine(VhViewICCOpenMFTCurves, 805);
    auto* panel = dynamic_cast<wxVhViewICCGraphPanel*>(m_Dialog->GetPanel(0));
    ASSERT_NE(panel, nullptr);
    FromEngine(VhViewICCGraphCurve, 0, "4 0 0.5 0.8 1", 805);
    EXPECT_STREQ(panel->GetGraphPane()->GetScript().CStr(),
                 " c 0 0 0 m 0.000000 0.000000 l 0.250000 0.500000 l 0.500000 0.800000"
                 " l 0.750000 1.000000");
    FromEngine(VhViewICCGraphBeginUpdate, 0, "", 805);
    FromEngine(VhViewICCGraphCurveColor, 0, "255 0 0", 805);
    FromEngine(VhViewICCGraphCurve, 0, "0 ", 805);
    EXPECT_STREQ(panel->GetGraphPane()->GetScript().CStr(), " c 255 0 0");
}

TEST_F(VhwxViewICCDialogTest, DroppedFileIsQueuedForTheModel)
{
    auto* target = dynamic_cast<VhwxFileDropTarget*>(m_Dialog->GetDropTarget());
    ASSERT_NE(target, nullptr);
    VhwxApp* app = VhwxApp::GetInstance();
    const int queued = app->GetQueueCount();
    wxArrayString files;
    files.Add("/data/profiles/Press.icc");
    EXPECT_TRUE(target->OnDropFiles(10, 10, files));
    EXPECT_TRUE(m_Engine->Received().empty());
    ASSERT_EQ(app->GetQueueCount(), queued + 1);
    wxTimer timer;
    wxTimerEvent tick(timer);
    app->SendNextQueuedMessage(tick);
    const std::vector<VhStubMessage> sent = m_Engine->Received();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, VhOpen);
    EXPECT_EQ(sent[0].target, kViewICCTestModel);
    EXPECT_EQ(sent[0].text, "/data/profiles/Press.icc");
}

TEST_F(VhwxViewICCDialogTest, Screenshots)
{
    const char* tags[] = {"desc\tdesc\t120\t240\t", "cprt\ttext\t40\t360\t",
                          "wtpt\tXYZ \t20\t400\t", "rTRC\tcurv\t2060\t420\t",
                          "A2B0\tmft2\t41480\t2480\tInput: 256, Output: 2, LUT: 9 points"};
    for (const char* tag : tags)
        FromEngine(VhViewICCAddTag, 0, tag);
    FromEngine(VhViewICCProfileInfo, 0, "ProfileID: 00000000000000000000000000000000");
    FromEngine(VhViewICCOpenHeader, 901);
    FromEngine(VhViewICCHeader, 0, "Size:            \t187484\nDevice Class:    \tprtr\n", 901);
    FromEngine(VhViewICCOpenCurve, 902);
    FromEngine(VhViewICCGraphCurveColor, 0, "255 0 0", 902);
    std::string curve = "256";
    for (int i = 0; i < 256; ++i)
        curve += " " + std::to_string(std::pow(i / 255.0, 2.2));
    FromEngine(VhViewICCGraphCurve, 0, curve.c_str(), 902);

    m_Dialog->SetClientSize(wxSize(900, 500));
    m_Dialog->Move(0, 0);
    VhwxShowAndPaint(m_Dialog);
    const struct
    {
        int32_t panel;
        const char* file;
    } shots[] = {{901, "inspector-header.png"}, {902, "inspector-curve.png"}};
    for (const auto& shot : shots)
    {
        SCOPED_TRACE(shot.file);
        FromEngine(VhViewICCActivate, shot.panel);
        wxWindow* page = m_Dialog->GetBook()->GetCurrentPage();
        EXPECT_TRUE(VhwxSettleUntil([&] { return page->IsShownOnScreen(); }));
        m_Dialog->Refresh();
        m_Dialog->Update();
        VhwxSettle();
        EXPECT_TRUE(
            VhTestDisplay().SaveScreenshot(std::string(VH_TEST_BINARY_DIR "/") + shot.file));
    }
}
