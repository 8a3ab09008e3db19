#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// Row y of a side × side image of 3 (RGB) or 4 (CMYK) channels: smooth gradients with a few codes
// of noise, as in a photograph, so that neighbouring pixels mostly differ. Samples of 8 or 16
// bits; state carries the noise from one row to the next, starting at 12345.
template <class T>
void VhMakeGradientRow(T* row, int32_t side, int32_t y, int32_t channels, uint32_t& state)
{
    const int64_t top = sizeof(T) == 1 ? 255 : 65535;
    for (int32_t x = 0; x < side; ++x)
        for (int32_t c = 0; c < channels; ++c)
        {
            state = state * 1664525u + 1013904223u;
            const int64_t ramp = c == 0   ? x
                                 : c == 1 ? y
                                 : c == 2 ? (x + y) / 2
                                          : (side - 1 - x + y) / 2;
            const int64_t v = ramp * top / side + int64_t(state >> 29) - 4;
            row[size_t(x) * size_t(channels) + size_t(c)] = T(std::clamp<int64_t>(v, 0, top));
        }
}

// The whole RGB image of side × side pixels.
template <class T> std::vector<T> VhMakeGradientImage(int32_t side)
{
    std::vector<T> image(size_t(side) * size_t(side) * 3);
    uint32_t state = 12345;
    for (int32_t y = 0; y < side; ++y)
        VhMakeGradientRow(image.data() + size_t(y) * size_t(side) * 3, side, y, 3, state);
    return image;
}
