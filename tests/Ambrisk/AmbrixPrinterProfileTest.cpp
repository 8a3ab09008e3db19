/*
 * Runs the printer profiler on FOGRA29 measurements and judges the resulting ICC profiles from
 * outside, with ArgyllCMS commands and LittleCMS, and from inside, through the profiler's device
 * model, options and tag count. Data travels as two matrices with one column per patch, device
 * values and Lab, which PrinterProfileSetData hands to a profiler before its options are set as
 * strings and one of the Calc methods runs. Two costly fixtures, the drifted press and the plain
 * FOGRA29 profile, are built on first use and then shared by the tests of the process, so their
 * files must stay unchanged once written. The refusal tests expect error codes and check what a
 * stopped run leaves behind.
 */
#include "AmbrixProfiler.h"

#include "../VhColor/VhTi3TestTools.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhDataBase.h"
#include "VhICCProfile.h"
#include "VhICCProfileInfo.h"
#include "VhICCTag.h"
#include "VhMergeInk2ColorTrafo.h"
#include "VhObjectPtr.h"
#include "VhTestSupport.h"
#include "VhTrafo.h"
#include "VhVectorDataSet.h"
#include "AmbrixPrinterTestTools.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace
{
const char* const kFogra = "/usr/share/color/icc/FOGRA29L.ti3";

// Returns a new path object on each call, so a c_str() taken from it is valid only within the same
// full expression. Code that stores the pointer has to keep a named string first.
fs::path ReferenceProfile()
{
    return fs::path(VH_LUT_PROFILES_DIR) / "fogra29_v2.icc";
}

// The column count of each matrix is passed as the number of patches, so column j of both matrices
// has to describe the same patch.
void PrinterProfileSetData(AmbrixProfiler& profiler, const VhMatrix& device,
                           const VhMatrix& measured)
{
    VhVectorDataSet deviceSet{}, measuredSet{};
    VhInitVectorDataSetFromMatrix(&deviceSet, &device);
    VhInitVectorDataSetFromMatrix(&measuredSet, &measured);
    profiler.SetDCSData(device.GetCols(), &deviceSet);
    profiler.SetPCSData(measured.GetCols(), &measuredSet);
}

// The absolute colorimetric device-to-PCS transform of a profile file.
class LutProfileTrafo : public VhTrafo
{
public:
    // Only the transform is kept as a member; the local handle on the profile ends with the
    // constructor.
    explicit LutProfileTrafo(const fs::path& file)
    {
        VhObjectPtr<VhICCProfile> profile(new VhICCProfile, true);
        profile->ReadFile(VhFileSpec(file.c_str()), VhICCReadAll);
        m_Trafo = VhObjectPtr<VhTrafo>(profile->CreateDeviceToPCSTrafo(3, VhICCOwnTables, nullptr),
                                       true);
    }
    // Dimensions and colour types are fixed here and not read from the file, so the class fits
    // CMYK profiles only.
    int32_t GetSrcDim() const override { return 4; }
    int32_t GetDstDim(int32_t) const override { return 3; }
    VhColorType GetSrcType() const override { return VhColorTypeCMYK; }
    VhColorType GetDstType(VhColorType) const override { return VhColorTypeLab; }
    VhVector Apply(const VhVector& in) override
    {
        VhVector lab;
        // The inner transform may answer in another colour encoding of the connection space; the
        // conversion makes the result agree with GetDstType.
        return VhConvertColor(lab, VhColorTypeLab, m_Trafo->Apply(in));
    }

private:
    VhObjectPtr<VhTrafo> m_Trafo;
};

// The device values of a chart as an ArgyllCMS target file, for fakeread.
void WriteTi1(const fs::path& path, const VhMatrix& cmyk)
{
    // The stream is flushed and closed when the function returns, which has to happen before
    // Drifted starts fakeread on the file.
    std::ofstream out(path);
    // Five fields are declared, the sample number and four inks, so each data row needs five
    // values in the order of the format line. The column count of the matrix becomes the number of
    // sets.
    out << "CTI1\n\nDESCRIPTOR \"drift\"\nKEYWORD \"COLOR_REP\"\nCOLOR_REP \"CMYK\"\n\n"
           "NUMBER_OF_FIELDS 5\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K\n"
           "END_DATA_FORMAT\n\nNUMBER_OF_SETS "
        << cmyk.GetCols() << "\nBEGIN_DATA\n";
    // Columns count from 0 and sample numbers from 1: a first column of 40, 30, 20, 10 is written
    // as "1 40 30 20 10".
    for (int32_t j = 0; j < cmyk.GetCols(); ++j)
        out << j + 1 << ' ' << cmyk(0, j) << ' ' << cmyk(1, j) << ' ' << cmyk(2, j) << ' '
            << cmyk(3, j) << '\n';
    out << "END_DATA\n";
}

// A press that drifted from the reference profile: ArgyllCMS looks the FOGRA29 device values up
// in the colprof profile after a power on cyan (lighter) and on black (heavier).
struct DriftedPress
{
    // ProfCheck reads the file while the profiler gets the matrices below; both hold the same
    // patches, so a profile is judged on the data it was made from.
    fs::path ti3;
    VhMatrix cmyk, lab;
};

// The static is initialised by the first caller and shared afterwards. If the lambda throws, the
// static stays uninitialised and the next call tries again from the start.
const DriftedPress& Drifted()
{
    static const DriftedPress press = [] {
        DriftedPress made;
        const fs::path folder = VhTestHome() / "drift";
        fs::create_directories(folder);
        VhMatrix cmyk, lab;
        // Only the inks are used from this read; the colours come from fakeread.
        ReadTi3(kFogra, cmyk, lab);
        WriteTi1(folder / "drift.ti1", cmyk);
        // fakeread takes a base name, reading drift.ti1 and writing drift.ti3 beside it, hence the
        // change of folder. The powers move the midtones and leave 0 and 100 % in place: a cyan of
        // 50 % is looked up as 0.5^1.4, about 38 %, and a black of 50 % as 0.5^0.85, about 55 %.
        const VhCommandResult run =
            VhRunCommand("cd " + VhQuoted(folder) + " && fakeread -l -0 1.4 -3 0.85 " +
                         VhQuoted(ReferenceProfile()) + " drift");
        if (run.status != 0) throw std::runtime_error("fakeread failed: " + run.output);
        made.ti3 = folder / "drift.ti3";
        // The inks are read back together with the colours instead of reusing the chart from
        // above, so the columns of both matrices match whatever order or rounding the written file
        // has.
        ReadTi3(made.ti3.string(), made.cmyk, made.lab);
        return made;
    }();
    return press;
}

} // namespace

