/*
 * Inverts a forward transform numerically, searching for the device value whose colour comes
 * closest to a wanted one. Apply fixes the target, picks a start value and lets Solve run a
 * minimiser, which calls back into Error and ComputeError for its trial points. Target, start and
 * result are members shared by these steps, so one object works on one colour at a time.
 * VhInvColorTrafoEx replaces the plain start value by the nearest of sampled device values and
 * fits the first step to the sampling grid.
 */
#include "VhInvColorTrafo.h"

#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhGlobalData.h"
#include "VhInkLimitTrafo.h"
#include "VhSplitRun.h"
#include "VhThread.h"

#include <algorithm>
#include <cmath>

void* VhInvTrafo::CastTo(const char* name)
{
    return VhStrEqual(name, "VhInvTrafo") ? this : VhTrafo::CastTo(name);
}

const char* VhInvTrafo::ClassName() const
{
    return "VhInvTrafo";
}

// The global defaults are copied here, so a later change of them does not reach the limit, flags
// or rho of an existing object.
VhInvColorTrafo::VhInvColorTrafo()
    : m_ErrorLimit(gInvColorDefaultErrLimit), m_Flags(gInvColorFlags),
      m_DefaultRho(gInvColorDefaultRho)
{
}

VhInvColorTrafo::~VhInvColorTrafo() = default;

// Source and destination are those of the forward transform exchanged; without one, dimensions and
// types are 0.
int32_t VhInvColorTrafo::GetSrcDim() const
{
    VhTrafo* forward = GetRefTrafo();
    return forward ? forward->GetDstDim(0) : 0;
}

int32_t VhInvColorTrafo::GetDstDim(int32_t) const
{
    VhTrafo* forward = GetRefTrafo();
    return forward ? forward->GetSrcDim() : 0;
}

VhColorType VhInvColorTrafo::GetSrcType() const
{
    VhTrafo* forward = GetRefTrafo();
    return forward ? forward->GetDstType(0) : 0;
}

VhColorType VhInvColorTrafo::GetDstType(VhColorType) const
{
    VhTrafo* forward = GetRefTrafo();
    return forward ? forward->GetSrcType() : 0;
}

// The order matters: the start value may be derived from the target, and m_StartUsed has to be
// stored before Solve because InkPenalty reads it during the search. The caller gets an unshared
// copy, so changing it leaves m_Result alone.
VhVector VhInvColorTrafo::Apply(const VhVector& in)
{
    SetTarget(in);
    VhVector start;
    GetStartValue(start);
    m_Result = start;
    m_StartUsed = start.Unshared();
    VhVector solved;
    Solve(solved, m_Result);
    m_Result = solved;
    TradeGreyForBlack(m_Result);
    VhVector out;
    PostProcess(out, m_Result);
    m_Result = out;
    return m_Result.Unshared();
}

void VhInvColorTrafo::ReadParams(VhDataBase&) {}

void VhInvColorTrafo::WriteParams(VhDataBase&) {}

VhVector& VhInvColorTrafo::GetNullValue(VhVector& out) const
{
    out = VhVector(GetDstDim(0), GetDstType(0));
    return out;
}

double VhInvColorTrafo::GetError() const
{
    return m_LastError;
}

VhVector& VhInvColorTrafo::GetTarget(VhVector& out) const
{
    out = m_Target.Unshared();
    return out;
}

VhVector& VhInvColorTrafo::GetResult(VhVector& out) const
{
    out = m_Result.Unshared();
    return out;
}

// A hook replaces the whole computation, the limiting included. Otherwise the device value is
// limited in place, so the caller's point moves to the value that was really judged. An empty
// colour asks for the forward transform to be run; a filled one is taken as the known colour of
// the device value.
double VhInvColorTrafo::ComputeError(VhVector& residual, VhVector& colour, VhVector& device)
{
    if (m_ErrorHook.Get()) return m_ErrorHook->ErrorHook(*this, residual, colour, device);
    LimitDeviceValue(device, device);
    if (colour.GetSize() == 0)
    {
        VhTrafo* forward = GetRefTrafo();
        if (!forward)
            VH_THROW_MSG(VhInvalidTrafo, "the inverse has no forward transform to compute the "
                                         "colour of a device value");
        // The limit function shapes the colour being judged but is not written back to the device
        // value, so the search goes on in unprocessed values.
        VhVector processed;
        PostProcess(processed, device);
        colour = forward->Apply(processed);
    }
    if (m_Target.GetType() != 0 && colour.GetType() != m_Target.GetType())
        colour = VhConvertColor(m_Target.GetType(), colour);
    m_Difference.DeltaComponents(residual, m_TargetFirst, colour);
    const double error = m_Difference.DeltaFromComponents(residual);
    // The penalty needs a fourth channel, which InkPenalty reads without a check of its own.
    if (m_InkWeight <= 0.0 || device.GetSize() <= 3) return error;
    const double penalty = InkPenalty(device);
    residual.InsertAt(residual.GetSize(), penalty);
    // The larger of the two counts, not their sum: with a colour error of 0.5, a penalty of 0.3
    // and a weight of 2 the result is 0.6, while a colour error of 3 hides the penalty.
    return std::max(error, penalty * m_InkWeight);
}

