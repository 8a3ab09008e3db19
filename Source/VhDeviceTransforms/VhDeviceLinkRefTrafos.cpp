/*
 * Steers an inverse colour transform before it runs. Each step's Apply derives a reference colour,
 * a black share, a black range or a start value from the incoming colour, stores it in the inverse
 * as a side effect, and returns the incoming colour unchanged. A step therefore has to run ahead
 * of the inverse for every colour, as the inverse would otherwise work with other settings. CastTo
 * decides which setters apply, and an inverse of another class is passed over by the steps. The
 * last function tunes one step by running the whole chain and reading the inverse's error.
 */
#include "VhDeviceLinkRefTrafos.h"

#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhInkLimitSeparation.h"
#include "VhParametricInvColorTrafo.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int32_t kRefBlack = VhLinkBlackChannel;

VhParametricInvColorTrafo* RefParametricInverse(VhTrafo* inverse)
{
    return inverse ? static_cast<VhParametricInvColorTrafo*>(
                         inverse->CastTo("VhParametricInvColorTrafo"))
                   : nullptr;
}

template <class T>
T* RefInverseAs(VhTrafo* inverse, const char* name)
{
    return inverse ? static_cast<T*>(inverse->CastTo(name)) : nullptr;
}

// The inverse's limit function applied to a device value, when it has one.
VhVector RefApplyLimitFunc(VhTrafo* inverse, const VhVector& v)
{
    auto* inv = RefInverseAs<VhInvColorTrafo>(inverse, "VhInvColorTrafo");
    if (inv && inv->GetLimitFunction()) return inv->GetLimitFunction()->Apply(v);
    return v;
}

// Twice the smallest ink caps the mean, so a saturated colour counts as little gray: 10, 60 and 80
// give min(50, 20) = 20, while 40, 50 and 60 give their mean of 50. One missing ink makes it 0.
double RefGrayComponent(const VhVector& v)
{
    return std::min(v.Mean(0, 2), 2.0 * v.Min(0, 2));
}

VhVector RefCMYPart(const VhVector& c)
{
    return VhVector(3, VhColorTypeCMY, c[0], c[1], c[2]);
}
} // namespace

// Gray counts ink, so it becomes black alone without a conversion. Colours with four or more
// channels keep their type and size, so callers may receive more than four channels.
VhVector VhLinkColorAsCMYK(const VhVector& in)
{
    if (in.GetType() == VhColorTypeGray && in.GetSize() >= 1)
        return VhVector(4, VhColorTypeCMYK, 0.0, 0.0, 0.0, in[0]);
    if (in.GetSize() < 4) return VhConvertColor(VhColorTypeCMYK, in);
    return in;
}

VhSetRefColorTrafo::VhSetRefColorTrafo(VhTrafo* inverse) : VhRefTrafo(inverse, false)
{
}

// Does nothing when the inverse is not parametric.
void VhSetRefColorTrafo::HandReference(const VhVector& value)
{
    if (auto* inv = RefParametricInverse(GetRefTrafo())) inv->SetReferenceValue(value);
}

VhVector VhSetRefColorTrafo::Apply(const VhVector& in)
{
    if (GetRefTrafo()) HandReference(VhLinkColorAsCMYK(in));
    return in;
}

VhPCSSetRefColorTrafo::VhPCSSetRefColorTrafo(VhTrafo* inverse) : VhSetRefColorTrafo(inverse)
{
}

void VhPCSSetRefColorTrafo::SetPCSToDevice(VhTrafo* trafo)
{
    m_PCSToDevice = VhObjectPtr<VhTrafo>(trafo);
}

void VhPCSSetRefColorTrafo::SetException(VhColorException* exception)
{
    m_Exception = VhObjectPtr<VhColorException>(exception);
}

