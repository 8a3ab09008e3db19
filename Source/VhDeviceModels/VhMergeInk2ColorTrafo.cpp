/*
 * Takes the base transform's colour as the background, in place of bare paper, and lays the
 * remaining channels on it one after another with LayInk. Without a base it starts from the paper
 * and lays all the channels. MatchToneCurve measures this same Apply along an ink ramp and derives
 * a tone curve from it, so the base, paper and inks must be in place before it is called.
 */
#include "VhMergeInk2ColorTrafo.h"

#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhLinearization.h"
#include "VhLinearizationCurveTools.h"

#include <algorithm>

namespace
{
constexpr int32_t BlackChannel = 3;
} // namespace

VhMergeInk2ColorTrafo::~VhMergeInk2ColorTrafo()
{
    ReleaseHeldQuietly(m_BaseTrafo);
}

int32_t VhMergeInk2ColorTrafo::GetDstDim(int32_t srcDim) const
{
    return m_BaseTrafo ? m_BaseTrafo->GetDstDim(0) : srcDim;
}

VhColorType VhMergeInk2ColorTrafo::GetDstType(VhColorType srcType) const
{
    return m_BaseTrafo ? m_BaseTrafo->GetDstType(0) : srcType;
}

void VhMergeInk2ColorTrafo::SetBaseTrafo(VhTrafo* trafo, bool adopt)
{
    // Retaining the new transform before releasing the old one keeps the object alive when the
    // same transform is set again.
    if (trafo && !adopt) trafo->Retain();
    VhTrafo* old = m_BaseTrafo;
    m_BaseTrafo = trafo;
    ReleaseHeld(old);
}

VhVector VhMergeInk2ColorTrafo::Apply(const VhVector& in)
{
    // Fits evaluate the model on sub-spaces (CMY of a CMYK press): missing channels carry no ink.
    const int32_t dim = std::max(GetSrcDim(), m_BaseTrafo ? m_BaseTrafo->GetSrcDim() : 0);
    if (in.GetSize() < dim)
    {
        VhVector full(dim, GetSrcType());
        for (int32_t i = 0; i < in.GetSize(); ++i)
            full[i] = in.GetValue(i);
        // Recurses once at most, because full has exactly dim values.
        return Apply(full);
    }
    VhVector amounts;
    VhColorToNorm(amounts, in);
    VhVector result(m_Paper);
    VhColorType current = m_Paper.GetType();
    int32_t first = 0;
    if (m_BaseTrafo)
    {
        first = m_BaseTrafo->GetSrcDim();
        // The base gets the values as they came in, not the normalised amounts, which are for the
        // ink model only.
        VhVector base = in.GetSubVector(0, first);
        base.SetType(m_BaseTrafo->GetSrcType());
        VhConvertColor(result, current, m_BaseTrafo->Apply(base));
    }
    // With a base of 4 channels and 6 amounts, channels 4 and 5 are laid here.
    for (int32_t channel = first; channel < amounts.GetSize(); ++channel)
        LayInk(result, current, amounts, channel);
    // With a base the colours come in the base's type, as GetDstType says, whatever the paper's.
    const VhColorType baseType = m_BaseTrafo ? m_BaseTrafo->GetDstType(0) : 0;
    VhVector out;
    VhConvertColor(out, baseType ? baseType : current, result);
    return out;
}

void VhMergeInk2ColorTrafo::MatchToneCurve(VhTrafo* reference, int32_t referenceChannel,
                                           int32_t ownChannel)
{
    // The old curve has to go first, or the response measured below would already include it.
    SetToneCurve(nullptr);
    VhTrafo* responder = reference ? reference : m_BaseTrafo;
    VhCurveLinearization referenceCurve;
    if (responder)
    {
        const VhColorType type = responder->GetSrcType();
        // Three channels give index 2, six channels give index 3.
        if (referenceChannel < 0)
            referenceChannel = std::min(responder->GetSrcDim() - 1, BlackChannel);
        VhFitPathResponseCurve(referenceCurve, responder, VhWhiteColor(type),
                               VhChannelColor(type, referenceChannel), VhColorTypeLab);
    }
    if (ownChannel < 0) ownChannel = m_BaseTrafo ? m_BaseTrafo->GetSrcDim() : 0;
    const VhColorType ownType = GetSrcType();
    VhCurveLinearization ownCurve;
    VhFitPathResponseCurve(ownCurve, this, VhWhiteColor(ownType),
                           VhChannelColor(ownType, ownChannel), VhColorTypeLab);
    ownCurve.Invert();
    VhVector samples = ownCurve.GetValues();
    samples.Unshare();
    // Chains the two curves: the matched curve at x is the reference curve at the inverted own
    // curve of x. Where the inverted curve holds 0.4 and the reference gives 0.55 at 0.4, the
    // sample becomes 0.55.
    for (int32_t i = 0; i < samples.GetSize(); ++i)
        samples.GetValueRef(i) = referenceCurve.Evaluate(samples.GetValue(i));
    VhCurveLinearization matched;
    matched.SetValues(samples);
    SetToneCurve(&matched);
}
