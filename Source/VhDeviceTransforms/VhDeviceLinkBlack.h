#pragma once

#include "VhColorException.h"
#include "VhColorLinearization.h"
#include "VhLinearization.h"
#include "VhObjectPtr.h"
#include "VhTrafo.h"
#include "VhVector.h"

#include <cstdint>

// The black steps of a device link. Black is the fourth channel, values in percent; the flags are
// the colour-exception flags of the link's first word.

// In front of the conversion: a solid black under black overprint enters as a moderate black tied
// to its gray component; otherwise black above the threshold enters at the threshold.
class VhPreProcessColorTrafo : public VhTrafo
{
public:
    VhPreProcessColorTrafo(uint32_t flags, double threshold);

    VhVector Apply(const VhVector& in) override;

    void SetThreshold(double threshold) { m_Threshold = threshold; }

private:
    uint32_t m_Flags;
    double m_Threshold;
};

// After the conversion, with the colour that entered the link as reference vector: solid black
// stays solid, and source black above the threshold is carried into the destination black.
class VhPostProcessColorTrafo : public VhRefTrafo
{
public:
    // The curve's samples are copied.
    VhPostProcessColorTrafo(uint32_t flags, double threshold, const VhCurveLinearization& curve);

    VhVector Apply(const VhVector& in) override;

    void SetThreshold(double threshold) { m_Threshold = threshold; }

private:
    uint32_t m_Flags;
    double m_Threshold;
    VhCurveLinearization m_BlackCurve;
};

// Full ink of every CMYK channel in the source stays full ink.
class VhFullBlackColorTrafo : public VhRefTrafo
{
public:
    VhFullBlackColorTrafo() = default;

    VhVector Apply(const VhVector& in) override;

private:
    VhVector m_FullInk;
};

// The ink limit the inverse applies to its device values, with the black bounded along the
// black curve by the source's black and total.
class VhDLClipColorTrafo : public VhRefTrafo
{
public:
    explicit VhDLClipColorTrafo(const VhCurveLinearization& curve);

    VhVector Apply(const VhVector& in) override;
    void SetRefVector(const VhVector& v) override;

    // Retained; null clears.
    void SetInkLimitTrafo(VhTrafo* inkLimit);
    double GetBlackLimit() const { return m_BlackLimit; }

private:
    VhObjectPtr<VhTrafo> m_InkLimit;
    VhCurveLinearization m_BlackCurve;
    double m_BlackLimit = 100.0;
};

// The tone curves of both sides (gray balance for three channels) and the curve from source black
// to the destination black of the same relative lightness. Chains map device values to colours.
void VhComputeLinkLinearizations(VhTrafo* srcChain, VhTrafo* dstChain, int32_t intent,
                                 VhColorLinearization& srcLinearization,
                                 VhColorLinearization& dstLinearization,
                                 VhCurveLinearization& blackCurve);

// The lowest black threshold (percent) whose bypass still keeps a grid chart within tolerance of
// the converted colours; 100 for link types that need none.
double VhAutoBlackBypass(VhTrafo* linkChain, VhTrafo* dstChain, int32_t linkType,
                         int32_t intent);

// An exception that carries the source's tone values into the link. One reference for the caller.
VhColorException* VhToneValueException(const VhMatrix& srcRamps, const VhMatrix& srcColors,
                                       const VhMatrix& linkRamps, const VhMatrix& linkColors);
// The same measured through the source model and through link and destination; null when an
// argument is null.
VhColorException* VhPreserveTVIException(VhTrafo* linkChain, VhTrafo* srcModel,
                                         VhTrafo* dstChain);
