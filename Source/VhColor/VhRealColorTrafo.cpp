/*
 * Tests whether a colour is physically realisable and pulls unreal ones towards a neutral. The
 * test needs a convex polygon of chromaticities, built once from single-sample spectra of the
 * daylight and copied into each transform. Apply then searches the straight Lab line between the
 * colour and its neutral by bisection, calling the same test at each step.
 */
#include "VhRealColorTrafo.h"

#include "VhCIETrafo.h"
#include "VhColorTrafo.h"
#include "VhMathTools.h"
#include "VhMedian3.h"
#include "VhSpectral.h"

#include <vector>

namespace
{
constexpr double D50[3] = {96.42, 100.0, 82.49};
constexpr double LocusCentre = 0.33;
constexpr int32_t BisectionSteps = 10;

VhVector Chromaticity(const VhVector& xyz)
{
    VhVector yxy;
    VhConvertCIEColor(yxy, VhColorTypeYxy, xyz);
    return yxy;
}

// The same for every transform, and each of a build's many searches makes one: computed once.
const VhMatrix& DaylightLocus()
{
    static const VhMatrix locus = []
    {
        const VhVector& daylight = VhDaylight5000Spectrum();
        std::vector<double> xs;
        std::vector<double> ys;
        for (int32_t i = 0; i < daylight.GetSize(); ++i)
        {
            VhVector line = VhZeroSpectrum();
            line.GetValueRef(i) = daylight.GetValue(i);
            VhVector xyz;
            VhSpectrumToXYZ(xyz, line, VhXYZWeightMatrix());
            const VhVector yxy = Chromaticity(xyz);
            // Only points that turn clockwise around the centre keep the polygon convex.
            if (!xs.empty() && VhTurnDirection(xs.back(), ys.back(), yxy[1], yxy[2], LocusCentre,
                                               LocusCentre) != -1)
                continue;
            xs.push_back(yxy[1]);
            ys.push_back(yxy[2]);
        }
        // Repeating the first corner lets InsideLocus walk the closing edge like the others.
        xs.push_back(xs.front());
        ys.push_back(ys.front());
        VhMatrix corners(2, static_cast<int32_t>(xs.size()));
        for (int32_t k = 0; k < corners.GetCols(); ++k)
        {
            corners(0, k) = xs[k];
            corners(1, k) = ys[k];
        }
        return corners;
    }();
    return locus;
}
} // namespace

VhRealColorTrafo::VhRealColorTrafo() : m_Locus(DaylightLocus()) {}

VhColorType VhRealColorTrafo::GetSrcType() const
{
    return 0;
}

VhColorType VhRealColorTrafo::GetDstType(VhColorType srcType) const
{
    return srcType;
}

bool VhRealColorTrafo::InsideLocus(double x, double y) const
{
    // The corners run clockwise, so a point on the counter-clockwise side (1) of even one edge is
    // outside. A point exactly on an edge counts as inside.
    for (int32_t k = 0; k + 1 < m_Locus.GetCols(); ++k)
        if (VhTurnDirection(m_Locus(0, k), m_Locus(1, k), m_Locus(0, k + 1), m_Locus(1, k + 1), x,
                            y) == 1)
            return false;
    return true;
}

bool VhRealColorTrafo::VhIsRealColor(const VhVector& color) const
{
    VhVector xyz;
    VhConvertCIEColor(xyz, VhColorTypeXYZ, color);
    VhVector complement(3, VhColorTypeXYZ);
    for (int32_t i = 0; i < 3; ++i)
    {
        // Written as a negation so that NaN is rejected too.
        if (!(xyz.GetValue(i) >= 0.0)) return false;
        complement[i] = D50[i] - xyz.GetValue(i);
        // Anything brighter than the white in one component fails here: Y = 101 leaves a
        // complement of -1.
        if (complement[i] < 0.0) return false;
    }
    const VhVector own = Chromaticity(xyz);
    if (!InsideLocus(own[1], own[2])) return false;
    const VhVector rest = Chromaticity(complement);
    return InsideLocus(rest[1], rest[2]);
}

VhVector VhRealColorTrafo::Apply(const VhVector& in)
{
    if (VhIsRealColor(in)) return in;
    VhVector lab;
    VhConvertColor(lab, VhColorTypeLab, in);
    // Towards a neutral of the colour's lightness, kept where neutrals are surely real.
    const VhVector anchor(3, VhColorTypeLab, VhMedian3(lab[0], 15.0, 70.0), 0.0, 0.0);
    // Subtracting t times this vector gives the colour itself at t = 0 and the anchor at t = 1. A
    // lightness of 5 is drawn towards L* 15, one of 90 towards 70, and one of 40 keeps its
    // lightness.
    const VhVector direction = VhSubtractVectors(lab, anchor);
    double low = 0.0;
    double high = 1.0;
    // Each step halves the interval, so ten leave 1/1024 of the way. Here high is either a
    // position that passed the test or still 1, the neutral itself, while low starts at the unreal
    // input and moves only to positions that failed.
    for (int32_t step = 0; step < BisectionSteps; ++step)
    {
        const double middle = 0.5 * (low + high);
        if (VhIsRealColor(VhSubtractVectors(lab, VhScaleVector(middle, direction))))
            high = middle;
        else
            low = middle;
    }
    // Taking high rather than low or the middle keeps the result on the real side of the boundary.
    const VhVector result = VhSubtractVectors(lab, VhScaleVector(high, direction));
    if (in.GetType() == VhColorTypeLab) return result;
    VhVector out;
    VhConvertColor(out, in.GetType(), result);
    return out;
}
