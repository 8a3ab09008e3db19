/*
 * These tests make pseudo measuring devices by class name through the module manager and compare
 * their readings with a second calculation: the ink model itself, a Python script, LittleCMS, or
 * the rows of the chart file read here. The fixture registers the devices and names a profile and
 * a chart in two global settings, which have to be set before a device is opened. A reading is a
 * patch colour set on the device followed by Measure, and an empty vector stands for no reading.
 * The last tests cover failing opens, the device search and a plug-in class that takes over a
 * built-in name.
 */
#include "VhPseudoMeasDevices.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhGlobalData.h"
#include "VhMeasDevice.h"
#include "VhMeasDeviceMgr.h"
#include "VhModuleMgr.h"
#include "VhObjectPtr.h"
#include "VhSubstractiveInkTrafo.h"
#include "VhTestInstrumentHost.h"
#include "VhTestSupport.h"
#include "VhVector.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The chart must be installed on the machine that runs the tests, since expected patches are named
// by their row number in it.
constexpr const char* kPseudoTestFogra28 = "/usr/share/color/icc/FOGRA28L.ti3";

std::string PseudoTestProfile()
{
    return std::string(VH_LUT_PROFILES_DIR) + "/fogra29_v2.icc";
}

// The buffer starts zeroed, so an answer the device leaves unwritten reads as an empty string.
std::string PseudoTestAnswer(VhMeasDevice* device, const char* key, const char* value = "")
{
    char answer[64] = {};
    device->Query(key, value, answer, sizeof(answer));
    return answer;
}

// The colour has to be set first, because Measure takes none itself. The result starts as a new
// vector, so nothing of an earlier reading can pass for this one.
VhVector PseudoTestMeasure(VhMeasDevice* device, const VhVector& color)
{
    device->SetPatchColor(color);
    VhVector result;
    device->Measure(result);
    return result;
}

// The pseudo devices registered beside the test instrument, their files named by the settings.
class VhPseudoMeasDevicesTest : public VhTestInstrumentHost
{
protected:
    // The base class goes first: it replaces the module manager, and classes registered before
    // that would belong to the deleted one.
    void SetUp() override
    {
        VhTestInstrumentHost::SetUp();
        VhRegisterPseudoMeasDevices(&VhModuleMgrRegisterCallback);
        VhGlobalDataSetString(VhPseudoDeviceProfileSetting, PseudoTestProfile().c_str());
        VhGlobalDataSetString(VhPseudoDeviceFileSetting, kPseudoTestFogra28);
    }

    // Some tests point the settings at files of their own, so both are emptied here, while the
    // application still exists.
    void TearDown() override
    {
        VhGlobalDataSetString(VhPseudoDeviceProfileSetting, "");
        VhGlobalDataSetString(VhPseudoDeviceFileSetting, "");
        VhTestInstrumentHost::TearDown();
    }

    // An opened device of that class; Destroy ends it.
    static VhMeasDevice* OpenPseudo(const char* name)
    {
        // The cast is unchecked: the name must belong to a class derived from VhMeasDevice.
        auto* device = static_cast<VhMeasDevice*>(VhModuleMgr::GetInstance()->CreateObject(name));
        device->Open();
        return device;
    }
};

