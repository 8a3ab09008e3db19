#include "VhABXFilterICCProfile.h"

#include "VhColorSetAnalysis.h"

#include <algorithm>

namespace
{
// A white grid input within this distance is the paper white that stays unprinted.
constexpr double WhiteTolerance = 0.1;
} // namespace

VhVector& VhABXFilterICCProfile::FilterGridValue(VhVector& out, const VhVector& input,
                                                 const VhVector& value)
{
    out = value;
    const int32_t sizes = m_Minimum.GetSize();
    if (sizes == 0) return out;
    if (m_Mode != ModeAll && m_Mode != ModeKeepWhite && m_Mode != ModeKeepEmpty) return out;
    if (m_Mode == ModeKeepWhite && (VhClassifyColor(input, WhiteTolerance) & VhPatchWhite))
        return out;
    // The result is written in place: a copy of a long vector would share its values.
    VhVector raised(value.GetSize(), value.GetType());
    for (int32_t i = 0; i < value.GetSize(); ++i)
    {
        const double minimum = m_Minimum.GetValue(std::min(i, sizes - 1));
        const bool inputEmpty = i >= input.GetSize() || input.GetValue(i) <= 0.0;
        const bool keep = m_Mode == ModeKeepEmpty && value.GetValue(i) <= 0.0 && inputEmpty;
        raised[i] = keep ? value.GetValue(i) : std::max(value.GetValue(i), minimum);
    }
    out = raised;
    return out;
}
