/*
 * Runs the profile manager page: the list of profiles, its filters, counters, buttons and context
 * menu. Bind has to come first, as the message, command and layout handlers do nothing without a
 * page. Messages from the model enter through HandleMessage, which keeps list, counts and filters
 * and hands the rest to HandleDetailMessage; the user's actions enter through OnCommand and leave
 * through Send. Selections and right clicks are noted in OnListEvent and finished in OnIdle, while
 * UpdateLayout finishes pending column widths and filter text. m_RowPaths runs parallel to the
 * list's rows and ties each row to its file.
 */
#include "VhwxProfileMgrObj.h"

#include "VhCommandNames.h"
#include "VhDataBase.h"
#include "VhFileSpec.h"
#include "VhLanguage.h"
#include "VhSystem.h"
#include "VhwxApp.h"
#include "VhwxControlProxy.h"
#include "VhwxFileDropTarget.h"
#include "VhwxGraphPane.h"
#include "VhwxPopupMenu.h"
#include "VhwxPrefs.h"
#include "VhwxUtils.h"

#include <wx/filedlg.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/scrolwin.h>
#include <wx/splitter.h>

#include <algorithm>
#include <string>

namespace
{
const int kProfileList = 10036;
const int kHeaderList = 10008;
const int kProfileSplitter = 10001;
const int kProfileCounter = 10037;
const int kOtherFilterField = 10032;
const int kOtherFilterInvert = 10033;
const int kOtherFilterValue = 10034;
const int kOtherFilterCaption = 10031;
const int kProfilePathField = 10045;
const int32_t kResetFilters = 5312;
// Ids from here to 21999 belong to the candidate menus; OnCommand turns them into a zero-based
// index and sends nothing, so no other control may use them.
const int kFirstPopupPick = 21000;
const int kLastPopupPick = 21999;

struct ProfileListColumn
{
    const char* heading;
    int width;
};
const ProfileListColumn kProfileListColumns[] = {
    {"Name", 200}, {"Type", 80}, {"DCS", 80}, {"PCS", 80}};
// Also the index of the first field after the visible columns, which is where AddProfileRow finds
// the path.
const int32_t kProfileListColumnCount = 4;
// The border the details panel keeps around its book.
const int kProfileDetailsBorder = 5;

// The three filters on header fields with a choice of values: choice, invert box, caption and
// the command that sets the filter.
struct ProfileFilterControls
{
    int choice, invert, caption;
    int32_t command;
};
// The fourth filter is not listed, as it has a text field besides its choice and is sent by
// SendOtherFilter.
const ProfileFilterControls kProfileFilters[] = {
    {10023, 10024, 10022, VhProfileMgrDeviceClassFilter},
    {10026, 10027, 10025, VhProfileMgrDCSFilter},
    {10029, 10030, 10028, VhProfileMgrPCSFilter},
};

const wxColour kProfileMgrDetailText(50, 50, 50);

// The counter's language text with the counts filled in, only when it holds exactly as many "%d"
// as there are counts and no other conversion ("%%" stands for a percent sign); any other text
// is shown as it is, as it comes from a language file and goes to no printf.
VhString FormatProfileCounter(const VhString& format, const std::vector<int>& counts)
{
    // Counts are used from left to right: "%d of %d" with 12 and 5 gives "12 of 5". With 12 alone
    // the second "%d" finds no count and the text comes back unchanged.
    const std::string text = format.CStr();
    std::string result;
    size_t used = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '%')
        {
            result += text[i];
            continue;
        }
        // A percent sign at the very end is followed by the zero character, which matches neither
        // branch, so the text is returned as it is.
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (next == '%')
            result += '%';
        else if (next == 'd' && used < counts.size())
            result += std::to_string(counts[used++]);
        else
            return format;
        ++i;
    }
    // Counts left over also mean that text and counts do not belong together.
    return used == counts.size() ? VhString(result.c_str()) : format;
}

// A wheel over a closed filter list scrolls what holds it, as the wheel does over the rest of
// the page, instead of changing the filter out of sight.
void ScrollHolderOfProfileFilter(wxMouseEvent& event)
{
    // The event is never skipped, which is what keeps the wheel from reaching the choice and
    // changing its entry.
    auto* list = dynamic_cast<wxWindow*>(event.GetEventObject());
    for (wxWindow* holder = list ? list->GetParent() : nullptr; holder;
         holder = holder->GetParent())
    {
        auto* scrolled = dynamic_cast<wxScrolledWindow*>(holder);
        // A holder whose content fits its window has nothing to scroll, so the search goes on
        // further out.
        if (!scrolled || scrolled->GetVirtualSize().y <= scrolled->GetClientSize().y) continue;
        int x = 0;
        int y = 0;
        scrolled->GetViewStart(&x, &y);
        // A rotation of 240 with a delta of 120 is 2 notches; at 3 lines each the view moves 6
        // scroll units. Turning the wheel away from the user gives a positive rotation and has to
        // lower the start position, hence the subtraction.
        const int notches = event.GetWheelRotation() / std::max(1, event.GetWheelDelta());
        scrolled->Scroll(-1, y - notches * std::max(1, event.GetLinesPerAction()));
        return;
    }
}

