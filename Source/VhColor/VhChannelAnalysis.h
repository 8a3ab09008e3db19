#pragma once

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

    void* CastTo(const char* name) override;
    const char* ClassName() const override;

    // The device channels of cyan, magenta, yellow and black, negative for a role without one;
    // the remaining channels follow in increasing order. An identity order leaves the table
    // empty. One channel in two roles is VhArgErr.
    void SetCMYKOrder(int32_t cyan, int32_t magenta, int32_t yellow, int32_t black);
};

// Per step of a ramp of one channel from paper to its solid through the transform, the tone
// value minus the nominal one: method 1 colorimetric, 2 by density (Murray-Davies), others by
// where the colour lies between paper and solid in colour difference. values gives the step
// count; nominal gives the steps' fractions (empty: evenly spaced from 0 to 1).
void VhCalcRampToneValues(int32_t channel, VhTrafo* trafo, const VhVector& nominal,
                          VhVector& values, int32_t method);
