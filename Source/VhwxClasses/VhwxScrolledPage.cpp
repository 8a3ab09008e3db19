#include "VhwxScrolledPage.h"

#include "VhwxLayout.h"

#include <wx/sizer.h>

namespace
{
void ForgetBestSizes(wxWindow* window)
{
    window->InvalidateBestSize();
    for (wxWindow* child : window->GetChildren())
        if (!child->IsTopLevel()) ForgetBestSizes(child);
}
} // namespace

VhwxScrolledPage::VhwxScrolledPage(wxWindow* book)
    : wxScrolledWindow(book, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                       wxTAB_TRAVERSAL | wxBORDER_NONE | wxHSCROLL | wxVSCROLL, "panel")
{
    SetScrollRate(10, 10);
}

wxSize VhwxScrolledPage::DoGetBestSize() const
{
    // The toolkit's scrolled window asks for no more than its least size, which would squeeze
    // the content into the visible part instead of scrolling it.
    if (wxSizer* sizer = GetSizer()) return sizer->GetMinSize();
    return wxScrolledWindow::DoGetBestSize();
}

void VhwxScrolledPage::Refit()
{
    ForgetBestSizes(this);
    VhLayoutFitContainers(this);
    SetVirtualSize(GetBestVirtualSize());
    Layout();
}
