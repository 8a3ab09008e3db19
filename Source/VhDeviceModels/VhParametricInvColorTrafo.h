#pragma once

#include "VhCIESeparation.h"
#include "VhColorSeparation.h"
#include "VhInvColorTrafo.h"
#include "VhObjectPtr.h"
#include "VhRefArray.h"
#include "VhVector.h"

#include <cstdint>

class VhTrafoList;

// Inverses that search a small parameter vector around a reference device value: the member's
// mapping turns the parameters into a full device value (the other channels come from the
// reference), so each member fixes one separation rule. On devices of more than four channels a
// CIE-driven separation fills the extra channels of the start value.
class VhParametricInvColorTrafo : public VhInvColorTrafo
{
public:
    VH_CAST_CLASS(VhParametricInvColorTrafo, VhInvColorTrafo)
    VhVector Apply(const VhVector& in) override;
    // The reference becomes the middle of the device range; more than four device channels get a
    // CIE-driven separation on the forward transform.
    void SetRefTrafo(VhTrafo* trafo, bool adopt) override;
    VhVector& GetStartValue(VhVector& out) override;
    // The parameters are clamped in place and projected back when the device value they give
    // had to be limited.
    double Error(VhVector& residual, VhVector& point) override;

    virtual void SetReferenceValue(const VhVector& value);
    virtual VhVector& ParamToDevice(VhVector& out, const VhVector& params) = 0;
    virtual VhVector& DeviceToParam(VhVector& out, const VhVector& device) = 0;
    virtual VhVector& ClampParam(VhVector& out, const VhVector& params);

    const VhVector& GetReference() const { return m_Reference; }
    const VhVector& GetLimitedReference() const { return m_LimitedReference; }

protected:
    VhVector m_GivenReference;
    VhVector m_Reference;
    VhVector m_LimitedReference;
    VhObjectPtr<VhCIESeparation> m_ExtraSeparation;
};

// Searches the listed channels.
class VhInvColorTrafoChannels : public VhParametricInvColorTrafo
{
public:
    VH_CAST_CLASS(VhInvColorTrafoChannels, VhParametricInvColorTrafo)
    VhVector& ParamToDevice(VhVector& out, const VhVector& params) override;
    VhVector& DeviceToParam(VhVector& out, const VhVector& device) override;

    // A channel already listed is not added again.
    void AddChannel(int32_t channel);
    void ClearChannels();
    const VhRefArray<int32_t>& GetChannels() const { return m_Channels; }

private:
    VhRefArray<int32_t> m_Channels;
};

// CMY with the black at 0.
class VhInvColorTrafoNoBlack : public VhParametricInvColorTrafo
{
public:
    VH_CAST_CLASS(VhInvColorTrafoNoBlack, VhParametricInvColorTrafo)
    VhVector& ParamToDevice(VhVector& out, const VhVector& params) override;
    VhVector& DeviceToParam(VhVector& out, const VhVector& device) override;
};

// CMY with the other channels of the reference.
class VhInvColorTrafoOptimizeCMY : public VhParametricInvColorTrafo
{
public:
    VH_CAST_CLASS(VhInvColorTrafoOptimizeCMY, VhParametricInvColorTrafo)
    VhVector& ParamToDevice(VhVector& out, const VhVector& params) override;
    VhVector& DeviceToParam(VhVector& out, const VhVector& device) override;
};

// Only the black.
class VhInvColorTrafoOptimizeBlack : public VhParametricInvColorTrafo
{
public:
    VH_CAST_CLASS(VhInvColorTrafoOptimizeBlack, VhParametricInvColorTrafo)
    VhVector& ParamToDevice(VhVector& out, const VhVector& params) override;
    VhVector& DeviceToParam(VhVector& out, const VhVector& device) override;
};

// CMY offsets from the reference whose common grey moves into the black.
class VhInvColorTrafoOptimizeCMYK : public VhParametricInvColorTrafo
{
public:
    VH_CAST_CLASS(VhInvColorTrafoOptimizeCMYK, VhParametricInvColorTrafo)
    VhVector& ParamToDevice(VhVector& out, const VhVector& params) override;
    VhVector& DeviceToParam(VhVector& out, const VhVector& device) override;
    VhVector& ClampParam(VhVector& out, const VhVector& params) override;
};

// CMY with a black of a share of the most the black generation allows.
class VhInvColorTrafoBlackAmount : public VhParametricInvColorTrafo
{
public:
    explicit VhInvColorTrafoBlackAmount(double amount);

    VH_CAST_CLASS(VhInvColorTrafoBlackAmount, VhParametricInvColorTrafo)
    VhVector& ParamToDevice(VhVector& out, const VhVector& params) override;
    VhVector& DeviceToParam(VhVector& out, const VhVector& device) override;

