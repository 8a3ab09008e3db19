#pragma once

#include "VhColors.h"
#include "VhGlobalData.h"
#include "../VhMath/VhTestVector.h"
#include "VhMatrix.h"
#include "VhTrafo.h"
#include "VhVector.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

inline VhVector Vec(VhColorType type, std::initializer_list<double> values)
{
    return VhTestVector(values, type);
}

// A matrix of the given patches, one per column.
inline VhMatrix Columns(VhColorType type, int32_t rows,
                        const std::vector<std::vector<double>>& patches)
{
    VhMatrix m(rows, int32_t(patches.size()), type);
    for (int32_t j = 0; j < m.GetCols(); ++j)
        for (int32_t i = 0; i < rows; ++i)
            m(i, j) = patches[size_t(j)][size_t(i)];
    return m;
}

// The values of one column, for comparing patches with EXPECT_EQ.
inline std::vector<double> Patch(const VhMatrix& m, int32_t column)
{
    std::vector<double> values;
    for (int32_t i = 0; i < m.GetRows(); ++i)
        values.push_back(m(i, column));
    return values;
}

inline void ExpectNear(const VhVector& actual, const VhVector& expected, double tolerance)
{
    EXPECT_EQ(actual.GetType(), expected.GetType())
        << VhColorTypeName(actual.GetType()).CStr() << " vs "
        << VhColorTypeName(expected.GetType()).CStr();
    ASSERT_EQ(actual.GetSize(), expected.GetSize());
    for (int32_t i = 0; i < expected.GetSize(); ++i)
        EXPECT_NEAR(actual.GetValue(i), expected.GetValue(i), tolerance) << "channel " << i;
}

// An RGB to Lab model given by a function, for devices whose colours are known in closed form.
class RGBToLabTestTrafo : public VhTrafo
{
public:
    using Map = VhVector (*)(const VhVector& rgb);
    explicit RGBToLabTestTrafo(Map map) : m_Map(map) {}
    int32_t GetSrcDim() const override { return 3; }
    int32_t GetDstDim(int32_t) const override { return 3; }
    VhColorType GetSrcType() const override { return VhColorTypeRGB; }
    VhColorType GetDstType(VhColorType) const override { return VhColorTypeLab; }
    VhVector Apply(const VhVector& in) override { return m_Map(in); }

private:
    Map m_Map;
};

// A reflectance of 36 samples that is high from index from to index to and low elsewhere.
inline VhVector Band(int32_t from, int32_t to)
{
    VhVector v(36, VhColorTypeRefl);
    for (int32_t i = 0; i < 36; ++i)
        v[i] = i >= from && i <= to ? 0.85 : 0.06;
    return v;
}

// Restores the global separation factor a test changes.
struct FactorScope
{
    explicit FactorScope(double e) : saved(gSeparationDefaultFactor)
    {
        gSeparationDefaultFactor = e;
    }
    ~FactorScope() { gSeparationDefaultFactor = saved; }
    double saved;
};
