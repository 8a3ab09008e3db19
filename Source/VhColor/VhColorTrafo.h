#pragma once

#include "VhCIETrafo.h"
#include "VhCIEValueSteps.h"
#include "VhColorTypeTrafo.h"
#include "VhColors.h"
#include "VhMatrix.h"
#include "VhVector.h"

#include <cstdint>

class VhDataBase;
class VhTrafoList;

// Converts a colour of any type into any other: the CIE, spectral and density steps of the base,
// and the device steps here (RGB with gamma 2 over fixed primaries, CMY, CMYK with the default
// black generation, GRAY, HSV, HLS, n-colour), chained step by step until the type is reached.
// Subclasses replace single device steps and keep the walk.
class VhColorTrafo : public VhCIETrafo
{
public:
    // Channels 0..6 of an n-colour space can be given a CMYK equivalent.
    static constexpr int32_t ChannelColors = 7;

    explicit VhColorTrafo(VhColorType srcType = 0, VhColorType dstType = 0);
    ~VhColorTrafo() override;

    // Colour types are written as display names and read back through the name lookup; an old
    // four-character code still reads.
    void ReadParams(VhDataBase& dataBase) override;
    void WriteParams(VhDataBase& dataBase) override;
    void InitParams() override;
    // Destination 0 means the transform's destination type (or else its source type). out may
    // be in.
    VhVector& ConvertColor(VhVector& out, VhColorType type, const VhVector& in) override;

    // RGB 0..255, XYZ 0..100 relative to the transform's white; no clipping.
    virtual VhVector& RGBToXYZ(VhVector& out, const VhVector& rgb);
    virtual VhVector& XYZToRGB(VhVector& out, const VhVector& xyz);
    virtual VhVector& RGBToCMY(VhVector& out, const VhVector& rgb);
    virtual VhVector& CMYToRGB(VhVector& out, const VhVector& cmy);
    // (3 c0 + 4 c1 + c2) / 8 of the first three channels.
    virtual VhVector& ToGray(VhVector& out, const VhVector& in);
    virtual VhVector& GrayToCMY(VhVector& out, const VhVector& gray);
    virtual VhVector& CMYToCMYK(VhVector& out, const VhVector& cmy);
    virtual VhVector& CMYKToCMY(VhVector& out, const VhVector& cmyk);
    virtual VhVector& CMYKToNColor(VhVector& out, const VhVector& cmyk, VhColorType type);
    virtual VhVector& NColorToCMYK(VhVector& out, const VhVector& color);
    // CMYK-typed with black 0.
    virtual VhVector& NColorToCMY(VhVector& out, const VhVector& color);
    virtual VhVector& NColorToNColor(VhVector& out, const VhVector& color, VhColorType type);
    // The CMYK equivalent of channel 0..6 at 100 %; others and untyped colours are ignored.
    virtual void SetChannelColor(int32_t channel, const VhVector& color);

protected:
    VhVector m_ChannelColors[ChannelColors];

private:
    // ConvertColor for the pairs that need more than the value steps.
    VhVector& WalkColorTypes(VhVector& out, VhColorType dst, const VhVector& in);
};

// The process-wide converter behind VhConvertColor.
class VhDefaultColorTrafo : public VhColorTrafo
{
public:
    explicit VhDefaultColorTrafo(VhColorType srcType = 0, VhColorType dstType = 0);
    void InitParams() override;
    // XYZ, Lab or LCh to RGB, CMY or CMYK, and RGB to XYZ, Lab or LCh: the walk's steps with
    // the default device models, on plain values. False, with out untouched, for any other pair.
    bool ConvertDeviceValues(VhVector& out, VhColorType type, const VhVector& in) const;
    // The white's three values, which live inside it.
    const double* GetWhiteValues() const;
};

// Between a colour type and values 0..1 over the type's nominal channel ranges.
class VhColor2NormTrafo : public VhColorTypeTrafo
{
public:
    explicit VhColor2NormTrafo(VhColorType type);

