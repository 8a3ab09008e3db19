#pragma once

#include "VhColors.h"
#include "VhHueCorrectionTrafo.h"
#include "VhMatrix.h"
#include "VhObjectPtr.h"
#include "VhRefArray.h"
#include "VhVector.h"

// The engine's perceptual space "Lcs": lightness L and the opponent chroma axes c (red-green) and
// s (yellow-blue). Full von Kries adaptation to the white in CAT02 space, Hunt-Pointer-Estevez
// cone responses compressed like CIE L*, opponent axes, a soft chroma limit below 200, a squeeze
// of the red side and four local hue corrections.
//
// Conversions change no state, so one model serves several threads as long as nobody sets its
// white meanwhile.
class VhLcsModel
{
public:
    // Lcs chroma stays below 200; the inverse takes at most this, which came from 10^7.
    static constexpr double MaxInvertibleChroma = 199.999;

    explicit VhLcsModel(const VhVector& white);
    VhLcsModel(const VhLcsModel&) = delete;
    VhLcsModel& operator=(const VhLcsModel&) = delete;

    // Nothing happens for the current white (same size, identical values).
    void SetWhite(const VhVector& white);
    const VhVector& GetWhite() const { return m_White; }

    // XYZ to (L, c, s) typed "Lcs ", and back, typed "XYZ ". A white with a zero CAT02 response
    // fails with VhDivZero.
    VhVector& FromXYZ(VhVector& out, const VhVector& xyz);
    VhVector& ToXYZ(VhVector& out, const VhVector& lcs);

    // CIE L* / 100 of a relative response, and back.
    double Compress(double t) const;
    double Expand(double value) const;

    // The soft chroma limit: chroma r above the knee of 100 becomes 200 - 10000 / r.
    void LimitChroma(double& c, double& s) const;
    // Its inverse. Chroma of 200 or more has no preimage: chroma above MaxInvertibleChroma is
    // clamped to it first, so the result stays finite.
    void UnlimitChroma(double& c, double& s) const;

private:
    void CheckWhiteCone() const;
    // Adapted cone responses through the HPE matrix and the compression to opponent signals.
    void ToOpponent(const double cone[3], double out[3]) const;

    VhVector m_White;
    VhVector m_WhiteCone;
    VhVector m_WhiteOpponent;
    VhMatrix m_Cat;
    VhMatrix m_CatInverse;
    VhMatrix m_Hpe;
    VhMatrix m_HpeInverse;
    VhMatrix m_Opponent;
    VhMatrix m_OpponentInverse;
    double m_ScaleC = 630.0;
    double m_ScaleS = 630.0;
    double m_ChromaKnee = 100.0;
    double m_ChromaKneeSquared = 10000.0;
    double m_RedCompression = 0.008;
    VhRefArray<VhObjectPtr<VhHueCorrectionTrafo>> m_HueCorrections;
};
