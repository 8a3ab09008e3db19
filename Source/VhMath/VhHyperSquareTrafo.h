#pragma once

#include "VhMatrix.h"
#include "VhTrafo.h"
#include "VhVector.h"

#include <cstdint>

// A transform whose result is a weighted sum of node values: the weights come from the input,
// the nodes from the subclass. Node 0 is always read; nodes of weight 0 are not.
class VhWeightInterpolation : public VhTrafo
{
public:
    VH_CAST_CLASS(VhWeightInterpolation, VhTrafo)
    VhVector Apply(const VhVector& in) override;

    // Position and value of node (corner) i.
    virtual VhVector GetSrcPoint(int32_t i) = 0;
    virtual VhVector GetDstPoint(int32_t i) = 0;
    virtual VhVector GetWeights(const VhVector& in) = 0;
};

// Interpolation kinds of a cell.
enum VhHyperSquareKind : int32_t
{
    VhHyperSquareMultilinear = 0,
    VhHyperSquareSimplex = 1,
    // Simplex over every channel but channel 3, linear along channel 3.
    VhHyperSquareSimplexLinear = 2,
    VhHyperSquareScaledMultilinear = 3,
    VhHyperSquarePyramid = 4,
};

// Learning flags: how the error of a sample is spread over the corners of its cell.
enum VhLearnFlags : int32_t
{
    VhLearnClipShares = 0x1,
    VhLearnScaleByLargest = 0x2,
    VhLearnMean = 0x100,
    VhLearnWeightedMean = 0x200,
    VhLearnRobustMean = 0x400,
    VhLearnAccumulate = 0x700,
};

// The unit cell of n inputs with 2^n corners; corner c has channel k at its high end when bit
// (n - 1 - k) is set, so channel 0 is the most significant bit.
class VhHyperSquareTrafo : public VhWeightInterpolation
{
public:
    explicit VhHyperSquareTrafo(int32_t kind);

    VH_CAST_CLASS(VhHyperSquareTrafo, VhWeightInterpolation)

    // The base has no nodes: VhUndefProc.
    VhVector GetSrcPoint(int32_t i) override;
    VhVector GetDstPoint(int32_t i) override;
    // The input is the position inside the cell, one fraction 0..1 per channel.
    VhVector GetWeights(const VhVector& fractions) override;

    virtual void SetDstPoint(int32_t i, const VhVector& value);
    // Moves the nodes so that the samples (one per column) come nearer their targets; answers
    // the number of samples learnt.
    virtual int32_t Learn(const VhMatrix& srcPoints, const VhMatrix& dstPoints, int32_t flags);
    virtual VhVector GetDifference(const VhVector& current, const VhVector& target);
    virtual void LearnSample(const VhVector& in, const VhVector& target);
    virtual void AddToCorner(int32_t i, double weight, const VhVector& delta);

    int32_t GetKind() const { return m_Kind; }
    // A kind outside VhHyperSquareKind is VhArgErr.
    void SetKind(int32_t kind);

    // The 2^n corner weights of a kind; they sum to 1.
    static VhVector Weights(int32_t kind, const VhVector& fractions);

protected:
    // The result at a sample that learning corrects; a table with curves around its grid answers
    // the grid's own interpolation.
    virtual VhVector GetLearnedValue(const VhVector& in);
    // Learns the samples first .. end - 1 (columns) in order.
    virtual void LearnSamples(const VhMatrix& srcPoints, const VhMatrix& dstPoints, int32_t first,
                              int32_t end);

    int32_t m_LearnFlags = 0;
    int32_t m_Kind;
};

// One cell whose corner values are the columns of a matrix (shared, not copied); the output has
// the matrix's rows and colour type.
class VhHyperSquareTrafo2 : public VhHyperSquareTrafo
{
public:
    VhHyperSquareTrafo2(int32_t kind, const VhMatrix& cornerValues);

    VH_CAST_CLASS(VhHyperSquareTrafo2, VhHyperSquareTrafo)
    int32_t GetDstDim(int32_t srcDim) const override;
    VhColorType GetDstType(VhColorType srcType) const override;
    VhVector GetDstPoint(int32_t i) override;

private:
    VhMatrix m_CornerValues;
};
