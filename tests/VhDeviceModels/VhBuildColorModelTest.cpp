/*
 * Checks how colour models are built from device charts and their measurements: which transform
 * each method number yields, how close it comes to the samples, and how an existing model is moved
 * towards new measurements. Charts printed by small synthetic models give expected values that can
 * be worked out by hand, while the FOGRA and TR006 tests read measured data and judge models by
 * colour difference, chiefly on patches kept out of the fit. Device values and measurements are
 * paired by column index, so a column removed from one matrix must also leave the other.
 */
#include "VhBuildColorModel.h"

#include "VhCIETrafo.h"
#include "VhColorLinearization.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhDeltaE2000TestTools.h"
#include "VhError.h"
#include "VhInverseTestModels.h"
#include "VhObjectPtr.h"
#include "VhSpectral.h"
#include "VhStatistics.h"
#include "VhTestChartGenerators.h"
#include "VhTestSupport.h"
#include "VhThread.h"
#include "VhTrafoList.h"
#include "../VhColor/VhColorTestTools.h"
#include "../VhColor/VhTi3TestTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
// The converter answers with the base's class name: it is told apart by its own type.
std::string NameOf(VhTrafo* trafo)
{
    return dynamic_cast<VhDefaultColorTrafo*>(trafo) ? "VhDefaultColorTrafo" : trafo->ClassName();
}

// Class names of a chain's members, or of the transform itself when it is no chain.
std::vector<std::string> MemberNames(VhTrafo* trafo)
{
    std::vector<std::string> names;
    // CastTo() answers null for a transform that is no chain. Only one level is opened, so a chain
    // inside a chain shows as "VhTrafoList", which is what method 6 expects for its second member.
    auto* list = static_cast<VhTrafoList*>(trafo->CastTo("VhTrafoList"));
    if (!list) return {NameOf(trafo)};
    for (int32_t i = 0; i < list->GetCount(); ++i)
        names.push_back(NameOf(list->GetAt(i)));
    return names;
}

// A CMY chart of 5 steps a channel through the printer of FOGRA29L's solids.
void SolidsChart(VhMatrix& device, VhMatrix& lab)
{
    VhMakeGridChart(device, VhColorTypeCMY, 5);
    VhSolidsCMYModel printer;
    lab = printer.ApplyMatrix(device);
}

// A lightness that falls linearly with the inks and a*, b* that each follow one ink.
class LinearCMYModel : public VhTrafo
{
public:
    int32_t GetSrcDim() const override { return 3; }
    int32_t GetDstDim(int32_t) const override { return 3; }
    VhColorType GetSrcType() const override { return VhColorTypeCMY; }
    VhColorType GetDstType(VhColorType) const override { return VhColorTypeLab; }
    VhVector Apply(const VhVector& in) override
    {
        // For example (100, 100, 70) gives L* 95 - 0.2 * 270 = 41, a* 50 and b* -35. As the model
        // is linear, tests can work out its predictions and differences by hand.
        return VhVector(3, VhColorTypeLab, 95.0 - 0.2 * (in[0] + in[1] + in[2]), 0.5 * in[1],
                        -0.5 * in[2]);
    }
};
} // namespace

