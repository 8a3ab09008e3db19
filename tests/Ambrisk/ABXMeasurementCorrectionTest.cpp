/*
 * Runs measurement corrections through the keyword and value commands of the flat interface, then
 * looks inside the object behind the handle to see which sets and options each command left. Table
 * rows pair command sequences with the results they must return. The later tests take whole files
 * through load, correction and save, and compare what comes back with the sets in memory, with the
 * input and with what LittleCMS and ArgyllCMS make of the saved file. Each test frees the
 * correction it made, and the saving helper copies out its chart before doing so.
 */
#include "ABXMeasurementCorrection.h"
#include "AmbriskEngineApi.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhTestSupport.h"
#include "../VhChart/VhIT8TestTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
const char* const kCommandFogra29 = "/usr/share/color/icc/FOGRA29L.ti3";

// A correction object holding FOGRA29L the given number of times.
ABXMeasurementCorrection* CommandCorrection(int32_t sets)
{
    // The handle is cast back to its class so that tests can reach the sets and options directly.
    // The caller owns it and must release it with VhFreeVhCorrectionRef.
    auto* correction = static_cast<ABXMeasurementCorrection*>(VhNewVhCorrectionRef());
    // With sets at 0 the loop is skipped and the object stays empty, which the row "colour space
    // on no sets" relies on. EXPECT_EQ is needed here because the ASSERT macros cannot be used in
    // a function that returns a value.
    for (int32_t i = 0; i < sets; ++i)
        EXPECT_EQ(VhDoCorrection(correction, "AddFile", kCommandFogra29, nullptr, nullptr), 0);
    return correction;
}

// One command and the code it must return, with 0 for success. Steps share one object, so an
// option set in one step is seen by the next.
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
        // Number of sets left after the last step, which tells a command that joined the sets from
        // one that refused and left them alone.
        int32_t setsAfter;
    };
    // An option is stored without a check of its word, so "AveragingMode" with "Mean" returns 0
    // and the error comes only when "Averaging" uses it. That failed averaging leaves both sets,
    // whereas a successful "Merge" or "Averaging" turns two sets into one.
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
        // Every row gets a fresh object, as options left by one row would otherwise change the
        // defaults the next one tests.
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
    // An empty value removes the key altogether instead of storing an empty text.
    EXPECT_EQ(VhDoCorrection(correction, "SmoothAmount", "", nullptr, nullptr), 0);
    EXPECT_FALSE(correction->GetOptions().HasKey("SmoothAmount"));
    // A failing command keeps its option.
    EXPECT_EQ(VhDoCorrection(correction, "AveragingMode", "Mean", nullptr, nullptr), 0);
    EXPECT_EQ(VhDoCorrection(correction, "Averaging", "", nullptr, nullptr), VhArgErr);
    EXPECT_EQ(correction->GetOptions().GetString("AveragingMode", ""), VhString("Mean"));
    // Chart text is not kept as an option.
    const VhString text = correction->GetData().GetChart(0).WriteToString();
    // The count is taken before "AddData", so the comparison below shows that the command added a
    // set, from 2 to 3, but no option.
    const int32_t options = correction->GetOptions().GetCount();
    EXPECT_EQ(VhDoCorrection(correction, "AddData", text.CStr(), nullptr, nullptr), 0);
    EXPECT_EQ(correction->GetOptions().GetCount(), options);
    EXPECT_EQ(correction->GetData().GetCount(), 3);
    // Every command selects all sets first.
    correction->GetData().Select(-1, false);
    // Only set 1 is selected now, so the 3 selected sets found below must come from the command,
    // even one with an empty keyword.
    correction->GetData().Select(1, true);
    EXPECT_EQ(VhDoCorrection(correction, "", "", nullptr, nullptr), 0);
    EXPECT_EQ(correction->GetData().SelectedCount(), 3);
    VhFreeVhCorrectionRef(correction);
}

TEST(ABXMeasurementCorrectionTest, ColorSpaceConvertsSetZero)
{
    ABXMeasurementCorrection* correction = CommandCorrection(2);
    // This only stores the target space; the sets change when "ColorSpace" runs.
    EXPECT_EQ(VhDoCorrection(correction, "ColorSpacePCS", "XYZ", nullptr, nullptr), 0);
    EXPECT_EQ(VhDoCorrection(correction, "ColorSpace", "", nullptr, nullptr), 0);
    EXPECT_EQ(correction->GetData().GetChart(0).FindDataType(VhColorClassCIE), VhColorTypeXYZ);
    int32_t measuredType = 0;
    // The caller passes null for each figure it does not want. The type reported is that of set 0,
    // the converted one.
    EXPECT_EQ(VhCorrectionGetDataInfo(correction, nullptr, nullptr, nullptr, nullptr,
                                      &measuredType),
              0);
    EXPECT_EQ(static_cast<VhColorType>(measuredType), VhColorTypeXYZ);
    // Set 1 must still be Lab, or the conversion would have reached beyond set 0.
    EXPECT_EQ(correction->GetData().GetCIEData(1).GetType(), VhColorTypeLab);
    VhFreeVhCorrectionRef(correction);
}

