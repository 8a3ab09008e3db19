#pragma once

#include "VhColorSeparation.h"
#include "VhInkLimitTrafo.h"
#include "VhObjectPtr.h"

// The level on which the separations with ink limits stand; it adds nothing of its own.
class VhColorSeparation : public VhColorSeparationBase
{
protected:
    VhColorSeparation(VhColorType srcType, VhColorType dstType);
};

// Separations for printers: the darkest colour is the ink maximum (CMYK), full CMY is compressed
// onto it, and a total area coverage between 0 and 400 exclusive is enforced by an attached ink
// limit. Black removes the product of cyan, magenta and yellow rather than their minimum, so the
// composition solves a cubic. The black is Kmax times the base black; subclasses replace it.
class VhInkLimitSeparation : public VhColorSeparation
{
public:
    VhInkLimitSeparation(const VhVector& inkMax, double total);

    VhVector& CMYToCMYK(VhVector& out, const VhVector& cmy) override;
    // Fails with VhDivZero when a channel of the ink maximum's CMY equivalent is 0.
    VhVector& CMYKToCMY(VhVector& out, const VhVector& cmyk) override;
    double GetBlack(const VhVector& cmy) override;
    double GetMinBlack(const VhVector& cmy) override;
    VhVector& ComposeCMYK(VhVector& out, const VhVector& cmy, double black) override;
    VhVector& DecomposeCMYK(VhVector& out, const VhVector& cmyk) override;
    // The ink maximum, and the total limit as given.
    VhVector GetMaxInk(double& total) override;

    // Fewer than 4 values mean (100, 100, 100, 100).
    void SetInkLimits(const VhVector& inkMax, double total);
    const VhVector& GetInkMaxCMY() const { return m_InkMaxCMY; }
    // None when the total sets no limit.
    VhInkLimitTrafo* GetInkLimit() const { return m_InkLimit.Get(); }

protected:
    double GetKMax() const { return m_InkMax.GetValue(3); }

    VhVector m_InkMax;
    VhVector m_InkMaxCMY;
    double m_TotalLimit = 400.0;
    VhObjectPtr<VhInkLimitTrafo> m_InkLimit;
};

// Gray-component replacement: the black follows the gray component with the strength as
// exponent (3 plain under-colour removal down to 1 the most black). The black start delays black
// in light colours; a black width below 100 takes black out of colourful colours.
class VhGCRSeparation : public VhInkLimitSeparation
{
public:
    VhGCRSeparation(const VhVector& inkMax, double strength, double blackStart, double blackWidth,
                    double total);

    double GetBlack(const VhVector& cmy) override;

    void SetStrength(double strength) { m_Strength = strength; }
    void SetBlackStart(double start) { m_BlackStart = start; }
    void SetBlackWidth(double width) { m_BlackWidth = width; }
    double GetStrength() const { return m_Strength; }
    double GetBlackStart() const { return m_BlackStart; }
    double GetBlackWidth() const { return m_BlackWidth; }

protected:
    // The rule of the family; smooth weighs the gray component by the largest channel too.
    double GCRBlack(const VhVector& cmy, bool smooth);

    double m_Strength = 0.0;
    double m_BlackStart = 0.0;
    double m_BlackWidth = 0.0;
};

// The same with the largest and middle channel both weighing the gray component.
class VhSmoothSeparation : public VhGCRSeparation
{
public:
    VhSmoothSeparation(const VhVector& inkMax, double strength, double blackStart,
                       double blackWidth, double total);

    double GetBlack(const VhVector& cmy) override;
};

// Little black: it starts late (80 less a fifth of the black maximum) and stays out of colourful
// colours.
class VhMinKSeparation : public VhSmoothSeparation
{
public:
    VhMinKSeparation(const VhVector& inkMax, double total);
};

// As much black as the gray component allows, or from the black start on the smooth rule.
class VhMaxKSeparation : public VhSmoothSeparation
{
public:
    VhMaxKSeparation(const VhVector& inkMax, double total, double blackStart);

    double GetBlack(const VhVector& cmy) override;

protected:
    double MaxKBlack(const VhVector& cmy);
};

// Maximum black, rising further to 100 as the smallest channel goes from 90 to 100.
class VhMuchKSeparation : public VhMaxKSeparation
{
public:
    VhMuchKSeparation(const VhVector& inkMax, double total, double blackStart);

    double GetBlack(const VhVector& cmy) override;
};

// Black rising almost linearly with the gray component after the black start.
class VhLinearKSeparation : public VhInkLimitSeparation
{
public:
    VhLinearKSeparation(const VhVector& inkMax, double blackStart, double blackWidth, double total);

    double GetBlack(const VhVector& cmy) override;

private:
    double m_BlackStart = 0.0;
    double m_BlackWidth = 0.0;
};

// A fixed black wherever the colour can be printed with it.
class VhPreferKSeparation : public VhInkLimitSeparation
{
public:
    VhPreferKSeparation(const VhVector& inkMax, double preferredBlack, double total);

    double GetBlack(const VhVector& cmy) override;

    void SetPreferredBlack(double black) { m_PreferredBlack = black; }
    double GetPreferredBlack() const { return m_PreferredBlack; }

private:
    double m_PreferredBlack = 0.0;
};
