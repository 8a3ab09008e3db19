/*
 * Runs the profiler's calculations from a device model, from a source profile to preview and from
 * a source profile to edit, and checks the resulting profiles. Small synthetic models stand in for
 * measured colour behaviour, so the expected colours can be worked out by hand. Results mostly go
 * to a file in the test folder and are read back through LittleCMS, which makes the check
 * independent of the library's own reader. Failing calculations are checked for their error code
 * and, in several tests, for leaving the profiler's profile without tags. The edit tests also
 * compare raw tag bytes before and after, to show what an edit may touch.
 */
#include "AmbrixProfiler.h"

#include "../VhColor/VhTi3TestTools.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhICCProfile.h"
#include "VhICCTag.h"
#include "VhICCTagLut.h"
#include "VhObjectPtr.h"
#include "VhProfileList.h"
#include "VhTestSupport.h"
#include "VhTrafo.h"
#include "VhVectorDataSet.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Lab to Lab: lightness kept, chroma lowered to 80 %.
class ModelProfileChromaModel : public VhTrafo
{
public:
    int32_t GetSrcDim() const override { return 3; }
    int32_t GetDstDim(int32_t) const override { return 3; }
    VhColorType GetSrcType() const override { return VhColorTypeLab; }
    VhColorType GetDstType(VhColorType) const override { return VhColorTypeLab; }
    VhVector Apply(const VhVector& in) override
    {
        // The mapping is linear, so a table sampled from it interpolates between its grid points
        // without an error of its own: Lab (60, 40, -30) gives (60, 32, -24).
        return VhVector(3, VhColorTypeLab, in.GetValue(0), 0.8 * in.GetValue(1),
                        0.8 * in.GetValue(2));
    }
};

// CMYK to Lab: each ink lowers lightness in proportion, cyan and yellow move a* and b*.
class ModelProfilePressModel : public VhTrafo
{
public:
    int32_t GetSrcDim() const override { return 4; }
    int32_t GetDstDim(int32_t) const override { return 3; }
    VhColorType GetSrcType() const override { return VhColorTypeCMYK; }
    VhColorType GetDstType(VhColorType) const override { return VhColorTypeLab; }
    VhVector Apply(const VhVector& in) override
    {
        const double c = in.GetValue(0) * 0.01, m = in.GetValue(1) * 0.01,
                     y = in.GetValue(2) * 0.01, k = in.GetValue(3) * 0.01;
        // Linear in every ink and inside the Lab range throughout: all four inks at 100 give
        // lightness 95 - 45 - 40 = 10, so nothing is clipped when the model is sampled. A curved
        // or clipped formula would add interpolation error to the comparison with the table.
        return VhVector(3, VhColorTypeLab, 95.0 - 15.0 * (c + m + y) - 40.0 * k,
                        -30.0 * c + 40.0 * m, -20.0 * c + 50.0 * y);
    }
};

const fs::path kModelProfilesFogra = fs::path(VH_LUT_PROFILES_DIR) / "fogra29_v2.icc";

// An installed-profile list of one empty folder, so that no profile a link names is found.
void InstallNoModelProfiles()
{
    // This changes the process-wide profile list. A test that calls it has to destroy the instance
    // at its end, or later tests in the same process would look in the empty folder too. The
    // system folders are emptied as well, since a profile found there would count as installed.
    const fs::path installed = VhTestFolder() / "installed";
    fs::create_directories(installed);
    VhRefArray<VhFileSpec> folders;
    folders.Append(VhFileSpec(VhString(installed.c_str())));
    VhProfileListMgr::Instance()->SetFolders(folders);
    VhProfileListMgr::Instance()->SetSystemFolders(VhRefArray<VhFileSpec>());
    VhProfileListMgr::Instance()->SetDirty(true);
}

// Hands every colour back unchanged and records, call by call, the colour type asked for and
// whether more than one channel was set.
class EditProfileRecordingModel : public VhTrafo
{
public:
    struct Call
    {
        VhColorType type;
        bool severalChannels;
    };
    int32_t GetSrcDim() const override { return 3; }
    int32_t GetDstDim(int32_t) const override { return 3; }
    VhColorType GetSrcType() const override { return VhColorTypeLab; }
    VhColorType GetDstType(VhColorType) const override { return VhColorTypeLab; }
    VhVector Apply(const VhVector& in) override
    {
        // Counts the channels that differ from zero, so a sample such as Lab (50, 0, 0) counts as
        // one channel. This is how the samples of a single curve are told from those of a grid.
        int32_t set = 0;
        for (int32_t i = 0; i < in.GetSize(); ++i)
            set += in.GetValue(i) != 0.0;
        calls.push_back({in.GetType(), set > 1});
        return in;
    }
    std::vector<Call> calls;
};

