/*
 * Finds the ink maximum of a printer's darkest colour by sending trial inks through a device model
 * and searching that model backwards. SetDeviceTrafo has to fill the device list first, since
 * ColorOf and PrepareSearch both work on it. AdjustMaxInk then picks a chain by mode; the
 * automatic one caps black, balances cyan, magenta and yellow, swaps them for the darkest neutral
 * unless they carry less ink, and balances again. m_MinTotal is a floor these steps share.
 * ChooseBlackGeneration uses the same list to compare two separations by their grey axis.
 */
#include "VhAutoSeparation.h"

#include "VhChannelAnalysis.h"
#include "VhColorDifference.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhGamut.h"
#include "VhInkLimitTrafo.h"
#include "VhMinSqrTrafo.h"
#include "VhParametricInvColorTrafo.h"
#include "VhSeparationByName.h"
#include "VhTrafoList.h"
#include "VhTrafoTools.h"
#include "VhWhiteXYZTrafo.h"

#include <algorithm>
#include <cmath>

namespace
{
// Indexed by the Mode constants. The text lookup runs from the end, so a name that contains
// another needs the higher index, as AutoCMY at 3 does over Auto at 0.
const char* const ModeNames[] = {"Auto",     "Lock",    "BalanceCMY", "AutoCMY",
                                 "EqualCMY", "Profile", "AdobeBPC",   "AutoProfile"};
constexpr int32_t ModeCount = 8;

VhVector WithBlack(const VhVector& v, double black)
{
    VhVector out = v.Unshared();
    out.GetValueRef(3) = black;
    return out;
}

VhVector InRange(const VhVector& v)
{
    VhVector out = v.Unshared();
    VhLimitColor(out, 0.0);
    return out;
}

// Every channel of v shifted by delta and kept within the range the black scan may search.
VhVector Shifted(const VhVector& v, double delta)
{
    VhVector out = v.Unshared();
    out.AddScalar(delta);
    out.Clip(-20.0, 120.0);
    return out;
}

// cmy's cyan, magenta and yellow scaled so that the largest of them is top.
VhVector ScaledCMY(const VhVector& in, double top)
{
    VhVector out = in.Unshared();
    const double largest = in.Max(0, 2);
    // With top 100, inks of 80, 40, 20 become 100, 50, 25. If none of the three is above 0 they
    // all become 0, which avoids a division by zero.
    for (int32_t i = 0; i < 3; ++i)
        out.GetValueRef(i) = largest > 0.0 ? in.GetValue(i) * top / largest : 0.0;
    return out;
}
} // namespace

VhAutoSeparation::VhAutoSeparation() : m_DeviceList(new VhTrafoList(), true) {}

VhAutoSeparation::VhAutoSeparation(VhTrafo* trafo, bool adopt, double whiteAdaptation)
    : m_DeviceList(new VhTrafoList(), true)
{
    SetDeviceTrafo(trafo, adopt, whiteAdaptation);
}

VhAutoSeparation::~VhAutoSeparation() = default;

bool VhAutoSeparation::HasDevice() const
{
    return m_DeviceList->GetCount() > 0;
}

void VhAutoSeparation::SetDeviceTrafo(VhTrafo* trafo, bool adopt, double whiteAdaptation)
{
    m_DeviceList->RemoveAll();
    m_DeviceList->Append(trafo, adopt);
    if (!trafo || whiteAdaptation == 0.0) return;
    const VhColorType type = m_DeviceList->GetSrcType();
    const VhVector paper = VhConvertColor(VhColorTypeXYZ, m_DeviceList->Apply(VhWhiteColor(type)));
    double adaptation = whiteAdaptation;
    if (std::fabs(whiteAdaptation - AutoWhiteAdaptation) <= 0.5)
    {
        // A device whose four-colour black stays light (a display, a newspaper) is judged on a
        // white adapted towards D50 the more, the lighter that black is.
        VhVector full = VhWhiteColor(type);
        for (int32_t i = 0; i < std::min(4, full.GetSize()); ++i)
            full.GetValueRef(i) = VhColorChannelMax(type, i);
        const double darkY = VhConvertColor(VhColorTypeXYZ, m_DeviceList->Apply(full)).GetValue(1);
        // A paper Y of 80 and a black Y of 9 give k = 5 * 8 / 80 = 0.5 and an adaptation of 0.25.
        // A black Y of 1 or less gives 0, and nothing is appended.
        const double k = paper.GetValue(1) > 0.0
                             ? std::clamp(5.0 * (darkY - 1.0) / paper.GetValue(1), 0.0, 1.0)
                             : 0.0;
        adaptation = k * k;
    }
    if (adaptation == 0.0) return;
    VhVector target = VhWhiteColor(VhColorTypeXYZ);
    // Interpolates from paper to white: for Y values of 80 and 100, an adaptation of 0.25 aims at
    // 85.
    target.Subtract(paper).Scale(adaptation).Add(paper);
    m_DeviceList->Append(new VhWhiteXYZTrafo(paper, target, 2), true);
}

