/*
 * Estimates how dark a profile's device gets: as a colour, as a device value with its ink total,
 * and as the black point for black point compensation. The estimates come from running colours
 * through the profile's own transforms in both directions. One global setting switches
 * GetBlackPoint and GetBPCBlackPoint to their old methods. The compensation methods take
 * GetBlackPoint as their start for intent 1 and as their answer when the intent has no A2B tag;
 * otherwise they look for the foot of the round-trip lightness curve with a fitted parabola. They
 * let transform errors through, whereas the simpler estimates fall back to a fixed black.
 */
#include "VhICCProfile.h"

#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhGlobalData.h"
#include "VhICCTag.h"
#include "VhMinSqrTrafo.h"
#include "VhSeparationByName.h"
#include "VhSrc2ParamTrafo.h"
#include "VhStandardColors.h"
#include "VhTestChartGenerators.h"
#include "VhTrafoList.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr int32_t RampSteps = 256;
// Black points never lie above this lightness.
constexpr double MaxBlackL = 50.0;
// The neutral axis from black to white, one step of lightness apart.
constexpr int32_t NeutralSteps = 101;
// The darkest colour carries at least this share of the most ink any neutral gets.
constexpr double DarkestInkShare = 0.99;

bool UseOldBPC()
{
    return VhGlobalDataGetBool("UseOldBPC", false, true);
}

VhVector Lab(double l, double a, double b)
{
    return VhVector(3, VhColorTypeLab, l, a, b);
}

double Lightness(const VhVector& color)
{
    return VhConvertColor(VhColorTypeLab, color).GetValue(0);
}

// Lab through the PCS-to-device transform and back through the relative device-to-PCS one.
class RoundTrip
{
public:
    // The return leg uses intent 1 whatever the intent of the way out, so results for different
    // intents are measured on the same scale. m_ToDevice is kept apart from the list because
    // ToDevice needs the first leg alone; it is declared first and so is ready when the
    // constructor body asks for its source type.
    RoundTrip(VhICCProfile& profile, int32_t intent)
        : m_ToDevice(profile.CreatePCSToDeviceTrafo(intent), true), m_List(new VhTrafoList, true)
    {
        const VhColorType pcs = m_ToDevice->GetSrcType();
        m_List->Append(new VhDefaultColorTrafo(VhColorTypeLab, pcs), true);
        m_List->Append(m_ToDevice.Get(), false);
        m_List->Append(profile.CreateDeviceToPCSTrafo(1, VhICCOwnTables, nullptr), true);
        m_List->Append(new VhDefaultColorTrafo(pcs, VhColorTypeLab), true);
    }

    double Lightness(const VhVector& lab) { return m_List->Apply(lab).GetValue(0); }
    VhVector ToDevice(const VhVector& lab) { return m_ToDevice->Apply(lab); }

private:
    VhObjectPtr<VhTrafo> m_ToDevice;
    VhObjectPtr<VhTrafoList> m_List;
};

// The ink a device value stands for: the channel sum, for RGB how far it is from white.
double InkOf(VhColorType space, const VhVector& device)
{
    // RGB runs from 0 to 255 per channel and is put on the percent scale of inks: black 0/0/0
    // gives 300, white gives 0, and 51/51/51 gives 300 - 60 = 240.
    return space == VhColorTypeRGB ? 300.0 - device.Sum() / 255.0 * 100.0 : device.Sum();
}

