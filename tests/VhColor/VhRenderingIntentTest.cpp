/*
 * Compares the transforms that a factory builds from numeric rendering intent ids with reference
 * transforms constructed directly. One table holds the expected name, class, predicates and kind
 * of transform for each id, and several tests walk it; the others pin chosen ids by a formula or
 * against each other. In each comparison both transforms get the same black and white points
 * through SetPoints before any Apply. What the factory returns is reference counted and has to be
 * given back with Release.
 */
#include "VhRenderingIntent.h"

#include "VhColors.h"
#include "VhCompressionTrafo.h"
#include "VhGlobalData.h"
#include "VhStandardColors.h"
#include "VhTestColor.h"
#include "VhWhiteXYZTrafo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>

namespace
{
// What the factory's transform is, and whether the options reach it.
enum class Built
{
    Perceptual,
    White,
    Absolute,
    // Shared by ids 9 and 10, which differ in name only.
    BlackCompensation,
    Brightener,
    Relative,
    WhiteY,
    Custom,
    MinBlack,
    MinWhite,
    MinBoth,
    Scaling,
    Test,
    // Hands XYZ on unchanged and converts other types to it. It stands for the plain absolute
    // intents as well as for unknown ids.
    Dummy,
};

// What is expected of one id. The flags are independent of each other: id 11 compresses without
// being relative, and id 17 is relative without compressing.
struct IntentRow
{
    uint32_t id;
    const char* name;
    // The base intent, 0 to 3, that the id counts as. Ids 0 to 3 give themselves, and unknown ids
    // give 0.
    int32_t iccClass;
    bool base;
    bool relative;
    bool compressing;
    Built built;
};

// The reference transform the factory's one must behave like.
std::unique_ptr<VhXYZTrafoBase> Reference(const IntentRow& row, int32_t options)
{
    // The Dummy case leaves the switch for the return at the end, so there is a value to return
    // even for a number outside the enum.
    switch (row.built)
    {
    case Built::Perceptual:
        return std::make_unique<VhPercCompressionTrafo>(options);
    case Built::White:
        // The two equal D50 whites are only a start and are replaced by SetPoints. The options are
        // a fixed 0 because this kind does not take them over.
        return std::make_unique<VhWhiteXYZTrafo>(VhD50XYZ(), VhD50XYZ(), 0);
    case Built::Absolute:
        return std::make_unique<VhAbsCompressionTrafo>(options);
    case Built::BlackCompensation:
        return std::make_unique<VhBlackCompensationTrafo>(options);
    case Built::Brightener:
        return std::make_unique<VhBrightenerCorrectionTrafo>();
    case Built::Relative:
        return std::make_unique<VhRelCompressionTrafo>(options);
    case Built::WhiteY:
        return std::make_unique<VhWhiteYTrafo>();
    case Built::Custom:
        // The id goes in as well, since ids 21 to 25 share this one class.
        return std::make_unique<VhCustomRenderingXYZTrafo>(row.id, options);
    case Built::MinBlack:
        // The two flags choose the black and the white end: id 26 sets the first, id 27 the second
        // and id 28 both.
        return std::make_unique<VhMinCompressionTrafo>(options, true, false);
    case Built::MinWhite:
        return std::make_unique<VhMinCompressionTrafo>(options, false, true);
    case Built::MinBoth:
        return std::make_unique<VhMinCompressionTrafo>(options, true, true);
    case Built::Scaling:
        // Here the base class itself is the transform, so it has to stay constructible.
        return std::make_unique<VhXYZTrafoBase>(options);
    case Built::Test:
        return std::make_unique<VhTestCompressionTrafo>(options);
    case Built::Dummy:
        break;
    }
    return std::make_unique<VhDummyXYZTrafo>(0);
}

// Ids 0 to 31 without a gap, and 1000 as one far outside. Unknown ids share one set of answers:
// class 0, relative and compressing, although the transform built for them is the dummy. A new
// intent needs its own row here and, if its class is new, a case in Reference.
const IntentRow Rows[] = {
    {0, "Perceptual", 0, true, true, true, Built::Perceptual},
    {1, "RelativeColorimetric", 1, true, true, false, Built::White},
    {2, "Saturation", 2, true, true, true, Built::Absolute},
    {3, "AbsoluteColorimetric", 3, true, false, false, Built::Dummy},
    {4, "Unknown RI", 0, false, true, true, Built::Dummy},
    {5, "Unknown RI", 0, false, true, true, Built::Dummy},
    {6, "Unknown RI", 0, false, true, true, Built::Dummy},
    {7, "Unknown RI", 0, false, true, true, Built::Dummy},
    {8, "Unknown RI", 0, false, true, true, Built::Dummy},
    {9, "BlackCompensationPerceptual", 0, false, true, true, Built::BlackCompensation},
    {10, "BlackCompensation", 0, false, true, true, Built::BlackCompensation},
    {11, "AbsolutePerceptual", 3, false, false, true, Built::White},
    {12, "AbsLightenerCompensation", 3, false, false, false, Built::Brightener},
    {13, "GamutCompression", 0, false, true, true, Built::Perceptual},
    {14, "PerceptualCompression", 0, false, true, true, Built::Perceptual},
    {15, "RelativeCompression", 0, false, true, true, Built::Relative},
    {16, "AbsoluteCompression", 0, false, true, true, Built::Absolute},
    {17, "VhRelative", 1, false, true, false, Built::White},
    {18, "VhAbsolute", 3, false, false, false, Built::Dummy},
    {19, "RelativeLightness", 1, false, true, false, Built::WhiteY},
    {20, "Unknown RI", 0, false, true, true, Built::Dummy},
    {21, "CustomRendering1", 0, false, true, true, Built::Custom},
    {22, "CustomRendering2", 0, false, true, true, Built::Custom},
    {23, "CustomRendering3", 0, false, true, true, Built::Custom},
    {24, "CustomRendering4", 0, false, true, true, Built::Custom},
    {25, "CustomRendering5", 0, false, true, true, Built::Custom},
    {26, "MinimumBlackCompression", 3, false, false, true, Built::MinBlack},
    {27, "MinimumWhiteCompression", 1, false, true, false, Built::MinWhite},
    {28, "MinimumCompression", 0, false, true, true, Built::MinBoth},
    {29, "XYZ Scaling", 0, false, true, true, Built::Scaling},
    {30, "VhTestCompression", 0, false, true, true, Built::Test},
    {31, "Unknown RI", 0, false, true, true, Built::Dummy},
    {1000, "Unknown RI", 0, false, true, true, Built::Dummy},
};

// The destination black is lighter than the source black (Y 3.4 against 1.3) and its white is
// darker (Y 89 against 93). The target range is thus narrower at both ends, which gives black and
// white handling alike something to change.
const VhVector SrcBlack = VhTestXYZ(1.2, 1.3, 0.9);
const VhVector SrcWhite = VhTestXYZ(90.0, 93.0, 75.0);
const VhVector DstBlack = VhTestXYZ(3.5, 3.4, 4.6);
const VhVector DstWhite = VhTestXYZ(85.0, 89.0, 80.0);
// The first colour is the source black itself and the last lies just below the source white, so
// both ends of the range are covered.
const VhVector Colors[] = {VhTestXYZ(1.2, 1.3, 0.9), VhTestXYZ(2.0, 2.2, 1.5),
                           VhTestXYZ(20, 22, 30), VhTestXYZ(45, 40, 10),
                           VhTestXYZ(88, 92, 70)};

class VhRenderingIntentTest : public ::testing::Test
{
protected:
    // The custom renderings read their settings from a data base of their own.
    void SetUp() override
    {
        // Releasing first drops global data left by earlier code, so that each test starts from
        // newly created data.
        VhGlobalDataRelease();
        VhGlobalDataCreate();
    }
    void TearDown() override { VhGlobalDataRelease(); }
};
} // namespace

