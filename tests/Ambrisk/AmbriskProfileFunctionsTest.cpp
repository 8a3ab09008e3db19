#include "AmbriskEngineApi.h"

#include "VhColors.h"
#include "VhDensity.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhGlobalData.h"
#include "VhICCProfile.h"
#include "VhICCTagNumeric.h"
#include "VhICCTagText.h"
#include "VhTestSupport.h"
#include "VhTrafo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
const std::filesystem::path kProfileFunctionsSRGB = "/usr/share/color/icc/colord/sRGB.icc";

// A file-specification handle that frees itself.
struct ProfileFunctionsSpec
{
    explicit ProfileFunctionsSpec(const std::string& path = std::string()) : ref(VhNewFileSpecRef())
    {
        VhName2FileSpec(ref, path.c_str());
    }
    ~ProfileFunctionsSpec() { VhFreeFileSpecRef(ref); }
    ProfileFunctionsSpec(const ProfileFunctionsSpec&) = delete;
    ProfileFunctionsSpec& operator=(const ProfileFunctionsSpec&) = delete;
    VhFileSpecRef ref;
};

struct Profile
{
    Profile() : ref(VhNewICCProfileRef()) {}
    ~Profile() { VhFreeICCProfileRef(ref); }
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;
    VhICCProfileRef ref;
};

std::vector<uint8_t> ToMemory(VhICCProfileRef profile)
{
    uint32_t size = 0;
    EXPECT_EQ(VhWriteProfileToMemory(profile, nullptr, 0, &size), 0);
    std::vector<uint8_t> bytes(size);
    EXPECT_EQ(VhWriteProfileToMemory(profile, bytes.data(), size, nullptr), 0);
    return bytes;
}
} // namespace

TEST(AmbriskProfileFunctionsTest, FileSpecificationNames)
{
    ProfileFunctionsSpec spec;
    // ISO-8859-1 bytes become UTF-8; valid UTF-8 stays as it is.
    EXPECT_EQ(VhName2FileSpec(spec.ref, "/tmp/Pr\xFC"
                                        "fung.icc"),
              spec.ref);
    char full[64];
    VhFileSpec2FullName(spec.ref, full, sizeof full);
    EXPECT_STREQ(full, "/tmp/Pr\xC3\xBC"
                       "fung.icc");
    VhName2FileSpec(spec.ref, "C:\\Profile\\Pr\xC3\xBC"
                              "fung.icc");
    VhFileSpec2FullName(spec.ref, full, sizeof full);
    EXPECT_STREQ(full, "C:/Profile/Pr\xC3\xBC"
                       "fung.icc");

    // A name longer than the buffer is cut and still ends in a zero byte.
    char name[6];
    memset(name, 'x', sizeof name);
    VhFileSpec2Name(spec.ref, name, sizeof name);
    EXPECT_STREQ(name, "Pr\xC3\xBC"
                       "f");
    VhFileSpec2Name(nullptr, name, sizeof name);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(VhName2FileSpec(nullptr, "/tmp/a.icc"), nullptr);
}

TEST(AmbriskProfileFunctionsTest, DensityModeIsAPrefixOfAStatusName)
{
    struct Row
    {
        const char* value;
        int32_t result;
        int32_t status;
    };
    const Row rows[] = {{"Status-T", 0, VhDensityStatusT},
                        {"Status-Txyz", 0, VhDensityStatusT},
                        {"Maximum-Density", 0, VhDensityStatusMaximum},
                        {"status-t", VhArgErr, VhDensityStatusA},
                        {"", VhArgErr, VhDensityStatusA}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.value);
        VhSetDensityStatus(VhDensityStatusA);
        EXPECT_EQ(VhAmbriskSetOption("DensityMode", row.value), row.result);
        EXPECT_EQ(VhGetDensityStatus(), row.status);
    }
    VhSetDensityStatus(VhDensityStatusE);
}

