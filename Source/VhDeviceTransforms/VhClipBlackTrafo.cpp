/*
 * Compares the recorded reference colour with the black point in Lab and swaps the incoming value
 * for a black in its own colour type when the reference is dark enough.
 */
#include "VhClipBlackTrafo.h"

#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"

#include <cmath>

VhClipBlackTrafo::VhClipBlackTrafo(const VhVector& blackPoint, const VhVector& replacement)
    : m_Replacement(replacement)
{
    if (blackPoint.GetSize() > 0) m_BlackPoint = VhConvertColor(VhColorTypeLab, blackPoint);
}

VhVector VhClipBlackTrafo::Apply(const VhVector& in)
{
    const VhVector reference = GetRefVector();
    if (reference.GetSize() == 0 || m_BlackPoint.GetSize() == 0) return in;
    const VhVector lab = VhConvertColor(VhColorTypeLab, reference);
    const double d0 = lab.GetValue(0) - m_BlackPoint.GetValue(0);
    const double d1 = lab.GetValue(1) - m_BlackPoint.GetValue(1);
    const double d2 = lab.GetValue(2) - m_BlackPoint.GetValue(2);
    // The allowed a*, b* distance grows with depth: 3 below the black point's lightness it must
    // stay under 4.
    if (!(d0 <= 0.0 && std::hypot(d1, d2) + d0 < 1.0)) return in;
    if (m_Replacement.GetSize() > 0) return VhConvertColor(in.GetType(), m_Replacement);
    return VhDefaultColor(in.GetType(), VhBlackFourColor);
}
