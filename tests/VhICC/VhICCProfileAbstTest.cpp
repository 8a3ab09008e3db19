#include "VhICCProfileAbst.h"

#include "VhColors.h"
#include "VhICCProfileTestTools.h"

#include <gtest/gtest.h>

using namespace VhICCTest;

// An abstract profile maps XYZ to XYZ; the rest of its header is the default one.
TEST(VhICCProfileAbstTest, HeaderIsAbstractFromXYZToXYZ)
{
    auto* profile = new VhICCProfileAbst;
    auto* plain = new VhICCProfile;
    const VhICCHeader& header = profile->GetHeader();
    EXPECT_EQ(header.deviceClass, Sig("abst"));
    EXPECT_EQ(header.colorSpace, Sig("XYZ "));
    EXPECT_EQ(header.pcs, Sig("XYZ "));
    EXPECT_EQ(header.version, plain->GetHeader().version);
    EXPECT_EQ(header.magic, plain->GetHeader().magic);
    EXPECT_STREQ(profile->ClassName(), "VhICCProfile");
    EXPECT_EQ(profile->GetTagCount(), 0);
    plain->Release();
    profile->Release();
}
