/*
 * Keeps the paper and the solid inks of a mixing model as reflectance and works out the colour of
 * one ink at a given tone. Measured samples are cut into one tone wedge per channel, and inks of
 * the automatic tone model follow their wedge where it has enough steps, or else a spectral mix of
 * paper and solid. Wedges, inks and channels share one index. The wedges are derived data, so code
 * that replaces the samples must call UpdateToneWedges afterwards. The CMYK variant fills the same
 * paper and ink list from built-in spectra when it is constructed.
 */
#include "VhSubstractiveInkTrafo.h"

#include "VhColorSetAnalysis.h"
#include "VhColorTools.h"
#include "VhColorTrafo.h"
#include "VhError.h"
#include "VhSpline.h"
#include "VhString.h"

namespace
{
constexpr double SkippedAmount = 0.001;
// 380 to 730 nm in steps of 10 makes 36 values. Each table below must hold that many, because
// LoadInkSet hands over a bare pointer with this count.
constexpr int32_t SpectrumSamples = 36;

// Reflectance factors of the built-in set, 380..730 nm in 10 nm steps.
constexpr double ProcessPaper[] = {
    0.38835, 0.42902, 0.49993, 0.67833, 0.86326, 0.92381, 0.9344,  0.924,   0.90974,
    0.90195, 0.89538, 0.89107, 0.88779, 0.88572, 0.88324, 0.87859, 0.8778,  0.87793,
    0.87271, 0.87075, 0.86921, 0.87106, 0.87197, 0.87086, 0.86849, 0.86597, 0.86802,
    0.87253, 0.87666, 0.87627, 0.87728, 0.88026, 0.8838,  0.88637, 0.88741, 0.89051};
constexpr double ProcessCyan[] = {
    0.089496, 0.13441,  0.21474,  0.34117,  0.45052,  0.53023,  0.6175,   0.68734,  0.70328,
    0.70868,  0.69747,  0.67379,  0.63547,  0.57727,  0.49677,  0.40186,  0.30702,  0.21537,
    0.13313,  0.080283, 0.055327, 0.044416, 0.03693,  0.03225,  0.031723, 0.032577, 0.0343,
    0.03978,  0.048688, 0.054968, 0.053036, 0.048112, 0.040637, 0.0358,   0.040242, 0.055686};
constexpr double ProcessMagenta[] = {
    0.13891,  0.13483,  0.13614,  0.16741, 0.20032,  0.21638,  0.22883,  0.22222,  0.19517,
    0.16083,  0.12782,  0.10052,  0.07798, 0.057418, 0.041028, 0.033469, 0.031935, 0.029036,
    0.024901, 0.026021, 0.039555, 0.13283, 0.36929,  0.5985,   0.73029,  0.79068,  0.82076,
    0.83918,  0.85226,  0.85776,  0.8618,  0.86538,  0.8692,   0.87331,  0.87631,  0.88304};
constexpr double ProcessYellow[] = {
    0.098276, 0.086724, 0.074297, 0.070319, 0.062523, 0.052989, 0.046212, 0.046011, 0.0558,
    0.060348, 0.064892, 0.1153,   0.28175,  0.53974,  0.71334,  0.77539,  0.8009,   0.81197,
    0.81174,  0.81121,  0.8129,   0.82331,  0.82914,  0.83105,  0.83294,  0.83583,  0.84171,
    0.84953,  0.85729,  0.86095,  0.86428,  0.86706,  0.87089,  0.87436,  0.87584,  0.87996};
constexpr double ProcessBlack[] = {
    0.01538,  0.016873, 0.017254, 0.018348, 0.019561, 0.020066, 0.020541, 0.020924, 0.021239,
    0.021411, 0.021774, 0.021963, 0.022097, 0.022143, 0.022004, 0.021756, 0.021314, 0.020806,
    0.020257, 0.019934, 0.019834, 0.019861, 0.020092, 0.020444, 0.021124, 0.022005, 0.02313,
    0.024339, 0.02551,  0.026567, 0.027077, 0.027742, 0.028864, 0.030384, 0.03217,  0.034115};

VhVector AsReflectance(const VhVector& color)
{
    // The type is checked before the conversion, so callers get VhArgErr with the type's name and
    // have not yet changed their own state.
    if (!VhIsKnownColorType(color.GetType()))
        VH_THROW_MSG(VhArgErr, VhString::Format("ink colour of unknown type '%s'",
                                                VhColorTypeName(color.GetType()).CStr())
                                   .CStr());
    VhVector out;
    VhConvertColor(out, VhColorTypeRefl, color);
    return out;
}
} // namespace