    // Clamped to 0..1.
    void SetBlackAmount(double amount);
    double GetBlackAmount() const { return m_BlackAmount; }
    void SetBlackRange(double low, double high);

private:
    VhColorSeparationBase m_Separation;
    double m_BlackAmount;
    double m_BlackMin = 0.0;
    double m_BlackMax = 100.0;
};

// CMY with the reference's black, raised towards its grey component and kept within what the
// black generation allows.
class VhInvColorTrafoPreferBlack : public VhParametricInvColorTrafo
{
public:
    VhInvColorTrafoPreferBlack(double preferLimit, double preferMax, double blackMin,
                               double blackMax);

    VH_CAST_CLASS(VhInvColorTrafoPreferBlack, VhParametricInvColorTrafo)
    void SetReferenceValue(const VhVector& value) override;
    VhVector& ParamToDevice(VhVector& out, const VhVector& params) override;
    VhVector& DeviceToParam(VhVector& out, const VhVector& device) override;

    void SetBlackPreference(double preferLimit, double preferMax);
    void SetBlackRange(double low, double high);

private:
    VhColorSeparationBase m_Separation;
    double m_BlackPreferLimit;
    double m_BlackPreferMax;
    double m_BlackMin;
    double m_BlackMax;
};

// Searches the means of each colour channel with the black, keeping the reference's share of
// black in its grey.
class VhInvColorTrafoKeepSeparation : public VhParametricInvColorTrafo
{
public:
    explicit VhInvColorTrafoKeepSeparation(int32_t useMean);

    VH_CAST_CLASS(VhInvColorTrafoKeepSeparation, VhParametricInvColorTrafo)
    void SetReferenceValue(const VhVector& value) override;
    // A reference of black alone, with all its grey in black, keeps its colour inks at 0.
    VhVector& PostProcess(VhVector& out, const VhVector& device) override;
    VhVector& ParamToDevice(VhVector& out, const VhVector& params) override;
    VhVector& DeviceToParam(VhVector& out, const VhVector& device) override;

    // black / (grey + black); 0 when both are 0.
    void SetBlackShare(double grey, double black);
    double GetBlackShare() const { return m_BlackShare; }

private:
    double m_BlackShare = 0.0;
    bool m_BlackOnly = false;
    int32_t m_UseMean;
};

// Moves ink between the first two channels and the third, keeping the sum of the three.
class VhInvColorTrafoBalanceColorants : public VhParametricInvColorTrafo
{
public:
    explicit VhInvColorTrafoBalanceColorants(int32_t freeBalance);

    VH_CAST_CLASS(VhInvColorTrafoBalanceColorants, VhParametricInvColorTrafo)
    double Error(VhVector& residual, VhVector& point) override;
    // With free balance only the limit function, which the balance may push past the range.
    VhVector& PostProcess(VhVector& out, const VhVector& device) override;
    VhVector& ParamToDevice(VhVector& out, const VhVector& params) override;
    VhVector& DeviceToParam(VhVector& out, const VhVector& device) override;
    VhVector& ClampParam(VhVector& out, const VhVector& params) override;

    void SetFreeBalance(int32_t freeBalance);

private:
    int32_t m_FreeBalance;
};

// For n-colour devices: a CIE-driven separation gives the extra channels, a CMY inverse through
// the CMY separation the black and the bounds of the CMY search. Prepare after SetRefTrafo and
// SetCMYSeparation.
class VhInvColorTrafoCIESeparation : public VhInvColorTrafoOptimizeCMY
{
public:
    VH_CAST_CLASS(VhInvColorTrafoCIESeparation, VhInvColorTrafoOptimizeCMY)
    VhVector Apply(const VhVector& in) override;
    // Channels 0..2 stay within the bounds of the current search.
    VhVector& LimitDeviceValue(VhVector& out, const VhVector& device) override;

    void SetCMYSeparation(VhTrafo* separation, bool adopt);
    void Prepare();

private:
    VhVector m_LowerBound;
    VhVector m_UpperBound;
    VhCIESeparation m_CIESeparation{0};
    VhObjectPtr<VhTrafo> m_CMYToDevice;
    VhObjectPtr<VhTrafoList> m_CMYInverse;
};

// Appends the bit masks of every combination of size allowed channels (bit i of allowedMask)
// among channels 0..channels-1 in ascending order; triples of three neighbouring channels are
// skipped when the key channel is allowed and not among them. Sizes other than 1, 2 and 3 are
// VhUndefProc.
void VhListChannelCombinations(int32_t keyChannel, VhRefArray<uint32_t>& list, int32_t size,
                               uint32_t allowedMask, int32_t channels);
