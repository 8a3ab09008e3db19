#include "AmbrixProfiler.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhMergeInk2ColorTrafo.h"
#include "VhObjectPtr.h"
#include "VhSubstractiveInkTrafo.h"
#include "VhTestSupport.h"
#include "VhVectorDataSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace
{
// The model tests take the data as they are: the preparation has tests of its own.
class UnpreparedProfiler : public AmbrixProfiler
{
public:
    void PrepareMeasurementData(VhMatrix&, VhMatrix&, VhMatrix& adaptation, VhProgress*) override
    {
        adaptation = VhMatrix();
        ++preparations;
    }
    int32_t preparations = 0;
};

// Every device value of the channels at 0, 50 and 100 % (the last channels left out when
// skipLast), with the colours of the engine's default CMYK conversion of the first four.
void LoadInkData(AmbrixProfiler& profiler, VhColorType type, bool skipLast)
{
    const int32_t channels = VhColorTypeChannels(type);
    const int32_t used = skipLast ? channels - 1 : channels;
    int32_t count = 1;
    for (int32_t i = 0; i < used; ++i)
        count *= 3;
    VhMatrix device(channels, count, type), lab(3, count, VhColorTypeLab);
    VhDefaultColorTrafo cmykToLab(VhColorTypeCMYK, VhColorTypeLab);
    for (int32_t patch = 0; patch < count; ++patch)
    {
        VhVector cmyk(4, VhColorTypeCMYK);
        for (int32_t i = 0, rest = patch; i < used; ++i, rest /= 3)
        {
            device(i, patch) = 50.0 * (rest % 3);
            cmyk[i % 4] = std::min(100.0, cmyk[i % 4] + device(i, patch));
        }
        const VhVector color = cmykToLab.Apply(cmyk);
        for (int32_t row = 0; row < 3; ++row)
            lab(row, patch) = color[row];
    }
    VhVectorDataSet set;
    profiler.SetDCSData(count, VhInitVectorDataSetFromMatrix(&set, &device));
    profiler.SetPCSData(count, VhInitVectorDataSetFromMatrix(&set, &lab));
}
} // namespace

TEST(AmbrixMixInkModelTest, FourSolidsNeedNoBase)
{
    UnpreparedProfiler profiler;
    LoadInkData(profiler, VhColorTypeCMYK, false);
    VhObjectPtr<VhMergeInk2ColorTrafo> model(profiler.CreateMixInkModel(nullptr), true);
    ASSERT_NE(model.Get(), nullptr);
    EXPECT_EQ(profiler.preparations, 1);
    EXPECT_EQ(model->GetInkCount(), 4);
    EXPECT_EQ(model->GetBaseTrafo(), nullptr);
    EXPECT_EQ(model->GetRefCount(), 1);
    // The measured solids and paper went into the model.
    VhDefaultColorTrafo cmykToLab(VhColorTypeCMYK, VhColorTypeLab);
    for (int32_t channel = -1; channel < 4; ++channel)
    {
        VhVector cmyk(4, VhColorTypeCMYK);
        if (channel >= 0) cmyk[channel] = 100.0;
        const VhVector expected = cmykToLab.Apply(cmyk);
        const VhVector got = VhConvertColor(VhColorTypeLab, model->Apply(cmyk));
        double sum = 0.0;
        for (int32_t i = 0; i < 3; ++i)
            sum += (got[i] - expected[i]) * (got[i] - expected[i]);
        EXPECT_LT(std::sqrt(sum), 1.0) << channel;
    }
    for (const char* key :
         {"MixInkMode", "MixInkCurveType", "MixInkCurveCorrection", "MixInkOpacity"})
        EXPECT_EQ(std::string(profiler.GetOptions().GetString(key, "?").CStr()), "0") << key;
}

