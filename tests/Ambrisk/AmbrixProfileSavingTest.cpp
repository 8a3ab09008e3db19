#include "AmbrixProfiler.h"

#include "VhColors.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhICCProfile.h"
#include "VhProfileTargetData.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
const fs::path Fogra29 = fs::path(VH_LUT_PROFILES_DIR) / "fogra29_v2.icc";

VhFileSpec Spec(const fs::path& path)
{
    VhFileSpec spec;
    spec.SetPath(path.c_str());
    return spec;
}

// The printer computation stands in for the real one: it leaves colprof's FOGRA29 profile as its
// result, in the version the dispatch chose, and applies the header options as every computation
// does.
class FixtureProfiler : public AmbrixProfiler
{
public:
    void CalcPrinter(VhProgress*) override
    {
        const uint32_t version = m_Profile.GetHeader().version;
        VhICCProfile made;
        made.ReadFile(Spec(Fogra29), VhICCReadAll);
        // colprof keeps its measurements; a computed profile starts without them.
        made.RemoveTag(VhFourCC("targ"));
        m_Profile = made;
        m_Profile.GetHeader().version = version;
        ApplyHeaderOptions(m_Profile);
    }
    void SetData(const VhMatrix& device, const VhMatrix& measured)
    {
        m_DeviceValues = device;
        m_MeasuredValues = measured;
    }
};

struct Option
{
    const char* key;
    const char* value;
};

std::unique_ptr<FixtureProfiler> Computed(const std::vector<Option>& options)
{
    auto profiler = std::make_unique<FixtureProfiler>();
    for (const Option& option : options)
        profiler->SetOption(option.key, option.value);
    profiler->CalcProfileByType(nullptr);
    return profiler;
}

struct LcmsProfile
{
    explicit LcmsProfile(const fs::path& path) : h(cmsOpenProfileFromFile(path.c_str(), "r")) {}
    ~LcmsProfile()
    {
        if (h) cmsCloseProfile(h);
    }
    LcmsProfile(const LcmsProfile&) = delete;
    LcmsProfile& operator=(const LcmsProfile&) = delete;
    cmsHPROFILE h;
};

// The profile as a file that LittleCMS reads.
fs::path Saved(AmbrixProfiler& profiler, const std::string& name)
{
    const fs::path path = VhTestFolder() / name;
    profiler.SaveProfileToFile(Spec(path));
    return path;
}

cmsTagSignature TagSig(const char* signature)
{
    return cmsTagSignature(VhString(signature).ToFourCC());
}

std::string RawTag(cmsHPROFILE h, const char* signature)
{
    const cmsTagSignature sig = TagSig(signature);
    const cmsUInt32Number size = cmsReadRawTag(h, sig, nullptr, 0);
    std::string bytes(size, '\0');
    if (size) cmsReadRawTag(h, sig, bytes.data(), size);
    return bytes;
}

// The keys of a key = value text, one entry a line.
std::set<std::string> InfoKeys(const std::string& raw)
{
    std::set<std::string> keys;
    const std::string text = raw.size() > 8 ? raw.substr(8) : std::string();
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        const size_t equal = line.find('=');
        if (equal != std::string::npos)
        {
            std::string key = line.substr(0, equal);
            key.erase(key.find_last_not_of(" \t") + 1);
            key.erase(0, key.find_first_not_of(" \t"));
            keys.insert(key);
        }
        start = end + 1;
    }
    return keys;
}

std::string MlucText(cmsHPROFILE h, cmsTagSignature sig)
{
    auto* mlu = static_cast<cmsMLU*>(cmsReadTag(h, sig));
    if (!mlu) return "<none>";
    char text[512] = {};
    cmsMLUgetASCII(mlu, "en", "US", text, sizeof text);
    return text;
}

std::string Sig(uint32_t value)
{
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i)
        text[size_t(i)] = char((value >> (24 - 8 * i)) & 0xff);
    return text;
}
} // namespace

