/*
 * Exercises how the profiler window takes in reference and measurement data from CGATS text, CxF
 * documents, ICC profiles, chart images and a measuring tool. Most tests send the window a
 * numbered command with a path through the fixture, then read the labels, pane data and button
 * states it sent back, as kept in ui.messages. Expected values come from a second route: the
 * file's own numbers, the CxF reader, the predefined charts or LittleCMS. Because the recorder
 * keeps earlier messages, tests clear it before a step whose own messages matter. Two window
 * methods, ReadCxFChart and SampleChartImage, are also called directly.
 */
#include "../VhColor/VhTi3TestTools.h"
#include "VhApplication.h"
#include "VhColorChart.h"
#include "VhCommandNames.h"
#include "VhCxF.h"
#include "VhLevelsTrafo.h"
#include "VhModuleMgr.h"
#include "VhObjectPtr.h"
#include "VhPixMapTiff.h"
#include "VhPredefinedColorCharts.h"
#include "VhGlobalData.h"
#include "VhICCProfilerWindowTestTools.h"

#include <lcms2.h>

#include <filesystem>
#include <string>

namespace
{
namespace fs = std::filesystem;

const char* const ICCProfilerWindow2DataFogra = "/usr/share/color/icc/FOGRA29L.ti3";
// A display profile without characterization data.
const char* const SRGB = "/usr/share/color/icc/colord/sRGB.icc";

// The load commands work in both directions: sent with a path they load a file, and the window
// reports the resulting label under the same number. The pane numbers carry the patch data that
// belong to each label.
constexpr int32_t ICCProfilerWindow2DataLoadRef = 4121;
constexpr int32_t RefPane = 4122;
constexpr int32_t LoadMeas = 4123;
constexpr int32_t MeasPane = 4124;
constexpr int32_t ICCProfilerWindow2DataSave = 4137;
constexpr int32_t ICCProfilerWindow2DataFileName = 4148;
// Information comes as numbered items, given as the second argument of Last: 0 is the patch
// number, 1 the patch count, 2 the device values, 4 the coverage, and 3 and 5 measured values.
constexpr int32_t PatchInfo = 3012;
constexpr int32_t SelectPatch = 3013;

// Three CMYK patches without measurements.
std::string DeviceOnlyChart()
{
    return "CGATS.17\nNUMBER_OF_FIELDS 5\nBEGIN_DATA_FORMAT\n"
           "SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K\nEND_DATA_FORMAT\nNUMBER_OF_SETS 3\n"
           "BEGIN_DATA\n1 0 0 0 0\n2 100 0 0 0\n3 0 0 0 100\nEND_DATA\n";
}

// Two Lab patches without device values.
std::string MeasurementOnlyChart()
{
    return "CGATS.17\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\n"
           "SAMPLE_ID LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\nNUMBER_OF_SETS 2\n"
           "BEGIN_DATA\n1 95 0 -2\n2 20 0 0\nEND_DATA\n";
}

// The pane data travel as hexadecimal text, 24 bytes a patch.
size_t PanePatches(const VhUIRecorder::Message& message)
{
    // Two hexadecimal digits make a byte, so a patch takes 48 characters: 1485 patches are 71280
    // characters. The division drops a remainder, so a text cut short within a patch counts whole
    // patches, and an empty text counts none.
    return message.text.size() / 48;
}
} // namespace

