#pragma once

#include "VhTrafo.h"

#include <cstdint>

// Posterises every channel to a number of levels spread over the channel's 8-bit ICC range.
// Mode 0 rounds to the nearest level, 1 divides the range into equal bins, 2 truncates.
class VhLevelsTrafo : public VhTrafo
{
public:
    // A mode outside 0..2 is VhArgErr.
    VhLevelsTrafo(int32_t levels, int32_t mode);

    VH_CAST_CLASS(VhLevelsTrafo, VhTrafo)
    // A colour of no known type passes unchanged.
    VhVector Apply(const VhVector& in) override;

private:
    int32_t m_Mode;
    int32_t m_Levels;
};
