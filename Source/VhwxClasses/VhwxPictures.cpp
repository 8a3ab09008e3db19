#include "VhwxPictures.h"

#include <wx/dc.h>
#include <wx/filename.h>
#include <wx/log.h>

wxImage VhReadPngImage(const wxString& file)
{
    // A folder of that name is no picture.
    if (file.empty() || !wxFileName::FileExists(file)) return wxImage();
    wxLogNull quiet;
    wxImage image;
    if (!image.LoadFile(file, wxBITMAP_TYPE_PNG)) return wxImage();
    return image;
}

wxBitmap VhReadPngBitmap(const wxString& file)
{
    const wxImage image = VhReadPngImage(file);
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

void VhFillRect(wxDC& dc, const wxColour& colour, const wxRect& rect)
{
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(colour));
    dc.DrawRectangle(rect);
}
