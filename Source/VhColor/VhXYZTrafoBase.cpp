/*
 * Maps XYZ colours from a source medium to a destination medium, each described by a black and a
 * white point. Setters convert the points to XYZ and mark the object dirty; Apply goes through
 * PrepareInput, which converts the input and lets the virtual Update check the points and derive
 * its data first. The derived transforms replace the linear map by a luminance factor, a paper
 * tint for near-neutral colours, black compensation, no mapping, or a weighted mix of two other
 * transforms. A free function moves a black point while leaving lighter colours alone, and two of
 * the transforms use it before and after scaling.
 */
#include "VhXYZTrafoBase.h"

#include "VhCIETrafo.h"
#include "VhError.h"
#include "VhMedian3.h"
#include "VhStandardColors.h"
#include "VhString.h"

#include <algorithm>

namespace
{
// The result gets storage of its own because callers such as ScaleLinear and VhShiftBlackPoint
// write into it element by element.
VhVector ToXYZ(const VhVector& color)
{
    VhVector xyz;
    VhConvertCIEColor(xyz, VhColorTypeXYZ, color);
    xyz.Unshare();
    return xyz;
}

// The white scaled to the black's component sum: a black of the white's chromaticity.
VhVector NeutralBlack(const VhVector& black, const VhVector& white, const char* medium)
{
    const double whiteSum = white.Sum();
    if (whiteSum == 0.0)
        VH_THROW_MSG(VhDivZero,
                     VhString::Format("The %s white has the component sum 0", medium).CStr());
    // A black of (1, 1, 2) under a white of (100, 100, 100) gives 4 / 300 of the white, 1.333 in
    // each component.
    return VhScaleVector(white, black.Sum() / whiteSum);
}
} // namespace

// Until points are set, both media have a zero black and the D50 white, so the linear map leaves
// colours unchanged.
VhXYZTrafoBase::VhXYZTrafoBase(int32_t options)
    : m_SrcBlack(VhBlackXYZ()), m_DstBlack(VhBlackXYZ()), m_SrcNeutralBlack(VhBlackXYZ()),
      m_DstNeutralBlack(VhBlackXYZ()), m_SrcWhite(VhD50XYZ()), m_DstWhite(VhD50XYZ()),
      m_Options(options)
{
}

VhColorType VhXYZTrafoBase::GetSrcType() const
{
    return VhColorTypeXYZ;
}

VhColorType VhXYZTrafoBase::GetDstType(VhColorType) const
{
    return VhColorTypeXYZ;
}

// The setters do not validate. Points are set one after the other, and a combination that is
// degenerate halfway is no error unless a transform is updated with it.
void VhXYZTrafoBase::SetSrcBlack(const VhVector& color)
{
    m_SrcBlack = ToXYZ(color);
    m_Dirty = true;
}

void VhXYZTrafoBase::SetSrcWhite(const VhVector& color)
{
    m_SrcWhite = ToXYZ(color);
    m_Dirty = true;
}

void VhXYZTrafoBase::SetDstBlack(const VhVector& color)
{
    m_DstBlack = ToXYZ(color);
    m_Dirty = true;
}

void VhXYZTrafoBase::SetDstWhite(const VhVector& color)
{
    m_DstWhite = ToXYZ(color);
    m_Dirty = true;
}

void VhXYZTrafoBase::SetPoints(const VhVector& srcBlack, const VhVector& srcWhite,
                               const VhVector& dstBlack, const VhVector& dstWhite)
{
    SetSrcBlack(srcBlack);
    SetDstBlack(dstBlack);
    SetSrcWhite(srcWhite);
    SetDstWhite(dstWhite);
}

