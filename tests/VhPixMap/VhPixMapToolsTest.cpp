/*
 * Checks the image helpers against pictures small or regular enough for the right answer to be
 * worked out by hand. Images are built in memory with predictable bytes, passed through a stream,
 * a sampler, a patch layout or a channel view, and the result is compared byte by byte or value by
 * value. Several tests are driven by a table of rows, with SCOPED_TRACE naming the row that
 * failed. The global allocation limit is state shared beyond one test, so the test that changes it
 * also resets it.
 */
#include "VhPixMapTools.h"

#include "VhColors.h"
#include "VhDataBase.h"
#include "VhError.h"
#include "VhGlobalData.h"
#include "VhICCTagNumeric.h"
#include "VhObjectPtr.h"
#include "VhPixMapTestTools.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

namespace
{
using PixMapToolsPixMap = VhObjectPtr<VhPixMap>;

PixMapToolsPixMap PixMapToolsNewPixMap()
{
    return PixMapToolsPixMap(new VhPixMap, true);
}

// Copies the pixel store while it is locked and unlocks it before returning, so the caller holds
// no lock. The length is passed explicitly because pixel data may contain zero bytes, which would
// end a C string early.
std::string Bytes(VhPixMap& pixmap)
{
    const uint8_t* bytes = pixmap.LockDataForRead();
    std::string copy(reinterpret_cast<const char*>(bytes), pixmap.GetDataSize());
    pixmap.UnlockData();
    return copy;
}

// Byte i holds i modulo 256, so up to 256 bytes a value names its own position and a read from a
// wrong offset shows at once.
std::vector<uint8_t> Counting(size_t count)
{
    std::vector<uint8_t> bytes(count);
    std::iota(bytes.begin(), bytes.end(), uint8_t(0));
    return bytes;
}

// An image whose red is x and green y.
PixMapToolsPixMap Coordinates(int32_t width, int32_t height)
{
    PixMapToolsPixMap pixmap = PixMapToolsNewPixMap();
    pixmap->Create(width, height, VhColorTypeRGB, 1, 0, 0);
    // The vector starts zeroed and blue is never written, so it stays 0.
    std::vector<uint8_t> bytes(pixmap->GetDataSize());
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            // Assumes three bytes per pixel and rows without padding. In an image 10 wide, pixel
            // (3, 2) begins at byte (2 * 10 + 3) * 3 = 69. Coordinates must stay below 256 or they
            // wrap; the widest image used here is 200.
            bytes[size_t(y * width + x) * 3] = uint8_t(x);
            bytes[size_t(y * width + x) * 3 + 1] = uint8_t(y);
        }
    SetPixelBytes(*pixmap, bytes);
    return pixmap;
}

// A format class that reads its rows from a file strip by strip; here they count up.
class StripSource : public VhPixMap
{
public:
    bool CanStream() const override { return true; }
    int32_t GetRowsPerStrip() const override { return 3; }
    void ReadRows(uint8_t* buffer, int32_t firstRow, int32_t rowCount) override
    {
        // The values continue from the strip's offset in the whole image instead of restarting at
        // 0, so a strip that is skipped, repeated or out of order breaks the sequence.
        const uint64_t start = GetRowOffset(firstRow);
        for (uint64_t i = 0; i < uint64_t(rowCount) * GetRowBytes(); ++i)
            buffer[i] = uint8_t(start + i);
        // Counts calls, not rows, which lets a test see whether a strip was fetched more than
        // once.
        ++stripsRead;
    }
    int32_t stripsRead = 0;
};

// Collects a stream in pieces until a read delivers nothing. A short read is not taken as the end;
// only a count of 0 is.
std::string ReadAll(VhStream& stream, uint32_t piece)
{
    std::string all;
    std::vector<char> buffer(piece);
    for (;;)
    {
        uint32_t got = 0;
        stream.Read(buffer.data(), piece, &got);
        if (got == 0) return all;
        all.append(buffer.data(), got);
    }
}
} // namespace

