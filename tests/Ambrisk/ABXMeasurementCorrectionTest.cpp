#include "ABXMeasurementCorrection.h"
#include "AmbriskEngineApi.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
const char* const kCommandFogra29 = "/usr/share/color/icc/FOGRA29L.ti3";

// A correction object holding FOGRA29L the given number of times.
ABXMeasurementCorrection* CommandCorrection(int32_t sets)
{
    auto* correction = static_cast<ABXMeasurementCorrection*>(VhNewVhCorrectionRef());
    for (int32_t i = 0; i < sets; ++i)
        EXPECT_EQ(VhDoCorrection(correction, "AddFile", kCommandFogra29, nullptr, nullptr), 0);
    return correction;
}

struct CommandStep
{
    const char* keyword;
    const char* value;
    int32_t result;
};
} // namespace

TEST(ABXMeasurementCorrectionTest, CommandRows)
{
    struct CommandRow
    {
        const char* name;
        int32_t sets;
        std::vector<CommandStep> steps;
        int32_t setsAfter;
    };
    const std::vector<CommandRow> rows = {
        {"a keyword in another case", 1, {{"smooth", "", VhArgErr}}, 1},
        {"no keyword", 1, {{"", "anything", 0}}, 1},
        {"WhiteMode is no keyword", 1, {{"WhiteMode", "1", VhArgErr}}, 1},
        {"merge on one set", 1, {{"Merge", "", 0}}, 1},
        {"merge on two sets", 2, {{"Merge", "", 0}}, 1},
        {"averaging of two", 2, {{"Averaging", "", 0}}, 1},
        {"an averaging word outside the four",
         2,
         {{"AveragingMode", "Mean", 0}, {"Averaging", "", VhArgErr}},
         2},
        {"a redundancy word outside the four",
         1,
         {{"RedundancyMode", "mean", 0}, {"Redundancy", "", VhArgErr}},
         1},
        {"tone value on the defaults", 1, {{"ToneValue", "", VhArgErr}}, 1},
        {"white on the defaults", 1, {{"White", "", VhBufferTooSmall}}, 1},
        {"white on two sets",
         2,
         {{"WhiteColor", "95 0 -2", 0}, {"White", "", VhArgErr}},
         2},
        {"colour space not of the CIE class",
         1,
         {{"ColorSpacePCS", "CMYK", 0}, {"ColorSpace", "", VhColorErr}},
         1},
        {"colour space on no sets", 0, {{"ColorSpace", "", VhIndexError}}, 0},
        {"black overprint by default", 1, {{"BlackOverprint", "", 0}}, 1}};
    for (const CommandRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        ABXMeasurementCorrection* correction = CommandCorrection(row.sets);
        for (const CommandStep& step : row.steps)
        {
            SCOPED_TRACE(step.keyword);
            EXPECT_EQ(VhDoCorrection(correction, step.keyword, step.value, nullptr, nullptr),
                      step.result);
        }
        EXPECT_EQ(correction->GetData().GetCount(), row.setsAfter);
        VhFreeVhCorrectionRef(correction);
    }
}

TEST(ABXMeasurementCorrectionTest, OptionsAreStoredAndRemoved)
{
    ABXMeasurementCorrection* correction = CommandCorrection(2);
    EXPECT_EQ(VhDoCorrection(correction, "SmoothAmount", "30", nullptr, nullptr), 0);
    EXPECT_EQ(correction->GetOptions().GetString("SmoothAmount", ""), VhString("30"));
    EXPECT_EQ(VhDoCorrection(correction, "SmoothAmount", "", nullptr, nullptr), 0);
    EXPECT_FALSE(correction->GetOptions().HasKey("SmoothAmount"));
    // A failing command keeps its option.
    EXPECT_EQ(VhDoCorrection(correction, "AveragingMode", "Mean", nullptr, nullptr), 0);
    EXPECT_EQ(VhDoCorrection(correction, "Averaging", "", nullptr, nullptr), VhArgErr);
    EXPECT_EQ(correction->GetOptions().GetString("AveragingMode", ""), VhString("Mean"));
    // Chart text is not kept as an option.
    const VhString text = correction->GetData().GetChart(0).WriteToString();
    const int32_t options = correction->GetOptions().GetCount();
    EXPECT_EQ(VhDoCorrection(correction, "AddData", text.CStr(), nullptr, nullptr), 0);
    EXPECT_EQ(correction->GetOptions().GetCount(), options);
    EXPECT_EQ(correction->GetData().GetCount(), 3);
    // Every command selects all sets first.
    correction->GetData().Select(-1, false);
    correction->GetData().Select(1, true);
    EXPECT_EQ(VhDoCorrection(correction, "", "", nullptr, nullptr), 0);
    EXPECT_EQ(correction->GetData().SelectedCount(), 3);
    VhFreeVhCorrectionRef(correction);
}