TEST_F(VhRenderingIntentTest, NamesClassesAndPredicates)
{
    for (const IntentRow& row : Rows)
    {
        SCOPED_TRACE(row.id);
        // Compares the text and not the pointers, so the name may live in any buffer.
        EXPECT_STREQ(VhRenderingIntentName(row.id), row.name);
        EXPECT_EQ(VhRenderingIntentClass(row.id), row.iccClass);
        EXPECT_EQ(VhIsBaseRenderingIntent(row.id), row.base);
        EXPECT_EQ(VhIsRelativeRenderingIntent(row.id), row.relative);
        EXPECT_EQ(VhIsCompressingRenderingIntent(row.id), row.compressing);
    }
}

TEST_F(VhRenderingIntentTest, FactoryBuildsTheIntentsTransform)
{
    for (const IntentRow& row : Rows)
    {
        for (int32_t options : {0, 1})
        {
            SCOPED_TRACE(std::to_string(row.id) + " options " + std::to_string(options));
            VhXYZTrafoBase* trafo = VhCreateRenderingIntentTrafo(row.id, options);
            ASSERT_NE(trafo, nullptr);
            // The caller holds the only reference, so the single Release at the end of the pass
            // gives the object up.
            EXPECT_EQ(trafo->GetRefCount(), 1);
            // The reference object is deleted by its unique_ptr and must not be released as well;
            // only the factory's object goes through Release.
            const std::unique_ptr<VhXYZTrafoBase> reference = Reference(row, options);
            // typeid of a dereferenced polymorphic object gives its dynamic type. This tells a
            // base class from a derived one even where both would give the same numbers.
            EXPECT_EQ(std::type_index(typeid(*trafo)), std::type_index(typeid(*reference)));
            EXPECT_EQ(trafo->GetOptions(), reference->GetOptions());
            EXPECT_STREQ(trafo->ClassName(), reference->ClassName());
            // The order is source black, source white, destination black, destination white. Both
            // objects need the same four points, or the comparison below says nothing.
            trafo->SetPoints(SrcBlack, SrcWhite, DstBlack, DstWhite);
            reference->SetPoints(SrcBlack, SrcWhite, DstBlack, DstWhite);
            for (const VhVector& c : Colors)
                EXPECT_TRUE(VhVectorsEqual(trafo->Apply(c), reference->Apply(c)));
            trafo->Release();
        }
    }
}

