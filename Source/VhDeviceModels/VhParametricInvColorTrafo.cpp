/*
 * Inverts a forward device model by searching a small set of parameters for the device value whose
 * colour comes nearest a target. Apply runs the path: start value to parameters, search,
 * parameters back to a device value, then post-processing. Subclasses differ mainly in
 * DeviceToParam and ParamToDevice, which settle which inks are free and how black follows; the two
 * have to match, because start values and limited trials pass through both. A reference device
 * value supplies channels that the parameters do not cover. A separate function lists channel sets
 * as bit masks.
 */
#include "VhParametricInvColorTrafo.h"

#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhMathTools.h"
#include "VhPlainInverse.h"
#include "VhTrafoList.h"

#include <algorithm>

namespace
{
// The first count values, untyped.
VhVector Head(const VhVector& v, int32_t count)
{
    VhVector out(count);
    for (int32_t i = 0; i < count; ++i)
        out[i] = v.GetValue(i);
    return out;
}

// x into low..high; where the bounds cross the lower one wins.
double Between(double x, double low, double high)
{
    // std::clamp requires ordered bounds, while the black ranges used here are stored unchecked:
    // Between(4, 5, 3) gives 5.
    return std::max(low, std::min(high, x));
}

double MinOfThree(const VhVector& v)
{
    return std::min({v.GetValue(0), v.GetValue(1), v.GetValue(2)});
}

VhVector AsCMY(const VhVector& params)
{
    VhVector cmy = Head(params, 3);
    cmy.SetType(VhColorTypeCMY);
    return cmy;
}

// The reference with its first three channels taken from params.
VhVector WithCMY(const VhVector& reference, const VhVector& params)
{
    // Works on an own copy, so that writing the three channels does not change the reference.
    VhVector v = reference.Unshared();
    for (int32_t i = 0; i < 3; ++i)
        v.GetValueRef(i) = params.GetValue(i);
    return v;
}

// The CMY parameters of a device value, by the separation's own black generation.
VhVector CMYParams(VhColorSeparationBase& separation, const VhVector& device)
{
    VhVector cmy;
    separation.ConvertColor(cmy, VhColorTypeCMY, device);
    return Head(cmy, 3);
}

// The first four channels of v become the separation's CMYK of cmy with this black.
void PutCMYK(VhColorSeparationBase& separation, VhVector& v, const VhVector& cmy, double black)
{
    VhVector cmyk;
    separation.ComposeCMYK(cmyk, cmy, black);
    for (int32_t i = 0; i < 4; ++i)
        v[i] = cmyk[i];
}
} // namespace

VhVector VhParametricInvColorTrafo::Apply(const VhVector& in)
{
    // Comes first because the start value can depend on the target when the device has extra inks.
    SetTarget(in);
    VhVector start, params;
    GetStartValue(start);
    DeviceToParam(params, start);
    m_StartUsed = m_Reference.Unshared();
    VhVector solved, device;
    Solve(solved, params);
    ParamToDevice(device, solved);
    TradeGreyForBlack(device);
    PostProcess(m_Result, device);
    // Unshared, so that a caller writing to the answer leaves m_Result as it is.
    return m_Result.Unshared();
}

void VhParametricInvColorTrafo::SetRefTrafo(VhTrafo* trafo, bool adopt)
{
    VhInvColorTrafo::SetRefTrafo(trafo, adopt);
    // Dropped before the new model is looked at, so that a device of four or fewer channels does
    // not keep the extra-ink guess made for another one.
    m_ExtraSeparation = VhObjectPtr<VhCIESeparation>();
    if (VhTrafo* forward = GetRefTrafo())
    {
        const VhColorType type = GetDstType(0);
        VhVector middle = VhDefaultColor(type, VhBlackFourColor);
        middle.Add(VhWhiteColor(type));
        middle.Scale(0.5);
        // The midpoint of white and four-colour black replaces a reference set earlier, so a
        // caller's own reference has to be set after this call.
        SetReferenceValue(middle);
        if (forward->GetSrcDim() > 4)
        {
            m_ExtraSeparation = VhObjectPtr<VhCIESeparation>(new VhCIESeparation(0), true);
            m_ExtraSeparation->SetDeviceTrafo(forward);
        }
    }
    SetStartStep(0.0);
}

