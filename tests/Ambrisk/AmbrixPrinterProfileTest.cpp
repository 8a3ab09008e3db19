#include "AmbrixProfiler.h"

#include "../VhColor/VhTi3TestTools.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhICCProfile.h"
#include "VhObjectPtr.h"
#include "VhTestSupport.h"
#include "VhTrafo.h"
#include "VhVectorDataSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace
{
const char* const kFogra = "/usr/share/color/icc/FOGRA29L.ti3";

fs::path ReferenceProfile()
{
    return fs::path(VH_LUT_PROFILES_DIR) / "fogra29_v2.icc";
}

void SetData(AmbrixProfiler& profiler, const VhMatrix& device, const VhMatrix& measured)
{
    VhVectorDataSet deviceSet{}, measuredSet{};
    VhInitVectorDataSetFromMatrix(&deviceSet, &device);
    VhInitVectorDataSetFromMatrix(&measuredSet, &measured);
    profiler.SetDCSData(device.GetCols(), &deviceSet);
    profiler.SetPCSData(measured.GetCols(), &measuredSet);
}

struct Check
{
    double max = 99.0;
    double mean = 99.0;
};

// ArgyllCMS's own comparison of a profile's absolute colorimetric table with measurements.
Check ProfCheck(const fs::path& ti3, const fs::path& profile)
{
    const VhCommandResult run = VhRunCommand("profcheck -k " + VhQuoted(ti3) + " " +
                                             VhQuoted(profile));
    Check check;
    const size_t at = run.output.find("max. =");
    if (run.status != 0 || at == std::string::npos) return check;
    std::sscanf(run.output.c_str() + at, "max. = %lf, avg. = %lf", &check.max, &check.mean);
    return check;
}

// The device values of a chart as an ArgyllCMS target file, for fakeread.
void WriteTi1(const fs::path& path, const VhMatrix& cmyk)
{
    std::ofstream out(path);
    out << "CTI1\n\nDESCRIPTOR \"drift\"\nKEYWORD \"COLOR_REP\"\nCOLOR_REP \"CMYK\"\n\n"
           "NUMBER_OF_FIELDS 5\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K\n"
           "END_DATA_FORMAT\n\nNUMBER_OF_SETS "
        << cmyk.GetCols() << "\nBEGIN_DATA\n";
    for (int32_t j = 0; j < cmyk.GetCols(); ++j)
        out << j + 1 << ' ' << cmyk(0, j) << ' ' << cmyk(1, j) << ' ' << cmyk(2, j) << ' '
            << cmyk(3, j) << '\n';
    out << "END_DATA\n";
}

// A press that drifted from the reference profile: ArgyllCMS looks the FOGRA29 device values up
// in the colprof profile after a power on cyan (lighter) and on black (heavier).
struct DriftedPress
{
    fs::path ti3;
    VhMatrix cmyk, lab;
};

const DriftedPress& Drifted()
{
    static const DriftedPress press = [] {
        DriftedPress made;
        const fs::path folder = VhTestHome() / "drift";
        fs::create_directories(folder);
        VhMatrix cmyk, lab;
        ReadTi3(kFogra, cmyk, lab);
        WriteTi1(folder / "drift.ti1", cmyk);
        const VhCommandResult run =
            VhRunCommand("cd " + VhQuoted(folder) + " && fakeread -l -0 1.4 -3 0.85 " +
                         VhQuoted(ReferenceProfile()) + " drift");
        if (run.status != 0) throw std::runtime_error("fakeread failed: " + run.output);
        made.ti3 = folder / "drift.ti3";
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
    SetData(profiler, press.cmyk, press.lab);
    profiler.SetOption("RefProfile", ReferenceProfile().c_str());
    profiler.CalcLinearizePrinter(nullptr);
    const fs::path result = VhTestHome() / "drift" / "linearized.icc";
    profiler.GetProfile().WriteFile(VhFileSpec(result.c_str()), VhICCWriteVersion2, true);

    const Check before = ProfCheck(press.ti3, ReferenceProfile());
    const Check after = ProfCheck(press.ti3, result);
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
    const VhVector cmyk(4, VhColorTypeCMYK, 40.0, 30.0, 20.0, 10.0);
    const VhVector lab = before->Apply(cmyk);

    AmbrixProfiler profiler;
    SetData(profiler, press.cmyk, press.lab);
    ASSERT_EQ(profiler.SetOptionProfile("RefProfile", reference.Get()), 0);
    profiler.CalcLinearizePrinter(nullptr);

    VhObjectPtr<VhTrafo> after(reference->CreateDeviceToPCSTrafo(1, VhICCOwnTables, nullptr),
                               true);
    const VhVector again = after->Apply(cmyk);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(again[i], lab[i]) << i;
    VhObjectPtr<VhTrafo> result(
        profiler.GetProfile().CreateDeviceToPCSTrafo(1, VhICCOwnTables, nullptr), true);
    EXPECT_GT(std::abs(result->Apply(cmyk)[0] - lab[0]), 0.5);
}

TEST(AmbrixPrinterProfileTest, MissingOrMismatchedReferencesAreArgumentErrors)
{
    VhMatrix cmyk, lab;
    ReadTi3(kFogra, cmyk, lab);
    VhMatrix rgb(3, cmyk.GetCols(), VhColorTypeRGB);
    struct Row
    {
        const char* name;
        const char* type;
        const char* reference;
        bool rgbData;
    };
    const std::string ref = ReferenceProfile().string();
    const Row rows[] = {
        {"linearize without a reference", "LinearizePrinter", "", false},
        {"linearize RGB data with a CMYK reference", "LinearizePrinter", ref.c_str(), true},
        {"merge without a reference", "MergePrinter", "", false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        AmbrixProfiler profiler;
        SetData(profiler, row.rgbData ? rgb : cmyk, lab);
        profiler.SetOption("RefProfile", row.reference);
        const int32_t code = VhErrorCodeOf([&] {
            if (std::string(row.type) == "MergePrinter")
                profiler.CalcMergePrinter(nullptr);
            else
                profiler.CalcLinearizePrinter(nullptr);
        });
        EXPECT_EQ(code, VhArgErr);
        EXPECT_EQ(profiler.GetProfile().GetTagCount(), 0);
        EXPECT_EQ(profiler.GetDeviceModel(), nullptr);
    }
}
