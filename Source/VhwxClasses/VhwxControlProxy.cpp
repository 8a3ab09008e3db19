/*
 * Gives different toolkit controls one common set of operations for text, value, items and state.
 * A constructor finds the window and Classify sorts it into a kind; the other methods then switch
 * on that kind and cast accordingly. A proxy can also stand for a sizer, in which case enabling,
 * showing and layout act on the sizer. The window found, the same window as a plain control and
 * the sizer are held separately, and methods check the one they need, so a proxy without a target
 * mostly does nothing or returns a default. Texts given with a key pass through translation first.
 */
#include "VhwxControlProxy.h"

#include "VhLanguage.h"
#include "VhStringTools.h"
#include "VhwxComboBox.h"
#include "VhwxCustomButton.h"
#include "VhwxLayout.h"
#include "VhwxUtils.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/gauge.h>
#include <wx/hyperlink.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/srchctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <algorithm>

namespace
{
VhString Decimal(int32_t value)
{
    VhString text;
    text.SetLong(value);
    return text;
}

// Static texts and buttons show a single '&' as a mnemonic marker.
wxString Unmnemonic(const VhString& text)
{
    wxString label = VhToWxString(text);
    label.Replace("&", "&&");
    return label;
}

// Pairs a kind with the toolkit class that stands for it, for the table in Classify.
struct KindTest
{
    VhwxControlProxy::Kind kind;
    wxClassInfo* info;
};
} // namespace

// Makes row n the one selected row and clears the others. An index that no row has, such as -1,
// clears the whole selection.
void VhSelectListRow(wxListCtrl* list, int32_t n)
{
    if (!list) return;
    const long count = list->GetItemCount();
    // The row takes the focus too: the list's next plain click or key starts from the row shown
    // as chosen, not from one chosen before and still marked as selected.
    const long both = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
    for (long i = 0; i < count; ++i)
    {
        // Rows already in the wanted state are left alone, so repeating a call changes no row and
        // does not scroll the list.
        const long state = list->GetItemState(i, both);
        if (i == n)
        {
            if (state == both) continue;
            list->SetItemState(i, both, both);
            list->EnsureVisible(i);
        }
        else if (state != 0)
            list->SetItemState(i, 0, both);
    }
}

// A null parent or an unknown id leaves the proxy without a control.
VhwxControlProxy::VhwxControlProxy(wxWindow* parent, int id)
    : m_Control(parent ? parent->FindWindow(id) : nullptr)
{
    Classify();
}

VhwxControlProxy::VhwxControlProxy(wxWindow* window) : m_Control(window)
{
    Classify();
}

// A static-box sizer lends its box as the plain control, so text and tool tip go to the box while
// Enable and Show work on the sizer's content.
VhwxControlProxy::VhwxControlProxy(wxSizer* sizer) : m_Sizer(sizer)
{
    if (auto* box = dynamic_cast<wxStaticBoxSizer*>(sizer)) m_Plain = box->GetStaticBox();
}

// Finds the kind on which the other methods base their casts. A window that is no wxControl gets
// no plain control, so text and value operations pass it by, while Enable and Show still reach it.
void VhwxControlProxy::Classify()
{
    if (!m_Control) return;
    m_Plain = dynamic_cast<wxControl*>(m_Control);
    if (!m_Plain) return;
    // The toolkit's class registry, not C++ inheritance: a wxComboBox is not a wxChoice there.
    static const KindTest kTests[] = {
        {kText, wxCLASSINFO(wxTextCtrl)},
        {kStaticText, wxCLASSINFO(wxStaticText)},
        {kButton, wxCLASSINFO(wxButton)},
        {kToggleButton, wxCLASSINFO(wxToggleButton)},
        {kCheckBox, wxCLASSINFO(wxCheckBox)},
        {kRadioButton, wxCLASSINFO(wxRadioButton)},
        {kRadioBox, wxCLASSINFO(wxRadioBox)},
        {kChoice, wxCLASSINFO(wxChoice)},
        {kComboBox, wxCLASSINFO(wxComboBox)},
        {kSlider, wxCLASSINFO(wxSlider)},
        {kGauge, wxCLASSINFO(wxGauge)},
        {kSpin, wxCLASSINFO(wxSpinCtrl)},
        {kListBox, wxCLASSINFO(wxListBox)},
        {kListCtrl, wxCLASSINFO(wxListCtrl)},
        {kCustomButton, wxCLASSINFO(VhwxCustomButton)},
        {kBook, wxCLASSINFO(wxBookCtrlBase)},
        {kSearch, wxCLASSINFO(wxSearchCtrl)},
        {kHyperlink, wxCLASSINFO(wxHyperlinkCtrl)},
        {kOwnerDrawnCombo, wxCLASSINFO(VhwxComboBox)},
    };
    // The first match wins, and IsKindOf accepts derived classes: a wxCheckListBox is treated as a
    // list box.
    for (const KindTest& test : kTests)
    {
        if (m_Control->IsKindOf(test.info))
        {
            m_Kind = test.kind;
            return;
        }
    }
}

