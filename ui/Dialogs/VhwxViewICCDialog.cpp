/*
 * Shows an ICC profile in a frame with a tag list, a mode choice and a book of detail panels, all
 * driven by messages. HandleMessage() fills the list, menu and modes, and opens a panel for the
 * handle a message brings; that handle becomes the panel's partner, to which the panel sends its
 * edited text. The user's actions go through SendToEngine() to the frame's own partner. Rows carry
 * 0 for the header or tag index + 1 as item data, which the handlers turn back into an index. The
 * panels in m_Panels and the book's pages must keep the same order.
 */
#include "VhwxViewICCDialog.h"

#include "ViewICCFrameLayout.h"
#include "ViewICCGraphLayout.h"
#include "ViewICCTextDumpLayout.h"
#include "ViewICCTextViewLayout.h"
#include "VhCommandNames.h"
#include "VhRefArray.h"
#include "VhwxBook.h"
#include "VhwxControlProxy.h"
#include "VhwxFileDropTarget.h"
#include "VhwxGraphPane.h"
#include "VhwxMenuPaths.h"
#include "VhwxUtils.h"

#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>

namespace
{
// Ids of the inspector's controls.
constexpr int kViewICCSplitter = 10000;
constexpr int kViewICCInfo = 10001;
constexpr int kViewICCText = 10002;
constexpr int kViewICCTagList = 10004;
constexpr int kViewICCModes = 10005;
constexpr int kViewICCCommitButton = 10006;
constexpr int kViewICCBook = 10008;
// The menu ids that may reach the engine.
constexpr int kViewICCFirstMenuId = 1;
// Both bounds are inclusive. A menu id outside them goes to the base frame even if the engine
// registered it.
constexpr int kViewICCLastMenuId = 11999;

struct ViewICCColumn
{
    const char* title;
    int width;
};

// Column 0 is the running number that AddTagRow() writes; the others take the tab-separated fields
// of a tag in this order, so the order is part of the message format.
constexpr ViewICCColumn kViewICCColumns[] = {
    {"No", 40}, {"Signature", 80}, {"Type", 80}, {"Size", 80}, {"Offset", 80}, {"Info", 300},
};
} // namespace

wxVhViewICCPanel::wxVhViewICCPanel(wxWindow* parent, int32_t partner)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
              "panel"),
      VhwxCommObject(partner)
{
}

// The last reference is not given up here: the panel is also a child window, and its parent window
// deletes it. Passing that release on could destroy the panel a second time.
void wxVhViewICCPanel::Release()
{
    if (GetRefCount() > 1) VhwxCommObject::Release();
}

int32_t wxVhViewICCPanel::HandleMessage(const VhCommMessage& message)
{
    if (message.GetCommand() == VhViewICCCommit) Commit();
    return 0;
}

// One command serves both directions: a message with contentCommand sets the text, and Commit()
// sends the text back under the same command.
wxVhViewICCTextPanel::wxVhViewICCTextPanel(wxWindow* parent, int32_t partner,
                                           int32_t contentCommand, bool rich)
    : wxVhViewICCPanel(parent, partner), m_ContentCommand(contentCommand)
{
    if (rich)
        ViewICCTextDumpLayout(this, false, true);
    else
        ViewICCTextViewLayout(this, false, true);
    // Has to follow the layout call, which creates the text control; before it FindWindow() would
    // find nothing.
    VhSetFixedFont(FindWindow(kViewICCText), 0);
}

int32_t wxVhViewICCTextPanel::HandleMessage(const VhCommMessage& message)
{
    if (message.GetCommand() == m_ContentCommand)
    {
        VhwxControlProxy(this, kViewICCText).SetLocalizedText(message.GetText(), VhString());
        return 0;
    }
    return wxVhViewICCPanel::HandleMessage(message);
}

// Runs when a VhViewICCCommit message reaches the panel through the base class. The text goes to
// the panel's partner, not to the frame's.
void wxVhViewICCTextPanel::Commit()
{
    SendToApp(VhCommMessage(m_ContentCommand, GetPartner(), 0,
                            VhwxControlProxy(this, kViewICCText).GetText(), 0));
}

wxVhViewICCTextDumpPanel::wxVhViewICCTextDumpPanel(wxWindow* parent, int32_t partner)
    : wxVhViewICCTextPanel(parent, partner, VhViewICCTextDump, true)
{
}