// The darkest colour a table prints, found along the whole neutral axis in its own PCS: the
// first neutral from black up that carries (nearly) the most ink any neutral gets, with the most
// black any neutral gets and no more ink in all. A table in Lab answers the PCS black with its
// black; one in XYZ answers XYZ 0/0/0, a colour no printer makes, with a clip of its own that
// may be a lighter mix of fewer inks. In both the neutrals with the most ink are the darkest.
VhVector FindDarkestNeutral(VhTrafo& toDevice, VhColorType space)
{
    // Only the lightness row is written, so the ramp is neutral as long as a new matrix starts at
    // zero.
    VhMatrix ramp(3, NeutralSteps, VhColorTypeLab);
    for (int32_t i = 0; i < NeutralSteps; ++i)
        ramp(0, i) = 100.0 * i / (NeutralSteps - 1);
    const VhMatrix inks = toDevice.ApplyMatrix(ramp);
    double mostInk = InkOf(space, inks.GetColumn(0)), mostBlack = 0.0;
    // Row 3 is read as the black channel, so ink spaces with fewer than four channels skip the
    // black handling.
    const bool black = VhIsInkColorType(space) && inks.GetRows() >= 4;
    for (int32_t i = 0; i < NeutralSteps; ++i)
    {
        mostInk = std::max(mostInk, InkOf(space, inks.GetColumn(i)));
        if (black) mostBlack = std::max(mostBlack, inks(3, i));
    }
    // With a maximum of 300 the search stops at the first neutral carrying 297 or more. The
    // tolerance keeps small table ripples from pushing the choice to a lighter neutral, and the
    // absolute value keeps the threshold at or below the maximum even if that is negative.
    int32_t first = 0;
    while (first < NeutralSteps - 1 && InkOf(space, inks.GetColumn(first)) <
                                           mostInk - (1.0 - DarkestInkShare) * std::abs(mostInk))
        ++first;
    VhVector darkest = inks.GetColumn(first);
    if (black && darkest[3] < mostBlack)
    {
        // Raising black can exceed the ink maximum: 75/70/70/83 sums to 298, but with black at 95
        // it sums to 310, and is then brought back to a maximum of 300.
        darkest.GetValueRef(3) = mostBlack;
        if (darkest.Sum() > mostInk) darkest = VhAdjustInkSum(darkest, mostInk);
    }
    return darkest;
}

// The least-squares parabola t = c0 + c1 L + c2 L^2 through the points.
void FitQuadratic(const std::vector<double>& l, const std::vector<double>& t, double c[3])
{
    // Each sample is one column. The coefficients are read back constant term first, the order in
    // which the callers solve for the root.
    const int32_t n = int32_t(l.size());
    VhMatrix sources(1, n), targets(1, n);
    for (int32_t i = 0; i < n; ++i)
    {
        sources.GetRef(0, i) = l[size_t(i)];
        targets.GetRef(0, i) = t[size_t(i)];
    }
    VhMinSqrTrafo fit;
    fit.SetParamTrafo(new VhPolynomSrc2ParamTrafo(2, 0), true);
    fit.Fit(sources, targets, VhMatrix(), nullptr);
    const VhMatrix coefficients = fit.GetCoefficients();
    for (int32_t k = 0; k < 3; ++k)
        c[k] = coefficients.Get(0, k);
}
} // namespace

// Sends XYZ black to the device with one intent and back with the other. The answer stays in the
// colour type the back transform yields, without the Lab conversion and lightness limit of
// GetBlackPoint. A CIE connection space is required; without it, or on a VhError, the result is
// XYZ black.
VhVector& VhICCProfile::ComputeBlackPoint(VhVector& out, int32_t intentToDevice, int32_t intentBack)
{
    out = VhBlackXYZ();
    if (!VhIsCIEColorType(m_Header.pcs)) return out;
    try
    {
        VhObjectPtr<VhTrafo> toDevice(CreatePCSToDeviceTrafo(intentToDevice), true);
        VhObjectPtr<VhTrafo> back(CreateDeviceToPCSTrafo(intentBack, VhICCOwnTables, nullptr),
                                  true);
        out = back->Apply(toDevice->Apply(VhBlackXYZ()));
    }
    catch (const VhError&)
    {
        out = VhBlackXYZ();
    }
    return out;
}

