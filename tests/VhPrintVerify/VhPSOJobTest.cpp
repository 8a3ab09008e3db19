/*
 * Runs VhPSOJob against real folders to check how job texts become folder paths, how sheet entries
 * become measurement file names, what is saved, and which inputs are refused. The dataset root,
 * the clock and the two folder names are shared by the whole process, so the fixture sets them
 * before each test and resets them afterwards. Most tests build a job from a job spec and a strip
 * list, then compare paths relative to the root or look at the disk. Several reopen or clear a job
 * folder, so the order of steps inside a test matters.
 */
#include "VhPSOJob.h"

#include "VhError.h"
#include "VhGlobalData.h"
#include "VhPsoAnalysisBase.h"
#include "VhTestSupport.h"

#include "VhPSOJobTestTools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// A data set root in the test's folder, a fixed clock and the default folder names.
class VhPSOJobTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fixed time is what the creation date is later compared with, as 2026-12-12T22:05:03.
        m_OldClock = VhPsoSetClock([] { return VhDateTime(2026, 12, 12, 22, 5, 3); });
        VhGlobalDataSetString("PSODirNameCDV", "CDV");
        VhGlobalDataSetString("PSODirNameTVI", "TVI");
        folder = VhTestFolder();
        root = folder / "root";
        fs::create_directories(root);
        // This folder is a sibling of the root. It serves as the target for links and for climbing
        // paths, and its contents must survive.
        VhWriteTestFile(folder / "outside" / "keep.txt", "keep");
        VhPSOJob::SetDatasetRoot(VhFileSpec(VhString(root.c_str())));
    }
    void TearDown() override
    {
        VhPSOJob::SetDatasetRoot(VhFileSpec());
        VhGlobalDataSetString("PSODirNameCDV", "");
        VhGlobalDataSetString("PSODirNameTVI", "");
        // Also undoes a clock that a test set for itself, so no later test sees it.
        VhPsoSetClock(m_OldClock);
    }

    // Expects a path below the root: it cuts by length, the extra 1 dropping the separator, and
    // does not compare the prefix. A path no longer than the root text makes substr throw or
    // return an empty string.
    std::string Relative(const VhFileSpec& spec) const
    {
        return VhTestStr(spec.GetPath()).substr(root.string().size() + 1);
    }

    fs::path folder;
    fs::path root;

private:
    std::function<VhDateTime()> m_OldClock;
};

// One job spec and the folder expected for it, relative to the root and with its closing slash.
struct PSOJobFolderRow
{
    const char* label;
    std::vector<PSOJobKey> keys;
    const char* folder;
};

TEST_F(VhPSOJobTest, JobFoldersAreLegalPartsBelowTheRoot)
{
    // A missing key and an empty one differ: without a Customer the level is UnknownCustomer,
    // while an empty or blank text drops the level. Texts of only dots count as unknown. Slashes
    // become underscores, so "a/../../b" stays the single level "a_.._.._b" and cannot climb.
    const PSOJobFolderRow rows[] = {
        {"all three",
         {{"Customer", "Demo"}, {"Machine", "Press1"}, {"Name", "Run7"}},
         "Demo/Press1/Run7/"},
        {"no customer", {{"Machine", "Press1"}, {"Name", "Run7"}}, "UnknownCustomer/Press1/Run7/"},
        {"empty customer",
         {{"Customer", ""}, {"Machine", "Press1"}, {"Name", "Run7"}},
         "Press1/Run7/"},
        {"nothing", {}, "UnknownCustomer/UnknownMachine/UnknownJob/"},
        {"dot dot",
         {{"Customer", ".."}, {"Machine", "."}, {"Name", ".."}},
         "UnknownCustomer/UnknownMachine/UnknownJob/"},
        {"absolute",
         {{"Customer", "/etc"}, {"Machine", "Press1"}, {"Name", "Run7"}},
         "_etc/Press1/Run7/"},
        {"climbing",
         {{"Customer", "a/../../b"}, {"Machine", "Press1"}, {"Name", "Run7"}},
         "a_.._.._b/Press1/Run7/"},
        {"blank name",
         {{"Customer", "Demo"}, {"Machine", "Press1"}, {"Name", "  "}},
         "Demo/Press1/"},
    };
    for (const PSOJobFolderRow& row : rows)
    {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(Relative(VhPSOJob::MakeJobFolderSpec(PSOJobSpec(row.keys))), row.folder);
    }
}

struct PSOJobFileRow
{
    const char* label;
    std::vector<PSOJobKey> job;
    std::vector<PSOJobStrip> strips;
    // Index from 0 into the sheet list, which repeats the strips for every sheet.
    int32_t entry;
    const char* file;
};

