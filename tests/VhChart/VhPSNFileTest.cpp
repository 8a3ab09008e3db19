/*
 * Feeds texts and files to PSNFormatMatrixReader and checks the two matrices it fills, device
 * values and Lab measurements, one column per patch. ReadText runs a string through a new reader
 * and turns a thrown error into a code, so a table row can state either the expected matrices or
 * the expected failure. The second test covers reading from disk, then passes truncated and
 * randomly altered copies of kExample through the same helper. For those inputs an error code is
 * an acceptable outcome; a successful read must still give a consistent device matrix.
 */
#include "VhPSNFile.h"

#include "VhColors.h"
#include "VhFileSpec.h"
#include "VhIT8TestTools.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace vhit8test;

namespace
{
struct Read
{
    int32_t code = 0;
    VhMatrix device;
    VhMatrix measured;
};

// The reader writes through pointers into result, so result has to be declared before it and
// outlive it. The matrices are compared only when code is 0.
Read ReadText(const std::string& text)
{
    Read result;
    PSNFormatMatrixReader reader(&result.device, &result.measured);
    result.code = VhErrorCodeOf([&] { reader.ReadString(ToVh(text)); });
    return result;
}

const std::string kExample = "numPatches 2\nPatchesColorspace 1129142603\n"
                             "Patches1 1 255 0 0 0\nPatches2 2 0 127.5 0 0\n"
                             "numAcquiredPatches 2\n95.1 -0.5 2.25\n50 60 -70\n";
} // namespace