// The raw bytes of every tag of a profile file, as LittleCMS reads them.
std::vector<std::pair<cmsTagSignature, std::string>> RawModelProfileTags(const fs::path& file)
{
    // A file that can't be opened gives an empty list, not a failure, so a caller comparing two
    // lists should first make sure that one of them has entries. The tags come in the order of the
    // file's tag table, and comparing two whole lists therefore compares that order too.
    std::vector<std::pair<cmsTagSignature, std::string>> tags;
    cmsHPROFILE profile = cmsOpenProfileFromFile(file.c_str(), "r");
    if (!profile) return tags;
    const cmsInt32Number count = cmsGetTagCount(profile);
    for (cmsInt32Number i = 0; i < count; ++i)
    {
        const cmsTagSignature signature = cmsGetTagSignature(profile, cmsUInt32Number(i));
        // With a null buffer cmsReadRawTag only returns the tag's size; the second call then fills
        // a string of exactly that length.
        std::string bytes(size_t(cmsReadRawTag(profile, signature, nullptr, 0)), '\0');
        cmsReadRawTag(profile, signature, bytes.data(), cmsUInt32Number(bytes.size()));
        tags.emplace_back(signature, bytes);
    }
    cmsCloseProfile(profile);
    return tags;
}

fs::path WriteModelProfile(const VhICCProfile& profile, const char* name)
{
    const fs::path file = VhTestFolder() / name;
    // The profile comes in as const and is written from a copy, so writing can't be the cause of a
    // change seen in the caller's object.
    VhICCProfile copy(profile);
    copy.WriteFile(VhFileSpec(file.c_str()), 0, true);
    return file;
}
} // namespace

TEST(AmbrixModelProfilesTest, ProfileFromModelClassFollowsTheModelsTypes)
{
    struct ModelProfileRow
    {
        const char* name;
        VhTrafo* model;
        uint32_t deviceClass;
        uint32_t colorSpace;
        cmsUInt32Number inputFormat;
        // Four slots serve both rows. TYPE_Lab_DBL reads only three doubles, so the Lab row fills
        // the last with zero.
        double input[4];
    };
    // The rows hold plain pointers. These two owners are declared before the table and so outlive
    // it.
    VhObjectPtr<VhTrafo> chroma(new ModelProfileChromaModel, true);
    VhObjectPtr<VhTrafo> press(new ModelProfilePressModel, true);
    const ModelProfileRow rows[] = {
        {"Lab to Lab",
         chroma.Get(),
         VhICCClassAbstract,
         VhFourCC("Lab "),
         TYPE_Lab_DBL,
         {60.0, 40.0, -30.0, 0.0}},
        {"CMYK to Lab",
         press.Get(),
         VhICCClassLink,
         VhFourCC("CMYK"),
         TYPE_CMYK_DBL,
         {40.0, 20.0, 60.0, 10.0}},
    };
    for (const ModelProfileRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        AmbrixProfiler profiler;
        profiler.SetOption("ProfileSize", "2");
        profiler.SetDeviceModel(row.model);
        profiler.CalcProfileFromModel(nullptr);
        VhICCProfile& profile = profiler.GetProfile();
        EXPECT_EQ(profile.GetHeader().deviceClass, row.deviceClass);
        EXPECT_EQ(profile.GetHeader().colorSpace, row.colorSpace);
        EXPECT_EQ(profile.GetHeader().pcs, VhFourCC("Lab "));
        ASSERT_NE(profile.FindTag(VhFourCC("A2B0")), nullptr);

        // LittleCMS applies the sampled table: it has to give the model's colour.
        const fs::path file = WriteModelProfile(profile, "model.icc");
        cmsHPROFILE link = cmsOpenProfileFromFile(file.c_str(), "r");
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(cmsGetDeviceClass(link), cmsProfileClassSignature(row.deviceClass));
        // An abstract or link profile already holds both ends of the conversion, so it makes a
        // transform on its own. cmsFLAGS_NOOPTIMIZE keeps LittleCMS from replacing the table by a
        // resampled one, which would blur what is being tested.
        cmsHTRANSFORM transform = cmsCreateMultiprofileTransform(
            &link, 1, row.inputFormat, TYPE_Lab_DBL, INTENT_PERCEPTUAL, cmsFLAGS_NOOPTIMIZE);
        ASSERT_NE(transform, nullptr);
        cmsCIELab lab{};
        cmsDoTransform(transform, row.input, &lab, 1);
        // The CMYK row expects L = 95 - 15 * 1.2 - 40 * 0.1 = 73, a = -12 + 8 = -4 and b = -8 + 30
        // = 22. TYPE_CMYK_DBL takes inks from 0 to 100, the same scale as the model, so one input
        // array serves both sides.
        const VhVector expected =
            row.model->Apply(VhVector(row.model->GetSrcDim(), row.model->GetSrcType(), row.input[0],
                                      row.input[1], row.input[2], row.input[3]));
        EXPECT_NEAR(lab.L, expected.GetValue(0), 0.3);
        EXPECT_NEAR(lab.a, expected.GetValue(1), 0.3);
        EXPECT_NEAR(lab.b, expected.GetValue(2), 0.3);
        cmsDeleteTransform(transform);
        cmsCloseProfile(link);
    }
}

