/*
 * Builds measurement corrections from small text databases and checks the resulting transform
 * lists by member type and by number. Most tests take the same path: MakeCorrectionBlock fills a
 * block, MakeCorrectionList hands it to VhCreateMeasureCorrectionTrafo, and the list is applied to
 * a reading. CorrectionXYZChart and CorrectionObserverMatrixText write the chart and matrix texts
 * that the block carries as values. Expected numbers come from numpy fixtures, Argyll's spec2cie,
 * profiles made with lcms2, the engine's own conversion or plain arithmetic. The resource manager
 * and the VhMeasureCorrectionDB instance are shared state, and the last test deletes that instance
 * whenever the file must be read afresh.
 */
#include "VhCIETrafo.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhDataBase.h"
#include "VhError.h"
#include "VhLinearization.h"
#include "VhMeasureCorrectionDB.h"
#include "VhResourceMgr.h"
#include "VhSpectral.h"
#include "VhTestSupport.h"
#include "VhTrafoList.h"
#include "VhTrafoTools.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Rows of numbers under their names, as the numpy fixture writer lays them out.
std::map<std::string, std::vector<std::vector<double>>> ReadCorrectionFixture(const char* name)
{
    // A file that does not open gives an empty map. Its sections then have no rows, which the size
    // assertions in the fit and averaging tests catch.
    std::ifstream in(std::string(VH_TEST_DATA_DIR) + "/corrections/" + name);
    std::map<std::string, std::vector<std::vector<double>>> sections;
    std::string line;
    std::string section;
    while (std::getline(in, line))
    {
        // A leading letter marks a section name, so a row must not begin with a word such as
        // "nan". The cast is needed because isalpha is undefined for negative char values.
        if (!line.empty() && std::isalpha(static_cast<unsigned char>(line[0])))
        {
            section = line;
            continue;
        }
        std::istringstream numbers(line);
        std::vector<double> row;
        double value = 0.0;
        // Reading stops at the end of the line or at the first word that is no number. An empty
        // line gets here too and adds an empty row, which would upset the row counts the tests
        // assert.
        while (numbers >> value)
            row.push_back(value);
        sections[section].push_back(row);
    }
    return sections;
}

// CGATS text of XYZ patches given as three rows of values.
std::string CorrectionXYZChart(const std::vector<std::vector<double>>& rows, size_t first = 0)
{
    std::ostringstream text;
    // 17 significant digits bring a double back unchanged, so the text adds no error to
    // comparisons at 1e-9.
    text.precision(17);
    // Rows first, first + 1 and first + 2 hold X, Y and Z of one set, with one column per patch.
    // With first = 3 * s the chart holds set s.
    const size_t count = rows[first].size();
    text << "CGATS.17\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID XYZ_X XYZ_Y XYZ_Z\n"
            "END_DATA_FORMAT\nNUMBER_OF_SETS "
         << count << "\nBEGIN_DATA\n";
    for (size_t k = 0; k < count; ++k)
        text << k + 1 << " " << rows[first][k] << " " << rows[first + 1][k] << " "
             << rows[first + 2][k] << "\n";
    text << "END_DATA\n";
    return text.str();
}

VhObjectPtr<VhTrafoList> MakeCorrectionList(const VhDataBase& block,
                                            const VhFileSpec& file = VhFileSpec())
{
    // The builder hands its fitted matrix back through this argument. It is dropped here; the fit
    // test calls the builder directly to look at it.
    VhMatrix fitted;
    return VhObjectPtr<VhTrafoList>(VhCreateMeasureCorrectionTrafo(block, fitted, file), true);
}

VhDataBase MakeCorrectionBlock(const std::vector<std::pair<const char*, std::string>>& values)
{
    VhDataBase block;
    // Values pass as C strings, so a text ends at its first null character.
    for (const auto& [key, value] : values)
        block.SetString(key, VhString(value.c_str()));
    return block;
}

// A spectrum of 36 bands from 380 nm: a Gaussian band over a small floor.
VhVector MakeCorrectionEmission(double centre, double width)
{
    VhVector spectrum(36, VhColorTypeEmis);
    for (int32_t i = 0; i < 36; ++i)
    {
        // Band i lies at 380 + 10 * i nm, so band 35 is at 730 nm. The spectral charts below name
        // their fields on the same grid, and both must change together.
        const double nm = 380.0 + 10.0 * i;
        spectrum[i] = 0.05 + std::exp(-(nm - centre) * (nm - centre) / (2.0 * width * width));
    }
    return spectrum;
}

// The text gives the number of rows, 3 columns, a 0 and then the values row by row. The weight
// matrix has one row per X, Y, Z; here the wavelength is the outer loop, so the text is its
// transpose. With 35 rows the band at 730 nm is left out.
std::string CorrectionObserverMatrixText(int32_t rows)
{
    std::ostringstream text;
    text << rows << " 3 0";
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t r = 0; r < 3; ++r)
            text << " " << VhXYZWeightMatrix().Get(r, i);
    return text.str();
}
} // namespace