// A characterization file carries device values and Lab values for the same patches, so a single
// load must serve both sides. ReadTi3 reads the file apart from the window and supplies the
// numbers to compare with.
TEST_F(VhICCProfilerWindowTest, ChartWithBothDataSetsFillsReferenceAndMeasurement)
{
    VhMatrix cmyk, lab;
    ReadTi3(ICCProfilerWindow2DataFogra, cmyk, lab);
    // The typed name has to be in place before the load; otherwise the file name check below could
    // not show that it was replaced.
    Send(ICCProfilerWindow2DataFileName, 0, "Typed by the user.icc");
    Send(ICCProfilerWindow2DataLoadRef, 0, ICCProfilerWindow2DataFogra);

    EXPECT_EQ(Last(ICCProfilerWindow2DataLoadRef).text, "FOGRA29L.ti3 (CMYK)");
    EXPECT_EQ(Last(LoadMeas).text, "FOGRA29L.ti3 (Lab)");
    EXPECT_EQ(PanePatches(Last(RefPane)), 1485u);
    EXPECT_EQ(PanePatches(Last(MeasPane)), 1485u);
    EXPECT_EQ(EnableState(ICCProfilerWindow2DataSave), "1");
    // The measurement's name replaces what the user typed.
    EXPECT_EQ(Last(ICCProfilerWindow2DataFileName).text, "FOGRA29L_Default.icc");
    // Before a patch is chosen the information counts the loaded patches.
    EXPECT_EQ(Last(PatchInfo, 0).text, "-");
    EXPECT_EQ(Last(PatchInfo, 1).text, "1485");

    // Patch 6 of the file (index 5) described by the window, against the file's own numbers.
    ui.messages.clear();
    // The command takes an index counted from 0, while the window shows the patch number counted
    // from 1: index 5 is displayed as 6. The matrices use the same index as their column, with the
    // channel as the row.
    Send(SelectPatch, 5);
    EXPECT_EQ(Last(PatchInfo, 0).text, "6");
    EXPECT_EQ(Last(PatchInfo, 1).text, "1485");
    const std::vector<double> device = NumbersOf(Last(PatchInfo, 2).text);
    // Stops the test unless there are exactly four numbers, since the loop below reads indices 0
    // to 3 without checking.
    ASSERT_EQ(device.size(), 4u);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_NEAR(device[size_t(i)], cmyk(i, 5), 0.01);
    // Only the coverage stands beside device values: 0 + 55 + 0 + 0.
    EXPECT_EQ(Last(PatchInfo, 4).text, "(TAC=55.0%)");
    // Both items must give the patch's Lab values, so they share one comparison; the trace tells
    // which of them failed.
    for (const int32_t item : {3, 5})
    {
        SCOPED_TRACE(item);
        const std::vector<double> measured = NumbersOf(Last(PatchInfo, item).text);
        ASSERT_EQ(measured.size(), 3u);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_NEAR(measured[size_t(i)], lab(i, 5), 0.01);
    }

    // Through 4123 the same file fills both sets as well.
    Send(ICCProfilerWindow2DataLoadRef, 0, "");
    // Cleared so that the labels checked below can only come from the load through 4123 and not
    // from the earlier load, which produced the same texts.
    ui.messages.clear();
    Send(LoadMeas, 0, ICCProfilerWindow2DataFogra);
    EXPECT_EQ(Last(ICCProfilerWindow2DataLoadRef).text, "FOGRA29L.ti3 (CMYK)");
    EXPECT_EQ(Last(LoadMeas).text, "FOGRA29L.ti3 (Lab)");
    EXPECT_EQ(EnableState(ICCProfilerWindow2DataSave), "1");
}

// Reference and measurement must describe the same patches. Going from 1485 patches to 3 leaves
// the old measurement without a partner, so the window has to drop it instead of keeping two sets
// of unequal length.
TEST_F(VhICCProfilerWindowTest, ReferenceOfAnotherPatchCountReplacesTheMeasurement)
{
    const fs::path small = VhTestFolder() / "Three patches.txt";
    VhWriteTestFile(small, DeviceOnlyChart());
    Send(ICCProfilerWindow2DataLoadRef, 0, ICCProfilerWindow2DataFogra);
    ui.messages.clear();
    Send(ICCProfilerWindow2DataLoadRef, 0, small.string());
    EXPECT_EQ(Last(ICCProfilerWindow2DataLoadRef).text, "Three patches.txt (CMYK)");
    // The reference's own device values stand in for the measurement, so nothing can be saved.
    EXPECT_EQ(Last(LoadMeas).text, "Three patches.txt (CMYK)");
    EXPECT_EQ(PanePatches(Last(MeasPane)), 3u);
    EXPECT_EQ(EnableState(ICCProfilerWindow2DataSave), "0");

    // Without selection and without data the patch information is cleared.
    Send(SelectPatch, 7);
    // Index 7 lies outside the three loaded patches, whose indices run from 0 to 2, so the
    // measured values must be shown as an empty text.
    EXPECT_EQ(Last(PatchInfo, 3).text, "");
}

