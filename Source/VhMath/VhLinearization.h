#pragma once

#include "VhRefArray.h"
#include "VhString.h"
#include "VhTrafo.h"
#include "VhVector.h"

#include <cstdint>

// A one-dimensional curve from [0, 1] to [0, 1]: a value kept inside other objects, not
// reference-counted.
class VhLinearization
{
public:
    virtual ~VhLinearization() = default;
    virtual double Evaluate(double x) const = 0;
    virtual double InverseEvaluate(double y) const = 0;
};

// One curve; the size of its sample vector tells the kind:
//   0 identity, 1 gamma (the one value is the exponent), n >= 2 samples at i / (n - 1),
//   -2 lightness to luminance, -3 luminance to lightness, -4 sRGB decoding, -5 sRGB encoding.
// Any other negative size is no curve and fails with VhArgErr when used. Copies share the samples.
class VhCurveLinearization : public VhLinearization
{
public:
    static constexpr int32_t LightnessToLuminance = -2;
    static constexpr int32_t LuminanceToLightness = -3;
    static constexpr int32_t SRGBDecoding = -4;
    static constexpr int32_t SRGBEncoding = -5;
    // An inverted sampled curve has at least this many samples.
    static constexpr int32_t MinInverseSamples = 4096;
    // The methods of Fit the linearization tools use, and the sample count of their curves.
    static constexpr int32_t FitSmoothSpline = 0;
    static constexpr int32_t FitBezier = 1;
    static constexpr int32_t FittedSamples = 256;

    VhCurveLinearization() = default;

    double Evaluate(double x) const override;
    double InverseEvaluate(double y) const override;

    // The tolerance is not used: callers pass -1.
    virtual bool IsIdentity(double tolerance) const;
    virtual void SetIdentity();
    virtual void SetValues(const VhVector& values);
    virtual VhVector GetValues() const;
    // 0: lightness to luminance; below 0: a built-in curve (-2 .. -5); above 0: a gamma.
    virtual void SetCurveCode(double code);
    // The gamma curve through (0.5, y), 0 < y < 1.
    virtual void SetGammaThrough(double y);

    // Fits turn measured points (x rising through [0, 1]) into count equally spaced samples,
    // clipped into [0, 1] unless said otherwise.
    // The values at i / (n - 1) through FitPower; one value or none are taken as they are.
    virtual void FitUniform(const VhVector& values, int32_t count);
    // A gamma whose exponent varies along the curve, scaled to the largest y; not clipped.
    virtual void FitPower(const VhVector& x, const VhVector& y, int32_t count);
    // A straight line to the largest y with a parabolic correction.
    virtual void FitParabola(const VhVector& x, const VhVector& y, int32_t count);
    // The polyline through the points.
    virtual void FitLinear(const VhVector& x, const VhVector& y, int32_t count);
    // count samples of an ICC parametric curve (types 0 to 4, parameters g, a, b, c, d, e, f).
    virtual void SetICCParametric(int32_t type, const VhVector& params, int32_t count);
    // How evenly the transform moves along the ramp from colour a to colour b: the relative
    // distance of each ramp colour's image from the images of the ends, fitted by Fit.
    virtual void FitAlongRamp(VhTrafo* trafo, const VhVector& a, const VhVector& b, int32_t method,
                              int32_t count);
    // Through a spline: 1 Bezier through the control polygon, 2 Bezier refined through the
    // points, 0 and 3 the smooth spline. Two points or fewer: FitLinear.
    virtual void Fit(const VhVector& x, const VhVector& y, int32_t method, int32_t count);
    virtual bool IsGamma() const;
    // n samples of the curve (no change when n is the current size).
    virtual void Resample(int32_t n);
    virtual void Invert();
    // Composition: afterwards this curve computes source (old curve (x)), sampled at n points or
    // more.
    virtual void AppendCurve(const VhCurveLinearization& source, int32_t n);
    // The samples in the printf format ("%f " when null), nothing between them.
    virtual VhString ToText(const char* format) const;
    virtual void FromText(const VhString& text);

private:
    double GammaExponent() const;
    // Two points or fewer are taken as they are (false); else the fit's points strictly inside
    // 0..1, from first to last.
    bool StartInnerFit(const VhVector& x, const VhVector& y, int32_t count, int32_t& first,
                       int32_t& last);

    VhVector m_Values;
};

// Applies one curve per channel; further input values pass unchanged.
class VhVectorLinearization : public VhTrafo
{
public:
    VhVectorLinearization();
    VhVectorLinearization(const VhVectorLinearization& other) = default;
    VhVectorLinearization& operator=(const VhVectorLinearization& other) = default;

    VH_CAST_CLASS(VhVectorLinearization, VhTrafo)
    int32_t GetSrcDim() const override;
    int32_t GetDstDim(int32_t srcDim) const override;
    VhColorType GetSrcType() const override;
    VhColorType GetDstType(VhColorType srcType) const override;
    VhVector Apply(const VhVector& in) override;
    void InitParams() override;

    virtual void Reset();
    virtual bool IsIdentity(double tolerance) const;
    virtual VhVector ApplyForward(const VhVector& in);
    virtual VhVector ApplyInverse(const VhVector& in);
    virtual void Invert();
    virtual void SetCount(int32_t n);
    virtual int32_t GetCount() const;
    // The count as one character ('0' + count), a blank, then every curve's text. Read back only
    // when every curve's text has the same length (a fixed-width format, equal sample counts).
    virtual VhString ToText(const char* format) const;
    virtual void FromText(const VhString& text);
    // Curve i becomes other's curve i of its old value; other needs at least as many curves.
    virtual void AppendLinearization(const VhVectorLinearization& other);

    // Writable; the curves are unshared first.
    VhCurveLinearization& GetCurve(int32_t i);
    // A copy (it shares the samples).
    VhCurveLinearization GetCurve(int32_t i) const;

protected:
    VhVector ApplyCurves(const VhVector& in, bool inverse) const;

private:
    VhRefArray<VhCurveLinearization> m_Curves;
};