// The cast is unchecked. Call it only where the kind has been compared with the one that belongs
// to T.
template <class T> T* VhwxControlProxy::As() const
{
    return static_cast<T*>(m_Control);
}

// On GTK the class registry counts no control as one with items, while in C++ a combo box is a
// choice; item data belongs to the choice and list box kinds alone.
wxControlWithItems* VhwxControlProxy::WithItems() const
{
    if (m_Kind != kChoice && m_Kind != kListBox) return nullptr;
    return dynamic_cast<wxControlWithItems*>(m_Control);
}

// Lists the kinds for which ImmutableItems finds an item interface. List controls and books have
// rows and pages instead and are handled on their own.
bool VhwxControlProxy::HasItems() const
{
    switch (m_Kind)
    {
    case kRadioBox:
    case kChoice:
    case kComboBox:
    case kOwnerDrawnCombo:
    case kListBox:
        return true;
    default:
        return false;
    }
}

namespace
{
// The item interfaces are separate bases beside wxWindow, so the pointer can only be reached by a
// dynamic cast across the class.
wxItemContainerImmutable* ImmutableItems(wxWindow* control)
{
    return dynamic_cast<wxItemContainerImmutable*>(control);
}

// A radio box offers only the immutable interface, so this gives null for it; callers keep that
// kind out.
wxItemContainer* Items(wxWindow* control)
{
    return dynamic_cast<wxItemContainer*>(control);
}

} // namespace

VhString VhwxControlProxy::GetText() const
{
    if (!m_Plain) return VhString();
    switch (m_Kind)
    {
    case kText:
        return VhFromWxString(As<wxTextCtrl>()->GetValue());
    case kComboBox:
        return VhFromWxString(As<wxComboBox>()->GetValue());
    case kOwnerDrawnCombo:
        return VhFromWxString(As<VhwxComboBox>()->GetValue());
    case kSearch:
        return VhFromWxString(As<wxSearchCtrl>()->GetValue());
    case kSpin:
        return Decimal(As<wxSpinCtrl>()->GetValue());
    case kChoice:
    case kListBox:
    {
        const wxItemContainerImmutable* items = ImmutableItems(m_Control);
        const int selection = items->GetSelection();
        if (selection != wxNOT_FOUND) return VhFromWxString(items->GetString(selection));
        // A list without a selection answers with the control's label instead of an item.
        return VhFromWxString(m_Plain->GetLabel());
    }
    default:
        return VhFromWxString(m_Plain->GetLabel());
    }
}