// Derives the neutral blacks and refuses points that would make a later division fail. The neutral
// blacks are range-checked only in the mode that divides by their distance to the white.
void VhXYZTrafoBase::Update()
{
    m_SrcNeutralBlack = NeutralBlack(m_SrcBlack, m_SrcWhite, "source");
    m_DstNeutralBlack = NeutralBlack(m_DstBlack, m_DstWhite, "destination");
    RequireRange(m_SrcBlack, m_SrcWhite, "source");
    RequireRange(m_DstBlack, m_DstWhite, "destination");
    if (IsNeutralBlackMode())
    {
        RequireRange(m_SrcNeutralBlack, m_SrcWhite, "source");
        RequireRange(m_DstNeutralBlack, m_DstWhite, "destination");
    }
    // Cleared last, so after a failed check the object stays dirty and the next Apply reports the
    // error again.
    m_Dirty = false;
}

// Update is virtual, so a derived class's own data, such as a factor or matrix, is refreshed here
// too. An Apply that uses such data must call this before reading it.
VhVector VhXYZTrafoBase::PrepareInput(const VhVector& in)
{
    VhVector c = ToXYZ(in);
    if (m_Dirty) Update();
    return c;
}

// Maps bs to bd and ws to wd in each component without clamping, so colours outside the range are
// extrapolated. With bs = 0, ws = 100, bd = 2 and wd = 90, a value of 50 becomes 0.5 * 88 + 2 =
// 46. The caller must ensure that ws differs from bs.
void VhXYZTrafoBase::ScaleLinear(VhVector& c, const VhVector& bs, const VhVector& ws,
                                 const VhVector& bd, const VhVector& wd)
{
    for (int32_t i = 0; i < 3; ++i)
        c[i] = (c[i] - bs[i]) / (ws[i] - bs[i]) * (wd[i] - bd[i]) + bd[i];
}

void VhXYZTrafoBase::RequireRange(const VhVector& black, const VhVector& white, const char* medium)
{
    for (int32_t i = 0; i < 3; ++i)
    {
        // One equal component is enough to fail, as ScaleLinear divides by each difference
        // separately.
        if (white.GetValue(i) != black.GetValue(i)) continue;
        VH_THROW_MSG(VhDivZero, VhString::Format("The %s white equals its black in XYZ "
                                                 "component %d (%g)",
                                                 medium, int(i), white.GetValue(i))
                                    .CStr());
    }
}

VhVector VhXYZTrafoBase::Apply(const VhVector& in)
{
    VhVector c = PrepareInput(in);
    if (IsNeutralBlackMode())
    {
        // Shifting to the neutral black first keeps a tinted black from colouring the whole scale.
        // The source black still lands on the destination black, because the shift is complete at
        // the black itself, and the white is not moved by either shift.
        c = VhShiftBlackPoint(c, m_SrcBlack, m_SrcNeutralBlack, m_SrcWhite);
        ScaleLinear(c, m_SrcNeutralBlack, m_SrcWhite, m_DstNeutralBlack, m_DstWhite);
        c = VhShiftBlackPoint(c, m_DstNeutralBlack, m_DstBlack, m_DstWhite);
    }
    else
    {
        ScaleLinear(c, m_SrcBlack, m_SrcWhite, m_DstBlack, m_DstWhite);
    }
    c.SetType(VhColorTypeXYZ);
    return c;
}

