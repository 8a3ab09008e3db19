#pragma once

#include "VhHyperSquareTrafo.h"
#include "VhMatrix.h"
#include "VhVector.h"

#include <cstdint>

// Interpolation between scattered nodes: node positions and node values are the columns of two
// matrices; the members differ only in how they weigh the nodes.
class VhPointInterpolation : public VhWeightInterpolation
{
public:
    VH_CAST_CLASS(VhPointInterpolation, VhWeightInterpolation)

    int32_t GetSrcDim() const override { return m_SrcPoints.GetRows(); }
    int32_t GetDstDim(int32_t) const override { return m_DstPoints.GetRows(); }
    VhColorType GetSrcType() const override { return m_SrcPoints.GetType(); }
    VhColorType GetDstType(VhColorType) const override { return m_DstPoints.GetType(); }

    // The weighted sum of the node values, with the node values' colour type.
    VhVector Apply(const VhVector& in) override;
    VhVector GetSrcPoint(int32_t i) override { return m_SrcPoints.GetColumn(i); }
    VhVector GetDstPoint(int32_t i) override { return m_DstPoints.GetColumn(i); }

    // Both matrices are shared, not copied.
    virtual void SetPoints(const VhMatrix& srcPoints, const VhMatrix& dstPoints);
    virtual VhMatrix GetSrcPoints() const { return m_SrcPoints; }
    virtual VhMatrix GetDstPoints() const { return m_DstPoints; }
    virtual VhVector CombineSrc(const VhVector& weights) const;
    virtual VhVector CombineDst(const VhVector& weights) const;
    // How far the input lies from the position its own weights reproduce.
    virtual VhVector GetInputResidual(const VhVector& in);

protected:
    const VhMatrix& SrcPoints() const { return m_SrcPoints; }

private:
    VhMatrix m_SrcPoints;
    VhMatrix m_DstPoints;
};

// Weight modes (d = distance to a node, p = power): 0: 1 / d^p, 1: exp(p d), 2: exp(p d^2).
class VhShepardInterpolation : public VhPointInterpolation
{
public:
    VhShepardInterpolation(double power, int32_t weightMode);

    VH_CAST_CLASS(VhShepardInterpolation, VhPointInterpolation)

    void SetShepardParams(double power, int32_t weightMode);
    VhVector GetWeights(const VhVector& in) override;

private:
    double m_Power;
    int32_t m_WeightMode;
};

// Gaussian weights: a node at distance width weighs half of a node at the input.
class VhSmoothInterpolation : public VhPointInterpolation
{
public:
    explicit VhSmoothInterpolation(double width);

    VH_CAST_CLASS(VhSmoothInterpolation, VhPointInterpolation)

    void SetWidth(double width) { m_Width = width; }
    VhVector GetWeights(const VhVector& in) override;

private:
    double m_Width;
};

// Barycentric weights of the input over the nodes by a least-squares solve, the last node as
// origin; they reproduce affine functions and may be negative outside the nodes' hull.
VhVector VhLinearPointExtrapolationWeights(const VhMatrix& nodes, const VhVector& in);

// The barycentric weights with negatives clipped to 0 and renormalised.
class VhLinearPointInterpolation : public VhPointInterpolation
{
public:
    void* CastTo(const char* name) override;
    const char* ClassName() const override;

    VhVector GetWeights(const VhVector& in) override;
};

// Every element below 0 becomes 0.
void VhClipNegativeWeights(VhVector& w);
// Divides by the sum; a sum of 0 gives equal weights.
void VhNormalizeWeights(VhVector& w);
