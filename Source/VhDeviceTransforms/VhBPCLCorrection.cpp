/*
 * Scales only L* in Lab, leaving a* and b*: at strength 0.2, L* 10 becomes 11.
 */
#include "VhBPCLCorrection.h"

#include "VhColorTrafo.h"
#include "VhColors.h"

VhVector VhBPCLCorrection::Apply(const VhVector& in)
{
    VhVector lab;
    VhConvertColor(lab, VhColorTypeLab, in);
    const double l = lab[0];
    lab[0] = l * (1.0 + m_Strength * 10000.0 / (l * l * l * l + 10000.0));
    VhVector out;
    return VhConvertColor(out, in.GetType(), lab);
}
