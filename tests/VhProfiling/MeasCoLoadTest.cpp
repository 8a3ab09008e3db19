/*
 * Drives MeasCoLoad and MeasCoSave as their callers do: options go in as name and text pairs, then
 * Run takes a MeasCoData list and returns the resulting list, whose sets the tests compare with
 * known patches. Load() wraps that sequence for a single source, while AddChart and
 * AddMultiMeasurementText are called directly where a chart or text is already in memory. Save
 * tests go the whole way round, writing a set and reading the file back. Some tests replace the
 * debug line sink, a debug channel or the key state function, which outlive a test and so are put
 * back afterwards. Measurement files under /usr/share/color/icc have to be installed.
 */
#include "MeasCoTools.h"

#include "VhColors.h"
#include "VhCommMessage.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhPredefinedColorCharts.h"
#include "VhSystem.h"
#include "VhTestSupport.h"
#include "../VhChart/VhIT8TestTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{
// The tests count on this file's exact content: 1485 patches with 1457 distinct device values.
const char* const MeasCoLoadFogra29 = "/usr/share/color/icc/FOGRA29L.ti3";
const char* const TR003 = "/usr/share/color/icc/TR003.ti3";
const std::string MeasCoLoadFograProfile = std::string(VH_LUT_PROFILES_DIR) + "/fogra29_v2.icc";

// Three patches, so a loaded copy has three columns. The multi-measurement tests embed this text
// whole and cut, and the save test looks for its 128 in the second patch and its L of 96 in the
// third.
const char* const SmallChart = "CGATS.17\n"
                               "ORIGINATOR \"test\"\n"
                               "NUMBER_OF_FIELDS 7\n"
                               "BEGIN_DATA_FORMAT\n"
                               "SAMPLE_ID RGB_R RGB_G RGB_B LAB_L LAB_A LAB_B\n"
                               "END_DATA_FORMAT\n"
                               "NUMBER_OF_SETS 3\n"
                               "BEGIN_DATA\n"
                               "1 0 0 0 2 0 0\n"
                               "2 128 128 128 50 1 2\n"
                               "3 255 255 255 96 -1 -2\n"
                               "END_DATA\n";

// Starts from an empty list, so the result holds just what this one source gave. AutoReorder is
// set explicitly either way; tests that depend on the order of patches in the source pass false.
MeasCoData Load(const std::string& option, const std::string& value, bool reorder = true)
{
    MeasCoLoad load;
    load.SetOption(option.c_str(), value.c_str());
    load.SetOption("AutoReorder", reorder ? "1" : "0");
    return load.Run(MeasCoData(), nullptr);
}

// The chart's patches in a seeded random order, with its device, Lab and XYZ blocks.
VhColorChart Shuffled(const char* path, uint32_t seed)
{
    const VhColorChart chart{VhFileSpec(path)};
    const VhMatrix device = chart.GetData(VhColorClassDevice);
    // order[j] is the source column that lands in column j.
    std::vector<int32_t> order(size_t(device.GetCols()));
    for (size_t j = 0; j < order.size(); ++j)
        order[j] = int32_t(j);
    // The fixed seed repeats the same order from run to run with one standard library. Another
    // library may shuffle differently, so tests compare with the shuffled chart itself and not
    // with a recorded order.
    std::shuffle(order.begin(), order.end(), std::mt19937(seed));
    VhColorChart shuffled;
    // One order serves all three blocks, which keeps column j of device, Lab and XYZ the same
    // patch.
    for (const VhColorType type : {device.GetType(), VhColorTypeLab, VhColorTypeXYZ})
    {
        const VhMatrix block = chart.GetData(type);
        VhMatrix reordered(block.GetRows(), block.GetCols(), block.GetType());
        for (size_t j = 0; j < order.size(); ++j)
            reordered.SetColumn(int32_t(j), block.GetColumn(order[j]));
        shuffled.AddData(reordered, false);
    }
    return shuffled;
}

// Turns column j into text usable as a map key. std::to_string writes six decimals, so a patch of
// three 128s becomes "128.000000 128.000000 128.000000 " and values differing only beyond the
// sixth decimal share a key.
std::string Key(const VhMatrix& m, int32_t j)
{
    std::string key;
    for (int32_t i = 0; i < m.GetRows(); ++i)
        key += std::to_string(m(i, j)) + " ";
    return key;
}

// The measurements of every group of equal device values, sorted.
std::map<std::string, std::vector<std::string>> Groups(const VhMatrix& device, const VhMatrix& lab)
{
    std::map<std::string, std::vector<std::string>> groups;
    for (int32_t j = 0; j < device.GetCols(); ++j)
        groups[Key(device, j)].push_back(Key(lab, j));
    // Repeated patches may change places among themselves when a chart is reordered. Sorting
    // removes that difference, while a measurement that is lost, doubled or moved to other device
    // values still makes two maps unequal. The sort is by text, which is enough because both sides
    // use it.
    for (auto& group : groups)
        std::sort(group.second.begin(), group.second.end());
    return groups;
}

