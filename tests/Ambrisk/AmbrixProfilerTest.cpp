/*
 * Tests a profiler's option store, its dispatch by profile type, its table grid sizes and its
 * copying. Options go in as text through SetOption or straight into GetOptions, and the results
 * are read back from the same store, from the profile or from out arguments. For the dispatch
 * tests, RecordingProfiler replaces the computing steps with entries in a list, and Clock supplies
 * made-up times, so order and timing can be checked without a real computation. Where a test runs
 * over a table, each row builds a new profiler, so no row sees the options of an earlier one.
 */
#include "AmbrixProfiler.h"

#include "VhCallbackTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhTestSupport.h"
#include "VhVectorDataSet.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// A profiler whose printer computation only records what it saw.
class RecordingProfiler : public AmbrixProfiler
{
public:
    void CalcPrinter(VhProgress*) override
    {
        // The call is recorded before the possible throw below, so a failing run still shows that
        // the computation was entered.
        calls.push_back("CalcPrinter");
        // Read during the computation, because the dispatch has to apply the profile format before
        // the type's own step runs.
        version4 = GetProfile().IsVersion4();
        tagsAtStart = GetProfile().GetTagCount();
        if (fail) VH_THROW_MSG(VhMathErr, "printer failed");
    }
    void CalcMonitor(VhProgress*) override { calls.push_back("CalcMonitor"); }
    void PostProcessProfile() override { calls.push_back("PostProcessProfile"); }
    void StoreProfilerInfo(VhICCProfile&) override
    {
        calls.push_back("StoreProfilerInfo");
        // Keeps the time as it stands at this moment. The default "-" would show if the time were
        // written only after the profiler information is stored.
        timeWhenStored = VhTestStr(GetOptions().GetString("ProfilingTime", "-"));
    }

    std::vector<std::string> calls;
    bool version4 = false;
    bool fail = false;
    int32_t tagsAtStart = -1;
    std::string timeWhenStored;
};

// Answers the given times one after another.
std::function<uint32_t()> Clock(std::vector<uint32_t> times)
{
    // The index is captured by value and moves on with each call, which needs the mutable lambda.
    // With {1000, 2234} the calls answer 1000, 2234, 2234 and so on, since the index stops at the
    // last entry. The list must not be empty, because size() - 1 would then wrap around.
    return [times, next = size_t(0)]() mutable
    { return times[std::min(next++, times.size() - 1)]; };
}
} // namespace

