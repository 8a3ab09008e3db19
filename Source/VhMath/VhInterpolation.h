#pragma once

#include "VhMatrix.h"
#include "VhTrafo.h"
#include "VhVector.h"

#include <cstdint>

// Inverse-distance (Shepard) interpolation between scattered nodes: node positions and node
// values are the columns of two matrices. Weight modes (d = distance to a node, p = power):
// 0: 1 / d^p, 1: exp(p d), 2: exp(p d^2); the weights are normalised to sum 1.
class VhShepardInterpolation : public VhTrafo
{
public:
    VhShepardInterpolation(double power, int32_t weightMode);

    void* CastTo(const char* name) override;
    const char* ClassName() const override;

    void SetShepardParams(double power, int32_t weightMode);
    // Both matrices are shared, not copied.
    void SetPoints(const VhMatrix& srcPoints, const VhMatrix& dstPoints);
    VhMatrix GetSrcPoints() const { return m_SrcPoints; }
    VhMatrix GetDstPoints() const { return m_DstPoints; }

    // One weight per node.
    VhVector GetWeights(const VhVector& in) const;
    // The weighted sum of the node values.
    VhVector Apply(const VhVector& in) override;

private:
    VhMatrix m_SrcPoints;
    VhMatrix m_DstPoints;
    double m_Power;
    int32_t m_WeightMode;
};
