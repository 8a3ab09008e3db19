/*
 * Checks what a computed profile looks like once AmbrixProfiler has saved it: header fields, text
 * and measurement tags, stored settings and statistics, clipping and ink limits in the tables, and
 * what happens to files when a save fails. FixtureProfiler replaces the expensive printer
 * computation by an installed profile, so CalcProfileByType still runs its own steps around it.
 * The usual path is options, then CalcProfileByType, then SaveProfileToFile, after which the file
 * is read back with LittleCMS or VhICCProfile. Options have to be set before the computation,
 * since Computed and the tests calculate just once per profiler.
 */
#include "AmbrixProfiler.h"

#include "../VhSystem/VhMonitorTestTools.h"
#include "AmbriskEngineApi.h"

#include "VhColors.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhICCProfile.h"
#include "VhICCProfileAuto.h"
#include "VhICCProfileInfo.h"
#include "VhICCProfileTest.h"
#include "VhObjectPtr.h"
#include "VhProfileList.h"
#include "VhProfileTargetData.h"
#include "VhSetColorTypeTrafo.h"
#include "VhTestResult.h"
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
        // The version is already in m_Profile when this runs. It is saved here because the
        // assignment below replaces the complete header, and put back afterwards; without that the
        // file would carry the source profile's version whatever ProfileFormat says.
        const uint32_t version = m_Profile.GetHeader().version;
        VhICCProfile made;
        made.ReadFile(Spec(source), VhICCReadAll);
        // colprof keeps its measurements; a computed profile starts without them.
        made.RemoveTag(VhFourCC("targ"));
        m_Profile = made;
        m_Profile.GetHeader().version = version;
        // Has to follow the assignment to m_Profile, which would otherwise overwrite the options
        // with the source's header.
        ApplyHeaderOptions(m_Profile);
    }
    // Writes the members directly and bypasses the profiler's loading, so a test can pass data
    // that do not match, such as differing column counts.
    void SetData(const VhMatrix& device, const VhMatrix& measured)
    {
        m_DeviceValues = device;
        m_MeasuredValues = measured;
    }
    // A test may point this at another profile, but only before CalcProfileByType, which reads it.
    fs::path source = Fogra29;
};

struct ProfileSavingOption
{
    const char* key;
    const char* value;
};

// Returns a profiler that has finished computing but has not written anything; the caller may
// still change its header before it saves.
std::unique_ptr<FixtureProfiler> Computed(const std::vector<ProfileSavingOption>& options)
{
    auto profiler = std::make_unique<FixtureProfiler>();
    for (const ProfileSavingOption& option : options)
        profiler->SetOption(option.key, option.value);
    profiler->CalcProfileByType(nullptr);
    return profiler;
}

// Closes the LittleCMS handle at the end of the scope. h is null when the file does not open, so
// tests check it before use. Tags obtained with cmsReadTag belong to the handle and die with it.
struct LcmsProfile
{
    explicit LcmsProfile(const fs::path& path) : h(cmsOpenProfileFromFile(path.c_str(), "r")) {}
    ~LcmsProfile()
    {
        if (h) cmsCloseProfile(h);
    }
    // A copy would close the same handle twice.
    LcmsProfile(const LcmsProfile&) = delete;
    LcmsProfile& operator=(const LcmsProfile&) = delete;
    cmsHPROFILE h;
};

// The profile as a file that LittleCMS reads.
fs::path Saved(AmbrixProfiler& profiler, const std::string& name)
{
    // Saving again under the same name replaces the file, and the name without its extension ends
    // up as the profile description.
    const fs::path path = VhTestFolder() / name;
    profiler.SaveProfileToFile(Spec(path));
    return path;
}

cmsTagSignature TagSig(const char* signature)
{
    return cmsTagSignature(VhString(signature).ToFourCC());
}

// Returns the tag's bytes as they stand in the file, including the 4-byte type signature and the 4
// reserved bytes in front of the content. A missing tag gives an empty string, which tests use to
// ask whether it exists.
std::string RawTag(cmsHPROFILE h, const char* signature)
{
    const cmsTagSignature sig = TagSig(signature);
    // The first call has no buffer and only reports the size; the second fetches that many bytes.
    const cmsUInt32Number size = cmsReadRawTag(h, sig, nullptr, 0);
    std::string bytes(size, '\0');
    if (size) cmsReadRawTag(h, sig, bytes.data(), size);
    return bytes;
}

