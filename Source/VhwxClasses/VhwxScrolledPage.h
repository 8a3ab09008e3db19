#pragma once

#include <wx/scrolwin.h>

// A page of a book that scrolls where the book is smaller than its content: its best size is
// its content's whole size, so that the content keeps that size inside it, and a book that is
// given a smaller least size shows the page with scroll bars.
class VhwxScrolledPage : public wxScrolledWindow
{
public:
    explicit VhwxScrolledPage(wxWindow* book);

    // Measures the content again, notebooks included, once the toolkit knows the sizes its
    // controls take on screen, and lays it out in that size.
    void Refit();

protected:
    wxSize DoGetBestSize() const override;
};
