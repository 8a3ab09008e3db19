#include "AmbriskEngineApi.h"

#include "AmbriskPlugin.h"
#include "VhError.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

const char* const kLinkProfilesSRGB = "/usr/share/color/icc/colord/sRGB.icc";
const char* const kLinkProfilesAdobeRGB = "/usr/share/color/icc/colord/AdobeRGB1998.icc";
const char* const kLinkProfilesCMYK = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

struct LinkProfilesSpec
{
    explicit LinkProfilesSpec(const std::string& path) : ref(VhNewFileSpecRef())
    {
        VhName2FileSpec(ref, path.c_str());
    }
    ~LinkProfilesSpec() { VhFreeFileSpecRef(ref); }
    LinkProfilesSpec(const LinkProfilesSpec&) = delete;
    LinkProfilesSpec& operator=(const LinkProfilesSpec&) = delete;
    VhFileSpecRef ref;
};

// The numbers transicc prints for one input line each, read back as rows.
std::vector<std::vector<double>> LinkProfilesTransicc(const std::string& flags,
                                                      const std::vector<std::vector<double>>& in)
{
    std::string lines;
    for (const std::vector<double>& row : in)
    {
        for (const double value : row)
            lines += std::to_string(value) + " ";
        lines += "\n";
    }
    const fs::path input = VhTestFolder() / "transicc-in.txt";
    VhWriteTestFile(input, lines);
    const VhCommandResult result = VhRunCommand("transicc -n " + flags + " < " + VhQuoted(input));
    EXPECT_EQ(result.status, 0) << flags;
    std::vector<std::vector<double>> out;
    std::istringstream text(result.output);
    std::string line;
    while (std::getline(text, line))
    {
        std::istringstream numbers(line);
        std::vector<double> row;
        double value = 0.0;
        while (numbers >> value)
            row.push_back(value);
        if (!row.empty()) out.push_back(row);
    }
    return out;
}

// Lab of device values through a profile, relative colorimetric, by LittleCMS.
std::vector<double> LinkProfilesLab(const char* profile, const std::vector<double>& device)
{
    cmsHPROFILE device_profile = cmsOpenProfileFromFile(profile, "r");
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    const bool cmyk = device.size() == 4;
    cmsHTRANSFORM transform =
        cmsCreateTransform(device_profile, cmyk ? TYPE_CMYK_DBL : TYPE_RGB_DBL, lab, TYPE_Lab_DBL,
                           INTENT_RELATIVE_COLORIMETRIC, 0);
    std::vector<double> in = device;
    for (double& value : in)
        value /= cmyk ? 1.0 : 255.0;
    cmsCIELab out{};
    if (transform) cmsDoTransform(transform, in.data(), &out, 1);
    if (transform) cmsDeleteTransform(transform);
    cmsCloseProfile(lab);
    if (device_profile) cmsCloseProfile(device_profile);
    return {out.L, out.a, out.b};
}

double LinkProfilesDeltaE(const std::vector<double>& a, const std::vector<double>& b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

int32_t LinkProfilesProgress(int32_t value, int32_t maximum, void* userData)
{
    auto& reports = *static_cast<std::vector<double>*>(userData);
    reports.push_back(maximum > 0 ? double(value) / maximum : 0.0);
    return 0;
}
} // namespace

