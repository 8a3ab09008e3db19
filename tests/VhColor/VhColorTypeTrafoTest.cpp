/*
 * Checks that a colour transform derives its channel counts from the two types its subclass
 * reports. A table of type pairs runs through one FixedTypes object per row.
 */
#include "VhColorTypeTrafo.h"

#include <gtest/gtest.h>

namespace
{
// The least subclass: fixed source and destination types.
class FixedTypes : public VhColorTypeTrafo
{
public:
    FixedTypes(VhColorType src, VhColorType dst) : m_Src(src), m_Dst(dst) {}
    VhColorType GetSrcType() const override { return m_Src; }
    VhColorType GetDstType(VhColorType srcType) const override
    {
        // A stored 0 hands the source type on, which is how the LabX row ends with four
        // destination channels.
        return m_Dst != 0 ? m_Dst : srcType;
    }

private:
    VhColorType m_Src;
    VhColorType m_Dst;
};
} // namespace

TEST(VhColorTypeTrafoTest, ChannelCountsFollowTheTypes)
{
    struct Row
    {
        const char* name;
        VhColorType src;
        VhColorType dst;
        int32_t srcDim;
        // Five matches none of the typed rows, so getting it back shows that the caller's count
        // was used, as happens when both types are 0.
        int32_t dstDimFor5;
    };
    const Row rows[] = {
        {"Lab to CMYK", VhColorTypeLab, VhColorTypeCMYK, 3, 4},
        {"spectrum to DENS", VhColorTypeRefl, VhColorTypeDENS, 36, 4},
        {"destination follows the source", VhColorTypeLabX, 0, 4, 4},
        {"any to XYZ", 0, VhColorTypeXYZ, 0, 3},
        {"any to any keeps the count", 0, 0, 0, 5},
        {"n-colour family", VhDeviceColorType(20), VhNormColorType(7), 20, 7},
        {"unknown destination type has no channels", VhColorTypeLab, 0x12345678, 3, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const FixedTypes trafo(row.src, row.dst);
        EXPECT_EQ(trafo.GetSrcDim(), row.srcDim);
        EXPECT_EQ(trafo.GetDstDim(5), row.dstDimFor5);
    }
}
