#pragma once

#include "VhObjectPtr.h"
#include "VhString.h"
#include "VhVector.h"

#include <cstdint>

class VhGamut;
class VhInvColorTrafo;
class VhInvColorTrafoBalanceColorants;
class VhLimitVectorFunc;
class VhTrafo;
class VhTrafoList;

// Decides from a device's forward model (device values to colour) what black a printer should
// get: the ink maximum of its darkest colour, with its total, and whether the smooth GCR or the
// most-black rule suits it when the user asked for "Auto". Ink maxima and totals are percent.
// Without a device model every search hands its input back.
class VhAutoSeparation
{
public:
    // Modes of AdjustMaxInk; values other than 1 to 7 behave as ModeAuto.
    static constexpr int32_t ModeAuto = 0;
    static constexpr int32_t ModeLock = 1;
    static constexpr int32_t ModeBalanceCMY = 2;
    static constexpr int32_t ModeAutoCMY = 3;
    static constexpr int32_t ModeEqualCMY = 4;
    static constexpr int32_t ModeProfile = 5;
    static constexpr int32_t ModeAdobeBPC = 6;
    static constexpr int32_t ModeAutoProfile = 7;
    // A white adaptation of this value is chosen from the device's darkness.
    static constexpr double AutoWhiteAdaptation = -100.0;

    VhAutoSeparation();
    VhAutoSeparation(VhTrafo* trafo, bool adopt, double whiteAdaptation);
    VhAutoSeparation(const VhAutoSeparation&) = delete;
    VhAutoSeparation& operator=(const VhAutoSeparation&) = delete;
    virtual ~VhAutoSeparation();

    // The black up to which more black still darkens the device's solid black; in's black when
    // the limit lies within 2 of it.
    virtual VhVector& FindBlackLimit(VhVector& out, const VhVector& in);
    // The darkest neutral within an ink maximum of full cyan, magenta and yellow; in itself when
    // it carries less of those three.
    virtual VhVector& NeutralFromFullCMY(VhVector& out, const VhVector& in);
    // Moves ink among cyan, magenta and yellow until the colour matches the reference's chroma
    // (the member reference, else neutral, when reference is empty).
    virtual VhVector& Balance(VhVector& out, const VhVector& in, const VhVector& reference);
    virtual VhVector& AutoMaxInk(VhVector& out, const VhVector& in);
    virtual VhVector& AutoCMY(VhVector& out, const VhVector& in);
    // As AutoMaxInk, balanced to the chroma of the black-limited ink maximum itself.
    virtual VhVector& AutoMaxInkToReference(VhVector& out, const VhVector& in);
    // Normalises the ink maximum and its total, adjusted as the mode says. Modes 5 and 6 need a
    // profile and are VhArgErr here.
    virtual void AdjustMaxInk(VhVector& inkMax, double& total, int32_t mode, double extra);
    // The device model is retained (the caller keeps its reference) and adapted automatically.
    virtual void AdjustMaxInkForTrafo(VhTrafo* trafo, VhVector& inkMax, double& total, int32_t mode,
                                      double extra);
    // "MaxK" for a name of "Auto" (in any case) when most black keeps the device's grey axis
    // better inside its gamut; every other name comes back as it is.
    virtual VhString ChooseBlackGeneration(const VhString& name, const VhVector& inkMax,
                                           double blackStart, double blackWidth, double total);
    // The darkest neutral the device prints within the ink maximum in.
    virtual VhVector& DarkestNeutral(VhVector& out, const VhVector& in);
    // Whether separation b keeps the grey axis inside the gamut better than a.
    virtual bool IsBetter(VhTrafo* a, VhTrafo* b);
    // How far the grey axis of the device separated through the CMY-to-device separation leaves
    // its gamut; 0 without a device model or separation.
    virtual double GrayAxisError(VhTrafo* separation);
    // The chroma summed over the hull points of nine grey-axis points that lie outside the gamut
    // towards the reference colour.
    virtual double GrayAxisDeviation(const VhGamut& gamut, const VhVector& reference);
    virtual VhVector& BalanceStep(VhVector& out, const VhVector& in, const VhVector& reference);

    // Replaces the device list's contents: the model (null for none; adopt takes over the
    // caller's reference), then, for a non-zero adaptation, a white adaptation of that share of
    // the way from the device's white to D50.
    void SetDeviceTrafo(VhTrafo* trafo, bool adopt, double whiteAdaptation);
    void SetMinTotal(double total) { m_MinTotal = total; }
    double GetMinTotal() const { return m_MinTotal; }
    // A colour whose chroma the balance aims at when given none; empty aims at neutral.
    void SetReferenceColor(const VhVector& color) { m_ReferenceColor = color; }
    bool HasDevice() const;
    // No reference is added.
    VhTrafoList* GetDeviceList() const { return m_DeviceList.Get(); }

    static VhString AutoSeparationModeName(int32_t mode);

private:
    VhVector ColorOf(const VhVector& device) const;
    // The search every operation shares: the device list as model, DeltaE-76, and with an ink
    // limit when inkMax is given.
    void PrepareSearch(VhInvColorTrafo& search, const VhVector* inkMax) const;
    // The black scan of BalanceStep; false when it failed.
    bool ScanBlack(VhVector& f, VhVector& w, const VhVector& h,
                   VhInvColorTrafoBalanceColorants& balance, VhLimitVectorFunc& limit);

    VhObjectPtr<VhTrafoList> m_DeviceList;
    double m_MinTotal = 0.0;
    VhVector m_ReferenceColor;
};

// The mode whose name the text contains, names searched from mode 7 down so that "AutoProfile"
// wins over "Profile" and "Auto"; fallback when none is there.
int32_t VhAutoSeparationModeFromText(const VhString& text, int32_t fallback);
