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
#include <sstream>
#include <string>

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
    using AmbrixProfiler::SetupMergeModel;
    int32_t preparations = 0;
};

// The merge model of a merged device link (created) or of a mix profile (set up) on the base.
VhObjectPtr<VhMergeInk2ColorTrafo> MergeModelOf(UnpreparedProfiler& profiler, bool create,
                                                VhTrafo* base)
{
    if (create) return VhObjectPtr<VhMergeInk2ColorTrafo>(profiler.CreateMixInkModel(base), true);
    VhObjectPtr<VhMergeInk2ColorTrafo> model(new VhMergeInk2ColorTrafo, true);
    profiler.SetupMergeModel(*model, base);
    return model;
}

struct InkData
{
    VhMatrix device;
    VhMatrix lab;
};

// Every device value of the channels at 0, 50 and 100 % (the last channels left out when
// skipLast), with the colours of the engine's default CMYK conversion of the first four.
InkData InkGrid(VhColorType type, bool skipLast)
{
    const int32_t channels = VhColorTypeChannels(type);
    const int32_t used = skipLast ? channels - 1 : channels;
    int32_t count = 1;
    for (int32_t i = 0; i < used; ++i)
        count *= 3;
    InkData data{VhMatrix(channels, count, type), VhMatrix(3, count, VhColorTypeLab)};
    VhDefaultColorTrafo cmykToLab(VhColorTypeCMYK, VhColorTypeLab);
    for (int32_t patch = 0; patch < count; ++patch)
    {
        VhVector cmyk(4, VhColorTypeCMYK);
        for (int32_t i = 0, rest = patch; i < used; ++i, rest /= 3)
        {
            data.device(i, patch) = 50.0 * (rest % 3);
            cmyk[i % 4] = std::min(100.0, cmyk[i % 4] + data.device(i, patch));
        }
        data.lab.SetColumn(patch, cmykToLab.Apply(cmyk));
    }
    return data;
}

void LoadData(AmbrixProfiler& profiler, const InkData& data)
{
    VhVectorDataSet set;
    VhMatrix device = data.device;
    VhMatrix lab = data.lab;
    profiler.SetDCSData(device.GetCols(), VhInitVectorDataSetFromMatrix(&set, &device));
    profiler.SetPCSData(lab.GetCols(), VhInitVectorDataSetFromMatrix(&set, &lab));
}

void LoadInkData(AmbrixProfiler& profiler, VhColorType type, bool skipLast)
{
    LoadData(profiler, InkGrid(type, skipLast));
}

// The grid without its paper patch (the first, no ink at all).
InkData WithoutPaper(const InkData& data)
{
    const int32_t count = data.device.GetCols() - 1;
    InkData out{VhMatrix(data.device.GetRows(), count, data.device.GetType()),
                VhMatrix(3, count, VhColorTypeLab)};
    for (int32_t patch = 0; patch < count; ++patch)
    {
        out.device.SetColumn(patch, data.device.GetColumn(patch + 1));
        out.lab.SetColumn(patch, data.lab.GetColumn(patch + 1));
    }
    return out;
}

int32_t PatchOf(const InkData& data, const VhVector& device)
{
    for (int32_t patch = 0; patch < data.device.GetCols(); ++patch)
        if (VhVectorsEqual(data.device.GetColumn(patch), device)) return patch;
    return -1;
}

double LabDistance(const VhVector& a, const VhVector& b)
{
    const VhVector la = VhConvertColor(VhColorTypeLab, a);
    const VhVector lb = VhConvertColor(VhColorTypeLab, b);
    double sum = 0.0;
    for (int32_t i = 0; i < 3; ++i)
        sum += (la[i] - lb[i]) * (la[i] - lb[i]);
    return std::sqrt(sum);
}

// A press on cream paper: the default CMYK conversion a tenth darker and yellower throughout,
// so its white is Lab (90, 0, 6) where the measured paper is (100, 0, 0).
class CreamPaperPress : public VhDefaultColorTrafo
{
public:
    CreamPaperPress() : VhDefaultColorTrafo(VhColorTypeCMYK, VhColorTypeLab) {}
    VhVector Apply(const VhVector& in) override
    {
        VhVector lab = VhConvertColor(VhColorTypeLab, VhDefaultColorTrafo::Apply(in));
        lab[0] *= 0.9;
        lab[2] += 6.0;
        return lab;
    }
};