TEST_F(VhICCProfilerWindowTest, UnusableFilesAreRefusedAndTheDataStay)
{
    const fs::path measurementOnly = VhTestFolder() / "Lab only.txt";
    VhWriteTestFile(measurementOnly, MeasurementOnlyChart());
    const fs::path image = VhTestFolder() / "chart.tif";
    // The length is passed because the header contains zero bytes; without it the string would end
    // after the first three characters. The header is that of a little-endian TIFF whose first
    // directory should begin at byte 8, which is exactly where the file ends.
    VhWriteTestFile(image, std::string("II*\0\x08\0\0\0", 8));
    const fs::path cxf = VhTestFolder() / "chart.cxf";
    // Well-formed XML with nothing inside its root element, so the refusal must come from the lack
    // of colour data and not from a parse error.
    VhWriteTestFile(cxf, "<?xml version=\"1.0\"?><cc:CxF xmlns:cc=\"x\"/>");
    const fs::path missing = VhTestFolder() / "missing.txt";
    struct Row
    {
        const char* name;
        bool withReference; // FOGRA29 loaded first
        int32_t command;
        std::string path;
        // A negative value accepts any error code other than 0; other values must match exactly.
        int32_t code;
        const char* textPart;
    };
    const Row rows[] = {
        {"chart without device values", false, ICCProfilerWindow2DataLoadRef,
         measurementOnly.string(), 19, "holds no device values"},
        {"profile without characterization data", false, ICCProfilerWindow2DataLoadRef, SRGB, 32,
         "holds no device values"},
        {"profile as measurement beside a reference", true, LoadMeas, SRGB, 32,
         "holds no measured values"},
        {"missing file", false, ICCProfilerWindow2DataLoadRef, missing.string(), 12, ""},
        {"chart image that is no image", true, ICCProfilerWindow2DataLoadRef, image.string(), -1,
         ""},
        {"CxF document without colours", true, LoadMeas, cxf.string(), 19,
         "No reference data available."},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Send(ICCProfilerWindow2DataLoadRef, 0,
             row.withReference ? ICCProfilerWindow2DataFogra : "");
        // The labels are taken after the row's starting state is set and before the refused load.
        // Last returns the newest message, so the comparison at the end of the loop holds if the
        // load sent no label or repeated the same one, and fails if it put another in its place.
        const std::string refLabel = Last(ICCProfilerWindow2DataLoadRef).text;
        const std::string measLabel = Last(LoadMeas).text;
        const VhError error = ErrorOf(row.command, 0, row.path);
        if (row.code < 0)
        {
            EXPECT_NE(error.GetCode(), 0);
        }
        else
        {
            EXPECT_EQ(error.GetCode(), row.code) << error.GetText();
        }
        EXPECT_NE(std::string(error.GetText()).find(row.textPart), std::string::npos)
            << error.GetText();
        EXPECT_EQ(Last(ICCProfilerWindow2DataLoadRef).text, refLabel);
        EXPECT_EQ(Last(LoadMeas).text, measLabel);
    }
}

namespace
{
std::string WindowCxFFixture(const char* name)
{
    return std::string(VH_TEST_DATA_DIR) + "/cxf/" + name;
}

VhAppICCProfilerWindow2* CxFWindowOf(int32_t handle)
{
    // The cast gives null when the handle belongs to an object of another class. Callers
    // dereference the result directly, so the handle must be that of an open profiler window.
    return dynamic_cast<VhAppICCProfilerWindow2*>(VhCommObject::FromHandle(handle));
}
} // namespace

