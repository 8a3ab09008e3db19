#pragma once

#include "VhColorType.h"
#include "VhVector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

// A vector of the values, of the colour type given (none by default).
inline VhVector VhTestVector(std::initializer_list<double> values, VhColorType type = 0)
{
    std::vector<double> v(values);
    return VhVector(static_cast<int32_t>(v.size()), type, v.data());
}

// The values of a vector, for comparing with EXPECT_EQ.
inline std::vector<double> VhTestValues(const VhVector& v)
{
    return std::vector<double>(v.GetData(), v.GetData() + std::max(v.GetSize(), 0));
}

inline void VhTestExpectVector(const VhVector& v, std::initializer_list<double> expected,
                               double tolerance)
{
    ASSERT_EQ(v.GetSize(), static_cast<int32_t>(expected.size()));
    int32_t i = 0;
    for (double e : expected)
    {
        EXPECT_NEAR(v.GetValue(i), e, tolerance) << "element " << i;
        ++i;
    }
}
