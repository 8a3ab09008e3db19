/*
 * Checks the global control strip tables twice: their content at load time, and that
 * VhResetControlStripTables brings this content back after a change. The tables are writable and
 * shared by the whole process, so a test that changes them has to reset them, or the load-time
 * checks would depend on the order of the tests.
 */
#include "VhControlStrips.h"

#include <gtest/gtest.h>

TEST(VhControlStrips, TablesAtLoadTime)
{
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(VhMeasTableChartSettings.integers[i], -1);
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(VhMeasTableChartSettings.reals[i], -1.0);
    EXPECT_FALSE(VhMeasTableChartSettings.flag);
    EXPECT_TRUE(VhMeasTableChartSettings.texts[0].IsEmpty());
    EXPECT_TRUE(VhMeasTableChartSettings.texts[1].IsEmpty());
    EXPECT_STREQ(VhDefaultChartDefinitionsFile.CStr(), "ChartDefinitions.txt");
    EXPECT_STREQ(VhChartDefinitionsFile.CStr(), "ChartDefinitions.txt");

    EXPECT_STREQ(VhControlStripNames[0].CStr(), "Varnholt Color Control Strip CMYK Large");
    EXPECT_STREQ(VhControlStripNames[7].CStr(), "Idealliance ISO 12647-7 Control Strip 2007");
    EXPECT_STREQ(VhControlStripNames[15].CStr(), "Custom Strip");
    // Names repeat, 4 with 9 and 5 with 10, so a name alone does not identify an entry.
    EXPECT_STREQ(VhControlStripNames[4].CStr(), VhControlStripNames[9].CStr());
    EXPECT_STREQ(VhControlStripNames[5].CStr(), VhControlStripNames[10].CStr());
    for (int32_t i = 0; i < VhControlStripCount; ++i)
        EXPECT_FALSE(VhControlStripNames[i].IsEmpty()) << i;
}

TEST(VhControlStrips, ResetPutsBackTheLoadTimeContent)
{
    // One entry of each kind is changed, so a reset that forgets a kind is caught.
    VhMeasTableChartSettings.integers[2] = 12;
    VhMeasTableChartSettings.reals[5] = 3.5;
    VhMeasTableChartSettings.flag = true;
    VhMeasTableChartSettings.texts[1] = "strip";
    VhChartDefinitionsFile = "Other.txt";
    VhControlStripNames[3] = "changed";
    VhResetControlStripTables();
    EXPECT_EQ(VhMeasTableChartSettings.integers[2], -1);
    EXPECT_EQ(VhMeasTableChartSettings.reals[5], -1.0);
    EXPECT_FALSE(VhMeasTableChartSettings.flag);
    EXPECT_TRUE(VhMeasTableChartSettings.texts[1].IsEmpty());
    EXPECT_STREQ(VhChartDefinitionsFile.CStr(), "ChartDefinitions.txt");
    EXPECT_STREQ(VhControlStripNames[3].CStr(), "System Brunner Proof ZebraStrip v1-0-C");
}
