/*
 * Checks VhLoadColorData, which fills a matrix with the colours of a file, optionally for given
 * input colours and with the file's keywords. For a chart file it returns stored blocks, converted
 * to another CIE type if needed. For a profile it returns the embedded data or, when the input
 * colours belong to one side of the profile and the wanted type to the other, computes them.
 * Stored data are compared with ReadTi3 at 1e-9, computed colours with LittleCMS at a much wider
 * tolerance.
 */
#include "VhColorData.h"

#include "../VhColor/VhTi3TestTools.h"
#include "VhColors.h"
#include "VhDataBase.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <string>

namespace
{
const char* const ColorDataFograTarget = "/usr/share/color/icc/FOGRA29L.ti3";
const std::string ColorDataFograProfile = std::string(VH_LUT_PROFILES_DIR) + "/fogra29_v2.icc";

// The row count comes from the first colour, so the list must not be empty and no later colour may
// have more values than the first.
VhMatrix Columns(VhColorType type, std::initializer_list<std::initializer_list<double>> colours)
{
    const int32_t rows = int32_t(colours.begin()->size());
    VhMatrix m(rows, int32_t(colours.size()), type);
    int32_t j = 0;
    for (const auto& colour : colours)
    {
        int32_t i = 0;
        for (double v : colour)
            m(i++, j) = v;
        ++j;
    }
    return m;
}

// LittleCMS's absolute colorimetric transform of the profile, one colour per column. LittleCMS
// interpolates the four-input tables in another order, so device to Lab agrees within about one
// Lab unit on colprof's small grid.
VhMatrix LcmsAbsolute(const std::string& path, const VhMatrix& in, bool toPCS)
{
    cmsHPROFILE profile = cmsOpenProfileFromFile(path.c_str(), "r");
    // A Lab profile stands in for the PCS, so that one function can run the CMYK profile in both
    // directions.
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    // The double formats take ink in percent and Lab in its natural units, as the matrices hold
    // them, so nothing is scaled. Without the no-optimize flag LittleCMS could replace the
    // profile's tables by a resampled one and add its own error.
    cmsHTRANSFORM transform =
        toPCS ? cmsCreateTransform(profile, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL,
                                   INTENT_ABSOLUTE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE)
              : cmsCreateTransform(lab, TYPE_Lab_DBL, profile, TYPE_CMYK_DBL,
                                   INTENT_ABSOLUTE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
    VhMatrix out(toPCS ? 3 : 4, in.GetCols(), toPCS ? VhColorTypeLab : VhColorTypeCMYK);
    for (int32_t j = 0; j < in.GetCols(); ++j)
    {
        // Four places hold either side; for Lab the fourth stays 0 and is not used.
        double src[4] = {0, 0, 0, 0};
        double dst[4] = {0, 0, 0, 0};
        for (int32_t i = 0; i < in.GetRows(); ++i)
            src[i] = in(i, j);
        cmsDoTransform(transform, src, dst, 1);
        for (int32_t i = 0; i < out.GetRows(); ++i)
            out(i, j) = dst[i];
    }
    cmsDeleteTransform(transform);
    cmsCloseProfile(lab);
    cmsCloseProfile(profile);
    return out;
}

// Lab to LCh by the textbook formulas, hue in degrees 0..360.
VhMatrix ToLCh(const VhMatrix& lab)
{
    VhMatrix out(3, lab.GetCols(), VhColorTypeLCh);
    for (int32_t j = 0; j < lab.GetCols(); ++j)
    {
        out(0, j) = lab(0, j);
        out(1, j) = std::hypot(lab(1, j), lab(2, j));
        // atan2 gives -180 to 180 degrees, so negative hues are moved up by 360: a = 3, b = -4 has
        // chroma 5 and hue -53.13, which becomes 306.87.
        double h = std::atan2(lab(2, j), lab(1, j)) * 180.0 / M_PI;
        out(2, j) = h < 0 ? h + 360.0 : h;
    }
    return out;
}

// Reports at most five deviations, since a wrong conversion of 1485 patches would flood the log.
// The counter stands after the &&, so it advances only for values out of tolerance.
void ExpectMatrixNear(const VhMatrix& actual, const VhMatrix& expected, double tolerance)
{
    ASSERT_EQ(actual.GetType(), expected.GetType());
    ASSERT_EQ(actual.GetRows(), expected.GetRows());
    ASSERT_EQ(actual.GetCols(), expected.GetCols());
    int32_t reported = 0;
    for (int32_t j = 0; j < actual.GetCols(); ++j)
        for (int32_t i = 0; i < actual.GetRows(); ++i)
            if (std::fabs(actual(i, j) - expected(i, j)) > tolerance && reported++ < 5)
                ADD_FAILURE() << "patch " << j << " channel " << i << ": " << actual(i, j)
                              << " against " << expected(i, j);
}
} // namespace

// The target holds CMYK and Lab only. LCh must therefore be converted from the Lab block, which is
// why its tolerance is wider than that of the blocks taken as read.
TEST(VhColorDataTest, ChartFileGivesTheBlockOfTheType)
{
    VhMatrix cmyk, lab;
    ReadTi3(ColorDataFograTarget, cmyk, lab);
    ASSERT_EQ(cmyk.GetCols(), 1485);
    struct Row
    {
        const char* name;
        VhColorType type;
        VhMatrix expected;
        double tolerance;
    };
    const Row rows[] = {
        {"device block", VhColorTypeCMYK, cmyk, 1e-9},
        {"Lab block", VhColorTypeLab, lab, 1e-9},
        {"type 0 takes the preferred measured block", 0, lab, 1e-9},
        {"missing CIE type converted from the CIE block", VhColorTypeLCh, ToLCh(lab), 0.02},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhDataBase keywords;
        // A keyword from before the call must be gone afterwards, which shows that the database is
        // refilled and not merged.
        keywords.SetString("Stale", "from an earlier load");
        VhMatrix out;
        VhLoadColorData(out, VhFileSpec(ColorDataFograTarget), row.type, nullptr, &keywords);
        ExpectMatrixNear(out, row.expected, row.tolerance);
        EXPECT_EQ(std::string(keywords.GetString("Stale", "gone").CStr()), "gone");
        EXPECT_EQ(std::string(keywords.GetString("DESCRIPTOR", "").CStr()), "FOGRA29");
    }
}

// Neither an empty path nor a missing file is an error; both give a matrix without columns.
TEST(VhColorDataTest, MissingFileGivesNothingAndEmptiesTheKeywords)
{
    const VhMatrix device = Columns(VhColorTypeCMYK, {{0, 0, 0, 0}});
    for (const std::string& path : {std::string(), (VhTestFolder() / "missing.ti3").string()})
    {
        SCOPED_TRACE(path);
        VhDataBase keywords;
        keywords.SetString("Stale", "1");
        // The output starts with one column, so a size of 0 proves that it was cleared and not
        // just left alone. Input colours are passed too, and still nothing may be computed.
        VhMatrix out = device;
        VhLoadColorData(out, VhFileSpec(VhString(path.c_str())), VhColorTypeLab, &device,
                        &keywords);
        EXPECT_EQ(out.GetCols(), 0);
        EXPECT_EQ(keywords.GetCount(), 0);
    }
}

// The input colours may be of either side: CMYK with a CIE type asks for the forward direction,
// Lab with CMYK for the inverse one. In all other combinations the profile's embedded data come
// back unchanged.
TEST(VhColorDataTest, ProfileComputesWhatItsDataDoNotHold)
{
    VhMatrix cmyk, lab;
    ReadTi3(ColorDataFograTarget, cmyk, lab);
    const VhMatrix someCmyk =
        Columns(VhColorTypeCMYK, {{0, 0, 0, 0}, {100, 0, 0, 0}, {40, 30, 20, 10}, {0, 70, 90, 0}});
    const VhMatrix someLab = Columns(VhColorTypeLab, {{90, 0, -2}, {50, 20, 30}, {30, -10, -20}});
    const VhMatrix someXYZ = Columns(VhColorTypeXYZ, {{50, 50, 40}});
    const VhMatrix none;
    struct Row
    {
        const char* name;
        VhColorType type;
        const VhMatrix* device;
        VhMatrix expected;
        double tolerance;
    };
    // The tolerance tells where a result came from: 1e-9 can only be met by stored data, 1.0
    // allows for the different interpolation in computed data. When the device values are the 1485
    // stored ones, the stored Lab must be returned. XYZ input fits neither side of this CMYK and
    // Lab profile, and CMYK asked for with CMYK input needs no transform, so both give data as
    // read.
    const Row rows[] = {
        {"device to PCS", VhColorTypeLab, &someCmyk,
         LcmsAbsolute(ColorDataFograProfile, someCmyk, true), 1.0},
        {"device to PCS for any type", 0, &someCmyk,
         LcmsAbsolute(ColorDataFograProfile, someCmyk, true), 1.0},
        {"PCS to device", VhColorTypeCMYK, &someLab,
         LcmsAbsolute(ColorDataFograProfile, someLab, false), 1.0},
        {"the data fit the device values", VhColorTypeLab, &cmyk, lab, 1e-9},
        {"device values of neither side stay as read", VhColorTypeLab, &someXYZ, lab, 1e-9},
        {"a type of neither side stays as read", VhColorTypeCMYK, &someCmyk, cmyk, 1e-9},
        {"no device values", VhColorTypeCMYK, nullptr, cmyk, 1e-9},
        {"CIE type converted at the end", VhColorTypeLCh, &someCmyk,
         ToLCh(LcmsAbsolute(ColorDataFograProfile, someCmyk, true)), 1.5},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhMatrix out;
        VhLoadColorData(out, VhFileSpec(ColorDataFograProfile.c_str()), row.type, row.device,
                        nullptr);
        ExpectMatrixNear(out, row.expected, row.tolerance);
    }
}

// One input colour is passed, yet all stored Lab patches must come back, because a chart has no
// transform to compute with.
TEST(VhColorDataTest, ChartFileNeverComputes)
{
    VhMatrix cmyk, lab;
    ReadTi3(ColorDataFograTarget, cmyk, lab);
    const VhMatrix someCmyk = Columns(VhColorTypeCMYK, {{0, 0, 0, 0}});
    VhMatrix out;
    VhLoadColorData(out, VhFileSpec(ColorDataFograTarget), VhColorTypeLab, &someCmyk, nullptr);
    ExpectMatrixNear(out, lab, 1e-9);
}

TEST(VhColorDataTest, BrokenProfileIsTheReadersError)
{
    const auto path = VhTestFolder() / "broken.icc";
    std::string bytes = VhReadTestFile(ColorDataFograProfile);
    // 300 bytes keep the 128-byte ICC header and little more, so the file still looks like a
    // profile but can't be read as one.
    bytes.resize(300);
    VhWriteTestFile(path, bytes);
    const VhMatrix someCmyk = Columns(VhColorTypeCMYK, {{0, 0, 0, 0}});
    VhMatrix out;
    EXPECT_EQ(VhErrorCodeOf(
                  [&] {
                      VhLoadColorData(out, VhFileSpec(path.c_str()), VhColorTypeLab, &someCmyk,
                                      nullptr);
                  }),
              19);
}