TEST_F(VhPSOJobTest, MeasurementFilesCarrySheetPageAndStrip)
{
    // With two sheets these strips give entries 0 to 3: entry 2 is StripA on sheet 2 and entry 3
    // is StripT on sheet 2. The last flag selects the TVI folder and the .csv ending.
    const std::vector<PSOJobStrip> offset = {{"StripA", 1, "1", "front", false},
                                             {"StripT", 2, "1", "", true}};
    // The strips have 0 as their second value, so the position in the file name comes from their
    // order. Entry 4 at 3 per sheet is sheet 4 / 3 + 1 = 2 and position 4 % 3 + 1 = 2, which is
    // strip B.
    const std::vector<PSOJobStrip> three = {
        {"A", 0, "1", "", false}, {"B", 0, "1", "", false}, {"C", 0, "2", "", false}};
    const std::vector<PSOJobKey> base = {
        {"Customer", "Demo"}, {"Machine", "Press1"}, {"Name", "Run7"}};
    auto job = [&base](std::vector<PSOJobKey> more)
    {
        // Works on a copy, so keys added for one row do not reach the next.
        std::vector<PSOJobKey> keys = base;
        keys.insert(keys.end(), more.begin(), more.end());
        return keys;
    };
    // A null page is written as P-1. A missing specification name becomes "Unknown spec", but an
    // empty one leaves the brackets out.
    const PSOJobFileRow rows[] = {
        {"colour strip of sheet 2", job({{"SheetSpecName", "Offset"}, {"NumberOfSheets", "2"}}),
         offset, 2, "CDV/S2[Offset]_P1[front]_W1[StripA].txt"},
        {"tone-value strip of sheet 2", job({{"SheetSpecName", "Offset"}, {"NumberOfSheets", "2"}}),
         offset, 3, "TVI/S2[Offset]_P1_W2[StripT].csv"},
        {"no page",
         job({{"SheetSpecName", "Offset"}}),
         {{"StripA", 1, nullptr, "", false}},
         0,
         "CDV/S1[Offset]_P-1_W1[StripA].txt"},
        {"no specification name",
         job({}),
         {{"StripA", 1, "1", "", false}},
         0,
         "CDV/S1[Unknown spec]_P1_W1[StripA].txt"},
        {"empty specification name",
         job({{"SheetSpecName", ""}}),
         {{"StripA", 1, "1", "", false}},
         0,
         "CDV/S1_P1_W1[StripA].txt"},
        {"entry 4 at 3 per sheet", job({{"SheetSpecName", "X"}, {"NumberOfSheets", "2"}}), three, 4,
         "CDV/S2[X]_P1_W2[B].txt"},
        {"parts made legal",
         job({{"SheetSpecName", "a/b"}}),
         {{"../T", 1, "1", "x\\y", false}},
         0,
         "CDV/S1[a_b]_P1[x_y]_W1[.._T].txt"},
    };
    for (const PSOJobFileRow& row : rows)
    {
        SCOPED_TRACE(row.label);
        VhPSOJob created(PSOJobSpec(row.job), PSOJobSheetSpec(row.strips));
        const VhFileSpec file = created.GetMeasurementFile(row.entry);
        EXPECT_EQ(Relative(file), std::string("Demo/Press1/Run7/") + row.file);
        // The entry's "File" value holds the bare file name, without the CDV or TVI folder.
        EXPECT_EQ(VhTestStr(created.GetEntryValue("File", row.entry, VhString())),
                  fs::path(row.file).filename().string());
        EXPECT_EQ(created.IsEntryTVI(row.entry), VhTestContains(row.file, ".csv"));
        // The rows share one job folder, so it is removed to let each row start without the files
        // of the one before.
        fs::remove_all(root / "Demo");
    }
}

// A sheet list shorter than the number of sheets has no sheet size: the sheet is 0 and the
// position the entry's number in the list.
TEST_F(VhPSOJobTest, WithoutEntriesPerSheetThePositionIsTheEntryNumber)
{
    const std::vector<PSOJobKey> keys = {
        {"Customer", "Demo"}, {"Machine", "Press1"}, {"Name", "Run7"}, {"SheetSpecName", "Offset"}};
    {
        // Leaves a sheet list of two entries on disk for the job opened below, which has the same
        // folder because its three naming keys are the same.
        VhPSOJob created(PSOJobSpec(keys), PSOJobSheetSpec({{"StripA", 1, "1", "", false},
                                                            {"StripB", 2, "1", "", false}}));
    }
    std::vector<PSOJobKey> more = keys;
    // Five sheets against two saved entries give 2 / 5 = 0 entries per sheet in whole numbers.
    more.push_back({"NumberOfSheets", "5"});
    VhPSOJob opened(PSOJobSpec(more));
    EXPECT_EQ(opened.GetEntriesPerSheet(), 0);
    EXPECT_EQ(opened.GetEntryCount(), 2);
    EXPECT_EQ(fs::path(VhTestStr(opened.GetMeasurementFile(1).GetPath())).filename().string(),
              "S0[Offset]_P1_W2[StripB].txt");
}

