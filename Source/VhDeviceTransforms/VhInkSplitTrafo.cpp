/*
 * Maps input channels to output inks by a weight matrix followed by one curve per output. The
 * matrix, with a row per output and a column per input, also supplies the dimensions and types
 * that the class reports. SetChannels comes first, because it discards all weights and curves. The
 * curves see only the matrix's output, so to split an ink its input must be weighted onto both the
 * dark and the light channel before SetSplitCurves shapes them.
 */
#include "VhInkSplitTrafo.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhObject.h"
#include "VhTrafoList.h"
#include "VhTrafoTools.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int32_t SplitSamples = 256;
} // namespace

VhInkSplitTrafo::VhInkSplitTrafo() : m_Linearization(VhColorTypeCMYK)
{
    SetChannels(0, 0, true);
}

int32_t VhInkSplitTrafo::GetSrcDim() const
{
    return m_Weights.GetCols();
}

int32_t VhInkSplitTrafo::GetDstDim(int32_t) const
{
    return m_Weights.GetRows();
}

VhColorType VhInkSplitTrafo::GetSrcType() const
{
    return VhDeviceColorType(m_Weights.GetCols());
}

VhColorType VhInkSplitTrafo::GetDstType(VhColorType) const
{
    return m_Weights.GetType();
}

VhVector VhInkSplitTrafo::Apply(const VhVector& in)
{
    return m_Linearization.Apply(VhMultiplyMatrixVector(m_Weights, in));
}

void VhInkSplitTrafo::SetChannels(int32_t inputs, int32_t outputs, bool identity)
{
    if (inputs < 0 || outputs < 0)
        VH_THROW_MSG(VhArgErr, VhString::Format("ink split of %d onto %d channels", inputs, outputs)
                                   .CStr());
    const VhColorType outType = VhDeviceColorType(outputs);
    VhMatrix weights(outputs, inputs, outType);
    weights.Fill(0.0);
    // Surplus outputs keep zero weights, and surplus inputs have no effect until SetWeight
    // connects them.
    if (identity)
        for (int32_t i = 0; i < std::min(inputs, outputs); ++i)
            weights(i, i) = 1.0;
    m_Weights = weights;
    m_Linearization = VhColorLinearization(outType);
}

void VhInkSplitTrafo::SetWeight(int32_t input, int32_t output, double weight)
{
    if (input < 0 || input >= m_Weights.GetCols() || output < 0 || output >= m_Weights.GetRows())
        VH_THROW_MSG(VhIndexError, VhString::Format("ink split weight (%d, %d) outside %d x %d",
                                                    input, output, m_Weights.GetCols(),
                                                    m_Weights.GetRows())
                                       .CStr());
    // The matrix is indexed by output first, the reverse of this method's parameters.
    m_Weights.GetRef(output, input) = weight;
}

void VhInkSplitTrafo::AppendToList(VhTrafoList& list) const
{
    const VhColorType srcType = GetSrcType();
    // The matrix must precede the curves, as in Apply; the last stage states the output's
    // dimension and type.
    list.Append(new VhDefaultColorTrafo(srcType, srcType), true);
    list.Append(new VhMatrixTrafo(m_Weights), true);
    list.Append(new VhColorLinearization(m_Linearization), true);
    list.Append(new VhSetDimTypeTrafo(m_Weights.GetRows(), m_Weights.GetType()), true);
}

void VhInkSplitTrafo::SetSplitCurves(int32_t darkChannel, int32_t lightChannel, double a,
                                     double b, double c, double d)
{
    // Written so that NaN fails too. All checks run before any curve changes, so a throw leaves
    // the old split in place.
    const auto inPercent = [](double x) { return x >= 0.0 && x <= 100.0; };
    if (!inPercent(a)) VH_THROW_MSG(VhArgErr, "dark start outside 0..100 %");
    if (!inPercent(b)) VH_THROW_MSG(VhArgErr, "dark maximum outside 0..100 %");
    if (!inPercent(c)) VH_THROW_MSG(VhArgErr, "light slope outside 0..100 %");
    // Negative values pass: the light curve then falls to zero before full input and the clamp
    // holds it there.
    if (!(d <= 100.0)) VH_THROW_MSG(VhArgErr, "light maximum above 100 %");
    const int32_t count = m_Linearization.GetCount();
    if (darkChannel < 0 || darkChannel >= count || lightChannel < 0 || lightChannel >= count)
        VH_THROW_MSG(VhIndexError,
                     VhString::Format("split channels %d and %d outside the %d output channels",
                                      darkChannel, lightChannel, count)
                         .CStr());

    // The light curve is square * t * t + slope * t and ends at d percent. When c exceeds d, the
    // root makes it peak at exactly c percent first: c = 50 and d = 0 give slope 2 and square -2,
    // hence 0.5 at t = 0.5 and 0 at t = 1.
    double slope = 0.02 * c;
    if (c > d) slope += std::sqrt(0.0004 * c * (c - d));
    const double square = d / 100.0 - slope;
    // Scales the light ink so that u * v equals t at the dark start, where the dark ink is
    // therefore zero. With slope 2, square -2 and a = 20, v is 1 / 1.6 = 0.625; at t = 0.2, u is
    // 0.32 and u * v is 0.2.
    const double v = slope <= 0.0 ? 1.0 : 1.0 / (slope + a * square / 100.0);
    VhVector light(SplitSamples);
    VhVector dark(SplitSamples);
    for (int32_t k = 0; k < SplitSamples; ++k)
    {
        const double t = k / double(SplitSamples - 1);
        const double u = std::clamp(square * t * t + slope * t, 0.0, 1.0);
        // The dark ink supplies what the light ink lacks, spread over the share it leaves
        // uncovered. Continuing the example at t = 0.5, u * v is 0.3125, so dark is 0.1875 /
        // 0.6875, about 27 percent of its maximum; at t = 1 it is the full maximum.
        const double rest = 1.0 - u * v;
        // At full input with a dark start and both maxima at 100 % the light ink alone would
        // cover the input; the dark ink is then at its maximum.
        light[k] = u;
        dark[k] = rest <= 0.0 ? b / 100.0 : std::clamp((t - u * v) * (b / 100.0) / rest, 0.0, 1.0);
    }
    m_Linearization.GetCurve(lightChannel).SetValues(light);
    m_Linearization.GetCurve(darkChannel).SetValues(dark);
}

void VhInkSplitTrafo::SetLinearization(VhTrafo* trafo)
{
    auto* curves =
        trafo ? static_cast<VhVectorLinearization*>(trafo->CastTo("VhVectorLinearization"))
              : nullptr;
    // The null test comes first, so trafo is not dereferenced when absent. Equal types give both
    // sides the same curves to copy.
    if (!curves || trafo->GetSrcType() != m_Weights.GetType())
        VH_THROW_MSG(VhArgErr, "the ink split takes per-channel curves over its output type");
    VhColorLinearization copy(m_Weights.GetType());
    for (int32_t i = 0; i < copy.GetCount(); ++i)
        copy.GetCurve(i) = curves->GetCurve(i);
    // Replaces every curve, including those made by SetSplitCurves, and only once the copy is
    // complete.
    m_Linearization = copy;
}
