/*
 * Searches for per-channel curves that, placed before a forward device model, bring its output
 * nearer to the measured chart. A run turns parameters into curves, rates them by Lab distance and
 * goes back to the starting curves if the outcome is worse. One optimiser shapes a single curve
 * shared by the channels and refines it in passes; the other puts a gamma per channel in front of
 * the curves it is given. Samples and a model have to be set before a run, while the start curve
 * from data needs the samples alone.
 */
#include "VhOptimizeLinearization.h"

#include "VhBuildColorModel.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhError.h"
#include "VhMathSort.h"
#include "VhStatistics.h"
#include "VhString.h"

#include <algorithm>
#include <cmath>

namespace
{
// Where a colour lies between white and black, 0 at white; kept off the ends so that a curve
// through it still rises.
double PositionBetween(const VhVector& color, const VhVector& white, const VhVector& black)
{
    // Distances of 30 to white and 70 to black give 0.3; 0.5 is used when both are zero, where
    // there is nothing to divide by.
    const double toWhite = white.Distance(color);
    const double toBlack = black.Distance(color);
    const double position = toWhite + toBlack > 0.0 ? toWhite / (toWhite + toBlack) : 0.5;
    return std::clamp(position, 0.01, 0.99);
}

// Curve 0 through the points, every other channel a copy of it.
void FitCommonCurve(VhColorLinearization& curves, const VhVector& x, const VhVector& y)
{
    VhCurveLinearization& first = curves.GetCurve(0);
    first.Fit(x, y, VhCurveLinearization::FitSmoothSpline, VhCurveLinearization::FittedSamples);
    // The fitted values are read once and copied, so the channels end up with the same curve
    // whatever they held before.
    const VhVector values = first.GetValues();
    for (int32_t i = 1; i < curves.GetCount(); ++i)
        curves.GetCurve(i).SetValues(values);
}
} // namespace

void VhOptimizeLinearizationBase::SetSamples(const VhMatrix& device, const VhMatrix& measured)
{
    if (device.GetCols() != measured.GetCols())
        VH_THROW_MSG(VhDimMismatch, VhString::Format("%d device samples and %d measured samples",
                                                     device.GetCols(), measured.GetCols())
                                        .CStr());
    if (VhColorTypeChannels(device.GetType()) != device.GetRows())
        VH_THROW_MSG(VhWrongDataType,
                     VhString::Format("device samples of %d rows typed %s", device.GetRows(),
                                      VhColorTypeName(device.GetType()).CStr())
                         .CStr());
    m_DeviceSamples = device;
    m_MeasuredSamples = measured;
    // Converted once here, since each error evaluation compares against it.
    VhConvertColorMatrix(m_MeasuredLab, VhColorTypeLab, measured);
}

void VhOptimizeLinearizationBase::SetModel(VhTrafo* model, bool adopt)
{
    m_Model = VhObjectPtr<VhTrafo>(model, adopt);
}

double VhOptimizeLinearizationBase::Error(VhVector& residual, VhVector& params)
{
    RequireModelAndSamples();
    VhColorLinearization curves(m_DeviceSamples.GetType());
    // Clipping changes the caller's vector, so the search goes on from the admissible point that
    // was actually rated.
    ClipParams(params);
    ApplyParams(curves, params);
    VhColorLinearization inner(m_BaseCurves);
    // The trial curves act on the samples first and the base curves on their output, the order in
    // which Optimize joins them at the end.
    const VhMatrix device = inner.ApplyMatrix(curves.ApplyMatrix(m_DeviceSamples));
    VhMatrix lab;
    VhConvertColorMatrix(lab, VhColorTypeLab, m_Model->ApplyMatrix(device));
    const double error = VhColumnDistances(m_MeasuredLab, lab, nullptr).PNorm(1.5);
    residual = VhVector(1);
    residual.GetValueRef(0) = error;
    return error;
}

