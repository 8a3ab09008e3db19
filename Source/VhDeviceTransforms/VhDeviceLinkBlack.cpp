/*
 * Handles black around the conversion of a device link and derives the curves and the threshold
 * that this needs. One step lowers the black before the conversion; the others compare a converted
 * value with the colour that entered, so their reference vector has to be set before Apply runs.
 * The free functions send ramps or a grid chart through the chains, turn the resulting colours
 * into tone curves, and search for the lowest usable bypass threshold. Channel values run from 0
 * to 100 while curves work from 0 to 1, hence the factors of 0.01.
 */
#include "VhDeviceLinkBlack.h"

#include "VhCalcColorLinearization.h"
#include "VhColorDifference.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhDeviceLinkRefTrafos.h"
#include "VhError.h"
#include "VhGamutMapping.h"
#include "VhGrayBalance.h"
#include "VhInkLimitTrafo.h"
#include "VhLinearizationCurveTools.h"
#include "VhRampSamples.h"
#include "VhRenderingIntent.h"
#include "VhTestChartGenerators.h"
#include "VhTrafoList.h"

#include <algorithm>

namespace
{
constexpr int32_t kBlackCh = VhLinkBlackChannel;
// A black this close to 100 counts as solid.
constexpr double kSolidBlack = 99.6;
constexpr int32_t kBlackCurveSamples = 256;
// Intent "MinimumCompression", for colorimetric black curves.
constexpr int32_t kMinimumCompressionIntent = 28;

VhCurveLinearization CopiedBlackCurve(const VhCurveLinearization& curve)
{
    VhCurveLinearization copy;
    copy.SetValues(curve.GetValues());
    return copy;
}

// The ramps and their colours go back to the caller as well, because the relative branch of
// VhComputeLinkLinearizations compares the destination with the source's samples.
void ComputeSideLinearization(VhTrafo* chain, VhColorLinearization& out, VhMatrix& ramps,
                              VhMatrix& colors)
{
    const VhColorType type = chain->GetSrcType();
    VhMakeRampSamples(ramps, type, 0);
    colors = chain->ApplyMatrix(ramps);
    out.SetColorType(type);
    if (VhColorTypeChannels(type) == 3)
        VhCIEGrayBalance(ramps, colors, 0).Compute(out);
    else
        VhCalcColorLinearization(ramps, colors).Compute(out);
}

// False only for an intent that is both compressing and relative.
bool IsColorimetricOrAbsolute(int32_t intent)
{
    return !VhIsCompressingRenderingIntent(static_cast<uint32_t>(intent)) ||
           !VhIsRelativeRenderingIntent(static_cast<uint32_t>(intent));
}

// The relative lightness along the path from white to black only, through chain then Lab.
VhCurveLinearization BlackPathCurve(VhTrafo* chain, VhColorType type)
{
    // The chain is borrowed, while the Lab step is handed over to the list and goes with it.
    VhTrafoList path;
    path.Append(chain, false);
    path.Append(new VhDefaultColorTrafo(0, VhColorTypeLab), true);
    VhCurveLinearization curve;
    curve.FitAlongRamp(&path, VhWhiteColor(type), VhDefaultColor(type, VhBlackInkOnly), 0,
                       kBlackCurveSamples);
    return curve;
}
} // namespace

VhPreProcessColorTrafo::VhPreProcessColorTrafo(uint32_t flags, double threshold)
    : m_Flags(flags), m_Threshold(threshold)
{
}

VhVector VhPreProcessColorTrafo::Apply(const VhVector& in)
{
    VhVector out = in;
    if (out.GetSize() <= 3) return out;
    // The solid rule excludes the threshold, so its result is not capped a second time.
    if ((m_Flags & VhColorException::BlackOverprint) && in[kBlackCh] > kSolidBlack)
    {
        // The smallest colour ink sets the black: with 50, 60 and 70 it enters at 0.008 * 50 * 50
        // = 20, with three full inks at 80, and with one ink missing at 0.
        const double gray = out.Min(0, 2);
        out[kBlackCh] = gray * 0.008 * gray;
    }
    else if (out[kBlackCh] > m_Threshold)
        out[kBlackCh] = m_Threshold;
    return out;
}

VhPostProcessColorTrafo::VhPostProcessColorTrafo(uint32_t flags, double threshold,
                                                 const VhCurveLinearization& curve)
    : m_Flags(flags), m_Threshold(threshold), m_BlackCurve(CopiedBlackCurve(curve))
{
}

