/*
 * Checks how the chart manager turns a folder of CGATS reference files into records and picks
 * among them by task, instrument family and colour space. The fixture writes five small files
 * below a test folder and registers that folder with the resource manager, through which Load and
 * AddFile find them by base name. Tests look a record up with Find, which leaves a copy in found,
 * and then check that copy or pass it to Matches. The last two tests cover files that stop being
 * readable and readers that throw.
 */
#include "VhChartMgr.h"

#include "VhColors.h"
#include "VhResourceMgr.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <string>

namespace fs = std::filesystem;

namespace
{
// Builds a chart of two patches. The keywords go between the signature and the field count, so
// each must end with its own newline. With device data there are 8 fields, the id, four inks and
// three Lab values; without it there are 4.
std::string Chart(const std::string& keywords, bool withDevice)
{
    std::string text = "CGATS.17\n" + keywords;
    if (withDevice)
        return text + "NUMBER_OF_FIELDS 8\nBEGIN_DATA_FORMAT\n"
                      "SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K LAB_L LAB_A LAB_B\n"
                      "END_DATA_FORMAT\nNUMBER_OF_SETS 2\nBEGIN_DATA\n"
                      "1 0 0 0 0 95 0 -2\n2 100 0 0 0 55 -37 -50\nEND_DATA\n";
    return text + "NUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L LAB_A LAB_B\n"
                  "END_DATA_FORMAT\nNUMBER_OF_SETS 2\nBEGIN_DATA\n1 95 0 -2\n2 55 -37 -50\n"
                  "END_DATA\n";
}

// A reader that runs out of memory on one file.
class StarvedChartMgr : public VhChartMgr
{
public:
    // Base name of the file to fail on, without its extension.
    std::string starved;

protected:
    void ReadChart(VhColorChart& chart, const VhString& name) const override
    {
        // Not an error of the library's own type, so the manager passes the tests only if it
        // catches other exceptions too.
        if (starved == name.CStr()) throw std::bad_alloc();
        VhChartMgr::ReadChart(chart, name);
    }
};

class VhChartMgrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The resource manager is shared by the whole process; a fresh one knows no folders from
        // an earlier test.
        VhResourceMgr::DeleteInstance();
        root = VhTestFolder();
        VhResourceMgr::GetInstance()->AddFolder(root.c_str());
        Write("offset.txt", Chart("PURPOSE \"0\"\nINSTRUMENT \"eye-one Pro\"\n", true));
        Write("optimise.txt",
              Chart("PURPOSE \"1\"\nINSTRUMENT \"Spyder3Print SR (datacolor)\"\n", true));
        Write("plain.txt", Chart("", true));
        Write("labonly.txt", Chart("PURPOSE \"0\"\n", false));
        // Ends inside the data format, so reading it fails.
        Write("broken", "CGATS.17\nNUMBER_OF_FIELDS 3\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C\n");
    }
    void TearDown() override { VhResourceMgr::DeleteInstance(); }
    void Write(const char* name, const std::string& text)
    {
        VhWriteTestFile(root / "Reference Files" / name, text);
    }
    // Resources go by their base names.
    const VhChartRecord* Find(const VhChartMgr& mgr, const char* name)
    {
        for (int32_t i = 0; i < mgr.GetCount(); ++i)
            if (mgr.GetRecord(i).fileName == name)
            {
                // A copy stays valid when the manager later replaces or removes the record. The
                // next hit overwrites it and a miss leaves it as it was, so found counts only
                // after a Find that succeeded.
                found = mgr.GetRecord(i);
                return &found;
            }
        return nullptr;
    }
    fs::path root;
    VhChartRecord found;
};
} // namespace

