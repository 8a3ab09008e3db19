/*
 * Checks the chroma correction profile by comparing its effect on colours with a factor worked out
 * by hand. Options go into a profiler, the computed profile is written to disk, and LittleCMS
 * reads it back and runs colours through it, so what is judged is the stored table and not the
 * engine's own evaluation. The oracle class does that round trip once in its constructor; tests
 * must see it report valid before applying colours. The last test skips LittleCMS and looks at the
 * error path directly.
 */
#include "AmbrixProfiler.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhICCProfile.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// LittleCMS's transform through the chroma profile of the options, Lab in and out.
class ChromaCorrectionOracle
{
public:
    // The profile type is set before the caller's options, and the profiler lives only in here:
    // afterwards the oracle depends on the written file alone.
    explicit ChromaCorrectionOracle(const std::vector<std::pair<const char*, const char*>>& options)
    {
        AmbrixProfiler profiler;
        profiler.SetOption("ProfileType", "ChromaCorrection");
        for (const auto& [key, value] : options)
            profiler.SetOption(key, value);
        profiler.CalcProfileByType(nullptr);
        const fs::path file = VhTestFolder() / "chroma.icc";
        profiler.GetProfile().WriteFile(VhFileSpec(file.c_str()), 0, true);
        m_Profile = cmsOpenProfileFromFile(file.c_str(), "r");
        // If the file does not open, the transform stays null too, which is what IsValid reports.
        // Optimization is off so that LittleCMS evaluates the profile's table and not a resampled
        // copy.
        if (m_Profile)
            m_Transform = cmsCreateMultiprofileTransform(&m_Profile, 1, TYPE_Lab_DBL, TYPE_Lab_DBL,
                                                         INTENT_PERCEPTUAL, cmsFLAGS_NOOPTIMIZE);
    }
    ~ChromaCorrectionOracle()
    {
        if (m_Transform) cmsDeleteTransform(m_Transform);
        if (m_Profile) cmsCloseProfile(m_Profile);
    }
    bool IsValid() const { return m_Transform != nullptr; }
    cmsHPROFILE Profile() const { return m_Profile; }
    // Takes and returns LCh with the hue in degrees, going through Lab because the transform was
    // built for Lab doubles. Needs a non-null transform.
    cmsCIELCh Apply(double l, double c, double h) const
    {
        const cmsCIELCh lch = {l, c, h};
        cmsCIELab in{}, out{};
        cmsLCh2Lab(&in, &lch);
        cmsDoTransform(m_Transform, &in, &out, 1);
        cmsCIELCh result{};
        cmsLab2LCh(&result, &out);
        return result;
    }

private:
    cmsHPROFILE m_Profile = nullptr;
    cmsHTRANSFORM m_Transform = nullptr;
};

// Hues wrap at 360: 359.9 against 0.1 gives a remainder of -0.2 and a difference of 0.2, where
// plain subtraction would give 359.8.
double ChromaHueDifference(double a, double b)
{
    return std::fabs(std::remainder(a - b, 360.0));
}

// The Lcs chroma of a Lab colour.
double ChromaLcsChroma(const cmsCIELab& lab)
{
    VhVector polar;
    VhConvertColor(polar, VhColorTypeLcsh, VhVector(3, VhColorTypeLab, lab.L, lab.a, lab.b));
    return polar.GetValue(1);
}

// No value here is neutral, so the hue stays defined and tolerances relative to chroma stay above
// zero.
const double kChromaHues[] = {0.0, 50.0, 140.0, 230.0, 310.0};
const double kChromaValues[] = {10.0, 25.0, 40.0};
} // namespace