// Makes a mixture with more of the fourth channel cheaper than one of the other inks: 50, 40, 40,
// 20 costs 0.05 + 0.26 + 0.02 = 0.33, while 10, 0, 0, 60 costs 0.01 + 0.02 + 0.06 = 0.09.
double VhInvColorTrafo::InkPenalty(const VhVector& device) const
{
    const int32_t n = device.GetSize();
    double coloured = 0.0;
    for (int32_t i = 0; i < n; ++i)
        if (i != 3) coloured += device[i];
    double p =
        0.001 * std::max({device[0], device[1], device[2]}) + 0.002 * coloured + 0.001 * device[3];
    // A threshold up to 0.1 applies the penalty in full. Above that it fades in with the smallest
    // channel of the start value, which stays the same throughout one search. From 10 on the ramp
    // is 10 wide, so t = 20 and a minimum of 25 give half; below 10 it ends at twice the
    // threshold, so t = 4 and 6 give half.
    const double t = m_InkThreshold;
    if (t <= 0.1) return p;
    const VhVector& reference = m_StartUsed.GetSize() > 3 ? m_StartUsed : device;
    const double grey = reference.Min();
    if (t >= 10.0) return p * std::clamp((grey - t) / 10.0, 0.0, 1.0);
    return p * std::clamp((grey - t) / t, 0.0, 1.0);
}

double VhInvColorTrafo::GetErrorLimit() const
{
    return m_ErrorLimit;
}

// A negative limit brings back the current global default; zero is accepted as a limit.
void VhInvColorTrafo::SetErrorLimit(double limit)
{
    m_ErrorLimit = limit < 0.0 ? gInvColorDefaultErrLimit : limit;
}

void VhInvColorTrafo::SetMinStep(double step)
{
    m_MinStepSetting = step;
}

// Zero or less means a thousandth of the device type's scale, 0.1 on a scale of 100.
double VhInvColorTrafo::GetMinStep() const
{
    return m_MinStepSetting > 0.0 ? m_MinStepSetting : 0.001 * VhColorTypeScale(GetDstType(0));
}

void VhInvColorTrafo::SetStartStep(double step)
{
    m_StartStepSetting = step;
}

// Zero or less means half the device type's scale. VhInvColorTrafoEx sets 0 on purpose to return
// to this default.
double VhInvColorTrafo::GetStartStep() const
{
    return m_StartStepSetting > 0.0 ? m_StartStepSetting : 0.5 * VhColorTypeScale(GetDstType(0));
}

void VhInvColorTrafo::SetRho(double rho)
{
    m_RhoSetting = rho;
}

double VhInvColorTrafo::GetRho() const
{
    return m_RhoSetting > 0.0 ? m_RhoSetting : m_DefaultRho;
}

// The ink limit and the range check come last, so they also hold for what the limit function
// returns.
VhVector& VhInvColorTrafo::PostProcess(VhVector& out, const VhVector& device)
{
    if (m_LimitFunc.Get())
        LimitDeviceValue(out, Limited(device));
    else
        LimitDeviceValue(out, device);
    return out;
}

// Both arguments may be the same object, as in ComputeError, so the result is finished in a local
// before it is assigned.
VhVector& VhInvColorTrafo::LimitDeviceValue(VhVector& out, const VhVector& device)
{
    VhVector limited = m_InkLimit.Get() ? m_InkLimit->Apply(device) : device.Unshared();
    VhLimitColor(limited, m_MinStepSetting);
    out = limited;
    return out;
}

void VhInvColorTrafo::SetInkLimit(VhInkLimitTrafo* inkLimit, bool adopt)
{
    m_InkLimit = VhObjectPtr<VhInkLimitTrafo>(inkLimit, adopt);
}

void VhInvColorTrafo::SetLimitFunction(VhTrafo* limit, bool adopt)
{
    m_LimitFunc = VhObjectPtr<VhTrafo>(limit, adopt);
}

void VhInvColorTrafo::SetErrorHook(VhInvErrorHook* hook, bool adopt)
{
    m_ErrorHook = VhObjectPtr<VhInvErrorHook>(hook, adopt);
}

