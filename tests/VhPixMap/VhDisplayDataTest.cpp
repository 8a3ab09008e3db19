/*
 * Checks how a source image becomes the RGB picture on screen: a channel view is applied, the
 * colours are converted, and the result is turned and scaled into the caller's buffer. Lab colours
 * go through the monitor's profile when one can be read, while RGB is passed on unchanged and ink
 * colours take a route without the monitor. References are computed beside the display, with
 * LittleCMS or an explicit chain of conversions, and compared byte by byte. The monitor lookup is
 * shared by the whole process, so a test installs it before building its display and resets it
 * afterwards.
 */
#include "VhDisplayData.h"

#include "../VhSystem/VhMonitorTestTools.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhLinkGenericTrafo.h"
#include "VhPixMapTools.h"
#include "VhPixMapTestTools.h"
#include "VhTrafoList.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// Both the display and the LittleCMS references read this file, so it has to be installed where
// the tests run.
const char* const MonitorProfile = "/usr/share/color/icc/colord/sRGB.icc";

// Installs a monitor lookup for one test and brings back the default after it.
class LookupScope
{
public:
    // Declare the scope before the display, which then finds the lookup in place while it builds
    // its image and is destroyed before the lookup is reset.
    explicit LookupScope(VhMonitorProfileLookup lookup)
    {
        VhSetMonitorProfileLookup(std::move(lookup));
    }
    // An empty lookup brings back the default, not the lookup that was set before, so an inner
    // scope would also end the effect of an outer one.
    ~LookupScope() { VhSetMonitorProfileLookup(VhMonitorProfileLookup()); }
    // A copy would reset the shared lookup when it dies, while the first scope is still meant to
    // hold it.
    LookupScope(const LookupScope&) = delete;
    LookupScope& operator=(const LookupScope&) = delete;
};

VhMonitorProfileLookup FileLookup(const std::string& path)
{
    // The path is captured by value because the lookup outlives the argument. The monitor number
    // is ignored, and the file is not checked, so a missing or broken one can be handed out on
    // purpose.
    return [path](int32_t) { return VhFileSpec(VhString(path.c_str())); };
}

// A 3 x 2 RGB image whose pixel (x, y) has red 10 x, green 10 y and blue 7.
VhObjectPtr<VhPixMap> NumberedImage()
{
    VhObjectPtr<VhPixMap> image(new VhPixMap, true);
    image->Create(3, 2, VhColorTypeRGB, VhPixMapFormat8, 0, 0);
    // Red and green carry the coordinates, so a colour read back tells which source pixel it came
    // from: (2, 1) gives 20, 10, 7.
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
            image->SetPixel(x, y, VhVector(3, VhColorTypeRGB, 10.0 * x, 10.0 * y, 7.0));
    return image;
}

// The gap between two pictures in 8-bit codes, over all bytes of all channels.
struct Difference
{
    int32_t largest = 0;
    double mean = 0.0;
};

Difference Compare(const std::string& a, const std::string& b)
{
    Difference d;
    EXPECT_EQ(a.size(), b.size());
    // Different sizes have already failed the test above, so the zeros returned here cannot hide
    // them. Two empty strings also stop here, before the division by the size.
    if (a.size() != b.size() || a.empty()) return d;
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        // Plain char may be signed: without the step through uint8_t, codes 255 and 0 would seem 1
        // apart. The subtraction is done in int32_t so that it can go negative before abs.
        const int32_t delta = std::abs(int32_t(uint8_t(a[i])) - int32_t(uint8_t(b[i])));
        d.largest = std::max(d.largest, delta);
        sum += delta;
    }
    d.mean = sum / double(a.size());
    return d;
}

// The image through the chain, colour by colour, without a sampled link.
std::string ThroughChain(VhPixMap& image, VhTrafo& chain)
{
    VhObjectPtr<VhPixMap> out(new VhPixMap, true);
    out->Create(image.GetWidth(), image.GetHeight(), VhColorTypeRGB, VhPixMapFormat8, 0, 0);
    for (int32_t y = 0; y < image.GetHeight(); ++y)
        for (int32_t x = 0; x < image.GetWidth(); ++x)
        {
            VhVector rgb = chain.Apply(image.GetPixel(x, y));
            // A conversion can leave the range of 8-bit codes for colours RGB cannot show, so the
            // result is held to 0 to 255 before it is stored.
            rgb.Clip(0.0, 255.0);
            out->SetPixel(x, y, rgb);
        }
    return PixelBytes(*out);
}

