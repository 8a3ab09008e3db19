/*
 * Checks that channel names and colours written to a chart's keywords come from the colorant table
 * of the requested side of a device link profile. AddTable puts a two-entry table into the
 * profile, VhWriteColorantsToChart copies one side, and the channel readers fetch the result back.
 */
#include "VhProfileColorants.h"

#include "VhColorChart.h"
#include "VhDataBase.h"
#include "VhICCProfile.h"
#include "VhICCTag.h"
#include "VhICCTagNumeric.h"

#include <gtest/gtest.h>

namespace
{
void AddTable(VhICCProfile& profile, uint32_t signature, const char* first, double lightness)
{
    auto* table = new VhColorantTableTag(signature);
    table->SetCount(2);
    table->SetName(0, VhString(first));
    table->SetName(1, VhString("Second"));
    // The lightness grows by 1 from entry to entry, so a mixed-up index shows in the colour.
    for (int32_t i = 0; i < 2; ++i)
        table->SetPCSValue(i, VhVector(3, VhColorTypeLab, lightness + i, 20, -30));
    profile.AddTag(table, true);
}
} // namespace

TEST(VhProfileColorantsTest, ChannelDescriptionsComeFromTheTableOfTheSide)
{
    struct Row
    {
        const char* name;
        bool output;
        const char* expectedName;
        double expectedL;
    };
    const Row rows[] = {
        {"input side", false, "Cyan ink", 40},
        {"output side", true, "Red light", 70},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhICCProfile profile;
        profile.GetHeader().deviceClass = VhICCClassLink;
        profile.GetHeader().colorSpace = VhFourCC("CMYK");
        profile.GetHeader().pcs = VhFourCC("RGB ");
        // Both tables are present in each case, so only the flag can decide which one is read.
        AddTable(profile, VhICCSigColorantTable, "Cyan ink", 40);
        AddTable(profile, VhICCSigColorantTableOut, "Red light", 70);
        VhDataBase keywords;
        VhWriteColorantsToChart(&keywords, profile, row.output);
        EXPECT_STREQ(VhReadChannelName(&keywords, 0).CStr(), row.expectedName);
        EXPECT_STREQ(VhReadChannelName(&keywords, 1).CStr(), "Second");
        const VhVector color = VhReadChannelInfo(&keywords, 1);
        ASSERT_EQ(color.GetSize(), 3);
        // Channel 1 is read, so the output side gives 70 + 1 = 71.
        EXPECT_NEAR(color.GetValue(0), row.expectedL + 1, 0.01);
        EXPECT_NEAR(color.GetValue(2), -30, 0.01);
    }
    VhICCProfile bare;
    VhDataBase keywords;
    // A profile without colorant tables must leave the keywords empty.
    VhWriteColorantsToChart(&keywords, bare, true);
    EXPECT_EQ(keywords.GetCount(), 0);
}
