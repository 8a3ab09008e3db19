/*
 * Exercises the C-style profiler calls through real handles: options, sample data, device models,
 * option files, saving, mix profiles and the linking of two profile files into a transform. Small
 * owner structs hold the file-spec and profiler handles, so a failed ASSERT that leaves a test
 * early still frees them. The tests set something through the handle API and then read it back,
 * either through the option call or by casting the handle to the profiler object behind it. The
 * linking test goes through the gAmbriskPlugin table and compares the result with a device link
 * built directly. Error cases check what happens to output arguments as well as the returned code.
 */
#include "AmbriskEngineApi.h"

#include "AmbriskPlugin.h"
#include "AmbrixProfiler.h"
#include "VhDeviceLinkTrafo.h"
#include "VhFileSpec.h"
#include "VhObjectPtr.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhTestSupport.h"
#include "VhTrafo.h"
#include "VhVectorDataSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
const std::filesystem::path kProfilerFunctionsSRGB = "/usr/share/color/icc/colord/sRGB.icc";

// Owns one file-spec handle for the length of a scope. Copying is deleted because two owners would
// free the same handle twice.
struct ProfilerFunctionsSpec
{
    explicit ProfilerFunctionsSpec(const std::string& path) : ref(VhNewFileSpecRef())
    {
        VhName2FileSpec(ref, path.c_str());
    }
    ~ProfilerFunctionsSpec() { VhFreeFileSpecRef(ref); }
    ProfilerFunctionsSpec(const ProfilerFunctionsSpec&) = delete;
    ProfilerFunctionsSpec& operator=(const ProfilerFunctionsSpec&) = delete;
    VhFileSpecRef ref;
};

// Owns a plain or a mix profiler handle; both kinds are released through the same free call, so
// the destructor need not remember which one was made.
struct Profiler
{
    explicit Profiler(bool mix = false) : ref(mix ? VhNewMixProfilerRef() : VhNewVhProfilerRef()) {}
    ~Profiler() { VhFreeVhProfilerRef(ref); }
    Profiler(const Profiler&) = delete;
    Profiler& operator=(const Profiler&) = delete;
    // The cast is unchecked and does no adjustment, so the handle must really point at an
    // AmbrixProfiler. It lets tests look at state that they set through the handle calls.
    AmbrixProfiler& Object() { return *static_cast<AmbrixProfiler*>(ref); }
    VhProfilerRef ref;
};

int32_t RampSample(int32_t index, double* values, void*)
{
    // Writes 37 values whatever the caller expects, so this callback may only be paired with a
    // data set of at least 37 channels, as in the tooWide set below.
    for (int32_t c = 0; c < 37; ++c)
        values[c] = index;
    return 0;
}

std::string Option(VhProfilerRef profiler, const char* key)
{
    // The buffer starts zeroed and the check does not stop the test, so a failing call that writes
    // nothing yields an empty string instead of stray bytes. An answer has to fit 1024 characters
    // including its terminator.
    char answer[1024] = {};
    EXPECT_EQ(VhGetProfilerOption(profiler, key, answer), 0);
    return answer;
}
} // namespace

TEST(AmbriskProfilerFunctionsTest, ReservedOptionKeys)
{
    Profiler profiler;
    EXPECT_EQ(Option(nullptr, "Version"), "1.9.114, build 19086");
    // The reserved keys are case-sensitive; "version" is an ordinary option then.
    char answer[64] = "untouched";
    // An ordinary option needs a profiler to look it up in, so a null handle is an error here
    // although the reserved "Version" above was answered without one. The preset text shows that
    // the failing call leaves the buffer alone.
    EXPECT_EQ(VhGetProfilerOption(nullptr, "version", answer), VhArgErr);
    EXPECT_STREQ(answer, "untouched");
    // With a profiler, an option that was not set reads as empty text and still returns 0, which
    // Option checks.
    EXPECT_EQ(Option(profiler.ref, "version"), "");
    EXPECT_EQ(VhGetProfilerOption(profiler.ref, nullptr, answer), VhArgErr);

    EXPECT_EQ(VhSetProfilerOption(profiler.ref, "Rendering", "1"), 0);
    EXPECT_EQ(Option(profiler.ref, "Rendering"), "1");
    EXPECT_EQ(VhSetProfilerOption(nullptr, "Rendering", "1"), VhArgErr);
}