// Runs the same questions over the whole list of names, whatever the device reads from, so a new
// pseudo device can be covered by adding its name.
TEST_F(VhPseudoMeasDevicesTest, EveryPseudoDeviceAnswersAlike)
{
    const char* const names[] = {"Virtual Device",
                                 "Virtual Device (spectral)",
                                 "Virtual Device (gamma)",
                                 "Virtual Device (lumimeter+gamma+1Cdm2)",
                                 "Profile Device",
                                 "Profile Device (gamma)",
                                 "File Device"};
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        EXPECT_TRUE(VhMeasDeviceMgr::IsPseudoDevice(name));
        VhMeasDevice* device = OpenPseudo(name);
        EXPECT_EQ(PseudoTestAnswer(device, "Name"), name);
        for (const char* mode : {"0", "1", "5", "17"})
            EXPECT_EQ(PseudoTestAnswer(device, "SupportsMode", mode), "1");
        // The search is case-sensitive and matches just the fourth name, so that device must
        // answer "1" and the other six "0".
        EXPECT_EQ(PseudoTestAnswer(device, "Lumimeter"),
                  std::strstr(name, "lumimeter") ? "1" : "0");
        // A patch colour without channels must give an empty reading, not an error.
        EXPECT_EQ(PseudoTestMeasure(device, VhVector()).GetSize(), 0);
        const VhVector paper = PseudoTestMeasure(device, VhVector(4, VhColorTypeCMYK, 0.0, 0.0));
        // A lower bound, because the list mixes three-valued Lab and XYZ readings with a spectral
        // one, which may have more values.
        EXPECT_GE(paper.GetSize(), 3);
        device->Destroy();
    }
}

// Applies the ink model directly and expects the same numbers from both devices: the spectral one
// must return the model's reflectance, the plain one that reflectance converted to Lab.
TEST_F(VhPseudoMeasDevicesTest, VirtualDevicesReadTheDefaultInkModel)
{
    VhObjectPtr<VhCMYKInkModelTrafo> model(new VhCMYKInkModelTrafo, true);
    VhMeasDevice* lab = OpenPseudo("Virtual Device");
    VhMeasDevice* spectral = OpenPseudo("Virtual Device (spectral)");
    // An RGB patch goes through the converter's CMYK first.
    const VhVector colors[] = {VhVector(4, VhColorTypeCMYK, 0.0, 0.0, 0.0, 0.0),
                               VhVector(4, VhColorTypeCMYK, 100.0, 40.0, 0.0, 20.0),
                               VhVector(3, VhColorTypeRGB, 200.0, 30.0, 90.0)};
    for (const VhVector& color : colors)
    {
        const VhVector refl = model->Apply(VhConvertColor(VhColorTypeCMYK, color));
        const VhVector expectedLab = VhConvertColor(VhColorTypeLab, refl);
        const VhVector gotLab = PseudoTestMeasure(lab, color);
        const VhVector gotRefl = PseudoTestMeasure(spectral, color);
        // Types and sizes are asserted before the loops, which index the readings by the expected
        // size and would otherwise run past a short one.
        ASSERT_EQ(gotLab.GetType(), VhColorTypeLab);
        ASSERT_EQ(gotRefl.GetType(), refl.GetType());
        ASSERT_EQ(gotRefl.GetSize(), refl.GetSize());
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(gotLab.GetValue(i), expectedLab.GetValue(i));
        for (int32_t i = 0; i < refl.GetSize(); ++i)
            EXPECT_DOUBLE_EQ(gotRefl.GetValue(i), refl.GetValue(i));
    }
    lab->Destroy();
    spectral->Destroy();
}

