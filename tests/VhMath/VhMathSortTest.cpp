/*
 * Checks sorters that work on the caller's own data: each is built on pointers to a vector or
 * matrix, and Sort() reorders what they point to. Companion values move together with their keys,
 * and matrix columns move whole. The tests read the results back from the sorted objects, not from
 * the sorter.
 */
#include "VhError.h"
#include "VhMathSort.h"
#include "VhTestVector.h"

#include <gtest/gtest.h>

#include <vector>

TEST(VhSortVector, AscendingAndDescending)
{
    struct Row
    {
        const char* name;
        bool descending;
        std::vector<double> expected;
    };
    const Row rows[] = {{"ascending", false, {-1, 0, 2, 2, 3, 7, 8, 9, 11, 12}},
                        {"descending", true, {12, 11, 9, 8, 7, 3, 2, 2, 0, -1}}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Ten values live in a shared heap buffer: sorting must not change the other copy.
        VhVector original = VhTestVector({3, 12, -1, 2, 9, 0, 11, 8, 2, 7});
        VhVector v = original;
        VhSortVector order(&v, row.descending);
        EXPECT_EQ(order.Count(), 10);
        order.Sort();
        EXPECT_EQ(VhTestValues(v), row.expected);
        EXPECT_EQ(original.GetValue(0), 3);
    }
}

TEST(VhSortRefVector, CompanionFollowsTheKeys)
{
    VhVector keys = VhTestVector({3, 1, 2});
    VhVector companion = VhTestVector({30, 10, 20});
    VhSortRefVector order(&keys, &companion);
    order.Sort();
    EXPECT_EQ(VhTestValues(keys), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(VhTestValues(companion), (std::vector<double>{10, 20, 30}));

    VhVector shortCompanion = VhTestVector({1});
    VhVector more = VhTestVector({2, 1});
    // Mismatched sizes are accepted here and reported by Sort(). The error has to come before the
    // first swap, since the keys must still read 2, 1 afterwards.
    VhSortRefVector bad(&more, &shortCompanion);
    EXPECT_THROW(bad.Sort(), VhError);
    EXPECT_EQ(VhTestValues(more), (std::vector<double>{2, 1}));
}

TEST(VhSortMatrixColsByLength, ShorterColumnsFirst)
{
    VhMatrix m(2, 4);
    // Values fill row by row, so the columns are (3, 4), (0, 1), (1, 0) and (-5, 0).
    m.SetValues(2, 4, 3.0, 0.0, 1.0, -5.0, 4.0, 1.0, 0.0, 0.0);
    VhSortMatrixColsByLength order(&m);
    EXPECT_EQ(order.Count(), 4);
    order.Sort();
    // Lengths 5, 1, 1, 5: the sort is not stable, so only the lengths are fixed.
    EXPECT_DOUBLE_EQ(m.GetColumn(0).Norm(), 1);
    EXPECT_DOUBLE_EQ(m.GetColumn(1).Norm(), 1);
    EXPECT_DOUBLE_EQ(m.GetColumn(2).Norm(), 5);
    EXPECT_DOUBLE_EQ(m.GetColumn(3).Norm(), 5);
    // The two long columns may come in either order, but 3 + -5 is -2 both ways.
    EXPECT_EQ(m.GetColumn(2).GetValue(0) + m.GetColumn(3).GetValue(0), -2);
}
