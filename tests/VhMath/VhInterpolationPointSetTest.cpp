/*
 * Tests the point set, which joins a finder that selects nodes near the input with an
 * interpolation that weights them, and the combined set, which applies a base transform and
 * corrects it by its interpolated misses at the selected nodes. SetAllPoints supplies positions
 * and values before Apply can be used. Besides the results, the tests check who releases the
 * members: the last constructor argument tells whether the caller hands over its references.
 * Counters in small derived classes make destruction visible, including after a constructor that
 * fails.
 */
#include "VhGeneralInterpolation.h"
#include "VhInterpolationPointSet.h"
#include "VhObjectPtr.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
// The counters are shared by the tests in this process, so each test must bring them back to zero
// or the absolute counts expected by the next one fail.
int g_FindersAlive = 0;
int g_InterpolationsAlive = 0;

class VhCountedFinder : public VhFindNextSectorPoints
{
public:
    VhCountedFinder() : VhFindNextSectorPoints(1e-9) { ++g_FindersAlive; }
    ~VhCountedFinder() override { --g_FindersAlive; }
};

class VhCountedInterpolation : public VhGeneralInterpolation
{
public:
    VhCountedInterpolation() : VhGeneralInterpolation(0.001, 100) { ++g_InterpolationsAlive; }
    ~VhCountedInterpolation() override { --g_InterpolationsAlive; }
};

// (x, y) -> (x + 2 y + 1, 3 x): the model the nodes are sampled from.
class VhPlaneTrafo : public VhTrafo
{
public:
    VhVector Apply(const VhVector& in) override
    {
        // The model is affine, so convex weights that reproduce the position also reproduce the
        // value: (0.5, 0.75) gives (3, 1.5).
        return VhVector(2, 0, in.GetValue(0) + 2 * in.GetValue(1) + 1, 3 * in.GetValue(0));
    }
};

int g_BasesAlive = 0;

class VhCountedPlaneTrafo : public VhPlaneTrafo
{
public:
    VhCountedPlaneTrafo() { ++g_BasesAlive; }
    ~VhCountedPlaneTrafo() override { --g_BasesAlive; }
};

// Overwrites both matrices with a 5 x 5 grid of step 0.25 in which x runs fastest: column 7 is the
// node (0.5, 0.25). The two type numbers differ so that a mix-up of the input and output side
// shows.
void GridNodes(VhMatrix& positions, VhMatrix& values, double distortion)
{
    positions = VhMatrix(2, 25, 0x52474220);
    values = VhMatrix(2, 25, 0x4C616220);
    VhPlaneTrafo plane;
    for (int32_t c = 0; c < 25; ++c)
    {
        const VhVector p(2, 0, 0.25 * (c % 5), 0.25 * (c / 5));
        positions.SetColumn(c, p);
        VhVector v = plane.Apply(p);
        // The product term is not affine, so with a distortion other than zero the plain model
        // misses the nodes away from the axes, which gives the combined set something to correct.
        v[0] += distortion * p[0] * p[1];
        values.SetColumn(c, v);
    }
}
} // namespace

TEST(VhInterpolationPointSet, InterpolatesFromTheSelectedNodes)
{
    VhMatrix positions, values;
    GridNodes(positions, values, 0.0);
    VhInterpolationPointSet set(new VhGeneralInterpolation(0.001, 100),
                                new VhFindNextSectorPoints(1e-9), true);
    set.SetAllPoints(positions, values);

    struct Row
    {
        const char* name;
        VhVector in;
        // Bound on the error in position. The outputs change by at most 3 per unit of distance, so
        // the checks multiply it by 4. At a node it is zero, which demands exact equality: the
        // finder returns that node alone and the grid values are exact in binary.
        double tolerance;
    };
    const Row rows[] = {
        {"at a node", VhVector(2, 0, 0.5, 0.75), 0.0},
        {"inside a cell", VhVector(2, 0, 0.3, 0.6), 1e-3},
        {"near a corner", VhVector(2, 0, 0.01, 0.99), 1e-3},
    };
    VhPlaneTrafo plane;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhVector out = set.Apply(row.in);
        const VhVector expected = plane.Apply(row.in);
        EXPECT_NEAR(out[0], expected[0], 4 * row.tolerance);
        EXPECT_NEAR(out[1], expected[1], 4 * row.tolerance);
        EXPECT_EQ(out.GetType(), 0x4C616220u);
    }
    EXPECT_EQ(set.GetSrcDim(), 2);
    EXPECT_EQ(set.GetSrcType(), 0x52474220u);
    EXPECT_EQ(set.GetDstType(0), 0x4C616220u);
}