wxListCtrl* FindProfileMgrList(wxWindow* page, int id)
{
    return page ? dynamic_cast<wxListCtrl*>(page->FindWindow(id)) : nullptr;
}
} // namespace

VhwxProfileMgrObj::VhwxProfileMgrObj()
    : VhwxCommObject(0), m_ActiveCaption(0, 128, 0), m_InactiveCaption(128, 128, 128)
{
}

VhwxProfileMgrObj::~VhwxProfileMgrObj() = default;

// The hint shown in an empty filter field. The other methods compare the field's content with this
// text to tell the hint from a value, so the hint must be set from here as well.
VhString VhwxProfileMgrObj::FilterPlaceholder()
{
    return VhTranslateText("dOtherFilterValue", "dOtherFilterValue");
}

// Addresses the message to the partner, the model this page belongs to.
void VhwxProfileMgrObj::Send(int32_t command, int32_t value1, const VhString& text, int32_t value2)
{
    SendToApp(VhCommMessage(command, GetPartner(), value1, text, value2));
}

// Can be called again with another page, or with null to let go of the present one. Pointers and
// pending events are cleared first, because they refer to the controls of the former page.
void VhwxProfileMgrObj::Bind(wxWindow* page)
{
    m_Page = page;
    m_List = m_HeaderList = nullptr;
    m_Book = nullptr;
    m_PendingRightClick.reset();
    m_PendingSelection.reset();
    if (!page) return;

    m_Book = page->FindWindow(10043);
    m_List = FindProfileMgrList(page, kProfileList);
    if (m_List)
        for (const ProfileListColumn& column : kProfileListColumns)
            m_List->AppendColumn(column.heading, wxLIST_FORMAT_LEFT, column.width);
    m_HeaderList = FindProfileMgrList(page, kHeaderList);
    if (m_HeaderList)
    {
        m_HeaderList->AppendColumn(VhToWxString(VhTranslateText("Entry", "Entry")),
                                   wxLIST_FORMAT_LEFT, 200);
        m_HeaderList->AppendColumn(VhToWxString(VhTranslateText("Value", "Value")),
                                   wxLIST_FORMAT_LEFT, 200);
    }

    VhwxControlProxy(page, 10009).SetValue(0);
    VhwxControlProxy compare(page, 10048);
    // Stays disabled until the model reports the command as available, which arrives in
    // EnableCommand.
    compare.Enable(false);
    const char* const compareTip =
        "Calculates the gamut size and compares it to the reference profile.";
    compare.SetLocalizedToolTip(compareTip, compareTip);

    for (const int id : {10022, 10025, 10028, kOtherFilterCaption, kOtherFilterValue})
        VhwxControlProxy(page, id).SetFont(m_InactiveCaption, 0, 0, wxFONTWEIGHT_NORMAL);
    for (const int id : {10024, 10027, 10030, kOtherFilterInvert})
        VhwxControlProxy(page, id).SetLocalizedToolTip("Invert the selection",
                                                       "Invert the selection");
    for (const int id : {10023, 10026, 10029, kOtherFilterField})
        if (wxWindow* list = page->FindWindow(id))
            list->Bind(wxEVT_MOUSEWHEEL, &ScrollHolderOfProfileFilter);
    for (const int id : {10044, kProfilePathField})
        VhwxControlProxy(page, id).SetFont(kProfileMgrDetailText, 0, 0, wxFONTWEIGHT_NORMAL);
    for (const int id : {10145, 10064, 10076})
        VhwxControlProxy(page, id).SetFont(kProfileMgrDetailText, 8, 0, 0);
    VhwxControlProxy(page, kProfileCounter).SetFont(m_InactiveCaption, 8, 0, wxFONTWEIGHT_NORMAL);

    // Run with nothing selected yet, so the buttons that need a row start disabled.
    UpdateButtons();
    for (const int id : {10010, 10077})
        VhwxControlProxy(page, id).DisableBackgroundEvent();
    LocalizeControls();

    // Files dropped on the page are opened, on the list added to it, as sample data taken for
    // the gamut, on the reference made the reference.
    const int32_t partner = GetPartner();
    VhSetFileDropTarget(page, VhOpen, partner, 0, 0);
    VhSetFileDropTarget(m_List, VhProfileMgrSelectProfile, partner, -2, 0);
    for (const int id : {10072, 10073, 10074})
        VhSetFileDropTarget(page->FindWindow(id), VhGamutViewData, partner, 1, -2);
    for (const int id : {10046, 10047})
        VhSetFileDropTarget(page->FindWindow(id), VhProfileMgrReferenceProfile, partner, -1, 0);

    if (VhwxGraphPane* projection = FindGraphPane(10077))
        if (VhSystem::FileExists(VhFileSpec("ab256x256.jpg")))
            projection->SetBackgroundImage("ab256x256.jpg");

    // Of these two buttons only the second is shown. The command of the first can still be reached
    // through the context menu.
    VhwxControlProxy(page, 10040).Show(false);
    VhwxControlProxy(page, 10041).Show(true);
    if (m_Book && m_Book->GetContainingSizer()) m_Book->GetContainingSizer()->Layout();
    // Must follow the adding of the columns, since stored widths are applied column by column to
    // those that exist.
    StoreLayout(false);
    // Target 0 is used instead of the partner, so the message reaches every model.
    SendToApp(VhCommMessage(VhProfileMgrSelectProfile, 0, 0));
}