VhVector VhAutoSeparation::ColorOf(const VhVector& device) const
{
    return VhConvertColor(VhColorTypeLab, m_DeviceList->Apply(device));
}

void VhAutoSeparation::PrepareSearch(VhInvColorTrafo& search, const VhVector* inkMax) const
{
    search.SetRefTrafo(m_DeviceList.Get(), false);
    search.SetMetric(VhColorDifference::E76);
    if (!inkMax) return;
    VhObjectPtr<VhInkLimitTrafo> limit(new VhInkLimitTrafo(400.0, VhVector()), true);
    limit->SetInkMax(*inkMax);
    // Maxima of 80, 70, 70 and 100 give a total of 320, which cannot bind before the channel
    // limits do.
    limit->SetTotalLimit(inkMax->Sum());
    search.SetInkLimit(limit.Get(), false);
}

// Aims at a neutral half an L* lighter than in with black at 100, so the black can stop where more
// of it would darken by less than that.
VhVector& VhAutoSeparation::FindBlackLimit(VhVector& out, const VhVector& in)
{
    if (!HasDevice() || in.GetSize() < 4)
    {
        out = in;
        return out;
    }
    VhObjectPtr<VhInvColorTrafoOptimizeBlack> search(new VhInvColorTrafoOptimizeBlack(), true);
    PrepareSearch(*search, &in);
    VhVector target = ColorOf(WithBlack(in, 100.0));
    target.GetValueRef(0) += 0.5;
    target.GetValueRef(1) = 0.0;
    target.GetValueRef(2) = 0.0;
    search->SetReferenceValue(in);
    VhVector a = search->Apply(target);
    // A limit of 94 for an incoming 95 counts as none and 95 is kept; a limit of 80 replaces it.
    if (in.GetValue(3) <= a.GetValue(3) + 2.0) a.GetValueRef(3) = in.GetValue(3);
    out = a;
    return out;
}

// A coarse scan finds the darkest mixture with in's own ink proportions, because more ink need not
// be darker; a search limited by in then looks for a neutral 0.5 above that L*. If in has no cyan,
// magenta or yellow there is nothing to scale and it comes back as it is.
VhVector& VhAutoSeparation::DarkestNeutral(VhVector& out, const VhVector& in)
{
    if (!HasDevice() || in.GetSize() < 3 || in.Max(0, 2) <= 0.0)
    {
        out = in;
        return out;
    }
    VhVector darkest = in.Unshared();
    double darkestL = ColorOf(in).GetValue(0);
    for (int32_t f = 0; f <= 100; f += 10)
    {
        const VhVector candidate = ScaledCMY(in, f);
        const double l = ColorOf(candidate).GetValue(0);
        if (l < darkestL)
        {
            darkestL = l;
            darkest = candidate;
        }
    }
    VhObjectPtr<VhInvColorTrafoOptimizeCMY> search(new VhInvColorTrafoOptimizeCMY(), true);
    PrepareSearch(*search, &in);
    search->SetReferenceValue(darkest);
    VhVector c = InRange(search->Apply(VhVector(3, VhColorTypeLab, darkestL + 0.5, 0.0, 0.0)));
    if (c.Sum() < m_MinTotal) c = VhAdjustInkSum(c, m_MinTotal);
    out = c;
    return out;
}

// Searches from 100 in all three inks with in's other channels kept, then compares the sums of the
// three: in at 190 is kept against a neutral at 200, but at 250 it gives way. Three-channel input
// is itself the limit.
VhVector& VhAutoSeparation::NeutralFromFullCMY(VhVector& out, const VhVector& in)
{
    if (in.GetSize() < 4) return DarkestNeutral(out, in);
    VhVector full = in.Unshared();
    for (int32_t i = 0; i < 3; ++i)
        full.GetValueRef(i) = 100.0;
    VhVector neutral;
    DarkestNeutral(neutral, full);
    out = in.Sum(0, 2) < neutral.Sum(0, 2) ? in : neutral;
    return out;
}

