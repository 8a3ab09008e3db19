/*
 * Predicts device colour as a weighted mix of corner colours, with per-channel curves in front to
 * straighten the device response. When the chart lacks a corner, near-neutral samples, weighted by
 * perceptual sensitivity, go through the current curves into a least-squares fit, and the curves
 * are then optimised against that fit. Each new model is handed to both optimisers together, so
 * they judge curves against the same one. The result is a list that applies the curves first and
 * the model second.
 */
#include "VhNeugebauerModel.h"

#include "VhBuildColorModel.h"
#include "VhColorDifference.h"
#include "VhColorLinearization.h"
#include "VhColorSetAnalysis.h"
#include "VhColorTrafo.h"
#include "VhError.h"
#include "VhHyperSquareTrafo.h"
#include "VhObject.h"
#include "VhObjectPtr.h"
#include "VhOptimizeLinearization.h"
#include "VhString.h"
#include "VhTrafoList.h"

namespace
{
// Refinement levels of the common curve in the two stages of the two-stage build.
constexpr int32_t FirstStageLevel = 1;
constexpr int32_t SecondStageLevel = 3;
} // namespace

VhSrc2NeugebauerParamTrafo::VhSrc2NeugebauerParamTrafo(bool dropFirstCorner)
    : m_DropFirstCorner(dropFirstCorner)
{
}

VhVector VhSrc2NeugebauerParamTrafo::Apply(const VhVector& in)
{
    VhVector norm;
    VhColorToNorm(norm, in);
    // A three-channel position has 8 weights, 7 once corner 0 is dropped; an input exactly at
    // corner 0 is then left with weights that are all 0.
    VhVector weights = VhHyperSquareTrafo::Weights(VhHyperSquareMultilinear, norm);
    if (m_DropFirstCorner && weights.GetSize() > 0) weights.RemoveAt(0);
    weights.SetType(0);
    return weights;
}

VhMinSqrTrafo* VhFitNeugebauerModel(const VhMatrix& device, const VhMatrix& measured,
                                    const VhMatrix& weights, bool rgb)
{
    VhObjectPtr<VhMinSqrTrafo> model(new VhMinSqrTrafo(), true);
    model->SetParamTrafo(new VhSrc2NeugebauerParamTrafo(rgb), true);
    model->Fit(device, measured, weights, nullptr);
    VhMinSqrTrafo* result = model.Get();
    // The smart pointer drops its reference on return, so this extra one is what the caller
    // receives.
    result->Retain();
    return result;
}

void VhKeepBalancedSamples(VhMatrix& device, VhMatrix& measured)
{
    // Counts down because removing a column shifts those after it, which have already been
    // visited.
    for (int32_t j = device.GetCols() - 1; j >= 0; --j)
    {
        VhVector norm;
        VhColorToNorm(norm, device.GetColumn(j));
        if (norm.GetSize() == 0) continue;
        const double low = norm.Min();
        const double high = norm.Max();
        // Values are normalised to 0..1, with 0.01 of slack. Weakest 0.05 against strongest 0.8
        // goes by the first test (0.06 < 0.08); 0.5 against 0.97 goes by the second (0.05 > 0.04).
        if (low + 0.01 < 0.1 * high || 0.1 * (1.0 - low) > (1.0 - high) + 0.01)
        {
            device.RemoveColumn(j);
            if (j < measured.GetCols()) measured.RemoveColumn(j);
        }
    }
}

VhMatrix VhPerceptualSensitivity(const VhMatrix& colors)
{
    VhColorDifference metric(VhColorDifference::Perceptual);
    VhMatrix sensitivity(colors.GetRows(), colors.GetCols(), colors.GetType());
    for (int32_t i = 0; i < colors.GetCols(); ++i)
    {
        const VhVector color = colors.GetColumn(i);
        for (int32_t j = 0; j < colors.GetRows(); ++j)
        {
            // The unit step is centred on the colour: a channel at 50 compares 49.5 with 50.5.
            VhVector lower(color);
            VhVector upper(color);
            lower.GetValueRef(j) -= 0.5;
            upper.GetValueRef(j) += 0.5;
            sensitivity(j, i) = metric.Difference(lower, upper);
        }
    }
    return sensitivity;
}

VhTrafoList* VhBuildLinearizedNeugebauerModel(int32_t mode, const VhMatrix& device,
                                              const VhMatrix& measured)
{
    if (device.GetCols() != measured.GetCols())
        VH_THROW_MSG(VhDimMismatch, VhString::Format("%d device samples and %d measured samples",
                                                     device.GetCols(), measured.GetCols())
                                        .CStr());
    const VhColorType type = device.GetType();
    VhObjectPtr<VhColorLinearization> curves(new VhColorLinearization(type), true);
    VhOptimizeLinearity linearity;
    linearity.SetSamples(device, measured);
    VhOptimizeBalance balance;
    balance.SetSamples(device, measured);
    VhObjectPtr<VhTrafo> model;
    const auto useModel = [&](VhTrafo* trafo)
    {
        model = VhObjectPtr<VhTrafo>(trafo, true);
        linearity.SetModel(model.Get(), false);
        balance.SetModel(model.Get(), false);
    };

    if (VhHasAllCorners(device))
    {
        useModel(VhMakeCornerModel(device, measured));
        linearity.Optimize(*curves);
        balance.Optimize(*curves);
    }
    else
    {
        // The first fit runs the device values through the curves, so they need a start shape
        // before it.
        linearity.InitFromData(*curves);
        VhMatrix neutralDevice(device);
        VhMatrix neutralMeasured(measured);
        // Column removal must not reach the caller's matrices through shared storage.
        neutralDevice.Unshare();
        neutralMeasured.Unshare();
        VhKeepBalancedSamples(neutralDevice, neutralMeasured);
        if (neutralDevice.GetCols() == 0)
            VH_THROW_MSG(VhArgErr, "no near-neutral samples to fit a Neugebauer model to");
        // Weighed after the thinning, so that every weight belongs to a kept sample.
        const VhMatrix weights = VhPerceptualSensitivity(neutralMeasured);
        const bool rgb = type == VhColorTypeRGB;
        // Reads the curves at the time of the call, so the second call refits the model to the
        // curves optimised in between.
        const auto fit = [&]
        {
            return VhFitNeugebauerModel(curves->ApplyMatrix(neutralDevice), neutralMeasured,
                                        weights, rgb);
        };
        useModel(fit());
        if (mode == 1)
        {
            balance.Optimize(*curves);
        }
        else
        {
            linearity.SetLastLevel(FirstStageLevel);
            linearity.Optimize(*curves);
            // Balance follows linearity in each stage, since a linearity run averages the channels
            // into one curve and gives up their separate gammas.
            balance.Optimize(*curves);
            useModel(fit());
            linearity.SetLastLevel(SecondStageLevel);
            linearity.Optimize(*curves);
            balance.Optimize(*curves);
        }
    }
    VhObjectPtr<VhTrafoList> list(new VhTrafoList, true);
    list->Append(curves.Get(), false);
    list->Append(model.Get(), false);
    list->Retain();
    return list.Get();
}