TEST(AmbriskProfileFunctionsTest, EngineOptionsGoToTheGlobalSettings)
{
    VhGlobalDataReset();
    EXPECT_EQ(VhAmbriskSetOption("OOGColor", "0 255 0"), 0);
    EXPECT_EQ(VhAmbriskSetOption("CustomRendering1ScaleLuminance", "0.8"), 0);
    EXPECT_EQ(VhAmbriskSetOption("oogcolor", "1"), VhArgErr);
    EXPECT_EQ(VhGlobalDataGetString("OOGColor", "", false), VhString("0 255 0"));
    EXPECT_EQ(VhGlobalDataGetLong("CustomIntent0/mode", -1, false), 1);
    EXPECT_EQ(VhGlobalDataGetString("CustomIntent0/factor", "", false), VhString("0.8"));
    VhGlobalDataReset();
}

TEST(AmbriskProfileFunctionsTest, ProfileThroughMemoryKeepsItsBytes)
{
    Profile profile;
    ProfileFunctionsSpec spec(kProfileFunctionsSRGB.string());
    ASSERT_EQ(VhReadProfile(profile.ref, spec.ref), 0);
    const std::vector<uint8_t> bytes = ToMemory(profile.ref);
    ASSERT_GT(bytes.size(), 128u);

    Profile copy;
    ASSERT_EQ(VhReadProfileFromMemory(copy.ref, bytes.data(), static_cast<int32_t>(bytes.size())),
              0);
    EXPECT_EQ(ToMemory(copy.ref), bytes);

    // One byte short: 6, and the buffer keeps what it held.
    std::vector<uint8_t> small(bytes.size() - 1, 0xAB);
    uint32_t written = 0;
    EXPECT_EQ(VhWriteProfileToMemory(profile.ref, small.data(), static_cast<uint32_t>(small.size()),
                                     &written),
              VhBufferTooSmall);
    EXPECT_EQ(written, bytes.size());
    EXPECT_EQ(small, std::vector<uint8_t>(bytes.size() - 1, 0xAB));

    EXPECT_EQ(VhReadProfileFromMemory(copy.ref, bytes.data(), 100), VhFormatErr);
    EXPECT_EQ(VhWriteProfileToMemory(nullptr, small.data(), 1, nullptr), VhArgErr);
    EXPECT_EQ(VhWriteProfileToMemory(profile.ref, nullptr, 0, nullptr), 0);
}

TEST(AmbriskProfileFunctionsTest, TextFileGetsTheTargetData)
{
    Profile profile;
    auto* target = new VhICCTextTag(VhICCSigCharTarget);
    target->SetFromText("CGATS.17\nNUMBER_OF_FIELDS 1\n");
    static_cast<VhICCProfile*>(profile.ref)->AddTag(target, true);
    const std::filesystem::path text = VhTestFolder() / "target.txt";
    ProfileFunctionsSpec spec(text.string());
    ASSERT_EQ(VhWriteProfile(profile.ref, spec.ref, 0), 0);
    EXPECT_EQ(VhReadTestFile(text), "CGATS.17\nNUMBER_OF_FIELDS 1\n");

    // A profile file gets its file name without the extension as description.
    struct DescriptionRow
    {
        const char* file;
        const char* description;
    };
    const DescriptionRow rows[] = {
        {"copy.icc", "copy"},
        {"FOGRA40L_MaxK300.icc", "FOGRA40L_MaxK300"},
        {"press.v2.icm", "press.v2"},
    };
    for (const DescriptionRow& row : rows)
    {
        SCOPED_TRACE(row.file);
        Profile srgb;
        ProfileFunctionsSpec source(kProfileFunctionsSRGB.string());
        ASSERT_EQ(VhReadProfile(srgb.ref, source.ref), 0);
        const std::filesystem::path written = VhTestFolder() / row.file;
        ProfileFunctionsSpec copy(written.string());
        ASSERT_EQ(VhWriteProfile(srgb.ref, copy.ref, 4), 0);
        Profile back;
        ASSERT_EQ(VhReadProfile(back.ref, copy.ref), 0);
        VhString description;
        static_cast<VhICCProfile*>(back.ref)->GetDescription(description);
        EXPECT_EQ(description, VhString(row.description));
        EXPECT_EQ(static_cast<VhICCProfile*>(back.ref)->GetHeader().version >> 24, 4u);
    }
}

