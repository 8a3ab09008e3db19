/*
 * Runs vector transformations on small inputs and compares the resulting values, colour types,
 * reported dimensions and error codes with hand-computed ones. The transformations cover a matrix
 * product, a change of size and type, clipping to limits, a choice between two member
 * transformations and a reordering of channels. A small stub adds a constant, so that a result
 * shows which of two members produced it. The last test shuffles channels with a seeded generator
 * and checks that the forward and inverse directions cancel out exactly.
 */
#include "VhTrafoTools.h"

#include "VhError.h"
#include "VhRandom.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace
{
constexpr VhColorType kCMY = VhMakeColorType('C', 'M', 'Y', ' ');
constexpr VhColorType kCMYK = VhMakeColorType('C', 'M', 'Y', 'K');
constexpr VhColorType kXYZ = VhMakeColorType('X', 'Y', 'Z', ' ');

void ExpectValues(const VhVector& v, const std::vector<double>& expected)
{
    ASSERT_EQ(v.GetSize(), static_cast<int32_t>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_DOUBLE_EQ(v.GetValue(static_cast<int32_t>(i)), expected[i]) << "element " << i;
}

// Adds a constant to every channel and keeps the size.
class OffsetTrafo : public VhTrafo
{
public:
    // The two dimensions are only reported and play no part in Apply, so a test can give a stub
    // dimensions that disagree with the vectors it sends through and see which stub answered.
    OffsetTrafo(int32_t src, int32_t dst, double offset) : m_Src(src), m_Dst(dst), m_Offset(offset)
    {
    }
    int32_t GetSrcDim() const override { return m_Src; }
    int32_t GetDstDim(int32_t) const override { return m_Dst; }
    VhColorType GetSrcType() const override { return kCMY; }
    VhColorType GetDstType(VhColorType) const override { return kXYZ; }
    VhVector Apply(const VhVector& in) override
    {
        VhVector out(in);
        out.AddScalar(m_Offset);
        return out;
    }

private:
    int32_t m_Src, m_Dst;
    double m_Offset;
};
} // namespace

TEST(VhTrafoToolsTest, MatrixTrafo)
{
    // The values fill the matrix row by row, giving rows (1, 2, 3) and (0, -1, 0.5). The input (1,
    // 1, 2) then yields 1 + 2 + 6 = 9 and 0 - 1 + 1 = 0.
    VhMatrix m(2, 3, kXYZ);
    m.SetValues(2, 3, 1.0, 2.0, 3.0, 0.0, -1.0, 0.5);
    VhMatrixTrafo trafo(m);
    EXPECT_EQ(trafo.GetSrcDim(), 3);
    // The result size is the row count of the matrix, whatever input size is passed in.
    EXPECT_EQ(trafo.GetDstDim(7), 2);
    EXPECT_EQ(trafo.GetDstType(kCMY), kXYZ);
    const VhVector out = trafo.Apply(VhVector(3, kCMY, 1.0, 1.0, 2.0));
    ExpectValues(out, {9.0, 0.0});
    EXPECT_EQ(out.GetType(), kXYZ);

    VhMatrixTrafo wide(VhMatrix(3, 4, kXYZ));
    EXPECT_EQ(VhErrorCodeOf([&] { wide.Apply(VhVector(3, kCMY, 1.0, 2.0, 3.0)); }), VhDimMismatch);

    // A matrix without rows and columns lets the vector through unchanged, and the input keeps its
    // own type instead of taking kXYZ from the matrix.
    VhMatrixTrafo empty(VhMatrix(0, 0, kXYZ));
    const VhVector through = empty.Apply(VhVector(3, kCMY, 1.0, 2.0, 3.0));
    ExpectValues(through, {1.0, 2.0, 3.0});
    EXPECT_EQ(through.GetType(), kCMY);
    // The matrix transformation answers with the name of its base class, so a cast by its own
    // class name yields null.
    EXPECT_STREQ(trafo.ClassName(), "VhTrafo");
    EXPECT_EQ(trafo.CastTo("VhMatrixTrafo"), nullptr);
}

TEST(VhTrafoToolsTest, SetDimType)
{
    struct Row
    {
        const char* name;
        VhVector in;
        std::vector<double> expected;
    };
    // The six values of the last row live in a temporary that is gone once this statement ends, so
    // the vector must hold its own copy by the time the loop reads it.
    const std::vector<Row> rows = {
        {"grows", VhVector(3, kCMY, 10.0, 20.0, 30.0), {10.0, 20.0, 30.0, 0.0}},
        {"unchanged", VhVector(4, kCMYK, 1.0, 2.0, 3.0, 4.0), {1.0, 2.0, 3.0, 4.0}},
        {"shrinks",
         VhVector(6, kXYZ, std::vector<double>{1, 2, 3, 4, 5, 6}.data()),
         {1.0, 2.0, 3.0, 4.0}},
    };
    VhSetDimTypeTrafo trafo(4, kCMYK);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhVector out = trafo.Apply(row.in);
        ExpectValues(out, row.expected);
        EXPECT_EQ(out.GetType(), kCMYK);
    }
    EXPECT_EQ(trafo.GetDstDim(3), 4);
    EXPECT_EQ(trafo.GetDstType(kCMY), kCMYK);
    // A source dimension of 0 goes with accepting inputs of differing sizes, here 3, 4 and 6.
    EXPECT_EQ(trafo.GetSrcDim(), 0);
    EXPECT_EQ(std::string(trafo.GetParam(1).CStr()), "1");
}

