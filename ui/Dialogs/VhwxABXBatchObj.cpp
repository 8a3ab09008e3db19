/*
 * Ties a batch job list, its buttons and its context menu to the application by messages. User
 * actions just send commands; rows, button states and the menu change when HandleMessage receives
 * the application's messages, except that an empty selection disables the buttons at once.
 * kBatchActions links the code, command, texts and flag bit of each action, and the job number
 * kept as a row's item data links rows to messages. Controls have to be set before Init, which
 * gives them their labels and tips. A missing list or control is passed over.
 */
#include "VhwxABXBatchObj.h"

#include "BatchPageLayout.h"
#include "VhCommandNames.h"
#include "VhDataBase.h"
#include "VhLanguage.h"
#include "VhwxApp.h"
#include "VhwxPopupMenu.h"
#include "VhwxUtils.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/imaglist.h>
#include <wx/menu.h>

#include <algorithm>

namespace
{
// One user action: the code that identifies it, the message it sends and the texts it shows.
// value1 and flagBit are separate numbers: the PDF report sends 4 but is enabled by bit 12.
struct BatchAction
{
    int code;
    int32_t command;
    int32_t value1;
    int32_t value2;
    const char* menuKey;
    // Besides labels and tips, this is the word BuildPopupMenu looks for in the state text to
    // offer a job action.
    const char* tipKey;
    // The bit of the model's flag word that enables the action; -1 for the job actions, which the
    // model enables one by one.
    int flagBit;
};

// In the order of VhwxABXBatchObj::Action.
const BatchAction kBatchActions[] = {
    {50000, VhABXBatchProfilerStart, 0, 0, "Start", "eStartStr", -1},
    {50001, VhABXBatchProfilerStop, 0, 0, "Stop", "eStopStr", -1},
    {50002, VhABXBatchProfilerRemove, 0, 0, "Delete", "eDeleteStr", -1},
    {50004, VhABXBatchProfilerOptions, 4, 1, "BatchDlgCalcProfileReportPDF",
     "BatchDlgCalcProfileReportPDF", 12},
    {50005, VhABXBatchProfilerOptions, 8, 1, "BatchDlgCalcProfileReportXML",
     "BatchDlgCalcProfileReportXML", 13},
    {50006, VhABXBatchProfilerOptions, 16, 1, "BatchDlgCalcPreviewProfile",
     "BatchDlgCalcPreviewProfile", 14},
    {50007, VhABXBatchProfilerOptions, 64, 1, "BatchDlgOpenInternalReport",
     "BatchDlgOpenInternalReport", 6},
    {50008, VhABXBatchProfilerOptions, 512, 1, "BatchDlgOpenProfileIntern",
     "BatchDlgOpenProfileIntern", 9},
    {50009, VhABXBatchProfilerOptions, 1024, 1, "BatchDlgOpenProfileExtern",
     "BatchDlgOpenProfileExtern", 10},
};
// This checks the number of entries, not their order. The codes must also ascend, as OnCommand
// takes its range from the first and last entry.
static_assert(std::size(kBatchActions) == VhwxABXBatchObj::kActionCount);

// The toolkit takes menu ids below 32767 only, so a menu entry carries its action code less this.
const int kBatchMenuIdOffset = 20000;

// The positions are used as plain numbers elsewhere: 0 shows the icon, 1 the job info, 2 the name
// and 3 the progress.
const char* const kBatchColumnKeys[] = {"Type", "Space", "Name", "State"};
const int kBatchMinNameWidth = 50;
const int kBatchEmptyColumnWidth = 200;

wxString BatchText(const char* key)
{
    return VhToWxString(VhTranslateText(key, key));
}

// The test for a negative bit keeps the -1 of the job actions away from the shift, which would be
// undefined. Flags of 4096 have bit 12 set.
bool BatchFlagSet(uint32_t flags, int bit)
{
    return bit >= 0 && ((flags >> bit) & 1u) != 0;
}

bool IsPartnerEdition()
{
    return VhwxApp::GetInstance()->GetDataBase()->GetBool("KelvanorOEM", false);
}

// The text up to its first line break, line breaks in front skipped.
VhString FirstLineOf(const VhString& text)
{
    const char* start = text.CStr();
    while (*start == '\n' || *start == '\r')
        ++start;
    const char* end = start;
    while (*end && *end != '\n' && *end != '\r')
        ++end;
    return VhString(start, int32_t(end - start));
}
} // namespace

VhwxABXBatchObj::VhwxABXBatchObj() : VhwxCommObject(0) {}

