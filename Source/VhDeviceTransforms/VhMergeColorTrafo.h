#pragma once

#include "VhTrafoTools.h"

#include <cstdint>

// Blends the results of two transforms with the merge weight, (1 - w) first + w second, after
// converting both into a common colour type when one is set.
class VhMergeColorTrafo : public VhMergeTrafo
{
public:
    // Without adopt the members are retained; with adopt the caller's references are taken over.
    VhMergeColorTrafo(VhTrafo* first, VhTrafo* second, bool adopt, double weight,
                      VhColorType colorType);

    VH_CAST_CLASS(VhMergeColorTrafo, VhMergeTrafo)
    int32_t GetDstDim(int32_t srcDim) const override;
    VhColorType GetDstType(VhColorType srcType) const override;
    VhVector Apply(const VhVector& in) override;

    // 0 blends the results as they come.
    virtual void SetColorType(VhColorType colorType);

private:
    VhVector ToCommonType(const VhVector& color) const;

    VhColorType m_ColorType;
};
