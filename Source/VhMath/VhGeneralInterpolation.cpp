#include "VhGeneralInterpolation.h"

#include "VhError.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
bool RowIsConstant(const VhMatrix& m, int32_t r)
{
    for (int32_t c = 1; c < m.GetCols(); ++c)
        if (m(r, c) != m(r, 0)) return false;
    return true;
}

// Keeps the largest step s for which d + s (c - d) stays inside 0..1 in every weight.
double ClampStepToUnitBox(double s, const VhVector& d, const VhVector& c)
{
    double low = -std::numeric_limits<double>::infinity();
    double high = std::numeric_limits<double>::infinity();
    for (int32_t i = 0; i < d.GetSize(); ++i)
    {
        const double diff = c[i] - d[i];
        if (diff == 0.0) continue;
        const double toZero = -d[i] / diff;
        const double toOne = (1.0 - d[i]) / diff;
        low = std::max(low, std::min(toZero, toOne));
        high = std::min(high, std::max(toZero, toOne));
    }
    return std::min(std::max(s, low), high);
}
} // namespace

VhGeneralInterpolation::VhGeneralInterpolation(double tolerance, int32_t maxIterations)
    : m_MaxIterations(maxIterations), m_Tolerance(tolerance)
{
}

VhVector VhGeneralInterpolation::InitialWeights(const VhMatrix& src, const VhVector& target)
{
    if (src.GetCols() <= 0) return VhVector();
    if (src.GetCols() == 1) return VhVector(1, 0, 1.0, 0.0);
    VhShepardInterpolation shepard(2.0, 0);
    shepard.SetPoints(src, src);
    return shepard.GetWeights(target);
}

void VhGeneralInterpolation::ConstrainWeights(VhVector& weights)
{
    weights.Clip(0.0, 1.0);
    VhNormalizeWeights(weights);
}

VhVector VhGeneralInterpolation::GetWeights(const VhVector& in)
{
    m_Residual = 0.0;
    m_Iterations = 0;
    const int32_t k = SrcPoints().GetCols();
    if (k <= 0) return VhVector();
    if (in.GetSize() != SrcPoints().GetRows())
        VH_THROW_MSG(VhDimMismatch, VhString::Format("input of %d values for nodes of %d",
                                                     in.GetSize(), SrcPoints().GetRows())
                                        .CStr());

    // Coordinates in which every node agrees cannot tell the nodes apart.
    VhMatrix src = SrcPoints();
    VhVector target = in;
    for (int32_t r = src.GetRows() - 1; r >= 0; --r)
    {
        if (!RowIsConstant(src, r)) continue;
        src.RemoveRow(r);
        target.RemoveAt(r);
    }
    const int32_t m = src.GetRows();
    VhVector weights(k);
    if (m == 0)
    {
        weights.Fill(1.0 / k);
        return weights;
    }

    VhVector position;
    if (k > m + 1)
    {
        weights = InitialWeights(src, target);
        ConstrainWeights(weights);
        position = VhMultiplyMatrixVector(src, weights);
        m_Residual = target.Distance(position);
        if (weights.Max() >= 1.0) return weights;
        FitOverdetermined(src, target, weights, position);
    }
    else
    {
        VhLinearPointInterpolation simplex;
        simplex.SetPoints(src, src);
        weights = simplex.GetWeights(target);
        m_Residual = target.Distance(VhMultiplyMatrixVector(src, weights));
    }
    if (m_Residual > m_Tolerance) RefineWeights(src, target, weights);
    return weights;
}

void VhGeneralInterpolation::FitOverdetermined(const VhMatrix& src, const VhVector& target,
                                               VhVector& weights, VhVector& position)
{
    VhMatrix edges = VhAddScaledVectorToColumns(src, -1.0, target);
    VhMatrix inverse;
    edges.PseudoInverse(inverse, 1e-6);

    int32_t limit = m_MaxIterations;
    int32_t failures = 0;
    while (m_Residual > 0.0 && m_Iterations < limit)
    {
        const VhVector toTarget = VhSubtractVectors(target, position);
        VhVector trial = VhAddVectors(weights, VhMultiplyMatrixVector(inverse, toTarget));
        ConstrainWeights(trial);
        VhVector reached = VhMultiplyMatrixVector(src, trial);
        const VhVector moved = VhSubtractVectors(reached, position);
        double s = moved.SumOfSquares();
        if (s > 0.0)
        {
            // The best multiple of the constrained step along the line it opened.
            s = ClampStepToUnitBox(VhDotProduct(moved, toTarget) / s, weights, trial);
            if (s != 0.0)
            {
                trial = VhAddVectors(weights, VhScaleVector(s, VhSubtractVectors(trial, weights)));
                ConstrainWeights(trial);
                reached = VhMultiplyMatrixVector(src, trial);
            }
        }
        const double r = target.Distance(reached);
        if (r + m_Tolerance * 0.01 < m_Residual)
        {
            weights = trial;
            position = reached;
            m_Residual = r;
            failures = 0;
            if (m_Residual < m_Tolerance) limit = std::min(limit, m_Iterations + 2);
        }
        else if (++failures >= 4)
        {
            ++m_Iterations;
            break;
        }
        ++m_Iterations;
    }
}

void VhGeneralInterpolation::RefineWeights(const VhMatrix& src, const VhVector& target,
                                           VhVector& weights)
{
    const VhMatrix offsets = VhAddScaledVectorToColumns(src, -1.0, target);
    const int32_t k = offsets.GetCols();
    const double tol2 = m_Tolerance * m_Tolerance;
    for (int32_t pass = 0; pass < m_MaxIterations; ++pass)
    {
        const VhVector c = VhMultiplyMatrixVector(offsets, weights);
        if (c.SumOfSquares() <= tol2) break;
        VhVector step(k);
        VhVector direction(c.GetSize());
        for (int32_t i = 0; i < k; ++i)
        {
            const VhVector v = VhSubtractVectors(c, offsets.GetColumn(i));
            const double g = VhDotProduct(c, v);
            if (g == 0.0) continue;
            const double q = std::clamp((1.0 - weights[i]) * g / v.SumOfSquares(), -weights[i],
                                        1.0 - weights[i]);
            step[i] = q;
            direction.Add(VhScaleVector(q, v));
        }
        const double a2 = direction.SumOfSquares();
        if (a2 <= 0.1 * tol2) break;
        const double t = std::min(1.0, VhDotProduct(c, direction) / a2);
        weights.Add(VhScaleVector(t, step));
        VhNormalizeWeights(weights);
    }
    m_Residual = VhMultiplyMatrixVector(offsets, weights).Norm();
}

void VhGeneralExtrapolation::ConstrainWeights(VhVector& weights)
{
    VhNormalizeWeights(weights);
}