double VhOptimizeLinearizationBase::ErrorOf(const VhColorLinearization& curves)
{
    RequireModelAndSamples();
    VhColorLinearization own(curves);
    VhMatrix lab;
    VhConvertColorMatrix(lab, VhColorTypeLab,
                         m_Model->ApplyMatrix(own.ApplyMatrix(m_DeviceSamples)));
    return VhColumnDistances(m_MeasuredLab, lab, nullptr).PNorm(1.5);
}

void VhOptimizeLinearizationBase::Optimize(VhColorLinearization& curves)
{
    VhMinimizeHookeEx search;
    SetUpSearch(search);
    MatchDeviceType(curves);
    const VhColorLinearization start(curves);
    // Measured before the curves are reset, as the yardstick for KeepBetter.
    const double startError = ErrorOf(start);
    m_BaseCurves = curves;
    curves.Reset();
    VhVector params = StartParams();
    search.Minimize(this, params);
    ApplyParams(curves, params);
    // The curves present before stay the outer part.
    curves.AppendLinearization(m_BaseCurves);
    KeepBetter(curves, start, startError);
}

void VhOptimizeLinearizationBase::RequireSamples() const
{
    if (m_DeviceSamples.GetCols() == 0)
        VH_THROW_MSG(VhArgErr, "no samples to optimise linearization curves on");
}

void VhOptimizeLinearizationBase::RequireModelAndSamples() const
{
    if (!m_Model.Get()) VH_THROW_MSG(VhPtrInvalid, "no device model to optimise curves for");
    RequireSamples();
}

void VhOptimizeLinearizationBase::SetUpSearch(VhMinimizeHookeEx& search)
{
    search.SetTargetError(1.0);
    search.SetMaxIterations(100);
    search.SetStartStep(0.1);
}

void VhOptimizeLinearizationBase::MatchDeviceType(VhColorLinearization& curves) const
{
    if (curves.GetSrcType() != m_DeviceSamples.GetType())
        curves.SetColorType(m_DeviceSamples.GetType());
}

void VhOptimizeLinearizationBase::KeepBetter(VhColorLinearization& curves,
                                             const VhColorLinearization& start, double startError)
{
    // Resampling the composed curves can cost a little of what the search gained.
    if (ErrorOf(curves) > startError) curves = start;
}

void VhOptimizeLinearity::Optimize(VhColorLinearization& curves)
{
    VhMinimizeHookeEx search;
    SetUpSearch(search);
    // Identity curves of the device type, because both Error and InitFromData run the samples
    // through the base curves.
    m_BaseCurves = VhColorLinearization(m_DeviceSamples.GetType());
    MatchDeviceType(curves);
    const VhColorLinearization start(curves);
    const double startError = ErrorOf(start);
    if (curves.IsIdentity(-1.0)) InitFromData(curves);
    // The base curves are the identity here: the passes' result needs no composition.
    for (m_Level = 0; m_Level <= m_LastLevel; ++m_Level)
    {
        // Each pass starts from the previous result, read on a finer grid; m_Level is a member
        // because ParamsFromCurves takes the number of points from it.
        VhVector params = ParamsFromCurves(curves);
        search.Minimize(this, params);
        ApplyParams(curves, params);
    }
    KeepBetter(curves, start, startError);
}

void VhOptimizeLinearity::ClipParams(VhVector& params)
{
    params.Clip(0.0, 1.0);
    // Sorting after clipping turns 0.6, 0.4, 1.2 into 0.4, 0.6, 1.0.
    VhSortVector(&params).Sort();
}

VhVector VhOptimizeLinearity::StartParams()
{
    VhVector params(1);
    params.GetValueRef(0) = 0.5;
    return params;
}