// Searches for the longest shortened text that fits, by halving the range of lengths. The caller
// must have made sure that there is a plain control.
VhString VhwxControlProxy::ShortenToWidth(const VhString& text, int mode) const
{
    // The plain control, not the window found: a static-box sizer's proxy has only its box.
    const int width = m_Plain->GetClientSize().x - 8;
    auto widthOf = [this](const VhString& candidate)
    { return m_Plain->GetTextExtent(VhToWxString(candidate)).x; };
    if (widthOf(text) <= width) return text;
    int32_t lo = 2;
    int32_t hi = text.Length();
    // Bit 1 goes before bit 2, so mode 3 keeps the end; mode 4 sets neither flag.
    const int32_t flags = mode & 1 ? VhTruncateKeepEnd : mode & 2 ? VhTruncateKeepBothEnds : 0;
    if (hi > 3)
    {
        // The text of length hi is known to be too wide, and lo moves up only to a length that was
        // measured to fit. If 11 of 20 characters fit, the middles are 11, 15, 13 and 12, and the
        // loop stops with lo at 11.
        do
        {
            const int32_t mid = (lo + hi) / 2;
            if (widthOf(VhTruncateText(text, mid, flags)) <= width)
                lo = mid;
            else
                hi = mid;
        } while (lo + 1 < hi);
    }
    return VhTruncateText(text, lo, flags);
}

void VhwxControlProxy::SetText(const VhString& text, int mode)
{
    if (!m_Plain) return;
    // One of the three low bits asks for shortening; mode 0 sets the text in full.
    SetTextByKind(mode & 7 ? ShortenToWidth(text, mode) : text);
}

// For the item kinds the text replaces that of the selected item, and without a selection nothing
// changes. SetValue on a text control raises a text event; ChangeLocalizedText is the way round
// it.
void VhwxControlProxy::SetTextByKind(const VhString& text)
{
    const wxString value = VhToWxString(text);
    switch (m_Kind)
    {
    case kText:
        As<wxTextCtrl>()->SetValue(value);
        break;
    case kStaticText:
    case kButton:
    case kToggleButton:
        m_Plain->SetLabel(Unmnemonic(text));
        break;
    case kChoice:
    case kComboBox:
    case kOwnerDrawnCombo:
    case kListBox:
    {
        wxItemContainer* items = Items(m_Control);
        const int selection = items->GetSelection();
        if (selection != wxNOT_FOUND) items->SetString(selection, value);
        break;
    }
    case kSpin:
        As<wxSpinCtrl>()->SetValue(value);
        break;
    case kSearch:
        As<wxSearchCtrl>()->SetValue(value);
        break;
    case kHyperlink:
        m_Plain->SetLabel(value);
        m_Plain->Refresh();
        break;
    default:
        m_Plain->SetLabel(value);
        break;
    }
}

void VhwxControlProxy::SetLocalizedText(const VhString& text, const VhString& key)
{
    if (key.IsEmpty())
    {
        SetText(text);
        return;
    }
    const VhString translated = VhTranslateText(key, text);
    // With neither a translation nor a given text the control keeps what it shows, and that text
    // is handed to the translation under the key.
    if (translated.IsEmpty())
        VhTranslateText(key, GetText());
    else
        SetText(translated);
}

// Does the work of SetLocalizedText without raising a text event for text and search controls.
// Other kinds, and a key that yields no text, go on to SetLocalizedText.
void VhwxControlProxy::ChangeLocalizedText(const VhString& text, const VhString& key)
{
    if (m_Plain && (m_Kind == kText || m_Kind == kSearch))
    {
        const VhString translated = key.IsEmpty() ? text : VhTranslateText(key, text);
        if (!translated.IsEmpty() || key.IsEmpty())
        {
            const wxString value = VhToWxString(translated);
            if (m_Kind == kText)
                As<wxTextCtrl>()->ChangeValue(value);
            else
                As<wxSearchCtrl>()->ChangeValue(value);
            return;
        }
    }
    SetLocalizedText(text, key);
}

void VhwxControlProxy::SetLocalizedToolTip(const VhString& text, const VhString& key)
{
    if (key.IsEmpty())
    {
        if (m_Plain) m_Plain->SetToolTip(VhToWxString(text));
        return;
    }
    const VhString translated = VhTranslateText(key, text);
    if (!translated.IsEmpty())
    {
        if (m_Plain) m_Plain->SetToolTip(VhToWxString(translated));
        return;
    }
    // No text came back, so the present tool tip, or an empty text if there is none, is handed
    // over under the key and the control is left as it is.
    VhString current;
    if (m_Plain && m_Plain->GetToolTip()) current = VhFromWxString(m_Plain->GetToolTipText());
    VhTranslateText(key, current);
}