// Links of two Debian profiles, written to a file and read back by LittleCMS: an RGB pair gives
// the colours LittleCMS gives for the pair itself, links into CMYK keep the colour of the source,
// and a CMYK link of type 1 (sampled through the fitting chart) stays a colorimetric self-link.
TEST(AmbriskLinkProfilesTest, LinksOfTwoProfilesReadBackByLittleCMS)
{
    struct LinkProfilesRow
    {
        const char* name;
        const char* source;
        const char* destination;
        int32_t gridPoints;
        int32_t intent;
        int32_t linkType;
        std::vector<std::vector<double>> inputs;
        // Against LittleCMS on the pair (RGB, 0..255), or in dE76 of the destination's Lab
        // against the source's Lab.
        double tolerance;
        bool fitted;
    };
    const std::vector<std::vector<double>> rgb = {{0, 0, 0},     {255, 255, 255}, {200, 30, 40},
                                                  {30, 160, 90}, {60, 70, 200},   {128, 128, 128}};
    const std::vector<std::vector<double>> muted = {
        {128, 128, 128}, {180, 120, 100}, {100, 140, 120}, {120, 120, 160}, {220, 210, 190}};
    const std::vector<std::vector<double>> cmyk = {
        {0, 0, 0, 0}, {40, 20, 10, 0}, {10, 50, 40, 5}, {30, 30, 30, 20}, {0, 0, 0, 60}};
    const std::vector<LinkProfilesRow> rows = {
        {"sRGB to Adobe RGB, relative", kLinkProfilesSRGB, kLinkProfilesAdobeRGB, 17, 1, 0, rgb,
         0.5, false},
        {"sRGB to the ghostscript CMYK, relative", kLinkProfilesSRGB, kLinkProfilesCMYK, 17, 1, 0,
         muted, 1.5, false},
        {"ghostscript CMYK to itself, type 1 through the fitting chart", kLinkProfilesCMYK,
         kLinkProfilesCMYK, 9, 1, 1, cmyk, 1.0, true},
    };
    for (const LinkProfilesRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const fs::path file = VhTestFolder() / "link.icc";
        fs::remove(file);
        LinkProfilesSpec link(file.string()), source(row.source), destination(row.destination);
        std::vector<double> reports;
        ASSERT_EQ(gAmbriskPlugin->VhLinkProfiles(link.ref, source.ref, destination.ref,
                                                 row.gridPoints, row.intent, row.linkType,
                                                 &LinkProfilesProgress, &reports),
                  0);
        ASSERT_TRUE(fs::exists(file));
        // Only the fitted link reports its sampling, from the half to the end.
        EXPECT_EQ(!reports.empty(), row.fitted);
        if (row.fitted)
        {
            EXPECT_DOUBLE_EQ(reports.back(), 1.0);
        }

        cmsHPROFILE read = cmsOpenProfileFromFile(file.c_str(), "r");
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(cmsGetDeviceClass(read), cmsSigLinkClass);
        EXPECT_EQ(cmsGetHeaderRenderingIntent(read), cmsUInt32Number(row.intent));
        char description[256] = {};
        cmsGetProfileInfoASCII(read, cmsInfoDescription, "en", "US", description,
                               sizeof description);
        EXPECT_STREQ(description, "link");
        cmsCloseProfile(read);

        const std::vector<std::vector<double>> linked =
            LinkProfilesTransicc("-l" + VhQuoted(file), row.inputs);
        ASSERT_EQ(linked.size(), row.inputs.size());
        const bool rgbPair = std::string(row.destination) == kLinkProfilesAdobeRGB;
        const std::vector<std::vector<double>> direct =
            rgbPair
                ? LinkProfilesTransicc("-t" + std::to_string(row.intent) + " -i" +
                                           VhQuoted(row.source) + " -o" + VhQuoted(row.destination),
                                       row.inputs)
                : std::vector<std::vector<double>>();
        for (size_t i = 0; i < row.inputs.size(); ++i)
        {
            SCOPED_TRACE(i);
            if (rgbPair)
            {
                ASSERT_EQ(linked[i].size(), 3u);
                for (size_t c = 0; c < 3; ++c)
                    EXPECT_NEAR(linked[i][c], direct[i][c], row.tolerance);
                continue;
            }
            ASSERT_EQ(linked[i].size(), 4u);
            EXPECT_LT(LinkProfilesDeltaE(LinkProfilesLab(row.destination, linked[i]),
                                         LinkProfilesLab(row.source, row.inputs[i])),
                      row.tolerance);
        }
    }
}

