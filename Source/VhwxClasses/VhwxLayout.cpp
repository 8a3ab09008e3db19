#include "VhwxLayout.h"

#include "VhwxUtils.h"

#include <wx/bookctrl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/window.h>

wxSizerItem* VhLayoutAdd(wxSizer* sizer, wxWindow* window, int proportion, int flags, int border)
{
    return sizer->Add(window, proportion, VhSizerFlags(sizer, flags), border);
}

wxSizerItem* VhLayoutAdd(wxSizer* sizer, wxSizer* child, int proportion, int flags, int border)
{
    return sizer->Add(child, proportion, VhSizerFlags(sizer, flags), border);
}

wxSizerItem* VhLayoutAddSpacer(wxSizer* sizer, int width, int height, int proportion, int flags,
                               int border)
{
    return sizer->Add(width, height, proportion, VhSizerFlags(sizer, flags), border);
}

wxSizer* VhLayoutFinish(wxWindow* parent, wxSizer* top, bool callFit, bool setSizer)
{
    if (!setSizer) return top;
    parent->SetSizer(top, true);
    if (callFit) top->SetSizeHints(parent);
    return top;
}

wxPanel* VhLayoutAddPage(wxBookCtrlBase* book, const wxString& text, VhLayoutBuilder builder)
{
    auto* page = new wxPanel(book, -1, wxDefaultPosition, wxDefaultSize,
                             wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    builder(page, false, true);
    book->AddPage(page, text, false);
    return page;
}
