/*
 * Checks the six small pictures that LayoutBitmaps returns by index. One table gives the size of
 * each and the way it stores transparency, and both the pixel checks and the enlarged sheet walk
 * through it. The tests need a started toolkit but no window. Indexes outside the table's range
 * must give a null bitmap rather than fail.
 */
#include "LayoutBitmaps.h"

#include "VhwxApp.h"
#include "VhwxTestToolkit.h"

#include <gtest/gtest.h>

#include <wx/image.h>

namespace
{
// How a picture marks the pixels that do not show; each value selects its own checks in the size
// test.
enum class Transparency
{
    None,
    Mask,
    Alpha,
    // No pixel shows at all, by whichever means.
    All
};

struct ImageRow
{
    const char* name;
    int index;
    int width, height;
    Transparency transparency;
};

const ImageRow kImages[] = {
    {"empty placeholder", 0, 16, 15, Transparency::All},
    {"gears", 1, 16, 14, Transparency::None},
    {"error sign", 2, 16, 16, Transparency::Mask},
    {"message sign", 3, 16, 16, Transparency::Mask},
    {"alert triangle", 4, 16, 16, Transparency::Alpha},
    {"cross", 5, 8, 8, Transparency::Alpha},
};

class LayoutBitmapsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        VhwxStartToolkit([] { return new VhwxApp; });
        // Saving the sheet as PNG needs the PNG handler registered.
        wxInitAllImageHandlers();
    }

    // Pixels that show, whatever way the image keeps its transparency.
    static int Opaque(const wxImage& image)
    {
        int count = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                if (!image.IsTransparent(x, y)) ++count;
        return count;
    }
};
} // namespace

TEST_F(LayoutBitmapsTest, SizesAndTransparencyOfTheSixImages)
{
    for (const ImageRow& row : kImages)
    {
        SCOPED_TRACE(row.name);
        const wxBitmap bitmap = LayoutBitmaps(row.index);
        ASSERT_TRUE(bitmap.IsOk());
        EXPECT_EQ(bitmap.GetSize(), wxSize(row.width, row.height));
        const wxImage image = bitmap.ConvertToImage();
        const int pixels = row.width * row.height;
        switch (row.transparency)
        {
        case Transparency::All:
            EXPECT_EQ(Opaque(image), 0);
            break;
        case Transparency::None:
            EXPECT_EQ(bitmap.GetMask(), nullptr);
            EXPECT_FALSE(image.HasAlpha());
            EXPECT_EQ(Opaque(image), pixels);
            EXPECT_EQ(image.GetRed(0, 0), 234);
            break;
        case Transparency::Mask:
        {
            ASSERT_NE(bitmap.GetMask(), nullptr);
            const int visible = Opaque(image);
            // For a 16 by 16 sign this means more than 128 and fewer than 256 visible pixels, so
            // the mask hides something but not most of the picture.
            EXPECT_GT(visible, pixels / 2);
            EXPECT_LT(visible, pixels);
            // The corner lies outside the sign and the centre inside it, which would fail if the
            // mask were inverted.
            EXPECT_TRUE(image.IsTransparent(0, 0));
            EXPECT_FALSE(image.IsTransparent(8, 8));
            break;
        }
        case Transparency::Alpha:
        {
            EXPECT_TRUE(image.HasAlpha());
            const int visible = Opaque(image);
            // Some pixels must show and some must not, so neither an empty nor a solid picture
            // passes.
            EXPECT_GT(visible, 0);
            EXPECT_LT(visible, pixels);
            EXPECT_EQ(image.GetAlpha(0, 0), 0);
            break;
        }
        }
    }
}

TEST_F(LayoutBitmapsTest, IndexesOutsideTheSixGiveTheNullBitmap)
{
    // Index 6 is the first past the end and -1 the last before the start.
    for (const int index : {-1, 6, 1000, -1000})
    {
        SCOPED_TRACE(index);
        EXPECT_FALSE(LayoutBitmaps(index).IsOk());
    }
}

TEST_F(LayoutBitmapsTest, EnlargedScreenshotOfTheSixImages)
{
    // One cell of 80 pixels for each picture: 16 pixels enlarged four times are 64, with a margin
    // of 8 on both sides.
    wxImage sheet(6 * 80, 80);
    sheet.SetRGB(wxRect(0, 0, 6 * 80, 80), 255, 255, 255);
    for (const ImageRow& row : kImages)
    {
        wxImage image = LayoutBitmaps(row.index).ConvertToImage();
        // Turns a mask into alpha values, or makes the picture fully opaque if it has none, so the
        // loop below can call GetAlpha on all six.
        if (!image.HasAlpha()) image.InitAlpha();
        // Nearest keeps every source pixel a sharp 4 by 4 block; smoothing would blur the edges to
        // be inspected.
        const wxImage large = image.Scale(row.width * 4, row.height * 4, wxIMAGE_QUALITY_NEAREST);
        for (int y = 0; y < large.GetHeight(); ++y)
            for (int x = 0; x < large.GetWidth(); ++x)
            {
                const int a = large.GetAlpha(x, y);
                const int sx = row.index * 80 + 8 + x, sy = 8 + y;
                // Transparent pixels show a light chequer, so the eye can tell them apart.
                const int back = ((x / 8 + y / 8) % 2) ? 200 : 255;
                // Blends by alpha: 0 gives the ground and 255 the picture. A channel of 100 at
                // alpha 51 over 255 gives (5100 + 52020) / 255 = 224.
                auto mix = [&](int c) { return (c * a + back * (255 - a)) / 255; };
                sheet.SetRGB(sx, sy, mix(large.GetRed(x, y)), mix(large.GetGreen(x, y)),
                             mix(large.GetBlue(x, y)));
            }
    }
    EXPECT_TRUE(sheet.SaveFile(VH_TEST_BINARY_DIR "/layout-bitmaps.png", wxBITMAP_TYPE_PNG));
}
