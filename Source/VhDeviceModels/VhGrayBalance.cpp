/*
 * Builds correction curves for the first three device channels so that equal inputs print as grey.
 * Both Compute methods take the same course: prepare the output, bring the three-channel samples
 * with their anchors to Lab, derive a target for each inner curve point, find a device value for
 * it and hand the channel fractions to FitBalancedCurves. That helper ends in the virtual
 * CurveFromSamples, where a subclass chooses between a new curve and one composed onto the old.
 * SetUpOutput has to come first, because the composing variant reads curves the output already
 * holds.
 */
#include "VhGrayBalance.h"

#include "VhBuildColorModel.h"
#include "VhCIETrafo.h"
#include "VhColorLinearization.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhCompressionTrafo.h"
#include "VhError.h"
#include "VhObjectPtr.h"
#include "VhParametricInvColorTrafo.h"
#include "VhStandardColors.h"
#include "VhStatistics.h"

#include <algorithm>
#include <vector>

namespace
{
// Steps of 0.05 with both ends included. The ends are fixed at 0 and 1, which leaves 19 points to
// be balanced.
constexpr int32_t CurvePoints = 21;
// Samples of the correction curve, and of an existing curve that has none of its own.
constexpr int32_t CorrectionSamples = 256;
// Only a* and b* count in the balance search.
constexpr int32_t DeltaAB = 13;

struct Anchor
{
    double c, m, y, l, a, b;
};

constexpr Anchor PrimaryAnchors[] = {
    {100, 0, 0, 57.72, -41.66, -49.55}, {0, 100, 0, 49.51, 78.3, -1.92},
    {0, 0, 100, 93.48, -5.1, 99.61},    {0, 100, 100, 49.61, 71.13, 47.86},
    {100, 0, 100, 50.87, -70.13, 30.5}, {100, 100, 0, 25.88, 16.55, -46.76},
};

// The old column count is read before the resize, since it is the index of the new last column.
void AppendColumn(VhMatrix& m, const VhVector& v)
{
    const int32_t j = m.GetCols();
    m.Resize(v.GetSize(), j + 1);
    m.SetColumn(j, v);
}
} // namespace

VhGrayBalance::VhGrayBalance(const VhMatrix& deviceSamples, const VhMatrix& measuredSamples)
    : VhCalcColorLinearization(deviceSamples, measuredSamples)
{
}

void VhGrayBalance::CollectCMYSamples(VhMatrix& device, VhMatrix& measured) const
{
    const int32_t rows = m_DeviceSamples.GetRows();
    std::vector<int32_t> kept;
    for (int32_t j = 0; j < m_DeviceSamples.GetCols(); ++j)
    {
        // A column stays when its channels from the fourth on are exactly zero. With three rows or
        // fewer there is nothing to test, and each column is kept.
        bool inkFree = true;
        for (int32_t i = 3; i < rows; ++i)
            inkFree = inkFree && m_DeviceSamples(i, j) == 0.0;
        if (inkFree) kept.push_back(j);
    }
    // A chart of fewer than three channels is filled up with zeros, so the matrix has three rows
    // either way.
    const int32_t channels = std::min(rows, 3);
    device =
        VhMatrix(3, int32_t(kept.size()),
                 m_DeviceSamples.GetType() == VhColorTypeRGB ? VhColorTypeRGB : VhColorTypeCMY);
    measured =
        VhMatrix(m_MeasuredSamples.GetRows(), int32_t(kept.size()), m_MeasuredSamples.GetType());
    for (size_t k = 0; k < kept.size(); ++k)
    {
        for (int32_t i = 0; i < 3; ++i)
            device(i, int32_t(k)) = i < channels ? m_DeviceSamples(i, kept[k]) : 0.0;
        measured.SetColumn(int32_t(k), m_MeasuredSamples.GetColumn(kept[k]));
    }
}

void VhGrayBalance::CMYSamplesInLab(VhMatrix& device, VhMatrix& lab) const
{
    VhMatrix measured;
    CollectCMYSamples(device, measured);
    AddPrimaryAnchors(device, measured);
    VhConvertCIEColorMatrix(lab, VhColorTypeLab, measured);
}

