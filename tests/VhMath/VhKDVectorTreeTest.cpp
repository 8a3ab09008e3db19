/*
 * Checks a k-d tree over matrix columns by comparing its nearest, box and per-orthant searches
 * with plain scans of all columns. A search reports hits through OnFound, which VhCollectingTree
 * gathers in found, and leaves its summary for GetSearchResult to read afterwards. Where several
 * columns are equally near, a simple insertion tree kept here decides which one must be named.
 * Further tests cover empty and refused builds, a very deep tree on a small stack, building with
 * and without a second processor, and copies searched from several threads.
 */
#include "VhKDVectorTree.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace
{
// Keeps hits in the order in which they are reported. found only grows, so it must be cleared
// between two searches whose hits are compared.
class VhCollectingTree : public VhKDVectorTree
{
public:
    void OnFound(int32_t index) override { found.push_back(index); }
    std::vector<int32_t> found;
};

// Random points on a coarse lattice: duplicates and equal distances are common.
VhMatrix SixthLatticePoints(std::mt19937& rng, int32_t dims, int32_t count)
{
    // Both ends are included, which gives seven values per axis from 0 to 1. Sixty points in one
    // dimension must therefore contain many duplicates.
    std::uniform_int_distribution<int> u(0, 6);
    VhMatrix m(dims, count);
    for (int32_t c = 0; c < count; ++c)
        for (int32_t r = 0; r < dims; ++r)
            m(r, c) = u(rng) / 6.0;
    return m;
}

// Even numerators fall on the point lattice and odd ones half way between two lattice values,
// which makes ties. -1/12 and 13/12 lie outside the range of the points.
VhVector TwelfthLatticeQuery(std::mt19937& rng, int32_t dims)
{
    std::uniform_int_distribution<int> u(-1, 13);
    VhVector q(dims);
    for (int32_t r = 0; r < dims; ++r)
        q[r] = u(rng) / 12.0;
    return q;
}

// Bit i is set when the point lies below the query on axis i; an equal coordinate counts as above.
// For the query (0.5, 0.5) the point (0, 1) is in orthant 1 and the point (0.5, 0) in orthant 2.
int32_t OrthantOf(const VhMatrix& points, int32_t c, const VhVector& q)
{
    int32_t k = 0;
    for (int32_t i = 0; i < points.GetRows(); ++i)
        if (points(i, c) - q[i] < 0) k |= 1 << i;
    return k;
}
} // namespace

TEST(VhKDVectorTree, NearestAgreesWithAScan)
{
    std::mt19937 rng(17);
    for (int32_t trial = 0; trial < 300; ++trial)
    {
        const int32_t dims = 1 + trial % 4;
        // One to sixty points, never none: the checks below use the found column as an index.
        const VhMatrix points = SixthLatticePoints(rng, dims, 1 + trial % 60);
        VhCollectingTree tree;
        ASSERT_EQ(tree.Build(points), points.GetCols());
        const VhVector q = TwelfthLatticeQuery(rng, dims);
        tree.FindNearest(q);
        double best = std::numeric_limits<double>::max();
        // Both sides compute the distance with the same call, so the comparisons below can be
        // exact. They compare distances and not columns, because another column may be equally
        // near.
        for (int32_t c = 0; c < points.GetCols(); ++c)
            best = std::min(best, q.SquaredDistance(points.GetColumn(c)));
        int32_t count = 0, visited = 0, found = 0;
        double distance = 0;
        tree.GetSearchResult(count, visited, found, distance);
        // One hit must be reported, and it must be the column that GetSearchResult names.
        ASSERT_EQ(tree.found, std::vector<int32_t>{found}) << trial;
        EXPECT_EQ(q.SquaredDistance(points.GetColumn(found)), best) << trial;
        EXPECT_EQ(distance, std::sqrt(best)) << trial;
        EXPECT_LE(visited, points.GetCols());
    }
}

TEST(VhKDVectorTree, FirstVisitedWinsATie)
{
    // The root sends the query (0, 0) right first, so column 2 is met before column 1.
    VhMatrix points(2, 3);
    // The columns are (0, 10), (-1, 0) and (1, 0). The last two are both at distance 1 from the
    // query. The root's x equals the query's, and equality goes right, where column 2 hangs.
    points.SetValues(2, 3, 0.0, -1.0, 1.0, 10.0, 0.0, 0.0);
    VhCollectingTree tree;
    tree.Build(points);
    tree.FindNearest(VhVector(2));
    EXPECT_EQ(tree.found, std::vector<int32_t>{2});
}