// Replaces the key state function for the object's lifetime, so what is pressed on the real
// keyboard has no influence. With held true only VhKeyAlt reads as down; with held false no key
// does. Nested objects must end in reverse order, as each puts back the function it found.
class AltKey
{
public:
    explicit AltKey(bool held)
        : m_Previous(VhSystem::SetKeyStateFunction([held](int32_t key)
                                                   { return held && key == VhKeyAlt; }))
    {
    }
    ~AltKey() { VhSystem::SetKeyStateFunction(m_Previous); }
    // A copy would restore the previous function a second time, at a moment when another one may
    // be in place.
    AltKey(const AltKey&) = delete;
    AltKey& operator=(const AltKey&) = delete;

private:
    VhSystem::KeyStateFunction m_Previous;
};
} // namespace

// Covers three kinds of source: chart text given directly, a measurement file, and an ICC profile,
// from which the 1485 measured patches are recovered.
TEST(MeasCoLoadTest, LoadsTextFilesAndProfiles)
{
    const MeasCoData text = Load("AddData", SmallChart);
    ASSERT_EQ(text.GetCount(), 1);
    EXPECT_EQ(text.GetDeviceData(0).GetType(), VhColorTypeRGB);
    EXPECT_EQ(text.GetCIEData(0).GetCols(), 3);
    // No MarkFile option was given, so the new set arrives unselected.
    EXPECT_FALSE(text.IsSelected(0));

    const MeasCoData file = Load("AddFile", MeasCoLoadFogra29, false);
    ASSERT_EQ(file.GetCount(), 1);
    EXPECT_EQ(file.GetDeviceData(0).GetCols(), 1485);
    EXPECT_EQ(file.GetCIEData(0).GetType(), VhColorTypeLab);
    EXPECT_EQ(file.GetChart(0).GetFileSpec().GetPath(), VhString(MeasCoLoadFogra29));

    const MeasCoData profile = Load("AddFile", MeasCoLoadFograProfile);
    ASSERT_EQ(profile.GetCount(), 1);
    EXPECT_EQ(profile.GetDeviceData(0).GetCols(), 1485);
    // The keyword holds the profile's file name without its folder.
    EXPECT_EQ(profile.GetChart(0).GetKeyword("REFERENCE_PROFILE", ""), VhString("fogra29_v2.icc"));
}

TEST(MeasCoLoadTest, OptionsAndMarking)
{
    MeasCoLoad load;
    EXPECT_FALSE(load.IsReady());
    // An unknown option name is an error when set. The CxF test below shows that asking for one
    // merely gives empty text.
    EXPECT_EQ(VhErrorCodeOf([&] { load.SetOption("File", "x.txt"); }), VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([&] { load.SetParameters(VhCommMessage(0, 0, 0)); }), VhArgErr);
    // Running with no source set throws; it does not hand back the empty list.
    EXPECT_EQ(VhErrorCodeOf([&] { load.Run(MeasCoData(), nullptr); }), VhArgErr);
    // Readiness depends on the kind of file as told by the name: the same stem is refused as .pdf
    // and accepted as .txt, and the test creates neither file.
    load.SetOption("AddFile", "measurements.pdf");
    EXPECT_FALSE(load.IsReady());
    load.SetOption("AddFile", "measurements.txt");
    EXPECT_TRUE(load.IsReady());
    EXPECT_EQ(load.GetDisplayName(), VhString("Load Data"));
    EXPECT_TRUE(load.CanRunOnAny(MeasCoData()));

    struct Row
    {
        const char* mark;
        bool selected;
    };
    // Only the text "1" marks a set; another word such as "yes" counts as unmarked.
    const Row rows[] = {{"1", true}, {"0", false}, {"yes", false}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.mark);
        MeasCoData list;
        // Two separate loads extend one list. The mark is given with the second alone, so set 0
        // must stay unselected whatever the row says.
        for (int32_t k = 0; k < 2; ++k)
        {
            MeasCoLoad add;
            add.SetOption("AddData", SmallChart);
            if (k == 1) add.SetOption("MarkFile", row.mark);
            list = add.Run(list, nullptr);
        }
        ASSERT_EQ(list.GetCount(), 2);
        EXPECT_EQ(list.IsSelected(1), row.selected);
        EXPECT_FALSE(list.IsSelected(0));
        // The set added last becomes the current one, marked or not.
        EXPECT_EQ(list.GetCurrentIndex(), 1);
    }
}

// A swatch file of one section with an RGB and a Lab colour loads as one set.
TEST(MeasCoLoadTest, SwatchFiles)
{
    const std::filesystem::path folder = VhTestFolder();
    // The length 24 is passed because the data starts with a zero byte and contains more; without
    // it std::string would stop at the first one and be empty.
    VhWriteTestFile(folder / "swatches.aco", std::string("\0\1\0\2"
                                                         "\0\0\xFF\xFF\0\0\0\0\0\0"
                                                         "\0\7\x13\x88\0\0\0\0\0\0",
                                                         24));
    const MeasCoData swatches = Load("AddFile", (folder / "swatches.aco").string(), false);
    ASSERT_EQ(swatches.GetCount(), 1);
    EXPECT_EQ(swatches.GetDeviceData(0).GetType(), VhColorTypeRGB);
    EXPECT_EQ(swatches.GetCIEData(0).GetType(), VhColorTypeLab);
    EXPECT_NEAR(swatches.GetCIEData(0).Get(0, 0), 50.0, 1e-9);
}

