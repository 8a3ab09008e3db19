/*
 * Compares the built-in inks and the tones of the ink model with tables stored under tests/data,
 * then with flat spectra whose result can be worked out by hand. InkColorAtTone gives one ink at
 * one tone and Apply prints ink amounts on the paper; the second test ties the two together. The
 * last test goes through what can shape a tone: measured wedge, tone curve and fixed tone model.
 */
#include "VhSubstractiveInkTrafo.h"

#include "VhColors.h"
#include "VhLinearization.h"
#include "../VhColor/VhColorTestTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// A spectrum with one value throughout, so a formula applied per wavelength can be checked with a
// single number.
VhVector Flat(double value)
{
    VhVector v(36, VhColorTypeRefl);
    v.Fill(value);
    return v;
}

// tests/data/inkmodel/process_ink_set.csv: one column per spectrum, one row per wavelength.
std::map<std::string, VhVector> ReadProcessInkSet()
{
    std::ifstream in(std::string(VH_TEST_DATA_DIR) + "/inkmodel/process_ink_set.csv");
    std::string line;
    std::getline(in, line);
    std::vector<std::string> names;
    std::istringstream header(line);
    // The header names each column. Index 0 is the wavelength, which is why both loops over k
    // leave it out.
    for (std::string name; std::getline(header, name, ',');)
        names.push_back(name);
    std::map<std::string, VhVector> spectra;
    for (size_t k = 1; k < names.size(); ++k)
        spectra[names[k]] = VhVector(36, VhColorTypeRefl);
    int32_t row = 0;
    // Rows past the 36th are not stored; a file that is too short is caught by the count check
    // below.
    while (std::getline(in, line) && row < 36)
    {
        std::istringstream fields(line);
        std::string value;
        for (size_t k = 0; std::getline(fields, value, ','); ++k)
            if (k > 0) spectra[names[k]][row] = std::stod(value);
        ++row;
    }
    EXPECT_EQ(row, 36);
    return spectra;
}
} // namespace

TEST(VhSubstractiveInkTrafoTest, BuiltInSetEqualsTheReferenceTable)
{
    std::map<std::string, VhVector> table = ReadProcessInkSet();
    ASSERT_EQ(table.size(), 5u);
    VhCMYKInkModelTrafo model;
    EXPECT_EQ(model.GetInkSet(), VhInkSetProcessCMYK);
    ASSERT_EQ(model.GetInkCount(), 4);
    ExpectNear(model.GetPaper(), table["paper"], 0.0);
    const char* inks[] = {"cyan", "magenta", "yellow", "black"};
    for (int32_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(inks[i]);
        const VhMixInk ink = model.GetInk(i);
        ExpectNear(ink.solid, table[inks[i]], 0.0);
        EXPECT_EQ(ink.opacity, 0.0);
        EXPECT_EQ(ink.ynFactor, 2.0);
        EXPECT_EQ(ink.toneCorrection, 0.0);
        EXPECT_EQ(ink.mixMode, 0);
        EXPECT_EQ(ink.curveType, VhInkCurveAuto);
    }
    EXPECT_EQ(model.GetSurfaceReflection(), 0.015);
    EXPECT_EQ(model.GetInkOrder().GetCount(), 0);

    // No set leaves the inks alone; loading again starts from four inks.
    model.LoadInkSet(VhInkSetNone);
    EXPECT_EQ(model.GetInkCount(), 4);
    model.AddInk(Flat(0.5));
    model.LoadInkSet(VhInkSetProcessCMYK);
    EXPECT_EQ(model.GetInkCount(), 4);
}

