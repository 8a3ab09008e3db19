#pragma once

#include "VhHyperSquareTrafo.h"
#include "VhTrafo.h"

// A base transform corrected by the interpolated differences between the nodes' values and the
// base transform at the nodes' positions. Either member may be missing.
class VhCombinedInterpolation : public VhTrafo
{
public:
    // Both are retained; with adopt the caller's references are taken over.
    VhCombinedInterpolation(VhWeightInterpolation* interpolation, VhTrafo* baseTrafo, bool adopt);
    VhCombinedInterpolation(const VhCombinedInterpolation&) = delete;
    VhCombinedInterpolation& operator=(const VhCombinedInterpolation&) = delete;
    ~VhCombinedInterpolation() override;

    VH_CAST_CLASS(VhCombinedInterpolation, VhTrafo)

    int32_t GetSrcDim() const override;
    int32_t GetDstDim(int32_t srcDim) const override;
    VhColorType GetSrcType() const override;
    VhColorType GetDstType(VhColorType srcType) const override;
    VhVector Apply(const VhVector& in) override;

    void SetBaseTrafo(VhTrafo* trafo, bool adopt);
    void SetInterpolation(VhWeightInterpolation* interpolation, bool adopt);
    VhTrafo* GetBaseTrafo() const { return m_BaseTrafo; }
    VhWeightInterpolation* GetInterpolation() const { return m_Interpolation; }

private:
    VhWeightInterpolation* m_Interpolation = nullptr;
    VhTrafo* m_BaseTrafo = nullptr;
};