VhVector& VhParametricInvColorTrafo::GetStartValue(VhVector& out)
{
    // A reference given in another type (CMYK for an n-colour device) says nothing of the extra
    // inks: they come from the CIE-driven guess, kept below a ceiling that rises with the guess.
    if (m_ExtraSeparation.Get() && m_GivenReference.GetType() != m_LimitedReference.GetType())
    {
        const VhVector guess = m_ExtraSeparation->Apply(m_Target);
        const int32_t count = std::min(guess.GetSize(), m_LimitedReference.GetSize());
        for (int32_t i = 4; i < count; ++i)
        {
            const double t = guess.GetValue(i);
            const double r = m_Reference.GetValue(i);
            // With reference 90, a guess of 40 has the ceiling 52 + 20 - 8 = 64 and gives 64; a
            // guess of 0 gives 20, and at 100 the ceiling is 100. A guess at or above the
            // reference is taken as it is. The reference is read from m_Reference, which this loop
            // does not write, so repeated calls do not compound.
            m_LimitedReference.GetValueRef(i) =
                t < r ? std::min(r, 1.3 * t + 20.0 - 0.005 * t * t) : t;
        }
    }
    VhVector start;
    if (m_StartValue.GetSize() > 0)
        start = m_StartValue;
    else
    {
        VhVector params;
        // The trip through the parameters moves the reference onto a device value that this
        // parametrisation can reach, for example one without black where black is held at 0.
        DeviceToParam(params, m_LimitedReference);
        ParamToDevice(start, params);
    }
    const VhColorType type = GetDstType(0);
    LimitDeviceValue(out, type != 0 ? VhConvertColor(type, start) : start);
    return out;
}

double VhParametricInvColorTrafo::Error(VhVector& residual, VhVector& point)
{
    VhVector clamped;
    ClampParam(clamped, point);
    // The clamped values go back to the caller, so the search continues from the point that was
    // rated.
    point = clamped;
    VhVector device, limited;
    ParamToDevice(device, point);
    LimitDeviceValue(limited, device);
    // When a limit has moved the device value noticeably, the point is moved to match it;
    // otherwise the search would walk on where the colour no longer follows the parameters. The
    // threshold is on the squared distance: a minimum step of 0.1 allows 0.05, a distance of about
    // 0.22.
    if (limited.SquaredDistance(device) > 0.5 * GetMinStep())
    {
        VhVector projected;
        DeviceToParam(projected, limited);
        point = projected;
    }
    VhVector colour;
    return ComputeError(residual, colour, limited);
}

void VhParametricInvColorTrafo::SetReferenceValue(const VhVector& value)
{
    // Three forms are kept: as given with its own type, converted to the device type, and
    // converted and limited. GetStartValue compares the types of the first and the last to learn
    // whether the caller said anything about extra inks.
    m_GivenReference = value.Unshared();
    const VhColorType type = GetDstType(0);
    m_Reference = type != 0 ? VhConvertColor(type, value) : value.Unshared();
    LimitDeviceValue(m_LimitedReference, m_Reference);
}

VhVector& VhParametricInvColorTrafo::ClampParam(VhVector& out, const VhVector& params)
{
    out = params.Unshared();
    out.Clip(0.0, m_Reference.GetType() == VhColorTypeRGB ? 255.0 : 100.0);
    return out;
}

VhVector& VhInvColorTrafoChannels::ParamToDevice(VhVector& out, const VhVector& params)
{
    out = m_LimitedReference.Unshared();
    // Parameter i drives the i-th listed channel, so the order of the AddChannel calls fixes the
    // order of the parameters; unlisted channels stay at the limited reference.
    for (int32_t i = 0; i < m_Channels.GetCount(); ++i)
        out.GetValueRef(m_Channels.GetAt(i)) = params.GetValue(i);
    return out;
}

VhVector& VhInvColorTrafoChannels::DeviceToParam(VhVector& out, const VhVector& device)
{
    VhVector params(m_Channels.GetCount());
    for (int32_t i = 0; i < m_Channels.GetCount(); ++i)
        params[i] = device.GetValue(m_Channels.GetAt(i));
    out = params;
    return out;
}

