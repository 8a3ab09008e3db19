/*
 * Adapts colours from one white to another with a single 3 x 3 matrix, and builds two special
 * cases on it: a correction for bluish papers and a user-configured rendering. Setting whites only
 * records them and marks the object dirty; the next Apply converts the input to XYZ, rebuilds the
 * matrix if needed and multiplies. The paper correction blends the adapted colour with the input,
 * while the custom rendering computes a target white from settings and passes it to an inner
 * adaptation object.
 */
#include "VhWhiteXYZTrafo.h"

#include "VhCIECAM02Model.h"
#include "VhCIETrafo.h"
#include "VhColorTrafo.h"
#include "VhError.h"
#include "VhGlobalData.h"
#include "VhMedian3.h"
#include "VhSpectral.h"
#include "VhStandardColors.h"
#include "VhString.h"

#include <algorithm>

namespace
{
// With the identity as cone matrix the adaptation becomes a plain scaling of X, Y and Z by the
// ratio of the whites.
const VhMatrix& IdentityMatrix()
{
    static const VhMatrix m = []
    {
        VhMatrix identity(3, 3);
        identity.SetIdentity();
        return identity;
    }();
    return m;
}

const VhMatrix& SharpenedMatrix()
{
    static const VhMatrix m = []
    {
        VhMatrix sharp(3, 3);
        sharp.SetValues(3, 3, 1.14, -0.26, -0.18, -0.62, 1.14, 0.05, -0.02, 0.03, 1.0);
        return sharp;
    }();
    return m;
}

// Answers a reference to a shared constant matrix, so a caller that wants to scale it must work on
// a copy. Number 5 has no matrix and throws like any other unlisted value.
const VhMatrix& ConeMatrix(int32_t method)
{
    switch (method)
    {
    case 0:
        return IdentityMatrix();
    case 1:
        return VhHPED65Matrix();
    case 2:
        return VhBradfordMatrix();
    case 3:
        return VhHPEMatrix();
    case 4:
        return VhCAT02Matrix();
    case 6:
        return SharpenedMatrix();
    default:
        VH_THROW_MSG(VhUnexpectedErr,
                     VhString::Format("Unknown white adaptation method %d", int(method)).CStr());
    }
}

VhVector Transform(const VhMatrix& m, const VhVector& c)
{
    VhVector out = VhMultiplyMatrixVector(m, c);
    out.SetType(VhColorTypeXYZ);
    return out;
}
} // namespace

// Computing the matrix at once makes an unknown method fail here instead of at the first Apply.
// The setters still leave the object dirty, so that Apply runs the full Update with its range
// checks.
VhWhiteXYZTrafo::VhWhiteXYZTrafo(const VhVector& srcWhite, const VhVector& dstWhite, int32_t method)
    : VhXYZTrafoBase(0), m_Method(method)
{
    SetSrcWhite(srcWhite);
    SetDstWhite(dstWhite);
    ComputeAdaptation();
}

// The setters mark the object dirty, which also brings a changed method into effect although the
// matrix is not rebuilt here. With both blacks at zero, the range check in Update rejects a white
// that has a zero component.
void VhWhiteXYZTrafo::SetWhitePoints(const VhVector& srcWhite, const VhVector& dstWhite,
                                     int32_t method)
{
    m_Method = method;
    SetSrcBlack(VhBlackXYZ());
    SetDstBlack(VhBlackXYZ());
    SetSrcWhite(srcWhite);
    SetDstWhite(dstWhite);
}