TEST(ABXMeasurementCorrectionTest, SaveFileSavesSetZero)
{
    ABXMeasurementCorrection* correction = CommandCorrection(1);
    // Matrices hold one colour per column and one channel per row, so this chart has 2 colours.
    // Its size differs from the 1485 of FOGRA29L, which lets the saved file show which set it came
    // from.
    VhMatrix device(4, 2, VhColorTypeCMYK), lab(3, 2, VhColorTypeLab);
    device.Fill(50.0);
    lab.Fill(40.0);
    const VhString small = VhColorChart(device, lab, nullptr).WriteToString();
    EXPECT_EQ(VhDoCorrection(correction, "AddData", small.CStr(), nullptr, nullptr), 0);
    correction->GetData().Select(-1, false);
    // Selecting only the small set must not matter: 1485 columns in the file mean set 0 was
    // written, while 2 would mean the selection was followed.
    correction->GetData().Select(1, true);
    const std::string path = (VhTestFolder() / "set0.txt").string();
    EXPECT_EQ(VhDoCorrection(correction, "SaveFile", path.c_str(), nullptr, nullptr), 0);
    EXPECT_EQ(correction->GetData().GetCount(), 2);
    const VhColorChart saved{VhFileSpec(VhString(path.c_str()))};
    EXPECT_EQ(saved.GetData(VhColorClassCIE).GetCols(), 1485);
    // Unlike the chart text of "AddData", the path is kept as an option.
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
    // A channel count of 36 shows that the spectra were taken; Lab would give 3.
    EXPECT_EQ(measuredChannels, 36);
    EXPECT_EQ(deviceType, int32_t(VhColorTypeCMYK));
    EXPECT_EQ(type, int32_t(VhColorTypeRefl));
    VhFreeVhCorrectionRef(correction);
}

namespace
{
// A measurement file through the correction commands and out again with "SaveFile".
struct ArgyllRoadRow
{
    const char* name;
    std::string input;
    // How often the input is added. Averaging rows load it twice, so that the mean of two equal
    // copies must be the input again.
    int32_t loads;
    std::vector<CommandStep> steps;
    const char* firstLine;
    // The first spectral field written, or null without spectra.
    const char* spectralField;
    // The values written are those read (averaging copies of one file).
    bool sameAsInput;
    // ArgyllCMS reads the file as its own: profcheck, spec2cie, colverify, average.
    bool argyllKind;
    // ArgyllCMS's converter of other CGATS files reads it too.
    bool txt2ti3;
};

// The published CMYK data and the spectral fixture as ArgyllCMS writes them, and the same data
// under CGATS.17 with this system's field names.
std::vector<ArgyllRoadRow> ArgyllRoadRows(const std::filesystem::path& folder)
{
    const std::string fogra = "/usr/share/color/icc/FOGRA39L.ti3";
    const std::string spectral = VH_TEST_DATA_DIR "/it8/spectral_percent.ti3";
    // Makes a CGATS.17 twin of an ArgyllCMS file by changing the identifier line and the spectral
    // field names, writes it into the folder and returns its path.
    const auto cgats = [&](const std::string& path, const char* name)
    {
        std::string text = VhReadTestFile(path);
        // The text is cut at the first line feed, which is kept, so the whole identifier line is
        // replaced and the rest stays as it was.
        text = "CGATS.17" + text.substr(text.find('\n'));
        // SPEC_380 becomes SPECTRAL_NM_380. The loop ends because the new name does not itself
        // contain "SPEC_".
        for (size_t at; (at = text.find("SPEC_")) != std::string::npos;)
            text.replace(at, 5, "SPECTRAL_NM_");
        const std::filesystem::path file = folder / name;
        VhWriteTestFile(file, text);
        return file.string();
    };
    const std::vector<CommandStep> average = {{"Averaging", "", 0}};
    // The white colour must be stored before "White" uses it. This changes the values, so rows
    // with these steps cannot be compared with their input.
    const std::vector<CommandStep> white = {{"WhiteColor", "93 0 -3", 0}, {"White", "", 0}};
    return {
        {"averaged CMYK and Lab CTI3", fogra, 2, average, "CTI3", nullptr, true, true, true},
        {"averaged spectral CTI3", spectral, 2, average, "CTI3", "SPEC_380", true, true, false},
        {"corrected spectral CTI3", spectral, 1, white, "CTI3", "SPEC_380", false, true, false},
        {"averaged CMYK and Lab CGATS.17", cgats(fogra, "fogra39.txt"), 2, average, "CGATS.17",
         nullptr, true, false, true},
        {"corrected spectral CGATS.17", cgats(spectral, "spectral.txt"), 1, white, "CGATS.17",
         "SPECTRAL_NM_380", false, false, true},
    };
}

// Runs the row and saves set 0; chart is the set as the commands left it.
std::filesystem::path ArgyllRoadSave(const ArgyllRoadRow& row, const std::filesystem::path& folder,
                                     VhColorChart& chart)
{
    auto* correction = static_cast<ABXMeasurementCorrection*>(VhNewVhCorrectionRef());
    for (int32_t i = 0; i < row.loads; ++i)
        EXPECT_EQ(VhDoCorrection(correction, "AddFile", row.input.c_str(), nullptr, nullptr), 0);
    for (const CommandStep& step : row.steps)
        EXPECT_EQ(VhDoCorrection(correction, step.keyword, step.value, nullptr, nullptr),
                  step.result)
            << step.keyword;
    // Only the first space is replaced, as in "averaged_CMYK and Lab CTI3.ti3", so the paths still
    // hold spaces and must be quoted in commands. A row name without a space would make replace
    // throw.
    const std::filesystem::path saved =
        folder / (std::string(row.name).replace(std::string(row.name).find(' '), 1, "_") + ".ti3");
    EXPECT_EQ(VhDoCorrection(correction, "SaveFile", saved.c_str(), nullptr, nullptr), 0);
    // The chart has to be read before the correction that holds it is freed.
    chart = correction->GetData().GetChart(0);
    VhFreeVhCorrectionRef(correction);
    return saved;
}

// A failing command is recorded with its output but does not stop the test, and the output is
// returned either way.
std::string ArgyllRoadRun(const std::string& command)
{
    const VhCommandResult run = VhRunCommand(command, true);
    EXPECT_EQ(run.status, 0) << command << "\n" << run.output;
    return run.output;
}

// The summary line of profcheck -k: largest, mean and RMS difference.
std::string ProfcheckSummary(const std::filesystem::path& ti3, const std::string& profile)
{
    const std::string output =
        ArgyllRoadRun("profcheck -k " + VhQuoted(ti3) + " " + VhQuoted(profile));
    const size_t at = output.find("Profile check complete");
    EXPECT_NE(at, std::string::npos) << output;
    // Without the marker the whole output is returned, so a comparison still has something to
    // show. If no line feed follows the marker, the count is too large and substr stops at the end
    // of the text.
    return at == std::string::npos ? output : output.substr(at, output.find('\n', at) - at);
}
} // namespace

