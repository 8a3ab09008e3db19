/*
 * Checks a lookup grid with several input channels, whose nodes hold output values in storage that
 * the caller supplies through SetData. Grid sizes, output count and precision describe how that
 * storage is laid out, so they are set before nodes are read or written. The tests cover the
 * numbering of the nodes, the limit on their count, the conversion between doubles and stored
 * numbers, and the raw byte and word access.
 */
#include "VhCLUT.h"

#include "VhError.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
VhRefArray<int32_t> Array(const std::vector<int32_t>& values)
{
    // The array is created at its full length first, since the loop assigns by index and does not
    // append.
    VhRefArray<int32_t> array(int32_t(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        array[int32_t(i)] = values[i];
    return array;
}

TEST(VhCLUTTest, NodesAreNumberedLastChannelFastest)
{
    VhCLUT grid;
    grid.SetGridSizes(Array({3, 4, 5}));
    EXPECT_EQ(grid.GetNodeCount(), 60);
    // The index is built up channel by channel: (1 * 4 + 2) * 5 + 3 = 33.
    EXPECT_EQ(grid.NodeIndex(Array({1, 2, 3})), 33);
    VhRefArray<int32_t> coordinates(3);
    // Running through all 60 nodes shows that the two conversions are exact inverses.
    for (int32_t node = 0; node < grid.GetNodeCount(); ++node)
    {
        grid.NodeCoordinates(node, coordinates);
        ASSERT_EQ(grid.NodeIndex(coordinates), node);
    }
    grid.NodeCoordinates(33, coordinates);
    EXPECT_EQ(coordinates.GetAt(0), 1);
    EXPECT_EQ(coordinates.GetAt(1), 2);
    EXPECT_EQ(coordinates.GetAt(2), 3);
    // Two coordinates do not fit a grid of three channels, and both directions refuse them.
    VhRefArray<int32_t> shorter(2);
    EXPECT_EQ(VhErrorCodeOf([&] { grid.NodeIndex(shorter); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { grid.NodeCoordinates(0, shorter); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { grid.GetGridSize(3); }), VhIndexError);
}

// The count follows every way of setting the sizes; a grid past 32 bits is refused when counted,
// at 46341 x 46341 and not at 46340 x 46340.
TEST(VhCLUTTest, NodeCountFollowsTheSizesUpToThirtyTwoBits)
{
    struct Row
    {
        const char* name;
        std::vector<int32_t> sizes;
        // A negative count marks a grid whose counting must fail.
        int32_t count;
    };
    // 46340 squared is 2147395600 and still fits below 2147483647; 46341 squared is 2147488281 and
    // does not. In the last row the zero would make the product 0, but the first two sizes are
    // already past the limit, so it is refused as well.
    const Row rows[] = {
        {"one channel", {17}, 17},           {"four channels", {9, 9, 9, 9}, 6561},
        {"a channel of none", {5, 0, 5}, 0}, {"largest", {46340, 46340}, 2147395600},
        {"one past", {46341, 46341}, -1},    {"past before a zero", {65536, 65536, 0}, -1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhCLUT whole;
        whole.SetGridSizes(Array(row.sizes));
        VhCLUT channelwise;
        channelwise.SetInputCount(int32_t(row.sizes.size()));
        // Setting the number of channels alone leaves the grid without nodes until the sizes
        // follow.
        EXPECT_EQ(channelwise.GetNodeCount(), 0);
        for (size_t i = 0; i < row.sizes.size(); ++i)
            channelwise.SetGridSize(int32_t(i), row.sizes[i]);
        for (const VhCLUT* grid : {&whole, &channelwise})
        {
            // Counting on a copy shows that the sizes, and with them the refusal, are carried
            // over.
            const VhCLUT copy = *grid;
            if (row.count < 0)
                EXPECT_EQ(VhErrorCodeOf([&] { copy.GetNodeCount(); }), VhMemFullErr);
            else
                EXPECT_EQ(copy.GetNodeCount(), row.count);
        }
        whole.Init();
        EXPECT_EQ(whole.GetNodeCount(), 0);
    }
}

TEST(VhCLUTTest, NodeValuesConvertByPrecision)
{
    struct Row
    {
        const char* name;
        int32_t precision;
        std::vector<double> written;
        std::vector<double> read;
    };
    // Values are scaled and cut off, not rounded: 0.5 * 255 = 127.5 is stored as 127 and 0.999 *
    // 255 = 254.745 as 254. The integer forms clip to 0..1, while doubles keep -0.2 and 1.3.
    const Row rows[] = {
        {"8-bit truncates and clips", 1, {0.5, -0.2, 1.3, 0.999}, {127 / 255.0, 0, 1, 254 / 255.0}},
        {"16-bit truncates and clips", 2, {0.5, -0.2, 1.3, 1.0}, {32767 / 65535.0, 0, 1, 1}},
        {"doubles as they are", 8, {0.5, -0.2, 1.3, 1.0}, {0.5, -0.2, 1.3, 1.0}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Two nodes of four outputs need eight numbers; doubles are the widest form tested, so the
        // same buffer serves the narrower ones.
        std::vector<double> storage(8, 0.0);
        VhCLUT grid;
        grid.SetGridSizes(Array({2}));
        grid.SetOutputCount(4);
        grid.SetPrecision(row.precision);
        grid.SetData(storage.data());
        // Node 1 is used because node 0 would not reveal a wrong offset.
        grid.SetNode(1, VhVector(4, 0, row.written.data()));
        // A copy writes into the same data.
        VhCLUT copy = grid;
        VhVector read(4);
        copy.GetNode(1, read);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_NEAR(read.GetValue(i), row.read[size_t(i)], 1e-15);
        // Nodes 0 and 1 exist, so 2 is the first index outside.
        EXPECT_EQ(VhErrorCodeOf([&] { grid.GetNode(2, read); }), VhIndexError);
        VhVector shortVector(3);
        EXPECT_EQ(VhErrorCodeOf([&] { grid.GetNode(0, shortVector); }), VhIndexError);
    }
}

TEST(VhCLUTTest, RawAccessChecksPrecisionAndNodes)
{
    uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
    VhCLUT grid;
    EXPECT_EQ(grid.GetNodeCount(), 0);
    VhVector v(3, 0, 7.0, 8.0, 9.0);
    grid.SetPrecision(8);
    // Without grid sizes there is not even a node 0 to write.
    EXPECT_EQ(VhErrorCodeOf([&] { grid.SetNode(0, v); }), VhIndexError);
    grid.SetGridSizes(Array({2}));
    grid.SetOutputCount(3);
    grid.SetPrecision(1);
    grid.SetData(bytes);
    uint8_t out[3] = {};
    grid.GetNodeBytes(1, out);
    // Node 1 starts at byte 1 * 3, so its third output is bytes[5].
    EXPECT_EQ(out[2], 6);
    uint16_t words[3] = {};
    // Word access is refused while the precision is one byte per value.
    EXPECT_EQ(VhErrorCodeOf([&] { grid.GetNodeWords(1, words); }), VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([&] { grid.SetNodeBytes(2, out); }), VhIndexError);
    // Precision 0 leaves the vector as it was.
    grid.SetPrecision(0);
    grid.GetNode(0, v);
    EXPECT_EQ(v.GetValue(0), 7.0);
    grid.Init();
    EXPECT_EQ(grid.GetNodeCount(), 0);
    // Init forgets the pointer; the storage is the local array of this test.
    EXPECT_EQ(grid.GetData(), nullptr);
}
} // namespace