// Adds the step from one black to another, in full at or below the old black and fading to nothing
// a short way up towards the white.
VhVector VhShiftBlackPoint(const VhVector& color, const VhVector& from, const VhVector& to,
                           const VhVector& white)
{
    VhVector p = ToXYZ(color);
    const VhVector f = ToXYZ(from);
    const VhVector t = ToXYZ(to);
    const VhVector w = ToXYZ(white);
    const VhVector shift = VhSubtractVectors(t, f);
    // This return precedes the range test, so equal blacks are no error even if the white has the
    // same sum.
    if (shift.SumOfAbs() == 0.0) return p;
    const double range = w.Sum() - f.Sum();
    if (range == 0.0)
        VH_THROW_MSG(VhDivZero, "The white's component sum equals the black's in a black shift");
    const double s = std::max({f.Sum(), t.Sum(), 0.0});
    // k sets how fast the shift fades: it ends at 1 / k of the range. If the larger black sum is 1
    // % of the white's, k = 0.5 / 0.02 = 25 and the shift ends at 4 %. A zero black gives 50,
    // ending at 2 %, and a heavy black is held at 10, ending at 10 %.
    const double k = VhMedian3(0.5 / (s / w.Sum() + 0.01), 10.0, 50.0);
    const double r = k * (p.Sum() - f.Sum()) / range;
    // The square lets the weight run out with slope 0 at r = 1, so there is no kink; r = 0.5 gives
    // 0.25.
    const double weight = r < 0.0 ? 1.0 : r < 1.0 ? (1.0 - r) * (1.0 - r) : 0.0;
    for (int32_t i = 0; i < 3; ++i)
        p[i] += weight * shift[i];
    p.SetType(VhColorTypeXYZ);
    return p;
}

VhWhiteYTrafo::VhWhiteYTrafo() : VhXYZTrafoBase(0) {}

void VhWhiteYTrafo::Update()
{
    VhXYZTrafoBase::Update();
    const double srcY = m_SrcWhite.GetValue(1);
    // One factor for X, Y and Z changes the luminance and keeps the chromaticity. A source Y that
    // is not positive gives the factor 1.
    m_Factor = srcY > 0.0 ? m_DstWhite.GetValue(1) / srcY : 1.0;
}

VhVector VhWhiteYTrafo::Apply(const VhVector& in)
{
    VhVector c = PrepareInput(in);
    c.Scale(m_Factor);
    c.SetType(VhColorTypeXYZ);
    return c;
}

VhPaperXYZTrafo::VhPaperXYZTrafo() : VhXYZTrafoBase(NeutralBlackMode) {}

// Tints near-neutral colours towards the destination paper and leaves saturated ones as they are.
VhVector VhPaperXYZTrafo::Apply(const VhVector& in)
{
    VhVector c = PrepareInput(in);
    // Update has checked whichever black is picked here against the source white, so no divisor
    // below is 0.
    const VhVector& black = IsNeutralBlackMode() ? m_SrcNeutralBlack : m_SrcBlack;
    const VhVector f =
        VhDivideElements(VhSubtractVectors(c, black), VhSubtractVectors(m_SrcWhite, black));
    const double m = f.Max();
    // Measures neutrality from the relative components: (0.8, 0.8, 0.8) gives 3 - 2 = 1 and full
    // adaptation, (0.8, 0.8, 0.4) gives 0.5 and (0.8, 0.8, 0) gives 0. A colour with no component
    // above the black gets 0, which also avoids dividing by m.
    const double w = m <= 0.0 ? 0.0 : VhMedian3(f.Sum() / m - 2.0, 0.0, 1.0);
    VhVector out(3, VhColorTypeXYZ);
    for (int32_t i = 0; i < 3; ++i)
    {
        const double p = m_DstNeutralBlack[i] + f[i] * (m_DstWhite[i] - m_DstNeutralBlack[i]);
        out[i] = (1.0 - w) * c[i] + w * p;
    }
    return out;
}

VhBlackCompensationTrafo::VhBlackCompensationTrafo(int32_t options) : VhXYZTrafoBase(options) {}

void VhBlackCompensationTrafo::Update()
{
    VhXYZTrafoBase::Update();
    const auto luminanceBlack = [](const VhVector& black, const VhVector& white, const char* medium)
    {
        const double whiteY = white.GetValue(1);
        if (whiteY == 0.0)
            VH_THROW_MSG(VhDivZero,
                         VhString::Format("The %s white has the luminance 0", medium).CStr());
        // Scales the white to the black's Y, not to its component sum as NeutralBlack does. A
        // black with Y = 1 under D50 becomes (0.9642, 1, 0.8249). It is checked separately because
        // ScaleLinear divides by its distance to the white.
        VhVector neutral = VhScaleVector(white, black.GetValue(1) / whiteY);
        RequireRange(neutral, white, medium);
        return neutral;
    };
    m_SrcLuminanceBlack = luminanceBlack(m_SrcBlack, m_SrcWhite, "source");
    m_DstLuminanceBlack = luminanceBlack(m_DstBlack, m_DstWhite, "destination");
}