TEST(ABXMeasurementCorrectionTest, ColorSpaceConvertsSetZero)
{
    ABXMeasurementCorrection* correction = CommandCorrection(2);
    EXPECT_EQ(VhDoCorrection(correction, "ColorSpacePCS", "XYZ", nullptr, nullptr), 0);
    EXPECT_EQ(VhDoCorrection(correction, "ColorSpace", "", nullptr, nullptr), 0);
    EXPECT_EQ(correction->GetData().GetChart(0).FindDataType(VhColorClassCIE), VhColorTypeXYZ);
    int32_t measuredType = 0;
    EXPECT_EQ(VhCorrectionGetDataInfo(correction, nullptr, nullptr, nullptr, nullptr,
                                      &measuredType),
              0);
    EXPECT_EQ(static_cast<VhColorType>(measuredType), VhColorTypeXYZ);
    EXPECT_EQ(correction->GetData().GetCIEData(1).GetType(), VhColorTypeLab);
    VhFreeVhCorrectionRef(correction);
}

TEST(ABXMeasurementCorrectionTest, SaveFileSavesSetZero)
{
    ABXMeasurementCorrection* correction = CommandCorrection(1);
    VhMatrix device(4, 2, VhColorTypeCMYK), lab(3, 2, VhColorTypeLab);
    device.Fill(50.0);
    lab.Fill(40.0);
    const VhString small = VhColorChart(device, lab, nullptr).WriteToString();
    EXPECT_EQ(VhDoCorrection(correction, "AddData", small.CStr(), nullptr, nullptr), 0);
    correction->GetData().Select(-1, false);
    correction->GetData().Select(1, true);
    const std::string path = (VhTestFolder() / "set0.txt").string();
    EXPECT_EQ(VhDoCorrection(correction, "SaveFile", path.c_str(), nullptr, nullptr), 0);
    EXPECT_EQ(correction->GetData().GetCount(), 2);
    const VhColorChart saved{VhFileSpec(VhString(path.c_str()))};
    EXPECT_EQ(saved.GetData(VhColorClassCIE).GetCols(), 1485);
    EXPECT_EQ(correction->GetOptions().GetString("SaveFile", ""), VhString(path.c_str()));
    VhFreeVhCorrectionRef(correction);
}

// A CxF3 file reads through the flat function as any other measurement file: its first
// specification with measured colours, spectra before Lab.
TEST(ABXMeasurementCorrectionTest, ReadDataTakesACxFFile)
{
    VhCorrectionRef correction = VhNewVhCorrectionRef();
    VhFileSpec spec(VhString(VH_TEST_DATA_DIR "/cxf/written_cmyk_lab_refl.cxf"));
    EXPECT_EQ(VhCorrectionReadData(correction, &spec), 0);
    int32_t samples = 0, deviceChannels = 0, measuredChannels = 0, deviceType = 0, type = 0;
    EXPECT_EQ(VhCorrectionGetDataInfo(correction, &samples, &deviceChannels, &measuredChannels,
                                      &deviceType, &type),
              0);
    EXPECT_EQ(samples, 3);
    EXPECT_EQ(deviceChannels, 4);
    EXPECT_EQ(measuredChannels, 36);
    EXPECT_EQ(deviceType, int32_t(VhColorTypeCMYK));
    EXPECT_EQ(type, int32_t(VhColorTypeRefl));
    VhFreeVhCorrectionRef(correction);
}
