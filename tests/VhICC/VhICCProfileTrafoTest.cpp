// Transforms from profiles for every rendering intent: the tag choice, the link grid, the chains
// built from the tags, and real profiles against LittleCMS (version-2 Lab profile at the PCS end,
// no optimisation, doubles).

#include "VhByteOrder.h"
#include "VhColorDifference.h"
#include "VhColorLinearization.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhICCProfile.h"
#include "VhICCProfileTestTools.h"
#include "VhICCTag.h"
#include "VhICCTagLut.h"
#include "VhICCTagLut4.h"
#include "VhICCTagNumeric.h"
#include "VhICCTagTestTools.h"
#include "VhICC4BlackPointTrafo.h"
#include "VhICCLutTrafo.h"
#include "VhAdaptICC4LabNorm.h"
#include "VhAddRGBTrafo.h"
#include "VhLinkGenericTrafo.h"
#include "VhOOGTrafo.h"
#include "VhWhiteXYZTrafo.h"
#include "VhNumEncoding.h"
#include "VhObjectPtr.h"
#include "VhTestSupport.h"
#include "VhTrafoList.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
using namespace VhICCTest;

constexpr uint32_t A2B[3] = {VhICCSigA2B0, VhICCSigA2B1, VhICCSigA2B2};
constexpr uint32_t B2A[3] = {VhICCSigB2A0, VhICCSigB2A1, VhICCSigB2A2};

// A version-2 CMYK printer profile with identity tables: bit n of tables adds 'A2Bn' and 'B2An'
// with the given grid points.
VhICCProfile* MakeCMYKProfile(int32_t tables, int32_t gridPoints = 2, uint32_t headerIntent = 0)
{
    auto* profile = new VhICCProfile;
    VhICCHeader& header = profile->GetHeader();
    header.version = VhICCVersion2;
    header.deviceClass = VhICCClassPrinter;
    header.colorSpace = VhColorTypeCMYK;
    header.pcs = VhColorTypeLab;
    header.renderingIntent = headerIntent;
    for (int32_t n = 0; n < 3; ++n)
    {
        if (!(tables & (1 << n))) continue;
        auto* toPCS = new VhICCLutTag(A2B[n]);
        toPCS->Allocate16(4, 3, 2, 2, gridPoints);
        toPCS->ResetToDefault(VhColorTypeCMYK, VhColorTypeLab);
        profile->AddTag(toPCS, true);
        auto* toDevice = new VhICCLutTag(B2A[n]);
        toDevice->Allocate16(3, 4, 2, 2, gridPoints);
        toDevice->ResetToDefault(VhColorTypeLab, VhColorTypeCMYK);
        profile->AddTag(toDevice, true);
    }
    return profile;
}

// The members of a chain, nested lists opened, as their types.
std::vector<VhTrafo*> Members(VhTrafo* trafo)
{
    auto* list = dynamic_cast<VhTrafoList*>(trafo);
    if (!list) return {trafo};
    std::vector<VhTrafo*> members;
    for (int32_t i = 0; i < list->GetCount(); ++i)
        for (VhTrafo* member : Members(list->GetAt(i)))
            members.push_back(member);
    return members;
}

template <class T> int32_t CountOf(VhTrafo* trafo)
{
    int32_t count = 0;
    for (VhTrafo* member : Members(trafo))
        count += dynamic_cast<T*>(member) != nullptr;
    return count;
}

template <class T> int32_t IndexOf(VhTrafo* trafo)
{
    const std::vector<VhTrafo*> members = Members(trafo);
    for (size_t i = 0; i < members.size(); ++i)
        if (dynamic_cast<T*>(members[i])) return int32_t(i);
    return -1;
}