TEST(VhMeasureCorrectionDBTest, ScaleTrafoRescalesEachChannel)
{
    // The arguments are source minimum, target minimum, source maximum and target maximum. Channel
    // 0 maps [0, 4] to [10, 20], so an input of 1 gives 10 + 10 * 1/4 = 12.5.
    VhScaleTrafo scale(VhVector(2, 0, 0.0, 2.0), VhVector(2, VhColorTypeXYZ, 10.0, 0.0),
                       VhVector(2, 0, 4.0, 2.0), VhVector(2, VhColorTypeXYZ, 20.0, 6.0));
    EXPECT_EQ(scale.GetSrcDim(), 2);
    EXPECT_EQ(scale.GetDstType(0), VhColorTypeXYZ);
    const VhVector out = scale.Apply(VhVector(2, 0, 1.0, 7.0));
    EXPECT_EQ(out.GetType(), VhColorTypeXYZ);
    EXPECT_DOUBLE_EQ(out.GetValue(0), 12.5);
    // The source range [2, 2] is empty: every input goes to the middle of [0, 6].
    EXPECT_DOUBLE_EQ(out.GetValue(1), 3.0);
    // An input with more channels than the ranges is refused, not cut to size.
    EXPECT_EQ(VhErrorCodeOf([&] { scale.Apply(VhVector(3, 0, 1.0, 1.0, 1.0)); }), VhIndexError);

    // A source range of 1e-8 or less is empty.
    struct ScaleRangeRow
    {
        const char* name;
        double srcMax;
        double expected;
    };
    for (const ScaleRangeRow& row : {ScaleRangeRow{"range 1e-8", 1e-8, 5.0},
                                     ScaleRangeRow{"range 2e-8", 2e-8, 2.5}})
    {
        SCOPED_TRACE(row.name);
        VhScaleTrafo narrow(VhVector(2, 0, 0.0, 0.0), VhVector(2, 0, 0.0, 0.0),
                            VhVector(2, 0, row.srcMax, 1.0), VhVector(2, 0, 10.0, 1.0));
        // In the range of 2e-8 the input 0.5e-8 lies a quarter of the way, which gives 2.5 in [0,
        // 10].
        EXPECT_NEAR(narrow.Apply(VhVector(2, 0, 0.5e-8, 0.0)).GetValue(0), row.expected, 1e-6);
    }
}

TEST(VhMeasureCorrectionDBTest, CurvePointsComeInPairs)
{
    struct CurvePointsRow
    {
        const char* name;
        const char* text;
        std::vector<double> x;
        std::vector<double> y;
    };
    const CurvePointsRow rows[] = {
        {"odd last number dropped", "1 2 3", {1.0}, {2.0}},
        {"tabs, line ends and decimal commas", "0\t0,5\r\n1 1,25", {0.0, 1.0}, {0.5, 1.25}},
        {"empty", "", {}, {}},
    };
    for (const CurvePointsRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhVector x;
        VhVector y;
        // Numbers alternate between x and y, whatever white space parts them. A comma belongs to
        // the number: "0,5" is 0.5. Taken as a separator it would turn the second row into six
        // numbers and three pairs instead of two.
        VhReadCurvePoints(VhString(row.text), x, y);
        // The sizes are asserted first because the loop below indexes the results by the expected
        // count.
        ASSERT_EQ(x.GetSize(), static_cast<int32_t>(row.x.size()));
        ASSERT_EQ(y.GetSize(), static_cast<int32_t>(row.y.size()));
        for (size_t j = 0; j < row.x.size(); ++j)
        {
            EXPECT_DOUBLE_EQ(x.GetValue(static_cast<int32_t>(j)), row.x[j]);
            EXPECT_DOUBLE_EQ(y.GetValue(static_cast<int32_t>(j)), row.y[j]);
        }
    }
}