void VhInvColorTrafoChannels::AddChannel(int32_t channel)
{
    // A channel listed twice would have two parameters, of which the later would overwrite the
    // earlier.
    for (int32_t i = 0; i < m_Channels.GetCount(); ++i)
        if (m_Channels.GetAt(i) == channel) return;
    m_Channels.Append(channel);
}

void VhInvColorTrafoChannels::ClearChannels()
{
    m_Channels.SetCount(0);
}

VhVector& VhInvColorTrafoNoBlack::ParamToDevice(VhVector& out, const VhVector& params)
{
    out = WithCMY(m_LimitedReference, params);
    // Extra inks after the fourth channel keep their reference values; black alone is forced to 0.
    if (out.GetSize() > 3) out[3] = 0.0;
    return out;
}

VhVector& VhInvColorTrafoNoBlack::DeviceToParam(VhVector& out, const VhVector& device)
{
    out = Head(device, 3);
    return out;
}

VhVector& VhInvColorTrafoOptimizeCMY::ParamToDevice(VhVector& out, const VhVector& params)
{
    // Black and extra inks stay at the limited reference, so the search answers with CMY for a
    // given black.
    out = WithCMY(m_LimitedReference, params);
    return out;
}

VhVector& VhInvColorTrafoOptimizeCMY::DeviceToParam(VhVector& out, const VhVector& device)
{
    out = Head(device, 3);
    return out;
}

VhVector& VhInvColorTrafoOptimizeBlack::ParamToDevice(VhVector& out, const VhVector& params)
{
    const VhColorType type = GetDstType(0);
    // Starts from the reference as given rather than the limited one, with black as the single
    // free channel; limits act later, when Error or PostProcess handles the value.
    out = type != 0 ? VhConvertColor(type, m_GivenReference) : m_GivenReference.Unshared();
    if (out.GetSize() > 3) out[3] = params.GetValue(0);
    return out;
}

VhVector& VhInvColorTrafoOptimizeBlack::DeviceToParam(VhVector& out, const VhVector& device)
{
    out = VhVector(1);
    out[0] = device.GetValue(3);
    return out;
}

VhVector& VhInvColorTrafoOptimizeCMYK::ParamToDevice(VhVector& out, const VhVector& params)
{
    if (m_Reference.GetSize() <= 3)
    {
        out = params.Unshared();
        out.SetType(m_Reference.GetType());
        return out;
    }
    VhVector v = m_Reference.Unshared();
    for (int32_t i = 0; i < 3; ++i)
        v[i] += params.GetValue(i);
    // The parameters are offsets on the reference's CMY, and the change in their common grey part
    // is moved into black. Reference 40, 30, 20 with black 10 and offsets of 10 gives 50, 40, 30,
    // a shift of 10, and so 40, 30, 20 with black 20. The bounds keep black within 0..100: offsets
    // of -30 ask for a shift of -30 but get -10, ending at 20, 10, 0 with black 0.
    const double shift = Between(MinOfThree(v) - MinOfThree(m_Reference), -v[3], 100.0 - v[3]);
    for (int32_t i = 0; i < 3; ++i)
        v[i] -= shift;
    v[3] += shift;
    out = v;
    return out;
}

VhVector& VhInvColorTrafoOptimizeCMYK::DeviceToParam(VhVector& out, const VhVector& device)
{
    if (m_Reference.GetSize() <= 3)
    {
        out = device.Unshared();
        return out;
    }
    VhVector q(3);
    // Undoes the shift by adding the change in black back to each ink: 40, 30, 20 with black 20
    // against the reference 40, 30, 20 with black 10 gives 10 for each offset.
    const double black = device.GetValue(3) - m_Reference[3];
    for (int32_t i = 0; i < 3; ++i)
        q[i] = device.GetValue(i) - m_Reference[i] + black;
    out = q;
    return out;
}

VhVector& VhInvColorTrafoOptimizeCMYK::ClampParam(VhVector& out, const VhVector& params)
{
    if (m_Reference.GetSize() <= 3) return VhParametricInvColorTrafo::ClampParam(out, params);
    // Equal offsets move the smallest ink plus black by their own amount, so this range lets that
    // sum run from 0 to 200. For 40, 30, 20 with black 10 the base is 30 and the offsets run from
    // -30 to 170.
    const double base = MinOfThree(m_Reference) + m_Reference[3];
    out = params.Unshared();
    out.Clip(-base, 200.0 - base);
    return out;
}