TEST(AmbrixPrinterProfileTest, LinearizePrinterFitsADriftedPressBetterThanItsReference)
{
    const DriftedPress& press = Drifted();
    AmbrixProfiler profiler;
    PrinterProfileSetData(profiler, press.cmyk, press.lab);
    profiler.SetOption("RefProfile", ReferenceProfile().c_str());
    profiler.CalcLinearizePrinter(nullptr);
    const fs::path result = VhTestHome() / "drift" / "linearized.icc";
    profiler.GetProfile().WriteFile(VhFileSpec(result.c_str()), VhICCWriteVersion2, true);

    // Both profiles are checked against the drifted measurements. The first result shows that the
    // drift is large enough to matter; without it a small error in the second would prove little.
    const ProfCheckResult before = ProfCheck(press.ti3, ReferenceProfile());
    const ProfCheckResult after = ProfCheck(press.ti3, result);
    std::printf("profcheck -k dE2000 on the drifted press: reference mean %.3f max %.3f, "
                "linearized mean %.3f max %.3f\n",
                before.mean, before.max, after.mean, after.max);
    // The drift is a pure tone-curve change, so the corrected tables meet it almost exactly;
    // curves composed the other way round leave a mean of about 0.25 and a maximum above 1.
    EXPECT_GT(before.mean, 1.5);
    EXPECT_LT(after.mean, 0.1);
    EXPECT_LT(after.max, 0.5);
}

