#pragma once

#include "VhColorLinearization.h"
#include "VhColorTypeTrafo.h"
#include "VhInterpolation.h"
#include "VhMatrix.h"
#include "VhObjectPtr.h"
#include "VhVector.h"

#include <cstdint>

// A first guess of the device values of a colour on a printer of any number of inks, found by
// placing the colour in lightness, chroma and hue among the solids of the device's inks. Built
// once from the device's forward transform (device values to colour), then applied to colours of
// any type. The subclasses are the methods; each ends in per-channel output curves.
class VhCIESeparationBase : public VhColorTypeTrafo
{
public:
    VH_CAST_CLASS(VhCIESeparationBase, VhColorTypeTrafo)
    VhColorType GetSrcType() const override;
    VhColorType GetDstType(VhColorType srcType) const override;
    // The input copied; the methods override it.
    VhVector Apply(const VhVector& in) override;

    // Samples from the device's forward transform; null leaves no samples.
    virtual void SetDeviceTrafo(VhTrafo* trafo);
    // No samples, black channel 3.
    virtual void ClearSamples();
    // Output curves from the ramps of the device through the trafo under the metric; null resets.
    virtual void BuildLinearization(VhTrafo* trafo, int32_t metric);
    // One more column of device values and of the colour in 'Lab '.
    virtual void AddSample(const VhVector& device, const VhVector& color);

    VhMatrix GetColorSamples() const { return m_ColorSamples; }
    VhMatrix GetDeviceSamples() const { return m_DeviceSamples; }
    VhVector GetWhite() const { return m_White; }
    VhVector GetDarkest() const { return m_Darkest; }
    int32_t GetBlackChannel() const { return m_BlackChannel; }

protected:
    VhCIESeparationBase() = default;
    // The common end of every method: the output curves when they fit the result's type.
    VhVector Linearize(const VhVector& out);
    // Black from lightness: full below the darkest, a share of the way from white to darkest
    // above it, scaled down by chroma2 (the squared chroma) so that colourful darks keep colour.
    double BlackOf(double lightness, double chroma2) const;

    VhMatrix m_ColorSamples;
    VhMatrix m_DeviceSamples;
    VhVector m_White;
    VhVector m_Darkest;
    VhColorLinearization m_Linearization;
    int32_t m_BlackChannel = 3;
};

// Samples every solid and the overprints of an extra ink with its two hue neighbours that widen
// the gamut, and interpolates device values smoothly over them.
class VhCIESeparation1 : public VhCIESeparationBase
{
public:
    VhCIESeparation1();
    VH_CAST_CLASS(VhCIESeparation1, VhCIESeparationBase)
    VhVector Apply(const VhVector& in) override;
    // Fewer than four device channels is VhArgErr.
    void SetDeviceTrafo(VhTrafo* trafo) override;

private:
    VhSmoothInterpolation m_Interpolation;
};

// The default: each extra ink rises with the colour's closeness to its solid in lightness, chroma
// and hue. An extra ink whose solid lies inside the CMY gamut gets no sample and stays 0; the value
// of a sample belongs to the device channel the sample shows.
class VhCIESeparation2 : public VhCIESeparationBase
{
public:
    VH_CAST_CLASS(VhCIESeparation2, VhCIESeparationBase)
    VhVector Apply(const VhVector& in) override;
    void SetDeviceTrafo(VhTrafo* trafo) override;

    VhVector GetSolidChromas() const { return m_SolidChromas; }

private:
    VhVector m_SolidChromas;
};

// Each ink's share from the linear decomposition of the colour between white, the darkest
// colour and the solids of the ink and every other ink.
class VhCIESeparation3 : public VhCIESeparationBase
{
public:
    VH_CAST_CLASS(VhCIESeparation3, VhCIESeparationBase)
    VhVector Apply(const VhVector& in) override;
    void SetDeviceTrafo(VhTrafo* trafo) override;
};

// The separation by method number: 1 and 3 those methods, any other the default method 2.
class VhCIESeparation : public VhColorTypeTrafo
{
public:
    explicit VhCIESeparation(int32_t method);
    VH_CAST_CLASS(VhCIESeparation, VhColorTypeTrafo)
    VhColorType GetSrcType() const override;
    VhColorType GetDstType(VhColorType srcType) const override;
    VhVector Apply(const VhVector& in) override;
    void SetDeviceTrafo(VhTrafo* trafo);
    VhCIESeparationBase* GetMethod() const { return m_Method.Get(); }

private:
    VhObjectPtr<VhCIESeparationBase> m_Method;
};