TEST(VhMeasureCorrectionDBTest, LinearizationScalesThroughItsCurves)
{
    VhDataBase block;
    // The colour type is a four-character code, so the blank after RGB belongs to it.
    block.SetString("ColorType", "RGB ");
    // The keys are channel indices counted from 0, so "1" is the second channel. Its numbers are
    // the pairs (0, 0), (50, 25) and (100, 100). Channel 0 has no key at all and passes unchanged
    // too.
    block.SetString("1", "0 0 50 25 100 100");
    // Fewer than two pairs: the channel passes unchanged.
    block.SetString("2", "5 7");
    VhObjectPtr<VhTrafoList> list(VhCreateCorrectionLinearization(block), true);
    // The first member brings each channel into the range of its curve, the second applies the
    // curves, and the last brings the result back to the channel's own scale.
    ASSERT_EQ(list->GetCount(), 3);

    // Channel 1 has the range [0, 100]; its curve goes through (0, 0), (0.5, 0.25), (1, 1).
    const VhVector normalised = list->GetAt(0)->Apply(VhVector(3, VhColorTypeRGB, 0.3, 50.0, 0.4));
    EXPECT_DOUBLE_EQ(normalised.GetValue(1), 0.5);
    auto* curves = dynamic_cast<VhVectorLinearization*>(list->GetAt(1));
    ASSERT_NE(curves, nullptr);
    ASSERT_EQ(curves->GetCount(), 3);
    // The curve is held in 256 samples, and 0.5 falls midway between samples 127 and 128, where
    // the slope changes. The line between their values 0.24902 and 0.25294 gives 0.25098 there, so
    // the tolerance of 1e-3 leaves little room for fewer samples.
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {0.5, 0.25}, {1.0, 1.0}})
        EXPECT_NEAR(curves->GetCurve(1).Evaluate(x), y, 1e-3) << x;
    EXPECT_EQ(curves->GetCurve(1).GetValues().GetSize(), 256);

    const VhVector out = list->Apply(VhVector(3, VhColorTypeRGB, 0.3, 50.0, 0.4));
    EXPECT_EQ(out.GetType(), VhColorTypeRGB);
    EXPECT_NEAR(out.GetValue(0), 0.3, 1e-3);
    // 50 becomes 0.5, the curve gives about 0.25, and the way back gives 25. A deviation of
    // 0.00098 on the curve is 0.098 here, just within 0.1.
    EXPECT_NEAR(out.GetValue(1), 25.0, 0.1);
    EXPECT_NEAR(out.GetValue(2), 0.4, 1e-3);
}

TEST(VhMeasureCorrectionDBTest, BlockWithoutIngredientsLeavesReadingsUnchanged)
{
    const VhDataBase block = MakeCorrectionBlock({{"Device", "Meter"}, {"Display", "Lab display"}});
    VhObjectPtr<VhTrafoList> list = MakeCorrectionList(block);
    // Device and display only describe a correction and add no member to the list.
    EXPECT_EQ(list->GetCount(), 0);
    const VhVector in(3, VhColorTypeXYZ, 40.0, 50.0, 60.0);
    const VhVector out = list->Apply(in);
    // The comparison is exact: an empty list must hand the values on without any arithmetic that
    // could round them.
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(out.GetValue(i), in.GetValue(i));
}

TEST(VhMeasureCorrectionDBTest, FitMapsDataOntoReferenceAsLstsq)
{
    auto fixture = ReadCorrectionFixture("fit.txt");
    const auto& reference = fixture["reference"];
    const auto& data = fixture["data"];
    const auto& lstsq = fixture["lstsq"];
    // Without these checks a missing fixture would fail on the index of an empty section, not with
    // a readable message.
    ASSERT_EQ(reference.size(), 3u);
    ASSERT_EQ(reference[0].size(), 24u);

    // Both charts hold the same 24 patches in the same order, since the fit pairs them column by
    // column.
    VhDataBase block = MakeCorrectionBlock(
        {{"Reference", CorrectionXYZChart(reference)}, {"Data", CorrectionXYZChart(data)}});
    VhMatrix fitted;
    VhObjectPtr<VhTrafoList> list(VhCreateMeasureCorrectionTrafo(block, fitted, VhFileSpec()),
                                  true);
    ASSERT_EQ(fitted.GetRows(), 3);
    ASSERT_EQ(fitted.GetCols(), 3);
    // Row r gives the output X, Y or Z and column c the input it is weighted with, in the layout
    // of the fixture's lstsq rows.
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 3; ++c)
            EXPECT_NEAR(fitted.Get(r, c), lstsq[size_t(r)][size_t(c)], 1e-9) << r << " " << c;
    // The converter comes before the matrix because the fit holds for XYZ values only. A reading
    // in another colour type has to be converted first.
    ASSERT_EQ(list->GetCount(), 2);
    EXPECT_NE(dynamic_cast<VhDefaultColorTrafo*>(list->GetAt(0)), nullptr);
    EXPECT_NE(dynamic_cast<VhMatrixTrafo*>(list->GetAt(1)), nullptr);

    // Without "Data" there is nothing to fit.
    block.Remove("Data");
    // The matrix still holds the 3 x 3 result of the first call, so the check for no columns shows
    // that the builder clears it when it fits nothing.
    list =
        VhObjectPtr<VhTrafoList>(VhCreateMeasureCorrectionTrafo(block, fitted, VhFileSpec()), true);
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(fitted.GetCols(), 0);
}