// Collects the readings of five colours first, then has Python work out the formula for all of
// them in one run, so the expected values share no code with the device.
TEST_F(VhPseudoMeasDevicesTest, GammaDisplayFollowsItsFormula)
{
    const double rgb[][3] = {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {10, 128, 240}, {64, 64, 64}};
    VhMeasDevice* display = OpenPseudo("Virtual Device (gamma)");
    VhMeasDevice* meter = OpenPseudo("Virtual Device (lumimeter+gamma+1Cdm2)");
    std::string numbers;
    std::vector<VhVector> got;
    for (const auto& c : rgb)
    {
        // std::to_string writes six decimals, which loses nothing for these whole numbers.
        numbers +=
            std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]) + "\n";
        got.push_back(PseudoTestMeasure(display, VhVector(3, VhColorTypeRGB, c[0], c[1], c[2])));
        const VhVector lumi =
            PseudoTestMeasure(meter, VhVector(3, VhColorTypeRGB, c[0], c[1], c[2]));
        ASSERT_EQ(lumi.GetSize(), 3);
        EXPECT_EQ(lumi.GetValue(0), 0.0);
        // The meter reports luminance alone, in the middle value, and lies 1 above the display's
        // Y. For white the formula gives Y = 100 + 0.5 = 100.5, so the meter must read 101.5; for
        // black the two are 0.5 and 1.5.
        EXPECT_DOUBLE_EQ(lumi.GetValue(1), got.back().GetValue(1) + 1.0);
        EXPECT_EQ(lumi.GetValue(2), 0.0);
    }
    const std::filesystem::path input = VhTestFolder() / "gamma.txt";
    VhWriteTestFile(input, numbers);
    // sRGB primaries scaled to a D65 white of 100, gamma 2.2, a D65 black of 0.5 added.
    const std::string script =
        "import numpy as np, sys\n"
        "xy = lambda x, y, Y: np.array([x / y * Y, Y, (1 - x - y) / y * Y])\n"
        "P = np.column_stack([xy(0.64, 0.33, 1), xy(0.30, 0.60, 1), xy(0.15, 0.06, 1)])\n"
        "M = P * np.linalg.solve(P, xy(0.3127, 0.3290, 100))\n"
        "rgb = np.loadtxt(sys.argv[1]).reshape(-1, 3)\n"
        "xyz = (M @ ((rgb / 255.0) ** 2.2).T).T + xy(0.3127, 0.3290, 0.5)\n"
        "print('\\n'.join(repr(float(v)) for v in xyz.ravel()))\n";
    // With -c, Python counts the script itself as argv[0], so the input file arrives as argv[1].
    const VhCommandResult result =
        VhRunCommand("/usr/bin/python3 -c " + VhQuoted(script) + " " + VhQuoted(input));
    std::istringstream lines(result.output);
    // The script prints X, Y and Z for one colour after another in input order, fifteen numbers in
    // all, so a single stream is read along with both loops.
    for (size_t i = 0; i < got.size(); ++i)
    {
        EXPECT_EQ(got[i].GetType(), VhColorTypeXYZ);
        for (int32_t r = 0; r < 3; ++r)
        {
            double expected = 0.0;
            // If the script failed or printed too little, the test stops here and shows what it
            // did print.
            ASSERT_TRUE(lines >> expected) << result.output;
            EXPECT_NEAR(got[i].GetValue(r), expected, 1e-9) << i << "," << r;
        }
    }
    display->Destroy();
    meter->Destroy();
}

// Uses LittleCMS as the reference and allows a CIEDE2000 difference below 0.05 instead of equal
// numbers, as two engines round differently.
TEST_F(VhPseudoMeasDevicesTest, ProfileDeviceMatchesLittleCMSAbsoluteLab)
{
    // The corners of the device space: between them each engine interpolates its own way.
    const double cmyk[][4] = {{0, 0, 0, 0},        {100, 0, 0, 0},   {0, 100, 0, 0},
                              {0, 0, 100, 0},      {0, 0, 0, 100},   {100, 100, 0, 0},
                              {0, 100, 100, 0},    {100, 0, 100, 0}, {100, 100, 100, 0},
                              {100, 100, 100, 100}};
    cmsHPROFILE profile = cmsOpenProfileFromFile(PseudoTestProfile().c_str(), "r");
    ASSERT_NE(profile, nullptr);
    cmsHPROFILE labProfile = cmsCreateLab4Profile(nullptr);
    // TYPE_CMYK_DBL takes ink in percent from 0 to 100, the same scale as the patch colours, so
    // the rows below serve both sides unchanged.
    cmsHTRANSFORM toLab = cmsCreateTransform(profile, TYPE_CMYK_DBL, labProfile, TYPE_Lab_DBL,
                                             INTENT_ABSOLUTE_COLORIMETRIC, 0);
    VhMeasDevice* device = OpenPseudo("Profile Device");
    for (const auto& c : cmyk)
    {
        SCOPED_TRACE(testing::Message() << c[0] << " " << c[1] << " " << c[2] << " " << c[3]);
        const VhVector lab =
            PseudoTestMeasure(device, VhVector(4, VhColorTypeCMYK, c[0], c[1], c[2], c[3]));
        ASSERT_EQ(lab.GetType(), VhColorTypeLab);
        cmsCIELab oracle{};
        cmsDoTransform(toLab, c, &oracle, 1);
        const cmsCIELab ours{lab.GetValue(0), lab.GetValue(1), lab.GetValue(2)};
        EXPECT_LT(cmsCIE2000DeltaE(&ours, &oracle, 1, 1, 1), 0.05);
    }
    device->Destroy();
    cmsDeleteTransform(toLab);
    cmsCloseProfile(labProfile);
    cmsCloseProfile(profile);
}

