/*
 * Checks the averaging and joining of measurement sets, partly against ArgyllCMS's average program
 * and partly on small lists whose results can be worked out by hand. The sets are loaded from the
 * system's FOGRA files or built in memory and collected in a MeasCoData list. Each tool is then
 * used in the same order: set its options, ask CanRunOnAny, and call Run, which returns the result
 * as another list. The comparisons need the average program and the FOGRA files to be installed.
 */
#include "MeasCoTools.h"

#include "../VhColor/VhTi3TestTools.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
const char* const Fogra28 = "/usr/share/color/icc/FOGRA28L.ti3";
const char* const MeasCoAverageFogra29 = "/usr/share/color/icc/FOGRA29L.ti3";

// Each run takes the list so far and returns it with one more file, so the sets stand in the order
// of the paths. Automatic reordering is turned off because the patches are later compared column
// by column with ArgyllCMS's output, which follows the file.
MeasCoData LoadFiles(const std::vector<std::string>& paths)
{
    MeasCoData list;
    for (const std::string& path : paths)
    {
        MeasCoLoad load;
        load.SetOption("AddFile", path.c_str());
        load.SetOption("AutoReorder", "0");
        list = load.Run(list, nullptr);
    }
    return list;
}

// ArgyllCMS's average of the files with its options; its Lab columns.
VhMatrix ArgyllAverage(const std::string& options, const std::vector<std::string>& paths,
                       const std::string& name)
{
    const std::filesystem::path out = VhTestFolder() / name;
    std::string command = "average " + options;
    for (const std::string& path : paths)
        command += " " + VhQuoted(path);
    command += " " + VhQuoted(out) + " >/dev/null";
    // A function that returns a value cannot use ASSERT macros, so a failed command is recorded
    // here and the reading below is still tried.
    EXPECT_EQ(VhRunCommand(command).status, 0) << command;
    VhMatrix cmyk, lab;
    ReadTi3(out.string(), cmyk, lab);
    return lab;
}

// The type and size checks come first so that the loops index both matrices within their bounds. A
// failed ASSERT leaves this function alone; the calling test goes on.
void ExpectNear(const VhMatrix& actual, const VhMatrix& expected, double tolerance)
{
    ASSERT_EQ(actual.GetType(), VhColorTypeLab);
    ASSERT_EQ(actual.GetCols(), expected.GetCols());
    ASSERT_EQ(actual.GetRows(), expected.GetRows());
    for (int32_t j = 0; j < actual.GetCols(); ++j)
        for (int32_t i = 0; i < actual.GetRows(); ++i)
            ASSERT_NEAR(actual(i, j), expected(i, j), tolerance) << "patch " << j << " row " << i;
}

// FOGRA29L with every Lab value moved by a seeded offset of up to 2, in ArgyllCMS's format.
std::string WriteShiftedFogra29()
{
    std::ifstream in(MeasCoAverageFogra29);
    std::ostringstream out;
    // The fixed seed makes the offsets repeatable from run to run. Their exact values do not
    // matter, because both programs read the same written file.
    std::mt19937 random(4711);
    std::uniform_real_distribution<double> offset(-2.0, 2.0);
    bool inData = false;
    for (std::string line; std::getline(in, line);)
    {
        // The flag is cleared before the copying and set after it, so the BEGIN_DATA and END_DATA
        // lines themselves are passed through unchanged, like the header.
        if (line == "END_DATA") inData = false;
        if (!inData)
        {
            out << line << "\n";
            if (line == "BEGIN_DATA") inData = true;
            continue;
        }
        std::istringstream words(line);
        std::vector<double> values;
        std::string id;
        words >> id;
        for (double v; words >> v;)
            values.push_back(v);
        out << id;
        for (size_t k = 0; k < values.size(); ++k)
        {
            // The patch id has already been taken off the line, so index 7 is the eighth number
            // after it. The seven before it get no offset, and the Lab values follow from there.
            const double v = k >= 7 ? values[k] + offset(random) : values[k];
            char text[32];
            // The rounding to two decimals happens in the file, before either program reads it, so
            // it adds no difference between them.
            std::snprintf(text, sizeof text, " %.2f", v);
            out << text;
        }
        out << "\n";
    }
    const std::filesystem::path path = VhTestFolder() / "FOGRA29L-shifted.ti3";
    VhWriteTestFile(path, out.str());
    return path.string();
}

// Sets of one Lab patch each, without device values.
MeasCoData LightnessSets(const std::vector<double>& lightness)
{
    MeasCoData list;
    for (double l : lightness)
    {
        // Components are rows and patches are columns. Only the lightness differs between the
        // sets, so the expected averages can be worked out from one number each.
        VhMatrix lab(3, 1, VhColorTypeLab);
        lab(0, 0) = l;
        lab(1, 0) = 0.0;
        lab(2, 0) = 0.0;
        list.Add(VhColorChart(VhMatrix(), lab, nullptr), false);
    }
    return list;
}
} // namespace