TEST(AmbriskProfilerFunctionsTest, LastErrorStringComesFromAFailedSaveOnly)
{
    Profiler profiler;
    // The call reports the bad type, yet the later save is expected to fail naming "NoSuchType",
    // so the test depends on the value being kept despite the error code.
    ASSERT_EQ(VhSetProfilerOption(profiler.ref, "ProfileType", "NoSuchType"), VhArgErr);
    // A failed computation leaves the text alone.
    VhICCProfileRef profile = VhNewICCProfileRef();
    EXPECT_EQ(VhCalcProfile(profiler.ref, profile, nullptr, nullptr), VhArgErr);
    // The text is read with a null profiler and may hold something from an earlier failed save in
    // the same process. That is why only the absence of this type's name is checked, not
    // emptiness.
    const std::string before = Option(nullptr, "LastErrorString");
    EXPECT_EQ(before.find("NoSuchType"), std::string::npos);

    ProfilerFunctionsSpec target((VhTestFolder() / "out.icc").string());
    EXPECT_EQ(VhSaveProfile(profiler.ref, target.ref, nullptr, nullptr), VhArgErr);
    EXPECT_NE(Option(nullptr, "LastErrorString").find("NoSuchType"), std::string::npos);
    // The save has to fail before it creates its target, so no partial profile is left in the
    // folder.
    EXPECT_FALSE(std::filesystem::exists(VhTestFolder() / "out.icc"));
    EXPECT_EQ(VhSaveProfile(profiler.ref, nullptr, nullptr, nullptr), VhArgErr);
    EXPECT_EQ(VhCalcProfile(profiler.ref, nullptr, nullptr, nullptr), VhArgErr);
    VhFreeICCProfileRef(profile);
}

TEST(AmbriskProfilerFunctionsTest, DataSetsReachTheProfiler)
{
    Profiler profiler;
    // Rows are channels and columns are patches. Only the fourth row is filled here, with 0, 10
    // and 20 for the three patches, which is why Get(3, 2) is expected to be 20.
    VhMatrix device(4, 3, VhColorTypeCMYK);
    for (int32_t i = 0; i < 3; ++i)
        device(3, i) = 10.0 * i;
    VhVectorDataSet deviceSet{};
    VhInitVectorDataSetFromMatrix(&deviceSet, &device);
    ASSERT_EQ(VhSetProfilerData(profiler.ref, 3, &deviceSet, nullptr), 0);
    EXPECT_EQ(profiler.Object().GetDeviceValues().GetCols(), 3);
    EXPECT_EQ(profiler.Object().GetDeviceValues().Get(3, 2), 20.0);
    // Passing null for the measured set leaves that matrix without columns instead of failing the
    // call.
    EXPECT_EQ(profiler.Object().GetMeasuredValues().GetCols(), 0);

    VhVectorDataSet tooWide{static_cast<int32_t>(VhMultichannelColorType(37)), RampSample, nullptr};
    EXPECT_EQ(VhSetProfilerData(profiler.ref, 3, &tooWide, nullptr), VhDimMismatch);
    EXPECT_EQ(VhSetProfilerData(nullptr, 3, &deviceSet, nullptr), VhArgErr);

    VhTrafoRef model = VhNewVhTrafoRef();
    ASSERT_EQ(VhSetProfilerTrafo(profiler.ref, model), 0);
    EXPECT_NE(profiler.Object().GetDeviceModel(), nullptr);
    // The caller's handle is freed while the model is still set, so the profiler may not rely on
    // that handle. Setting null afterwards clears the model and is not an error.
    VhFreeVhTrafoRef(model);
    ASSERT_EQ(VhSetProfilerTrafo(profiler.ref, nullptr), 0);
    EXPECT_EQ(profiler.Object().GetDeviceModel(), nullptr);
}