TEST(VhBuildColorModelTest, MethodsMakeTheirChainMembers)
{
    VhMatrix cmy, lab;
    SolidsChart(cmy, lab);
    VhMatrix rgb;
    VhConvertColorMatrix(rgb, VhColorTypeRGB, cmy);
    // Without the cube's corners the linearized models fit a Neugebauer model.
    VhMatrix cmyInner(cmy), labInner(lab);
    // The copies get storage of their own before they lose columns, so that cmy and lab keep the
    // corners the other rows need.
    cmyInner.Unshare();
    labInner.Unshare();
    // Columns go from last to first, since a removal moves the later ones down and a rising index
    // would skip one. The 8 columns whose inks are all 0 or 100 leave both matrices, so 117 of 125
    // matching pairs remain.
    for (int32_t j = cmyInner.GetCols() - 1; j >= 0; --j)
    {
        bool corner = true;
        for (int32_t i = 0; i < 3; ++i)
            corner = corner && (cmyInner(i, j) == 0.0 || cmyInner(i, j) == 100.0);
        if (!corner) continue;
        cmyInner.RemoveColumn(j);
        labInner.RemoveColumn(j);
    }
    VhMatrix cmyOut(cmy);
    cmyOut.Unshare();
    // Each output also depends on a second ink, which curves per channel cannot express: 50 next
    // to 50 becomes 50 * (0.6 + 0.2) = 40, but next to 100 it stays 50. The factor is read from
    // cmy because cmyOut is already partly changed.
    for (int32_t j = 0; j < cmyOut.GetCols(); ++j)
        for (int32_t i = 0; i < 3; ++i)
            cmyOut(i, j) = cmy(i, j) * (0.6 + 0.004 * cmy((i + 1) % 3, j));

    struct Row
    {
        const char* name;
        const VhMatrix* device;
        const VhMatrix* measured;
        int32_t method;
        std::vector<std::string> members;
        // A Neugebauer fit to the near-neutral samples is a few units off a chromatic one.
        double near = 3.0;
    };
    const std::string lin = "VhColorLinearization";
    // Flags are OR-ed onto the method number and can change the class that comes out: 5 gives a
    // plain table, while 5 with VhModelExact gives a point set that passes through the samples.
    // The data matter as well: method 4 picks another class when the measurements are device
    // values themselves.
    const Row rows[] = {
        {"0: curves in front of a table", &cmy, &lab, 0, {lin, "VhColorLutTrafo"}},
        {"0 on RGB: grey-balance curves in front", &rgb, &lab, 0, {lin, "VhColorLutTrafo"}},
        {"0 on RGB, fine: the table alone", &rgb, &lab, VhModelFine, {"VhColorLutTrafo"}},
        {"1: scattered interpolation", &cmy, &lab, 1, {"VhInterpolationPointSet"}},
        {"1 never passes through samples",
         &cmy,
         &lab,
         1 | VhModelExact,
         {"VhInterpolationPointSet"}},
        {"2: corners", &cmy, &lab, 2, {"VhDefaultColorTrafo", "VhHyperSquareTrafo2"}},
        {"3: least squares with a table", &cmy, &lab, 3, {"VhCombinedInterpolation"}},
        {"4: least squares", &cmy, &lab, 4, {"VhColorMinSqrTrafo"}},
        {"4 on device data: device functions", &cmy, &cmyOut, 4, {"VhDeviceFuncTrafo"}},
        {"5: table", &cmy, &lab, 5, {"VhColorLutTrafo"}},
        {"5 with linearization", &cmy, &lab, 5 | VhModelLinearize, {lin, "VhColorLutTrafo"}},
        {"5 through the samples",
         &cmy,
         &lab,
         5 | VhModelExact,
         {"VhCombinedInterpolationPointSet"}},
        {"6: curves in front of the corners", &cmy, &lab, 6, {lin, "VhTrafoList"}},
        {"6 without corners: curves in front of a Neugebauer fit",
         &cmyInner,
         &labInner,
         6,
         {lin, "VhMinSqrTrafo"},
         6.0},
        {"7 without corners", &cmyInner, &labInner, 7, {lin, "VhMinSqrTrafo"}, 6.0},
        {"8: paper and solids", &cmy, &lab, 8, {"VhSimpleInkTrafo", "VhDefaultColorTrafo"}},
        {"9: fast ink model", &cmy, &lab, 9, {"VhFastInkTrafo"}},
        {"9 fine", &cmy, &lab, 9 | VhModelFine, {"VhFastInkTrafo"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhTrafo> model(
            VhBuildColorModel(*row.device, *row.measured, row.method, nullptr), true);
        EXPECT_EQ(MemberNames(model.Get()), row.members);
        EXPECT_EQ(model->GetSrcType(), row.device->GetType());
        EXPECT_EQ(model->GetDstType(row.device->GetType()), row.measured->GetType());
        // Every model lands near the samples it was made from (the corner model only at corners).
        const int32_t corner = 0;
        // Column 0 is the paper in the full charts. The charts without corners have lost it and
        // start with a tinted patch, which they must meet within 6 instead of 3. The prediction is
        // converted to the type of the measurements before the two are compared.
        EXPECT_LT(
            VhConvertColor(row.measured->GetType(), model->Apply(row.device->GetColumn(corner)))
                .MaxAbsDifference(row.measured->GetColumn(corner)),
            row.near);
    }

    struct Failure
    {
        const char* name;
        int32_t method;
        int32_t code;
    };
    const Failure failures[] = {
        {"10: unknown", 10, VhUnexpectedErr},
        {"255: unknown", 255, VhUnexpectedErr},
    };
    for (const Failure& f : failures)
    {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(VhErrorCodeOf([&] { VhBuildColorModel(cmy, lab, f.method, nullptr); }), f.code);
    }
}

TEST(VhBuildColorModelTest, DeviceDataExplainedByCurvesGivesTheCurves)
{
    VhMatrix device;
    VhMakeGridChart(device, VhColorTypeCMYK, 5);
    VhMatrix measured(device);
    measured.Unshare();
    // One curve per ink explains these data completely: 50 becomes 100 * 0.5^0.8, about 57.4,
    // whatever the other inks are. Nothing is left for a table to correct, so method 0 has to
    // return the bare linearization instead of a chain.
    for (int32_t j = 0; j < measured.GetCols(); ++j)
        for (int32_t i = 0; i < 4; ++i)
            measured(i, j) = 100.0 * std::pow(device(i, j) / 100.0, 0.8);
    VhObjectPtr<VhTrafo> model(VhBuildColorModel(device, measured, 0, nullptr), true);
    EXPECT_STREQ(model->ClassName(), "VhColorLinearization");
    for (int32_t j = 0; j < device.GetCols(); j += 37)
        EXPECT_LT(model->Apply(device.GetColumn(j)).MaxAbsDifference(measured.GetColumn(j)), 0.5);
}

TEST(VhBuildColorModelTest, MissingCornersFollowTheModelOrTheNearestSample)
{
    // Every corner but white's neighbour (0, 0, 100), 60 from its nearest sample, and the
    // three-colour black, 30 from (100, 100, 70), whose measurement is off the model by (1, 2, 3).
    LinearCMYModel model;
    VhMatrix device;
    VhMakeGridChart(device, VhColorTypeCMY, 2);
    // The last channel changes fastest, so column 1 is (0, 0, 100) and column 7 is (100, 100,
    // 100). Overwriting them takes exactly these two corners out of the chart.
    device.SetColumn(1, Vec(VhColorTypeCMY, {0, 0, 40}));
    device.SetColumn(7, Vec(VhColorTypeCMY, {100, 100, 70}));
    VhMatrix measured = model.ApplyMatrix(device);
    measured.Unshare();
    for (int32_t i = 0; i < 3; ++i)
        measured(i, 7) += 1.0 + i;

    VhAddMissingCorners(&model, device, measured, 0);
    ASSERT_EQ(device.GetCols(), 10);
    struct Row
    {
        const char* name;
        int32_t column;
        VhVector corner;
        VhVector value;
    };
    // The model gives (35, 50, -50) at the second corner, and the sample's error of (1, 2, 3)
    // makes it (36, 52, -47). Seen the other way, the measured sample (42, 52, -32) moves by (-6,
    // 0, -15), the model's change from (100, 100, 70) to the corner. The first corner is too far
    // from a sample to take over an error and stays at the predicted (75, 0, -50).
    const Row rows[] = {
        {"60 away: the model's prediction", 8, Vec(VhColorTypeCMY, {0, 0, 100}),
         model.Apply(Vec(VhColorTypeCMY, {0, 0, 100}))},
        {"30 away: the sample moved by the model", 9, Vec(VhColorTypeCMY, {100, 100, 100}),
         Vec(VhColorTypeLab, {95.0 - 60.0 + 1.0, 50.0 + 2.0, -50.0 + 3.0})},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ExpectNear(device.GetColumn(row.column), row.corner, 0);
        ExpectNear(measured.GetColumn(row.column), row.value, 1e-9);
    }

    // Mode 1 leaves the corners of solid black alone; complete data is not touched.
    VhMatrix cmyk;
    VhMakeGridChart(cmyk, VhColorTypeCMYK, 3);
    // The chart of 81 columns loses the one with all inks full, a corner of solid black. A count
    // that is still 80 after the call shows that mode 1 added nothing for it.
    cmyk.RemoveColumn(cmyk.GetCols() - 1);
    VhMatrix cmykLab(3, cmyk.GetCols(), VhColorTypeLab);
    VhObjectPtr<VhTrafo> cmykModel(new VhDefaultColorTrafo(VhColorTypeCMYK, VhColorTypeLab), true);
    VhAddMissingCorners(cmykModel.Get(), cmyk, cmykLab, 1);
    EXPECT_EQ(cmyk.GetCols(), 80);
    VhMatrix full, fullLab;
    SolidsChart(full, fullLab);
    const VhMatrix before(full);
    VhCompleteDeviceCorners(full, fullLab);
    EXPECT_EQ(full.GetCols(), before.GetCols());
}

TEST(VhBuildColorModelTest, Fogra29ModelsPredictHeldOutPatches)
{
    const Fogra29Split split = ReadFogra29Split();
    ASSERT_EQ(split.heldDevice.GetCols(), 167);
    ASSERT_EQ(split.fitDevice.GetCols(), 1318);
    struct Row
    {
        const char* name;
        int32_t method;
        // Gates against wiring faults only; ArgyllCMS colprof -qm: held out 0.14 mean, 0.70 max.
        double heldMean, heldMax;
    };
    const Row rows[] = {
        {"method 0", 0, 1.0, 4.0},
        {"method 3", 3, 3.0, 12.0},
        {"method 5", 5, 1.0, 4.0},
        {"method 6", 6, 2.0, 6.0},
        {"method 7", 7, 2.0, 6.0},
        {"method 9", 9, 3.0, 12.0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const auto start = std::chrono::steady_clock::now();
        VhObjectPtr<VhTrafo> model(
            VhBuildColorModel(split.fitDevice, split.fitLab, row.method, nullptr), true);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The error on the model's own patches shows how well it fits and is only printed. The
        // error on the held-out patches shows how well it predicts between samples, and the bounds
        // check that one.
        const DeltaStatistics own = DeltaE2000Of(*model, split.fitDevice, split.fitLab);
        const DeltaStatistics held = DeltaE2000Of(*model, split.heldDevice, split.heldLab);
        std::printf("FOGRA29L %s (%.1f s): own dE2000 mean %.2f p95 %.2f max %.2f; held out "
                    "mean %.2f p95 %.2f max %.2f\n",
                    row.name, seconds, own.mean, own.p95, own.max, held.mean, held.p95, held.max);
        EXPECT_LE(held.mean, row.heldMean);
        EXPECT_LE(held.max, row.heldMax);
    }
}

// Corrections towards new measurements spread between the samples as differences, and are
// fitted in Lab whatever space the model's colours come in: in XYZ a shadow takes the difference
// of a lighter neighbour, as large as the shadow itself. TR006's press given in Lab and in XYZ,
// adapted to a strip of every eleventh FOGRA39L patch, predicts the same colours either way, and
// its colours stay in their space. Against the FOGRA39L patches the strip left out, solid black
// (L* 16, not in the strip) above all: through XYZ it came out at L* 18.4.
TEST(VhBuildColorModelTest, AnAdaptedModelDoesNotDependOnTheSpaceItsColoursComeIn)
{
    VhMatrix tr006, tr006Lab;
    ReadTi3("/usr/share/color/icc/TR006.ti3", tr006, tr006Lab);
    VhObjectPtr<VhTrafo> inLab(VhBuildColorModel(tr006, tr006Lab, 0, nullptr), true);
    // The chain applies the Lab model first and the converter to XYZ second. inLab remains with
    // its own pointer and is appended with false, while the new converter is handed over with
    // true.
    VhObjectPtr<VhTrafoList> inXYZ(new VhTrafoList, true);
    inXYZ->Append(inLab.Get(), false);
    inXYZ->Append(new VhCIETrafo(0, VhColorTypeXYZ), true);

    VhMatrix fogra39, fogra39Lab;
    ReadTi3("/usr/share/color/icc/FOGRA39L.ti3", fogra39, fogra39Lab);
    std::vector<int32_t> strip, held;
    // Columns 0, 11, 22 and so on form the strip and all others are held out, so no column used
    // for adapting is judged later, and the strip is spread over the whole data set.
    for (int32_t j = 0; j < fogra39.GetCols(); ++j)
        (j % 11 == 0 ? strip : held).push_back(j);
    const auto pick = [](const VhMatrix& m, const std::vector<int32_t>& columns)
    {
        VhMatrix out(m.GetRows(), int32_t(columns.size()), m.GetType());
        for (size_t k = 0; k < columns.size(); ++k)
            out.SetColumn(int32_t(k), m.GetColumn(columns[k]));
        return out;
    };
    const VhMatrix stripDevice = pick(fogra39, strip), stripLab = pick(fogra39Lab, strip);
    const VhMatrix heldDevice = pick(fogra39, held), heldLab = pick(fogra39Lab, held);
    ASSERT_EQ(stripDevice.GetCols(), 147);

    struct AdaptedRow
    {
        const char* name;
        VhTrafo* model;
        VhColorType colours;
    };
    const AdaptedRow rows[] = {
        {"colours in Lab", inLab.Get(), VhColorTypeLab},
        {"colours in XYZ", inXYZ.Get(), VhColorTypeXYZ},
    };
    const VhVector solidBlack(4, VhColorTypeCMYK, 0.0, 0.0, 0.0, 100.0);
    const double measuredBlack = 16.0;
    std::vector<VhMatrix> predicted;
    for (const AdaptedRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhTrafo> adapted(VhAdaptTrafoToMeasurements(row.model, stripDevice, stripLab),
                                     true);
        // The adapted model answers in the colour type of the model it came from. The conversion
        // to Lab further down serves the comparison only.
        EXPECT_EQ(adapted->GetDstType(0), row.colours);
        const VhVector black = adapted->Apply(solidBlack);
        EXPECT_EQ(black.GetType(), row.colours);
        VhMatrix lab = adapted->ApplyMatrix(heldDevice);
        lab = VhConvertColorMatrix(VhColorTypeLab, lab);
        std::vector<double> deltas;
        for (int32_t j = 0; j < heldDevice.GetCols(); ++j)
            deltas.push_back(DeltaE2000(lab.GetColumn(j), heldLab.GetColumn(j)));
        // Median, p95 and maximum are read by position, which needs ascending order: with 200
        // values, p95 is the one at index 200 * 95 / 100 = 190.
        std::sort(deltas.begin(), deltas.end());
        const double blackL = VhConvertColor(VhColorTypeLab, black)[0];
        std::printf("TR006 adapted to a FOGRA39L strip, %s: held out dE2000 median %.2f "
                    "p95 %.2f max %.2f, solid black L* %.1f\n",
                    row.name, deltas[deltas.size() / 2], deltas[deltas.size() * 95 / 100],
                    deltas.back(), blackL);
        EXPECT_NEAR(blackL, measuredBlack, 1.0);
        EXPECT_LT(deltas[deltas.size() * 95 / 100], 1.5);
        EXPECT_LT(deltas.back(), 3.5);
        predicted.push_back(lab);
    }
    double largest = 0.0;
    // predicted follows the order of rows, Lab first and XYZ second. Comparing the two patch by
    // patch is stricter than the bounds above, which both models could meet while still differing
    // visibly from each other.
    for (int32_t j = 0; j < heldDevice.GetCols(); ++j)
        largest =
            std::max(largest, DeltaE2000(predicted[0].GetColumn(j), predicted[1].GetColumn(j)));
    EXPECT_LT(largest, 0.01);
}

// The least-squares part and the table of method 3 are fitted side by side.
TEST(VhBuildColorModelTest, LeastSquaresWithTableIsTheSameOnOneProcessor)
{
    const Fogra29Split split = ReadFogra29Split();
    // The model is built inside the lambda, so each call fits anew under the processor count in
    // force at that moment. With one model built outside, the comparison would test nothing about
    // fitting.
    const auto predict = [&]
    {
        VhObjectPtr<VhTrafo> model(VhBuildColorModel(split.fitDevice, split.fitLab, 3, nullptr),
                                   true);
        return model->ApplyMatrix(split.heldDevice);
    };
    VhMatrix alone;
    {
        // The limit lasts as long as this object, so the block has to end before the second fit.
        // The assertion makes sure that the limit has really taken effect.
        const VhTestOneProcessor pinned;
        ASSERT_EQ(VhProcessorCount(), 1);
        alone = predict();
    }
    const VhMatrix together = predict();
    ASSERT_EQ(together.GetCols(), alone.GetCols());
    int32_t differing = 0;
    for (int32_t i = 0; i < alone.GetCols(); ++i)
        differing += VhVectorsDiffer(together.GetColumn(i), alone.GetColumn(i));
    // No tolerance is allowed: a result that depended on how the work was divided, for instance
    // through the order of a summation, would show up as differing columns.
    EXPECT_EQ(differing, 0);
}

TEST(VhBuildColorModelTest, Fogra29ExactModelReproducesItsPatches)
{
    const Fogra29Split split = ReadFogra29Split();
    VhMatrix lab(split.fitLab);
    lab.Unshare();
    // Patches with the same inks but different measurements cannot all be met by one model, so the
    // reference holds their mean. Two at L* 50.0 and 50.4 are both compared with 50.2; against the
    // raw values each would be off by about 0.2, above the bound of 0.05. The model itself is
    // built from the raw split.fitLab.
    VhAverageDuplicateSamples(split.fitDevice, lab, 0.1, VhAveraging(VhAveraging::Average));
    VhObjectPtr<VhTrafo> model(
        VhBuildColorModel(split.fitDevice, split.fitLab, 5 | VhModelExact, nullptr), true);
    const DeltaStatistics own = DeltaE2000Of(*model, split.fitDevice, lab);
    std::printf("FOGRA29L method 5|0x100: own dE2000 mean %.3f max %.3f\n", own.mean, own.max);
    EXPECT_LE(own.max, 0.05);
}

TEST(VhBuildColorModelTest, SpectraAreConvertedUnlessKept)
{
    VhMatrix device;
    VhMakeGridChart(device, VhColorTypeCMY, 3);
    VhMatrix spectra;
    for (int32_t j = 0; j < device.GetCols(); ++j)
    {
        VhVector s;
        // Cyan and magenta lower the whole spectrum alike: paper reflects 0.9, both inks in full
        // 0.9 - 0.0025 * 200 = 0.4. Full yellow then scales the first third by 0.2, to 0.08 in
        // that case, so reflectances stay positive.
        VhConstantSpectrum(s, VhColorTypeRefl, 0.9 - 0.0025 * (device(0, j) + device(1, j)));
        s.Unshare();
        // Yellow takes away the short wavelengths only.
        for (int32_t k = 0; k < s.GetSize() / 3; ++k)
            s[k] *= 1.0 - 0.008 * device(2, j);
        if (j == 0) spectra = VhMatrix(s.GetSize(), device.GetCols(), VhColorTypeRefl);
        spectra.SetColumn(j, s);
    }
    struct Row
    {
        const char* name;
        int32_t method;
        VhColorType dstType;
    };
    // Method 1 appears twice to isolate the flag: from the same data it answers in Lab without
    // VhModelKeepSpectra and in reflectances with it.
    const Row rows[] = {
        {"a table in Lab", 5, VhColorTypeLab},
        {"interpolation in Lab", 1, VhColorTypeLab},
        {"interpolation of the spectra", 1 | VhModelKeepSpectra, VhColorTypeRefl},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhTrafo> model(VhBuildColorModel(device, spectra, row.method, nullptr), true);
        EXPECT_EQ(model->GetDstType(0), row.dstType);
        const VhVector white = model->Apply(device.GetColumn(0));
        EXPECT_EQ(white.GetType(), row.dstType);
        ExpectNear(white, VhConvertColor(row.dstType, spectra.GetColumn(0)), 0.05);
    }
}

TEST(VhBuildColorModelTest, AdaptedModelsPassThroughTheNewSamples)
{
    VhMatrix device, lab;
    SolidsChart(device, lab);
    VhObjectPtr<VhTrafo> model(new LinearCMYModel, true);
    VhObjectPtr<VhTrafo> same(VhAdaptTrafoToMeasurements(model.Get(),
                                                         VhMatrix(3, 0, VhColorTypeCMY),
                                                         VhMatrix(3, 0, VhColorTypeLab)),
                              true);
    // Without samples there is nothing to correct, and the very same object is expected back, not
    // an equal copy.
    EXPECT_EQ(same.Get(), model.Get());
    VhMatrix rgb;
    VhConvertColorMatrix(rgb, VhColorTypeRGB, device);
    // RGB has three channels like CMY and the column counts agree, so it is the colour type alone
    // that makes the call fail.
    EXPECT_EQ(VhErrorCodeOf([&] { VhAdaptTrafoToMeasurements(model.Get(), rgb, lab); }),
              VhWrongDataType);

    // The chart comes from a different printer model than the linear one being adapted, so the
    // corrections have to carry the whole difference between the two. A maximum below 0.05 means
    // that every sample is met, not just the average.
    VhObjectPtr<VhTrafo> adapted(VhAdaptTrafoToMeasurements(model.Get(), device, lab), true);
    EXPECT_STREQ(adapted->ClassName(), "VhCombinedInterpolationPointSet");
    const DeltaStatistics own = DeltaE2000Of(*adapted, device, lab);
    EXPECT_LT(own.max, 0.05);
}
