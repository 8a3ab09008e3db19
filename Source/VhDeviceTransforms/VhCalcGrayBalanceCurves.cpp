/*
 * Computes one curve per channel so that a printer's three-colour greys, and its black ink, follow
 * a chosen aim curve. A model and a curve type have to be set before Compute, which searches the
 * model backwards at fixed tones, normalises the results and fits them. The searches and aim
 * colours go through m_Work, which takes ink amounts even for an RGB printer, while m_Model keeps
 * the real source type that the finished curves are made for. m_MaxValues sets both the solids the
 * aims end at and the top of each curve.
 */
#include "VhCalcGrayBalanceCurves.h"

#include "VhCalcColorLinearization.h"
#include "VhColorDifference.h"
#include "VhColorLinearization.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhError.h"
#include "VhGrayBalanceCurve.h"
#include "VhMathSort.h"
#include "VhParametricInvColorTrafo.h"
#include "VhTrafoList.h"

#include <algorithm>

namespace
{
// Percent, ascending. Compute searches the nine inner tones only; 0 and 100 hold the ends of each
// curve.
constexpr double AimTones[] = {0, 5, 10, 20, 30, 40, 50, 62.5, 75, 87.5, 100};
constexpr int32_t ToneCount = 11;

// The channel as a curve over 0..1 through the points. An RGB channel runs the other way
// (1 is no ink), so its curve is the ink curve seen from the other end.
void FitChannel(VhColorLinearization& out, int32_t channel, const VhVector& x, const VhVector& y,
                bool reversed)
{
    VhCurveLinearization& curve = out.GetCurve(channel);
    if (!reversed)
    {
        curve.Fit(x, y, 0, 256);
        return;
    }
    const int32_t n = x.GetSize();
    VhVector rx(n), ry(n);
    for (int32_t i = 0; i < n; ++i)
    {
        // Mirrors both axes and reads from the back, so x still ascends: the ink point 0.2, 0.3
        // becomes 0.8, 0.7.
        rx[i] = 1.0 - x.GetValue(n - 1 - i);
        ry[i] = 1.0 - y.GetValue(n - 1 - i);
    }
    curve.Fit(rx, ry, 0, 256);
}
} // namespace

VhCalcGrayBalanceCurves::VhCalcGrayBalanceCurves(VhTrafo* model, bool adopt)
{
    SetModel(model, adopt);
}

VhCalcGrayBalanceCurves::~VhCalcGrayBalanceCurves() = default;

// Without a model both pointers end up empty, and Model() then throws. For an RGB model the list
// in m_Work turns CMY into RGB before the model; for other types both pointers name the same
// object.
void VhCalcGrayBalanceCurves::SetModel(VhTrafo* model, bool adopt)
{
    m_Model = VhObjectPtr<VhTrafo>(model, adopt);
    m_Work = VhObjectPtr<VhTrafo>();
    if (!model) return;
    if (model->GetSrcType() == VhColorTypeRGB)
    {
        // RGB printers are searched in ink amounts, as CMY.
        auto* work = new VhTrafoList();
        m_Work = VhObjectPtr<VhTrafo>(work, true);
        work->Append(new VhDefaultColorTrafo(VhColorTypeCMY, VhColorTypeRGB), true);
        work->Append(model, false);
    }
    else
        m_Work = m_Model;
}

void VhCalcGrayBalanceCurves::SetParameters(double blendStart, const VhVector& maxValues)
{
    m_BlendStart = blendStart;
    m_MaxValues = maxValues.Unshared();
}

// An unknown type throws before m_Curve is assigned, so the earlier curve stays in use.
void VhCalcGrayBalanceCurves::SetCurveType(int32_t type)
{
    VhGrayBalanceCurve* curve = nullptr;
    if (type == CurveG7)
        curve = new VhG7Curve;
    else if (type == CurveTR015Legacy)
        curve = new VhTR015LegacyCurve;
    else if (type == CurveTR015)
        curve = new VhTR015Curve;
    else
        VH_THROW_MSG(VhArgErr,
                     VhString::Format("grey-balance curve type %d is not 0, 1 or 2", type).CStr());
    m_Curve = VhObjectPtr<VhGrayBalanceCurve>(curve, true);
    EnsureMaxValues();
}

VhTrafo& VhCalcGrayBalanceCurves::Model() const
{
    if (!m_Work.Get()) VH_THROW_MSG(VhPtrInvalid, "the grey-balance calculator has no model");
    return *m_Work;
}