// A press whose black gains strongly: the default CMYK conversion with the black amount k printed
// as 100 sqrt(k / 100).
class GainedBlackPress : public VhDefaultColorTrafo
{
public:
    GainedBlackPress() : VhDefaultColorTrafo(VhColorTypeCMYK, VhColorTypeLab) {}
    VhVector Apply(const VhVector& in) override
    {
        VhVector printed = in;
        printed[3] = 100.0 * std::sqrt(std::max(0.0, in[3]) / 100.0);
        return VhDefaultColorTrafo::Apply(printed);
    }
};

// How far along the path from start to end the colour of start + x (end - start) lies: its Lab
// distance to the start's colour over the sum of its distances to both ends.
double PathResponse(VhTrafo& trafo, const VhVector& start, const VhVector& end, double x)
{
    VhVector at(start.GetSize(), start.GetType());
    for (int32_t i = 0; i < start.GetSize(); ++i)
        at[i] = start[i] + x * (end[i] - start[i]);
    const double toStart = LabDistance(trafo.Apply(at), trafo.Apply(start));
    const double toEnd = LabDistance(trafo.Apply(at), trafo.Apply(end));
    return toStart / (toStart + toEnd);
}

// The x of a rising path response y, by bisection.
double InversePathResponse(VhTrafo& trafo, const VhVector& start, const VhVector& end, double y)
{
    double low = 0.0;
    double high = 1.0;
    for (int32_t i = 0; i < 40; ++i)
    {
        const double middle = 0.5 * (low + high);
        (PathResponse(trafo, start, end, middle) < y ? low : high) = middle;
    }
    return 0.5 * (low + high);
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
        EXPECT_LT(LabDistance(got, expected), 1.0) << channel;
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
        bool create;
    };
    // The base prints the first four inks; the model adds the fifth onto them. A mix profile's
    // model is fitted first and takes the options after.
    const Row rows[] = {
        {"fitted tone curves", "0", false, VhColorTypeCMYK, true},
        {"the base's tone curves", "1", true, VhColorTypeNCLR(5), true},
        {"set up for a mix profile, fitted tone curves", "0", true, VhColorTypeNCLR(5), false},
        {"set up for a mix profile, the base's tone curves", "1", true, VhColorTypeNCLR(5), false},
        {"set up for a mix profile without a base", "1", false, VhColorTypeCMYK, false},
        {"set up on a base that prints every ink", "1", true, VhColorTypeCMYK, false},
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
        const VhObjectPtr<VhMergeInk2ColorTrafo> model =
            MergeModelOf(profiler, row.create, row.base ? base.Get() : nullptr);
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
        // Refitting moves opacities away from the option; without a refit after it they stay.
        if (!row.create || std::atoi(row.curveType) != 0)
        {
            for (int32_t ink = 0; ink < inks; ++ink)
                EXPECT_NEAR(model->GetInk(ink).opacity, 0.4, 1e-12);
        }
    }
}

TEST(AmbrixMixInkModelTest, ThePaperOfTheBaseUnlessTheDataMeasureIt)
{
    // A created model lays a fifth ink over the base's four, the ink whose tone it matches to the
    // base's.
    struct Row
    {
        const char* name;
        bool create;
        const char* curveType;
        bool measuredPaper;
        VhVector paper;
    };
    const VhVector white(3, VhColorTypeLab, 100.0, 0.0, 0.0);
    const VhVector cream(3, VhColorTypeLab, 90.0, 0.0, 6.0);
    const Row rows[] = {
        {"created with the base's tone curves", true, "1", true, cream},
        {"created with the base's tone curves, no paper measured", true, "1", false, cream},
        {"created and refitted, no paper measured", true, "0", false, cream},
        {"created and refitted: the measured paper", true, "0", true, white},
        {"fitted, no paper measured", false, "0", false, cream},
        {"fitted: the measured paper", false, "0", true, white},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        UnpreparedProfiler profiler;
        const InkData grid = InkGrid(row.create ? VhColorTypeNCLR(5) : VhColorTypeCMYK, false);
        LoadData(profiler, row.measuredPaper ? grid : WithoutPaper(grid));
        profiler.SetOption("MixInkCurveType", row.curveType);
        VhObjectPtr<VhTrafo> base(new CreamPaperPress, true);
        ASSERT_LT(LabDistance(base->Apply(VhWhiteColor(VhColorTypeCMYK)), cream), 1e-9);
        VhObjectPtr<VhSubstractiveInkTrafo> model;
        if (row.create)
        {
            model =
                VhObjectPtr<VhSubstractiveInkTrafo>(profiler.CreateMixInkModel(base.Get()), true);
        }
        else
        {
            model = VhObjectPtr<VhSubstractiveInkTrafo>(new VhSubstractiveInkTrafo, true);
            profiler.FitMixInkModel(model.Get(), base.Get());
        }
        ASSERT_NE(model.Get(), nullptr);
        EXPECT_LT(LabDistance(model->GetPaper(), row.paper), 1.0);
        // A fitted model prints no ink as its paper; a created one prints the base's four inks
        // through the base, white included, and lays only its own ink over the paper.
        if (!row.create)
        {
            EXPECT_LT(LabDistance(model->Apply(VhWhiteColor(VhColorTypeCMYK)), row.paper), 1.0);
        }
    }
}

