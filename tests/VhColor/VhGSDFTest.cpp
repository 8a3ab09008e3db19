#include "VhGSDF.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The inverse formula of the standard (its note to the general formulas), an approximation of the
// display function's inverse within about 0.1 JND over its range.
double StandardIndex(double luminance)
{
    const double c[] = {71.498068,  94.593053,   41.912053,  9.8247004,   0.28175407,
                        -1.1878455, -0.18014349, 0.14710899, -0.017046845};
    const double y = std::log10(luminance);
    double sum = 0.0;
    for (int i = 8; i >= 0; --i)
        sum = sum * y + c[i];
    return sum;
}
} // namespace

TEST(VhGSDFTest, SpotValuesOfTheStandardsTable)
{
    struct Row
    {
        double index;
        double luminance;
        double tolerance;
    };
    // DICOM PS3.14 Table B-1, printed with four decimals.
    const Row rows[] = {
        {1, 0.0500, 5e-5}, {2, 0.0547, 5e-5}, {3, 0.0594, 5e-5},
        {4, 0.0643, 5e-5}, {5, 0.0696, 5e-5}, {1023, 3993.4, 0.1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.index);
        EXPECT_NEAR(VhGSDFLuminance(row.index), row.luminance, row.tolerance);
    }
}

TEST(VhGSDFTest, IndexInvertsLuminance)
{
    for (double j = 1.0; j <= 1024.0; j += 7.3)
    {
        SCOPED_TRACE(j);
        const double luminance = VhGSDFLuminance(j);
        EXPECT_NEAR(VhGSDFIndex(luminance), j, 0.01);
        if (j <= 1023.0)
        {
            EXPECT_NEAR(VhGSDFIndex(luminance), StandardIndex(luminance), 0.15);
        }
    }
}

TEST(VhGSDFTest, TableEnds)
{
    EXPECT_EQ(VhGSDFLuminance(0.2), VhGSDFLuminance(1.0));
    EXPECT_EQ(VhGSDFLuminance(5000.0), VhGSDFLuminance(1024.0));
    EXPECT_GT(VhGSDFLuminance(1024.0), VhGSDFLuminance(1023.0));
    EXPECT_EQ(VhGSDFIndex(0.001), 1.0);
    EXPECT_EQ(VhGSDFIndex(1e6), 1024.0);
    // Between table entries the reading is linear.
    EXPECT_NEAR(VhGSDFLuminance(100.5), 0.5 * (VhGSDFLuminance(100) + VhGSDFLuminance(101)), 1e-12);
}
