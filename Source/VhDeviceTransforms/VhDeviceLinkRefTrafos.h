#pragma once

#include "VhColorException.h"
#include "VhColorSeparation.h"
#include "VhLinearization.h"
#include "VhObjectPtr.h"
#include "VhTrafo.h"
#include "VhTrafoList.h"
#include "VhVector.h"

#include <cstdint>

// Device links count black as the fourth channel; every black rule of the link reads this index.
constexpr int32_t VhLinkBlackChannel = 3;
// Reference flag: the reference's black stays within four times the source's black.
constexpr int32_t VhLinkRefPreserveZeroBlack = 1;

// A device colour as CMYK for the black rules: gray becomes (0, 0, 0, gray), other colours of
// fewer than four channels are converted, the rest are taken as they are.
VhVector VhLinkColorAsCMYK(const VhVector& in);

// Reference-colour transforms steer the numerical inverse further down a device link, colour by
// colour: each sees the source device colour, derives the device value the inverse should stay
// near (and, by inverse kind, a black share, amount or range) and passes its input on unchanged.
// They carry per-colour state into the inverse, so a chain serves one thread at a time.
class VhSetRefColorTrafo : public VhRefTrafo
{
public:
    // The inverse is retained.
    explicit VhSetRefColorTrafo(VhTrafo* inverse);

    VhVector Apply(const VhVector& in) override;

protected:
    // SetReferenceValue of the parametric inverse; nothing without one.
    void HandReference(const VhVector& value);
};

// Steers from the colour after the source model: that colour through a PCS-to-device transform,
// corrected by an exception against the source colour (the reference vector, fed at the chain's
// front).
class VhPCSSetRefColorTrafo : public VhSetRefColorTrafo
{
public:
    explicit VhPCSSetRefColorTrafo(VhTrafo* inverse);

    VhVector Apply(const VhVector& in) override;

    // Both retained; null clears.
    void SetPCSToDevice(VhTrafo* trafo);
    void SetException(VhColorException* exception);

private:
    VhObjectPtr<VhTrafo> m_PCSToDevice;
    VhObjectPtr<VhColorException> m_Exception;
};

// Keeps the source's separation unless the separation found from the PCS colour carries more
// black for its gray component.
class VhNormalizedPCSCalcRefColorTrafo : public VhSetRefColorTrafo
{
public:
    VhNormalizedPCSCalcRefColorTrafo(VhTrafo* inverse, VhTrafo* pcsToDevice, bool adopt,
                                     int32_t flags);

    VhVector Apply(const VhVector& in) override;

private:
    VhObjectPtr<VhTrafo> m_PCSToDevice;
    int32_t m_Flags;
};

// The source black mapped through the link's black curve.
class VhBlackLinearizeSetRefColorTrafo : public VhSetRefColorTrafo
{
public:
    // The curve is copied; with adopt the caller's reference of the inverse is taken over.
    VhBlackLinearizeSetRefColorTrafo(const VhCurveLinearization& curve, VhTrafo* inverse,
                                     bool adopt);

    VhVector Apply(const VhVector& in) override;

private:
    VhCurveLinearization m_BlackCurve;
};

// The CMY part separated anew (source model, then a custom separation's inverse), keeping at least
// the black the source adds beyond its gray; also the start value of the search.
class VhCMYKPlusKSetRefColorTrafo : public VhSetRefColorTrafo
{
public:
    explicit VhCMYKPlusKSetRefColorTrafo(VhTrafo* inverse);

    VhVector Apply(const VhVector& in) override;

    void SetSeparationList(VhTrafoList* list);

private:
    VhObjectPtr<VhTrafoList> m_SeparationList;
};

// The source's black less 20.
class VhBlackMinus20SetRefColorTrafo : public VhSetRefColorTrafo
{
public:
    explicit VhBlackMinus20SetRefColorTrafo(VhTrafo* inverse);

    VhVector Apply(const VhVector& in) override;
};

// Black only: the source's gray value as the black of CMYK white.
class VhSetBlackOnlyRefColorTrafo : public VhSetRefColorTrafo
{
public:
    explicit VhSetBlackOnlyRefColorTrafo(VhTrafo* inverse);

    VhVector Apply(const VhVector& in) override;
};

// The black share of a keep-separation inverse moved by the ink adjustments (fractions -1..1).
class VhInkControlSetRefColorTrafo : public VhTrafo
{
public:
    VhInkControlSetRefColorTrafo(VhTrafo* inverse, double replaceCMY, double addBlack,
                                 double addCMY, int32_t flags);

    VhVector Apply(const VhVector& in) override;

private:
    VhObjectPtr<VhTrafo> m_Inverse;
    double m_ReplaceCMY;
    double m_AddBlack;
    double m_AddCMY;
    int32_t m_Flags;
};

// Rich three-colour shadows get more black the darker they are, which lowers their total ink.
class VhCompensateTACSetRefColorTrafo : public VhTrafo
{
public:
    explicit VhCompensateTACSetRefColorTrafo(VhTrafo* inverse);

    VhVector Apply(const VhVector& in) override;

    void SetStrength(double strength) { m_Strength = strength; }
    double GetStrength() const { return m_Strength; }

private:
    VhObjectPtr<VhTrafo> m_Inverse;
    double m_Strength = 50.0;
};

// The source's black raised toward the black a separation gives its CMY part.
class VhOverlaySeparationSetRefColorTrafo : public VhTrafo
{
public:
    // Without a separation a smooth one with a black start from replaceCMY is made.
    VhOverlaySeparationSetRefColorTrafo(VhTrafo* separation, double replaceCMY, double addBlack,
                                        double blackLimit, int32_t flags, VhTrafo* inverse,
                                        bool adopt);

    VhVector Apply(const VhVector& in) override;

    virtual VhVector ComputeReference(const VhVector& color, double replaceCMY, double addBlack,
                                      double blackLimit, int32_t flags);

private:
    VhObjectPtr<VhTrafo> m_Inverse;
    VhObjectPtr<VhTrafo> m_Separation;
    double m_ReplaceCMY;
    double m_AddBlack;
    double m_BlackLimit;
    int32_t m_Flags;
};

// Hands a black-amount inverse the share of the most black the source uses.
class VhInkSavingSetRefColorTrafo : public VhTrafo
{
public:
    VhInkSavingSetRefColorTrafo(double replaceCMY, double blackLimit, int32_t flags,
                                VhTrafo* inverse, bool adopt);

    VhVector Apply(const VhVector& in) override;

    virtual double ComputeBlackAmount(const VhVector& color);

private:
    VhObjectPtr<VhTrafo> m_Inverse;
    VhColorSeparationBase m_Separation{0, VhColorTypeCMYK};
    double m_ReplaceCMY;
    double m_BlackLimit;
    int32_t m_Flags;
};

// Tries compensation strengths 0, 10 .. 90 on the test colour of three full channels and leaves
// the one with the least inverse error (a later one only when more than 1 better).
void VhTuneShadowCompensation(VhTrafo* linkChain, VhTrafo* inverse,
                              VhCompensateTACSetRefColorTrafo* compensation);