TEST(MeasCoAverageTest, ArithmeticEqualsArgyll)
{
    const std::vector<std::string> files = {Fogra28, MeasCoAverageFogra29};
    MeasCoData list = LoadFiles(files);
    MeasCoAverage average;
    average.SetOption("AveragingMode", "1");
    ASSERT_TRUE(average.CanRunOnAny(list));
    const MeasCoData result = average.Run(list, nullptr);
    ASSERT_EQ(result.GetCount(), 1);
    EXPECT_TRUE(result.IsSelected(0));
    EXPECT_EQ(result.GetChart(0).GetFileSpec().GetPath(), VhString("Average (Arithmetic).txt"));
    // Averaging keeps the number of patches of one set, whereas joining the same two files gives
    // twice as many.
    EXPECT_EQ(result.GetDeviceData(0).GetCols(), 1485);
    ExpectNear(result.GetCIEData(0), ArgyllAverage("", files, "average.ti3"), 0.005);
}

TEST(MeasCoAverageTest, MedianEqualsArgyll)
{
    // The median of two values equals their mean, so a third set is needed to tell this mode from
    // the arithmetic one.
    const std::vector<std::string> files = {Fogra28, MeasCoAverageFogra29, WriteShiftedFogra29()};
    MeasCoData list = LoadFiles(files);
    MeasCoAverage average;
    average.SetOption("AveragingMode", "2");
    ASSERT_TRUE(average.CanRunOnAny(list));
    const MeasCoData result = average.Run(list, nullptr);
    ASSERT_EQ(result.GetCount(), 1);
    ExpectNear(result.GetCIEData(0), ArgyllAverage("-e", files, "median.ti3"), 0.005);
}

TEST(MeasCoAverageTest, HandTables)
{
    struct Row
    {
        const char* name;
        const char* mode;
        std::vector<double> lightness;
        double expected;
        const char* fileName;
    };
    // The mean is 200 / 5 = 40. Clipping the same five values drops 10 and 100 and leaves 90 / 3 =
    // 30. Of the ten values 0, 1, 90 and 99 go, which leaves 75 / 6 = 12.5; without clipping it
    // would be 26.5. A fifth of two values is less than one, so nothing is dropped and the result
    // is 15. Modes 0 and 3 give the same value and differ in the file name.
    const Row rows[] = {
        {"mean", "1", {10, 20, 30, 40, 100}, 40.0, "Average (Arithmetic).txt"},
        {"median", "2", {10, 20, 30, 40, 100}, 30.0, "Average (Median).txt"},
        // A fifth of five, one value, dropped at each end.
        {"clipped", "3", {10, 20, 30, 40, 100}, 30.0, "Average (Weighted).txt"},
        {"automatic is clipped", "0", {10, 20, 30, 40, 100}, 30.0, "Average.txt"},
        // Ten values: two dropped at each end.
        {"clipped ten",
         "3",
         {0, 1, 10, 11, 12, 13, 14, 15, 90, 99},
         12.5,
         "Average (Weighted).txt"},
        {"clipped two", "3", {10, 20}, 15.0, "Average (Weighted).txt"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const MeasCoData list = LightnessSets(row.lightness);
        MeasCoAverage average;
        average.SetOption("AveragingMode", row.mode);
        ASSERT_TRUE(average.CanRunOnAny(list));
        const MeasCoData result = average.Run(list, nullptr);
        ASSERT_EQ(result.GetCount(), 1);
        EXPECT_DOUBLE_EQ(result.GetCIEData(0)(0, 0), row.expected);
        EXPECT_EQ(result.GetChart(0).GetFileSpec().GetPath(), VhString(row.fileName));
    }
}

// LightnessSets adds its sets unselected, and the whole list is averaged then. Once sets are
// selected, they alone are averaged: 20 and 40 give 30. The others, 10 and 80, keep their order,
// and the average is added behind them as the one selected set.
TEST(MeasCoAverageTest, SelectedSetsOfFour)
{
    MeasCoData list = LightnessSets({10, 20, 40, 80});
    list.Select(1, true);
    list.Select(2, true);
    MeasCoAverage average;
    average.SetOption("AveragingMode", "2");
    ASSERT_TRUE(average.CanRunOnAny(list));
    const MeasCoData result = average.Run(list, nullptr);
    ASSERT_EQ(result.GetCount(), 3);
    const double lightness[] = {10, 80, 30};
    const bool selected[] = {false, false, true};
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_DOUBLE_EQ(result.GetCIEData(i)(0, 0), lightness[i]) << i;
        EXPECT_EQ(result.IsSelected(i), selected[i]) << i;
    }
    EXPECT_EQ(result.GetChart(2).GetFileSpec().GetPath(), VhString("Average (Median).txt"));
    // Run works on its own result and leaves the caller's list with its four sets.
    EXPECT_EQ(list.GetCount(), 4);
}

