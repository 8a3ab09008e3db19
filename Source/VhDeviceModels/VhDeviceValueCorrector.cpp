/*
 * Corrects printed device values with the colours measured on the print and builds device links
 * from the result. Correct works patch by patch: it pushes the forward model's colour by the
 * measured error, inverts the pushed colour near the old separation and checks the step through
 * the forward model. CorrectedLink fits a new model to the corrected values, while CorrectLink
 * lays them as interpolation points over an existing link. With more than four source channels
 * both put tone curves for the extra channels in front.
 */
#include "VhDeviceValueCorrector.h"

#include "VhBuildColorModel.h"
#include "VhCalcColorLinearization.h"
#include "VhColorDifference.h"
#include "VhColorLinearization.h"
#include "VhColorTrafo.h"
#include "VhError.h"
#include "VhFindInterpolationPoints.h"
#include "VhGeneralInterpolation.h"
#include "VhInterpolationPointSet.h"
#include "VhObjectPtr.h"
#include "VhParametricInvColorTrafo.h"
#include "VhProgress.h"
#include "VhTrafoList.h"

#include <algorithm>
#include <chrono>

namespace
{
// Channels beyond CMYK get tone curves of their own in a corrected link.
constexpr int32_t kCorrectorFittedChannels = 4;

// The tone curves that carry the extra channels of the chart's print to their targets; the
// first four channels stay as they are.
VhColorLinearization* CorrectorExtraChannelCurves(const VhMatrix& source, const VhMatrix& measured,
                                                  const VhMatrix& targets)
{
    VhObjectPtr<VhColorLinearization> curves(new VhColorLinearization(source.GetType()), true);
    VhCalcRefColorLinearization calculator(source, measured, source, targets);
    calculator.Compute(*curves);
    // The calculator fills the curves of all channels; the first four are reset because the model
    // or the interpolation behind the curves corrects those.
    for (int32_t i = 0; i < kCorrectorFittedChannels && i < curves->GetCount(); ++i)
        curves->GetCurve(i).SetIdentity();
    VhColorLinearization* result = curves.Get();
    // The local pointer drops its reference on return, so this one is the caller's.
    result->Retain();
    return result;
}
} // namespace

VhMatrix& VhDeviceValueCorrector::Correct(VhMatrix& out, VhTrafo* forward, const VhMatrix& device,
                                          const VhMatrix& measured, const VhMatrix& targets,
                                          VhMatrix* aims, VhProgress* progress) const
{
    if (!forward) VH_THROW_MSG(VhArgErr, "device values are corrected through a forward transform");
    const int32_t columns = device.GetCols();
    if (measured.GetCols() < columns || targets.GetCols() < columns)
        VH_THROW_MSG(VhDimMismatch,
                     VhString::Format("%d device values, %d measured and %d target colours",
                                      columns, measured.GetCols(), targets.GetCols())
                         .CStr());
    // Starting from the old device values means that a patch skipped below, or one without a
    // reachable aim, comes out unchanged. out is assigned only after the loop, so it may be the
    // same matrix as device.
    VhMatrix result = device;
    result.Unshare();
    VhObjectPtr<VhInvColorTrafoKeepSeparation> inverse(new VhInvColorTrafoKeepSeparation(1), true);
    inverse->SetRefTrafo(forward, false);
    inverse->SetMetric(metric);
    // Patches that the loop skips keep their target as aim, since only corrected patches overwrite
    // their column.
    if (aims) VhConvertColorMatrix(*aims, VhColorTypeLab, targets);
    const double limit = inverse->GetErrorLimit();
    const double scale = VhColorTypeScale(device.GetType());
    VhColorDifference difference;
    auto reported = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < columns; ++i)
    {
        const auto now = std::chrono::steady_clock::now();
        if (progress && now - reported > std::chrono::milliseconds(200))
        {
            progress->SetProgress(columns > 1 ? double(i) / (columns - 1) : 0.0);
            reported = now;
        }
        const VhVector t = targets.GetColumn(i), m = measured.GetColumn(i), d = device.GetColumn(i);
        const VhVector c = forward->Apply(d);
        // The measured error decides whether a patch is touched at all; the forward model's own
        // error only weakens the push further down.
        const double measuredError = difference.Difference(t, m);
        if (measuredError <= limit || measuredError <= threshold) continue;
        const double modelError = difference.Difference(t, c);
        // The push shrinks as the model's distance from the target grows against the measured one:
        // errors of 6 measured and 2 modelled give 6 / 8 = 0.75, and a model that hits the target
        // gives the full push of 1.
        double q = measuredError / (modelError + measuredError);
        VhVector aim;
        // The reference value must be set before both calls of the inverse for this patch, as it
        // ties them to the separation of d.
        inverse->SetReferenceValue(d);
        // The inverse answers within its error limit and in its own separation, which in the
        // shadows can lie several percent from d for the very colour d prints: the patch moves
        // by the inverse's step from c to the aim. A colour the inverse cannot reach itself, or a
        // step too far for that slope, takes the inverse's answer.
        const VhVector ownAnswer = inverse->Apply(c);
        // The error belongs to the latest Apply, so it has to be read before the loop inverts the
        // first aim.
        const bool stepFromOwnAnswer = inverse->GetError() < 1.0;
        // The measured error in the colours' own type, so that the aim is a push of c.
        const VhVector push =
            VhSubtractVectors(VhConvertColor(c.GetType(), t), VhConvertColor(c.GetType(), m));
        // Each failed aim halves the push until it is 0.1 or less. From 0.75 the tries are 0.75,
        // 0.375 and 0.1875; the next value, 0.09375, ends the loop and the patch keeps its device
        // value. The test follows the halving, so even a starting push below 0.1 is tried once.
        while (true)
        {
            aim = VhAddVectors(c, VhScaleVector(q, push));
            aim.SetType(c.GetType());
            const VhVector f = inverse->Apply(aim);
            if (inverse->GetError() < 1.0)
            {
                VhVector moved = f;
                if (stepFromOwnAnswer)
                {
                    // The inverse's offset cancels out in the difference: with d at 40, an own
                    // answer of 43 and 46 for the aim, the channel moves to 43 and not to 46. The
                    // clamp keeps the sum within the device range.
                    for (int32_t r = 0; r < moved.GetSize(); ++r)
                        moved[r] = std::clamp(d.GetValue(r) + f.GetValue(r) - ownAnswer.GetValue(r),
                                              0.0, scale);
                    // Clamping or a curved model can carry the moved values away from the aim, so
                    // they count only when the forward model puts them within 1.0 of it.
                    if (difference.Difference(aim, forward->Apply(moved)) >= 1.0) moved = f;
                }
                for (int32_t r = 0; r < result.GetRows(); ++r)
                    result(r, i) = moved.GetValue(r);
                break;
            }
            q *= 0.5;
            if (q <= 0.1) break;
        }
        if (aims)
        {
            // Runs after failed tries too, when aim still holds the weakest push that was tried.
            const VhVector lab = VhConvertColor(VhColorTypeLab, aim);
            for (int32_t r = 0; r < 3; ++r)
                (*aims)(r, i) = lab.GetValue(r);
        }
    }
    if (progress) progress->SetProgress(1.0);
    out = result;
    return out;
}