VhVector& VhICCProfile::GetBlackDeviceValue(VhVector& out, int32_t intent, double* totalInk)
{
    if (!VhIsCIEColorType(m_Header.pcs))
    {
        out = VhBlackXYZ();
        return out;
    }
    if (totalInk) *totalInk = 0.0;
    const VhColorType space = m_Header.colorSpace;
    VhVector value;
    try
    {
        VhObjectPtr<VhTrafo> toDevice(CreatePCSToDeviceTrafo(intent), true);
        // Ink and RGB spaces get the search along the neutral axis; other spaces just take what
        // the table answers for XYZ black.
        value = VhIsInkColorType(space) || space == VhColorTypeRGB
                    ? FindDarkestNeutral(*toDevice, space)
                    : toDevice->Apply(VhBlackXYZ());
        // The heaviest ink load may belong to a saturated colour rather than to black, so the
        // total is also sought over a grid on the surface of Lab.
        if (totalInk && VhIsInkColorType(space))
        {
            VhMatrix surface;
            VhMakeSurfaceGrid(surface, VhColorTypeLab, 7);
            const VhMatrix inks = toDevice->ApplyMatrix(surface);
            for (int32_t c = 0; c < inks.GetCols(); ++c)
                *totalInk = std::max(*totalInk, inks.GetColumn(c).Sum());
        }
    }
    catch (const VhError&)
    {
        value = VhDefaultColor(space, VhBlackFourColor);
    }
    // This runs after the catch as well, so the total is never below the ink sum of the value
    // returned, even when that is the default black.
    if (totalInk)
        *totalInk =
            space == VhColorTypeRGB ? InkOf(space, value) : std::max(*totalInk, value.Sum());
    out = value;
    return out;
}

VhVector& VhICCProfile::GetBlackPoint(VhVector& out, int32_t intent, VhVector* deviceValue,
                                      bool neutral)
{
    if (UseOldBPC()) return GetBlackPointOld(out, intent, deviceValue);
    return BlackPointOfTrafos(out, intent, deviceValue, neutral, false);
}

VhVector& VhICCProfile::GetBlackPointOld(VhVector& out, int32_t intent, VhVector* deviceValue)
{
    return BlackPointOfTrafos(out, intent, deviceValue, true, true);
}

// Picks a device value for black, then converts it to Lab through the device-to-PCS table of the
// requested intent. The old method differs only in taking the default four-colour black for
// devices other than printers with more than three channels.
VhVector& VhICCProfile::BlackPointOfTrafos(VhVector& out, int32_t intent, VhVector* deviceValue,
                                           bool neutral, bool old)
{
    if (!VhIsCIEColorType(m_Header.pcs))
    {
        out = VhBlackXYZ();
        return out;
    }
    const VhColorType space = m_Header.colorSpace;
    VhVector black;
    try
    {
        VhVector device;
        if (m_Header.deviceClass == VhICCClassPrinter && VhColorTypeChannels(space) > 3)
        {
            // Printers with a black ink: the perceptual table knows how dark they print.
            VhObjectPtr<VhTrafo> toDevice(CreatePCSToDeviceTrafo(0), true);
            // Intent 0 only chooses the device value here; the way back below still uses the
            // caller's intent.
            device = toDevice->Apply(VhBlackXYZ());
        }
        else if (old)
            device = VhDefaultColor(space, VhBlackFourColor);
        else if (VhIsCIEColorType(space))
            device = VhLabBlack();
        else
        {
            // Whichever end of the device range prints darker: RGB and gray devices differ in
            // which end is the black.
            VhObjectPtr<VhTrafo> toPCS(CreateDeviceToPCSTrafo(intent, VhICCOwnTables, nullptr),
                                       true);
            const VhVector white = VhWhiteColor(space);
            const VhVector full = VhDefaultColor(space, VhBlackAllInks);
            // On a tie the full-ink end wins.
            device = Lightness(toPCS->Apply(full)) <= Lightness(toPCS->Apply(white)) ? full : white;
        }
        // Stored before the way back, so the caller has the device value even if that conversion
        // fails. If choosing the value itself fails, the caller's variable stays untouched.
        if (deviceValue) *deviceValue = device;
        VhObjectPtr<VhTrafo> toPCS(CreateDeviceToPCSTrafo(intent, VhICCOwnTables, nullptr), true);
        black = toPCS->Apply(device);
    }
    catch (const VhError&)
    {
        black = VhBlackXYZ();
    }
    out = VhConvertColor(VhColorTypeLab, black);
    if (neutral) out.GetValueRef(1) = out.GetValueRef(2) = 0.0;
    // The limit applies to the fallback as well: a measured lightness of 62 is reported as 50.
    out.GetValueRef(0) = std::min(out.GetValue(0), MaxBlackL);
    return out;
}

