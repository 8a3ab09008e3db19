#include "VhPixMap.h"

#include "VhColors.h"
#include "VhError.h"
#include "VhGlobalData.h"
#include "VhObjectPtr.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using PixMap = VhObjectPtr<VhPixMap>;

PixMap NewPixMap()
{
    return PixMap(new VhPixMap, true);
}

std::string Bytes(VhPixMap& pixmap)
{
    if (pixmap.GetDataSize() == 0) return std::string();
    const uint8_t* bytes = pixmap.LockDataForRead();
    std::string copy(reinterpret_cast<const char*>(bytes), pixmap.GetDataSize());
    pixmap.UnlockData();
    return copy;
}

void Fill(VhPixMap& pixmap, const std::vector<uint8_t>& bytes)
{
    uint8_t* data = pixmap.LockDataForWrite();
    std::memcpy(data, bytes.data(), bytes.size());
    pixmap.UnlockData();
}

// Runs the body once with every image in memory and once with every image in a temporary file.
template <class F> void ForBothStores(F&& body)
{
    for (const int32_t limit : {-1, 0})
    {
        SCOPED_TRACE(limit < 0 ? "memory store" : "file store");
        VhGlobalDataSetLong("DefaultAllocationLimit", limit);
        body(limit);
    }
    VhGlobalDataReset();
}
} // namespace

TEST(VhPixMapConvert, ConvertFormatBetweenTheDepths)
{
    ForBothStores([](int32_t limit) {
        PixMap pixmap = NewPixMap();
        pixmap->Create(2, 1, VhColorTypeGray, 1, 0, -1);
        Fill(*pixmap, {0x80, 0xFF});
        pixmap->ConvertFormat(2);
        EXPECT_EQ(pixmap->GetFormat(), 2);
        EXPECT_STREQ(pixmap->GetData()->ClassName(),
                     limit < 0 ? "VhPixMapDataMem" : "VhPixMapDataFile");
        const std::string wide = Bytes(*pixmap);
        ASSERT_EQ(wide.size(), 4u);
        uint16_t words[2];
        std::memcpy(words, wide.data(), 4);
        EXPECT_EQ(words[0], 0x8080);
        EXPECT_EQ(words[1], 0xFFFF);
        pixmap->ConvertFormat(0);
        EXPECT_EQ(pixmap->GetFormat(), 2);
        pixmap->ConvertFormat(1);
        EXPECT_EQ(Bytes(*pixmap), std::string("\x80\xFF", 2));
    });
}

TEST(VhPixMapConvert, ConvertFormatKeepsTheHighByte)
{
    PixMap pixmap = NewPixMap();
    pixmap->Create(3, 1, VhColorTypeGray, 2, 0, -1);
    const uint16_t words[3] = {0x12FF, 0x0001, 0xFF00};
    std::vector<uint8_t> bytes(6);
    std::memcpy(bytes.data(), words, 6);
    Fill(*pixmap, bytes);
    pixmap->ConvertFormat(1);
    EXPECT_EQ(Bytes(*pixmap), std::string("\x12\x00\xFF", 3));
}

TEST(VhPixMapConvert, ConvertFormatRefusesWhatTheBaseCannotDo)
{
    PixMap encoded = NewPixMap();
    encoded->Create(2, 2, VhColorTypeRGB, VhPixMapFormatTiff16, 0, 0);
    EXPECT_EQ(VhErrorCodeOf([&] { encoded->ConvertFormat(0); }), VhFormatErr);
    EXPECT_EQ(encoded->GetFormat(), VhPixMapFormatTiff16);

    PixMap empty = NewPixMap();
    empty->SetSize(2, 2, VhColorTypeRGB, 1);
    empty->ConvertFormat(2);
    EXPECT_EQ(empty->GetFormat(), 1);
    EXPECT_EQ(empty->GetData(), nullptr);
}