TEST(VhInterpolationPointSet, OwnershipOfTheMembers)
{
    auto* set = new VhInterpolationPointSet(new VhCountedInterpolation, new VhCountedFinder, true);
    EXPECT_EQ(g_FindersAlive, 1);
    EXPECT_EQ(g_InterpolationsAlive, 1);
    // The set held the only references to both members, so releasing it must destroy them as well.
    set->Release();
    EXPECT_EQ(g_FindersAlive, 0);
    EXPECT_EQ(g_InterpolationsAlive, 0);

    auto* finder = new VhCountedFinder;
    auto* interpolation = new VhCountedInterpolation;
    // With false the caller keeps its own references, so both objects must outlive the set with a
    // count of exactly 1.
    set = new VhInterpolationPointSet(interpolation, finder, false);
    set->Release();
    EXPECT_EQ(finder->GetRefCount(), 1);
    EXPECT_EQ(interpolation->GetRefCount(), 1);
    EXPECT_EQ(VhErrorCodeOf([&] { VhInterpolationPointSet bad(interpolation, nullptr, false); }),
              VhArgErr);
    // Passing true hands the finder over even though construction fails, so the pointer must not
    // be used after this line. The interpolation was passed with false above and still needs its
    // Release below.
    EXPECT_EQ(VhErrorCodeOf([&] { VhInterpolationPointSet bad(nullptr, finder, true); }), VhArgErr);
    // The adopted finder was released with the failed set.
    EXPECT_EQ(g_FindersAlive, 0);
    interpolation->Release();
    EXPECT_EQ(g_InterpolationsAlive, 0);
}

TEST(VhCombinedInterpolationPointSet, CorrectsTheBaseByTheSelectedMisses)
{
    struct Row
    {
        const char* name;
        double distortion;
        VhVector in;
        double tolerance;
    };
    // With no distortion the misses are zero, so the result equals the base to 1e-12 even where
    // the weights are only approximate. With distortion 2 at (0.25, 0.5) the base gives 2.25 and
    // the node 2.5, and the miss of 0.25 must be restored exactly. Between nodes the product term
    // is only approximated, hence the 0.05.
    const Row rows[] = {
        {"base matches every node", 0.0, VhVector(2, 0, 0.3, 0.6), 1e-12},
        {"base matches every node, at a node", 0.0, VhVector(2, 0, 0.25, 0.5), 1e-12},
        {"distorted nodes, at a node", 2.0, VhVector(2, 0, 0.25, 0.5), 1e-12},
        {"distorted nodes, inside", 2.0, VhVector(2, 0, 0.3, 0.6), 0.05},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhMatrix positions, values;
        GridNodes(positions, values, row.distortion);
        VhCombinedInterpolationPointSet set(new VhGeneralInterpolation(0.001, 100),
                                            new VhFindNextSectorPoints(1e-9), new VhPlaneTrafo,
                                            true);
        set.SetAllPoints(positions, values);
        VhVector expected = VhPlaneTrafo().Apply(row.in);
        expected[0] += row.distortion * row.in[0] * row.in[1];
        const VhVector out = set.Apply(row.in);
        EXPECT_NEAR(out[0], expected[0], row.tolerance);
        EXPECT_NEAR(out[1], expected[1], row.tolerance);
    }
}