TEST(MeasCoLoadTest, CxFColourSpecifications)
{
    const std::string cxf = std::string(VH_TEST_DATA_DIR) + "/cxf/";
    struct Row
    {
        const char* file;
        const char* spec;
        std::vector<std::string> names;
    };
    // Each row pairs a choice with the sets it must give. "all" makes one set per colour
    // specification, while "1" picks the second, as the choices count from 0. The set's name is
    // the file's stem followed by the specification and, where known, the instrument.
    const Row rows[] = {
        {"two_conditions.cxf", "all", {"two_conditions-M0-i1Pro.cxf", "two_conditions-M2-i1Pro.cxf"}},
        {"two_conditions.cxf", "1", {"two_conditions-M2-i1Pro.cxf"}},
        {"written_cmyk_lab_refl.cxf", "all", {"written_cmyk_lab_refl-M0.cxf"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.file) + " " + row.spec);
        MeasCoLoad load;
        // Naming the file is enough to make its choices available, so they can be offered before
        // anything runs.
        load.SetOption("AddFile", (cxf + row.file).c_str());
        VhDataBase list;
        // The choices come as database text keyed by file name and index, for example
        // "two_conditions.cxf/1" for the second specification.
        list.ReadFromText(load.GetOption("ColorSpecs"));
        // Both option names answer with the same list.
        EXPECT_EQ(load.GetOption("MeasConds"), load.GetOption("ColorSpecs"));
        const VhString first = list.GetString(VhString(row.file) + "/0", "");
        ASSERT_FALSE(first.IsEmpty());
        EXPECT_TRUE(load.GetOption("Other").IsEmpty());
        // A single choice is given as its description, the list's entry.
        const VhString spec = std::string(row.spec) == "all"
                                  ? VhString("all")
                                  : list.GetString(VhString(row.file) + "/" + row.spec, "");
        load.SetOption("ColorSpec", spec);
        const MeasCoData sets = load.Run(MeasCoData(), nullptr);
        ASSERT_EQ(sets.GetCount(), int32_t(row.names.size()));
        for (int32_t i = 0; i < sets.GetCount(); ++i)
        {
            const VhColorChart& chart = sets.GetChartAt(i);
            EXPECT_EQ(std::string(chart.GetFileSpec().GetFileName().CStr()), row.names[size_t(i)]);
            EXPECT_GT(chart.GetBlockCount(), 0);
        }
        // The file's choices are gone with the run.
        EXPECT_TRUE(load.GetOption("ColorSpecs").IsEmpty());
    }
    // Another kind of file leaves no choices of the one before.
    MeasCoLoad load;
    load.SetOption("AddFile", (cxf + "two_conditions.cxf").c_str());
    load.SetOption("AddFile", MeasCoLoadFogra29);
    EXPECT_TRUE(load.GetOption("ColorSpecs").IsEmpty());
}

// A chart with no colour blocks is refused instead of being added as an empty set, and the message
// carries the chart's path. The chart exists in memory only; the path serves as its name.
TEST(MeasCoLoadTest, ChartWithoutBlocks)
{
    MeasCoLoad load;
    VhColorChart empty;
    empty.SetFileSpec(VhFileSpec(VhString("/tmp/empty.txt")));
    const VhError error = VhErrorOf([&] { load.AddChart(MeasCoData(), empty); });
    EXPECT_EQ(error.GetCode(), VhMissingICCTag);
    EXPECT_STREQ(error.GetText(), "Missing ICC Tag Error: %PATH%=/tmp/empty.txt");
}