TEST_F(VhICCProfilerWindowTest, ACxFFileWithOneSpecificationLoadsBothDataSetsUnasked)
{
    Send(LoadMeas, 0, WindowCxFFixture("written_cmyk_lab_refl.cxf"));
    // 5578 is the message with which the window asks for a specification, as the next test shows
    // by answering it. With a single specification there is nothing to ask.
    EXPECT_TRUE(ui.WithCommand(5578).empty());
    EXPECT_EQ(Last(ICCProfilerWindow2DataLoadRef).text, "written_cmyk_lab_refl.cxf (CMYK)");
    // Searching backwards from position 0 can only match at the start, so this tests the beginning
    // of the label and leaves the colour type in the brackets open.
    EXPECT_EQ(Last(LoadMeas).text.rfind("written_cmyk_lab_refl.cxf (", 0), 0u);
    EXPECT_EQ(PanePatches(Last(RefPane)), 3u);
    EXPECT_EQ(PanePatches(Last(MeasPane)), 3u);
}

TEST_F(VhICCProfilerWindowTest, TwoCxFSpecificationsAskWhichToTake)
{
    const std::string path = WindowCxFFixture("two_conditions.cxf");
    VhCxFReader reader(VhFileSpec(VhString(path.c_str())), true);
    ASSERT_EQ(reader.GetColorSpecCount(), 2);
    // Descriptions are counted from 0, so index 1 is the second one. Choosing it tells a real
    // selection apart from a default to the first.
    const std::string second = reader.GetColorSpecDescription(1).CStr();
    struct Row
    {
        const char* name;
        std::string answer;
        int32_t code;
        // The fixture file has 0.1 as this value in its first specification and 0.2 in its second,
        // so the number alone shows which was read. Rows that expect an error never reach the
        // comparison.
        double firstValue; // of the chosen specification's first block
    };
    const Row rows[] = {{"the second chosen", second, 0, 0.2},
                        {"an unknown name", "No such condition", VhArgErr, 0.0}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ui.messages.clear();
        // The reply is broadcast from within the callback and hands back the question's value1
        // along with the chosen name. Messages with another number get no reply, just the return
        // value 0.
        ui.answer = [&row](const VhUIRecorder::Message& message)
        {
            if (message.command == 5578)
                VhCommObject::Broadcast(
                    VhCommMessage(VhReply, message.value1, 1, VhString(row.answer.c_str()), 0));
            return 0;
        };
        VhColorChart chart;
        const VhError error = VhErrorOf(
            [&] {
                CxFWindowOf(handle)->ReadCxFChart(chart, VhFileSpec(VhString(path.c_str())), false);
            });
        // The callback refers to the row of this pass, so it is removed before the assertions,
        // which may leave the test early while the recorder lives on.
        ui.answer = nullptr;
        const auto questions = ui.WithCommand(5578);
        ASSERT_EQ(questions.size(), 1u);
        // The question must offer the same list of names that the reader gives, because the answer
        // is matched by name.
        EXPECT_EQ(questions[0].text, VhTestStr(reader.GetColorSpecList()));
        EXPECT_EQ(error.GetCode(), row.code);
        if (row.code != 0)
        {
            EXPECT_STREQ(error.GetText(), "Color specification does not exist");
            continue;
        }
        // The same selection made on the reader itself.
        VhCxFReader chosen(VhFileSpec(VhString(path.c_str())), true);
        // Selecting by name on a fresh reader gives the expected block without going through the
        // window.
        chosen.SelectColorSpec(VhString(row.answer.c_str()));
        ASSERT_GT(chosen.GetMatrices().GetCount(), 0);
        const VhMatrix expected = chosen.GetMatrices().GetAt(0);
        ASSERT_GT(chart.GetBlockCount(), 0);
        EXPECT_EQ(chart.GetBlock(0).GetType(), expected.GetType());
        EXPECT_DOUBLE_EQ(chart.GetBlock(0).Get(0, 0), expected.Get(0, 0));
        // Checked against the literal as well, because the comparison with the reader would still
        // hold if both had taken the wrong specification.
        EXPECT_NEAR(chart.GetBlock(0).Get(0, 0), row.firstValue, 1e-6);
    }
    // Take-first takes the first without asking.
    ui.messages.clear();
    VhColorChart chart;
    CxFWindowOf(handle)->ReadCxFChart(chart, VhFileSpec(VhString(path.c_str())), true);
    EXPECT_TRUE(ui.WithCommand(5578).empty());
    ASSERT_GT(chart.GetBlockCount(), 0);
    EXPECT_NEAR(chart.GetBlock(0).Get(0, 0), 0.1, 1e-6);
}