void VhGrayBalance::AddPrimaryAnchors(VhMatrix& device, VhMatrix& measured)
{
    // The anchors are held in CMY and converted to the types of the two matrices, so one table
    // serves RGB charts too. A sample within 0.1 of an anchor wins over it: a chart with a
    // measured 100, 0, 0 keeps its own cyan. Both matrices grow together, which keeps a column of
    // one belonging to the same column of the other.
    for (const Anchor& anchor : PrimaryAnchors)
    {
        const VhVector cmy(3, VhColorTypeCMY, anchor.c, anchor.m, anchor.y);
        const VhVector value = VhConvertColor(device.GetType(), cmy);
        double distance = 0.0;
        if (VhFindNearestColumn(device, value, &distance) >= 0 && distance <= 0.1) continue;
        const VhVector lab(3, VhColorTypeLab, anchor.l, anchor.a, anchor.b);
        AppendColumn(device, value);
        AppendColumn(measured, VhConvertColor(measured.GetType(), lab));
    }
}

VhVector VhGrayBalance::PaperColor(VhTrafo* model)
{
    if (!model) VH_THROW_MSG(VhArgErr, "no printer model for the paper colour");
    return model->Apply(VhWhiteColor(model->GetSrcType()));
}

VhVector VhGrayBalance::CMYBlackColor(VhTrafo* model)
{
    if (!model) VH_THROW_MSG(VhArgErr, "no printer model for the three-colour black");
    const VhColorType type = model->GetSrcType();
    VhVector black = VhDefaultColor(type, VhBlackAllInks);
    black.Unshare();
    const VhVector white = VhWhiteColor(type);
    // Channels from the fourth on return to their paper value, so this black is made of the first
    // three alone.
    for (int32_t i = 3; i < black.GetSize(); ++i)
        black[i] = white.GetValue(i);
    return model->Apply(black);
}

// The device value goes in as the starting mixture and comes back balanced. The metric leaves
// lightness out, so the result need not reach the target's L*. The first step is a fortieth of the
// type's scale, 2.5 on a scale of 100. The model stays the caller's.
void VhGrayBalance::BalanceToNeutral(const VhVector& target, VhVector& device, VhTrafo* model)
{
    VhObjectPtr<VhInvColorTrafoBalanceColorants> search(new VhInvColorTrafoBalanceColorants(0),
                                                        true);
    search->SetRefTrafo(model, false);
    search->SetMetric(DeltaAB);
    search->SetStartStep(VhColorTypeScale(device.GetType()) * 0.025);
    search->SetReferenceValue(device);
    device = search->Apply(target);
}

void VhGrayBalance::CurveFromSamples(int32_t channel, const VhVector& positions,
                                     const VhVector& responses, VhColorLinearization& out)
{
    FitCurve(channel, positions, responses, out);
}

// With an unchanged type the curves in the output are left alone, and the optimizing subclass
// builds on them.
void VhGrayBalance::SetUpOutput(VhColorLinearization& out, VhColorType type, int32_t channels)
{
    if (out.GetSrcType() != type)
    {
        out.SetCount(channels);
        out.SetColorType(type);
    }
    if (out.GetCount() < channels) out.SetCount(channels);
}

// Points 1 to 19 are placeholders of 0 until the caller overwrites them, in x as well as in the
// three curves.
void VhGrayBalance::StartCurvePoints(VhVector& x, VhVector (&curves)[3])
{
    x = VhVector(CurvePoints);
    for (VhVector& c : curves)
        c = VhVector(CurvePoints);
    for (int32_t i = 0; i < CurvePoints; ++i)
    {
        const double end = i == CurvePoints - 1 ? 1.0 : 0.0;
        x[i] = end;
        for (VhVector& c : curves)
            c[i] = end;
    }
}

void VhGrayBalance::FitBalancedCurves(const VhVector& x, VhVector (&curves)[3],
                                      VhColorLinearization& out)
{
    for (int32_t c = 0; c < 3; ++c)
    {
        // Regularising comes before the fit, so the curve is built from the adjusted points.
        RegularizeSteps(curves[c], m_StepTolerance);
        CurveFromSamples(c, x, curves[c], out);
    }
}