// The device value comes from the connection-space colour, or is the input itself when no
// transform is set. The correction also needs the source colour as reference vector and is skipped
// when that is empty.
VhVector VhPCSSetRefColorTrafo::Apply(const VhVector& in)
{
    if (!GetRefTrafo()) return in;
    VhVector v = in;
    if (m_PCSToDevice.Get()) v = m_PCSToDevice->Apply(v);
    const VhVector source = GetRefVector();
    if (m_Exception.Get() && source.GetSize() > 0)
    {
        // The exception corrects here without purifying; its own flags come back afterwards.
        const uint32_t flags = m_Exception->GetFlags();
        m_Exception->SetFlags(flags & ~VhColorException::Purify);
        VhVector corrected;
        try
        {
            m_Exception->ApplyException(corrected, source, v);
        }
        catch (...)
        {
            // The flags must come back on this path too, or the exception object would go on
            // without purifying for its other users.
            m_Exception->SetFlags(flags);
            throw;
        }
        m_Exception->SetFlags(flags);
        v = corrected;
    }
    HandReference(VhLinkColorAsCMYK(v));
    return in;
}

VhNormalizedPCSCalcRefColorTrafo::VhNormalizedPCSCalcRefColorTrafo(VhTrafo* inverse,
                                                                   VhTrafo* pcsToDevice,
                                                                   bool adopt, int32_t flags)
    : VhSetRefColorTrafo(inverse), m_PCSToDevice(pcsToDevice, adopt), m_Flags(flags)
{
}

// Chooses between the source colour and the device value computed from the input, and steers by
// the one with more black for its gray. A source with fewer than four channels is used directly.
VhVector VhNormalizedPCSCalcRefColorTrafo::Apply(const VhVector& in)
{
    if (!GetRefTrafo()) return in;
    const VhVector source = GetRefVector();
    VhVector v = source;
    if (m_PCSToDevice.Get() && source.GetSize() >= 4)
    {
        v = m_PCSToDevice->Apply(in);
        if (v.GetSize() >= 4)
        {
            // Both colours are cut to the shorter length and take its type, so that either can
            // serve as the reference.
            VhVector a = source;
            if (v.GetSize() > a.GetSize())
            {
                v.Resize(a.GetSize());
                v.SetType(a.GetType());
            }
            else if (a.GetSize() > v.GetSize())
            {
                a.Resize(v.GetSize());
                a.SetType(v.GetType());
            }
            // Source black of 5 allows at most 20, and a source without black keeps the reference
            // without black.
            if (m_Flags & VhLinkRefPreserveZeroBlack)
                v[kRefBlack] = std::min(v[kRefBlack], 4.0 * a[kRefBlack]);
            // This compares black per smallest colour ink, multiplied out so that a zero ink needs
            // no division. Source ink 40 with black 60 against computed 50 with 50 gives 2000 <=
            // 3000, so the source wins; a tie goes to the source as well.
            if (a.Min(0, 2) * v[kRefBlack] <= v.Min(0, 2) * a[kRefBlack]) v = a;
        }
    }
    // Without a source colour fed in there is nothing to steer by.
    if (v.GetSize() > 0) HandReference(VhLinkColorAsCMYK(v));
    return in;
}

VhBlackLinearizeSetRefColorTrafo::VhBlackLinearizeSetRefColorTrafo(
    const VhCurveLinearization& curve, VhTrafo* inverse, bool adopt)
    : VhSetRefColorTrafo(inverse)
{
    m_BlackCurve.SetValues(curve.GetValues());
    // The base class takes its own reference to the inverse, so an adopted one has one reference
    // too many, which is given up here.
    if (adopt && inverse) inverse->Release();
}

// Only the black passes through the curve: if that takes 0.5 to 0.6, black 50 is handed on as 60.
// The reference keeps the type of the input, gray included.
VhVector VhBlackLinearizeSetRefColorTrafo::Apply(const VhVector& in)
{
    if (!GetRefTrafo()) return in;
    VhVector v = in;
    if (in.GetType() == VhColorTypeGray && in.GetSize() >= 1)
        v[0] = m_BlackCurve.Evaluate(in[0] * 0.01) * 100.0;
    else if (in.GetSize() >= 4)
        v[kRefBlack] = m_BlackCurve.Evaluate(in[kRefBlack] * 0.01) * 100.0;
    HandReference(v);
    return in;
}

