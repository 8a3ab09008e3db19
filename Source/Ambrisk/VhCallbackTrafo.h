#pragma once

#include "AmbriskEngineApi.h"
#include "VhTrafo.h"

// A transform whose conversion is a caller's function; both dimensions are at most 16.
class VhCallbackTrafo : public VhTrafo
{
public:
    // VhArgErr for a dimension outside 0 .. 16.
    VhCallbackTrafo(int32_t srcDim, int32_t dstDim, VhColorType srcType, VhColorType dstType,
                    VhTrafoFunc func, void* userData);

    VH_CAST_CLASS(VhCallbackTrafo, VhTrafo)
    int32_t GetSrcDim() const override { return m_SrcDim; }
    int32_t GetDstDim(int32_t) const override { return m_DstDim; }
    VhColorType GetSrcType() const override { return m_SrcType; }
    VhColorType GetDstType(VhColorType) const override { return m_DstType; }
    // A non-zero answer of the function is thrown as that code with the text "err"; without a
    // function the input passes when both dimensions agree.
    VhVector Apply(const VhVector& in) override;

private:
    int32_t m_SrcDim;
    int32_t m_DstDim;
    VhColorType m_SrcType;
    VhColorType m_DstType;
    VhTrafoFunc m_Func;
    void* m_UserData;
};
