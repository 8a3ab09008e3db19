/*
 * Moves part of the overprint of two primaries into an extra ink, and can take inks, curves and
 * weights from a printer model. Apply converts to the destination type, finds the primary strictly
 * below the other two, lets Generate move the share and then runs the post transforms. Generate
 * undoes the linearization where it fits, calls the mode's method and applies the curves again.
 * SetupFromDevice uses the same path: ChooseWeight tries weights through Generate, so mode, inks
 * and curves must be in place before it, and only negative weights are chosen.
 */
#include "VhMultvEradeGeneration.h"

#include "VhCalcColorLinearization.h"
#include "VhColorSetAnalysis.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhError.h"
#include "VhGamut.h"
#include "VhString.h"
#include "VhTrafoList.h"

#include <algorithm>
#include <cmath>

namespace
{
// Curve parameter of both rational methods.
constexpr double RationalCurve = 2.0;
constexpr double DefaultStart = 0.2;
// A preserve weight darker than this many L* units at 90 % or 80 % than at 100 % is refused.
constexpr double LargestDarkening = 3.0;
constexpr double NoScoreWeight = 50.0;
constexpr int32_t CMYGamutResolution = 11;

// Keeps 0 and 1 in place and bends the values between: with r = 2, 0.5 becomes 0.25 / 0.75 = 1/3.
double Rational(double x, double r)
{
    return (x / r) / (x / r + 1.0 - x);
}

// Undoes Rational for the same r: 1/3 with r = 2 gives (2/3) / (4/3) = 0.5.
double InverseRational(double y, double r)
{
    return r * y / (r * y + 1.0 - y);
}

// Preserves a share w of the incoming values; a negative share mixes half and half.
double Preserve(double moved, double incoming, double w)
{
    // The unset weight of -1 arrives here as -0.01 and so means half and half, not a share of 1 %.
    if (w < 0.0) return (moved + incoming) / 2.0;
    if (w > 0.0) return (1.0 - w) * moved + w * incoming;
    return moved;
}

// The two larger primaries and the smallest as fractions with the larger and smaller of the two,
// and how far the smaller lies above the smallest past the start threshold; only a positive
// excess is moved.
struct Secondary
{
    double a, b, d, mx, mn, excess;
};

Secondary MeasureSecondary(const VhVector& in, int32_t larger1, int32_t larger2, int32_t smallest,
                           double start)
{
    const double a = in.GetValue(larger1) / 100.0;
    const double b = in.GetValue(larger2) / 100.0;
    const double d = in.GetValue(smallest) / 100.0;
    const double mx = std::max(a, b);
    const double mn = std::min(a, b);
    // The threshold shrinks as the larger primary moves away from the smallest. With 0.8, 0.6, 0.1
    // and a start of 0.2 it is 0.2 * (1 - 0.7) = 0.06, which leaves an excess of 0.6 - 0.1 - 0.06
    // = 0.44.
    return {a, b, d, mx, mn, mn - d - start * (1.0 - std::fabs(mx - d))};
}

// The start threshold of the circular and linear methods, which default where it is unset.
double StartOrDefault(double start)
{
    // A start of 20 gives 0.2, the same as the unset -1; a start of 0 is a real value and means no
    // threshold.
    return start < 0.0 ? DefaultStart : start / 100.0;
}

VhRefArray<int32_t> NoExtraInks()
{
    VhRefArray<int32_t> none;
    // One entry for each chromatic primary; -1 fails the test for a channel above 2 and so means
    // no extra ink.
    for (int32_t i = 0; i < 3; ++i)
        none.Append(-1);
    return none;
}

VhVector LabOf(VhTrafo* model, const VhVector& device)
{
    return VhConvertColor(VhColorTypeLab, model->Apply(device));
}
} // namespace

VhMultvEradeGeneration::VhMultvEradeGeneration(int32_t mode, double start, double weight)
{
    // Reset must come first, because it ends by setting mode 0 and unset parameters. Inside the
    // constructor the virtual SetParameters is this class's own.
    Reset();
    SetParameters(mode, start, weight);
}

VhColorType VhMultvEradeGeneration::GetSrcType() const
{
    // A negative black channel means that the input has no black.
    return m_BlackChannel < 0 ? VhColorTypeCMY : VhColorTypeCMYK;
}

