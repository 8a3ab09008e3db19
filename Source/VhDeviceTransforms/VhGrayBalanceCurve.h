#pragma once

#include "VhObject.h"
#include "VhVector.h"

// Aim curves of print-process calibration: the cyan, magenta and yellow tones that make grey,
// the luminance each tone should print and the target colour of each step between paper and the
// solid black. Tones are percent, luminance Y on the scale where the D50 white has Y = 100.
class VhGrayBalanceCurve : public VhObject
{
public:
    // The aim luminance of the three-colour grey at the tone, between paper and the dark end.
    virtual double AimLuminance(double tone, double darkY, double paperY) const = 0;
    virtual double AimLuminanceBlack(double tone, double blackY, double paperY) const = 0;
    // The magenta and yellow tone that balance the cyan tone.
    virtual double BalanceTone(double cyan) const = 0;
    // 'CMY ' (tone, balance tone, balance tone).
    virtual VhVector& BalanceColor(VhVector& out, double tone) const = 0;
    virtual double Density(double y, double refY) const = 0;
    // Lab aim of the grey at the tone; above the blend start (75 for 0 or less, at most 95) its
    // a*, b* move towards the three-colour black's.
    virtual VhVector& AimColor(VhVector& out, double tone, const VhVector& black,
                               const VhVector& paper, double blendStart) const = 0;
    // XYZ aim of the black ink at the tone, on the straight line from its solid to paper.
    virtual VhVector& AimColorBlack(VhVector& out, double tone, const VhVector& black,
                                    const VhVector& paper) const = 0;
};

// The operations every aim curve shares.
class VhGrayBalanceCurveBase : public VhGrayBalanceCurve
{
public:
    VhVector& BalanceColor(VhVector& out, double tone) const override;
    double Density(double y, double refY) const override;
    VhVector& AimColor(VhVector& out, double tone, const VhVector& black, const VhVector& paper,
                       double blendStart) const override;
    VhVector& AimColorBlack(VhVector& out, double tone, const VhVector& black,
                            const VhVector& paper) const override;
    // The aim colour of a luminance, from the XYZ of the black and of paper.
    virtual VhVector& AimFromLuminance(VhVector& out, double aimY, double tone,
                                       const VhVector& blackXYZ,
                                       const VhVector& paperXYZ) const = 0;
};

// G7: tone corrections of the neutral print density curve, balance from the G7 table; the paper
// tint fades linearly to neutral in Lab.
class VhG7Curve : public VhGrayBalanceCurveBase
{
public:
    double AimLuminance(double tone, double darkY, double paperY) const override;
    double AimLuminanceBlack(double tone, double blackY, double paperY) const override;
    double BalanceTone(double cyan) const override;
    VhVector& AimFromLuminance(VhVector& out, double aimY, double tone, const VhVector& blackXYZ,
                               const VhVector& paperXYZ) const override;
};

// TR 015: luminance by its tone polynomials and shape, balance by its cubic; aims are linear in
// XYZ between a D50 neutral and the paper.
class VhTR015Curve : public VhGrayBalanceCurveBase
{
public:
    double AimLuminance(double tone, double darkY, double paperY) const override;
    double AimLuminanceBlack(double tone, double blackY, double paperY) const override;
    double BalanceTone(double cyan) const override;
    VhVector& AimFromLuminance(VhVector& out, double aimY, double tone, const VhVector& blackXYZ,
                               const VhVector& paperXYZ) const override;
};

// The older TR 015 variant: TR 015 luminance and balance with G7's fading paper tint.
class VhTR015LegacyCurve : public VhTR015Curve
{
public:
    VhVector& AimFromLuminance(VhVector& out, double aimY, double tone, const VhVector& blackXYZ,
                               const VhVector& paperXYZ) const override;
};

// The tone added to the three-colour grey and to black ink by G7 (percent; 0 at 0 and 100).
double VhG7Correction(double tone);
double VhG7CorrectionBlack(double tone);
// TR 015's relative luminance at the corrected tone between paper (1) and the dark end q = b / c;
// k is the slope of its linear part.
double VhTR015Shape(double tone, double b, double c, double k);
