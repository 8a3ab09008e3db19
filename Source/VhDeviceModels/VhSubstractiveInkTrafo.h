#pragma once

#include "VhLinearization.h"
#include "VhMatrix.h"
#include "VhMinimize.h"
#include "VhObjectPtr.h"
#include "VhMixInkTrafo.h"
#include "VhRefArray.h"

#include <cstdint>

// The measured tone wedge of one channel: tone values in ascending order and one measured colour
// per tone value (a column each). A wedge of fewer than three tones is not used.
struct VhInkWedge
{
    VhVector toneValues;
    VhMatrix colors;
};

// An ink mixing model that also knows measured samples: their tone wedges shape the tones of
// inks of the automatic tone model, a tone curve maps amounts to tones first, and the chromatic
// inks may print in another order than their channels.
class VhSubstractiveInkTrafo : public VhMixInkTrafo
{
public:
    VhSubstractiveInkTrafo() = default;

    VH_CAST_CLASS(VhSubstractiveInkTrafo, VhMixInkTrafo)
    // MixInOrder with the printing order.
    VhVector Apply(const VhVector& in) override;

    // Also moves the measured samples: this ink's own patches go, the source's single-ink patches
    // of sourceIndex come in as this ink's.
    void CopyInk(int32_t index, VhMixInkTrafo* source, int32_t sourceIndex) override;

    VhVector& InkColorAtTone(VhVector& out, int32_t ink, double tone) override;

    // The sample vector of the curve; null is the identity.
    virtual void SetToneCurve(const VhCurveLinearization* curve);
    // Lays one ink at tone 0..1 on a background; an empty ink colour is the ink's own at that tone.
    virtual VhVector& OverprintInk(VhVector& out, const VhVector& background, int32_t ink,
                                   double tone, const VhVector& inkColor);

    // Colours are stored as reflectance; a colour of unknown type is VhArgErr.
    void SetPaper(const VhVector& color);
    void SetInkColor(int32_t index, const VhVector& color);
    // A negative index sets every ink.
    void SetOpacity(int32_t index, double opacity);
    void SetToneModel(int32_t index, int32_t curveType, double toneCorrection);
    void SetMixMode(int32_t index, int32_t mixMode);
    // A new ink with the default parameters; returns its index.
    int32_t AddInk(const VhVector& color);

    const VhCurveLinearization& GetToneCurve() const { return m_ToneCurve; }
    const VhRefArray<int32_t>& GetInkOrder() const { return m_InkOrder; }
    const VhRefArray<VhInkWedge>& GetWedges() const { return m_Wedges; }
    const VhMatrix& GetDeviceSamples() const { return m_DeviceSamples; }
    const VhMatrix& GetColorSamples() const { return m_ColorSamples; }

    // Stores the samples (shared) and rebuilds the tone wedges; it does not fit.
    void SetSamples(const VhMatrix& device, const VhMatrix& colors);
    void UpdateToneWedges();

    // Paper, solids, black opacity, surface reflection, then order and opacities of the three
    // chromatic inks, from the samples. A missing patch skips its step without error.
    virtual void FitToSamples();
    // The opacity of the ink from its solid, the paper, a dark background (three-colour black
    // under black, black under the others) and the ink over it; -1 when a patch is missing.
    virtual double EstimateInkOpacity(int32_t ink, const VhMatrix& device, const VhMatrix& colors);
    void InitInksFromSamples();
    void FitSurfaceReflection();
    void FitOrderAndOpacity();

protected:
    // VhIndexError unless index names an ink; a negative index passes when all is allowed.
    void CheckSetterIndex(int32_t index, bool negativeMeansAll) const;
    // The solids and solid overprints of the first three channels, as CMY; false without a
    // three-colour black patch.
    bool CornerSamples(VhMatrix& device, VhMatrix& colors) const;

    VhMatrix m_DeviceSamples;
    VhMatrix m_ColorSamples;
    VhCurveLinearization m_ToneCurve;
    VhRefArray<int32_t> m_InkOrder;
    VhRefArray<VhInkWedge> m_Wedges;
};

// The fit error of a model on samples: the sum of the squared CIEDE2000 differences between the
// measured and the predicted colours. The model is held while the function lives.
class VhInkModelErrorFunc : public VhErrorFunc
{
public:
    VhInkModelErrorFunc(VhSubstractiveInkTrafo* model, const VhMatrix& device,
                        const VhMatrix& colors);

protected:
    // residual receives the differences.
    double SampleError(VhVector& residual);

    VhObjectPtr<VhSubstractiveInkTrafo> m_Model;
    VhMatrix m_Device;
    VhMatrix m_Colors;
};

// One parameter: the surface reflection, kept within 0..0.015.
class VhReflectionErrorTrafo : public VhInkModelErrorFunc
{
public:
    using VhInkModelErrorFunc::VhInkModelErrorFunc;
    double Error(VhVector& residual, VhVector& point) override;
};

// Two parameters: the opacities of two inks, kept within 0..1.
class VhOpacityErrorTrafo : public VhInkModelErrorFunc
{
public:
    VhOpacityErrorTrafo(VhSubstractiveInkTrafo* model, const VhMatrix& device,
                        const VhMatrix& colors, int32_t ink1, int32_t ink2);
    double Error(VhVector& residual, VhVector& point) override;

private:
    int32_t m_Ink1;
    int32_t m_Ink2;
};

// Built-in ink sets of VhCMYKInkModelTrafo.
constexpr int32_t VhInkSetNone = -1;
constexpr int32_t VhInkSetProcessCMYK = 0;

// A model preloaded with a spectral paper and four process inks (cyan, magenta, yellow, black).
class VhCMYKInkModelTrafo : public VhSubstractiveInkTrafo
{
public:
    VhCMYKInkModelTrafo();

    // VhInkSetNone loads nothing; any set but the built-in one is VhArgErr.
    void LoadInkSet(int32_t set);
    int32_t GetInkSet() const { return m_InkSet; }

private:
    int32_t m_InkSet = VhInkSetProcessCMYK;
};