namespace
{
// The tree built by inserting the columns in order (equal coordinates go right) and walked
// near side first with no pruning: of equally near points the first met is the one the tree
// must name, whatever it searches on.
struct VhInsertionNode
{
    // A node's position in the vector equals its column, since one node is added per column in
    // order. Child 0 takes the columns for which this node's coordinate is greater, child 1 the
    // rest; -1 means no child.
    int32_t column;
    int32_t children[2] = {-1, -1};
};

// Each column descends from the root, with the axis cycling 0, 1, .. n - 1 by level, until it
// meets a free side. Children are held as indexes because push_back may move the nodes. A NaN
// makes the comparison false, so it sends the column to side 1 instead of stopping the descent.
std::vector<VhInsertionNode> InsertionTree(const VhMatrix& points)
{
    std::vector<VhInsertionNode> nodes;
    const int32_t n = points.GetRows();
    for (int32_t c = 0; c < points.GetCols(); ++c)
    {
        nodes.push_back({c});
        if (c == 0) continue;
        for (int32_t at = 0, axis = 0;; axis = (axis + 1) % n)
        {
            const int32_t side = points(axis, nodes[at].column) > points(axis, c) ? 0 : 1;
            if (nodes[at].children[side] < 0)
            {
                nodes[at].children[side] = c;
                break;
            }
            at = nodes[at].children[side];
        }
    }
    return nodes;
}

// Lists the node, then the near side, then the far side. The axis must start at 0 at the root and
// advance as it did during insertion, and the comparison must be the same one, or the walk would
// turn to the wrong child first.
void WalkInsertionTree(const std::vector<VhInsertionNode>& nodes, const VhMatrix& points,
                       const VhVector& q, int32_t at, int32_t axis, std::vector<int32_t>& order)
{
    if (at < 0) return;
    order.push_back(nodes[at].column);
    const int32_t nearSide = points(axis, nodes[at].column) > q[axis] ? 0 : 1;
    const int32_t next = (axis + 1) % points.GetRows();
    WalkInsertionTree(nodes, points, q, nodes[at].children[nearSide], next, order);
    WalkInsertionTree(nodes, points, q, nodes[at].children[1 - nearSide], next, order);
}

// Strict less-than keeps the earliest of equal distances in walk order. A NaN distance never
// compares less, so such a column is never named. Without any usable column the result is -1.
int32_t FirstMetOfTheNearest(const VhMatrix& points, const VhVector& q)
{
    std::vector<int32_t> order;
    if (points.GetCols() > 0) WalkInsertionTree(InsertionTree(points), points, q, 0, 0, order);
    int32_t found = -1;
    double best = std::numeric_limits<double>::max();
    for (int32_t c : order)
    {
        const double d = q.SquaredDistance(points.GetColumn(c));
        if (d < best)
        {
            best = d;
            found = c;
        }
    }
    return found;
}
} // namespace

// Every point of a lattice in grid order (last coordinate fastest), as a device model's samples
// come.
VhMatrix GridPoints(int32_t dims, int32_t size)
{
    int32_t count = 1;
    for (int32_t i = 0; i < dims; ++i)
        count *= size;
    VhMatrix m(dims, count);
    // Reads c as a number in base size with the last coordinate as its lowest digit. For two
    // coordinates and size 5, column 7 has the digits 1 and 2 and becomes (1/6, 2/6).
    for (int32_t c = 0; c < count; ++c)
        for (int32_t r = dims - 1, rest = c; r >= 0; --r, rest /= size)
            m(r, c) = (rest % size) / 6.0;
    return m;
}