// The meaning depends on the kind: a number, an on/off state or the index of the selection. For
// kinds with items, -1 says that nothing is selected, which GetItemText and GetItemData rely on.
int32_t VhwxControlProxy::GetValue() const
{
    if (!m_Plain) return -1;
    switch (m_Kind)
    {
    case kText:
    case kStaticText:
        return GetText().ToLong();
    case kToggleButton:
        return As<wxToggleButton>()->GetValue() ? 1 : 0;
    case kCheckBox:
        return As<wxCheckBox>()->GetValue() ? 1 : 0;
    case kRadioButton:
        return As<wxRadioButton>()->GetValue() ? 1 : 0;
    case kRadioBox:
    case kChoice:
    case kComboBox:
    case kOwnerDrawnCombo:
    case kListBox:
        return ImmutableItems(m_Control)->GetSelection();
    case kListCtrl:
        // With several rows selected this gives the first of them.
        return As<wxListCtrl>()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    case kSlider:
        return As<wxSlider>()->GetValue();
    case kGauge:
        return As<wxGauge>()->GetValue();
    case kSpin:
        return As<wxSpinCtrl>()->GetValue();
    case kCustomButton:
        return As<VhwxCustomButton>()->GetValue();
    case kBook:
        return As<wxBookCtrlBase>()->GetSelection();
    default:
        return -1;
    }
}

// Avoids the text event for text controls alone; other kinds take the ordinary path. Classify
// assigns the text kind only when there is a plain control, so no null test is needed here.
void VhwxControlProxy::ChangeValue(int32_t value)
{
    if (m_Kind == kText)
        As<wxTextCtrl>()->ChangeValue(VhToWxString(Decimal(value)));
    else
        SetValue(value);
}

void VhwxControlProxy::SetValue(int32_t value)
{
    if (!m_Plain) return;
    switch (m_Kind)
    {
    case kText:
        As<wxTextCtrl>()->SetValue(VhToWxString(Decimal(value)));
        break;
    case kStaticText:
        m_Plain->SetLabel(VhToWxString(Decimal(value)));
        break;
    case kToggleButton:
        // A toggle button goes on for any value but 0, while check boxes and radio buttons need a
        // positive one: -1 presses the toggle button but clears the check box.
        As<wxToggleButton>()->SetValue(value != 0);
        break;
    case kCheckBox:
        As<wxCheckBox>()->SetValue(value > 0);
        break;
    case kRadioButton:
        As<wxRadioButton>()->SetValue(value > 0);
        break;
    case kRadioBox:
        // A radio box always has a selection: an index it does not have changes nothing.
        if (value >= 0 && value < GetCount()) As<wxRadioBox>()->SetSelection(value);
        break;
    case kChoice:
    case kComboBox:
    case kOwnerDrawnCombo:
    case kListBox:
        // An index past the items clears the selection, as a negative one does.
        Items(m_Control)->SetSelection(value >= 0 && value < GetCount() ? value : wxNOT_FOUND);
        break;
    case kListCtrl:
        VhSelectListRow(As<wxListCtrl>(), value);
        break;
    case kSlider:
        As<wxSlider>()->SetValue(value);
        break;
    case kGauge:
        // Held within the gauge's range: with a range of 100, 150 becomes 100 and -5 becomes 0.
        As<wxGauge>()->SetValue(std::clamp(value, 0, As<wxGauge>()->GetRange()));
        break;
    case kSpin:
        As<wxSpinCtrl>()->SetValue(value);
        break;
    case kCustomButton:
        As<VhwxCustomButton>()->SetValue(value);
        break;
    case kBook:
        // An index without a page is ignored, since a book has no cleared state to fall back on.
        if (value >= 0 && value < GetCount()) As<wxBookCtrlBase>()->SetSelection(value);
        break;
    case kSearch:
        As<wxSearchCtrl>()->SetValue(VhToWxString(Decimal(value)));
        break;
    case kHyperlink:
        As<wxHyperlinkCtrl>()->SetURL(VhToWxString(Decimal(value)));
        break;
    default:
        break;
    }
}