// Both the converted value and the reference need a fourth channel, otherwise the value passes
// through. The solid rule returns early, so the blend above the threshold cannot alter what it has
// set.
VhVector VhPostProcessColorTrafo::Apply(const VhVector& in)
{
    VhVector out = in;
    const VhVector r = GetRefVector();
    if (out.GetSize() <= 3 || r.GetSize() <= 3) return out;
    const uint32_t solid = VhColorException::BlackOverprint | VhColorException::Preserve100Black;
    if ((m_Flags & solid) && r[kBlackCh] >= kSolidBlack)
    {
        out[kBlackCh] = 100.0;
        // An ink that the source left empty is emptied again, so pure black picks up no colour
        // from the conversion; inks the source did use keep their converted amounts.
        for (int32_t i = 0; i < 3; ++i)
            if (r[i] <= 0.0) out[i] = 0.0;
        return out;
    }
    if (m_Threshold < 100.0 && r[kBlackCh] > m_Threshold)
    {
        // The black moves towards 100 by the share of the way from threshold to solid that the
        // source has covered on the curve. With a straight curve, threshold 90 and source black 95
        // the share is 0.05 / 0.1 = 0.5, so a converted black of 80 becomes 90.
        const double c = m_BlackCurve.Evaluate(r[kBlackCh] * 0.01);
        const double d = m_BlackCurve.Evaluate(m_Threshold * 0.01);
        // Where the curve already reaches 1 at the threshold, 1 - d is no usable divisor and the
        // share comes from the percentages.
        const double share = d >= 1.0 ? (r[kBlackCh] - m_Threshold) / (100.0 - m_Threshold)
                                       : (c - d) / (1.0 - d);
        out[kBlackCh] += (100.0 - out[kBlackCh]) * share;
    }
    return out;
}

// Other colour types than CMYK on either side pass through. A source within 0.1 of full ink gives
// exactly 100 in each channel, whatever the conversion returned.
VhVector VhFullBlackColorTrafo::Apply(const VhVector& in)
{
    const VhVector r = GetRefVector();
    if (r.GetType() != VhColorTypeCMYK || in.GetType() != VhColorTypeCMYK) return in;
    if (m_FullInk.GetType() != r.GetType()) m_FullInk = VhDefaultColor(r.GetType(), VhBlackAllInks);
    if (r.Distance(m_FullInk) < 0.1) return VhVector(4, VhColorTypeCMYK, 100.0, 100.0, 100.0, 100.0);
    return in;
}

VhDLClipColorTrafo::VhDLClipColorTrafo(const VhCurveLinearization& curve)
    : m_BlackCurve(CopiedBlackCurve(curve))
{
}

void VhDLClipColorTrafo::SetInkLimitTrafo(VhTrafo* inkLimit)
{
    m_InkLimit = VhObjectPtr<VhTrafo>(inkLimit);
}

void VhDLClipColorTrafo::SetRefVector(const VhVector& v)
{
    VhRefTrafo::SetRefVector(v);
    m_BlackLimit = 100.0;
    if (v.GetSize() < 4) return;
    // Black counts fully, since the sum contains it too, and each other ink counts a quarter:
    // black 40 with three inks at 60 gives 30 + 55 = 85, while black 40 alone stays 40.
    const double x = std::min(100.0, 0.75 * v[kBlackCh] + 0.25 * v.Sum());
    m_BlackLimit = m_BlackCurve.Evaluate(x * 0.01) * 100.0;
    // The ink limit's own black maximum is a floor for the bound. It is read here, so an ink limit
    // set later affects the bound only from the next reference vector on.
    if (m_BlackLimit < 100.0 && m_InkLimit.Get())
    {
        if (auto* limit = static_cast<VhInkLimitTrafo*>(m_InkLimit->CastTo("VhInkLimitTrafo")))
        {
            const VhVector inkMax = limit->GetInkMax();
            if (inkMax.GetSize() >= 4) m_BlackLimit = std::max(m_BlackLimit, inkMax[kBlackCh]);
        }
    }
}

// The black is cut before the ink limit runs, so that the limit works on the total that remains.
// Without an ink limit the black bound is not applied either.
VhVector VhDLClipColorTrafo::Apply(const VhVector& in)
{
    if (!m_InkLimit.Get()) return in;
    VhVector out = in;
    if (out.GetSize() > 3 && GetRefVector().GetSize() > 3)
        out[kBlackCh] = std::min(out[kBlackCh], m_BlackLimit);
    return m_InkLimit->Apply(out);
}

