/*
 * Reuses the shared text field builder with the multi-line style alone, without wxTE_RICH.
 */
#include "ViewICCTextViewLayout.h"

#include "ViewICCTextDumpLayout.h"

#include <wx/textctrl.h>

wxSizer* ViewICCTextViewLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    return ViewICCTextFieldLayout(parent, wxTE_MULTILINE, callFit, setSizer);
}