// The keys of a key = value text, one entry a line.
std::set<std::string> InfoKeys(const std::string& raw)
{
    std::set<std::string> keys;
    // Skips the 8 bytes of type signature and reserved space that RawTag leaves in front of the
    // text.
    const std::string text = raw.size() > 8 ? raw.substr(8) : std::string();
    size_t start = 0;
    while (start < text.size())
    {
        // Either character ends a line, so a CR LF pair produces an empty line in between. It has
        // no equal sign and is passed over.
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        const size_t equal = line.find('=');
        if (equal != std::string::npos)
        {
            std::string key = line.substr(0, equal);
            // Blanks are trimmed from both ends of the key only: \"Flags = 3\" gives Flags. Values
            // are not kept.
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
    // A visible placeholder makes a failed comparison show that the tag is missing and not merely
    // blank.
    if (!mlu) return "<none>";
    char text[512] = {};
    cmsMLUgetASCII(mlu, "en", "US", text, sizeof text);
    return text;
}

std::string Sig(uint32_t value)
{
    std::string text(4, ' ');
    // The most significant byte comes first, as signatures are stored: 0x566E4874 gives VnHt.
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
    // The encoded version holds the major number in the top byte and the minor one in the next
    // half byte, so 0x02400000 is 2.4.0.
    EXPECT_EQ(cmsGetEncodedICCversion(lcms.h), 0x02400000u);
    EXPECT_EQ(Sig(cmsGetHeaderCreator(lcms.h)), "VnHt");
    EXPECT_EQ(cmsGetHeaderManufacturer(lcms.h), 0u);
    EXPECT_EQ(cmsGetHeaderFlags(lcms.h), 0u);
    // Starts at 1 so that the 0 expected below has to come from the call.
    cmsUInt64Number attributes = 1;
    cmsGetHeaderAttributes(lcms.h, &attributes);
    EXPECT_EQ(attributes, 0u);
    EXPECT_EQ(MlucText(lcms.h, cmsSigCopyrightTag), AmbrixDefaultCopyright);
    // Saving names the profile after its file.
    EXPECT_EQ(MlucText(lcms.h, cmsSigProfileDescriptionTag), "defaults");
    // Tag signatures are case sensitive: lower-case info is the user's own text, while Info holds
    // the stored settings read below.
    for (const char* absent : {"info", "targ", "trg2"})
        EXPECT_FALSE(cmsIsTag(lcms.h, TagSig(absent))) << absent;

    const std::set<std::string> keys = InfoKeys(RawTag(lcms.h, "Info"));
    for (const char* key :
         {"ProfilerVersion", "ProfileType", "ProfileFormat", "Copyright", "Creator", "Flags",
          "Attributes0", "Attributes1", "SaveProfilerData", "SaveProfilerInfo", "ProfilingTime"})
        EXPECT_EQ(keys.count(key), 1u) << key;
    // Options that were never set leave no key behind, in contrast to the ones above, for which
    // the profiler stores a value of its own.
    for (const char* key : {"Description", "Manufacturer", "Model", "Rendering",
                            "CalcProfileStatistic", "ProfileInfo"})
        EXPECT_EQ(keys.count(key), 0u) << key;
    for (const std::string& key : keys)
        EXPECT_NE(key.front(), '.') << key;
}

TEST(AmbrixProfileSavingTest, HeaderOptionsReachTheFile)
{
    // These values index the array actual in the loop below, so both have to keep the same order.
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
        ProfileSavingOption option;
        Field field;
        uint64_t expected;
    };
    // Signatures are fitted to four characters, by blanks or by cutting. Rendering takes ids and
    // not plain intents: 17 becomes 1, 26 becomes 3 and the unlisted 5 falls back to 0. The 64-bit
    // attributes are made of two words, with Attributes0 in the upper half, so a 1 there reads
    // back as 1 << 32.
    const Row rows[] = {
        {"short creator padded with blanks", {"Creator", "ab"}, Creator, VhFourCC("ab  ")},
        {"long manufacturer cut to four",
         {"Manufacturer", "EPSONX"},
         Manufacturer,
         VhFourCC("EPSO")},
        {"model", {"Model", "P900"}, Model, VhFourCC("P900")},
        {"empty model keeps colprof's", {"Model", ""}, Model, 0},
        {"flags", {"Flags", "3"}, Flags, 3},
        {"relative colorimetric id 17", {"Rendering", "17"}, Intent, 1},
        {"unlisted id 5 is perceptual", {"Rendering", "5"}, Intent, 0},
        {"saturation", {"Rendering", "2"}, Intent, 2},
        {"absolute colorimetric id 26", {"Rendering", "26"}, Intent, 3},
        {"first attribute word is the high one",
         {"Attributes0", "1"},
         Attributes,
         uint64_t(1) << 32},
        {"second attribute word", {"Attributes1", "2"}, Attributes, 2},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // One option per profiler, so a field cannot get its value from another row.
        auto profiler = Computed({row.option});
        LcmsProfile lcms(Saved(*profiler, "header.icc"));
        ASSERT_TRUE(lcms.h);
        cmsUInt64Number attributes = 0;
        cmsGetHeaderAttributes(lcms.h, &attributes);
        const uint64_t actual[] = {
            cmsGetHeaderCreator(lcms.h),         cmsGetHeaderManufacturer(lcms.h),
            cmsGetHeaderModel(lcms.h),           cmsGetHeaderFlags(lcms.h),
            cmsGetHeaderRenderingIntent(lcms.h), attributes};
        EXPECT_EQ(actual[row.field], row.expected);
    }
}

TEST(AmbrixProfileSavingTest, ProfileInfoBecomesATextTag)
{
    auto profiler = Computed({{"ProfileInfo", "press 4, coated"}});
    LcmsProfile lcms(Saved(*profiler, "info.icc"));
    const std::string raw = RawTag(lcms.h, "info");
    // Has to come before the substr and the offset of 8 below, which need a tag longer than its
    // type header.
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
    // A null format leaves the option unset. The format is read as bits: 6 contains both 4 and 2,
    // and 2 wins, so the file is version 2.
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
        std::vector<ProfileSavingOption> options;
        if (row.format) options.push_back({"ProfileFormat", row.format});
        auto profiler = Computed(options);
        const fs::path path = Saved(*profiler, "format.icc");
        {
            // The braces close the handle before iccdump opens the same file.
            LcmsProfile lcms(path);
            ASSERT_TRUE(lcms.h);
            EXPECT_EQ(cmsGetEncodedICCversion(lcms.h), row.version);
        }
        const VhCommandResult dump = VhRunCommand("iccdump " + VhQuoted(path), true);
        // Only the output is searched, since one row expects iccdump to refuse the profile.
        EXPECT_NE(dump.output.find(row.dumped), std::string::npos) << dump.output.substr(0, 400);
    }
}