TEST_F(VhICCProfilerWindowTest, MeasuringWithoutAChartSaysToLoadOneFirst)
{
    // Nothing has been loaded in this test, so measuring must stop at the missing chart before it
    // gets as far as looking for a tool.
    const VhError error = ErrorOf(VhMeasure);
    EXPECT_EQ(error.GetCode(), VhFileInvalidDesc);
    EXPECT_NE(std::string(error.GetText()).find("load the chart first"), std::string::npos)
        << error.GetText();
}

TEST_F(VhICCProfilerWindowTest, MeasuringRunsTheCertificationToolAndLoadsItsMeasurement)
{
    // Stands in for the tool: writes the FOGRA29 data where its output option points.
    const fs::path tool = VhTestFolder() / "measuring-tool.sh";
    // The loop walks through the arguments and copies the data to whatever follows -o or -Wo. With
    // the arguments -x -o out.ti3 the first pass skips -x and the second writes out.ti3. Other
    // options are ignored, so the script does not depend on the rest of the command line.
    VhWriteTestFile(tool, "#!/bin/sh\nwhile [ $# -gt 0 ]; do\n  case \"$1\" in\n"
                          "    -o|-Wo) shift; cp /usr/share/color/icc/FOGRA29L.ti3 \"$1\" ;;\n"
                          "  esac\n  shift\ndone\n");
    // A newly written text file normally has no execute permission, and the script could not be
    // started without it.
    fs::permissions(tool, fs::perms::owner_all);
    VhWriteTestFile(VhTestFolder() / "device.txt", DeviceOnlyChart());
    const std::string device = (VhTestFolder() / "device.txt").string();
    VhString application = VhGlobalDataGetString("VhApplicationName", "", true);
    // The running application's own name takes precedence over the global setting. The name is
    // part of the folder path, so it has to be settled before the folder is built.
    if (const VhApplication* app = VhGetApplication()) application = app->GetApplicationName();
    const fs::path folder = fs::path(
        VhFileSpec(application + "/MeasurementData/", VhFolderKindDocuments).GetPath().CStr());
    // Without the tool the user reads what is missing and which setting names it.
    struct Row
    {
        const char* name;
        std::string tool;
        int32_t code;
        size_t patches; // in both panes afterwards
        // Each of these pieces must occur somewhere in the error text, in any order; the wording
        // between them is free.
        std::vector<std::string> said;
    };
    const std::string gone = (VhTestFolder() / "no-such-tool").string();
    const Row rows[] = {
        {"no tool", "", VhNotFound, 3, {"not set up", "\"CertificationToolPath\" names no"}},
        {"a tool that is not there", gone, VhNotFound, 3,
         {"not set up", "\"" + gone + "\"", "\"CertificationToolPath\""}},
        {"the tool measures", tool.string(), 0, 1485, {}}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhGlobalDataSetString("CertificationToolPath", VhString(row.tool.c_str()));
        // The chart is loaded anew for every row, since a successful measurement replaces it. The
        // messages are cleared afterwards, so whatever is found below was sent by the measuring.
        Send(ICCProfilerWindow2DataLoadRef, 0, device);
        ui.messages.clear();
        const VhError error = ErrorOf(VhMeasure);
        EXPECT_EQ(error.GetCode(), row.code);
        for (const std::string& words : row.said)
            EXPECT_NE(std::string(error.GetText()).find(words), std::string::npos)
                << error.GetText();
        if (row.code != 0)
        {
            // A failed measurement must not announce a new reference, which would mean the loaded
            // chart had been touched.
            EXPECT_TRUE(ui.WithCommand(ICCProfilerWindow2DataLoadRef).empty());
            continue;
        }
        const std::string refLabel = Last(ICCProfilerWindow2DataLoadRef).text;
        const std::string measLabel = Last(LoadMeas).text;
        EXPECT_NE(refLabel.find(" (CMYK)"), std::string::npos) << refLabel;
        EXPECT_NE(measLabel.find(" (Lab)"), std::string::npos) << measLabel;
        EXPECT_EQ(PanePatches(Last(RefPane)), row.patches);
        EXPECT_EQ(PanePatches(Last(MeasPane)), row.patches);
        EXPECT_TRUE(fs::is_directory(folder)) << folder;
        // Cutting the label at its colour type leaves the bare file name: "name.ti3 (CMYK)"
        // becomes "name.ti3". The measurement must therefore lie in the documents folder and not
        // just in some temporary place.
        EXPECT_TRUE(fs::exists(folder / refLabel.substr(0, refLabel.find(" (CMYK)"))));
        EXPECT_EQ(EnableState(ICCProfilerWindow2DataSave), "1");
    }
    // The setting is global and outlasts this test, so it is reset for those that follow. The loop
    // uses no ASSERT, so a failed check does not skip this line.
    VhGlobalDataSetString("CertificationToolPath", "");
}