VhInvColorTrafoBlackAmount::VhInvColorTrafoBlackAmount(double amount)
    : m_Separation(0, VhColorTypeCMYK), m_BlackAmount(amount)
{
}

VhVector& VhInvColorTrafoBlackAmount::ParamToDevice(VhVector& out, const VhVector& params)
{
    VhVector v = WithCMY(m_LimitedReference, params);
    if (v.GetSize() > 3)
    {
        const VhVector cmy = AsCMY(params);
        // The amount is a share of the most black these CMY values allow, and the range has the
        // last word: a maximum of 60 at share 0.5 asks for 30, which an upper bound of 20 cuts to
        // 20.
        PutCMYK(m_Separation, v, cmy,
                Between(m_Separation.GetMaxBlack(cmy) * m_BlackAmount, m_BlackMin, m_BlackMax));
    }
    out = v;
    return out;
}

VhVector& VhInvColorTrafoBlackAmount::DeviceToParam(VhVector& out, const VhVector& device)
{
    out = CMYParams(m_Separation, device);
    return out;
}

void VhInvColorTrafoBlackAmount::SetBlackAmount(double amount)
{
    // 0 asks for no black and 1 for the maximum, before the black range is applied.
    m_BlackAmount = std::clamp(amount, 0.0, 1.0);
}

void VhInvColorTrafoBlackAmount::SetBlackRange(double low, double high)
{
    // The bounds are not compared; if low lies above high, ParamToDevice uses low.
    m_BlackMin = low;
    m_BlackMax = high;
}

VhInvColorTrafoPreferBlack::VhInvColorTrafoPreferBlack(double preferLimit, double preferMax,
                                                       double blackMin, double blackMax)
    : m_Separation(0, VhColorTypeCMYK), m_BlackPreferLimit(preferLimit),
      m_BlackPreferMax(preferMax), m_BlackMin(blackMin), m_BlackMax(blackMax)
{
}

void VhInvColorTrafoPreferBlack::SetReferenceValue(const VhVector& value)
{
    const VhColorType type = GetDstType(0);
    VhVector v = type != 0 ? VhConvertColor(type, value) : value.Unshared();
    if (v.GetSize() > 3)
    {
        // Black 10 over 40, 30, 20 could rise to 30. With a preferred limit of 80 and a preferred
        // maximum of 25 it becomes 25; with a maximum of 50 it becomes 30; with a maximum of 5 it
        // stays at 10. It falls only when both the raised value and the maximum lie below it.
        const double raised = std::min(MinOfThree(v) + v[3], m_BlackPreferLimit);
        // The middle of the three: a clamp between the two limits, in either order.
        v[3] = std::max(std::min(v[3], raised), std::min(std::max(v[3], raised), m_BlackPreferMax));
    }
    // The adjusted value is passed on as the given reference, which is where ParamToDevice reads
    // the wanted black.
    VhParametricInvColorTrafo::SetReferenceValue(v);
}

VhVector& VhInvColorTrafoPreferBlack::ParamToDevice(VhVector& out, const VhVector& params)
{
    VhVector v = m_LimitedReference.Unshared();
    if (m_GivenReference.GetSize() > 3 && v.GetSize() > 3)
    {
        const VhVector cmy = AsCMY(params);
        // The wanted black is first brought into what the separation can carry for these CMY
        // values, then into the caller's range, which wins where the two disagree.
        double black = Between(m_GivenReference[3], m_Separation.GetMinBlack(cmy),
                               m_Separation.GetMaxBlack(cmy));
        PutCMYK(m_Separation, v, cmy, Between(black, m_BlackMin, m_BlackMax));
    }
    out = v;
    return out;
}

VhVector& VhInvColorTrafoPreferBlack::DeviceToParam(VhVector& out, const VhVector& device)
{
    out = CMYParams(m_Separation, device);
    return out;
}

void VhInvColorTrafoPreferBlack::SetBlackPreference(double preferLimit, double preferMax)
{
    // Takes effect with the next SetReferenceValue; the black of a reference already held is not
    // worked out again.
    m_BlackPreferLimit = preferLimit;
    m_BlackPreferMax = preferMax;
}