TEST(AmbrixProfileSavingTest, NothingSetGivesTheDefaultHeaderAndSettings)
{
    auto profiler = Computed({});
    VhString description;
    EXPECT_STREQ(profiler->GetProfile().GetDescription(description).CStr(), "Untitled.icc");

    const fs::path path = Saved(*profiler, "defaults.icc");
    LcmsProfile lcms(path);
    ASSERT_TRUE(lcms.h);
    EXPECT_EQ(cmsGetEncodedICCversion(lcms.h), 0x02400000u);
    EXPECT_EQ(Sig(cmsGetHeaderCreator(lcms.h)), "VnHt");
    EXPECT_EQ(cmsGetHeaderManufacturer(lcms.h), 0u);
    EXPECT_EQ(cmsGetHeaderFlags(lcms.h), 0u);
    cmsUInt64Number attributes = 1;
    cmsGetHeaderAttributes(lcms.h, &attributes);
    EXPECT_EQ(attributes, 0u);
    EXPECT_EQ(MlucText(lcms.h, cmsSigCopyrightTag), AmbrixDefaultCopyright);
    // Saving names the profile after its file.
    EXPECT_EQ(MlucText(lcms.h, cmsSigProfileDescriptionTag), "defaults.icc");
    for (const char* absent : {"info", "targ", "trg2"})
        EXPECT_FALSE(cmsIsTag(lcms.h, TagSig(absent))) << absent;

    const std::set<std::string> keys = InfoKeys(RawTag(lcms.h, "Info"));
    for (const char* key : {"ProfilerVersion", "ProfileType", "ProfileFormat", "Copyright",
                            "Creator", "Flags", "Attributes0", "Attributes1", "SaveProfilerData",
                            "SaveProfilerInfo", "ProfilingTime"})
        EXPECT_EQ(keys.count(key), 1u) << key;
    for (const char* key : {"Description", "Manufacturer", "Model", "Rendering",
                            "CalcProfileStatistic", "ProfileInfo"})
        EXPECT_EQ(keys.count(key), 0u) << key;
    for (const std::string& key : keys)
        EXPECT_NE(key.front(), '.') << key;
}

TEST(AmbrixProfileSavingTest, HeaderOptionsReachTheFile)
{
    enum Field
    {
        Creator,
        Manufacturer,
        Model,
        Flags,
        Intent,
        Attributes,
    };
    struct Row
    {
        const char* name;
        Option option;
        Field field;
        uint64_t expected;
    };
    const Row rows[] = {
        {"short creator padded with blanks", {"Creator", "ab"}, Creator, VhFourCC("ab  ")},
        {"long manufacturer cut to four", {"Manufacturer", "EPSONX"}, Manufacturer,
         VhFourCC("EPSO")},
        {"model", {"Model", "P900"}, Model, VhFourCC("P900")},
        {"empty model keeps colprof's", {"Model", ""}, Model, 0},
        {"flags", {"Flags", "3"}, Flags, 3},
        {"relative colorimetric id 17", {"Rendering", "17"}, Intent, 1},
        {"unlisted id 5 is perceptual", {"Rendering", "5"}, Intent, 0},
        {"saturation", {"Rendering", "2"}, Intent, 2},
        {"absolute colorimetric id 26", {"Rendering", "26"}, Intent, 3},
        {"first attribute word is the high one", {"Attributes0", "1"}, Attributes,
         uint64_t(1) << 32},
        {"second attribute word", {"Attributes1", "2"}, Attributes, 2},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto profiler = Computed({row.option});
        LcmsProfile lcms(Saved(*profiler, "header.icc"));
        ASSERT_TRUE(lcms.h);
        cmsUInt64Number attributes = 0;
        cmsGetHeaderAttributes(lcms.h, &attributes);
        const uint64_t actual[] = {cmsGetHeaderCreator(lcms.h), cmsGetHeaderManufacturer(lcms.h),
                                   cmsGetHeaderModel(lcms.h),   cmsGetHeaderFlags(lcms.h),
                                   cmsGetHeaderRenderingIntent(lcms.h), attributes};
        EXPECT_EQ(actual[row.field], row.expected);
    }
}

TEST(AmbrixProfileSavingTest, ProfileInfoBecomesATextTag)
{
    auto profiler = Computed({{"ProfileInfo", "press 4, coated"}});
    LcmsProfile lcms(Saved(*profiler, "info.icc"));
    const std::string raw = RawTag(lcms.h, "info");
    ASSERT_GT(raw.size(), 8u);
    EXPECT_EQ(raw.substr(0, 4), "text");
    EXPECT_STREQ(raw.c_str() + 8, "press 4, coated");
    // The text belongs to this profile, not to the settings it stores.
    EXPECT_EQ(InfoKeys(RawTag(lcms.h, "Info")).count("ProfileInfo"), 0u);
}