TEST(VhPSNFile, Records)
{
    struct Row
    {
        const char* name;
        std::string text;
        int32_t code;
        VhColorType type;
        std::vector<std::vector<double>> device;
        std::vector<std::vector<double>> measured;
    };
    // CMYK values are scaled from 0..255 to percent, so 127.5 becomes 127.5 / 255 * 100 = 50,
    // while RGB values stay as written. In the zero count row the 0 is passed over, 1 becomes the
    // count and 4 5 6 the single measurement. A patch beyond the announced count gives
    // VhIndexError; the other bad rows give VhFormatErr.
    const Row rows[] = {
        {"CMYK with Lab",
         kExample,
         0,
         VhColorTypeCMYK,
         {{100, 0, 0, 0}, {0, 50, 0, 0}},
         {{95.1, -0.5, 2.25}, {50, 60, -70}}},
        {"RGB keeps 0..255",
         "numPatches 1 PatchesColorspace 1380401696 Patches 1 255 128 0",
         0,
         VhColorTypeRGB,
         {{255, 128, 0}},
         {}},
        {"the patch number word is not used",
         "numPatches 2 PatchesColorspace 1129142603 Patches x 0 0 0 255 Patches 7 255 0 0 0",
         0,
         VhColorTypeCMYK,
         {{0, 0, 0, 100}, {100, 0, 0, 0}},
         {}},
        {"decimal comma",
         "numPatches 1 PatchesColorspace 1380401696 Patches 1 12,5 0 0",
         0,
         VhColorTypeRGB,
         {{12.5, 0, 0}},
         {}},
        {"a zero count is read again",
         "numPatches 1 PatchesColorspace 1380401696 Patches 1 1 2 3 numAcquiredPatches 0 1 4 5 6",
         0,
         VhColorTypeRGB,
         {{1, 2, 3}},
         {{4, 5, 6}}},
        {"other words are skipped",
         "Title foo numPatches 1 bar PatchesColorspace 1380401696 baz Patches 1 1 2 3",
         0,
         VhColorTypeRGB,
         {{1, 2, 3}},
         {}},
        {"patch before the count",
         "PatchesColorspace 1129142603 Patches 1 0 0 0 0",
         VhFormatErr,
         0,
         {},
         {}},
        {"patch before the colour space", "numPatches 1 Patches 1 0 0 0 0", VhFormatErr, 0, {}, {}},
        {"colour space without channels",
         "numPatches 1 PatchesColorspace 5 Patches 1 0",
         VhFormatErr,
         0,
         {},
         {}},
        {"measurements before the colour space",
         "numAcquiredPatches 1 50 0 0",
         VhFormatErr,
         0,
         {},
         {}},
        {"more patches than announced",
         "numPatches 1 PatchesColorspace 1380401696 Patches 1 1 2 3 Patches 2 4 5 6",
         VhIndexError,
         0,
         {},
         {}},
        {"a count the text cannot hold",
         "numPatches 2000000000 PatchesColorspace 1129142603 Patches 1 0 0 0 0",
         VhFormatErr,
         0,
         {},
         {}},
        {"a negative count",
         "numPatches -3 PatchesColorspace 1129142603 Patches 1 0 0 0 0",
         VhFormatErr,
         0,
         {},
         {}},
        {"infinity is no value",
         "numPatches 1 PatchesColorspace 1380401696 Patches 1 inf 0 0",
         VhFormatErr,
         0,
         {},
         {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const Read result = ReadText(row.text);
        ASSERT_EQ(result.code, row.code);
        // In failing rows the type and the empty lists are only placeholders.
        if (row.code != 0) continue;
        EXPECT_EQ(result.device.GetType(), row.type);
        ASSERT_EQ(result.device.GetCols(), int32_t(row.device.size()));
        // The expected lists are written patch by patch, so the outer index is the matrix column
        // and the inner one the channel row.
        for (size_t c = 0; c < row.device.size(); ++c)
            for (size_t r = 0; r < row.device[c].size(); ++r)
                EXPECT_NEAR(result.device.Get(int32_t(r), int32_t(c)), row.device[c][r], 1e-12);
        ASSERT_EQ(result.measured.GetCols(), int32_t(row.measured.size()));
        // Without measurements the type of the measured matrix is left open.
        if (!row.measured.empty())
        {
            EXPECT_EQ(result.measured.GetType(), VhColorTypeLab);
        }
        for (size_t c = 0; c < row.measured.size(); ++c)
            for (size_t r = 0; r < 3; ++r)
                EXPECT_NEAR(result.measured.Get(int32_t(r), int32_t(c)), row.measured[c][r], 1e-12);
    }
}

TEST(VhPSNFile, FilesAndDamagedTexts)
{
    const std::filesystem::path file = VhTestFolder() / "patches.psn";
    VhWriteTestFile(file, kExample);
    VhMatrix device, measured;
    PSNFormatMatrixReader reader(&device, &measured);
    reader.ReadFile(VhFileSpec(VhString(file.c_str())));
    EXPECT_EQ(device.GetCols(), 2);
    EXPECT_EQ(measured.GetCols(), 2);
    // The same reader is used again after a successful read, and a missing file must still be
    // reported as an error.
    EXPECT_NE(
        VhErrorCodeOf(
            [&] { reader.ReadFile(VhFileSpec(VhString((VhTestFolder() / "none.psn").c_str()))); }),
        0);

    // The fixed seed makes each run try the same mutations, so a failure can be repeated.
    std::mt19937 random(5);
    const char* const words[] = {
        "numPatches", "Patches", "PatchesColorspace", "numAcquiredPatches", "0", "-1", "99999",
        "1129142603", "x"};
    // Cuts at every length, from the empty text to the complete one, and so also in the middle of
    // keywords and numbers. The results are dropped: the reader just has to return or throw an
    // error that VhErrorCodeOf can catch.
    for (size_t n = 0; n <= kExample.size(); ++n)
        ReadText(kExample.substr(0, n));
    for (int round = 0; round < 300; ++round)
    {
        std::string mutated = kExample;
        for (int e = 0; e < 3; ++e)
        {
            // Neither edit shortens the text, so the size is never zero here.
            const size_t at = random() % mutated.size();
            // Inserted words are set between spaces so that they arrive as separate words; the
            // other branch overwrites one byte with any value, including zero.
            if (random() % 2)
                mutated.insert(at, std::string(" ") + words[random() % std::size(words)] + " ");
            else
                mutated[at] = char(random() % 256);
        }
        const Read result = ReadText(mutated);
        if (result.code == 0 && result.device.GetCols() > 0)
        {
            // Damage may change the colour space and still leave a readable text, so the row count
            // is checked against the type actually read, not against CMYK.
            ASSERT_EQ(result.device.GetRows(), VhColorTypeChannels(result.device.GetType()));
        }
    }
}