wxVhViewICCHeaderPanel::wxVhViewICCHeaderPanel(wxWindow* parent, int32_t partner)
    : wxVhViewICCTextPanel(parent, partner, VhViewICCHeader, false)
{
    // Button events travel up the parent windows until a handler takes them. This empty one does
    // not call Skip(), so clicks inside this panel end here and do not reach the frame's
    // OnControl().
    Bind(wxEVT_BUTTON, [](wxCommandEvent&) {});
}

wxVhViewICCHexDumpPanel::wxVhViewICCHexDumpPanel(wxWindow* parent, int32_t partner)
    : wxVhViewICCTextPanel(parent, partner, VhViewICCHexDump, false)
{
}

wxVhViewICCGraphPanel::wxVhViewICCGraphPanel(wxWindow* parent, int32_t partner)
    : wxVhViewICCPanel(parent, partner),
      m_Graph(new VhwxGraphPane(this, 10003, wxDefaultSize, partner))
{
    ViewICCGraphLayout(this, false, true);
    // Skip() lets the default size handling run as well; without it the panel's sizer would no
    // longer follow the new size.
    Bind(wxEVT_SIZE,
         [this](wxSizeEvent& event)
         {
             m_Graph->Redraw();
             event.Skip();
         });
}

int32_t wxVhViewICCGraphPanel::HandleMessage(const VhCommMessage& message)
{
    switch (message.GetCommand())
    {
    case VhViewICCGraphBeginUpdate:
        m_Graph->Clear();
        return 0;
    // The colour is only stored here and applies to the curves that follow, until another colour
    // message replaces it.
    case VhViewICCGraphCurveColor:
        m_CurveColor = message.GetText();
        return 0;
    case VhViewICCGraphCurve:
    {
        m_Graph->AddCommand("c " + m_CurveColor);
        VhRefArray<VhString> tokens;
        message.GetText().Tokenize(tokens, " ");
        // The first token is the number of points, the rest are the y values. "4 0 0.2 0.5 0.9"
        // gives (0, 0), (0.25, 0.2), (0.5, 0.5) and (0.75, 0.9). The second loop condition stops
        // at the tokens really present when the count is larger, and a count of 0 skips the loop
        // and so the division.
        const int32_t count = tokens.GetCount() > 0 ? tokens.GetAt(0).ToLong() : 0;
        for (int32_t i = 0; i < count && i + 1 < tokens.GetCount(); ++i)
        {
            const double x = double(i) / double(count);
            const double y = tokens.GetAt(i + 1).ToDouble();
            if (i == 0)
                m_Graph->MoveTo(x, y);
            else
                m_Graph->LineTo(x, y);
        }
        return 0;
    }
    default:
        return wxVhViewICCPanel::HandleMessage(message);
    }
}

VhwxViewICCDialog::VhwxViewICCDialog(int32_t engineHandle)
    : VhwxFrame(engineHandle, nullptr, wxID_ANY, "Text", wxDefaultPosition, wxDefaultSize,
                wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxMAXIMIZE_BOX |
                    wxRESIZE_BORDER,
                "frame")
{
    // Creates the controls that every FindWindow() below looks up, so it must come first.
    ViewICCFrameLayout(this, true, true);
    if (auto* list = dynamic_cast<wxListCtrl*>(FindWindow(kViewICCTagList)))
        for (const ViewICCColumn& column : kViewICCColumns)
            list->AppendColumn(column.title, wxLIST_FORMAT_LEFT, column.width);
    m_Book = dynamic_cast<VhwxBook*>(FindWindow(kViewICCBook));
    // The layout's design-time page goes: the book starts empty.
    if (m_Book && m_Book->GetPageCount() > 0) m_Book->DeletePage(0);
    // Of any change in the frame's size, the first pane gets 40 percent.
    if (auto* splitter = dynamic_cast<wxSplitterWindow*>(FindWindow(kViewICCSplitter)))
        splitter->SetSashGravity(0.4);
    const wxColour dialogColour = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    if (GetBackgroundColour() != dialogColour)
    {
        SetBackgroundColour(dialogColour);
        Refresh();
        Update();
    }
    // Starts empty; VhAddTool messages fill it through GetMenuBar().
    SetMenuBar(new wxMenuBar);
    VhSetFileDropTarget(this, VhOpen, engineHandle, 0, 0);
    // Command events of controls inside the panels also travel up to these three handlers;
    // OnControl() sorts them out by id.
    Bind(wxEVT_TEXT, [this](wxCommandEvent& event) { OnControl(event); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { OnControl(event); });
    Bind(wxEVT_CHOICE, [this](wxCommandEvent& event) { OnControl(event); });
    Bind(
        wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& event) { OnTagSelected(event); },
        kViewICCTagList);
    Bind(
        wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& event) { OnTagActivated(event); },
        kViewICCTagList);
    MakeUniqueName("ViewICCDlg");
    RestoreGeometry(VhString());
}