// Counts characters for texts, and items, rows or pages for the list kinds. The -1 for other kinds
// means that they have nothing to count.
int32_t VhwxControlProxy::GetCount() const
{
    if (!m_Plain) return -1;
    switch (m_Kind)
    {
    case kText:
        return int32_t(As<wxTextCtrl>()->GetValue().length());
    case kStaticText:
        return int32_t(m_Plain->GetLabel().length());
    case kRadioBox:
    case kChoice:
    case kComboBox:
    case kOwnerDrawnCombo:
    case kListBox:
        return int32_t(ImmutableItems(m_Control)->GetCount());
    case kListCtrl:
        return As<wxListCtrl>()->GetItemCount();
    case kBook:
        return int32_t(As<wxBookCtrlBase>()->GetPageCount());
    default:
        return -1;
    }
}

// For the kinds with items this is the last valid index: 5 items give 4 and an empty list gives
// -1. The default of 1 suits controls that are either on or off.
int32_t VhwxControlProxy::GetMax() const
{
    if (!m_Plain) return 1;
    switch (m_Kind)
    {
    case kRadioBox:
    case kChoice:
    case kComboBox:
    case kOwnerDrawnCombo:
    case kListBox:
    case kListCtrl:
    case kBook:
        return GetCount() - 1;
    case kSlider:
        return As<wxSlider>()->GetMax();
    case kGauge:
        return As<wxGauge>()->GetRange();
    case kSpin:
        return As<wxSpinCtrl>()->GetMax();
    default:
        return 1;
    }
}

bool VhwxControlProxy::IsEmpty() const
{
    if (!m_Plain) return true;
    if (m_Kind == kText) return As<wxTextCtrl>()->IsEmpty();
    // Kinds without a count report -1 and so come out as empty, a slider for example.
    return GetCount() <= 0;
}

// Removes the content where the kind has any that can be removed. A radio box cannot lose its
// items, so it takes the default branch and loses its label.
void VhwxControlProxy::Clear()
{
    if (!m_Plain) return;
    switch (m_Kind)
    {
    case kText:
        As<wxTextCtrl>()->SetValue(wxString());
        break;
    case kChoice:
    case kComboBox:
    case kOwnerDrawnCombo:
    case kListBox:
        Items(m_Control)->Clear();
        break;
    case kListCtrl:
        As<wxListCtrl>()->DeleteAllItems();
        break;
    default:
        m_Plain->SetLabel(wxString());
        break;
    }
}

VhString VhwxControlProxy::GetItemText(int32_t index) const
{
    if (!m_Plain) return VhString();
    // An index of -1 stands for the selected item; if there is none, the result is empty.
    if (index == -1) index = GetValue();
    if (index == -1) return VhString();
    // Kinds without items have a single text, so the index no longer matters here.
    if (!HasItems()) return GetText();
    const wxItemContainerImmutable* items = ImmutableItems(m_Control);
    if (index < 0 || index >= int32_t(items->GetCount())) return VhString();
    return VhFromWxString(items->GetString(index));
}

// Sets the text of one item, row or page, or carries out a command when the index is negative.
// Kinds without such parts take the text as their own.
void VhwxControlProxy::SetItem(int32_t index, const VhString& text, const VhString& key)
{
    VhString resolved = text;
    // For a negative index the text is a command's argument, such as the number of items to keep,
    // and must not be translated.
    if (index >= 0 && !key.IsEmpty())
    {
        resolved = VhTranslateText(key, text);
        if (resolved.IsEmpty())
        {
            // Without a translated text an existing item stays as it is and its text is handed
            // over under the key. If there is no such text, the key itself is shown, so the place
            // does not stay blank.
            const VhString current = GetItemText(index);
            if (!current.IsEmpty())
            {
                VhTranslateText(key, current);
                return;
            }
            resolved = key;
        }
    }
    if (!m_Plain) return;
    switch (m_Kind)
    {
    case kRadioBox:
        if (index >= 0 && index < GetCount())
            As<wxRadioBox>()->SetString(index, VhToWxString(resolved));
        break;
    case kChoice:
    case kComboBox:
    case kOwnerDrawnCombo:
    case kListBox:
        ApplyItemCommand(index, resolved);
        break;
    case kListCtrl:
        ApplyRowCommand(index, resolved);
        break;
    case kBook:
        if (index >= 0 && index < GetCount())
            As<wxBookCtrlBase>()->SetPageText(index, VhToWxString(resolved));
        break;
    default:
        SetTextByKind(resolved);
        break;
    }
}