// Builds inverse(M) * diag(gains) * M, which takes the source white exactly onto the destination
// white. For method 0 from D65 to D50 the gains are 96.42 / 95.04 = 1.0145, 1 and 82.49 / 108.89 =
// 0.7576.
void VhWhiteXYZTrafo::ComputeAdaptation()
{
    const VhMatrix& m = ConeMatrix(m_Method);
    const VhVector gains = VhDivideElements(VhMultiplyMatrixVector(m, m_DstWhite),
                                            VhMultiplyMatrixVector(m, m_SrcWhite));
    VhMatrix scaled = m;
    // The elements are overwritten below, and the cone matrix this copy came from must stay as it
    // is for later calls.
    scaled.Unshare();
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t col = 0; col < 3; ++col)
            scaled(row, col) *= gains[row];
    // The order matters: colours are column vectors, so the rightmost factor, cone matrix with
    // gains, acts first and the inverse then leads back to XYZ.
    m_Adaptation = VhMultiplyMatrices(VhInvertMatrix(m), scaled);
}

// The base part goes first because it rejects degenerate whites before the gains divide by the
// source white's cone values.
void VhWhiteXYZTrafo::Update()
{
    VhXYZTrafoBase::Update();
    ComputeAdaptation();
}

VhMatrix VhWhiteXYZTrafo::GetMatrix()
{
    if (m_Dirty) Update();
    return m_Adaptation;
}

VhVector VhWhiteXYZTrafo::Apply(const VhVector& in)
{
    // The matrix goes in by reference and is read inside Transform, after PrepareInput has
    // refreshed it. Passed by value, it could be copied before the refresh, as the evaluation
    // order of arguments is not fixed.
    return Transform(m_Adaptation, PrepareInput(in));
}

VhBrightenerCorrectionTrafo::VhBrightenerCorrectionTrafo()
    : VhWhiteXYZTrafo(VhD50XYZ(), VhD50XYZ(), 0)
{
}

// This condition must match the reflectance branch of Apply, or the announced type and the
// delivered type would differ.
VhColorType VhBrightenerCorrectionTrafo::GetDstType(VhColorType srcType) const
{
    if (srcType == VhColorTypeRefl && m_Factors.GetType() == VhColorTypeRefl)
        return VhColorTypeRefl;
    return VhColorTypeXYZ;
}

// Derives the corrected paper in Lab for a colorimetric paper or sample by sample for a spectral
// one, then uses the measured and the corrected paper as source and destination white.
void VhBrightenerCorrectionTrafo::SetPaper(const VhVector& paper, double amount)
{
    VhVector corrected;
    if (!VhIsSpectralColorType(paper.GetType()))
    {
        VhConvertColor(corrected, VhColorTypeLab, paper);
        // With amount 1, a b* of -6 becomes -3 and a b* of -20 becomes -15; a positive b* stays.
        corrected.Unshare();
        // Only a bluish b* is reduced, by at most 5 times the amount.
        corrected[2] -= VhMedian3(corrected[2], -10.0, 0.0) * (amount / 2.0);
        // Clearing the factors of an earlier spectral paper sends reflectance input through the
        // XYZ branch of Apply again.
        m_Factors = VhVector();
    }
    else
    {
        // With 36 samples the limit is 16, at 540 nm. The searches start at sample 3, 410 nm, and
        // look for the first peak and the following valley, comparing two samples ahead; a search
        // that finds nothing ends at the limit.
        const int32_t limit = std::min(paper.GetSize() / 2, 16);
        const auto v = [&paper](int32_t i) { return paper.GetValue(i); };
        int32_t peak = 3;
        while (peak < limit && !(v(peak) > v(peak + 1) && v(peak) > v(peak + 2)))
            ++peak;
        int32_t valley = peak;
        while (valley < limit && !(v(valley) < v(valley + 1) && v(valley) < v(valley + 2)))
            ++valley;
        VhVector factors;
        VhConstantSpectrum(factors, VhColorTypeRefl, 1.0);
        factors.Unshare();
        // Only a hump that rises above sample 3 and falls to a valley still above it is corrected.
        // Any other shape keeps factors of 1.
        if (v(peak) > v(3) && v(valley) > v(3) && v(valley) < v(peak))
        {
            for (int32_t j = 3; j <= valley; ++j)
            {
                // The factor pulls sample j to the level of the valley, shaped by a curve that is
                // 0.8 + 0.6 / 3 = 1 at m = 1. So the factor reaches 1 at the valley and joins the
                // untouched samples beyond without a step.
                const double m = double(j) / valley;
                factors.GetValueRef(j) =
                    v(j) <= 0.0 ? 1.0 : v(valley) / v(j) * (0.8 + 0.6 * m / (1.0 + 2.0 * m * m));
            }
        }
        // Clipping comes before the blend towards 1, so amount 0 gives exactly 1 everywhere and
        // amount 0.5 turns a factor of 0.6 into 0.8.
        factors.Clip(0.5, 2.0);
        factors.Scale(amount);
        factors.AddScalar(1.0 - amount);
        corrected = VhMultiplyElements(paper, factors);
        m_Factors = factors;
    }
    SetWhitePoints(VhConvertColor(VhColorTypeXYZ, paper), VhConvertColor(VhColorTypeXYZ, corrected),
                   0);
}