VhVector& VhICCProfile::GetBPCBlackPoint(VhVector& out, int32_t intent, VhVector* deviceValue,
                                         bool neutral)
{
    if (UseOldBPC()) return GetBPCBlackPointOld(out, intent, deviceValue);
    // Without an A2B tag for this intent there is no round trip to measure, and the plain black
    // point is returned, neutral whatever the caller asked for.
    if (!FindTag(GetA2BTagForIntent(intent), true))
        return GetBlackPoint(out, intent, deviceValue, true);

    RoundTrip trip(*this, intent);
    VhVector initial = VhLabBlack();
    // Only CMYK has its starting point forced to neutral; other spaces keep their a and b, which
    // then tint the dark end of the ramp.
    if (intent == 1) GetBlackPoint(initial, 1, deviceValue, m_Header.colorSpace == VhColorTypeCMYK);
    const double a0 = std::clamp(initial.GetValue(1), -50.0, 50.0);
    const double b0 = std::clamp(initial.GetValue(2), -50.0, 50.0);

    std::vector<double> in(RampSteps), y(RampSteps);
    for (int32_t i = 0; i < RampSteps; ++i)
    {
        // The tint fades out linearly towards white. Step 0 is L 0 with the full a0 and b0, step
        // 51 is L 20 with 0.8 of them, and step 255 is L 100 and neutral.
        const double fade = 1.0 - double(i) / (RampSteps - 1);
        in[size_t(i)] = i * 100.0 / (RampSteps - 1);
        y[size_t(i)] = trip.Lightness(Lab(in[size_t(i)], fade * a0, fade * b0));
    }
    // Running from the light end down makes the curve non-decreasing: 5, 7, 6, 8 becomes 5, 6, 6,
    // 8. Afterwards the first value is the lowest and the last the highest, and the samples inside
    // a share window form one unbroken run.
    for (int32_t n = RampSteps - 2; n >= 0; --n)
        y[size_t(n)] = std::min(y[size_t(n)], y[size_t(n) + 1]);
    const double low = y.front(), high = y.back();

    VhVector result = VhLabBlack();
    bool straight = false;
    if (high > low && intent == 1)
    {
        straight = true;
        // With low 10 and high 90, each input above L 26 must come back less than 4 away from
        // itself. The curve then counts as straight and the starting black point is used without a
        // fit.
        for (int32_t i = 0; i < RampSteps && straight; ++i)
            if (in[size_t(i)] > low + 0.2 * (high - low) &&
                !(std::abs(in[size_t(i)] - y[size_t(i)]) < 4.0))
                straight = false;
        if (straight) result = initial;
    }
    if (high > low && !straight)
    {
        // The window picks the rising part just above the flat foot, as a share of the whole
        // range. With low 10 and high 90, intent 1 takes outputs from 18 up to but not including
        // 50, other intents from 12.4 up to 30.
        const double lower = intent == 1 ? 0.1 : 0.03, upper = intent == 1 ? 0.5 : 0.25;
        int32_t first = -1, last = -1;
        for (int32_t i = 0; i < RampSteps; ++i)
        {
            const double t = (y[size_t(i)] - low) / (high - low);
            if (t >= lower && t < upper)
            {
                if (first < 0) first = i;
                last = i;
            }
        }
        // A parabola has three coefficients, so fewer than three samples cannot fix it; the result
        // then stays Lab black.
        if (first >= 0 && last - first >= 2)
        {
            std::vector<double> l, t;
            for (int32_t i = first; i <= last; ++i)
            {
                l.push_back(in[size_t(i)]);
                t.push_back((y[size_t(i)] - low) / (high - low));
            }
            double c[3];
            FitQuadratic(l, t, c);
            double root = 0.0;
            // A nearly vanishing square term would mean dividing by almost zero, so the fit is
            // treated as a line: c0 = -0.2 and c1 = 0.02 give L 10. A level line has no crossing
            // and goes to one end of the permitted range.
            if (std::abs(c[2]) < 1e-10)
                root = c[1] == 0.0 ? (c[0] > 0.0 ? MaxBlackL : 0.0) : -c[0] / c[1];
            else
            {
                // For c = -0.2, 0.01, 0.001, d is 0.0009 and the root is (0.03 - 0.01) / 0.002 =
                // 10, the lightness where the fitted curve reaches the lowest output. If d is not
                // positive, 0 is used.
                const double d = c[1] * c[1] - 4.0 * c[2] * c[0];
                root = d <= 0.0 ? 0.0 : (std::sqrt(d) - c[1]) / (2.0 * c[2]);
            }
            result = Lab(std::clamp(root, 0.0, MaxBlackL), 0.0, 0.0);
        }
    }
    // Replaces any device value GetBlackPoint stored earlier, so that it belongs to the final
    // result. It is taken before a and b are cleared and thus matches the colour with its tint.
    if (deviceValue) *deviceValue = trip.ToDevice(result);
    if (neutral) result.GetValueRef(1) = result.GetValueRef(2) = 0.0;
    out = result;
    return out;
}