TEST_F(VhPSOJobTest, SheetListsSortNumericallyAndSavesKeepTheCreationDate)
{
    const std::vector<PSOJobKey> keys = {
        {"Customer", "Demo"}, {"Machine", "Press1"}, {"Name", "Run7"}, {"NumberOfSheets", "11"}};
    // Eleven sheets of one strip give the keys 0 to 10. Sorted as text, "10" would follow "1" and
    // index 9 would hold "8".
    VhPSOJob created(PSOJobSpec(keys), PSOJobSheetSpec({{"StripA", 1, "1", "", false}}));
    const VhDataBase sheets = created.GetSheets();
    ASSERT_EQ(sheets.GetCount(), 11);
    EXPECT_EQ(VhTestStr(sheets.GetKeyAt(9)), "9");
    EXPECT_EQ(VhTestStr(sheets.GetKeyAt(10)), "10");
    EXPECT_EQ(created.GetEntryStatus(5), -1);
    // An index outside the list gives an empty text rather than an error.
    EXPECT_EQ(created.GetEntryDescription(-2), VhString());
    // Sheets count from 1, so entry 10 at one entry per sheet is sheet 11.
    EXPECT_EQ(created.GetEntryValue("Sheet", 10, VhString()), VhString("11"));

    // Moves the clock on before saving, so that a creation date wrongly rewritten by the save
    // would show.
    VhPsoSetClock([] { return VhDateTime(2026, 12, 13, 8, 0, 0); });
    created.SaveJobSpec();
    VhDataBase written;
    written.ReadFile(VhFileSpec(VhString((root / "Demo/Press1/Run7/jobspec.txt").c_str())));
    EXPECT_EQ(written.GetString("CreationDate", ""), VhString("2026-12-12T22:05:03"));
    EXPECT_EQ(written.GetString("LastModifiedDate", ""), VhString("2026-12-13T08:00:00"));
    EXPECT_EQ(written.GetString("Complete", ""), VhString("false"));

    // An empty sheet list is never complete.
    VhPSOJob empty(PSOJobSpec({{"Customer", "Demo"}, {"Machine", "Press1"}, {"Name", "Empty"}}));
    EXPECT_EQ(empty.GetJobSpec().GetString("Complete", ""), VhString("false"));
}

TEST_F(VhPSOJobTest, ClearingAJobFolderKeepsTheFolder)
{
    VhPSOJob created(PSOJobSpec({{"Customer", "Demo"}, {"Machine", "Press1"}, {"Name", "Run7"}}),
                     PSOJobSheetSpec({{"StripA", 1, "1", "", false}}));
    const fs::path job = root / "Demo/Press1/Run7";
    // Files inside subfolders check that clearing removes whole subtrees, not just files at the
    // top level.
    VhWriteTestFile(job / "CDV" / "S1_P1_W1.txt", "x");
    VhWriteTestFile(job / "TVI" / "S1_P1_W2.csv", "x");
    created.ClearJobFolder();
    EXPECT_TRUE(fs::is_directory(job));
    EXPECT_TRUE(VhFolderEntries(job).empty());
}

struct PSOJobInsideRow
{
    const char* label;
    std::string folder;
    bool inside;
};

TEST_F(VhPSOJobTest, OnlyFoldersStrictlyInsideTheRootAreAccepted)
{
    // The link lies inside the root by its text but leads outside, so comparing path texts alone
    // would accept it.
    fs::create_directory_symlink(folder / "outside", root / "Link");
    const std::string r = root.string();
    // The first row's folder does not exist, so acceptance does not depend on existence. The
    // sibling row fails a prefix test made without the separator, and the climbing row needs its
    // ".." parts resolved first.
    const PSOJobInsideRow rows[] = {
        {"job folder", r + "/Demo/Press1/Run7/", true},
        {"root itself", r + "/", false},
        {"root without slash", r, false},
        {"sibling with the root's name as prefix", r + "x/Demo/", false},
        {"climbing out", r + "/Demo/../../outside/", false},
        {"link out of the root", r + "/Link/Press1/", false},
        {"parent", folder.string() + "/", false},
    };
    for (const PSOJobInsideRow& row : rows)
    {
        SCOPED_TRACE(row.label);
        const int32_t code = VhErrorCodeOf(
            [&] { VhPSOJob::CheckInsideDatasetRoot(VhFileSpec(VhString(row.folder.c_str()))); });
        EXPECT_EQ(code, row.inside ? 0 : VhArgErr);
    }
    // Without a root no job is made, rather than one at the top of the file system.
    VhPSOJob::SetDatasetRoot(VhFileSpec());
    EXPECT_EQ(VhErrorCodeOf([] { VhPSOJob job(PSOJobSpec({{"Customer", "Demo"}})); }), VhArgErr);
}

