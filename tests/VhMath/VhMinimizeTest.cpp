/*
 * Exercises two pattern searches, VhMinimizeHookeEx and VhMinimizeHookePlus, with error functions
 * whose minima can be worked out by hand. A test hands Minimize a VhResidualFunc and a start
 * point; the search calls back into Error, which logs the point and returns the sum of squared
 * residuals. The assertions then read the returned error, the point moved in place, the logged
 * points and the iteration count. Where the inner steps matter, small subclasses record the step
 * before an exploration or call Predict directly.
 */
#include "VhMinimize.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
{
// An error function from a residual function: error = sum of squared residuals. Records every
// point it evaluates.
class VhResidualFunc : public VhErrorFunc
{
public:
    explicit VhResidualFunc(std::function<VhVector(const VhVector&)> residual)
        : m_Residual(std::move(residual))
    {
    }

    double Error(VhVector& residual, VhVector& point) override
    {
        // The point is logged before the residual is computed, so a residual function that throws
        // still leaves its point in the list.
        points.push_back(point);
        residual = m_Residual(point);
        return residual.SumOfSquares();
    }

    std::vector<VhVector> points;

private:
    std::function<VhVector(const VhVector&)> m_Residual;
};

// Records the step of every exploration.
template <class Base> class VhStepRecorder : public Base
{
public:
    double Explore(VhVector& residual, VhVector& point) override
    {
        // The step is read before the base explores, so the list holds the step an exploration
        // starts with. The this-> is needed because GetStep comes from a template-dependent base,
        // where a plain name would not be looked up.
        steps.push_back(this->GetStep());
        return Base::Explore(residual, point);
    }
    std::vector<double> steps;
};

// The residual is 1.0 wherever the point lies, so the error is 1 everywhere and no probe can
// improve on the start.
VhVector MinimizeConstant(const VhVector&)
{
    return VhVector(1, 0, 1.0, 0.0);
}
} // namespace