TEST(AmbrixChromaCorrectionTest, FactorInLChScalesChromaAndKeepsLightnessAndHue)
{
    struct ChromaFactorRow
    {
        const char* compression;
        const char* mode;
        bool faded;
        double factor;
    };
    // A negative compression divides where a positive one multiplies: 20 gives 1.2 and -20 gives
    // 100/120, so the two factors are reciprocal.
    const ChromaFactorRow rows[] = {
        {"20", "0", false, 1.2},
        {"-20", "0", false, 100.0 / 120.0},
        {"20", "1", true, 1.2},
    };
    // The faded factor bends near the neutral axis: a grid of 33 keeps the table within 0.5 %.
    for (const ChromaFactorRow& row : rows)
    {
        SCOPED_TRACE(std::string(row.compression) + " mode " + row.mode);
        const ChromaCorrectionOracle oracle({{"ChromaCompression", row.compression},
                                             {"ChromaCompressionMode", row.mode},
                                             {"ChromaCompressionSpace", "LCh"},
                                             {"GridA2B0", "33"}});
        ASSERT_TRUE(oracle.IsValid());
        EXPECT_EQ(cmsGetColorSpace(oracle.Profile()), cmsSigLabData);
        EXPECT_EQ(cmsGetPCS(oracle.Profile()), cmsSigLabData);
        EXPECT_EQ(cmsGetDeviceClass(oracle.Profile()), cmsSigAbstractClass);
        for (double hue : kChromaHues)
            for (double chroma : kChromaValues)
            {
                SCOPED_TRACE(std::to_string(hue) + " " + std::to_string(chroma));
                // The fade at chroma 25 with factor 1.2: 1 - exp(-0.5) is 0.393, so k is 1.079 and
                // the expected chroma about 26.97.
                const double k =
                    row.faded ? 1.0 + (row.factor - 1.0) *
                                          (1.0 - std::exp(-2.0 * std::min(chroma / 100.0, 1.0)))
                              : row.factor;
                const cmsCIELCh out = oracle.Apply(55.0, chroma, hue);
                EXPECT_NEAR(out.C, chroma * k, 0.005 * chroma * k);
                EXPECT_NEAR(out.L, 55.0, 0.05);
                EXPECT_LE(ChromaHueDifference(out.h, hue), 0.1);
            }
    }
}

TEST(AmbrixChromaCorrectionTest, FactorInLcsScalesTheLcsChroma)
{
    // Without "GridA2B0" here, the profiler's own choice of grid must hold the 0.5 % bound.
    const ChromaCorrectionOracle oracle({{"ChromaCompression", "20"},
                                         {"ChromaCompressionMode", "0"},
                                         {"ChromaCompressionSpace", "Lcs"}});
    ASSERT_TRUE(oracle.IsValid());
    for (double hue : kChromaHues)
        for (double chroma : kChromaValues)
        {
            SCOPED_TRACE(std::to_string(hue) + " " + std::to_string(chroma));
            const cmsCIELCh lch = {60.0, chroma, hue};
            cmsCIELab in{}, out{};
            cmsLCh2Lab(&in, &lch);
            // The factor applies to the Lcs chroma, so input and output are both taken back to Lab
            // and measured there; comparing LCh chroma would test the wrong quantity.
            const cmsCIELCh result = oracle.Apply(60.0, chroma, hue);
            cmsLCh2Lab(&out, &result);
            EXPECT_NEAR(ChromaLcsChroma(out), 1.2 * ChromaLcsChroma(in),
                        0.005 * 1.2 * ChromaLcsChroma(in));
        }
}

TEST(AmbrixChromaCorrectionTest, NoOptionsLeaveColoursUnchanged)
{
    const ChromaCorrectionOracle oracle({});
    ASSERT_TRUE(oracle.IsValid());
    for (double hue : kChromaHues)
        for (double chroma : {0.0, 20.0, 60.0})
        {
            SCOPED_TRACE(std::to_string(hue) + " " + std::to_string(chroma));
            const cmsCIELCh out = oracle.Apply(40.0, chroma, hue);
            EXPECT_NEAR(out.L, 40.0, 0.02);
            EXPECT_NEAR(out.C, chroma, 0.02);
            // At chroma 0 the hue is the angle of rounding noise, so it is compared for coloured
            // inputs only.
            if (chroma > 0.0)
            {
                EXPECT_LE(ChromaHueDifference(out.h, hue), 0.05);
            }
        }
}

TEST(AmbrixChromaCorrectionTest, SpaceTheScalerDoesNotTakeFailsAndKeepsTheResult)
{
    AmbrixProfiler profiler;
    profiler.SetOption("ChromaCompressionSpace", "CMYK");
    EXPECT_EQ(VhErrorCodeOf([&] { profiler.CalcChromaCorrection(nullptr); }), VhWrongDataType);
    // The profiler is new, so a tag count above zero would mean the failed call had already begun
    // to fill the profile.
    EXPECT_EQ(profiler.GetProfile().GetTagCount(), 0);
}