VhCMYKPlusKSetRefColorTrafo::VhCMYKPlusKSetRefColorTrafo(VhTrafo* inverse)
    : VhSetRefColorTrafo(inverse)
{
}

void VhCMYKPlusKSetRefColorTrafo::SetSeparationList(VhTrafoList* list)
{
    m_SeparationList = VhObjectPtr<VhTrafoList>(list);
}

// The separation list builds a new black from the colour inks alone, and the original black then
// sets a lower bound for it. The result serves the inverse both as reference and as start value.
VhVector VhCMYKPlusKSetRefColorTrafo::Apply(const VhVector& in)
{
    if (!GetRefTrafo()) return in;
    VhVector v = in;
    if (m_SeparationList.Get())
    {
        if (v.GetSize() < 4)
            v = m_SeparationList->Apply(v);
        else
        {
            // The black is removed first so that the separation sees only the colour inks.
            v[kRefBlack] = 0.0;
            v = m_SeparationList->Apply(v);
            if (v.GetSize() >= 4)
                v[kRefBlack] = std::max(v[kRefBlack], in[kRefBlack] - v.Min(0, 2));
        }
    }
    HandReference(v);
    if (auto* inv = RefInverseAs<VhInvColorTrafo>(GetRefTrafo(), "VhInvColorTrafo"))
        inv->SetStartValue(v);
    return in;
}

VhBlackMinus20SetRefColorTrafo::VhBlackMinus20SetRefColorTrafo(VhTrafo* inverse)
    : VhSetRefColorTrafo(inverse)
{
}

VhVector VhBlackMinus20SetRefColorTrafo::Apply(const VhVector& in)
{
    if (!GetRefTrafo()) return in;
    VhVector v = VhLinkColorAsCMYK(in);
    // Black 60 becomes 40, and anything up to 20 becomes 0; the colour inks stay.
    if (v.GetSize() >= 4) v[kRefBlack] = std::max(0.0, v[kRefBlack] - 20.0);
    HandReference(v);
    return in;
}

VhSetBlackOnlyRefColorTrafo::VhSetBlackOnlyRefColorTrafo(VhTrafo* inverse)
    : VhSetRefColorTrafo(inverse)
{
}

// The reference has no colour ink at all; the gray value of the input goes entirely into its
// black.
VhVector VhSetBlackOnlyRefColorTrafo::Apply(const VhVector& in)
{
    if (!GetRefTrafo()) return in;
    // 'GRAY' counts ink (100 is black), so it is the black as it stands.
    const VhVector gray =
        in.GetType() == VhColorTypeGray ? in : VhConvertColor(VhColorTypeGray, in);
    VhVector v(4, VhColorTypeCMYK, 0.0, 0.0, 0.0, gray.GetSize() > 0 ? gray[0] : 0.0);
    HandReference(v);
    return in;
}

VhInkControlSetRefColorTrafo::VhInkControlSetRefColorTrafo(VhTrafo* inverse, double replaceCMY,
                                                           double addBlack, double addCMY,
                                                           int32_t flags)
    : m_Inverse(inverse), m_ReplaceCMY(replaceCMY), m_AddBlack(addBlack), m_AddCMY(addCMY),
      m_Flags(flags)
{
}