TEST(VhMinimize, StoppingRules)
{
    struct Row
    {
        const char* name;
        bool plus;
        int32_t size;
        int32_t maxIterations;
        std::vector<double> expectedSteps; // the first steps of the explorations
        int32_t expectedExplorations;      // -1: not checked
        double minGain = 0.0;
        int32_t stallCount = VhMinimize::StallIterations;
    };
    const int32_t stalls = VhMinimize::StallIterations;
    // Without corners a failed exploration shrinks the step by 0.7: 1.0, 0.7, 0.49. With corners
    // it alternates between shrinking by 0.49 and growing by 1 / 0.7: 1.0, 0.49, 0.49 / 0.7 = 0.7,
    // 0.7 x 0.49 = 0.343, then 0.49 again.
    const Row rows[] = {
        {"never better: 13 explorations", false, 2, 1000, {1.0, 0.7, 0.49}, 13},
        {"with corners: the step swings", true, 2, 1000, {1.0, 0.49, 0.7, 0.343, 0.49}, -1},
        {"empty point: no search", false, 0, 1000, {}, 0},
        {"no iterations", false, 2, 0, {}, 0},
        {"never better, a gain asked: ends after the stalls", false, 2, 1000, {1.0, 0.7, 0.49},
         stalls, 0.01},
        {"with corners, a gain asked: ends after the stalls", true, 2, 1000, {1.0, 0.49, 0.7},
         stalls, 0.01},
        {"two stalls asked", false, 2, 1000, {1.0, 0.7}, 2, 0.01, 2},
        {"with corners, two stalls asked: a shrunk step, no grown one", true, 2, 1000, {1.0, 0.49},
         2, 0.01, 2},
        {"with corners, one stall asked", true, 2, 1000, {1.0}, 1, 0.01, 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::unique_ptr<VhMinimize> minimiser;
        // Points into the recorder that the unique_ptr owns, because the two recorder types share
        // no base that has the list. It is valid only while the minimiser lives.
        std::vector<double>* steps = nullptr;
        if (row.plus)
        {
            auto* m = new VhStepRecorder<VhMinimizeHookePlus>;
            // The address of the list is taken while the concrete type is still known; after reset
            // only the VhMinimize interface is left.
            steps = &m->steps;
            minimiser.reset(m);
        }
        else
        {
            auto* m = new VhStepRecorder<VhMinimizeHookeEx>;
            steps = &m->steps;
            minimiser.reset(m);
        }
        minimiser->SetMaxIterations(row.maxIterations);
        minimiser->SetMinGain(row.minGain, row.stallCount);
        VhResidualFunc f(MinimizeConstant);
        VhVector x(row.size);
        const double e = minimiser->Minimize(&f, x);
        // Holds for the empty point and for zero iterations too: the start is evaluated even when
        // no exploration follows.
        EXPECT_EQ(e, 1.0);
        EXPECT_EQ(minimiser->GetError(), e);
        // Stops the test here if too few steps were recorded, since the loop below indexes the
        // list without a check.
        ASSERT_GE(steps->size(), row.expectedSteps.size());
        for (size_t i = 0; i < row.expectedSteps.size(); ++i)
            EXPECT_NEAR((*steps)[i], row.expectedSteps[i], 1e-12) << i;
        if (row.expectedExplorations >= 0)
        {
            EXPECT_EQ(static_cast<int32_t>(steps->size()), row.expectedExplorations);
            // One iteration is one exploration, so the counter must agree with the recorded list.
            EXPECT_EQ(minimiser->GetIterations(), row.expectedExplorations);
        }
        // Probes never move the point while nothing is better.
        EXPECT_EQ(x.SumOfAbs(), 0.0);
    }
}

// A target out of reach, as a colour outside the gamut: the error bottoms out at 1 for x = 3.
// Asked for a gain, the search stops once steps stop gaining, near the bottom and with fewer
// evaluations than the search down to the smallest step; a gain that no step reaches ends it after
// the stalls.
TEST(VhMinimize, OutOfReachTargetEndsWhenStepsStopGaining)
{
    struct Row
    {
        const char* name;
        bool plus;
        double minGain;
        double maxError;
        int32_t iterations; // -1: not checked
    };
    // The second residual is a constant 1, so the error is (x - 3)^2 + 1: 10 at the start x = 0
    // and 1 at best.
    const auto floor = [](const VhVector& p) { return VhVector(2, 0, p[0] - 3.0, 1.0); };
    struct Result
    {
        double error;
        size_t evaluations;
        int32_t iterations;
    };
    // Builds a new minimiser and error function for each run, so neither a shrunk step nor logged
    // points carry over from the full search to the stopped one.
    const auto run = [&](bool plus, double gain)
    {
        std::unique_ptr<VhMinimize> minimiser;
        if (plus)
            minimiser = std::make_unique<VhMinimizeHookePlus>();
        else
            minimiser = std::make_unique<VhMinimizeHookeEx>();
        minimiser->SetStartStep(2.0);
        minimiser->SetMinStep(1e-6);
        minimiser->SetMinGain(gain);
        VhResidualFunc f(floor);
        VhVector x(1, 0, 0.0, 0.0);
        const double e = minimiser->Minimize(&f, x);
        return Result{e, f.points.size(), minimiser->GetIterations()};
    };
    // The last row asks for a gain of 100 while the error starts at 10 and can fall by 9 at most,
    // so every step counts as a stall. Its error bound is therefore just the start error.
    const Row rows[] = {
        {"pattern search", false, 1e-4, 1.0 + 1e-3, -1},
        {"with corners", true, 1e-4, 1.0 + 1e-3, -1},
        {"a gain no step reaches", false, 100.0, 10.0, VhMinimize::StallIterations},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A gain of 0 turns the stall rule off, which makes this run the reference that goes down
        // to the smallest step.
        const Result full = run(row.plus, 0.0);
        const Result stopped = run(row.plus, row.minGain);
        // A smallest step of 1e-6 leaves x about that far from 3, which adds only some 1e-12 to
        // the error, well inside 1e-9.
        EXPECT_NEAR(full.error, 1.0, 1e-9);
        EXPECT_GE(stopped.error, full.error);
        EXPECT_LE(stopped.error, row.maxError);
        EXPECT_LT(stopped.evaluations, full.evaluations);
        if (row.iterations >= 0)
        {
            EXPECT_EQ(stopped.iterations, row.iterations);
        }
    }
}

TEST(VhMinimize, StartAtTheTarget)
{
    VhMinimizeHookeEx minimiser;
    VhResidualFunc f([](const VhVector& p) { return VhVector(1, 0, 0.05 * p[0], 0.0); });
    VhVector x(1, 0, 1.0, 0.0);
    // The start error is (0.05 x 1)^2 = 0.0025, which already meets the default target. The search
    // must return after that one evaluation, without exploring or moving x.
    EXPECT_NEAR(minimiser.Minimize(&f, x), 0.0025, 1e-15);
    EXPECT_EQ(x[0], 1.0);
    EXPECT_EQ(f.points.size(), 1u);
    EXPECT_EQ(minimiser.GetIterations(), 0);
}

TEST(VhMinimize, ReachesTheTargetError)
{
    struct Row
    {
        const char* name;
        int32_t unknowns;
        std::function<VhVector(const VhVector&)> residual;
        std::vector<double> minimum;
    };
    auto quadratic = [](int32_t n)
    {
        // The count is captured by value because the returned function outlives the call that made
        // it. Residual i depends on p_i and p_(i-1) only, so the minimum can be solved from the
        // first unknown onwards.
        return [n](const VhVector& p)
        {
            VhVector r(n);
            for (int32_t i = 0; i < n; ++i)
                r[i] = (i + 1) * (p[i] - 0.5 * i) + (i > 0 ? 0.3 * p[i - 1] : 0.0);
            return r;
        };
    };
    const Row rows[] = {
        {"one unknown", 1, quadratic(1), {0.0}},
        {"two unknowns", 2, quadratic(2), {0.0, 0.5}},
        // p_i = 0.5 i - 0.3 p_(i-1) / (i + 1) zeroes residual i.
        {"three unknowns", 3, quadratic(3), {0.0, 0.5, 0.95}},
        {"four unknowns", 4, quadratic(4), {0.0, 0.5, 0.95, 1.5 - 0.3 * 0.95 / 4}},
        // Beyond the vector's inline storage: probes must not write into the shared point.
        {"ten unknowns", 10, quadratic(10),
         []
         {
             // Solves the recurrence above from p_0 = 0: p_1 = 0.5, p_2 = 1 - 0.3 x 0.5 / 3 =
             // 0.95, and so on.
             std::vector<double> m{0.0};
             for (int32_t i = 1; i < 10; ++i)
                 m.push_back(0.5 * i - 0.3 * m.back() / (i + 1));
             return m;
         }()},
        {"Rosenbrock",
         2,
         [](const VhVector& p) { return VhVector(2, 0, 1.0 - p[0], 10.0 * (p[1] - p[0] * p[0])); },
         {1.0, 1.0}},
    };
    for (const Row& row : rows)
    {
        for (bool plus : {false, true})
        {
            SCOPED_TRACE(testing::Message() << row.name << (plus ? " (plus)" : " (ex)"));
            std::unique_ptr<VhMinimize> minimiser;
            if (plus)
                minimiser = std::make_unique<VhMinimizeHookePlus>();
            else
                minimiser = std::make_unique<VhMinimizeHookeEx>();
            // The smallest step is set far below what the target needs, so that the target error
            // and not the step ends the search.
            minimiser->SetMinStep(1e-9);
            minimiser->SetTargetError(1e-10);
            VhResidualFunc f(row.residual);
            VhVector x(row.unknowns);
            // A start away from every minimum in the table. For Rosenbrock the residuals at (-1,
            // -1) are 2 and -20, an error of 404.
            x.Fill(-1.0);
            const double e = minimiser->Minimize(&f, x);
            // An error of 1e-10 bounds each residual by 1e-5, which is why the unknowns can be
            // held to 1e-4 below.
            EXPECT_LE(e, 1e-10);
            for (int32_t i = 0; i < row.unknowns; ++i)
                EXPECT_NEAR(x[i], row.minimum[i], 1e-4);
        }
    }
}

TEST(VhMinimize, LinearResidualLandsAfterOnePrediction)
{
    VhMinimizeHookeEx minimiser;
    VhResidualFunc f([](const VhVector& p) { return VhVector(1, 0, p[0] - 3.0, 0.0); });
    VhVector x(1);
    EXPECT_EQ(minimiser.Minimize(&f, x), 0.0);
    EXPECT_EQ(x[0], 3.0);
    // Start, exploration base, the probe at +1 and its secant prediction.
    ASSERT_GE(f.points.size(), 4u);
    // The residual is -3 at 0 and -2 at 1, so the secant has slope 1 and crosses zero at 0 + 3 =
    // 3. All these numbers are exact in a double, hence the exact comparisons.
    const double expected[] = {0.0, 0.0, 1.0, 3.0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(f.points[i][0], expected[i]) << i;
}

TEST(VhMinimize, Failures)
{
    VhMinimizeHookeEx minimiser;
    VhVector r, x(1);
    // Outside Minimize no error function is held, so a direct call to Error must fail instead of
    // using a null pointer.
    EXPECT_EQ(VhErrorCodeOf([&] { minimiser.Error(r, x); }), VhPtrInvalid);

    int32_t calls = 0;
    VhResidualFunc growing(
        [&calls](const VhVector& p)
        {
            // Every evaluation returns one residual more than the last (1, 2, 3 and so on), so the
            // second answer no longer fits the first and the search fails midway.
            VhVector r(1 + calls++);
            r.Fill(p[0] + 1.0);
            return r;
        });
    VhMinimizeHookePlus plus;
    EXPECT_EQ(VhErrorCodeOf([&] { plus.Minimize(&growing, x); }), VhDimMismatch);
    // The error function is let go when the search fails.
    EXPECT_EQ(VhErrorCodeOf([&] { plus.Error(r, x); }), VhPtrInvalid);

    // The copy of a minimiser searches on its own.
    VhMinimizeHookePlus copy = plus;
    // The copy is taken from a minimiser whose search has just failed, so this also shows that the
    // failure leaves no state behind that blocks a new search. The zero lies at 0.25.
    VhResidualFunc f([](const VhVector& p) { return VhVector(1, 0, p[0] - 0.25, 0.0); });
    EXPECT_LE(copy.Minimize(&f, x), 0.01);
}

namespace
{
// Runs Predict as a search would, with the error function held.
class VhPredictProbe : public VhMinimizeHookePlus
{
public:
    double PredictWith(VhErrorFunc* f, VhVector& residual, VhVector& point, const VhMatrix& points,
                       const VhMatrix& residuals)
    {
        // Predict evaluates its guess through this member, which is set only for the length of the
        // call and cleared afterwards so that no pointer to the caller's function remains.
        m_ErrorFunc = f;
        const double e = Predict(residual, point, points, residuals);
        m_ErrorFunc = nullptr;
        return e;
    }
};
} // namespace

TEST(VhMinimize, PredictionFindsTheZeroOfALinearResidual)
{
    VhResidualFunc f([](const VhVector& p) { return VhVector(2, 0, 2 * p[0] - 1, 4 * p[1] - 2); });
    VhMatrix points(2, 4);
    // Read row by row, the four columns are the corners of the unit square: (0,0), (1,0), (0,1)
    // and (1,1).
    points.SetValues(2, 4, 0.0, 1.0, 0.0, 1.0, 0.0, 0.0, 1.0, 1.0);
    VhMatrix residuals(2, 4);
    for (int32_t c = 0; c < 4; ++c)
        residuals.SetColumn(c, VhVector(2, 0, 2 * points(0, c) - 1, 4 * points(1, c) - 2));
    VhPredictProbe minimiser;
    // Both vectors start empty; Predict has to size the point itself.
    VhVector r, x;
    EXPECT_LT(minimiser.PredictWith(&f, r, x, points, residuals), 1e-6);
    // The residuals 2x - 1 and 4y - 2 both vanish at (0.5, 0.5), the centre of the square.
    EXPECT_NEAR(x[0], 0.5, 1e-3);
    EXPECT_NEAR(x[1], 0.5, 1e-3);
}