VhColorType VhMultvEradeGeneration::GetDstType(VhColorType) const
{
    return m_DstType;
}

void VhMultvEradeGeneration::Reset()
{
    m_DstType = VhColorTypeCMYK;
    m_ExtraInks = NoExtraInks();
    m_Linearization = VhColorLinearization();
    m_PostTrafos.RemoveAll();
    SetParameters(VhMultvEradeNone, -1.0, -1.0);
}

void VhMultvEradeGeneration::SetParameters(int32_t mode, double start, double weight)
{
    m_Mode = mode;
    if (mode == VhMultvEradeLinear)
    {
        // The linear mode turns -1 into 0, so it has no default threshold, and SetupFromDevice
        // finds no negative weight to choose for it.
        start = std::max(start, 0.0);
        weight = std::max(weight, 0.0);
    }
    m_Start = start;
    for (double& w : m_PreserveWeights)
        w = weight;
}

void VhMultvEradeGeneration::SetExtraInk(int32_t primary, int32_t channel)
{
    if (primary < 0 || primary > 2)
        VH_THROW_MSG(VhIndexError, VhString::Format("extra ink of primary %d", primary).CStr());
    m_ExtraInks[primary] = channel;
    // Channel 5 on a four-channel type makes it a six-channel type. The type is never made smaller
    // here, even when an ink is taken away by a negative channel.
    if (channel >= VhColorTypeChannels(m_DstType)) m_DstType = VhDeviceColorType(channel + 1);
}

void VhMultvEradeGeneration::SetLinearization(const VhColorLinearization& linearization)
{
    m_Linearization = linearization;
}

void VhMultvEradeGeneration::AppendPostTrafo(VhTrafo* trafo, bool adopt)
{
    m_PostTrafos.Append(VhObjectPtr<VhTrafo>(trafo, adopt));
}

VhVector VhMultvEradeGeneration::Apply(const VhVector& in)
{
    VhVector out;
    VhConvertColor(out, m_DstType, in);
    // This mode returns before the post transforms, which therefore run only for the other modes.
    if (m_Mode == VhMultvEradeConvertOnly) return out;
    for (int32_t i = 0; i < 3; ++i)
    {
        const int32_t larger1 = (i + 1) % 3;
        const int32_t larger2 = (i + 2) % 3;
        // With cyan 10, magenta 80 and yellow 90, i is 0 and the extra ink of cyan takes part of
        // magenta and yellow. Both comparisons are strict, so a tie for the smallest moves
        // nothing.
        if (m_ExtraInks.GetAt(i) > 2 && out.GetValue(larger1) > out.GetValue(i) &&
            out.GetValue(larger2) > out.GetValue(i))
        {
            Generate(out, VhVector(out), m_ExtraInks.GetAt(i), larger1, larger2, i);
            // The values have changed by now, so testing the remaining primaries against them
            // could start a second move.
            break;
        }
    }
    for (int32_t k = 0; k < m_PostTrafos.GetCount(); ++k)
        out = m_PostTrafos.PeekAt(k)->Apply(out);
    return out;
}

VhVector& VhMultvEradeGeneration::Generate(VhVector& out, const VhVector& in, int32_t extra,
                                           int32_t larger1, int32_t larger2, int32_t smallest)
{
    // Curves made for another colour type are left aside and the method works on the values as
    // they are.
    const bool linearize = m_Mode != VhMultvEradeLinear && m_Mode != VhMultvEradeConvertOnly &&
                           m_Linearization.GetSrcType() == in.GetType();
    const VhVector work = linearize ? m_Linearization.ApplyInverse(in) : in;
    VhVector result;
    switch (m_Mode)
    {
    case VhMultvEradeCircular:
        GenerateCircular(result, work, extra, larger1, larger2, smallest);
        break;
    case VhMultvEradeCircularScaled:
        GenerateCircularScaled(result, work, extra, larger1, larger2, smallest);
        break;
    case VhMultvEradeLinear:
        GenerateLinear(result, work, extra, larger1, larger2, smallest);
        break;
    case VhMultvEradeRational:
        GenerateRational(result, work, extra, larger1, larger2, smallest);
        break;
    // Reached only by calling Generate directly, since Apply returns earlier for this mode.
    case VhMultvEradeConvertOnly:
        result = work;
        break;
    case VhMultvEradeRationalAlt:
        GenerateRationalAlt(result, work, extra, larger1, larger2, smallest);
        break;
    // Mode 0 has no method and ends here as well, once an extra ink matches or Generate is called
    // directly.
    default:
        VH_THROW_MSG(VhArgErr, VhString::Format("multicolour generation mode %d", m_Mode).CStr());
    }
    out = linearize ? m_Linearization.ApplyForward(result) : result;
    return out;
}