TEST(VhCombinedInterpolationPointSet, AFailedSetReleasesAHandedOverBase)
{
    struct Row
    {
        const char* name;
        // False passes a null pointer for this member, which makes the constructor fail; the base
        // is valid in every row.
        bool interpolation;
        bool finder;
    };
    const Row rows[] = {
        {"no interpolation", false, true},
        {"no finder", true, false},
        {"neither", false, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // When a constructor throws, C++ does not run that class's destructor, so the references
        // already handed over have to be released on the way out. The counts below cover the base
        // as well as whichever other member was present.
        EXPECT_EQ(VhErrorCodeOf(
                      [&]
                      {
                          VhCombinedInterpolationPointSet bad(
                              row.interpolation ? new VhCountedInterpolation : nullptr,
                              row.finder ? new VhCountedFinder : nullptr, new VhCountedPlaneTrafo,
                              true);
                      }),
                  VhArgErr);
        EXPECT_EQ(g_BasesAlive, 0);
        EXPECT_EQ(g_FindersAlive, 0);
        EXPECT_EQ(g_InterpolationsAlive, 0);
        // A base that is not handed over stays with the caller.
        VhObjectPtr<VhPointInterpolation> interpolation(
            row.interpolation ? new VhCountedInterpolation : nullptr, true);
        VhObjectPtr<VhFindInterpolationPoints> finder(row.finder ? new VhCountedFinder : nullptr,
                                                      true);
        // The smart pointer adopts the reference from new and releases it at the end of the
        // iteration, so the object lives through the failed construction.
        VhObjectPtr<VhTrafo> base(new VhCountedPlaneTrafo, true);
        EXPECT_EQ(VhErrorCodeOf(
                      [&] {
                          VhCombinedInterpolationPointSet bad(interpolation.Get(), finder.Get(),
                                                              base.Get(), false);
                      }),
                  VhArgErr);
        // A count of 1 shows that the failed set neither kept a reference of its own nor released
        // the caller's.
        EXPECT_EQ(base->GetRefCount(), 1);
    }
    // Checked after the loop because the smart pointers keep their objects alive until each
    // iteration ends.
    EXPECT_EQ(g_BasesAlive, 0);
    EXPECT_EQ(g_FindersAlive, 0);
    EXPECT_EQ(g_InterpolationsAlive, 0);
    // The leak checker sees the same: an uncounted base handed over to a failed set is gone.
    EXPECT_EQ(VhErrorCodeOf(
                  [&]
                  {
                      VhCombinedInterpolationPointSet bad(nullptr, new VhFindNextSectorPoints(1e-9),
                                                          new VhPlaneTrafo, true);
                  }),
              VhArgErr);
    EXPECT_TRUE(VhNothingLeakedSoFar());
}

TEST(VhInterpolationPointSet, SizesFollowTheNodePositionsAndValues)
{
    // Two-channel positions with three-channel values: the sizes and types differ on each side.
    VhMatrix positions(2, 4, 0x52474220), values(3, 4, 0x4C616220);
    for (int32_t c = 0; c < 4; ++c)
    {
        // The nodes are the corners of the unit square, with column 2 at (0, 1).
        positions.SetColumn(c, VhVector(2, 0, double(c % 2), double(c / 2)));
        values.SetColumn(c, VhVector(3, 0, 10.0 * c, 1.0, -1.0));
    }
    struct Row
    {
        const char* name;
        bool combined;
    };
    // The combined set's base gives two channels: it is sized, not applied, here.
    const Row rows[] = {{"point set", false}, {"combined point set", true}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhInterpolationPointSet> set(
            row.combined ? new VhCombinedInterpolationPointSet(
                               new VhGeneralInterpolation(0.001, 100),
                               new VhFindNextSectorPoints(1e-9), new VhPlaneTrafo, true)
                         : new VhInterpolationPointSet(new VhGeneralInterpolation(0.001, 100),
                                                       new VhFindNextSectorPoints(1e-9), true),
            true);
        set->SetAllPoints(positions, values);
        if (!row.combined)
        {
            // The input is node 2, whose value has three channels, so the size must follow the
            // values and not the two-channel positions.
            EXPECT_EQ(set->Apply(VhVector(2, 0x52474220, 0.0, 1.0)).GetSize(), 3);
        }
        EXPECT_EQ(set->GetSrcDim(), 2);
        // For the combined set this also shows that the size comes from the values, since its base
        // yields only two channels.
        EXPECT_EQ(set->GetDstDim(2), 3);
        EXPECT_EQ(set->GetSrcType(), 0x52474220u);
        EXPECT_EQ(set->GetDstType(0x52474220), 0x4C616220u);
    }
}
