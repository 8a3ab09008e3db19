#pragma once

#include "VhColors.h"
#include "VhRefArray.h"
#include "VhTrafo.h"
#include "VhVector.h"

#include <cstdint>

// Tone models of an ink (VhMixInk::curveType).
constexpr int32_t VhInkCurveAuto = 0;
constexpr int32_t VhInkCurveLab = 1;
constexpr int32_t VhInkCurveSqrtXYZ = 2;
constexpr int32_t VhInkCurveYuleNielsen = 3;
constexpr int32_t VhInkCurveLcs = 4;

// The record of one ink: its solid on the paper and how it prints.
struct VhMixInk
{
    VhVector solid;
    // Share of the ink that hides what lies below it, 0..1.
    double opacity = 0.0;
    // Yule-Nielsen n of the spectral tone model.
    double ynFactor = 2.0;
    // Tone-value increase c: a tone t prints as t + c (t - t^2).
    double toneCorrection = 0.0;
    // 1: the ink covers what lies below; anything else overprints.
    int32_t mixMode = 0;
    int32_t curveType = VhInkCurveAuto;
};

// Predicts a print from its ink amounts (device values 0..100): the inks are laid on the paper
// one after another with a physical overprint equation. Colours combine in reflectance when both
// deciding colours are spectral, else in XYZ. It answers as a plain "VhTrafo".
class VhMixInkTrafo : public VhTrafo
{
public:
    VhMixInkTrafo();

    int32_t GetSrcDim() const override;
    VhColorType GetSrcType() const override;
    // Mix.
    VhVector Apply(const VhVector& in) override;

    void SetSurfaceReflection(double k);
    double GetSurfaceReflection() const { return m_SurfaceReflection; }
    const VhVector& GetPaper() const { return m_Paper; }
    int32_t GetInkCount() const { return m_Inks.GetCount(); }
    // A copy of record index; VhIndexError outside the inks.
    VhMixInk GetInk(int32_t index) const;

    // Copies record sourceIndex of source into record index; a null source does nothing.
    virtual void CopyInk(int32_t index, VhMixInkTrafo* source, int32_t sourceIndex);
    // The solids scaled by their normalised amounts and added, without paper.
    virtual VhVector& MixAdditive(VhVector& out, const VhVector& amounts);
    // Inks in the given order of channels; places beyond the order take their own channel.
    virtual VhVector& MixInOrder(VhVector& out, const VhVector& amounts,
                                 const VhRefArray<int32_t>& order);
    virtual VhVector& Mix(VhVector& out, const VhVector& amounts);
    // One ink printed alone at tone 0..1 on the paper.
    virtual VhVector& InkColorAtTone(VhVector& out, int32_t ink, double tone);
    virtual VhVector& AddColors(VhVector& out, const VhVector& a, const VhVector& b);
    virtual VhVector& OverprintLayer(VhVector& out, const VhVector& background,
                                     const VhVector& layer, const VhVector& paper, double opacity,
                                     const VhMixInk& ink);
    // The opacity 0..1 for which the solid over the background prints as the overprint, on Y.
    virtual double EstimateOpacity(const VhVector& solid, const VhVector& paper,
                                   const VhVector& background, const VhVector& overprint);

protected:
    // VhIndexError unless index names an ink.
    void CheckInk(int32_t index) const;
    // One place of the printing order: lays ink on result (of type current, updated).
    void LayInk(VhVector& result, VhColorType& current, const VhVector& amounts, int32_t ink);

    VhRefArray<VhMixInk> m_Inks;
    VhVector m_Paper;
    double m_SurfaceReflection = 0.015;
};
