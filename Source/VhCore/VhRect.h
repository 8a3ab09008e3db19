#pragma once

#include <cstdint>

// A rectangle in pixels, as the display code reports it.
struct VhRect
{
    VhRect() = default;
    VhRect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}

    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};
