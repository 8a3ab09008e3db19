/*
 * Checks that one proxy class gives uniform access to the text, value, items and state of many wx
 * controls, adapting to the class of the control it finds. The fixture builds a frame with one
 * control per id and known starting contents, and Proxy() looks an id up under that frame for each
 * use. The kKindRows table drives the finding, reading and writing tests, while the later tests
 * use small tables of their own for special commands and limits. State lives in the controls and
 * not in the proxies, so a second proxy for the same id sees earlier writes, and rows that need
 * fresh contents must rebuild the frame.
 */
#include "VhwxControlProxy.h"

#include "VhTestDisplay.h"
#include "VhwxApp.h"
#include "VhwxComboBox.h"
#include "VhwxCustomButton.h"
#include "VhwxTestToolkit.h"
#include "VhwxUtils.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/hyperlink.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/panel.h>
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

#include <string>
#include <vector>

namespace
{
using Kind = VhwxControlProxy::Kind;

// Window ids, counted up from 10201 to 10219 for kOwnerDrawn. Several names also exist in
// VhwxControlProxy::Kind, so an unqualified kText is the id and VhwxControlProxy::kText is the
// kind. kUnknown lies outside the run and is given to no control, which makes it the id for the
// "nothing found" cases.
enum Id
{
    kText = 10201,
    kStatic,
    kButton,
    kToggle,
    kCheck,
    kRadio,
    kRadioBox,
    kChoice,
    kCombo,
    kSlider,
    kGauge,
    kSpin,
    kListBox,
    kList,
    kCustom,
    kBook,
    kSearch,
    kLink,
    kOwnerDrawn,
    kUnknown = 10299
};

// Turns the result into a std::string, so that comparisons with literals go by content and
// failures print readable text.
std::string Text(const VhString& text)
{
    return text.CStr();
}

// One control of every kind, items "a", "b", "c" with "b" selected where a control has items.
class VhwxControlProxyTest : public testing::Test
{
protected:
    // ItemCommands also calls this by hand between rows, so it must set both members anew and rely
    // on nothing from a previous run.
    void SetUp() override
    {
        VhwxStartToolkit([] { return new VhwxApp; });
        m_Frame = new wxFrame(nullptr, wxID_ANY, "proxy", wxPoint(20, 20), wxSize(900, 560));
        auto* panel = new wxPanel(m_Frame);
        auto* grid = new wxFlexGridSizer(4, 8, 8);
        const wxString items[] = {"a", "b", "c"};
        auto add = [&](wxWindow* window) { grid->Add(window, 0, wxEXPAND); };
        add(new wxTextCtrl(panel, kText, "42 apples"));
        add(new wxStaticText(panel, kStatic, "7 days"));
        add(new wxButton(panel, kButton, "Press"));
        add(new wxToggleButton(panel, kToggle, "Toggle"));
        add(new wxCheckBox(panel, kCheck, "Check"));
        // wxRB_GROUP starts a group of its own, whose first button is selected by default. That is
        // why the table expects the value 1 without a click.
        add(new wxRadioButton(panel, kRadio, "Radio", wxDefaultPosition, wxDefaultSize,
                              wxRB_GROUP));
        add(new wxRadioBox(panel, kRadioBox, "Box", wxDefaultPosition, wxDefaultSize, 3, items));
        auto* choice = new wxChoice(panel, kChoice, wxDefaultPosition, wxDefaultSize, 3, items);
        choice->SetSelection(1);
        add(choice);
        auto* combo = new wxComboBox(panel, kCombo, "b", wxDefaultPosition, wxDefaultSize, 3, items,
                                     wxCB_READONLY);
        combo->SetSelection(1);
        add(combo);
        add(new wxSlider(panel, kSlider, 5, 0, 50));
        auto* gauge = new wxGauge(panel, kGauge, 80);
        gauge->SetValue(3);
        add(gauge);
        add(new wxSpinCtrl(panel, kSpin, "12", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0,
                           100, 12));
        auto* listBox = new wxListBox(panel, kListBox, wxDefaultPosition, wxSize(-1, 70), 3, items);
        listBox->SetSelection(1);
        add(listBox);
        auto* list = new wxListCtrl(panel, kList, wxDefaultPosition, wxSize(-1, 90), wxLC_REPORT);
        // A report list shows its item texts in the first column, so the column is added before
        // the rows.
        list->InsertColumn(0, "Name");
        for (int i = 0; i < 3; ++i)
            list->InsertItem(i, items[i]);
        // Row selection in a list control is an item state, given here as both the new state and
        // the mask of bits to change.
        list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        add(list);
        add(new VhwxCustomButton(panel, kCustom, wxSize(80, 24), "Custom", 0));
        auto* book = new wxNotebook(panel, kBook, wxDefaultPosition, wxSize(160, 70));
        // The first page added becomes the current one, which gives the book its starting value of
        // 0.
        for (const char* page : {"P0", "P1", "P2"})
            book->AddPage(new wxPanel(book), page);
        add(book);
        add(new wxSearchCtrl(panel, kSearch, "find me"));
        add(new wxHyperlinkCtrl(panel, kLink, "Link", "https://example.org/"));
        auto* ownerDrawn = new VhwxComboBox(panel, kOwnerDrawn, "b", wxDefaultPosition,
                                            wxDefaultSize, 3, items, wxCB_READONLY);
        ownerDrawn->SetSelection(1);
        add(ownerDrawn);
        panel->SetSizer(grid);
        m_Frame->Layout();
        m_Panel = panel;
    }
    // Destroying the frame takes its child controls with it. The deletion of a top-level window
    // can be delayed, so the old pointers must not be used after this even if the window still
    // seems to exist.
    void TearDown() override { m_Frame->Destroy(); }

