/*
 * Lowers a scalar error by probing around a point, without derivatives. Minimize installs the
 * error function, measures the start and hands over to Search, where RunSearch alternates Explore
 * with pattern moves and lets a callback alter the step. Explore and TryProbe hand on a point
 * together with its residual and error; the three must stay in step, because every secant is
 * computed from the residual of the current point. m_Error is the error of the accepted base
 * point, against which an exploration counts as a success.
 */
#include "VhMinimize.h"

#include "VhError.h"
#include "VhGeneralInterpolation.h"
#include "VhInterpolationPointSet.h"

#include <limits>

namespace
{
// Clears the error function however Minimize ends.
class VhErrorFuncScope
{
public:
    VhErrorFuncScope(VhErrorFunc*& held, VhErrorFunc* f) : m_Held(held) { m_Held = f; }
    ~VhErrorFuncScope() { m_Held = nullptr; }
    VhErrorFuncScope(const VhErrorFuncScope&) = delete;
    VhErrorFuncScope& operator=(const VhErrorFuncScope&) = delete;

private:
    VhErrorFunc*& m_Held;
};

void CheckSameSize(const VhVector& a, const VhVector& b)
{
    if (a.GetSize() != b.GetSize())
        VH_THROW_MSG(VhDimMismatch, VhString::Format("residual of %d values after one of %d",
                                                     a.GetSize(), b.GetSize())
                                        .CStr());
}
} // namespace

double VhMinimize::Minimize(VhErrorFunc* f, VhVector& point)
{
    m_Step = m_StartStep;
    // The function must be in place before the first evaluation: Error throws VhPtrInvalid while
    // the pointer is null, which is also how a null f ends.
    VhErrorFuncScope scope(m_ErrorFunc, f);
    m_Iterations = 0;
    VhVector residual;
    m_Error = Error(residual, point);
    if (m_Error > m_TargetError && point.GetSize() > 0) m_Error = Search(point);
    return m_Error;
}

bool VhMinimize::IsDone() const
{
    return m_Iterations >= m_MaxIterations || m_TargetError >= m_Error || m_MinStep > m_Step;
}

double VhMinimize::Error(VhVector& residual, VhVector& point)
{
    if (!m_ErrorFunc) VH_THROW_MSG(VhPtrInvalid, "minimiser error asked outside a search");
    return m_ErrorFunc->Error(residual, point);
}

template <class Adjust> double VhMinimizeHookeEx::RunSearch(VhVector& x, Adjust adjust)
{
    VhVector trial = x;
    VhVector residual;
    m_Iterations = 0;
    int32_t stalls = 0;
    while (m_Iterations < m_MaxIterations)
    {
        if (IsDone()) break;
        const double before = m_Error;
        trial = x;
        double e = Explore(residual, trial);
        const bool explored = e < m_Error;
        int32_t moves = 0;
        if (explored)
        {
            const VhVector dir = VhSubtractVectors(trial, x);
            for (;;)
            {
                x = trial;
                m_Error = e;
                trial = VhAddVectors(trial, dir);
                e = Error(residual, trial);
                // A further move must gain more than a hundredth of the target error: with a
                // target of 0.01, falling from 0.5 to 0.49995 ends the pattern and x stays at the
                // 0.5 point.
                if (e + 0.01 * m_TargetError >= m_Error) break;
                // Moves too short to matter end the pattern although they gained.
                if (trial.Distance(x) < 0.5 * m_MinStep) break;
                if (++moves >= m_MaxIterations) break;
            }
        }
        adjust(explored, moves);
        ++m_Iterations;
        stalls = before - m_Error < m_MinGain ? stalls + 1 : 0;
        if (stalls >= m_StallIterations) break;
    }
    return m_Error;
}

double VhMinimizeHookeEx::Search(VhVector& x)
{
    return RunSearch(x,
                     [this](bool explored, int32_t moves)
                     {
                         // From a step of 1 with factor 0.7, thirteen shrinks give about 0.0097,
                         // below a smallest step of 0.01, and IsDone ends the search.
                         if (!explored || moves == 0) m_Step *= m_StepFactor;
                     });
}

double VhMinimizeHookeEx::Explore(VhVector& residual, VhVector& x)
{
    double best = Error(residual, x);
    const int32_t n = x.GetSize();
    VhVector probe;
    // Even k steps up and odd k steps down along parameter k / 2, starting from wherever earlier
    // probes have moved x, so a gain in one parameter is kept while the next is tried.
    for (int32_t k = 0; k < 2 * n; ++k)
    {
        probe = x;
        const int32_t j = k / 2;
        probe.GetValueRef(j) = k % 2 ? x[j] - m_Step : x[j] + m_Step;
        best = TryProbe(x, best, residual, probe);
    }
    return best;
}