VhwxABXBatchObj::~VhwxABXBatchObj() = default;

void VhwxABXBatchObj::SetJobControls(wxWindow* start, wxWindow* stop, wxWindow* remove)
{
    m_Controls[kStart] = start;
    m_Controls[kStop] = stop;
    m_Controls[kDelete] = remove;
}

// Job actions and values out of range are ignored; the job buttons come in through SetJobControls.
void VhwxABXBatchObj::SetActionControl(Action action, wxWindow* control)
{
    if (action >= kPdfReport && action < kActionCount) m_Controls[action] = control;
}

void VhwxABXBatchObj::Init(wxWindow*, bool popups)
{
    m_Popups = popups;
    if (m_List)
    {
        // Removes columns as well as rows, so a repeated Init does not add the columns twice.
        m_List->ClearAll();
        const wxBitmap first = VhBatchJobTypeBitmap(0);
        auto* icons = new wxImageList(first.GetWidth(), first.GetHeight(), true);
        // The icons end at the first index without a valid bitmap. Their positions in the list are
        // the icon numbers that AddJob receives.
        for (int index = 0;; ++index)
        {
            const wxBitmap icon = VhBatchJobTypeBitmap(index);
            if (!icon.IsOk()) break;
            icons->Add(icon);
        }
        // Assigning, unlike setting, hands the image list to the control, which deletes it.
        m_List->AssignImageList(icons, wxIMAGE_LIST_SMALL);
        for (const char* key : kBatchColumnKeys)
            m_List->AppendColumn(BatchText(key), wxLIST_FORMAT_LEFT);
        if (wxWindow* area = GetRowArea(); area && !m_TipBound)
        {
            // The binding outlasts ClearAll, so the flag keeps a second Init from adding another
            // handler. The handler captures this object, which therefore has to live as long as
            // the list sends mouse events.
            m_TipBound = true;
            area->Bind(wxEVT_MOTION,
                       [this](wxMouseEvent& event)
                       {
                           ShowRowTip(event.GetPosition());
                           event.Skip();
                       });
        }
    }
    for (const Action action : {kStart, kStop, kDelete})
    {
        auto* button = dynamic_cast<wxButton*>(m_Controls[action]);
        // A bitmap button is a wxButton too, so it needs its own test; it keeps its picture and
        // gets just the tip.
        if (button && !dynamic_cast<wxBitmapButton*>(button))
            button->SetLabel(BatchText(kBatchActions[action].tipKey));
    }
    for (int action = 0; action < kActionCount; ++action)
        if (m_Controls[action])
            m_Controls[action]->SetToolTip(BatchText(kBatchActions[action].tipKey));
    DisableActions();
    FitColumns();
}

void VhwxABXBatchObj::Send(int32_t command, int32_t value1, int32_t value2, const VhString& text)
{
    SendToApp(VhCommMessage(command, GetPartner(), value1, text, value2));
}

// Menu ids 30000 to 30009 are shifted back to the codes 50000 to 50009. A control is then matched
// by its own id, which may be any number and takes precedence. Returns 1 if an action was sent;
// 30003 becomes 50003, which has no entry, and gives 0.
int VhwxABXBatchObj::OnCommand(wxCommandEvent& event)
{
    int code = event.GetId();
    if (code >= kBatchActions[0].code - kBatchMenuIdOffset &&
        code <= kBatchActions[kActionCount - 1].code - kBatchMenuIdOffset)
        code += kBatchMenuIdOffset;
    for (int action = 0; action < kActionCount; ++action)
        if (m_Controls[action] && m_Controls[action]->GetId() == event.GetId())
        {
            code = kBatchActions[action].code;
            break;
        }
    for (const BatchAction& action : kBatchActions)
        if (action.code == code)
        {
            Send(action.command, action.value1, action.value2);
            return 1;
        }
    return 0;
}

void VhwxABXBatchObj::OnListEvent(wxListEvent& event)
{
    if (!m_List) return;
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LIST_ITEM_RIGHT_CLICK)
    {
        // The menu opens at the next idle step, outside the list's own notification.
        if (!m_PendingRightClick) m_PendingRightClick = std::make_unique<wxListEvent>(event);
        return;
    }
    if (type != wxEVT_LIST_ITEM_SELECTED && type != wxEVT_LIST_ITEM_DESELECTED) return;
    // Sends the whole selection at each change, not just the row that changed: selected jobs 7 and
    // 12 give "7 12".
    VhString ids;
    for (long row = m_List->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
         row = m_List->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    {
        if (!ids.IsEmpty()) ids += " ";
        ids += VhString::Format("%ld", long(m_List->GetItemData(row)));
    }
    Send(VhABXBatchProfilerJob, -1, 0, ids);
    if (ids.IsEmpty()) DisableActions();
}