TEST(VhTrafoToolsTest, LimitVector)
{
    struct Row
    {
        const char* name;
        VhVector lower, upper, in;
        std::vector<double> expected;
    };
    // A channel beyond the end of a limit vector has no limit on that side. In the first row
    // channel 1 has only a lower limit and channel 2 has none, so 120 stays. With crossed limits
    // the upper one wins: 30 is raised to 50 and then cut to 10.
    const std::vector<Row> rows = {
        {"short limits",
         VhVector(2, 0, 0.0, 0.0),
         VhVector(1, 0, 100.0, 0.0),
         VhVector(3, kCMY, -5.0, -5.0, 120.0),
         {0.0, 0.0, 120.0}},
        {"inside",
         VhVector(3, 0, 0.0, 0.0, 0.0),
         VhVector(3, 0, 100.0, 100.0, 100.0),
         VhVector(3, kCMY, 5.0, 150.0, -1.0),
         {5.0, 100.0, 0.0}},
        {"crossed limits give upper",
         VhVector(1, 0, 50.0, 0.0),
         VhVector(1, 0, 10.0, 0.0),
         VhVector(1, kCMY, 30.0, 0.0),
         {10.0}},
        {"no limits", VhVector(), VhVector(), VhVector(2, kCMY, -7.0, 700.0), {-7.0, 700.0}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhLimitVectorFunc limit;
        limit.SetLimits(row.lower, row.upper);
        const VhVector out = limit.Apply(row.in);
        ExpectValues(out, row.expected);
        EXPECT_EQ(out.GetType(), kCMY);
        EXPECT_EQ(limit.GetDstDim(row.in.GetSize()), row.in.GetSize());
    }
}

TEST(VhTrafoToolsTest, MergeMembersAndWeights)
{
    // Without members the merge passes vectors through and hands back the size and type it is
    // asked about. The weight is a constant that does not depend on the vector.
    VhMergeTrafo none(nullptr, nullptr, false, 0.25);
    const VhVector in(3, kCMY, 1.0, 2.0, 3.0);
    ExpectValues(none.Apply(in), {1.0, 2.0, 3.0});
    EXPECT_EQ(none.GetDstDim(3), 3);
    EXPECT_EQ(none.GetDstType(kCMY), kCMY);
    EXPECT_EQ(none.GetSrcDim(), 0);
    EXPECT_DOUBLE_EQ(none.GetWeight(), 0.25);
    EXPECT_DOUBLE_EQ(none.GetWeight(in), 0.25);

    // The test keeps its own reference to first and releases it at the end. It passes second with
    // true and does not release it, so that reference is left to the merge.
    auto* first = new OffsetTrafo(3, 3, 1.0);
    auto* second = new OffsetTrafo(4, 5, 10.0);
    VhMergeTrafo merge(nullptr, second, true, 0.5);
    EXPECT_EQ(merge.GetSrcDim(), 4);
    EXPECT_EQ(merge.GetDstDim(4), 5);
    // With no first member the second does the work, adding 10. The result has three elements
    // although the stub reports five.
    ExpectValues(merge.Apply(in), {11.0, 12.0, 13.0});
    // Passing false makes the merge take a reference of its own, which raises the count from 1 to
    // 2. From here on the first member answers for dimensions, types and values in place of the
    // second.
    merge.SetFirst(first, false);
    EXPECT_EQ(first->GetRefCount(), 2);
    EXPECT_EQ(merge.GetSrcDim(), 3);
    EXPECT_EQ(merge.GetSrcType(), kCMY);
    EXPECT_EQ(merge.GetDstType(0), kXYZ);
    ExpectValues(merge.Apply(in), {2.0, 3.0, 4.0});
    EXPECT_EQ(merge.GetFirst(), first);
    EXPECT_EQ(merge.GetSecond(), second);
    merge.SetWeight(0.75);
    EXPECT_DOUBLE_EQ(merge.GetWeight(), 0.75);
    // Clearing the slot gives back the merge's reference. The count can still be read because the
    // test holds the remaining one, so Release has to come last.
    merge.SetFirst(nullptr, false);
    EXPECT_EQ(first->GetRefCount(), 1);
    first->Release();
}

TEST(VhTrafoToolsTest, ChannelOrderDirections)
{
    struct Row
    {
        const char* name;
        const char* mapping;
        bool inverse;
        std::vector<double> expected;
    };
    // Input (a, b, c) = (1, 2, 3).
    const std::vector<Row> rows = {
        {"forward scatters", "2 0 1", false, {2.0, 3.0, 1.0}},
        {"inverse gathers", "2 0 1", true, {3.0, 1.0, 2.0}},
        {"identity is trimmed away", "0 1 2 3", false, {1.0, 2.0, 3.0}},
        {"swap of the first two", "1\t0\n", false, {2.0, 1.0, 3.0}},
        {"map longer than the input", "0 1 3 2", false, {1.0, 2.0, 3.0}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhChannelOrderTrafo order;
        // With map "2 0 1" the forward direction writes input i to output map[i], so 1 goes to
        // place 2, 2 to place 0 and 3 to place 1, giving (2, 3, 1). The inverse reads output i
        // from input map[i] and gives (3, 1, 2). Channels past the end of the map stay where they
        // are.
        order.SetMapping(row.mapping);
        if (row.inverse) order.ToggleInverse();
        if (std::string(row.name) == "map longer than the input")
        {
            // This map cannot be trimmed because its last two entries are swapped, so it needs
            // four channels and a vector of three is refused.
            EXPECT_EQ(VhErrorCodeOf([&] { order.Apply(VhVector(3, kCMY, 1.0, 2.0, 3.0)); }),
                      VhIndexError);
            continue;
        }
        const VhVector out = order.Apply(VhVector(3, kCMY, 1.0, 2.0, 3.0));
        ExpectValues(out, row.expected);
        EXPECT_EQ(out.GetType(), kCMY);
    }
    VhChannelOrderTrafo order;
    order.SetMapping("0 1 2 3");
    EXPECT_EQ(order.GetMap().GetCount(), 0);
    EXPECT_EQ(VhErrorCodeOf([&] { order.SetChannel(-1, 0); }), VhIndexError);
    // Setting channel 1 to 4 extends the emptied map until index 4 exists, hence five entries. The
    // entries added around it start as identity, so channels 1 and 4 now both name 4, and that is
    // accepted.
    order.SetChannel(1, 4);
    ASSERT_EQ(order.GetMap().GetCount(), 5);
    EXPECT_EQ(order.GetMap().GetAt(0), 0);
    EXPECT_EQ(order.GetMap().GetAt(1), 4);
    EXPECT_EQ(order.GetMap().GetAt(4), 4);
    order.Clear();
    EXPECT_EQ(order.GetMap().GetCount(), 0);
}

TEST(VhTrafoToolsTest, RandomPermutationAndItsInverseUndoEachOther)
{
    VhRandom random;
    random.Seed(27);
    constexpr int32_t n = 9;
    std::vector<int32_t> map(n);
    std::iota(map.begin(), map.end(), 0);
    // Shuffles from the back, swapping each entry with one at or before it, which keeps the map a
    // permutation. The remainder keeps the index in range even if the random factor came out as
    // exactly 1.
    for (int32_t i = n - 1; i > 0; --i)
        std::swap(map[i], map[static_cast<int32_t>(random.NextDouble() * (i + 1)) % (i + 1)]);
    VhChannelOrderTrafo order;
    std::string text;
    for (int32_t m : map)
        text += std::to_string(m) + " ";
    order.SetMapping(text.c_str());
    for (int32_t k = 0; k < 1000; ++k)
    {
        VhVector v(n, kCMYK);
        for (int32_t i = 0; i < n; ++i)
            v[i] = random.NextDouble() * 100.0;
        const VhVector there = order.Apply(v);
        order.ToggleInverse();
        const VhVector back = order.Apply(there);
        // Toggling a second time restores the forward direction for the next round.
        order.ToggleInverse();
        // Exact equality is fair here because reordering moves values without calculating with
        // them.
        ASSERT_TRUE(VhVectorsEqual(back, v)) << "vector " << k;
        for (int32_t i = 0; i < n; ++i)
            ASSERT_EQ(there.GetValue(map[i]), v.GetValue(i));
    }
}