// Device values to RGB as the display does it without a monitor: the image's own conversion
// to Lab, then the converter's Lab to RGB.
VhObjectPtr<VhTrafoList> DeviceChain(const VhPixMap& image)
{
    // The order matters: each step takes the colour type the one before it delivers, so Lab has to
    // be reached before the Lab to RGB step.
    VhObjectPtr<VhTrafoList> chain(new VhTrafoList, true);
    chain->Append(VhMakeDisplayTrafo(image, VhColorTypeLab), true);
    chain->Append(new VhDefaultColorTrafo(VhColorTypeLab, VhColorTypeRGB), true);
    return chain;
}

// Lab colours well inside the monitor's gamut: an RGB grid of 9 steps from 64 to 192 through
// LittleCMS. Nearer the gamut's surface the sampled link is up to about 10 codes off an exact
// conversion where the tone curve starts steeply, and beyond it the link interpolates across
// the clipping between its nodes.
VhObjectPtr<VhPixMap> LabImage()
{
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHPROFILE monitor = cmsOpenProfileFromFile(MonitorProfile, "r");
    cmsHTRANSFORM toLab = cmsCreateTransform(monitor, TYPE_RGB_8, lab, TYPE_Lab_DBL,
                                             INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    const int32_t n = 9;
    VhObjectPtr<VhPixMap> image(new VhPixMap, true);
    // The cube of 9 x 9 x 9 colours is laid out flat, 81 wide and 9 high.
    image->Create(n * n, n, VhColorTypeLab, VhPixMapFormat8, 0, 0);
    for (int32_t y = 0; y < n; ++y)
        for (int32_t x = 0; x < n * n; ++x)
        {
            // The row gives red, the column within a block of 9 gives green and the block gives
            // blue. Pixel (10, 2) is 96, 80, 80, and the last one, (80, 8), is 192 in all three.
            const uint8_t rgb[3] = {uint8_t(64 + 16 * y), uint8_t(64 + 16 * (x % n)),
                                    uint8_t(64 + 16 * (x / n))};
            cmsCIELab out;
            cmsDoTransform(toLab, rgb, &out, 1);
            image->SetPixel(x, y, VhVector(3, VhColorTypeLab, out.L, out.a, out.b));
        }
    // The transform and both profiles are LittleCMS handles that nothing else frees, so each is
    // released here.
    cmsDeleteTransform(toLab);
    cmsCloseProfile(monitor);
    cmsCloseProfile(lab);
    return image;
}
} // namespace

// Display coordinates are mapped back to the source. With a 3 x 2 source, 90 degrees reads source
// (2 - y, x), 180 reads (2 - x, 1 - y) and 270 reads (y, 1 - x), so 90 is a turn to the left: the
// top right source pixel lands at the top left.
TEST(VhDisplayData, PixelColourFollowsTheRotation)
{
    struct Row
    {
        int32_t rotation;
        int32_t x, y;
        int32_t sourceX, sourceY;
    };
    // The turned image of a 3 x 2 source is 2 x 3 at 90 and 270 degrees.
    const Row rows[] = {{0, 2, 1, 2, 1},   {0, 0, 0, 0, 0},   {90, 0, 0, 2, 0},  {90, 1, 2, 0, 1},
                        {180, 0, 0, 2, 1}, {180, 2, 1, 0, 0}, {270, 0, 0, 0, 1}, {270, 1, 2, 2, 0}};
    // The pointer from NumberedImage dies at the end of this statement, so the display has to hold
    // its own reference to the image.
    DisplayDataPixmap display(NumberedImage().Get(), false, 0);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.rotation);
        // Shows the position as two digits in a failure message, 12 for (1, 2).
        SCOPED_TRACE(row.x * 10 + row.y);
        display.SetRotation(row.rotation);
        VhVector out;
        display.GetPixelColor(out, row.x, row.y);
        ASSERT_EQ(out.GetSize(), 3);
        EXPECT_EQ(out.GetType(), VhColorTypeRGB);
        EXPECT_EQ(out[0], 10.0 * row.sourceX);
        EXPECT_EQ(out[1], 10.0 * row.sourceY);
        // The turned display image shows the same pixel there.
        EXPECT_TRUE(VhVectorsEqual(display.GetDisplayImage()->GetPixel(row.x, row.y), out));
    }
    // At 90 degrees the display is 2 x 3. Column 2 exists in the unturned source but not here, so
    // the limits have to follow the turned size.
    for (const auto& [x, y] : {std::pair{-1, 0}, std::pair{0, 3}, std::pair{2, 0}})
    {
        display.SetRotation(90);
        // Starting with three entries shows that a position outside empties the vector and does
        // not just leave it alone.
        VhVector out(3);
        display.GetPixelColor(out, x, y);
        EXPECT_EQ(out.GetSize(), 0) << x << " " << y;
    }
}

