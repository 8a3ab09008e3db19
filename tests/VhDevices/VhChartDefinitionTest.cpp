/*
 * Exercises loading, saving, page counting and sizing of a chart definition, with real files where
 * storage matters. Load takes a chart's block from the default file and lets the user file
 * override single keys, and Save puts the result into the user file. The fixture holds one
 * definition with file names of its own for each test and removes both files before and after, so
 * a test starts without stored values. Pure computations are checked on separate local
 * definitions.
 */
#include "VhChartDefinition.h"

#include "VhDataBase.h"
#include "VhFileSpec.h"
#include "VhSystem.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Both chart-definition files under names of this test alone, removed again at the end.
class VhChartDefinitionTest : public ::testing::Test
{
protected:
    // The name of the running test goes into both file names, so tests running side by side do not
    // share files. The removal here clears what an aborted run may have left.
    void SetUp() override
    {
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        definition.userFileName = ("VhChartDefinitionTest-User-" + test + ".txt").c_str();
        definition.defaultFileName = ("VhChartDefinitionTest-Default-" + test + ".txt").c_str();
        RemoveChartFiles();
    }

    void TearDown() override { RemoveChartFiles(); }

    // The paths come from the definition's present file names, so a test that changes these also
    // changes what is removed. Should both names lead to the same file, the existence check skips
    // the second deletion.
    void RemoveChartFiles()
    {
        for (const VhFileSpec& spec :
             {definition.GetUserFileSpec(), definition.GetDefaultFileSpec()})
            if (VhSystem::FileExists(spec)) VhSystem::DeleteFile(spec);
    }

    void WriteChartFile(const VhFileSpec& spec, const VhDataBase& data)
    {
        VhFileSpec folder;
        folder.SetPath(spec.GetDirectory());
        if (!DirExists(folder)) VhSystem::CreateDirectoryTree(folder);
        data.WriteFile(spec);
    }

    VhDataBase ReadUserFile()
    {
        VhDataBase data;
        data.ReadFile(definition.GetUserFileSpec());
        return data;
    }

    VhChartDefinition definition;
};

TEST_F(VhChartDefinitionTest, UserValuesOverrideKeyByKeyAndOtherBlocksSurvive)
{
    VhDataBase defaults;
    defaults.SetLong("Sheet A/NumberOfPatches", 100);
    defaults.SetLong("Sheet A/PatchesPerPageX", 7);
    defaults.SetLong("Sheet A/PatchesPerPageY", 5);
    defaults.SetDouble("Sheet A/ChartWidth", 210.0);
    defaults.SetDouble("Sheet A/ChartHeight", 297.0);
    defaults.SetDouble("Sheet A/PatchGapX", 1.5);
    defaults.SetDouble("Sheet A/PatchGapY", 0.5);
    defaults.SetBool("Sheet A/UseMarkerPositioning", true);
    defaults.SetString("Sheet A/TargetCornerStr", "1 2 3 4 5 6 7 8");
    // Sheet B is only in the default file and Sheet C below only in the user file. Neither is
    // loaded, yet both must be there after saving.
    defaults.SetLong("Sheet B/NumberOfPatches", 24);
    WriteChartFile(definition.GetDefaultFileSpec(), defaults);
    VhDataBase user;
    user.SetDouble("Sheet A/PatchGapX", 2.0);
    user.SetString("Sheet A/Remark", "kept");
    user.SetLong("Sheet C/NumberOfPatches", 48);
    WriteChartFile(definition.GetUserFileSpec(), user);

    definition.Load("Sheet A");
    EXPECT_STREQ(definition.chartName.CStr(), "Sheet A");
    EXPECT_EQ(definition.numberOfPatches, 100);
    EXPECT_EQ(definition.patchesPerPageX, 7);
    EXPECT_EQ(definition.patchesPerPageY, 5);
    // No page count is stored; 7 * 5 = 35 patches fit on a page, and 100 / 35 rounds up to 3.
    EXPECT_EQ(definition.numberOfPages, 3);
    EXPECT_DOUBLE_EQ(definition.chartWidth, 210.0);
    EXPECT_DOUBLE_EQ(definition.chartHeight, 297.0);
    EXPECT_DOUBLE_EQ(definition.patchGapX, 2.0);
    EXPECT_DOUBLE_EQ(definition.patchGapY, 0.5);
    EXPECT_TRUE(definition.useMarkerPositioning);
    EXPECT_STREQ(definition.targetCorners.CStr(), "1 2 3 4 5 6 7 8");
    EXPECT_DOUBLE_EQ(definition.patchWidth, -1.0);

    definition.chartWidth = 200.0;
    definition.Save();
    const VhDataBase saved = ReadUserFile();
    EXPECT_DOUBLE_EQ(saved.GetDouble("Sheet A/ChartWidth", 0.0), 200.0);
    EXPECT_DOUBLE_EQ(saved.GetDouble("Sheet A/PatchGapX", 0.0), 2.0);
    EXPECT_STREQ(saved.GetString("Sheet A/Remark", "").CStr(), "kept");
    // This value came from the default file, so saving writes the merged blocks of both files and
    // not just those the user file had.
    EXPECT_EQ(saved.GetLong("Sheet B/NumberOfPatches", 0), 24);
    EXPECT_EQ(saved.GetLong("Sheet C/NumberOfPatches", 0), 48);
    EXPECT_STREQ(saved.GetString("Sheet A/TargetCornerStr", "").CStr(), "1 2 3 4 5 6 7 8");
    // The derived patch size never goes to the file.
    EXPECT_FALSE(saved.HasKey("Sheet A/PatchWidth"));
}