// A channel's solid is the measured patch below 0.1 of it, wherever it lies in the data.
TEST(AmbrixMixInkModelTest, TheMeasuredSolidLiesCloserThanATenth)
{
    struct Row
    {
        const char* name;
        bool solidFirst;
        double magenta;
        int32_t error;
    };
    const Row rows[] = {
        {"the first patch", true, 0.0, 0},
        {"0.09 away", false, 0.09, 0},
        {"0.1 away is too far", false, 0.1, VhNotFound},
    };
    const VhVector cyan = VhChannelColor(VhColorTypeCMYK, 0);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        InkData data = InkGrid(VhColorTypeCMYK, false);
        const int32_t solid = PatchOf(data, cyan);
        ASSERT_GT(solid, 0);
        data.device(1, solid) = row.magenta;
        if (row.solidFirst)
        {
            const VhVector device = data.device.GetColumn(0);
            const VhVector lab = data.lab.GetColumn(0);
            data.device.SetColumn(0, data.device.GetColumn(solid));
            data.lab.SetColumn(0, data.lab.GetColumn(solid));
            data.device.SetColumn(solid, device);
            data.lab.SetColumn(solid, lab);
        }
        UnpreparedProfiler profiler;
        LoadData(profiler, data);
        profiler.SetOption("MixInkCurveType", "1");
        VhMergeInk2ColorTrafo* made = nullptr;
        EXPECT_EQ(VhErrorCodeOf([&] { made = profiler.CreateMixInkModel(nullptr); }), row.error);
        VhObjectPtr<VhMergeInk2ColorTrafo> model(made, true);
        if (row.error) continue;
        ASSERT_EQ(model->GetInkCount(), 4);
        EXPECT_LT(
            LabDistance(model->GetInk(0).solid, data.lab.GetColumn(row.solidFirst ? 0 : solid)),
            1.0);
    }
}

// The fit takes the model to the data: samples printed by a known ink set with an opaque black
// give back that black's opacity, and every patch.
TEST(AmbrixMixInkModelTest, TheFitFindsTheOpacityOfTheBlack)
{
    InkData data = InkGrid(VhColorTypeCMYK, false);
    VhObjectPtr<VhSubstractiveInkTrafo> press(new VhSubstractiveInkTrafo, true);
    press->SetPaper(data.lab.GetColumn(0));
    for (int32_t c = 0; c < 4; ++c)
        press->AddInk(data.lab.GetColumn(PatchOf(data, VhChannelColor(VhColorTypeCMYK, c))));
    press->SetOpacity(3, 0.7);
    for (int32_t patch = 0; patch < data.device.GetCols(); ++patch)
        data.lab.SetColumn(
            patch, VhConvertColor(VhColorTypeLab, press->Apply(data.device.GetColumn(patch))));
    UnpreparedProfiler profiler;
    LoadData(profiler, data);
    VhObjectPtr<VhSubstractiveInkTrafo> fitted(new VhSubstractiveInkTrafo, true);
    profiler.FitMixInkModel(fitted.Get(), nullptr);
    EXPECT_NEAR(fitted->GetInk(3).opacity, 0.7, 0.01);
    for (int32_t patch = 0; patch < data.device.GetCols(); ++patch)
        EXPECT_LT(
            LabDistance(fitted->Apply(data.device.GetColumn(patch)), data.lab.GetColumn(patch)),
            0.5)
            << patch;
}

