#pragma once

#include <wx/image.h>

// Filters that derive a button's state pictures from its normal picture. Each works on a copy,
// on the 8-bit RGB channels only; the alpha channel stays as it is.

// Every channel c becomes c + (255 - c) * c / 510: mid tones brighten, black and white stay.
wxImage VhLightenImage(const wxImage& image);
// Every channel c becomes (c / 8) * 6.
wxImage VhDarkenImage(const wxImage& image);
// Mode bit 1 first lifts every channel into the upper half; then the channels become their mean,
// or with mode bit 2 halfway between themselves and their mean.
wxImage VhGreyImage(const wxImage& image, int mode);