TEST(VhPixMapTools, PlainStreamsReadTheStoreAndSeek)
{
    // The same expectations must hold under both settings. The limit is set before the image is
    // created, so that it is in force when the pixels are allocated.
    for (const int32_t limit : {-1, 0})
    {
        SCOPED_TRACE(limit);
        VhGlobalDataSetLong("DefaultAllocationLimit", limit);
        PixMapToolsPixMap pixmap = PixMapToolsNewPixMap();
        // 10 * 2 pixels of three one-byte channels make the 60 bytes expected below.
        pixmap->Create(10, 2, VhColorTypeRGB, 1, 0, -1);
        SetPixelBytes(*pixmap, Counting(60));
        VhObjectPtr<VhPixMapStream> stream(new VhPixMapStream(pixmap.Get(), false, true), true);
        EXPECT_TRUE(stream->CanSeek());
        EXPECT_EQ(stream->GetLength(), 60u);
        std::vector<uint8_t> buffer(100);
        uint32_t got = 0;
        // Asking for more than is left is not an error: the count reports the 60 bytes delivered.
        stream->Read(buffer.data(), 100, &got);
        EXPECT_EQ(got, 60u);
        EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 60), Counting(60));
        // Origin 1 counts back from the end: 60 - 10 = 50.
        stream->Seek(10, 1);
        EXPECT_EQ(stream->Tell(), 50);
        stream->Read(buffer.data(), 100, &got);
        EXPECT_EQ(got, 10u);
        EXPECT_EQ(buffer[0], 50);
        // Origin 2 moves from the current position. The read before it ended at 60, so -5 leads to
        // 55.
        stream->Seek(-5, 2);
        EXPECT_EQ(stream->Tell(), 55);
        // Origin 0 is absolute. A position past the end is accepted, and the next read simply
        // gives 0 bytes.
        stream->Seek(1000, 0);
        stream->Read(buffer.data(), 100, &got);
        EXPECT_EQ(got, 0u);
        // Back from the end past the start wraps beyond the end: nothing to read there either.
        stream->Seek(61, 1);
        stream->Read(buffer.data(), 100, &got);
        EXPECT_EQ(got, 0u);
        // Origins are 0, 1 and 2; another value raises VhArgErr. Writing is refused with
        // VhUndefProc.
        EXPECT_EQ(VhErrorCodeOf([&] { stream->Seek(0, 3); }), VhArgErr);
        EXPECT_EQ(VhErrorCodeOf([&] { stream->Write("x", 1, nullptr); }), VhUndefProc);
        // The lock of every read was ended.
        EXPECT_NO_THROW(pixmap->LockDataForRead());
        pixmap->UnlockData();
    }
    // The limit set in the loop would otherwise stay in force for whatever runs later in the same
    // process.
    VhGlobalDataReset();
    // A stream can be constructed over no image; the error comes only with the first read.
    VhPixMapStream empty(nullptr, false, false);
    uint32_t got = 1;
    char byte;
    EXPECT_EQ(VhErrorCodeOf([&] { empty.Read(&byte, 1, &got); }), VhPtrInvalid);
}

TEST(VhPixMapTools, StreamingStreamsReadStripByStripWithoutSeeking)
{
    VhObjectPtr<StripSource> source(new StripSource, true);
    // 4 pixels of two bytes give rows of 8 bytes, and 7 rows give 56.
    source->SetSize(4, 7, VhColorTypeGray, 2);
    {
        VhPixMapStream plain(source.Get(), false, true);
        EXPECT_TRUE(plain.CanSeek());
    }
    // An image whose CanStream returns true still gets a seekable stream, as the block above
    // shows. Only with this entry in its info does the stream go strip by strip and refuse to
    // seek.
    source->GetInfo().SetBool("SupportsStreaming", true);
    VhPixMapStream stream(source.Get(), false, true);
    EXPECT_FALSE(stream.CanSeek());
    EXPECT_EQ(VhErrorCodeOf([&] { stream.Seek(0, 0); }), VhUndefProc);
    // A strip is 3 * 8 = 24 bytes, so pieces of 5 do not line up with it: the piece covering bytes
    // 20 to 24 takes its last byte from the second strip.
    const std::string all = ReadAll(stream, 5);
    ASSERT_EQ(all.size(), 56u);
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(uint8_t(all[i]), uint8_t(i)) << i;
    // 7 rows in strips of 3 are read as 3 + 3 + 1. A higher count would mean that a strip was
    // fetched again for a later piece.
    EXPECT_EQ(source->stripsRead, 3);
    EXPECT_EQ(stream.Tell(), 56);
}