    VhwxControlProxy Proxy(int id) { return VhwxControlProxy(m_Frame, id); }

    // Reads the item texts of a control in order, to compare whole lists in one step. List control
    // rows are read from the wx control itself, the other kinds through the proxy's own GetCount
    // and GetItemText.
    std::vector<std::string> ItemsOf(int id)
    {
        VhwxControlProxy proxy = Proxy(id);
        std::vector<std::string> items;
        if (proxy.GetKind() == VhwxControlProxy::kListCtrl)
        {
            // The kind was tested just before, which is what makes this static_cast valid.
            auto* list = static_cast<wxListCtrl*>(proxy.GetControl());
            for (int i = 0; i < list->GetItemCount(); ++i)
                items.push_back(list->GetItemText(i).utf8_str().data());
            return items;
        }
        for (int i = 0; i < proxy.GetCount(); ++i)
            items.push_back(Text(proxy.GetItemText(i)));
        return items;
    }

    // Plain pointers without ownership: the frame is released through Destroy() and the panel goes
    // with it as its child.
    wxFrame* m_Frame = nullptr;
    wxPanel* m_Panel = nullptr;
};

// One row of expectations per control, used by three tests. A number of -1 marks a quantity the
// kind does not have: the button row expects -1 from both GetValue and GetCount.
struct KindRow
{
    const char* name;
    int id;
    Kind kind;
    const char* text;           // GetText at the start
    // For the text control and the static text this is the leading number, so "42 apples" gives 42
    // and "7 days" gives 7. Controls with items give the index of the selected one.
    int32_t value;              // GetValue at the start
    // The text length for the text control and the static text, so "42 apples" gives 9; the number
    // of items where there are items.
    int32_t count;              // GetCount at the start
    // The last index where there are items, so three items give 2. Slider, gauge and spin give
    // their upper limit, and the remaining kinds give 1.
    int32_t max;                // GetMax at the start
    // Static text, button and toggle button double the ampersand, because wx reads a single one in
    // a label as a mnemonic marker. The spin row is set to "0" instead of this text.
    const char* textAfterSet;   // GetText after SetText("Hi & you")
    // Two-state controls turn the 2 into 1. Kinds without a value still answer -1 after the call.
    int32_t valueAfterSet;      // GetValue after SetValue(2)
    // Independent of the next column: the spin, search, list control and owner-drawn combo rows
    // expect true here while GetText still returns something.
    bool emptyAfterClear;       // IsEmpty after Clear
    const char* textAfterClear; // GetText after Clear
};

const KindRow kKindRows[] = {
    {"text", kText, VhwxControlProxy::kText, "42 apples", 42, 9, 1, "Hi & you", 2, true, ""},
    {"static text", kStatic, VhwxControlProxy::kStaticText, "7 days", 7, 6, 1, "Hi && you", 2, true,
     ""},
    {"button", kButton, VhwxControlProxy::kButton, "Press", -1, -1, 1, "Hi && you", -1, true, ""},
    {"toggle button", kToggle, VhwxControlProxy::kToggleButton, "Toggle", 0, -1, 1, "Hi && you", 1,
     true, ""},
    {"check box", kCheck, VhwxControlProxy::kCheckBox, "Check", 0, -1, 1, "Hi & you", 1, true, ""},
    {"radio button", kRadio, VhwxControlProxy::kRadioButton, "Radio", 1, -1, 1, "Hi & you", 1, true,
     ""},
    {"radio box", kRadioBox, VhwxControlProxy::kRadioBox, "Box", 0, 3, 2, "Hi & you", 2, false, ""},
    {"choice", kChoice, VhwxControlProxy::kChoice, "b", 1, 3, 2, "Hi & you", 2, true, ""},
    // A combo box's edit text stays when its selected item is renamed.
    {"combo box", kCombo, VhwxControlProxy::kComboBox, "b", 1, 3, 2, "b", 2, true, ""},
    {"slider", kSlider, VhwxControlProxy::kSlider, "", 5, -1, 50, "Hi & you", 2, true, ""},
    {"gauge", kGauge, VhwxControlProxy::kGauge, "", 3, -1, 80, "Hi & you", 2, true, ""},
    {"spin", kSpin, VhwxControlProxy::kSpin, "12", 12, -1, 100, "0", 2, true, "2"},
    {"list box", kListBox, VhwxControlProxy::kListBox, "b", 1, 3, 2, "Hi & you", 2, true, ""},
    {"list control", kList, VhwxControlProxy::kListCtrl, "", 1, 3, 2, "Hi & you", 2, true,
     "Hi & you"},
    {"custom button", kCustom, VhwxControlProxy::kCustomButton, "Custom", 0, -1, 1, "Hi & you", 2,
     true, ""},
    {"book", kBook, VhwxControlProxy::kBook, "", 0, 3, 2, "Hi & you", 2, false, ""},
    {"search", kSearch, VhwxControlProxy::kSearch, "find me", -1, -1, 1, "Hi & you", -1, true, "2"},
    {"hyperlink", kLink, VhwxControlProxy::kHyperlink, "Link", -1, -1, 1, "Hi & you", -1, true, ""},
    {"owner-drawn combo", kOwnerDrawn, VhwxControlProxy::kOwnerDrawnCombo, "b", 1, 3, 2, "b", 2,
     true, "c"},
    {"no control", kUnknown, VhwxControlProxy::kNone, "", -1, -1, 1, "", -1, true, ""},
};
} // namespace

