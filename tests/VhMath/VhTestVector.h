#pragma once

#include "VhColorType.h"
#include "VhVector.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

// A vector of the values, of the colour type given (none by default).
inline VhVector VhTestVector(std::initializer_list<double> values, VhColorType type = 0)
{
    std::vector<double> v(values);
    return VhVector(static_cast<int32_t>(v.size()), type, v.data());
}
