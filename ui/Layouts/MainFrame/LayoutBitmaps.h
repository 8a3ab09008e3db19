#pragma once

#include <wx/bitmap.h>

// The layouts' built-in images: 0 an empty 16 x 15 placeholder, 1 two gear wheels, 2 to 4 the
// status signs of errors, messages and alerts, 5 a small cross. Any other index gives the null
// bitmap.
wxBitmap LayoutBitmaps(int index);

// A bitmap of a copy of the pixels: RGB rows from the top and, where given, one alpha byte per
// pixel.
wxBitmap LayoutBitmapFromPixels(int width, int height, const unsigned char* rgb,
                                const unsigned char* alpha);