TEST(AmbrixModelProfilesTest, ProfileFromModelWithoutModelIsAnArgumentError)
{
    AmbrixProfiler profiler;
    EXPECT_EQ(VhErrorCodeOf([&] { profiler.CalcProfileFromModel(nullptr); }), VhArgErr);
    EXPECT_EQ(profiler.GetProfile().GetTagCount(), 0);
}

TEST(AmbrixModelProfilesTest, PreviewOfAPrinterProfileIsAnRGBPrinterProfileWithTheHeaderOptions)
{
    AmbrixProfiler profiler;
    profiler.SetOption("ProfileType", "PreviewProfile");
    profiler.SetOption("SrcProfile", kModelProfilesFogra.c_str());
    profiler.SetOption("Description", "FOGRA29 preview");
    profiler.CalcProfileByType(nullptr);
    VhICCProfile& preview = profiler.GetProfile();
    EXPECT_EQ(preview.GetHeader().deviceClass, VhICCClassPrinter);
    EXPECT_EQ(preview.GetHeader().colorSpace, VhFourCC("RGB "));
    VhString description;
    EXPECT_EQ(VhTestStr(preview.GetDescription(description)), "FOGRA29 preview");

    const fs::path file = WriteModelProfile(preview, "preview.icc");
    cmsHPROFILE opened = cmsOpenProfileFromFile(file.c_str(), "r");
    ASSERT_NE(opened, nullptr);
    // A Lab profile serves as the other end, so building the transform shows that LittleCMS
    // accepts the preview as an RGB input. No colour is compared here.
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM transform = cmsCreateTransform(opened, TYPE_RGB_DBL, lab, TYPE_Lab_DBL,
                                                 INTENT_RELATIVE_COLORIMETRIC, 0);
    // A check that doesn't end the test, so both profiles are still closed when no transform could
    // be made; the deletion is guarded for the same case.
    EXPECT_NE(transform, nullptr);
    if (transform) cmsDeleteTransform(transform);
    cmsCloseProfile(lab);
    cmsCloseProfile(opened);
}

TEST(AmbrixModelProfilesTest, PreviewOfADeviceLinkLooksForTheLinkedProfiles)
{
    // Only the link simulation looks the link's profiles up; with none installed it says so.
    InstallNoModelProfiles();
    AmbrixProfiler profiler;
    profiler.SetOption("SrcProfile", VH_EXCEPTION_LINK);
    const VhError error = VhErrorOf([&] { profiler.CalcPreviewProfile(nullptr); });
    EXPECT_EQ(error.GetCode(), VhNotFound);
    // The code alone could come from any other failed lookup; the text ties the error to the
    // profiles named by the link.
    EXPECT_TRUE(VhTestContains(error.GetText(), "profile of the device link is not installed"))
        << error.GetText();
    EXPECT_EQ(profiler.GetProfile().GetTagCount(), 0);
    // Drops the list with the empty folder. The checks above are all EXPECT, so a failing one
    // doesn't skip this line.
    VhProfileListMgr::DestroyInstance();
}

TEST(AmbrixModelProfilesTest, PreviewWithoutSourceIsAnArgumentError)
{
    AmbrixProfiler profiler;
    EXPECT_EQ(VhErrorCodeOf([&] { profiler.CalcPreviewProfile(nullptr); }), VhArgErr);
}