TEST(VhDisplayData, ZoomRotationAndSize)
{
    struct Row
    {
        const char* name;
        double zoom;
        int32_t rotation;
        int32_t stored;
        int32_t width, height;
    };
    // Angles are absolute and brought into 0 to 359: 450 - 360 is 90, and -90 + 360 is 270. The
    // turn swaps the sides before the zoom applies, so 3 x 2 at 270 degrees and zoom 2 is 4 x 6.
    // At zoom 0.5 the width 1.5 truncates to 1.
    const Row rows[] = {
        {"as it is", 1.0, 0, 0, 3, 2},           {"a quarter turn swaps", 1.0, 90, 90, 2, 3},
        {"450 is 90", 1.0, 450, 90, 2, 3},       {"-90 is 270", 1.0, -90, 270, 2, 3},
        {"half turn", 1.0, 180, 180, 3, 2},      {"zoom 2", 2.0, 270, 270, 4, 6},
        {"zoom 0.5 truncates", 0.5, 0, 0, 1, 1},
    };
    DisplayDataPixmap display(NumberedImage().Get(), false, 0);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        display.SetZoom(row.zoom);
        display.SetRotation(row.rotation);
        EXPECT_EQ(display.GetRotation(), row.stored);
        EXPECT_EQ(display.GetWidth(), row.width);
        EXPECT_EQ(display.GetHeight(), row.height);
    }
    display.SetZoom(0.5);
    // 50.5 truncates to 50, so the way back gives 100 and not 101.
    EXPECT_EQ(display.ToScreen(101), 50);
    EXPECT_EQ(display.FromScreen(50), 100);
    // Zoom 0 is accepted. Going back from the screen would divide by it, so the value is returned
    // unchanged.
    display.SetZoom(0.0);
    EXPECT_EQ(display.FromScreen(37), 37);
    EXPECT_EQ(display.ToScreen(37), 0);
    // A negative, undefined or infinite zoom is refused with an error.
    for (const double bad : {-1.0, std::nan(""), HUGE_VAL})
        EXPECT_EQ(VhErrorCodeOf([&] { display.SetZoom(bad); }), VhArgErr) << bad;
    EXPECT_EQ(VhErrorCodeOf([&] { display.SetRotation(45); }), VhArgErr);
    // The refused angle leaves the rotation of the last row in place.
    EXPECT_EQ(display.GetRotation(), 0);
    EXPECT_EQ(display.GetResolution(), 72);
}

// A display without a source has size zero and still answers every call made here without an
// error.
TEST(VhDisplayData, NoSourceShowsNothing)
{
    DisplayDataPixmap display(nullptr, false, 0);
    EXPECT_EQ(display.GetWidth(), 0);
    EXPECT_EQ(display.GetHeight(), 0);
    VhVector out(3);
    display.GetPixelColor(out, 0, 0);
    EXPECT_EQ(out.GetSize(), 0);
    // Room for 2 x 2 pixels of three bytes, filled with a value other than 0 so that the clearing
    // can be seen.
    std::vector<uint8_t> buffer(12, 0xAB);
    display.GetImageData(buffer.data(), 0, 0, 2, 2);
    EXPECT_EQ(buffer, std::vector<uint8_t>(12, 0));
    // The mode is remembered even though there is no image to apply it to.
    display.SetViewMode(103);
    EXPECT_EQ(display.GetViewMode(), 103);
    EXPECT_EQ(display.GetDisplayImage(), nullptr);
}

