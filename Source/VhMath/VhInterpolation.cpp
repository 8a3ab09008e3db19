/*
 * Weighs scattered nodes by their relation to the input and leaves the summing to
 * VhWeightInterpolation::Apply. SetPoints supplies the nodes, and each GetWeights computes one raw
 * weight per node from the positions. The Shepard, smooth and linear variants all finish with
 * VhNormalizeWeights, so their weights sum to 1 up to rounding. Nothing is cached between calls,
 * so new points or parameters count from the next Apply.
 */
#include "VhInterpolation.h"

#include "VhError.h"

#include <cmath>

void VhClipNegativeWeights(VhVector& w)
{
    for (int32_t i = 0; i < w.GetSize(); ++i)
        if (w[i] < 0.0) w[i] = 0.0;
}

void VhNormalizeWeights(VhVector& w)
{
    const int32_t n = w.GetSize();
    // Leaves an empty vector alone, which also keeps 1.0 / n below from dividing by 0.
    if (n <= 0) return;
    const double sum = w.Sum();
    if (sum != 0.0)
        w.Divide(sum);
    else
        w.Fill(1.0 / n);
}

namespace
{
VhVector SquaredDistances(const VhMatrix& nodes, const VhVector& in)
{
    VhVector q(nodes.GetCols());
    for (int32_t i = 0; i < q.GetSize(); ++i)
        q[i] = in.SquaredDistance(nodes.GetColumn(i));
    return q;
}
} // namespace

VhVector VhPointInterpolation::Apply(const VhVector& in)
{
    // Has to come before the base call, which reads node 0 unconditionally.
    if (m_SrcPoints.GetCols() <= 0) VH_THROW_MSG(VhIndexError, "Interpolation without nodes");
    VhVector out = VhWeightInterpolation::Apply(in);
    out.SetType(m_DstPoints.GetType());
    return out;
}

void VhPointInterpolation::SetPoints(const VhMatrix& srcPoints, const VhMatrix& dstPoints)
{
    m_SrcPoints = srcPoints;
    m_DstPoints = dstPoints;
}

VhVector VhPointInterpolation::CombineSrc(const VhVector& weights) const
{
    return VhMultiplyMatrixVector(m_SrcPoints, weights);
}

VhVector VhPointInterpolation::CombineDst(const VhVector& weights) const
{
    return VhMultiplyMatrixVector(m_DstPoints, weights);
}

VhVector VhPointInterpolation::GetInputResidual(const VhVector& in)
{
    return VhSubtractVectors(in, CombineSrc(GetWeights(in)));
}

VhShepardInterpolation::VhShepardInterpolation(double power, int32_t weightMode)
    : m_Power(power), m_WeightMode(weightMode)
{
}

void VhShepardInterpolation::SetShepardParams(double power, int32_t weightMode)
{
    m_Power = power;
    m_WeightMode = weightMode;
}

VhVector VhShepardInterpolation::GetWeights(const VhVector& in)
{
    VhVector weights = SquaredDistances(SrcPoints(), in);
    const int32_t nodes = weights.GetSize();
    if (nodes <= 0) return weights;
    // Checked only when there are nodes; an empty set has returned its empty weights already.
    if (m_WeightMode < 0 || m_WeightMode > 2)
        VH_THROW_MSG(VhArgErr, "Shepard weight mode outside 0..2");

    if (m_WeightMode == 0)
    {
        // At a node the node's own value wins outright (the mean of several coinciding nodes).
        const bool atNode = weights.Min() <= 0.0;
        // The distances are already squared, so d^p is q^(p / 2). With power 2, squared distances
        // 1 and 4 give 1 and 0.25, normalised to 0.8 and 0.2.
        const double half = m_Power / 2.0;
        for (int32_t i = 0; i < nodes; ++i)
        {
            const double q = weights[i];
            if (atNode)
                weights[i] = q <= 0.0 ? 1.0 : 0.0;
            else
                weights[i] = 1.0 / (half == 1.0 ? q : std::pow(q, half));
        }
    }
    else
    {
        // Here the power needs to be negative for nearer nodes to weigh more, unlike in mode 0.
        for (int32_t i = 0; i < nodes; ++i)
        {
            const double q = weights[i];
            weights[i] =
                m_WeightMode == 2 ? std::exp(m_Power * q) : std::exp(m_Power * std::sqrt(q));
        }
    }
    VhNormalizeWeights(weights);
    return weights;
}

VhSmoothInterpolation::VhSmoothInterpolation(double width) : m_Width(width) {}

VhVector VhSmoothInterpolation::GetWeights(const VhVector& in)
{
    if (m_Width == 0.0) VH_THROW_MSG(VhArgErr, "smoothing width 0");
    VhVector weights = SquaredDistances(SrcPoints(), in);
    // Dividing by ln 2 turns the exponential into 2^-(d / width)^2, so a node at two widths weighs
    // 1/16. Far from all nodes every weight can underflow to 0, and normalising then makes them
    // equal.
    const double c = m_Width * m_Width / std::log(2.0);
    for (int32_t i = 0; i < weights.GetSize(); ++i)
        weights[i] = std::exp(-weights[i] / c);
    VhNormalizeWeights(weights);
    return weights;
}

VhVector VhLinearPointExtrapolationWeights(const VhMatrix& nodes, const VhVector& in)
{
    const int32_t k = nodes.GetCols();
    if (k <= 0) return VhVector();
    // One node leaves no edges to solve for, so its weight does not depend on the input.
    if (k == 1) return VhVector(1, 0, 1.0, 0.0);
    const int32_t m = nodes.GetRows();
    if (in.GetSize() != m)
        VH_THROW_MSG(
            VhDimMismatch,
            VhString::Format("input of %d values for nodes of %d", in.GetSize(), m).CStr());
    // Solves in = origin + edges * x. For nodes 0 and 10 on a line and input 12, the origin is 10,
    // the edge -10 and x = -0.2, giving weights -0.2 and 1.2.
    const VhVector origin = nodes.GetColumn(k - 1);
    VhMatrix edges(m, k - 1);
    for (int32_t j = 0; j < k - 1; ++j)
        for (int32_t r = 0; r < m; ++r)
            edges(r, j) = nodes(r, j) - origin[r];
    VhMatrix inverse;
    edges.PseudoInverse(inverse, 1e-6);
    const VhVector x = VhMultiplyMatrixVector(inverse, VhSubtractVectors(in, origin));
    VhVector weights(k);
    double sum = 0.0;
    for (int32_t j = 0; j < k - 1; ++j)
    {
        weights[j] = x[j];
        sum += x[j];
    }
    // The origin takes what is missing to 1, which keeps the weights affine.
    weights[k - 1] = 1.0 - sum;
    return weights;
}

void* VhLinearPointInterpolation::CastTo(const char* name)
{
    // The class answers to this second name too, while ClassName reports only the other.
    if (VhStrEqual(name, "VhLinearPointExtrapolation")) return this;
    return VhStrEqual(name, "VhLinearPointInterpolation") ? this
                                                          : VhPointInterpolation::CastTo(name);
}

const char* VhLinearPointInterpolation::ClassName() const
{
    return "VhLinearPointInterpolation";
}

VhVector VhLinearPointInterpolation::GetWeights(const VhVector& in)
{
    VhVector weights = VhLinearPointExtrapolationWeights(SrcPoints(), in);
    // Clipping can push the sum above 1, so normalising has to follow it. Weights -0.2 and 1.2
    // become 0 and 1, which holds the result at the nearer end node.
    VhClipNegativeWeights(weights);
    VhNormalizeWeights(weights);
    return weights;
}