double VhMultvEradeGeneration::BlackShare(const VhVector& in) const
{
    return m_BlackChannel < 0 ? 0.0 : in.GetValue(m_BlackChannel) / 100.0;
}

VhVector& VhMultvEradeGeneration::CircularMove(VhVector& out, const VhVector& in, int32_t extra,
                                               int32_t larger1, int32_t larger2, int32_t smallest,
                                               bool scaled)
{
    VhVector result(in);
    const auto [a, b, d, mx, mn, g] =
        MeasureSecondary(in, larger1, larger2, smallest, StartOrDefault(m_Start));
    const double e = BlackShare(in);
    const double w = m_PreserveWeights[smallest] / 100.0;
    // At full black nothing is moved; below that the black share reduces the move through the
    // factor 1 - e.
    if (g > 0.0 && e < 1.0)
    {
        // For input on 0..100 the length l is at most the smaller primary, so the roots below stay
        // real; the max with 0 catches rounding and values outside that range.
        const double l = (mx - d) * g * (1.0 - e);
        double p = std::sqrt(std::max(a * a - l * l, 0.0));
        double q = std::sqrt(std::max(b * b - l * l, 0.0));
        // Equals 1 - (1 - l)^2. A full secondary without the third primary gives l = 1, so the
        // extra ink gets 100 % and both primaries fall to 0 before the preserve weight is applied.
        double amount = 2.0 * l - l * l;
        if (scaled)
        {
            // Brings the largest of the three halfway back to the larger input value. With both
            // primaries at 0.5, the third at 0 and start 0.2, l is 0.2, the primaries 0.458 and
            // the amount 0.36; f is 1.045 and lifts them to 0.479 and 0.376.
            const double f = mx * 0.5 / std::max({amount, q, p}) + 0.5;
            if (f > 1.0)
            {
                amount *= f;
                p *= f;
                q *= f;
            }
        }
        result.GetValueRef(extra) = 100.0 * amount;
        // The weight acts on the primaries only; the extra ink keeps its full amount, so
        // preserving raises the total ink.
        result.GetValueRef(larger1) = 100.0 * Preserve(p, a, w);
        result.GetValueRef(larger2) = 100.0 * Preserve(q, b, w);
    }
    out = result;
    return out;
}

VhVector& VhMultvEradeGeneration::GenerateCircular(VhVector& out, const VhVector& in, int32_t extra,
                                                   int32_t larger1, int32_t larger2,
                                                   int32_t smallest)
{
    return CircularMove(out, in, extra, larger1, larger2, smallest, false);
}

VhVector& VhMultvEradeGeneration::GenerateCircularScaled(VhVector& out, const VhVector& in,
                                                         int32_t extra, int32_t larger1,
                                                         int32_t larger2, int32_t smallest)
{
    return CircularMove(out, in, extra, larger1, larger2, smallest, true);
}

VhVector& VhMultvEradeGeneration::GenerateLinear(VhVector& out, const VhVector& in, int32_t extra,
                                                 int32_t larger1, int32_t larger2, int32_t smallest)
{
    VhVector result(in);
    const auto [a, b, d, mx, mn, t] =
        MeasureSecondary(in, larger1, larger2, smallest, StartOrDefault(m_Start));
    const double e = BlackShare(in);
    if (t > 0.0 && e < 1.0)
    {
        const double moved = t * (1.0 - e);
        const double u = moved * (1.0 - d);
        // With start 0 and no third ink or black, two primaries at 50 % fall to 0 while the extra
        // ink reaches 100 %. Above that the bound 2a - 1 brings the primaries back: 75 % gives 50
        // %, and 100 % stays 100 %. The preserve weights are not used here.
        result.GetValueRef(larger1) = 100.0 * std::max(2.0 * a - 1.0, a - u);
        result.GetValueRef(larger2) = 100.0 * std::max(2.0 * b - 1.0, b - u);
        result.GetValueRef(extra) = 100.0 * std::min(2.0 * moved, 1.0);
    }
    out = result;
    return out;
}

