#pragma once

#include "VhColors.h"
#include "VhObjectPtr.h"
#include "VhVector.h"

#include <cstdint>

class VhColorLinearization;
class VhGrayBalanceCurve;
class VhTrafo;

// Calibrates a printer, given as a forward model (device values to colour), to a grey-balance aim
// (G7, TR 015 or its older variant): per-channel curves whose input (c, BalanceTone(c),
// BalanceTone(c)) prints the aim's grey at tone c, or the aim's densities at each tone.
class VhCalcGrayBalanceCurves
{
public:
    // Bits of the Compute flags; 0 stands for all of them.
    static constexpr int32_t SearchModeMask = 0x3;
    static constexpr int32_t SearchNone = 0;
    static constexpr int32_t SearchBalance = 1;
    static constexpr int32_t SearchAveraged = 2;
    static constexpr int32_t SearchFull = 3;
    static constexpr int32_t ComputeBlack = 0x4;
    static constexpr int32_t ExtraInkLimits = 0x8;
    // Curve types of SetCurveType.
    static constexpr int32_t CurveG7 = 0;
    static constexpr int32_t CurveTR015Legacy = 1;
    static constexpr int32_t CurveTR015 = 2;

    // Without adopt the model is retained; with adopt the caller's reference is taken over.
    VhCalcGrayBalanceCurves(VhTrafo* model, bool adopt);
    VhCalcGrayBalanceCurves(const VhCalcGrayBalanceCurves&) = delete;
    VhCalcGrayBalanceCurves& operator=(const VhCalcGrayBalanceCurves&) = delete;
    virtual ~VhCalcGrayBalanceCurves();

    virtual void SetModel(VhTrafo* model, bool adopt);
    // blendStart as the aim's AimColor takes it; maxValues the ink limits of the solids in
    // percent, one per model channel (missing ones are 100).
    virtual void SetParameters(double blendStart, const VhVector& maxValues);
    // A type other than 0, 1 and 2 is VhArgErr.
    virtual void SetCurveType(int32_t type);
    // out is written only when every curve was computed. No model or aim is VhPtrInvalid.
    virtual void Compute(VhColorLinearization& out, int32_t flags);
    // The aim's grey densities (divided by 10) in every channel but 3, which gets the black ink's.
    virtual void ComputeAimDensityCurves(VhColorLinearization& out);
    // The aim at the tone in the colour type: for a device type the nominal grey balance (or the
    // black ink alone), else the aim colour through the model's paper and blacks.
    virtual VhVector& AimColor(VhVector& out, double tone, VhColorType type, bool black);
    virtual void EnsureMaxValues();
    // Sorted, shifted to start at 0 and scaled to end at top (evenly spread when all equal).
    virtual void NormalizeCurve(VhVector& values, double top);
    // Cyan at the tone; magenta and yellow searched so that a* and b* meet the aim.
    virtual VhVector& SearchBalanceCMY(VhVector& out, double tone);
    // Cyan, magenta and yellow searched for the aim colour, black 0; start of the model's type or
    // empty for the nominal grey balance.
    virtual VhVector& SearchNoBlack(VhVector& out, double tone, const VhVector& start);
    // The black alone searched for the black ink's aim.
    virtual VhVector& SearchBlack(VhVector& out, double tone);

    const VhVector& GetMaxValues() const { return m_MaxValues; }
    // No reference is added.
    VhGrayBalanceCurve* GetCurve() const { return m_Curve.Get(); }

private:
    VhTrafo& Model() const;
    VhGrayBalanceCurve& Curve() const;
    VhVector Paper() const;
    VhVector ThreeColorBlack() const;
    VhVector BlackInkSolid() const;
    // The model's white with cyan at tone and magenta and yellow at the aim's balance tone.
    VhVector NominalGrey(double tone) const;

    VhObjectPtr<VhTrafo> m_Model;
    // What the searches run on: the model itself, or for an RGB model the model behind a CMY
    // front, so that tones are ink amounts either way.
    VhObjectPtr<VhTrafo> m_Work;
    double m_BlendStart = 0.0;
    VhVector m_MaxValues;
    VhObjectPtr<VhGrayBalanceCurve> m_Curve;
};
