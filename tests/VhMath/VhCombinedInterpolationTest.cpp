/*
 * Checks a transform that adds an interpolated correction to a base model, and what remains when
 * one or both parts are absent. The interpolation is given the target values at the nodes; the
 * combination has it follow the misses of the base there.
 */
#include "VhCombinedInterpolation.h"
#include "VhInterpolation.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// y = 2 x0 + 1: the base model of the tests.
class VhLineTrafo : public VhTrafo
{
public:
    VhVector Apply(const VhVector& in) override
    {
        return VhVector(1, 0, 2.0 * in.GetValue(0) + 1.0, 0.0);
    }
};
} // namespace

TEST(VhCombinedInterpolation, CorrectsTheBaseByTheNodeMisses)
{
    VhMatrix src(1, 3);
    src.SetValues(1, 3, 0.0, 1.0, 2.0);
    struct Row
    {
        const char* name;
        double values[3];
        double x;
        double expected;
    };
    // The base gives 1, 3, 5 at the nodes. A miss of 1 at each of them shifts the result
    // everywhere, 2.4 + 1 = 3.4 at x = 0.7, and at node 1 the miss 10 - 3 = 7 restores the target
    // exactly.
    const Row rows[] = {
        {"base matches every node", {1.0, 3.0, 5.0}, 0.7, 2.4},
        {"base matches every node, outside", {1.0, 3.0, 5.0}, 4.0, 9.0},
        {"constant miss", {2.0, 4.0, 6.0}, 0.7, 3.4},
        {"at a node", {1.0, 10.0, 5.0}, 1.0, 10.0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhMatrix dst(1, 3);
        dst.SetValues(1, 3, row.values[0], row.values[1], row.values[2]);
        auto* shepard = new VhShepardInterpolation(2.0, 0);
        shepard->SetPoints(src, dst);
        // The base is handed over with true and not released here.
        VhCombinedInterpolation combined(shepard, new VhLineTrafo, true);
        EXPECT_NEAR(combined.Apply(VhVector(1, 0, row.x, 0.0)).GetValue(0), row.expected, 1e-12);
    }
}

TEST(VhCombinedInterpolation, MissingMembers)
{
    VhCombinedInterpolation neither(nullptr, nullptr, false);
    EXPECT_EQ(VhErrorCodeOf([&] { neither.Apply(VhVector(1)); }), VhUnexpectedErr);
    EXPECT_EQ(neither.GetDstDim(5), 5);

    auto* line = new VhLineTrafo;
    VhCombinedInterpolation baseOnly(nullptr, line, false);
    // With false the combination adds a reference of its own, so the one from new stays with the
    // test and is released at the end.
    EXPECT_EQ(line->GetRefCount(), 2);
    EXPECT_EQ(baseOnly.Apply(VhVector(1, 0, 3.0, 0.0)).GetValue(0), 7.0);
    baseOnly.SetBaseTrafo(nullptr, false);
    EXPECT_EQ(line->GetRefCount(), 1);
    line->Release();
}
