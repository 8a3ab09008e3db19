#pragma once

#include "VhColorLinearization.h"
#include "VhMatrix.h"
#include "VhTrafo.h"

#include <cstdint>

class VhTrafoList;

// Routes the channels of one device onto those of another through a weight matrix (one row per
// output channel), then sends every output channel through its own curve, so one input ink can
// be split between a light and a dark ink.
class VhInkSplitTrafo : public VhTrafo
{
public:
    // No channels until SetChannels.
    VhInkSplitTrafo();

    VH_CAST_CLASS(VhInkSplitTrafo, VhTrafo)
    int32_t GetSrcDim() const override;
    int32_t GetDstDim(int32_t srcDim) const override;
    VhColorType GetSrcType() const override;
    VhColorType GetDstType(VhColorType srcType) const override;
    VhVector Apply(const VhVector& in) override;

    // Zero weights, with identity a 1 on the diagonal, and identity curves for the output type.
    virtual void SetChannels(int32_t inputs, int32_t outputs, bool identity);
    virtual void SetWeight(int32_t input, int32_t output, double weight);
    // The same mapping as steps of a chain: type check, matrix, curves, channel count and type.
    virtual void AppendToList(VhTrafoList& list) const;
    // Percentages: the dark ink starts at darkStart and reaches darkMax at full input; the light
    // ink rises with lightSlope towards lightMax. Out-of-range values leave the curves alone.
    virtual void SetSplitCurves(int32_t darkChannel, int32_t lightChannel, double darkStart,
                                double darkMax, double lightSlope, double lightMax);
    // A per-channel curve transform over the output type.
    virtual void SetLinearization(VhTrafo* trafo);

private:
    VhMatrix m_Weights;
    VhColorLinearization m_Linearization;
};