TEST(AmbrixProfileSavingTest, MeasurementDataTags)
{
    VhMatrix device(4, 3, VhColorTypeCMYK);
    VhMatrix measured(3, 3, VhColorTypeLab);
    // The arrays list one patch a line while the matrices hold one patch a column, hence the
    // swapped indices in the loops below and in the comparisons further on.
    const double cmyk[3][4] = {{0, 0, 0, 0}, {100, 0, 0, 0}, {40, 30, 30, 100}};
    const double lab[3][3] = {{95.2, -0.5, 2.1}, {55.1, -37.2, -50.3}, {12.4, 0.8, -1.1}};
    for (int32_t j = 0; j < 3; ++j)
    {
        for (int32_t i = 0; i < 4; ++i)
            device.GetRef(i, j) = cmyk[j][i];
        for (int32_t i = 0; i < 3; ++i)
            measured.GetRef(i, j) = lab[j][i];
    }
    // Two columns against the three of the device values, so the patches cannot be paired.
    VhMatrix shorter(3, 2, VhColorTypeLab);

    struct Row
    {
        const char* name;
        const char* mask;
        const VhMatrix* measured;
        bool targ;
        bool trg2;
    };
    // Bit 1 stands for targ and bit 2 for trg2. The mask 12 is 4 + 8, bits that belong to the
    // printer computation, which the fixture replaces, so no tag appears. Device values without
    // measurements are stored, but data whose counts disagree are not.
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
        // With neither tag in the file there is nothing to read back.
        if (!row.targ && !row.trg2) continue;

        VhICCProfile back;
        back.ReadFile(Spec(VhTestFolder() / "data.icc"), VhICCReadAll);
        // If targ was written it is read; otherwise the reader is told to take trg2, so the row
        // with that tag alone checks its content too.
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
            // A tag holding device values alone yields a measurement matrix with no columns, and
            // the element checks below would have nothing to index.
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
        // Without stored settings the statistics are not computed either.
        auto profiler = Computed({{"SaveProfilerInfo", row.save}, {"CalcProfileStatistic", "1"}});
        LcmsProfile lcms(Saved(*profiler, "settings.icc"));
        // cmsIsTag returns a number, so it is turned into a bool before it is compared with the
        // row.
        EXPECT_EQ(cmsIsTag(lcms.h, cmsTagSignature(VhFourCC("Info"))) != 0, row.stored);
    }
}

TEST(AmbrixProfileSavingTest, ProfileStatisticsAreStoredUnderTheTestNames)
{
    // What the standard tests find on the computed profile, asked of the runner directly.
    VhICCProfile expectedProfile;
    expectedProfile.ReadFile(Spec(Fogra29), VhICCReadAll);
    // Repeats what FixtureProfiler::CalcPrinter does to its source. If the two drift apart, the
    // statistics are taken from different profiles and the results stop matching.
    expectedProfile.RemoveTag(VhFourCC("targ"));
    VhObjectPtr<VhICCProfileTest> runner(new VhICCProfileTest(&expectedProfile, false), true);
    runner->Run(VhProfileTestStandard);
    VhTestResult expected;
    runner->GetResults(expected);
    // Guards the loop below, which would pass without testing anything if the runner returned no
    // results.
    ASSERT_GT(expected.GetTestCount(), 10);

    struct Row
    {
        const char* name;
        const char* statistic;
        bool stored;
    };
    const Row rows[] = {{"statistics", "1", true}, {"no statistics", "0", false}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto profiler = Computed({{"CalcProfileStatistic", row.statistic}});
        const fs::path path = Saved(*profiler, "statistics.icc");
        VhICCProfile written;
        written.ReadFile(Spec(path), VhICCReadAll);
        VhDataBase info;
        // The settings are read in two ways: parsed, through VhGetProfileInfo, and as raw text
        // through LittleCMS, so a fault that writer and reader share does not go unnoticed.
        VhGetProfileInfo(info, written, nullptr);
        LcmsProfile lcms(path);
        const std::set<std::string> rawKeys = InfoKeys(RawTag(lcms.h, "Info"));
        for (int32_t i = 0; i < expected.GetTestCount(); ++i)
        {
            const VhString name = expected.GetTestName(i);
            SCOPED_TRACE(name.CStr());
            EXPECT_EQ(info.HasKey(name), row.stored);
            // Names with blanks are quoted in the text form.
            EXPECT_EQ(rawKeys.count(name.CStr()) + rawKeys.count(name.Quoted().CStr()),
                      row.stored ? 1u : 0u);
            if (row.stored)
            {
                EXPECT_STREQ(info.GetString(name, "").CStr(), expected.GetResultText(name).CStr());
            }
        }
        // The other settings are there either way.
        EXPECT_EQ(info.GetString("ProfilerVersion", ""), "1.9.114, build 19086");
    }
}