VhwxGraphPane* VhwxProfileMgrObj::FindGraphPane(int id) const
{
    return m_Page ? dynamic_cast<VhwxGraphPane*>(m_Page->FindWindow(id)) : nullptr;
}

// Messages are ignored until a page is bound. Commands that do not concern the list or its filters
// go on to HandleDetailMessage, and the return value is 0 in every case.
int32_t VhwxProfileMgrObj::HandleMessage(const VhCommMessage& message)
{
    if (!m_Page) return 0;
    switch (message.GetCommand())
    {
    case VhQuit:
        StoreLayout(true);
        break;
    case VhProfileMgrAddProfile:
        AddProfileRow(message.GetText());
        break;
    case VhProfileMgrSelectProfile:
        SelectProfile(message);
        break;
    case VhProfileMgrInfo:
        SetCount(message.GetValue1(), message.GetValue2());
        break;
    case VhProfileMgrDeviceClassFilter:
    case VhProfileMgrDCSFilter:
    case VhProfileMgrPCSFilter:
    case VhProfileMgrOtherFilter:
        ShowFilterState(message);
        break;
    case kResetFilters:
        ResetFilter();
        break;
    default:
        HandleDetailMessage(message);
        break;
    }
    return 0;
}

// Adds one row from tab-separated fields in the order name, type, DCS, PCS and path; an empty text
// empties the list instead. List and m_RowPaths have to change together, because the row number is
// the index into both.
void VhwxProfileMgrObj::AddProfileRow(const VhString& text)
{
    if (!m_List) return;
    if (text.IsEmpty())
    {
        m_List->DeleteAllItems();
        m_RowPaths.clear();
        return;
    }
    VhRefArray<VhString> fields;
    text.Split(fields, '\t');
    const long row = m_List->GetItemCount();
    // Brings the paths to the length of the list first, so that the new path lands at the index of
    // the new row.
    m_RowPaths.resize(size_t(row));
    m_RowPaths.push_back(
        fields.GetCount() > kProfileListColumnCount ? fields[kProfileListColumnCount] : VhString());
    m_List->InsertItem(row, VhToWxString(fields.GetCount() > 0 ? fields[0] : VhString()));
    m_List->SetItemData(row, row);
    // With five fields and four columns the loop fills columns 1 to 3 and leaves the path out of
    // sight. With fewer fields the remaining columns stay empty.
    const int32_t columns = std::min<int32_t>(fields.GetCount(), m_List->GetColumnCount());
    for (int32_t column = 1; column < columns; ++column)
        m_List->SetItem(row, column, VhToWxString(fields[column]));
}

// Takes a row number, or -1 with a name to look for. A name that is not found leaves the selection
// alone, but layout, buttons and model are still brought up to date. The selection is reported
// directly, as OnListEvent ignores selections made during a broadcast.
void VhwxProfileMgrObj::SelectProfile(const VhCommMessage& message)
{
    if (!m_List) return;
    long row = message.GetValue1();
    const VhString name = message.GetText();
    // The toolkit's own search ignores letter case; the name must match exactly.
    if (row == -1 && !name.IsEmpty())
        for (long i = 0; i < m_List->GetItemCount(); ++i)
            if (m_List->GetItemText(i) == VhToWxString(name))
            {
                row = i;
                break;
            }
    if (row >= 0) VhSelectListRow(m_List, int32_t(row));
    m_LayoutPending = true;
    UpdateLayout();
    UpdateButtons();
    NotifySelection();
}

// Counter 1 is the profiles found and counter 2 those listed; other numbers are ignored, and an
// unchanged count does not touch the display.
void VhwxProfileMgrObj::SetCount(int32_t which, int32_t count)
{
    int* counter = which == 1 ? &m_Found : which == 2 ? &m_Listed : nullptr;
    if (!counter || *counter == count) return;
    *counter = count;
    UpdateCounters();
}

// Each row is written with a space before it, so rows 2 and 5 give " 2 5". The count is optional
// and is 0 without a list.
VhString VhwxProfileMgrObj::GetSelectedRows(int* count) const
{
    VhString rows;
    int selected = 0;
    if (m_List)
        for (long row = 0; row < m_List->GetItemCount(); ++row)
            if (m_List->GetItemState(row, wxLIST_STATE_SELECTED))
            {
                rows += VhString::Format(" %ld", row);
                ++selected;
            }
    if (count) *count = selected;
    return rows;
}