// Lattice points and queries half way between them: most answers are ties, many between
// duplicates. Random sets, large ones and whole grids in grid order give the insertion tree
// different shapes.
TEST(VhKDVectorTree, TiesGoToTheFirstMetByTheInsertionTreesWalk)
{
    std::mt19937 rng(29);
    for (int32_t trial = 0; trial < 400; ++trial)
    {
        const int32_t dims = 1 + trial % 4;
        // The trials cycle through 700 random points, a full grid, and three smaller random sets.
        // The grid shrinks as dimensions grow: 6, 25, 64 and 81 points for one to four
        // coordinates.
        VhMatrix points = trial % 5 == 0   ? SixthLatticePoints(rng, dims, 700)
                          : trial % 5 == 1 ? GridPoints(dims, 7 - dims)
                                           : SixthLatticePoints(rng, dims, 1 + trial % 90);
        // A point with a NaN coordinate is never nearer, but still shapes the insertion tree.
        if (trial % 5 == 2) points(trial % dims, trial % points.GetCols()) = std::nan("");
        VhCollectingTree tree;
        tree.Build(points);
        for (int32_t k = 0; k < 20; ++k)
        {
            const VhVector q = TwelfthLatticeQuery(rng, dims);
            tree.found.clear();
            tree.FindNearest(q);
            // This asks for the exact column: among equal distances any other choice fails, even
            // though it is just as near.
            ASSERT_EQ(tree.found, std::vector<int32_t>{FirstMetOfTheNearest(points, q)})
                << trial << " " << k;
        }
    }
}

TEST(VhKDVectorTree, RangeAgreesWithAScan)
{
    std::mt19937 rng(19);
    for (int32_t trial = 0; trial < 300; ++trial)
    {
        const int32_t dims = 1 + trial % 4;
        // trial % 60 is 0 at times, so an empty tree is searched here too.
        const VhMatrix points = SixthLatticePoints(rng, dims, trial % 60);
        VhCollectingTree tree;
        tree.Build(points);
        VhVector low = TwelfthLatticeQuery(rng, dims);
        VhVector high = TwelfthLatticeQuery(rng, dims);
        for (int32_t i = 0; i < dims; ++i)
            if (low[i] > high[i]) std::swap(low[i], high[i]);
        // Lattice values on the bounds test their inclusion.
        low[0] = 2 / 6.0;
        // low[0] was set after the swap and may now lie above high[0]. Such a box contains
        // nothing, and the search has to agree with the scan on that.
        tree.RangeSearch(low, high);
        std::vector<int32_t> expected;
        for (int32_t c = 0; c < points.GetCols(); ++c)
        {
            bool inside = true;
            for (int32_t i = 0; i < dims; ++i)
                inside = inside && low[i] <= points(i, c) && points(i, c) <= high[i];
            if (inside) expected.push_back(c);
        }
        // The order of hits in a box search is not part of what is checked, so they are sorted
        // before the comparison with the rising column numbers of the scan.
        std::vector<int32_t> got = tree.found;
        std::sort(got.begin(), got.end());
        ASSERT_EQ(got, expected) << trial;
        int32_t count = 0, visited = 0, found = 0;
        // Starts at 1 so that the 0.0 expected below shows that the search result was written.
        double distance = 1;
        tree.GetSearchResult(count, visited, found, distance);
        // After a box search this value is the number of hits, not a column as after FindNearest.
        EXPECT_EQ(found, static_cast<int32_t>(expected.size()));
        EXPECT_EQ(distance, 0.0);
    }
}

TEST(VhKDVectorTree, PerOrthantAgreesWithAScan)
{
    std::mt19937 rng(23);
    for (int32_t trial = 0; trial < 300; ++trial)
    {
        const int32_t dims = 1 + trial % 3;
        const VhMatrix points = SixthLatticePoints(rng, dims, trial % 50);
        VhCollectingTree tree;
        tree.Build(points);
        const VhVector q = TwelfthLatticeQuery(rng, dims);
        tree.FindNearestPerOrthant(q);

        // A squared distance cannot be negative, so -1 marks an orthant without points.
        std::vector<double> best(1 << dims, -1.0);
        for (int32_t c = 0; c < points.GetCols(); ++c)
        {
            const int32_t k = OrthantOf(points, c, q);
            const double d = q.SquaredDistance(points.GetColumn(c));
            if (best[k] < 0 || d < best[k]) best[k] = d;
        }
        // Hits are expected in rising orthant number with empty orthants left out, so entry i
        // belongs to the i-th occupied orthant and not to orthant i.
        std::vector<int32_t> orthants;
        for (int32_t k = 0; k < (1 << dims); ++k)
            if (best[k] >= 0) orthants.push_back(k);
        ASSERT_EQ(tree.found.size(), orthants.size()) << trial;
        // The index list must repeat what OnFound received, in the same order.
        const VhRefArray<int32_t> indexes = tree.GetOrthantIndexes();
        ASSERT_EQ(indexes.GetCount(), static_cast<int32_t>(orthants.size()));
        for (size_t i = 0; i < orthants.size(); ++i)
        {
            const int32_t c = tree.found[i];
            EXPECT_EQ(indexes.GetAt(static_cast<int32_t>(i)), c);
            EXPECT_EQ(OrthantOf(points, c, q), orthants[i]) << trial;
            EXPECT_EQ(q.SquaredDistance(points.GetColumn(c)), best[orthants[i]]) << trial;
        }
    }
}