// Checks the luminance scaling twice: against the plain profile device on the same profile, and
// against LittleCMS.
TEST_F(VhPseudoMeasDevicesTest, ProfileGammaDeviceScalesXYZByTheLuminance)
{
    // The FOGRA29 profile has no 'lumi' tag: a display profile of its own carries one.
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    // Only Y counts as luminance. With 160, a reading on the scale where white is 100 must grow by
    // 160 / 100 = 1.6.
    const cmsCIEXYZ lumi{0.0, 160.0, 0.0};
    cmsWriteTag(srgb, cmsSigLuminanceTag, &lumi);
    const std::filesystem::path path = VhTestFolder() / "lumi.icc";
    ASSERT_TRUE(cmsSaveProfileToFile(srgb, path.c_str()));
    // Replaces the fixture's profile before either device is opened, so both read the file just
    // saved.
    VhGlobalDataSetString(VhPseudoDeviceProfileSetting, path.c_str());
    VhMeasDevice* lab = OpenPseudo("Profile Device");
    VhMeasDevice* gamma = OpenPseudo("Profile Device (gamma)");
    // LittleCMS gives the absolute XYZ of the same profile.
    cmsHPROFILE xyzProfile = cmsCreateXYZProfile();
    cmsHTRANSFORM toXYZ = cmsCreateTransform(srgb, TYPE_RGB_DBL, xyzProfile, TYPE_XYZ_DBL,
                                             INTENT_ABSOLUTE_COLORIMETRIC, 0);
    const double rgb[][3] = {{255, 255, 255}, {200, 40, 90}, {30, 30, 30}};
    for (const auto& c : rgb)
    {
        const VhVector color(3, VhColorTypeRGB, c[0], c[1], c[2]);
        const VhVector xyz = PseudoTestMeasure(gamma, color);
        const VhVector viaLab = VhConvertColor(VhColorTypeXYZ, PseudoTestMeasure(lab, color));
        // TYPE_RGB_DBL expects channels from 0 to 1, while the patch colours run from 0 to 255.
        const double in[3] = {c[0] / 255.0, c[1] / 255.0, c[2] / 255.0};
        cmsCIEXYZ oracle{};
        cmsDoTransform(toXYZ, in, &oracle, 1);
        ASSERT_EQ(xyz.GetType(), VhColorTypeXYZ);
        for (int32_t i = 0; i < 3; ++i)
        {
            // White has Y = 100 by way of Lab, so 160 is expected. The tolerance is tight because
            // both readings come from the devices under test.
            EXPECT_NEAR(xyz.GetValue(i), viaLab.GetValue(i) * 1.6, 1e-6);
            // LittleCMS gives XYZ with white at Y = 1, hence the factor 160 instead of 1.6. The
            // wider tolerance leaves room for the differences between two engines. The index steps
            // through X, Y and Z in turn.
            EXPECT_NEAR(xyz.GetValue(i), (&oracle.X)[i] * 160.0, 0.5);
        }
    }
    cmsDeleteTransform(toXYZ);
    cmsCloseProfile(xyzProfile);
    cmsCloseProfile(srgb);
    lab->Destroy();
    gamma->Destroy();
}