// A row without a known path gets an empty one, which CommandRows and RowListText take as a sign
// to go by the row number alone.
VhwxProfileMgrObj::RowRef VhwxProfileMgrObj::RowRefOf(long row) const
{
    const bool known = row >= 0 && size_t(row) < m_RowPaths.size();
    return RowRef{row, known ? m_RowPaths[size_t(row)] : VhString()};
}

std::vector<VhwxProfileMgrObj::RowRef> VhwxProfileMgrObj::SelectedRowRefs() const
{
    std::vector<RowRef> rows;
    if (!m_List) return rows;
    for (long row = 0; row < m_List->GetItemCount(); ++row)
        if (m_List->GetItemState(row, wxLIST_STATE_SELECTED)) rows.push_back(RowRefOf(row));
    return rows;
}

// Gives the rows a command works on: the present selection, or during a context menu pick the rows
// noted at the right click. The list may have been refilled since then, so those are found again
// by path: a file clicked in row 3 that now stands in row 5 is returned as row 5, and one no
// longer listed is left out.
std::vector<VhwxProfileMgrObj::RowRef> VhwxProfileMgrObj::CommandRows() const
{
    if (!m_RunningMenuPick) return SelectedRowRefs();
    std::vector<RowRef> rows;
    const long count = m_List ? m_List->GetItemCount() : 0;
    for (const RowRef& clicked : m_MenuRows)
    {
        // Without a path there is nothing to search for, so the number is kept as long as the list
        // still has such a row.
        if (clicked.path.IsEmpty())
        {
            if (clicked.row >= 0 && clicked.row < count) rows.push_back(clicked);
            continue;
        }
        const auto shows = [&](long row) { return RowRefOf(row).path == clicked.path; };
        // The old row is tried first, so that among rows with the same path the one clicked is
        // kept. RowRefOf gives an empty path for a row past the end, which cannot match here.
        long now = shows(clicked.row) ? clicked.row : -1;
        for (long row = 0; now < 0 && row < count; ++row)
            if (shows(row)) now = row;
        if (now >= 0) rows.push_back(RowRef{now, clicked.path});
    }
    return rows;
}

// A row without a path becomes " 3"; one with a path becomes a line break, the number, a tab and
// the path. The tab and line break keep a path with spaces in one piece.
VhString VhwxProfileMgrObj::RowListText(const std::vector<RowRef>& rows)
{
    VhString text;
    for (const RowRef& row : rows)
        text += row.path.IsEmpty() ? VhString::Format(" %ld", row.row)
                                   : VhString::Format("\n%ld\t", row.row) + row.path;
    return text;
}

// Gives -1 both without a list and without a selection.
int VhwxProfileMgrObj::FirstSelectedRow() const
{
    return m_List ? int(m_List->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) : -1;
}

// Tells the model of the selection only when exactly one row is selected; with none or several,
// only buttons and counters follow. While a right click is pending it does nothing, so a selection
// noted along with the click sends no second message before the menu opens.
void VhwxProfileMgrObj::NotifySelection()
{
    if (m_PendingRightClick) return;
    int count = 0;
    GetSelectedRows(&count);
    if (count == 1) Send(VhProfileMgrSelectProfile, FirstSelectedRow(), VhString(), 0);
    UpdateButtons();
    UpdateCounters();
}

void VhwxProfileMgrObj::UpdateButtons()
{
    if (m_List)
    {
        const bool any = FirstSelectedRow() >= 0;
        for (const int id : {10038, 10040, 10041})
            VhwxControlProxy(m_Page, id).Enable(any);
    }
    // The value field can be used only with entries 1 to 4 of the field choice.
    const int32_t field = VhwxControlProxy(m_Page, kOtherFilterField).GetValue();
    VhwxControlProxy(m_Page, kOtherFilterValue).Enable(field >= 1 && field <= 4);
}

// The counts must be in the order of the placeholders: found, listed, selected. With 40 found, 12
// listed and 2 selected the key is ProfilesFoundListedSelected and the counts are 40, 12 and 2. If
// all are listed and none is selected, it is ProfilesFound with 40 alone. A translation with a
// different number of placeholders is shown unfilled.
void VhwxProfileMgrObj::UpdateCounters()
{
    GetSelectedRows(&m_Selected);
    const bool allListed = m_Found == m_Listed;
    const char* key =
        allListed ? (m_Selected == 0 ? "ProfilesFound" : "ProfilesFoundSelected")
                  : (m_Selected == 0 ? "ProfilesFoundListed" : "ProfilesFoundListedSelected");
    std::vector<int> counts{m_Found};
    if (!allListed) counts.push_back(m_Listed);
    if (m_Selected != 0) counts.push_back(m_Selected);
    VhwxControlProxy(m_Page, kProfileCounter)
        .SetText(FormatProfileCounter(VhTranslateText(key, key), counts));
}

