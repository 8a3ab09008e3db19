#pragma once

#include "VhInterpolation.h"

#include <cstdint>

// Convex weights fitted so that the weighted node positions reproduce the input as closely as
// possible: a Shepard start, projected steps through the nodes' pseudo-inverse, then a clamped
// descent while the residual still exceeds the tolerance.
class VhGeneralInterpolation : public VhPointInterpolation
{
public:
    VhGeneralInterpolation(double tolerance, int32_t maxIterations);

    VH_CAST_CLASS(VhGeneralInterpolation, VhPointInterpolation)

    // Writes the iteration count and the residual of this fit.
    VhVector GetWeights(const VhVector& in) override;

    virtual void SetTolerance(double tolerance) { m_Tolerance = tolerance; }
    virtual void SetMaxIterations(int32_t maxIterations) { m_MaxIterations = maxIterations; }
    virtual int32_t GetIterations() const { return m_Iterations; }
    virtual double GetResidual() const { return m_Residual; }
    virtual void RefineWeights(const VhMatrix& src, const VhVector& target, VhVector& weights);
    virtual VhVector InitialWeights(const VhMatrix& src, const VhVector& target);
    // Clips into 0..1 and normalises.
    virtual void ConstrainWeights(VhVector& weights);

private:
    void FitOverdetermined(const VhMatrix& src, const VhVector& target, VhVector& weights,
                           VhVector& position);

    int32_t m_Iterations = 0;
    int32_t m_MaxIterations;
    double m_Residual = 0.0;
    double m_Tolerance;
};

// Weights are only normalised, so they may be negative or above 1 for an input outside the
// nodes' hull.
class VhGeneralExtrapolation : public VhGeneralInterpolation
{
public:
    using VhGeneralInterpolation::VhGeneralInterpolation;

    VH_CAST_CLASS(VhGeneralExtrapolation, VhGeneralInterpolation)

    void ConstrainWeights(VhVector& weights) override;
};
