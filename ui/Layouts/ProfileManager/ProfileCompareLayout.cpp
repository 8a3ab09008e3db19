/*
 * Lays out the comparison in a two-column grid above an OK button: picture and profile rows first,
 * then the table of volumes, then the result line. The texts come from two constant arrays that
 * the loops walk in order, so the position of an entry decides its cell. Entries with an empty
 * label still get a control, which holds the cell and can be found by its id.
 */
#include "ProfileCompareLayout.h"

#include "MainFrameLayout.h"
#include "VhError.h"
#include "VhwxLayout.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <iterator>

namespace
{
struct CompareCell
{
    int id;
    const char* label;
};

// The table of gamut volumes, row by row; the empty cells take the dialog's values.
const CompareCell kCompareTable[] = {
    {10100, ""},
    {10101, "Lab-Units"},
    {10102, "Sample"},
    {10103, "Reference"},
    {10104, "Sample"},
    {10105, ""},
    {10106, ""},
    {10107, ""},
    {10108, "Reference"},
    {10109, ""},
    {10110, ""},
    {10111, ""},
    {10112, "Intersection"},
    {10113, ""},
    {10114, ""},
    {10115, ""},
    {10116, "Union"},
    {10117, ""},
    {10118, ""},
    {10119, ""},
};

// Captions and values alternate. Id 10047 is also the reference text in ProfileDetailsPanelLayout,
// so a search by id has to start at the right window.
const CompareCell kCompareRows[] = {
    {10095, "Rendering"}, {10096, ""},          {10097, "Sample"},
    {10098, ""},          {10099, "Reference"}, {10047, ""},
};
} // namespace

wxSizer* ProfileCompareLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    // Comes first, so that a missing picture raises the error before any sizer or text exists.
    wxWindow* picture = MainFrameBanner(parent, 10094);
    if (!picture)
        throw VhError(VhPtrInvalid, "The comparison places its picture 10094, which is missing",
                      __FILE__, __LINE__);
    const int kCompareCaption = wxALL | wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT;
    const int kCompareValue = wxALL | wxALIGN_CENTER_VERTICAL | wxGROW;
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* outer = new wxFlexGridSizer(2, 0, 0);
    VhLayoutAdd(outer, picture, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    auto* rows = new wxFlexGridSizer(2, 0, 0);
    // Even entries are right-aligned captions and odd ones growing values: entry 0 is "Rendering",
    // entry 1 the text 10096 beside it.
    for (size_t i = 0; i < std::size(kCompareRows); ++i)
        VhLayoutAdd(rows, new wxStaticText(parent, kCompareRows[i].id, kCompareRows[i].label), 0,
                    i % 2 ? kCompareValue : kCompareCaption, 5);
    rows->AddGrowableCol(1);
    VhLayoutAdd(outer, rows, 0, kCompareValue, 5);
    // Holds the cell under the picture, so that the table stays below the rows.
    VhLayoutAddSpacer(outer, 20, 20);
    auto* group = new wxStaticBoxSizer(new wxStaticBox(parent, -1, ""), wxVERTICAL);
    // Twenty entries over four columns give five rows; entry 4, "Sample", opens the second row.
    auto* table = new wxGridSizer(4, 0, 0);
    for (const CompareCell& cell : kCompareTable)
        VhLayoutAdd(table, new wxStaticText(parent, cell.id, cell.label), 0, kCompareCaption, 5);
    VhLayoutAdd(group, table, 0, kCompareValue, 5);
    VhLayoutAdd(outer, group, 0, kCompareValue, 5);
    VhLayoutAddSpacer(outer, 20, 20);
    VhLayoutAdd(outer, new wxStaticText(parent, 10120, ""), 0, kCompareValue, 10);
    outer->AddGrowableCol(1);
    VhLayoutAdd(top, outer, 0, kCompareValue, 5);
    VhLayoutAdd(top, new wxButton(parent, wxID_OK, "OK"), 0, kCompareCaption, 5);
    return VhLayoutFinish(parent, top, callFit, setSizer);
}