// Turns the input into a gray amount g and a black k, shifts ink between them by the three
// settings, and hands both to the inverse. The order counts, since each stage reads what the one
// before it left.
VhVector VhInkControlSetRefColorTrafo::Apply(const VhVector& in)
{
    auto* inv = RefInverseAs<VhInvColorTrafoKeepSeparation>(m_Inverse.Get(),
                                                             "VhInvColorTrafoKeepSeparation");
    if (auto* parametric = RefParametricInverse(m_Inverse.Get())) parametric->SetReferenceValue(in);
    if (!inv) return in;
    double kmax = 100.0;
    double g = 0.0;
    double k = 0.0;
    if (in.GetType() == VhColorTypeGray && in.GetSize() >= 1)
        k = in[0];
    else
    {
        const VhVector v = RefApplyLimitFunc(m_Inverse.Get(), VhLinkColorAsCMYK(in));
        g = RefGrayComponent(v);
        k = v.GetSize() >= 4 ? v[kRefBlack] : 0.0;
    }
    // The cap comes from the black before it is raised below, so black 10 can grow to 40 at most
    // and zero black stays zero.
    if ((m_Flags & VhLinkRefPreserveZeroBlack) && 4.0 * k <= 100.0) kmax = 4.0 * k;
    double d = g - k;
    // The line meets the plain difference at 50 and reaches zero at 25, so replacement fades in
    // once gray exceeds black by more than 25. With g 60, k 20 and a factor of 0.5, d goes from 40
    // to 30 and 15 moves over, giving g 45 and k 35.
    if (d < 50.0) d = 2.0 * d - 50.0;
    const double e = std::min(m_ReplaceCMY * d, 100.0 - k);
    if (e > 0.0)
    {
        k += e;
        g -= e;
    }
    // Black is added once the gray passes 1 - m_AddBlack, as a share of the room left up to 100.
    // Continuing with 0.6, f is 0.45 - 0.4 = 0.05 and k rises by 0.05 * 65 to 38.25. The next
    // stage raises g in the same way from this new k.
    const double f = g * 0.01 - (1.0 - m_AddBlack);
    if (f > 0.0) k += f * (100.0 - k);
    const double h = k * 0.01 - (1.0 - m_AddCMY);
    if (h > 0.0) g += h * (100.0 - g);
    inv->SetBlackShare(std::clamp(g, 0.0, 100.0), std::clamp(k, 0.0, kmax));
    return in;
}

VhCompensateTACSetRefColorTrafo::VhCompensateTACSetRefColorTrafo(VhTrafo* inverse)
    : m_Inverse(inverse)
{
}

VhVector VhCompensateTACSetRefColorTrafo::Apply(const VhVector& in)
{
    if (auto* parametric = RefParametricInverse(m_Inverse.Get())) parametric->SetReferenceValue(in);
    auto* inv = RefInverseAs<VhInvColorTrafoKeepSeparation>(m_Inverse.Get(),
                                                             "VhInvColorTrafoKeepSeparation");
    if (!inv || in.GetSize() < 4) return in;
    const double g = RefGrayComponent(in);
    const double k = in[kRefBlack];
    // The squared product of the three inks keeps the effect to dark colours: three full inks give
    // p = 1, three at 50 only about 0.016.
    const double product = in[0] * in[1] * in[2] * 1e-6;
    const double p = product * product;
    // The added black shrinks as k grows, and k = 100 stays 100. With k 50, strength 40 and p 1
    // the result is 100 - 50 * 80 * 0.01 = 60; strength 0 leaves k as it was.
    const double kNew =
        100.0 - (100.0 - k) * (100.0 - (1.0 - k * 0.01) * m_Strength * p) * 0.01;
    inv->SetBlackShare(g, kNew);
    return in;
}

VhOverlaySeparationSetRefColorTrafo::VhOverlaySeparationSetRefColorTrafo(
    VhTrafo* separation, double replaceCMY, double addBlack, double blackLimit, int32_t flags,
    VhTrafo* inverse, bool adopt)
    : m_Inverse(inverse, adopt), m_ReplaceCMY(replaceCMY), m_AddBlack(addBlack),
      m_BlackLimit(blackLimit), m_Flags(flags)
{
    if (separation)
        m_Separation = VhObjectPtr<VhTrafo>(separation);
    else
    {
        // Stronger replacement lowers the start value steeply: a factor of 0 gives 100, 0.5 gives
        // 6.25 and 1 gives 0.
        const double start = std::pow(1.0 - replaceCMY, 4.0) * 100.0;
        m_Separation = VhObjectPtr<VhTrafo>(
            new VhSmoothSeparation(VhVector(), 2.0, start, 100.0, 400.0), true);
    }
}