// Works forward through the model: each point starts as an equal mixture, its predicted lightness
// picks the target, and the search shifts the mixture until a* and b* fit. VhCIEGrayBalance goes
// the other way and spaces its targets first.
void VhGrayBalance::Compute(VhColorLinearization& out)
{
    const VhColorType type = m_DeviceSamples.GetType();
    const int32_t n = m_DeviceSamples.GetRows();
    SetUpOutput(out, type, n);

    VhMatrix device, lab;
    CMYSamplesInLab(device, lab);
    VhObjectPtr<VhTrafo> model(VhBuildColorModel(device, lab, VhModelFine, nullptr), true);
    if (!model.Get()) VH_THROW_MSG(VhPtrInvalid, "no printer model for the grey balance");

    VhVector paper, black;
    VhConvertColor(paper, VhColorTypeLab, PaperColor(model.Get()));
    VhConvertColor(black, VhColorTypeLab, CMYBlackColor(model.Get()));
    const VhColorType modelType = model->GetSrcType();
    const VhVector lo = VhColorMinVector(modelType);
    VhVector hi = VhColorMaxVector(modelType);
    hi.Unshare();
    for (int32_t i = 4; i < hi.GetSize(); ++i)
        hi[i] = lo.GetValue(i);

    VhObjectPtr<VhRelCompressionTrafo> compression(new VhRelCompressionTrafo(1), true);
    // Moves the ideal black and white onto the three-colour black and the paper, so the targets
    // run between the printer's own end colours.
    compression->SetPoints(VhLabBlack(), VhLabWhite(), black, paper);

    VhVector x, curves[3];
    StartCurvePoints(x, curves);
    for (int32_t i = 1; i < CurvePoints - 1; ++i)
    {
        const double t = double(i) / (CurvePoints - 1);
        VhVector m(lo.GetSize(), modelType);
        // Equal fractions of each channel's range: i = 5 gives t = 0.25, which is 25, 25, 25 for
        // channels from 0 to 100.
        for (int32_t k = 0; k < m.GetSize(); ++k)
            m[k] = t * hi.GetValue(k) + (1.0 - t) * lo.GetValue(k);
        VhVector o;
        VhConvertColor(o, VhColorTypeLab, model->Apply(m));
        // The share of the way from paper (0) to black (1) in lightness, so the two must differ in
        // L*. With 95 for the paper, 25 for the black and 60 predicted, q is 0.5 and the neutral
        // gets L* 50. Going by lightness instead of t lets the same lines serve RGB, where t rises
        // towards the paper.
        const double q = (paper[0] - o[0]) / (paper[0] - black[0]);
        const VhVector neutral(3, VhColorTypeLab, (1.0 - q) * 100.0, 0.0, 0.0);
        VhVector target;
        VhConvertColor(target, VhColorTypeLab,
                       compression->Apply(VhConvertColor(VhColorTypeXYZ, neutral)));
        BalanceToNeutral(target, m, model.Get());
        x[i] = t;
        for (int32_t c = 0; c < 3; ++c)
            curves[c][i] = m.GetValue(c) / hi.GetValue(c);
    }
    FitBalancedCurves(x, curves, out);
}

// The correction is evaluated first and the existing curve at its result: if the correction turns
// 0.5 into 0.45 and the existing curve turns 0.45 into 0.4, the new sample at 0.5 is 0.4. The
// samples are gathered in a separate vector because the existing curve is read until the loop
// ends. Raising n from below 2 also keeps the divisor n - 1 above zero.
void VhOptimizeGrayBalance::CurveFromSamples(int32_t channel, const VhVector& positions,
                                             const VhVector& responses, VhColorLinearization& out)
{
    VhCurveLinearization correction;
    correction.Fit(positions, responses, 0, CorrectionSamples);
    VhCurveLinearization& existing = out.GetCurve(channel);
    int32_t n = existing.GetValues().GetSize();
    if (n < 2) n = CorrectionSamples;
    VhVector values(n);
    for (int32_t j = 0; j < n; ++j)
        values[j] = existing.Evaluate(correction.Evaluate(double(j) / (n - 1)));
    existing.SetValues(values);
}

VhCIEGrayBalance::VhCIEGrayBalance(const VhMatrix& deviceSamples, const VhMatrix& measuredSamples,
                                   int32_t interpolationOnly)
    : VhGrayBalance(deviceSamples, measuredSamples), m_InterpolationOnly(interpolationOnly)
{
}

// The argument order sets the direction: device samples first predicts a colour, colours first
// gives the inverse. A model is built on each call, so a loop over this repeats that cost.
VhVector VhCIEGrayBalance::ApplyDataModel(const VhMatrix& from, const VhMatrix& to,
                                          const VhVector& x)
{
    VhObjectPtr<VhTrafo> model(VhBuildColorModel(from, to, 1, nullptr), true);
    if (!model.Get()) VH_THROW_MSG(VhPtrInvalid, "no interpolation of the samples");
    return model->Apply(x);
}