namespace
{
std::string ChartImage(const char* name)
{
    return std::string(VH_CHART_IMAGES_DIR) + "/" + name;
}

// The engine registers its image classes at start; the window tests do it themselves.
void RegisterChartImageClasses()
{
    // A negative index means the class is not registered yet. The check lets every test call this
    // function, in whatever order they run, without registering the class twice.
    if (VhModuleMgr::GetInstance()->FindEntry("PixMapTiff") < 0)
        VhPixMapTiffRegister(&VhModuleMgrRegisterCallback);
}
} // namespace

TEST_F(VhICCProfilerWindowTest, ChartImagesLoadThePredefinedChartOfTheirCode)
{
    struct Row
    {
        const char* image;
        int32_t code;      // 0: refused
        const char* chart; // the predefined chart's name
    };
    const Row rows[] = {{"code04.tif", 4, "RGB-756"},
                        {"code12.tif", 12, "ECI-2002"},
                        {"code14.tif", 14, "Gray-21"},
                        {"code05.tif", 0, ""},
                        {"small04.tif", 0, ""}};
    // Must come before the first image is loaded, because the TIFF class is looked up in the
    // module manager's registry.
    RegisterChartImageClasses();
    Send(ICCProfilerWindow2DataLoadRef, 0, ICCProfilerWindow2DataFogra);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.image);
        ui.messages.clear();
        const VhError error = ErrorOf(ICCProfilerWindow2DataLoadRef, 0, ChartImage(row.image));
        if (row.code == 0)
        {
            // Refused before anything changed: the FOGRA29 data stay.
            EXPECT_EQ(error.GetCode(), VhFormatErr) << error.GetText();
            // The recorder was cleared at the start of the row, so an empty result proves that the
            // refused image set no new reference label.
            EXPECT_TRUE(ui.WithCommand(ICCProfilerWindow2DataLoadRef).empty());
            continue;
        }
        ASSERT_EQ(error.GetCode(), 0) << error.GetText();
        EXPECT_STREQ(VhPredefinedChartName(row.code), row.chart);
        VhMatrix predefined;
        VhMakePredefinedChart(predefined, row.code);
        // The predefined chart goes through the same kind of levels transform object here before
        // its colour type is compared with the label. Its columns are the patches, so the column
        // count must equal the pane's patch count.
        const VhMatrix expected = VhLevelsTrafo(256, 0).ApplyMatrix(predefined);
        const std::string label = Last(ICCProfilerWindow2DataLoadRef).text;
        EXPECT_EQ(label, std::string(row.image) + " (" +
                             VhTestStr(VhColorTypeName(expected.GetType())) + ")");
        EXPECT_EQ(PanePatches(Last(RefPane)), size_t(expected.GetCols()));
    }
}