VhVector& VhMultvEradeGeneration::RationalMove(VhVector& out, const VhVector& in, int32_t extra,
                                               int32_t larger1, int32_t larger2, int32_t smallest,
                                               double curve)
{
    VhVector result(in);
    // An unset start counts as 0 here and not as the 0.2 of the other methods. The start only
    // decides whether to move; the amount comes from the primaries alone.
    const auto [a, b, d, mx, mn, excess] =
        MeasureSecondary(in, larger1, larger2, smallest, std::max(m_Start / 100.0, 0.0));
    const double w = m_PreserveWeights[smallest] / 100.0;
    if (excess > 0.0)
    {
        const double o = Rational(mn, curve) - Rational(d, curve);
        // Subtracts the same step from both primaries on the bent scale, so without a preserve
        // weight the smaller one lands exactly on the smallest primary.
        double a2 = InverseRational(Rational(a, curve) - o, curve);
        double b2 = InverseRational(Rational(b, curve) - o, curve);
        // A negative weight leaves the full move, unlike the half and half of Preserve.
        if (w > 0.0)
        {
            a2 = (1.0 - w) * a2 + w * a;
            b2 = (1.0 - w) * b2 + w * b;
        }
        const double k = InverseRational(o, curve);
        result.GetValueRef(larger1) = 100.0 * a2;
        result.GetValueRef(larger2) = 100.0 * b2;
        // The added part is 0 at k = 0 and k = 1 and lifts the middle: two primaries at 50 %
        // without the third give k = 0.5 and 0.5 + 0.375 * 0.5 = 68.75 %.
        result.GetValueRef(extra) = 100.0 * (k + (k - k * k * k) * 0.5 * (1.0 - d));
    }
    out = result;
    return out;
}

VhVector& VhMultvEradeGeneration::GenerateRational(VhVector& out, const VhVector& in, int32_t extra,
                                                   int32_t larger1, int32_t larger2,
                                                   int32_t smallest)
{
    return RationalMove(out, in, extra, larger1, larger2, smallest, RationalCurve);
}

VhVector& VhMultvEradeGeneration::GenerateRationalAlt(VhVector& out, const VhVector& in,
                                                      int32_t extra, int32_t larger1,
                                                      int32_t larger2, int32_t smallest)
{
    return RationalMove(out, in, extra, larger1, larger2, smallest, RationalCurve);
}

VhObjectPtr<VhMultvEradeGeneration> VhGenerationForDevice(VhTrafo* device, int32_t mode)
{
    // The unset weights of -1 are what makes the setup choose them from the device.
    VhObjectPtr<VhMultvEradeGeneration> generation(new VhMultvEradeGeneration(mode, -1.0, -1.0),
                                                   true);
    VhTrafoList model(device);
    generation->SetupFromDevice(&model);
    return generation;
}