TEST(AmbrixProfileSavingTest, StatisticsThatFailKeepTheOtherSettings)
{
    // A CMYK link made from one installed profile whose tables are cut off: the standard tests
    // find it as the ink-saving reference and fail to read it.
    const fs::path installed = VhTestFolder() / "installed-broken";
    fs::create_directories(installed);
    const std::string whole = VhReadTestFile(Fogra29);
    // The first 2048 bytes keep the header, so the file still presents itself as a profile while
    // its large tables are missing.
    VhWriteTestFile(installed / "broken.icc", whole.substr(0, 2048));
    VhRefArray<VhFileSpec> folders;
    folders.Append(Spec(installed));
    // The profile list is a singleton shared by the process. Its folders are replaced and the
    // system folders emptied so that the search can meet only the broken profile.
    VhProfileListMgr::Instance()->SetFolders(folders);
    VhProfileListMgr::Instance()->SetSystemFolders(VhRefArray<VhFileSpec>());
    // Marks the list as out of date, so it is read again from the new folder.
    VhProfileListMgr::Instance()->SetDirty(true);

    VhObjectPtr<VhSetColorTypeTrafo> identity(
        new VhSetColorTypeTrafo(VhColorTypeCMYK, VhColorTypeCMYK), true);
    VhICCProfileAuto link;
    // The content of the link does not matter, so the smallest grids of 2 points do. What counts
    // are the source and destination names set below, both leading to the broken file.
    link.BuildFromTrafo(identity.Get(), 2, 2, 2, nullptr);
    VhDataBase linkInfo;
    const std::string broken = (installed / "broken.icc").string();
    linkInfo.SetString("SrcProfile", broken.c_str());
    linkInfo.SetString("DstProfile", broken.c_str());
    VhSetProfileInfo(link, linkInfo, false);
    const fs::path linkPath = VhTestFolder() / "selflink.icc";
    link.WriteFile(Spec(linkPath), 0, true);

    auto profiler = std::make_unique<FixtureProfiler>();
    // Set before the computation, so the fixture delivers the link in place of the FOGRA29
    // profile.
    profiler->source = linkPath;
    profiler->SetOption("CalcProfileStatistic", "1");
    profiler->CalcProfileByType(nullptr);
    const fs::path path = Saved(*profiler, "failedstatistics.icc");
    // Drops the changed folders so that later tests get a new list. It has to wait until the
    // profile has been computed and saved, as the statistics need the list.
    VhProfileListMgr::DestroyInstance();

    VhICCProfile written;
    written.ReadFile(Spec(path), VhICCReadAll);
    VhDataBase info;
    VhGetProfileInfo(info, written, nullptr);
    EXPECT_EQ(info.GetString("ProfilerVersion", ""), "1.9.114, build 19086");
    // The request for statistics is itself stored even though the run failed.
    EXPECT_EQ(info.GetString("CalcProfileStatistic", ""), "1");
    // The run broke off before its results were copied.
    EXPECT_FALSE(info.HasKey("WhitePoint (DCS-to-PCS)"));
    EXPECT_FALSE(info.HasKey("Preserves white"));
}

namespace
{
// The B2A table as LittleCMS reads it: for every grid node its input (node coordinates) and its
// output after the output curves, in percent.
struct NodeOutputs
{
    // inputs[n] and outputs[n] describe the same node, in the order LittleCMS walks the grid. Two
    // tables of equal grid size can therefore be compared index by index.
    std::vector<std::vector<float>> inputs;
    std::vector<std::vector<double>> outputs;
};

// Version 2 tables hold 16-bit grids, which LittleCMS inspects only as such.
int CollectNode(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo)
{
    // The untyped pointer carries the pair built in ReadNodes: the output curves to apply and the
    // list to fill.
    auto* stages = static_cast<std::pair<cmsPipeline*, NodeOutputs*>*>(cargo);
    const cmsUInt32Number channels = cmsPipelineOutputChannels(stages->first);
    cmsFloat32Number node[cmsMAXCHANNELS] = {};
    cmsFloat32Number curved[cmsMAXCHANNELS] = {};
    // When a table is only inspected, out holds the node's stored value on entry. It is scaled
    // from 0..65535 to 0..1 for the float pipeline.
    for (cmsUInt32Number i = 0; i < channels; ++i)
        node[i] = cmsFloat32Number(out[i] / 65535.0);
    cmsPipelineEvalFloat(node, curved, stages->first);
    std::vector<float> input;
    for (int i = 0; i < 3; ++i)
        input.push_back(float(in[i] / 65535.0));
    stages->second->inputs.push_back(input);
    std::vector<double> percent;
    for (cmsUInt32Number i = 0; i < channels; ++i)
        percent.push_back(100.0 * curved[i]);
    stages->second->outputs.push_back(percent);
    // A return value of 0 would make LittleCMS stop at this node.
    return 1;
}

NodeOutputs ReadNodes(const fs::path& path, cmsTagSignature sig)
{
    NodeOutputs nodes;
    LcmsProfile lcms(path);
    auto* lut = static_cast<cmsPipeline*>(cmsReadTag(lcms.h, sig));
    // The result stays empty when the tag is missing, has no grid, or has no stage after the grid.
    // Callers test for that first, since loops over an empty list would pass.
    if (!lut) return nodes;
    cmsStage* clut = nullptr;
    cmsStage* last = nullptr;
    for (cmsStage* stage = cmsPipelineGetPtrToFirstStage(lut); stage; stage = cmsStageNext(stage))
    {
        if (cmsStageType(stage) == cmsSigCLutElemType) clut = stage;
        last = stage;
    }
    if (!clut || last == clut) return nodes;
    const cmsUInt32Number channels = cmsStageOutputChannels(last);
    cmsPipeline* curves = cmsPipelineAlloc(nullptr, channels, channels);
    // A duplicate is inserted because the pipeline frees its stages, while the stage found above
    // still belongs to the profile's own table.
    cmsPipelineInsertStage(curves, cmsAT_END, cmsStageDup(last));
    std::pair<cmsPipeline*, NodeOutputs*> cargo(curves, &nodes);
    // SAMPLER_INSPECT visits each node without writing anything back.
    cmsStageSampleCLut16bit(clut, CollectNode, &cargo, SAMPLER_INSPECT);
    cmsPipelineFree(curves);
    return nodes;
}

// The output curves alone, sampled at x in 0..1, in percent.
std::vector<double> OutputCurve(const fs::path& path, cmsTagSignature sig, int channel,
                                const std::vector<double>& xs)
{
    LcmsProfile lcms(path);
    auto* lut = static_cast<cmsPipeline*>(cmsReadTag(lcms.h, sig));
    cmsStage* last = cmsPipelineGetPtrToLastStage(lut);
    const cmsUInt32Number channels = cmsStageOutputChannels(last);
    cmsPipeline* curves = cmsPipelineAlloc(nullptr, channels, channels);
    cmsPipelineInsertStage(curves, cmsAT_END, cmsStageDup(last));
    std::vector<double> ys;
    for (double x : xs)
    {
        cmsFloat32Number in[cmsMAXCHANNELS] = {};
        cmsFloat32Number out[cmsMAXCHANNELS] = {};
        // One channel is driven and the same one is read; the others stay at 0. This relies on the
        // last stage being separate curves, with no mixing between channels.
        in[channel] = cmsFloat32Number(x);
        cmsPipelineEvalFloat(in, out, curves);
        ys.push_back(100.0 * out[channel]);
    }
    cmsPipelineFree(curves);
    return ys;
}

fs::path SavedWith(const std::vector<ProfileSavingOption>& options, const std::string& name)
{
    auto profiler = Computed(options);
    return Saved(*profiler, name);
}

bool IsPaperWhiteNode(const std::vector<float>& input)
{
    // Lightness has to be exactly at the top, while a and b may miss the middle by 0.02 because
    // neutral is not exactly 0.5 in 16 bits. On a 33-point grid the step is 1 / 32 = 0.031, so the
    // neighbours stay outside.
    return input[0] == 1.0f && std::fabs(input[1] - 0.5f) < 0.02f &&
           std::fabs(input[2] - 0.5f) < 0.02f;
}

const char* const PcsToDeviceTags[] = {"B2A0", "B2A1", "B2A2"};
} // namespace