// One file holds four named measurements: First and Third set are whole, Broken has no chart in
// it, and Cut ends after 40 characters without its closing tag. The two whole ones must load, so a
// bad entry in the middle does not stop those after it.
TEST(MeasCoLoadTest, MultiMeasurementFile)
{
    std::string block = SmallChart;
    const std::string text = "<mmd><source_longname>First</source_longname><catch_IS12642>" +
                             block +
                             "</catch_IS12642>\n<source_longname>Broken</source_longname>"
                             "<catch_IS12642>no chart here</catch_IS12642>\n"
                             "<source_longname>Third set</source_longname><catch_IS12642>" +
                             block +
                             "</catch_IS12642>\n<source_longname>Cut</source_longname>"
                             "<catch_IS12642>" +
                             block.substr(0, 40) + "</mmd>";
    const std::filesystem::path path = VhTestFolder() / "press run.mmd";
    VhWriteTestFile(path, text);

    std::vector<std::string> lines;
    const bool wasOn = VhDebugIsOn(11);
    VhDebugSetChannel(11, true);
    // The sink keeps a reference to lines, so it has to be replaced before lines goes out of
    // scope. The channel's former state is read before switching it on, so that it can be restored
    // too.
    VhDebugLineSink previous = VhDebugSetLineSink(
        [&lines](int32_t channel, const char* line, int32_t length)
        {
            if (channel == 11) lines.emplace_back(line, size_t(length));
            return true;
        });
    const MeasCoData list = Load("AddFile", path.string());
    VhDebugSetLineSink(previous);
    VhDebugSetChannel(11, wasOn);

    ASSERT_EQ(list.GetCount(), 2);
    // A set is named after the file's stem with the measurement's long name in brackets.
    EXPECT_STREQ(list.GetChart(0).GetFileSpec().GetFileName().CStr(), "press run (First)");
    EXPECT_STREQ(list.GetChart(1).GetFileSpec().GetFileName().CStr(), "press run (Third set)");
    EXPECT_EQ(list.GetChart(1).GetFileSpec().GetFileKind(), 1);
    EXPECT_EQ(list.GetCIEData(1).GetCols(), 3);
    // The entry that was passed over must leave a trace in the log under its own name.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& line)
                            { return line.find("Broken") != std::string::npos; }));
}

// Shuffles a known chart and expects AddChart to bring it back into the reference order, unless
// Alt is held. AutoReorder is not set here, so this also pins down that reordering is on by
// default.
TEST(MeasCoLoadTest, ReordersToKnownCharts)
{
    struct Row
    {
        const char* name;
        const char* path;
        int32_t chart;
        bool altHeld;
    };
    const Row rows[] = {
        {"FOGRA29L as ECI-2002", MeasCoLoadFogra29, VhChartECI2002, false},
        {"TR003 as IT8.7-4", TR003, VhChartIT874, false},
        {"Alt held keeps the order", MeasCoLoadFogra29, VhChartECI2002, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhColorChart shuffled = Shuffled(row.path, 12);
        const VhMatrix device = shuffled.GetData(VhColorClassDevice);
        const VhMatrix lab = shuffled.GetData(VhColorTypeLab);
        const VhMatrix xyz = shuffled.GetData(VhColorTypeXYZ);
        ASSERT_EQ(xyz.GetCols(), device.GetCols());
        // Has to live until AddChart has run, since the key is looked at during the load.
        AltKey alt(row.altHeld);
        MeasCoLoad load;
        const MeasCoData list = load.AddChart(MeasCoData(), shuffled);
        ASSERT_EQ(list.GetCount(), 1);
        const VhMatrix outDevice = list.GetDeviceData(0);
        const VhMatrix outLab = list.GetCIEData(0);
        VhMatrix reference;
        int32_t rowLength = -1;
        VhMakePredefinedChart(reference, row.chart, &rowLength);
        // With Alt held the shuffled order itself is the expected result; otherwise it is that of
        // the predefined chart, patch by patch and with exactly equal values.
        const VhMatrix& expected = row.altHeld ? device : reference;
        ASSERT_EQ(outDevice.GetCols(), expected.GetCols());
        for (int32_t j = 0; j < expected.GetCols(); ++j)
            for (int32_t i = 0; i < expected.GetRows(); ++i)
                ASSERT_EQ(outDevice(i, j), expected(i, j)) << j;
        // Reordering records the chart's row length under keyword 1. When the order is left alone
        // the keyword is absent and the fallback "none" comes back.
        EXPECT_EQ(list.GetChart(0).GetKeywordById(1, "none"),
                  row.altHeld ? VhString("none") : VhString::Format("%d", rowLength));
        // Equal device columns alone would not show that the measurements moved along with them.
        // The groups do, without fixing which of several repeated patches comes first.
        EXPECT_EQ(Groups(outDevice, outLab), Groups(device, lab));
        // The XYZ beside the Lab takes the same order.
        const VhMatrix outXYZ = list.GetChart(0).GetData(VhColorTypeXYZ);
        ASSERT_EQ(outXYZ.GetCols(), outLab.GetCols());
        // Keyed by Lab and not by device, so an XYZ column parted from its Lab shows up even
        // inside a group of repeated patches, where the comparison of groups allows either order.
        std::map<std::string, std::vector<std::string>> pairs, outPairs;
        for (int32_t j = 0; j < lab.GetCols(); ++j)
        {
            pairs[Key(lab, j)].push_back(Key(xyz, j));
            outPairs[Key(outLab, j)].push_back(Key(outXYZ, j));
        }
        EXPECT_EQ(outPairs, pairs);
    }
    // FOGRA29L repeats patches: reordering has groups to keep together.
    const VhColorChart fogra{VhFileSpec(MeasCoLoadFogra29)};
    const VhMatrix device = fogra.GetData(VhColorClassDevice);
    // Passing the device values on both sides simply counts the distinct ones: 1485 patches fall
    // into 1457 groups.
    EXPECT_EQ(int32_t(Groups(device, device).size()), 1485 - 28);
}

// Measured XYZ is turned into Lab as long as Y stays within 105, limit included. The first patch
// has Y 100 in each row, so the 105.5 row shows that a single patch above the limit keeps the
// whole block as XYZ.
TEST(MeasCoLoadTest, XYZBecomesLabUpToY105)
{
    struct Row
    {
        double y;
        VhColorType type;
    };
    const Row rows[] = {{100.0, VhColorTypeLab}, {105.0, VhColorTypeLab}, {105.5, VhColorTypeXYZ}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.y);
        VhMatrix device(1, 2, VhColorTypeGray);
        device(0, 0) = 0.0;
        device(0, 1) = 37.0;
        VhMatrix xyz(3, 2, VhColorTypeXYZ);
        // This is the D50 white point, which must come out as L 100.
        xyz.SetColumn(0, VhVector(3, VhColorTypeXYZ, 96.42, 100.0, 82.49));
        xyz.SetColumn(1, VhVector(3, VhColorTypeXYZ, 20.0, row.y, 20.0));
        MeasCoLoad load;
        const MeasCoData list = load.AddChart(MeasCoData(), VhColorChart(device, xyz, nullptr));
        const VhMatrix out = list.GetCIEData(0);
        EXPECT_EQ(out.GetType(), row.type);
        if (row.type == VhColorTypeLab)
        {
            EXPECT_NEAR(out(0, 0), 100.0, 1e-6);
        }
        // The XYZ read stays beside the Lab made of it.
        const VhMatrix kept = list.GetChart(0).GetData(VhColorTypeXYZ);
        ASSERT_EQ(kept.GetCols(), 2);
        EXPECT_EQ(kept(1, 1), row.y);
    }
}