VhGrayBalanceCurve& VhCalcGrayBalanceCurves::Curve() const
{
    if (!m_Curve.Get()) VH_THROW_MSG(VhPtrInvalid, "the grey-balance calculator has no aim curve");
    return *m_Curve;
}

VhVector VhCalcGrayBalanceCurves::Paper() const
{
    VhTrafo& model = Model();
    return model.Apply(VhWhiteColor(model.GetSrcType()));
}

// The darkest three-colour mixture, with the ink maxima in place of the default amounts. Maxima
// given as RGB are skipped, because the work model expects ink.
VhVector VhCalcGrayBalanceCurves::ThreeColorBlack() const
{
    VhTrafo& model = Model();
    VhVector black = VhDefaultColor(model.GetSrcType(), VhBlackThreeColor);
    if (m_MaxValues.GetType() != VhColorTypeRGB)
        for (int32_t i = 0; i < std::min({3, black.GetSize(), m_MaxValues.GetSize()}); ++i)
            black.GetValueRef(i) = m_MaxValues.GetValue(i);
    return model.Apply(black);
}

// Needs a model with a fourth channel; without a maximum for it, black counts as 100.
VhVector VhCalcGrayBalanceCurves::BlackInkSolid() const
{
    VhTrafo& model = Model();
    VhVector solid = VhWhiteColor(model.GetSrcType());
    solid.GetValueRef(3) = m_MaxValues.GetSize() > 3 ? m_MaxValues.GetValue(3) : 100.0;
    return model.Apply(solid);
}

// Cyan carries the tone itself, magenta and yellow share the curve's balance tone. The searches
// use this as their starting point.
VhVector VhCalcGrayBalanceCurves::NominalGrey(double tone) const
{
    VhVector grey = VhWhiteColor(Model().GetSrcType());
    const double balance = Curve().BalanceTone(tone);
    grey.GetValueRef(0) = tone;
    grey.GetValueRef(1) = balance;
    grey.GetValueRef(2) = balance;
    return grey;
}

// Fills missing maxima with 100: four values for a five-channel model gain a fifth of 100. For an
// RGB model whatever was set is replaced by 100 for cyan, magenta and yellow. Without a model
// nothing changes, so Compute calls this again.
void VhCalcGrayBalanceCurves::EnsureMaxValues()
{
    if (!m_Model.Get()) return;
    if (m_Model->GetSrcType() == VhColorTypeRGB)
    {
        m_MaxValues = VhVector(3, VhColorTypeCMY, 100.0, 100.0, 100.0);
        return;
    }
    const int32_t n = m_Model->GetSrcDim();
    if (m_MaxValues.GetSize() >= n) return;
    VhVector extended(n, m_Model->GetSrcType());
    for (int32_t i = 0; i < n; ++i)
        extended[i] = i < m_MaxValues.GetSize() ? m_MaxValues.GetValue(i) : 100.0;
    m_MaxValues = extended;
}

// Sorting makes the curve monotonic even if a search result dipped; then the lowest value moves to
// 0 and the highest to top. With top 0.8, the values 45, 5, 25 become 0, 0.4, 0.8. Values that are
// all equal turn into a straight ramp, which avoids dividing by zero.
void VhCalcGrayBalanceCurves::NormalizeCurve(VhVector& values, double top)
{
    const int32_t n = values.GetSize();
    if (n < 2) return;
    values.Unshare();
    VhSortVector(&values).Sort();
    values.SubtractScalar(values.GetValue(0));
    const double last = values.GetValue(n - 1);
    if (last > 0.0)
        values.Scale(top / last);
    else
        for (int32_t i = 0; i < n; ++i)
            values[i] = i * top / (n - 1);
}

// Lets only magenta and yellow vary and judges by a* and b* alone, so cyan stays at the tone and
// lightness is not matched.
VhVector& VhCalcGrayBalanceCurves::SearchBalanceCMY(VhVector& out, double tone)
{
    VhVector aim;
    Curve().AimColor(aim, tone, ThreeColorBlack(), Paper(), m_BlendStart);
    const VhVector start = NominalGrey(tone);
    VhObjectPtr<VhInvColorTrafoChannels> search(new VhInvColorTrafoChannels, true);
    search->SetRefTrafo(&Model(), false);
    search->SetReferenceValue(start);
    search->SetStartValue(start);
    search->SetErrorLimit(0.01);
    search->SetStartStep(20.0);
    search->AddChannel(1);
    search->AddChannel(2);
    search->SetMetric(VhColorDifference::AB);
    out = search->Apply(aim);
    return out;
}

