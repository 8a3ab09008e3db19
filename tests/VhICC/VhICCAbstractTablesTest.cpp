/*
 * Checks abstract profiles built in two ways, from a 3x3 XYZ matrix and from a Lab-to-Lab
 * transform sampled into a table. The profiles are written to the test folder and read back by
 * independent software: LittleCMS, and the ArgyllCMS tools iccdump and xicclu. Expected values
 * come from the original matrix or transform and not from the stored tag, so errors of sampling,
 * encoding and file layout all show up. A further test covers matrices of the wrong shape, without
 * writing a file.
 */
#include "VhICCProfileAbst.h"

#include "VhColorDifference.h"
#include "VhColorTypeTrafo.h"
#include "VhColors.h"
#include "VhICCProfileTestTools.h"
#include "VhICCTag.h"
#include "VhICCTagLut.h"
#include "VhObjectPtr.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Lab to Lab with a* and b* scaled: a chroma scaling that keeps lightness and hue.
class AbstChromaScaleTrafo : public VhColorTypeTrafo
{
public:
    explicit AbstChromaScaleTrafo(double factor) : m_Factor(factor) {}
    VhColorType GetSrcType() const override { return VhColorTypeLab; }
    VhColorType GetDstType(VhColorType) const override { return VhColorTypeLab; }
    VhVector Apply(const VhVector& in) override
    {
        return VhVector(3, VhColorTypeLab, in[0], m_Factor * in[1], m_Factor * in[2]);
    }

private:
    double m_Factor;
};

// The description tag has to be in place before the write, since the file takes the profile as it
// stands at that moment.
void AbstWriteProfile(VhICCProfile& profile, const std::filesystem::path& file)
{
    profile.SetDescriptionTag(VhString("abstract test"));
    profile.WriteFile(VhFileSpec(VhString(file.c_str())), 0, false);
}

TEST(VhICCProfileAbstTest, MatrixProfileConvertsLikeTheMatrix)
{
    // The rows are deliberately not symmetric, so swapped rows and columns would show: 0.05 and
    // 0.03 stand on opposite sides of the diagonal.
    const double rows[3][3] = {{0.92, 0.05, 0.02}, {0.03, 0.95, 0.01}, {0.00, 0.04, 1.05}};
    VhMatrix matrix(3, 3);
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 3; ++c)
            matrix(r, c) = rows[r][c];
    VhObjectPtr<VhICCProfileAbst> profile(new VhICCProfileAbst(), true);
    profile->SetMatrix(matrix);
    const std::filesystem::path file = VhTestFolder() / "matrix.icc";
    AbstWriteProfile(*profile, file);

    // Error output is merged in, so a failing tool leaves its message in the text printed with the
    // failed checks.
    const std::string dump = VhICCTest::RunCommand("iccdump -v3 " + VhQuoted(file) + " 2>&1");
    EXPECT_NE(dump.find("Device Class = Abstract"), std::string::npos) << dump.substr(0, 600);
    EXPECT_NE(dump.find("Color Space  = XYZ"), std::string::npos) << dump.substr(0, 600);
    EXPECT_NE(dump.find("Conn. Space  = XYZ"), std::string::npos) << dump.substr(0, 600);
    EXPECT_NE(dump.find("A2B0"), std::string::npos);

    // An abstract profile maps connection space to connection space, so it needs a profile on
    // either side to make a complete chain. XYZ at both ends avoids a Lab conversion that would
    // blur the comparison.
    cmsHPROFILE profiles[3] = {cmsCreateXYZProfile(), cmsOpenProfileFromFile(file.c_str(), "r"),
                               cmsCreateXYZProfile()};
    ASSERT_NE(profiles[1], nullptr);
    EXPECT_EQ(cmsGetDeviceClass(profiles[1]), cmsSigAbstractClass);
    cmsHTRANSFORM transform = cmsCreateMultiprofileTransform(profiles, 3, TYPE_XYZ_DBL,
                                                             TYPE_XYZ_DBL, INTENT_PERCEPTUAL, 0);
    ASSERT_NE(transform, nullptr);
    std::mt19937 random(88);
    // The bounds keep results inside the encodable XYZ range: the largest row sum is 1.09, so Z
    // reaches at most 0.9 * 1.09 = 0.981, and nothing is clipped.
    std::uniform_real_distribution<double> value(0.02, 0.9);
    for (int32_t i = 0; i < 50; ++i)
    {
        const cmsCIEXYZ in = {value(random), value(random), value(random)};
        cmsCIEXYZ out;
        cmsDoTransform(transform, &in, &out, 1);
        // Rows times column vector: an input of 0.5, 0.4, 0.3 gives X = 0.46 + 0.02 + 0.006 =
        // 0.486.
        const double expected[3] = {rows[0][0] * in.X + rows[0][1] * in.Y + rows[0][2] * in.Z,
                                    rows[1][0] * in.X + rows[1][1] * in.Y + rows[1][2] * in.Z,
                                    rows[2][0] * in.X + rows[2][1] * in.Y + rows[2][2] * in.Z};
        SCOPED_TRACE(i);
        EXPECT_NEAR(out.X, expected[0], 1e-4);
        EXPECT_NEAR(out.Y, expected[1], 1e-4);
        EXPECT_NEAR(out.Z, expected[2], 1e-4);
    }
    cmsDeleteTransform(transform);
    // The two XYZ ends were created separately, so there are three handles to close.
    for (cmsHPROFILE p : profiles)
        cmsCloseProfile(p);
}

