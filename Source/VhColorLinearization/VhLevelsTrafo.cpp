/*
 * Snaps channel values of a known colour type to evenly spaced levels: Apply turns a value into a
 * level number by the mode the constructor checked, then scales it back into the channel's range.
 */
#include "VhLevelsTrafo.h"

#include "VhColors.h"
#include "VhError.h"

#include <algorithm>
#include <cmath>

VhLevelsTrafo::VhLevelsTrafo(int32_t levels, int32_t mode) : m_Mode(mode), m_Levels(levels)
{
    if (mode < 0 || mode > 2)
        VH_THROW_MSG(VhArgErr, VhString::Format("levels mode %d (0 to 2)", mode).CStr());
}

VhVector VhLevelsTrafo::Apply(const VhVector& in)
{
    const VhColorType type = in.GetType();
    if (!VhIsKnownColorType(type)) return in;
    const VhVector low = VhColorRangeMin(type, VhColorEncodingICC8);
    const VhVector high = VhColorRangeMax(type, VhColorEncodingICC8);
    const double n = m_Levels;
    VhVector out(in);
    out.Unshare();
    for (int32_t i = 0; i < out.GetSize() && i < low.GetSize(); ++i)
    {
        const double lo = low[i];
        const double range = high[i] - lo;
        if (!(range > 0.0)) continue;
        const double x = in[i] - lo;
        double q = 0.0;
        // Four levels at 0.3 of the range give q = 1, 1 and 0 in modes 0, 1 and 2.
        if (m_Mode == 0)
            q = std::trunc(x * (n - 1.0) / range + 0.5);
        else if (m_Mode == 1)
            q = std::trunc(x * n / range);
        else
            q = std::trunc(x * (n - 1.0) / range);
        // The clamp catches mode 1 at the top end, where q reaches n; a single level skips the
        // division by n - 1 = 0.
        const double u =
            m_Levels >= 2 ? std::clamp(q / (n - 1.0), 0.0, 1.0) : (m_Mode == 2 ? 0.0 : 0.5);
        out[i] = lo + u * range;
    }
    return out;
}