// Follows the balance through eleven blacks from 0 to 100, fits a polynomial in black to the
// results and reads it at w's own black. f receives the fitted mixture, w the one rebalanced near
// it. If this returns false or throws, w is unchanged, which the fallback in BalanceStep relies
// on.
bool VhAutoSeparation::ScanBlack(VhVector& f, VhVector& w, const VhVector& h,
                                 VhInvColorTrafoBalanceColorants& balance, VhLimitVectorFunc& limit)
{
    const int32_t n = w.GetSize();
    const double cmySum = w.Sum(0, 2);
    VhMatrix blacks(1, 11), results(n, 11, w.GetType());
    VhVector lower(n), upper(n);
    lower.Fill(-20.0);
    upper.Fill(120.0);
    for (int32_t i = 0; i <= 10; ++i)
    {
        const double black = 10.0 * i;
        // Equal limits pin black to this step. Each pass has to do it again, because Shifted moves
        // the black entry of both limits too.
        lower.GetValueRef(3) = black;
        upper.GetValueRef(3) = black;
        limit.SetLimits(lower, upper);
        const VhVector start = WithBlack(w, black);
        balance.SetReferenceValue(start);
        balance.SetStartValue(start);
        // Only black adds to the sum: with 160 of cyan, magenta and yellow, the mixture at black
        // 40 totals 200.
        const VhVector r = VhAdjustInkSum(balance.Apply(h), cmySum + black);
        results.SetColumn(i, r);
        blacks(0, i) = black;
        // The next search may move each colour by at most 10 from this result, so the mixtures
        // form a continuous path for the fit.
        lower = Shifted(r, -10.0);
        upper = Shifted(r, 10.0);
    }
    VhMinSqrTrafo fit;
    fit.SetParamTrafo(new VhPolynomSrc2ParamTrafo(2, 0), true);
    fit.Fit(blacks, results, VhMatrix(), nullptr);
    const double black = w.GetValue(3);
    VhVector fitted = fit.Apply(VhVector(1, 0, &black));
    if (fitted.GetSize() != n) return false;
    fitted.SetType(w.GetType());
    f = VhAdjustInkSum(WithBlack(fitted, black), w.Sum());
    lower = Shifted(f, -10.0);
    upper = Shifted(f, 10.0);
    lower.GetValueRef(3) = black;
    upper.GetValueRef(3) = black;
    limit.SetLimits(lower, upper);
    balance.SetReferenceValue(f);
    balance.SetStartValue(f);
    w = balance.Apply(h);
    return true;
}

