/*
 * Fits one device space to another by least squares, with a separate fit for each output channel.
 * RGB is turned into CMY before a fit and before an evaluation, and an RGB result is turned back
 * at the end, so an evaluation relies on the colour types and the fits that Fit stored together.
 */
#include "VhDeviceFuncTrafo.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhProgress.h"
#include "VhString.h"

namespace
{
constexpr int32_t TermDegree = 4;

VhMatrix AsInks(const VhMatrix& m)
{
    if (m.GetType() != VhColorTypeRGB) return m;
    VhMatrix out;
    return VhConvertColorMatrix(out, VhColorTypeCMY, m);
}
} // namespace

VhDeviceFuncParamTrafo::VhDeviceFuncParamTrafo(int32_t channel)
    : VhPolynomSrc2ParamTrafo(TermDegree, ScaleToRange), m_Channel(channel)
{
}

VhVector VhDeviceFuncParamTrafo::Apply(const VhVector& in)
{
    VhVector terms = VhPolynomSrc2ParamTrafo::Apply(in);
    // An output channel with no input of the same index has nothing to vanish with, so its terms
    // stay unmultiplied.
    if (m_Channel < 0 || m_Channel >= in.GetSize()) return terms;
    terms.Unshare();
    for (int32_t t = 0; t < terms.GetSize(); ++t)
        terms[t] *= in.GetValue(m_Channel);
    return terms;
}

void VhDeviceFuncTrafo::Fit(const VhMatrix& sources, const VhMatrix& targets,
                            const VhMatrix& weights, VhProgress* progress)
{
    const VhMatrix s = AsInks(sources), m = AsInks(targets);
    const int32_t channels = m.GetRows();
    std::vector<VhObjectPtr<VhMinSqrTrafo>> fits;
    for (int32_t i = 0; i < channels; ++i)
    {
        VhSubProgress part(progress, double(i) / channels, double(i + 1) / channels);
        VhObjectPtr<VhMinSqrTrafo> fit(new VhMinSqrTrafo, true);
        // Output row i is tied to input row i here, so sources and targets must list their
        // channels in the same order.
        fit->SetParamTrafo(new VhDeviceFuncParamTrafo(i), true);
        VhMatrix target(1, m.GetCols(), m.GetType());
        target.SetRow(0, m.GetRow(i));
        fit->Fit(s, target, weights, progress ? &part : nullptr);
        fits.push_back(fit);
    }
    m_SrcType = sources.GetType();
    m_DstType = targets.GetType();
    m_Fits = std::move(fits);
}

VhVector VhDeviceFuncTrafo::Apply(const VhVector& in)
{
    if (m_Fits.empty()) VH_THROW_MSG(VhPtrInvalid, "a device function model applied before a fit");
    VhVector x = in;
    if (m_SrcType == VhColorTypeRGB) VhConvertColor(x, VhColorTypeCMY, in);
    const bool rgbOut = m_DstType == VhColorTypeRGB;
    // The fits were made on CMY targets when the destination is RGB, so their results are
    // collected as CMY and converted only once all channels are known.
    VhVector out(int32_t(m_Fits.size()), rgbOut ? VhColorTypeCMY : m_DstType);
    for (size_t i = 0; i < m_Fits.size(); ++i)
        out[int32_t(i)] = m_Fits[i]->Apply(x).GetValue(0);
    if (!rgbOut) return out;
    VhVector rgb;
    return VhConvertColor(rgb, VhColorTypeRGB, out);
}