// Lays the separation's black for the colour inks over the incoming black, then scales the colour
// inks down so that the total does not grow. It also sets the black range when the inverse is of
// the class that takes one.
VhVector VhOverlaySeparationSetRefColorTrafo::ComputeReference(const VhVector& color,
                                                               double replaceCMY,
                                                               double addBlack,
                                                               double blackLimit, int32_t flags)
{
    VhVector c = color;
    if (c.GetSize() < 4) return c;
    const VhVector incoming = c;
    const double k = c[kRefBlack];
    // The limit never falls below the incoming black, so a low setting cannot remove black already
    // present.
    double kmax = std::max(blackLimit, k);
    if ((flags & VhLinkRefPreserveZeroBlack) && 4.0 * k <= kmax) kmax = 4.0 * k;
    double s = 0.0;
    if (auto* sep = static_cast<VhColorSeparationBase*>(
            m_Separation->CastTo("VhColorSeparationBase")))
    {
        VhVector cmyk;
        sep->CMYToCMYK(cmyk, RefCMYPart(c));
        s = cmyk.GetSize() >= 4 ? cmyk[kRefBlack] : 0.0;
    }
    else
    {
        const VhVector cmyk = m_Separation->Apply(RefCMYPart(c));
        s = cmyk.GetSize() >= 4 ? cmyk[kRefBlack] : 0.0;
    }
    double m = k * 0.01;
    const double o = s * replaceCMY * 0.01;
    // Positive settings overlay two coverages, which cannot pass 1 while both lie within 0 to 1;
    // negative ones scale the black down. Incoming black 20, separated black 50 and a factor of
    // 0.5 give o = 0.25 and m = 1 - 0.75 * 0.8 = 0.4.
    m = replaceCMY >= 0.0 ? 1.0 - (1.0 - o) * (1.0 - m) : m * (o + 1.0);
    m = addBlack >= 0.0 ? 1.0 - (1.0 - c.Mean(0, 2) * addBlack * 0.0001 * k) * (1.0 - m)
                        : m * (addBlack + 1.0);
    c[kRefBlack] = std::clamp(100.0 * m, 0.0, kmax);
    const double total = incoming.Sum();
    const double sum = c.Sum();
    // Incoming inks of 60 each with black 20 total 200. If black becomes 40, the colour inks are
    // scaled by 160 / 180 to about 53.3. Scale changes the black too, so it is put back
    // afterwards. Requiring black below the total keeps the factor positive.
    if (sum > total && c[kRefBlack] < total)
    {
        const double black = c[kRefBlack];
        c.Scale((total - black) / (sum - black));
        c[kRefBlack] = black;
    }
    if (VhColorTypeClass(c.GetType()) != 0) VhLimitColor(c, 0.0);
    if (auto* inv = RefInverseAs<VhInvColorTrafoPreferBlack>(m_Inverse.Get(),
                                                             "VhInvColorTrafoPreferBlack"))
        inv->SetBlackRange(0.0, c[kRefBlack]);
    return c;
}

VhVector VhOverlaySeparationSetRefColorTrafo::Apply(const VhVector& in)
{
    if (!m_Inverse.Get()) return in;
    const VhVector c = ComputeReference(in, m_ReplaceCMY, m_AddBlack, m_BlackLimit, m_Flags);
    if (auto* parametric = RefParametricInverse(m_Inverse.Get())) parametric->SetReferenceValue(c);
    return in;
}

VhInkSavingSetRefColorTrafo::VhInkSavingSetRefColorTrafo(double replaceCMY, double blackLimit,
                                                         int32_t flags, VhTrafo* inverse,
                                                         bool adopt)
    : m_Inverse(inverse, adopt), m_ReplaceCMY(replaceCMY), m_BlackLimit(blackLimit),
      m_Flags(flags)
{
}