void VhInvColorTrafoPreferBlack::SetBlackRange(double low, double high)
{
    // Read by ParamToDevice at each call, so a change also acts on the reference already held.
    m_BlackMin = low;
    m_BlackMax = high;
}

VhInvColorTrafoKeepSeparation::VhInvColorTrafoKeepSeparation(int32_t useMean) : m_UseMean(useMean)
{
}

void VhInvColorTrafoKeepSeparation::SetReferenceValue(const VhVector& value)
{
    VhParametricInvColorTrafo::SetReferenceValue(value);
    const VhVector& l = m_LimitedReference;
    double grey = MinOfThree(l);
    if (m_UseMean) grey = std::min(l.Mean(0, 2), 2.0 * grey);
    // Inks 40, 30, 20 with black 20 give a share of 20 / (20 + 20) = 0.5; with the mean, grey is
    // min(30, 40) = 30 and the share is 0.4. Without a black channel, grey stands for both parts,
    // which gives 0.5 unless grey is 0.
    SetBlackShare(grey, l.GetSize() >= 4 ? l[3] : grey);
    m_BlackOnly = l.GetSize() >= 4 && l[3] > 0.0 && l.Max(0, 2) <= 0.0;
}

VhVector& VhInvColorTrafoKeepSeparation::PostProcess(VhVector& out, const VhVector& device)
{
    // Black text and tints of black stay black: the press's other black is reached by black
    // alone, as near as black can.
    if (!m_BlackOnly || m_BlackShare < 1.0 || device.GetSize() < 4)
        return VhParametricInvColorTrafo::PostProcess(out, device);
    VhVector black = device.Unshared();
    for (int32_t i = 0; i < 3; ++i)
        black[i] = 0.0;
    return VhParametricInvColorTrafo::PostProcess(out, black);
}

VhVector& VhInvColorTrafoKeepSeparation::ParamToDevice(VhVector& out, const VhVector& params)
{
    VhVector v = m_LimitedReference.Unshared();
    if (v.GetSize() > 3)
    {
        const double low = params.Min();
        // Keeps black's part of the grey constant: parameters 30, 25, 20 at share 0.5 give black
        // 20 and inks 40, 30, 20, the value DeviceToParam made them from. With a share of at most
        // 1, black does not exceed twice the smallest parameter, so no ink turns negative. In the
        // mean case at share 0.4 the candidates are 28, 32 and 20, and 20 is again the black.
        double black = low * 2.0 * m_BlackShare;
        if (m_UseMean)
            black = std::min({low * (m_BlackShare + 1.0), low * 4.0 * m_BlackShare,
                              params.Mean() * 2.0 * m_BlackShare});
        for (int32_t i = 0; i < 3; ++i)
            v[i] = 2.0 * params.GetValue(i) - black;
        v[3] = black;
    }
    else
        for (int32_t i = 0; i < 3; ++i)
            v.GetValueRef(i) = params.GetValue(i);
    out = v;
    return out;
}

VhVector& VhInvColorTrafoKeepSeparation::DeviceToParam(VhVector& out, const VhVector& device)
{
    VhVector p(3, VhColorTypeCMY);
    const double black = device.GetSize() > 3 ? device[3] : 0.0;
    // Halving the sum of ink and black keeps it in the 0..100 range of the inherited clamp, as 100
    // and 100 give 100; ParamToDevice doubles it again.
    for (int32_t i = 0; i < 3; ++i)
        p[i] = device.GetSize() > 3 ? (device[i] + black) / 2.0 : device.GetValue(i);
    out = p;
    return out;
}

void VhInvColorTrafoKeepSeparation::SetBlackShare(double grey, double black)
{
    // A white reference has neither grey nor black; it gets share 0 instead of a division by zero.
    m_BlackShare = grey + black == 0.0 ? 0.0 : black / (grey + black);
}

VhInvColorTrafoBalanceColorants::VhInvColorTrafoBalanceColorants(int32_t freeBalance)
    : m_FreeBalance(freeBalance)
{
}

