#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// An RGB image of side × side pixels: smooth gradients with a few codes of noise, as in a
// photograph, so that neighbouring pixels mostly differ. Samples of 8 or 16 bits.
template <class T> std::vector<T> VhMakeGradientImage(int32_t side)
{
    std::vector<T> image(size_t(side) * size_t(side) * 3);
    uint32_t state = 12345;
    const int64_t top = sizeof(T) == 1 ? 255 : 65535;
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x)
            for (int32_t c = 0; c < 3; ++c)
            {
                state = state * 1664525u + 1013904223u;
                const int64_t v = int64_t(c == 0   ? x
                                          : c == 1 ? y
                                                   : (x + y) / 2) *
                                      top / side +
                                  int64_t(state >> 29) - 4;
                image[(size_t(y) * side + x) * 3 + c] = T(std::clamp<int64_t>(v, 0, top));
            }
    return image;
}