TEST_F(VhwxControlProxyTest, EveryKindIsFoundByItsToolkitClass)
{
    for (const KindRow& row : kKindRows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Proxy(row.id).GetKind(), row.kind);
        // Finding a control and naming its kind are checked separately; only the unused id may
        // give a null control.
        EXPECT_EQ(Proxy(row.id).GetControl() != nullptr, row.id != kUnknown);
    }
    // A null parent is accepted and finds nothing, and a plain panel is a window without a kind of
    // its own.
    EXPECT_EQ(VhwxControlProxy(static_cast<wxWindow*>(nullptr), kText).GetControl(), nullptr);
    EXPECT_EQ(VhwxControlProxy(m_Panel).GetKind(), VhwxControlProxy::kNone);
}

TEST_F(VhwxControlProxyTest, TextsValuesAndCountsFollowTheKind)
{
    for (const KindRow& row : kKindRows)
    {
        SCOPED_TRACE(row.name);
        VhwxControlProxy proxy = Proxy(row.id);
        EXPECT_EQ(Text(proxy.GetText()), row.text);
        EXPECT_EQ(proxy.GetValue(), row.value);
        // Any value but 0 counts as true, including the -1 of kinds without a value, so a plain
        // button gives true.
        EXPECT_EQ(proxy.GetBool(), row.value != 0);
        EXPECT_EQ(proxy.GetCount(), row.count);
        EXPECT_EQ(proxy.GetMax(), row.max);
    }
}