TEST_F(VhRenderingIntentTest, OptionsReachOnlyTheTransformsThatUseThem)
{
    for (const IntentRow& row : Rows)
    {
        SCOPED_TRACE(row.id);
        // Release serves as the deleter, so the counted object is given back properly however the
        // pass ends.
        std::unique_ptr<VhXYZTrafoBase, void (*)(VhXYZTrafoBase*)> plain(
            VhCreateRenderingIntentTrafo(row.id, 0), [](VhXYZTrafoBase* t) { t->Release(); });
        std::unique_ptr<VhXYZTrafoBase, void (*)(VhXYZTrafoBase*)> neutral(
            VhCreateRenderingIntentTrafo(row.id, 1), [](VhXYZTrafoBase* t) { t->Release(); });
        // These are the kinds that Reference constructs without passing the options on.
        const bool ignores = row.built == Built::White || row.built == Built::Dummy ||
                             row.built == Built::WhiteY || row.built == Built::Brightener;
        // For id 17 the option 1 is dropped and reads back as 0; for id 15 it is kept and reads
        // back as 1.
        EXPECT_EQ(neutral->GetOptions(), ignores ? 0 : 1);
        // Equal output can be asked of these kinds only, since elsewhere the option may change the
        // result.
        if (ignores)
        {
            plain->SetPoints(SrcBlack, SrcWhite, DstBlack, DstWhite);
            neutral->SetPoints(SrcBlack, SrcWhite, DstBlack, DstWhite);
            for (const VhVector& c : Colors)
                EXPECT_TRUE(VhVectorsEqual(plain->Apply(c), neutral->Apply(c)));
        }
    }
}

TEST_F(VhRenderingIntentTest, AbsoluteIntentsOnlyConvertToXYZ)
{
    // Ids 3 and 18 are absolute intents, the other four are unknown, and the table expects the
    // dummy for each. The option and the points set below must therefore have no effect.
    for (uint32_t id : {3u, 18u, 20u, 4u, 31u, 1000u})
    {
        SCOPED_TRACE(id);
        VhXYZTrafoBase* trafo = VhCreateRenderingIntentTrafo(id, 1);
        trafo->SetPoints(SrcBlack, SrcWhite, DstBlack, DstWhite);
        // Lab (100, 0, 0) is the reference white, so its XYZ has to be the D50 white.
        const VhVector lab = VhMakeColor(VhColorTypeLab, 100, 0, 0);
        const VhVector out = trafo->Apply(lab);
        EXPECT_EQ(out.GetType(), VhColorTypeXYZ);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_NEAR(out.GetValue(i), VhD50XYZ().GetValue(i), 1e-12);
        for (const VhVector& c : Colors)
            EXPECT_TRUE(VhVectorsEqual(trafo->Apply(c), c));
        trafo->Release();
    }
}

TEST_F(VhRenderingIntentTest, RelativeColorimetricNeverShiftsBlacks)
{
    // The whites are scaled onto each other component by component; the blacks play no part, so
    // the source black does not become the destination black.
    VhXYZTrafoBase* trafo = VhCreateRenderingIntentTrafo(1, 1);
    trafo->SetPoints(SrcBlack, SrcWhite, DstBlack, DstWhite);
    for (const VhVector& c : Colors)
    {
        // For the third colour Y becomes 22 * 89 / 93, about 21.05. The source black goes from Y
        // 1.3 to about 1.24 and not to the destination's 3.4.
        const VhVector out = trafo->Apply(c);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_NEAR(out.GetValue(i),
                        c.GetValue(i) * DstWhite.GetValue(i) / SrcWhite.GetValue(i), 1e-12);
    }
    trafo->Release();
}

TEST_F(VhRenderingIntentTest, MinimumAndTestCompressionAgree)
{
    for (int32_t options : {0, 1})
    {
        SCOPED_TRACE(options);
        // Ids 28 and 30 build different classes that must give the same values, so a change to the
        // arithmetic of one has to be matched in the other.
        VhXYZTrafoBase* minimum = VhCreateRenderingIntentTrafo(28, options);
        VhXYZTrafoBase* test = VhCreateRenderingIntentTrafo(30, options);
        minimum->SetPoints(SrcBlack, SrcWhite, DstBlack, DstWhite);
        test->SetPoints(SrcBlack, SrcWhite, DstBlack, DstWhite);
        for (const VhVector& c : Colors)
            EXPECT_TRUE(VhVectorsEqual(minimum->Apply(c), test->Apply(c)));
        minimum->Release();
        test->Release();
    }
}
