#pragma once

#include "VhColorTrafo.h"

#include <cstdint>

// Converts to its destination type and pulls the colour towards the middle of the type's range
// by a fraction of the range (a negative amount pushes it out again: -x / (1 - 2x) undoes x on
// device channels and lightness). Profile builders keep sampled colours off the range ends
// with it.
class VhColorCompressionTrafo : public VhColorTrafo
{
public:
    // Mode 0 scales every channel, 1 also follows the lightest ink or darkest RGB channel,
    // 2 moves the first three channels towards their mean (chroma only for CIE types).
    static constexpr int32_t ModeScale = 0;
    static constexpr int32_t ModeExtreme = 1;
    static constexpr int32_t ModeTowardsMean = 2;

    VhColorCompressionTrafo(VhColorType srcType, VhColorType dstType);

    VH_CAST_CLASS(VhColorCompressionTrafo, VhColorTrafo)
    VhVector Apply(const VhVector& in) override;
    void InitParams() override;

    virtual void SetCompression(double amount, int32_t mode);

private:
    double m_Amount = 0.0;
    int32_t m_Mode = ModeScale;
};