// Each output is raised to the minimum of 0.05, which is 5 %, except at the paper white node,
// where ink on bare paper would be visible. The bounds of 4.99 leave room for 16-bit rounding.
TEST(AmbrixProfileSavingTest, MinimumOutputKeepsPaperWhite)
{
    const fs::path plain = SavedWith({}, "plain.icc");
    const fs::path clipped =
        SavedWith({{"ClipMinOutValues", "0.05"}, {"ClipOutValuesMode", "16"}}, "clip16.icc");
    for (const char* tag : PcsToDeviceTags)
    {
        SCOPED_TRACE(tag);
        const NodeOutputs before = ReadNodes(plain, TagSig(tag));
        const NodeOutputs after = ReadNodes(clipped, TagSig(tag));
        ASSERT_FALSE(before.outputs.empty());
        // Nodes are compared by index below, which needs the same grid in both files.
        ASSERT_EQ(before.outputs.size(), after.outputs.size());
        int32_t raised = 0;
        int32_t whites = 0;
        for (size_t n = 0; n < after.outputs.size(); ++n)
        {
            const bool white = IsPaperWhiteNode(after.inputs[n]);
            whites += white;
            for (size_t c = 0; c < after.outputs[n].size(); ++c)
            {
                if (white)
                    EXPECT_NEAR(after.outputs[n][c], before.outputs[n][c], 0.01) << n;
                else
                    EXPECT_GE(after.outputs[n][c], 4.99) << n << " channel " << c;
                // Counts the outputs that really had to be lifted; without any, the lower bound
                // would hold even if clipping did nothing.
                raised += !white && before.outputs[n][c] < 4.9;
            }
        }
        // Exactly one node may be exempt. Two would mean that the test for white is too wide for
        // this grid, none that it is too narrow.
        EXPECT_EQ(whites, 1);
        EXPECT_GT(raised, 0) << "the test needs outputs below the minimum to begin with";
        // The curves keep 0 at 0 and clip at the minimum right above it.
        const std::vector<double> curve = OutputCurve(clipped, TagSig(tag), 0, {0.0, 0.01});
        EXPECT_NEAR(curve[0], 0.0, 1e-3);
        EXPECT_GE(curve[1], 4.99);
    }
}

