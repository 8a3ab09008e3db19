#include "ProfileMgrBitmaps.h"

#include "ProfileMgrBitmapsPixels.h"

namespace
{
// The image takes the program's arrays as they are: static data, never copied or freed.
wxImage WrapProfileMgrPixels(int width, int height, unsigned char* rgb, unsigned char* alpha)
{
    wxImage image(width, height, rgb, true);
    image.SetAlpha(alpha, true);
    return image;
}
} // namespace

wxImage ProfileMgrImage(int index)
{
    using namespace ProfileMgrBitmapsPixels;
    switch (index)
    {
    case 0:
        return WrapProfileMgrPixels(kWidth0, kHeight0, kRgb0, kAlpha0);
    case 1:
        return WrapProfileMgrPixels(kWidth1, kHeight1, kRgb1, kAlpha1);
    default:
        return wxNullImage;
    }
}

wxBitmap ProfileMgrBitmaps(int index)
{
    const wxImage image = ProfileMgrImage(index);
    return image.IsOk() ? wxBitmap(image) : wxNullBitmap;
}
