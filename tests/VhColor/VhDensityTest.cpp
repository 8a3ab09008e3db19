/*
 * Checks the conversion of 36-sample reflectance spectra to four status densities and to densities
 * per sample, and back. The status is a setting shared by the whole process: VhStatusDensity takes
 * no status argument and measures under whichever one is current. Tests that change it therefore
 * hold a StatusScope, which restores the earlier value when the block ends, even after a failed
 * assertion.
 */
#include "VhDensity.h"

#include "VhError.h"
#include "VhFileSpec.h"
#include "VhGlobalData.h"
#include "VhSpectralTables.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Sets a density status for one test and puts the previous one back.
class StatusScope
{
public:
    // The previous status is stored in the initializer list, before the body overwrites it;
    // reading it later would save the new value.
    explicit StatusScope(int32_t status) : m_Previous(VhGetDensityStatus())
    {
        VhSetDensityStatus(status);
    }
    ~StatusScope() { VhSetDensityStatus(m_Previous); }

private:
    int32_t m_Previous;
};

// Index 0 stands for 380 nm and each step for 10 nm, so the 36 samples end at 730 nm.
VhVector Constant(double value)
{
    VhVector v(36, VhColorTypeRefl);
    v.Fill(value);
    return v;
}
} // namespace

// Under ctest every test runs in a process of its own, so this sees the status at start.
TEST(VhDensityTest, StatusEAtStart)
{
    EXPECT_EQ(VhGetDensityStatus(), VhDensityStatusE);
}

TEST(VhDensityTest, StatusNames)
{
    const char* names[] = {"Status-A", "Status-E", "Status-I",
                           "Status-T", "Status-M", "Maximum-Density"};
    for (int32_t s = 0; s <= 5; ++s)
        EXPECT_STREQ(VhDensityStatusName(s).CStr(), names[s]);
    EXPECT_STREQ(VhDensityStatusName(-1).CStr(), "Unknown");
    EXPECT_STREQ(VhDensityStatusName(6).CStr(), "Unknown");
}

// The status is the global setting "gDensityMode": a settings file sets it, and a status set
// afterwards is what the settings show and save.
TEST(VhDensityTest, StatusTravelsWithTheGlobalSettings)
{
    StatusScope scope(VhDensityStatusE);
    const std::string file = (VhTestFolder() / "Global.txt").string();
    // The path has to be in place before the first load, since load and save both go through this
    // shared file spec.
    VhGlobalDataFileSpec().SetPath(VhString(file.c_str()));
    VhWriteTestFile(file, "gDensityMode = 2\r\n");
    VhGlobalDataLoad();
    EXPECT_EQ(VhGetDensityStatus(), VhDensityStatusI);

    VhSetDensityStatus(VhDensityStatusM);
    const std::string text = VhGlobalDataToText().CStr();
    EXPECT_NE(text.find("gDensityMode = 4\r\n"), std::string::npos) << text;
    EXPECT_TRUE(VhGlobalDataSave());

    // Puts a different status in memory, so that Status M after the load can only come from the
    // saved file.
    VhSetDensityStatus(VhDensityStatusE);
    VhGlobalDataLoad();
    EXPECT_EQ(VhGetDensityStatus(), VhDensityStatusM);

    // Drops the loaded settings and the path into the test folder, which would otherwise stay in
    // force for the rest of the process. The scope restores the status after this, as its
    // destructor runs last.
    VhGlobalDataRelease();
    VhGlobalDataFileSpec() = VhFileSpec();
}