TEST(VhMeasureCorrectionDBTest, ReferenceFilesAreAveragedAsNumpy)
{
    auto fixture = ReadCorrectionFixture("averages.txt");
    // The 18 rows are six sets of X, Y and Z, so set s starts at row 3 * s.
    const auto& sets = fixture["sets"];
    ASSERT_EQ(sets.size(), 18u);
    const std::filesystem::path folder = VhTestFolder();
    // Three files by name, three in a folder, beside files that are not text.
    for (size_t s = 0; s < 6; ++s)
    {
        const std::filesystem::path path =
            s < 3 ? folder / ("set" + std::to_string(s) + ".txt")
                  : folder / "more" / ("set" + std::to_string(s) + ".txt");
        VhWriteTestFile(path, CorrectionXYZChart(sets, 3 * s));
    }
    VhWriteTestFile(folder / "more" / "picture.tif", "II*\0");
    // This chart repeats set 0 one folder deeper. If the folder were searched with its subfolders,
    // set 0 would count twice and the averages would move away from the fixture.
    VhWriteTestFile(folder / "more" / "deeper" / "set9.txt", CorrectionXYZChart(sets, 0));
    // No file of this name is written. Only its folder matters, as the place from which relative
    // names such as "set0.txt" and "more" are resolved.
    const VhFileSpec dataBaseFile(VhString((folder / "MeasureCorrections.txt").c_str()));
    // Entries are parted by semicolons. The empty entry and the one without a "file:" or "folder:"
    // prefix are passed over, and the third file is given by its full path. Three files by name
    // and three from the folder make the six sets.
    const std::string references =
        "file:set0.txt;;file:set1.txt; ignored;file:" + (folder / "set2.txt").string() +
        ";folder:more";

    struct AveragingRow
    {
        const char* method;
        const char* section;
    };
    for (const AveragingRow& row :
         {AveragingRow{"Median", "median"}, {"ClippedAverage", "clipped"}})
    {
        SCOPED_TRACE(row.method);
        const VhDataBase block =
            MakeCorrectionBlock({{"Reference", references}, {"AveragingMethod", row.method}});
        // The result has one column per patch and X, Y, Z as rows. Each value is averaged over the
        // six files, not over the patches.
        const VhMatrix measured = VhReadCorrectionMeasurements(block, "Reference", dataBaseFile);
        const auto& expected = fixture[row.section];
        ASSERT_EQ(measured.GetRows(), 3);
        ASSERT_EQ(measured.GetCols(), 4);
        for (int32_t r = 0; r < 3; ++r)
            for (int32_t c = 0; c < 4; ++c)
                EXPECT_NEAR(measured.Get(r, c), expected[size_t(r)][size_t(c)], 1e-9);
    }

    // Both entries are well formed but give no text file: the folder does not exist, and the
    // picture is not a text. An entry list that ends up with no file is an error, and the message
    // quotes the whole list.
    const VhDataBase unreadable =
        MakeCorrectionBlock({{"Data", "folder:nowhere;file:more/picture.tif"}});
    const VhError error =
        VhErrorOf([&] { VhReadCorrectionMeasurements(unreadable, "Data", dataBaseFile); });
    EXPECT_EQ(error.GetCode(), VhNotFound);
    EXPECT_TRUE(VhTestContains(error.GetMessage(), "folder:nowhere;file:more/picture.tif"));
    // A key that is absent is no error and gives a matrix without columns. The builder relies on
    // such a case when a block has nothing to fit.
    EXPECT_EQ(VhReadCorrectionMeasurements(unreadable, "Reference", dataBaseFile).GetCols(), 0);

    // A named text file that is gone is not left out of the average: its reading fails.
    const VhDataBase gone = MakeCorrectionBlock({{"Data", "file:set0.txt;file:missing.txt"}});
    const VhError missing =
        VhErrorOf([&] { VhReadCorrectionMeasurements(gone, "Data", dataBaseFile); });
    EXPECT_NE(missing.GetCode(), 0);
    EXPECT_TRUE(VhTestContains(missing.GetMessage(), "missing.txt")) << missing.GetMessage();
}

