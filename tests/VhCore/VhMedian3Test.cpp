/*
 * Checks that VhMedian3 returns the middle of three values, which also makes it a clamp whose two
 * limits may come in either order.
 */
#include "VhMedian3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(VhMedian3, ClampsBetweenLimitsInEitherOrder)
{
    struct Row
    {
        const char* name;
        double a, b, c, expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // With 12, 10, 0 the middle value is 10, so the reversed limits still clamp. With two equal
    // limits that shared value wins, whatever the first argument is.
    const Row rows[] = {
        {"inside", 5, 0, 10, 5},
        {"below", -1, 0, 10, 0},
        {"above, limits reversed", 12, 10, 0, 10},
        {"below, limits reversed", -3, 10, 0, 0},
        {"on the lower limit", 0, 0, 10, 0},
        {"on the upper limit", 10, 0, 10, 10},
        {"equal limits", 7, 2, 2, 2},
        {"all equal", 4, 4, 4, 4},
        {"first is the largest of three distinct", 3, 1, 2, 2},
        {"first is the smallest of three distinct", 1, 3, 2, 2},
        {"negative range", -0.5, -1, -0.25, -0.5},
        {"infinite value", inf, 0, 1, 1},
        {"infinite limits", 42, -inf, inf, 42},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Exact equality is right here, since the expected result is one of the arguments and
        // needs no rounding.
        EXPECT_EQ(VhMedian3(row.a, row.b, row.c), row.expected);
    }
}

TEST(VhMedian3, MiddleValueOfEveryOrder)
{
    const double values[3] = {-2.5, 1.0, 7.25};
    const int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (const auto& order : orders)
    {
        // The trace shows the order as digits: {2, 0, 1} reads 201, and {0, 1, 2} reads 12 for
        // want of a leading zero.
        SCOPED_TRACE(order[0] * 100 + order[1] * 10 + order[2]);
        EXPECT_EQ(VhMedian3(values[order[0]], values[order[1]], values[order[2]]), 1.0);
    }
}