TEST_F(VhwxControlProxyTest, SettingTextsAndValuesFollowsTheKind)
{
    for (const KindRow& row : kKindRows)
    {
        SCOPED_TRACE(row.name);
        VhwxControlProxy proxy = Proxy(row.id);
        // A spin control holds a number, so it gets a numeric text where the others get one with
        // an ampersand.
        if (row.id != kSpin)
            proxy.SetText("Hi & you");
        else
            proxy.SetText("0");
        EXPECT_EQ(Text(proxy.GetText()), row.textAfterSet);
        // The three writes in a row build on each other on the same control. The spin row shows
        // it: the text "0" is replaced by the value 2, and "2" is what GetText gives after Clear.
        proxy.SetValue(2);
        EXPECT_EQ(proxy.GetValue(), row.valueAfterSet);
        proxy.Clear();
        EXPECT_EQ(proxy.IsEmpty(), row.emptyAfterClear);
        EXPECT_EQ(Text(proxy.GetText()), row.textAfterClear);
    }
    // For the hyperlink SetValue(2) ends up in the URL, which the table cannot show because
    // GetValue stays at -1. This reads what the loop above left behind.
    EXPECT_EQ(static_cast<wxHyperlinkCtrl*>(Proxy(kLink).GetControl())->GetURL(), "2");
}