struct VhLargeSetCase
{
    const char* name;
    int32_t dims;
    int32_t count;
    // Sorted on the first axis, as grid-ordered colours nearly are: a deep tree.
    bool sorted;
};

// Continuous coordinates leave no ties: the tree must name the scan's own column, and the
// per-orthant results must be the scan's too.
TEST(VhKDVectorTree, LargeSetsAgreeWithAScan)
{
    const VhLargeSetCase cases[] = {
        {"colours, random order", 3, 3000, false}, {"colours, sorted", 3, 3000, true},
        {"four coordinates", 4, 2000, false},      {"two coordinates, sorted", 2, 1500, true},
        {"six coordinates", 6, 800, false},
    };
    std::mt19937 rng(23);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (const VhLargeSetCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        VhMatrix points(row.dims, row.count);
        // In a sorted set the first coordinate is c / count, which rises from 0 to just below 1
        // with the column; the other coordinates stay random.
        for (int32_t c = 0; c < row.count; ++c)
            for (int32_t r = 0; r < row.dims; ++r)
                points(r, c) = row.sorted && r == 0 ? c / double(row.count) : u(rng);
        VhCollectingTree tree;
        tree.Build(points);
        for (int32_t k = 0; k < 200; ++k)
        {
            VhVector q(row.dims);
            // Queries range from -0.1 to 1.1, so some lie outside the points and leave some
            // orthants empty.
            for (int32_t r = 0; r < row.dims; ++r)
                q[r] = 1.2 * u(rng) - 0.1;
            int32_t nearest = -1;
            double best = std::numeric_limits<double>::max();
            std::vector<int32_t> orthantBest(size_t(1) << row.dims, -1);
            // An entry means something only where orthantBest is not negative, which is why that
            // is tested first below.
            std::vector<double> orthantDistance(orthantBest.size());
            for (int32_t c = 0; c < row.count; ++c)
            {
                const double d = q.SquaredDistance(points.GetColumn(c));
                if (d < best)
                {
                    best = d;
                    nearest = c;
                }
                const size_t o = size_t(OrthantOf(points, c, q));
                if (orthantBest[o] < 0 || d < orthantDistance[o])
                {
                    orthantBest[o] = c;
                    orthantDistance[o] = d;
                }
            }
            tree.found.clear();
            tree.FindNearest(q);
            int32_t count = 0, visited = 0, found = 0;
            double distance = 0;
            tree.GetSearchResult(count, visited, found, distance);
            ASSERT_EQ(found, nearest) << k;
            ASSERT_EQ(tree.found, std::vector<int32_t>{nearest}) << k;
            ASSERT_EQ(distance, std::sqrt(best)) << k;
            std::vector<int32_t> expected;
            for (int32_t c : orthantBest)
                if (c >= 0) expected.push_back(c);
            tree.found.clear();
            tree.FindNearestPerOrthant(q);
            ASSERT_EQ(tree.found, expected) << k;
        }
    }
}

