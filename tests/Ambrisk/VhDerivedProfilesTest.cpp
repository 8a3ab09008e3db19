/*
 * Builds the default, gray and simulation profiles derived from other profiles, and judges the
 * results with LittleCMS as an independent reader. Profiles go through files: the code under test
 * writes them, then LittleCMS opens them and makes transforms to Lab. The simulation tests compare
 * such a transform with one through the original profiles over the same seeded colours, and limit
 * the mean and largest colour difference. The link test also sets up the shared profile list,
 * which has to hold the linked profiles before the simulation is made.
 */
#include "VhDerivedProfiles.h"

#include "VhICCProfile.h"
#include "VhICCProfilePrtr.h"
#include "VhICCTag.h"
#include "VhICCTagLut.h"
#include "VhICCTagText.h"
#include "VhObjectPtr.h"
#include "VhProfileList.h"
#include "VhProgress.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <algorithm>

namespace fs = std::filesystem;

namespace
{
const fs::path kFogra29 = fs::path(VH_LUT_PROFILES_DIR) / "fogra29_v2.icc";

// Gives 0 both for an absent tag and for one that is not a lookup table, so a caller comparing
// with a real grid size sees a failed check instead of a null access.
int32_t GridOf(VhICCProfile& profile, uint32_t signature)
{
    VhICCTag* tag = profile.FindTag(signature, true);
    auto* lut = tag ? static_cast<VhICCLutTag*>(tag->CastTo("VhICCLutTag")) : nullptr;
    return lut ? lut->GetGridPoints() : 0;
}

fs::path PathOf(const VhFileSpec& spec)
{
    return spec.GetPath().CStr();
}
} // namespace

TEST(VhDerivedProfilesTest, DefaultProfileOfCMYKIsWrittenToTheTemporaryFolder)
{
    VhFileSpec spec;
    VhMakeDefaultProfile(spec, VhFourCC("CMYK"));
    const fs::path path = PathOf(spec);
    EXPECT_EQ(path.filename(), "VhDefault-CMYK.icc");
    const fs::path temporary =
        PathOf(VhFileSpec(VhString(""), VhFolderKindTemporary)).parent_path();
    EXPECT_EQ(path.parent_path().lexically_normal(), temporary.lexically_normal());
    ASSERT_TRUE(fs::exists(path));

    VhICCProfile profile;
    profile.ReadFile(spec, VhICCReadAll);
    // The grids are tiny: 2 points over four inks make 16 nodes, 3 points over the three PCS
    // channels make 27.
    EXPECT_EQ(GridOf(profile, VhICCSigA2B0), 2);
    EXPECT_EQ(GridOf(profile, VhICCSigB2A0), 3);
    EXPECT_EQ(profile.FindTag(VhFourCC("cprt"), false), nullptr);

    cmsHPROFILE cmyk = cmsOpenProfileFromFile(path.string().c_str(), "r");
    ASSERT_NE(cmyk, nullptr);
    EXPECT_EQ(cmsGetDeviceClass(cmyk), cmsSigOutputClass);
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM toLab =
        cmsCreateTransform(cmyk, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL, INTENT_PERCEPTUAL, 0);
    ASSERT_NE(toLab, nullptr);
    // LittleCMS takes CMYK doubles as ink percentages, so 0 is bare paper and 100 a solid.
    const double paper[4] = {0, 0, 0, 0};
    const double solid[4] = {100, 100, 100, 100};
    cmsCIELab white{};
    cmsCIELab black{};
    cmsDoTransform(toLab, paper, &white, 1);
    cmsDoTransform(toLab, solid, &black, 1);
    // Such coarse tables are checked for direction and contrast only: with paper at L* 95, four
    // solids would have to come out below L* 45.
    EXPECT_GT(white.L, black.L + 50);
    cmsDeleteTransform(toLab);
    cmsCloseProfile(lab);
    cmsCloseProfile(cmyk);
}

