/*
 * Fits device colours to measurements through multilinear corner weights. The parameter transform
 * normalises a device colour and expands it into those weights, and the fit hands it to a
 * least-squares transform. Two helpers work on the sample matrices, with one colour per column:
 * one drops unbalanced device colours together with their measurements, the other rates how
 * strongly a unit step in each channel is perceived.
 */
#include "VhNeugebauerModel.h"

#include "VhColorDifference.h"
#include "VhColorTrafo.h"
#include "VhHyperSquareTrafo.h"
#include "VhObject.h"
#include "VhObjectPtr.h"

VhSrc2NeugebauerParamTrafo::VhSrc2NeugebauerParamTrafo(bool dropFirstCorner)
    : m_DropFirstCorner(dropFirstCorner)
{
}

void* VhSrc2NeugebauerParamTrafo::CastTo(const char* name)
{
    return VhStrEqual(name, "VhSrc2NeugebauerParamTrafo") ? this : VhSrc2ParamTrafo::CastTo(name);
}

const char* VhSrc2NeugebauerParamTrafo::ClassName() const
{
    return "VhSrc2NeugebauerParamTrafo";
}

VhVector VhSrc2NeugebauerParamTrafo::Apply(const VhVector& in)
{
    VhVector norm;
    VhColorToNorm(norm, in);
    VhVector weights = VhHyperSquareTrafo::Weights(VhHyperSquareMultilinear, norm);
    // Multilinear weights sum to 1, so the dropped one follows from the others; three channels
    // then give 7 parameters instead of 8.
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
    // The local pointer gives up its reference on return, so this extra one keeps the model alive
    // and belongs to the caller.
    result->Retain();
    return result;
}

void VhKeepBalancedSamples(VhMatrix& device, VhMatrix& measured)
{
    // Runs backwards because removing a column shifts the later ones, which have been handled by
    // then.
    for (int32_t j = device.GetCols() - 1; j >= 0; --j)
    {
        VhVector norm;
        VhColorToNorm(norm, device.GetColumn(j));
        if (norm.GetSize() == 0) continue;
        const double low = norm.Min();
        const double high = norm.Max();
        // Rejects colours whose channels differ too much near either end. Low 0.05 with high 0.9
        // goes, as 0.06 < 0.09; low 0.2 with high 1.0 goes, as 0.08 > 0.01; low 0.1 with high 0.9
        // stays.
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
            VhVector lower(color);
            VhVector upper(color);
            // Half a unit to either side makes a step of exactly one unit centred on the colour.
            lower.GetValueRef(j) -= 0.5;
            upper.GetValueRef(j) += 0.5;
            sensitivity(j, i) = metric.Difference(lower, upper);
        }
    }
    return sensitivity;
}