// Searches all three colours against the full aim colour. A start of another type than the work
// model, or an empty one, is replaced by the nominal grey.
VhVector& VhCalcGrayBalanceCurves::SearchNoBlack(VhVector& out, double tone, const VhVector& start)
{
    VhVector aim;
    Curve().AimColor(aim, tone, ThreeColorBlack(), Paper(), m_BlendStart);
    const VhVector from =
        start.GetSize() > 0 && start.GetType() == Model().GetSrcType() ? start : NominalGrey(tone);
    VhObjectPtr<VhInvColorTrafoNoBlack> search(new VhInvColorTrafoNoBlack, true);
    search->SetRefTrafo(&Model(), false);
    search->SetReferenceValue(from);
    search->SetStartValue(from);
    search->SetErrorLimit(0.01);
    search->SetStartStep(20.0);
    out = search->Apply(aim);
    return out;
}

VhVector& VhCalcGrayBalanceCurves::SearchBlack(VhVector& out, double tone)
{
    VhVector aim;
    Curve().AimColorBlack(aim, tone, BlackInkSolid(), Paper());
    VhVector start = VhWhiteColor(Model().GetSrcType());
    start.GetValueRef(3) = tone;
    VhObjectPtr<VhInvColorTrafoOptimizeBlack> search(new VhInvColorTrafoOptimizeBlack, true);
    search->SetRefTrafo(&Model(), false);
    search->SetReferenceValue(start);
    search->SetStartValue(start);
    search->SetStartStep(20.0);
    out = search->Apply(aim);
    return out;
}

// For a device type the answer is the nominal ink amounts, and no model is needed; the black
// variant needs no curve either. Other types get the aim colour, computed from the model's paper
// and solids and then converted.
VhVector& VhCalcGrayBalanceCurves::AimColor(VhVector& out, double tone, VhColorType type,
                                            bool black)
{
    if (VhIsDeviceColorType(type))
    {
        VhVector device = VhWhiteColor(type);
        if (black)
            device.GetValueRef(3) = tone;
        else
        {
            const double balance = Curve().BalanceTone(tone);
            device.GetValueRef(0) = tone;
            device.GetValueRef(1) = balance;
            device.GetValueRef(2) = balance;
        }
        out = device;
        return out;
    }
    VhVector aim;
    if (black)
        Curve().AimColorBlack(aim, tone, BlackInkSolid(), Paper());
    else
        Curve().AimColor(aim, tone, ThreeColorBlack(), Paper(), m_BlendStart);
    out = VhConvertColor(type, aim);
    return out;
}