TEST(VhDisplayData, RGBSourceIsShownAsItIs)
{
    VhObjectPtr<VhPixMap> source = RandomImage(5, 4, VhColorTypeRGB, VhPixMapFormat8, 3);
    // A readable profile is in place, so equal bytes show that RGB does not pass through it.
    LookupScope scope(FileLookup(MonitorProfile));
    DisplayDataPixmap display(source.Get(), false, 0);
    EXPECT_EQ(display.GetDisplayImage()->GetColorType(), VhColorTypeRGB);
    EXPECT_EQ(PixelBytes(*display.GetDisplayImage()), PixelBytes(*source));
    EXPECT_EQ(display.GetSource(), source.Get());
    // One reference belongs to the test and one to the display.
    EXPECT_EQ(source->GetRefCount(), 2);
}

// The display converts through a sampled link and the reference converts each pixel directly,
// which is why small differences are allowed.
TEST(VhDisplayData, LabThroughTheMonitorProfileMatchesLittleCMS)
{
    VhObjectPtr<VhPixMap> source = LabImage();
    LookupScope scope(FileLookup(MonitorProfile));
    DisplayDataPixmap display(source.Get(), false, 1);

    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHPROFILE monitor = cmsOpenProfileFromFile(MonitorProfile, "r");
    ASSERT_NE(monitor, nullptr);
    cmsHTRANSFORM transform = cmsCreateTransform(lab, TYPE_Lab_DBL, monitor, TYPE_RGB_8,
                                                 INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    ASSERT_NE(transform, nullptr);
    std::string expected;
    for (int32_t y = 0; y < source->GetHeight(); ++y)
        for (int32_t x = 0; x < source->GetWidth(); ++x)
        {
            // Taking the colour back from the image gives the reference the same stored value the
            // display starts from, not the one LabImage computed before storing it.
            const VhVector v = source->GetPixel(x, y);
            const cmsCIELab in = {v[0], v[1], v[2]};
            uint8_t rgb[3];
            cmsDoTransform(transform, &in, rgb, 1);
            expected.append(reinterpret_cast<const char*>(rgb), 3);
        }
    cmsDeleteTransform(transform);
    cmsCloseProfile(monitor);
    cmsCloseProfile(lab);

    const Difference d = Compare(PixelBytes(*display.GetDisplayImage()), expected);
    EXPECT_LE(d.largest, 3);
    EXPECT_LT(d.mean, 1.0);
    std::printf("Lab through the monitor profile against LittleCMS: largest %d, mean %.3f\n",
                d.largest, d.mean);
}

TEST(VhDisplayData, DeviceColoursSkipTheMonitor)
{
    struct Row
    {
        const char* name;
        VhColorType type;
    };
    // The profile is available to the display, yet the reference chain below leaves it out.
    LookupScope scope(FileLookup(MonitorProfile));
    for (const Row& row : {Row{"CMYK", VhColorTypeCMYK}, Row{"CMY", VhColorTypeCMY}})
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhPixMap> source = RandomImage(16, 16, row.type, VhPixMapFormat8, 5);
        DisplayDataPixmap display(source.Get(), false, 0);
        const Difference d = Compare(PixelBytes(*display.GetDisplayImage()),
                                     ThroughChain(*source, *DeviceChain(*source)));
        EXPECT_LE(d.largest, 3);
        EXPECT_LT(d.mean, 1.0);
        std::printf("%s without the monitor against the exact chain: largest %d, mean %.3f\n",
                    row.name, d.largest, d.mean);
    }
}