TEST(AmbriskProfileFunctionsTest, ConcatenationEdgeCases)
{
    ProfileFunctionsSpec srgb(kProfileFunctionsSRGB.string());
    struct Row
    {
        const char* name;
        int32_t srcType;
        int32_t dstType;
        int32_t count;
        int32_t result;
    };
    const Row rows[] = {{"one profile", 0, 0, 1, 0},
                        {"eleven profiles", 0, 0, 11, VhBufferTooSmall},
                        {"CMYK after a PCS chain", 0, VhColorTypeCMYK, 1, VhWrongDataType}};
    const std::vector<VhFileSpecRef> specs(11, srgb.ref);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhTrafoRef out = reinterpret_cast<VhTrafoRef>(1);
        EXPECT_EQ(
            VhConcatICCProfilesEx(&out, row.srcType, row.dstType, row.count, specs.data(), nullptr),
            row.result);
        EXPECT_EQ(out == nullptr, row.result != 0);
        VhFreeVhTrafoRef(out);
    }

    // sRGB to PCS and on to XYZ: a CIE type is added at the end.
    VhTrafoRef out = nullptr;
    ASSERT_EQ(VhConcatICCProfilesEx(&out, VhColorTypeRGB, VhColorTypeXYZ, 1, specs.data(), nullptr),
              0);
    EXPECT_EQ(static_cast<uint32_t>(VhGetTrafoDstType(out)), VhColorTypeXYZ);
    const double white[3] = {255, 255, 255};
    double xyz[3] = {};
    ASSERT_EQ(VhDoTrafo(out, white, xyz), 0);
    EXPECT_NEAR(xyz[1], 100.0, 0.5);
    VhFreeVhTrafoRef(out);
    EXPECT_EQ(VhConcatICCProfilesEx(nullptr, 0, 0, 1, specs.data(), nullptr), VhArgErr);
}

TEST(AmbriskProfileFunctionsTest, ProfileTransformsInHandles)
{
    Profile profile;
    ProfileFunctionsSpec spec(kProfileFunctionsSRGB.string());
    ASSERT_EQ(VhReadProfile(profile.ref, spec.ref), 0);
    VhTrafoRef toPCS = nullptr;
    VhTrafoRef fromPCS = nullptr;
    ASSERT_EQ(VhGetICCProfileTrafo(&toPCS, profile.ref, 1, 1), 0);
    ASSERT_EQ(VhGetICCProfileTrafo(&fromPCS, profile.ref, 0, 1), 0);
    const double red[3] = {255, 0, 0};
    double pcs[3] = {};
    double back[3] = {};
    ASSERT_EQ(VhDoTrafo(toPCS, red, pcs), 0);
    ASSERT_EQ(VhDoTrafo(fromPCS, pcs, back), 0);
    EXPECT_NEAR(back[0], 255, 1);
    EXPECT_NEAR(back[1], 0, 1);
    const VhICCProfileRef chain[2] = {profile.ref, profile.ref};
    VhTrafoRef both = nullptr;
    ASSERT_EQ(VhConcatICCProfileRefs(&both, 2, chain, nullptr), 0);
    double same[3] = {};
    ASSERT_EQ(VhDoTrafo(both, red, same), 0);
    EXPECT_NEAR(same[0], 255, 1);
    EXPECT_EQ(VhConcatICCProfileRefs(&both, 2, nullptr, nullptr), VhArgErr);
    VhFreeVhTrafoRef(both);
    VhFreeVhTrafoRef(toPCS);
    VhFreeVhTrafoRef(fromPCS);
    VhTrafoRef untouched = reinterpret_cast<VhTrafoRef>(1);
    EXPECT_EQ(VhGetICCProfileTrafo(&untouched, nullptr, 1, 0), VhArgErr);
    EXPECT_EQ(untouched, reinterpret_cast<VhTrafoRef>(1));
}