TEST(AmbrixPrinterProfileTest, LinearizePrinterLeavesTheReferenceAlone)
{
    const DriftedPress& press = Drifted();
    VhObjectPtr<VhICCProfile> reference(new VhICCProfile, true);
    reference->ReadFile(VhFileSpec(ReferenceProfile().c_str()), VhICCReadAll);
    VhObjectPtr<VhTrafo> before(reference->CreateDeviceToPCSTrafo(1, VhICCOwnTables, nullptr),
                                true);
    // The patch lies in the midtones on purpose of the comparison at the end: the drift does not
    // move bare paper or solids, whereas 40 % cyan shifts to about 28 %.
    const VhVector cmyk(4, VhColorTypeCMYK, 40.0, 30.0, 20.0, 10.0);
    const VhVector lab = before->Apply(cmyk);

    AmbrixProfiler profiler;
    PrinterProfileSetData(profiler, press.cmyk, press.lab);
    // The profiler gets the profile object itself and not a file name, which is what makes an
    // unwanted change to it observable here.
    ASSERT_EQ(profiler.SetOptionProfile("RefProfile", reference.Get()), 0);
    profiler.CalcLinearizePrinter(nullptr);

    // A new transform is created from the same profile after the run, so tables altered in place
    // would show in its values. Asking the earlier transform again could miss such a change.
    VhObjectPtr<VhTrafo> after(reference->CreateDeviceToPCSTrafo(1, VhICCOwnTables, nullptr),
                               true);
    const VhVector again = after->Apply(cmyk);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(again[i], lab[i]) << i;
    VhObjectPtr<VhTrafo> result(
        profiler.GetProfile().CreateDeviceToPCSTrafo(1, VhICCOwnTables, nullptr), true);
    // Index 0 is L*. The linearized profile must differ from the reference at this patch,
    // otherwise the equality above would also hold for a run that did nothing.
    EXPECT_GT(std::abs(result->Apply(cmyk)[0] - lab[0]), 0.5);
}

