/*
 * Checks a record of named test outcomes that is itself a VhDataBase and keeps its entries in a
 * nested "Tests" block. The setters find an entry by name or add one under the next number, while
 * SetTestData attaches a finished entry under a key the caller picks. The tests read both kinds
 * back through the getters and through plain paths such as "Tests/0/Name", so they fix the stored
 * layout as well as the interface.
 */
#include "VhTestResult.h"

#include "VhError.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

TEST(VhTestResultTest, NewRecordHasNoTestsAndALookupLeavesAnEmptyBlock)
{
    VhTestResult record;
    EXPECT_EQ(record.GetTestCount(), 0);
    EXPECT_FALSE(record.HasKey("Tests"));
    // With no block yet, the name lookup reports VhNotFound; with a block but an index past its
    // end it reports VhIndexError, as the next test shows. HasTest must come after these checks
    // because it creates the block.
    EXPECT_EQ(VhErrorCodeOf([&] { record.GetTestName(0); }), VhNotFound);
    EXPECT_FALSE(record.HasTest("Anything"));
    // The lookup made the block, as the record always did.
    ASSERT_NE(record.GetSubDataBase("Tests"), nullptr);
    EXPECT_EQ(record.GetSubDataBase("Tests")->GetCount(), 0);
    EXPECT_EQ(record.GetTestCount(), 0);
}

TEST(VhTestResultTest, SettersCreateNumberedEntriesThatLaterCallsFill)
{
    VhTestResult record;
    record.SetSuccess("A", false);
    // Finds the entry that SetSuccess made for "A" and adds to it, so "B" gets number 1 and the
    // count ends at 2.
    record.SetErrorText("A", "broken");
    record.SetResultText("B", "1.0/2.0 (Avg/Max Lab)");
    EXPECT_EQ(record.GetTestCount(), 2);
    EXPECT_EQ(record.GetTestName(0), "A");
    EXPECT_EQ(record.GetTestName(1), "B");
    EXPECT_EQ(record.GetString("Tests/0/Name", ""), "A");
    EXPECT_EQ(record.GetString("Tests/0/Success", ""), "false");
    EXPECT_EQ(record.GetString("Tests/0/ErrorText", ""), "broken");
    EXPECT_EQ(record.GetString("Tests/1/Name", ""), "B");
    EXPECT_FALSE(record.GetSuccess("A"));
    // An entry without "Success" reports success.
    EXPECT_TRUE(record.GetSuccess("B"));
    EXPECT_EQ(record.GetResultText("B"), "1.0/2.0 (Avg/Max Lab)");
    EXPECT_EQ(record.GetErrorText("B"), "");
    EXPECT_EQ(VhErrorCodeOf([&] { record.GetTestName(2); }), VhIndexError);
}

TEST(VhTestResultTest, AttachedEntriesAreFoundByKeyAndByName)
{
    VhTestResult record;
    auto* entry = new VhDataBase;
    entry->SetString("Name", "Integrity (DCS) perceptual");
    entry->SetString("ResultText", "0.1/0.2 (Avg/Max CMYK)");
    record.SetTestData("IntegrityDCSPerceptual", entry, true);
    // A null entry adds nothing, hence the count of 1.
    record.SetTestData("Ignored", nullptr, true);
    EXPECT_EQ(record.GetTestCount(), 1);

    struct Lookup
    {
        const char* name;
        const char* text;
        bool found;
    };
    const Lookup lookups[] = {
        {"IntegrityDCSPerceptual", "0.1/0.2 (Avg/Max CMYK)", true},
        {"Integrity (DCS) perceptual", "0.1/0.2 (Avg/Max CMYK)", true},
        {"Integrity (DCS)", "", false},
    };
    for (const Lookup& row : lookups)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(record.HasTest(row.name), row.found);
        // On a miss the result must differ from the attached pointer; on a hit it is that same
        // object.
        EXPECT_EQ(record.GetTestData(row.name) == entry, row.found);
        if (row.found)
            EXPECT_EQ(record.GetResultText(row.name), row.text);
        else
            EXPECT_EQ(VhErrorCodeOf([&] { record.GetResultText(row.name); }), VhNotFound);
    }
    // The record holds the only reference, and a second attach replaces it.
    EXPECT_EQ(entry->GetRefCount(), 1);
    auto* replacement = new VhDataBase;
    record.SetTestData("IntegrityDCSPerceptual", replacement, true);
    EXPECT_EQ(record.GetTestData("IntegrityDCSPerceptual"), replacement);
    EXPECT_EQ(record.GetTestCount(), 1);
}

TEST(VhTestResultTest, TheEarlierOfTwoEqualNamesWins)
{
    VhTestResult record;
    for (const char* key : {"first", "second"})
    {
        auto* entry = new VhDataBase;
        entry->SetString("Name", "Same");
        entry->SetString("ResultText", key);
        record.SetTestData(key, entry, true);
    }
    EXPECT_EQ(record.GetResultText("Same"), "first");
    // A write by name reaches the same entry as a read: "first" gets the flag, "second" stays as
    // it was, and no third entry appears.
    record.SetSuccess("Same", false);
    EXPECT_EQ(record.GetString("Tests/first/Success", ""), "false");
    EXPECT_FALSE(record.HasKey("Tests/second/Success"));
    EXPECT_EQ(record.GetTestCount(), 2);
}

TEST(VhTestResultTest, NameDescriptionAndCopy)
{
    VhTestResult record;
    record.SetName("Some automatically selected tests.");
    record.SetDescription("Profile: FOGRA29");
    record.SetResultText("A", "x");
    VhDataBase copy;
    copy.SetString("Old", "gone");
    // Assigning to the plain base type replaces the whole content, so "Old" goes and the nested
    // entries come along.
    copy = record;
    EXPECT_FALSE(copy.HasKey("Old"));
    EXPECT_EQ(copy.GetString("Name", ""), "Some automatically selected tests.");
    EXPECT_EQ(copy.GetString("Description", ""), "Profile: FOGRA29");
    EXPECT_EQ(copy.GetString("Tests/0/ResultText", ""), "x");
}
