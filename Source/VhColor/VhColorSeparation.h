#pragma once

#include "VhColorTrafo.h"

#include <cstdint>

// Black generation: how a colour given as its CMY equivalent is printed with four inks. The black
// amount is chosen (GetBlack) and the matching gray component taken out of cyan, magenta and
// yellow (ComposeCMYK); DecomposeCMYK is the way back. Values are percent. Every conversion made
// through a separation's ConvertColor uses its own black generation.
//
// The base separation: black K removes e K percent of gray, with the removal factor e of the
// global settings at construction; the black is the largest that removes the whole gray.
class VhColorSeparationBase : public VhColorTrafo
{
public:
    VhColorSeparationBase(VhColorType srcType, VhColorType dstType);

    VhVector& CMYToCMYK(VhVector& out, const VhVector& cmy) override;
    VhVector& CMYKToCMY(VhVector& out, const VhVector& cmyk) override;
    // CMY is separated first; other colours of four or more channels come back as their CMY
    // equivalent, so a walk between two n-colour types passes through the black generation.
    VhVector& NColorToNColor(VhVector& out, const VhVector& color, VhColorType type) override;

    virtual double GetBlack(const VhVector& cmy);
    // The least black with which no channel of the composed colour exceeds 100.
    virtual double GetMinBlack(const VhVector& cmy);
    // The black that removes the whole gray component.
    virtual double GetMaxBlack(const VhVector& cmy);
    // Black clamped to 0..100; the result clipped to 0..100.
    virtual VhVector& ComposeCMYK(VhVector& out, const VhVector& cmy, double black);
    // Not clipped.
    virtual VhVector& DecomposeCMYK(VhVector& out, const VhVector& cmyk);
    // The separation of full CMY, and its total ink.
    virtual VhVector GetMaxInk(double& total);

    double GetRemovalFactor() const { return m_RemovalFactor; }

    // The base model with a given removal factor, for the plain converter's default steps.
    static double DefaultRemovalFactor();
    static double MaxBlack(const VhVector& cmy, double e);
    static double MinBlack(const VhVector& cmy, double e);
    static VhVector& ComposeCMYK(VhVector& out, const VhVector& cmy, double black, double e);
    static VhVector& DecomposeCMYK(VhVector& out, const VhVector& cmyk, double e);
    // MaxBlack and ComposeCMYK on plain values, for per-colour paths: cmyk takes four values.
    static void SeparateValues(const double* cmy, double e, double* cmyk);

protected:
    double m_RemovalFactor;
};

// Full under-colour removal in a density-like scale: the black is the smallest of C, M and Y.
class VhFullUCRSeparation : public VhColorSeparationBase
{
public:
    VhFullUCRSeparation(VhColorType srcType, VhColorType dstType);

    double GetMinBlack(const VhVector& cmy) override;
    double GetMaxBlack(const VhVector& cmy) override;
    VhVector& ComposeCMYK(VhVector& out, const VhVector& cmy, double black) override;
    VhVector& DecomposeCMYK(VhVector& out, const VhVector& cmyk) override;
};

// No black at all; black in the input is folded into cyan, magenta and yellow.
class VhNoKSeparation : public VhColorSeparationBase
{
public:
    VhNoKSeparation(VhColorType srcType, VhColorType dstType);

    double GetBlack(const VhVector& cmy) override;
    double GetMinBlack(const VhVector& cmy) override;
    double GetMaxBlack(const VhVector& cmy) override;
    VhVector& ComposeCMYK(VhVector& out, const VhVector& cmy, double black) override;
    VhVector& DecomposeCMYK(VhVector& out, const VhVector& cmyk) override;
};

// For RGB output devices: dark colours are pulled towards the device's own black RGB.
class VhRGBSeparation : public VhColorSeparationBase
{
public:
    explicit VhRGBSeparation(const VhVector& black);

    VhVector Apply(const VhVector& in) override;
    VhVector GetMaxInk(double& total) override;
    // A typed colour is converted to RGB; three untyped values are taken as RGB; else black.
    void SetBlack(const VhVector& black);
    const VhVector& GetBlackRGB() const { return m_BlackRGB; }

private:
    VhVector m_BlackRGB;
};