// The old method samples at whole steps of lightness, does not smooth the curve to be
// non-decreasing, and throws a VhIndexError when no sample falls into the fit window. For intent 1
// its starting point is always neutral.
VhVector& VhICCProfile::GetBPCBlackPointOld(VhVector& out, int32_t intent, VhVector* deviceValue)
{
    if (!FindTag(GetA2BTagForIntent(intent), true))
        return GetBlackPoint(out, intent, deviceValue, true);

    RoundTrip trip(*this, intent);
    VhVector initial = VhLabBlack();
    if (intent == 1) GetBlackPoint(initial, 1, deviceValue, true);
    const auto at = [&](double l)
    { return trip.Lightness(Lab(l, initial.GetValue(1), initial.GetValue(2))); };

    VhVector result = initial;
    bool straight = false;
    if (intent == 1)
    {
        const double low = at(0.0), high = at(100.0);
        straight = true;
        for (int32_t j = 0; j <= 100 && straight; ++j)
        {
            const double y = at(j);
            if (y > low + 0.2 * (high - low) && std::abs(y - j) > 4.0) straight = false;
        }
    }
    if (!straight)
    {
        std::vector<double> z(101);
        for (int32_t m = 0; m <= 100; ++m)
            z[size_t(m)] = trip.Lightness(Lab(m, 0.0, 0.0));
        const double lower = intent == 1 ? 0.1 : 0.03, upper = intent == 1 ? 0.5 : 0.25;
        const auto share = [&](int32_t m) { return (z[size_t(m)] - z[0]) / (z[100] - z[0]); };
        int32_t first = -1, last = -1;
        for (int32_t m = 0; m <= 100; ++m)
            if (share(m) >= lower && share(m) <= upper)
            {
                if (first < 0) first = m;
                last = m;
            }
        std::vector<double> l, t;
        // Samples between the first and last hit are all used, including those that leave the
        // window in between, which an unsmoothed curve can do. With no hit, first stays -1 and the
        // lists stay empty.
        for (int32_t m = first; first >= 0 && m <= last; ++m)
        {
            l.push_back(m);
            t.push_back(share(m));
        }
        if (l.empty())
            throw VhError(VhIndexError, "no sample of the black-point round trip in its window",
                          "VhICCProfile", __LINE__);
        double c[3];
        FitQuadratic(l, t, c);
        const double fallback = initial.GetValue(0);
        double root = 0.0;
        bool useInitial = false;
        if (c[2] == 0.0)
        {
            useInitial = c[1] == 0.0;
            if (!useInitial) root = -c[0] / c[1];
        }
        else
            root =
                (std::sqrt(std::max(c[1] * c[1] - 4.0 * c[2] * c[0], 0.0)) - c[1]) / (2.0 * c[2]);
        // A root is accepted only near the starting black: with a starting lightness of 8 up to
        // 16, with 0.5 up to 2. Otherwise the starting point remains the result.
        if (!useInitial && root >= 0.0 && root <= std::max(2.0, 2.0 * fallback))
            result = Lab(root, 0.0, 0.0);
    }
    if (deviceValue) *deviceValue = trip.ToDevice(result);
    out = result;
    return out;
}