TEST(AmbriskProfilerFunctionsTest, OptionsThroughFilesAndProfiles)
{
    Profiler profiler;
    ASSERT_EQ(VhSetProfilerOption(profiler.ref, "Rendering", "3"), 0);
    ProfilerFunctionsSpec file((VhTestFolder() / "options.txt").string());
    ASSERT_EQ(VhExportProfilerOptions(profiler.ref, file.ref), 0);
    Profiler other;
    ASSERT_EQ(VhImportProfilerOptions(other.ref, file.ref), 0);
    EXPECT_EQ(Option(other.ref, "Rendering"), "3");
    // Import and export answer a null profiler with 0, unlike the option and data setters, which
    // return VhArgErr for it.
    EXPECT_EQ(VhImportProfilerOptions(nullptr, file.ref), 0);
    EXPECT_EQ(VhExportProfilerOptions(nullptr, file.ref), 0);

    ProfilerFunctionsSpec srgbFile(kProfilerFunctionsSRGB.string());
    VhICCProfileRef srgb = VhNewICCProfileRef();
    ASSERT_EQ(VhReadProfile(srgb, srgbFile.ref), 0);
    EXPECT_EQ(VhSetOptionProfile(profiler.ref, "SrcProfile", srgb), 0);
    // The same valid profile is refused under a key that is not a profile option, so the error
    // comes from the key alone.
    EXPECT_EQ(VhSetOptionProfile(profiler.ref, "NoProfile", srgb), VhArgErr);
    VhFreeICCProfileRef(srgb);

    Profiler mix(true);
    EXPECT_EQ(VhSetMixProfilerProfile(mix.ref, srgbFile.ref), 0);
    EXPECT_NE(static_cast<AmbrixMixProfiler*>(mix.ref)->GetMixTrafo(), nullptr);
    // A plain profiler is refused even with a readable file: the call has to tell the two handle
    // kinds apart.
    EXPECT_EQ(VhSetMixProfilerProfile(profiler.ref, srgbFile.ref), VhArgErr);
    EXPECT_EQ(VhSetMixProfilerProfile(mix.ref, nullptr), VhArgErr);
}

namespace
{
const char* const kLinkFunctionAdobeRGB = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";
}

TEST(AmbriskProfilerFunctionsTest, LinkProfilesToTrafoThroughTheTable)
{
    ProfilerFunctionsSpec source(kProfilerFunctionsSRGB.string());
    ProfilerFunctionsSpec destination(kLinkFunctionAdobeRGB);
    VhTrafoRef trafo = nullptr;
    ASSERT_EQ(gAmbriskPlugin->VhLinkProfiles2Trafo(&trafo, source.ref, destination.ref, 1, 1), 0);
    ASSERT_NE(trafo, nullptr);
    EXPECT_EQ(VhGetTrafoSrcType(trafo), static_cast<int32_t>(VhColorTypeRGB));
    EXPECT_EQ(VhGetTrafoDstType(trafo), static_cast<int32_t>(VhColorTypeRGB));
    // A device link of its own from the same files converts the same way.
    VhObjectPtr<VhDeviceLinkTrafo> link(
        VhCreateDeviceLinkTrafo(VhFileSpec(VhString(kProfilerFunctionsSRGB.c_str())),
                                VhFileSpec(VhString(kLinkFunctionAdobeRGB)), 1, 1),
        true);
    for (const VhVector& in : {VhVector(3, VhColorTypeRGB, 255.0, 0.0, 0.0),
                               VhVector(3, VhColorTypeRGB, 30.0, 160.0, 90.0)})
    {
        double values[3] = {in[0], in[1], in[2]};
        double out[3] = {};
        ASSERT_EQ(VhDoTrafo(trafo, values, out), 0);
        const VhVector expected = link->Apply(in);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_NEAR(out[i], expected[i], 1e-9);
    }
    VhFreeVhTrafoRef(trafo);

    struct LinkFunctionRow
    {
        const char* name;
        bool out;
        bool source;
        bool destination;
        int32_t code;
    };
    const std::vector<LinkFunctionRow> rows = {
        {"no source", true, false, true, VhArgErr},
        {"no destination", true, true, false, VhArgErr},
        {"no out", false, true, true, VhArgErr},
    };
    for (const LinkFunctionRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The address of a local serves as a recognisable non-null value that is never used as a
        // transform. With a null argument the call must return before writing its output, so the
        // value has to survive.
        VhTrafoRef untouched = &trafo;
        EXPECT_EQ(gAmbriskPlugin->VhLinkProfiles2Trafo(
                      row.out ? &untouched : nullptr, row.source ? source.ref : nullptr,
                      row.destination ? destination.ref : nullptr, 1, 1),
                  row.code);
        EXPECT_EQ(untouched, &trafo);
    }
    // A missing file is the reader's error, and no handle.
    ProfilerFunctionsSpec missing("/tmp/no-such-profile-here.icc");
    // Here the arguments are valid and only the reading fails, so the output is written: the
    // preset address must be replaced by null, in contrast to the argument errors above.
    VhTrafoRef none = &trafo;
    EXPECT_NE(gAmbriskPlugin->VhLinkProfiles2Trafo(&none, missing.ref, destination.ref, 1, 1), 0);
    EXPECT_EQ(none, nullptr);
}
