#pragma once

#include "VhColorTrafo.h"
#include "VhMatrix.h"
#include "VhVector.h"

#include <cstdint>

// Applies the ink limits of a printing device to device colours (CMY, CMYK, GRAY, n-colour; RGB
// is worked on as CMY and returned as RGB; other colours pass unchanged): the black a colour may
// carry for its gray component, the total area coverage and a maximum per channel, in percent.
//
// The transform prepares itself for the colour type of its input; until something needs
// limiting it returns its input.
class VhInkLimitTrafo : public VhColorTrafo
{
public:
    // Mode values: the balance correction of the ink-sum scaling, and the choice of the weight
    // with which dark colours are limited towards the ink maximum's sum (neither: the default).
    static constexpr int32_t ModeBalance = 1;
    static constexpr int32_t ModeSoftWeight = 2;
    static constexpr int32_t ModeStrongWeight = 4;

    // Pass 400 and an empty vector for no limits.
    VhInkLimitTrafo(double totalLimit, const VhVector& inkMax);

    VH_CAST_CLASS(VhInkLimitTrafo, VhColorTrafo)
    VhVector Apply(const VhVector& in) override;

    // The three limits in their fixed order, on a colour of the prepared type.
    virtual VhVector& LimitInk(VhVector& out, const VhVector& in);
    // A device colour type (else VhWrongDataType); limits and ink maximum are brought to its
    // channel count.
    virtual void SetColorType(VhColorType type);
    virtual VhVector& LimitTotal(VhVector& out, const VhVector& in);
    virtual VhVector& ClipChannels(VhVector& out, const VhVector& in);
    virtual VhVector& LimitBlack(VhVector& out, const VhVector& in);

    // Up to 100 gives 100, 0 or less 200.
    void SetTotalLimit(double total);
    double GetTotalLimit() const { return m_TotalLimit; }
    // RGB vectors are taken as CMY.
    void SetChannelLimits(const VhVector& limits);
    void SetChannelLimit(double limit);
    const VhVector& GetChannelLimits() const { return m_ChannelLimits; }
    void SetInkMax(const VhVector& inkMax);
    VhVector GetInkMax() const { return m_InkMax; }
    void SetMode(int32_t mode) { m_Mode = mode; }
    int32_t GetMode() const { return m_Mode; }
    // The colour type the limits are prepared for; 0 until the first colour or SetColorType.
    VhColorType GetPreparedType() const { return m_ChannelLimits.GetType(); }
    bool IsLimiting() const { return m_Active; }

protected:
    void Unprepare() { m_ChannelLimits.SetType(0); }

    // Its colour type is the prepared type.
    VhVector m_ChannelLimits;
    VhVector m_InkMax;
    double m_TotalLimit = 400.0;
    bool m_Active = false;
    int32_t m_Mode = ModeBalance;
};

// Scales instead of clipping: each colour is the multilinear blend of the limited corners of the
// device cube, so an input of 100 in one channel maps to that channel's limit. Near full ink the
// result is pulled to the ink maximum.
class VhScaledInkLimitTrafo : public VhInkLimitTrafo
{
public:
    // The corner table has 2^n columns; more channels than this fail with VhDimMismatch.
    static constexpr int32_t MaxChannels = 16;

    explicit VhScaledInkLimitTrafo(double totalLimit);

    VH_CAST_CLASS(VhScaledInkLimitTrafo, VhInkLimitTrafo)
    VhVector& LimitInk(VhVector& out, const VhVector& in) override;
    void SetColorType(VhColorType type) override;

private:
    VhMatrix m_Corners;
};

// Lets values outside 0..100 through where the limits left them at the range end, for profile
// builders that extrapolate. Colours of up to three channels pass unchanged.
class VhInkLimitExTrafo : public VhInkLimitTrafo
{
public:
    VhInkLimitExTrafo(double totalLimit, const VhVector& inkMax);

    VH_CAST_CLASS(VhInkLimitExTrafo, VhInkLimitTrafo)
    VhVector Apply(const VhVector& in) override;
};

// Brings a colour whose channel sum exceeds limit down to it: black (channel 3) stays and the other
// channels are scaled; with balance a share of cyan is moved to magenta and yellow for the scaling
// and moved back after it. Colours within the limit come back unchanged; RGB is worked on as CMY.
VhVector VhLimitInkSum(const VhVector& in, double limit, bool balance);
