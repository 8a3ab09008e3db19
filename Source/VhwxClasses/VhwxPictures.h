#pragma once

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/string.h>

// A PNG file named relative to the current folder, as the program's pictures are found beside it.
// A missing, unreadable or damaged file gives the empty image, without a message to the user.
wxImage VhReadPngImage(const wxString& file);
// The same as a bitmap; the null bitmap when the image is empty.
wxBitmap VhReadPngBitmap(const wxString& file);