// The amount is the black's share of the largest black that the separation reports for the same
// colour without black. A share of 1 or more returns at once; otherwise the replacement setting
// can raise it towards 1.
double VhInkSavingSetRefColorTrafo::ComputeBlackAmount(const VhVector& c)
{
    if (c.GetSize() < 4) return 0.0;
    double result = 0.0;
    VhVector cmy;
    m_Separation.CMYKToCMY(cmy, VhVector(4, VhColorTypeCMYK, c[0], c[1], c[2], c[kRefBlack]));
    const double q = m_Separation.GetMaxBlack(cmy);
    if (q > 0.0)
    {
        result = c[kRefBlack] / q;
        if (result >= 1.0) return result;
    }
    if (m_ReplaceCMY > 0.0)
    {
        const double t = std::clamp((1.0 - m_ReplaceCMY) * 100.0, 0.0, 100.0);
        const double u = std::min({c[0], 0.8 * c[1], 0.6 * c[2]});
        // With a setting of 0.6 t is 40; three inks at 50 give u = min(50, 40, 30) = 30, and black
        // 20 leads to w = (50 - 40) / 50 = 0.2. A share of 0.3 then rises to 0.3 + 0.2 * 0.7 =
        // 0.44.
        const double w = std::clamp((c[kRefBlack] + u - t) / 50.0, 0.0, 1.0);
        result += w * (1.0 - result);
    }
    return result;
}

// The amount is measured on the incoming colour, but the black range on the colour after the
// inverse's limit function, which gray input skips.
VhVector VhInkSavingSetRefColorTrafo::Apply(const VhVector& in)
{
    auto* parametric = RefParametricInverse(m_Inverse.Get());
    if (!parametric) return in;
    parametric->SetReferenceValue(in);
    const double amount = ComputeBlackAmount(in);
    VhVector v = VhLinkColorAsCMYK(in);
    if (in.GetType() != VhColorTypeGray) v = RefApplyLimitFunc(m_Inverse.Get(), v);
    if (auto* inv = RefInverseAs<VhInvColorTrafoBlackAmount>(m_Inverse.Get(),
                                                             "VhInvColorTrafoBlackAmount"))
    {
        inv->SetBlackAmount(amount);
        if (v.GetSize() >= 4)
        {
            double b = std::max(m_BlackLimit, v[kRefBlack]);
            // With a black limit of 80, black 10 allows up to 40 and black 0 allows none.
            if (m_Flags & VhLinkRefPreserveZeroBlack) b = std::min(b, 4.0 * v[kRefBlack]);
            inv->SetBlackRange(0.0, b);
        }
    }
    return in;
}

// Tries strengths from 0 to 90 on one dark test colour. The compensation step and the inverse must
// both be part of linkChain, because the converted colour is ignored and only the error left in
// the inverse counts.
void VhTuneShadowCompensation(VhTrafo* linkChain, VhTrafo* inverse,
                              VhCompensateTACSetRefColorTrafo* compensation)
{
    if (!linkChain || !inverse) VH_THROW(VhArgErr);
    if (!compensation) return;
    auto* inv = RefInverseAs<VhInvColorTrafo>(inverse, "VhInvColorTrafo");
    if (!inv) VH_THROW(VhArgErr);
    const VhVector test = VhDefaultColor(linkChain->GetSrcType(), VhBlackThreeColor);
    double bestStrength = 0.0;
    double bestError = 0.0;
    for (int32_t step = 0; step < 10; ++step)
    {
        const double strength = 10.0 * step;
        compensation->SetStrength(strength);
        linkChain->Apply(test);
        const double error = inv->GetError();
        // A higher strength has to beat the best error by more than 1: errors of 6, 5.5 and 4.8
        // for 0, 10 and 20 select 20, since 5.5 is not enough of a gain.
        if (step == 0 || error < bestError - 1.0)
        {
            bestError = error;
            bestStrength = strength;
        }
    }
    // The loop leaves the last trial strength in place, so the chosen one has to be set again.
    compensation->SetStrength(bestStrength);
}
