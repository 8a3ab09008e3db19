/*
 * Builds a row with a choice and two buttons above a page book, which is given one page built by
 * the text dump layout.
 */
#include "ViewICCModePagesLayout.h"

#include "ViewICCTextDumpLayout.h"
#include "VhwxBook.h"
#include "VhwxLayout.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>

wxSizer* ViewICCModePagesLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* modes = new wxBoxSizer(wxHORIZONTAL);
    const wxString items[] = {"ChoiceItem"};
    VhLayoutAdd(modes, new wxChoice(parent, 10005, wxDefaultPosition, wxSize(200, -1), 1, items));
    VhLayoutAddSpacer(modes, 20, 20, 1);
    VhLayoutAdd(modes, new wxButton(parent, 10006, "Commit"));
    auto* reset = new wxButton(parent, 10007, "Reset");
    // Reset starts disabled, so the code that uses this panel has to enable it.
    reset->Enable(false);
    VhLayoutAdd(modes, reset);
    VhLayoutAdd(top, modes, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxBOTTOM);
    auto* book = new VhwxBook(parent, 10008);
    // The layout function itself is handed over, which is why all layouts of this kind share one
    // signature.
    VhLayoutAddPage(book, "Seite", ViewICCTextDumpLayout);
    VhLayoutAdd(top, book, 2, wxEXPAND, 0);
    return VhLayoutFinish(parent, top, callFit, setSizer);
}