TEST(VhPixMapTools, SamplingGridsAndTheirDefaults)
{
    struct Row
    {
        const char* name;
        int32_t width, height, columns, rows;
        int32_t expectedColumns, expectedRows;
    };
    // A -1 leaves the number to be derived. For 200 by 100, 10 columns give 10 * 100 / 200 = 5
    // rows, and 4 rows give 4 * 200 / 100 = 8 columns. A single pixel still yields one cell.
    const Row rows[] = {
        {"defaults give cells of about 1000 pixels", 100, 100, -1, -1, 25, 25},
        {"rows follow the aspect", 200, 100, 10, -1, 10, 5},
        {"columns follow the aspect", 200, 100, -1, 4, 8, 4},
        {"a single pixel", 1, 1, -1, -1, 1, 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        PixMapToolsPixMap image = Coordinates(row.width, row.height);
        VhObjectPtr<VhDataBase> dataBase(new VhDataBase, true);
        VhMatrix samples;
        VhSamplePixMap(samples, *image, 0, dataBase.Get(), row.columns, row.rows, -1, -1, -1, -1,
                       -1, -1, -1, -1);
        // An assertion that stops the test, because the loops below index columns by the expected
        // grid.
        ASSERT_EQ(samples.GetCols(), row.expectedColumns * row.expectedRows);
        EXPECT_EQ(samples.GetRows(), 3);
        EXPECT_EQ(samples.GetType(), VhColorTypeRGB);
        EXPECT_EQ(dataBase->GetLong("Width", 0), row.expectedColumns);
        EXPECT_EQ(dataBase->GetLong("Height", 0), row.expectedRows);
        // Samples run down each column of the grid, so the length of one run is the number of
        // rows, not of columns.
        EXPECT_EQ(dataBase->GetLong("LGOROWLENGTH", 0), row.expectedRows);
        // Column-major, each sample at the centre of its cell.
        for (int32_t c = 0; c < row.expectedColumns; ++c)
            for (int32_t r = 0; r < row.expectedRows; ++r)
            {
                // The image stores its own coordinates, so a sample tells where it was taken. With
                // 10 columns over a width of 200, column 1 lies at 3 * 200 / 20 = 30. The division
                // rounds down, which puts the single pixel's sample at 0.
                const VhVector color = samples.GetColumn(c * row.expectedRows + r);
                EXPECT_EQ(color[0], (2 * c + 1) * row.width / (2 * row.expectedColumns));
                EXPECT_EQ(color[1], (2 * r + 1) * row.height / (2 * row.expectedRows));
            }
    }
    PixMapToolsPixMap empty = PixMapToolsNewPixMap();
    // Starts with three columns, so that 0 afterwards proves the matrix was emptied and not merely
    // left alone. The missing database is accepted too.
    VhMatrix samples(3, 3);
    VhSamplePixMap(samples, *empty, 0, nullptr, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    EXPECT_EQ(samples.GetCols(), 0);
}

// The samples gathered from rows passing by in bands of any height are those of the whole image,
// in the matrix's order, at 8 and 16 bits.
TEST(VhPixMapTools, GridSamplesFromPassingRowsEqualTheWholeImage)
{
    struct GridSamplesRow
    {
        const char* name;
        int32_t width, height, format, band;
    };
    const GridSamplesRow rows[] = {
        {"8-bit in bands of 7 rows", 300, 211, VhPixMapFormat8, 7},
        {"16-bit in bands of one row", 97, 450, VhPixMapFormat16, 1},
        {"the whole image at once", 64, 48, VhPixMapFormat8, 48},
        {"fewer pixels than a cell", 5, 3, VhPixMapFormat16, 2},
    };
    for (const GridSamplesRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhPixMap> image =
            RandomImage(row.width, row.height, VhColorTypeCMYK, row.format, uint32_t(row.width));
        VhMatrix whole;
        VhSamplePixMap(whole, *image, 0, nullptr, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
        // Only the dimensions, colour type and format are given here; pixels arrive later through
        // TakeRows.
        VhPixMapGridSamples passing(row.width, row.height, VhColorTypeCMYK, row.format);
        const std::string bytes = PixelBytes(*image);
        // The last band is cut to the rows that remain: 211 rows in bands of 7 make 30 full bands
        // and one of a single row.
        for (int32_t y = 0; y < row.height; y += row.band)
            passing.TakeRows(reinterpret_cast<const uint8_t*>(bytes.data()) +
                                 uint64_t(y) * image->GetRowBytes(),
                             y, std::min(row.band, row.height - y));
        // Asked for only after the last row has been handed over, since the grid reaches down the
        // whole image.
        const VhMatrix samples = passing.GetSamples();
        ASSERT_EQ(samples.GetCols(), whole.GetCols());
        ASSERT_EQ(samples.GetRows(), whole.GetRows());
        EXPECT_EQ(samples.GetType(), whole.GetType());
        for (int32_t c = 0; c < whole.GetCols(); ++c)
            for (int32_t r = 0; r < whole.GetRows(); ++r)
                ASSERT_EQ(samples.Get(r, c), whole.Get(r, c)) << c << " " << r;
    }
}

TEST(VhPixMapTools, SamplePixelModes)
{
    PixMapToolsPixMap image = Coordinates(10, 10);
    // At the corner the result is 1, the mean of 0, 1 and 2: the window is shifted inwards.
    // Cutting it off at the edge would give 0.5.
    const VhVector mean = VhSamplePixel(*image, 0, 0, 1, 0);
    EXPECT_NEAR(mean[0], 1.0, 1e-9);
    EXPECT_NEAR(mean[1], 1.0, 1e-9);
    // Red rises evenly with x, so weights symmetric about the centre cancel out and leave the
    // centre's own value.
    const VhVector weighted = VhSamplePixel(*image, 5, 5, 2, 0);
    EXPECT_NEAR(weighted[0], 5.0, 1e-9);
    const VhVector square = VhSamplePixel(*image, 5, 5, 5, 2);
    EXPECT_NEAR(square[0], 5.0, 1e-9);
    EXPECT_NEAR(square[1], 5.0, 1e-9);
    // The darkest of the centre and its diagonals: (3, 3) has the smallest x + y.
    const VhVector darkest = VhSamplePixel(*image, 5, 5, 3, 2);
    // The diagonals lie two pixels from the centre, hence 5 - 2 = 3.
    EXPECT_EQ(darkest[0], 3);
    EXPECT_EQ(darkest[1], 3);
    EXPECT_EQ(VhErrorCodeOf([&] { VhSamplePixel(*image, 0, 0, 6, 0); }), VhArgErr);
    // In this mode the window is not shifted inwards as at the corner above: around (1, 1) it
    // would leave the image, and that is an error.
    EXPECT_EQ(VhErrorCodeOf([&] { VhSamplePixel(*image, 1, 1, 5, 2); }), VhIndexError);
    PixMapToolsPixMap tiny = Coordinates(2, 2);
    // The window cannot fit into 2 by 2 pixels even when shifted, and the pixel's own value comes
    // back; a mean over both columns would be 0.5.
    EXPECT_EQ(VhSamplePixel(*tiny, 1, 0, 1, 0)[0], 1);
}

TEST(VhPixMapTools, PatchImagesAndTheirWhiteRest)
{
    struct Row
    {
        const char* name;
        int32_t layout;
        int32_t width, height;
        bool byColumns;
    };
    // A negative layout fixes the number of columns and fills row by row; a positive one fixes the
    // number of rows and fills column by column. Ten patches need 4 by 3 cells in all three cases,
    // leaving two cells over.
    const Row rows[] = {
        {"near-square by columns", 0, 4, 3, true},
        {"four columns by rows", -4, 4, 3, false},
        {"three rows by columns", 3, 4, 3, true},
    };
    VhMatrix colors(3, 10, VhColorTypeRGB);
    // Red runs from 0 to 90 and identifies the patch; none of these colours can be mistaken for
    // the white of the spare cells.
    for (int32_t k = 0; k < 10; ++k)
        colors.SetColumn(k, VhVector(3, VhColorTypeRGB, 10.0 * k, 0, 0));
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        PixMapToolsPixMap image = PixMapToolsNewPixMap();
        VhMakePatchImage(*image, colors, row.layout);
        ASSERT_EQ(image->GetWidth(), row.width);
        ASSERT_EQ(image->GetHeight(), row.height);
        for (int32_t k = 0; k < row.width * row.height; ++k)
        {
            // Patch 5 lands at (5 / 3, 5 % 3) = (1, 2) when filled by columns, but at (5 % 4, 5 /
            // 4) = (1, 1) when filled by rows.
            const int32_t x = row.byColumns ? k / row.height : k % row.width;
            const int32_t y = row.byColumns ? k % row.height : k / row.width;
            const VhVector pixel = image->GetPixel(x, y);
            if (k < 10)
                EXPECT_EQ(pixel[0], 10.0 * k) << k;
            else
                EXPECT_EQ(pixel[0] + pixel[1] + pixel[2], 3 * 255.0) << k;
        }
    }
}

TEST(VhPixMapTools, ChannelViews)
{
    struct Row
    {
        const char* name;
        VhColorType type;
        int32_t view;
        std::vector<uint8_t> expected;
    };
    const VhColorType six = VhColorTypeNCLR(6);
    // The last two digits of a three-digit view are a channel counted from 0. From 100 that
    // channel is kept alone, from 200 it is shown as grey or as black ink, and from 300 it is
    // cleared. Views 2 and 3 keep the first four or three channels. Views that do not apply leave
    // the pixels unchanged.
    const std::vector<Row> rows = {
        {"magenta as black ink", VhColorTypeCMYK, 201, {0, 0, 0, 20}},
        {"green as grey", VhColorTypeRGB, 201, {20, 20, 20}},
        {"cyan alone", VhColorTypeCMYK, 100, {10, 0, 0, 0}},
        {"red alone keeps nothing else", VhColorTypeRGB, 100, {10, 0, 0}},
        {"yellow cleared", VhColorTypeCMYK, 302, {10, 20, 0, 40}},
        {"four process inks", six, 2, {10, 20, 30, 40, 0, 0}},
        {"three channels", six, 3, {10, 20, 30, 0, 0, 0}},
        {"an unknown view", VhColorTypeCMYK, 7, {10, 20, 30, 40}},
        {"a channel beyond the image", VhColorTypeCMYK, 105, {10, 20, 30, 40}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The view is applied at one and at two bytes per channel, then converted back, so one
        // list of expected bytes serves both depths.
        for (const int32_t format : {1, 2})
        {
            PixMapToolsPixMap image = PixMapToolsNewPixMap();
            image->Create(2, 1, row.type, 1, 0, -1);
            const int32_t n = image->GetChannelCount();
            std::vector<uint8_t> bytes;
            for (int32_t p = 0; p < 2; ++p)
                for (int32_t c = 0; c < n; ++c)
                    bytes.push_back(uint8_t(10 * (c + 1)));
            SetPixelBytes(*image, bytes);
            image->ConvertFormat(format);
            VhApplyChannelView(*image, row.view);
            image->ConvertFormat(1);
            const std::string result = Bytes(*image);
            // Skips the first pixel's n bytes and compares the second, which also shows that the
            // view is applied beyond the first pixel.
            EXPECT_EQ(result.substr(size_t(n)),
                      std::string(row.expected.begin(), row.expected.end()));
        }
    }
    PixMapToolsPixMap gray = PixMapToolsNewPixMap();
    gray->Create(1, 1, VhColorTypeGray, 1, 0, 9);
    // A grey image is refused for this view, and the byte compared afterwards shows that it was
    // left untouched.
    EXPECT_EQ(VhErrorCodeOf([&] { VhApplyChannelView(*gray, 200); }), VhFormatErr);
    EXPECT_EQ(Bytes(*gray), "\x09");
}

TEST(VhPixMapTools, ChannelInfoComesFromTheColorantTable)
{
    VhObjectPtr<VhICCProfile> profile(new VhICCProfile, true);
    profile->GetHeader().deviceClass = VhICCClassPrinter;
    profile->GetHeader().pcs = VhColorTypeLab;
    auto* table = new VhColorantTableTag(VhFourCC("clrt"));
    table->SetCount(6);
    const char* names[6] = {"Cyan", "Magenta", "Yellow", "Black", "Orange", "Green"};
    for (int32_t i = 0; i < 6; ++i)
    {
        table->SetName(i, names[i]);
        // The values differ for each ink, so a record taken from the wrong table entry would be
        // noticed.
        table->SetPCSValue(i, VhVector(3, VhColorTypeLab, 50.0 + i, 10.0 * i, -5.0 * i));
    }
    profile->AddTag(table, true);

    PixMapToolsPixMap rgb = PixMapToolsNewPixMap();
    rgb->Create(1, 1, VhColorTypeRGB, 1, 0, 0);
    // A three-channel image gets no resources at all, so the pointer can still be null after the
    // call.
    VhSetChannelInfoFromProfile(*profile, *rgb, false);
    EXPECT_EQ(rgb->GetImageResources(), nullptr);

    PixMapToolsPixMap image = PixMapToolsNewPixMap();
    image->Create(1, 1, VhColorTypeNCLR(6), 1, 0, 0);
    VhSetChannelInfoFromProfile(*profile, *image, false);
    ASSERT_NE(image->GetImageResources(), nullptr);
    const VhRefArray<VhString> inks = image->GetImageResources()->GetAlphaChannelNames();
    // Six colorants less the four process inks leave two extra channels, so index 0 here is table
    // entry 4.
    ASSERT_EQ(inks.GetCount(), 2);
    EXPECT_STREQ(inks.GetAt(0).CStr(), "Orange");
    EXPECT_STREQ(inks.GetAt(1).CStr(), "Green");
    const VhRefArray<VhPhotoShopDisplayInfo> records =
        image->GetImageResources()->GetChannelDisplayInfo();
    ASSERT_EQ(records.GetCount(), 2);
    // Green is table entry 5, set to L 55, a 50, b -25. The tolerance allows for rounding in the
    // stored record.
    const VhVector green = VhPhotoShopColorToVector(records.GetAt(1).color);
    EXPECT_EQ(green.GetType(), VhColorTypeLab);
    EXPECT_NEAR(green[0], 55.0, 0.5);
    EXPECT_NEAR(green[1], 50.0, 0.5);
    EXPECT_EQ(records.GetAt(1).opacity, 0);
    EXPECT_EQ(records.GetAt(1).kind, 2);
}

TEST(VhPixMapTools, NoStreamForAFileNoImageClassReads)
{
    const std::filesystem::path path = VhTestFolder() / "notes.txt";
    // The file really exists, so the null result comes from its content and not from a missing
    // path. Failure is reported by null rather than by an exception, which callers must check.
    VhWriteTestFile(path, "not an image");
    EXPECT_EQ(VhPixMapStreamForFile(path.string().c_str()), nullptr);
    EXPECT_EQ(VhPixMapStreamForFile(""), nullptr);
}