TEST(VhICCProfileTrafoTest, TagChoiceFollowsTheA2BTags)
{
    struct Row
    {
        const char* name;
        int32_t tables;
        uint32_t headerIntent;
        int32_t intent;
        const char* a2b;
        const char* b2a;
    };
    const Row rows[] = {
        {"only table 0, perceptual", 1, 0, 0, "A2B0", "B2A0"},
        {"only table 0, relative", 1, 0, 1, "A2B0", "B2A0"},
        {"only table 0, saturation", 1, 0, 2, "A2B0", "B2A0"},
        {"only table 0, absolute", 1, 0, 3, "A2B0", "B2A0"},
        {"all, perceptual", 7, 0, 0, "A2B0", "B2A0"},
        {"all, relative", 7, 0, 1, "A2B1", "B2A1"},
        {"all, saturation", 7, 0, 2, "A2B2", "B2A2"},
        {"all, absolute", 7, 0, 3, "A2B1", "B2A1"},
        {"all, intent 9", 7, 0, 9, "A2B1", "B2A1"},
        {"all, intent 11", 7, 0, 11, "A2B0", "B2A0"},
        {"all, intent 12", 7, 0, 12, "A2B1", "B2A1"},
        {"all, header intent 2", 7, 2, VhICCHeaderIntent, "A2B2", "B2A2"},
        {"all, header intent 1", 7, 1, VhICCHeaderIntent, "A2B1", "B2A1"},
        {"tables 0 and 2, relative", 5, 0, 1, "A2B0", "B2A0"},
        {"tables 0 and 2, saturation", 5, 0, 2, "A2B2", "B2A2"},
        // The choice follows A2B presence even when no table exists at all.
        {"no tables", 0, 0, 1, "A2B0", "B2A0"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhICCProfile> profile(MakeCMYKProfile(row.tables, 2, row.headerIntent), true);
        EXPECT_EQ(profile->GetA2BTagForIntent(row.intent), Sig(row.a2b));
        EXPECT_EQ(profile->GetB2ATagForIntent(row.intent), Sig(row.b2a));
    }
}

// The link never gets finer than the profile's own table rounded up to a link size.
TEST(VhICCProfileTrafoTest, LinkGridFollowsTheOwnTable)
{
    struct Row
    {
        const char* name;
        int32_t tablePoints;
        int32_t gridSize;
        int32_t expectedOut;
    };
    const Row rows[] = {
        {"9-point table, 33 asked", 9, 33, 9},
        {"9-point table, 5 asked", 9, 5, 5},
        {"9-point table, own tables", 9, VhICCOwnTables, 0},
        {"5-point table, own tables", 5, VhICCOwnTables, 5},
        {"5-point table, quality 0", 5, 0, 5},
        {"3-point table, 17 asked", 3, 17, 3},
        // Quality codes stay codes when the table is fine enough.
        {"17-point table, quality 0", 17, 0, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhICCProfile> profile(MakeCMYKProfile(7, row.tablePoints), true);
        int32_t out = -99;
        VhObjectPtr<VhTrafo> trafo(profile->CreateDeviceToPCSTrafo(1, row.gridSize, &out), true);
        EXPECT_EQ(out, row.expectedOut);
        auto* link = static_cast<VhLinkGenericTrafo*>(trafo->CastTo("VhLinkGenericTrafo"));
        EXPECT_EQ(link != nullptr, row.gridSize != VhICCOwnTables);
        if (link && out > 0)
        {
            EXPECT_EQ(link->GetEngine().GetGridPoints(), out);
            // Identity tables: the link gives back the CMYK-to-Lab ends of the identity chain.
            VhObjectPtr<VhTrafo> own(profile->CreateDeviceToPCSTrafo(1, VhICCOwnTables, nullptr),
                                     true);
            const VhVector cmyk(4, VhColorTypeCMYK, 20.0, 40.0, 60.0, 10.0);
            const VhVector a = link->Apply(cmyk), b = own->Apply(cmyk);
            EXPECT_EQ(a.GetType(), VhColorTypeLab);
            for (int32_t c = 0; c < 3; ++c)
                EXPECT_NEAR(a[c], b[c], 0.05) << c;
        }
    }
    VhObjectPtr<VhICCProfile> profile(MakeCMYKProfile(7, 9), true);
    VhObjectPtr<VhTrafo> own(profile->CreateDeviceToPCSTrafo(1, VhICCOwnTables, nullptr), true);
    EXPECT_NE(own->CastTo("VhTrafoList"), nullptr) << "the own tables without an out parameter";
}

TEST(VhICCProfileTrafoTest, ChainsAndFallbacks)
{
    // Only table 0: every intent is built on it.
    VhObjectPtr<VhICCProfile> one(MakeCMYKProfile(1), true);
    for (int32_t intent : {0, 1, 2, 3})
    {
        SCOPED_TRACE(intent);
        VhObjectPtr<VhTrafo> toPCS(one->CreateDeviceToPCSTrafo(intent, VhICCOwnTables, nullptr),
                                   true);
        VhObjectPtr<VhTrafo> toDevice(one->CreatePCSToDeviceTrafo(intent), true);
        EXPECT_EQ(CountOf<VhICCLut16LutTrafo>(toPCS.Get()), 1);
        EXPECT_EQ(CountOf<VhICCLut16LutTrafo>(toDevice.Get()), 1);
    }
    // The absolute intent adds the adaptation to the media white.
    VhObjectPtr<VhTrafo> absolute(one->CreateDeviceToPCSTrafo(3, VhICCOwnTables, nullptr), true);
    EXPECT_EQ(CountOf<VhWhiteXYZTrafo>(absolute.Get()), 1);

    // Out-of-gamut marking around the header's intent.
    VhObjectPtr<VhICCProfile> saturation(MakeCMYKProfile(7, 2, 2), true);
    VhObjectPtr<VhTrafo> marked(
        saturation->CreatePCSToDeviceTrafo(VhICCHeaderIntent | VhICCIntentMarkOutOfGamut), true);
    EXPECT_STREQ(marked->ClassName(), "VhOOGTrafo");
    VhObjectPtr<VhTrafo> plain(saturation->CreatePCSToDeviceTrafo(VhICCHeaderIntent), true);
    EXPECT_NE(plain->CastTo("VhTrafoList"), nullptr);
    // The flag means nothing to the device-to-PCS direction.
    VhObjectPtr<VhTrafo> unflagged(
        saturation->CreateDeviceToPCSTrafo(2 | VhICCIntentMarkOutOfGamut, VhICCOwnTables, nullptr),
        true);
    EXPECT_EQ(CountOf<VhOOGTrafo>(unflagged.Get()), 0);

    // A CMYK profile without tables has no model to fall back on.
    VhObjectPtr<VhICCProfile> none(MakeCMYKProfile(0), true);
    EXPECT_EQ(VhErrorCodeOf([&] { VhObjectPtr<VhTrafo>(none->CreateA2B0Trafo(0), true); }),
              VhMissingICCTag);
    EXPECT_EQ(VhErrorCodeOf([&] { VhObjectPtr<VhTrafo>(none->CreateB2A1Trafo(1), true); }),
              VhMissingICCTag);
    EXPECT_EQ(
        VhErrorCodeOf([&] { VhObjectPtr<VhTrafo>(none->CreateLutTagTrafo(VhICCSigA2B0), true); }),
        VhMissingICCTag);
    EXPECT_EQ(VhErrorCodeOf(
                  [&]
                  { VhObjectPtr<VhTrafo>(none->CreateDeviceToPCSTrafo(1, 17, nullptr), true); }),
              VhMissingICCTag);
}

// Version-4 perceptual tables get the reference-black mapping and the Lab rescaling; version 2
// gets neither.
TEST(VhICCProfileTrafoTest, Version4PerceptualTablesMapTheReferenceBlack)
{
    const std::vector<fs::path> files = GeneratedLutProfiles();
    struct Row
    {
        const char* name;
        fs::path file;
        uint32_t signature;
        bool blackMapping;
        bool rescaling;
    };
    const Row rows[] = {
        {"v2 A2B0", files[0], VhICCSigA2B0, false, false},
        {"v4 A2B0", files[1], VhICCSigA2B0, true, true},
        {"v4 A2B1", files[1], VhICCSigA2B1, false, true},
        {"v4 B2A2", files[1], VhICCSigB2A2, true, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhICCProfile profile;
        profile.ReadFile(VhFileSpec(VhString(row.file.c_str())), VhICCReadAll);
        VhObjectPtr<VhTrafoList> list(profile.CreateLutTagTrafo(row.signature), true);
        const bool toPCS = row.signature == VhICCSigA2B0 || row.signature == VhICCSigA2B1;
        EXPECT_EQ(toPCS ? CountOf<VhICC4ToZeroPerceptualBlackPointTrafo>(list.Get())
                        : CountOf<VhZeroToICC4PerceptualBlackPointTrafo>(list.Get()),
                  row.blackMapping ? 1 : 0);
        // After a table with Lab output, a* and b* are rescaled before the colour values.
        if (toPCS)
        {
            const int32_t adapt = IndexOf<VhAdaptICC4LabNorm>(list.Get());
            EXPECT_EQ(adapt >= 0, row.rescaling);
            if (adapt >= 0)
            {
                EXPECT_GT(adapt, IndexOf<VhICC4LutLutTrafo>(list.Get()));
            }
        }
        // Every chain runs between colours: normalising steps at both ends of the table.
        EXPECT_EQ(CountOf<VhNorm2ColorTrafo>(list.Get()), 1);
    }
}

TEST(VhICCProfileTrafoTest, MatrixAndGrayModels)
{
    VhICCProfile rgb;
    rgb.ReadFile(VhFileSpec("/usr/share/color/icc/ghostscript/srgb.icc"), VhICCReadAll);
    VhObjectPtr<VhTrafo> toXYZ(rgb.CreateDeviceToPCSTrafo(0, VhICCOwnTables, nullptr), true);
    const std::vector<VhTrafo*> forward = Members(toXYZ.Get());
    ASSERT_EQ(forward.size(), 4u);
    EXPECT_NE(dynamic_cast<VhDefaultColorTrafo*>(forward[0]), nullptr);
    EXPECT_NE(dynamic_cast<VhColorLinearization*>(forward[1]), nullptr);
    EXPECT_EQ(forward[1]->GetParam(1), VhString("0")) << "curves on RGB 0..255";
    EXPECT_NE(dynamic_cast<VhRGBXYZMatrixTrafo*>(forward[2]), nullptr);
    EXPECT_EQ(forward[3]->GetDstType(0), VhColorTypeXYZ);
    VhObjectPtr<VhTrafo> fromXYZ(rgb.CreatePCSToDeviceTrafo(1), true);
    const std::vector<VhTrafo*> inverse = Members(fromXYZ.Get());
    ASSERT_EQ(inverse.size(), 4u);
    EXPECT_NE(dynamic_cast<VhRGBXYZMatrixTrafo*>(inverse[1]), nullptr);
    EXPECT_NE(dynamic_cast<VhColorLinearization*>(inverse[2]), nullptr);
    EXPECT_EQ(inverse[3]->GetDstType(0), VhColorTypeRGB);
    // A display profile's media white is D50: the absolute adaptation changes nothing.
    VhObjectPtr<VhTrafo> absolute(rgb.CreateDeviceToPCSTrafo(3, VhICCOwnTables, nullptr), true);
    EXPECT_EQ(CountOf<VhWhiteXYZTrafo>(absolute.Get()), 1);
    const VhVector color(3, VhColorTypeRGB, 200.0, 30.0, 90.0);
    const VhVector a = absolute->Apply(color), b = toXYZ->Apply(color);
    for (int32_t c = 0; c < 3; ++c)
        EXPECT_NEAR(a[c], b[c], 1e-9) << c;
    // Without a primary the model cannot be built.
    rgb.RemoveTag(VhICCSigRedXYZ);
    EXPECT_EQ(VhErrorCodeOf([&] { VhObjectPtr<VhTrafo>(rgb.CreateA2B0Trafo(0), true); }),
              VhMissingICCTag);

    // A gray profile whose 'kTRC' is a formula: sampled at 32768 points.
    VhICCProfile gray;
    gray.GetHeader().colorSpace = VhColorTypeGray;
    gray.GetHeader().pcs = VhColorTypeLab;
    gray.GetHeader().deviceClass = VhICCClassMonitor;
    EXPECT_EQ(VhErrorCodeOf(
                  [&] { VhObjectPtr<VhColorLinearization>(gray.CreateGrayLinearization(), true); }),
              VhMissingICCTag);
    const std::vector<uint8_t> para = VhTestHex("0000 0000 00020000"); // type 0, gamma 2.0
    auto* trc = new VhICCParametricCurveTag(VhICCSigGrayTRC);
    trc->SetData(para.data(), int32_t(para.size()), VhBigEndian);
    gray.AddTag(trc, true);
    VhObjectPtr<VhColorLinearization> curve(gray.CreateGrayLinearization(), true);
    EXPECT_EQ(curve->GetCurve(0).GetValues().GetSize(), 32768);
    VhObjectPtr<VhTrafo> grayToLab(gray.CreateDeviceToPCSTrafo(1, VhICCOwnTables, nullptr), true);
    // Engine gray 50 is device gray 0.5; with a Lab PCS the curve gives L* / 100.
    const VhVector lab = grayToLab->Apply(VhVector(1, VhColorTypeGray, 50.0, 0.0));
    EXPECT_EQ(lab.GetType(), VhColorTypeLab);
    EXPECT_NEAR(lab[0], 25.0, 0.01);
    VhObjectPtr<VhTrafo> labToGray(gray.CreatePCSToDeviceTrafo(1), true);
    EXPECT_NEAR(labToGray->Apply(lab)[0], 50.0, 0.01);
}

// LittleCMS's transform between a profile and its version-2 Lab profile.
class LcmsTransform
{
public:
    LcmsTransform(const char* path, bool toLab, int32_t intent, cmsUInt32Number deviceFormat)
    {
        m_Profile = cmsOpenProfileFromFile(path, "r");
        m_Lab = cmsCreateLab2Profile(nullptr);
        if (m_Profile && m_Lab)
            m_Transform = toLab ? cmsCreateTransform(m_Profile, deviceFormat, m_Lab, TYPE_Lab_DBL,
                                                     cmsUInt32Number(intent), cmsFLAGS_NOOPTIMIZE)
                                : cmsCreateTransform(m_Lab, TYPE_Lab_DBL, m_Profile, deviceFormat,
                                                     cmsUInt32Number(intent), cmsFLAGS_NOOPTIMIZE);
    }
    ~LcmsTransform()
    {
        if (m_Transform) cmsDeleteTransform(m_Transform);
        if (m_Lab) cmsCloseProfile(m_Lab);
        if (m_Profile) cmsCloseProfile(m_Profile);
    }
    LcmsTransform(const LcmsTransform&) = delete;
    LcmsTransform& operator=(const LcmsTransform&) = delete;

    bool Valid() const { return m_Transform != nullptr; }
    void Run(const double* in, double* out) { cmsDoTransform(m_Transform, in, out, 1); }

private:
    cmsHPROFILE m_Profile = nullptr;
    cmsHPROFILE m_Lab = nullptr;
    cmsHTRANSFORM m_Transform = nullptr;
};

// Device values as LittleCMS takes them (RGB and gray 0..1, gray 0 black; CMYK 0..100) and as
// the engine takes them (RGB 0..255, gray and CMYK 0..100 of ink).
VhVector EngineDevice(VhColorType space, const double* lcms)
{
    if (space == VhColorTypeRGB)
        return VhVector(3, VhColorTypeRGB, 255 * lcms[0], 255 * lcms[1], 255 * lcms[2]);
    if (space == VhColorTypeGray) return VhVector(1, VhColorTypeGray, 100 * (1 - lcms[0]), 0.0);
    return VhVector(4, VhColorTypeCMYK, lcms[0], lcms[1], lcms[2], lcms[3]);
}

void LcmsDevice(VhColorType space, const VhVector& engine, double* lcms)
{
    if (space == VhColorTypeRGB)
        for (int32_t c = 0; c < 3; ++c)
            lcms[c] = engine[c] / 255;
    else if (space == VhColorTypeGray)
        lcms[0] = 1 - engine[0] / 100;
    else
        for (int32_t c = 0; c < 4; ++c)
            lcms[c] = engine[c];
}

cmsUInt32Number LcmsFormat(VhColorType space)
{
    return space == VhColorTypeRGB    ? TYPE_RGB_DBL
           : space == VhColorTypeGray ? TYPE_GRAY_DBL
                                      : TYPE_CMYK_DBL;
}

// Every point of a grid of steps values per channel over LittleCMS's device range.
std::vector<std::vector<double>> DeviceGrid(VhColorType space, int32_t steps)
{
    const int32_t channels = VhColorTypeChannels(space);
    const double top = space == VhColorTypeCMYK ? 100.0 : 1.0;
    int32_t count = 1;
    for (int32_t c = 0; c < channels; ++c)
        count *= steps;
    std::vector<std::vector<double>> points;
    for (int32_t p = 0; p < count; ++p)
    {
        std::vector<double> point(static_cast<size_t>(channels), 0.0);
        for (int32_t c = channels - 1, rest = p; c >= 0; --c, rest /= steps)
            point[size_t(c)] = top * (rest % steps) / (steps - 1);
        points.push_back(point);
    }
    return points;
}

cmsCIELab ICCProfileTrafoLcmsLab(const VhVector& color)
{
    const VhVector lab = VhConvertColor(VhColorTypeLab, color);
    return cmsCIELab{lab[0], lab[1], lab[2]};
}

// The matrix/TRC profiles of RGB and gray from the test packages.
std::vector<fs::path> ModelProfiles()
{
    std::vector<fs::path> files;
    for (const fs::path& file : CorpusFiles())
    {
        VhICCProfile profile;
        profile.ReadFile(VhFileSpec(VhString(file.c_str())), VhICCReadAll);
        const VhColorType space = profile.GetHeader().colorSpace;
        if ((space == VhColorTypeRGB || space == VhColorTypeGray) &&
            !profile.FindTag(VhICCSigA2B0) && profile.GetHeader().deviceClass != VhICCClassLink)
            files.push_back(file);
    }
    return files;
}

// Device to PCS on a 17^3 grid (17 gray steps) within DeltaE76 0.02 for intents 0 to 2, and 3
// where LittleCMS too takes D50 as the media white (version-2 display profiles). PCS to device:
// in-gamut colours sent back through LittleCMS's forward transform land within 0.05.
TEST(VhICCProfileTrafoTest, MatrixAndGrayProfilesAgreeWithLittleCMS)
{
    const std::vector<fs::path> files = ModelProfiles();
    EXPECT_GE(files.size(), 40u);
    for (const fs::path& file : files)
    {
        SCOPED_TRACE(file.string());
        VhICCProfile profile;
        profile.ReadFile(VhFileSpec(VhString(file.c_str())), VhICCReadAll);
        const VhColorType space = profile.GetHeader().colorSpace;
        std::vector<int32_t> intents = {0, 1, 2};
        if (!profile.IsVersion4() && profile.GetHeader().deviceClass == VhICCClassMonitor)
            intents.push_back(3);
        for (int32_t intent : intents)
        {
            SCOPED_TRACE(intent);
            LcmsTransform toLab(file.c_str(), true, intent, LcmsFormat(space));
            ASSERT_TRUE(toLab.Valid());
            VhObjectPtr<VhTrafo> ours(
                profile.CreateDeviceToPCSTrafo(intent, VhICCOwnTables, nullptr), true);
            VhObjectPtr<VhTrafo> back(profile.CreatePCSToDeviceTrafo(intent), true);
            double worst = 0.0, worstBack = 0.0;
            for (const std::vector<double>& point : DeviceGrid(space, 17))
            {
                cmsCIELab expected;
                toLab.Run(point.data(), &expected.L);
                const cmsCIELab actual =
                    ICCProfileTrafoLcmsLab(ours->Apply(EngineDevice(space, point.data())));
                worst = std::max(worst, cmsDeltaE(&expected, &actual));

                const VhVector device =
                    back->Apply(VhVector(3, VhColorTypeLab, expected.L, expected.a, expected.b));
                double again[4];
                LcmsDevice(space, device, again);
                cmsCIELab returned;
                toLab.Run(again, &returned.L);
                worstBack = std::max(worstBack, cmsDeltaE(&expected, &returned));
            }
            // LittleCMS looks sampled curves up at 16-bit inputs, which shows on the steep log
            // curves of the Cineon profiles: measured 0.0205.
            const bool steep = file.filename().string().rfind("CineonLog", 0) == 0;
            EXPECT_LE(worst, steep ? 0.025 : 0.02) << "device to PCS";
            EXPECT_LE(worstBack, 0.05) << "PCS to device and back";
        }
    }
}

// CMYK tables against LittleCMS within the tolerances of the tables' own transforms: device to
// Lab (four inputs, interpolated in another order by LittleCMS) CIEDE2000 mean 0.4 and max 2.5 on
// 9^4 points, Lab to device 2e-4 of the device range on 17^3 points. LittleCMS maps the
// perceptual reference black of version-4 tables to zero by black-point compensation, where the
// chain uses its own black mapping: towards the device both agree within the table tolerance,
// towards Lab the difference is reported (measured CIEDE2000 mean 0.61 and 0.95, max 2.3 and
// 3.0 on the FOGRA29 and TR003 copies).
TEST(VhICCProfileTrafoTest, CMYKTablesAgreeWithLittleCMS)
{
    std::vector<fs::path> files = GeneratedLutProfiles();
    for (const char* name : {"tr003_v2.icc", "tr003_v4.icc"})
        files.push_back(fs::path(VH_LUT_PROFILES_DIR) / name);
    files.push_back("/usr/share/color/icc/ghostscript/default_cmyk.icc");
    VhColorDifference de00(VhColorDifference::E2000);
    for (const fs::path& file : files)
    {
        VhICCProfile profile;
        profile.ReadFile(VhFileSpec(VhString(file.c_str())), VhICCReadAll);
        if (profile.GetHeader().colorSpace != VhColorTypeCMYK ||
            profile.GetHeader().deviceClass != VhICCClassPrinter)
            continue;
        SCOPED_TRACE(file.string());
        for (int32_t intent = 0; intent < 4; ++intent)
        {
            SCOPED_TRACE(intent);
            const bool ownBlack = profile.IsVersion4() && (intent == 0 || intent == 2);
            LcmsTransform toLab(file.c_str(), true, intent, TYPE_CMYK_DBL);
            LcmsTransform toDevice(file.c_str(), false, intent, TYPE_CMYK_DBL);
            ASSERT_TRUE(toLab.Valid() && toDevice.Valid());
            VhObjectPtr<VhTrafo> ours(
                profile.CreateDeviceToPCSTrafo(intent, VhICCOwnTables, nullptr), true);
            VhObjectPtr<VhTrafo> back(profile.CreatePCSToDeviceTrafo(intent), true);

            double worst = 0.0, sum = 0.0;
            const std::vector<std::vector<double>> grid = DeviceGrid(VhColorTypeCMYK, 9);
            for (const std::vector<double>& point : grid)
            {
                cmsCIELab expected;
                toLab.Run(point.data(), &expected.L);
                const VhVector lab = VhConvertColor(
                    VhColorTypeLab, ours->Apply(EngineDevice(VhColorTypeCMYK, point.data())));
                const double d = de00.Difference(
                    lab, VhVector(3, VhColorTypeLab, expected.L, expected.a, expected.b));
                worst = std::max(worst, d), sum += d;
            }
            const double mean = sum / double(grid.size());

            double worstDevice = 0.0;
            const int32_t steps = 17;
            for (int32_t p = 0; p < steps * steps * steps; ++p)
            {
                const double t[3] = {double(p / (steps * steps)) / (steps - 1),
                                     double(p / steps % steps) / (steps - 1),
                                     double(p % steps) / (steps - 1)};
                const double lab[3] = {100 * t[0], -128 + 255 * t[1], -128 + 255 * t[2]};
                double expected[4];
                toDevice.Run(lab, expected);
                const VhVector device =
                    back->Apply(VhVector(3, VhColorTypeLab, lab[0], lab[1], lab[2]));
                for (int32_t c = 0; c < 4; ++c)
                    worstDevice = std::max(worstDevice, std::abs(device[c] - expected[c]) / 100);
            }
            std::printf("%s intent %d: to Lab dE00 mean %.4f max %.4f, to device max %.6f%s\n",
                        file.filename().c_str(), intent, mean, worst, worstDevice,
                        ownBlack ? " (own version-4 black mapping)" : "");
            // Absolute colorimetry scales the Lab grid by the media white first, so more of it
            // lands outside the tables, where the two clip the encoded Lab differently: measured
            // 2.5e-4.
            EXPECT_LE(worstDevice, intent == 3 ? 3e-4 : 2e-4);
            if (ownBlack) continue;
            EXPECT_LE(worst, 2.5) << "mean " << mean;
            EXPECT_LE(mean, 0.4);
        }
    }
}
} // namespace
