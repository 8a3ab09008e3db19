/*
 * Rescales colours linearly between the version 4 reference black and a zero black, either per XYZ
 * component or on L* alone. The XYZ classes differ only in the points their constructors set; the
 * L* classes share their colour types and differ in the direction of the line.
 */
#include "VhICC4BlackPointTrafo.h"

#include "VhColorTrafo.h"
#include "VhNumEncoding.h"
#include "VhStandardColors.h"

namespace
{
VhVector ToLab(const VhVector& in)
{
    VhVector lab;
    VhConvertColor(lab, VhColorTypeLab, in);
    // The callers overwrite lab[0], so the result must not share its data with the input.
    lab.Unshare();
    return lab;
}
} // namespace

VhXYZLinearBlackWhiteTrafo::VhXYZLinearBlackWhiteTrafo() : VhXYZTrafoBase(0) {}

VhVector VhXYZLinearBlackWhiteTrafo::Apply(const VhVector& in)
{
    VhVector c = PrepareInput(in);
    for (int32_t i = 0; i < 3; ++i)
        c[i] =
            VhInterpolateLinear(m_SrcBlack[i], m_DstBlack[i], m_SrcWhite[i], m_DstWhite[i], c[i]);
    c.SetType(VhColorTypeXYZ);
    return c;
}

VhICC4ToZeroPerceptualBlackPointTrafo::VhICC4ToZeroPerceptualBlackPointTrafo()
{
    SetSrcBlack(VhICC4BlackXYZ());
    SetSrcWhite(VhD50XYZ());
    SetDstBlack(VhBlackXYZ());
    SetDstWhite(VhD50XYZ());
}

VhZeroToICC4PerceptualBlackPointTrafo::VhZeroToICC4PerceptualBlackPointTrafo()
{
    SetSrcBlack(VhBlackXYZ());
    SetSrcWhite(VhD50XYZ());
    SetDstBlack(VhICC4BlackXYZ());
    SetDstWhite(VhD50XYZ());
}

VhColorType VhICC4ToZeroLScalingTrafo::GetSrcType() const
{
    return VhColorTypeLab;
}

VhColorType VhICC4ToZeroLScalingTrafo::GetDstType(VhColorType) const
{
    return VhColorTypeLab;
}

VhVector VhICC4ToZeroLScalingTrafo::Apply(const VhVector& in)
{
    VhVector lab = ToLab(in);
    // L* 3.137 goes to 0, 51.57 to 50, and 0 to about -3.24.
    lab[0] = VhInterpolateLinear(ReferenceBlackL, 0.0, 100.0, 100.0, lab[0]);
    return lab;
}

VhVector VhZeroToICC4LScalingTrafo::Apply(const VhVector& in)
{
    VhVector lab = ToLab(in);
    // The inverse line: 0 goes to 3.137 and 50 to 51.57.
    lab[0] = VhInterpolateLinear(0.0, ReferenceBlackL, 100.0, 100.0, lab[0]);
    return lab;
}