double VhInvColorTrafoBalanceColorants::Error(VhVector& residual, VhVector& point)
{
    VhVector clamped, device, colour;
    ClampParam(clamped, point);
    point = clamped;
    // Unlike the base version, the trial is rated without limiting it, since a limit could break
    // the constant channel sum that ParamToDevice keeps.
    ParamToDevice(device, point);
    return ComputeError(residual, colour, device);
}

VhVector& VhInvColorTrafoBalanceColorants::PostProcess(VhVector& out, const VhVector& device)
{
    if (!m_FreeBalance) return VhParametricInvColorTrafo::PostProcess(out, device);
    // With a free balance, the limit function, if there is one, is the only step applied to the
    // answer.
    out = m_LimitFunc.Get() ? m_LimitFunc->Apply(device) : device.Unshared();
    return out;
}

VhVector& VhInvColorTrafoBalanceColorants::ParamToDevice(VhVector& out, const VhVector& params)
{
    VhVector v = m_LimitedReference.Unshared();
    // The third channel takes what the other two leave of the reference's sum, so it is computed
    // before they are overwritten: 50, 40, 30 with parameters 60 and 35 gives 25.
    v.GetValueRef(2) =
        v.GetValue(0) + v.GetValue(1) + v.GetValue(2) - params.GetValue(0) - params.GetValue(1);
    v[0] = params.GetValue(0);
    v[1] = params.GetValue(1);
    out = v;
    return out;
}

VhVector& VhInvColorTrafoBalanceColorants::DeviceToParam(VhVector& out, const VhVector& device)
{
    // The third channel is left out because it follows from the fixed sum.
    out = Head(device, 2);
    return out;
}

VhVector& VhInvColorTrafoBalanceColorants::ClampParam(VhVector& out, const VhVector& params)
{
    const double top = VhColorChannelMax(m_LimitedReference.GetType(), 0);
    out = params.Unshared();
    if (m_FreeBalance)
    {
        // A free balance may carry the channels outside the device range by one full range on
        // either side.
        out.Clip(-top, 2.0 * top);
        return out;
    }
    // Only the three balanced channels share the sum; a black or extra ink stays out of it.
    const double total = m_LimitedReference.Sum(0, 2);
    out.Clip(0.0, top);
    // The inner bounds keep the implied third channel within 0..top. With a total of 120 and a top
    // of 100, parameters 90 and 70 become 50 and 70, leaving 0.
    out.GetValueRef(0) =
        std::clamp(Between(out[0], total - top - out[1], total - out[1]), 0.0, top);
    // Uses the first parameter as already corrected, to make up what it could not. With a total of
    // 250, parameters 10 and 20 become 100 and then 50, leaving 100 for the third channel.
    out.GetValueRef(1) =
        std::clamp(Between(out[1], total - top - out[0], total - out[0]), 0.0, top);
    return out;
}

void VhInvColorTrafoBalanceColorants::SetFreeBalance(int32_t freeBalance)
{
    m_FreeBalance = freeBalance;
}

VhVector VhInvColorTrafoCIESeparation::Apply(const VhVector& in)
{
    // Cleared first, because LimitDeviceValue would otherwise apply the bounds of the previous
    // target to this one.
    m_UpperBound = VhVector();
    VhVector guess = m_CIESeparation.Apply(in);
    if (m_CMYInverse.Get())
    {
        const VhVector cmy = m_CMYInverse->Apply(in);
        double extra = 0.0;
        for (int32_t i = 4; i < guess.GetSize(); ++i)
            extra = std::max(extra, guess.GetValue(i));
        // Up to 1 in the strongest extra ink counts as none, so a faint trace in the guess does
        // not start a search with extra inks.
        if (guess.GetSize() < 5 || extra <= 1.0)
        {
            // No extra ink wanted: the CMY inverse's answer stands unless a limit must act on it.
            if (!m_LimitFunc.Get())
            {
                // The error is computed against the stored target, which the skipped search would
                // otherwise have set.
                SetTarget(in);
                m_Result = cmy.Unshared();
                VhVector residual, colour;
                // The error reported is that of the answer given, not of an earlier search.
                m_LastError = ComputeError(residual, colour, m_Result);
                return cmy.Unshared();
            }
            guess = cmy;
        }
        else
        {
            // Extra inks are wanted: black comes from the CMY inverse, and its first three
            // channels plus 10 become ceilings, so 35 allows up to 45 before the colour limit. The
            // inks may then fall freely to make room for the extra ones.
            guess.GetValueRef(3) = cmy.GetValue(3);
            m_UpperBound = cmy.Unshared();
            m_UpperBound.AddScalar(10.0);
            VhLimitColor(m_UpperBound, 0.0);
            m_LowerBound = m_UpperBound.Unshared();
            m_LowerBound.Fill(0.0);
        }
    }
    // Follows the bounds because setting the reference already limits it through LimitDeviceValue.
    SetReferenceValue(guess);
    return VhParametricInvColorTrafo::Apply(in);
}