// Looks the paper up in the whole chart with all its channels, not in the three-channel extract.
VhVector VhCIEGrayBalance::PaperColor() const
{
    return ApplyDataModel(m_DeviceSamples, m_MeasuredSamples,
                          VhWhiteColor(m_DeviceSamples.GetType()));
}

VhVector VhCIEGrayBalance::CMYBlackColor() const
{
    const VhColorType type = m_DeviceSamples.GetType();
    VhVector black = VhDefaultColor(type, VhBlackAllInks);
    black.Unshare();
    const VhVector white = VhWhiteColor(type);
    for (int32_t i = 3; i < black.GetSize(); ++i)
        black[i] = white.GetValue(i);
    return ApplyDataModel(m_DeviceSamples, m_MeasuredSamples, black);
}

void VhCIEGrayBalance::Compute(VhColorLinearization& out)
{
    const VhColorType type = m_DeviceSamples.GetType();
    const int32_t n = m_DeviceSamples.GetRows();
    SetUpOutput(out, type, n);

    VhMatrix device, lab;
    CMYSamplesInLab(device, lab);

    // Lab serves the even spacing in L*, XYZ the scaling of the grey and the end points of the
    // compression.
    VhVector paperXYZ, blackXYZ, paperLab, blackLab;
    const VhVector paper = PaperColor(), black = CMYBlackColor();
    VhConvertColor(paperXYZ, VhColorTypeXYZ, paper);
    VhConvertColor(blackXYZ, VhColorTypeXYZ, black);
    VhConvertColor(paperLab, VhColorTypeLab, paper);
    VhConvertColor(blackLab, VhColorTypeLab, black);
    const VhVector full = VhColorMaxVector(type);

    VhObjectPtr<VhPercCompressionTrafo> compression(new VhPercCompressionTrafo(1), true);
    compression->SetPoints(VhBlackXYZ(), paperXYZ, blackXYZ, paperXYZ);
    // Stays null for interpolation only, which the loop tests before refining.
    VhObjectPtr<VhInvColorTrafoKeepSeparation> search;
    if (!m_InterpolationOnly)
    {
        search =
            VhObjectPtr<VhInvColorTrafoKeepSeparation>(new VhInvColorTrafoKeepSeparation(1), true);
        search->SetRefTrafo(VhBuildColorModel(device, lab, VhModelFine, nullptr), true);
    }

    VhVector x, curves[3];
    StartCurvePoints(x, curves);
    for (int32_t u = 1; u < CurvePoints - 1; ++u)
    {
        // The curve position w rises with the device value, while p counts from paper to black: at
        // u = 5, w is 0.25 and p is 0.25 for inks but 0.75 for RGB.
        const double w = double(u) / (CurvePoints - 1);
        // RGB runs from black: its device value rises towards the paper.
        const double p = type == VhColorTypeRGB ? 1.0 - w : w;
        const double y = VhLightnessToY((1.0 - p) * paperLab[0] + p * blackLab[0]);
        // Runs from 0 at the black's Y to 1 at the paper's. The black's share is taken out here
        // because the compression moves the ideal black to the measured one afterwards. One factor
        // for X, Y and Z keeps the paper's chromaticity.
        const double s = (y - blackXYZ[1]) / (paperXYZ[1] - blackXYZ[1]);
        VhVector grey(paperXYZ);
        // The copy needs its own data before it is scaled, as paperXYZ is read again for the next
        // point.
        grey.Unshare();
        for (int32_t k = 0; k < 3; ++k)
            grey[k] *= s;
        VhVector target;
        VhConvertColor(target, VhColorTypeLab, compression->Apply(grey));
        // Swapped sample sets give the inverse directly. This estimate is the final value for
        // interpolation only, otherwise the reference from which the search refines.
        VhVector d = ApplyDataModel(lab, device, target);
        if (search.Get())
        {
            search->SetReferenceValue(d);
            d = search->Apply(target);
        }
        x[u] = w;
        for (int32_t c = 0; c < 3; ++c)
            curves[c][u] = d.GetValue(c) / full.GetValue(c);
    }
    FitBalancedCurves(x, curves, out);
}