// The balanced index is built beside the insertion tree; with its columns mapped to the tree's
// nodes it answers as when both are built one after the other on one thread.
TEST(VhKDVectorTree, BuiltBesideAWorkerAnswersAsBuiltAlone)
{
    std::mt19937 rng(29);
    VhMatrix points = SixthLatticePoints(rng, 3, 2500);
    // A NaN on a changing axis every 97 columns adds points that can never be nearest but still
    // take a place in the tree.
    for (int32_t c = 7; c < points.GetCols(); c += 97)
        points(c % 3, c) = std::numeric_limits<double>::quiet_NaN();
    const auto answers = [&](bool alone)
    {
        // The pointer lets the object exist in one of the two runs only. It is declared before the
        // tree, so it stays alive through the build and all searches.
        std::unique_ptr<VhTestOneProcessor> pinned;
        if (alone) pinned = std::make_unique<VhTestOneProcessor>();
        VhCollectingTree tree;
        tree.Build(points);
        // Both runs start their own generator from the same seed and so ask the same questions.
        std::mt19937 queries(31);
        std::vector<double> out;
        for (int32_t k = 0; k < 300; ++k)
        {
            const VhVector q = TwelfthLatticeQuery(queries, 3);
            tree.FindNearest(q);
            int32_t count = 0, visited = 0, found = 0;
            double distance = 0;
            tree.GetSearchResult(count, visited, found, distance);
            // The visited count is compared as well: both builds must lead to the same search
            // effort, not just the same answers.
            out.insert(out.end(), {double(found), double(visited), distance});
            tree.found.clear();
            tree.FindNearestPerOrthant(q);
            out.insert(out.end(), tree.found.begin(), tree.found.end());
            // No column is -1, so it separates the orthant lists and keeps lists of different
            // length from being confused.
            out.push_back(-1);
        }
        return out;
    };
    EXPECT_EQ(answers(true), answers(false));
}

TEST(VhKDVectorTree, EmptyTree)
{
    VhCollectingTree tree;
    // No columns is a valid empty tree, while no rows is refused below even when there are
    // columns.
    EXPECT_EQ(tree.Build(VhMatrix(3, 0)), 0);
    int32_t count = 0, visited = 0, found = 0;
    double distance = 0;
    tree.FindNearest(VhVector(3));
    tree.GetSearchResult(count, visited, found, distance);
    // -1 means that no column was found. The distance is then the square root of the largest
    // double, as when a best squared distance is never lowered.
    EXPECT_EQ(found, -1);
    EXPECT_EQ(visited, 0);
    EXPECT_EQ(distance, 1.3407807929942596e154);
    tree.RangeSearch(VhVector(3), VhVector(3));
    tree.FindNearestPerOrthant(VhVector(3));
    tree.GetSearchResult(count, visited, found, distance);
    // After a box or per-orthant search the same field is a count, so nothing found is 0 here and
    // not -1.
    EXPECT_EQ(found, 0);
    EXPECT_TRUE(tree.found.empty());
    EXPECT_EQ(VhErrorCodeOf([&] { tree.Build(VhMatrix(0, 4)); }), VhArgErr);
    // A refused build leaves nothing of the tree before it.
    std::mt19937 rng(31);
    tree.Build(SixthLatticePoints(rng, 3, 40));
    EXPECT_EQ(VhErrorCodeOf([&] { tree.Build(VhMatrix(0, 40)); }), VhArgErr);
    tree.found.clear();
    // The query has no coordinates at all. A tree that still held the earlier three-coordinate
    // points would not match it.
    tree.FindNearest(VhVector());
    tree.GetSearchResult(count, visited, found, distance);
    EXPECT_EQ(found, -1);
    EXPECT_TRUE(tree.found.empty());

    tree.Build(VhMatrix(3, 2));
    EXPECT_EQ(VhErrorCodeOf([&] { tree.FindNearest(VhVector(2)); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { tree.FindNearestPerOrthant(VhVector(2)); }), VhIndexError);
    // One bound of the wrong size is enough for the error; the other has the right three
    // coordinates.
    EXPECT_EQ(VhErrorCodeOf([&] { tree.RangeSearch(VhVector(2), VhVector(3)); }), VhIndexError);
}

namespace
{
// Carries the tree to the thread and the results back. nearest starts at -2 because -1 is a real
// answer, so a search that did not run can be told from one that found nothing.
struct VhDeepTreeRun
{
    VhKDVectorTree* tree;
    int32_t nearest = -2;
    int32_t inside = -1;
    int32_t orthants = -1;
};

// Each search overwrites the summary of the one before, so GetSearchResult follows it at once. Its
// third value is a column after the first search and a count after the other two.
void* SearchDeepTree(void* arg)
{
    auto* run = static_cast<VhDeepTreeRun*>(arg);
    int32_t count = 0, visited = 0;
    double distance = 0;
    // The last point is (19999, 1), at squared distance 0.25; the one before it is at 1.25. The
    // box below holds the columns 100 to 199, and the orthant query lies between points on all
    // four sides.
    run->tree->FindNearest(VhVector(2, 0, 19999.0, 0.5));
    run->tree->GetSearchResult(count, visited, run->nearest, distance);
    run->tree->RangeSearch(VhVector(2, 0, 100.0, 0.0), VhVector(2, 0, 199.0, 1.0));
    run->tree->GetSearchResult(count, visited, run->inside, distance);
    run->tree->FindNearestPerOrthant(VhVector(2, 0, 10000.5, 0.5));
    run->tree->GetSearchResult(count, visited, run->orthants, distance);
    return nullptr;
}
} // namespace

TEST(VhKDVectorTree, SortedPointsOnASmallStack)
{
    // Sorted on the first axis the tree is a list of 20 000 nodes.
    VhMatrix points(2, 20000);
    for (int32_t c = 0; c < 20000; ++c)
    {
        points(0, c) = c;
        points(1, c) = c % 2;
    }
    VhKDVectorTree tree;
    tree.Build(points);
    VhDeepTreeRun run{&tree};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // One recursive call per level would have about 13 bytes for each of the 20 000 nodes. The
    // searches must therefore keep their pending nodes elsewhere than on the call stack.
    pthread_attr_setstacksize(&attr, 256 * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, SearchDeepTree, &run), 0);
    // run and tree live on this stack, so the thread has to end before the results are read.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_EQ(run.nearest, 19999);
    EXPECT_EQ(run.inside, 100);
    EXPECT_EQ(run.orthants, 4);
}