// Index -1 empties the list, -2 cuts it to the number given in the text, -3 selects by text, and
// indexes from 0 set, add or select an item. Other negative indexes do nothing.
void VhwxControlProxy::ApplyItemCommand(int32_t index, const VhString& text)
{
    wxItemContainer* items = Items(m_Control);
    const int32_t count = int32_t(items->GetCount());
    const wxString value = VhToWxString(text);
    if (index == -1)
    {
        items->Clear();
        return;
    }
    if (index == -2)
    {
        const int32_t first = std::max(text.ToLong(), 0);
        // Goes backwards because a deletion moves the later items down. With 5 items and the text
        // "3", items 4 and 3 go and 0 to 2 stay.
        for (int32_t i = count - 1; i >= first; --i)
            items->Delete(i);
        return;
    }
    if (index == -3)
    {
        // An empty list has to leave here, because the fallback below selects item 0.
        if (m_Kind == kListBox || count == 0) return;
        // The search minds upper and lower case; a text that is not found selects the first item.
        const int found = items->FindString(value, true);
        items->SetSelection(found == wxNOT_FOUND ? 0 : found);
        return;
    }
    if (index < 0) return;
    // Fills the gap with blank items so that a new one lands on its index: with 2 items and index
    // 4, blanks become items 2 and 3 and the text becomes item 4.
    while (int32_t(items->GetCount()) < index)
        items->Append(" ");
    if (text.IsEmpty())
    {
        // An empty text means select, not erase. The filling above stops just short of the index,
        // so the item may still not exist and is checked for.
        if (index < int32_t(items->GetCount())) items->SetSelection(index);
    }
    else if (index < count)
    {
        // An equal text is left alone, which spares the control a needless change and repaint.
        if (items->GetString(index) != value)
        {
            const int selection = items->GetSelection();
            items->SetString(index, value);
            if (selection == index)
            {
                // The selection is set again after the replacement, so that the control goes on
                // showing the item under its new text.
                items->SetSelection(index);
                if (m_Kind != kOwnerDrawnCombo) m_Plain->Refresh();
            }
        }
    }
    else
        items->Append(value);
    // The count was taken before anything was added, so this holds only for a list that was empty:
    // its first item becomes the selection.
    if (count == 0 && items->GetCount() > 0) items->SetSelection(0);
}

// The counterpart for list controls, with the same meaning of -1, -2 and an empty text. There is
// no selection by text, and gaps are not filled: with 2 rows, index 7 adds row 2 and stores 7 as
// its data.
void VhwxControlProxy::ApplyRowCommand(int32_t index, const VhString& text)
{
    auto* list = As<wxListCtrl>();
    const int32_t count = list->GetItemCount();
    if (index == -1)
        list->DeleteAllItems();
    else if (index == -2)
    {
        const int32_t first = std::max(text.ToLong(), 0);
        for (int32_t i = count - 1; i >= first; --i)
            list->DeleteItem(i);
    }
    else if (index < 0)
        return;
    else if (text.IsEmpty())
        VhSelectListRow(list, index);
    else if (index < count)
        list->SetItem(index, 0, VhToWxString(text), -1);
    else
    {
        // Rows cannot be inserted past the end; the row keeps its index as its data.
        const long row = list->InsertItem(count, VhToWxString(text));
        // A failed insertion returns -1, and then there is no row to hold the data.
        if (row >= 0) list->SetItemData(row, index);
    }
}