TEST_F(VhChartMgrTest, ListsWhatEachReadableFileDeclares)
{
    VhChartMgr mgr;
    mgr.Load("Reference Files");
    // Five files are written, and the broken one gets no record.
    EXPECT_EQ(mgr.GetCount(), 4);
    EXPECT_EQ(Find(mgr, "broken"), nullptr);
    ASSERT_NE(Find(mgr, "offset"), nullptr);
    EXPECT_EQ(found.colorSpace, VhColorTypeCMYK);
    EXPECT_EQ(found.task, VhString("0"));
    EXPECT_EQ(found.instrument, VhString("eye-one Pro"));
    ASSERT_NE(Find(mgr, "labonly"), nullptr);
    // A chart without device data is still listed, with 0 as its colour space.
    EXPECT_EQ(found.colorSpace, 0);
    // Without device data the keywords are not taken.
    EXPECT_TRUE(found.task.IsEmpty());
}

TEST_F(VhChartMgrTest, MatchesTaskInstrumentFamilyAndColourSpace)
{
    VhChartMgr mgr;
    mgr.Load("Reference Files");
    struct Row
    {
        const char* name;
        const char* file;
        const char* task;
        const char* family;
        int32_t space;
        bool expected;
    };
    // Each row gives the file, then the three arguments of Matches. The family is searched for in
    // the instrument text regardless of case, so EYE-ONE fits "eye-one Pro". A colour space of 0
    // asks for none, which is why the CMYK file offset passes with it.
    const Row rows[] = {
        {"task 0 fits", "offset", "0", "", VhColorTypeCMYK, true},
        {"task 1 does not", "offset", "1", "", VhColorTypeCMYK, false},
        {"no task asked", "offset", "", "", 0, true},
        {"other colour space", "offset", "0", "", VhColorTypeRGB, false},
        {"family in the instrument text", "offset", "0", "EYE-ONE", VhColorTypeCMYK, true},
        {"family not in it", "offset", "0", "datacolor", VhColorTypeCMYK, false},
        {"datacolor any case", "optimise", "1", "datacolor", VhColorTypeCMYK, true},
        {"empty task text only for task 0", "plain", "0", "datacolor", VhColorTypeCMYK, true},
        {"empty task text not for task 1", "plain", "1", "", VhColorTypeCMYK, false},
        {"no device data, signature asked", "labonly", "", "", VhColorTypeCMYK, false},
        {"no device data, no signature", "labonly", "0", "", 0, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Besides checking the file, this fills found for the Matches call below.
        ASSERT_NE(Find(mgr, row.file), nullptr);
        EXPECT_EQ(mgr.Matches(found, row.task, row.family, row.space), row.expected);
    }
}

TEST_F(VhChartMgrTest, AFileThatNoLongerReadsLosesItsRecord)
{
    VhChartMgr mgr;
    mgr.Load("Reference Files");
    // Written under the bare name, beside offset.txt. The record has to go although the readable
    // file still exists.
    Write("offset", "CGATS.17\nNUMBER_OF_FIELDS 3\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C\n");
    mgr.AddFile("offset");
    EXPECT_EQ(Find(mgr, "offset"), nullptr);
    EXPECT_EQ(mgr.GetCount(), 3);
    // A changed file replaces its record in place.
    Write("plain.txt", Chart("PURPOSE \"1\"\n", true));
    mgr.AddFile("plain");
    ASSERT_NE(Find(mgr, "plain"), nullptr);
    EXPECT_EQ(found.task, VhString("1"));
    // Still 3: the file was read anew without a second record for the same name.
    EXPECT_EQ(mgr.GetCount(), 3);
}

TEST_F(VhChartMgrTest, AnyFailureOfAFileLeavesOnlyThatFileOut)
{
    StarvedChartMgr mgr;
    mgr.starved = "offset";
    EXPECT_NO_THROW(mgr.Load("Reference Files"));
    EXPECT_EQ(Find(mgr, "offset"), nullptr);
    // Five files less the broken one and the starved one.
    EXPECT_EQ(mgr.GetCount(), 3);
    // A listed file that fails the same way loses its record, the others stay.
    mgr.starved = "plain";
    EXPECT_NO_THROW(mgr.AddFile("plain"));
    EXPECT_EQ(Find(mgr, "plain"), nullptr);
    EXPECT_NE(Find(mgr, "optimise"), nullptr);
    // Only optimise and labonly are left.
    EXPECT_EQ(mgr.GetCount(), 2);
}
