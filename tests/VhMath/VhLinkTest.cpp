/*
 * Pins the number of grid points chosen for a link. VhLinkGridSize is compared with a full table
 * over channel counts and the negative quality codes, then with explicit counts and with codes it
 * must refuse. VhPowerGridSize and VhRoundUpLinkGridSize are checked value by value on sizes of
 * the form 2^k + 1.
 */
#include "VhLink.h"

#include "VhError.h"

#include <gtest/gtest.h>

namespace
{
// PowerAndRoundUp reuses this row for a function of one argument: the argument sits in quality,
// and channels is an unused 0.
struct GridSizeRow
{
    const char* name;
    int32_t channels;
    int32_t quality;
    int32_t points;
};

TEST(VhLinkGridSize, TableByChannelsAndQuality)
{
    // Columns: quality 0, -1, -2, -4, -5; rows: 1..9 channels, then 0 and 10 or more.
    const int32_t qualities[5] = {0, -1, -2, -4, -5};
    const int32_t table[11][5] = {
        {33, 33, 33, 17, 65}, {33, 17, 33, 9, 65}, {17, 9, 33, 5, 65}, {9, 5, 17, 3, 33},
        {9, 3, 9, 2, 9},      {5, 3, 5, 2, 9},     {5, 3, 5, 2, 5},    {3, 2, 3, 2, 3},
        {3, 2, 3, 2, 3},      {2, 2, 3, 2, 3},     {2, 2, 3, 2, 3},
    };
    // Must keep the row order of the table above. No channels at all shares its values with 10
    // channels, not with 1.
    const int32_t channels[11] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 10};
    for (int row = 0; row < 11; ++row)
        for (int q = 0; q < 5; ++q)
        {
            SCOPED_TRACE(testing::Message()
                         << channels[row] << " channels, quality " << qualities[q]);
            EXPECT_EQ(VhLinkGridSize(channels[row], qualities[q]), table[row][q]);
        }
    EXPECT_EQ(VhLinkGridSize(16, -5), 3);
}

TEST(VhLinkGridSize, EdgeCases)
{
    const GridSizeRow rows[] = {
        {"3 channels, quality 0", 3, 0, 17},
        {"4 channels, quality -1", 4, -1, 5},
        {"12 channels, quality -2", 12, -2, 3},
        {"explicit count passes through", 3, 40, 40},
        {"explicit count beyond 65 passes through", 2, 100, 100},
    };
    for (const GridSizeRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VhLinkGridSize(row.channels, row.quality), row.points);
    }
}

TEST(VhLinkGridSize, RejectsUnknownQualities)
{
    // -3 lies between the valid codes -2 and -4, so a mere range check on the quality would let it
    // through.
    for (int32_t quality : {-3, -6, -100})
    {
        SCOPED_TRACE(quality);
        try
        {
            VhLinkGridSize(3, quality);
            FAIL() << "no error";
        }
        catch (const VhError& error)
        {
            EXPECT_EQ(error.GetCode(), VhArgErr);
        }
    }
}

TEST(VhLinkGridSize, PowerAndRoundUp)
{
    // A positive k gives 2^k + 1, so 4 gives 17. Zero and negative values come back unchanged; the
    // formula would turn 0 into 2.
    EXPECT_EQ(VhPowerGridSize(1), 3);
    EXPECT_EQ(VhPowerGridSize(4), 17);
    EXPECT_EQ(VhPowerGridSize(6), 65);
    EXPECT_EQ(VhPowerGridSize(0), 0);
    EXPECT_EQ(VhPowerGridSize(-2), -2);

    // Rounds up to the next 2^k + 1 and stops at 65: 18 becomes 33, while 100 drops to 65.
    // VhLinkGridSize, in contrast, passes an explicit 100 through.
    const GridSizeRow rows[] = {
        {"-1 unchanged", 0, -1, -1},
        {"0 unchanged", 0, 0, 0},
        {"1", 0, 1, 2},
        {"2", 0, 2, 2},
        {"3", 0, 3, 3},
        {"4", 0, 4, 5},
        {"5", 0, 5, 5},
        {"6", 0, 6, 9},
        {"9", 0, 9, 9},
        {"10", 0, 10, 17},
        {"17", 0, 17, 17},
        {"18", 0, 18, 33},
        {"33", 0, 33, 33},
        {"34", 0, 34, 65},
        {"100", 0, 100, 65},
    };
    for (const GridSizeRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VhRoundUpLinkGridSize(row.quality), row.points);
    }
}
} // namespace