void VhwxABXBatchObj::ShowPendingPopup()
{
    if (!m_PendingRightClick) return;
    const wxPoint position = m_PendingRightClick->GetPoint();
    // Cleared before the menu opens, so an idle step that comes meanwhile finds nothing pending.
    // The click is also dropped if popups are off or no menu has been built yet.
    m_PendingRightClick.reset();
    if (m_PopupMenu && m_Popups && m_List) VhPopupMenu(m_List, m_PopupMenu.get(), position);
}

void VhwxABXBatchObj::FitColumns()
{
    if (!m_List || m_List->GetColumnCount() < 4) return;
    // A list the caller has already frozen is left frozen at the end.
    const bool freeze = !m_List->IsFrozen();
    if (freeze) m_List->Freeze();
    if (m_List->GetItemCount() > 0)
    {
        // Autosizing by content can make the column narrower than its header, so both widths are
        // measured and the larger one stays.
        m_List->SetColumnWidth(1, wxLIST_AUTOSIZE_USEHEADER);
        const int header = m_List->GetColumnWidth(1);
        m_List->SetColumnWidth(1, wxLIST_AUTOSIZE);
        if (m_List->GetColumnWidth(1) < header) m_List->SetColumnWidth(1, header);
    }
    else
    {
        m_List->SetColumnWidth(0, wxLIST_AUTOSIZE_USEHEADER);
        m_List->SetColumnWidth(1, wxLIST_AUTOSIZE_USEHEADER);
        m_List->SetColumnWidth(2, kBatchEmptyColumnWidth);
        m_List->SetColumnWidth(3, kBatchEmptyColumnWidth);
    }
    // The name column takes what the others leave: with a client width of 600, columns of 40, 80
    // and 200 and a border of 4, it gets 276. At a width of 300 the rest is negative and the
    // minimum of 50 applies.
    const int rest = m_List->GetClientSize().x - m_List->GetColumnWidth(0) -
                     m_List->GetColumnWidth(1) - m_List->GetColumnWidth(3) -
                     m_List->GetWindowBorderSize().x;
    m_List->SetColumnWidth(2, std::max(kBatchMinNameWidth, rest));
    if (freeze) m_List->Thaw();
}

wxWindow* VhwxABXBatchObj::GetRowArea() const
{
    if (!m_List) return nullptr;
    // The toolkit's list draws its rows in a child window of its own, beside its header.
    for (wxWindow* child : m_List->GetChildren())
        if (static_cast<void*>(child) == static_cast<void*>(m_List->m_mainWin)) return child;
    return m_List;
}

void VhwxABXBatchObj::ShowRowTip(const wxPoint& point)
{
    wxWindow* area = GetRowArea();
    if (!area) return;
    int flags = 0;
    const long row = m_List->HitTest(point, flags);
    wxString tip;
    if (row >= 0 && (flags & wxLIST_HITTEST_ONITEM))
    {
        tip = m_List->GetItemText(row, 2);
        const wxString state = m_List->GetItemText(row, 3);
        if (!state.IsEmpty()) tip += ": " + state;
    }
    // Mouse motion brings many calls over the same row; the tip is touched only when its text
    // changes.
    if (tip == area->GetToolTipText()) return;
    if (tip.IsEmpty())
        area->UnsetToolTip();
    else
        area->SetToolTip(tip);
}

void VhwxABXBatchObj::DisableActions()
{
    for (wxWindow* control : m_Controls)
        if (control) control->Enable(false);
}

