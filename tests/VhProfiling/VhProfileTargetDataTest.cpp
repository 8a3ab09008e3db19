/*
 * Checks how VhReadProfileTargetData finds the characterization target inside an ICC profile,
 * parses its CGATS text and fills a matrix with device values or measurements. One test compares
 * the result with the FOGRA29 file that a real profile carries. The others build a bare CMYK
 * profile in memory, attach generated CGATS text as tags and look at the numbers that come back.
 * Since each tag's text holds its own marker number, the matrix itself tells which tag was read.
 */
#include "VhProfileTargetData.h"

#include "VhDataBase.h"
#include "VhFileSpec.h"
#include "VhICCProfile.h"
#include "VhICCTag.h"
#include "VhIT8Reader.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
const char* const FograTarget = "/usr/share/color/icc/FOGRA29L.ti3";

// Two CMYK + Lab sets whose cyan and L* carry the marker.
std::string MarkedTarget(int32_t marker)
{
    std::string text = "CGATS.17\nNUMBER_OF_FIELDS 8\nBEGIN_DATA_FORMAT\n"
                       "SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K LAB_L LAB_A LAB_B\n"
                       "END_DATA_FORMAT\nNUMBER_OF_SETS 2\nBEGIN_DATA\n";
    // With marker 10 the sets are "1 10 0 0 1 10 1 2" and "2 10 0 0 2 10 1 2". Black follows the
    // set number, so the two sets differ while cyan and L* stay equal to the marker.
    for (int32_t i = 1; i <= 2; ++i)
        text += std::to_string(i) + " " + std::to_string(marker) + " 0 0 " + std::to_string(i) +
                " " + std::to_string(marker) + " 1 2\n";
    return text + "END_DATA\n";
}

// One set of 36 reflectance samples, 380 to 730 nm; the one at 560 nm differs.
std::string SpectralTarget(double others, double middle)
{
    std::string fields;
    std::string values = "1";
    // From 380 to 730 in steps of 10 gives 36 samples, which with SAMPLE_ID make the 37 fields
    // declared below. Names and values grow in the same loop, so their columns stay aligned.
    for (int32_t nm = 380; nm <= 730; nm += 10)
    {
        fields += " SPECTRAL_NM_" + std::to_string(nm);
        values += " " + std::to_string(nm == 560 ? middle : others);
    }
    return "CGATS.17\nNUMBER_OF_FIELDS 37\nBEGIN_DATA_FORMAT\nSAMPLE_ID" + fields +
           "\nEND_DATA_FORMAT\nNUMBER_OF_SETS 1\nBEGIN_DATA\n" + values + "\nEND_DATA\n";
}

void ProfileTargetDataAddTextTag(VhICCProfile& profile, uint32_t signature, const std::string& text)
{
    VhICCTag* tag = CreateICCTag(VhICCTypeText, signature);
    // The length counts the terminating zero, so the tag holds one byte more than the text.
    tag->SetData(text.c_str(), static_cast<int32_t>(text.size() + 1), 0);
    profile.AddTag(tag, true);
}

VhICCProfile* CMYKProfile()
{
    // The caller gets the reference and gives it up with Release.
    auto* profile = new VhICCProfile();
    profile->GetHeader().colorSpace = VhColorTypeCMYK;
    profile->GetHeader().pcs = VhColorTypeLab;
    return profile;
}

VhMatrix ReadFileBlock(const char* path, VhColorType type)
{
    VhMatrix block;
    // This reads the block straight from the file, without any profile, so it can serve as the
    // expected value. The type passed here picks the device or the measured columns.
    IT8Format2MatrixReader reader(block, type, nullptr, false);
    reader.ReadFile(VhFileSpec(VhString(path)));
    return block;
}

struct TagChoiceRow
{
    const char* name;
    std::vector<uint32_t> tags;
    // Bits that combine: in the table 1 prefers trg2 to targ, 2 asks for measurements, and 3 does
    // both.
    int32_t flags;
    // The tag read, by its marker; 0 for an empty result.
    int32_t marker;
};

int32_t MarkerOf(uint32_t signature)
{
    // Markers must differ from one another and from 0, which stands for an empty result. CIED is
    // the signature in the table that reaches the final 40.
    if (signature == VhICCSigCharTarget) return 10;
    if (signature == VhICCSigCharTarget2) return 20;
    if (signature == VhICCSigDeviceData) return 30;
    return 40;
}
} // namespace

// The profile colprof makes from FOGRA29L.ti3 carries that file as its 'targ' tag.
TEST(VhReadProfileTargetData, ReadsTheTargetOfAColprofProfile)
{
    VhICCProfile* profile = new VhICCProfile();
    profile->ReadFile(VhFileSpec(VhString(VH_LUT_PROFILES_DIR "/fogra29_v2.icc")), VhICCReadAll);
    VhICCTag* targ = profile->FindTag(VhICCSigCharTarget, true);
    ASSERT_NE(targ, nullptr);
    int32_t size = 0;
    const uint8_t* data = targ->GetData(&size, 0);
    const std::string file = VhReadTestFile(FograTarget);
    // The tag may be longer than the file, for instance by a terminating zero, but not shorter:
    // the comparison below reads file.size() bytes from it.
    ASSERT_GE(size, static_cast<int32_t>(file.size()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), file.size()), file);

    VhMatrix device;
    VhDataBase keywords;
    VhReadProfileTargetData(device, *profile, 0, &keywords);
    const VhMatrix expectedDevice = ReadFileBlock(FograTarget, VhColorTypeCMYK);
    EXPECT_EQ(device.GetType(), VhColorTypeCMYK);
    EXPECT_EQ(device.GetCols(), 1485);
    EXPECT_TRUE(VhMatricesEqual(device, expectedDevice));
    EXPECT_EQ(keywords.GetString("DESCRIPTOR", VhString()), VhString("FOGRA29"));

    VhMatrix measured;
    VhReadProfileTargetData(measured, *profile, VhTargetDataMeasurements, nullptr);
    // The reader settles the concrete type within the CIE class, so the test compares types with
    // this block instead of naming one.
    const VhMatrix expectedMeasured = ReadFileBlock(FograTarget, VhColorClassCIE);
    EXPECT_EQ(measured.GetType(), expectedMeasured.GetType());
    EXPECT_EQ(measured.GetCols(), 1485);
    EXPECT_TRUE(VhMatricesEqual(measured, expectedMeasured));
    profile->Release();
}

