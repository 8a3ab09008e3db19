/*
 * Takes a matrix to a sampled data set and back, then feeds hand-made sets to the same conversion
 * to reach its edge cases. The callback StopsEarly counts its calls in the struct handed over as
 * the data pointer, so a test can tell where sampling stopped and whether it began at all.
 */
#include "VhVectorDataSet.h"

#include "VhColors.h"
#include "VhError.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct Counting
{
    int32_t stopAt;
    int32_t calls = 0;
};

int32_t StopsEarly(int32_t index, double* values, void* data)
{
    auto* counting = static_cast<Counting*>(data);
    ++counting->calls;
    // A nonzero return ends the sampling. With stopAt 3, indices 0, 1 and 2 fill columns and the
    // fourth call refuses, hence 3 columns from 4 calls.
    if (index >= counting->stopAt) return 1;
    for (int32_t i = 0; i < 4; ++i)
        values[i] = index * 10 + i;
    return 0;
}
} // namespace

TEST(VhVectorDataSetTest, MatrixRoundTrip)
{
    VhMatrix lab(3, 40, VhColorTypeLab);
    for (int32_t col = 0; col < 40; ++col)
        for (int32_t row = 0; row < 3; ++row)
            lab(row, col) = col * 3.5 - row;
    VhVectorDataSet set;
    ASSERT_EQ(VhInitVectorDataSetFromMatrix(&set, &lab), &set);
    EXPECT_EQ(set.type, VhColorTypeLab);
    const VhMatrix back = VhMatrixFromDataSet(40, &set);
    EXPECT_TRUE(VhMatricesEqual(back, lab));
    EXPECT_EQ(back.GetType(), VhColorTypeLab);

    // The set still describes the Lab matrix here, so the checks show that an empty matrix clears
    // both the type and the function.
    const VhMatrix empty;
    VhInitVectorDataSetFromMatrix(&set, &empty);
    EXPECT_EQ(set.type, 0);
    EXPECT_EQ(set.sampleFunc, nullptr);
    EXPECT_EQ(VhInitVectorDataSetFromMatrix(nullptr, &lab), nullptr);
}

TEST(VhVectorDataSetTest, EdgeCases)
{
    Counting counting{3};
    VhVectorDataSet early{VhColorTypeCMYK, StopsEarly, &counting};
    const VhMatrix shortened = VhMatrixFromDataSet(10, &early);
    EXPECT_EQ(shortened.GetCols(), 3);
    EXPECT_EQ(shortened.GetRows(), 4);
    // Row 3 of column 2 holds 2 * 10 + 3.
    EXPECT_EQ(shortened(3, 2), 23.0);
    EXPECT_EQ(counting.calls, 4);

    counting.calls = 0;
    EXPECT_EQ(VhMatrixFromDataSet(0, &early).GetCols(), 0);
    EXPECT_EQ(VhMatrixFromDataSet(10, nullptr).GetCols(), 0);
    VhVectorDataSet noFunction{VhColorTypeCMYK, nullptr, nullptr};
    EXPECT_EQ(VhMatrixFromDataSet(10, &noFunction).GetCols(), 0);
    EXPECT_EQ(counting.calls, 0);

    VhVectorDataSet tooWide{VhMultichannelColorType(37), StopsEarly, &counting};
    EXPECT_EQ(VhErrorCodeOf([&] { VhMatrixFromDataSet(2, &tooWide); }), VhDimMismatch);

    double values[36];
    EXPECT_EQ(VhMatrixColumnSample(0, values, nullptr), VhArgErr);
    // Two columns make 0 and 1 the valid indices, so 2 is the first past the end.
    VhMatrix two(3, 2, VhColorTypeLab);
    EXPECT_EQ(VhErrorCodeOf([&] { VhMatrixColumnSample(2, values, &two); }), VhIndexError);
}
