#pragma once

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/string.h>

// A PNG file the program ships, from the current folder or else beside the program
// (VhFindProgramFile); a name with a folder is read where it says. A missing, unreadable or damaged file gives the empty image, without a message to the user.
wxImage VhReadPngImage(const wxString& file);
// The same as a bitmap; the null bitmap when the image is empty.
wxBitmap VhReadPngBitmap(const wxString& file);

class wxDC;

// Fills the rectangle with the colour, edges included. The brush alone does it: a one-pixel pen
// of the same colour is drawn half a pixel off on GTK and blends the bottom and right edges.
void VhFillRect(wxDC& dc, const wxColour& colour, const wxRect& rect);
