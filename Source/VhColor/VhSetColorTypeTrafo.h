#pragma once

#include "VhTrafo.h"

#include <cstdint>

// Relabels colours from one type to another without converting them: the leading values are
// copied, surplus values dropped and missing ones set to 0.
class VhSetColorTypeTrafo : public VhTrafo
{
public:
    VhSetColorTypeTrafo(VhColorType srcType, VhColorType dstType);

    VH_CAST_CLASS(VhSetColorTypeTrafo, VhTrafo)
    int32_t GetSrcDim() const override;
    // The destination type's channels; srcDim when that type has none.
    int32_t GetDstDim(int32_t srcDim) const override;
    VhColorType GetSrcType() const override;
    VhColorType GetDstType(VhColorType srcType) const override;
    VhVector Apply(const VhVector& in) override;

    // Both buffer depths work once both types are set.
    bool Supports8Bit() const override;
    bool Supports16Bit() const override;
    void ApplyPlanes8(int32_t count, const uint8_t* const* src, uint8_t* const* dst,
                      const int32_t* srcSteps, const int32_t* dstSteps,
                      VhProgress* progress) override;
    void ApplyPlanes16(int32_t count, const uint16_t* const* src, uint16_t* const* dst,
                       const int32_t* srcSteps, const int32_t* dstSteps,
                       VhProgress* progress) override;

private:
    template <typename Sample>
    void CopyPlanes(int32_t count, const Sample* const* src, Sample* const* dst,
                    const int32_t* srcSteps, const int32_t* dstSteps) const;

    VhColorType m_SrcType;
    VhColorType m_DstType;
};