// The edit targets of device charts that the program ships load as reference data too (Lab-2652
// holds no device values): the window reads their code strip through its grey conversion, which
// must name the same chart as the link editor's mean.
TEST_F(VhICCProfilerWindowTest, TheShippedEditTargetsLoadAsTheReferenceOfTheirCharts)
{
    struct Row
    {
        const char* image;
        int32_t code;
    };
    const Row rows[] = {{"CMYK-500.tif", 1},        {"CMYK-Large.tif", 3},
                        {"RGB-756.tif", 4},         {"ECI-2002.tif", 12},
                        {"IT8.7-3.tif", 13},        {"Gray-21.tif", 14},
                        {"RGB-Grid-17.tif", 26},    {"MultiChannel-5.tif", 27},
                        {"MultiChannel-6.tif", 28}, {"MultiChannel-7.tif", 29}};
    RegisterChartImageClasses();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.image);
        ui.messages.clear();
        const std::string file = std::string(VH_EDIT_TARGETS_DIR) + "/" + row.image;
        const VhError error = ErrorOf(ICCProfilerWindow2DataLoadRef, 0, file);
        // A refused target ends the whole test here, because the label and pane checks below would
        // otherwise read the messages of no load at all.
        ASSERT_EQ(error.GetCode(), 0) << error.GetText();
        VhMatrix predefined;
        VhMakePredefinedChart(predefined, row.code);
        EXPECT_EQ(Last(ICCProfilerWindow2DataLoadRef).text,
                  std::string(row.image) + " (" +
                      VhTestStr(VhColorTypeName(predefined.GetType())) + ")");
        // Type and patch count are what this test compares, so the predefined matrix is used as it
        // is, without the levels transform of the test above.
        EXPECT_EQ(PanePatches(Last(RefPane)), size_t(predefined.GetCols()));
    }
}