// The colour is brought to the forward transform's output type first and, if that is a CIE type,
// on to the space the metric works in. The metric's first operand is prepared once here for all
// trial points, so SetMetric has to be called before the target is set.
void VhInvColorTrafo::SetTarget(const VhVector& colour)
{
    const VhColorType type = GetSrcType();
    m_Target = type != 0 ? VhConvertColor(type, colour) : colour.Unshared();
    if (VhIsCIEColorType(m_Target.GetType()))
        m_Target = VhConvertColor(m_Difference.GetColorType(m_Target.GetType()), m_Target);
    m_Difference.SetFirst(m_TargetFirst, m_Target);
}

VhVector& VhInvColorTrafo::GetStartValue(VhVector& out)
{
    const VhVector& from = m_StartValue.GetSize() > 0 ? m_StartValue : m_Target;
    const VhColorType type = GetDstType(0);
    LimitDeviceValue(out, type != 0 ? VhConvertColor(type, from) : from);
    return out;
}

// True inside a cone below the dark colour that widens by one unit of a*b* distance per unit of
// L*. At 3 below, a distance of 3.5 gives 0.5 and passes, while 4.5 gives 1.5 and fails. Without a
// dark colour the test is off.
bool VhInvColorTrafo::IsBelowDarkColour() const
{
    if (m_DarkColour.GetSize() == 0) return false;
    const VhVector target = VhConvertColor(VhColorTypeLab, m_Target);
    const VhVector dark = VhConvertColor(VhColorTypeLab, m_DarkColour);
    const double dL = target[0] - dark[0];
    return dL <= 0.0 && std::hypot(target[1] - dark[1], target[2] - dark[2]) + dL < 1.0;
}

VhVector& VhInvColorTrafo::Solve(VhVector& out, const VhVector& start)
{
    VhVector x = start.Unshared();
    VhVector residual;
    if (IsBelowDarkColour())
    {
        // A dark value of another type than the start value cannot stand in for it: the start
        // value is kept, still without a search.
        if (m_DarkValue.GetType() == x.GetType()) x = m_DarkValue.Unshared();
        m_LastError = Error(residual, x);
        out = x;
        return out;
    }
    // The start value's own error decides whether a search is needed at all.
    m_LastError = Error(residual, x);
    double step = GetStartStep();
    const double rho = GetRho();
    VhMinimizeHookePlus minimizer;
    minimizer.SetMinStep(GetMinStep());
    minimizer.SetTargetError(m_ErrorLimit);
    // Outside the gamut the error never reaches the limit: once steps around the point gain less
    // than this, smaller ones only polish a device value whose colour stays put. Such a search
    // mostly starts at the nearest sample of the gamut's surface and stays there: its start step
    // and a shrunk one that both gain nothing end it.
    minimizer.SetMinGain(MinGain, MinGainIterations);
    // Optional coarse pass with the squared step factor, 0.25 for a rho of 0.5. It moves x in
    // place, and the finer pass continues from there.
    if (m_ErrorLimit < m_LastError && (m_Flags & 1) != 0)
    {
        minimizer.SetStepFactor(rho * rho);
        minimizer.SetStartStep(step);
        m_LastError = minimizer.Minimize(this, x);
    }
    if (m_ErrorLimit < m_LastError)
    {
        // The finer pass starts with half the step or five times the remaining error, whichever is
        // smaller: a step of 50 and an error of 2 give 10. This also holds when the coarse pass
        // was skipped.
        step = std::min(step * 0.5, m_LastError * 5.0);
        minimizer.SetStepFactor(rho);
        minimizer.SetStartStep(step);
        m_LastError = minimizer.Minimize(this, x);
    }
    out = x;
    return out;
}

// Called by the minimiser for a trial point. The empty colour makes ComputeError run the forward
// transform, and the point may come back limited.
double VhInvColorTrafo::Error(VhVector& residual, VhVector& point)
{
    VhVector colour;
    return ComputeError(residual, colour, point);
}

void VhInvColorTrafo::SetStartValue(const VhVector& value)
{
    m_StartValue = value.Unshared();
}

// A negative metric leaves the current one in place.
void VhInvColorTrafo::SetMetric(int32_t metric)
{
    if (metric >= 0) m_Difference.SetType(metric);
}

void VhInvColorTrafo::SetInkPenalty(double weight, double threshold)
{
    m_InkWeight = weight;
    m_InkThreshold = threshold;
}

void VhInvColorTrafo::SetDarkColour(const VhVector& colour, const VhVector& value)
{
    m_DarkColour = colour.Unshared();
    m_DarkValue = value.Unshared();
}

