#pragma once

#include "VhColorTypeTrafo.h"
#include "VhMatrix.h"
#include "VhMinSqrTrafo.h"
#include "VhObjectPtr.h"
#include "VhSrc2ParamTrafo.h"

#include <cstdint>
#include <vector>

class VhProgress;

// Polynomial terms of degree 4 over the inputs scaled to their data range, every one multiplied by
// the input of one channel: an output fitted on them vanishes where that channel is 0.
class VhDeviceFuncParamTrafo : public VhPolynomSrc2ParamTrafo
{
public:
    explicit VhDeviceFuncParamTrafo(int32_t channel);

    VH_CAST_CLASS(VhDeviceFuncParamTrafo, VhPolynomSrc2ParamTrafo)
    VhVector Apply(const VhVector& in) override;

private:
    int32_t m_Channel;
};

// A device-to-device model (a printer's response in its own channels): one least-squares fit per
// output channel. RGB on either side is fitted and applied as CMY.
class VhDeviceFuncTrafo : public VhColorTypeTrafo
{
public:
    VhDeviceFuncTrafo() = default;

    VH_CAST_CLASS(VhDeviceFuncTrafo, VhColorTypeTrafo)
    VhColorType GetSrcType() const override { return m_SrcType; }
    VhColorType GetDstType(VhColorType) const override { return m_DstType; }
    // Before a fit VhPtrInvalid.
    VhVector Apply(const VhVector& in) override;

    // Samples one per column; weights as VhMinSqrTrafo::Fit takes them. The model changes only
    // when every channel's fit succeeds.
    virtual void Fit(const VhMatrix& sources, const VhMatrix& targets, const VhMatrix& weights,
                     VhProgress* progress);

private:
    VhColorType m_SrcType = 0;
    VhColorType m_DstType = 0;
    std::vector<VhObjectPtr<VhMinSqrTrafo>> m_Fits;
};