// The image holds RGB pixels and no Lab values, so the window has to convert them itself.
// LittleCMS repeats the conversion for one known colour and gives the numbers to expect.
TEST_F(VhICCProfilerWindowTest, AnRGBChartImageIsMeasuredThroughItsEmbeddedProfile)
{
    RegisterChartImageClasses();
    Send(LoadMeas, 0, ChartImage("rgb04.tif"));
    const std::string label = Last(LoadMeas).text;
    EXPECT_EQ(label.rfind("rgb04.tif (", 0), 0u) << label;
    // LittleCMS: RGB 200 100 50 through colord's sRGB profile, absolute colorimetric, to Lab D50.
    cmsHPROFILE srgb = cmsOpenProfileFromFile("/usr/share/color/icc/colord/sRGB.icc", "r");
    ASSERT_NE(srgb, nullptr);
    // With a null white point LittleCMS uses D50, which is what the expected values are stated in.
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    // Input is three 8-bit values and output is a cmsCIELab of doubles, matching the two buffers
    // below. Switching optimization off keeps LittleCMS from replacing the pipeline with a faster
    // approximation.
    cmsHTRANSFORM toLab = cmsCreateTransform(srgb, TYPE_RGB_8, lab, TYPE_Lab_DBL,
                                             INTENT_ABSOLUTE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
    const cmsUInt8Number rgb[3] = {200, 100, 50};
    cmsCIELab expected;
    cmsDoTransform(toLab, rgb, &expected, 1);
    // All three handles are released before the next ASSERT, which could leave the test early.
    cmsDeleteTransform(toLab);
    cmsCloseProfile(lab);
    cmsCloseProfile(srgb);
    // The measurement of a field patch: its Lab in the patch information.
    Send(SelectPatch, 100);
    const std::string info = Last(PatchInfo, 5).text;
    const std::vector<double> measured = NumbersOf(info);
    // The text may hold more than three numbers; the first three are read as L, a and b.
    ASSERT_GE(measured.size(), 3u) << info;
    EXPECT_NEAR(measured[0], expected.L, 0.5) << info;
    EXPECT_NEAR(measured[1], expected.a, 0.5) << info;
    EXPECT_NEAR(measured[2], expected.b, 0.5) << info;
}

// Calls the sampling method on a window of its own, without the fixture or any command, because
// the channel names are handed back in the keywords argument and can be read there directly.
TEST(VhICCProfilerWindowChartImage, SpotInksOfASixChannelImageGetTheirPhotoshopNamesAndColours)
{
    struct Row
    {
        const char* image;
        bool described; // the last two channels carry the spot inks' descriptions
    };
    const Row rows[] = {{"spot04.tif", true},
                        // One alpha name for two display records: nothing is described.
                        {"spotnames1.tif", false},
                        // Not an n-colour image.
                        {"rgb04.tif", false}};
    RegisterChartImageClasses();
    VhObjectPtr<VhAppICCProfilerWindow2> window(new VhAppICCProfilerWindow2, true);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.image);
        const VhFileSpec spec(ChartImage(row.image).c_str());
        VhObjectPtr<VhPixMap> image(VhPixMap::CreateForFile(spec), true);
        // Null here would mean that no registered image class accepts the file, and the image is
        // dereferenced right after.
        ASSERT_NE(image.Get(), nullptr);
        image->Read(spec, nullptr);
        VhDataBase keywords;
        // An entry planted beforehand shows that sampling empties the keywords first, so
        // descriptions of an earlier image cannot survive into the next.
        keywords.SetString("Stale", "1");
        VhMatrix colors;
        int32_t code = 4;
        window->SampleChartImage(colors, *image, code, &keywords);
        EXPECT_FALSE(keywords.HasKey("Stale"));
        // Channels are counted from 0: 0 to 3 are the process inks and must stay unnamed, while 4
        // and 5 are the fifth and sixth channels with the spot inks.
        for (int32_t channel = 0; channel < 4; ++channel)
            EXPECT_EQ(VhTestStr(VhReadChannelName(&keywords, channel)), "") << channel;
        if (!row.described)
        {
            EXPECT_EQ(VhTestStr(VhReadChannelName(&keywords, 4)), "");
            EXPECT_EQ(VhTestStr(VhReadChannelName(&keywords, 5)), "");
            continue;
        }
        // The second name is the Unicode resource's, which replaces its Pascal form.
        EXPECT_EQ(VhTestStr(VhReadChannelName(&keywords, 4)), "PANTONE 485 C");
        // The two escaped bytes are the UTF-8 form of ü, so the name must arrive converted to
        // UTF-8.
        EXPECT_EQ(VhTestStr(VhReadChannelName(&keywords, 5)), "Gr\xC3\xBCn");
        const VhVector red = VhReadChannelInfo(&keywords, 4);
        // The colour keeps the type it was described in: this ink comes back as RGB on a scale to
        // 255, the next one as Lab. The type is asserted first because the component checks mean
        // nothing in another colour space.
        ASSERT_EQ(red.GetType(), VhColorTypeRGB);
        EXPECT_NEAR(red.Get(0), 255, 1e-6);
        EXPECT_NEAR(red.Get(1), 0, 1e-6);
        EXPECT_NEAR(red.Get(2), 0, 1e-6);
        const VhVector green = VhReadChannelInfo(&keywords, 5);
        ASSERT_EQ(green.GetType(), VhColorTypeLab);
        EXPECT_NEAR(green.Get(0), 50, 1e-6);
        EXPECT_NEAR(green.Get(1), -20, 1e-6);
        EXPECT_NEAR(green.Get(2), 30, 1e-6);
    }
}