TEST(AmbrixMixInkModelTest, MissingSolids)
{
    struct Row
    {
        const char* name;
        bool base;
        int32_t error;
    };
    const Row rows[] = {
        {"no base", false, VhNotFound},
        {"a base of four channels", true, VhNotFound},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        UnpreparedProfiler profiler;
        LoadInkData(profiler, VhColorTypeNCLR(5), true);
        VhObjectPtr<VhTrafo> base(new VhDefaultColorTrafo(VhColorTypeCMYK, VhColorTypeLab), true);
        const int32_t held = base->GetRefCount();
        EXPECT_EQ(
            VhErrorCodeOf([&] { profiler.CreateMixInkModel(row.base ? base.Get() : nullptr); }),
            row.error);
        // The half-built model let its base go again.
        EXPECT_EQ(base->GetRefCount(), held);
    }
}

TEST(AmbrixMixInkModelTest, FitFromTheData)
{
    struct Row
    {
        const char* name;
        VhColorType type;
        bool skipLast;
        bool trafo;
        int32_t error;
        int32_t inks;
    };
    const Row rows[] = {
        {"every solid measured", VhColorTypeCMYK, false, false, 0, 4},
        {"every solid measured, paper from the model", VhColorTypeCMYK, false, true, 0, 4},
        {"fifth solid missing", VhColorTypeNCLR(5), true, false, VhNotFound, 0},
        {"fifth solid beyond a four-channel model", VhColorTypeNCLR(5), true, true, VhNotFound, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        UnpreparedProfiler profiler;
        LoadInkData(profiler, row.type, row.skipLast);
        VhObjectPtr<VhTrafo> trafo(new VhDefaultColorTrafo(VhColorTypeCMYK, VhColorTypeLab), true);
        VhObjectPtr<VhSubstractiveInkTrafo> model(new VhSubstractiveInkTrafo, true);
        EXPECT_EQ(VhErrorCodeOf(
                      [&]
                      { profiler.FitMixInkModel(model.Get(), row.trafo ? trafo.Get() : nullptr); }),
                  row.error);
        EXPECT_EQ(profiler.preparations, 1);
        if (row.error) continue;
        EXPECT_EQ(model->GetInkCount(), row.inks);
        EXPECT_EQ(model->GetDeviceSamples().GetCols(), profiler.GetDeviceValues().GetCols());
    }
    UnpreparedProfiler profiler;
    EXPECT_EQ(VhErrorCodeOf([&] { profiler.FitMixInkModel(nullptr, nullptr); }), VhArgErr);
    EXPECT_EQ(profiler.preparations, 0);
}

TEST(AmbrixMixInkModelTest, OptionsReachEveryInk)
{
    struct Row
    {
        const char* name;
        const char* curveType;
        bool base;
        VhColorType type;
    };
    // The base prints the first four inks; the model adds the fifth onto them.
    const Row rows[] = {
        {"fitted tone curves", "0", false, VhColorTypeCMYK},
        {"the base's tone curves", "1", true, VhColorTypeNCLR(5)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        UnpreparedProfiler profiler;
        LoadInkData(profiler, row.type, false);
        profiler.SetOption("MixInkMode", "1");
        profiler.SetOption("MixInkOpacity", "40");
        profiler.SetOption("MixInkCurveType", row.curveType);
        profiler.SetOption("MixInkCurveCorrection", "12.5");
        VhObjectPtr<VhTrafo> base(new VhDefaultColorTrafo(VhColorTypeCMYK, VhColorTypeLab), true);
        VhObjectPtr<VhMergeInk2ColorTrafo> model(
            profiler.CreateMixInkModel(row.base ? base.Get() : nullptr), true);
        EXPECT_EQ(model->GetBaseTrafo(), row.base ? base.Get() : nullptr);
        const int32_t inks = VhColorTypeChannels(row.type);
        ASSERT_EQ(model->GetInkCount(), inks);
        for (int32_t ink = 0; ink < inks; ++ink)
        {
            const VhMixInk settings = model->GetInk(ink);
            EXPECT_EQ(settings.mixMode, 1);
            EXPECT_EQ(settings.curveType, std::atoi(row.curveType));
            EXPECT_NEAR(settings.toneCorrection, 0.125, 1e-12);
        }
        // Refitting moves opacities away from the option; without a refit they stay.
        if (std::atoi(row.curveType) != 0)
        {
            for (int32_t ink = 0; ink < inks; ++ink)
                EXPECT_NEAR(model->GetInk(ink).opacity, 0.4, 1e-12);
        }
    }
}
