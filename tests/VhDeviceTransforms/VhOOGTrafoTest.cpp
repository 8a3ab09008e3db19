/*
 * Checks a transform that runs a colour forward, runs the result through a check transform, and
 * replaces it with a marker colour if the two differ by more than a limit. Limit, metric and
 * marker come from global settings that an object reads when first needed and then keeps. The
 * fixture therefore clears the settings around each test, and tests set values before the Apply
 * call that reads them. The last test shares one object between threads.
 */
#include "VhOOGTrafo.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhGlobalData.h"
#include "VhTestSupport.h"
#include "VhTrafoTools.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
// Forward: Lab passed through; check: chroma halved, so a colour of chroma c comes back c / 2
// away from where it started.
VhMatrix Diagonal(double l, double ab)
{
    VhMatrix m(3, 3, VhColorTypeLab);
    m.SetValues(3, 3, l, 0.0, 0.0, 0.0, ab, 0.0, 0.0, 0.0, ab);
    return m;
}

// Apply writes defaults into the global settings, so they are reset before and after each test;
// otherwise one test's values would reach the next.
class VhOOGTrafoTest : public ::testing::Test
{
protected:
    void SetUp() override { VhGlobalDataReset(); }
    void TearDown() override { VhGlobalDataReset(); }

    // The flag true hands both matrix transforms to the new object. The caller owns the result and
    // must Release it.
    static VhOOGTrafo* Make()
    {
        return new VhOOGTrafo(new VhMatrixTrafo(Diagonal(1.0, 1.0)),
                              new VhMatrixTrafo(Diagonal(1.0, 0.5)), true);
    }

    // The false must keep this read from storing its fallback: the test reads a missing key and
    // later expects the transform to have stored its own default there.
    static VhString Setting(const char* key) { return VhGlobalDataGetString(key, "(none)", false); }
};

// Chroma is 10 here and halves to 5, exactly at the default limit, which still passes. With (6, 9)
// it is 10.82, so the distance is 5.41 and the colour is marked.
const VhVector kInGamut(3, VhColorTypeLab, 50.0, 6.0, 8.0);    // 5 away after the check
const VhVector kOutOfGamut(3, VhColorTypeLab, 50.0, 6.0, 9.0); // a little more than 5

VhVector MagentaLab()
{
    return VhConvertColor(VhColorTypeLab, VhVector(3, VhColorTypeRGB, 255.0, 0.0, 255.0));
}

TEST_F(VhOOGTrafoTest, StoresItsDefaultsAndMarksWithMagenta)
{
    VhOOGTrafo* trafo = Make();
    EXPECT_EQ(Setting("OOGLimit"), VhString("(none)"));
    EXPECT_TRUE(VhVectorsEqual(trafo->Apply(kInGamut), kInGamut));
    EXPECT_EQ(Setting("OOGLimit"), VhString("5"));
    EXPECT_EQ(Setting("OOGMethod"), VhString("dE76"));
    // The marker colour is looked up at the first marking, so a colour in gamut leaves this key
    // unset.
    EXPECT_EQ(Setting("OOGColor"), VhString("(none)"));

    const VhVector marked = trafo->Apply(kOutOfGamut);
    EXPECT_EQ(Setting("OOGColor"), VhString("255 0 255"));
    EXPECT_EQ(marked.GetType(), VhColorTypeLab);
    EXPECT_TRUE(VhVectorsEqual(marked, MagentaLab()));
    EXPECT_EQ(trafo->GetSrcType(), 0);
    EXPECT_EQ(trafo->GetDstType(VhColorTypeLab), VhColorTypeLab);
    trafo->Release();
}

