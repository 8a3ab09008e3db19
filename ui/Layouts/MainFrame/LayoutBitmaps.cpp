/*
 * Turns compiled-in images, or pixel planes passed by a caller, into bitmaps. The planes are
 * copied first because wxImage takes ownership of them, and two of the built-in pictures get their
 * transparency from a mask colour instead of an alpha plane.
 */
#include "LayoutBitmaps.h"

#include "LayoutBitmapsPixels.h"

#include <wx/image.h>

#include <cstdlib>
#include <cstring>

namespace
{
// The header reads 16 columns, 15 rows, one colour and one character per pixel. That colour is
// None, so the whole picture is transparent.
const char* const kEmptyXpm[] = {
    "16 15 1 1",        ". c None",         "................", "................",
    "................", "................", "................", "................",
    "................", "................", "................", "................",
    "................", "................", "................", "................",
    "................",
};

// wxImage frees the planes it is given with free().
unsigned char* Copy(const unsigned char* data, size_t size)
{
    auto* copy = static_cast<unsigned char*>(std::malloc(size));
    std::memcpy(copy, data, size);
    return copy;
}

wxBitmap Masked(int width, int height, const unsigned char* rgb)
{
    wxBitmap bitmap = LayoutBitmapFromPixels(width, height, rgb, nullptr);
    // Pixels of exactly this grey become transparent. The bitmap takes ownership of the mask.
    bitmap.SetMask(new wxMask(bitmap, wxColour(232, 232, 232)));
    return bitmap;
}
} // namespace

wxBitmap LayoutBitmapFromPixels(int width, int height, const unsigned char* rgb,
                                const unsigned char* alpha)
{
    // Sets how much is read from the caller's arrays: a 16 x 16 picture needs 768 bytes of RGB
    // and, if given, 256 of alpha.
    const size_t pixels = size_t(width) * size_t(height);
    wxImage image(width, height, Copy(rgb, pixels * 3));
    if (alpha) image.SetAlpha(Copy(alpha, pixels));
    return wxBitmap(image);
}

wxBitmap LayoutBitmaps(int index)
{
    using namespace LayoutBitmapsPixels;
    switch (index)
    {
    case 0:
        return wxBitmap(kEmptyXpm);
    case 1:
        return LayoutBitmapFromPixels(kWidth1, kHeight1, kRgb1, nullptr);
    case 2:
        return Masked(kWidth2, kHeight2, kRgb2);
    case 3:
        return Masked(kWidth3, kHeight3, kRgb3);
    case 4:
        return LayoutBitmapFromPixels(kWidth4, kHeight4, kRgb4, kAlpha4);
    case 5:
        return LayoutBitmapFromPixels(kWidth5, kHeight5, kRgb5, kAlpha5);
    default:
        return wxNullBitmap;
    }
}