TEST(VhMeasureCorrectionDBTest, ObserversConvertSpectra)
{
    VhObjectPtr<VhDataBase> observers(new VhDataBase, true);
    std::ostringstream chart;
    chart.precision(17);
    chart << "CGATS.17\nNUMBER_OF_FIELDS 37\nBEGIN_DATA_FORMAT\nSAMPLE_ID";
    for (int32_t i = 0; i < 36; ++i)
        chart << " SPECTRAL_NM" << 380 + 10 * i;
    chart << "\nEND_DATA_FORMAT\nNUMBER_OF_SETS 3\nBEGIN_DATA\n";
    // The chart holds the weights of X, Y and Z as three patches of 36 bands, so it is 3 x 36,
    // while the matrix text further down is 36 x 3.
    for (int32_t r = 0; r < 3; ++r)
    {
        chart << r + 1;
        for (int32_t i = 0; i < 36; ++i)
            chart << " " << 100.0 * VhXYZWeightMatrix().Get(r, i);
        chart << "\n";
    }
    // Spectral fields are read in percent.
    chart << "END_DATA\n";
    observers->SetString("Observer/Lab bench", VhString(chart.str().c_str()));
    // Texts of 101 characters or more are matrix texts, whatever resource bears their name.
    const auto benchName = [](size_t length)
    { return "Bench " + std::string(length - 6, 'b'); };
    // All three lengths get a valid resource, so when 101 and 102 fail below, the length of the
    // text is the reason and not a missing name.
    for (size_t length : {100, 101, 102})
        observers->SetString(VhString(("Observer/" + benchName(length)).c_str()),
                             VhString(chart.str().c_str()));
    // The manager is reached through one shared instance, so names added here should not clash
    // with those other tests rely on.
    VhResourceMgr::GetInstance()->AddDataBase(observers.Get());

    const VhVector spectrum = MakeCorrectionEmission(540.0, 60.0);
    VhVector expected;
    // The engine's own conversion to XYZ is the yardstick, since the texts above are all made from
    // its weight matrix.
    VhConvertColor(expected, VhColorTypeXYZ, spectrum);

    struct ObserverRow
    {
        const char* name;
        std::string observer;
        int32_t code;
    };
    // A code of 0 means that the list must be built and convert like the yardstick. The two error
    // codes tell a text that does not parse (VhFormatErr) from a matrix that parses but does not
    // have 36 bands (VhArgErr).
    const ObserverRow rows[] = {
        {"2 degrees", "2 degrees", 0},
        {"resource", "Lab bench", 0},
        {"resource name of 100 characters", benchName(100), 0},
        {"text of 101 characters is a matrix text", benchName(101), VhFormatErr},
        {"text of 102 characters is a matrix text", benchName(102), VhFormatErr},
        {"chart text", chart.str(), 0},
        {"chart text from its data format on",
         chart.str().substr(chart.str().find("BEGIN_DATA_FORMAT")), 0},
        {"matrix text of 36 x 3, transposed", CorrectionObserverMatrixText(36), 0},
        {"matrix text of 35 x 3 is no observer", CorrectionObserverMatrixText(35), VhArgErr},
        {"matrix text that does not parse", std::string(120, 'x'), VhFormatErr},
    };
    for (const ObserverRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhDataBase block = MakeCorrectionBlock({{"Observer", row.observer}});
        if (row.code != 0)
        {
            // The error is raised while the list is built, not later when a spectrum is applied.
            EXPECT_EQ(VhErrorCodeOf([&] { MakeCorrectionList(block); }), row.code);
            continue;
        }
        VhObjectPtr<VhTrafoList> list = MakeCorrectionList(block);
        ASSERT_EQ(list->GetCount(), 1);
        EXPECT_NE(dynamic_cast<VhCIETrafo*>(list->GetAt(0)), nullptr);
        const VhVector xyz = list->Apply(spectrum);
        EXPECT_EQ(xyz.GetType(), VhColorTypeXYZ);
        // The chart and matrix texts carry the weights to 17 and 6 digits.
        const double tolerance = row.observer.size() > 200 ? 1e-4 : 1e-9;
        // The tolerance is taken relative to Y for all three channels, so a small X or Z does not
        // make the check stricter than the digits of the text allow.
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_NEAR(xyz.GetValue(i), expected.GetValue(i), tolerance * expected.GetValue(1));
    }
}

