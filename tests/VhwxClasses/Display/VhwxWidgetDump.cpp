/*
 * Writes a window with its sizers, pages and children as indented text, and brings expected text
 * into the same form for comparison. Dumper walks depth first: a window's line is followed by its
 * sizer tree, then its book pages, then the children neither of them covered, and each window
 * reached on the way is treated alike. Sizer flags are turned into names and back through one
 * table. VhwxNormaliseDump finds sizers and items by their first word and indentation, so a change
 * to the dumped line format has to be matched there.
 */
#include "VhwxWidgetDump.h"

#include "VhwxUtils.h"

#include <wx/anybutton.h>
#include <wx/bookctrl.h>
#include <wx/checkbox.h>
#include <wx/ctrlsub.h>
#include <wx/gauge.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/textentry.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

namespace
{
struct FlagName
{
    int bits;
    const char* name;
};

// Wider names first, so that ALL and ALIGN_CENTER take their bits before the single ones.
const FlagName kFlagNames[] = {
    {wxEXPAND, "EXPAND"},
    {wxSHAPED, "SHAPED"},
    {wxFIXED_MINSIZE, "FIXED_MINSIZE"},
    {wxRESERVE_SPACE_EVEN_IF_HIDDEN, "RESERVE_SPACE_EVEN_IF_HIDDEN"},
    {wxSHRINK, "SHRINK"},
    {wxALIGN_CENTER, "ALIGN_CENTER"},
    {wxALIGN_CENTER_HORIZONTAL, "ALIGN_CENTER_HORIZONTAL"},
    {wxALIGN_CENTER_VERTICAL, "ALIGN_CENTER_VERTICAL"},
    {wxALIGN_RIGHT, "ALIGN_RIGHT"},
    {wxALIGN_BOTTOM, "ALIGN_BOTTOM"},
    {wxALL, "ALL"},
    {wxLEFT, "LEFT"},
    {wxRIGHT, "RIGHT"},
    {wxTOP, "TOP"},
    {wxBOTTOM, "BOTTOM"},
};

// Works on UTF-8 bytes; those of a multi-byte character are all 0x80 or above, so none is taken
// for a quote, backslash or line break. Writing a line break as \n keeps each entry on one line,
// which the line-by-line reading in VhwxNormaliseDump needs.
std::string Quote(const wxString& text)
{
    std::string quoted = "\"";
    for (const char c : std::string(text.utf8_str()))
    {
        if (c == '"' || c == '\\') quoted += '\\';
        if (c == '\n')
            quoted += "\\n";
        else
            quoted += c;
    }
    return quoted + "\"";
}

// The 0x prefix lets VhwxParseSizerFlagNames read the number back. The buffer has room for the
// prefix, the 16 digits of a 64-bit value and the final null.
std::string Hex(long value)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", value);
    return text;
}

std::string Size(const wxSize& size)
{
    return std::to_string(size.x) + "x" + std::to_string(size.y);
}

// Collects the whole dump in one stream to which the methods append, so the order of the calls is
// the order of the lines.
class Dumper
{
public:
    std::string Text() const { return m_Out.str(); }

    void Window(wxWindow* window, int indent)
    {
        Line(indent) << "window " << WindowFields(window) << "\n";
        Contents(window, indent + 2);
    }

private:
    // Returns the stream just after the indentation; the caller has to finish the line with its
    // own line break.
    std::ostream& Line(int indent)
    {
        m_Out << std::string(size_t(indent), ' ');
        return m_Out;
    }