VhVector VhSubstractiveInkTrafo::Apply(const VhVector& in)
{
    VhVector out;
    return MixInOrder(out, in, m_InkOrder);
}

void VhSubstractiveInkTrafo::SetToneCurve(const VhCurveLinearization* curve)
{
    if (curve)
        m_ToneCurve.SetValues(curve->GetValues());
    else
        m_ToneCurve.SetIdentity();
}

VhVector& VhSubstractiveInkTrafo::InkColorAtTone(VhVector& out, int32_t ink, double tone)
{
    CheckInk(ink);
    const VhMixInk record = m_Inks.GetAt(ink);
    if (record.curveType != VhInkCurveAuto) return VhMixInkTrafo::InkColorAtTone(out, ink, tone);
    // The two ends return the stored paper and solid exactly, without passing through the tone
    // correction, the curve or the spline.
    if (tone == 0.0)
    {
        out = m_Paper;
        return out;
    }
    if (tone == 1.0)
    {
        out = record.solid;
        return out;
    }
    // The correction bends the tone most in the middle and not at all at 0 and 1: tone 0.5 with a
    // correction of 0.2 gives 0.5 + 0.25 * 0.2 = 0.55. A large correction can push t out of 0..1,
    // and the wedge is then passed over.
    const double t = tone + (tone - tone * tone) * record.toneCorrection;
    VhVector color;
    if (t > 0.0 && t < 1.0 && ink < m_Wedges.GetCount())
    {
        const VhInkWedge wedge = m_Wedges.GetAt(ink);
        const int32_t tones = wedge.toneValues.GetSize();
        if (tones > 2)
        {
            // Tones ascend, so the last one is the wedge's full tone. With an identity curve, t =
            // 0.5 and a last tone of 100, the aim is 50; its position among the tone values is
            // where the spline reads the colours.
            const double aim = m_ToneCurve.Evaluate(t) * wedge.toneValues.GetValue(tones - 1);
            const double position = wedge.toneValues.InverseInterpolate(aim);
            VhSmoothSpline(wedge.colors).Evaluate(color, position);
        }
    }
    // The sizes differ when no wedge gave a colour, or when the samples have another number of
    // components than the solid, such as Lab samples beside a 36-value spectrum. The mix of solid
    // and paper then serves as the result itself, or as the spectrum that goes with the measured
    // colour into the conversion.
    if (color.GetSize() != record.solid.GetSize())
    {
        VhVector spectral;
        VhMixSpectra(spectral, record.solid, m_Paper, m_ToneCurve.Evaluate(t), record.ynFactor);
        if (color.GetSize() > 0)
            VhColorToSpectrum(color, spectral, color);
        else
            color = spectral;
    }
    VhConvertColor(out, record.solid.GetType(), color);
    return out;
}

VhVector& VhSubstractiveInkTrafo::OverprintInk(VhVector& out, const VhVector& background,
                                               int32_t ink, double tone, const VhVector& inkColor)
{
    CheckInk(ink);
    // The work is done on a copy and out is written last, so out may be the same vector as
    // background or inkColor.
    VhVector result(background);
    // At a tone of 0.001 or less the background comes back unchanged.
    if (tone > SkippedAmount)
    {
        const VhMixInk record = m_Inks.GetAt(ink);
        VhVector layer(inkColor);
        if (layer.GetSize() == 0) InkColorAtTone(layer, ink, tone);
        // Mode 1 puts the layer in place of the background, whatever the opacity. In other modes
        // the opacity shrinks with the tone: 0.6 at tone 0.5 acts as 0.3.
        if (record.mixMode == 1)
            result = layer;
        else
            OverprintLayer(result, background, layer, m_Paper, record.opacity * tone, record);
    }
    out = result;
    return out;
}

void VhSubstractiveInkTrafo::CheckSetterIndex(int32_t index, bool negativeMeansAll) const
{
    // With a negative index accepted here, the setters' loops match every ink; with an empty ink
    // list they do nothing.
    if (index < 0 && negativeMeansAll) return;
    CheckInk(index);
}