TEST(VhSubstractiveInkTrafoTest, ProcessInkTonesMatchNumpyYuleNielsen)
{
    // tests/data/inkmodel/yule_nielsen_tones.txt, computed by make_yule_nielsen_tones.py.
    std::ifstream in(std::string(VH_TEST_DATA_DIR) + "/inkmodel/yule_nielsen_tones.txt");
    const std::map<std::string, int32_t> channel = {
        {"cyan", 0}, {"magenta", 1}, {"yellow", 2}, {"black", 3}};
    VhCMYKInkModelTrafo model;
    int32_t rows = 0;
    for (std::string line; std::getline(in, line);)
    {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string ink;
        double tone = 0.0;
        fields >> ink >> tone;
        VhVector expected(36, VhColorTypeRefl);
        for (int32_t i = 0; i < 36; ++i)
            fields >> expected[i];
        SCOPED_TRACE(ink + " " + std::to_string(tone));
        VhVector out;
        model.InkColorAtTone(out, channel.at(ink), tone);
        ExpectNear(out, expected, 1e-12);
        // A single ink printed alone through the whole model gives the same tone.
        VhVector amounts(4, VhColorTypeCMYK);
        // The table gives tones in 0 to 1, device amounts run from 0 to 100.
        amounts[channel.at(ink)] = 100.0 * tone;
        if (tone > 0.0)
        {
            VhVector printed = model.Apply(amounts);
            VhVector background = model.GetPaper();
            VhVector expectedPrint(36, VhColorTypeRefl);
            // The ink filters the paper: paper times the tone's reflectance relative to paper. The
            // paper cancels except for rounding, so this expects the table value again.
            for (int32_t i = 0; i < 36; ++i)
                expectedPrint[i] = background[i] * expected[i] / background[i];
            ExpectNear(printed, expectedPrint, 1e-12);
        }
        ++rows;
    }
    // Without this count a file that cannot be opened would end the loop at once, and the test
    // would pass with nothing compared.
    EXPECT_EQ(rows, 44);
}

TEST(VhSubstractiveInkTrafoTest, WedgesShapeAutomaticTonesOnly)
{
    // A cyan wedge of three spectral patches whose middle is not on the Yule-Nielsen path.
    VhSubstractiveInkTrafo model;
    model.AddInk(Flat(0.1));
    model.AddInk(Flat(0.2));
    VhMatrix device(2, 4, VhDeviceColorType(2));
    VhMatrix colors(36, 4, VhColorTypeRefl);
    // The columns are paper, cyan 50, cyan 100, and cyan with magenta. The overprint feeds no
    // wedge: cyan gets three tones, and magenta none, as it appears here just in the overprint.
    const double cyan[] = {0.0, 50.0, 100.0, 100.0};
    const double magenta[] = {0.0, 0.0, 0.0, 100.0};
    const double level[] = {1.0, 0.7, 0.1, 0.05};
    for (int32_t j = 0; j < 4; ++j)
    {
        device(0, j) = cyan[j];
        device(1, j) = magenta[j];
        colors.SetColumn(j, Flat(level[j]));
    }
    model.SetSamples(device, colors);
    ASSERT_EQ(model.GetWedges().GetCount(), 2);
    EXPECT_EQ(model.GetWedges().GetAt(0).toneValues.GetSize(), 3);
    EXPECT_EQ(model.GetWedges().GetAt(1).toneValues.GetSize(), 0);

    VhVector out;
    // Yule-Nielsen alone would give about 0.433 here, so 0.7 shows that the wedge was read.
    model.InkColorAtTone(out, 0, 0.5);
    ExpectNear(out, Flat(0.7), 1e-12);
    // The ends are the paper and the solid, not the wedge's colours.
    model.InkColorAtTone(out, 0, 1.0);
    ExpectNear(out, Flat(0.1), 0.0);

    // A tone curve moves the tone looked up in the wedge: 0.5 reads the wedge at 0.25.
    VhCurveLinearization half;
    // Two values span the tones 0 to 1, so the curve halves its input.
    half.SetValues(Vec(0, {0.0, 0.5}));
    model.SetToneCurve(&half);
    model.InkColorAtTone(out, 0, 0.5);
    VhVector quarter;
    // Removing the curve brings back the identity, which is needed here so that 0.25 reaches the
    // wedge as it is.
    model.SetToneCurve(nullptr);
    EXPECT_TRUE(model.GetToneCurve().IsIdentity(-1));
    model.InkColorAtTone(quarter, 0, 0.25);
    ExpectNear(out, quarter, 1e-12);

    // A fixed tone model ignores both the wedge and the tone curve.
    model.SetToneCurve(&half);
    model.SetToneModel(0, VhInkCurveYuleNielsen, 0.0);
    model.InkColorAtTone(out, 0, 0.5);
    // With a Yule-Nielsen factor of 2 the square roots are mixed: 0.5 * 0.3162 + 0.5 * 1 = 0.6581
    // for solid 0.1 on paper 1, which squares to 0.4331.
    const double root = 0.5 * std::sqrt(0.1) + 0.5;
    ExpectNear(out, Flat(root * root), 1e-12);
}