TEST(VhMeasureCorrectionDBTest, StockmanObserversMatchArgyll)
{
    const int32_t count = 5;
    std::vector<VhVector> spectra;
    std::ostringstream ti3;
    // The 43 fields are the sample name, three RGB, three XYZ and 36 spectral values. The band
    // count and the range of 380 to 730 nm must agree with MakeCorrectionEmission.
    ti3 << "CTI3\n\nDESCRIPTOR \"emission\"\nORIGINATOR \"test\"\nDEVICE_CLASS \"DISPLAY\"\n"
           "COLOR_REP \"RGB_XYZ\"\nSPECTRAL_BANDS \"36\"\nSPECTRAL_START_NM \"380.0\"\n"
           "SPECTRAL_END_NM \"730.0\"\nSPECTRAL_NORM \"1.0\"\n\nNUMBER_OF_FIELDS 43\n"
           "BEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R RGB_G RGB_B XYZ_X XYZ_Y XYZ_Z";
    for (int32_t i = 0; i < 36; ++i)
        ti3 << " SPEC_" << 380 + 10 * i;
    ti3 << "\nEND_DATA_FORMAT\nNUMBER_OF_SETS " << count << "\nBEGIN_DATA\n";
    ti3.precision(10);
    for (int32_t k = 0; k < count; ++k)
    {
        // The centres run over 440, 500, 560, 620 and 680 nm while the widths grow from 40 to 80
        // nm, so the five spectra test different parts of the observer curves.
        spectra.push_back(MakeCorrectionEmission(440.0 + 60.0 * k, 40.0 + 10.0 * k));
        // RGB and XYZ are only filled with zeros. The XYZ values compared below are those spec2cie
        // works out from the spectra.
        ti3 << k + 1 << " 0.0 0.0 0.0 0.0 0.0 0.0";
        for (int32_t i = 0; i < 36; ++i)
            ti3 << " " << spectra.back()[i];
        ti3 << "\n";
    }
    ti3 << "END_DATA\n";
    const std::filesystem::path in = VhTestFolder() / "emission.ti3";
    VhWriteTestFile(in, ti3.str());

    struct StockmanRow
    {
        const char* observer;
        const char* argyll;
    };
    for (const StockmanRow& row :
         {StockmanRow{"Stockman 2 degrees", "2012_2"}, {"Stockman 10 degrees", "2012_10"}})
    {
        SCOPED_TRACE(row.observer);
        const std::filesystem::path out = VhTestFolder() / "out.ti3";
        // The test needs spec2cie to be installed. A failed run shows the output of the command in
        // the message below.
        const VhCommandResult run = VhRunCommand(std::string("spec2cie -o ") + row.argyll + " " +
                                                     VhQuoted(in) + " " + VhQuoted(out),
                                                 true);
        ASSERT_EQ(run.status, 0) << run.output;
        std::istringstream lines(VhReadTestFile(out));
        std::string line;
        std::vector<std::string> fields;
        // The whole line is compared, so BEGIN_DATA_FORMAT does not end the loop. The field names
        // are collected on the way, and the stream is left at the first data row.
        while (std::getline(lines, line) && line != "BEGIN_DATA")
            if (line.rfind("SAMPLE_ID", 0) == 0)
            {
                std::istringstream words(line);
                for (std::string word; words >> word;)
                    fields.push_back(word);
            }
        // Columns are looked up by name, so the test does not depend on the field order that
        // spec2cie writes.
        const auto column = [&](const char* name)
        { return std::find(fields.begin(), fields.end(), name) - fields.begin(); };
        const VhDataBase block = MakeCorrectionBlock({{"Observer", row.observer}});
        VhObjectPtr<VhTrafoList> list = MakeCorrectionList(block);
        ASSERT_EQ(list->GetCount(), 1);
        std::vector<std::vector<double>> argyll;
        std::vector<VhVector> ours;
        // The loop also ends when the file runs out of lines; the size assertion below then
        // reports the missing rows.
        for (int32_t k = 0; k < count && std::getline(lines, line); ++k)
        {
            std::istringstream words(line);
            std::vector<double> values;
            // Each word is converted, even one that is no number and gives 0, so that the
            // positions stay in step with the field names.
            for (std::string word; words >> word;)
                values.push_back(std::atof(word.c_str()));
            argyll.push_back({values[size_t(column("XYZ_X"))], values[size_t(column("XYZ_Y"))],
                              values[size_t(column("XYZ_Z"))]});
            ours.push_back(list->Apply(spectra[size_t(k)]));
        }
        ASSERT_EQ(argyll.size(), size_t(count));
        // The tables keep one common scale of their own: compare relative to the first spectrum.
        const double scale = argyll[0][1] / ours[0].GetValue(1);
        // The scale makes Y of the first spectrum agree by definition, so the check rests on its X
        // and Z and on the other four spectra. The allowed difference is 0.2 percent of Argyll's
        // Y.
        for (int32_t k = 0; k < count; ++k)
            for (int32_t i = 0; i < 3; ++i)
                EXPECT_NEAR(ours[size_t(k)].GetValue(i) * scale, argyll[size_t(k)][size_t(i)],
                            0.002 * argyll[size_t(k)][1])
                    << k << " " << i;
    }
}