// Selecting a range raises one event for each row; only the first is noted, so OnIdle reports
// once, when the selection is complete. Selections made during a broadcast are left out, since
// they would go back to the model as if the user had made them.
void VhwxProfileMgrObj::OnListEvent(wxListEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LIST_ITEM_SELECTED)
    {
        if (!m_PendingSelection && event.GetId() == kProfileList && GetBroadcastDepth() == 0)
            m_PendingSelection = std::make_unique<wxListEvent>(event);
    }
    else if (type == wxEVT_LIST_ITEM_RIGHT_CLICK && !m_PendingRightClick)
    {
        // Has to come before the right click is noted, as NotifySelection returns at once while
        // one is pending.
        NotifySelection();
        // The event lives only as long as its handler, so a copy is kept for OnIdle.
        m_PendingRightClick = std::make_unique<wxListEvent>(event);
        // The menu acts on the files clicked, whatever the list shows by the time of the pick.
        m_MenuRows = SelectedRowRefs();
        const long clicked = event.GetIndex();
        // A right click that left nothing selected still refers to the row under the mouse.
        if (m_MenuRows.empty() && m_List && clicked >= 0 && clicked < m_List->GetItemCount())
            m_MenuRows.push_back(RowRefOf(clicked));
    }
}

// Takes the noted selection before the right click. The values needed are read from the noted
// event and the event is released before the menu opens; were it still set, an idle event during
// the menu would open a second one.
void VhwxProfileMgrObj::OnIdle()
{
    if (m_PendingSelection)
    {
        m_PendingSelection.reset();
        NotifySelection();
    }
    if (!m_PendingRightClick) return;
    const int id = m_PendingRightClick->GetId();
    const wxPoint position = m_PendingRightClick->GetPoint();
    m_PendingRightClick.reset();
    if (id == kProfileList && m_List) ShowContextMenu(position);
}

// Builds the menu afresh each time from the flags EnableCommand has set, so commands that are not
// available do not appear. The ids from 20000 are understood by RunListCommand, where most share a
// case with a button or command.
void VhwxProfileMgrObj::ShowContextMenu(const wxPoint& position)
{
    // The key also serves as the text to fall back on, unless a separate one is given.
    auto label = [](const char* key, const char* text = nullptr)
    { return VhToWxString(VhTranslateText(key, text ? text : key)); };
    wxMenu menu;
    menu.Append(20000, label("Open..."));
    menu.Append(20001, label("Show File..."));
    menu.AppendSeparator();
    if (m_Available[kICCViewer])
    {
        menu.Append(20011, label("dICCViewerButton", "ICC Viewer..."));
        menu.AppendSeparator();
    }
    menu.Append(20002, label("Delete..."));
    menu.Append(20003, label("Duplicate..."));
    menu.AppendSeparator();
    menu.Append(20004, label("Show similar"));
    menu.Append(20005, label("Show All"));
    if (m_Available[kReference])
    {
        menu.AppendSeparator();
        menu.Append(20010, label("Set as reference"));
    }
    // The separator is added only if at least one of the four entries follows it.
    if (m_Available[kProfileReport] || m_Available[kPreviewProfile] || m_Available[kGrayProfile] ||
        m_Available[kSmoothing])
        menu.AppendSeparator();
    VhwxApp* app = VhwxApp::GetInstance();
    // With this setting on, the XML report is not offered; without an application object it counts
    // as off.
    const bool partner = app && app->GetDataBase()->GetBool("KelvanorOEM", false);
    if (m_Available[kProfileReport])
    {
        menu.Append(20006, label("Generate Profile Report (PDF)"));
        if (!partner) menu.Append(20007, label("Generate Profile Report (XML)"));
    }
    if (m_Available[kPreviewProfile]) menu.Append(20008, label("Save Preview-Profile"));
    if (m_Available[kGrayProfile]) menu.Append(20009, label("Save Gray-Profile"));
    if (m_Available[kSmoothing]) menu.Append(20012, label("Smooth Profile LUTs"));

    const int chosen = VhChoosePopupMenuEntry(*m_List, menu, position);
    if (chosen == wxID_NONE) return;
    wxCommandEvent pick(wxEVT_MENU, chosen);
    // While this is set, CommandRows uses the rows noted at the right click. It is cleared right
    // after the command, so that the buttons work on the present selection again.
    m_RunningMenuPick = true;
    OnCommand(pick);
    m_RunningMenuPick = false;
}

// Events during a broadcast are ignored, as they come from controls the model is just filling.
// Picks from candidate menus are only recorded for ChooseCandidate. The others are offered to the
// list commands first and then to the detail commands.
void VhwxProfileMgrObj::OnCommand(wxCommandEvent& event)
{
    if (!m_Page || GetBroadcastDepth() > 0) return;
    const int id = event.GetId();
    if (id >= kFirstPopupPick && id <= kLastPopupPick)
    {
        m_PopupChoice = id - kFirstPopupPick;
        return;
    }
    if (RunListCommand(id) || RunDetailCommand(id)) return;
    // An id that neither method knows is taken as a command number and sent as it is.
    Send(id, 0);
}

