#pragma once

#include "VhTrafo.h"

#include <cstdint>

class VhLinkGenericTrafo;

// One normalised channel value a (0..1) through a tone operation: a (mode 0), a x p (1), a + p (2),
// a to the power p (3). The result is mixed with a by the strength; strength 0 passes a unchanged
// whatever the mode.
class VhApplyChannelTrafo : public VhTrafo
{
public:
    VhApplyChannelTrafo(double strength, int32_t mode, double parameter);

    void* CastTo(const char* name) override;
    const char* ClassName() const override;
    int32_t GetSrcDim() const override { return 1; }
    int32_t GetDstDim(int32_t) const override { return 1; }
    VhColorType GetSrcType() const override;
    VhColorType GetDstType(VhColorType srcType) const override;
    // An unknown mode is VhArgErr.
    VhVector Apply(const VhVector& in) override;

    // Samples the operation into the link's input curves (quality 2, ranges 0..1).
    void LinkInto(VhLinkGenericTrafo& link);

private:
    double m_Strength;
    double m_Parameter;
    int32_t m_Mode;
};

// A pair of normalised values (base a, blend b) through one of the blend modes of image editors
// (multiply, screen, overlay, dodge, burn, the light and difference modes, and 22 the unsharp
// step with the threshold p), mixed with a by the strength.
class VhMergeChannelTrafo : public VhTrafo
{
public:
    VhMergeChannelTrafo(double strength, int32_t mode, double parameter);

    void* CastTo(const char* name) override;
    const char* ClassName() const override;
    int32_t GetSrcDim() const override { return 2; }
    int32_t GetDstDim(int32_t) const override { return 1; }
    VhColorType GetSrcType() const override;
    VhColorType GetDstType(VhColorType srcType) const override;
    // An unknown mode is VhArgErr. Modes 11, 12 and 19 may leave 0..1: no clamping.
    VhVector Apply(const VhVector& in) override;

    // Samples the operation into the link's grid (65 points per axis, ranges 0..1).
    void LinkInto(VhLinkGenericTrafo& link);

private:
    double m_Strength;
    double m_Parameter;
    int32_t m_Mode;
};