TEST(MeasCoSaveTest, WritesSetZero)
{
    // The list gets three RGB patches as set 0 and the 1485 patches of FOGRA29L as set 1, so the
    // column count read back at the end tells which one was written.
    MeasCoData list = Load("AddData", SmallChart);
    MeasCoLoad add;
    add.SetOption("AddFile", MeasCoLoadFogra29);
    add.SetOption("AutoReorder", "0");
    list = add.Run(list, nullptr);
    ASSERT_EQ(list.GetCount(), 2);
    MeasCoSave save;
    EXPECT_FALSE(save.IsReady());
    // An empty name counts as no name: the command describes itself as lacking a file and stays
    // unready.
    save.SetOption("Name", "");
    EXPECT_EQ(save.GetText(), VhString("No file specified"));
    EXPECT_FALSE(save.IsReady());
    EXPECT_EQ(VhErrorCodeOf([&] { save.SetOption("File", "x"); }), VhArgErr);

    const std::filesystem::path path = VhTestFolder() / "saved.txt";
    // The quotes around the path are taken off, as the path of the saved set shows further down.
    save.SetOption("Name", ("\"" + path.string() + "\"").c_str());
    EXPECT_TRUE(save.IsReady());
    // A ready save still needs a selected set, and both sets were loaded without a mark.
    EXPECT_FALSE(save.CanRunOnAny(list));
    list.Select(0, true);
    EXPECT_TRUE(save.CanRunOnAny(list));
    const MeasCoData result = save.Run(list, nullptr);
    ASSERT_EQ(result.GetCount(), 2);
    // The returned list has the same number of sets, with set 0 now carrying the path it was saved
    // to.
    EXPECT_EQ(result.GetChart(0).GetFileSpec().GetPath(), VhString(path.string().c_str()));
    EXPECT_FALSE(save.IsReady());
    // The file name went with the first save: a second run writes nothing anywhere.
    const VhError again = VhErrorOf([&] { save.Run(list, nullptr); });
    EXPECT_EQ(again.GetCode(), VhArgErr);
    EXPECT_STREQ(again.GetText(), "No file specified");

    const VhColorChart back{VhFileSpec(path.string().c_str())};
    const VhMatrix device = back.GetData(VhColorClassDevice);
    const VhMatrix lab = back.GetData(VhColorClassCIE);
    ASSERT_EQ(device.GetCols(), 3);
    EXPECT_EQ(device.GetType(), VhColorTypeRGB);
    // Row 0, column 1 is the red value of the second patch.
    EXPECT_DOUBLE_EQ(device(0, 1), 128.0);
    EXPECT_DOUBLE_EQ(lab(0, 2), 96.0);
}