// The fifth ink laid over a four-ink base takes the tone of the base's black: the model's tone
// for an amount t is the black's response at the amount where the fifth ink's own response
// (without a tone curve) reaches t.
TEST(AmbrixMixInkModelTest, TheFifthInkTakesTheToneOfTheBasesBlack)
{
    struct Row
    {
        const char* name;
        bool create;
        const char* curveType;
    };
    const Row rows[] = {
        {"created with the base's tone curves", true, "1"},
        {"set up with the base's tone curves", false, "1"},
        {"set up with fitted tone curves", false, "0"},
    };
    const VhColorType five = VhColorTypeNCLR(5);
    const VhVector paper = VhWhiteColor(VhColorTypeCMYK);
    const VhVector black = VhChannelColor(VhColorTypeCMYK, 3);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        UnpreparedProfiler profiler;
        LoadData(profiler, InkGrid(five, false));
        profiler.SetOption("MixInkCurveType", row.curveType);
        VhObjectPtr<VhTrafo> base(new GainedBlackPress, true);
        const VhObjectPtr<VhMergeInk2ColorTrafo> model =
            MergeModelOf(profiler, row.create, base.Get());
        ASSERT_EQ(model->GetInkCount(), 5);
        const VhCurveLinearization matched = model->GetToneCurve();
        model->SetToneCurve(nullptr);
        const VhVector noInk = VhWhiteColor(five);
        const VhVector fifth = VhChannelColor(five, 4);
        for (const double t : {0.1, 0.25, 0.5, 0.75, 0.9})
        {
            SCOPED_TRACE(t);
            const double own = InversePathResponse(*model, noInk, fifth, t);
            EXPECT_NEAR(matched.Evaluate(t), PathResponse(*base, paper, black, own), 0.004);
        }
    }
}

// With a reference press the created model takes the tone of the reference's black instead of
// the base's: here FOGRA29's black, its absolute colours by xicclu. The unfitted fifth ink's own
// response lies within a hundredth of its amount, so the matched tone for an amount is nearly
// the reference's response at that amount.
TEST(AmbrixMixInkModelTest, AReferencePressGivesTheToneOfItsBlack)
{
    if (VhRunCommand("command -v xicclu").status != 0) GTEST_SKIP() << "ArgyllCMS not installed";
    const std::string press = VH_LUT_PROFILES_DIR "/fogra29_v2.icc";
    const VhCommandResult lab = VhRunCommand(
        "printf '0 0 0 0\\n0 0 0 1\\n0 0 0 0.1\\n0 0 0 0.25\\n0 0 0 0.5\\n0 0 0 0.75\\n0 0 0 "
        "0.9\\n' | xicclu -v0 -ff -ia -pl " +
        VhQuoted(press));
    ASSERT_EQ(lab.status, 0);
    std::istringstream in(lab.output);
    std::vector<VhVector> colors;
    for (double l, a, b; in >> l >> a >> b;)
        colors.push_back(VhVector(3, VhColorTypeLab, l, a, b));
    ASSERT_EQ(colors.size(), 7u);
    UnpreparedProfiler profiler;
    LoadData(profiler, InkGrid(VhColorTypeNCLR(5), false));
    profiler.SetOption("RefProfile", press.c_str());
    VhObjectPtr<VhTrafo> base(new GainedBlackPress, true);
    VhObjectPtr<VhMergeInk2ColorTrafo> model(profiler.CreateMixInkModel(base.Get()), true);
    const VhCurveLinearization& matched = model->GetToneCurve();
    const double amounts[] = {0.1, 0.25, 0.5, 0.75, 0.9};
    for (size_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(amounts[i]);
        const double toPaper = LabDistance(colors[2 + i], colors[0]);
        const double toSolid = LabDistance(colors[2 + i], colors[1]);
        EXPECT_NEAR(matched.Evaluate(amounts[i]), toPaper / (toPaper + toSolid), 0.012);
    }
}

// Without a base, a mix profile's model of one ink matches its tone to no reference: the tone
// curve undoes the ink's own response, so that equal steps of the ink give equal steps along its
// path from paper to solid.
TEST(AmbrixMixInkModelTest, ASingleInkWithoutABaseRespondsEvenly)
{
    UnpreparedProfiler profiler;
    LoadInkData(profiler, VhColorTypeNCLR(1), false);
    const VhObjectPtr<VhMergeInk2ColorTrafo> model = MergeModelOf(profiler, false, nullptr);
    ASSERT_EQ(model->GetInkCount(), 1);
    const VhVector paper = VhWhiteColor(VhColorTypeNCLR(1));
    const VhVector solid = VhChannelColor(VhColorTypeNCLR(1), 0);
    for (const double t : {0.1, 0.25, 0.5, 0.75, 0.9})
        EXPECT_NEAR(PathResponse(*model, paper, solid, t), t, 0.004) << t;
    // The ink's own response is not even: the curve does the work.
    model->SetToneCurve(nullptr);
    EXPECT_GT(std::fabs(PathResponse(*model, paper, solid, 0.5) - 0.5), 0.02);
}
