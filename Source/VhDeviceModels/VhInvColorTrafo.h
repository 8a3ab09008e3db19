#pragma once

#include "VhColorDifference.h"
#include "VhFindNextColorTrafo.h"
#include "VhMinimize.h"
#include "VhObject.h"
#include "VhObjectPtr.h"
#include "VhTrafo.h"
#include "VhVector.h"

#include <cstdint>

class VhInkLimitTrafo;
class VhInvColorTrafo;

// Computes the error of a device value in place of the inverse's own colour difference.
class VhInvErrorHook : public VhObject
{
public:
    VH_CAST_CLASS(VhInvErrorHook, VhObject)

    // colour is the device value's colour when known, else empty; both may be replaced.
    virtual double ErrorHook(VhInvColorTrafo& inverse, VhVector& residual, VhVector& colour,
                             VhVector& device) = 0;
};

// A transform that undoes the transform it refers to.
class VhInvTrafo : public VhRefTrafo
{
public:
    // Answers its own name and then as a plain transform: the reference vector of VhRefTrafo is
    // not a service of an inverse.
    void* CastTo(const char* name) override;
    const char* ClassName() const override;
};

// Inverts a forward device model (device values to colours, the referenced transform)
// numerically: for a target colour the pattern search moves a device value until the colour
// difference to the target falls to the error limit. Device values stay inside their ranges and
// an optional ink limit; an optional ink penalty prefers less coloured ink. A search that misses
// its target is no failure: the best device value comes back and GetError tells the distance.
//
// The global settings "gInvColorFlags", "gInvColorDefaultRho" and "gInvColorDefaultErrLimit" are
// read when the inverse is made and by SetErrorLimit (-1), never inside a search, so that worker
// threads do not read them while the main thread changes them. One object serves one thread at a
// time.
class VhInvColorTrafo : public VhInvTrafo, public VhErrorFunc
{
public:
    // A search ends when MinGainIterations explorations in a row lower the error by less than
    // MinGain (in the metric's units; VhMinimize::SetMinGain).
    static constexpr double MinGain = 0.01;
    static constexpr int32_t MinGainIterations = 2;

    VhInvColorTrafo();
    VhInvColorTrafo(const VhInvColorTrafo&) = delete;
    VhInvColorTrafo& operator=(const VhInvColorTrafo&) = delete;
    ~VhInvColorTrafo() override;

    VH_CAST_CLASS(VhInvColorTrafo, VhInvTrafo)
    // The forward transform's counts and types, swapped; 0 without one.
    int32_t GetSrcDim() const override;
    int32_t GetDstDim(int32_t srcDim) const override;
    VhColorType GetSrcType() const override;
    VhColorType GetDstType(VhColorType srcType) const override;
    VhVector Apply(const VhVector& in) override;
    // The inverse keeps no parameters of its own.
    void ReadParams(VhDataBase& dataBase) override;
    void WriteParams(VhDataBase& dataBase) override;

    virtual VhVector& GetNullValue(VhVector& out) const;
    // The remaining error of the last search.
    virtual double GetError() const;
    virtual VhVector& GetTarget(VhVector& out) const;
    virtual VhVector& GetResult(VhVector& out) const;
    // The error of a device value, which is limited in place; colour is its colour when known
    // (else empty, then computed). VhInvalidTrafo without a forward transform to compute it.
    virtual double ComputeError(VhVector& residual, VhVector& colour, VhVector& device);
    virtual double GetErrorLimit() const;
    // A negative limit restores the global default.
    virtual void SetErrorLimit(double limit);
    // 0 or less restores the default, 0.001 of the device type's scale; also the tolerance with
    // which device values snap onto their range.
    virtual void SetMinStep(double step);
    virtual double GetMinStep() const;
    // 0 or less restores the default, half the device type's scale.
    virtual void SetStartStep(double step);
    virtual double GetStartStep() const;
    // 0 or less restores the global default.
    virtual void SetRho(double rho);
    virtual double GetRho() const;
    // The limit function, then LimitDeviceValue. With the grey trade on, a value of four or more
    // channels that the limit function would cut in its colour inks alone first gives grey of its
    // colour inks to black, so that it reaches the limit with the colour it means.
    virtual VhVector& PostProcess(VhVector& out, const VhVector& device);
    // The ink limit, then every channel into its range.
    virtual VhVector& LimitDeviceValue(VhVector& out, const VhVector& device);
    // Null clears; without adopt the object is retained, with adopt the caller's reference passes.
    virtual void SetInkLimit(VhInkLimitTrafo* inkLimit, bool adopt);
    virtual void SetLimitFunction(VhTrafo* limit, bool adopt);
    // Off when the inverse is made. With it on, an answer that misses its target where the limit
    // function binds is searched once more at the limit for the colour nearest to the target:
    // black raised in steps with the colour inks paying for it, then all four inks from the best
    // step.
    void SetGreyTrade(bool trade) { m_GreyTrade = trade; }
    bool GetGreyTrade() const { return m_GreyTrade; }
    // No reference is added.
    VhTrafo* GetLimitFunction() const { return m_LimitFunc.Get(); }
    virtual void SetErrorHook(VhInvErrorHook* hook, bool adopt);
    // A CIE target is kept in the metric's own colour type.
    virtual void SetTarget(const VhVector& colour);
    virtual VhVector& GetStartValue(VhVector& out);
    virtual VhVector& Solve(VhVector& out, const VhVector& start);
    // The grey trade's search for a device value of four or more channels; the value is kept
    // where the search finds nothing nearer.
    VhVector& TradeGreyForBlack(VhVector& device);

