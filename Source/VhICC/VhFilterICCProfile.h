#pragma once

#include "VhColorType.h"
#include "VhVector.h"

#include <cstdint>

class VhICCProfile;
class VhProgress;
class VhTrafo;
class VhChannelOrderTrafo;

// Changes the version 2 LUT tags of a profile in place: their curves or grid values pass through
// the filter transform. Version 4 LUT tags are left alone.
class VhFilterICCProfile
{
public:
    VhFilterICCProfile() = default;
    VhFilterICCProfile(const VhFilterICCProfile&) = delete;
    VhFilterICCProfile& operator=(const VhFilterICCProfile&) = delete;
    virtual ~VhFilterICCProfile();

    // Without adopt the object is retained; with adopt the caller's reference is taken over.
    virtual void SetProfile(VhICCProfile* profile, bool adopt);
    virtual VhICCProfile* GetProfile() const { return m_Profile; }
    virtual void SetTrafo(VhTrafo* trafo, bool adopt);

    // Input side: the new curve is old(filter(x)); output side: filter(old(x)). Curves shorter
    // than 256 samples come back with 256.
    virtual void FilterCurves(uint32_t signature, bool inputSide);
    // Every grid value; with curves the values are filtered as the tag's curves see them.
    // Progress is reported at most every 200 ms.
    virtual void FilterGrid(uint32_t signature, bool withCurves, VhProgress* progress);
    // Each channel through the transform on its own, the others at 0.
    virtual VhVector& FilterCurveValue(VhVector& out, const VhVector& color);
    // The transform of the grid value; empty (nothing stored) without a transform.
    virtual VhVector& FilterGridValue(VhVector& out, const VhVector& input, const VhVector& value);

protected:
    VhTrafo* GetTrafo() const { return m_Trafo; }

private:
    VhICCProfile* m_Profile = nullptr;
    VhTrafo* m_Trafo = nullptr;
};

// Grid values through the transform, or kept as they are without one.
class VhLUTTACFilterICCProfile : public VhFilterICCProfile
{
public:
    VhVector& FilterGridValue(VhVector& out, const VhVector& input, const VhVector& value) override;
};

// The transform of the grid input (the table read at reordered coordinates), or the value.
class VhLUTInputChannelOrderFilterICCProfile : public VhFilterICCProfile
{
public:
    VhVector& FilterGridValue(VhVector& out, const VhVector& input, const VhVector& value) override;
};

// Limits the total area coverage of a LUT tag's grid.
void VhApplyInkLimitToTable(VhICCProfile* profile, uint32_t signature, double total);
// Reorders device channels in the six A2B and B2A tables: the A2B tables read their old values at
// inputs through the order, the B2A tables deliver their device values through its inverse.
void VhApplyChannelOrder(VhICCProfile* profile, VhChannelOrderTrafo* channelOrder);
// Smooths the grid of one LUT tag.
void VhSmoothProfileTable(VhICCProfile* profile, uint32_t signature);
// Lifts the dark lightness at the input of 'B2A0' (intent 0) or 'B2A2' (intent 2) step by step
// until the detected black point reaches the device black of the perceptual transform; a table
// that never reaches it is restored.
void VhApplyBPCLCorrection(VhICCProfile* profile, int32_t intent);