// sRGB into colprof's FOGRA39 profile with a Lab and with an XYZ connection space: the link
// reaches the total ink transicc's transform of the pair reaches over a 9^3 grid, and prints
// sRGB's dark grey as dark. Into the XYZ one it stopped at 262 % where transicc went to 322 %,
// its dark grey 2 L* too light.
TEST(AmbriskLinkProfilesTest, LinksIntoAPressReachItsTotalWhateverItsConnectionSpace)
{
    std::vector<std::vector<double>> grid;
    for (int32_t r = 0; r <= 8; ++r)
        for (int32_t g = 0; g <= 8; ++g)
            for (int32_t b = 0; b <= 8; ++b)
                grid.push_back({r * 255.0 / 8, g * 255.0 / 8, b * 255.0 / 8});
    const std::vector<double> grey{32, 32, 32};
    grid.push_back(grey);
    for (const char* name : {"fogra39_v2.icc", "fogra39_xyz_v2.icc"})
    {
        SCOPED_TRACE(name);
        const std::string press = std::string(VH_LUT_PROFILES_DIR) + "/" + name;
        const fs::path file = VhTestFolder() / "into-press.icc";
        LinkProfilesSpec link(file.string()), source(kLinkProfilesSRGB), destination(press);
        ASSERT_EQ(gAmbriskPlugin->VhLinkProfiles(link.ref, source.ref, destination.ref, 17, 1, 0,
                                                 nullptr, nullptr),
                  0);
        const std::vector<std::vector<double>> ours =
            LinkProfilesTransicc("-l" + VhQuoted(file), grid);
        const std::vector<std::vector<double>> theirs = LinkProfilesTransicc(
            "-t1 -i" + VhQuoted(kLinkProfilesSRGB) + " -o" + VhQuoted(press), grid);
        ASSERT_EQ(ours.size(), grid.size());
        ASSERT_EQ(theirs.size(), grid.size());
        const auto most = [](const std::vector<std::vector<double>>& inks)
        {
            double total = 0.0;
            for (const std::vector<double>& ink : inks)
                total = std::max(total, ink[0] + ink[1] + ink[2] + ink[3]);
            return total;
        };
        EXPECT_NEAR(most(ours), most(theirs), 0.02 * most(theirs));
        EXPECT_NEAR(LinkProfilesLab(press.c_str(), ours.back())[0],
                    LinkProfilesLab(kLinkProfilesSRGB, grey)[0], 0.5)
            << "sRGB's dark grey";
    }
}

TEST(AmbriskLinkProfilesTest, MissingOrBrokenProfilesWriteNoLink)
{
    const fs::path truncated = VhTestFolder() / "truncated.icc";
    const std::string bytes = VhReadTestFile(kLinkProfilesCMYK);
    ASSERT_GT(bytes.size(), 400u);
    VhWriteTestFile(truncated, bytes.substr(0, 300));
    struct LinkProfilesErrorRow
    {
        const char* name;
        bool link;
        const char* source;
        const char* destination;
        int32_t code;
    };
    const std::vector<LinkProfilesErrorRow> rows = {
        {"no link file", false, kLinkProfilesSRGB, kLinkProfilesCMYK, VhArgErr},
        {"no source", true, nullptr, kLinkProfilesCMYK, VhArgErr},
        {"no destination", true, kLinkProfilesSRGB, nullptr, VhArgErr},
        {"a source that is not there", true, "/tmp/no-such-profile-here.icc", kLinkProfilesCMYK,
         VhFileNotOpen},
        {"a truncated destination", true, kLinkProfilesSRGB, "", VhFormatErr},
    };
    for (const LinkProfilesErrorRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const fs::path file = VhTestFolder() / "failed-link.icc";
        LinkProfilesSpec link(file.string());
        LinkProfilesSpec source(row.source ? row.source : "");
        // An empty destination path stands for the truncated copy.
        LinkProfilesSpec destination(row.destination && *row.destination ? row.destination
                                                                         : truncated.string());
        EXPECT_EQ(gAmbriskPlugin->VhLinkProfiles(
                      row.link ? link.ref : nullptr, row.source ? source.ref : nullptr,
                      row.destination ? destination.ref : nullptr, 17, 1, 0, nullptr, nullptr),
                  row.code);
        EXPECT_FALSE(fs::exists(file));
    }
}