void VhwxViewICCDialog::SendToEngine(int32_t command, int32_t value1, const VhString& text)
{
    SendToApp(VhCommMessage(command, GetPartner(), value1, text, 0));
}

int32_t VhwxViewICCDialog::HandleMessage(const VhCommMessage& message)
{
    // Once the frame is going, messages are dropped before they can touch a control.
    if (IsGoing()) return 0;
    switch (message.GetCommand())
    {
    case VhAddTool:
        // The header has its own row in the tag list.
        if (message.GetValue1() == VhViewICCOpenHeader) return 0;
        VhAddMenuItem(GetMenuBar(), message.GetValue1(), message.GetText(), -1, VhString());
        // Remembers which ids belong to the engine, so that OnMenuCommand() can tell them from the
        // frame's own. Id 0 stands for no command and is not kept.
        if (message.GetValue1() != 0) m_EngineMenuIds.insert(message.GetValue1());
        return 0;
    case VhViewICCAddTag:
        // An empty text starts a new list. With the rows gone, the next tag brings the header row
        // back and numbering starts again at 1.
        if (message.GetText().IsEmpty())
        {
            if (auto* list = dynamic_cast<wxListCtrl*>(FindWindow(kViewICCTagList)))
                list->DeleteAllItems();
        }
        else
            AddTagRow(message.GetText());
        return 0;
    case VhViewICCOpenTextDump:
        // Value 1 is the handle of the panel's partner, here and in the other open cases;
        // ActivatePanel() later finds the panel by it.
        OpenPanel(new wxVhViewICCTextDumpPanel(m_Book, message.GetValue1()));
        return 0;
    case VhViewICCOpenHexDump:
        OpenPanel(new wxVhViewICCHexDumpPanel(m_Book, message.GetValue1()));
        return 0;
    case VhViewICCOpenCurve:
    case VhViewICCOpenMFTCurves:
        OpenPanel(new wxVhViewICCGraphPanel(m_Book, message.GetValue1()));
        return 0;
    case VhViewICCOpenHeader:
        OpenPanel(new wxVhViewICCHeaderPanel(m_Book, message.GetValue1()));
        return 0;
    case VhViewICCActivate:
        ActivatePanel(message.GetValue1());
        return 0;
    case VhViewICCAddMode:
        if (message.GetText().IsEmpty())
            VhwxControlProxy(this, kViewICCModes).Clear();
        else if (auto* modes = dynamic_cast<wxChoice*>(FindWindow(kViewICCModes)))
            modes->Append(VhToWxString(message.GetText()));
        return 0;
    case VhViewICCSetMode:
        // wxChoice sends no event for a selection set by code, so the mode is not echoed back to
        // the engine.
        if (auto* modes = dynamic_cast<wxChoice*>(FindWindow(kViewICCModes)))
            modes->SetSelection(message.GetValue1());
        return 0;
    case VhViewICCQuerySelection:
        AnswerSelectionQuery(message.GetValue1());
        return 0;
    case VhViewICCProfileInfo:
        VhwxControlProxy(this, kViewICCInfo).SetLocalizedText(message.GetText(), VhString());
        return 0;
    default:
        return VhwxFrame::HandleMessage(message);
    }
}

void VhwxViewICCDialog::AddTagRow(const VhString& text)
{
    auto* list = dynamic_cast<wxListCtrl*>(FindWindow(kViewICCTagList));
    if (!list) return;
    // In an empty list the header row is put in first, so the first tag lands in row 1 with item
    // data 1 and shows " 1". The engine counts that tag as 0, hence the - 1 wherever item data is
    // sent.
    long row = list->GetItemCount();
    if (row == 0)
    {
        list->InsertItem(0, wxString());
        list->SetItemData(0, 0);
        list->SetItem(0, 1, "header");
        row = 1;
    }
    list->InsertItem(row, VhToWxString(VhString::Format("%2d", int(row))));
    list->SetItemData(row, row);
    VhRefArray<VhString> fields;
    text.Split(fields, '\t');
    // Field k goes to column k + 1, behind the number. With six columns, fields after the fifth
    // are left out.
    for (int32_t k = 0; k < fields.GetCount() && k + 1 < list->GetColumnCount(); ++k)
        list->SetItem(row, k + 1, VhToWxString(fields.GetAt(k)));
}

