#pragma once

#include "VhTrafo.h"

#include <cstdint>

class VhLinkGenericTrafo;

// Normalised channel values (0..1) to one value through the operation of a mode with a parameter
// p. The result is mixed with the first value a by the strength; strength 0 passes a unchanged
// whatever the mode.
class VhChannelModeTrafo : public VhTrafo
{
public:
    VhChannelModeTrafo(double strength, int32_t mode, double parameter);

    int32_t GetDstDim(int32_t) const override { return 1; }
    VhColorType GetDstType(VhColorType srcType) const override;

protected:
    double m_Strength;
    double m_Parameter;
    int32_t m_Mode;
};

// One value a through a tone operation: a (mode 0), a x p (1), a + p (2), a to the power p (3).
class VhApplyChannelTrafo : public VhChannelModeTrafo
{
public:
    using VhChannelModeTrafo::VhChannelModeTrafo;

    VH_CAST_CLASS(VhApplyChannelTrafo, VhChannelModeTrafo)
    int32_t GetSrcDim() const override { return 1; }
    VhColorType GetSrcType() const override;
    // An unknown mode is VhArgErr.
    VhVector Apply(const VhVector& in) override;

    // Samples the operation into the link's input curves (quality 2, ranges 0..1).
    void LinkInto(VhLinkGenericTrafo& link);
};

// A pair (base a, blend b) through one of the blend modes of image editors (multiply, screen,
// overlay, dodge, burn, the light and difference modes, and 22 the unsharp step with the
// threshold p).
class VhMergeChannelTrafo : public VhChannelModeTrafo
{
public:
    using VhChannelModeTrafo::VhChannelModeTrafo;

    VH_CAST_CLASS(VhMergeChannelTrafo, VhChannelModeTrafo)
    int32_t GetSrcDim() const override { return 2; }
    VhColorType GetSrcType() const override;
    // An unknown mode is VhArgErr. Modes 11, 12 and 19 may leave 0..1: no clamping.
    VhVector Apply(const VhVector& in) override;

    // Samples the operation into the link's grid (65 points per axis, ranges 0..1).
    void LinkInto(VhLinkGenericTrafo& link);
};