// Finds the lightness the inks can reach, then balances towards the wanted a* and b* there. Above
// 75 black the result is also tied to a fit across blacks, and ink lost on the way is put back if
// the colour hardly suffers.
VhVector& VhAutoSeparation::BalanceStep(VhVector& out, const VhVector& in,
                                        const VhVector& reference)
{
    if (!HasDevice() || in.GetSize() < 3)
    {
        out = in;
        return out;
    }
    VhVector w = in.Unshared();
    // The floor never asks for more ink than in had: with a minimum of 200, an input of 180 is
    // held at 180.
    const double t0 = std::min(in.Sum(), m_MinTotal);
    const double mean = in.Mean(0, 2);
    VhVector h = reference.GetSize() > 0          ? reference
                 : m_ReferenceColor.GetSize() > 0 ? m_ReferenceColor
                                                  : VhVector(3, VhColorTypeLab, 0.0, 0.0, 0.0);
    h = VhConvertColor(VhColorTypeLab, h).Unshared();

    VhObjectPtr<VhInvColorTrafoBalanceColorants> search(new VhInvColorTrafoBalanceColorants(0),
                                                        true);
    PrepareSearch(*search, nullptr);
    VhObjectPtr<VhLimitVectorFunc> limit(new VhLimitVectorFunc(), true);
    search->SetLimitFunction(limit.Get(), false);
    search->SetMinStep(0.25);
    search->SetStartStep(10.0);
    // Begins with equal colours of the same sum, so 90, 60, 60 starts as 70 each; black and
    // further channels keep their amounts.
    VhVector start = w.Unshared();
    for (int32_t i = 0; i < 3; ++i)
        start.GetValueRef(i) = mean;
    search->SetReferenceValue(start);
    search->SetStartValue(start);

    // The balancing keeps the ink sum, so the lightness it can reach is found first.
    VhVector g(3, VhColorTypeLab, 0.0, 0.0, 0.0);
    // Each pass aims at the L* the last one reached, until the colour moves by less than 0.1. The
    // reference's own L* is never used.
    for (int32_t i = 0; i < 11; ++i)
    {
        VhVector aim = g.Unshared();
        aim.GetValueRef(1) = h.GetValue(1);
        aim.GetValueRef(2) = h.GetValue(2);
        w = search->Apply(aim);
        const VhVector reached = ColorOf(w);
        const double moved = reached.Distance(g);
        g = reached;
        if (moved < 0.1) break;
    }
    h.GetValueRef(0) = g.GetValue(0);
    w = search->Apply(h);

    VhVector f;
    if (w.GetSize() > 3 && in.GetValue(3) > 75.0)
    {
        bool scanned = false;
        try
        {
            scanned = ScanBlack(f, w, h, *search, *limit);
        }
        catch (const VhError&)
        {
            scanned = false;
        }
        if (!scanned)
        {
            // The scan may have left its narrow limits in place, and they would confine this
            // search too.
            limit->SetLimits(VhVector(), VhVector());
            const VhVector from = WithBlack(w, std::min(w.GetValue(3), 75.0));
            search->SetReferenceValue(from);
            search->SetStartValue(from);
            // A balance at 75 black or less takes the place of the fit; w's black is put back so
            // that the difference below concerns the other inks.
            f = WithBlack(search->Apply(h), w.GetValue(3));
            w = InRange(w);
        }
    }
    if (f.GetSize() == w.GetSize())
    {
        // A heavy black may pull the colours only so far from the fitted balance.
        const double d = std::max(0.0, (w.GetValue(3) - 75.0) / 2.0);
        const VhVector diff = VhSubtractVectors(w, f);
        const double e = diff.MaxAbsValue();
        if (d < e) w = VhAddVectors(f, VhScaleVector(d / e, diff));
    }
    w = InRange(w);
    if (w.Sum() < in.Sum())
    {
        const VhVector e = InRange(VhAdjustInkSum(w, in.Sum()));
        VhColorDifference deltaL(VhColorDifference::L), deltaAB(VhColorDifference::AB);
        const VhVector ce = ColorOf(e), cw = ColorOf(w);
        // The fuller mixture may be worse by less than 0.5 in L*, and an a*b* error of 2.0 may
        // rise to just under 2.45.
        if (deltaL.Difference(ce, h) < deltaL.Difference(cw, h) + 0.5 &&
            deltaAB.Difference(ce, h) < 1.1 * deltaAB.Difference(cw, h) + 0.25)
            w = e;
    }
    if (w.Sum() < m_MinTotal) w = VhAdjustInkSum(w, t0);
    out = w;
    return out;
}

VhVector& VhAutoSeparation::Balance(VhVector& out, const VhVector& in, const VhVector& reference)
{
    VhVector v = in.Unshared();
    // A step can lose ink, and the smaller total needs a new balance. A fall from 300 to 290 calls
    // for another pass, one from 290 to 289.6 does not.
    for (int32_t i = 0; i < 5; ++i)
    {
        const double s0 = v.Sum();
        VhVector next;
        BalanceStep(next, v, reference);
        v = next;
        if (v.Sum() + 0.5 >= s0 || v.Sum() <= m_MinTotal + 0.5) break;
    }
    out = v;
    return out;
}

// The neutral in the middle comes from a different search, so it is balanced once more.
VhVector& VhAutoSeparation::AutoCMY(VhVector& out, const VhVector& in)
{
    VhVector v, w;
    Balance(v, in, VhVector());
    NeutralFromFullCMY(w, v);
    return Balance(out, w, VhVector());
}

VhVector& VhAutoSeparation::AutoMaxInk(VhVector& out, const VhVector& in)
{
    if (in.GetSize() < 4) return AutoCMY(out, in);
    VhVector limit;
    // The limit is sought for black ink alone on paper. Taking the smaller value means black can
    // only go down here.
    FindBlackLimit(limit, WithBlack(VhWhiteColor(in.GetType()), in.GetValue(3)));
    return AutoCMY(out, WithBlack(in, std::min(in.GetValue(3), limit.GetValue(3))));
}