TEST(AmbrixModelProfilesTest, EditWithEveryModeZeroKeepsEveryTagAndAddsTheSettings)
{
    VhMatrix cmyk, lab;
    ReadTi3("/usr/share/color/icc/FOGRA29L.ti3", cmyk, lab);
    AmbrixProfiler profiler;
    VhVectorDataSet deviceSet{}, measuredSet{};
    VhInitVectorDataSetFromMatrix(&deviceSet, &cmyk);
    VhInitVectorDataSetFromMatrix(&measuredSet, &lab);
    // The matrices hold one patch per column, so the column count is the number of patches.
    profiler.SetDCSData(cmyk.GetCols(), &deviceSet);
    profiler.SetPCSData(lab.GetCols(), &measuredSet);
    profiler.SetOption("ProfileType", "EditProfile");
    // No edit mode option is set, so this also shows that unset modes leave the tables alone.
    profiler.SetOption("SrcProfile", kModelProfilesFogra.c_str());
    profiler.CalcProfileByType(nullptr);
    const fs::path file = WriteModelProfile(profiler.GetProfile(), "edited.icc");

    const auto before = RawModelProfileTags(kModelProfilesFogra);
    const auto after = RawModelProfileTags(file);
    ASSERT_FALSE(before.empty());
    std::vector<cmsTagSignature> added;
    for (const auto& [signature, bytes] : after)
    {
        const auto same = std::find_if(before.begin(), before.end(),
                                       [&](const auto& tag) { return tag.first == signature; });
        if (same == before.end())
            added.push_back(signature);
        else
            EXPECT_EQ(bytes, same->second) << VhTestStr(VhString().SetFourCC(signature));
    }
    // Signatures are unique within a profile, so one tag more in total with exactly one new
    // signature means that no tag of the source was lost.
    EXPECT_EQ(after.size(), before.size() + 1);
    ASSERT_EQ(added.size(), 1u);
    VhString stored;
    profiler.GetProfile().GetTagText(stored, uint32_t(added[0]));
    EXPECT_TRUE(VhTestContains(VhTestStr(stored), "EditProfile")) << VhTestStr(stored);
}

TEST(AmbrixModelProfilesTest, EditModeSevenFiltersInputCurvesOutputCurvesThenGrid)
{
    VhObjectPtr<EditProfileRecordingModel> model(new EditProfileRecordingModel, true);
    VhICCProfile source;
    source.ReadFile(VhFileSpec(kModelProfilesFogra.c_str()), VhICCReadAll);
    auto* lut = static_cast<VhICCLutTag*>(source.FindTag(VhFourCC("B2A0"))->CastTo("VhICCLutTag"));
    ASSERT_NE(lut, nullptr);
    const int32_t grid = lut->GetGridPoints();
    // The table's input is Lab, three channels, so the grid has one node for each triple: 17
    // points a side would make 4913.
    const size_t gridValues = size_t(grid) * grid * grid;

    AmbrixProfiler profiler;
    profiler.SetDeviceModel(model.Get());
    profiler.SetOptionProfile("SrcProfile", &source);
    profiler.SetOption("B2A0EditMode", "7");
    profiler.CalcEditProfile(nullptr);

    // Lab curve samples, one channel at a time; then CMYK curve samples the same way; then the
    // grid's CMYK values.
    const auto& calls = model->calls;
    // The phases are told apart by colour type and count alone. The leading Lab calls are the
    // input curves; of the CMYK calls after them the last gridValues belong to the grid, and what
    // lies between are the output curves.
    size_t labCalls = 0;
    while (labCalls < calls.size() && calls[labCalls].type == VhColorTypeLab)
        ++labCalls;
    ASSERT_GE(labCalls, 3u * 256u);
    EXPECT_EQ(labCalls % 3, 0u);
    // This has to stop the test before the subtraction below, which is unsigned and would wrap
    // round to a huge count if there were too few calls.
    ASSERT_GE(calls.size(), labCalls + 4u * 256u + gridValues);
    const size_t outputCurveCalls = calls.size() - labCalls - gridValues;
    EXPECT_EQ(outputCurveCalls % 4, 0u);
    for (size_t i = labCalls; i < calls.size(); ++i)
        ASSERT_EQ(calls[i].type, VhColorTypeCMYK) << i;
    for (size_t i = 0; i < labCalls + outputCurveCalls; ++i)
        ASSERT_FALSE(calls[i].severalChannels) << i;
    // One such call is enough, as grid nodes may also hold a single ink or none.
    EXPECT_TRUE(std::any_of(calls.begin() + std::ptrdiff_t(labCalls + outputCurveCalls),
                            calls.end(), [](const auto& call) { return call.severalChannels; }));

    // The edited table is the result's own: the caller's profile keeps its table.
    EXPECT_EQ(source.FindTag(VhFourCC("B2A0")), static_cast<VhICCTag*>(lut));
    EXPECT_NE(profiler.GetProfile().FindTag(VhFourCC("B2A0")), static_cast<VhICCTag*>(lut));
    // Compares addresses, not contents: a table that isn't edited is the same tag object in both
    // profiles.
    EXPECT_EQ(profiler.GetProfile().FindTag(VhFourCC("A2B0")), source.FindTag(VhFourCC("A2B0")));
}

