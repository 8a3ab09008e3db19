/*
 * Checks the point interpolation on the eight corners of a CMY cube: the corners come back as
 * their stored Lab values, and between them the weights match the pyramid interpolation of the
 * input scaled to 0..1.
 */
#include "VhHyperSquareTrafoPointInterpolation.h"

#include "VhColors.h"
#include "VhHyperSquareTrafo.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
// The eight CMY corners in corner order (channel 0 the high bit) and a Lab value for each.
void CmyCorners(VhMatrix& corners, VhMatrix& values)
{
    corners = VhMatrix(3, 8, VhColorTypeCMY);
    values = VhMatrix(3, 8, VhColorTypeLab);
    for (int32_t c = 0; c < 8; ++c)
    {
        // Bit 2 - k of the corner number drives channel k: corner 4, binary 100, is (100, 0, 0)
        // and corner 3, binary 011, is (0, 100, 100).
        for (int32_t k = 0; k < 3; ++k)
            corners(k, c) = (c >> (2 - k)) & 1 ? 100.0 : 0.0;
        values(0, c) = 95.0 - 10.0 * c;
        values(1, c) = 7.0 * c - 20.0;
        values(2, c) = (c % 3) * 15.0;
    }
}
} // namespace

TEST(VhHyperSquareTrafoPointInterpolationTest, PyramidWeightsOfTheNormalisedInput)
{
    VhMatrix corners;
    VhMatrix values;
    CmyCorners(corners, values);
    VhHyperSquareTrafoPointInterpolation cube;
    cube.SetPoints(corners, values);
    EXPECT_EQ(cube.GetSrcType(), VhColorTypeCMY);
    EXPECT_EQ(cube.GetDstType(0), VhColorTypeLab);

    for (int32_t c = 0; c < 8; ++c)
    {
        const VhVector out = cube.Apply(corners.GetColumn(c));
        EXPECT_LT(out.MaxAbsDifference(values.GetColumn(c)), 1e-12) << "corner " << c;
    }
    std::mt19937 random(2);
    std::uniform_real_distribution<double> value(0.0, 100.0);
    for (int32_t n = 0; n < 100; ++n)
    {
        const VhVector in(3, VhColorTypeCMY, value(random), value(random), value(random));
        // The pyramid weights are taken on the unit cube, so the ink values from 0 to 100 are
        // divided by 100 here; the cube under test does this scaling itself.
        const VhVector pyramid = VhHyperSquareTrafo::Weights(
            VhHyperSquarePyramid, VhVector(3, 0, in[0] / 100.0, in[1] / 100.0, in[2] / 100.0));
        EXPECT_LT(cube.GetWeights(in).MaxAbsDifference(pyramid), 1e-12);
        // The corners are the cube itself: the weights give the input back.
        EXPECT_LT(std::fabs(cube.GetInputResidual(in).MaxAbsValue()), 1e-9);
    }
}