// Whatever goes wrong in finding or reading the profile, building the display must succeed and
// give the same bytes as having no monitor profile.
TEST(VhDisplayData, UnreadableMonitorProfileFallsBack)
{
    struct Row
    {
        const char* name;
        VhMonitorProfileLookup lookup;
    };
    const std::filesystem::path notAProfile = VhTestFolder() / "monitor.icc";
    VhWriteTestFile(notAProfile, "not a profile");
    VhObjectPtr<VhPixMap> source = LabImage();
    // Without a monitor, Lab goes straight to the converter's RGB.
    VhObjectPtr<VhTrafoList> plain(new VhTrafoList, true);
    plain->Append(new VhDefaultColorTrafo(VhColorTypeLab, VhColorTypeRGB), true);
    std::string withoutMonitor;
    {
        // This baseline is made under the default lookup, before a row installs its own.
        DisplayDataPixmap display(source.Get(), false, 2);
        withoutMonitor = PixelBytes(*display.GetDisplayImage());
    }
    // The converter's RGB is not the monitor's: a few of these colours lie near its surface,
    // where the link strays further, so only the mean is held here.
    EXPECT_LT(Compare(withoutMonitor, ThroughChain(*source, *plain)).mean, 1.0);
    const Row rows[] = {
        {"a file that is no profile", FileLookup(notAProfile.string())},
        {"a missing file", FileLookup((VhTestFolder() / "missing.icc").string())},
        {"a lookup that fails", [](int32_t) -> VhFileSpec { VH_THROW(VhNoSystemProfile); }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        LookupScope scope(row.lookup);
        DisplayDataPixmap display(source.Get(), false, 2);
        // Both sides take the same route here, so the bytes have to be equal and no tolerance is
        // needed.
        EXPECT_EQ(PixelBytes(*display.GetDisplayImage()), withoutMonitor);
    }
    // The default asks the monitor manager: a monitor without a profile, then one with.
    VhScopedFakeDisplay display;
    display->AddMonitor("DP-1", VhRect(0, 0, 1920, 1080), true);
    // With one monitor, number 0 exists but has no profile, while number 1 is out of range, and
    // the two cases give different errors.
    EXPECT_EQ(VhErrorCodeOf([] { VhLookUpMonitorProfile(0); }), VhNoSystemProfile);
    EXPECT_EQ(VhErrorCodeOf([] { VhLookUpMonitorProfile(1); }), VhIndexError);
    // The profile is set after a failed lookup and found by the next one, so the failure must not
    // be remembered.
    display->monitors[0].profile = VhFileSpec("/usr/share/color/icc/colord/AdobeRGB1998.icc");
    EXPECT_EQ(VhTestStr(VhLookUpMonitorProfile(0).GetPath()),
              "/usr/share/color/icc/colord/AdobeRGB1998.icc");
}

// The nodes of a sampled link grow as a power of the channel count: even two points per channel
// make 65536 nodes for 16 channels and 131072 for 17.
TEST(VhDisplayData, ManyChannelsAreConvertedWithoutALink)
{
    struct Row
    {
        const char* name;
        int32_t channels;
        bool linked;
    };
    // 16 inputs still go through a sampled link of the default grid; 17 would be too many nodes.
    const Row rows[] = {{"16 channels through a link", 16, true},
                        {"17 channels directly", 17, false}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhPixMap> source =
            RandomImage(4, 3, VhDeviceColorType(row.channels), VhPixMapFormat8, 11);
        DisplayDataPixmap display(source.Get(), false, 0);
        VhObjectPtr<VhTrafoList> chain = DeviceChain(*source);
        std::string expected;
        if (row.linked)
        {
            // The reference builds its own link from the same chain, so it shares the sampling
            // error of the display and can be compared exactly.
            VhObjectPtr<VhLinkGenericTrafo> link(new VhLinkGenericTrafo, true);
            link->LinkTrafo(chain.Get(), 0, nullptr);
            VhObjectPtr<VhPixMap> converted(new VhPixMap, true);
            VhConvertPixMap(*converted, *source, link.Get(), nullptr);
            expected = PixelBytes(*converted);
        }
        else
        {
            expected = ThroughChain(*source, *chain);
        }
        EXPECT_EQ(PixelBytes(*display.GetDisplayImage()), expected);
    }
}

TEST(VhDisplayData, ImageDataIsTheScaledRectangle)
{
    struct Row
    {
        const char* name;
        double zoom;
        int32_t x, y, width, height;
        // The rectangle in image pixels and the scaling method expected.
        int32_t imageX, imageY, imageWidth, imageHeight, method;
    };
    // Screen values are divided by the zoom and truncated: at zoom 2 a 7 x 5 rectangle covers 3 x
    // 2 image pixels. From (14, 10) only 2 x 2 pixels of the 16 x 12 image remain.
    const Row rows[] = {
        {"zoom 0.5 averages", 0.5, 2, 1, 4, 3, 4, 2, 8, 6, 2},
        {"zoom 3 samples points", 3.0, 6, 9, 12, 6, 2, 3, 4, 2, 1},
        {"zoom 2 still averages", 2.0, 0, 0, 7, 5, 0, 0, 3, 2, 2},
        {"clipped at the edge", 1.0, 14, 10, 6, 6, 14, 10, 2, 2, 2},
    };
    VhObjectPtr<VhPixMap> source = RandomImage(16, 12, VhColorTypeRGB, VhPixMapFormat8, 7);
    DisplayDataPixmap display(source.Get(), false, 0);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        display.SetZoom(row.zoom);
        std::string got(size_t(row.width * row.height * 3), '\0');
        display.GetImageData(reinterpret_cast<uint8_t*>(got.data()), row.x, row.y, row.width,
                             row.height);
        VhObjectPtr<VhPixMap> expected(new VhPixMap, true);
        expected->CropFrom(*source, row.imageX, row.imageY, row.imageWidth, row.imageHeight);
        // The cropped part is stretched to the full size asked for, so the clipped row fills its 6
        // x 6 buffer from 2 x 2 pixels with no blank border.
        expected->Resize(row.width, row.height, row.method);
        EXPECT_EQ(got, PixelBytes(*expected));
    }
    std::vector<uint8_t> outside(27, 0xAB);
    display.SetZoom(1.0);
    // Column 16 is the first one past the image, so nothing overlaps and the whole buffer is
    // cleared.
    display.GetImageData(outside.data(), 16, 0, 3, 3);
    EXPECT_EQ(outside, std::vector<uint8_t>(27, 0));
    EXPECT_EQ(VhErrorCodeOf([&] { display.GetImageData(nullptr, 0, 0, 1, 1); }), VhArgErr);
}