TEST(AmbrixProfileSavingTest, SoftClippingAfterAHalfPercentDot)
{
    const fs::path plain = SavedWith({}, "plain.icc");
    const fs::path clipped =
        SavedWith({{"ClipMinOutValues", "0.05"}, {"ClipOutValuesMode", "17"}}, "clip17.icc");
    // The same minimum with mode 16 in place of 17, to show the difference in the shape of the
    // curve.
    const fs::path hard =
        SavedWith({{"ClipMinOutValues", "0.05"}, {"ClipOutValuesMode", "16"}}, "clip16.icc");
    for (const char* tag : PcsToDeviceTags)
    {
        SCOPED_TRACE(tag);
        const NodeOutputs before = ReadNodes(plain, TagSig(tag));
        const NodeOutputs after = ReadNodes(clipped, TagSig(tag));
        ASSERT_EQ(before.outputs.size(), after.outputs.size());
        // The curves rise monotonically, so every node the dot raised to 0.5 % lands on one value,
        // and a node that started above 0.6 % lands above it.
        double lifted = -1.0;
        for (size_t n = 0; n < after.outputs.size(); ++n)
            for (size_t c = 0; c < after.outputs[n].size(); ++c)
                if (!IsPaperWhiteNode(after.inputs[n]) && before.outputs[n][c] < 0.5)
                {
                    // The first node found sets the value and the later ones have to agree with
                    // it, so the order of the nodes does not matter.
                    if (lifted < 0.0) lifted = after.outputs[n][c];
                    EXPECT_NEAR(after.outputs[n][c], lifted, 0.02) << n << " channel " << c;
                }
        ASSERT_GT(lifted, 4.99) << "the soft curve starts at the minimum";
        int32_t above = 0;
        for (size_t n = 0; n < after.outputs.size(); ++n)
            for (size_t c = 0; c < after.outputs[n].size(); ++c)
                if (before.outputs[n][c] > 0.6 && before.outputs[n][c] < 9.0)
                {
                    // Nodes between 0.5 and 0.6 % are left out of both loops, because rounding
                    // could put them on either side of the dot.
                    EXPECT_GT(after.outputs[n][c], lifted + 0.02) << n << " channel " << c;
                    ++above;
                }
        EXPECT_GT(above, 0);
        // Hard clipping is flat below the minimum; the soft curve keeps rising there.
        const std::vector<double> xs = {0.01, 0.02, 0.03, 0.04};
        const std::vector<double> soft = OutputCurve(clipped, TagSig(tag), 1, xs);
        const std::vector<double> flat = OutputCurve(hard, TagSig(tag), 1, xs);
        for (size_t i = 1; i < xs.size(); ++i)
        {
            // The inputs are 1 % apart. The soft curve has to gain more than 0.1 % at each step,
            // while the hard one may move by no more than 0.05 %.
            EXPECT_GT(soft[i], soft[i - 1] + 0.1);
            EXPECT_NEAR(flat[i], flat[i - 1], 0.05);
        }
    }
}

