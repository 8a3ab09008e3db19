#include "AmbrixProfiler.h"

#include "VhColors.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhICCProfile.h"
#include "VhObjectPtr.h"
#include "VhTestSupport.h"
#include "VhTrafo.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace
{
// Lab to Lab: lightness kept, chroma lowered to 80 %.
class ModelProfileChromaModel : public VhTrafo
{
public:
    int32_t GetSrcDim() const override { return 3; }
    int32_t GetDstDim(int32_t) const override { return 3; }
    VhColorType GetSrcType() const override { return VhColorTypeLab; }
    VhColorType GetDstType(VhColorType) const override { return VhColorTypeLab; }
    VhVector Apply(const VhVector& in) override
    {
        return VhVector(3, VhColorTypeLab, in.GetValue(0), 0.8 * in.GetValue(1),
                        0.8 * in.GetValue(2));
    }
};

// CMYK to Lab: each ink lowers lightness in proportion, cyan and yellow move a* and b*.
class ModelProfilePressModel : public VhTrafo
{
public:
    int32_t GetSrcDim() const override { return 4; }
    int32_t GetDstDim(int32_t) const override { return 3; }
    VhColorType GetSrcType() const override { return VhColorTypeCMYK; }
    VhColorType GetDstType(VhColorType) const override { return VhColorTypeLab; }
    VhVector Apply(const VhVector& in) override
    {
        const double c = in.GetValue(0) * 0.01, m = in.GetValue(1) * 0.01,
                     y = in.GetValue(2) * 0.01, k = in.GetValue(3) * 0.01;
        return VhVector(3, VhColorTypeLab, 95.0 - 15.0 * (c + m + y) - 40.0 * k,
                        -30.0 * c + 40.0 * m, -20.0 * c + 50.0 * y);
    }
};

fs::path WriteModelProfile(const VhICCProfile& profile, const char* name)
{
    const fs::path file = VhTestFolder() / name;
    VhICCProfile copy(profile);
    copy.WriteFile(VhFileSpec(file.c_str()), 0, true);
    return file;
}
} // namespace

TEST(AmbrixModelProfilesTest, ProfileFromModelClassFollowsTheModelsTypes)
{
    struct ModelProfileRow
    {
        const char* name;
        VhTrafo* model;
        uint32_t deviceClass;
        uint32_t colorSpace;
        cmsUInt32Number inputFormat;
        double input[4];
    };
    VhObjectPtr<VhTrafo> chroma(new ModelProfileChromaModel, true);
    VhObjectPtr<VhTrafo> press(new ModelProfilePressModel, true);
    const ModelProfileRow rows[] = {
        {"Lab to Lab", chroma.Get(), VhICCClassAbstract, VhFourCC("Lab "), TYPE_Lab_DBL,
         {60.0, 40.0, -30.0, 0.0}},
        {"CMYK to Lab", press.Get(), VhICCClassLink, VhFourCC("CMYK"), TYPE_CMYK_DBL,
         {40.0, 20.0, 60.0, 10.0}},
    };
    for (const ModelProfileRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        AmbrixProfiler profiler;
        profiler.SetOption("ProfileSize", "2");
        profiler.SetDeviceModel(row.model);
        profiler.CalcProfileFromModel(nullptr);
        VhICCProfile& profile = profiler.GetProfile();
        EXPECT_EQ(profile.GetHeader().deviceClass, row.deviceClass);
        EXPECT_EQ(profile.GetHeader().colorSpace, row.colorSpace);
        EXPECT_EQ(profile.GetHeader().pcs, VhFourCC("Lab "));
        ASSERT_NE(profile.FindTag(VhFourCC("A2B0")), nullptr);

        // LittleCMS applies the sampled table: it has to give the model's colour.
        const fs::path file = WriteModelProfile(profile, "model.icc");
        cmsHPROFILE link = cmsOpenProfileFromFile(file.c_str(), "r");
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(cmsGetDeviceClass(link), cmsProfileClassSignature(row.deviceClass));
        cmsHTRANSFORM transform = cmsCreateMultiprofileTransform(
            &link, 1, row.inputFormat, TYPE_Lab_DBL, INTENT_PERCEPTUAL, cmsFLAGS_NOOPTIMIZE);
        ASSERT_NE(transform, nullptr);
        cmsCIELab lab{};
        cmsDoTransform(transform, row.input, &lab, 1);
        const VhVector expected = row.model->Apply(
            VhVector(row.model->GetSrcDim(), row.model->GetSrcType(), row.input[0], row.input[1],
                     row.input[2], row.input[3]));
        EXPECT_NEAR(lab.L, expected.GetValue(0), 0.3);
        EXPECT_NEAR(lab.a, expected.GetValue(1), 0.3);
        EXPECT_NEAR(lab.b, expected.GetValue(2), 0.3);
        cmsDeleteTransform(transform);
        cmsCloseProfile(link);
    }
}

TEST(AmbrixModelProfilesTest, ProfileFromModelWithoutModelIsAnArgumentError)
{
    AmbrixProfiler profiler;
    EXPECT_EQ(VhErrorCodeOf([&] { profiler.CalcProfileFromModel(nullptr); }), VhArgErr);
    EXPECT_EQ(profiler.GetProfile().GetTagCount(), 0);
}