// A file read as one of ArgyllCMS's kinds goes back as that kind: its identifier on the first
// line and its spectra as SPEC_nnn; any other keeps CGATS.17 and the system's field names. Our
// reader and LittleCMS read back the set as the commands left it.
TEST(ABXMeasurementCorrectionTest, SavedFilesKeepTheKindTheyWereReadAs)
{
    const std::filesystem::path folder = VhTestFolder();
    for (const ArgyllRoadRow& row : ArgyllRoadRows(folder))
    {
        SCOPED_TRACE(row.name);
        VhColorChart set;
        const std::filesystem::path saved = ArgyllRoadSave(row, folder, set);
        std::string text = VhReadTestFile(saved);
        // Carriage returns are removed so that the first line compares equal whichever line ends
        // the writer used.
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        EXPECT_EQ(text.substr(0, text.find('\n')), row.firstLine);
        // The identifier on the first line has no line feed before it, so this finds only a
        // further one lower down.
        EXPECT_FALSE(VhTestContains(text, "\nCTI"));
        if (row.spectralField)
        {
            // The tabs on both sides make this match a whole field name and not part of a longer
            // one.
            EXPECT_TRUE(VhTestContains(text, std::string("\t") + row.spectralField + "\t"));
        }
        EXPECT_FALSE(VhTestContains(text, row.argyllKind ? "SPECTRAL_NM_" : "\tSPEC_"));

        const VhColorChart back{VhFileSpec(VhString(saved.c_str()))};
        const VhColorChart input{VhFileSpec(VhString(row.input.c_str()))};
        for (const VhColorType type : {VhColorClassDevice, VhColorClassCIE})
        {
            const VhMatrix expected = set.GetData(type);
            const VhMatrix read = back.GetData(type);
            ASSERT_EQ(read.GetType(), expected.GetType());
            // The type and size are asserted first, since the loops below index both matrices by
            // the size of the one read.
            ASSERT_EQ(read.GetCols(), expected.GetCols());
            // Three decimals; spectra in percent with five.
            const double tolerance = VhIsSpectralColorType(read.GetType()) ? 0.5e-7 : 0.5e-3;
            for (int32_t c = 0; c < read.GetCols(); ++c)
                for (int32_t r = 0; r < read.GetRows(); ++r)
                {
                    // Half a unit of the last decimal is allowed. Three decimals give 0.0005; five
                    // decimals of a percentage are steps of 0.0000001 as a fraction, hence 0.5e-7.
                    // The extra 1e-12 covers floating-point error for values right at the half.
                    ASSERT_NEAR(read(r, c), expected(r, c), tolerance + 1e-12) << r << " " << c;
                    if (row.sameAsInput)
                    {
                        ASSERT_NEAR(read(r, c), input.GetData(type)(r, c), tolerance + 1e-12);
                    }
                }
        }

        // LittleCMS is an independent reader: it must find the same identifier and as many sets of
        // data as there are colours.
        const vhit8test::LcmsDump dump = vhit8test::RunLcms(saved);
        ASSERT_TRUE(dump.loaded);
        EXPECT_EQ(dump.type, row.firstLine);
        EXPECT_EQ(dump.sets, set.GetData(VhColorClassCIE).GetCols());
    }
}