TEST(AmbrixProfileSavingTest, TagsChangedByPostProcessing)
{
    // colprof's FOGRA29 tables already reach their black; the TR003 ones need the lift.
    const fs::path tr003 = fs::path(VH_LUT_PROFILES_DIR) / "tr003_v2.icc";
    // changed lists the table tags whose bytes have to differ from an unprocessed save; the
    // remaining ones of the six have to stay identical.
    struct Row
    {
        const char* name;
        fs::path source;
        std::vector<ProfileSavingOption> options;
        std::vector<const char*> changed;
    };
    // BPCCorrection is a set of bits: 1 changes B2A0 and 4 changes B2A2, so 5 changes both, while
    // 2 alone changes nothing. Input clipping touches the three A2B tables and output clipping the
    // three B2A tables. A negative smoothing value leaves the table as it was.
    const Row rows[] = {
        {"nothing asked", Fogra29, {}, {}},
        {"BPC bits 1 and 4", tr003, {{"BPCCorrection", "5"}}, {"B2A0", "B2A2"}},
        {"BPC bit 1", tr003, {{"BPCCorrection", "1"}}, {"B2A0"}},
        {"BPC bit 2 alone", tr003, {{"BPCCorrection", "2"}}, {}},
        {"smoothing switched on by 5", Fogra29, {{"SmoothB2A1", "5"}}, {"B2A1"}},
        {"smoothing switched on by 1", Fogra29, {{"SmoothB2A1", "1"}}, {"B2A1"}},
        {"negative smoothing", Fogra29, {{"SmoothB2A1", "-1"}}, {}},
        {"input clipping", Fogra29, {{"ClipMaxInValues", "0.9"}}, {"A2B0", "A2B1", "A2B2"}},
        {"output clipping", Fogra29, {{"ClipMaxOutValues", "0.9"}}, {"B2A0", "B2A1", "B2A2"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        FixtureProfiler plain;
        // Both profilers start from the same source, so a difference between the files comes from
        // the options.
        plain.source = row.source;
        plain.CalcProfileByType(nullptr);
        FixtureProfiler processed;
        processed.source = row.source;
        for (const ProfileSavingOption& option : row.options)
            processed.SetOption(option.key, option.value);
        processed.CalcProfileByType(nullptr);
        LcmsProfile before(Saved(plain, "plain.icc"));
        LcmsProfile after(Saved(processed, "processed.icc"));
        for (const char* tag : {"A2B0", "A2B1", "A2B2", "B2A0", "B2A1", "B2A2"})
        {
            // Compared as strings, since comparing the pointers of two equal literals need not
            // give true.
            const bool changed = std::any_of(row.changed.begin(), row.changed.end(),
                                             [&](const char* t) { return std::string(t) == tag; });
            EXPECT_EQ(RawTag(before.h, tag) != RawTag(after.h, tag), changed) << tag;
        }
    }
    // 5 and 1 only switch the smoothing on: the same table either way.
    LcmsProfile five(SavedWith({{"SmoothB2A1", "5"}}, "five.icc"));
    LcmsProfile one(SavedWith({{"SmoothB2A1", "1"}}, "one.icc"));
    EXPECT_EQ(RawTag(five.h, "B2A1"), RawTag(one.h, "B2A1"));
}

TEST(AmbrixProfileSavingTest, InputClippingAndInkLimitThroughLittleCms)
{
    // Combines an input limit, an ink limit and a minimum output of 0, so the checks below also
    // show that the steps do not disturb each other.
    const fs::path path = SavedWith(
        {{"ClipMaxInValues", "0.9"}, {"ClipMinOutValues", "0"}, {"InkTotal", "260"}}, "limits.icc");
    LcmsProfile profile(path);
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    // Device colours above 90 % print as 90 %.
    cmsHTRANSFORM toLab = cmsCreateTransform(profile.h, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL,
                                             INTENT_RELATIVE_COLORIMETRIC, 0);
    ASSERT_TRUE(toLab);
    // Each channel is above 90, one of them only slightly, so clipping has to bring the four down
    // to exactly the colour of the second sample.
    const double full[4] = {100, 95, 100, 100};
    const double ninety[4] = {90, 90, 90, 90};
    cmsCIELab a, b;
    cmsDoTransform(toLab, full, &a, 1);
    cmsDoTransform(toLab, ninety, &b, 1);
    EXPECT_LT(cmsDeltaE(&a, &b), 0.3);
    cmsDeleteTransform(toLab);
    const NodeOutputs plain = ReadNodes(SavedWith({}, "plain.icc"), TagSig("B2A1"));
    ASSERT_FALSE(plain.outputs.empty());
    // Finds the heaviest node without a limit. Above 300 % it shows that the limit of 260 has work
    // to do.
    double most = 0.0;
    for (const std::vector<double>& node : plain.outputs)
        most = std::max(most, node[0] + node[1] + node[2] + node[3]);
    EXPECT_GT(most, 300.0) << "the test needs inks above the limit to begin with";
    // Every grid node keeps the total ink; between nodes the shaper curves may add a little.
    for (const char* tag : PcsToDeviceTags)
    {
        const NodeOutputs nodes = ReadNodes(path, TagSig(tag));
        ASSERT_FALSE(nodes.outputs.empty());
        for (size_t n = 0; n < nodes.outputs.size(); ++n)
        {
            double sum = 0.0;
            for (double v : nodes.outputs[n])
                sum += v;
            // The extra 0.05 covers the rounding of four 16-bit channels.
            EXPECT_LE(sum, 260.05) << tag << " node " << n;
        }
    }
    for (int intent : {0, 1, 2})
    {
        cmsHTRANSFORM toDevice =
            cmsCreateTransform(lab, TYPE_Lab_DBL, profile.h, TYPE_CMYK_DBL, intent, 0);
        ASSERT_TRUE(toDevice);
        for (double L = 0; L <= 100; L += 10)
            for (double ab = -60; ab <= 60; ab += 20)
            {
                // Eleven lightness steps times seven values of ab give 77 colours. b runs against
                // a at half its size, so ab = -60 gives a = -60 and b = 30.
                const cmsCIELab in = {L, ab, -ab / 2};
                double cmyk[4];
                cmsDoTransform(toDevice, &in, cmyk, 1);
                // Off the nodes the bound is wider, 261.5 in place of 260.05, because the lookup
                // goes through the curves and interpolates.
                EXPECT_LE(cmyk[0] + cmyk[1] + cmyk[2] + cmyk[3], 261.5)
                    << "intent " << intent << " L " << L << " ab " << ab;
            }
        cmsDeleteTransform(toDevice);
    }
    cmsCloseProfile(lab);
}

namespace
{
// Root writes into any folder whatever its mode; sysfs takes no new files from anyone.
fs::path UnwritableFolder(const fs::path& folder)
{
    fs::create_directories(folder);
    chmod(folder.c_str(), 0555);
    // access asks about the permissions that really apply. When it still reports the folder as
    // writable, as it does for root, the mode is put back and /sys is used.
    if (access(folder.c_str(), W_OK) != 0) return folder;
    chmod(folder.c_str(), 0755);
    return "/sys";
}
} // namespace

TEST(AmbrixProfileSavingTest, FailedSavesLeaveNoFile)
{
    auto profiler = Computed({});
    const fs::path folder = UnwritableFolder(VhTestFolder() / "locked");
    const fs::path target = folder / "never.icc";
    EXPECT_EQ(VhErrorCodeOf([&] { profiler->SaveProfileToFile(Spec(target)); }), VhFileNotOpen);
    EXPECT_FALSE(fs::exists(target));
    // /sys is never empty, so the folder can be checked for leftovers only when it is the test's
    // own.
    if (folder != "/sys")
    {
        EXPECT_TRUE(VhFolderEntries(folder).empty());
    }
    // Gives back write permission so that the test folder can be cleaned up. If /sys was used the
    // mode is already 0755 and nothing changes.
    chmod((VhTestFolder() / "locked").c_str(), 0755);

    // An older profile that may not be replaced stays as it was, with no temporary file beside.
    const fs::path kept = VhTestFolder() / "kept" / "old.icc";
    VhWriteTestFile(kept, "an older profile");
    // The folder stays writable and only the file is read-only. A rename over it would succeed on
    // this platform, so the error shows that the save respects the mode of the file it would
    // replace.
    ASSERT_EQ(chmod(kept.c_str(), 0444), 0);
    EXPECT_EQ(VhErrorCodeOf([&] { profiler->SaveProfileToFile(Spec(kept)); }), VhFileNotOpen);
    EXPECT_EQ(VhReadTestFile(kept), "an older profile");
    // The listing must hold the old file alone: a temporary file left behind by the refused save
    // would show up here.
    EXPECT_EQ(VhFolderEntries(kept.parent_path()), std::vector<std::string>{"old.icc"});
    chmod(kept.c_str(), 0644);
}

TEST(AmbrixProfileSavingTest, DisplayProfileIsInstalledAndAssociated)
{
    // Stands in for the real display system while it is in scope and counts the calls made to it.
    VhScopedFakeDisplay display;
    display->AddMonitor("DP-1", VhRect(0, 0, 1920, 1080), true);
    auto profiler = Computed({{"MntrID", "0"}});
    // The fixture delivers a printer profile, so the class is changed after the computation; set
    // earlier, it would be overwritten by the source's header.
    profiler->GetProfile().GetHeader().deviceClass = VhICCClassMonitor;
    const fs::path target = VhTestFolder() / "display.icc";
    profiler->SaveProfileToFile(Spec(target));
    const fs::path installed = VhTestHome() / ".local/share/icc/display.icc";
    ASSERT_TRUE(fs::exists(target));
    // The installed copy has to match the saved file byte for byte, and the monitor has to point
    // at that copy and not at the saved one.
    EXPECT_EQ(VhReadTestFile(installed), VhReadTestFile(target));
    EXPECT_EQ(display->associateCalls, 1);
    EXPECT_EQ(VhTestStr(display->monitors[0].profile.GetPath()), installed.string());

    // A printer profile ignores the display number.
    profiler->GetProfile().GetHeader().deviceClass = VhICCClassPrinter;
    profiler->SaveProfileToFile(Spec(VhTestFolder() / "printer.icc"));
    EXPECT_TRUE(fs::exists(VhTestFolder() / "printer.icc"));
    // The count is still 1 from the display profile saved above, so the second save installed
    // nothing.
    EXPECT_EQ(display->installCalls, 1);
    EXPECT_FALSE(fs::exists(VhTestHome() / ".local/share/icc/printer.icc"));
}

TEST(AmbrixProfileSavingTest, TextFileKindWritesTheMeasurements)
{
    FixtureProfiler profiler;
    VhMatrix device(4, 2, VhColorTypeCMYK);
    VhMatrix measured(3, 2, VhColorTypeLab);
    device.GetRef(0, 1) = 100.0;
    // Column 0 is the paper with L* 95 and column 1 is solid cyan with L* 55.
    measured.GetRef(0, 0) = 95.0;
    measured.GetRef(0, 1) = 55.0;
    profiler.SetData(device, measured);
    profiler.SetOption("SaveProfilerData", "1");
    profiler.CalcProfileByType(nullptr);
    // The .txt extension is what selects the text output; the same call with .icc writes a
    // profile.
    const fs::path target = VhTestFolder() / "measurements.txt";
    profiler.SaveProfileToFile(Spec(target));
    const std::string text = VhReadTestFile(target);
    // rfind with position 0 looks only at the start of the text, so either keyword has to open the
    // file.
    EXPECT_EQ(text.rfind("CGATS", 0) == 0 || text.rfind("IT8", 0) == 0, true) << text.substr(0, 40);
    EXPECT_NE(text.find("BEGIN_DATA"), std::string::npos);
    LcmsProfile lcms(Saved(profiler, "beside.icc"));
    const std::string targ = RawTag(lcms.h, "targ");
    ASSERT_GT(targ.size(), 8u);
    // Past the 8 bytes of type header the tag has to hold the same text as the exported file, so
    // both ways out agree.
    EXPECT_STREQ(targ.c_str() + 8, text.c_str());
}

TEST(AmbrixProfileSavingTest, EngineSaveComputesAndWrites)
{
    // The engine's handle of a profiler is the profiler itself.
    FixtureProfiler profiler;
    profiler.SetOption("ProfileFormat", "4");
    VhFileSpecRef spec = VhNewFileSpecRef();
    const fs::path target = VhTestFolder() / "engine.icc";
    VhName2FileSpec(spec, target.c_str());
    // No computation was asked for beforehand: VhSaveProfile has to run it itself. The result is
    // an error code, 0 for success, and not an exception as with SaveProfileToFile.
    EXPECT_EQ(VhSaveProfile(&profiler, spec, nullptr, nullptr), 0);
    {
        // The handle is closed at the end of these braces, before the same file is read and saved
        // over again.
        LcmsProfile lcms(target);
        ASSERT_TRUE(lcms.h);
        EXPECT_EQ(cmsGetEncodedICCversion(lcms.h), 0x04200000u);
        EXPECT_EQ(MlucText(lcms.h, cmsSigProfileDescriptionTag), "engine");
    }
    const std::string written = VhReadTestFile(target);
    // A save that fails keeps the file before it and names the failure.
    ASSERT_EQ(chmod(target.c_str(), 0444), 0);
    EXPECT_EQ(VhSaveProfile(&profiler, spec, nullptr, nullptr), VhFileNotOpen);
    EXPECT_EQ(VhReadTestFile(target), written);
    char answer[1100] = {};
    // The engine interface returns the text through a plain buffer supplied by the caller. The
    // message has to name the file, so a user can tell which save failed.
    VhGetProfilerOption(&profiler, "LastErrorString", answer);
    EXPECT_NE(std::string(answer).find("engine.icc"), std::string::npos) << answer;
    chmod(target.c_str(), 0644);
    // The spec comes from the engine's own allocation call and is used by both saves, so it is
    // released only here.
    VhFreeFileSpecRef(spec);
}
