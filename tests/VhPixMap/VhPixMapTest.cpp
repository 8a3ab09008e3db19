/*
 * Exercises the base image class through its public calls: making stores in memory or in a file,
 * moving pixels in and out, holding profiles, streams and properties by reference, and passing an
 * image through a database object. Images are mostly compared as strings of stored bytes, taken
 * from the "Data" entry an image writes into a throwaway database. The choice of store hangs on
 * the global DefaultAllocationLimit, which outlives a test, so the tests that set it end with
 * VhGlobalDataReset. Ownership is checked by reference counts: a true flag hands over a reference
 * the caller already has, while false makes the callee add its own.
 */
#include "VhPixMap.h"

#include "VhBuffer.h"
#include "VhColors.h"
#include "VhDataBase.h"
#include "VhError.h"
#include "VhGlobalData.h"
#include "VhModuleMgr.h"
#include "VhObjectPtr.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using PixMapPixMap = VhObjectPtr<VhPixMap>;

// The profile test reads compatibleWithAdobeRGB1998.icc from here, so it depends on the machine
// having that profile installed.
const char* const kProfileFolder = "/usr/share/color/icc/";

// The true flag makes the pointer adopt the reference a new object starts with. Without it the
// counts expected in the tests would be one too high.
PixMapPixMap PixMapNewPixMap()
{
    return PixMapPixMap(new VhPixMap, true);
}

// A file class whose TIFF encoding of 8-bit samples is the plain one.
class TiffLike : public VhPixMap
{
public:
    // Relabels instead of converting: since the two encodings agree here, the same store is put
    // back under the plain format and no sample is touched. Format 0 asks for the plain format of
    // the current depth.
    void ConvertFormat(int32_t format) override
    {
        if (GetFormat() == VhPixMapFormatTiff8 && (format == 0 || format == VhPixMapFormat8))
        {
            VhPixMapData* store = GetData();
            // SetData with true takes over a reference and drops the one held on the previous
            // store, which here is the same object. The extra reference keeps the count level: 1,
            // then 2, then 1 again.
            store->Retain();
            SetData(store, true, VhPixMapFormat8);
            return;
        }
        // Other conversions go to the base, which has no conversion for variant formats and raises
        // an error.
        VhPixMap::ConvertFormat(format);
    }
};

VhFileSpec Spec(const fs::path& path)
{
    VhFileSpec spec;
    spec.SetPath(path.string().c_str());
    return spec;
}

// A copy of a real profile with another device class and data colour space.
VhFileSpec ProfileAs(const char* source, const char* deviceClass, const char* space)
{
    std::string bytes = VhReadTestFile(fs::path(kProfileFolder) / source);
    // In an ICC header bytes 12 to 15 hold the device class and bytes 16 to 19 the data colour
    // space. Both arguments must have exactly four characters, "link" or "CMYK" for instance,
    // because a longer or shorter one would shift the rest of the profile.
    bytes.replace(12, 4, deviceClass);
    // A null space leaves the colour space of the source profile, so that only the device class
    // differs.
    if (space) bytes.replace(16, 4, space);
    const fs::path path = VhTestFolder() / (std::string(deviceClass) + ".icc");
    VhWriteTestFile(path, bytes);
    return Spec(path);
}

// Gives the pixel bytes in the form the database holds: compression 0 stores them raw, compression
// 1 as hex digits, two for each byte.
std::string StoredData(VhPixMap& pixmap, int32_t compression)
{
    VhObjectPtr<VhDataBase> dataBase(new VhDataBase, true);
    pixmap.WriteToDataBase(*dataBase, compression);
    const VhString data = dataBase->GetString("Data", "");
    // The length is passed along because raw samples may be zero, and a zero byte would end the
    // string early.
    return std::string(data.CStr(), size_t(data.Length()));
}
} // namespace