// Both sets of curves are finished, averaging and smoothing included, before the four-channel
// black curve is read from them; keep that order.
void VhComputeLinkLinearizations(VhTrafo* srcChain, VhTrafo* dstChain, int32_t intent,
                                 VhColorLinearization& srcLinearization,
                                 VhColorLinearization& dstLinearization,
                                 VhCurveLinearization& blackCurve)
{
    if (!srcChain || !dstChain) VH_THROW(VhArgErr);
    const VhColorType s = srcChain->GetSrcType();
    const VhColorType d = dstChain->GetSrcType();
    VhMatrix srcRamps, srcColors, dstRamps, dstColors;
    ComputeSideLinearization(srcChain, srcLinearization, srcRamps, srcColors);
    // Relative curves pair a channel with the same channel on the other side, so both sides must
    // share one colour type. Otherwise the destination is linearized on its own.
    if (IsColorimetricOrAbsolute(intent) && d == s && s != VhColorTypeRGB)
    {
        VhMakeRampSamples(dstRamps, d, 0);
        dstColors = dstChain->ApplyMatrix(dstRamps);
        VhColorLinearization relative(s);
        VhCalcRefColorLinearization(dstRamps, dstColors, srcRamps, srcColors).Compute(relative);
        // The relative curves take a source value to the destination value of its colour. The
        // link reads a value's response through the source curve and that response back through
        // the destination curve, so the destination curve is the relative one after the
        // source's: a value then reaches the destination value of its colour, and a press linked
        // to itself keeps every value.
        dstLinearization = srcLinearization;
        // A channel without a relative curve keeps the source's curve from the assignment above.
        for (int32_t i = 0; i < relative.GetCount() && i < dstLinearization.GetCount(); ++i)
        {
            VhCurveLinearization curve = srcLinearization.GetCurve(i);
            curve.AppendCurve(relative.GetCurve(i), kBlackCurveSamples);
            dstLinearization.GetCurve(i) = curve;
        }
    }
    else
        ComputeSideLinearization(dstChain, dstLinearization, dstRamps, dstColors);
    for (VhColorLinearization* lin : {&srcLinearization, &dstLinearization})
    {
        if (lin->GetCount() == 3) VhAverageChannelCurves(*lin, 0, 2);
        VhSmoothLinearizationCurves(*lin, 0.5);
    }

    blackCurve.SetIdentity();
    const int32_t sn = VhColorTypeChannels(s);
    const int32_t dn = VhColorTypeChannels(d);
    // With fewer than four channels on either side there is no pair of black curves to join, so
    // both sides are measured along their path from white to black.
    if (sn < 4 || dn < 4)
    {
        auto* compression = new VhCompressionTrafo();
        VhTrafoList srcPath(srcChain, compression, nullptr, nullptr, nullptr, nullptr, false);
        // The list holds its own reference, so the pointer stays valid for SetUp as long as
        // srcPath lives.
        compression->Release();
        compression->SetUp(srcChain, dstChain,
                           IsColorimetricOrAbsolute(intent) ? kMinimumCompressionIntent : intent,
                           VhDefaultColor(s, VhBlackInkOnly), VhDefaultColor(d, VhBlackInkOnly));
        blackCurve = BlackPathCurve(&srcPath, s);
        VhCurveLinearization dstCurve = BlackPathCurve(dstChain, d);
        // Inverting turns the destination curve into lightness to black. If source black 0.5 has
        // relative lightness 0.4 and the destination reaches 0.4 at 0.6, the joined curve takes
        // 0.5 to 0.6.
        dstCurve.Invert();
        blackCurve.AppendCurve(dstCurve, kBlackCurveSamples);
        return;
    }
    const VhCurveLinearization srcBlack = srcLinearization.GetCurve(kBlackCh);
    const VhCurveLinearization dstBlack = dstLinearization.GetCurve(kBlackCh);
    VhVector x(11), y(11);
    for (int32_t i = 0; i <= 10; ++i)
    {
        x[i] = 0.1 * i;
        // The source curve is undone first, then the destination curve applied. Where the
        // destination was built as the relative curve after the source's, this leaves the relative
        // black curve, apart from smoothing.
        y[i] = dstBlack.Evaluate(srcBlack.InverseEvaluate(x[i]));
    }
    blackCurve.Fit(x, y, 0, kBlackCurveSamples);
}