void VhCalcGrayBalanceCurves::Compute(VhColorLinearization& out, int32_t flags)
{
    if (!m_Model.Get()) VH_THROW_MSG(VhPtrInvalid, "the grey-balance calculator has no model");
    const VhColorType type = m_Model->GetSrcType();
    const bool rgb = type == VhColorTypeRGB;
    const int32_t n = m_Model->GetSrcDim();
    EnsureMaxValues();
    // Flags of 0 ask for everything: all search mode bits, black, and ink limits for the extra
    // channels.
    if (flags == 0) flags = SearchModeMask | ComputeBlack | ExtraInkLimits;
    const int32_t mode = flags & SearchModeMask;

    const VhVector tones(ToneCount, 0, AimTones);
    VhVector cyan = tones.Unshared(), magenta = tones.Unshared(), yellow = tones.Unshared(),
             black = tones.Unshared(), balance = tones.Unshared();
    VhVector start;
    // For RGB the balance tones stay equal to the tones, so all three curves share one input axis.
    if (!rgb)
        for (int32_t i = 0; i < ToneCount; ++i)
            balance[i] = Curve().BalanceTone(tones[i]) / 100.0;
    // If the mode matches no search, the colour curves stay on the diagonal.
    for (int32_t i = 1; i < ToneCount - 1; ++i)
    {
        // cyan[i] is not yet written in this pass and still holds the tone, so a last value of 24
        // and a tone of 40 start at 32. Results with three channels are reused as they are.
        if (start.GetSize() > 3)
            // The search starts halfway from the last result to the grey diagonal at this tone.
            for (int32_t k = 0; k < 3; ++k)
                start.GetValueRef(k) = (start.GetValue(k) + cyan[i]) / 2.0;
        VhVector found;
        if (mode == SearchBalance)
        {
            SearchBalanceCMY(found, tones[i]);
            cyan[i] = found.GetValue(0);
            magenta[i] = found.GetValue(1);
            yellow[i] = found.GetValue(2);
        }
        else if (mode == SearchAveraged || mode == SearchFull)
        {
            SearchNoBlack(found, tones[i], start);
            if (mode == SearchAveraged)
                cyan[i] = magenta[i] = yellow[i] = found.Mean(0, 2);
            else
            {
                cyan[i] = found.GetValue(0);
                magenta[i] = found.GetValue(1);
                yellow[i] = found.GetValue(2);
            }
            start = found;
        }
    }
    // When this is skipped, black keeps the plain tones and becomes a straight line up to its
    // maximum.
    if (n > 3 && (flags & ComputeBlack))
        for (int32_t i = 1; i < ToneCount - 1; ++i)
        {
            VhVector found;
            SearchBlack(found, tones[i]);
            black[i] = found.GetValue(3);
        }

    // Brings the axes to 0..1, as FitChannel expects, so tone 62.5 becomes 0.625; a maximum of 90
    // makes a curve end at 0.9.
    VhVector x = tones.Unshared();
    NormalizeCurve(x, 1.0);
    NormalizeCurve(balance, 1.0);
    NormalizeCurve(cyan, m_MaxValues.GetValue(0) / 100.0);
    NormalizeCurve(magenta, m_MaxValues.GetValue(1) / 100.0);
    NormalizeCurve(yellow, m_MaxValues.GetValue(2) / 100.0);
    if (n > 3) NormalizeCurve(black, m_MaxValues.GetValue(3) / 100.0);

    // Built aside, so that a failing fit leaves the caller's curves as they were.
    VhColorLinearization result;
    result.SetCount(n);
    result.SetColorType(type);
    FitChannel(result, 0, x, cyan, rgb);
    // Magenta and yellow run over the balance tones because a nominal grey holds those amounts,
    // not the cyan tone. Entering a nominal grey then gives the inks found for it.
    FitChannel(result, 1, balance, magenta, rgb);
    FitChannel(result, 2, balance, yellow, rgb);
    if (n > 3) FitChannel(result, 3, x, black, false);
    // Channels from the fifth on take no part in the grey search and get ink limit curves only;
    // the smaller count guards against a shorter result.
    if (n > 4 && (flags & ExtraInkLimits))
    {
        VhColorLinearization limits;
        VhCalcTrafoInkLimitLinearization(limits, m_Model.Get(), m_MaxValues);
        for (int32_t i = 4; i < std::min(n, limits.GetCount()); ++i)
            result.GetCurve(i).SetValues(limits.GetCurve(i).GetValues());
    }
    out = result;
}

// Tabulates the aim densities at every whole percent from 0 to 100. The solids are the model's
// default ones, so the ink maxima have no effect here. The channel at index 3 gets the black curve
// and every other one the three-colour grey, extra inks included.
void VhCalcGrayBalanceCurves::ComputeAimDensityCurves(VhColorLinearization& out)
{
    VhTrafo& model = Model();
    VhGrayBalanceCurve& curve = Curve();
    const VhColorType type = model.GetSrcType();
    const VhVector paper = VhConvertColor(VhColorTypeXYZ, Paper());
    const VhVector threeColor =
        VhConvertColor(VhColorTypeXYZ, model.Apply(VhDefaultColor(type, VhBlackThreeColor)));
    const VhVector blackInk =
        VhConvertColor(VhColorTypeXYZ, model.Apply(VhDefaultColor(type, VhBlackInkOnly)));
    const double paperY = paper.GetValue(1);
    VhVector grey(101), black(101);
    for (int32_t t = 0; t <= 100; ++t)
    {
        grey[t] =
            curve.Density(curve.AimLuminance(t, threeColor.GetValue(1), paperY), paperY) * 0.1;
        black[t] =
            curve.Density(curve.AimLuminanceBlack(t, blackInk.GetValue(1), paperY), paperY) * 0.1;
    }
    const int32_t n = m_Model->GetSrcDim();
    VhColorLinearization result;
    result.SetCount(n);
    result.SetColorType(m_Model->GetSrcType());
    for (int32_t i = 0; i < n; ++i)
        result.GetCurve(i).SetValues(i == 3 ? black : grey);
    out = result;
}