// The limit counts MiB and is exclusive: an 8-bit gray image of 1048576 x 100 pixels is exactly
// 100 MiB and already goes to a file under a limit of 100, while 99 rows stay in memory. A limit
// of -1, the default, means that no size is too large for memory.
TEST(VhPixMap, TheAllocationLimitChoosesTheStore)
{
    struct Row
    {
        const char* name;
        const char* limit;
        int32_t width;
        int32_t height;
        const char* storeClass;
    };
    const Row rows[] = {
        {"missing limit keeps memory", nullptr, 1024, 1024, "VhPixMapDataMem"},
        {"0 puts every image in a file", "0", 1, 1, "VhPixMapDataFile"},
        {"100 MiB reaches the limit", "100", 1024 * 1024, 100, "VhPixMapDataFile"},
        {"99 MiB stays below", "100", 1024 * 1024, 99, "VhPixMapDataMem"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Clears the limit of the previous row; otherwise the row with a null limit would not see
        // the default.
        VhGlobalDataReset();
        if (row.limit) VhGlobalDataSetLong("DefaultAllocationLimit", VhString(row.limit).ToLong());
        PixMapPixMap pixmap = PixMapNewPixMap();
        EXPECT_EQ(pixmap->GetAllocationLimit(), row.limit ? VhString(row.limit).ToLong() : -1);
        // By now the key exists even in the row that set no limit, so its presence does not tell a
        // chosen limit from the default.
        EXPECT_GE(VhGlobalDataGet()->FindKey("DefaultAllocationLimit"), 0);
        pixmap->Create(row.width, row.height, VhColorTypeGray, 1, 0, -1);
        EXPECT_STREQ(pixmap->GetData()->ClassName(), row.storeClass);
    }
    VhGlobalDataReset();
}

// Runs one sequence of operations with limit -1, which gives memory stores, and with limit 0,
// which gives file stores, and gathers all output in a string for each. The test does not say
// which bytes are right, just that both stores agree.
TEST(VhPixMap, EveryOperationGivesTheSameBytesOnBothStores)
{
    std::vector<std::string> results;
    for (const int32_t limit : {-1, 0})
    {
        SCOPED_TRACE(limit);
        VhGlobalDataSetLong("DefaultAllocationLimit", limit);
        std::string result;
        for (const int32_t format : {1, 2})
        {
            PixMapPixMap pixmap = PixMapNewPixMap();
            pixmap->Create(5, 4, VhColorTypeRGB, format, 0, 0x11);
            // The last pixel of the 5 x 4 image, so the write ends exactly at the end of the
            // store.
            pixmap->SetPixel(4, 3, VhVector(3, VhColorTypeRGB, 10, 20, 30));
            const uint8_t block[2 * 2 * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
            pixmap->SetPixels8(1, 1, 2, 2, block);
            uint8_t back[3 * 2 * 3] = {};
            // This window covers columns 2 to 4 of rows 2 and 3. It takes in the block's last
            // pixel (10, 11, 12) at its first corner, the pixel set at (4, 3) at its last, and
            // fill bytes between them.
            pixmap->GetPixels8(2, 2, 3, 2, back);
            result += std::string(reinterpret_cast<char*>(back), sizeof back);
            uint8_t* row = pixmap->LockRowForUpdate(0);
            // One byte of the row changes; in the 16-bit image that is half of the first sample.
            row[0] = 0xEE;
            pixmap->UnlockData();
            VhString pixel;
            result += pixmap->GetPixel(0, 0).Format(pixel).CStr();
            result += StoredData(*pixmap, 0) + StoredData(*pixmap, 1);
        }
        results.push_back(result);
    }
    EXPECT_EQ(results[0], results[1]);
    VhGlobalDataReset();
}

// For 3 x 2 RGB pixels of 8 bits a row takes 3 * 3 = 9 bytes and the store 18, and pixel (2, 1)
// starts at 9 + 2 * 3 = 15. With 16 bits all of these double. A byte size given by the caller sets
// the size of the store but leaves the row layout as it is.
TEST(VhPixMap, CreateSizesAndOffsets)
{
    struct Row
    {
        const char* name;
        int32_t format;
        uint64_t byteSize;
        uint64_t storeSize;
        uint64_t rowBytes;
        uint64_t pixelOffset;
    };
    const Row rows[] = {
        {"8 bit", 1, 0, 18, 9, 15},
        {"16 bit", 2, 0, 36, 18, 30},
        {"TIFF 16 bit", 11, 0, 36, 18, 30},
        {"format 0 is 8 bit", 0, 0, 18, 9, 15},
        {"given byte size", 1, 40, 40, 9, 15},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        PixMapPixMap pixmap = PixMapNewPixMap();
        pixmap->Create(3, 2, VhColorTypeRGB, row.format, row.byteSize, -1);
        EXPECT_EQ(pixmap->GetData()->GetSize(), row.storeSize);
        EXPECT_EQ(pixmap->GetRowBytes(), row.rowBytes);
        EXPECT_EQ(pixmap->GetPixelOffset(2, 1), row.pixelOffset);
        EXPECT_EQ(pixmap->GetRowOffset(1), row.rowBytes);
        EXPECT_EQ(pixmap->GetChannelCount(), 3);
        // Format 0 is resolved while creating, so the image reports format 1 afterwards and not
        // the 0 it was given.
        EXPECT_EQ(pixmap->GetFormat(), row.format == 0 ? 1 : row.format);
    }
    PixMapPixMap pixmap = PixMapNewPixMap();
    // A negative size is an argument error, while a format without a known sample size raises
    // VhUndefProc, the same error VhBytesPerSample gives.
    EXPECT_EQ(VhErrorCodeOf([&] { pixmap->Create(-1, 2, VhColorTypeRGB, 1, 0, -1); }), VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([&] { pixmap->Create(3, 2, VhColorTypeRGB, 7, 0, -1); }), VhUndefProc);
    EXPECT_EQ(VhErrorCodeOf([] { VhBytesPerSample(3); }), VhUndefProc);
}

// Follows one store through both ways of handing it over. The local pointer holds one reference
// throughout, so a count of 2 means the image holds the store too, and 1 means it has let go.
TEST(VhPixMap, SetDataTakesOrAdoptsTheStore)
{
    PixMapPixMap pixmap = PixMapNewPixMap();
    EXPECT_EQ(pixmap->GetFormat(), 0);
    VhObjectPtr<VhPixMapData> store(new VhPixMapDataMem, true);
    // Format 0 together with a store becomes format 1. A fresh image without a store reports 0.
    pixmap->SetData(store.Get(), false, 0);
    EXPECT_EQ(pixmap->GetFormat(), 1);
    EXPECT_EQ(store->GetRefCount(), 2);
    // A null store is allowed: the image drops the one it had and still takes the format given.
    pixmap->SetData(nullptr, true, 2);
    EXPECT_EQ(pixmap->GetData(), nullptr);
    EXPECT_EQ(pixmap->GetFormat(), 2);
    EXPECT_EQ(store->GetRefCount(), 1);
    // This reference is the one the next call adopts, which is why the count is 2 both before and
    // after that call.
    store->Retain();
    pixmap->SetData(store.Get(), true, 1);
    EXPECT_EQ(store->GetRefCount(), 2);
    pixmap->Reset();
    EXPECT_EQ(store->GetRefCount(), 1);
    EXPECT_EQ(pixmap->GetWidth(), 0);
}

// Each row has a single thing wrong, so the table fixes the error code for each cause but not
// which one wins when several meet. GetPixel and SetPixel must give the same code.
TEST(VhPixMap, PixelAccessErrors)
{
    struct Row
    {
        const char* name;
        bool store;
        int32_t format;
        int32_t x;
        int32_t code;
    };
    const Row rows[] = {
        {"no store", false, 1, 0, VhBufferError},  {"x at the width", true, 1, 3, VhIndexError},
        {"negative x", true, 1, -1, VhIndexError}, {"TIFF format", true, 10, 0, VhFormatErr},
        {"JPEG format", true, 20, 0, VhFormatErr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        PixMapPixMap pixmap = PixMapNewPixMap();
        // SetSize gives the image its dimensions and format without a store. The coordinate then
        // lies inside the image and the lack of a store is what gets reported.
        if (row.store)
            pixmap->Create(3, 2, VhColorTypeGray, row.format, 0, 0);
        else
            pixmap->SetSize(3, 2, VhColorTypeGray, row.format);
        EXPECT_EQ(VhErrorCodeOf([&] { pixmap->GetPixel(row.x, 0); }), row.code);
        // The base converts no variant format.
        EXPECT_EQ(VhErrorCodeOf([&] { pixmap->SetPixel(row.x, 0, VhVector(1, VhColorTypeGray)); }),
                  row.code);
    }
}

// SetPixel on a variant format calls the virtual ConvertFormat before it writes. The override
// relabels the store, so the format ends as 1 and the second pixel lands as FF 00 FF behind three
// untouched zero bytes.
TEST(VhPixMap, SetPixelConvertsAVariantFormatFirst)
{
    PixMapPixMap pixmap(new TiffLike, true);
    pixmap->Create(2, 1, VhColorTypeRGB, VhPixMapFormatTiff8, 0, 0);
    pixmap->SetPixel(1, 0, VhVector(3, VhColorTypeRGB, 255, 0, 255));
    EXPECT_EQ(pixmap->GetFormat(), 1);
    EXPECT_EQ(StoredData(*pixmap, 1), "000000FF00FF");
}

// Writes a colour, reads it back and also looks at the stored samples, so that two opposite
// mistakes in SetPixel and GetPixel cannot cancel out unseen.
TEST(VhPixMap, PixelsRoundTripInEveryTypeAndDepth)
{
    struct Row
    {
        const char* name;
        VhColorType type;
        std::vector<double> fractions;
    };
    const Row rows[] = {
        {"GRAY", VhColorTypeGray, {128.0 / 255}},
        {"RGB", VhColorTypeRGB, {0, 1, 51.0 / 255}},
        {"CMYK", VhColorTypeCMYK, {1, 0, 0.2, 0.8}},
        {"Lab", VhColorTypeLab, {0.5, 128.0 / 255, 0}},
    };
    for (const Row& row : rows)
        for (const int32_t format : {1, 2})
        {
            SCOPED_TRACE(std::string(row.name) + " format " + std::to_string(format));
            const int32_t encoding = format == 1 ? VhColorEncodingICC8 : VhColorEncodingICC16;
            // The range depends on the colour type and on the encoding, so each channel is scaled
            // between its own low and high value.
            const VhVector low = VhColorRangeMin(row.type, encoding);
            const VhVector high = VhColorRangeMax(row.type, encoding);
            const double top = format == 1 ? 255 : 65535;
            VhVector color(int32_t(row.fractions.size()), row.type);
            std::vector<uint16_t> codes;
            for (int32_t i = 0; i < color.GetSize(); ++i)
            {
                // Rounds the fraction to a code the format can hold: 0.5 gives 128 with 8 bits and
                // 32768 with 16. The colour is then computed back from the code, so it lies on a
                // storable step and may be compared within 1e-9.
                codes.push_back(uint16_t(row.fractions[size_t(i)] * top + 0.5));
                color[i] = low[i] + codes.back() / top * (high[i] - low[i]);
            }
            PixMapPixMap pixmap = PixMapNewPixMap();
            pixmap->Create(2, 2, row.type, format, 0, 0);
            pixmap->SetPixel(1, 1, color);
            const VhVector back = pixmap->GetPixel(1, 1);
            EXPECT_EQ(back.GetType(), row.type);
            ASSERT_EQ(back.GetSize(), color.GetSize());
            const uint8_t* samples = pixmap->LockPixelsForRead(1, 1, 1);
            for (int32_t i = 0; i < color.GetSize(); ++i)
            {
                EXPECT_NEAR(back[i], color[i], 1e-9);
                uint16_t stored = samples[i];
                // A 16-bit sample is two bytes in the machine's own order. Copying them avoids
                // reading a uint16_t through a byte pointer that may not be aligned for it.
                if (format == 2) std::memcpy(&stored, samples + 2 * i, 2);
                EXPECT_EQ(stored, codes[size_t(i)]);
            }
            pixmap->UnlockData();
        }
}

// Reading 16-bit samples as 8-bit ones keeps the high byte and does not round. The sample 0xFF00
// tells the two apart: dividing by 257 gives about 254, while the high byte is 255.
TEST(VhPixMap, EightBitAccessToSixteenBitPixels)
{
    PixMapPixMap pixmap = PixMapNewPixMap();
    pixmap->Create(2, 1, VhColorTypeGray, 2, 0, 0);
    const uint16_t samples[2] = {0x1234, 0xFF00};
    std::memcpy(pixmap->LockDataForWrite(), samples, sizeof samples);
    pixmap->UnlockData();
    uint8_t high[2] = {};
    pixmap->GetPixels8(0, 0, 2, 1, high);
    EXPECT_EQ(high[0], 0x12);
    EXPECT_EQ(high[1], 0xFF);
    // Writing 8-bit samples gives v x 257.
    const uint8_t in[1] = {0xAB};
    pixmap->SetPixels8(1, 0, 1, 1, in);
    // Skips the two bytes of the first pixel. 0xAB * 257 is 0xABAB, whose bytes are equal, so the
    // byte order of the machine does not matter here.
    EXPECT_EQ(StoredData(*pixmap, 0).substr(2), "\xAB\xAB");
    // Two pixels starting at x = 1 reach past the width of 2, and the whole request is refused.
    EXPECT_EQ(VhErrorCodeOf([&] { pixmap->GetPixels8(1, 0, 2, 1, high); }), VhIndexError);
}

// GetProfile(false) returns whatever profile is held, while GetProfile(true) returns one that fits
// the image and null otherwise. A CMYK printer profile on an RGB image is therefore kept but not
// offered for use.
TEST(VhPixMap, ProfilesOfTheWrongKindOrSpace)
{
    PixMapPixMap pixmap = PixMapNewPixMap();
    pixmap->Create(1, 1, VhColorTypeRGB, 1, 0, 0);
    pixmap->LoadProfile(ProfileAs("compatibleWithAdobeRGB1998.icc", "prtr", "CMYK"));
    ASSERT_NE(pixmap->GetProfile(false), nullptr);
    EXPECT_EQ(pixmap->GetProfile(true), nullptr);
    // Held outside the image because each row puts this profile back and then compares by pointer.
    const VhObjectPtr<VhICCProfile> printer(pixmap->GetProfile(false));

    struct Row
    {
        const char* deviceClass;
        bool usable;
    };
    const Row rows[] = {
        {"abst", false}, {"link", false}, {"spac", false}, {"mntr", true}, {"scnr", true}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.deviceClass);
        // Starting from a known profile makes a refusal visible: LoadProfile leaves the old one in
        // place for the classes abst, link and spac, and replaces it for mntr and scnr.
        pixmap->SetProfile(printer.Get(), false);
        pixmap->LoadProfile(ProfileAs("compatibleWithAdobeRGB1998.icc", row.deviceClass, nullptr));
        EXPECT_EQ(pixmap->GetProfile(false) == printer.Get(), !row.usable);
        if (row.usable)
        {
            EXPECT_NE(pixmap->GetProfile(true), nullptr);
        }
    }
    EXPECT_NE(VhErrorCodeOf([&] { pixmap->LoadProfile(Spec(VhTestFolder() / "missing.icc")); }), 0);
}

// Takes a Lab image, whose channels have unlike ranges, through the database in both depths and
// both compressions. The final comparison is on raw bytes, so no rounding to colours can hide a
// difference.
TEST(VhPixMap, DataBaseRoundTrips)
{
    for (const int32_t compression : {0, 1})
        for (const int32_t format : {1, 2})
        {
            SCOPED_TRACE("compression " + std::to_string(compression) + " format " +
                         std::to_string(format));
            PixMapPixMap pixmap = PixMapNewPixMap();
            pixmap->Create(3, 2, VhColorTypeLab, format, 0, 0);
            pixmap->SetPixel(2, 1, VhVector(3, VhColorTypeLab, 50, -20, 30));
            VhObjectPtr<VhDataBase> dataBase(new VhDataBase, true);
            pixmap->WriteToDataBase(*dataBase, compression);
            EXPECT_STREQ(dataBase->GetString("Type", "").CStr(), "PixMap");
            EXPECT_STREQ(dataBase->GetString("ColorType", "").CStr(),
                         VhColorTypeName(VhColorTypeLab).CStr());

            PixMapPixMap back = PixMapNewPixMap();
            back->ReadFromDataBase(*dataBase);
            EXPECT_EQ(back->GetWidth(), 3);
            EXPECT_EQ(back->GetHeight(), 2);
            EXPECT_EQ(back->GetColorType(), VhColorTypeLab);
            EXPECT_EQ(back->GetFormat(), format);
            EXPECT_EQ(StoredData(*back, 0), StoredData(*pixmap, 0));
        }
    PixMapPixMap gray = PixMapNewPixMap();
    gray->Create(1, 1, VhColorTypeGray, 1, 0, 0xAB);
    EXPECT_EQ(StoredData(*gray, 1), "AB");
    // Writing with an unknown compression stores no data and raises no error. Reading one back
    // does raise VhUndefProc.
    EXPECT_EQ(StoredData(*gray, 5), "");
}

TEST(VhPixMap, ImagesPastAStringsLengthAreNotStoredInADataBase)
{
    // In a file store the image costs no memory until a window is locked.
    VhGlobalDataSetLong("DefaultAllocationLimit", 0);
    PixMapPixMap pixmap = PixMapNewPixMap();
    // The image has 1048576 * 1100 = 1153433600 bytes. As hex digits that doubles to 2306867200,
    // more than a signed 32-bit length can count.
    pixmap->Create(1 << 20, 1100, VhColorTypeGray, 1, 0, -1);
    VhObjectPtr<VhDataBase> dataBase(new VhDataBase, true);
    EXPECT_EQ(VhErrorCodeOf([&] { pixmap->WriteToDataBase(*dataBase, 1); }), VhMemFullErr);
    // The refusal comes before the entry is set, so no partial "Data" is left in the database.
    EXPECT_EQ(dataBase->FindKey("Data"), -1);
    VhGlobalDataReset();
}

// Feeds ReadFromDataBase entries that contradict each other or claim too much. The claimed size
// has to be checked against the data before a store is made; the huge claim asks for 100000 *
// 100000 * 4 * 2 bytes, 80 GB, on the strength of four hex digits.
TEST(VhPixMap, HostileDataBasesAreRefusedBeforeAllocating)
{
    struct Row
    {
        const char* name;
        const char* width;
        const char* height;
        const char* format;
        const char* compression;
        const char* data;
        int32_t code;
    };
    const Row rows[] = {
        {"three hex digits", "1", "1", "1", "1", "ABC", VhFormatErr},
        {"not hex", "1", "1", "1", "1", "XY", VhFormatErr},
        {"short raw data", "2", "1", "1", "0", "A", VhFormatErr},
        {"huge claim", "100000", "100000", "2", "1", "ABCD", VhFormatErr},
        {"negative width", "-1", "1", "1", "0", "", VhFormatErr},
        {"product past 64 bits", "2147483647", "2147483647", "2", "0", "", VhFormatErr},
        {"unknown format", "1", "1", "4", "0", "A", VhUndefProc},
        {"unknown compression", "1", "1", "1", "2", "A", VhUndefProc},
        {"empty image", "0", "5", "1", "0", "", 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhDataBase> dataBase(new VhDataBase, true);
        // CMYK makes a pixel four samples wide. Two 8-bit pixels thus need 8 bytes, and the
        // largest 16-bit size multiplies out to about 3.7e19, beyond an unsigned 64-bit number.
        dataBase->SetString("ColorType", "CMYK");
        dataBase->SetString("Width", row.width);
        dataBase->SetString("Height", row.height);
        dataBase->SetString("Format", row.format);
        dataBase->SetString("Compression", row.compression);
        dataBase->SetString("Data", row.data);
        PixMapPixMap pixmap = PixMapNewPixMap();
        EXPECT_EQ(VhErrorCodeOf([&] { pixmap->ReadFromDataBase(*dataBase); }), row.code);
        if (row.code != 0)
        {
            // A refused read leaves the image without a store. An image of width 0 is accepted
            // instead and needs no data.
            EXPECT_EQ(pixmap->GetData(), nullptr);
        }
    }
}

// Counts references to show that images share metadata streams and do not copy them: each image
// holding a block adds one to the count of the local pointer.
TEST(VhPixMap, MetadataBlocksShareTheirStreams)
{
    VhObjectPtr<VhStream> exif(new VhBuffer, true);
    VhObjectPtr<VhStream> xmp(new VhBuffer, true);
    {
        PixMapPixMap pixmap = PixMapNewPixMap();
        pixmap->AddMetadata(0, exif.Get(), false);
        pixmap->AddMetadata(1, xmp.Get(), false);
        EXPECT_EQ(exif->GetRefCount(), 2);
        // Removing a block moves the later ones down, so the block of kind 1 is found at index 0
        // and index 1 is out of range.
        pixmap->RemoveMetadata(0);
        EXPECT_EQ(exif->GetRefCount(), 1);
        EXPECT_EQ(pixmap->GetMetadataCount(), 1);
        EXPECT_EQ(pixmap->GetMetadataKind(0), 1);
        EXPECT_EQ(VhErrorCodeOf([&] { pixmap->GetMetadataStream(1); }), VhIndexError);
        EXPECT_EQ(VhErrorCodeOf([&] { pixmap->RemoveMetadata(1); }), VhIndexError);
        pixmap->SetProperty("Artist", VhNamedProperty(VhString("Ann")));

        PixMapPixMap copy = PixMapNewPixMap();
        // This block has to disappear: copying replaces the target's blocks and does not append to
        // them.
        copy->AddMetadata(7, exif.Get(), false);
        copy->CopyMetadataFrom(*pixmap);
        EXPECT_EQ(copy->GetMetadataCount(), 1);
        EXPECT_EQ(copy->GetMetadataStream(0), xmp.Get());
        // One reference each for the local pointer, the source image and the copy.
        EXPECT_EQ(xmp->GetRefCount(), 3);
        EXPECT_STREQ(copy->GetProperty("Artist").text.CStr(), "Ann");
        // Asking for a property that was never set gives kind 0 and no error.
        EXPECT_EQ(copy->GetProperty("Title").kind, 0);

        // The image as its own source keeps its blocks.
        copy->CopyMetadataFrom(*copy);
        EXPECT_EQ(copy->GetMetadataCount(), 1);
        copy->SetMetadataStream(0, exif.Get(), false);
        EXPECT_EQ(xmp->GetRefCount(), 2);
    }
    // Both images are gone here, so only the local pointers still hold the streams.
    EXPECT_EQ(exif->GetRefCount(), 1);
    EXPECT_EQ(xmp->GetRefCount(), 1);
}

TEST(VhPixMap, ResourcesAndDataPropertiesAreHeldByReference)
{
    VhObjectPtr<VhPhotoShopImageResource> resources(new VhPhotoShopImageResource, true);
    VhObjectPtr<VhBuffer> bytes(new VhBuffer, true);
    {
        PixMapPixMap pixmap = PixMapNewPixMap();
        pixmap->SetImageResources(resources.Get(), false);
        EXPECT_EQ(resources->GetRefCount(), 2);
        pixmap->SetProperty("Raw", VhNamedProperty(bytes.Get(), false));
        EXPECT_EQ(bytes->GetRefCount(), 2);
        EXPECT_EQ(pixmap->GetProperty("Raw").data.Get(), bytes.Get());
        // Setting the same name again replaces the property, which lets go of the buffer it held.
        pixmap->SetProperty("Raw", VhNamedProperty(VhString("text")));
        EXPECT_EQ(bytes->GetRefCount(), 1);
        // Raises the count to 3. The next call adopts this reference and drops the one the image
        // already had on the same object, which brings it back to 2.
        resources->Retain();
        pixmap->SetImageResources(resources.Get(), true);
        EXPECT_EQ(resources->GetRefCount(), 2);
    }
    EXPECT_EQ(resources->GetRefCount(), 1);
}

TEST(VhPixMap, TheBaseReadsAndWritesNoFile)
{
    PixMapPixMap pixmap = PixMapNewPixMap();
    const VhFileSpec spec = Spec(VhTestFolder() / "x.tif");
    // The file does not exist, yet the code is VhUndefProc and not a file error: the base refuses
    // before it looks at the path.
    EXPECT_EQ(VhErrorCodeOf([&] { pixmap->Read(spec, nullptr); }), VhUndefProc);
    EXPECT_EQ(VhErrorCodeOf([&] { pixmap->Write(spec, nullptr); }), VhUndefProc);
    EXPECT_EQ(VhErrorCodeOf([&] { pixmap->OpenRead(spec); }), VhUndefProc);
    EXPECT_EQ(VhErrorCodeOf([&] { pixmap->GetRowsPerStrip(); }), VhUndefProc);
    EXPECT_FALSE(pixmap->CanStream());
    pixmap->Create(2, 2, VhColorTypeGray, 1, 0, 0);
    pixmap->Reset();
    // After Reset there is no store to lock or unlock. These calls report VhGeneralErr, unlike
    // pixel access without a store, which reports VhBufferError.
    EXPECT_EQ(VhErrorCodeOf([&] { pixmap->UnlockData(); }), VhGeneralErr);
    EXPECT_EQ(VhErrorCodeOf([&] { pixmap->LockRowForRead(0); }), VhGeneralErr);
}

// CreateForFile makes an image when a class is registered for the kind of file, and returns null
// otherwise. The kind also comes from the content: "tiff-content" has no extension and is known by
// its opening bytes.
TEST(VhPixMap, CreateForFileByFileKind)
{
    const fs::path folder = VhTestFolder();
    // The explicit length is needed because the signature starts with zero bytes, at which a plain
    // C string would end.
    const std::string jp2("\0\0\0\x0CjP  \r\n\x87\n", 12);
    VhWriteTestFile(folder / "a.ppm", "P6\n1 1\n255\n\x01\x02\x03");
    VhWriteTestFile(folder / "a.jp2", jp2 + std::string(20, '\0'));
    VhWriteTestFile(folder / "a.png", "\x89PNG\r\n\x1A\n" + std::string(20, '\0'));
    VhWriteTestFile(folder / "a.tif", std::string("II*\0", 4) + std::string(20, '\0'));
    VhWriteTestFile(folder / "tiff-content", std::string("MM\0*", 4) + std::string(20, '\0'));

    VhModuleMgr* manager = VhModuleMgr::GetInstance();
    // The maker converts to VhObject* before the pointer becomes void*, and the releaser casts
    // back to that same type. Both casts have to name one type, or the pointer could be off.
    manager->Register([](void*) -> void* { return static_cast<VhObject*>(new TiffLike); },
                      [](void* object) { static_cast<VhObject*>(object)->Release(); }, "PixMapTiff",
                      "VhPixMap");
    struct Row
    {
        const char* name;
        fs::path path;
        bool made;
    };
    const Row rows[] = {
        {"PPM", folder / "a.ppm", false},      {"JPEG 2000", folder / "a.jp2", false},
        {"PNG", folder / "a.png", false},      {"empty path", "", false},
        {"TIFF", folder / "a.tif", true},      {"TIFF by content", folder / "tiff-content", true},
        {"missing file", folder / "b", false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhPixMap* pixmap = VhPixMap::CreateForFile(Spec(row.path));
        EXPECT_EQ(pixmap != nullptr, row.made);
        // The caller owns the returned reference and has to release it.
        if (pixmap) pixmap->Release();
    }
    // The manager is shared by the whole process. Without this the class would stay registered for
    // later tests, and the next check could not show that the image came from the registration.
    manager->Unregister("PixMapTiff");
    EXPECT_EQ(VhPixMap::CreateForFile(Spec(folder / "a.tif")), nullptr);

    EXPECT_TRUE(VhIsImageFileType(3));
    EXPECT_TRUE(VhIsImageFileType(8));
    EXPECT_TRUE(VhIsImageFileType(29));
    EXPECT_FALSE(VhIsImageFileType(2));
    EXPECT_FALSE(VhIsImageFileType(12));
}