TEST(VhDerivedProfilesTest, GrayProfileOfAPrinterRunsFromPaperToItsDarkestGray)
{
    VhICCProfile profile;
    profile.ReadFile(VhFileSpec(VhString(kFogra29.string().c_str())), VhICCReadAll);
    const int32_t oldTags = profile.GetTagCount();
    ASSERT_GT(oldTags, 0);
    std::vector<VhICCTag*> old;
    for (int32_t i = 0; i < oldTags; ++i)
        old.push_back(profile.GetTagAt(i));
    // Holding a reference to each old tag keeps its memory in use during the conversion. Otherwise
    // a new tag could be allocated at a freed tag's address, and the pointer comparison below
    // would report an old tag that is really gone.
    for (VhICCTag* tag : old)
        tag->Retain();
    VhString description;
    profile.GetDescription(description);

    VhMakeGrayProfile(profile);
    for (int32_t i = 0; i < profile.GetTagCount(); ++i)
        for (VhICCTag* tag : old)
            EXPECT_NE(profile.GetTagAt(i), tag);
    // Balances the Retain calls above, once the addresses are no longer compared.
    for (VhICCTag* tag : old)
        tag->Release();
    VhString grayDescription;
    profile.GetDescription(grayDescription);
    EXPECT_EQ(std::string(grayDescription.CStr()), std::string(description.CStr()) + " (Gray)");
    EXPECT_EQ(profile.GetHeader().creator, VhFourCC("VnHt"));

    const fs::path written = VhTestFolder() / "gray.icc";
    profile.WriteFile(VhFileSpec(VhString(written.string().c_str())), 0, true);
    cmsHPROFILE gray = cmsOpenProfileFromFile(written.string().c_str(), "r");
    ASSERT_NE(gray, nullptr);
    EXPECT_EQ(cmsGetColorSpace(gray), cmsSigGrayData);
    EXPECT_EQ(cmsGetDeviceClass(gray), cmsSigOutputClass);
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    // The same intent is used for the source transform below, so both ramps are measured against
    // their own paper and their ends can be compared directly.
    cmsHTRANSFORM toLab =
        cmsCreateTransform(gray, TYPE_GRAY_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    ASSERT_NE(toLab, nullptr);
    // The source's own ramp from paper to its darkest gray, through LittleCMS.
    cmsHPROFILE source = cmsOpenProfileFromFile(kFogra29.string().c_str(), "r");
    cmsHTRANSFORM sourceToLab = cmsCreateTransform(source, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL,
                                                   INTENT_RELATIVE_COLORIMETRIC, 0);
    ASSERT_NE(sourceToLab, nullptr);
    const double paperInk[4] = {0, 0, 0, 0};
    cmsCIELab paper{};
    cmsDoTransform(sourceToLab, paperInk, &paper, 1);
    // The gray ramp is the black ink alone.
    const double fullBlack[4] = {0, 0, 0, 100};
    cmsCIELab darkest{};
    cmsDoTransform(sourceToLab, fullBlack, &darkest, 1);

    // ICC gray runs from black (0) to white (1).
    double previous = -1;
    cmsCIELab first{};
    cmsCIELab last{};
    for (int i = 0; i <= 100; ++i)
    {
        const double value = i / 100.0;
        cmsCIELab out{};
        cmsDoTransform(toLab, &value, &out, 1);
        if (i == 0) first = out;
        last = out;
        // The ramp may dip by 0.05 from one step to the next, which leaves room for table rounding
        // but not for a real reversal.
        EXPECT_GE(out.L, previous - 0.05) << "gray " << i;
        previous = out.L;
    }
    // Gray 0 has to meet the full black ink and gray 1 the bare paper, each within one L* unit.
    EXPECT_NEAR(first.L, darkest.L, 1.0);
    EXPECT_NEAR(last.L, paper.L, 1.0);
    cmsDeleteTransform(sourceToLab);
    cmsDeleteTransform(toLab);
    cmsCloseProfile(source);
    cmsCloseProfile(lab);
    cmsCloseProfile(gray);
}

namespace
{
const fs::path kDerivedSRGB = "/usr/share/color/icc/colord/sRGB.icc";

// Every fraction the computation reports.
class RecordingProgress : public VhProgress
{
public:
    void SetProgress(double fraction) override { fractions.push_back(fraction); }
    std::vector<double> fractions;
};

// The fractions are never lower than before and pass every stage end.
void ExpectStages(const std::vector<double>& fractions, const std::vector<double>& ends)
{
    // Starting at the second entry makes an empty or single-entry list pass this part; the search
    // for stage ends below still fails on an empty list.
    for (size_t i = 1; i < fractions.size(); ++i)
        EXPECT_GE(fractions[i], fractions[i - 1] - 1e-12);
    // Stage ends are looked up with a tolerance because a sum of sixths or sevenths need not equal
    // the quotient written in the test to the last bit.
    for (const double end : ends)
        EXPECT_TRUE(std::any_of(fractions.begin(), fractions.end(),
                                [end](double f) { return std::abs(f - end) < 1e-9; }))
            << "stage end " << end;
}

struct DeltaE
{
    double mean = 0;
    double max = 0;
};

// ΔE00 between two Lab transforms of the same device values, over seeded random inputs.
DeltaE Compare(cmsHTRANSFORM a, cmsHTRANSFORM b, int channels, double scale)
{
    // Reseeding on each call gives every comparison the same sequence of device values, so a
    // result does not depend on which tests ran before.
    std::srand(81);
    DeltaE result;
    const int count = 1000;
    for (int i = 0; i < count; ++i)
    {
        // There is room for four channels, so the channel count must not exceed 4. Unused slots
        // stay zero.
        double in[4] = {};
        // The scale is the top of the device range: 1.0 suits RGB doubles, whereas ink percentages
        // would need 100.
        for (int c = 0; c < channels; ++c)
            in[c] = scale * double(std::rand()) / RAND_MAX;
        cmsCIELab x{};
        cmsCIELab y{};
        cmsDoTransform(a, in, &x, 1);
        cmsDoTransform(b, in, &y, 1);
        const double d = cmsCIE2000DeltaE(&x, &y, 1, 1, 1);
        // Each difference is divided as it is added, so the mean is complete when the loop ends.
        result.mean += d / count;
        result.max = std::max(result.max, d);
    }
    return result;
}

// A device link from sRGB to colprof's FOGRA29 profile, made by LittleCMS, with a 'psid' naming
// the two profiles (or an unknown one).
fs::path MakeLink(const fs::path& folder, bool known)
{
    cmsHPROFILE srgb = cmsOpenProfileFromFile(kDerivedSRGB.c_str(), "r");
    cmsHPROFILE fogra = cmsOpenProfileFromFile(kFogra29.c_str(), "r");
    // The perceptual intent is baked into the link here; a chain that is compared with it later
    // has to name the same intent for this step.
    cmsHTRANSFORM transform =
        cmsCreateTransform(srgb, TYPE_RGB_16, fogra, TYPE_CMYK_16, INTENT_PERCEPTUAL, 0);
    cmsHPROFILE link = cmsTransform2DeviceLink(transform, 4.3, 0);
    const fs::path path = folder / (known ? "link.icc" : "unknown-link.icc");
    cmsSaveProfileToFile(link, path.c_str());
    cmsCloseProfile(link);
    cmsDeleteTransform(transform);
    cmsCloseProfile(fogra);
    cmsCloseProfile(srgb);

    VhICCProfile profile;
    // LittleCMS has saved and closed the link by now, so it can be read back through the profile
    // class, given its sequence tag and written over the same path.
    profile.ReadFile(VhFileSpec(VhString(path.c_str())), VhICCReadAll);
    auto* sequence = new VhICCSequenceIdentifierTag(VhICCSigProfileSequenceId);
    if (known)
    {
        // The order follows the link itself, source first and press second.
        for (const fs::path& member : {kDerivedSRGB, kFogra29})
        {
            VhICCProfile read;
            read.ReadFile(VhFileSpec(VhString(member.c_str())), VhICCReadAll);
            sequence->AddProfile(read);
        }
    }
    else
    {
        // These entries carry names alone, and no profile in the test's folder answers to them,
        // which is what leads the simulation to report VhNotFound.
        sequence->AddEntry(VhString("Nowhere RGB"));
        sequence->AddEntry(VhString("Nowhere press"));
    }
    profile.AddTag(sequence, true);
    profile.WriteFile(VhFileSpec(VhString(path.c_str())), 0, false);
    return path;
}

// Returns null if the file cannot be opened; otherwise the caller has to close the handle.
cmsHPROFILE Open(const fs::path& path)
{
    return cmsOpenProfileFromFile(path.c_str(), "r");
}

fs::path Save(VhICCProfile& profile, const fs::path& path)
{
    profile.WriteFile(VhFileSpec(VhString(path.c_str())), 0, true);
    return path;
}
} // namespace

// A device link holds no colorimetry of its own, so the simulation has to find the linked profiles
// through its sequence tag. The reference is the link followed by the FOGRA29 profile into Lab.
TEST(VhDerivedProfilesTest, LinkSimulationAgreesWithTheChainItSampled)
{
    const fs::path installed = VhTestFolder() / "installed";
    fs::create_directories(installed);
    fs::copy_file(kDerivedSRGB, installed / "sRGB.icc");
    fs::copy_file(kFogra29, installed / "fogra29_v2.icc");
    VhRefArray<VhFileSpec> folders;
    folders.Append(VhFileSpec(VhString(installed.c_str())));
    // The profile list is a shared singleton. Emptying the system folders leaves the test's own
    // folder as the only one configured, so the outcome does not hang on what the machine has
    // installed.
    VhProfileListMgr::Instance()->SetFolders(folders);
    VhProfileListMgr::Instance()->SetSystemFolders(VhRefArray<VhFileSpec>());
    VhProfileListMgr::Instance()->SetDirty(true);
    const fs::path linkPath = MakeLink(VhTestFolder(), true);
    const fs::path unknownPath = MakeLink(VhTestFolder(), false);

    VhICCProfile unknown;
    unknown.ReadFile(VhFileSpec(VhString(unknownPath.c_str())), VhICCReadAll);
    // The unknown link is tried first and without a progress object, which also exercises the null
    // progress argument.
    EXPECT_EQ(VhErrorCodeOf([&] { VhMakeSimulationProfile(unknown, nullptr); }), VhNotFound);

    VhICCProfile link;
    link.ReadFile(VhFileSpec(VhString(linkPath.c_str())), VhICCReadAll);
    RecordingProgress progress;
    VhObjectPtr<VhICCProfilePrtr> simulation(VhMakeSimulationProfile(link, &progress), true);
    // Six stages of equal length are expected, each ending on a multiple of 1/6.
    ExpectStages(progress.fractions, {1 / 6.0, 2 / 6.0, 3 / 6.0, 4 / 6.0, 5 / 6.0, 1.0});
    EXPECT_EQ(simulation->GetHeader().colorSpace, VhFourCC("RGB "));
    const fs::path simPath = Save(*simulation, VhTestFolder() / "simulation.icc");

    cmsHPROFILE sim = Open(simPath);
    cmsHPROFILE chainLink = Open(linkPath);
    cmsHPROFILE fogra = Open(kFogra29);
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    ASSERT_NE(sim, nullptr);
    for (const cmsUInt32Number intent : {INTENT_PERCEPTUAL, INTENT_RELATIVE_COLORIMETRIC})
    {
        SCOPED_TRACE(intent);
        cmsHTRANSFORM viaSim = cmsCreateTransform(sim, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, intent, 0);
        cmsHPROFILE chain[3] = {chainLink, fogra, lab};
        // Only the steps after the link follow the loop's intent. The first stays perceptual
        // because the link was made that way.
        cmsUInt32Number intents[3] = {INTENT_PERCEPTUAL, intent, intent};
        // Black point compensation is off at every step, matching the simulation transform, which
        // is created without that flag.
        cmsBool bpc[3] = {0, 0, 0};
        cmsFloat64Number adaptation[3] = {1, 1, 1};
        cmsHTRANSFORM viaChain = cmsCreateExtendedTransform(
            nullptr, 3, chain, bpc, intents, adaptation, nullptr, 0, TYPE_RGB_DBL, TYPE_Lab_DBL, 0);
        ASSERT_NE(viaSim, nullptr);
        ASSERT_NE(viaChain, nullptr);
        const DeltaE delta = Compare(viaSim, viaChain, 3, 1.0);
        std::printf("link simulation, intent %u: dE00 mean %.3f, max %.3f\n", intent, delta.mean,
                    delta.max);
        EXPECT_LE(delta.mean, 1.0);
        EXPECT_LE(delta.max, 4.0);
        cmsDeleteTransform(viaSim);
        cmsDeleteTransform(viaChain);
    }
    cmsCloseProfile(lab);
    cmsCloseProfile(fogra);
    cmsCloseProfile(chainLink);
    cmsCloseProfile(sim);
    // Drops the singleton together with the folders set above, so later tests do not search this
    // test's directory.
    VhProfileListMgr::DestroyInstance();
}

TEST(VhDerivedProfilesTest, RGBSimulationStaysInsideThePrinterGamut)
{
    VhICCProfile printer;
    printer.ReadFile(VhFileSpec(VhString(kFogra29.c_str())), VhICCReadAll);
    RecordingProgress progress;
    VhObjectPtr<VhICCProfilePrtr> simulation(VhMakeSimulationProfile(printer, &progress), true);
    // The first stage end checked is 2/7, twice the length of the stages that follow it.
    ExpectStages(progress.fractions, {2 / 7.0, 3 / 7.0, 4 / 7.0, 5 / 7.0, 6 / 7.0, 1.0});
    EXPECT_EQ(simulation->GetHeader().colorSpace, VhFourCC("RGB "));
    EXPECT_NE(simulation->FindTag(VhFourCC("gamt"), true), nullptr);
    const fs::path simPath = Save(*simulation, VhTestFolder() / "rgbsimulation.icc");

    // Lab through the simulation and back is the colour as the printer reproduces it: LittleCMS's
    // round trip through the FOGRA29 profile itself, within the RGB space's gamut.
    cmsHPROFILE sim = Open(simPath);
    cmsHPROFILE fogra = Open(kFogra29);
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    ASSERT_NE(sim, nullptr);
    // Relative colorimetric: the black compensation of its two tables cancels.
    const cmsUInt32Number intent = INTENT_RELATIVE_COLORIMETRIC;
    // The profile stands twice in the chain: the first time it turns Lab into device values, the
    // second time it turns those back into Lab. The printer chain does the same through CMYK.
    cmsHPROFILE simChain[4] = {lab, sim, sim, lab};
    cmsHPROFILE printChain[4] = {lab, fogra, fogra, lab};
    cmsHTRANSFORM viaSim =
        cmsCreateMultiprofileTransform(simChain, 4, TYPE_Lab_DBL, TYPE_Lab_DBL, intent, 0);
    cmsHTRANSFORM viaPrint =
        cmsCreateMultiprofileTransform(printChain, 4, TYPE_Lab_DBL, TYPE_Lab_DBL, intent, 0);
    ASSERT_NE(viaSim, nullptr);
    ASSERT_NE(viaPrint, nullptr);
    std::srand(81);
    double mean = 0;
    double max = 0;
    const int count = 1000;
    for (int i = 0; i < count; ++i)
    {
        cmsCIELab in{};
        // The double factor comes first, so the product neither overflows an integer nor loses its
        // fraction in the division. L* spans 0 to 100; a* and b* run from -60, when rand gives 0,
        // to 60 at RAND_MAX.
        in.L = 100.0 * std::rand() / RAND_MAX;
        in.a = 120.0 * std::rand() / RAND_MAX - 60;
        in.b = 120.0 * std::rand() / RAND_MAX - 60;
        cmsCIELab x{};
        cmsCIELab y{};
        cmsDoTransform(viaSim, &in, &x, 1);
        cmsDoTransform(viaPrint, &in, &y, 1);
        const double d = cmsCIE2000DeltaE(&x, &y, 1, 1, 1);
        mean += d / count;
        max = std::max(max, d);
    }
    std::printf("RGB simulation: dE00 mean %.3f, max %.3f\n", mean, max);
    // The mean limit catches a general shift of the colours, while the looser maximum allows
    // single colours between grid nodes to stray further.
    EXPECT_LE(mean, 1.0);
    EXPECT_LE(max, 4.0);
    cmsDeleteTransform(viaSim);
    cmsDeleteTransform(viaPrint);
    cmsCloseProfile(lab);
    cmsCloseProfile(fogra);
    cmsCloseProfile(sim);
}