VhVector& VhAutoSeparation::AutoMaxInkToReference(VhVector& out, const VhVector& in)
{
    VhVector v = in.Unshared();
    if (in.GetSize() >= 4)
    {
        VhVector limit;
        FindBlackLimit(limit, WithBlack(VhWhiteColor(in.GetType()), in.GetValue(3)));
        v = WithBlack(in, std::min(in.GetValue(3), limit.GetValue(3)));
    }
    if (!HasDevice())
    {
        out = v;
        return out;
    }
    // Taken before the neutral replaces the inks, so the last balance aims at the a* and b* of v
    // and not at grey.
    const VhVector reference = ColorOf(v);
    VhVector neutral;
    NeutralFromFullCMY(neutral, v);
    return Balance(out, neutral, reference);
}

// Three-channel maxima are only normalised. From four channels on, the mode's chain works on the
// first four with further inks set to 0. Lock returns before the mode check, and modes 5 and 6
// throw after the first normalising.
void VhAutoSeparation::AdjustMaxInk(VhVector& inkMax, double& total, int32_t mode, double extra)
{
    VhNormalizeInkMax(inkMax, total, false);
    const int32_t n = inkMax.GetSize();
    if (mode == ModeLock || n < 3) return;
    if (mode == ModeProfile || mode == ModeAdobeBPC)
        VH_THROW_MSG(VhArgErr,
                     VhString::Format("ink maximum mode %d needs a profile", mode).CStr());
    if (n > 3)
    {
        VhVector c = inkMax.Unshared();
        for (int32_t i = 4; i < n; ++i)
            c.GetValueRef(i) = 0.0;
        const double s0 = c.Sum();
        VhVector adjusted;
        if (mode == ModeBalanceCMY)
            Balance(adjusted, c, VhVector());
        else if (mode == ModeAutoCMY)
            AutoCMY(adjusted, c);
        else if (mode == ModeEqualCMY)
        {
            adjusted = c.Unshared();
            const double mean = c.Mean(0, 2);
            for (int32_t i = 0; i < 3; ++i)
                adjusted.GetValueRef(i) = mean;
        }
        else
            AutoMaxInk(adjusted, c);
        c = adjusted;
        // Ink saved by the adjustment also comes off the total, down to 300 at least: with a total
        // of 340, a sum falling from 350 to 330 leaves 320.
        if (total > 300.0 && c.Sum() < s0) total = std::max(300.0, total - (s0 - c.Sum()));
        if (extra != 0.0)
        {
            // Black keeps its amount and the other inks fill the new total. Extra 20 on a total of
            // 300, with a sum of 280 and black 100, gives 320 and a factor of 220 / 180.
            total = std::clamp(extra + std::max(c.Sum(), total), 100.0, 400.0);
            const double black = c.GetValue(3), sum = c.Sum();
            if (sum - black > 0.0)
                for (int32_t i = 0; i < n; ++i)
                    if (i != 3) c.GetValueRef(i) *= (total - black) / (sum - black);
            VhVector balanced;
            Balance(balanced, c, VhVector());
            c = balanced;
        }
        for (int32_t i = 0; i < 4; ++i)
            inkMax.GetValueRef(i) = c.GetValue(i);
        if (mode == ModeAuto && HasDevice())
        {
            int32_t black = 3;
            VhFindCMYKChannels(m_DeviceList.Get(), nullptr, nullptr, nullptr, &black);
            if (black != 3)
            {
                // Without a black ink in channel 3 a balanced three-colour maximum may be darker
                // and more neutral than what the search found.
                VhVector neutral = c.Unshared();
                for (int32_t i = 0; i < n; ++i)
                    neutral.GetValueRef(i) = i < 3 ? total / 3.0 : 0.0;
                neutral = InRange(neutral);
                const double minTotal = m_MinTotal;
                // BalanceStep reads the member, so the floor is lowered for this trial only.
                // Without the catch, an exception would leave the object with the lower one.
                m_MinTotal = std::min(m_MinTotal, 200.0);
                VhVector balanced;
                try
                {
                    Balance(balanced, neutral, VhVector());
                }
                catch (...)
                {
                    m_MinTotal = minTotal;
                    throw;
                }
                m_MinTotal = minTotal;
                // Lower is better and chroma counts double: L* 20 with chroma 3 scores 26 and
                // loses to a neutral at L* 22.
                const auto score = [this](const VhVector& v)
                {
                    const VhVector lab = ColorOf(v);
                    return lab.GetValue(0) + 2.0 * std::hypot(lab.GetValue(1), lab.GetValue(2));
                };
                if (score(inkMax) > score(balanced)) inkMax = balanced;
            }
        }
    }
    VhNormalizeInkMax(inkMax, total, false);
}