void VhSubstractiveInkTrafo::SetPaper(const VhVector& color)
{
    m_Paper = AsReflectance(color);
}

void VhSubstractiveInkTrafo::SetInkColor(int32_t index, const VhVector& color)
{
    const VhVector solid = AsReflectance(color);
    // A solid belongs to a single ink, so a negative index does not mean all here.
    CheckSetterIndex(index, false);
    m_Inks[index].solid = solid;
}

void VhSubstractiveInkTrafo::SetOpacity(int32_t index, double opacity)
{
    CheckSetterIndex(index, true);
    for (int32_t i = 0; i < m_Inks.GetCount(); ++i)
        if (index < 0 || i == index) m_Inks[i].opacity = opacity;
}

void VhSubstractiveInkTrafo::SetToneModel(int32_t index, int32_t curveType, double toneCorrection)
{
    CheckSetterIndex(index, true);
    for (int32_t i = 0; i < m_Inks.GetCount(); ++i)
        if (index < 0 || i == index)
        {
            m_Inks[i].curveType = curveType;
            m_Inks[i].toneCorrection = toneCorrection;
        }
}

void VhSubstractiveInkTrafo::SetMixMode(int32_t index, int32_t mixMode)
{
    CheckSetterIndex(index, true);
    for (int32_t i = 0; i < m_Inks.GetCount(); ++i)
        if (index < 0 || i == index) m_Inks[i].mixMode = mixMode;
}

int32_t VhSubstractiveInkTrafo::AddInk(const VhVector& color)
{
    VhMixInk ink;
    ink.solid = AsReflectance(color);
    m_Inks.Append(ink);
    return m_Inks.GetCount() - 1;
}

void VhSubstractiveInkTrafo::SetSamples(const VhMatrix& device, const VhMatrix& colors)
{
    // Column j of device and column j of colors describe the same patch, so the two are replaced
    // together.
    m_DeviceSamples = device;
    m_ColorSamples = colors;
    UpdateToneWedges();
}

void VhSubstractiveInkTrafo::UpdateToneWedges()
{
    const int32_t channels = m_DeviceSamples.GetRows();
    VhRefArray<VhInkWedge> wedges;
    // There is one wedge per channel, even an empty one, so that a wedge keeps the index of its
    // ink.
    wedges.SetCount(channels);
    for (int32_t i = 0; i < channels; ++i)
    {
        VhRefArray<int32_t> ramp;
        VhFindChannelRamp(ramp, m_DeviceSamples, i, true);
        // With two tones or fewer the wedge stays empty, and InkColorAtTone falls back to mixing
        // solid and paper.
        if (ramp.GetCount() <= 2) continue;
        VhInkWedge& wedge = wedges[i];
        wedge.toneValues = VhVector(ramp.GetCount());
        wedge.colors =
            VhMatrix(m_ColorSamples.GetRows(), ramp.GetCount(), m_ColorSamples.GetType());
        for (int32_t k = 0; k < ramp.GetCount(); ++k)
        {
            wedge.toneValues.GetValueRef(k) = m_DeviceSamples(i, ramp.GetAt(k));
            wedge.colors.SetColumn(k, m_ColorSamples.GetColumn(ramp.GetAt(k)));
        }
    }
    // The new set replaces the old one whole, so no wedge of earlier samples survives.
    m_Wedges = wedges;
}

VhCMYKInkModelTrafo::VhCMYKInkModelTrafo()
{
    LoadInkSet(VhInkSetProcessCMYK);
}

void VhCMYKInkModelTrafo::LoadInkSet(int32_t set)
{
    // An early return: paper, inks and the remembered set stay as they are.
    if (set == VhInkSetNone) return;
    if (set != VhInkSetProcessCMYK)
        VH_THROW_MSG(VhArgErr, VhString::Format("ink set %d", set).CStr());
    // AddInk appends, so the list is emptied first; the four solids then get the indices 0 to 3,
    // with black at 3, where the opacity estimate expects it.
    m_Inks.RemoveAll();
    SetPaper(VhVector(SpectrumSamples, VhColorTypeRefl, ProcessPaper));
    for (const double* solid : {ProcessCyan, ProcessMagenta, ProcessYellow, ProcessBlack})
        AddInk(VhVector(SpectrumSamples, VhColorTypeRefl, solid));
    m_InkSet = set;
}