struct ChartPageCountCase
{
    int32_t patches;
    int32_t perPageX;
    int32_t perPageY;
    int32_t stored;
    int32_t pages;
};

// Counts that give no pages fall back to the stored page count on loading.
TEST_F(VhChartDefinitionTest, PageCountRoundsUpAndFallsBackToTheStoredCount)
{
    // With 35 patches a page, 105 fill exactly 3 pages and 106 need a fourth. The stored 9 differs
    // from these results, so a wrong fallback would show. The rows with stored 6 or 0 contain a
    // zero or negative count and must end with the stored value.
    const ChartPageCountCase cases[] = {
        {100, 7, 5, 9, 3}, {105, 7, 5, 9, 3}, {106, 7, 5, 9, 4},
        {35, 7, 5, 9, 1},  {36, 7, 5, 9, 2},  {100, 0, 5, 6, 6},
        {100, 7, 0, 6, 6}, {-1, 7, 5, 6, 6},  {100, -1, 5, 0, 0},
    };
    for (const ChartPageCountCase& row : cases)
    {
        SCOPED_TRACE(testing::Message() << row.patches << " patches, " << row.perPageX << " x "
                                        << row.perPageY << ", stored " << row.stored);
        VhChartDefinition counted;
        counted.numberOfPatches = row.patches;
        counted.patchesPerPageX = row.perPageX;
        counted.patchesPerPageY = row.perPageY;
        const int32_t computed = counted.ComputePageCount();
        EXPECT_EQ(counted.numberOfPages, computed);
        // A page that holds nothing gives -1 instead of a division by zero.
        if (row.perPageX <= 0 || row.perPageY <= 0)
        {
            EXPECT_EQ(computed, -1);
        }

        VhDataBase defaults;
        defaults.SetLong("Paged/NumberOfPatches", row.patches);
        defaults.SetLong("Paged/PatchesPerPageX", row.perPageX);
        defaults.SetLong("Paged/PatchesPerPageY", row.perPageY);
        defaults.SetLong("Paged/NumberOfPages", row.stored);
        WriteChartFile(definition.GetDefaultFileSpec(), defaults);
        definition.Load("Paged");
        EXPECT_EQ(definition.numberOfPages, row.pages);
    }
}

// The text holds x and y of four corners in turn. For the first row the width is (1000 - 0 + 1000
// - 0 + 1) / 2 = 1000, divided by the scale 10 and raised by 0.5 to 100.5; the height goes from
// 500 to 50.5 the same way.
struct ChartCornerCase
{
    const char* corners;
    double xScale;
    double yScale;
    double width;
    double height;
};

