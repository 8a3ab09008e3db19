/*
 * Checks how a blur radius and mode become a table of integer weights, and how such a table is run
 * over a line of values. A table lists the centre weight first and then one side, which the filter
 * mirrors to the other. The last test covers a histogram of headroom in percent, taken from a line
 * and its blurred copy.
 */
#include "VhBlurKernel.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

TEST(VhBlurKernel, KernelChoices)
{
    struct Row
    {
        const char* name;
        double radius;
        int32_t mode;
        double expectedRadius;
        int32_t expectedMode;
        std::vector<uint32_t> table;
    };
    // Mode 0 chooses by radius: 1.5 stays and becomes mode 1, while 3.0 becomes 6.9 in mode 4,
    // with weights from 6 down. Radii 0.05 and 0.55 both grow by 0.115. An empty table stands for
    // length 0.
    const std::vector<Row> rows = {
        {"small tent", 0.5, 3, 0.5, 3, {}},
        {"automatic small is Gaussian", 1.5, 0, 1.5, 1, {100, 80, 41, 13, 2}},
        {"automatic large is a wide tent", 3.0, 0, 6.9, 4, {6, 5, 4, 3, 2, 1}},
        {"tiny radii widen", 0.05, 5, 0.165, 1, {100}},
        {"radii below 1 widen", 0.55, 2, 0.665, 1, {100, 32, 1}},
        {"unknown mode", 2.0, 9, 2.0, 9, {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        double radius = row.radius;
        int32_t mode = row.mode;
        uint32_t table[VhBlurKernelSize];
        const int32_t length = VhSelectBlurKernel(radius, mode, table);
        EXPECT_NEAR(radius, row.expectedRadius, 1e-12);
        EXPECT_EQ(mode, row.expectedMode);
        ASSERT_EQ(length, int32_t(row.table.size()));
        EXPECT_EQ(std::vector<uint32_t>(table, table + length), row.table);
        EXPECT_EQ(table[length], 0u);
    }
    uint32_t table[VhBlurKernelSize];
    // A huge radius is held to the size of the array.
    EXPECT_EQ(VhMakeTentKernel(1e9, table), VhBlurKernelSize);
    EXPECT_EQ(VhMakeGaussKernel(10.0, table), 31);
    // A wide radius lowers the peak until every entry after the centre truncates to 0.
    EXPECT_EQ(VhMakeGaussKernel(1000.0, table), 1);
}

TEST(VhBlurKernel, TheTentFilterIsTheKernelFilterOfATentTable)
{
    std::mt19937 random(5);
    // Lines down to a single value under tents up to 12 wide make the kernel overhang both ends at
    // once.
    for (int32_t a = 1; a <= 12; ++a)
        for (const int32_t n : {1, 2, 5, 13, 40})
        {
            SCOPED_TRACE(testing::Message() << "a " << a << " n " << n);
            const size_t size = size_t(n);
            std::vector<int32_t> in(size), fast(size), slow(size);
            for (int32_t& v : in)
                v = int32_t(random() % 65536);
            uint32_t table[VhBlurKernelSize];
            const int32_t length = VhMakeTentKernel(a, table);
            VhTentFilterLine(fast.data(), in.data(), n, a);
            VhKernelFilterLine(slow.data(), in.data(), n, table, length);
            EXPECT_EQ(fast, slow);
        }
}

TEST(VhBlurKernel, KernelFilterRenormalisesAtTheEdges)
{
    const uint32_t table[3] = {2, 1, 0};
    const std::vector<int32_t> in = {30, 0, 0, 90};
    std::vector<int32_t> out(4);
    VhKernelFilterLine(out.data(), in.data(), 4, table, 2);
    // The weights that fall inside the line sum to 3 at its ends and 4 within: 60 / 3 is 20, 30 /
    // 4 truncates to 7, 90 / 4 to 22, and 180 / 3 is 60.
    EXPECT_EQ(out, (std::vector<int32_t>{20, 7, 22, 60}));
}

TEST(VhBlurKernel, HeadroomHistogram)
{
    uint32_t histogram[101] = {};
    const int32_t values[5] = {200, 100, 50, 10, 7};
    const int32_t blurred[5] = {150, 100, 100, 9, 27};
    // 200 over 150: headroom 55 over 50; 50 under 100: 50 over 50; 10 and 9 below the threshold;
    // 7 under 27: 7 over 20.
    EXPECT_EQ(VhSharpenHeadroomHistogram(values, 5, histogram, blurred, 3), 4);
    // 55 over 50 would be 110 percent and is held at 100, the last bin. The returned 4 is these 3
    // entries plus the one at 35.
    EXPECT_EQ(histogram[100], 3u);
    EXPECT_EQ(histogram[35], 1u);
    uint32_t wide[101] = {};
    const int32_t deep[2] = {1000, 0};
    const int32_t soft[2] = {900, 0};
    VhSharpenHeadroomHistogram(deep, 2, wide, soft, 0);
    EXPECT_EQ(wide[100], 1u);
}