TEST(AmbrixPrinterProfileTest, MissingOrUnfitReferencesAreRefused)
{
    VhMatrix cmyk, lab;
    ReadTi3(kFogra, cmyk, lab);
    // The column count equals that of the Lab matrix, so the unfit part of this row is the ink
    // count and colour type and not a differing number of patches.
    VhMatrix rgb(3, cmyk.GetCols(), VhColorTypeRGB);
    // One refusal case: type selects the Calc method, rgbData selects the device matrix, and code
    // is the error expected.
    struct Row
    {
        const char* name;
        const char* type;
        const char* reference;
        bool rgbData;
        int32_t code;
    };
    // The rows store bare pointers into these two strings, which therefore have to live until the
    // loop has ended.
    const std::string ref = ReferenceProfile().string();
    const std::string version4 = (fs::path(VH_LUT_PROFILES_DIR) / "fogra29_v4.icc").string();
    const Row rows[] = {
        {"linearize without a reference", "LinearizePrinter", "", false, VhArgErr},
        {"linearize RGB data with a CMYK reference", "LinearizePrinter", ref.c_str(), true,
         VhArgErr},
        {"linearize version 4 tables", "LinearizePrinter", version4.c_str(), false,
         VhWrongDataType},
        {"merge without a reference", "MergePrinter", "", false, VhArgErr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A new profiler for each row keeps the state of one refusal from reaching the next.
        AmbrixProfiler profiler;
        PrinterProfileSetData(profiler, row.rgbData ? rgb : cmyk, lab);
        profiler.SetOption("RefProfile", row.reference);
        const int32_t code = VhErrorCodeOf([&] {
            if (std::string(row.type) == "MergePrinter")
                profiler.CalcMergePrinter(nullptr);
            else
                profiler.CalcLinearizePrinter(nullptr);
        });
        EXPECT_EQ(code, row.code);
        // A refused run leaves neither tags nor a device model, so a caller cannot take a partial
        // result for a profile.
        EXPECT_EQ(profiler.GetProfile().GetTagCount(), 0);
        EXPECT_EQ(profiler.GetDeviceModel(), nullptr);
    }
}

namespace
{
// FOGRA29 profiled once by the printer computation with a total ink of 300 %; ArgyllCMS's colprof
// made its peer at medium quality with the same limit when the tests were built.
struct FograProfiles
{
    fs::path ours;
    fs::path argyll;
};

// Built once like the drifted press, so the tests that read the profile can run in any order or
// alone.
const FograProfiles& Profiled()
{
    static const FograProfiles profiles = [] {
        FograProfiles made;
        const fs::path folder = VhTestHome() / "fogra";
        fs::create_directories(folder);
        VhMatrix cmyk, lab;
        ReadTi3(kFogra, cmyk, lab);
        AmbrixProfiler profiler;
        PrinterProfileSetData(profiler, cmyk, lab);
        profiler.SetOption("InkTotal", "300");
        // The small table sizes: 6 points per ink, 9 per Lab dimension.
        profiler.SetOption("ProfileSize", "0");
        profiler.CalcPrinter(nullptr);
        made.ours = folder / "ours.icc";
        profiler.GetProfile().WriteFile(VhFileSpec(made.ours.c_str()), VhICCWriteVersion2, true);
        made.argyll = fs::path(VH_PRINTER_PEERS_DIR) / "fogra29_qm_l300.icc";
        return made;
    }();
    return profiles;
}
} // namespace

TEST(AmbrixPrinterProfileTest, PrinterFromFogra29OpensInLittleCMSWithEveryIntent)
{
    cmsHPROFILE profile = cmsOpenProfileFromFile(Profiled().ours.c_str(), "r");
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(cmsGetDeviceClass(profile), cmsSigOutputClass);
    EXPECT_EQ(cmsGetColorSpace(profile), cmsSigCmykData);
    EXPECT_EQ(cmsGetPCS(profile), cmsSigLabData);
    // cmsReadTag parses the content of a tag, so a null result covers a tag that is present but
    // unreadable as well as one that is absent.
    for (cmsTagSignature tag : {cmsSigAToB0Tag, cmsSigAToB1Tag, cmsSigAToB2Tag, cmsSigBToA0Tag,
                                cmsSigBToA1Tag, cmsSigBToA2Tag, cmsSigGamutTag,
                                cmsSigMediaWhitePointTag})
        EXPECT_NE(cmsReadTag(profile, tag), nullptr) << std::hex << tag;
    // CMYK declared as such needs no colourant table.
    EXPECT_FALSE(cmsIsTag(profile, cmsSigColorantTableTag));
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    // The intents are 0 perceptual, 1 relative colorimetric, 2 saturation and 3 absolute
    // colorimetric. The last has no tables of its own here; LittleCMS derives it from the relative
    // ones and the media white.
    for (int intent = 0; intent < 4; ++intent)
    {
        cmsHTRANSFORM in = cmsCreateTransform(profile, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL,
                                              cmsUInt32Number(intent), 0);
        cmsHTRANSFORM out = cmsCreateTransform(lab, TYPE_Lab_DBL, profile, TYPE_CMYK_DBL,
                                               cmsUInt32Number(intent), 0);
        EXPECT_NE(in, nullptr) << intent;
        EXPECT_NE(out, nullptr) << intent;
        // EXPECT lets the loop continue after a failure, so a handle may be null at this point and
        // is tested before it is deleted.
        if (in) cmsDeleteTransform(in);
        if (out) cmsDeleteTransform(out);
    }
    cmsCloseProfile(lab);
    cmsCloseProfile(profile);
}

TEST(AmbrixPrinterProfileTest, PrinterFromFogra29ChecksBesideColprof)
{
    const fs::path ti3 = kFogra;
    const ProfCheckResult ours = ProfCheck(ti3, Profiled().ours);
    const ProfCheckResult argyll = ProfCheck(ti3, Profiled().argyll);
    std::printf("profcheck -k dE2000 on FOGRA29: ours mean %.3f max %.3f, colprof -qm mean %.3f "
                "max %.3f\n",
                ours.mean, ours.max, argyll.mean, argyll.max);
    const VhCommandResult dump = VhRunCommand("iccdump -v3 " + VhQuoted(Profiled().ours), true);
    EXPECT_EQ(dump.status, 0) << dump.output;
    // The shortened word matches both "Error" and "error", which a dump may print even when its
    // exit status is 0.
    EXPECT_EQ(dump.output.find("rror"), std::string::npos);
    // The bound follows the colprof result but never falls below a fixed floor: a peer mean of 0.3
    // gives a limit of 1.0, a peer mean of 0.8 gives 1.6.
    EXPECT_LT(ours.mean, std::max(1.0, 2.0 * argyll.mean));
    EXPECT_LT(ours.max, std::max(5.0, 2.0 * argyll.max));
}

TEST(AmbrixPrinterProfileTest, PrinterFromFogra29KeepsTheTotalInkOnALabGrid)
{
    cmsHPROFILE profile = cmsOpenProfileFromFile(Profiled().ours.c_str(), "r");
    ASSERT_NE(profile, nullptr);
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    // Three intents cover the three Lab-to-device tables; absolute colorimetric would go through
    // the relative table again.
    for (int intent = 0; intent < 3; ++intent)
    {
        cmsHTRANSFORM toDevice = cmsCreateTransform(lab, TYPE_Lab_DBL, profile, TYPE_CMYK_DBL,
                                                    cmsUInt32Number(intent), 0);
        ASSERT_NE(toDevice, nullptr);
        double worst = 0.0;
        // The grid has 33 x 33 x 33 = 35937 colours, with L* in steps of 3.125 from 0 to 100 and
        // a* and b* in steps of 8 from -128 to 128. Many lie far outside what the inks can print,
        // so the limit is also tested where colours are mapped into the gamut.
        for (int l = 0; l < 33; ++l)
            for (int a = 0; a < 33; ++a)
                for (int b = 0; b < 33; ++b)
                {
                    const cmsCIELab in{l * 100.0 / 32, -128.0 + a * 8.0, -128.0 + b * 8.0};
                    double out[4];
                    cmsDoTransform(toDevice, &in, out, 1);
                    // LittleCMS delivers CMYK doubles in percent, so the plain sum is in the unit
                    // of the InkTotal option: 80 + 70 + 70 + 60 is 280.
                    worst = std::max(worst, out[0] + out[1] + out[2] + out[3]);
                }
        std::printf("B2A%d largest total ink %.2f\n", intent, worst);
        // The limit is the 300 set in Profiled, with half a percent left for rounding in the
        // tables and their interpolation.
        EXPECT_LE(worst, 300.5) << "intent " << intent;
        cmsDeleteTransform(toDevice);
    }
    cmsCloseProfile(lab);
    cmsCloseProfile(profile);
}

// A reference profile that stores settings: the options present keep their values, a missing
// key is taken over, and the adapted model stays for every later run, which neither imports nor
// adapts again. A black generation that names nothing stops both runs before their tables, so the
// profile stays as it was while the model is kept.
TEST(AmbrixPrinterProfileTest, ReferenceModelIsAdaptedOnceAndKept)
{
    VhObjectPtr<VhICCProfile> reference(new VhICCProfile, true);
    reference->ReadFile(VhFileSpec(ReferenceProfile().c_str()), VhICCReadAll);
    // The three stored keys cover different cases: BlackGeneration is also set by the test,
    // ProfilerOptions is not set by it but has a value in the profiler, and MixInkMode has to come
    // from the profile.
    VhDataBase stored;
    stored.SetString("BlackGeneration", "GCRMax");
    stored.SetString("ProfilerOptions", "0");
    stored.SetString("MixInkMode", "2");
    VhSetProfileInfo(*reference, stored, true);

    VhMatrix cmyk, lab;
    ReadTi3(kFogra, cmyk, lab);
    AmbrixProfiler profiler;
    PrinterProfileSetData(profiler, cmyk, lab);
    ASSERT_EQ(profiler.SetOptionProfile("RefProfile", reference.Get()), 0);
    profiler.SetOption("BlackGeneration", "NoSuchSeparation");
    EXPECT_EQ(VhErrorCodeOf([&] { profiler.CalcPrinter(nullptr); }), VhArgErr);
    VhTrafo* model = profiler.GetDeviceModel();
    ASSERT_NE(model, nullptr);
    VhDataBase& options = profiler.GetOptions();
    EXPECT_EQ(options.GetString("BlackGeneration", ""), VhString("NoSuchSeparation"));
    // The test never sets this option, yet the stored "0" does not replace it: a value the
    // profiler already holds wins just like one set by a caller.
    EXPECT_EQ(options.GetString("ProfilerOptions", ""), VhString("1"));
    EXPECT_EQ(options.GetString("MixInkMode", ""), VhString("2"));
    EXPECT_EQ(profiler.GetProfile().GetTagCount(), 0);
    // The adapted model meets the measurements better than the reference alone.
    VhObjectPtr<VhTrafo> plain(reference->CreateDeviceToPCSTrafo(3, VhICCOwnTables, nullptr), true);
    // Column 700 requires a chart of at least 701 patches. It is one sample patch, not an average
    // over the chart.
    const VhVector patch = cmyk.GetColumn(700), measured = lab.GetColumn(700);
    VhVector adapted, unadapted;
    VhConvertColor(adapted, VhColorTypeLab, model->Apply(patch));
    VhConvertColor(unadapted, VhColorTypeLab, plain->Apply(patch));
    double before = 0.0, after = 0.0;
    for (int32_t i = 0; i < 3; ++i)
    {
        // Squared distances order the same way as the distances themselves, so no root is taken.
        before += (unadapted[i] - measured[i]) * (unadapted[i] - measured[i]);
        after += (adapted[i] - measured[i]) * (adapted[i] - measured[i]);
    }
    EXPECT_LE(after, before);

    // The key was imported from the reference by the first run. With it removed, a second import
    // would bring it back, so its absence after the next run shows that none took place.
    options.Remove("MixInkMode");
    EXPECT_EQ(VhErrorCodeOf([&] { profiler.CalcPrinter(nullptr); }), VhArgErr);
    // The same pointer as before means that the second run went on with the model it found.
    EXPECT_EQ(profiler.GetDeviceModel(), model);
    EXPECT_FALSE(options.HasKey("MixInkMode"));
}

// Five inks on a CMYK reference: the model lays the light cyan on the reference's colours, the
// builder goes through the fast ink model, and the colourant table carries the channel names.
TEST(AmbrixPrinterProfileTest, MergePrinterBuildsFiveInksOnACMYKReference)
{
    VhMatrix cmyk, lab;
    ReadTi3(kFogra, cmyk, lab);
    // The press is built on this transform through a plain pointer. Being declared first, the
    // transform is released after the press.
    VhObjectPtr<VhTrafo> fogra(new LutProfileTrafo(ReferenceProfile()), true);
    VhObjectPtr<VhTrafo> press(new LightCyanPress(fogra.Get()), true);
    VhMatrix device, measured;
    LightCyanChart(press.Get(), cmyk, device, measured);
    AmbrixProfiler profiler;
    PrinterProfileSetData(profiler, device, measured);
    profiler.SetOption("RefProfile", ReferenceProfile().c_str());
    // Channels count from 0, so index 4 names the fifth ink, the one the reference does not have.
    profiler.SetOption("ChannelInfo4", "Light Cyan");
    profiler.SetOption("ProfileSize", "-4");
    // The checks below use the device-to-Lab direction only, so coarse grids for the opposite
    // direction and the gamut do not affect them.
    for (const char* key : {"GridB2A0", "GridB2A1", "GridB2A2", "GridGamut"})
        profiler.SetOption(key, "3");
    profiler.CalcMergePrinter(nullptr);
    ASSERT_NE(profiler.GetDeviceModel(), nullptr);
    // The type of the model shows that the merge was computed, and not merely a four-ink reference
    // put in its place.
    EXPECT_NE(dynamic_cast<VhMergeInk2ColorTrafo*>(profiler.GetDeviceModel()), nullptr);
    const fs::path file = VhTestFolder() / "merged.icc";
    profiler.GetProfile().WriteFile(VhFileSpec(file.c_str()), VhICCWriteVersion2, true);

    cmsHPROFILE profile = cmsOpenProfileFromFile(file.c_str(), "r");
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(cmsGetColorSpace(profile), cmsSig5colorData);
    auto* names = static_cast<cmsNAMEDCOLORLIST*>(cmsReadTag(profile, cmsSigColorantTableTag));
    ASSERT_NE(names, nullptr);
    ASSERT_EQ(cmsNamedColorCount(names), 5u);
    // LittleCMS may write up to 256 characters into the name buffer; the null arguments that
    // follow skip the outputs not wanted here.
    char name[256] = {};
    cmsNamedColorInfo(names, 4, name, nullptr, nullptr, nullptr, nullptr);
    EXPECT_STREQ(name, "Light Cyan");
    // No name was set for channel 0, so "Cyan" has to be supplied by the run itself.
    cmsNamedColorInfo(names, 0, name, nullptr, nullptr, nullptr, nullptr);
    EXPECT_STREQ(name, "Cyan");

    cmsHPROFILE labProfile = cmsCreateLab4Profile(nullptr);
    // The size field of a LittleCMS format has three bits and cannot hold 8, so a size of 0
    // together with the float flag stands for doubles. Ink doubles run from 0 to 100, as in the
    // CMYK format.
    const cmsUInt32Number fiveInks = FLOAT_SH(1) | COLORSPACE_SH(PT_MCH5) | CHANNELS_SH(5) |
                                     BYTES_SH(0);
    cmsHTRANSFORM toLab = cmsCreateTransform(profile, fiveInks, labProfile, TYPE_Lab_DBL,
                                             INTENT_ABSOLUTE_COLORIMETRIC, 0);
    ASSERT_NE(toLab, nullptr);
    // The solids of the table against the press's own colours.
    double worst = 0.0;
    // Each ink is printed alone at 100 %, once through the profile and once through the press
    // model. The intent is absolute because the press colours are absolute too and include the
    // paper.
    for (int32_t channel = 0; channel < 5; ++channel)
    {
        double inks[5] = {0, 0, 0, 0, 0};
        inks[channel] = 100.0;
        cmsCIELab got;
        cmsDoTransform(toLab, inks, &got, 1);
        VhVector solid(5, VhColorTypeNCLR(5));
        solid[channel] = 100.0;
        const VhVector want = press->Apply(solid);
        const cmsCIELab expected{want[0], want[1], want[2]};
        worst = std::max(worst, cmsDeltaE(&got, &expected));
    }
    std::printf("merged five-ink profile: solids within dE %.2f of the press\n", worst);
    EXPECT_LT(worst, 3.0);
    cmsDeleteTransform(toLab);
    cmsCloseProfile(labProfile);
    cmsCloseProfile(profile);
}

TEST(AmbrixPrinterProfileTest, ReferenceGamutFileIsEmbeddedOnRequest)
{
    struct Row
    {
        const char* name;
        const char* saveProfiles;
        bool withFile;
        bool embedded;
    };
    // Embedding needs both conditions; the second and third rows each take away one of them.
    const Row rows[] = {
        {"asked for, with a file", "1", true, true},
        {"asked for, without a file", "1", false, false},
        {"not asked for", "2", true, false},
    };
    VhMatrix cmyk, lab;
    ReadTi3(kFogra, cmyk, lab);
    VhObjectPtr<VhTrafo> model(new LutProfileTrafo(ReferenceProfile()), true);
    const std::string file = VhReadTestFile(ReferenceProfile());
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        AmbrixProfiler profiler;
        PrinterProfileSetData(profiler, cmyk, lab);
        // One model serves all rows. It is declared outside the loop and so outlives each profiler
        // that receives the plain pointer.
        profiler.SetDeviceModel(model.Get());
        profiler.SetOption("ProfileSize", "-4");
        for (const char* key : {"GridB2A0", "GridB2A1", "GridB2A2", "GridGamut"})
            profiler.SetOption(key, "3");
        profiler.SetOption("SaveProfiles", row.saveProfiles);
        profiler.SetOption("RefGamutProfile", row.withFile ? ReferenceProfile().c_str() : "");
        profiler.CalcPrinter(nullptr);
        // Each row overwrites the same file, which works because the LittleCMS handle of the
        // previous row is closed by then.
        const fs::path written = VhTestFolder() / "embedding.icc";
        profiler.GetProfile().WriteFile(VhFileSpec(written.c_str()), VhICCWriteVersion2, true);
        cmsHPROFILE profile = cmsOpenProfileFromFile(written.c_str(), "r");
        ASSERT_NE(profile, nullptr);
        const auto psrc = cmsTagSignature(VhFourCC("PSRC"));
        EXPECT_EQ(cmsIsTag(profile, psrc) != 0, row.embedded);
        if (row.embedded)
        {
            // A 'data' tag: type, reserved word, binary flag, then the whole file.
            std::string raw(cmsReadRawTag(profile, psrc, nullptr, 0), '\0');
            // The first call, with a null buffer, returned only the size of the tag; this one
            // fills the string prepared with that length.
            cmsReadRawTag(profile, psrc, raw.data(), cmsUInt32Number(raw.size()));
            // The header takes 4 + 4 + 4 = 12 bytes, so a file of 1000 bytes makes a tag of 1012.
            ASSERT_EQ(raw.size(), 12 + file.size());
            EXPECT_EQ(raw.substr(0, 4), "data");
            // The flag is a big-endian 32-bit number in bytes 8 to 11, so a value of 1 shows in
            // the last of them.
            EXPECT_EQ(raw[11], 1);
            // Comparing inside EXPECT_TRUE keeps the binary content of the profile out of a
            // failure message.
            EXPECT_TRUE(raw.compare(12, std::string::npos, file) == 0);
        }
        cmsCloseProfile(profile);
    }
}