TEST(VhReadProfileTargetData, ChoosesTheTag)
{
    // The order in which tags are added does not decide: trg2 goes in first, yet targ wins unless
    // bit 1 is set. The preference falls back to targ when trg2 is missing, but without the bit a
    // lone trg2 is not used. DevD serves device values only, so asking it for measurements gives
    // an empty result.
    const TagChoiceRow rows[] = {
        {"targ only", {VhICCSigCharTarget}, 0, 10},
        {"targ only, trg2 preferred", {VhICCSigCharTarget}, 1, 10},
        {"trg2 and targ", {VhICCSigCharTarget2, VhICCSigCharTarget}, 0, 10},
        {"trg2 and targ, trg2 preferred", {VhICCSigCharTarget2, VhICCSigCharTarget}, 1, 20},
        {"trg2 and targ, measurements", {VhICCSigCharTarget2, VhICCSigCharTarget}, 3, 20},
        {"targ before DevD", {VhICCSigDeviceData, VhICCSigCharTarget}, 0, 10},
        {"DevD and CIED, device", {VhICCSigDeviceData, VhICCSigCIEData}, 0, 30},
        {"DevD and CIED, measurements", {VhICCSigDeviceData, VhICCSigCIEData}, 2, 40},
        {"DevD only, measurements", {VhICCSigDeviceData}, 2, 0},
        {"trg2 only, not preferred", {VhICCSigCharTarget2}, 0, 0},
        {"no tag", {}, 3, 0},
    };
    for (const TagChoiceRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhICCProfile* profile = CMYKProfile();
        for (uint32_t signature : row.tags)
            ProfileTargetDataAddTextTag(*profile, signature, MarkedTarget(MarkerOf(signature)));
        // Starting with one column makes the empty cases meaningful: the call has to clear the
        // matrix to reach 0 columns.
        VhMatrix out(1, 1);
        VhReadProfileTargetData(out, *profile, row.flags, nullptr);
        if (row.marker == 0)
            EXPECT_EQ(out.GetCols(), 0);
        else
        {
            ASSERT_EQ(out.GetCols(), 2);
            EXPECT_EQ(out.GetType(),
                      row.flags & VhTargetDataMeasurements ? VhColorTypeLab : VhColorTypeCMYK);
            // Columns are sets and row 0 is the first channel, cyan or L*, so both sets must show
            // the marker.
            EXPECT_EQ(out.Get(0, 0), row.marker);
            EXPECT_EQ(out.Get(0, 1), row.marker);
        }
        profile->Release();
    }
}

struct SpectralRow
{
    const char* name;
    double others;
    double middle;
    double factor;
};

// Percent is told by the sample in the middle of the spectrum.
TEST(VhReadProfileTargetData, ScalesReflectanceInPercent)
{
    // The limit is 5 and is exclusive. With the middle at exactly 5 nothing is scaled and the
    // others stay at 60, while a middle of 5.5 scales the whole spectrum, taking 0.5 to 0.005.
    const SpectralRow rows[] = {
        {"percent", 60.0, 80.0, 0.01},
        {"fractions", 0.6, 0.8, 1.0},
        {"middle at 5", 60.0, 5.0, 1.0},
        {"only the middle above 5", 0.5, 5.5, 0.01},
    };
    for (const SpectralRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhICCProfile* profile = CMYKProfile();
        ProfileTargetDataAddTextTag(*profile, VhICCSigCharTarget,
                                    SpectralTarget(row.others, row.middle));
        VhMatrix out;
        VhReadProfileTargetData(out, *profile, VhTargetDataMeasurements, nullptr);
        ASSERT_EQ(out.GetRows(), 36);
        ASSERT_EQ(out.GetCols(), 1);
        EXPECT_EQ(out.GetType(), VhColorTypeRefl);
        // Row 18 is the 560 nm sample, since (560 - 380) / 10 = 18.
        EXPECT_NEAR(out.Get(18, 0), row.middle * row.factor, 1e-9);
        EXPECT_NEAR(out.Get(0, 0), row.others * row.factor, 1e-9);
        profile->Release();
    }
}

TEST(VhReadProfileTargetData, ABrokenTargetIsTheReadersError)
{
    std::string cut = MarkedTarget(10);
    // "2 10" first occurs at the start of the second set, so the text ends after one set although
    // it announces two, and END_DATA is gone as well.
    cut.resize(cut.find("2 10"));
    VhICCProfile* profile = CMYKProfile();
    ProfileTargetDataAddTextTag(*profile, VhICCSigCharTarget, cut);
    VhMatrix out;
    const VhError error = VhErrorOf([&] { VhReadProfileTargetData(out, *profile, 0, nullptr); });
    EXPECT_EQ(error.GetCode(), VhFormatErr);
    // The message has to contain the tag's name, besides the error carrying the format code.
    EXPECT_NE(std::string(error.GetText()).find("targ"), std::string::npos) << error.GetText();
    profile->Release();
}