TEST(VhDensityTest, WhiteAndBlackUnderEveryStatus)
{
    // The values -3 and 99 name no status, yet must give densities like the others.
    for (int32_t status : {0, 1, 2, 3, 4, 5, -3, 99})
    {
        SCOPED_TRACE(status);
        StatusScope scope(status);
        VhVector d;
        VhStatusDensity(d, Constant(1.0));
        ASSERT_EQ(d.GetSize(), 4);
        EXPECT_EQ(d.GetType(), VhColorTypeDENS);
        for (int32_t k = 0; k < 4; ++k)
            EXPECT_NEAR(d[k], 0.0, 1e-4) << k;
        // The logarithm of zero has no finite value; the density stops at 10 instead.
        VhStatusDensity(d, Constant(0.0));
        for (int32_t k = 0; k < 4; ++k)
            EXPECT_NEAR(d[k], 10.0, 1e-12) << k;
        VhStatusDensity(d, Constant(0.01));
        for (int32_t k = 0; k < 4; ++k)
            EXPECT_NEAR(d[k], 2.0, 1e-4) << k;
    }
}

TEST(VhDensityTest, FiltersSeeTheirOwnBand)
{
    // Dark only in the blue: the yellow density rises, cyan stays at 0.
    VhVector r = Constant(1.0);
    // Darkens 380 to 470 nm. The channels are ordered red, green, blue, visual, so index 2 is the
    // yellow density; above 0.5 means its weighted reflectance fell below about 0.316.
    for (int32_t i = 0; i < 10; ++i)
        r[i] = 0.01;
    for (int32_t status : {0, 1, 4})
    {
        SCOPED_TRACE(status);
        StatusScope scope(status);
        VhVector d;
        VhStatusDensity(d, r);
        EXPECT_NEAR(d[0], 0.0, 1e-4);
        EXPECT_GT(d[2], 0.5);
        // The weights write the value out: yellow = -log10 of the weighted reflectance.
        const double weighted = VhDotProduct((status == 0   ? VhStatusADensityWeights()
                                              : status == 1 ? VhStatusEDensityWeights()
                                                            : VhStatusMDensityWeights())
                                                 .GetRow(2),
                                             r);
        EXPECT_NEAR(d[2], -std::log10(weighted), 1e-12);
    }
    // Unknown statuses measure like Status E.
    VhVector e;
    VhVector unknown;
    {
        StatusScope scope(VhDensityStatusE);
        VhStatusDensity(e, r);
    }
    {
        StatusScope scope(42);
        VhStatusDensity(unknown, r);
    }
    EXPECT_TRUE(VhVectorsEqual(e, unknown));
}

// Reflectance 0.1 with one sample at 0.01: each channel is 2 when its band holds that sample.
// Bands: red 560..650 nm, green 510..610, blue 420..480, visual 420..650.
TEST(VhDensityTest, MaximumDensity)
{
    struct Row
    {
        const char* name;
        int32_t wavelength;
        double channels[4];
    };
    // Each band is probed at its first and last sample and one step beyond, which shows that both
    // ends belong to it. At 550 nm, for example, red still reads 1 while green and visual read 2.
    const Row rows[] = {
        {"inside red and green", 600, {2, 2, 1, 2}},
        {"first red sample", 560, {2, 2, 1, 2}},
        {"below red", 550, {1, 2, 1, 2}},
        {"last red sample", 650, {2, 1, 1, 2}},
        {"above every band", 660, {1, 1, 1, 1}},
        {"first green sample", 510, {1, 2, 1, 2}},
        {"below green", 500, {1, 1, 1, 2}},
        {"last green sample", 610, {2, 2, 1, 2}},
        {"above green", 620, {2, 1, 1, 2}},
        {"first blue sample", 420, {1, 1, 2, 2}},
        {"below every band", 410, {1, 1, 1, 1}},
        {"last blue sample", 480, {1, 1, 2, 2}},
        {"above blue", 490, {1, 1, 1, 2}},
    };
    StatusScope scope(VhDensityStatusMaximum);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhVector r = Constant(0.1);
        // 600 nm becomes index 22. The darkest sample in a band decides its density: 0.01 gives 2,
        // and without it the remaining 0.1 gives 1.
        r[(row.wavelength - 380) / 10] = 0.01;
        VhVector d;
        VhStatusDensity(d, r);
        for (int32_t k = 0; k < 4; ++k)
            EXPECT_NEAR(d[k], row.channels[k], 1e-12) << k;
    }
}

