#pragma once

#include "VhColorLinearization.h"
#include "VhColorTrafo.h"
#include "VhMatrix.h"
#include "VhObject.h"
#include "VhVector.h"

#include <cstdint>

// Additive RGB devices (displays, RGB working spaces): three primaries, a black and a white in XYZ
// (engine scale, D50 white 96.42, 100, 82.49), RGB on 0..255.

// The exchangeable model behind an additive RGB transform: built from matching device and XYZ
// columns, it converts RGB to XYZ and back.
class VhRGBXYZTrafo : public VhObject
{
public:
    VH_CAST_CLASS(VhRGBXYZTrafo, VhObject)

    // Two 3 x n matrices of matching columns; other shapes are VhDimMismatch.
    virtual void Init(const VhMatrix& device, const VhMatrix& xyz) = 0;
    virtual VhVector& ToXYZ(VhVector& out, const VhVector& rgb) const = 0;
    virtual VhVector& ToRGB(VhVector& out, const VhVector& xyz) const = 0;
    virtual VhMatrix& GetMatrix(VhMatrix& out) const = 0;
    virtual VhMatrix& GetInverseMatrix(VhMatrix& out) const = 0;
};

// XYZ = M rgb + K: a matrix over the primaries counted from black, plus the black.
class VhRGBXYZMatrixOffsetTrafo : public VhRGBXYZTrafo
{
public:
    VhRGBXYZMatrixOffsetTrafo();

    VH_CAST_CLASS(VhRGBXYZMatrixOffsetTrafo, VhRGBXYZTrafo)

    // The columns nearest to red, green, blue and black give R, G, B and K; W = R + G + B - 2K.
    void Init(const VhMatrix& device, const VhMatrix& xyz) override;
    VhVector& ToXYZ(VhVector& out, const VhVector& rgb) const override;
    VhVector& ToRGB(VhVector& out, const VhVector& xyz) const override;
    VhMatrix& GetMatrix(VhMatrix& out) const override;
    VhMatrix& GetInverseMatrix(VhMatrix& out) const override;

    const VhVector& GetBlack() const { return m_Black; }
    const VhVector& GetWhite() const { return m_White; }

protected:
    // Stores K and W from the corner columns and answers R, G, B; not 3 x n each is VhDimMismatch.
    void FindCorners(const VhMatrix& device, const VhMatrix& xyz, VhVector& red, VhVector& green,
                     VhVector& blue);
    // The primaries reduced by the offset and scaled to sum to W - offset, one per column of M.
    void BuildMatrix(const VhVector& red, const VhVector& green, const VhVector& blue,
                     const VhVector& offset);

    VhMatrix m_Matrix;
    VhMatrix m_Inverse;
    VhVector m_Black;
    VhVector m_White;
};

// The matrix runs from a black of the white's chromaticity (E); the measured black K is reached
// by a soft black shift near black only, so a tinted black does not tint the whole gamut.
class VhRGBXYZMatrixBPCTrafo : public VhRGBXYZMatrixOffsetTrafo
{
public:
    VhRGBXYZMatrixBPCTrafo();

    VH_CAST_CLASS(VhRGBXYZMatrixBPCTrafo, VhRGBXYZMatrixOffsetTrafo)

    // A white of X + Y + Z 0 is VhDivZero.
    void Init(const VhMatrix& device, const VhMatrix& xyz) override;
    VhVector& ToXYZ(VhVector& out, const VhVector& rgb) const override;
    VhVector& ToRGB(VhVector& out, const VhVector& xyz) const override;

    const VhVector& GetModelBlack() const { return m_ModelBlack; }

private:
    VhVector m_ModelBlack;
};

// An additive RGB transform from its primaries R, G, B and black K; the white is always
// R + G + B - 2K. Every change rebuilds the model. Destination type 0 sends RGB to 'XYZ ' and CIE
// colours to 'RGB '.
class VhRGBXYZBaseTrafo : public VhColorTrafo
{
public:
    // The primaries of the default RGB conversion, black 0.
    VhRGBXYZBaseTrafo(VhColorType srcType, VhColorType dstType);
    ~VhRGBXYZBaseTrafo() override;

    VH_CAST_CLASS(VhRGBXYZBaseTrafo, VhColorTrafo)
    VhColorType GetDstType(VhColorType srcType) const override;
    VhVector& ConvertColor(VhVector& out, VhColorType type, const VhVector& in) override;
    // Without a model VhUndefProc.
    VhVector& RGBToXYZ(VhVector& out, const VhVector& rgb) override;
    VhVector& XYZToRGB(VhVector& out, const VhVector& xyz) override;