// The edit works on a copy: a profile the caller holds keeps its tables and gets no stored data,
// so a second edit does not edit the first one's result again.
TEST(AmbrixModelProfilesTest, EditLeavesTheCallersProfileAsItWas)
{
    VhMatrix cmyk, lab;
    ReadTi3("/usr/share/color/icc/FOGRA29L.ti3", cmyk, lab);
    VhObjectPtr<VhTrafo> chroma(new ModelProfileChromaModel, true);
    struct EditCopyRow
    {
        const char* name;
        VhTrafo* model;
        const char* option;
        const char* mode;
        // The tag the result has of its own; 0: one more tag, the stored data.
        cmsTagSignature changed;
    };
    const EditCopyRow rows[] = {
        {"data stored", nullptr, "A2B0EditMode", "0", cmsTagSignature(0)},
        {"grid edited", chroma.Get(), "A2B0EditMode", "4", cmsSigAToB0Tag},
    };
    for (const EditCopyRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhICCProfile source;
        source.ReadFile(VhFileSpec(kModelProfilesFogra.c_str()), VhICCReadAll);
        // Both states of the source go through the same writing and reading, so anything the
        // writer itself changes appears in both and cancels out.
        const auto before = RawModelProfileTags(WriteModelProfile(source, "held-before.icc"));
        AmbrixProfiler profiler;
        VhVectorDataSet deviceSet{}, measuredSet{};
        VhInitVectorDataSetFromMatrix(&deviceSet, &cmyk);
        VhInitVectorDataSetFromMatrix(&measuredSet, &lab);
        profiler.SetDCSData(cmyk.GetCols(), &deviceSet);
        profiler.SetPCSData(lab.GetCols(), &measuredSet);
        if (row.model) profiler.SetDeviceModel(row.model);
        profiler.SetOptionProfile("SrcProfile", &source);
        profiler.SetOption(row.option, row.mode);
        profiler.SetOption("SaveProfilerData", "8");
        profiler.CalcEditProfile(nullptr);

        EXPECT_EQ(RawModelProfileTags(WriteModelProfile(source, "held-after.icc")), before);
        const auto edited =
            RawModelProfileTags(WriteModelProfile(profiler.GetProfile(), "edited.icc"));
        // Zero stands for no changed table; that row checks only the number of tags and skips the
        // byte comparison.
        if (!row.changed)
        {
            EXPECT_EQ(edited.size(), before.size() + 1);
            continue;
        }
        const auto tagOf = [&](const auto& tags)
        {
            return std::find_if(tags.begin(), tags.end(),
                                [&](const auto& tag) { return tag.first == row.changed; });
        };
        // Both lookups must succeed before the iterators are dereferenced below.
        ASSERT_NE(tagOf(edited), edited.end());
        ASSERT_NE(tagOf(before), before.end());
        EXPECT_NE(tagOf(edited)->second, tagOf(before)->second);
    }
}

TEST(AmbrixModelProfilesTest, EditWithoutModelOrDataFailsInTheModelBuilding)
{
    AmbrixProfiler profiler;
    profiler.SetOption("SrcProfile", kModelProfilesFogra.c_str());
    const VhError error = VhErrorOf([&] { profiler.CalcEditProfile(nullptr); });
    EXPECT_EQ(error.GetCode(), VhArgErr);
    // The source profile is given, so the failure has to come from the missing samples and not
    // from a missing profile. The tag count after it shows that the source's tags weren't left in
    // the result.
    EXPECT_TRUE(VhTestContains(error.GetText(), "no samples")) << error.GetText();
    EXPECT_EQ(profiler.GetProfile().GetTagCount(), 0);
}
