#include "VhDerivedProfiles.h"

#include "VhICCProfile.h"
#include "VhICCTag.h"
#include "VhICCTagLut.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <algorithm>

namespace fs = std::filesystem;

namespace
{
const fs::path kFogra29 = fs::path(VH_LUT_PROFILES_DIR) / "fogra29_v2.icc";

int32_t GridOf(VhICCProfile& profile, uint32_t signature)
{
    VhICCTag* tag = profile.FindTag(signature, true);
    auto* lut = tag ? static_cast<VhICCLutTag*>(tag->CastTo("VhICCLutTag")) : nullptr;
    return lut ? lut->GetGridPoints() : 0;
}

fs::path PathOf(const VhFileSpec& spec)
{
    return spec.GetPath().CStr();
}
} // namespace

TEST(VhDerivedProfilesTest, DefaultProfileOfCMYKIsWrittenToTheTemporaryFolder)
{
    VhFileSpec spec;
    VhMakeDefaultProfile(spec, VhFourCC("CMYK"));
    const fs::path path = PathOf(spec);
    EXPECT_EQ(path.filename(), "VhDefault-CMYK.icc");
    const fs::path temporary = PathOf(VhFileSpec(VhString(""), VhFolderKindTemporary)).parent_path();
    EXPECT_EQ(path.parent_path().lexically_normal(), temporary.lexically_normal());
    ASSERT_TRUE(fs::exists(path));

    VhICCProfile profile;
    profile.ReadFile(spec, VhICCReadAll);
    EXPECT_EQ(GridOf(profile, VhICCSigA2B0), 2);
    EXPECT_EQ(GridOf(profile, VhICCSigB2A0), 3);
    EXPECT_EQ(profile.FindTag(VhFourCC("cprt"), false), nullptr);

    cmsHPROFILE cmyk = cmsOpenProfileFromFile(path.string().c_str(), "r");
    ASSERT_NE(cmyk, nullptr);
    EXPECT_EQ(cmsGetDeviceClass(cmyk), cmsSigOutputClass);
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM toLab =
        cmsCreateTransform(cmyk, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL, INTENT_PERCEPTUAL, 0);
    ASSERT_NE(toLab, nullptr);
    const double paper[4] = {0, 0, 0, 0};
    const double solid[4] = {100, 100, 100, 100};
    cmsCIELab white{};
    cmsCIELab black{};
    cmsDoTransform(toLab, paper, &white, 1);
    cmsDoTransform(toLab, solid, &black, 1);
    EXPECT_GT(white.L, black.L + 50);
    cmsDeleteTransform(toLab);
    cmsCloseProfile(lab);
    cmsCloseProfile(cmyk);
}

TEST(VhDerivedProfilesTest, GrayProfileOfAPrinterRunsFromPaperToItsDarkestGray)
{
    VhICCProfile profile;
    profile.ReadFile(VhFileSpec(VhString(kFogra29.string().c_str())), VhICCReadAll);
    const int32_t oldTags = profile.GetTagCount();
    ASSERT_GT(oldTags, 0);
    std::vector<VhICCTag*> old;
    for (int32_t i = 0; i < oldTags; ++i)
        old.push_back(profile.GetTagAt(i));
    for (VhICCTag* tag : old)
        tag->Retain();
    VhString description;
    profile.GetDescription(description);

    VhMakeGrayProfile(profile);
    for (int32_t i = 0; i < profile.GetTagCount(); ++i)
        for (VhICCTag* tag : old)
            EXPECT_NE(profile.GetTagAt(i), tag);
    for (VhICCTag* tag : old)
        tag->Release();
    VhString grayDescription;
    profile.GetDescription(grayDescription);
    EXPECT_EQ(std::string(grayDescription.CStr()), std::string(description.CStr()) + " (Gray)");
    EXPECT_EQ(profile.GetHeader().creator, VhFourCC("VnHt"));

    const fs::path written = VhTestFolder() / "gray.icc";
    profile.WriteFile(VhFileSpec(VhString(written.string().c_str())), 0, true);
    cmsHPROFILE gray = cmsOpenProfileFromFile(written.string().c_str(), "r");
    ASSERT_NE(gray, nullptr);
    EXPECT_EQ(cmsGetColorSpace(gray), cmsSigGrayData);
    EXPECT_EQ(cmsGetDeviceClass(gray), cmsSigOutputClass);
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM toLab = cmsCreateTransform(gray, TYPE_GRAY_DBL, lab, TYPE_Lab_DBL,
                                             INTENT_RELATIVE_COLORIMETRIC, 0);
    ASSERT_NE(toLab, nullptr);
    // The source's own ramp from paper to its darkest gray, through LittleCMS.
    cmsHPROFILE source = cmsOpenProfileFromFile(kFogra29.string().c_str(), "r");
    cmsHTRANSFORM sourceToLab = cmsCreateTransform(source, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL,
                                                   INTENT_RELATIVE_COLORIMETRIC, 0);
    ASSERT_NE(sourceToLab, nullptr);
    const double paperInk[4] = {0, 0, 0, 0};
    cmsCIELab paper{};
    cmsDoTransform(sourceToLab, paperInk, &paper, 1);
    // The gray ramp is the black ink alone.
    const double fullBlack[4] = {0, 0, 0, 100};
    cmsCIELab darkest{};
    cmsDoTransform(sourceToLab, fullBlack, &darkest, 1);

    // ICC gray runs from black (0) to white (1).
    double previous = -1;
    cmsCIELab first{};
    cmsCIELab last{};
    for (int i = 0; i <= 100; ++i)
    {
        const double value = i / 100.0;
        cmsCIELab out{};
        cmsDoTransform(toLab, &value, &out, 1);
        if (i == 0) first = out;
        last = out;
        EXPECT_GE(out.L, previous - 0.05) << "gray " << i;
        previous = out.L;
    }
    EXPECT_NEAR(first.L, darkest.L, 1.0);
    EXPECT_NEAR(last.L, paper.L, 1.0);
    cmsDeleteTransform(sourceToLab);
    cmsDeleteTransform(toLab);
    cmsCloseProfile(source);
    cmsCloseProfile(lab);
    cmsCloseProfile(gray);
}