    // Without adopt the model is retained, with adopt the caller's reference is taken over.
    virtual void SetModel(VhRGBXYZTrafo* model, bool adopt);
    virtual void GetPrimaryXYZ(VhVector& red, VhVector& green, VhVector& blue) const;
    virtual VhVector& GetBlack(VhVector& out) const;
    // Red, green, blue, black and white of the other transform.
    virtual void SetFromTrafo(VhCIETrafo& trafo);
    // The measured colours at the device columns nearest to red, green, blue, black and white.
    virtual void SetFromMeasurements(const VhMatrix& device, const VhMatrix& measured);
    // Any colours this transform converts to XYZ; not 3 values is VhDimMismatch.
    virtual void SetPrimaries(const VhVector& red, const VhVector& green, const VhVector& blue);
    // Keeps the white: the primaries are rescaled around the new black.
    virtual void SetBlack(const VhVector& color);
    virtual void SetWhiteKelvin(double kelvin);
    // Scales black with the white's X + Y + Z and rescales the primaries to the new white.
    virtual void SetWhite(const VhVector& color);
    // Adapts primaries and black to the new white (VhWhiteXYZTrafo method), then SetWhite.
    virtual void AdaptWhite(const VhVector& color, int32_t method);
    virtual void Rebuild();

    VhVector GetWhite() const;
    VhRGBXYZTrafo* GetModel() const { return m_Model; }
    // RGB clipped to 0..255 on the device side, XYZ to 0..200 on the CIE side.
    void SetClipDevice(bool clip) { m_ClipDevice = clip; }
    void SetClipXYZ(bool clip) { m_ClipXYZ = clip; }

protected:
    VhVector ToXYZ3(const VhVector& color);

    VhVector m_Red;
    VhVector m_Green;
    VhVector m_Blue;
    VhVector m_Black;
    VhRGBXYZTrafo* m_Model = nullptr;
    bool m_ClipDevice = false;
    bool m_ClipXYZ = false;

private:
    // The primaries reduced by black, scaled to white - black, black added back.
    void ScaleAroundBlack(const VhVector& white);
};

// The model of matrix/TRC profiles and displays: a VhRGBXYZMatrixBPCTrafo.
class VhRGBXYZMatrixTrafo : public VhRGBXYZBaseTrafo
{
public:
    VhRGBXYZMatrixTrafo(VhColorType srcType, VhColorType dstType);

    VH_CAST_CLASS(VhRGBXYZMatrixTrafo, VhRGBXYZBaseTrafo)
};

// Adds one tone curve per channel in front of the matrix (gamma 2.0 each when built).
class VhRGBXYZCurveTrafo : public VhRGBXYZMatrixTrafo
{
public:
    VhRGBXYZCurveTrafo(VhColorType srcType, VhColorType dstType);

    VH_CAST_CLASS(VhRGBXYZCurveTrafo, VhRGBXYZMatrixTrafo)
    VhVector& RGBToXYZ(VhVector& out, const VhVector& rgb) override;
    VhVector& XYZToRGB(VhVector& out, const VhVector& xyz) override;

    // The curves become gamma curves through the colour's linear RGB at device 0.5.
    virtual void SetMidColor(const VhVector& color);
    // Every curve maps 0.5 to level.
    virtual void SetMidLevel(double level);
    // A curve per channel from device values (0..255) to the linear RGB of the measured colours.
    virtual void FitCurves(const VhMatrix& device, const VhMatrix& measured);

    VhColorLinearization& GetCurves() { return m_Curves; }

protected:
    VhColorLinearization m_Curves;
};

// One of the standard RGB spaces, white D50, black 0:
//   0 the default RGB conversion with gamma 2.0, 1 ECI-RGB v1 (gamma 1.8), 2 Adobe RGB (1998)
//   (gamma 2.2), 3 sRGB (its own curve), 4 ECI-RGB v2 (L* curve), 5 the RGB of the engine's
//   simulation profiles (gamma 2.2).
class VhStandardRGBTrafo : public VhRGBXYZCurveTrafo
{
public:
    static constexpr int32_t SpaceCount = 6;

    // Any other space is VhArgErr.
    VhStandardRGBTrafo(VhColorType srcType, VhColorType dstType, int32_t space);

    VH_CAST_CLASS(VhStandardRGBTrafo, VhRGBXYZCurveTrafo)
};