TEST(VhMeasureCorrectionDBTest, ProfileMustBeXYZToXYZ)
{
    const std::filesystem::path xyzPath = VhTestFolder() / "xyz.icc";
    const std::filesystem::path rgbPath = VhTestFolder() / "srgb.icc";
    // The lcms2 XYZ profile is an identity from XYZ to XYZ and must leave readings as they are.
    // The sRGB profile has RGB on its device side and must be refused.
    cmsHPROFILE xyz = cmsCreateXYZProfile();
    cmsHPROFILE rgb = cmsCreate_sRGBProfile();
    ASSERT_TRUE(cmsSaveProfileToFile(xyz, xyzPath.c_str()));
    ASSERT_TRUE(cmsSaveProfileToFile(rgb, rgbPath.c_str()));
    cmsCloseProfile(xyz);
    cmsCloseProfile(rgb);

    VhObjectPtr<VhTrafoList> list =
        MakeCorrectionList(MakeCorrectionBlock({{"ProfileXYZ", xyzPath.string()}}));
    ASSERT_EQ(list->GetCount(), 1);
    const VhVector in(3, VhColorTypeXYZ, 41.24, 21.26, 1.93);
    const VhVector out = list->Apply(in);
    // 1e-6 of the profile's unit, which is 100 in the engine's XYZ.
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_NEAR(out.GetValue(i), in.GetValue(i), 1e-6 * 100.0) << i;

    EXPECT_EQ(VhErrorCodeOf(
                  [&] {
                      MakeCorrectionList(MakeCorrectionBlock({{"ProfileXYZ", rgbPath.string()}}));
                  }),
              VhWrongDataType);

    // The colorimetric table is taken: each intent of this profile scales XYZ by its own factor.
    const std::filesystem::path intentsPath = VhTestFolder() / "intents.icc";
    cmsHPROFILE intents = cmsCreateProfilePlaceholder(nullptr);
    // The version has to be set before the tags are written, because lcms2 picks the storage type
    // of a table from it.
    cmsSetProfileVersion(intents, 2.1);
    cmsSetDeviceClass(intents, cmsSigAbstractClass);
    cmsSetColorSpace(intents, cmsSigXYZData);
    cmsSetPCS(intents, cmsSigXYZData);
    cmsWriteTag(intents, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    // The three factors differ so that the result tells which table was read. Only AToB1, the
    // colorimetric one, gives 0.8.
    for (const auto& [tag, factor] : {std::pair{cmsSigAToB0Tag, 0.5}, {cmsSigAToB1Tag, 0.8},
                                      {cmsSigAToB2Tag, 0.6}})
    {
        cmsPipeline* lut = cmsPipelineAlloc(nullptr, 3, 3);
        // The callback gets its argument as a plain void pointer, so the factor is copied into a
        // variable that is not const. It must live until the sampling call returns.
        double scale = factor;
        // Two grid points per axis are enough, because a plain scaling is linear and interpolation
        // between the corners restores it up to 16-bit rounding.
        cmsStage* grid = cmsStageAllocCLut16bit(nullptr, 2, 3, 3, nullptr);
        cmsStageSampleCLut16bit(
            grid,
            [](const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) -> cmsInt32Number
            {
                // Adding 0.5 rounds to the nearest integer. The factors are below 1, so the
                // largest value, 65535 * 0.8 + 0.5 = 52428.5, still fits into 16 bits.
                for (int c = 0; c < 3; ++c)
                    out[c] = cmsUInt16Number(in[c] * *static_cast<double*>(cargo) + 0.5);
                // Returning 0 would make lcms2 stop the sampling.
                return 1;
            },
            &scale, 0);
        // The pipeline owns the stage from here on, so freeing the pipeline frees both. Writing
        // the tag stores a copy, which is why the pipeline can be freed right after it.
        cmsPipelineInsertStage(lut, cmsAT_END, grid);
        cmsWriteTag(intents, tag, lut);
        cmsPipelineFree(lut);
    }
    ASSERT_TRUE(cmsSaveProfileToFile(intents, intentsPath.c_str()));
    cmsCloseProfile(intents);
    list = MakeCorrectionList(MakeCorrectionBlock({{"ProfileXYZ", intentsPath.string()}}));
    const VhVector scaled = list->Apply(in);
    // One 16-bit step of encoded XYZ is 100 / 32768, about 0.003 in the engine's scale, so 0.01
    // allows a few steps. X must come out near 32.99; the other two tables would give 20.62 or
    // 24.74.
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_NEAR(scaled.GetValue(i), 0.8 * in.GetValue(i), 0.01) << i;
}

TEST(VhMeasureCorrectionDBTest, MembersComeInTheirOrder)
{
    auto fixture = ReadCorrectionFixture("fit.txt");
    const std::filesystem::path xyzPath = VhTestFolder() / "xyz.icc";
    cmsHPROFILE xyz = cmsCreateXYZProfile();
    ASSERT_TRUE(cmsSaveProfileToFile(xyz, xyzPath.c_str()));
    cmsCloseProfile(xyz);
    // The block asks for each kind of member at once, with an identity matrix and an XYZ profile
    // to keep the extra members simple.
    VhDataBase block = MakeCorrectionBlock({{"Observer", "10 degrees"},
                                            {"Reference", CorrectionXYZChart(fixture["reference"])},
                                            {"Data", CorrectionXYZChart(fixture["data"])},
                                            {"MatrixXYZ", "3 3 0 1 0 0 0 1 0 0 0 1"},
                                            {"ProfileXYZ", xyzPath.string()}});
    // The linearization is set last but stands before the profile in the list, so the order of the
    // members does not follow the order of the keys.
    block.SetString("Linearization/ColorType", "XYZ ");
    VhObjectPtr<VhTrafoList> list = MakeCorrectionList(block);
    ASSERT_EQ(list->GetCount(), 6);
    EXPECT_NE(dynamic_cast<VhCIETrafo*>(list->GetAt(0)), nullptr);
    EXPECT_EQ(dynamic_cast<VhColorTrafo*>(list->GetAt(0)), nullptr);
    // One converter serves both matrices that follow, the fitted one and then the one given as
    // "MatrixXYZ".
    EXPECT_NE(dynamic_cast<VhDefaultColorTrafo*>(list->GetAt(1)), nullptr);
    EXPECT_NE(dynamic_cast<VhMatrixTrafo*>(list->GetAt(2)), nullptr);
    EXPECT_NE(dynamic_cast<VhMatrixTrafo*>(list->GetAt(3)), nullptr);
    EXPECT_NE(dynamic_cast<VhTrafoList*>(list->GetAt(4)), nullptr);
    EXPECT_EQ(dynamic_cast<VhMatrixTrafo*>(list->GetAt(5)), nullptr);

    // A 3 x 3 matrix alone brings the converter to XYZ with it.
    list = MakeCorrectionList(MakeCorrectionBlock({{"MatrixXYZ", "3 3 0 2 0 0 0 2 0 0 0 2"}}));
    ASSERT_EQ(list->GetCount(), 2);
    // Lab 100, 0, 0 is white with Y = 100, which the matrix doubles to 200. Without the converter
    // the matrix would double the second Lab value, 0, and give 0.
    const VhVector out = list->Apply(VhVector(3, VhColorTypeLab, 100.0, 0.0, 0.0));
    EXPECT_NEAR(out.GetValue(1), 200.0, 1e-6);
}

TEST(VhMeasureCorrectionDBTest, OldEmissionTableIsRefusedByName)
{
    // The test never writes a.txt. The error for the old key must come up first, not one about
    // reading the reference.
    const VhDataBase block =
        MakeCorrectionBlock({{"Reference", "file:a.txt"}, {"_OldEmission22XYZ", "1"}});
    const VhError error = VhErrorOf([&] { MakeCorrectionList(block); });
    EXPECT_EQ(error.GetCode(), VhUndefProc);
    EXPECT_TRUE(VhTestContains(error.GetMessage(), "_OldEmission22XYZ"));
}

TEST(VhMeasureCorrectionDBTest, DataBaseIsReadFromTheApplicationDataFolder)
{
    const VhFileSpec spec(VhString("MeasureCorrections.txt"), VhFolderKindAppData);
    const std::filesystem::path path = spec.GetPath().CStr();
    // The database is read when the instance is first asked for, so the file is removed before the
    // old instance is deleted. A missing file gives an empty database and no error.
    std::filesystem::remove(path);
    VhMeasureCorrectionDB::DeleteInstance();
    EXPECT_EQ(VhMeasureCorrectionDB::GetInstance().GetCount(), 0);

    VhObjectPtr<VhDataBase> corrections(new VhDataBase, true);
    corrections->SetString("First/Device", "Meter");
    corrections->SetString("First/Display", "Display");
    corrections->SetString("Second/Name", "Named");
    corrections->SetString("Second/DeviceSerial", "42");
    corrections->SetString("Third", "no block");
    // The application data folder may not exist yet, and the file is written straight into it.
    std::filesystem::create_directories(path.parent_path());
    corrections->WriteFile(spec);
    VhMeasureCorrectionDB::DeleteInstance();
    // This reference is good only until the next DeleteInstance below and must not be used after
    // it.
    const VhMeasureCorrectionDB& db = VhMeasureCorrectionDB::GetInstance();
    EXPECT_EQ(db.GetFileSpec(), spec);
    // Each top entry counts, even "Third", which is a plain text and not a block. This keeps the
    // indices equal to the positions in the file.
    ASSERT_EQ(db.GetCount(), 3);

    struct CorrectionValueRow
    {
        int32_t index;
        const char* key;
        const char* defaultValue;
        const char* expected;
    };
    // Without a "Name" key the name is the entry's own key, so entry 0 gives "First". The default
    // is for a key missing from a block; an entry that is no block gives an empty text even when a
    // default is passed.
    const CorrectionValueRow rows[] = {
        {0, "Device", "", "Meter"},           {0, "Name", "", "First"},
        {0, "Missing", "default", "default"}, {1, "Name", "", "Named"},
        {1, "DeviceSerial", "", "42"},        {2, "Device", "default", ""},
    };
    for (const CorrectionValueRow& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.index) + row.key);
        EXPECT_EQ(VhTestStr(db.GetValue(row.index, row.key, row.defaultValue)), row.expected);
    }
    EXPECT_EQ(VhErrorCodeOf([&] { db.GetValue(3, "Device", ""); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { db.GetValue(-1, "Device", ""); }), VhIndexError);
    // The first entry has only a device and a display, so its list has no members.
    VhObjectPtr<VhTrafoList> empty(db.CreateCorrectionTrafo(0), true);
    EXPECT_EQ(empty->GetCount(), 0);

    // A file that does not read gives no corrections at all.
    VhWriteTestFile(path, "First =\n{\n\tDevice = Meter\n}\nSecond\n");
    // The first block of this text is complete and the trouble comes after it, yet a count of 0 is
    // expected: entries read before the error are not kept.
    VhMeasureCorrectionDB::DeleteInstance();
    EXPECT_EQ(VhMeasureCorrectionDB::GetInstance().GetCount(), 0);
    // Both the file and the instance are removed, so that later tests do not meet these entries.
    std::filesystem::remove(path);
    VhMeasureCorrectionDB::DeleteInstance();
}