TEST(AmbrixProfileSavingTest, FileVersionFollowsProfileFormat)
{
    struct Row
    {
        const char* name;
        const char* format;
        uint32_t version;
        const char* dumped;
    };
    const Row rows[] = {
        {"the dispatch's default", nullptr, 0x02400000u, "Version      = 2.4.0"},
        // This iccdump reads version 2 only and names a version-4 header when it meets one.
        {"version 4", "4", 0x04200000u, "ICC V4 not supported"},
        {"version 2", "2", 0x02400000u, "Version      = 2.4.0"},
        {"bit 2 before bit 4", "6", 0x02400000u, "Version      = 2.4.0"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::vector<Option> options;
        if (row.format) options.push_back({"ProfileFormat", row.format});
        auto profiler = Computed(options);
        const fs::path path = Saved(*profiler, "format.icc");
        {
            LcmsProfile lcms(path);
            ASSERT_TRUE(lcms.h);
            EXPECT_EQ(cmsGetEncodedICCversion(lcms.h), row.version);
        }
        const VhCommandResult dump = VhRunCommand("iccdump " + VhQuoted(path), true);
        EXPECT_NE(dump.output.find(row.dumped), std::string::npos) << dump.output.substr(0, 400);
    }
}

TEST(AmbrixProfileSavingTest, MeasurementDataTags)
{
    VhMatrix device(4, 3, VhColorTypeCMYK);
    VhMatrix measured(3, 3, VhColorTypeLab);
    const double cmyk[3][4] = {{0, 0, 0, 0}, {100, 0, 0, 0}, {40, 30, 30, 100}};
    const double lab[3][3] = {{95.2, -0.5, 2.1}, {55.1, -37.2, -50.3}, {12.4, 0.8, -1.1}};
    for (int32_t j = 0; j < 3; ++j)
    {
        for (int32_t i = 0; i < 4; ++i)
            device.GetRef(i, j) = cmyk[j][i];
        for (int32_t i = 0; i < 3; ++i)
            measured.GetRef(i, j) = lab[j][i];
    }
    VhMatrix shorter(3, 2, VhColorTypeLab);

    struct Row
    {
        const char* name;
        const char* mask;
        const VhMatrix* measured;
        bool targ;
        bool trg2;
    };
    const Row rows[] = {
        {"both tags", "3", &measured, true, true},
        {"'targ' alone", "1", &measured, true, false},
        {"'trg2' alone", "2", &measured, false, true},
        {"computation bits are not the loaded data's", "12", &measured, false, false},
        {"differing column counts", "3", &shorter, false, false},
        {"device values alone", "1", nullptr, true, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        FixtureProfiler profiler;
        profiler.SetData(device, row.measured ? *row.measured : VhMatrix());
        profiler.SetOption("SaveProfilerData", row.mask);
        // The data are handed in directly: nothing may reload them.
        profiler.SetOption("ProfileType", "Printer");
        profiler.CalcProfileByType(nullptr);
        LcmsProfile lcms(Saved(profiler, "data.icc"));
        const std::string targ = RawTag(lcms.h, "targ");
        const std::string trg2 = RawTag(lcms.h, "trg2");
        EXPECT_EQ(!targ.empty(), row.targ);
        EXPECT_EQ(!trg2.empty(), row.trg2);
        if (row.targ && row.trg2)
        {
            EXPECT_EQ(targ, trg2);
        }
        if (!row.targ && !row.trg2) continue;

        VhICCProfile back;
        back.ReadFile(Spec(VhTestFolder() / "data.icc"), VhICCReadAll);
        const int32_t prefer = row.targ ? 0 : VhTargetDataPreferTrg2;
        VhMatrix readDevice;
        VhReadProfileTargetData(readDevice, back, prefer, nullptr);
        ASSERT_EQ(readDevice.GetCols(), 3);
        ASSERT_EQ(readDevice.GetRows(), 4);
        for (int32_t j = 0; j < 3; ++j)
            for (int32_t i = 0; i < 4; ++i)
                EXPECT_NEAR(readDevice.Get(i, j), cmyk[j][i], 1e-4);
        VhMatrix readMeasured;
        VhReadProfileTargetData(readMeasured, back, prefer | VhTargetDataMeasurements, nullptr);
        if (!row.measured)
        {
            EXPECT_EQ(readMeasured.GetCols(), 0);
            continue;
        }
        ASSERT_EQ(readMeasured.GetCols(), 3);
        for (int32_t j = 0; j < 3; ++j)
            for (int32_t i = 0; i < 3; ++i)
                EXPECT_NEAR(readMeasured.Get(i, j), lab[j][i], 1e-4);
    }
}

TEST(AmbrixProfileSavingTest, SaveProfilerInfoZeroStoresNoSettings)
{
    struct Row
    {
        const char* name;
        const char* save;
        bool stored;
    };
    const Row rows[] = {{"off", "0", false}, {"on", "1", true}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The statistics are asked for but never computed: the profile keeps no test results.
        auto profiler = Computed({{"SaveProfilerInfo", row.save}, {"CalcProfileStatistic", "1"}});
        LcmsProfile lcms(Saved(*profiler, "settings.icc"));
        EXPECT_EQ(cmsIsTag(lcms.h, cmsTagSignature(VhFourCC("Info"))) != 0, row.stored);
    }
}