TEST(MeasCoAverageTest, RefusedLists)
{
    struct Row
    {
        const char* name;
        std::vector<int32_t> patches;
        bool canRun;
    };
    // One set leaves nothing to average. In the two rows with three sets the last two agree, so a
    // check that skipped the first set would wrongly accept them.
    const Row rows[] = {
        {"one set", {5}, false},
        {"two equal", {5, 5}, true},
        // The first set is compared too: different sizes are never averaged.
        {"first larger", {100, 50, 50}, false},
        {"first smaller", {50, 100, 100}, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        MeasCoData list;
        for (int32_t n : row.patches)
        {
            VhMatrix lab(3, n, VhColorTypeLab);
            lab.Fill(50.0);
            list.Add(VhColorChart(VhMatrix(), lab, nullptr), false);
        }
        MeasCoAverage average;
        EXPECT_EQ(average.CanRunOnAny(list), row.canRun);
    }
    MeasCoAverage average;
    // The two mistakes show up at different times. An unknown option name is refused at once by
    // SetOption, while a mode beyond the 0 to 3 used above is accepted there and fails when Run is
    // called.
    EXPECT_EQ(VhErrorCodeOf([&] { average.SetOption("Mode", "1"); }), VhArgErr);
    average.SetOption("AveragingMode", "4");
    EXPECT_EQ(VhErrorCodeOf([&] { average.Run(LightnessSets({1, 2}), nullptr); }), VhUndefProc);
}

TEST(MeasCoCombineTest, EqualsArgyllMerge)
{
    const std::vector<std::string> files = {Fogra28, MeasCoAverageFogra29};
    MeasCoData list = LoadFiles(files);
    MeasCoCombine combine;
    ASSERT_TRUE(combine.CanRunOnAny(list));
    const MeasCoData result = combine.Run(list, nullptr);
    ASSERT_EQ(result.GetCount(), 1);
    const VhColorChart& chart = result.GetChart(0);
    EXPECT_EQ(chart.GetFileSpec().GetPath(), VhString("Link.txt"));

    const std::filesystem::path out = VhTestFolder() / "merge.ti3";
    ASSERT_EQ(VhRunCommand("average -m " + VhQuoted(Fogra28) + " " +
                           VhQuoted(MeasCoAverageFogra29) + " " + VhQuoted(out) + " >/dev/null")
                  .status,
              0);
    VhMatrix cmyk, lab;
    ReadTi3(out.string(), cmyk, lab);
    // Two files of 1485 patches each are placed one after the other.
    ASSERT_EQ(lab.GetCols(), 2970);
    // Joining calculates no new values, so the tolerance can be far tighter than for the averages.
    ExpectNear(result.GetCIEData(0), lab, 1e-9);
    const VhMatrix device = result.GetDeviceData(0);
    ASSERT_EQ(device.GetCols(), 2970);
    for (int32_t j = 0; j < 2970; ++j)
        for (int32_t i = 0; i < 4; ++i)
            ASSERT_NEAR(device(i, j), cmyk(i, j), 1e-9) << j;

    const VhDataBase* ids = chart.GetKeywords().GetSubDataBase("SAMPLE_ID");
    ASSERT_NE(ids, nullptr);
    ASSERT_EQ(ids->GetCount(), 2970);
    // The keys number the joined patches from 0 without a gap, while the values keep the ids of
    // the files, which start again with the second set: position 1484 holds "1485" and position
    // 1485 holds "1".
    for (int32_t j = 0; j < 2970; ++j)
    {
        ASSERT_EQ(ids->GetKeyAt(j), VhString::Format("%d", j));
        ASSERT_EQ(ids->GetValueAt(j), VhString::Format("%d", j % 1485 + 1));
    }
    EXPECT_EQ(chart.GetKeywords().GetSubDataBase("SAMPLE_NAME"), nullptr);
}

TEST(MeasCoCombineTest, SetsThatDoNotJoin)
{
    VhMatrix cmyk(4, 3, VhColorTypeCMYK), lab(3, 3, VhColorTypeLab), rgb(3, 2, VhColorTypeRGB);
    cmyk.Fill(10.0);
    lab.Fill(50.0);
    rgb.Fill(20.0);
    MeasCoData list;
    list.Add(VhColorChart(cmyk, lab, nullptr), false);
    list.Add(VhColorChart(VhMatrix(), lab, nullptr), false);
    MeasCoCombine combine;
    // Not every set has device values, so the device types are not compared.
    EXPECT_TRUE(combine.CanRunOnAny(list));
    // Being allowed to run does not promise a joined result: sets that do not fit together come
    // back as they were, both of them and unselected, without an error.
    const MeasCoData unchanged = combine.Run(list, nullptr);
    EXPECT_EQ(unchanged.GetCount(), 2);
    EXPECT_FALSE(unchanged.IsSelected(0));

    MeasCoData mixed;
    mixed.Add(VhColorChart(cmyk, lab, nullptr), false);
    mixed.Add(VhColorChart(rgb, lab, nullptr), false);
    // Here both sets have device values, CMYK in one and RGB in the other, so the types are
    // compared and the list is refused.
    EXPECT_FALSE(combine.CanRunOnAny(mixed));
    // The joining tool does not know the averaging option and answers with VhUndefProc, where the
    // averaging tool answers an unknown name with VhArgErr.
    EXPECT_EQ(VhErrorCodeOf([&] { combine.SetOption("AveragingMode", "1"); }), VhUndefProc);
}
