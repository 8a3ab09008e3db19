#pragma once

#include "VhString.h"

#include <wx/clntdata.h>
#include <wx/colour.h>

#include <cstdint>

class wxControl;
class wxControlWithItems;
class wxListCtrl;
class wxSizer;
class wxValidator;
class wxWindow;

// An integer attached to an item of a choice or list box; the control owns it.
class VhwxClientData : public wxClientData
{
public:
    explicit VhwxClientData(int32_t value) : m_Value(value) {}
    int32_t GetValue() const { return m_Value; }

private:
    int32_t m_Value;
};

// Selects and focuses row n of a list control alone and scrolls it into view.
void VhSelectListRow(wxListCtrl* list, int32_t n);

// Short-lived access to one control of a window by id, to one window, or to one sizer. It finds
// and classifies the control once and offers the same operations for every kind, with results
// that depend on the kind; an id that the window does not have makes every operation do nothing.
// Texts may come from the language tables by key, with the given text as default. A proxy must not
// outlive the window it points to.
class VhwxControlProxy
{
public:
    // The kinds in the order they are tested; subclasses match their toolkit class.
    enum Kind
    {
        kNone,
        kText,
        kStaticText,
        kButton,
        kToggleButton,
        kCheckBox,
        kRadioButton,
        kRadioBox,
        kChoice,
        kComboBox,
        kSlider,
        kGauge,
        kSpin,
        kListBox,
        kListCtrl,
        kCustomButton,
        kBook,
        kSearch,
        kHyperlink,
        kOwnerDrawnCombo
    };

    // The window with that id among the parent and its descendants.
    VhwxControlProxy(wxWindow* parent, int id);
    explicit VhwxControlProxy(wxWindow* window);
    // A static box sizer's box counts as its control for texts, tool tips and layout.
    explicit VhwxControlProxy(wxSizer* sizer);

    wxWindow* GetControl() const { return m_Control; }
    Kind GetKind() const { return m_Kind; }

    VhString GetText() const;
    // Ellipsis mode bits 1 (keep the end), 2 (keep both ends) or 4 (keep the start) shorten the
    // text to the control's width.
    void SetText(const VhString& text, int mode = 0);
    void SetLocalizedText(const VhString& text, const VhString& key);
    // As SetLocalizedText, but text fields take the text without a change event.
    void ChangeLocalizedText(const VhString& text, const VhString& key);
    void SetLocalizedToolTip(const VhString& text, const VhString& key);

    int32_t GetValue() const;
    void SetValue(int32_t value);
    // As SetValue, but a text field takes the number without a change event, so a control that
    // follows another never answers with an event of its own.
    void ChangeValue(int32_t value);
    bool GetBool() const { return GetValue() != 0; }
    void SetBool(bool value) { SetValue(value ? 1 : 0); }
    int32_t GetCount() const;
    int32_t GetMax() const;
    bool IsEmpty() const;
    void Clear();

    // Index -1 is the selected item.
    VhString GetItemText(int32_t index) const;
    // Index -1 removes all items, -2 deletes from the last down to the index in the text, -3
    // selects the item with the text; 0 and above set, append or select item index.
    void SetItem(int32_t index, const VhString& text, const VhString& key = VhString());
    void SetItemData(int32_t index, int32_t value);
    int32_t GetItemData(int32_t index) const;
    int32_t GetSelectionData() const;

    // Character positions in a text field; -1, -1 selects all.
    void SetSelection(int32_t from, int32_t to);
    int32_t GetInsertionPoint() const;

    void Enable(bool enable);
    bool IsEnabled() const;
    void Show(bool show);
    bool IsShown() const;
    // Size, style and weight below 1 keep the control's.
    void SetFont(const wxColour& colour, int size, int style, int weight);
    void SetBackgroundColour(const wxColour& colour);
    void SetValidator(const wxValidator& validator);
    // Level 0 lays out the sizer that holds the control, level 1 the top sizer of its window.
    void Layout(int level);
    void MakeStaticTextTransparent();
    void DisableBackgroundEvent();

private:
    void Classify();
    bool HasItems() const;
    wxControlWithItems* WithItems() const;
    void ApplyItemCommand(int32_t index, const VhString& text);
    void ApplyRowCommand(int32_t index, const VhString& text);
    VhString ShortenToWidth(const VhString& text, int mode) const;
    void SetTextByKind(const VhString& text);
    template <class T> T* As() const;

    wxWindow* m_Control = nullptr;
    wxControl* m_Plain = nullptr;
    wxSizer* m_Sizer = nullptr;
    Kind m_Kind = kNone;
};
