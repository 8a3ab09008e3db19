/*
 * Checks how a profiler turns option text, held objects and measurement data into ICC profiles,
 * transforms and channel orders. Tests build a fresh profiler, set options or hand over data, then
 * compare the result with a value worked out separately. References returned by the getters are
 * adopted with `VhObjectPtr(..., true)`, so reference counts can be compared exactly;
 * `GetMixTrafo` is the exception and only lends its pointer. Calls expected to fail run through
 * `VhErrorCodeOf`, which gives a code to compare, with 0 for success.
 */
#include "AmbrixProfiler.h"

#include "../VhSystem/VhMonitorTestTools.h"
#include "VhChannelAnalysis.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhDataBase.h"
#include "VhError.h"
#include "VhICCProfile.h"
#include "VhObjectPtr.h"
#include "VhTestSupport.h"
#include "VhTrafo.h"
#include "VhVectorDataSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
// Both files must be installed at these absolute paths, because no test skips itself when they are
// missing. Their differing content lets the tests tell which profile was picked.
const std::filesystem::path kInputsSRGB = "/usr/share/color/icc/colord/sRGB.icc";
const std::filesystem::path kAdobe = "/usr/share/color/icc/colord/AdobeRGB1998.icc";

// The returned object carries the single reference it was created with. Callers adopt it by
// passing `true` to `VhObjectPtr`; without that flag the pointer would add a second reference and
// the counts checked below would be off by one.
VhICCProfile* ProfilerInputsReadProfile(const std::filesystem::path& path)
{
    auto* profile = new VhICCProfile;
    profile->ReadFile(VhFileSpec(path.c_str()), VhICCReadAll);
    return profile;
}

// A small RGB chart whose Lab values come from the engine's own RGB model.
std::string RGBChart()
{
    std::string text = "CGATS.17\nNUMBER_OF_FIELDS 6\nBEGIN_DATA_FORMAT\n"
                       "RGB_R RGB_G RGB_B LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n"
                       "NUMBER_OF_SETS 64\nBEGIN_DATA\n";
    // Four levels per channel give 4 x 4 x 4 = 64 rows, which has to agree with NUMBER_OF_SETS in
    // the header above.
    for (int r = 0; r < 4; ++r)
        for (int g = 0; g < 4; ++g)
            for (int b = 0; b < 4; ++b)
            {
                VhVector rgb(3, VhColorTypeRGB);
                // Steps of 85 cover the full 0 to 255 range: 0, 85, 170, 255.
                rgb[0] = r * 85.0, rgb[1] = g * 85.0, rgb[2] = b * 85.0;
                const VhVector lab = VhConvertColor(VhColorTypeLab, rgb);
                // Lab is written with four decimals, so a model built from this text can differ
                // slightly from the direct conversion. The formatted string is a temporary, and
                // its characters are copied into `text` before it goes away.
                text += VhString::Format("%g %g %g %.4f %.4f %.4f\n", rgb[0], rgb[1], rgb[2],
                                         lab[0], lab[1], lab[2])
                            .CStr();
            }
    return text + "END_DATA\n";
}
} // namespace

// Follows the reference count of one profile through set, get, clear and refusal. The test's own
// pointer accounts for 1, so anything above that belongs to the profiler or to a fetched pointer.
TEST(AmbrixProfilerInputsTest, HeldProfiles)
{
    VhObjectPtr<VhICCProfile> profile(ProfilerInputsReadProfile(kInputsSRGB), true);
    AmbrixProfiler profiler;
    EXPECT_EQ(profiler.SetOptionProfile("RefProfile", profile.Get()), 0);
    EXPECT_EQ(profile->GetRefCount(), 2);
    {
        // The getter hands out a reference of its own, giving 3: the test, the profiler and `got`.
        // Leaving this block drops the last one, which the count of 1 after clearing depends on.
        VhObjectPtr<VhICCProfile> got(profiler.GetOptionProfile("RefProfile"), true);
        EXPECT_EQ(got.Get(), profile.Get());
        EXPECT_EQ(profile->GetRefCount(), 3);
    }
    EXPECT_EQ(profiler.SetOptionProfile("RefProfile", nullptr), 0);
    EXPECT_EQ(profile->GetRefCount(), 1);
    EXPECT_EQ(profiler.GetOptionProfile("RefProfile"), nullptr);
    // Clearing releases the object but leaves the marker text in the option, so the text alone
    // does not prove that a profile is held.
    EXPECT_EQ(VhTestStr(profiler.GetOption("RefProfile", "")), AmbrixProfileRefMarker);

    // A key the profiler does not accept for profiles is refused with a code: no reference is
    // taken and no option entry appears.
    EXPECT_EQ(profiler.SetOptionProfile("MyProfile", profile.Get()), VhArgErr);
    EXPECT_EQ(profile->GetRefCount(), 1);
    EXPECT_FALSE(profiler.GetOptions().HasKey("MyProfile"));
    // A marker under a key that holds nothing names no profile.
    profiler.SetOption("ProfileInfo", AmbrixProfileRefMarker);
    EXPECT_EQ(profiler.GetOptionProfile("ProfileInfo"), nullptr);
}