void VhOptimizeLinearity::ApplyParams(VhColorLinearization& curves, const VhVector& params)
{
    const int32_t m = params.GetSize();
    if (m == 0)
    {
        curves.Reset();
        return;
    }
    VhVector x(m + 2);
    VhVector y(m + 2);
    for (int32_t i = 1; i <= m; ++i)
    {
        // Three parameters sit at x = 0.25, 0.5 and 0.75. Entry 0 of x and y is not written: the
        // start of the curve at (0, 0) relies on a new vector being zero-filled.
        x.GetValueRef(i) = double(i) / double(m + 1);
        y.GetValueRef(i) = params[i - 1];
    }
    x.GetValueRef(m + 1) = 1.0;
    y.GetValueRef(m + 1) = 1.0;
    FitCommonCurve(curves, x, y);
}

VhVector VhOptimizeLinearity::ParamsFromCurves(const VhColorLinearization& curves) const
{
    // Read through the curves rather than their samples: gammas and identities have none.
    const int32_t inner = 2 * m_Level + 1;
    VhVector params(inner);
    const int32_t count = curves.GetCount();
    for (int32_t c = 0; c < count; ++c)
    {
        const VhCurveLinearization curve = curves.GetCurve(c);
        // Dividing while summing gives the channels' mean. Level 1 reads at 1/4, 1/2 and 3/4,
        // level 2 at 1/6 to 5/6; the middle point belongs to every level.
        for (int32_t i = 0; i < inner; ++i)
            params.GetValueRef(i) += curve.Evaluate(double(i + 1) / double(inner + 1)) / count;
    }
    return params;
}

void VhOptimizeLinearity::SetLastLevel(int32_t level)
{
    // A negative level would leave Optimize without a single pass; 0 gives one pass with one inner
    // point.
    if (level < 0)
        VH_THROW_MSG(VhArgErr, VhString::Format("last curve refinement level %d", level).CStr());
    m_LastLevel = level;
}

void VhOptimizeLinearity::InitFromData(VhColorLinearization& curves)
{
    RequireSamples();
    const VhColorType type = m_DeviceSamples.GetType();
    VhColorLinearization base(m_BaseCurves);
    const VhMatrix device = base.ApplyMatrix(m_DeviceSamples);
    const VhVector mean = VhMatrixRowMeans(device);
    double devicePosition =
        PositionBetween(mean, VhWhiteColor(type), VhDefaultColor(type, VhBlackAllInks));

    VhObjectPtr<VhTrafo> model(VhBuildColorModel(device, m_MeasuredSamples, VhModelFine, nullptr),
                               true);
    // The mean device value and the colour a model predicts for it form the mid-tone pair, so no
    // chart sample has to lie at that value.
    const VhVector color = model->Apply(mean);
    double colorPosition = PositionBetween(color, VhWhiteColor(color.GetType()),
                                           VhDefaultColor(color.GetType(), VhBlackAllInks));
    // RGB values rise towards white.
    if (type == VhColorTypeRGB)
    {
        // Positions count from white, where an RGB channel is at its top, so position 0.3 becomes
        // channel value 0.7. For inks, 0 is already white and nothing is flipped.
        devicePosition = 1.0 - devicePosition;
        colorPosition = 1.0 - colorPosition;
    }
    curves.SetColorType(type);
    FitCommonCurve(curves, VhVector(3, 0, 0.0, devicePosition, 1.0),
                   VhVector(3, 0, 0.0, colorPosition, 1.0));
}

void VhOptimizeBalance::ClipParams(VhVector& params)
{
    params.Clip(0.5, 2.0);
}

VhVector VhOptimizeBalance::StartParams()
{
    VhVector params(m_DeviceSamples.GetRows());
    // Gamma 1 in each channel leaves the base curves as they are, so the search starts from the
    // present error.
    params.Fill(1.0);
    return params;
}

void VhOptimizeBalance::ApplyParams(VhColorLinearization& curves, const VhVector& params)
{
    if (params.GetSize() == 0)
    {
        curves.Reset();
        return;
    }
    // Curves without a parameter are left untouched, and surplus parameters are ignored.
    const int32_t n = std::min(params.GetSize(), curves.GetCount());
    for (int32_t i = 0; i < n; ++i)
        curves.GetCurve(i).SetCurveCode(params[i]);
}