    VhColorType GetSrcType() const override;
    VhColorType GetDstType(VhColorType srcType) const override;
    VhVector Apply(const VhVector& in) override;
    void InitParams() override;
    void SetColorType(VhColorType type);

protected:
    VhColorType m_ColorType = 0;
    VhColorType m_NormType = 0;
    VhVector m_Min;
    VhVector m_Range;
};

class VhNorm2ColorTrafo : public VhColor2NormTrafo
{
public:
    explicit VhNorm2ColorTrafo(VhColorType type);

    VhColorType GetSrcType() const override;
    VhColorType GetDstType(VhColorType srcType) const override;
    VhVector Apply(const VhVector& in) override;
};

// The shared converter's white: D50 as its spectra integrate, bit for bit (a test holds them
// equal). A constant, so the inline steps below read no guarded static per colour.
inline constexpr double VhConvertColorWhite[3] = {0x1.81ae147ae147ap+6, 0x1.8ffffffffffffp+6,
                                                  0x1.49f5c28f5c28ep+6};
// VhConvertColor without its inline steps.
VhVector& VhConvertColorShared(VhVector& out, VhColorType type, const VhVector& in);

// Through the shared converter; a colour or matrix already of the type is copied. Safe from any
// thread. Lab to XYZ and LCh to Lab into a colour of three values, steps that fitting and gamut
// loops take per colour, run inline in the caller's loop: a call through the converter's type
// checks costs as much as their arithmetic.
inline VhVector& VhConvertColor(VhVector& out, VhColorType type, const VhVector& in)
{
    // Each test a plain comparison, joined without a branch: one branch per colour, not four.
    const auto inSize = in.GetSize();
    const auto outSize = out.GetSize();
    const bool threeValues = (inSize >= 3) & (outSize == 3);
    if (type == VhColorTypeXYZ && ((in.GetType() == VhColorTypeLab) & threeValues))
    {
        const double* lab = in.GetData();
        const VhCIESteps::Values3 xyz =
            VhCIESteps::LabToXYZValues({lab[0], lab[1], lab[2]}, VhConvertColorWhite);
        out.SetType(type);
        out[0] = xyz.a;
        out[1] = xyz.b;
        out[2] = xyz.c;
        return out;
    }
    if (type == VhColorTypeLab && ((in.GetType() == VhColorTypeLCh) & threeValues))
    {
        const double* lch = in.GetData();
        const VhCIESteps::Values3 lab = VhCIESteps::ToRectangularValues({lch[0], lch[1], lch[2]});
        out.SetType(type);
        out[0] = lab.a;
        out[1] = lab.b;
        out[2] = lab.c;
        return out;
    }
    return VhConvertColorShared(out, type, in);
}
VhVector VhConvertColor(VhColorType type, const VhVector& in);
VhMatrix& VhConvertColorMatrix(VhMatrix& out, VhColorType type, const VhMatrix& in);
VhMatrix VhConvertColorMatrix(VhColorType type, const VhMatrix& in);
// Device values as ink amounts: RGB becomes CMY, so that a larger value always means more ink.
VhMatrix VhInkValues(const VhMatrix& device);

VhVector& VhColorToNorm(VhVector& out, const VhVector& in);
VhVector& VhNormToColor(VhVector& out, const VhVector& in, VhColorType type);
// Puts a normalising step in front of and behind the list where its ends are colour types.
void VhNormalizeTrafoList(VhTrafoList& list);

// Rows X, Y, Z; columns R, G, B of linear RGB 0..1 to XYZ 0..100 (D50); and its inverse.
const VhMatrix& VhRGBToXYZMatrix();
const VhMatrix& VhXYZToRGBMatrix();

// H in degrees, S, V and L in percent, RGB 0..255.
VhVector& VhHSVToRGB(VhVector& out, const VhVector& hsv);
VhVector& VhHLSToRGB(VhVector& out, const VhVector& hls);
VhVector& VhRGBToHSV(VhVector& out, const VhVector& rgb);
VhVector& VhRGBToHLS(VhVector& out, const VhVector& rgb);
double VhHLSHueValue(double m1, double m2, double hue);
