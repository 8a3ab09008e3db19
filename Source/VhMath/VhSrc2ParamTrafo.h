#pragma once

#include "VhMatrix.h"
#include "VhTrafo.h"

#include <cstdint>

// What a term expansion learnt from its samples: their data range and the sizes on both sides.
struct VhSrc2ParamRange
{
    double dataMax = 1.0;
    double dataMin = 0.0;
    int32_t sampleCount = 0;
    int32_t paramCount = 0;
    int32_t srcDim = 0;
    VhColorType paramType = 0;
    VhColorType srcType = 0;
};

// Expands an input vector into the terms a least-squares fit weighs: Apply is the expansion.
class VhSrc2ParamTrafo : public VhTrafo
{
public:
    VH_CAST_CLASS(VhSrc2ParamTrafo, VhTrafo)
    int32_t GetSrcDim() const override;
    int32_t GetDstDim(int32_t srcDim) const override;
    VhColorType GetSrcType() const override;
    VhColorType GetDstType(VhColorType srcType) const override;

    // Takes the data range of every value of the samples (one per column) and the sizes of the
    // first sample and of its expansion.
    virtual void Prepare(const VhMatrix& samples);

    const VhSrc2ParamRange& GetRange() const { return m_Range; }
    void SetRange(const VhSrc2ParamRange& range) { m_Range = range; }

protected:
    VhSrc2ParamTrafo() = default;

    VhSrc2ParamRange m_Range;
};

// The monomials up to a degree: 1, then for each degree every product of inputs with
// non-decreasing indices in lexicographic order (three inputs, degree 2: 1, x0, x1, x2, x0x0,
// x0x1, x0x2, x1x1, x1x2, x2x2).
class VhPolynomSrc2ParamTrafo : public VhSrc2ParamTrafo
{
public:
    // Bit 0 of the options scales the input by the data range before expanding.
    static constexpr int32_t ScaleToRange = 1;

    VhPolynomSrc2ParamTrafo(int32_t degree, int32_t options);

    VH_CAST_CLASS(VhPolynomSrc2ParamTrafo, VhSrc2ParamTrafo)
    VhVector Apply(const VhVector& in) override;

    int32_t GetDegree() const { return m_Degree; }

private:
    int32_t m_Degree = 0;
    int32_t m_Options = 0;
};

// The input values themselves, without a constant term.
class VhLinearSrc2ParamTrafo : public VhSrc2ParamTrafo
{
public:
    VhLinearSrc2ParamTrafo() = default;

    VH_CAST_CLASS(VhLinearSrc2ParamTrafo, VhSrc2ParamTrafo)
    VhVector Apply(const VhVector& in) override;
};