// Setting the current mode again keeps the image. A new mode starts from the source, applies the
// channel view, converts, and turns the result by the rotation already set.
TEST(VhDisplayData, OnlyANewViewModeRebuilds)
{
    VhObjectPtr<VhPixMap> source = RandomImage(4, 4, VhColorTypeCMY, VhPixMapFormat8, 9);
    DisplayDataPixmap display(source.Get(), false, 0);
    display.SetRotation(90);
    // Kept only to compare addresses; it is not read after the mode changes.
    VhPixMap* first = display.GetDisplayImage();
    display.SetViewMode(0);
    EXPECT_EQ(display.GetDisplayImage(), first);

    display.SetViewMode(300);
    EXPECT_NE(display.GetDisplayImage(), first);
    EXPECT_EQ(display.GetViewMode(), 300);
    // Cyan cleared, turned as before.
    VhObjectPtr<VhPixMap> view(new VhPixMap, true);
    // The view clears a channel in place, so it works on a copy: the source is shared with the
    // display.
    view->CopyFrom(*source);
    VhApplyChannelView(*view, 300);
    VhObjectPtr<VhPixMap> turned(new VhPixMap, true);
    // Turning a copy to the right undoes the 90 degrees without touching the image the display
    // holds. The source is square, so a wrong turn would show in the bytes and not in the size.
    turned->CopyFrom(*display.GetDisplayImage());
    turned->RotateRight();
    EXPECT_LE(Compare(PixelBytes(*turned), ThroughChain(*view, *DeviceChain(*view))).largest, 3);

    // A black-ink view of three inks is refused and leaves the display as it was.
    VhPixMap* before = display.GetDisplayImage();
    // The new view has to succeed before the image and the mode are replaced, or a refusal would
    // leave the two out of step.
    EXPECT_EQ(VhErrorCodeOf([&] { display.SetViewMode(200); }), VhFormatErr);
    EXPECT_EQ(display.GetDisplayImage(), before);
    EXPECT_EQ(display.GetViewMode(), 300);
}