TEST_F(VhOOGTrafoTest, ReadsTheSettingsOncePerObject)
{
    VhGlobalDataSetString("OOGColor", "0 255 0");
    VhOOGTrafo* first = Make();
    EXPECT_TRUE(VhVectorsEqual(
        first->Apply(kOutOfGamut),
        VhConvertColor(VhColorTypeLab, VhVector(3, VhColorTypeRGB, 0.0, 255.0, 0.0))));
    VhGlobalDataSetString("OOGLimit", "20");
    VhGlobalDataSetString("OOGColor", "0 0 255");
    // The first object keeps what it read; a new one reads the new values.
    EXPECT_FALSE(VhVectorsEqual(first->Apply(kOutOfGamut), kOutOfGamut));
    VhOOGTrafo* second = Make();
    // At the new limit of 20 a distance of 5.41 passes. The colour below has chroma 60, comes back
    // 30 away, and is marked.
    EXPECT_TRUE(VhVectorsEqual(second->Apply(kOutOfGamut), kOutOfGamut));
    const VhVector far(3, VhColorTypeLab, 50.0, 60.0, 0.0);
    EXPECT_TRUE(VhVectorsEqual(
        second->Apply(far),
        VhConvertColor(VhColorTypeLab, VhVector(3, VhColorTypeRGB, 0.0, 0.0, 255.0))));
    first->Release();
    second->Release();
}

TEST_F(VhOOGTrafoTest, MalformedColourMarksMagenta)
{
    // Text that doesn't give three numbers falls back to magenta without an error.
    for (const char* text : {"purple", "255 0", ""})
    {
        SCOPED_TRACE(text);
        VhGlobalDataSetString("OOGColor", text);
        VhOOGTrafo* trafo = Make();
        EXPECT_TRUE(VhVectorsEqual(trafo->Apply(kOutOfGamut), MagentaLab()));
        trafo->Release();
    }
}

TEST_F(VhOOGTrafoTest, MethodChoosesTheMetric)
{
    // Lightness differences only: the chroma change goes unnoticed.
    VhGlobalDataSetString("OOGMethod", "16");
    // The check transform leaves lightness at 50, so this metric sees a difference of 0 where the
    // default one would see 5.41.
    VhOOGTrafo* lightness = Make();
    EXPECT_TRUE(VhVectorsEqual(lightness->Apply(kOutOfGamut), kOutOfGamut));
    lightness->Release();

    VhGlobalDataSetString("OOGMethod", "no such metric");
    VhOOGTrafo* unknown = Make();
    // An unknown metric is refused at the first Apply, not on construction, and even for a colour
    // in gamut.
    EXPECT_EQ(VhErrorCodeOf([&] { unknown->Apply(kInGamut); }), VhArgErr);
    unknown->Release();
}

TEST_F(VhOOGTrafoTest, MissingTransformIsAnInvalidPointer)
{
    VhMatrixTrafo identity(Diagonal(1.0, 1.0));
    VhOOGTrafo noCheck(&identity, nullptr, false);
    VhOOGTrafo noForward(nullptr, &identity, false);
    // Null members are accepted by the constructor and reported by Apply; the type queries still
    // answer.
    EXPECT_EQ(VhErrorCodeOf([&] { noCheck.Apply(kInGamut); }), VhPtrInvalid);
    EXPECT_EQ(VhErrorCodeOf([&] { noForward.Apply(kInGamut); }), VhPtrInvalid);
    EXPECT_EQ(noForward.GetSrcType(), 0);
    EXPECT_EQ(noForward.GetDstType(VhColorTypeRGB), VhColorTypeRGB);
}

TEST_F(VhOOGTrafoTest, ThreadsShareOneObject)
{
    VhOOGTrafo* trafo = Make();
    std::vector<std::thread> threads;
    std::vector<int32_t> marked(4, 0);
    // The settings are still unread when the threads start, so the first read is contended as
    // well. Each thread captures its own t by value and writes its own counter, so the counters
    // need no lock.
    for (int32_t t = 0; t < 4; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int32_t i = 0; i < 50; ++i)
                    marked[size_t(t)] +=
                        VhVectorsEqual(trafo->Apply(i % 2 ? kOutOfGamut : kInGamut), MagentaLab());
            });
    for (std::thread& thread : threads)
        thread.join();
    // Odd i uses the colour out of gamut, which is 25 of 50 calls.
    for (int32_t count : marked)
        EXPECT_EQ(count, 25);
    trafo->Release();
}
} // namespace
