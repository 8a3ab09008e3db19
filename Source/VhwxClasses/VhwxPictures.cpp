/*
 * Loads PNG files as images or bitmaps, with an empty result for any failure it detects, and fills
 * plain rectangles.
 */
#include "VhwxPictures.h"

#include "VhwxProgramFiles.h"
#include "VhwxUtils.h"

#include <wx/dc.h>
#include <wx/filename.h>
#include <wx/log.h>

wxImage VhReadPngImage(const wxString& file)
{
    if (file.empty()) return wxImage();
    const wxString path = VhToWxString(VhFindProgramFile(VhPathFromWxString(file)).GetPath());
    // A folder of that name is no picture.
    if (path.empty() || !wxFileName::FileExists(path)) return wxImage();
    // Silences the toolkit's log messages until the function returns, so a damaged file brings up
    // no error box.
    wxLogNull quiet;
    wxImage image;
    if (!image.LoadFile(path, wxBITMAP_TYPE_PNG)) return wxImage();
    return image;
}

wxBitmap VhReadPngBitmap(const wxString& file)
{
    const wxImage image = VhReadPngImage(file);
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

void VhFillRect(wxDC& dc, const wxColour& colour, const wxRect& rect)
{
    // The pen and brush stay set on the context afterwards.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(colour));
    dc.DrawRectangle(rect);
}
