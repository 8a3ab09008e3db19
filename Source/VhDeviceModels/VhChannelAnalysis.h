#pragma once

#include "VhMatrix.h"
#include "VhTrafoTools.h"
#include "VhVector.h"

#include <cstdint>

// Puts device channels into CMYK-first order. The table keeps the base's direction: entry j is
// the device channel of ink role j (cyan, magenta, yellow, black, then the others), so the
// forward transform scatters a CMYK-first value into device order and the inverse gathers a
// device value into CMYK-first order.
class VhColorOrderTrafo : public VhChannelOrderTrafo
{
public:
    VhColorOrderTrafo() = default;

    VH_CAST_CLASS(VhColorOrderTrafo, VhChannelOrderTrafo)

    // The device channels of cyan, magenta, yellow and black, negative for a role without one;
    // the remaining channels follow in increasing order. An identity order leaves the table
    // empty. One channel in two roles is VhArgErr.
    void SetCMYKOrder(int32_t cyan, int32_t magenta, int32_t yellow, int32_t black);
    // The order of the ink roles that the model's solids show; no model leaves no order.
    void SetOrderFromTrafo(VhTrafo* model);
    // The order of the ink roles that the measured solids of a chart pair show. Pairs of
    // different patch counts are VhDimMismatch, no patches VhArgErr; the order stays as it was.
    void SetOrderFromData(const VhMatrix& device, const VhMatrix& measured);
};

// The device channels of a model (device value -> colour) that play cyan, magenta, yellow and
// black, judged by the colours of the channels' solids; -1 for a role no channel plays, any out
// pointer may be null. No model is VhArgErr.
void VhFindCMYKChannels(VhTrafo* model, int32_t* cyan, int32_t* magenta, int32_t* yellow,
                        int32_t* black);
// 0..2: the colour lies in the hue sector between the solids of the model's device channels
// (i + 1) mod 3 and (i + 2) mod 3. No model, or one of fewer than three channels, is VhArgErr.
int32_t VhFindHueSector(VhTrafo* model, const VhVector& color);

// Per step of a ramp of one channel from paper to its solid through the transform, the tone
// value minus the nominal one: method 1 colorimetric, 2 by density (Murray-Davies), others by
// where the colour lies between paper and solid in colour difference. values gives the step
// count; nominal gives the steps' fractions (empty: evenly spaced from 0 to 1).
void VhCalcRampToneValues(int32_t channel, VhTrafo* trafo, const VhVector& nominal,
                          VhVector& values, int32_t method);
