/*
 * Runs a caller's function on a stack buffer of 16 doubles, which is why the constructor refuses
 * larger dimensions before a conversion can write past it.
 */
#include "VhCallbackTrafo.h"

#include "VhError.h"

#include <cstring>

namespace
{
constexpr int32_t MaxDim = 16;
}

VhCallbackTrafo::VhCallbackTrafo(int32_t srcDim, int32_t dstDim, VhColorType srcType,
                                 VhColorType dstType, VhTrafoFunc func, void* userData)
    : m_SrcDim(srcDim), m_DstDim(dstDim), m_SrcType(srcType), m_DstType(dstType), m_Func(func),
      m_UserData(userData)
{
    if (srcDim < 0 || srcDim > MaxDim || dstDim < 0 || dstDim > MaxDim)
        VH_THROW_MSG(VhArgErr, "A custom transform has at most 16 channels on either side");
}

VhVector VhCallbackTrafo::Apply(const VhVector& in)
{
    if (in.GetSize() != m_SrcDim) VH_THROW(VhArgErr);
    // Zeroed, so a channel the function leaves unwritten comes out as 0.
    double out[MaxDim] = {};
    if (m_Func)
    {
        const int32_t result = m_Func(in.GetData(), out, m_UserData);
        if (result != 0) throw VhError(result, "err", __FILE__, __LINE__);
    }
    else
    {
        if (m_SrcDim != m_DstDim) VH_THROW(VhArgErr);
        // The values pass unchanged; the result merely carries the destination's colour type.
        if (m_SrcDim > 0) memcpy(out, in.GetData(), sizeof(double) * m_SrcDim);
    }
    return VhVector(m_DstDim, m_DstType, out);
}
