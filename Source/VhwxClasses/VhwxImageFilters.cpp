/*
 * Computes changed copies of an image byte by byte and leaves the source untouched. Lighten and
 * darken treat each channel alone through MapChannels, while grey needs whole pixels; an invalid
 * image comes back as an invalid copy.
 */
#include "VhwxImageFilters.h"

namespace
{
template <class F> wxImage MapChannels(const wxImage& image, F map)
{
    wxImage copy = image.Copy();
    if (!copy.IsOk()) return copy;
    unsigned char* data = copy.GetData();
    const long count = long(copy.GetWidth()) * copy.GetHeight() * 3;
    for (long i = 0; i < count; ++i)
        data[i] = static_cast<unsigned char>(map(data[i]));
    return copy;
}
} // namespace

wxImage VhLightenImage(const wxImage& image)
{
    // The gain peaks near the middle: 128 becomes 128 + 127 * 128 / 510 = 159.
    return MapChannels(image, [](int c) { return c + (255 - c) * c / 510; });
}

wxImage VhDarkenImage(const wxImage& image)
{
    // Dividing first drops the remainder: 255 becomes 31 * 6 = 186, and values below 8 become 0.
    return MapChannels(image, [](int c) { return c / 8 * 6; });
}

wxImage VhGreyImage(const wxImage& image, int mode)
{
    wxImage copy = image.Copy();
    if (!copy.IsOk()) return copy;
    unsigned char* pixel = copy.GetData();
    const long count = long(copy.GetWidth()) * copy.GetHeight();
    for (long i = 0; i < count; ++i, pixel += 3)
    {
        int channels[3] = {pixel[0], pixel[1], pixel[2]};
        if (mode & 1)
        {
            for (int& c : channels)
                c = 128 + c * 127 / 255;
        }
        const int grey = (channels[0] + channels[1] + channels[2]) / 3;
        // With neither bit set, 200, 100, 0 becomes 100 throughout; with bit 2 it becomes 150,
        // 100, 50.
        for (int k = 0; k < 3; ++k)
            pixel[k] = static_cast<unsigned char>(mode & 2 ? (channels[k] + grey) / 2 : grey);
    }
    return copy;
}