void VhAutoSeparation::AdjustMaxInkForTrafo(VhTrafo* trafo, VhVector& inkMax, double& total,
                                            int32_t mode, double extra)
{
    // Lock leaves the device list alone; the other modes replace it, and the new model stays set
    // for later calls.
    if (mode == ModeLock)
    {
        VhNormalizeInkMax(inkMax, total, false);
        return;
    }
    SetDeviceTrafo(trafo, false, AutoWhiteAdaptation);
    AdjustMaxInk(inkMax, total, mode, extra);
}

VhString VhAutoSeparation::ChooseBlackGeneration(const VhString& name, const VhVector& inkMax,
                                                 double blackStart, double blackWidth, double total)
{
    if (!HasDevice() || name.CompareNoCase("Auto") != 0) return name;
    // The separation by name knows only the canonical spelling.
    const VhString canonical("Auto");
    VhObjectPtr<VhColorSeparationBase> a(
        CreateSeparationByName(canonical, inkMax, blackStart, blackWidth, total), true);
    VhObjectPtr<VhColorSeparationBase> b(
        CreateSeparationByName(VhString("MaxK"), inkMax, blackStart, blackWidth, total), true);
    return IsBetter(a.Get(), b.Get()) ? VhString("MaxK") : name;
}

// An error of 0 for a cannot be beaten, so b's gamut is not computed then. Equal errors favour a.
bool VhAutoSeparation::IsBetter(VhTrafo* a, VhTrafo* b)
{
    const double x = GrayAxisError(a);
    return x > 0.0 && GrayAxisError(b) < x;
}

// Chains RGB, CMY, separation, device and Lab, and takes the gamut of that whole path. Mid grey
// sent through the same chain is the centre towards which points are judged.
double VhAutoSeparation::GrayAxisError(VhTrafo* separation)
{
    if (!HasDevice() || !separation) return 0.0;
    VhObjectPtr<VhTrafoList> list(new VhTrafoList(), true);
    list->Append(new VhDefaultColorTrafo(VhColorTypeRGB, VhColorTypeCMY), true);
    list->Append(separation, false);
    list->Append(new VhDefaultColorTrafo(0, m_DeviceList->GetSrcType()), true);
    list->Append(m_DeviceList.Get(), false);
    list->Append(new VhDefaultColorTrafo(0, VhColorTypeLab), true);
    const VhVector reference = list->Apply(VhVector(3, VhColorTypeRGB, 128.0, 128.0, 128.0));
    VhGamut gamut;
    gamut.Calculate(list.Get(), 5);
    return GrayAxisDeviation(gamut, reference);
}

double VhAutoSeparation::GrayAxisDeviation(const VhGamut& gamut, const VhVector& reference)
{
    const VhVector dark = VhConvertColor(VhColorTypeLab, gamut.GetBlackPoint());
    const VhVector light = VhConvertColor(VhColorTypeLab, gamut.GetWhitePoint());
    const VhVector centre = VhConvertColor(VhColorTypeLab, reference);
    double sum = 0.0;
    // Samples strictly between black and white point: from L* 10 to 95 the first lies at 18.5.
    // Points inside the gamut, or at most 1 outside, add nothing.
    for (int32_t i = 1; i <= 9; ++i)
    {
        VhVector point =
            VhAddVectors(dark, VhScaleVector(i / 10.0, VhSubtractVectors(light, dark)));
        point.SetType(VhColorTypeLab);
        VhVector boundary;
        if (gamut.GetSignedDistance(point, centre, &boundary) > 1.0)
        {
            const VhVector lab = VhConvertColor(VhColorTypeLab, boundary);
            sum += std::hypot(lab.GetValue(1), lab.GetValue(2));
        }
    }
    return sum;
}

// Numbers outside 1 to 7 yield Auto, so the table is never read out of bounds.
VhString VhAutoSeparation::AutoSeparationModeName(int32_t mode)
{
    return VhString(ModeNames[mode >= 1 && mode < ModeCount ? mode : 0]);
}

int32_t VhAutoSeparationModeFromText(const VhString& text, int32_t fallback)
{
    for (int32_t mode = ModeCount - 1; mode >= 0; --mode)
        if (text.Find(ModeNames[mode]) >= 0) return mode;
    return fallback;
}