    static std::string WindowFields(wxWindow* window)
    {
        std::ostringstream out;
        // Ids the toolkit hands out for -1 differ from run to run.
        out << wxString(window->GetClassInfo()->GetClassName()).utf8_string()
            << " id=" << std::max(window->GetId(), -1) << " name=" << Quote(window->GetName());
        // The content of text entries and spin controls is written as a value, so they get no
        // label.
        const bool entry = dynamic_cast<wxTextEntry*>(window) || dynamic_cast<wxSpinCtrl*>(window);
        if (!entry && !window->GetLabel().empty()) out << " label=" << Quote(window->GetLabel());
        // This and some later casts go sideways, to a class that is not derived from wxWindow but
        // is another base of the control. The checks do not exclude each other: a combo box is
        // both a text entry and an item container and gets a value as well as items.
        if (const auto* text = dynamic_cast<wxTextEntry*>(window))
            out << " value=" << Quote(text->GetValue());
        if (const auto* items = dynamic_cast<wxItemContainerImmutable*>(window))
        {
            out << " items=[";
            for (unsigned i = 0; i < items->GetCount(); ++i)
                out << (i ? "," : "") << Quote(items->GetString(i));
            out << "] selection=" << items->GetSelection();
        }
        if (const auto* book = dynamic_cast<wxBookCtrlBase*>(window))
            out << " selection=" << book->GetSelection();
        // The state is 0 for unchecked, 1 for checked and 2 for undetermined.
        if (const auto* check = dynamic_cast<wxCheckBox*>(window))
            out << " check=" << int(check->Get3StateValue());
        if (const auto* radio = dynamic_cast<wxRadioButton*>(window))
            out << " check=" << int(radio->GetValue());
        if (const auto* spin = dynamic_cast<wxSpinCtrl*>(window))
            out << " value=" << spin->GetValue() << " range=" << spin->GetMin() << ".."
                << spin->GetMax();
        if (const auto* slider = dynamic_cast<wxSlider*>(window))
            out << " value=" << slider->GetValue() << " range=" << slider->GetMin() << ".."
                << slider->GetMax();
        if (const auto* gauge = dynamic_cast<wxGauge*>(window))
            out << " value=" << gauge->GetValue() << " range=0.." << gauge->GetRange();
        out << " style=" << Hex(window->GetWindowStyleFlag())
            << " min=" << Size(window->GetMinSize());
        if (!window->GetToolTipText().empty()) out << " tip=" << Quote(window->GetToolTipText());
        wxBitmap bitmap;
        if (const auto* image = dynamic_cast<wxStaticBitmap*>(window)) bitmap = image->GetBitmap();
        if (const auto* button = dynamic_cast<wxAnyButton*>(window)) bitmap = button->GetBitmap();
        // A button without a picture returns an invalid bitmap, which has no size to ask for.
        if (bitmap.IsOk()) out << " bitmap=" << Size(bitmap.GetSize());
        return out.str();
    }

    void Contents(wxWindow* window, int indent)
    {
        // Holds the windows already written for this one window. Nested sizers share the set,
        // since the windows they lay out must not be listed again below.
        std::set<wxWindow*> placed;
        if (wxSizer* sizer = window->GetSizer()) Sizer(sizer, indent, placed);
        auto* book = dynamic_cast<wxBookCtrlBase*>(window);
        if (book)
            for (size_t i = 0; i < book->GetPageCount(); ++i)
            {
                Line(indent) << "page " << i << " text=" << Quote(book->GetPageText(i)) << "\n";
                Window(book->GetPage(i), indent + 2);
                placed.insert(book->GetPage(i));
            }
        // What remains is in no sizer and on no page. Top-level children, such as dialogs owned by
        // this window, are left out.
        for (wxWindow* child : window->GetChildren())
            if (!placed.count(child) && !child->IsTopLevel())
            {
                Line(indent) << "unsized\n";
                Window(child, indent + 2);
            }
    }

    void Sizer(wxSizer* sizer, int indent, std::set<wxWindow*>& placed)
    {
        std::ostream& line = Line(indent) << "sizer ";
        // Derived classes are tested before their bases: a static box sizer is also a box sizer,
        // and a flex grid sizer is also a grid sizer, so the reverse order would never reach them.
        if (auto* box = dynamic_cast<wxStaticBoxSizer*>(sizer))
        {
            line << "staticbox " << Orientation(box->GetOrientation()) << "\n";
            Line(indent + 2) << "box " << WindowFields(box->GetStaticBox()) << "\n";
            // The box is not among the sizer's items; without this, Contents would write it again
            // as unsized.
            placed.insert(box->GetStaticBox());
        }
        else if (auto* box = dynamic_cast<wxBoxSizer*>(sizer))
            line << "box " << Orientation(box->GetOrientation()) << "\n";
        else if (auto* flex = dynamic_cast<wxFlexGridSizer*>(sizer))
        {
            line << "flexgrid " << Grid(flex) << " growrows=[";
            // A grid may be made with 0 rows or columns and work that number out from its items,
            // so the effective count is used: 5 items in 2 columns make 3 rows. In the loop n
            // counts the rows written, so growable rows 1 and 3 give "1,3".
            const int rows = flex->GetEffectiveRowsCount();
            for (int i = 0, n = 0; i < rows; ++i)
                if (flex->IsRowGrowable(size_t(i))) line << (n++ ? "," : "") << i;
            line << "] growcols=[";
            const int cols = flex->GetEffectiveColsCount();
            for (int i = 0, n = 0; i < cols; ++i)
                if (flex->IsColGrowable(size_t(i))) line << (n++ ? "," : "") << i;
            line << "]\n";
        }
        else if (auto* grid = dynamic_cast<wxGridSizer*>(sizer))
            line << "grid " << Grid(grid) << "\n";
        else
            line << wxString(sizer->GetClassInfo()->GetClassName()).utf8_string() << "\n";
        // Items are indented by 2 and what they hold by 4, so a nested sizer always lies deeper
        // than its item line.
        for (wxSizerItem* item : sizer->GetChildren())
        {
            Line(indent + 2) << "item proportion=" << item->GetProportion()
                             << " flags=" << VhwxSizerFlagNames(item->GetFlag())
                             << " border=" << item->GetBorder() << "\n";
            if (item->IsWindow())
            {
                placed.insert(item->GetWindow());
                Window(item->GetWindow(), indent + 4);
            }
            else if (item->IsSizer())
                Sizer(item->GetSizer(), indent + 4, placed);
            else
                Line(indent + 4) << "spacer " << Size(item->GetSpacer()) << "\n";
        }
    }