TEST_F(VhwxControlProxyTest, ValuesOutsideTheItemsClearOrKeepTheSelection)
{
    struct Row
    {
        const char* name;
        int id;
        int32_t value;
        int32_t expected;
    };
    // Choice, list box, list control and combo box drop their selection for an index outside the
    // items, while radio box and book keep item 0. The gauge limits 500 to its range of 80. A
    // check box is on only for positive values, but a toggle button is on for -1 as well.
    const Row rows[] = {
        {"choice negative", kChoice, -5, -1},      {"choice past the end", kChoice, 3, -1},
        {"list box negative", kListBox, -1, -1},   {"combo past the end", kCombo, 7, -1},
        {"radio box keeps", kRadioBox, 9, 0},      {"book keeps", kBook, 9, 0},
        {"gauge is clamped", kGauge, 500, 80},     {"list control none", kList, -1, -1},
        {"check box off", kCheck, 0, 0},           {"check box negative is off", kCheck, -1, 0},
        {"toggle negative is on", kToggle, -1, 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhwxControlProxy proxy = Proxy(row.id);
        proxy.SetValue(row.value);
        EXPECT_EQ(proxy.GetValue(), row.expected);
    }
}

TEST_F(VhwxControlProxyTest, ItemCommands)
{
    // A negative index is a command and the text its argument; an index from 0 up addresses an
    // item. An empty key means that the text is used without a lookup.
    struct Row
    {
        const char* name;
        int index;
        const char* text;
        const char* key;
        std::vector<std::string> items;
        // The expected GetValue, where -1 is no selection and -2 skips the check. The skipped row
        // deletes from item 1 on, so the selected item itself disappears.
        int32_t selection;
    };
    // Each row starts from "a", "b", "c" with "b" selected. Setting index 5 on three items fills 3
    // and 4 with a blank each and puts "f" at 5, without moving the selection.
    const Row rows[] = {
        {"-1 removes all", -1, "", "", {}, -1},
        {"-2 deletes from the number", -2, "1", "", {"a"}, -2},
        {"-2 without a number deletes all", -2, "x", "", {}, -1},
        {"-3 selects by text", -3, "c", "", {"a", "b", "c"}, 2},
        {"-3 selects the first when none has it", -3, "zz", "", {"a", "b", "c"}, 0},
        {"-4 does nothing", -4, "zz", "", {"a", "b", "c"}, 1},
        {"sets the selected item", 1, "B", "", {"a", "B", "c"}, 1},
        {"sets another item", 2, "C", "", {"a", "b", "C"}, 1},
        {"pads and appends", 5, "f", "", {"a", "b", "c", " ", " ", "f"}, 1},
        {"appends at the end", 3, "d", "", {"a", "b", "c", "d"}, 1},
        {"empty text selects", 0, "", "", {"a", "b", "c"}, 0},
        {"empty text past the end selects nothing", 3, "", "", {"a", "b", "c"}, 1},
        {"a missing key with an empty default keeps the item",
         1,
         "",
         "Key.Kept",
         {"a", "b", "c"},
         1},
        {"a missing key on a new item takes the key", 3, "", "Key.New", {"a", "b", "c", "KEY"}, 1},
        {"a missing key takes the default", 0, "A", "Key.Default", {"A", "b", "c"}, 1},
    };
    // These four kinds share the table; the list box differs for one command, which is handled
    // after the item check.
    for (const int id : {kChoice, kCombo, kListBox, kOwnerDrawn})
    {
        for (const Row& row : rows)
        {
            SCOPED_TRACE(std::string(row.name) + " on " + std::to_string(id));
            // The commands change the items, so each row and control pair gets a newly built
            // frame. The proxy has to be made after this, since an older one would refer to a
            // control of the destroyed frame.
            TearDown();
            SetUp();
            VhwxControlProxy proxy = Proxy(id);
            // A missing key is recorded with its default and found there afterwards.
            const std::string key =
                *row.key ? std::string(row.key) + std::to_string(id) : std::string();
            proxy.SetItem(row.index, row.text, key.c_str());
            std::vector<std::string> expected = row.items;
            for (std::string& item : expected)
            {
                // The table cannot spell out the recorded key because the control id is appended
                // to it: for the choice it is "Key.New10208".
                if (item == "KEY") item = key;
            }
            EXPECT_EQ(ItemsOf(id), expected);
            int32_t selection = row.selection;
            if (id == kListBox && row.index == -3) selection = 1; // list boxes ignore -3
            if (selection != -2)
            {
                EXPECT_EQ(proxy.GetValue(), selection);
            }
        }
    }
}

TEST_F(VhwxControlProxyTest, RowAndOtherItemCommands)
{
    VhwxControlProxy list = Proxy(kList);
    // Unlike the item controls above, a list control does not pad: index 5 on three rows appends a
    // single row at position 3 and keeps the requested 5 as its item data.
    list.SetItem(5, "f");
    EXPECT_EQ(ItemsOf(kList), (std::vector<std::string>{"a", "b", "c", "f"}));
    EXPECT_EQ(static_cast<wxListCtrl*>(list.GetControl())->GetItemData(3), 5);
    list.SetItem(1, "B");
    list.SetItem(2, "");
    EXPECT_EQ(list.GetValue(), 2) << "an empty text selects the row alone";
    // Row 1 was selected at the start, so a count of 1 shows that selecting row 2 also deselected
    // it.
    EXPECT_EQ(static_cast<wxListCtrl*>(list.GetControl())->GetSelectedItemCount(), 1);
    list.SetItem(-3, "a");
    // The number in the text is the first row to go. Rows 2 and 3 are removed, leaving "a" and
    // "B".
    list.SetItem(-2, "2");
    EXPECT_EQ(ItemsOf(kList), (std::vector<std::string>{"a", "B"}));
    list.SetItem(-1, "");
    EXPECT_EQ(list.GetCount(), 0);

    Proxy(kRadioBox).SetItem(1, "B");
    EXPECT_EQ(ItemsOf(kRadioBox), (std::vector<std::string>{"a", "B", "c"}));
    Proxy(kBook).SetItem(1, "Q");
    EXPECT_EQ(static_cast<wxNotebook*>(Proxy(kBook).GetControl())->GetPageText(1), "Q");
    // An index past the last page has no assertion of its own; the call merely has to return. The
    // same goes for the missing control at the end.
    Proxy(kBook).SetItem(7, "Q");
    // A control without items ignores the index and takes the text as its label, with the
    // ampersand doubled as in SetText.
    Proxy(kStatic).SetItem(0, "Hello & bye");
    EXPECT_EQ(Text(Proxy(kStatic).GetText()), "Hello && bye");
    Proxy(kUnknown).SetItem(0, "x");
}

TEST_F(VhwxControlProxyTest, ItemDataOnlyOnControlsWithItems)
{
    struct Row
    {
        const char* name;
        int id;
        int32_t index;
        int32_t stored;
    };
    // The order of the first two rows matters, because the loop shares one frame. The row past the
    // end expects no data on the selected item 1, which holds only until the next row stores 77
    // there.
    const Row rows[] = {
        {"choice past the end", kChoice, 3, 0},
        {"choice", kChoice, 1, 77},
        {"list box", kListBox, 1, 77},

        {"combo box", kCombo, 1, 0},
        {"owner-drawn combo", kOwnerDrawn, 1, 0},
        {"radio box", kRadioBox, 1, 0},
        {"no control", kUnknown, 1, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhwxControlProxy proxy = Proxy(row.id);
        proxy.SetItemData(row.index, 77);
        EXPECT_EQ(proxy.GetItemData(row.index), row.stored);
        EXPECT_EQ(proxy.GetSelectionData(), row.stored) << "item 1 is selected";
    }
    // Item 0 was never written, so data stored for item 1 must not show up on it.
    EXPECT_EQ(Proxy(kChoice).GetItemData(0), 0);
}

TEST_F(VhwxControlProxyTest, ItemTextsByIndex)
{
    // The combo box's selected item is at index 1, so the new text lands there and is read back by
    // index, not from the edit field.
    Proxy(kCombo).SetText("B2");
    EXPECT_EQ(Text(Proxy(kCombo).GetItemText(1)), "B2") << "the selected item is renamed";
    // Index -1 means the selected item: "b" for the choice and "a" for the radio box, whose
    // selection starts at 0.
    EXPECT_EQ(Text(Proxy(kChoice).GetItemText(-1)), "b");
    EXPECT_EQ(Text(Proxy(kChoice).GetItemText(2)), "c");
    EXPECT_EQ(Text(Proxy(kChoice).GetItemText(3)), "");
    EXPECT_EQ(Text(Proxy(kRadioBox).GetItemText(-1)), "a");
    // Static text has no items, so the index is ignored and the whole label comes back.
    EXPECT_EQ(Text(Proxy(kStatic).GetItemText(4)), "7 days");
    EXPECT_EQ(Text(Proxy(kSearch).GetItemText(-1)), "") << "no selection";
    Proxy(kChoice).SetValue(-1);
    EXPECT_EQ(Text(Proxy(kChoice).GetItemText(-1)), "");
    EXPECT_EQ(Text(Proxy(kChoice).GetText()), "") << "the label of a choice without selection";
}

TEST_F(VhwxControlProxyTest, EllipsisKeepsTheTextInsideTheControl)
{
    auto* label = static_cast<wxStaticText*>(Proxy(kStatic).GetControl());
    // Without this style a static text resizes itself to each new label, and the fixed width the
    // test measures against would be lost.
    label->SetWindowStyle(label->GetWindowStyle() | wxST_NO_AUTORESIZE);
    label->SetSize(100, -1);
    // The shortened text must leave 8 pixels of the client width free.
    const int width = label->GetClientSize().x - 8;
    struct Row
    {
        const char* name;
        int mode;
        bool startsWithDots;
        bool endsWithDots;
    };
    // The mode names the part that survives: 1 keeps the end and puts the dots first, 4 keeps the
    // start and puts them last, and 2 places them somewhere inside.
    const Row rows[] = {
        {"keep the end", 1, true, false},
        {"keep both ends", 2, false, false},
        {"keep the start", 4, false, true},
    };
    for (const Row& row : rows)
    {
        // The samples are a path with separators, a run without any break, and a text beginning
        // with two-byte UTF-8 characters, where cutting by bytes could split a character.
        for (const char* text : {"C:/Profiles/Printers/Glossy paper/Profile for the press.icc",
                                 "abcdefghijklmnopqrstuvwxyz0123456789",
                                 "\xC3\xA4\xC3\xB6\xC3\xBC"
                                 "longer and longer text"})
        {
            SCOPED_TRACE(std::string(row.name) + ": " + text);
            Proxy(kStatic).SetText(text, row.mode);
            const std::string shown = Text(Proxy(kStatic).GetText());
            EXPECT_LE(label->GetTextExtent(wxString::FromUTF8(shown)).x, width);
            EXPECT_NE(shown.find("..."), std::string::npos);
            // rfind with position 0 can match only at the very start, so this is a "starts with"
            // test.
            EXPECT_EQ(shown.rfind("...", 0) == 0, row.startsWithDots);
            EXPECT_EQ(shown.size() >= 3 && shown.compare(shown.size() - 3, 3, "...") == 0,
                      row.endsWithDots);
        }
    }
    // A text that fits is shown unchanged even though an ellipsis mode is given.
    Proxy(kStatic).SetText("short", 1);
    EXPECT_EQ(Text(Proxy(kStatic).GetText()), "short");
    // Only the three low bits choose an ellipsis; a mode without them keeps the whole text.
    const char* whole = "abcdefghijklmnopqrstuvwxyz0123456789";
    Proxy(kStatic).SetText(whole, 8);
    EXPECT_EQ(Text(Proxy(kStatic).GetText()), whole);
}

TEST_F(VhwxControlProxyTest, AGroupTitleIsShortenedToItsBox)
{
    auto* box = new wxStaticBoxSizer(wxVERTICAL, m_Panel, "Group");
    m_Panel->GetSizer()->Add(box);
    wxStaticBox* frame = box->GetStaticBox();
    // The box gets its narrow size directly and no layout runs afterwards, so the width measured
    // next still applies when the text is set.
    frame->SetSize(120, 60);
    const int width = frame->GetClientSize().x - 8;
    // A proxy can also be made from a static box sizer; its text is then the title of the box.
    VhwxControlProxy group(box);
    group.SetText("Perceptual compression of the measured colours", 4);
    const std::string shown = Text(group.GetText());
    EXPECT_LE(frame->GetTextExtent(wxString::FromUTF8(shown)).x, width);
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    // The short title returns in full after the long one, so each call measures the text it is
    // given and not what was shown before.
    group.SetText("Group", 4);
    EXPECT_EQ(Text(group.GetText()), "Group");
}

TEST_F(VhwxControlProxyTest, LocalizedTextsAndToolTips)
{
    int changes = 0;
    // Counts text events to tell the two calls apart: ChangeLocalizedText replaces the text
    // silently, SetLocalizedText sends one wxEVT_TEXT.
    m_Frame->FindWindow(kText)->Bind(wxEVT_TEXT, [&](wxCommandEvent&) { ++changes; });
    Proxy(kText).ChangeLocalizedText("quiet", "");
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(Text(Proxy(kText).GetText()), "quiet");
    // The key is not in the string table, so the given default is used. Each call has its own key
    // because a missing key is recorded with its default and would be found the next time.
    Proxy(kText).SetLocalizedText("loud", "NoSuchKey.Loud");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Text(Proxy(kText).GetText()), "loud");
    Proxy(kButton).SetLocalizedText("", "NoSuchKey.Empty");
    EXPECT_EQ(Text(Proxy(kButton).GetText()), "Press") << "an empty translation sets nothing";
    Proxy(kButton).SetLocalizedToolTip("Tip", "NoSuchKey.Tip");
    EXPECT_EQ(Proxy(kButton).GetControl()->GetToolTipText(), "Tip");
    // An empty tip leaves the earlier one in place, just as an empty text leaves the button label.
    Proxy(kButton).SetLocalizedToolTip("", "NoSuchKey.Tip2");
    EXPECT_EQ(Proxy(kButton).GetControl()->GetToolTipText(), "Tip");
    Proxy(kUnknown).SetLocalizedText("x", "NoSuchKey.Unknown");
}

TEST_F(VhwxControlProxyTest, StateFontsAndSizers)
{
    // Each call makes a new proxy, so the queries pass only if the state was stored in the control
    // itself.
    Proxy(kText).Enable(false);
    EXPECT_FALSE(Proxy(kText).IsEnabled());
    Proxy(kText).Show(false);
    EXPECT_FALSE(Proxy(kText).IsShown());
    // A missing control counts as neither enabled nor shown.
    EXPECT_FALSE(Proxy(kUnknown).IsEnabled());
    EXPECT_FALSE(Proxy(kUnknown).IsShown());
    Proxy(kStatic).SetFont(*wxRED, 20, 0, 0);
    EXPECT_EQ(Proxy(kStatic).GetControl()->GetForegroundColour(), *wxRED);
    EXPECT_EQ(Proxy(kStatic).GetControl()->GetFont().GetPointSize(), 20);
    Proxy(kText).SetText("hello");
    // The range runs from before the second character to before the fourth, which selects "el" in
    // "hello".
    Proxy(kText).SetSelection(1, 3);
    long from = 0, to = 0;
    static_cast<wxTextCtrl*>(Proxy(kText).GetControl())->GetSelection(&from, &to);
    EXPECT_EQ(from, 1);
    EXPECT_EQ(to, 3);
    // A control without a text cursor answers -1.
    EXPECT_EQ(Proxy(kStatic).GetInsertionPoint(), -1);

    auto* box = new wxStaticBoxSizer(wxVERTICAL, m_Panel, "Group");
    // The button is a child of the static box and also an item of its sizer, so disabling and
    // hiding the group have to reach it.
    auto* inside = new wxButton(box->GetStaticBox(), wxID_ANY, "Inside");
    box->Add(inside);
    m_Panel->GetSizer()->Add(box);
    VhwxControlProxy group(box);
    EXPECT_EQ(Text(group.GetText()), "Group");
    group.SetText("Renamed");
    EXPECT_EQ(box->GetStaticBox()->GetLabel(), "Renamed");
    group.Enable(false);
    EXPECT_FALSE(inside->IsEnabled());
    group.Show(false);
    // IsShown reports the window's own flag and not that of its parent, so the button itself must
    // have been hidden.
    EXPECT_FALSE(inside->IsShown());
    group.Layout(1);
}

TEST_F(VhwxControlProxyTest, ScreenshotOfEveryKind)
{
    // The frame has to be shown and painted before the capture. The test checks that the file is
    // saved, not what the picture contains.
    VhwxShowAndPaint(m_Frame);
    EXPECT_TRUE(VhTestDisplay().SaveScreenshot(VH_TEST_BINARY_DIR "/control-proxy-kinds.png"));
}