void VhMultvEradeGeneration::SetupFromDevice(VhTrafoList* model)
{
    m_DstType = VhColorTypeCMYK;
    m_ExtraInks = NoExtraInks();
    m_PostTrafos.RemoveAll();
    // With a null model the curves, black channel and weights of an earlier setup stay.
    if (!model) return;
    m_DstType = model->GetSrcType();
    VhCalcTrafoInkLimitLinearization(m_Linearization, model, VhVector());

    const int32_t channels = model->GetSrcDim();
    VhMatrix solids(3, channels, VhColorTypeLab);
    for (int32_t i = 0; i < channels; ++i)
        solids.SetColumn(i, LabOf(model, VhChannelColor(m_DstType, i)));
    int32_t roles[4] = {-1, -1, -1, -1};
    VhFindCMYKChannelsFromSolids(solids, &roles[0], &roles[1], &roles[2], &roles[3]);
    // Only the black role is used; the first three channels are taken as cyan, magenta and yellow
    // in that order. Without a black the role stays -1 and the source type becomes CMY.
    m_BlackChannel = roles[3];

    // An extra ink that cyan, magenta and yellow already reach adds nothing to the gamut.
    VhTrafoList cmy;
    cmy.Append(new VhDefaultColorTrafo(VhColorTypeCMY, m_DstType), true);
    // The list turns CMY into the printer's channels and then into the model's colours, so the
    // gamut holds what the three primaries reach without any other ink.
    cmy.Append(model, false);
    VhGamut cmyGamut;
    cmyGamut.Calculate(&cmy, CMYGamutResolution);
    for (int32_t i = 3; i < channels; ++i)
    {
        if (i == m_BlackChannel) continue;
        const VhVector lab = solids.GetColumn(i);
        if (cmyGamut.GetSignedDistance(lab, VhVector()) <= 0.0) continue;
        const int32_t sector =
            VhHueSectorOfColor(solids.GetColumn(0), solids.GetColumn(1), solids.GetColumn(2), lab);
        // The sector serves directly as index of the primary that is smallest there; other results
        // have no place in the table.
        if (sector < 0 || sector > 2) continue;
        const int32_t present = m_ExtraInks.GetAt(sector);
        // Of two inks in one sector the one with the higher chroma stays: 85 replaces 70, while an
        // equal one does not.
        if (present < 0 || VhConvertColor(VhColorTypeLCh, solids.GetColumn(present)).GetValue(1) <
                               VhConvertColor(VhColorTypeLCh, lab).GetValue(1))
            SetExtraInk(sector, i);
    }
    // A mode without a method has no weights to choose.
    if (m_Mode < VhMultvEradeCircular || m_Mode > VhMultvEradeRationalAlt) return;
    for (int32_t h = 0; h < 3; ++h)
        if (m_ExtraInks.GetAt(h) > 2 && m_PreserveWeights[h] < 0.0) ChooseWeight(model, h);
}

void VhMultvEradeGeneration::ChooseWeight(VhTrafoList* model, int32_t primary)
{
    const int32_t extra = m_ExtraInks.GetAt(primary);
    const int32_t larger1 = (primary + 1) % 3;
    const int32_t larger2 = (primary + 2) % 3;
    const VhVector target = LabOf(model, VhChannelColor(m_DstType, extra));
    double best = 0.0;
    double bestWeight = NoScoreWeight;
    // Tries 0, 10, 20, 30, 40 and 50; these steps are exact in floating point, so 50 is included.
    for (double weight = 0.0; weight <= 50.0; weight += 10.0)
    {
        // Generate reads the weight from the member, so each trial has to be stored there; the
        // final assignment replaces the last one.
        m_PreserveWeights[primary] = weight;
        VhVector lab[3];
        const double levels[3] = {100.0, 90.0, 80.0};
        for (int32_t k = 0; k < 3; ++k)
        {
            // Starts from the white of the destination type and sets only the two larger
            // primaries, so the trials measure the pure secondary.
            VhVector secondary = VhWhiteColor(m_DstType);
            secondary.GetValueRef(larger1) = levels[k];
            secondary.GetValueRef(larger2) = levels[k];
            VhVector generated;
            Generate(generated, secondary, extra, larger1, larger2, primary);
            lab[k] = LabOf(model, generated);
        }
        const double full = lab[0].GetValue(0);
        // A tint darker than the full tone would make a ramp turn back. With a full tone of L* 50,
        // a tint at 46 rules the weight out, one at 47 does not.
        if (lab[1].GetValue(0) < full - LargestDarkening ||
            lab[2].GetValue(0) < full - LargestDarkening)
            continue;
        // The product of the a* and b* values grows with chroma in the direction of the extra
        // ink's hue: (60, 40) with (50, 30) gives 3000 + 1200 = 4200.
        const double score =
            target.GetValue(1) * lab[0].GetValue(1) + target.GetValue(2) * lab[0].GetValue(2);
        // A score must be above 0 to count, and on a tie the smaller weight stays. If no trial
        // counts, the weight becomes 50.
        if (score > best)
        {
            best = score;
            bestWeight = weight;
        }
    }
    m_PreserveWeights[primary] = bestWeight;
}