// Samples, grid steps and the prepared source belong to the old forward transform and are dropped,
// so the next start value prepares anew. SetStartSearchFrom therefore has to follow this call, not
// precede it.
void VhInvColorTrafoEx::SetRefTrafo(VhTrafo* trafo, bool adopt)
{
    m_NextColorFinder.Build(nullptr, 0);
    m_SurfaceFinder.Build(nullptr, 0);
    m_GridStep = 0.0;
    m_SurfaceGridStep = 0.0;
    m_StartSearchFrom = VhObjectPtr<VhInvColorTrafoEx>();
    SetStartStep(0.0);
    VhInvColorTrafo::SetRefTrafo(trafo, adopt);
}

void VhInvColorTrafoEx::PrepareStartSearch(int32_t quality)
{
    VhTrafo* forward = GetRefTrafo();
    if (forward)
    {
        // The nearest colours' index is built beside the surface samples, which alone run the
        // forward transform then.
        m_NextColorFinder.SampleGrid(forward, quality);
        VhRunPieces(
            2, std::min(2, VhProcessorCount()),
            [&](int32_t piece, int32_t)
            {
                if (piece == 0)
                    m_NextColorFinder.Index();
                else
                    m_SurfaceFinder.Build(forward, -1);
            },
            VhPiecesFinished());
    }
    else
    {
        m_NextColorFinder.Build(nullptr, quality);
        m_SurfaceFinder.Build(nullptr, -1);
    }
    const double scale = VhColorTypeScale(GetDstType(0));
    const int32_t n = m_NextColorFinder.GetGridSize(), s = m_SurfaceFinder.GetGridSize();
    // Distance between neighbouring grid values: 11 points on a scale of 100 give 10. Fewer than
    // three points give 0, which selects the default start step.
    m_GridStep = n >= 3 ? scale / (n - 1) : 0.0;
    m_SurfaceGridStep = s >= 3 ? scale / (s - 1) : 0.0;
    SetStartStep(m_GridStep);
}

// Just remembers the source; its samples are copied when the first start value is needed, so they
// should be ready by then.
void VhInvColorTrafoEx::SetStartSearchFrom(VhInvColorTrafoEx* prepared)
{
    m_StartSearchFrom = VhObjectPtr<VhInvColorTrafoEx>(prepared);
}

void VhInvColorTrafoEx::CopyStartSearch(const VhInvColorTrafoEx& prepared)
{
    m_NextColorFinder.CopySamples(prepared.m_NextColorFinder);
    m_SurfaceFinder.CopySamples(prepared.m_SurfaceFinder);
    m_GridStep = prepared.m_GridStep;
    m_SurfaceGridStep = prepared.m_SurfaceGridStep;
    SetStartStep(m_GridStep);
}

VhVector& VhInvColorTrafoEx::GetStartValue(VhVector& out)
{
    const VhColorType type = GetDstType(0);
    if (m_StartValue.GetSize() > 0)
    {
        LimitDeviceValue(out, type != 0 ? VhConvertColor(type, m_StartValue) : m_StartValue);
        return out;
    }
    // Sampling is put off until a colour without a set start value arrives. Copying from a
    // prepared object saves running the forward transform over the grid again.
    if (m_NextColorFinder.GetSrcType() == 0)
    {
        if (m_StartSearchFrom.Get())
            CopyStartSearch(*m_StartSearchFrom);
        else
            PrepareStartSearch(0);
    }
    VhVector t = m_Target;
    const VhColorType finderType = m_NextColorFinder.GetSrcType();
    if (VhIsKnownColorType(t.GetType()) && finderType != 0) t = VhConvertColor(finderType, t);
    VhVector b = m_NextColorFinder.Apply(t);
    // Three quarters of a grid cell, 7.5 for a grid step of 10, as the solution is expected near
    // the nearest sample. It is set for each colour because the surface branch or the fallback may
    // have changed it for the one before.
    SetStartStep(0.75 * m_GridStep);
    const VhColorType bType = b.GetType();
    // A nearest value with a channel at either end of its range lies on the edge of the device
    // space, so the surface samples are tried too. They replace it when strictly closer, and the
    // step then follows their grid.
    if (b.GetSize() > 0 && VhIsDeviceColorType(bType) &&
        (b.Min() <= VhColorChannelMin(bType, 0) || b.Max() >= VhColorChannelMax(bType, 0)))
    {
        if (m_Difference.GetType() >= 0)
            m_SurfaceFinder.GetDifference().SetType(m_Difference.GetType());
        VhVector e = m_SurfaceFinder.Apply(t);
        if (m_NextColorFinder.GetLastDistance() > m_SurfaceFinder.GetLastDistance())
        {
            b = e;
            SetStartStep(0.75 * m_SurfaceGridStep);
        }
    }
    // Without a sample the converted target has to do, and as it may be far off, the step returns
    // to the wide default.
    if (b.GetSize() == 0)
    {
        VhInvColorTrafo::GetStartValue(b);
        SetStartStep(0.0);
    }
    out = b;
    return out;
}
