#pragma once

#include "VhMatrix.h"
#include "VhObjectPtr.h"
#include "VhSrc2ParamTrafo.h"
#include "VhTrafo.h"

#include <cstdint>

class VhProgress;

// A coefficient matrix (one row per output channel, one column per term) times the terms of the
// input, fitted by least squares to sample pairs (one sample per column).
class VhMinSqrTrafo : public VhTrafo
{
public:
    VhMinSqrTrafo() = default;

    VH_CAST_CLASS(VhMinSqrTrafo, VhTrafo)
    int32_t GetSrcDim() const override;
    int32_t GetDstDim(int32_t srcDim) const override;
    VhColorType GetSrcType() const override;
    VhColorType GetDstType(VhColorType srcType) const override;
    VhVector Apply(const VhVector& in) override;

    // weights: one per output channel and sample, or no columns for an unweighted fit; it
    // minimises the sum of (weight x residual)^2 per channel. The coefficients change only
    // when the whole fit succeeds.
    virtual void Fit(const VhMatrix& sources, const VhMatrix& targets, const VhMatrix& weights,
                     VhProgress* progress);
    // Fits, then fits again with weight 0.001 for the samples whose error lies above the
    // quantile q of the errors (above twice their mean for q <= 0).
    virtual void FitRobust(const VhMatrix& sources, const VhMatrix& targets, double quantile);
    virtual VhMatrix GetCoefficients() const;

    // Retains the expansion; with adopt the caller's reference is taken over.
    void SetParamTrafo(VhSrc2ParamTrafo* trafo, bool adopt);
    // No reference is added.
    VhSrc2ParamTrafo* GetParamTrafo() const { return m_ParamTrafo.Get(); }

protected:
    // The coefficients of a fit; the expansion is prepared on the sources, nothing else changes.
    VhMatrix Solve(const VhMatrix& sources, const VhMatrix& targets, const VhMatrix& weights,
                   VhProgress* progress);
    void SetFit(const VhMatrix& sources, const VhMatrix& coefficients);

private:
    VhMatrix Expand(const VhMatrix& sources);
    VhMatrix SolveRobust(const VhMatrix& sources, const VhMatrix& targets, double quantile);
    // Runs a fitting step; when it fails the expansion gets its data range back.
    template <class Step> void KeepStateOnFailure(Step step);

    VhMatrix m_Coefficients;
    int32_t m_SrcDim = 0;
    VhObjectPtr<VhSrc2ParamTrafo> m_ParamTrafo;
    VhColorType m_SrcType = 0;
};

// Chooses the polynomial degree from the data: as many terms as the sample count and channel
// count allow (about a tenth of the samples), at most the maximum degree.
class VhColorMinSqrTrafo : public VhMinSqrTrafo
{
public:
    VhColorMinSqrTrafo() = default;

    VH_CAST_CLASS(VhColorMinSqrTrafo, VhMinSqrTrafo)
    void Fit(const VhMatrix& sources, const VhMatrix& targets, const VhMatrix& weights,
             VhProgress* progress) override;

    void SetMaxDegree(int32_t degree) { m_MaxDegree = degree; }
    // The degree Fit would choose for these sources.
    int32_t ChooseDegree(const VhMatrix& sources) const;

private:
    int32_t m_MaxDegree = 5;
};

// The matrix (outputs x inputs, no offset) that maps the sources nearest to the targets.
VhMatrix VhFitLinearMatrix(const VhMatrix& sources, const VhMatrix& targets,
                           const VhMatrix& weights);
