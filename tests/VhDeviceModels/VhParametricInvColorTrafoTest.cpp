/*
 * Checks that inverse colour transforms turn a few parameters into device values and back, and
 * that searches over such parameters reach colours the model can print. The conversion and search
 * tables carry a factory for each inverse; the loop builds it, gives it a forward model and a
 * reference value, and then converts or searches. Results depend on that reference, which supplies
 * what the parameters leave open, such as a kept black or a kept sum. Separate tests cover
 * clamping, the listing of channel masks, and devices of more than four channels.
 */
#include "VhParametricInvColorTrafo.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhInverseTestModels.h"
#include "VhObjectPtr.h"
#include "VhTestChartGenerators.h"
#include "VhTestSupport.h"
#include "../VhColor/VhColorTestTools.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
VhVector Params(std::initializer_list<double> values)
{
    std::vector<double> v(values);
    return VhVector(static_cast<int32_t>(v.size()), 0, v.data());
}
} // namespace

TEST(VhParametricInvColorTrafoTest, ParametrisationExamples)
{
    // One example, with a new inverse and a new model per row, so nothing set for one row carries
    // over to the next. An empty device means that only the black is checked.
    struct Row
    {
        const char* name;
        std::function<VhParametricInvColorTrafo*()> make;
        VhTrafo* (*forward)();
        VhVector reference;
        VhVector params;
        VhVector device;
    };
    // The casts give both lambdas the exact return type VhTrafo*, without which they would not
    // convert to the function pointer in Row. The factories in make need none, as std::function
    // converts their derived pointers.
    const auto cmyk = [] { return static_cast<VhTrafo*>(NewCMYKSolidsModel()); };
    const auto cmy = [] { return static_cast<VhTrafo*>(new VhSolidsCMYModel); };
    // In the first row the parameters share a grey of 5, which raises black from 10 to 15. For
    // half the grey in black the share is 20 / (20 + 20) = 0.5: the parameters doubled are 40, 60,
    // 80, and half of the smallest, 20, goes to black and leaves 20, 40, 60. Balance keeps 20 + 30
    // + 40 = 90, so 30 and 50 leave 10.
    const Row rows[] = {
        {"OptimizeCMYK moves the common grey into black",
         [] { return new VhInvColorTrafoOptimizeCMYK; }, cmyk,
         Vec(VhColorTypeCMYK, {20, 30, 40, 10}), Params({5, 5, 5}),
         Vec(VhColorTypeCMYK, {20, 30, 40, 15})},
        {"KeepSeparation without grey or black keeps black 0",
         [] { return new VhInvColorTrafoKeepSeparation(0); }, cmyk,
         Vec(VhColorTypeCMYK, {0, 30, 40, 0}), Params({10, 20, 30}),
         Vec(VhColorTypeCMYK, {20, 40, 60, 0})},
        {"KeepSeparation with half the grey in black",
         [] { return new VhInvColorTrafoKeepSeparation(0); }, cmyk,
         Vec(VhColorTypeCMYK, {20, 30, 40, 20}), Params({20, 30, 40}),
         Vec(VhColorTypeCMYK, {20, 40, 60, 20})},
        {"NoBlack", [] { return new VhInvColorTrafoNoBlack; }, cmyk,
         Vec(VhColorTypeCMYK, {20, 30, 40, 20}), Params({1, 2, 3}),
         Vec(VhColorTypeCMYK, {1, 2, 3, 0})},
        {"OptimizeCMY keeps the black", [] { return new VhInvColorTrafoOptimizeCMY; }, cmyk,
         Vec(VhColorTypeCMYK, {20, 30, 40, 20}), Params({1, 2, 3}),
         Vec(VhColorTypeCMYK, {1, 2, 3, 20})},
        {"OptimizeBlack keeps CMY", [] { return new VhInvColorTrafoOptimizeBlack; }, cmyk,
         Vec(VhColorTypeCMYK, {20, 30, 40, 20}), Params({70}),
         Vec(VhColorTypeCMYK, {20, 30, 40, 70})},
        {"BlackAmount 0 gives the lowest black",
         []
         {
             auto* t = new VhInvColorTrafoBlackAmount(0);
             t->SetBlackRange(5, 100);
             return t;
         },
         cmyk, Vec(VhColorTypeCMYK, {20, 30, 40, 20}), Params({50, 50, 50}), VhVector()},
        {"PreferBlack on three channels gives the reference",
         [] { return new VhInvColorTrafoPreferBlack(50, 100, 0, 100); }, cmy,
         Vec(VhColorTypeCMY, {20, 30, 40}), Params({70, 80, 90}),
         Vec(VhColorTypeCMY, {20, 30, 40})},
        {"Balance keeps the sum of three", [] { return new VhInvColorTrafoBalanceColorants(0); },
         cmy, Vec(VhColorTypeCMY, {20, 30, 40}), Params({30, 50}),
         Vec(VhColorTypeCMY, {30, 50, 10})},
        {"Channels",
         []
         {
             auto* t = new VhInvColorTrafoChannels;
             // Parameters follow the order of adding: 60 goes to channel 3 and 70 to channel 1.
             // Adding 3 again must not make a third parameter.
             t->AddChannel(3);
             t->AddChannel(1);
             t->AddChannel(3);
             return t;
         },
         cmyk, Vec(VhColorTypeCMYK, {20, 30, 40, 20}), Params({60, 70}),
         Vec(VhColorTypeCMYK, {20, 70, 40, 60})},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhParametricInvColorTrafo> inverse(row.make(), true);
        inverse->SetRefTrafo(row.forward(), true);
        inverse->SetReferenceValue(row.reference);
        VhVector device, back;
        inverse->ParamToDevice(device, row.params);
        if (row.device.GetSize() > 0)
        {
            ExpectNear(device, row.device, 1e-9);
            // The reference alone cannot tell the parameters.
            if (inverse->CastTo("VhInvColorTrafoPreferBlack")) continue;
            inverse->DeviceToParam(back, device);
            ASSERT_EQ(back.GetSize(), row.params.GetSize());
            for (int32_t i = 0; i < back.GetSize(); ++i)
                EXPECT_NEAR(back[i], row.params[i], 1e-9);
        }
        else
            EXPECT_DOUBLE_EQ(device[3], 5.0);
    }
}

