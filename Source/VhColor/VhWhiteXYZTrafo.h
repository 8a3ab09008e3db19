#pragma once

#include "VhMatrix.h"
#include "VhXYZTrafoBase.h"

#include <cstdint>

// Chromatic adaptation of the source white onto the destination white, von Kries style in the cone
// space of the method: 0 XYZ scaling, 1 von Kries (Hunt-Pointer-Estevez for D65), 2 Bradford,
// 3 Hunt-Pointer-Estevez, 4 CAT02, 6 a fixed sharpened matrix. Other methods fail with
// VhUnexpectedErr. The blacks play no part.
class VhWhiteXYZTrafo : public VhXYZTrafoBase
{
public:
    VhWhiteXYZTrafo(const VhVector& srcWhite, const VhVector& dstWhite, int32_t method);

    VhVector Apply(const VhVector& in) override;
    void Update() override;

    // Both blacks become XYZ zero.
    void SetWhitePoints(const VhVector& srcWhite, const VhVector& dstWhite, int32_t method);
    VhMatrix GetMatrix();
    void ComputeAdaptation();

private:
    VhMatrix m_Adaptation;
    int32_t m_Method = 0;
};

// Takes out part of the bluish glow of optical brighteners in a measured paper: SetPaper derives a
// corrected paper, and colours are adapted from the measured to the corrected paper, fully for
// light colours and fading out towards dark and strongly bluish ones. Spectral input stays spectral
// when the paper was spectral. Before SetPaper it changes nothing.
class VhBrightenerCorrectionTrafo : public VhWhiteXYZTrafo
{
public:
    VhBrightenerCorrectionTrafo();

    VhColorType GetDstType(VhColorType srcType) const override;
    VhVector Apply(const VhVector& in) override;

    // amount 0..1. A spectral paper must have 36 samples.
    void SetPaper(const VhVector& paper, double amount);
    // Per-sample factors of a spectral paper; empty for other papers.
    const VhVector& GetCorrectionFactors() const { return m_Factors; }

private:
    VhVector m_Factors;
};

// One of the five user-defined renderings (intents 21 to 25): the destination white is moved
// from the source white by the settings "CustomIntent<n>/mode" and "/factor" (n = intent - 21),
// read afresh on every Apply, so a changed setting takes effect at once. Mode 0 goes the factor's
// share of the way from the source to the destination white, mode 1 scales the source white.
class VhCustomRenderingXYZTrafo : public VhXYZTrafoBase
{
public:
    VhCustomRenderingXYZTrafo(int32_t intent, int32_t options);

    VhVector Apply(const VhVector& in) override;
    // Stays dirty, so every Apply reads the settings again.
    void Update() override;

private:
    int32_t m_Mode = -1;
    int32_t m_Intent = 0;
    VhWhiteXYZTrafo m_Adaptation;
};