TEST_F(VhChartDefinitionTest, CornersGiveTheChartSize)
{
    const ChartCornerCase cases[] = {
        {"1000 0 0 0 0 500 1000 500", 10.0, 10.0, 100.5, 50.5},
        {"1000\t0\n0 0\r\n0 500 1000 500", 10.0, 10.0, 100.5, 50.5},
        // A scale of 0 or less keeps the old size.
        {"1000 0 0 0 0 500 1000 500", 0.0, -1.0, 7.0, 8.0},
        // Missing tokens count 0: width (0 - 0 + 1000 - 0 + 1) / 2 = 500, height (0 + 1) / 2 = 0.
        {"1000", 1.0, 1.0, 500.5, 0.5},
        // Integer division truncates toward zero: (-3 + 1) / 2 = -1.
        {"0 0 3 0 0 0 0 0", 1.0, 1.0, -0.5, 0.5},
    };
    for (const ChartCornerCase& row : cases)
    {
        SCOPED_TRACE(row.corners);
        VhChartDefinition sized;
        sized.chartWidth = 7.0;
        sized.chartHeight = 8.0;
        sized.targetCorners = row.corners;
        sized.SetSizeFromCorners(row.xScale, row.yScale);
        EXPECT_DOUBLE_EQ(sized.chartWidth, row.width);
        EXPECT_DOUBLE_EQ(sized.chartHeight, row.height);
    }
}

TEST_F(VhChartDefinitionTest, EmptyNamesAreTheDefaultChart)
{
    // No chart name is set here, so the value is filed in the block "Default", the one an empty
    // name loads below.
    definition.numberOfPatches = 42;
    definition.Save();
    EXPECT_EQ(ReadUserFile().GetLong("Default/NumberOfPatches", 0), 42);

    definition.Load("");
    EXPECT_STREQ(definition.chartName.CStr(), "Default");
    EXPECT_EQ(definition.numberOfPatches, 42);
}

TEST_F(VhChartDefinitionTest, WithoutFilesTheReadDefaultsStay)
{
    definition.Load("Nowhere");
    // Both patch counts per page are -1, so no page count can be computed, and without a stored
    // one it is 0 rather than -1.
    EXPECT_EQ(definition.numberOfPages, 0);
    EXPECT_EQ(definition.numberOfPatches, -1);
    EXPECT_EQ(definition.patchesPerPageX, -1);
    EXPECT_EQ(definition.patchesPerPageY, -1);
    EXPECT_DOUBLE_EQ(definition.chartWidth, 0.0);
    EXPECT_DOUBLE_EQ(definition.patchGapY, 0.0);
    EXPECT_FALSE(definition.useMarkerPositioning);
    EXPECT_TRUE(definition.targetCorners.IsEmpty());
}

TEST_F(VhChartDefinitionTest, ResetKeepsTheFileNames)
{
    const VhString defaults = definition.defaultFileName;
    // Reset fills an empty user file name with the default file name; the default name itself
    // stays.
    definition.userFileName = "";
    definition.numberOfPatches = 5;
    definition.Reset();
    EXPECT_EQ(definition.numberOfPatches, -1);
    EXPECT_STREQ(definition.userFileName.CStr(), defaults.CStr());
    EXPECT_STREQ(definition.defaultFileName.CStr(), defaults.CStr());
}

// The user file sits in the configuration folder itself, even while the application has a
// sub-folder of its own there.
TEST_F(VhChartDefinitionTest, UserFileIgnoresTheApplicationSubFolder)
{
    // The folder name is shared by the whole process, so it is kept here and put back below for
    // the tests that follow.
    const VhString appFolder = VhFileSpec::GetAppFolderName();
    VhFileSpec::SetAppFolderName("VhChartDefinitionApp");
    const VhFileSpec spec = definition.GetUserFileSpec();
    EXPECT_STREQ(VhFileSpec::GetAppFolderName().CStr(), "VhChartDefinitionApp");
    VhFileSpec::SetAppFolderName(appFolder);
    EXPECT_STREQ(spec.GetDirectory().CStr(),
                 (VhSystem::GetPlatformFolder(VhPlatformFolder::ConfigHome) + "/").CStr());
    EXPECT_STREQ(spec.GetFileName().CStr(), definition.userFileName.CStr());
}
} // namespace