double VhAutoBlackBypass(VhTrafo* linkChain, VhTrafo* dstChain, int32_t linkType, int32_t intent)
{
    if (!linkChain || !dstChain) return 100.0;
    if (linkType == 0 || linkType == 2 || linkType == 3 || linkType == 5 || linkType == 6)
        return 100.0;
    const bool compressing = VhIsCompressingRenderingIntent(static_cast<uint32_t>(intent));
    const double start = compressing ? 90.0 : 95.0;
    const double tolerance = compressing ? 4.0 : 1.0;
    const VhColorType srcType = linkChain->GetSrcType();
    const int32_t channels = VhColorTypeChannels(srcType);
    // Sources with more than seven channels get the starting threshold without a chart test.
    if (channels > 7) return start;

    VhCurveLinearization identity;
    // Flags of 0 switch the solid-black rules off, so only the threshold is judged. The reference
    // step stands before the capping step, which lets the last step see the uncapped source black.
    auto* post = new VhPostProcessColorTrafo(0, start, identity);
    auto* pre = new VhPreProcessColorTrafo(0, start);
    VhTrafoList test;
    test.Append(new VhSetRefVectorTrafo(post, false), true);
    test.Append(pre, true);
    test.Append(linkChain, false);
    test.Append(post, true);
    test.Append(dstChain, false);
    test.Append(new VhDefaultColorTrafo(0, VhColorTypeLab), true);

    VhMatrix chart;
    VhMakeGridChart(chart, srcType, channels < 6 ? 5 : 3);
    VhColorDifference e76(VhColorDifference::E76);
    VhColorDifference e00(VhColorDifference::E2000);
    VhMatrix reference;
    double result = start;
    // The first pass, at the starting threshold, supplies the reference colours that the lower
    // ones are compared with.
    for (double t = start; t >= 0.0; t -= 5.0)
    {
        pre->SetThreshold(t);
        post->SetThreshold(t);
        const VhMatrix lab = test.ApplyMatrix(chart);
        if (t == start)
        {
            reference = lab;
            continue;
        }
        VhVector d76, d00;
        e76.DifferenceVector(d76, lab, reference);
        e00.DifferenceVector(d00, lab, reference);
        const double max76 = d76.Max();
        const double max00 = d00.Max();
        // A small miss does not end the search. With tolerance 4, a difference of 5 at 85 is
        // passed over and 80 can still be accepted; above 8, or above 4 in the second metric, the
        // loop stops.
        if (max76 <= tolerance && max00 <= 2.0)
            result = t;
        else if (max76 > 2.0 * tolerance || max00 > 4.0)
            break;
    }
    return result;
}

VhColorException* VhToneValueException(const VhMatrix& srcRamps, const VhMatrix& srcColors,
                                       const VhMatrix& linkRamps, const VhMatrix& linkColors)
{
    VhColorLinearization source(srcRamps.GetType());
    VhColorLinearization link(linkRamps.GetType());
    VhCalcColorLinearization srcCalc(srcRamps, srcColors);
    srcCalc.SetMetric(VhColorDifference::Density);
    srcCalc.Compute(source);
    VhCalcColorLinearization linkCalc(linkRamps, linkColors);
    linkCalc.SetMetric(VhColorDifference::Density);
    linkCalc.Compute(link);
    // The smart pointer frees the object if a later call throws; the extra Retain gives the caller
    // a reference that survives its release.
    VhObjectPtr<VhColorException> exception(
        new VhColorException(srcRamps.GetType(), linkRamps.GetType()), true);
    exception->SetLinearizations(source, link, VhCurveLinearization());
    exception->SetFlags(VhColorException::LinearizeGray | VhColorException::PurePrimaries);
    exception->SetTolerance(0.4);
    VhColorException* result = exception.Get();
    result->Retain();
    return result;
}

VhColorException* VhPreserveTVIException(VhTrafo* linkChain, VhTrafo* srcModel, VhTrafo* dstChain)
{
    if (!linkChain || !srcModel || !dstChain) return nullptr;
    VhMatrix ramps;
    VhMakeRampSamples(ramps, srcModel->GetSrcType(), 11);
    const VhMatrix srcColors = srcModel->ApplyMatrix(ramps);
    // Both sets of colours belong to the same source ramps, which is why those ramps are passed
    // for the link side too.
    const VhMatrix linkColors = dstChain->ApplyMatrix(linkChain->ApplyMatrix(ramps));
    return VhToneValueException(ramps, srcColors, ramps, linkColors);
}