VhVector VhBrightenerCorrectionTrafo::Apply(const VhVector& in)
{
    const VhVector c = PrepareInput(in);
    // Half the paper's Z gives s = 1 - 0.25 = 0.75. The division is covered by PrepareInput, whose
    // range check has refused a white with Z equal to the zero black.
    const double x = VhMedian3(c[2] / m_SrcWhite[2], 0.0, 1.0);
    double s = 1.0 - (1.0 - x) * (1.0 - x);
    // A colour with X = 30 and Z = 60 gets half the correction.
    if (c[2] > 0.0 && c[2] > c[0]) s *= c[0] / c[2];
    VhVector out;
    // The weight s still comes from the colour's XYZ, but the factors act on the samples, which
    // keeps the result spectral.
    if (in.GetType() == VhColorTypeRefl && m_Factors.GetType() == VhColorTypeRefl)
    {
        out = VhScaleVector(s, VhMultiplyElements(in, m_Factors));
        out.Add(VhScaleVector(1.0 - s, in));
        out.SetType(VhColorTypeRefl);
        return out;
    }
    out = VhScaleVector(s, Transform(GetMatrix(), c));
    out.Add(VhScaleVector(1.0 - s, c));
    out.SetType(VhColorTypeXYZ);
    return out;
}

VhCustomRenderingXYZTrafo::VhCustomRenderingXYZTrafo(int32_t intent, int32_t options)
    : VhXYZTrafoBase(options), m_Intent(intent), m_Adaptation(VhD50XYZ(), VhD50XYZ(), 0)
{
}

// The base Update is not called, since it would clear m_Dirty and freeze the settings. The inner
// object checks the target white instead. Intent 22 reads the keys under "CustomIntent1".
void VhCustomRenderingXYZTrafo::Update()
{
    const VhString key = VhString::Format("CustomIntent%d", int(m_Intent - 21));
    m_Mode = VhGlobalDataGetLong(key + "/mode", 0, true);
    VhVector target;
    if (m_Mode == 0)
    {
        const double factor = VhGlobalDataGetDouble(key + "/factor", 0.5, true);
        // With the default factor 0.5, a source Z of 108.89 and a destination Z of 82.49 give a
        // target Z of 95.69.
        target = VhAddVectors(m_SrcWhite,
                              VhScaleVector(factor, VhSubtractVectors(m_DstWhite, m_SrcWhite)));
    }
    else if (m_Mode == 1)
    {
        // All three components get the same factor, so the chromaticity stays and the destination
        // white plays no part.
        target = VhScaleVector(VhGlobalDataGetDouble(key + "/factor", 1.0, true), m_SrcWhite);
    }
    else
    {
        VH_THROW_MSG(VhArgErr, VhString::Format("Custom rendering %s/mode is %d; it must be 0 or 1",
                                                key.CStr(), int(m_Mode))
                                   .CStr());
    }
    m_Adaptation.SetWhitePoints(m_SrcWhite, target, 0);
}

VhVector VhCustomRenderingXYZTrafo::Apply(const VhVector& in)
{
    if (m_Dirty) Update();
    return m_Adaptation.Apply(in);
}