TEST(AmbrixProfilerTest, SetOptionResultsAndStoredValues)
{
    struct Row
    {
        const char* name;
        const char* key;
        const char* value;
        // 0 means that key and value were accepted, 3 that one of them was not. The value is
        // stored in both cases, so every row also expects to find it.
        int32_t result;
        // The name the option is found under afterwards. For a legacy key it differs from the key
        // that was set: "DLParvane" with "0.5" ends up as "DLReplaceCMY" with "0.5".
        const char* storedKey;
        const char* storedValue;
    };
    const Row rows[] = {
        {"legacy Adaption, unknown key", "Adaption", "x", 3, "Adaptation", "x"},
        {"legacy AdaptionType", "AdaptionType", "Bradford", 0, "AdaptationType", "Bradford"},
        {"legacy DLParvane", "DLParvane", "0.5", 0, "DLReplaceCMY", "0.5"},
        {"legacy DLOptimizationMode", "DLOptimizationMode", "dE00", 0, "OOGMethod", "dE00"},
        {"legacy OptimizationMode", "OptimizationMode", "dE76", 0, "OOGMethod", "dE76"},
        {"legacy DLOptimizationLimit", "DLOptimizationLimit", "2", 0, "OptimizationLimit", "2"},
        {"value Adaption", "ProfileType", "Adaption", 0, "ProfileType", "Adaptation"},
        {"known key", "SmoothA2B2", "1", 0, "SmoothA2B2", "1"},
        {"last known key", "ChannelOrder", "0 1", 0, "ChannelOrder", "0 1"},
        {"read but unknown key", "ChromaCompressionMode", "1", 3, "ChromaCompressionMode", "1"},
        {"unknown key", "NoSuchKey", "7", 3, "NoSuchKey", "7"},
        {"case of a key counts", "profilesize", "2", 3, "profilesize", "2"},
        {"numeric black generation", "BlackGeneration", "60", 0, "BlackGeneration", "60"},
        {"named black generation", "BlackGeneration", "GCRMax", 0, "BlackGeneration", "GCRMax"},
        {"empty black generation", "BlackGeneration", "", 0, "BlackGeneration", ""},
        {"unknown black generation", "BlackGeneration", "LinK", 3, "BlackGeneration", "LinK"},
        {"black generation in other case", "BlackGeneration", "gcr", 3, "BlackGeneration", "gcr"},
        {"profile type", "ProfileType", "EditProfile", 0, "ProfileType", "EditProfile"},
        {"profile type in other case", "ProfileType", "printer", 3, "ProfileType", "printer"},
        {"unknown profile type", "ProfileType", "Scanner", 3, "ProfileType", "Scanner"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        AmbrixProfiler profiler;
        EXPECT_EQ(profiler.SetOption(row.key, row.value), row.result);
        // The presence is asserted first because one row stores an empty text. The default "?"
        // below is no row's expected value, so an absent key cannot pass for a stored one.
        ASSERT_TRUE(profiler.GetOptions().HasKey(row.storedKey));
        EXPECT_EQ(VhTestStr(profiler.GetOptions().GetString(row.storedKey, "?")), row.storedValue);
        // One side is made a std::string so that the texts are compared and not the addresses of
        // two literals. A renamed key must leave no second entry under its legacy name, where the
        // two could later disagree.
        if (std::string(row.key) != row.storedKey)
        {
            EXPECT_FALSE(profiler.GetOptions().HasKey(row.key));
        }
    }
}

TEST(AmbrixProfilerTest, GetOptionStoresDefaultsThatStick)
{
    AmbrixProfiler profiler;
    // Reading an absent key stores the default that was passed. The next read passes "9" and still
    // gets "7", so the first caller's default decides for all later ones.
    EXPECT_EQ(VhTestStr(profiler.GetOption("StripLength", "7")), "7");
    EXPECT_EQ(VhTestStr(profiler.GetOptions().GetString("StripLength", "")), "7");
    EXPECT_EQ(VhTestStr(profiler.GetOption("StripLength", "9")), "7");

    // An empty value counts as present but gives no answer: the read returns the caller's default
    // without storing it. The number of options and the empty text must therefore stay the same.
    profiler.SetOption("ProfileInfo", "");
    const int32_t count = profiler.GetOptions().GetCount();
    EXPECT_EQ(VhTestStr(profiler.GetOption("ProfileInfo", "fallback")), "fallback");
    EXPECT_EQ(profiler.GetOptions().GetCount(), count);
    EXPECT_EQ(VhTestStr(profiler.GetOptions().GetString("ProfileInfo", "?")), "");

    // An empty legacy value falls back on the current name.
    profiler.GetOptions().SetString("OptimizationMode", "");
    profiler.SetOption("OOGMethod", "dE94");
    EXPECT_EQ(VhTestStr(profiler.GetOption("OptimizationMode", "dE00")), "dE94");
    // Written straight into the options, since SetOption would rename the key to
    // "OptimizationLimit" and leave no legacy entry to read.
    profiler.GetOptions().SetString("DLOptimizationLimit", "");
    profiler.SetOption("OptimizationLimit", "4");
    EXPECT_EQ(VhTestStr(profiler.GetOption("DLOptimizationLimit", "0")), "4");

    profiler.SetOption("Rendering", "3");
    EXPECT_EQ(profiler.GetRenderingIntent(), 3);
    // Without the "Rendering" option the intent is 0.
    EXPECT_EQ(AmbrixProfiler().GetRenderingIntent(), 0);
}

TEST(AmbrixProfilerTest, DispatchRunsTheTypeThenPostProcessesTimesAndStores)
{
    RecordingProfiler profiler;
    // The two times are the start and the end of the run. Their difference of 1234 milliseconds is
    // written as seconds with two decimals, which gives "1.23".
    profiler.SetClock(Clock({1000, 2234}));
    // SetOption answers 3 to the lower-case name but stores it all the same, and the dispatch
    // compares without regard to case, so the printer step still runs.
    profiler.SetOption("ProfileType", "printer");
    profiler.CalcProfileByType(nullptr);
    EXPECT_EQ(profiler.calls,
              (std::vector<std::string>{"CalcPrinter", "PostProcessProfile", "StoreProfilerInfo"}));
    EXPECT_EQ(profiler.timeWhenStored, "1.23");
    EXPECT_FALSE(profiler.version4);
}

TEST(AmbrixProfilerTest, DispatchDefaultsAndFormat)
{
    struct Row
    {
        const char* name;
        // A null type or format means that the option is not set at all, which is not the same as
        // an empty text.
        const char* type;
        const char* format;
        const char* call;
        bool version4;
    };
    const Row rows[] = {
        {"no type is a printer", nullptr, nullptr, "CalcPrinter", false},
        {"format 4 gives version 4.2", "Printer", "4", "CalcPrinter", true},
        {"format 2 keeps the version", "Printer", "2", "CalcPrinter", false},
        {"type in upper case", "MONITOR", nullptr, "CalcMonitor", false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        RecordingProfiler profiler;
        // Equal start and end times give a stored time of "0.00".
        profiler.SetClock(Clock({5, 5}));
        if (row.type) profiler.GetOptions().SetString("ProfileType", row.type);
        if (row.format) profiler.SetOption("ProfileFormat", row.format);
        profiler.GetProfile().SetTextTag(VhFourCC("info"), "earlier result");
        profiler.CalcProfileByType(nullptr);
        // Calling front() on an empty vector is undefined, so the test must stop here if no step
        // ran.
        ASSERT_FALSE(profiler.calls.empty());
        EXPECT_EQ(profiler.calls.front(), row.call);
        EXPECT_EQ(profiler.version4, row.version4);
        // An absent type is written back as "Printer", while a type that is present keeps its
        // spelling, as "MONITOR" does.
        EXPECT_EQ(VhTestStr(profiler.GetOptions().GetString("ProfileType", "")),
                  row.type ? row.type : "Printer");
        EXPECT_EQ(VhTestStr(profiler.GetOptions().GetString("ProfilingTime", "")), "0.00");
    }
}

// The type is judged last. By the time the error is thrown the device data are loaded, the default
// format is stored and the earlier result is gone, so a caller cannot count on the old profile
// after a failed call.
TEST(AmbrixProfilerTest, UnknownTypeFailsAfterLoadingAndEmptyingTheResult)
{
    RecordingProfiler profiler;
    profiler.SetOption("ProfileType", "Scanner");
    // A small CGATS text with four ink fields and two data sets, which becomes a matrix with one
    // column per set. Hence the two columns expected below.
    profiler.SetOption("DCSData", "CGATS.17\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\n"
                                  "CMYK_C CMYK_M CMYK_Y CMYK_K\nEND_DATA_FORMAT\n"
                                  "NUMBER_OF_SETS 2\nBEGIN_DATA\n0 0 0 0\n100 0 0 0\nEND_DATA\n");
    profiler.GetProfile().SetTextTag(VhFourCC("info"), "earlier result");
    EXPECT_EQ(VhErrorCodeOf([&] { profiler.CalcProfileByType(nullptr); }), VhArgErr);
    EXPECT_TRUE(profiler.calls.empty());
    EXPECT_EQ(profiler.GetProfile().GetTagCount(), 0);
    EXPECT_EQ(profiler.GetDeviceValues().GetCols(), 2);
    EXPECT_EQ(profiler.GetDeviceValues().GetType(), VhColorTypeCMYK);
    EXPECT_EQ(VhTestStr(profiler.GetOptions().GetString("ProfileFormat", "")), "2");
    EXPECT_FALSE(profiler.GetOptions().HasKey("ProfilingTime"));
}

TEST(AmbrixProfilerTest, FailedComputationWritesNoTime)
{
    // No profile type is set, so the dispatch takes the printer step, which records itself and
    // throws. The error must reach the caller unchanged, and neither post-processing, storing nor
    // timing may follow.
    RecordingProfiler profiler;
    profiler.fail = true;
    EXPECT_EQ(VhErrorCodeOf([&] { profiler.CalcProfileByType(nullptr); }), VhMathErr);
    EXPECT_EQ(profiler.calls, std::vector<std::string>{"CalcPrinter"});
    EXPECT_FALSE(profiler.GetOptions().HasKey("ProfilingTime"));
}

TEST(AmbrixProfilerTest, GridSizes)
{
    struct Row
    {
        const char* name;
        VhColorType type;
        const char* size;
        const char* overrideKey;
        const char* overrideValue;
        // In the order of the out arguments of CalcGridSizes. The override rows show that
        // "GridA2B0" is slot 0, "GridB2A1" slot 4 and "GridGamut" slot 6.
        int32_t expected[7];
    };
    const VhColorType rgb = VhColorTypeRGB;
    const VhColorType cmyk = VhColorTypeCMYK;
    const VhColorType six = VhColorTypeNCLR(6);
    // The first three grids shrink as channels are added, because a table holds the grid size to
    // the power of its inputs: 17 points for RGB are 4913 nodes, 9 for CMYK are 6561 and 4 for six
    // colours are 4096. A size outside the known range gives the default grids, and an override
    // below 2 is ignored.
    const Row rows[] = {
        {"RGB default", rgb, nullptr, nullptr, nullptr, {17, 17, 17, 17, 17, 17, 17}},
        {"RGB size 0", rgb, "0", nullptr, nullptr, {11, 11, 11, 9, 9, 9, 9}},
        {"RGB size -4", rgb, "-4", nullptr, nullptr, {3, 3, 3, 17, 17, 17, 17}},
        {"RGB size -3", rgb, "-3", nullptr, nullptr, {3, 33, 3, 17, 17, 17, 17}},
        {"RGB size 2", rgb, "2", nullptr, nullptr, {25, 25, 17, 17, 33, 17, 33}},
        {"RGB size 3", rgb, "3", nullptr, nullptr, {33, 65, 33, 33, 65, 33, 65}},
        {"RGB size outside", rgb, "9", nullptr, nullptr, {17, 17, 17, 17, 17, 17, 17}},
        {"CMYK default", cmyk, nullptr, nullptr, nullptr, {9, 9, 9, 17, 17, 17, 17}},
        {"CMYK size 3", cmyk, "3", nullptr, nullptr, {17, 21, 17, 33, 65, 33, 65}},
        {"CMYK size 2", cmyk, "2", nullptr, nullptr, {11, 11, 9, 17, 33, 17, 33}},
        {"6CLR default", six, nullptr, nullptr, nullptr, {4, 4, 4, 17, 17, 17, 17}},
        {"6CLR size -4 clamps", six, "-4", nullptr, nullptr, {3, 3, 3, 17, 17, 17, 17}},
        {"6CLR size 3", six, "3", nullptr, nullptr, {6, 8, 6, 33, 65, 33, 65}},
        {"grid 1 is ignored", cmyk, nullptr, "GridA2B0", "1", {9, 9, 9, 17, 17, 17, 17}},
        {"grid 2 replaces", cmyk, nullptr, "GridA2B0", "2", {2, 9, 9, 17, 17, 17, 17}},
        {"gamut grid replaces", rgb, "2", "GridGamut", "40", {25, 25, 17, 17, 33, 17, 40}},
        {"B2A grid replaces", rgb, nullptr, "GridB2A1", "65", {17, 17, 17, 17, 65, 17, 17}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        AmbrixProfiler profiler;
        if (row.size) profiler.SetOption("ProfileSize", row.size);
        if (row.overrideKey) profiler.SetOption(row.overrideKey, row.overrideValue);
        int32_t g[7];
        profiler.CalcGridSizes(row.type, g[0], g[1], g[2], g[3], g[4], g[5], g[6]);
        EXPECT_EQ(std::vector<int32_t>(g, g + 7),
                  std::vector<int32_t>(row.expected, row.expected + 7));
        // Computing the sizes reads "GridGamut" with a default of "0", and that default stays in
        // the options. Only the row that sets 40 shows another value.
        EXPECT_EQ(VhTestStr(profiler.GetOptions().GetString("GridGamut", "?")),
                  row.overrideKey && std::string(row.overrideKey) == "GridGamut" ? "40" : "0");
    }
    AmbrixProfiler profiler;
    int32_t g[7];
    // A colour type of 0 is refused with an error instead of getting default sizes.
    EXPECT_EQ(
        VhErrorCodeOf([&] { profiler.CalcGridSizes(0, g[0], g[1], g[2], g[3], g[4], g[5], g[6]); }),
        VhArgErr);
}

namespace
{
struct ProfilerCloneRow
{
    const char* name;
    bool mix;
};
} // namespace

// A copy computes on its own: same options, data, model and profiles, its own data buffers and
// option base; it outlives the profiler it was taken from.
TEST(AmbrixProfilerTest, CloneCopiesWhatDefinesAComputation)
{
    const ProfilerCloneRow rows[] = {{"profiler", false}, {"mixed-ink profiler", true}};
    for (const ProfilerCloneRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::unique_ptr<AmbrixProfiler> original(row.mix ? new AmbrixMixProfiler
                                                         : new AmbrixProfiler);
        original->SetOption("ProfileType", "Printer");
        original->SetOption("Copyright", "clone test");
        VhMatrix device(4, 2, VhColorTypeCMYK);
        // One distinct value in each matrix is enough to recognise the copied data later.
        device(0, 1) = 40.0;
        VhMatrix measured(3, 2, VhColorTypeLab);
        measured(0, 0) = 95.0;
        VhVectorDataSet deviceSet{}, measuredSet{};
        VhInitVectorDataSetFromMatrix(&deviceSet, &device);
        VhInitVectorDataSetFromMatrix(&measuredSet, &measured);
        original->SetDCSData(2, &deviceSet);
        original->SetPCSData(2, &measuredSet);
        VhObjectPtr<VhTrafo> model(
            new VhCallbackTrafo(3, 3, VhColorTypeLab, VhColorTypeLab, nullptr, nullptr), true);
        original->SetDeviceModel(model.Get());
        VhObjectPtr<VhICCProfile> source(new VhICCProfile, true);
        original->SetOptionProfile("SrcProfile", source.Get());
        if (row.mix)
            static_cast<AmbrixMixProfiler&>(*original).SetMixProfile(
                VhFileSpec(VH_INKLIMIT_PROFILE));
        // Counted after the source profiler has taken its reference, so the one extra reference
        // seen after cloning belongs to the copy.
        const int32_t modelRefs = model->GetRefCount();

        std::unique_ptr<AmbrixProfiler> copy(original->Clone());
        // The pointer has the base type, so the cast tells whether the copy kept the dynamic type
        // of its source.
        EXPECT_EQ(dynamic_cast<AmbrixMixProfiler*>(copy.get()) != nullptr, row.mix);
        EXPECT_EQ(VhTestStr(copy->GetOption("Copyright", "")), "clone test");
        EXPECT_EQ(copy->GetDeviceValues().Get(0, 1), 40.0);
        EXPECT_EQ(copy->GetMeasuredValues().Get(0, 0), 95.0);
        EXPECT_NE(copy->GetDeviceValues().GetData(), original->GetDeviceValues().GetData());
        EXPECT_EQ(copy->GetDeviceModel(), model.Get());
        EXPECT_EQ(model->GetRefCount(), modelRefs + 1);
        VhObjectPtr<VhICCProfile> copied(copy->GetOptionProfile("SrcProfile"), true);
        // The option profile is shared: both profilers hand out the same object.
        EXPECT_EQ(copied.Get(), source.Get());
        if (row.mix)
        {
            // Checked for null first, since two null pointers would also compare equal in the next
            // check.
            EXPECT_NE(static_cast<AmbrixMixProfiler&>(*copy).GetMixTrafo(), nullptr);
            EXPECT_EQ(static_cast<AmbrixMixProfiler&>(*copy).GetMixTrafo(),
                      static_cast<AmbrixMixProfiler&>(*original).GetMixTrafo());
        }
        copy->SetOption("Copyright", "changed");
        EXPECT_EQ(VhTestStr(original->GetOption("Copyright", "")), "clone test");
        // Destroying the source gives back one reference. The count returns to modelRefs, and the
        // one the copy holds keeps its model in place.
        original.reset();
        EXPECT_EQ(model->GetRefCount(), modelRefs);
        EXPECT_EQ(copy->GetDeviceModel(), model.Get());
    }
}
