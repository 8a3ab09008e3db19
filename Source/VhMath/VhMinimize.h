#pragma once

#include "VhMatrix.h"
#include "VhVector.h"

#include <cstdint>
#include <limits>

class VhInterpolationPointSet;

// The error function that a minimiser minimises. Error writes the residual vector (the
// components the error measures) and returns the scalar error (0 or more); it may replace point by
// the admissible point it really evaluated.
class VhErrorFunc
{
public:
    virtual ~VhErrorFunc() = default;
    virtual double Error(VhVector& residual, VhVector& point) = 0;
};

// Derivative-free pattern searches after Hooke and Jeeves. A minimiser is a plain value owned by
// the code that runs it; the error function is held only while Minimize runs.
class VhMinimize
{
public:
    virtual ~VhMinimize() = default;

    // Returns the final error; point holds the best point found.
    virtual double Minimize(VhErrorFunc* f, VhVector& point);
    virtual void SetStartStep(double step) { m_StartStep = step; }
    virtual void SetMinStep(double step) { m_MinStep = step; }
    virtual void SetStepFactor(double factor) { m_StepFactor = factor; }
    virtual void SetTargetError(double error) { m_TargetError = error; }
    virtual void SetMaxIterations(int32_t iterations) { m_MaxIterations = iterations; }
    // A search also ends when that many iterations in a row (StallIterations unless set) lowered
    // the error by less than gain: steps shrunk and grown again around the point found nothing
    // worth the evaluations. A gain of 0 (the start) searches on to the smallest step.
    static constexpr int32_t StallIterations = 4;
    void SetMinGain(double gain, int32_t iterations = StallIterations)
    {
        m_MinGain = gain;
        m_StallIterations = iterations;
    }
    virtual int32_t GetIterations() const { return m_Iterations; }
    virtual double GetError() const { return m_Error; }
    virtual bool IsDone() const;
    virtual double Search(VhVector& point) = 0;
    // The running search's error function; VhPtrInvalid outside Minimize.
    virtual double Error(VhVector& residual, VhVector& point);

    double GetStep() const { return m_Step; }

protected:
    VhErrorFunc* m_ErrorFunc = nullptr;
    int32_t m_Iterations = 0;
    int32_t m_MaxIterations = 1000;
    double m_StartStep = 1.0;
    double m_MinStep = 0.01;
    double m_Step = 1.0;
    double m_StepFactor = 0.7;
    double m_TargetError = 0.01;
    double m_MinGain = 0.0;
    int32_t m_StallIterations = StallIterations;
    double m_Error = std::numeric_limits<double>::max();
};

class VhMinimizeHooke : public VhMinimize
{
};

// Coordinate probes, each followed by a secant prediction of the point where the residual is
// smallest along the probe, and pattern moves along every successful exploration.
class VhMinimizeHookeEx : public VhMinimizeHooke
{
public:
    double Search(VhVector& point) override;
    virtual double Explore(VhVector& residual, VhVector& point);
    virtual double TryProbe(VhVector& point, double best, VhVector& residual,
                            const VhVector& probe);

protected:
    // Runs the search loop; adjust decides the step after every exploration.
    template <class Adjust> double RunSearch(VhVector& point, Adjust adjust);
};

// Adds probes at the corners of the step cube when the coordinate probes fail, and a prediction
// through the probes of the point whose residual vanishes.
class VhMinimizeHookePlus : public VhMinimizeHookeEx
{
public:
    // Corner probes are skipped above this many parameters: 2^n probes would not end.
    static constexpr int32_t MaxCornerParameters = 16;

    VhMinimizeHookePlus();
    // The copy gets a fresh point set: its contents are rewritten by every corner exploration.
    VhMinimizeHookePlus(const VhMinimizeHookePlus& other);
    VhMinimizeHookePlus& operator=(const VhMinimizeHookePlus& other);
    ~VhMinimizeHookePlus() override;

    double Search(VhVector& point) override;
    double Explore(VhVector& residual, VhVector& point) override;
    virtual double Predict(VhVector& residual, VhVector& point, const VhMatrix& points,
                           const VhMatrix& residuals);

private:
    static VhInterpolationPointSet* NewPointSet();

    VhInterpolationPointSet* m_PointSet;
    VhMatrix m_ProbePoints;
    VhMatrix m_ProbeResiduals;
};