// The control takes ownership of the object and deletes it with its item or when another replaces
// it. The index is checked first, so no object is created that nobody would own.
void VhwxControlProxy::SetItemData(int32_t index, int32_t value)
{
    wxControlWithItems* items = WithItems();
    if (!items || index < 0 || index >= int32_t(items->GetCount())) return;
    items->SetClientObject(index, new VhwxClientData(value));
}

int32_t VhwxControlProxy::GetItemData(int32_t index) const
{
    wxControlWithItems* items = WithItems();
    if (!items || index < 0 || index >= int32_t(items->GetCount())) return 0;
    // Asked first because the toolkit expects client objects to be in use before one is fetched.
    // The result 0 can mean a stored 0 as well as no data.
    if (!items->HasClientObjectData()) return 0;
    const auto* data = dynamic_cast<VhwxClientData*>(items->GetClientObject(index));
    return data ? data->GetValue() : 0;
}

// Without a selection the index is -1, which GetItemData answers with 0.
int32_t VhwxControlProxy::GetSelectionData() const
{
    return GetItemData(GetValue());
}

// Marks a range of characters in a text control; to choose an item in a list, use SetValue.
void VhwxControlProxy::SetSelection(int32_t from, int32_t to)
{
    if (m_Plain && m_Kind == kText) As<wxTextCtrl>()->SetSelection(from, to);
}

int32_t VhwxControlProxy::GetInsertionPoint() const
{
    if (!m_Plain || m_Kind != kText) return -1;
    return int32_t(As<wxTextCtrl>()->GetInsertionPoint());
}

// The window goes first; the sizer is used only by a proxy that has no window.
void VhwxControlProxy::Enable(bool enable)
{
    if (m_Control)
        m_Control->Enable(enable);
    else if (m_Sizer)
        VhEnableSizerWindows(m_Sizer, enable);
}

// Asks the window alone, so a proxy made for a sizer answers false.
bool VhwxControlProxy::IsEnabled() const
{
    return m_Control && m_Control->IsEnabled();
}

void VhwxControlProxy::Show(bool show)
{
    if (m_Control)
        m_Control->Show(show);
    else if (m_Sizer)
        m_Sizer->ShowItems(show);
}

// Reports the control's own visibility flag, which stays true while a parent is hidden.
bool VhwxControlProxy::IsShown() const
{
    return m_Control && m_Control->IsShown();
}

void VhwxControlProxy::SetFont(const wxColour& colour, int size, int style, int weight)
{
    if (!m_Control) return;
    m_Control->SetForegroundColour(colour);
    // The colour is applied in any case, but the font is touched only when at least one of its
    // values is 1 or more, so zeros change the colour alone.
    if (size >= 1 || style >= 1 || weight >= 1)
        VhSetWindowFont(m_Control, 100, size, 0, style, weight, false, wxString());
}

void VhwxControlProxy::SetBackgroundColour(const wxColour& colour)
{
    if (m_Control) m_Control->SetBackgroundColour(colour);
}

void VhwxControlProxy::SetValidator(const wxValidator& validator)
{
    if (m_Control) m_Control->SetValidator(validator);
}

// Level 0 lays out the sizer that holds the control, and level 1 the main sizer of the window
// around it. Use level 1 when a changed size should move neighbours outside the inner sizer. Other
// levels do nothing.
void VhwxControlProxy::Layout(int level)
{
    wxSizer* sizer = m_Plain ? m_Plain->GetContainingSizer() : m_Sizer;
    if (!sizer) return;
    if (level == 0)
        VhLayoutAgain(sizer);
    else if (level == 1)
    {
        wxWindow* window = sizer->GetContainingWindow();
        // The window need not have a sizer of its own, so both are checked.
        if (window && window->GetSizer()) VhLayoutAgain(window->GetSizer());
    }
}

// Restricted to static texts; for other kinds the call has no effect.
void VhwxControlProxy::MakeStaticTextTransparent()
{
    if (m_Plain && m_Kind == kStaticText) VhMakeStaticTextTransparent(m_Control);
}

void VhwxControlProxy::DisableBackgroundEvent()
{
    if (m_Control) VhDisableBackgroundEvent(m_Control);
}
