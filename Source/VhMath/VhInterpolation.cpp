#include "VhInterpolation.h"

#include "VhError.h"

#include <cmath>

VhShepardInterpolation::VhShepardInterpolation(double power, int32_t weightMode)
    : m_Power(power), m_WeightMode(weightMode)
{
}

void* VhShepardInterpolation::CastTo(const char* name)
{
    return VhStrEqual(name, "VhShepardInterpolation") ? this : VhTrafo::CastTo(name);
}

const char* VhShepardInterpolation::ClassName() const
{
    return "VhShepardInterpolation";
}

void VhShepardInterpolation::SetShepardParams(double power, int32_t weightMode)
{
    m_Power = power;
    m_WeightMode = weightMode;
}

void VhShepardInterpolation::SetPoints(const VhMatrix& srcPoints, const VhMatrix& dstPoints)
{
    m_SrcPoints = srcPoints;
    m_DstPoints = dstPoints;
}

VhVector VhShepardInterpolation::GetWeights(const VhVector& in) const
{
    int32_t nodes = m_SrcPoints.GetCols();
    VhVector weights(nodes);
    if (nodes <= 0) return weights;
    if (m_WeightMode < 0 || m_WeightMode > 2)
        VH_THROW_MSG(VhArgErr, "Shepard weight mode outside 0..2");

    double smallest = 0.0;
    for (int32_t i = 0; i < nodes; ++i)
    {
        double q = in.SquaredDistance(m_SrcPoints.GetColumn(i));
        weights[i] = q;
        if (i == 0 || q < smallest) smallest = q;
    }

    if (m_WeightMode == 0)
    {
        // At a node the node's own value wins outright (the mean of several coinciding nodes).
        bool atNode = smallest <= 0.0;
        double half = m_Power / 2.0;
        for (int32_t i = 0; i < nodes; ++i)
        {
            double q = weights[i];
            if (atNode)
                weights[i] = q <= 0.0 ? 1.0 : 0.0;
            else
                weights[i] = 1.0 / (half == 1.0 ? q : std::pow(q, half));
        }
    }
    else
    {
        for (int32_t i = 0; i < nodes; ++i)
        {
            double q = weights[i];
            weights[i] =
                m_WeightMode == 2 ? std::exp(m_Power * q) : std::exp(m_Power * std::sqrt(q));
        }
    }

    double sum = weights.Sum();
    if (sum != 0.0)
        weights.Divide(sum);
    else
        weights.Fill(1.0 / nodes);
    return weights;
}

VhVector VhShepardInterpolation::Apply(const VhVector& in)
{
    VhVector weights = GetWeights(in);
    int32_t nodes = weights.GetSize();
    if (nodes <= 0) VH_THROW_MSG(VhIndexError, "Interpolation without nodes");
    VhVector out = VhScaleVector(weights[0], m_DstPoints.GetColumn(0));
    for (int32_t i = 1; i < nodes; ++i)
        if (weights[i] != 0.0) out.Add(VhScaleVector(weights[i], m_DstPoints.GetColumn(i)));
    out.SetType(m_DstPoints.GetType());
    return out;
}