// Sends one message for each row. The rows are collected before the first is sent, so a selection
// that changes in response does not alter which rows are served.
void VhwxProfileMgrObj::SendForSelectedRows(int32_t command, int32_t value2)
{
    for (const RowRef& row : CommandRows())
        Send(command, int32_t(row.row), row.path, value2);
}

// For commands that make sense for one profile only; without a row nothing is sent.
void VhwxProfileMgrObj::SendForFirstSelectedRow(int32_t command, int32_t value2)
{
    const std::vector<RowRef> rows = CommandRows();
    if (!rows.empty()) Send(command, int32_t(rows[0].row), rows[0].path, value2);
}

// Fixes the rows before asking, so the answer applies to those counted in the question even if the
// list changes meanwhile. A single row is sent without a question, and any answer but yes sends
// nothing. All rows go in one message, as RowListText writes them.
void VhwxProfileMgrObj::SendRowsAfterQuestion(int32_t command, const char* question)
{
    const std::vector<RowRef> chosen = CommandRows();
    const int count = int(chosen.size());
    const VhString rows = RowListText(chosen);
    if (count == 0) return;
    if (count > 1)
    {
        const VhString text =
            FormatProfileCounter(VhTranslateText(question, question), std::vector<int>{count});
        if (VhShowMessageBoxAt(nullptr, text, VhString(), wxYES_NO) != wxID_YES) return;
    }
    Send(command, 0, rows);
}

// Sends the base name of the file shown in the first column, not the path as the other row
// commands do. The name is read from the list, hence the need for one.
void VhwxProfileMgrObj::SendProfileReports(int32_t kind)
{
    if (!m_List) return;
    for (const RowRef& row : CommandRows())
    {
        const VhFileSpec name(VhFromWxString(m_List->GetItemText(row.row)));
        Send(VhProfileMgrProfileReport, int32_t(row.row), name.GetBaseName(), kind);
    }
}