// One patch asked of the file device. The line counts from 0 among the data rows, not from the top
// of the file.
struct PseudoFileRow
{
    const char* name;
    double cmyk[4];
    // The line of the file whose Lab is read; -1 for none.
    int line;
};

// Reads the chart with a small parser of its own, then asks the device for patches on, near and
// off its rows.
TEST_F(VhPseudoMeasDevicesTest, FileDeviceReadsTheFirstPatchWithinHalfAUnit)
{
    // The file's own rows: CMYK then Lab, read here without the engine.
    std::vector<std::vector<double>> rows;
    std::ifstream file(kPseudoTestFogra28);
    std::string line;
    bool data = false;
    while (std::getline(file, line))
    {
        // The file has DOS line ends.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The end marker is tested before a row is parsed and the begin marker after it, so
        // neither marker line is itself taken for data.
        if (line == "END_DATA") data = false;
        if (data)
        {
            std::istringstream fields(line);
            // Eleven fields are read, of which 1 to 4 are CMYK and 8 to 10 Lab. The skipped ones
            // must be numeric too, because a failed read leaves the later values at 0.
            std::vector<double> values(11);
            for (double& value : values)
                fields >> value;
            // Stored as seven values, with Lab starting at index 4, which the comparison below
            // relies on.
            rows.push_back(
                {values[1], values[2], values[3], values[4], values[8], values[9], values[10]});
        }
        if (line == "BEGIN_DATA") data = true;
    }
    // The row numbers below hold for a chart of this size, so with another one the test stops
    // here.
    ASSERT_EQ(rows.size(), 1485u);
    // The limit is inclusive and holds per channel. The third case is off by 0.4, 0.4, 0.2 and 0.5
    // from row 98 and still finds it; 0.51 in one channel alone already gives no reading.
    const PseudoFileRow cases[] = {
        {"paper", {0, 0, 0, 0}, 0},
        {"exact patch", {10, 100, 10, 0}, 98},
        {"every channel within 0.5", {10.4, 99.6, 10.2, 0.5}, 98},
        {"last patch", {40, 3, 40, 40}, 1483},
        {"a channel 0.51 away", {10, 100, 10, 0.51}, -1},
        {"no such patch", {1, 1, 1, 1}, -1},
    };
    VhMeasDevice* device = OpenPseudo("File Device");
    for (const PseudoFileRow& row : cases)
    {
        SCOPED_TRACE(row.name);
        const VhVector got =
            PseudoTestMeasure(device, VhVector(4, VhColorTypeCMYK, row.cmyk[0], row.cmyk[1],
                                               row.cmyk[2], row.cmyk[3]));
        if (row.line < 0)
        {
            EXPECT_EQ(got.GetSize(), 0);
            continue;
        }
        ASSERT_EQ(got.GetSize(), 3);
        EXPECT_EQ(got.GetType(), VhColorTypeLab);
        // Compared exactly: the device must hand on the file's Lab values without rounding or
        // interpolating.
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(got.GetValue(i), rows[static_cast<size_t>(row.line)][4 + i]);
    }
    device->Destroy();
}

// One way for a device to lack its file: which device is opened, and which setting is given what
// value beforehand.
struct PseudoOpenRow
{
    const char* name;
    const char* device;
    const char* setting;
    // The setting's value; "<garbage>" is a file of text that is neither profile nor chart.
    const char* value;
};