VhTrafo* VhDeviceValueCorrector::CorrectedLink(VhTrafo* destinationModel, const VhMatrix& source,
                                               const VhMatrix& printed, const VhMatrix& measured,
                                               const VhMatrix& targets, VhProgress* progress) const
{
    if (!destinationModel)
        VH_THROW_MSG(VhArgErr, "a corrected link needs the destination's device model");
    VhMatrix corrected;
    Correct(corrected, destinationModel, printed, measured, targets, nullptr, progress);
    VhMatrix device = source;
    device.Unshare();
    // The corners are completed in both matrices together so that their columns stay paired;
    // device is an unshared copy, which keeps the caller's source as it was.
    VhCompleteDeviceCorners(device, corrected);
    VhObjectPtr<VhTrafo> model(VhBuildColorModel(device, corrected, 1, nullptr), true);
    if (source.GetRows() <= kCorrectorFittedChannels)
    {
        // One reference goes with the local pointer on return, the other to the caller.
        model->Retain();
        return model.Get();
    }
    VhObjectPtr<VhColorLinearization> curves(CorrectorExtraChannelCurves(source, measured, targets),
                                             true);
    return new VhTrafoList(curves.Get(), model.Get(), nullptr, nullptr, nullptr, nullptr, false);
}

VhTrafo* VhDeviceValueCorrector::CorrectLink(VhTrafo* link, VhTrafo* destinationModel,
                                             const VhMatrix& source, const VhMatrix& measured,
                                             const VhMatrix& targets, VhProgress* progress) const
{
    if (!link || !destinationModel)
        VH_THROW_MSG(VhArgErr, "a link is corrected with the link and the destination's model");
    VhMatrix entered = source;
    VhObjectPtr<VhColorLinearization> curves;
    if (source.GetRows() > kCorrectorFittedChannels)
    {
        curves = VhObjectPtr<VhColorLinearization>(
            CorrectorExtraChannelCurves(source, measured, targets), true);
        // The link is evaluated and the points are placed behind the curves, because the returned
        // list runs the curves first. Points at the raw source values would lie at the wrong
        // inputs.
        entered = curves->ApplyMatrix(source);
    }
    const VhMatrix printed = link->ApplyMatrix(entered);
    VhMatrix corrected;
    Correct(corrected, destinationModel, printed, measured, targets, nullptr, progress);
    entered.Unshare();
    VhCompleteDeviceCorners(entered, corrected);
    // Sources of up to four channels search with a radius of 0.01, larger ones with 0.1.
    const double radius = link->GetSrcDim() <= kCorrectorFittedChannels ? 0.01 : 0.1;
    // The set takes over this reference; the caller keeps its own.
    link->Retain();
    VhObjectPtr<VhCombinedInterpolationPointSet> points(
        new VhCombinedInterpolationPointSet(new VhGeneralInterpolation(0.001, 100),
                                            new VhFindNextSectorPoints(radius), link, true),
        true);
    points->SetAllPoints(entered, corrected);
    if (!curves.Get())
    {
        points->Retain();
        return points.Get();
    }
    return new VhTrafoList(curves.Get(), points.Get(), nullptr, nullptr, nullptr, nullptr, false);
}