// Runs one option value at a time through both the profile getter and the transform getter. The
// two can disagree: a measurement file yields no profile and no error, yet still gives a
// transform.
TEST(AmbrixProfilerInputsTest, ProfilePathsAndTheColourFolders)
{
    const std::filesystem::path shared = VhTestFolder() / "shared";
    std::filesystem::create_directories(shared / "color/icc");
    // This name exists only under the shared folder, so finding it proves that `XDG_DATA_DIRS` is
    // searched, in its `color/icc` subfolder.
    std::filesystem::copy_file(kAdobe, shared / "color/icc/SharedOnly.icc");
    const std::filesystem::path user = VhTestHome() / ".local/share/icc";
    std::filesystem::create_directories(user);
    std::filesystem::copy_file(kInputsSRGB, user / "sRGB.icc",
                               std::filesystem::copy_options::overwrite_existing);
    // Kept as a named object so that it lives through the row loop, where the bare names are
    // looked up.
    const VhTestEnvScope dataDirs("XDG_DATA_DIRS", shared.string());
    const std::string chart = (VhTestFolder() / "chart.txt").string();
    VhWriteTestFile(chart, RGBChart());
    // Monitor 0 has no display profile.
    VhScopedFakeDisplay display;
    display->AddMonitor("DP-1", VhRect(0, 0, 1920, 1080), true);

    struct Row
    {
        const char* name;
        std::string value;
        int32_t error;
        bool profile;
        bool trafo;
    };
    const Row rows[] = {
        {"absolute path", kInputsSRGB.string(), 0, true, true},
        {"bare name in the user's folder", "sRGB.icc", 0, true, true},
        {"bare name in the shared folder", "SharedOnly.icc", 0, true, true},
        {"missing profile", "NoSuchProfile.icc", VhFileNotOpen, false, false},
        {"measurement file", chart, 0, false, true},
        {"empty", "", 0, false, false},
        {"monitor", "MonitorProfile", VhNoSystemProfile, false, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        AmbrixProfiler profiler;
        profiler.SetOption("SrcProfile", row.value.c_str());
        // Starts as null because a failing call leaves the lambda before the assignment; the
        // pointer is then still valid to wrap and compare.
        VhICCProfile* profile = nullptr;
        const int32_t code =
            VhErrorCodeOf([&] { profile = profiler.GetOptionProfile("SrcProfile"); });
        VhObjectPtr<VhICCProfile> held(profile, true);
        EXPECT_EQ(code, row.error);
        EXPECT_EQ(profile != nullptr, row.profile);
        if (profile)
        {
            EXPECT_EQ(profile->GetHeader().colorSpace, uint32_t(VhColorTypeRGB));
        }
        // The monitor row ends here, so its `trafo` value is not checked.
        if (row.error == VhNoSystemProfile) continue;
        VhTrafo* trafo = nullptr;
        EXPECT_EQ(VhErrorCodeOf([&] { trafo = profiler.GetOptionTrafo("SrcProfile", 1, -3); }),
                  row.error);
        VhObjectPtr<VhTrafo> heldTrafo(trafo, true);
        EXPECT_EQ(trafo != nullptr, row.trafo);
    }
}

// `MntrID` is a zero-based index given as text. With two monitors, "1" exists but has no profile
// and "2" is out of range, and the two cases report different errors.
TEST(AmbrixProfilerInputsTest, MonitorProfileIsTheDisplayProfileOfMntrID)
{
    VhScopedFakeDisplay display;
    display->AddMonitor("DP-1", VhRect(0, 0, 1920, 1080), true).profile =
        VhFileSpec(VhString(kAdobe.c_str()));
    display->AddMonitor("DP-2", VhRect(1920, 0, 3840, 1080), false);
    struct MonitorOptionRow
    {
        const char* name;
        const char* monitor;
        int32_t error;
    };
    const MonitorOptionRow rows[] = {
        {"monitor with a profile", "0", 0},
        {"monitor without one", "1", VhNoSystemProfile},
        {"no such monitor", "2", VhIndexError},
    };
    for (const MonitorOptionRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        AmbrixProfiler profiler;
        profiler.SetOption("SrcProfile", "MonitorProfile");
        profiler.SetOption("MntrID", row.monitor);
        VhICCProfile* profile = nullptr;
        EXPECT_EQ(VhErrorCodeOf([&] { profile = profiler.GetOptionProfile("SrcProfile"); }),
                  row.error);
        VhObjectPtr<VhICCProfile> held(profile, true);
        EXPECT_EQ(profile != nullptr, row.error == 0);
        if (profile)
        {
            // The test reads its own copy of the file, so the two objects are distinct and are
            // compared by content rather than by pointer.
            VhObjectPtr<VhICCProfile> adobe(new VhICCProfile, true);
            adobe->ReadFile(VhFileSpec(VhString(kAdobe.c_str())), VhICCReadAll);
            EXPECT_EQ(profile->GetTagCount(), adobe->GetTagCount());
            EXPECT_EQ(profile->GetHeader().deviceClass, adobe->GetHeader().deviceClass);
        }
    }
}

// Builds a transform from the same chart in three ways: from a file with grid -3, from a file with
// grid 17, and from text held in another option.
TEST(AmbrixProfilerInputsTest, MeasurementModelsFromFileAndText)
{
    const std::string text = RGBChart();
    const std::string chart = (VhTestFolder() / "chart.txt").string();
    VhWriteTestFile(chart, text);
    struct Row
    {
        const char* name;
        const char* key;
        std::string value;
        int32_t grid;
    };
    const Row rows[] = {
        {"file, own model", "RefProfile", chart, -3},
        {"file, sampled", "RefProfile", chart, 17},
        {"option text", "RefProfile", "ProfileData", -3},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        AmbrixProfiler profiler;
        profiler.SetOption(row.key, row.value.c_str());
        // Set for the file rows too, where the value of `RefProfile` still names the chart file.
        profiler.SetOption("RefProfileData", text.c_str());
        VhObjectPtr<VhTrafo> model(profiler.GetOptionTrafo(row.key, 1, row.grid), true);
        ASSERT_NE(model.Get(), nullptr);
        // These greys are chart patches themselves (r = g = b), so the model is tested at measured
        // points and a tolerance of 1.0 per Lab component is enough.
        for (const double grey : {0.0, 85.0, 170.0, 255.0})
        {
            VhVector rgb(3, VhColorTypeRGB);
            rgb[0] = rgb[1] = rgb[2] = grey;
            const VhVector expected = VhConvertColor(VhColorTypeLab, rgb);
            // The model's output is converted to Lab before the comparison, so the check does not
            // depend on which colour type the model returns.
            const VhVector got = VhConvertColor(VhColorTypeLab, model->Apply(rgb));
            EXPECT_NEAR(got[0], expected[0], 1.0) << grey;
            EXPECT_NEAR(got[1], expected[1], 1.0) << grey;
            EXPECT_NEAR(got[2], expected[2], 1.0) << grey;
        }
    }
}

// Two profiles count as the same when their content matches, even as separate objects. The
// description alone must not decide, hence the profiles that share "Untitled.icc" but differ
// inside.
TEST(AmbrixProfilerInputsTest, SameProfile)
{
    VhObjectPtr<VhICCProfile> a(ProfilerInputsReadProfile(kInputsSRGB), true);
    VhObjectPtr<VhICCProfile> aAgain(ProfilerInputsReadProfile(kInputsSRGB), true);
    VhObjectPtr<VhICCProfile> b(ProfilerInputsReadProfile(kAdobe), true);
    b->SetDescriptionTag("Untitled.icc");
    VhObjectPtr<VhICCProfile> c(ProfilerInputsReadProfile(kInputsSRGB), true);
    c->SetDescriptionTag("Untitled.icc");
    c->GetHeader().renderingIntent = 1;
    VhObjectPtr<VhICCProfile> bSameName(ProfilerInputsReadProfile(kAdobe), true);
    bSameName->SetDescriptionTag("Untitled.icc");
    struct Row
    {
        const char* name;
        VhICCProfile* source;
        VhICCProfile* destination;
        bool same;
    };
    const Row rows[] = {
        {"one object", a.Get(), a.Get(), true},
        {"equal content", a.Get(), aAgain.Get(), true},
        {"same description, other content", b.Get(), c.Get(), false},
        {"same description and content", b.Get(), bSameName.Get(), true},
        {"one missing", a.Get(), nullptr, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        AmbrixProfiler profiler;
        profiler.SetOptionProfile("SrcProfile", row.source);
        profiler.SetOptionProfile("DstProfile", row.destination);
        EXPECT_EQ(profiler.IsSameProfile("SrcProfile", "DstProfile"), row.same);
        // Held profiles compare only as source against destination.
        profiler.SetOptionProfile("RefProfile", row.source);
        // Expected false even in the row where both options hold the very same object.
        EXPECT_FALSE(profiler.IsSameProfile("SrcProfile", "RefProfile"));
    }
    AmbrixProfiler profiler;
    // With neither option set the answer is true. After that plain option text is compared: one
    // side set gives false, equal text on both sides gives true.
    EXPECT_TRUE(profiler.IsSameProfile("SrcProfile", "DstProfile"));
    profiler.SetOption("SrcProfile", "a.icc");
    EXPECT_FALSE(profiler.IsSameProfile("SrcProfile", "DstProfile"));
    profiler.SetOption("DstProfile", "a.icc");
    EXPECT_TRUE(profiler.IsSameProfile("SrcProfile", "DstProfile"));
}

// An empty expected map stands for a null result, meaning that no reordering is needed. Trailing
// channels that map to themselves are cut: "0 2 1 3 4 5" becomes 0 2 1, where the leading 0 stays
// because later entries depend on their position. "0 1 2 3" is cut down to nothing.
TEST(AmbrixProfilerInputsTest, ChannelOrder)
{
    struct Row
    {
        const char* name;
        const char* value;
        std::vector<int32_t> map;
    };
    const Row rows[] = {
        {"empty", "", {}},
        {"identity", "0 1 2 3", {}},
        {"swap", "1 0 2 3", {1, 0}},
        {"trailing identity dropped", "0 2 1 3 4 5", {0, 2, 1}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        AmbrixProfiler profiler;
        profiler.SetOption("ChannelOrder", row.value);
        VhObjectPtr<VhColorOrderTrafo> order(profiler.GetChannelOrder(), true);
        if (row.map.empty())
        {
            EXPECT_EQ(order.Get(), nullptr);
            continue;
        }
        ASSERT_NE(order.Get(), nullptr);
        std::vector<int32_t> map;
        for (int32_t i = 0; i < order->GetMap().GetCount(); ++i)
            map.push_back(order->GetMap().GetAt(i));
        EXPECT_EQ(map, row.map);
    }
}

// With "auto" the order is worked out from the measured data, so device values and Lab values must
// both be set before the order is requested.
TEST(AmbrixProfilerInputsTest, ChannelOrderAutoFromData)
{
    // Paper and the four solids; "swapped" prints magenta on channel 0 and cyan on channel 1.
    const double solids[5][3] = {
        {95, 0, -2}, {55, -37, -50}, {48, 74, -3}, {89, -5, 93}, {15, 0, 0}};
    for (const bool swapped : {false, true})
    {
        SCOPED_TRACE(swapped ? "swapped" : "in order");
        // Rows are channels and columns are patches: 4 x 5 for the device values, 3 x 5 for Lab.
        VhMatrix device(4, 5, VhColorTypeCMYK), lab(3, 5, VhColorTypeLab);
        for (int32_t patch = 0; patch < 5; ++patch)
        {
            // Patch 0 stays at zero ink as paper, and patch n carries 100 on channel n - 1 only.
            if (patch > 0) device(patch - 1, patch) = 100.0;
            // When swapped, patch 1 (ink on channel 0) gets the magenta Lab values from index 2,
            // and patch 2 gets cyan from index 1. Paper, yellow and black keep their own.
            const int32_t source = swapped && patch == 1 ? 2 : swapped && patch == 2 ? 1 : patch;
            for (int32_t row = 0; row < 3; ++row)
                lab(row, patch) = solids[source][row];
        }
        AmbrixProfiler profiler;
        VhVectorDataSet set;
        // One set object describes first the device matrix and then the Lab matrix, so the device
        // data must be handed over before the set is filled again.
        profiler.SetDCSData(5, VhInitVectorDataSetFromMatrix(&set, &device));
        profiler.SetPCSData(5, VhInitVectorDataSetFromMatrix(&set, &lab));
        EXPECT_TRUE(VhMatricesEqual(profiler.GetMeasuredValues(), lab));
        profiler.SetOption("ChannelOrder", "auto");
        VhObjectPtr<VhColorOrderTrafo> order(profiler.GetChannelOrder(), true);
        EXPECT_EQ(order.Get() != nullptr, swapped);
    }
}

// The data type option is case sensitive: "RGB" converts the loaded CMY values, while "rgb" is
// ignored like an empty value and the data stays CMY.
TEST(AmbrixProfilerInputsTest, DeviceDataTypeExactCase)
{
    const std::string cmy = "CGATS.17\nNUMBER_OF_FIELDS 3\nBEGIN_DATA_FORMAT\nCMY_C CMY_M CMY_Y\n"
                            "END_DATA_FORMAT\nNUMBER_OF_SETS 2\nBEGIN_DATA\n0 0 0\n100 0 50\n"
                            "END_DATA\n";
    struct Row
    {
        const char* name;
        const char* dataType;
        VhColorType type;
    };
    const Row rows[] = {
        {"RGB converts", "RGB", VhColorTypeRGB},
        {"rgb does not", "rgb", VhColorTypeCMY},
        {"none", "", VhColorTypeCMY},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        AmbrixProfiler profiler;
        profiler.SetOption("DCSData", cmy.c_str());
        profiler.SetOption("DCSDataType", row.dataType);
        profiler.LoadMeasurementData();
        const VhMatrix& device = profiler.GetDeviceValues();
        ASSERT_EQ(device.GetCols(), 2);
        EXPECT_EQ(device.GetType(), row.type);
        if (row.type == VhColorTypeRGB)
        {
            // CMY percentages become 255 * (1 - v / 100). Patch 0 has C = 0, giving 255; patch 1
            // has C = 100, giving 0, and Y = 50, giving 127.5.
            EXPECT_NEAR(device(0, 0), 255.0, 1e-9);
            EXPECT_NEAR(device(0, 1), 0.0, 1e-9);
            EXPECT_NEAR(device(2, 1), 127.5, 1e-9);
        }
    }
}

// Without a model the getter returns null. With a model and no order it returns that same object
// and reports its source type; with an order it returns a different transform that wraps the
// reordering.
TEST(AmbrixProfilerInputsTest, DeviceModelChoice)
{
    AmbrixProfiler profiler;
    EXPECT_EQ(profiler.GetDeviceModelTrafo(0, nullptr, nullptr), nullptr);

    VhObjectPtr<VhTrafo> model(new VhDefaultColorTrafo(VhColorTypeCMYK, VhColorTypeLab), true);
    profiler.SetDeviceModel(model.Get());
    VhColorType type = 0;
    VhObjectPtr<VhTrafo> same(profiler.GetDeviceModelTrafo(0, nullptr, &type), true);
    EXPECT_EQ(same.Get(), model.Get());
    EXPECT_EQ(type, VhColorTypeCMYK);

    // With an order the model sees the channels swapped back.
    VhObjectPtr<VhColorOrderTrafo> order(new VhColorOrderTrafo, true);
    order->SetMapping("1 0");
    VhObjectPtr<VhTrafo> chained(profiler.GetDeviceModelTrafo(0, order.Get(), nullptr), true);
    ASSERT_NE(chained.Get(), model.Get());
    VhVector cyan(4, VhColorTypeCMYK);
    cyan[0] = 100.0;
    VhVector magenta(4, VhColorTypeCMYK);
    magenta[1] = 100.0;
    // Ink on channel 0 goes through the mapping "1 0" and reaches the model on channel 1, so the
    // chain given cyan must equal the bare model given magenta.
    const VhVector viaChain = chained->Apply(cyan);
    const VhVector direct = model->Apply(magenta);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_NEAR(viaChain[i], direct[i], 1e-9);

    // Other pointers still refer to the model at this point, so the test checks that the count
    // falls by one instead of expecting a fixed number.
    const int32_t held = model->GetRefCount();
    profiler.SetDeviceModel(nullptr);
    EXPECT_EQ(model->GetRefCount(), held - 1);
}

// Importing merges into the existing options: keys in the file replace old values (`ProfileSize`
// goes from 1 to 3) and others such as `InkTotal` survive. The CRLF line ends must not remain in
// the values.
TEST(AmbrixProfilerInputsTest, ImportOptionsFromSettingsFile)
{
    const std::filesystem::path file = VhTestFolder() / "settings.txt";
    VhWriteTestFile(file, "ProfileType = DeviceLink\r\nProfileSize = 3\r\n");
    AmbrixProfiler profiler;
    profiler.SetOption("ProfileSize", "1");
    profiler.SetOption("InkTotal", "300");
    profiler.ImportOptions(VhFileSpec(file.c_str()));
    EXPECT_EQ(VhTestStr(profiler.GetOption("ProfileType", "")), "DeviceLink");
    EXPECT_EQ(VhTestStr(profiler.GetOption("ProfileSize", "")), "3");
    EXPECT_EQ(VhTestStr(profiler.GetOption("InkTotal", "")), "300");

    // A profile without stored settings (a display profile has no separation either) gives its
    // colour spaces and keeps the rest.
    const int32_t count = profiler.GetOptions().GetCount();
    EXPECT_EQ(VhErrorCodeOf([&] { profiler.ImportOptions(VhFileSpec(kInputsSRGB.c_str())); }), 0);
    // Exactly two keys are new, `SrcType` and `DstType`; neither was set before, so each adds one
    // to the count.
    EXPECT_EQ(profiler.GetOptions().GetCount(), count + 2);
    EXPECT_EQ(VhTestStr(profiler.GetOption("SrcType", "")),
              VhTestStr(VhColorTypeName(VhColorTypeRGB)));
    EXPECT_EQ(VhTestStr(profiler.GetOption("DstType", "")),
              VhTestStr(VhColorTypeName(VhColorTypeXYZ)));
    EXPECT_FALSE(profiler.GetOptions().HasKey("BlackGeneration"));
    EXPECT_EQ(VhTestStr(profiler.GetOption("ProfileSize", "")), "3");
    const int32_t imported = profiler.GetOptions().GetCount();
    // An empty file spec imports nothing and leaves the number of options unchanged.
    profiler.ImportOptions(VhFileSpec());
    EXPECT_EQ(profiler.GetOptions().GetCount(), imported);
}

TEST(AmbrixProfilerInputsTest, MixProfile)
{
    AmbrixMixProfiler profiler;
    EXPECT_EQ(profiler.GetMixTrafo(), nullptr);
    profiler.SetMixProfile(VhFileSpec(kInputsSRGB.c_str()));
    // No `true` here: `GetMixTrafo` lends its pointer, so `first` takes a reference of its own.
    // That keeps the old transform alive after it is replaced, which makes both the address
    // comparison and the count check below valid.
    VhObjectPtr<VhTrafo> first(profiler.GetMixTrafo());
    ASSERT_NE(first.Get(), nullptr);
    EXPECT_EQ(first->GetSrcType(), VhColorTypeRGB);
    const int32_t held = first->GetRefCount();
    profiler.SetMixProfile(VhFileSpec(kAdobe.c_str()));
    EXPECT_NE(profiler.GetMixTrafo(), first.Get());
    EXPECT_EQ(first->GetRefCount(), held - 1);
    // A file that is no profile leaves the transform in place.
    const std::filesystem::path text = VhTestFolder() / "no.icc";
    VhWriteTestFile(text, "not a profile");
    // A borrowed pointer without a reference, usable for this comparison because the failed load
    // must not replace the transform.
    VhTrafo* before = profiler.GetMixTrafo();
    EXPECT_NE(VhErrorCodeOf([&] { profiler.SetMixProfile(VhFileSpec(text.c_str())); }), 0);
    EXPECT_EQ(profiler.GetMixTrafo(), before);
}