// An empty setting, a missing file and an unreadable file must all end in the same error code, for
// profile and chart devices alike.
TEST_F(VhPseudoMeasDevicesTest, OpenFailsWithoutItsFile)
{
    const std::filesystem::path garbage = VhTestFolder() / "garbage.txt";
    VhWriteTestFile(garbage, "this is neither a profile nor a chart\n");
    const PseudoOpenRow rows[] = {
        {"profile without setting", "Profile Device", VhPseudoDeviceProfileSetting, ""},
        {"profile file missing", "Profile Device (gamma)", VhPseudoDeviceProfileSetting,
         "/nonexistent/none.icc"},
        {"profile unreadable", "Profile Device", VhPseudoDeviceProfileSetting, "<garbage>"},
        {"file without setting", "File Device", VhPseudoDeviceFileSetting, ""},
        {"file missing", "File Device", VhPseudoDeviceFileSetting, "/nonexistent/none.ti3"},
        {"file unreadable", "File Device", VhPseudoDeviceFileSetting, "<garbage>"},
    };
    for (const PseudoOpenRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const std::string value =
            std::string(row.value) == "<garbage>" ? garbage.string() : std::string(row.value);
        VhGlobalDataSetString(row.setting, value.c_str());
        // Made here and not by OpenPseudo, because the pointer is still needed for Destroy after
        // Open has thrown.
        auto* device =
            static_cast<VhMeasDevice*>(VhModuleMgr::GetInstance()->CreateObject(row.device));
        EXPECT_EQ(VhErrorCodeOf([&] { device->Open(); }), VhMeasDeviceNotFound);
        device->Destroy();
    }
}

// One search: the chart file the setting names, and the name of the device the search must end
// with.
struct PseudoSearchRow
{
    const char* name;
    const char* file;
    const char* found;
};

// The preferences ask for the file device while a scripted instrument stands by. The search must
// succeed in every row, and falls back to the instrument when the chart cannot be opened.
TEST_F(VhPseudoMeasDevicesTest, SearchPassesOverAFileDeviceWithoutItsFile)
{
    Script("class|Meter\nanswer|Meter|Name|Meter\n");
    const PseudoSearchRow rows[] = {
        {"no file setting", "", "Meter"},
        {"file missing", "/nonexistent/none.ti3", "Meter"},
        {"file present", kPseudoTestFogra28, "File Device"},
    };
    for (const PseudoSearchRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhGlobalDataSetString(VhPseudoDeviceFileSetting, row.file);
        // Each row gets a new manager, so no device found in the row before is carried over. The
        // preferred name is written before the new manager is made.
        VhMeasDeviceMgr::DeleteInstance();
        Preferences().SetString("MeasureDeviceMgr/DeviceName", "File Device");
        VhMeasDeviceMgr* manager = VhMeasDeviceMgr::GetInstance();
        EXPECT_TRUE(manager->SearchDevice(true));
        VhString name;
        manager->GetDeviceName(name);
        EXPECT_EQ(std::string(name.CStr()), row.found);
    }
}

// The fixture has already registered the built-in class, so the scripted one is the second under
// that name. It must win, and the debug log must mention the replacement.
TEST_F(VhPseudoMeasDevicesTest, APlugInClassReplacesTheBuiltInAndSaysSo)
{
    const bool wasOn = VhDebugGetChannel(0).on;
    // The message is looked for on channel 0, which is switched on for the test and put back to
    // its earlier state afterwards.
    VhDebugSetChannel(0, true);
    std::vector<std::string> log;
    const VhDebugLineSink previous = VhDebugSetLineSink(
        [&](int32_t channel, const char* line, int32_t length)
        {
            // The text is copied by its given length, so it need not end in a zero.
            if (channel == 0) log.emplace_back(line, static_cast<size_t>(length));
            return true;
        });
    Script("class|Virtual Device\nanswer|Virtual Device|Name|the plug-in's\n");
    // The sink refers to the local log, so the previous one is put back before that goes out of
    // scope.
    VhDebugSetLineSink(previous);
    VhDebugSetChannel(0, wasOn);
    bool said = false;
    for (const std::string& line : log)
        said = said || VhTestContains(line, "'Virtual Device' registered again replaces");
    EXPECT_TRUE(said);
    auto* device =
        static_cast<VhMeasDevice*>(VhModuleMgr::GetInstance()->CreateObject("Virtual Device"));
    // The scripted answer differs from the class name, which shows whose object was created.
    EXPECT_EQ(PseudoTestAnswer(device, "Name"), "the plug-in's");
    device->Destroy();
}
} // namespace