void VhwxViewICCDialog::OpenPanel(wxVhViewICCPanel* panel)
{
    m_Book->AddPage(panel, wxString(), true);
    m_Book->SetSelection(m_Book->GetPageCount() - 1);
    // ActivatePanel() uses the position in m_Panels as the page index. This holds because the
    // constructor removes the layout's page and each panel is appended to both; code that removes
    // or reorders pages must do the same here.
    m_Panels.push_back(panel);
}

void VhwxViewICCDialog::ActivatePanel(int32_t handle)
{
    // An unknown handle leaves the current page selected.
    for (size_t i = 0; i < m_Panels.size(); ++i)
        if (m_Panels[i]->GetPartner() == handle)
        {
            m_Book->SetSelection(i);
            return;
        }
}

void VhwxViewICCDialog::AnswerSelectionQuery(int32_t target)
{
    auto* list = dynamic_cast<wxListCtrl*>(FindWindow(kViewICCTagList));
    if (!list) return;
    // Sends one reply per selected tag, to the handle that asked: rows 2 and 5 give 1 and 4. The
    // loop ends at -1, when no selected row is left, and also at the header's row 0. Without a
    // selected tag no reply goes out.
    for (long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row >= 1;
         row = list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        SendToApp(
            VhCommMessage(VhReply, target, int32_t(list->GetItemData(row)) - 1, VhString(), 0));
}

void VhwxViewICCDialog::EditSignature()
{
    auto* list = dynamic_cast<wxListCtrl*>(FindWindow(kViewICCTagList));
    if (!list) return;
    const long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    // Covers both no selection, which is -1, and the header row, which has no signature.
    if (row <= 0) return;
    const long data = long(list->GetItemData(row));
    if (data <= 0) return;
    const wxString answer = wxGetTextFromUser("Enter Signature", "hallo", wxString(), this);
    // wxGetTextFromUser() returns an empty string when cancelled, so cancelling and an empty entry
    // both leave the tag as it is.
    if (!answer.empty())
        SendToEngine(VhViewICCEditSignature, int32_t(data - 1), VhFromWxString(answer));
}

void VhwxViewICCDialog::OnMenuCommand(wxCommandEvent& event)
{
    int id = event.GetId();
    // Ids the engine did not add through VhAddTool are the frame's own and stay with the base
    // class.
    if (id < kViewICCFirstMenuId || id > kViewICCLastMenuId || !m_EngineMenuIds.count(id))
    {
        VhwxFrame::OnMenuCommand(event);
        return;
    }
    VhString text;
    if (id == VhSaveCopyAs)
    {
        wxFileDialog dialog(this, "Select a file", wxString(), wxString(), "*.icc",
                            wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize,
                            "filedlg");
        // A path exists only after OK; by then wxWidgets has already asked about replacing an
        // existing file.
        if (dialog.ShowModal() == wxID_OK)
            text = VhFromWxString(dialog.GetPath());
        else
            id = 0;
    }
    else if (id == VhViewICCEditSignature)
    {
        // Sends its own message with the tag index and the new signature, so the id is cleared to
        // keep the plain menu command from following it.
        EditSignature();
        id = 0;
    }
    SendToEngine(id, 0, text);
}

void VhwxViewICCDialog::OnControl(wxCommandEvent& event)
{
    if (event.GetId() == kViewICCModes)
        SendToEngine(VhViewICCSetMode, VhwxControlProxy(this, kViewICCModes).GetValue(),
                     VhString());
    else if (event.GetId() == kViewICCCommitButton)
        SendToEngine(VhViewICCCommit, 0, VhString());
}

void VhwxViewICCDialog::OnTagSelected(wxListEvent& event)
{
    auto* list = dynamic_cast<wxListCtrl*>(FindWindow(kViewICCTagList));
    if (!list) return;
    // Item data decides, not the row: 0 asks for the header, 3 asks for tag 2. The page itself is
    // added when an open message comes in.
    const long data = long(list->GetItemData(event.GetIndex()));
    if (data != 0)
        SendToEngine(VhViewICCOpenTag, int32_t(data - 1), VhString());
    else
        SendToEngine(VhViewICCOpenHeader, 0, VhString());
}

void VhwxViewICCDialog::OnTagActivated(wxListEvent& event)
{
    auto* list = dynamic_cast<wxListCtrl*>(FindWindow(kViewICCTagList));
    // Activating the header does nothing. For a tag, EditSignature() works on the first selected
    // row, not on the event's index.
    if (list && list->GetItemData(event.GetIndex()) != 0) EditSignature();
}