// The scaling runs between the luminance blacks in both modes. The neutral mode adds the shifts
// that carry the real source black onto the real destination black.
VhVector VhBlackCompensationTrafo::Apply(const VhVector& in)
{
    VhVector c = PrepareInput(in);
    if (IsNeutralBlackMode()) c = VhShiftBlackPoint(c, m_SrcBlack, m_SrcLuminanceBlack, m_SrcWhite);
    ScaleLinear(c, m_SrcLuminanceBlack, m_SrcWhite, m_DstLuminanceBlack, m_DstWhite);
    if (IsNeutralBlackMode()) c = VhShiftBlackPoint(c, m_DstLuminanceBlack, m_DstBlack, m_DstWhite);
    c.SetType(VhColorTypeXYZ);
    return c;
}

VhDummyXYZTrafo::VhDummyXYZTrafo(int32_t options) : VhXYZTrafoBase(options) {}

VhVector VhDummyXYZTrafo::Apply(const VhVector& in)
{
    // Nothing derived from the points is used, so even a degenerate medium is no error here.
    return ToXYZ(in);
}

// With adopt the caller's references pass to this object; without it the object takes its own.
// Either way the destructor gives back one reference for each transform held, and either pointer
// may be null.
VhMergeXYZTrafo::VhMergeXYZTrafo(VhXYZTrafoBase* first, VhXYZTrafoBase* second, bool adopt,
                                 double weight)
    : VhXYZTrafoBase(0), m_First(first), m_Second(second), m_Weight(weight)
{
    if (adopt) return;
    if (m_First) m_First->Retain();
    if (m_Second) m_Second->Retain();
}

VhMergeXYZTrafo::~VhMergeXYZTrafo()
{
    if (m_First) ReleaseHeldQuietly(m_First);
    if (m_Second) ReleaseHeldQuietly(m_Second);
}

VhVector VhMergeXYZTrafo::Apply(const VhVector& in)
{
    // With no transform at all the input comes back as it is, without conversion to XYZ.
    if (!m_First && !m_Second) return in;
    const VhVector c = ToXYZ(in);
    // A lone transform is applied in full and the weight is ignored.
    if (!m_Second) return m_First->Apply(c);
    if (!m_First) return m_Second->Apply(c);
    // The weight is the share of the second transform: 0.25 mixes a quarter of its result with
    // three quarters of the first's.
    VhVector out = VhScaleVector(m_Weight, m_Second->Apply(c));
    out.Add(VhScaleVector(1.0 - m_Weight, m_First->Apply(c)));
    out.SetType(VhColorTypeXYZ);
    return out;
}

// The setters pass points on to the held transforms and leave this object's own points alone,
// since its Apply never reads them. Other holders of the same transforms see the change as well.
void VhMergeXYZTrafo::SetSrcBlack(const VhVector& color)
{
    if (m_First) m_First->SetSrcBlack(color);
    if (m_Second) m_Second->SetSrcBlack(color);
}

void VhMergeXYZTrafo::SetSrcWhite(const VhVector& color)
{
    if (m_First) m_First->SetSrcWhite(color);
    if (m_Second) m_Second->SetSrcWhite(color);
}

void VhMergeXYZTrafo::SetDstBlack(const VhVector& color)
{
    if (m_First) m_First->SetDstBlack(color);
    if (m_Second) m_Second->SetDstBlack(color);
}

void VhMergeXYZTrafo::SetDstWhite(const VhVector& color)
{
    if (m_First) m_First->SetDstWhite(color);
    if (m_Second) m_Second->SetDstWhite(color);
}