// Feeds every prefix of a two-measurement text to the parser, from nothing to the full length. A
// cut may be refused with a VhError or give the measurements completed so far, but never a partial
// set.
TEST(MeasCoLoadTest, TruncatedMultiMeasurementFiles)
{
    const std::string block = SmallChart;
    const std::string text = "<source_longname>A</source_longname><catch_IS12642>" + block +
                             "</catch_IS12642><source_longname>B</source_longname>"
                             "<catch_IS12642>" +
                             block + "</catch_IS12642>";
    const std::string end = "</catch_IS12642>";
    // Position just past the first closing tag, the shortest length at which one measurement is
    // complete.
    const size_t firstComplete = text.find(end) + end.size();
    MeasCoLoad load;
    // The name only identifies the source; the text is handed over directly and no such file is
    // written.
    load.SetOption("AddFile", "cut.mmd");
    load.SetOption("AutoReorder", "0");
    for (size_t length = 0; length <= text.size(); ++length)
    {
        SCOPED_TRACE(length);
        const VhString cut(text.c_str(), int32_t(length), true);
        MeasCoData list;
        try
        {
            list = load.AddMultiMeasurementText(MeasCoData(), cut);
        }
        catch (const VhError&)
        {
            // Refusing a cut text is an accepted outcome. Any other exception type would still
            // fail the test.
            continue;
        }
        // The text ends with the second closing tag, so losing even its last character leaves one
        // complete measurement. Two are expected at full length alone, and none before
        // firstComplete.
        const int32_t expected = length == text.size() ? 2 : length >= firstComplete ? 1 : 0;
        EXPECT_EQ(list.GetCount(), expected);
        for (int32_t i = 0; i < list.GetCount(); ++i)
            EXPECT_EQ(list.GetCIEData(i).GetCols(), list.GetDeviceData(i).GetCols());
    }
}

namespace
{
// Objects with CMYK values under M0 and their Lab values under M1: M0 alone measures nothing.
const char* const DeviceFirstCxF =
    "<?xml version=\"1.0\"?>\n<cc:CxF xmlns:cc=\"http://colorexchangeformat.com/CxF3-core\">"
    "<cc:Resources><cc:ObjectCollection>"
    "<cc:Object Name=\"a\" Id=\"a\"><cc:DeviceColorValues><cc:ColorCMYK ColorSpecification=\"M0\">"
    "<cc:Cyan>10</cc:Cyan><cc:Magenta>0</cc:Magenta><cc:Yellow>0</cc:Yellow><cc:Black>0</cc:Black>"
    "</cc:ColorCMYK></cc:DeviceColorValues><cc:ColorValues><cc:ColorCIELab ColorSpecification=\"M1\">"
    "<cc:L>90</cc:L><cc:A>-5</cc:A><cc:B>-4</cc:B></cc:ColorCIELab></cc:ColorValues></cc:Object>"
    "</cc:ObjectCollection><cc:ColorSpecificationCollection>"
    "<cc:ColorSpecification Id=\"M0\"><cc:MeasurementSpec><cc:Device><cc:DeviceIllumination>"
    "M0_Incandescent</cc:DeviceIllumination></cc:Device></cc:MeasurementSpec></cc:ColorSpecification>"
    "<cc:ColorSpecification Id=\"M1\"><cc:MeasurementSpec><cc:Device><cc:DeviceIllumination>"
    "M1_Daylight</cc:DeviceIllumination></cc:Device></cc:MeasurementSpec></cc:ColorSpecification>"
    "</cc:ColorSpecificationCollection></cc:Resources></cc:CxF>";
} // namespace

// A CxF3 file loaded without a chosen specification, as the correction functions load it, takes
// the first specification that gives measured colours, and the log says which.
TEST(MeasCoLoadTest, CxFWithoutAChoiceLoadsItsFirstMeasuredSpecification)
{
    const std::filesystem::path folder = VhTestFolder();
    VhWriteTestFile(folder / "device_first.cxf", DeviceFirstCxF);
    // Well-formed XML with file information but no colour objects, which must be refused as
    // lacking data.
    VhWriteTestFile(folder / "no_values.cxf",
                    "<?xml version=\"1.0\"?>\n<cc:CxF xmlns:cc=\"x\"><cc:FileInformation>"
                    "<cc:Creator>x</cc:Creator></cc:FileInformation></cc:CxF>");
    struct Row
    {
        std::string path;
        const char* name; // null: refused as a file without data
        VhColorType measured;
        const char* logged;
    };
    const std::string cxf = std::string(VH_TEST_DATA_DIR) + "/cxf/";
    // The log counts specifications from 1, unlike the indices in ColorSpecs. In the first file M0
    // is measured and taken at once, "1 of 2"; in the second M0 has only CMYK, so the search moves
    // on to M1, "2 of 2".
    const Row rows[] = {
        {cxf + "two_conditions.cxf", "two_conditions-M0-i1Pro.cxf", VhColorTypeRefl,
         "loaded 1 of 2 (Name M0, Spec Incandescent, Model i1Pro)"},
        {(folder / "device_first.cxf").string(), "device_first-M1.cxf", VhColorTypeLab,
         "loaded 2 of 2 (Name M1, Illu D50, Spec Daylight)"},
        {(folder / "no_values.cxf").string(), nullptr, 0, nullptr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.path);
        // Collected afresh for each row, so a message from an earlier file cannot satisfy a later
        // check.
        std::vector<std::string> lines;
        const bool wasOn = VhDebugIsOn(VhDebugColorCharts);
        VhDebugSetChannel(VhDebugColorCharts, true);
        const VhDebugLineSink previous = VhDebugSetLineSink(
            [&lines](int32_t channel, const char* line, int32_t length)
            {
                if (channel == VhDebugColorCharts) lines.emplace_back(line, size_t(length));
                return true;
            });
        MeasCoData sets;
        // VhErrorOf catches the refusal of the file without data, so the sink and channel are
        // restored on that path as well.
        const VhError error = VhErrorOf([&] { sets = Load("AddFile", row.path, false); });
        VhDebugSetLineSink(previous);
        VhDebugSetChannel(VhDebugColorCharts, wasOn);
        if (!row.name)
        {
            EXPECT_EQ(error.GetCode(), VhMissingICCTag);
            continue;
        }
        ASSERT_EQ(error.GetCode(), 0) << error.GetText();
        ASSERT_EQ(sets.GetCount(), 1);
        EXPECT_STREQ(sets.GetChart(0).GetFileSpec().GetFileName().CStr(), row.name);
        EXPECT_EQ(sets.GetCIEData(0).GetType(), row.measured);
        // The CMYK values stay with the set even where they stand under another specification than
        // the Lab, as in device_first.cxf.
        EXPECT_EQ(sets.GetChart(0).GetData(VhColorClassDevice).GetType(), VhColorTypeCMYK);
        const std::string expected = "No colour specification chosen for " + row.path + ": " +
                                     row.logged;
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line)
                                { return line.find(expected) != std::string::npos; }))
            << expected;
    }
}