TEST(AmbriskProfileFunctionsTest, DataSetsAndMemory)
{
    VhVectorDataSet set{};
    EXPECT_EQ(VhInitVectorDataSet(&set, VhColorTypeLab, nullptr, &set), &set);
    EXPECT_EQ(static_cast<uint32_t>(set.type), VhColorTypeLab);
    EXPECT_EQ(set.userData, &set);
    EXPECT_EQ(VhInitVectorDataSet(nullptr, VhColorTypeLab, nullptr, nullptr), nullptr);
    void* block = VhNewMemory(100);
    ASSERT_NE(block, nullptr);
    memset(block, 1, 100);
    VhFreeMemory(block);
    VhFreeMemory(nullptr);
}

namespace
{
// A CMYK device link whose colourant tables name the inks, Lab values per ink.
VhICCProfile* LinkWithColorants()
{
    auto* profile = new VhICCProfile;
    VhICCHeader& header = profile->GetHeader();
    header.deviceClass = VhICCClassLink;
    header.colorSpace = VhColorTypeCMYK;
    header.pcs = VhColorTypeCMYK;
    const char* const names[2][4] = {{"Cyan", "Magenta", "Yellow", "Black"},
                                     {"Blue", "Red", "Lemon", "Key"}};
    const uint32_t signatures[2] = {VhICCSigColorantTable, VhICCSigColorantTableOut};
    for (int32_t side = 0; side < 2; ++side)
    {
        auto* table = new VhColorantTableTag(signatures[side]);
        table->SetCount(4);
        for (int32_t i = 0; i < 4; ++i)
        {
            table->SetName(i, names[side][i]);
            table->SetPCSValue(i, VhVector(3, VhColorTypeLab, 50.0 + 10 * side, 10.0 * i, -20.0));
        }
        profile->AddTag(table, true);
    }
    return profile;
}
} // namespace

TEST(AmbriskProfileFunctionsTest, ChannelInformation)
{
    VhICCProfile* link = LinkWithColorants();
    struct Row
    {
        const char* key;
        int32_t result;
        const char* answer;
    };
    const Row rows[] = {{"ChannelInfo2", 0, "Yellow,Lab,50.00 20.00 -20.00"},
                        {"DstChannelInfo2", 0, "Lemon,Lab,60.00 20.00 -20.00"},
                        {"ChannelInfo", 0, "Cyan,Lab,50.00 0.00 -20.00"},
                        {"Info", VhArgErr, "untouched"},
                        {"", 0, "untouched"}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.key);
        char answer[64] = "untouched";
        EXPECT_EQ(VhGetProfileOption(link, row.key, answer, sizeof answer), row.result);
        EXPECT_STREQ(answer, row.answer);
    }
    char small[8] = "x";
    EXPECT_EQ(VhGetProfileOption(link, "ChannelInfo2", small, sizeof small), VhBufferTooSmall);
    EXPECT_STREQ(small, "x");

    // An answer goes back in unchanged.
    char answer[64] = {};
    ASSERT_EQ(VhGetProfileOption(link, "DstChannelInfo2", answer, sizeof answer), 0);
    ASSERT_EQ(VhSetProfileOption(link, "DstChannelInfo1", answer), 0);
    char copied[64] = {};
    ASSERT_EQ(VhGetProfileOption(link, "DstChannelInfo1", copied, sizeof copied), 0);
    EXPECT_STREQ(copied, answer);
    ASSERT_EQ(VhSetProfileOption(link, "ChannelInfo3", "Noir;;"), 0);
    ASSERT_EQ(VhGetProfileOption(link, "ChannelInfo3", copied, sizeof copied), 0);
    EXPECT_STREQ(copied, "Noir,Lab,50.00 30.00 -20.00");
    EXPECT_EQ(VhSetProfileOption(link, "Info", "x"), VhArgErr);
    EXPECT_EQ(VhSetProfileOption(nullptr, "ChannelInfo1", "x"), VhArgErr);
    link->Release();

    // Without colourant tables: the default name, an empty answer.
    Profile plain;
    static_cast<VhICCProfile*>(plain.ref)->GetHeader().colorSpace = VhColorTypeCMYK;
    char empty[16] = "untouched";
    EXPECT_EQ(VhGetProfileOption(plain.ref, "ChannelInfo1", empty, sizeof empty), 0);
    EXPECT_STREQ(empty, "");
}