VhVector& VhInvColorTrafoCIESeparation::LimitDeviceValue(VhVector& out, const VhVector& device)
{
    VhVector bounded = device.Unshared();
    // An empty upper bound means no bounds are in force. They act on the first three channels
    // only, before the inherited limits.
    if (m_UpperBound.GetSize() > 2)
        for (int32_t i = 0; i < 3; ++i)
            bounded.GetValueRef(i) =
                std::clamp(bounded.GetValue(i), m_LowerBound.GetValue(i), m_UpperBound.GetValue(i));
    return VhInvColorTrafoOptimizeCMY::LimitDeviceValue(out, bounded);
}

void VhInvColorTrafoCIESeparation::SetCMYSeparation(VhTrafo* separation, bool adopt)
{
    // Only stores the separation; the inverse that Apply uses is built from it in Prepare.
    m_CMYToDevice = VhObjectPtr<VhTrafo>(separation, adopt);
}

void VhInvColorTrafoCIESeparation::Prepare()
{
    // Reset first, so that without a separation or a forward model Apply falls back to the CIE
    // guess. Both are read here, so Prepare has to run again after either changes.
    m_CMYInverse = VhObjectPtr<VhTrafoList>();
    VhTrafo* forward = GetRefTrafo();
    if (m_CMYToDevice.Get() && forward)
    {
        VhObjectPtr<VhTrafoList> list(new VhTrafoList, true);
        list->Append(forward, false);
        m_CMYInverse = VhObjectPtr<VhTrafoList>(
            VhBuildSeparationInverse(list.Get(), GetMetric(), m_CMYToDevice.Get(), nullptr), true);
    }
    m_CIESeparation.SetDeviceTrafo(forward);
}

void VhListChannelCombinations(int32_t keyChannel, VhRefArray<uint32_t>& list, int32_t size,
                               uint32_t allowedMask, int32_t channels)
{
    if (size < 1 || size > 3)
        VH_THROW_MSG(VhUndefProc, VhString::Format("channel combinations of %d channels are not "
                                                   "listed; 1, 2 or 3",
                                                   size)
                                      .CStr());
    const auto allowed = [&](int32_t i) { return VhTestBit(allowedMask, i); };
    // The range check comes before the bit test, so a key channel outside 0..31, such as -1, means
    // no key channel.
    const bool keyAllowed = keyChannel >= 0 && keyChannel < 32 && allowed(keyChannel);
    // A mask holds 32 channels.
    channels = std::min(channels, 32);
    for (int32_t i = 0; i < channels; ++i)
    {
        if (!allowed(i)) continue;
        if (size == 1)
        {
            // Masks are appended to what the list already holds; channels rise from loop to loop,
            // so no set comes up twice in one call.
            list.Append(VhSetBit(0, i, true));
            continue;
        }
        for (int32_t j = i + 1; j < channels; ++j)
        {
            if (!allowed(j)) continue;
            if (size == 2)
            {
                list.Append(VhSetBit(VhSetBit(0, i, true), j, true));
                continue;
            }
            for (int32_t k = j + 1; k < channels; ++k)
            {
                if (!allowed(k)) continue;
                // Where the key channel may be used, three neighbouring channels without it are
                // left out. With key 3 and channels 0 to 4 all allowed, 0, 1, 2 is dropped while
                // 0, 1, 4 and 0, 1, 3 stay, which leaves 9 of the 10 triples.
                const bool withoutKey = i != keyChannel && j != keyChannel && k != keyChannel;
                if (keyAllowed && withoutKey && k - i < 3) continue;
                list.Append(VhSetBit(VhSetBit(VhSetBit(0, i, true), j, true), k, true));
            }
        }
    }
}