// Copies share the built index, each with a search state of its own: searched from several
// threads at once they answer as the tree they were copied from, and building that tree again
// over other points leaves them as they were.
TEST(VhKDVectorTree, CopiesShareTheIndexAndSearchOnTheirOwn)
{
    std::mt19937 rng(29);
    const VhMatrix points = SixthLatticePoints(rng, 3, 2000);
    std::vector<VhVector> queries;
    for (int32_t i = 0; i < 400; ++i)
        queries.push_back(TwelfthLatticeQuery(rng, 3));
    VhKDVectorTree source;
    source.Build(points);
    // Both kinds of search go into one list, so a search state shared between copies would show up
    // as a difference.
    const auto answers = [&](VhKDVectorTree& tree)
    {
        std::vector<int32_t> found;
        for (const VhVector& q : queries)
        {
            tree.FindNearest(q);
            int32_t count = 0, visited = 0, index = 0;
            double distance = 0.0;
            tree.GetSearchResult(count, visited, index, distance);
            found.push_back(index);
            tree.FindNearestPerOrthant(q);
            const VhRefArray<int32_t> orthants = tree.GetOrthantIndexes();
            for (int32_t k = 0; k < orthants.GetCount(); ++k)
                found.push_back(orthants.GetAt(k));
        }
        return found;
    };
    const std::vector<int32_t> expected = answers(source);
    std::vector<VhKDVectorTree> copies(4, source);
    // Sized before the threads start: each thread writes its own element and the vector never
    // moves. t is captured by value because the loop goes on changing it.
    std::vector<std::vector<int32_t>> got(copies.size());
    std::vector<std::thread> threads;
    for (size_t t = 0; t < copies.size(); ++t)
        threads.emplace_back([&, t] { got[t] = answers(copies[t]); });
    for (std::thread& thread : threads)
        thread.join();
    for (const std::vector<int32_t>& g : got)
        EXPECT_EQ(g, expected);

    // The points of the copies must outlive this build: the first copy keeps its 2000 columns and
    // its answers.
    source.Build(SixthLatticePoints(rng, 3, 50));
    EXPECT_EQ(source.GetPoints().GetCols(), 50);
    EXPECT_EQ(copies.front().GetPoints().GetCols(), 2000);
    EXPECT_EQ(answers(copies.front()), expected);
}