TEST(VhICCProfileAbstTest, MatrixOfAnotherShapeIsRefused)
{
    struct AbstShapeRow
    {
        int32_t rows;
        int32_t cols;
        int32_t code;
    };
    const std::vector<AbstShapeRow> shapes = {
        {3, 4, VhDimMismatch}, {2, 3, VhDimMismatch}, {3, 3, 0}};
    for (const AbstShapeRow& row : shapes)
    {
        SCOPED_TRACE(row.cols);
        // A fresh profile for each shape, so a tag set by one row cannot satisfy the check of
        // another.
        VhObjectPtr<VhICCProfileAbst> profile(new VhICCProfileAbst(), true);
        VhMatrix matrix(row.rows, row.cols);
        matrix.Fill(0.5);
        EXPECT_EQ(VhErrorCodeOf([&] { profile->SetMatrix(matrix); }), row.code);
        // A refused matrix must leave no A2B0 tag behind, and the accepted one must have created
        // it. Code 0 means that no error was raised.
        EXPECT_EQ(profile->FindTag(VhICCSigA2B0) != nullptr, row.code == 0);
    }
}

TEST(VhICCProfileAbstTest, TableFromTrafoFollowsTheTransform)
{
    constexpr double kAbstChroma = 0.8;
    // With factor 0.8, Lab 50, 40, -20 becomes 50, 32, -16. The mapping is linear, and linear
    // interpolation between grid points reproduces a linear function, so 33 points are enough for
    // the tight limits below.
    VhObjectPtr<AbstChromaScaleTrafo> trafo(new AbstChromaScaleTrafo(kAbstChroma), true);
    VhObjectPtr<VhICCProfileAbst> profile(new VhICCProfileAbst(), true);
    profile->SetA2B0FromTrafo(trafo.Get(), 33, nullptr);
    // Building the table also has to set both header spaces to Lab, because readers choose the
    // encoding of the table from them.
    EXPECT_EQ(profile->GetHeader().colorSpace, uint32_t(VhColorTypeLab));
    EXPECT_EQ(profile->GetHeader().pcs, uint32_t(VhColorTypeLab));
    VhICCTag* tag = profile->FindTag(VhICCSigA2B0);
    ASSERT_NE(tag, nullptr);
    auto* lut = static_cast<VhICCLutTag*>(tag->CastTo("VhICCLutTag"));
    ASSERT_NE(lut, nullptr);
    EXPECT_EQ(lut->GetGridPoints(), 33);
    EXPECT_EQ(lut->GetInputEntries(), 256);
    EXPECT_EQ(lut->GetOutputEntries(), 256);
    const std::filesystem::path file = VhTestFolder() / "chroma.icc";
    AbstWriteProfile(*profile, file);

    // Lab colours inside the version-2 Lab range, through ArgyllCMS and LittleCMS.
    std::mt19937 random(1988);
    std::uniform_real_distribution<double> lightness(5.0, 95.0);
    std::uniform_real_distribution<double> ab(-90.0, 90.0);
    std::vector<VhVector> colors;
    std::ostringstream input;
    for (int32_t i = 0; i < 200; ++i)
    {
        const VhVector lab(3, VhColorTypeLab, lightness(random), ab(random), ab(random));
        colors.push_back(lab);
        // The stream prints six significant digits, so xicclu sees 12.3457 for 12.3456789. That
        // rounding is far below the limit of 0.05.
        input << lab[0] << " " << lab[1] << " " << lab[2] << "\n";
    }
    const std::filesystem::path inputFile = VhTestFolder() / "lab.txt";
    VhWriteTestFile(inputFile, input.str());
    // -ff asks for the forward table and -ir for relative colorimetric, the same intent as the
    // LittleCMS chain below.
    const std::vector<std::string> lines = VhICCTest::Lines(VhICCTest::RunCommand(
        "xicclu -v0 -ff -ir " + VhQuoted(file) + " < " + VhQuoted(inputFile)));
    // Result i is paired with colour i by position alone, so one extra or missing line would shift
    // the comparison.
    ASSERT_EQ(lines.size(), colors.size());

    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHPROFILE abst = cmsOpenProfileFromFile(file.c_str(), "r");
    ASSERT_NE(abst, nullptr);
    // The same Lab handle serves as both ends of the chain, and is therefore closed just once.
    cmsHPROFILE chain[3] = {lab, abst, lab};
    cmsHTRANSFORM transform = cmsCreateMultiprofileTransform(chain, 3, TYPE_Lab_DBL, TYPE_Lab_DBL,
                                                             INTENT_RELATIVE_COLORIMETRIC, 0);
    ASSERT_NE(transform, nullptr);
    VhColorDifference e2000(VhColorDifference::E2000);
    // The worst case is kept per reader, so a failure tells whether one of them disagrees or both
    // do.
    double worstArgyll = 0.0;
    double worstLcms = 0.0;
    for (size_t i = 0; i < colors.size(); ++i)
    {
        // The reference is the transform itself at the unrounded colour, not a lookup in the table
        // made from it.
        const VhVector expected = trafo->Apply(colors[i]);
        double l = 0, a = 0, b = 0;
        ASSERT_EQ(std::sscanf(lines[i].c_str(), "%lf %lf %lf", &l, &a, &b), 3) << lines[i];
        worstArgyll =
            std::max(worstArgyll, e2000.Difference(VhVector(3, VhColorTypeLab, l, a, b), expected));
        const cmsCIELab in = {colors[i][0], colors[i][1], colors[i][2]};
        cmsCIELab out;
        cmsDoTransform(transform, &in, &out, 1);
        worstLcms =
            std::max(worstLcms,
                     e2000.Difference(VhVector(3, VhColorTypeLab, out.L, out.a, out.b), expected));
    }
    cmsDeleteTransform(transform);
    cmsCloseProfile(abst);
    cmsCloseProfile(lab);
    // Printed before the checks, so the margins are visible in passing runs too.
    std::printf("largest dE00: xicclu %.4f, LittleCMS %.4f\n", worstArgyll, worstLcms);
    EXPECT_LT(worstArgyll, 0.05);
    EXPECT_LT(worstLcms, 0.05);
}
} // namespace