    static const char* Orientation(int orientation)
    {
        return orientation == wxVERTICAL ? "vertical" : "horizontal";
    }

    static std::string Grid(const wxGridSizer* grid)
    {
        return "rows=" + std::to_string(grid->GetRows()) +
               " cols=" + std::to_string(grid->GetCols()) +
               " vgap=" + std::to_string(grid->GetVGap()) +
               " hgap=" + std::to_string(grid->GetHGap());
    }

    std::ostringstream m_Out;
};

// The sizer a line "sizer ..." describes, made only to ask VhSizerFlags about its items.
std::unique_ptr<wxSizer> SizerOfKind(const std::string& line)
{
    // For "sizer box vertical" this gives a vertical box sizer; for grids the third word goes
    // unused. Any other kind gives null, and the flags of its items are then not passed to
    // VhSizerFlags.
    std::istringstream in(line);
    std::string word, kind, orientation;
    in >> word >> kind >> orientation;
    if (kind == "box" || kind == "staticbox")
        return std::make_unique<wxBoxSizer>(orientation == "vertical" ? wxVERTICAL : wxHORIZONTAL);
    if (kind == "flexgrid") return std::make_unique<wxFlexGridSizer>(1);
    if (kind == "grid") return std::make_unique<wxGridSizer>(1);
    return nullptr;
}
} // namespace

std::string VhwxDumpWindow(wxWindow* window)
{
    Dumper dumper;
    dumper.Window(window, 0);
    return dumper.Text();
}

// Bits are cleared once named, so wxALL gives ALL and not the four sides as well, while wxLEFT |
// wxTOP fails the test for ALL and gives "LEFT,TOP". Bits without a name follow as one hex number,
// and no flags at all give "0".
std::string VhwxSizerFlagNames(int flags)
{
    std::string names;
    for (const FlagName& flag : kFlagNames)
        if ((flags & flag.bits) == flag.bits)
        {
            names += (names.empty() ? "" : ",") + std::string(flag.name);
            flags &= ~flag.bits;
        }
    if (flags) names += (names.empty() ? "" : ",") + Hex(flags);
    return names.empty() ? "0" : names;
}

int VhwxParseSizerFlagNames(const std::string& names)
{
    int flags = 0;
    std::istringstream in(names);
    for (std::string name; std::getline(in, name, ',');)
    {
        bool known = false;
        for (const FlagName& flag : kFlagNames)
            if (name == flag.name)
            {
                flags |= flag.bits;
                known = true;
            }
        // Base 0 accepts both the plain 0 and the hex numbers that VhwxSizerFlagNames writes. A
        // misspelt name is no number either, so std::stol throws instead of letting it pass.
        if (!known) flags |= int(std::stol(name, nullptr, 0));
    }
    return flags;
}

std::string VhwxNormaliseDump(const std::string& expected)
{
    std::istringstream in(expected);
    std::ostringstream out;
    // The sizers open at each indentation, innermost last.
    std::vector<std::pair<size_t, std::unique_ptr<wxSizer>>> open;
    for (std::string line; std::getline(in, line);)
    {
        const size_t indent = line.find_first_not_of(' ');
        if (indent == std::string::npos) continue;
        // A line closes the sizers at its own depth or deeper. With sizers open at 2 and 6, an
        // item at 4 closes the one at 6 and belongs to the one at 2.
        while (!open.empty() && open.back().first >= indent)
            open.pop_back();
        const std::string body = line.substr(indent);
        // A sizer of unknown kind is pushed too, with a null pointer, so that its items are not
        // taken for those of the sizer around it.
        if (body.rfind("sizer ", 0) == 0) open.emplace_back(indent, SizerOfKind(body));
        const size_t at = body.find(" flags=");
        if (body.rfind("item ", 0) == 0 && at != std::string::npos && !open.empty())
        {
            // The 7 is the length of " flags=". In "item proportion=0 flags=LEFT,TOP border=5" the
            // text is found at 17, so the names run from 24 up to the space at 32. If no space
            // follows, the oversized count makes substr take the rest.
            const size_t start = at + 7;
            const size_t end = body.find(' ', start);
            int flags = VhwxParseSizerFlagNames(body.substr(start, end - start));
            if (open.back().second) flags = VhSizerFlags(open.back().second.get(), flags);
            // Positions were counted without the indentation, so it is added back here. Even
            // unchanged flags are written anew in the table's order: "TOP,LEFT" becomes
            // "LEFT,TOP".
            line = line.substr(0, indent + start) + VhwxSizerFlagNames(flags) +
                   (end == std::string::npos ? "" : body.substr(end));
        }
        out << line << "\n";
    }
    return out.str();
}
