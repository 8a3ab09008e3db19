#include "VhwxPelto3Icon.h"

#include "VhwxPelto3IconPixels.h"

#include <wx/image.h>

#include <cstdlib>
#include <cstring>

wxBitmap VhPelto3Icon16()
{
    using namespace VhwxPelto3IconPixels;
    const int pixels = kSize * kSize;
    // wxImage frees the planes it is given with free().
    auto* rgb = static_cast<unsigned char*>(std::malloc(size_t(pixels) * 3));
    auto* alpha = static_cast<unsigned char*>(std::malloc(size_t(pixels)));
    for (int i = 0; i < pixels; ++i)
    {
        std::memcpy(rgb + 3 * i, kRgba + 4 * i, 3);
        alpha[i] = kRgba[4 * i + 3];
    }
    return wxBitmap(wxImage(kSize, kSize, rgb, alpha));
}