    double Error(VhVector& residual, VhVector& point) override;

    // Stays in force for every following Apply; an empty vector removes it.
    void SetStartValue(const VhVector& value);
    const VhVector& GetExplicitStartValue() const { return m_StartValue; }
    // The settings themselves, 0 for the defaults.
    double GetMinStepSetting() const { return m_MinStepSetting; }
    double GetStartStepSetting() const { return m_StartStepSetting; }
    // Negative ids keep the metric.
    void SetMetric(int32_t metric);
    int32_t GetMetric() const { return m_Difference.GetType(); }
    // weight 0 turns the penalty off; it acts on references whose grey component lies above the
    // threshold.
    void SetInkPenalty(double weight, double threshold);
    // Targets at or below the darkest colour get the darkest device value without a search.
    void SetDarkColour(const VhVector& colour, const VhVector& value);
    const VhVector& GetDarkColour() const { return m_DarkColour; }
    const VhVector& GetDarkValue() const { return m_DarkValue; }

protected:
    VhColorDifference m_Difference;
    VhObjectPtr<VhInkLimitTrafo> m_InkLimit;
    VhObjectPtr<VhTrafo> m_LimitFunc;
    bool m_GreyTrade = false;
    VhObjectPtr<VhInvErrorHook> m_ErrorHook;
    double m_InkWeight = 0.0;
    double m_InkThreshold = 1.0;
    VhVector m_Target;
    // The target as the metric's colour 1, prepared once for the searches' many comparisons.
    VhColorDifference::First m_TargetFirst;
    VhVector m_Result;
    double m_LastError = 0.0;
    double m_ErrorLimit;
    VhVector m_StartValue;
    VhVector m_StartUsed;
    double m_StartStepSetting = 0.0;
    double m_MinStepSetting = 0.0;
    double m_RhoSetting = 0.0;
    VhVector m_DarkColour;
    VhVector m_DarkValue;
    // The global settings as they were when the inverse was made.
    int32_t m_Flags;
    double m_DefaultRho;

private:
    double InkPenalty(const VhVector& device) const;
    // The limit function's answer for device, after the grey trade where that is on.
    VhVector Limited(const VhVector& device) const;
    bool IsBelowDarkColour() const;
};

// Starts every search at the device value of the nearest colour of a grid sampled from the
// forward transform (once per forward transform), or of the cube's surface when that fits better.
class VhInvColorTrafoEx : public VhInvColorTrafo
{
public:
    VhInvColorTrafoEx() = default;

    VH_CAST_CLASS(VhInvColorTrafoEx, VhInvColorTrafo)
    // Empties the sampled grids; they are sampled again on the next Apply.
    void SetRefTrafo(VhTrafo* trafo, bool adopt) override;
    // Overwrites the start step with three quarters of the step of the grid it took the value from.
    VhVector& GetStartValue(VhVector& out) override;

    // Samples the forward transform: the whole grid at that link quality, the surface at -1.
    virtual void PrepareStartSearch(int32_t quality);
    // Starts the searches from the grids of an inverse prepared before on an equal forward
    // transform, copied when first needed (on the thread that searches): the same start values
    // without sampling again. The prepared one must not change after.
    void SetStartSearchFrom(VhInvColorTrafoEx* prepared);

    const VhFindNextColorTrafo& GetNextColorFinder() const { return m_NextColorFinder; }
    const VhFindNextColorOnSurfaceTrafo& GetSurfaceFinder() const { return m_SurfaceFinder; }

private:
    void CopyStartSearch(const VhInvColorTrafoEx& prepared);

    VhObjectPtr<VhInvColorTrafoEx> m_StartSearchFrom;
    VhFindNextColorTrafo m_NextColorFinder;
    VhFindNextColorOnSurfaceTrafo m_SurfaceFinder;
    double m_GridStep = 0.0;
    double m_SurfaceGridStep = 0.0;
};
