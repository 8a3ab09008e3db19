/*
 * Sends single pixels through the lighten, darken and grey filters and compares the resulting
 * channels with worked values. The helper also checks that alpha and the source image are
 * unchanged.
 */
#include "VhwxImageFilters.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace
{
using ImageFiltersRgb = std::array<int, 3>;

ImageFiltersRgb Filtered(const std::function<wxImage(const wxImage&)>& filter,
                         const ImageFiltersRgb& colour)
{
    wxImage image(1, 1);
    image.SetRGB(0, 0, colour[0], colour[1], colour[2]);
    // A new wxImage has no alpha channel; it must be created before SetAlpha can write to it.
    image.InitAlpha();
    image.SetAlpha(0, 0, 77);
    const wxImage result = filter(image);
    EXPECT_EQ(result.GetAlpha(0, 0), 77) << "alpha stays";
    EXPECT_EQ(image.GetRed(0, 0), colour[0]) << "the source image stays";
    return {result.GetRed(0, 0), result.GetGreen(0, 0), result.GetBlue(0, 0)};
}
} // namespace

TEST(VhwxImageFiltersTest, ChannelsMapAsTheFormulasSay)
{
    struct Row
    {
        const char* name;
        std::function<wxImage(const wxImage&)> filter;
        ImageFiltersRgb in;
        ImageFiltersRgb out;
    };
    const auto grey = [](int mode)
    { return [mode](const wxImage& i) { return VhGreyImage(i, mode); }; };
    // Darken fits v / 8 * 6 in integers: 255 gives 31 * 6 = 186, 7 gives 0. Grey takes the mean,
    // 255 / 3 = 85; mode 1 moves it halfway to 255, (85 + 255) / 2 = 170; mode 2 moves each
    // channel halfway to the mean, 170 and 42.
    const Row rows[] = {
        {"lighten 0 100 255", VhLightenImage, {0, 100, 255}, {0, 130, 255}},
        {"lighten 128", VhLightenImage, {128, 128, 128}, {159, 159, 159}},
        {"darken 7 8 255", VhDarkenImage, {7, 8, 255}, {0, 6, 186}},
        {"grey red", grey(0), {255, 0, 0}, {85, 85, 85}},
        {"grey lifted", grey(1), {255, 0, 0}, {170, 170, 170}},
        {"grey halfway", grey(2), {255, 0, 0}, {170, 42, 42}},
        {"grey lifted and halfway", grey(3), {255, 0, 0}, {212, 149, 149}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Filtered(row.filter, row.in), row.out);
    }
}

// A default wxImage has no pixel data, so the filters must return before reading any.
TEST(VhwxImageFiltersTest, AnEmptyImageStaysEmpty)
{
    EXPECT_FALSE(VhLightenImage(wxImage()).IsOk());
    EXPECT_FALSE(VhDarkenImage(wxImage()).IsOk());
    EXPECT_FALSE(VhGreyImage(wxImage(), 0).IsOk());
}