// Builds a new menu from scratch each time. A separator is added only if entries precede it and
// its group has at least one, so none stands first, last or doubled. State "eStartStr" with bit 12
// set gives Start, a separator and the PDF report.
void VhwxABXBatchObj::BuildPopupMenu(const VhString& state, uint32_t flags)
{
    m_PopupMenu = std::make_unique<wxMenu>();
    wxMenu& menu = *m_PopupMenu;
    const auto append = [&menu](Action action)
    {
        menu.Append(kBatchActions[action].code - kBatchMenuIdOffset,
                    BatchText(kBatchActions[action].menuKey));
    };
    for (const Action action : {kStart, kStop, kDelete})
        if (state.Find(kBatchActions[action].tipKey) >= 0) append(action);
    const bool pdf = BatchFlagSet(flags, kBatchActions[kPdfReport].flagBit);
    const bool xml = BatchFlagSet(flags, kBatchActions[kXmlReport].flagBit) && !IsPartnerEdition();
    const bool open = BatchFlagSet(flags, kBatchActions[kOpenReport].flagBit);
    if (menu.GetMenuItemCount() > 0 && (pdf || xml || open)) menu.AppendSeparator();
    if (pdf) append(kPdfReport);
    if (xml) append(kXmlReport);
    if (open) append(kOpenReport);
    const bool preview = BatchFlagSet(flags, kBatchActions[kPreviewProfile].flagBit);
    if (menu.GetMenuItemCount() > 0 && preview) menu.AppendSeparator();
    if (preview) append(kPreviewProfile);
    const bool manager = BatchFlagSet(flags, kBatchActions[kShowInProfileManager].flagBit);
    const bool files = BatchFlagSet(flags, kBatchActions[kShowInFileManager].flagBit);
    if (menu.GetMenuItemCount() > 0 && (manager || files)) menu.AppendSeparator();
    if (manager) append(kShowInProfileManager);
    if (files) append(kShowInFileManager);
}

void VhwxABXBatchObj::EnableByFlags(uint32_t flags)
{
    for (int action = kPdfReport; action < kActionCount; ++action)
        if (m_Controls[action])
            m_Controls[action]->Enable(BatchFlagSet(flags, kBatchActions[action].flagBit));
}

// Gives the first row with this job number, or -1. The cast matches the one in AddJob, so negative
// numbers are found as well. The caller makes sure that the list exists.
long VhwxABXBatchObj::FindJobRow(int32_t job) const
{
    return m_List->FindItem(-1, wxUIntPtr(wxIntPtr(job)));
}

// Appends the row with its icon and name; the info and state columns stay empty until their own
// messages arrive.
void VhwxABXBatchObj::AddJob(int32_t job, int32_t icon, const VhString& text)
{
    const long row = m_List->InsertItem(m_List->GetItemCount(), wxString(), icon);
    m_List->SetItem(row, 2, VhToWxString(FirstLineOf(text)));
    m_List->SetItemPtrData(row, wxUIntPtr(wxIntPtr(job)));
}

// Progress counts in thousandths: 455 shows as "45 %" and 1000 as "100 %". 0 means waiting, -2
// shows the translated key, and other negative values clear the state. Unknown jobs are ignored.
void VhwxABXBatchObj::ShowProgress(int32_t job, int32_t progress, const VhString& key)
{
    const long row = FindJobRow(job);
    if (row < 0) return;
    VhString state;
    if (progress == 0)
        state = VhTranslateText("Waiting...", "Waiting...");
    else if (progress > 0)
        state = VhString::Format("%d %%", int(progress / 10));
    else if (progress == -2)
        state = VhTranslateText(key, key);
    m_List->SetItem(row, 3, VhToWxString(state));
}

int32_t VhwxABXBatchObj::HandleMessage(const VhCommMessage& message)
{
    const int32_t value1 = message.GetValue1();
    const int32_t value2 = message.GetValue2();
    switch (message.GetCommand())
    {
    case VhSupportsCommand:
        // For the options command the text carries the job states and value2 the flag word, for
        // menu and report buttons together. For other commands value2 simply switches the matching
        // job button.
        if (value1 == VhABXBatchProfilerOptions)
        {
            BuildPopupMenu(message.GetText(), uint32_t(value2));
            EnableByFlags(uint32_t(value2));
            break;
        }
        for (const Action action : {kStart, kStop, kDelete})
            if (kBatchActions[action].command == value1 && m_Controls[action])
                m_Controls[action]->Enable(value2 != 0);
        break;
    case VhABXBatchProfilerJob:
        if (!m_List) break;
        // An empty text clears the list; otherwise value1 is the job number and value2 its icon.
        if (message.GetText().IsEmpty())
            m_List->DeleteAllItems();
        else
            AddJob(value1, value2, message.GetText());
        break;
    case VhABXBatchProfilerJobInfo:
        if (m_List && value2 == 1)
            if (const long row = FindJobRow(value1); row >= 0)
                m_List->SetItem(row, 1, VhToWxString(message.GetText()));
        break;
    case VhABXBatchProfilerRemove:
        if (m_List)
            if (const long row = FindJobRow(value1); row >= 0) m_List->DeleteItem(row);
        break;
    case VhABXBatchProfilerProgress:
        if (m_List) ShowProgress(value1, value2, message.GetText());
        break;
    default:
        return VhwxCommObject::HandleMessage(message);
    }
    return 0;
}