// ArgyllCMS's tools open the files of its kinds, and find the values read in the averaged ones.
TEST(ABXMeasurementCorrectionTest, ArgyllReadsTheFilesOfItsKindsSavedAgain)
{
    // Only profcheck is looked for; the other ArgyllCMS tools used below are taken to be installed
    // with it.
    if (VhRunCommand("command -v profcheck").status != 0)
        GTEST_SKIP() << "ArgyllCMS not installed (scripts/install-deps.sh installs argyll)";
    const std::string profile = VH_LUT_PROFILES_DIR "/fogra39_v2.icc";
    const std::filesystem::path folder = VhTestFolder();
    for (const ArgyllRoadRow& row : ArgyllRoadRows(folder))
    {
        SCOPED_TRACE(row.name);
        VhColorChart set;
        const std::filesystem::path saved = ArgyllRoadSave(row, folder, set);
        if (row.txt2ti3)
            ArgyllRoadRun("txt2ti3 " + VhQuoted(saved) + " " + VhQuoted(folder / "converted"));
        // Rows under CGATS.17 end here, as the tools below are given only files of ArgyllCMS's own
        // kinds.
        if (!row.argyllKind) continue;
        const std::string summary = ProfcheckSummary(saved, profile);
        if (row.sameAsInput)
        {
            // The summaries are compared as text, so largest, mean and RMS difference must all
            // agree to the last printed digit.
            EXPECT_EQ(summary, ProfcheckSummary(row.input, profile));
        }
        const std::string verify =
            ArgyllRoadRun("colverify " + VhQuoted(row.input) + " " + VhQuoted(saved));
        // For corrected rows it is enough that colverify opens both files, because their values
        // are meant to differ.
        if (row.sameAsInput)
        {
            EXPECT_TRUE(VhTestContains(verify, "avg = 0.000000")) << verify;
        }
        ArgyllRoadRun("average " + VhQuoted(saved) + " " + VhQuoted(saved) + " " +
                      VhQuoted(folder / "averaged.ti3"));
        // What follows needs spectra, so the CMYK and Lab row is done.
        if (!row.spectralField) continue;
        const std::vector<std::vector<double>> lab = vhit8test::Spec2cieLab(saved);
        ASSERT_EQ(lab.size(), size_t(set.GetData(VhColorClassCIE).GetCols()));
        if (row.sameAsInput)
        {
            EXPECT_EQ(lab, vhit8test::Spec2cieLab(row.input));
            continue;
        }
        // The corrected spectra as this system takes them to Lab: the two colorimetries differ
        // by a few hundredths, a spectrum on the wrong scale by whole units.
        const VhMatrix ours = VhConvertColorMatrix(VhColorTypeLab, set.GetData(VhColorClassCIE));
        for (size_t c = 0; c < lab.size(); ++c)
        {
            // The distance is the root of the summed squares over L, a and b. Differences of 0.02
            // in each give about 0.035 and pass; 0.03 in each give about 0.052 and fail.
            double squares = 0.0;
            for (int32_t r = 0; r < 3; ++r)
                squares += std::pow(lab[c][size_t(r)] - ours(r, int32_t(c)), 2);
            EXPECT_LT(std::sqrt(squares), 0.05) << "set " << c;
        }
        // A profile is built from it.
        std::filesystem::copy_file(saved, folder / "corrected.ti3",
                                   std::filesystem::copy_options::overwrite_existing);
        // colprof takes the base name without extension, reading corrected.ti3 and writing
        // corrected.icc. That is why the file was copied to a plain name and the command runs
        // inside the folder.
        ArgyllRoadRun("cd " + VhQuoted(folder) + " && colprof -ql -bn corrected");
        EXPECT_TRUE(std::filesystem::exists(folder / "corrected.icc"));
    }
}