double VhMinimizeHookeEx::TryProbe(VhVector& x, double best, VhVector& residual,
                                   const VhVector& probeIn)
{
    // Error may replace the point it is given, so it gets a copy, and x takes over the point that
    // was really evaluated.
    VhVector probe = probeIn;
    VhVector probed;
    const double e = Error(probed, probe);
    CheckSameSize(probed, residual);
    // The secant factor t minimises |r + t d| with d the change of the residual along the probe.
    double g = 0.0;
    double rd = 0.0;
    for (int32_t i = 0; i < probed.GetSize(); ++i)
    {
        const double d = probed[i] - residual[i];
        g += d * d;
        rd += residual[i] * d;
    }
    VhVector predicted;
    double t = 0.0;
    if (g != 0.0)
    {
        // With residual 2 at x and 1 at the probe, d = -1, g = 1 and rd = -2, so t = 2: the
        // prediction lies twice as far out, where a linear residual reaches 0. It must be computed
        // before the probe can replace x, since it is measured from the old x.
        t = -rd / g;
        predicted = VhSubtractVectors(probe, x);
        predicted.Scale(t);
        predicted.Add(x);
    }
    if (e < best)
    {
        residual = probed;
        x = probe;
        best = e;
    }
    // t = 0 is x and t = 1 is the probe, both measured already; g = 0 means the residual did not
    // change and gives no direction.
    if (g != 0.0 && t != 0.0 && t != 1.0)
    {
        VhVector predictedResidual;
        const double e2 = Error(predictedResidual, predicted);
        if (e2 < best)
        {
            residual = predictedResidual;
            x = predicted;
            best = e2;
        }
    }
    return best;
}

VhInterpolationPointSet* VhMinimizeHookePlus::NewPointSet()
{
    return new VhInterpolationPointSet(
        new VhGeneralExtrapolation(0.001, 100),
        new VhFindNextSectorPoints(std::numeric_limits<double>::min()), true);
}

VhMinimizeHookePlus::VhMinimizeHookePlus() : m_PointSet(NewPointSet()) {}

VhMinimizeHookePlus::VhMinimizeHookePlus(const VhMinimizeHookePlus& other)
    : VhMinimizeHookeEx(other), m_PointSet(NewPointSet())
{
}

VhMinimizeHookePlus& VhMinimizeHookePlus::operator=(const VhMinimizeHookePlus& other)
{
    VhMinimizeHookeEx::operator=(other);
    return *this;
}

VhMinimizeHookePlus::~VhMinimizeHookePlus()
{
    VhTrafo::ReleaseHeldQuietly(m_PointSet);
}

double VhMinimizeHookePlus::Search(VhVector& x)
{
    bool mayShrink = true;
    return RunSearch(x,
                     [this, &mayShrink](bool explored, int32_t moves)
                     {
                         if (explored && moves > 0)
                             mayShrink = true;
                         else if (mayShrink)
                         {
                             // A first failure shrinks the step by the factor squared, and a
                             // failed exploration right after it grows the step by one factor:
                             // with 0.7, a step of 1 goes to 0.49, 0.7, 0.343, 0.49.
                             m_Step *= m_StepFactor * m_StepFactor;
                             mayShrink = false;
                         }
                         else if (!explored)
                         {
                             m_Step /= m_StepFactor;
                             mayShrink = true;
                         }
                     });
}

double VhMinimizeHookePlus::Explore(VhVector& residual, VhVector& x)
{
    double best = VhMinimizeHookeEx::Explore(residual, x);
    const int32_t n = x.GetSize();
    if (best < m_Error || n > MaxCornerParameters) return best;

    const VhColorType type = x.GetType();
    const int32_t corners = 1 << n;
    m_ProbePoints = VhMatrix(n, corners + 1, type);
    m_ProbeResiduals = VhMatrix(residual.GetSize(), corners + 1);
    m_ProbePoints.SetColumn(0, x);
    m_ProbeResiduals.SetColumn(0, residual);
    VhVector probe;
    for (int32_t k = 0; k < corners; ++k)
    {
        probe = x;
        // Bit j of k picks the sign for parameter j: with two parameters, k = 1 probes (+step,
        // -step). Once a corner has become x, later corners are laid around that one.
        for (int32_t j = 0; j < n; ++j)
            probe.GetValueRef(j) += (k >> j) & 1 ? m_Step : -m_Step;
        VhVector probed;
        const double e = Error(probed, probe);
        CheckSameSize(probed, residual);
        m_ProbePoints.SetColumn(k + 1, probe);
        m_ProbeResiduals.SetColumn(k + 1, probed);
        if (e < best)
        {
            best = e;
            residual = probed;
            x = probe;
        }
    }
    VhVector predictedResidual;
    VhVector predicted;
    const double p = Predict(predictedResidual, predicted, m_ProbePoints, m_ProbeResiduals);
    if (p < best)
    {
        best = p;
        residual = predictedResidual;
        x = predicted;
    }
    x.SetType(type);
    return best;
}

double VhMinimizeHookePlus::Predict(VhVector& residual, VhVector& point, const VhMatrix& points,
                                    const VhMatrix& residuals)
{
    if (!m_PointSet) VH_THROW_MSG(VhUnexpectedErr, "prediction without a point set");
    // Residuals serve as positions and points as values, so the set maps a residual to a point and
    // is asked for the one at residual 0. That answer is an estimate, so Error measures it.
    m_PointSet->SetNodePositions(residuals);
    m_PointSet->SetNodeValues(points);
    point = m_PointSet->Apply(VhVector(residuals.GetRows()));
    return Error(residual, point);
}
