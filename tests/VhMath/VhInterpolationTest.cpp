#include "VhError.h"
#include "VhInterpolation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
VhVector Vec(std::initializer_list<double> values)
{
    std::vector<double> v(values);
    return VhVector(static_cast<int32_t>(v.size()), 0, v.data());
}
} // namespace

TEST(VhShepardInterpolation, WeightModes)
{
    VhMatrix src(1, 3);
    src.SetValues(1, 3, 0.0, 1.0, 3.0);
    VhMatrix dst(1, 3);
    dst.SetValues(1, 3, 10.0, 20.0, 40.0);
    struct Row
    {
        const char* name;
        double power;
        int32_t mode;
        double x;
        double expected;
    };
    // At x = 2 the distances are 2, 1, 1.
    const Row rows[] = {
        {"inverse square distance", 2, 0, 2, (10 / 4.0 + 20 + 40) / (1 / 4.0 + 2)},
        {"inverse distance", 1, 0, 2, (10 / 2.0 + 20 + 40) / (1 / 2.0 + 2)},
        {"exponential", -1, 1, 2,
         (10 * std::exp(-2.0) + 20 * std::exp(-1.0) + 40 * std::exp(-1.0)) /
             (std::exp(-2.0) + 2 * std::exp(-1.0))},
        {"gaussian", -1, 2, 2,
         (10 * std::exp(-4.0) + 20 * std::exp(-1.0) + 40 * std::exp(-1.0)) /
             (std::exp(-4.0) + 2 * std::exp(-1.0))},
        {"at a node", 2, 0, 1, 20},
        {"underflowing weights become equal", -1e6, 2, 2, 70 / 3.0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhShepardInterpolation shepard(row.power, row.mode);
        shepard.SetPoints(src, dst);
        EXPECT_NEAR(shepard.Apply(Vec({row.x})).GetValue(0), row.expected, 1e-12);
    }

    VhShepardInterpolation bad(2, 3);
    bad.SetPoints(src, dst);
    EXPECT_THROW(bad.Apply(Vec({2})), VhError);
}

TEST(VhShepardInterpolation, TwoNodesAtTheInputGiveTheirMean)
{
    VhMatrix src(2, 3);
    src.SetValues(2, 3, 1.0, 1.0, 0.0, 1.0, 1.0, 0.0);
    VhMatrix dst(1, 3);
    dst.SetValues(1, 3, 4.0, 6.0, 100.0);
    VhShepardInterpolation shepard(2, 0);
    shepard.SetPoints(src, dst);
    EXPECT_EQ(shepard.Apply(Vec({1, 1})).GetValue(0), 5);
}

TEST(VhShepardInterpolation, IsATransform)
{
    VhMatrix src(1, 2);
    src.SetValues(1, 2, 0.0, 1.0);
    VhMatrix dst(1, 2);
    dst.SetValues(1, 2, 10.0, 20.0);
    VhShepardInterpolation shepard(2, 0);
    shepard.SetPoints(src, dst);
    VhTrafo* trafo = static_cast<VhTrafo*>(shepard.CastTo("VhTrafo"));
    ASSERT_EQ(trafo, &shepard);
    VhMatrix in(1, 3);
    in.SetValues(1, 3, 0.0, 0.5, 1.0);
    const VhMatrix out = trafo->ApplyMatrix(in);
    EXPECT_EQ(out(0, 0), 10);
    EXPECT_NEAR(out(0, 1), 15, 1e-12);
    EXPECT_EQ(out(0, 2), 20);
}