// The save writes by the file's kind, as every chart file does, and the file reads back as the
// set it came from, at the precision of its format.
TEST(MeasCoSaveTest, SavesByTheKindOfTheFile)
{
    VhMatrix device(4, 3, VhColorTypeCMYK), lab(3, 3, VhColorTypeLab);
    // Written patch by patch for reading, while the matrices hold one patch per column; the loops
    // below therefore swap the indices.
    const double cmyk[3][4] = {{0, 0, 0, 0}, {100, 40, 0, 0}, {12.5, 60, 80, 20}};
    const double labs[3][3] = {{95.12, -0.71, 2.33}, {55.4, -37.02, -50.1}, {47.77, 40.21, 25.6}};
    for (int32_t c = 0; c < 3; ++c)
    {
        for (int32_t r = 0; r < 4; ++r)
            device(r, c) = cmyk[c][r];
        for (int32_t r = 0; r < 3; ++r)
            lab(r, c) = labs[c][r];
    }
    struct Row
    {
        const char* file;
        const char* starts; // the file's first bytes
        bool withDevice;    // swatches keep the measured colours only
        double tolerance;
        int32_t error;
    };
    // One set is saved under each file name, and the extension alone selects the format. The
    // tolerance applies to Lab and CMYK alike, on the scale of the values above. For .csv and .psn
    // there is no writer, and the save must fail with VhUndefProc.
    const Row rows[] = {
        {"saved.txt", "CGATS.17", true, 0.0005, 0},
        {"saved.cxf", "<?xml", true, 0.05, 0},
        {"saved.csc", "% CSC", true, 0.005 + 1e-9, 0},
        {"saved.icc", "", true, 0.01, 0},
        {"saved.aco", "", false, 0.005, 0},
        {"saved.csv", "", true, 0, VhUndefProc},
        {"saved.psn", "", true, 0, VhUndefProc},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.file);
        MeasCoData list;
        list.Add(VhColorChart(device, lab, nullptr), true);
        const std::filesystem::path path = VhTestFolder() / row.file;
        MeasCoSave save;
        save.SetOption("Name", path.string().c_str());
        const VhError error = VhErrorOf([&] { save.Run(list, nullptr); });
        EXPECT_EQ(error.GetCode(), row.error) << error.GetText();
        if (row.error != 0)
        {
            // A refused kind must not leave even an empty file behind.
            EXPECT_FALSE(std::filesystem::exists(path));
            continue;
        }
        // rfind with position 0 can match only at the very start, which makes it a test for a
        // prefix.
        EXPECT_EQ(VhReadTestFile(path).rfind(row.starts, 0), 0u);
        MeasCoData back;
        const VhError read = VhErrorOf([&] { back = Load("AddFile", path.string(), false); });
        EXPECT_EQ(read.GetCode(), 0) << read.GetText();
        if (back.GetCount() != 1) continue;
        const VhMatrix measured = back.GetCIEData(0);
        ASSERT_EQ(measured.GetType(), VhColorTypeLab);
        ASSERT_EQ(measured.GetCols(), 3);
        for (int32_t c = 0; c < 3; ++c)
            for (int32_t r = 0; r < 3; ++r)
                EXPECT_NEAR(measured(r, c), lab(r, c), row.tolerance) << c << " " << r;
        const VhMatrix values = back.GetChart(0).GetData(VhColorClassDevice);
        if (!row.withDevice)
        {
            // Asking for the missing device block gives a matrix with no columns, not an error.
            EXPECT_EQ(values.GetCols(), 0);
            continue;
        }
        ASSERT_EQ(values.GetType(), VhColorTypeCMYK);
        ASSERT_EQ(values.GetCols(), 3);
        for (int32_t c = 0; c < 3; ++c)
            for (int32_t r = 0; r < 4; ++r)
                EXPECT_NEAR(values(r, c), device(r, c), row.tolerance) << c << " " << r;
    }
}

