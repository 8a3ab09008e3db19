#pragma once

#include <wx/bitmap.h>
#include <wx/image.h>

// The profile manager page's built-in images: 0 the 24 x 40 swap sign, 1 the 16 x 16 clear
// sign, both with an alpha plane. Any other index gives the null image or bitmap.
wxImage ProfileMgrImage(int index);
wxBitmap ProfileMgrBitmaps(int index);