// "MeasurementCorrection" refits the adapted reference on the IT8.7/4 chart before the tables are
// built: the profile opens in LittleCMS and checks against the measurements about as well as the
// plain computation from the data. A suite of its own, as CTest runs each suite as one test and
// this one computes two whole profiles.
TEST(AmbrixPrinterProfileCorrectionTest, MeasurementCorrectionResamplesTheAdaptedReference)
{
    VhMatrix cmyk, lab;
    ReadTi3(kFogra, cmyk, lab);
    const fs::path file = VhTestHome() / "resampled.icc";
    AmbrixProfiler profiler;
    PrinterProfileSetData(profiler, cmyk, lab);
    profiler.SetOption("RefProfile", ReferenceProfile().c_str());
    profiler.SetOption("MeasurementCorrection", "1");
    // Ink limit and table size equal those in Profiled, so the comparison below reflects the
    // reference and its correction and not different settings.
    profiler.SetOption("InkTotal", "300");
    profiler.SetOption("ProfileSize", "0");
    profiler.CalcPrinter(nullptr);
    ASSERT_NE(profiler.GetDeviceModel(), nullptr);
    profiler.GetProfile().WriteFile(VhFileSpec(file.c_str()), VhICCWriteVersion2, true);

    cmsHPROFILE profile = cmsOpenProfileFromFile(file.c_str(), "r");
    ASSERT_NE(profile, nullptr);
    cmsHPROFILE labProfile = cmsCreateLab4Profile(nullptr);
    for (int intent = 0; intent < 4; ++intent)
    {
        cmsHTRANSFORM in = cmsCreateTransform(profile, TYPE_CMYK_DBL, labProfile, TYPE_Lab_DBL,
                                              cmsUInt32Number(intent), 0);
        EXPECT_NE(in, nullptr) << intent;
        if (in) cmsDeleteTransform(in);
    }
    cmsCloseProfile(labProfile);
    cmsCloseProfile(profile);

    const ProfCheckResult resampled = ProfCheck(kFogra, file);
    const ProfCheckResult plain = ProfCheck(kFogra, Profiled().ours);
    std::printf("profcheck -k dE2000 on FOGRA29: resampled on IT8.7/4 mean %.3f max %.3f, plain "
                "computation mean %.3f max %.3f\n",
                resampled.mean, resampled.max, plain.mean, plain.max);
    // A result of zeros would pass both upper bounds, so a maximum above zero is required before
    // they are tested.
    ASSERT_GT(resampled.max, 0.0);
    // The plain profile serves as the yardstick, again with a floor: a plain maximum of 2 allows
    // 5, a plain maximum of 3 allows 6.
    EXPECT_LT(resampled.mean, std::max(1.0, 2.0 * plain.mean));
    EXPECT_LT(resampled.max, std::max(5.0, 2.0 * plain.max));
}