namespace
{
// ArgyllCMS's reading of a CxF3 file: every field of the ti3 file cxf2ti3 makes of it, by name,
// with the values of all sets.
std::map<std::string, std::vector<double>>
MeasCoCxFAsArgyllReadsIt(const std::filesystem::path& cxf)
{
    // The tool adds .ti3 to this base name, and the result lands beside the input:
    // saved_fogra39.cxf gives saved_fogra39_argyll.ti3. The input's folder must therefore be
    // writable.
    const std::filesystem::path base = cxf.parent_path() / (cxf.stem().string() + "_argyll");
    const VhCommandResult run =
        VhRunCommand("cxf2ti3 " + VhQuoted(cxf) + " " + VhQuoted(base), true);
    EXPECT_EQ(run.status, 0) << run.output;
    const vhit8test::LcmsDump dump = vhit8test::RunLcms(base.string() + ".ti3");
    EXPECT_TRUE(dump.loaded);
    std::map<std::string, std::vector<double>> fields;
    for (size_t f = 0; f < dump.fields.size(); ++f)
    {
        // The SAMPLE_ fields label the patches and are not measurements to be compared as numbers.
        if (dump.fields[f].rfind("SAMPLE_", 0) == 0) continue;
        // Values are appended in file order, so comparing two such vectors also compares the order
        // of the patches.
        for (const std::vector<std::string>& row : dump.rows)
            fields[dump.fields[f]].push_back(vhit8test::Number(row[f]));
    }
    return fields;
}
} // namespace

// A CxF3 file loaded for correction and saved again keeps every colour block the reader gives
// for it: ArgyllCMS finds the same fields with the same values in both files. (The spectra of a
// colour specification come without the Lab beside them.)
TEST(MeasCoSaveTest, CxFKeepsEveryBlockThroughLoadAndSave)
{
    // An independent reader does the comparing here, so without it the test is skipped and does
    // not fail.
    if (VhRunCommand("command -v cxf2ti3").status != 0) GTEST_SKIP() << "ArgyllCMS not installed";
    const std::filesystem::path folder = VhTestFolder();
    // Has to be written before the rows run, as the first one loads this file.
    VhColorChart{VhFileSpec("/usr/share/color/icc/FOGRA39L.ti3")}.WriteCxFFile(
        VhFileSpec((folder / "fogra39.cxf").string().c_str()));
    struct CxFRoadRow
    {
        const char* name;
        std::filesystem::path file;
        std::vector<VhColorType> blocks; // of the set loaded, in order
        std::vector<std::string> fields; // ArgyllCMS's fields compared, by their first letters
    };
    const CxFRoadRow rows[] = {
        {"XYZ beside Lab",
         folder / "fogra39.cxf",
         {VhColorTypeCMYK, VhColorTypeLab, VhColorTypeXYZ},
         {"CMYK_", "LAB_", "XYZ_"}},
        {"spectra",
         std::filesystem::path(VH_TEST_DATA_DIR) / "cxf" / "written_cmyk_lab_refl.cxf",
         {VhColorTypeCMYK, VhColorTypeRefl},
         {"CMYK_", "SPEC_"}},
    };
    for (const CxFRoadRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        MeasCoLoad load;
        load.SetOption("AddFile", row.file.string().c_str());
        // Reordering would move patches, and the fields are compared value by value in file order.
        load.SetOption("AutoReorder", "0");
        MeasCoData list = load.Run(MeasCoData(), nullptr);
        ASSERT_EQ(list.GetCount(), 1);
        std::vector<VhColorType> blocks;
        for (int32_t i = 0; i < list.GetChart(0).GetBlockCount(); ++i)
            blocks.push_back(list.GetChart(0).GetBlock(i).GetType());
        EXPECT_EQ(blocks, row.blocks);

        // The prefix keeps the saved file, and the .ti3 derived from its name, apart from those of
        // the source.
        const std::filesystem::path saved = folder / ("saved_" + row.file.filename().string());
        MeasCoSave save;
        save.SetOption("Name", saved.string().c_str());
        list.Select(0, true);
        save.Run(list, nullptr);

        const auto before = MeasCoCxFAsArgyllReadsIt(row.file);
        const auto after = MeasCoCxFAsArgyllReadsIt(saved);
        for (const std::string& prefix : row.fields)
        {
            SCOPED_TRACE(prefix);
            int32_t compared = 0;
            for (const auto& [field, values] : before)
            {
                if (field.rfind(prefix, 0) != 0) continue;
                SCOPED_TRACE(field);
                // Stops here if the field is missing, before at() below would throw. Fields that
                // exist only in the saved file are not looked at.
                ASSERT_EQ(after.count(field), 1u);
                EXPECT_EQ(after.at(field), values);
                ++compared;
            }
            // Without this a prefix matching no field would pass with nothing compared.
            EXPECT_GT(compared, 0);
        }
    }
}