TEST(VhParametricInvColorTrafoTest, SettersAndBalanceClamp)
{
    VhInvColorTrafoBlackAmount amount(0.5);
    amount.SetBlackAmount(1.5);
    EXPECT_EQ(amount.GetBlackAmount(), 1.0);
    amount.SetBlackAmount(-1);
    EXPECT_EQ(amount.GetBlackAmount(), 0.0);

    VhInvColorTrafoKeepSeparation keep(0);
    // The share is the second argument over the sum of both: 10 / (30 + 10) = 0.25. With both at 0
    // there is nothing to divide by, and the share must be 0.
    keep.SetBlackShare(0, 0);
    EXPECT_EQ(keep.GetBlackShare(), 0.0);
    keep.SetBlackShare(30, 10);
    EXPECT_EQ(keep.GetBlackShare(), 0.25);

    // Without free balance every clamped pair keeps the third channel in range and the sum of
    // the three; a black beside them takes no share of that sum.
    struct Reference
    {
        const char* name;
        VhTrafo* (*forward)();
        VhVector value;
    };
    const Reference references[] = {
        {"CMY", [] { return static_cast<VhTrafo*>(new VhSolidsCMYModel); },
         Vec(VhColorTypeCMY, {70, 80, 90})},
        {"CMYK", [] { return static_cast<VhTrafo*>(NewCMYKSolidsModel()); },
         Vec(VhColorTypeCMYK, {70, 80, 90, 50})},
    };
    for (const Reference& reference : references)
    {
        SCOPED_TRACE(reference.name);
        VhInvColorTrafoBalanceColorants balance(0);
        balance.SetRefTrafo(reference.forward(), true);
        balance.SetReferenceValue(reference.value);
        // The sum is 70 + 80 + 90 = 240 and the third channel takes what the pair leaves, so a
        // pair within range fits only if it adds up to 140 or more. 0 and 0 would leave 240, while
        // 100 and 100 leave 40.
        for (const VhVector& p : {Params({0, 0}), Params({100, 100}), Params({-50, 300}),
                                  Params({10, 60}), Params({60, 70})})
        {
            VhVector clamped, device;
            balance.ClampParam(clamped, p);
            balance.ParamToDevice(device, clamped);
            EXPECT_NEAR(device.Sum(0, 2), 240, 1e-9);
            EXPECT_GE(device.Min(), 0);
            EXPECT_LE(device.Max(), 100);
        }
        // (60, 70) leaves 110 for the third channel: clamped to 100, the pair moves up by 10.
        VhVector clamped;
        balance.ClampParam(clamped, Params({60, 70}));
        EXPECT_NEAR(clamped[0] + clamped[1], 140, 1e-9);
    }
    VhInvColorTrafoBalanceColorants balance(0);
    // A free balance of 1 widens the limits of each parameter from 0 and 100 to -100 and 200. No
    // model or reference is set here, so this clamping must do without them.
    balance.SetFreeBalance(1);
    VhVector clamped;
    ExpectNear(balance.ClampParam(clamped, Params({-150, 250})), Params({-100, 200}), 0);
}