// Job texts that try to leave the data folder create their job inside it and change nothing
// outside; one that reaches out through a link is refused before anything is written.
TEST_F(VhPSOJobTest, HostileJobTextsChangeNothingOutsideTheRoot)
{
    fs::create_directory_symlink(folder / "outside", root / "Link");
    // Taken before any job is made, as the state that must be found again at the end.
    const PSOJobTree before = PSOJobTreeOutside(folder, root);
    for (const char* customer : {"..", "/etc", "a/../../b", "../../outside"})
    {
        SCOPED_TRACE(customer);
        VhPSOJob created(PSOJobSpec({{"Customer", customer}, {"Machine", ".."}, {"Name", "x"}}),
                         PSOJobSheetSpec({{"StripA", 1, "1", "..", false}}));
        // Searching back from position 0 makes this a prefix test, and the added slash keeps a
        // sibling such as "rootx" from passing.
        EXPECT_TRUE(VhTestStr(created.GetJobFolder().GetPath()).rfind(root.string() + "/", 0) == 0);
        // Clearing deletes files, so it too must stay inside the root for each of these names.
        created.ClearJobFolder();
    }
    EXPECT_EQ(VhErrorCodeOf(
                  []
                  {
                      // "Link" is a legal folder name and passes the cleaning of texts unchanged,
                      // so only following the link shows that the job would lie outside.
                      VhPSOJob created(PSOJobSpec({{"Customer", "Link"}, {"Machine", "M"}}),
                                       PSOJobSheetSpec({{"StripA", 1, "1", "", false}}));
                  }),
              VhArgErr);
    EXPECT_EQ(PSOJobTreeOutside(folder, root), before);
}

// A broken job text with a huge sheet count is an error, not a disk full of entries.
TEST_F(VhPSOJobTest, ASheetCountBeyondTheLimitIsRefused)
{
    // The count is also the job's name, which gives each call its own folder.
    const auto make = [](const char* sheets)
    {
        return VhErrorCodeOf(
            [sheets]
            {
                VhPSOJob created(
                    PSOJobSpec(
                        {{"Customer", "Demo"}, {"Name", sheets}, {"NumberOfSheets", sheets}}),
                    PSOJobSheetSpec(
                        {{"StripA", 1, "1", "", false}, {"StripB", 1, "1", "", false}}));
            });
    };
    // 5000 sheets of two strips, 10000 entries, are still accepted. One sheet more is refused, and
    // no folder is left for it.
    EXPECT_EQ(make("5000"), 0);
    EXPECT_EQ(make("5001"), VhArgErr);
    EXPECT_FALSE(fs::exists(root / "Demo" / "UnknownMachine" / "5001"));
}

// A strip's keys are paths, and a sheet entry nests a level per separator: a sheet specification
// from another machine whose key nests past what the sheet list's reader takes is refused,
// instead of a sheet list that the job can no longer read.
TEST_F(VhPSOJobTest, SheetEntriesNestedPastTheReadersLimitAreRefused)
{
    // Joins the given number of parts with slashes: 3 gives "a/a/a".
    const auto deepKey = [](int32_t parts)
    {
        std::string key = "a";
        for (int32_t i = 1; i < parts; ++i)
            key += "/a";
        return key;
    };
    const VhDataBase job = PSOJobSpec({{"Customer", "Demo"}, {"Name", "Deep"}});
    // Puts the deep key into the first strip of an otherwise ordinary sheet specification.
    const auto sheets = [](const std::string& key)
    {
        VhDataBase spec = PSOJobSheetSpec({{"StripA", 1, "1", "", false}});
        spec.GetSubDataBaseAt(0)->SetKeyString(VhString(key.c_str()), VhString("x"));
        return spec;
    };
    {
        const std::string key = deepKey(20);
        VhPSOJob created(job, sheets(key));
        // Reads the job back from disk, which shows that 20 levels survive both writing and
        // reading.
        VhPSOJob opened(job);
        EXPECT_EQ(VhTestStr(opened.GetEntryValue(VhString(key.c_str()), 0, VhString())), "x");
        // The refused job below uses the same folder, so a sheetspec.txt left here would make the
        // last check fail.
        created.ClearJobFolder();
    }
    const std::string key = deepKey(1500);
    EXPECT_EQ(VhErrorCodeOf([&] { VhPSOJob created(job, sheets(key)); }), VhFormatErr);
    // The folder must exist for the next check to mean anything: the refusal comes after the
    // folder is made but leaves no sheet list in it.
    ASSERT_TRUE(fs::is_directory(root / "Demo" / "UnknownMachine" / "Deep"));
    EXPECT_FALSE(fs::exists(root / "Demo" / "UnknownMachine" / "Deep" / "sheetspec.txt"));
}
} // namespace