// The two ways of measuring fail with different codes. Ten samples do not match the length of the
// weights, and for the maximum density the red band would begin at index 18, past the end.
TEST(VhDensityTest, ShortSpectraAreErrors)
{
    const VhVector shortSpectrum(10, VhColorTypeRefl);
    VhVector d;
    {
        StatusScope scope(VhDensityStatusE);
        EXPECT_EQ(VhErrorCodeOf([&] { VhStatusDensity(d, shortSpectrum); }), VhDimMismatch);
    }
    {
        StatusScope scope(VhDensityStatusMaximum);
        EXPECT_EQ(VhErrorCodeOf([&] { VhStatusDensity(d, shortSpectrum); }), VhIndexError);
    }
}

TEST(VhDensityTest, PerSampleDensity)
{
    struct Row
    {
        const char* name;
        double reflectance;
        double density;
    };
    // Only the dark side is limited: from 1e-10 downwards, negatives included, the density is 10,
    // while a reflectance above 1 gives a negative density.
    const Row rows[] = {
        {"white", 1.0, 0.0},          {"tenth", 0.1, 1.0},
        {"hundredth", 0.01, 2.0},     {"limit", 1e-10, 10.0},
        {"below limit", 1e-11, 10.0}, {"zero", 0.0, 10.0},
        {"negative", -0.5, 10.0},     {"brighter than white", 10.0, -1.0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhVector d;
        VhReflectanceToDensity(d, Constant(row.reflectance));
        ASSERT_EQ(d.GetSize(), 36);
        // The spectrum of densities has a type of its own, distinct from the VhColorTypeDENS of
        // the four status channels.
        EXPECT_EQ(d.GetType(), VhColorTypeDens);
        EXPECT_NEAR(d[5], row.density, 1e-12);
    }
    struct Back
    {
        double density;
        double reflectance;
    };
    // From 10 upwards the way back gives 0 rather than 1e-10, so the limit does not survive a
    // round trip. The tolerance of 1e-15 is tight enough to tell these two apart.
    for (const Back& row : {Back{0, 1}, Back{2, 0.01}, Back{9.99, std::pow(10.0, -9.99)},
                            Back{10, 0}, Back{12, 0}, Back{-1, 10}})
    {
        SCOPED_TRACE(row.density);
        VhVector density(36, VhColorTypeDens);
        density.Fill(row.density);
        VhVector r;
        VhDensityToReflectance(r, density);
        EXPECT_EQ(r.GetType(), VhColorTypeRefl);
        EXPECT_NEAR(r[35], row.reflectance, 1e-15);
    }
}

TEST(VhDensityTest, StatusChangesWhileOtherThreadsMeasure)
{
    StatusScope scope(VhDensityStatusE);
    std::atomic<bool> stop{false};
    std::atomic<int32_t> bad{0};
    std::vector<std::thread> readers;
    for (int32_t k = 0; k < 4; ++k)
        readers.emplace_back(
            [&]
            {
                VhVector d;
                while (!stop)
                {
                    const int32_t s = VhGetDensityStatus();
                    if (s != VhDensityStatusE && s != VhDensityStatusMaximum) ++bad;
                    // A flat 0.1 has a green density of 1 under both statuses in use, so the
                    // result holds whichever one is current when the call reads it.
                    VhStatusDensity(d, Constant(0.1));
                    if (std::fabs(d[1] - 1.0) > 1e-4) ++bad;
                }
            });
    for (int32_t i = 0; i < 2000; ++i)
        VhSetDensityStatus(i % 2 ? VhDensityStatusMaximum : VhDensityStatusE);
    // Must come before the joins, because the readers loop until they see it. Joining before the
    // function ends also keeps the captured flags and counters alive for them.
    stop = true;
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(bad.load(), 0);
}