// Suggests the file name of the profile last shown. The dialog itself asks before an existing file
// is chosen, and a cancelled dialog sends nothing.
void VhwxProfileMgrObj::SaveCopy()
{
    wxFileDialog dialog(m_Page, "Select a file", wxString(),
                        VhToWxString(VhFileSpec(m_ProfilePath).GetFileName()), "*.icc",
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    const VhString path = VhShowFileDialogForPath(dialog);
    if (!path.IsEmpty()) Send(VhSaveCopyAs, 0, path);
}

// A field that shows the hint counts as empty.
bool VhwxProfileMgrObj::HoldsFilterValue() const
{
    const VhString value = VhwxControlProxy(m_Page, kOtherFilterValue).GetText();
    return !value.IsEmpty() && value != FilterPlaceholder();
}

// The hint is sent as an empty text, so that it is never taken for a value to filter by.
void VhwxProfileMgrObj::SendOtherFilter()
{
    const VhString value = VhwxControlProxy(m_Page, kOtherFilterValue).GetText();
    Send(VhProfileMgrOtherFilter, VhwxControlProxy(m_Page, kOtherFilterField).GetValue(),
         value == FilterPlaceholder() ? VhString() : value,
         VhwxControlProxy(m_Page, kOtherFilterInvert).GetValue());
}

// Buttons and context menu entries with the same effect share a case. True means that the id
// belongs here, even if no row was selected and nothing was sent; false lets OnCommand try the
// detail commands.
bool VhwxProfileMgrObj::RunListCommand(int id)
{
    switch (id)
    {
    case 10040:
    case 20000:
        // The second value tells the uses of this command apart: 1 for the menu's Open, 2 for Show
        // File, and 0 when NotifySelection merely reports the selected row.
        SendForSelectedRows(VhProfileMgrSelectProfile, 1);
        return true;
    case 10041:
    case 20001:
        SendForFirstSelectedRow(VhProfileMgrSelectProfile, 2);
        return true;
    case 10038:
    case 20002:
        SendRowsAfterQuestion(VhProfileMgrDelete,
                              "Do you really want to move %d profiles into the trash?");
        return true;
    case 20003:
        SendRowsAfterQuestion(VhProfileMgrDuplicate,
                              "Do you really want to duplicate %d profiles?");
        return true;
    case kInspectorWindows:
    case 20011:
        Send(kInspectorWindows, 0, RowListText(CommandRows()));
        return true;
    case 20004:
        SendForFirstSelectedRow(VhProfileMgrAutoFilter, 0);
        return true;
    case 20005:
        // -1 takes the place of the row that Show similar sends, and is the request to show all
        // profiles.
        Send(VhProfileMgrAutoFilter, -1);
        return true;
    case 10039:
    case 20010:
        SendForFirstSelectedRow(VhProfileMgrReferenceProfile, 0);
        return true;
    case VhProfileMgrProfileReport:
    case 20006:
        // The second value is the kind of report: 12 for PDF here, 25 for XML in the next case.
        SendProfileReports(12);
        return true;
    case 20007:
        SendProfileReports(25);
        return true;
    case VhProfileMgrCalcPreviewProfile:
    case 20008:
        SendForSelectedRows(VhProfileMgrCalcPreviewProfile, 0);
        return true;
    case VhConvertToGrayProfile:
    case 20009:
        SendForSelectedRows(VhConvertToGrayProfile, 0);
        return true;
    case kSmoothProfile:
    case 20012:
        SendForFirstSelectedRow(kSmoothProfile, 0);
        return true;
    case 10042:
        Send(VhSave, 0);
        return true;
    case VhSaveCopyAs:
        SaveCopy();
        return true;
    case kOtherFilterField:
        // The chosen field decides whether the value field can be used, so the buttons are updated
        // before the filter is sent.
        UpdateButtons();
        SendOtherFilter();
        return true;
    case kOtherFilterInvert:
        SendOtherFilter();
        return true;
    case kOtherFilterValue:
        // Typing only sets a flag. UpdateLayout sends the text later, so several quick keystrokes
        // lead to one filter message.
        m_FilterTextPending = true;
        return true;
    case 10035:
        ResetFilter();
        return true;
    default:
        break;
    }
    for (const ProfileFilterControls& filter : kProfileFilters)
        if (id == filter.choice || id == filter.invert)
        {
            // Choice and invert box go out together whichever of them was changed, as the message
            // describes the whole state of the filter.
            Send(filter.command, VhwxControlProxy(m_Page, filter.choice).GetValue(), VhString(),
                 VhwxControlProxy(m_Page, filter.invert).GetValue());
            return true;
        }
    return false;
}

void VhwxProfileMgrObj::SetCaptionColour(int id, bool active)
{
    VhwxControlProxy(m_Page, id).SetFont(active ? m_ActiveCaption : m_InactiveCaption, 0, 0, 0);
}

// Resets only the display of the text filter itself. The choices and invert boxes follow when
// messages about them reach ShowFilterState.
void VhwxProfileMgrObj::ResetFilter()
{
    Send(kResetFilters, 0);
    SetCaptionColour(kOtherFilterCaption, false);
    SetCaptionColour(kOtherFilterValue, false);
    VhwxControlProxy(m_Page, kOtherFilterValue)
        .ChangeLocalizedText(FilterPlaceholder(), VhString());
}

// Swaps the hint in the filter field as the focus moves. On entry the hint gives way to an empty
// field with black text, while a real value is left alone. When another control gets the focus and
// the field is empty, the hint returns in the inactive colour.
void VhwxProfileMgrObj::OnChildFocus(wxChildFocusEvent& event)
{
    // Skipped before any return, so that the page's own focus handling still takes place.
    event.Skip();
    if (!m_Page) return;
    VhwxControlProxy field(m_Page, kOtherFilterValue);
    if (!field.GetControl()) return;
    if (event.GetWindow() == field.GetControl())
    {
        if (field.GetText() != FilterPlaceholder()) return;
        field.SetFont(*wxBLACK, 0, 0, 0);
        field.ChangeLocalizedText(VhString(), VhString());
    }
    else if (field.GetText().IsEmpty())
    {
        field.SetFont(m_InactiveCaption, 0, 0, 0);
        field.ChangeLocalizedText(FilterPlaceholder(), VhString());
    }
}

// A message with text fills one entry of the choice and ends there. One without text selects an
// entry, and only then do invert box and caption follow: entry 2 enables the box and colours the
// caption, while entry 0 or -1 disables the box and greys the caption.
void VhwxProfileMgrObj::ShowFilterState(const VhCommMessage& message)
{
    const int32_t command = message.GetCommand();
    const int32_t entry = message.GetValue1();
    const VhString text = message.GetText();
    const bool other = command == VhProfileMgrOtherFilter;
    // Starts with the controls of the text filter, which stay in force if the command is none of
    // those in kProfileFilters.
    int choice = kOtherFilterField, invert = kOtherFilterInvert, caption = kOtherFilterCaption;
    for (const ProfileFilterControls& filter : kProfileFilters)
        if (filter.command == command)
        {
            choice = filter.choice;
            invert = filter.invert;
            caption = filter.caption;
        }
    VhwxControlProxy(m_Page, choice).SetItem(entry, text, text);
    if (!text.IsEmpty()) return;
    if (other) UpdateButtons();
    VhwxControlProxy box(m_Page, invert);
    box.Enable(entry > 0);
    box.SetValue(message.GetValue2());
    // The text filter has an effect only with a value, so choosing its field is not enough to mark
    // it as active.
    SetCaptionColour(caption, entry > 0 && (!other || HoldsFilterValue()));
}

// Does the work noted in m_LayoutPending and m_FilterTextPending and clears each flag, so calling
// it with neither set changes nothing.
void VhwxProfileMgrObj::UpdateLayout()
{
    if (!m_Page) return;
    if (m_LayoutPending)
    {
        auto* splitter = dynamic_cast<wxSplitterWindow*>(m_Page->FindWindow(kProfileSplitter));
        wxWindow* details = m_Book ? m_Book->GetParent() : nullptr;
        wxWindow* first = splitter ? splitter->GetWindow1() : nullptr;
        if (splitter && details && details->GetSizer() && first && first->GetSizer())
        {
            // The details need the widest of their tabs, which the book's own least size (the
            // one it was made with) does not tell; the list side gives way down to its least
            // width, its buttons wrapping.
            int minimum = details->GetSizer()->GetMinSize().x;
            // The border counts on both sides: a book that is best at 400 needs 410.
            minimum = std::max(minimum, m_Book->GetBestSize().x + 2 * kProfileDetailsBorder);
            // The splitter has a single least size for both panes, so the smaller of the two needs
            // is set; the width of the details is then secured by moving the sash.
            const int pane = std::min(minimum, first->GetSizer()->GetMinSize().x);
            if (splitter->GetMinimumPaneSize() != pane) splitter->SetMinimumPaneSize(pane);
            wxWindow* second = splitter->GetWindow2();
            // If the details are 300 wide and need 410, the sash moves 110 to the left.
            if (second && second->GetSize().x < minimum)
                splitter->SetSashPosition(splitter->GetSashPosition() -
                                          (minimum - second->GetSize().x));
        }
        VhwxControlProxy(m_Page, kProfilePathField).SetText(m_ProfilePath, 2);
        if (m_List && m_List->GetColumnCount() >= 4)
        {
            int others = 0;
            for (int column = 1; column < 4; ++column)
                others += m_List->GetColumnWidth(column);
            // The name column takes what the others leave: a client width of 500 less three
            // columns of 80 gives 260. It never goes below 50, even if the list then has to
            // scroll.
            const int width = std::max(50, m_List->GetClientSize().x - others);
            if (width != m_List->GetColumnWidth(0)) m_List->SetColumnWidth(0, width);
        }
        if (m_HeaderList && m_HeaderList->GetColumnCount() >= 2)
        {
            const int client = m_HeaderList->GetClientSize().x;
            const int first = m_HeaderList->GetColumnWidth(0);
            // The value column fills the rest but keeps at least a quarter of the width: at 400
            // with a first column of 350 it becomes 100, not 50.
            if (client - m_HeaderList->GetColumnWidth(1) != first)
                m_HeaderList->SetColumnWidth(1, std::max(client - first, client / 4));
        }
        m_LayoutPending = false;
    }
    if (m_FilterTextPending)
    {
        // Cleared before sending, so that a reply which leads back here through SelectProfile does
        // not send the text again.
        m_FilterTextPending = false;
        const VhString value = VhwxControlProxy(m_Page, kOtherFilterValue).GetText();
        if (value != FilterPlaceholder())
            Send(VhProfileMgrOtherFilter, VhwxControlProxy(m_Page, kOtherFilterField).GetValue(),
                 value, VhwxControlProxy(m_Page, kOtherFilterInvert).GetValue());
    }
}

// Saves and restores with one set of keys, so that both directions stay in step; the widths are
// stored under names such as "ProfileList/Width0". A missing entry reads as 0, and only values
// above 0 are applied, so without stored settings the layout stays as Bind made it.
void VhwxProfileMgrObj::StoreLayout(bool save)
{
    if (!m_Page) return;
    VhwxPrefs prefs;
    const char* const sashKey = "ProfileMgrMainSlashPos";
    if (auto* splitter = dynamic_cast<wxSplitterWindow*>(m_Page->FindWindow(kProfileSplitter)))
    {
        if (save)
            prefs.SetInt(sashKey, splitter->GetSashPosition());
        else if (const int32_t sash = prefs.GetValue(sashKey, "0").ToLong(); sash > 0)
            splitter->SetSashPosition(sash, true);
    }
    struct StoredList
    {
        wxListCtrl* list;
        const char* name;
    };
    for (const StoredList& stored :
         {StoredList{m_List, "ProfileList"}, StoredList{m_HeaderList, "HeaderList"}})
    {
        if (!stored.list) continue;
        for (int column = 0; column < stored.list->GetColumnCount(); ++column)
        {
            const VhString key = VhString::Format("%s/Width%d", stored.name, column);
            if (save)
                prefs.SetInt(key, stored.list->GetColumnWidth(column));
            else if (const int32_t width = prefs.GetValue(key, "0").ToLong(); width > 0)
                stored.list->SetColumnWidth(column, width);
        }
    }
}

// A call during a broadcast is dropped, not put off until later.
void VhwxProfileMgrObj::RefreshProfiles()
{
    // Before the model has opened there is no list to refresh, and target 0 would reach every
    // model.
    if (GetBroadcastDepth() != 0 || GetPartner() == 0) return;
    Send(VhUpdateICCProfiles, 0);
}