// Random colours of the device with the reference's black: the search over the parameters finds
// them, and the black of the reference stays.
TEST(VhParametricInvColorTrafoTest, SearchesReachInGamutTargets)
{
    struct Row
    {
        const char* name;
        std::function<VhParametricInvColorTrafo*()> make;
        bool keepsBlack;
    };
    const Row rows[] = {
        {"OptimizeCMY", [] { return new VhInvColorTrafoOptimizeCMY; }, true},
        {"OptimizeCMYK", [] { return new VhInvColorTrafoOptimizeCMYK; }, false},
        {"KeepSeparation", [] { return new VhInvColorTrafoKeepSeparation(1); }, false},
        {"PreferBlack", [] { return new VhInvColorTrafoPreferBlack(0, 0, 0, 100); }, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhParametricInvColorTrafo> inverse(row.make(), true);
        VhObjectPtr<VhTrafoList> forward(NewCMYKSolidsModel(), true);
        inverse->SetRefTrafo(forward.Get(), false);
        int32_t reached = 0;
        const int32_t count = 100;
        for (int32_t seed = 1; seed <= count; ++seed)
        {
            VhVector d;
            VhMakeRandomColor(d, VhColorTypeCMY, seed, 400);
            // Black 0 goes into both the reference and the target. A search that cannot change
            // black could miss a target printed with another one.
            VhVector cmyk = Vec(VhColorTypeCMYK, {d[0], d[1], d[2], 0});
            inverse->SetReferenceValue(cmyk);
            const VhVector target = forward->Apply(cmyk);
            const VhVector result = inverse->Apply(target);
            if (inverse->GetError() <= 0.1) ++reached;
            // The reported error must equal the difference measured anew from the result, also for
            // a target that was not reached.
            EXPECT_NEAR(inverse->GetError(),
                        VhColorDifference().Difference(target, forward->Apply(result)), 1e-9);
            if (row.keepsBlack)
            {
                EXPECT_EQ(result[3], 0.0);
            }
        }
        // One miss in 100 is allowed. Multiplying first matters in integers: 100 * 99 / 100 is 99,
        // while 99 / 100 would be 0.
        EXPECT_GE(reached, count * 99 / 100);
    }
}

TEST(VhParametricInvColorTrafoTest, ChannelCombinations)
{
    // Bit i of a mask stands for channel i, both in the allowed channels and in each expected
    // combination: 0x5 is channels 0 and 2.
    struct Row
    {
        const char* name;
        int32_t key;
        int32_t size;
        uint32_t mask;
        int32_t channels;
        std::vector<uint32_t> expected;
    };
    // Order counts, as entries are compared by index: the lowest channel changes slowest, so 0x9
    // (0 and 3) comes before 0x6 (1 and 2). Key 4 has no bit in 0x0F, which leaves all four
    // triples; with key 0 the triple without it, 0xE, drops out.
    const Row rows[] = {
        {"singles", 4, 1, 0x0F, 6, {0x1, 0x2, 0x4, 0x8}},
        {"pairs", 4, 2, 0x0F, 6, {0x3, 0x5, 0x9, 0x6, 0xA, 0xC}},
        {"triples, key not allowed", 4, 3, 0x0F, 6, {0x7, 0xB, 0xD, 0xE}},
        // Key channel 0 allowed: neighbouring triples without it are skipped.
        {"triples, key allowed", 0, 3, 0x0F, 4, {0x7, 0xB, 0xD}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhRefArray<uint32_t> list;
        VhListChannelCombinations(row.key, list, row.size, row.mask, row.channels);
        ASSERT_EQ(list.GetCount(), static_cast<int32_t>(row.expected.size()));
        for (int32_t i = 0; i < list.GetCount(); ++i)
            EXPECT_EQ(list.GetAt(i), row.expected[i]);
    }
    VhRefArray<uint32_t> list;
    // The mask allows eight channels, enough for a combination of four, so it is the size that
    // must be refused.
    EXPECT_EQ(VhErrorCodeOf([&] { VhListChannelCombinations(0, list, 4, 0xFF, 8); }), VhUndefProc);
}

TEST(VhParametricInvColorTrafoTest, ChannelIndexErrorsAndNColourDevices)
{
    VhInvColorTrafoChannels channels;
    // The index is taken while no model is set. The conversion must report it, as the CMYK model
    // ends at channel 3.
    channels.AddChannel(5);
    channels.SetRefTrafo(NewCMYKSolidsModel(), true);
    VhVector out;
    EXPECT_EQ(VhErrorCodeOf([&] { channels.ParamToDevice(out, Params({1})); }), VhIndexError);

    // More than four channels: the extra inks of a reference given in CMYK come from the
    // CIE-driven guess.
    VhInvColorTrafoOptimizeCMY sixInks;
    sixInks.SetRefTrafo(NewCMYKPlusSolidsModel(
                            {Vec(VhColorTypeLab, {55, 30, 20}), Vec(VhColorTypeLab, {65, 75, 85})}),
                        true);
    // Four values for six inks leave channels 4 and 5 open. The target below is the solid colour
    // of the second extra ink, so channel 5 must carry more than 50.
    sixInks.SetReferenceValue(Vec(VhColorTypeCMYK, {10, 60, 80, 0}));
    const VhVector orange = sixInks.Apply(Vec(VhColorTypeLab, {65, 75, 85}));
    ASSERT_EQ(orange.GetSize(), 6);
    EXPECT_GT(orange[5], 50.0);

    // Without a CMY separation the CIE-driven guess is the reference of the CMY search.
    VhInvColorTrafoCIESeparation cie;
    cie.SetRefTrafo(NewCMYKSolidsModel(), true);
    cie.Prepare();
    cie.Apply(Vec(VhColorTypeLab, {50, 0, 0}));
    EXPECT_LE(cie.GetError(), 0.5);
}
