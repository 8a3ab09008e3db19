/*
 * Checks how ink options become per-channel limits, a total and a colour separation, and how that
 * separation ends up in a device link profile. Most tests load device and measured values into a
 * profiler or leave it empty, set text options, and call CalcInkLimits or CreateSeparation, which
 * return limits and total through their arguments and leave summaries in options such as
 * ".LastInkTotal". Other tests go the opposite way and turn the settings or tables of a profile
 * into options. LittleCMS reads the same profiles on its own and provides the expected colours and
 * inks. Data and options have to be in the profiler before a separation is requested, because it
 * is built from what the profiler holds at that moment.
 */
#include "AmbrixProfiler.h"

#include "../VhColor/VhTi3TestTools.h"
#include "AmbriskEngineApi.h"
#include "VhABXTrafo.h"
#include "VhChannelAnalysis.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhDataBase.h"
#include "VhError.h"
#include "VhICCProfileInfo.h"
#include "VhInkLimitSeparation.h"
#include "VhObjectPtr.h"
#include "VhTestSupport.h"
#include "VhVectorDataSet.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

namespace
{
// An absolute path, so the tests that load these measurements need the colour data installed at
// this place.
const char* const kSeparationFogra29Ti3 = "/usr/share/color/icc/FOGRA29L.ti3";

// Reading stops at the first word that is not a number, so "95 85 85 90  Profile" gives four
// values and an empty text gives none.
std::vector<double> Numbers(const VhString& text)
{
    std::istringstream in(VhTestStr(text));
    std::vector<double> values;
    for (double v; in >> v;)
        values.push_back(v);
    return values;
}

// Column i of both matrices must describe the same patch, since the profiler gets the values as
// two separate sets, each with its own column count.
void SeparationSetData(AmbrixProfiler& profiler, const VhMatrix& device, const VhMatrix& measured)
{
    VhVectorDataSet set;
    profiler.SetDCSData(device.GetCols(), VhInitVectorDataSetFromMatrix(&set, &device));
    profiler.SetPCSData(measured.GetCols(), VhInitVectorDataSetFromMatrix(&set, &measured));
}

// FOGRA29 device values and measurements; with kFirst the black rows come first (KCMY), typed
// CMYK all the same.
enum class BlackRow
{
    Fourth,
    First,
};

void LoadFogra29(AmbrixProfiler& profiler, BlackRow black)
{
    VhMatrix cmyk, lab;
    ReadTi3(kSeparationFogra29Ti3, cmyk, lab);
    if (black == BlackRow::First)
    {
        // Row (r + 3) % 4 is the black row for r = 0 and rows 0, 1 and 2 after that. A patch of C
        // 10, M 20, Y 30, K 40 becomes 40, 10, 20, 30, while the type still says CMYK, so the type
        // alone does not reveal where the black is.
        VhMatrix kcmy(4, cmyk.GetCols(), VhColorTypeCMYK);
        for (int32_t c = 0; c < cmyk.GetCols(); ++c)
            for (int32_t r = 0; r < 4; ++r)
                kcmy(r, c) = cmyk((r + 3) % 4, c);
        cmyk = kcmy;
    }
    SeparationSetData(profiler, cmyk, lab);
}

// An RGB device whose colours come from the engine's own RGB conversion.
void LoadRGB(AmbrixProfiler& profiler)
{
    VhMatrix rgb(3, 64, VhColorTypeRGB), lab(3, 64, VhColorTypeLab);
    for (int32_t i = 0; i < 64; ++i)
    {
        // The index is read as three digits in base 4, each worth 85, which covers 0, 85, 170 and
        // 255 in every channel. For i = 27 the digits are 3, 2 and 1, so the colour is 255, 170,
        // 85.
        VhVector color(3, VhColorTypeRGB, 85.0 * (i % 4), 85.0 * (i / 4 % 4), 85.0 * (i / 16));
        const VhVector l = VhConvertColor(VhColorTypeLab, color);
        for (int32_t r = 0; r < 3; ++r)
            rgb(r, i) = color[r], lab(r, i) = l[r];
    }
    SeparationSetData(profiler, rgb, lab);
}

struct SeparationOption
{
    const char* key;
    const char* value;
};

// The result of SetOption is not looked at. A refused value such as "Banana" is stored
// nevertheless, which lets a test see what the separation does with it.
void SetOptions(AmbrixProfiler& profiler, const std::vector<SeparationOption>& options)
{
    for (const SeparationOption& option : options)
        profiler.SetOption(option.key, option.value);
}

VhObjectPtr<VhColorSeparationBase> Separate(AmbrixProfiler& profiler, VhVector& limits,
                                            double& total)
{
    // The incoming total is overwritten here, so a caller's own start value has no effect and only
    // the result counts. The returned pointer is null when the profiler has no separation to
    // offer, and callers test for that.
    total = 400.0;
    return VhObjectPtr<VhColorSeparationBase>(profiler.CreateSeparation(limits, total, 0, nullptr),
                                              true);
}

// Every combination of CMY in steps of 12.5 and a Lab grid over the printable range.
std::vector<VhVector> InputGrid()
{
    // 9 x 9 x 9 = 729 ink combinations and 11 x 5 x 5 = 275 Lab colours, 1004 inputs in all. Each
    // vector carries its own colour type, so one loop can feed both kinds to a separation.
    std::vector<VhVector> grid;
    for (int32_t c = 0; c <= 8; ++c)
        for (int32_t m = 0; m <= 8; ++m)
            for (int32_t y = 0; y <= 8; ++y)
                grid.emplace_back(3, VhColorTypeCMY, 12.5 * c, 12.5 * m, 12.5 * y);
    for (int32_t l = 0; l <= 100; l += 10)
        for (int32_t a = -80; a <= 80; a += 40)
            for (int32_t b = -80; b <= 80; b += 40)
                grid.emplace_back(3, VhColorTypeLab, double(l), double(a), double(b));
    return grid;
}

// LittleCMS between Lab D50 and a CMYK profile, in floats (CMYK 0..100).
class LcmsCMYK
{
public:
    // If the profile cannot be opened, the link stays null and IsValid() answers false. Tests have
    // to assert IsValid() before they call Apply(), which passes the link on unchecked.
    LcmsCMYK(const char* path, bool toDevice, int intent)
    {
        m_Lab = cmsCreateLab4Profile(nullptr);
        m_Profile = cmsOpenProfileFromFile(path, "r");
        if (m_Profile)
            m_Link =
                toDevice
                    ? cmsCreateTransform(m_Lab, TYPE_Lab_DBL, m_Profile, TYPE_CMYK_DBL, intent, 0)
                    : cmsCreateTransform(m_Profile, TYPE_CMYK_DBL, m_Lab, TYPE_Lab_DBL, intent, 0);
    }
    ~LcmsCMYK()
    {
        // The transform and the profile exist only if the constructor got that far, so both are
        // checked. The Lab profile is created in every case and closed without a check.
        if (m_Link) cmsDeleteTransform(m_Link);
        if (m_Profile) cmsCloseProfile(m_Profile);
        cmsCloseProfile(m_Lab);
    }
    // A copy would hold the same handles, and both destructors would release them.
    LcmsCMYK(const LcmsCMYK&) = delete;
    LcmsCMYK& operator=(const LcmsCMYK&) = delete;

    bool IsValid() const { return m_Link != nullptr; }
    std::vector<double> Apply(std::vector<double> in) const
    {
        // The length of the input decides the direction: three Lab values ask for four inks, four
        // inks for three Lab values. It has to match the direction chosen in the constructor,
        // because LittleCMS reads and writes as many numbers as the transform's formats say.
        std::vector<double> out(in.size() == 3 ? 4 : 3);
        cmsDoTransform(m_Link, in.data(), out.data(), 1);
        return out;
    }

private:
    cmsHPROFILE m_Lab = nullptr;
    cmsHPROFILE m_Profile = nullptr;
    cmsHTRANSFORM m_Link = nullptr;
};

// The new profile belongs to the caller, who puts it into a VhObjectPtr.
VhICCProfile* SeparationReadProfile(const char* path)
{
    auto* profile = new VhICCProfile;
    profile->ReadFile(VhFileSpec(path), VhICCReadAll);
    return profile;
}

// A printer profile of the given class and space that holds nothing but stored settings.
VhObjectPtr<VhICCProfile> SettingsProfile(uint32_t deviceClass, VhColorType space,
                                          const std::vector<SeparationOption>& stored,
                                          bool scrambled)
{
    VhObjectPtr<VhICCProfile> profile(new VhICCProfile, true);
    // Class and colour space decide whether ReadSeparationFromProfile looks at the profile at all,
    // so the tests vary these two fields.
    profile->GetHeader().deviceClass = deviceClass;
    profile->GetHeader().colorSpace = uint32_t(space);
    profile->GetHeader().pcs = VhFourCC("Lab ");
    VhDataBase data;
    for (const SeparationOption& option : stored)
        data.SetString(option.key, option.value);
    // The settings go into the profile as one data base, plain or scrambled, and the reader must
    // cope with both forms. No colour tables are added, so whatever is read from such a profile
    // can come only from the stored settings.
    VhSetProfileInfo(*profile, data, scrambled);
    return profile;
}
} // namespace

TEST(AmbrixSeparationTest, InkLimitsWithoutDeviceModel)
{
    struct Row
    {
        const char* name;
        std::vector<SeparationOption> options;
        std::vector<double> limits;
        // The limit for the sum of all inks, as handed back to the caller. The next field is the
        // sum of the limits themselves, which can be lower: "90 80" is completed to 90, 80, 100,
        // 100, a sum of 370 under a total of 400.
        double total;
        double blackTotal;
    };
    // With an "InkTotal" of 0 the total follows the sum of the limits, but not below 200: 50 + 50
    // + 50 + 20 = 170 gives 200. Where the sum exceeds the total, black keeps its value and the
    // other inks share the rest, so a total of 300 leaves (300 - 100) / 3 = 66.67 each. If black
    // alone is above the total, the others drop to 0 and black is cut to the total.
    const Row rows[] = {
        {"defaults", {}, {100, 100, 100, 100}, 400, 400},
        {"Auto is full ink", {{"InkMax", "Auto"}}, {100, 100, 100, 100}, 400, 400},
        {"auto in lower case", {{"InkMax", "auto"}}, {100, 100, 100, 100}, 400, 400},
        {"no total, limits above 200",
         {{"InkMax", "100 100 100 80"}, {"InkTotal", "0"}},
         {100, 100, 100, 80},
         380,
         380},
        {"no total, limits below 200",
         {{"InkMax", "50 50 50 20"}, {"InkTotal", "0"}},
         {50, 50, 50, 20},
         200,
         170},
        {"total brings cyan, magenta and yellow down",
         {{"InkTotal", "300"}},
         {200.0 / 3, 200.0 / 3, 200.0 / 3, 100},
         300,
         300},
        {"limits clipped to 0..100", {{"InkMax", "120 -5 100 100"}}, {100, 0, 100, 100}, 400, 300},
        {"missing channels stay full", {{"InkMax", "90 80"}}, {90, 80, 100, 100}, 400, 370},
        {"total below the black alone",
         {{"InkMax", "100 100 100 100"}, {"InkTotal", "60"}},
         {0, 0, 0, 60},
         60,
         60},
        // Numbers followed by " Profile" ask for the profile mode; without a profile the parsed
        // limits stay and the total comes from "InkTotal" alone.
        {"profile mode without a profile",
         {{"InkMax", "100.0 100.0 100.0  80.0  Profile"}, {"InkTotal", "0"}},
         {40, 40, 40, 80},
         200,
         200},
        // The mode's name alone starts from full ink, as in the other modes.
        {"bare profile mode without a profile",
         {{"InkMax", "Profile"}, {"InkTotal", "0"}},
         {100.0 / 3, 100.0 / 3, 100.0 / 3, 100},
         200,
         200},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        AmbrixProfiler profiler;
        SetOptions(profiler, row.options);
        VhVector limits;
        double total = 400.0;
        profiler.CalcInkLimits(limits, total, 0, nullptr);
        EXPECT_NEAR(total, row.total, 1e-9);
        ASSERT_EQ(limits.GetSize(), int32_t(row.limits.size()));
        EXPECT_EQ(limits.GetType(), VhColorTypeCMYK);
        for (int32_t i = 0; i < limits.GetSize(); ++i)
            EXPECT_NEAR(limits[i], row.limits[size_t(i)], 1e-6) << "channel " << i;
        // These options are texts with one decimal, so they can differ from the computed number by
        // up to 0.05.
        EXPECT_NEAR(profiler.GetOption(".LastBlackTAC", "").ToDouble(), row.blackTotal, 0.05);
        EXPECT_NEAR(profiler.GetOption(".LastInkTotal", "").ToDouble(), row.total, 0.05);
    }
}

TEST(AmbrixSeparationTest, ResultOptionsAndTheirFormats)
{
    AmbrixProfiler profiler;
    SetOptions(profiler, {{"InkMax", "100 100 100 80"}, {"InkTotal", "0"}});
    VhVector limits;
    double total = 400.0;
    profiler.CalcInkLimits(limits, total, 0, nullptr);
    // The black point has two decimals and the other summaries one, and each number is followed by
    // a space, the last one too. Without a device model no Lab can be computed, so three zeros are
    // stored.
    EXPECT_EQ(VhTestStr(profiler.GetOption(".LastBlackPoint", "")), "100.00 100.00 100.00 80.00 ");
    EXPECT_EQ(VhTestStr(profiler.GetOption(".LastBlackPointLab", "")), "0.0 0.0 0.0 ");
    EXPECT_EQ(VhTestStr(profiler.GetOption(".LastBlackTAC", "")), "380.0 ");
    EXPECT_EQ(VhTestStr(profiler.GetOption(".LastInkTotal", "")), "380.0 ");
}

// With a device model the black point's Lab is the limits through the model: the destination
// profile's absolute colorimetric table, as LittleCMS reads it.
TEST(AmbrixSeparationTest, BlackPointLabThroughTheDestinationProfile)
{
    AmbrixProfiler profiler;
    // In this test "Lock" leaves the four numbers as they are. Their sum of 300 is below the total
    // of 400, so no ink has to be reduced, and the Lab can be compared at exactly these inks.
    SetOptions(profiler, {{"DstProfile", VH_INKLIMIT_PROFILE}, {"InkMax", "90 80 70 60 Lock"}});
    VhVector limits;
    double total = 400.0;
    profiler.CalcInkLimits(limits, total, 0, nullptr);
    ASSERT_EQ(limits.GetSize(), 4);
    EXPECT_NEAR(limits[0], 90.0, 1e-6);
    EXPECT_NEAR(limits[3], 60.0, 1e-6);
    EXPECT_NEAR(total, 400.0, 1e-9);
    const std::vector<double> lab = Numbers(profiler.GetOption(".LastBlackPointLab", ""));
    ASSERT_EQ(lab.size(), 3u);
    // The link runs from inks to Lab with the absolute intent. A relative one would map the paper
    // to white and shift the expected values.
    const LcmsCMYK oracle(VH_INKLIMIT_PROFILE, false, INTENT_ABSOLUTE_COLORIMETRIC);
    ASSERT_TRUE(oracle.IsValid());
    const std::vector<double> expected = oracle.Apply({90, 80, 70, 60});
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(lab[i], expected[i], 1.0) << "Lab " << i;
}

// The profile mode takes limits and total from the destination profile's black, which
// LittleCMS finds as the device value of Lab black.
TEST(AmbrixSeparationTest, ProfileModeReadsTheDestinationProfile)
{
    AmbrixProfiler profiler;
    // The numbers in "InkMax" are all full ink, a sum of 400. A result close to 300 can therefore
    // only come from the profile.
    SetOptions(profiler, {{"DstProfile", VH_INKLIMIT_PROFILE},
                          {"InkMax", "100.0 100.0 100.0 100.0  Profile"}});
    VhVector limits;
    double total = 400.0;
    profiler.CalcInkLimits(limits, total, 0, nullptr);
    EXPECT_NEAR(total, 300.0, 3.0);
    ASSERT_EQ(limits.GetSize(), 4);
    // Here the link runs from Lab to inks, so asking for Lab 0, 0, 0 gives the inks that the
    // profile uses for black.
    const LcmsCMYK oracle(VH_INKLIMIT_PROFILE, true, INTENT_PERCEPTUAL);
    ASSERT_TRUE(oracle.IsValid());
    const std::vector<double> black = oracle.Apply({0, 0, 0});
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_NEAR(limits[i], black[size_t(i)], 2.0) << "channel " << i;
    EXPECT_LE(limits.Sum(), total + 1e-6);
}

// Output values clipped to a minimum dot later add ink that the limits must leave room for,
// unless the clipping mode keeps the minimum out of the total (bit 16).
TEST(AmbrixSeparationTest, MinimumDotsLowerTheInkBudget)
{
    struct Row
    {
        const char* name;
        // Fractions of full ink, one per channel, with the last one repeated for the remaining
        // channels: "0.02 0.03" gives black a minimum of 3 percent.
        const char* minimums;
        const char* mode;
        double sum;
    };
    // Black is limited to 0 but will print its minimum, so that amount is kept free: 300 - 5 = 295
    // for the first row and 300 - 3 = 297 for the last. Cyan, magenta and yellow are far above
    // their minimums and need no reserve.
    const Row rows[] = {
        {"black below its minimum", "0.05", "0", 295},
        {"clipping mode 16", "0.05", "16", 300},
        {"no minimum", "0", "0", 300},
        {"last minimum repeats", "0.02 0.03", "0", 297},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        AmbrixProfiler profiler;
        LoadFogra29(profiler, BlackRow::Fourth);
        SetOptions(profiler, {{"InkMax", "100 100 100 0 Lock"},
                              {"InkTotal", "300"},
                              {"ClipMinOutValues", row.minimums},
                              {"ClipOutValuesMode", row.mode}});
        VhVector limits;
        double total = 400.0;
        profiler.CalcInkLimits(limits, total, 0, nullptr);
        EXPECT_NEAR(total, 300.0, 1e-9);
        ASSERT_EQ(limits.GetSize(), 4);
        EXPECT_NEAR(limits.Sum(), row.sum, 1e-6);
        EXPECT_NEAR(limits[3], 0.0, 1e-9);
        // The remaining budget is shared equally, for example 295 / 3 = 98.33 for each of the
        // three inks.
        EXPECT_NEAR(limits[0], row.sum / 3.0, 1e-6);
        // The stored sum counts the minimum dot as printed ink, 295 + 5 in the first row, so the
        // text is the same in every row.
        EXPECT_EQ(VhTestStr(profiler.GetOption(".LastBlackTAC", "")), "300.0 ");
    }
}

TEST(AmbrixSeparationTest, RGBDevices)
{
    struct Row
    {
        const char* name;
        const char* inkMax;
        std::vector<double> limits;
        bool separation;
    };
    // For RGB the limits are the device value of black and not amounts of ink. They must be
    // exactly three numbers: the four numbers of the default setting do not fit and leave all
    // zeros. If any channel is 0 there is no separation, and values above 100 are cut to 100.
    const Row rows[] = {
        {"default four numbers", nullptr, {0, 0, 0}, false},
        {"three numbers", "20 30 40", {20, 30, 40}, true},
        {"clipped to 100", "300 30 40", {100, 30, 40}, true},
        {"one zero", "0 30 40", {0, 30, 40}, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        AmbrixProfiler profiler;
        LoadRGB(profiler);
        if (row.inkMax) profiler.SetOption("InkMax", row.inkMax);
        VhVector limits;
        double total = 0.0;
        VhObjectPtr<VhColorSeparationBase> separation = Separate(profiler, limits, total);
        ASSERT_EQ(limits.GetSize(), 3);
        EXPECT_EQ(limits.GetType(), VhColorTypeRGB);
        double sum = 0.0;
        for (int32_t i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(limits[i], row.limits[size_t(i)], 1e-9);
            sum += row.limits[size_t(i)];
        }
        // The total is computed from the complement of the black value. For 20, 30, 40 the sum is
        // 90, which gives 300 - 90 / 255 * 100 = 264.7. Without a setting the total is 0.
        EXPECT_NEAR(total, row.inkMax ? 300.0 - sum / 255.0 * 100.0 : 0.0, 1e-9);
        ASSERT_EQ(separation.Get() != nullptr, row.separation);
        if (!row.separation) continue;
        // The device type decides which class is created, and the cast confirms that the RGB form
        // was chosen before its black value is compared.
        auto* rgb = dynamic_cast<VhRGBSeparation*>(separation.Get());
        ASSERT_NE(rgb, nullptr);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_NEAR(rgb->GetBlackRGB()[i], row.limits[size_t(i)], 1e-9);
    }
}

TEST(AmbrixSeparationTest, BlackGenerationNames)
{
    enum Kind
    {
        GCR,
        Smooth,
        MinK,
        MaxK,
        MuchK,
        LinK,
        Refused,
    };
    struct Row
    {
        const char* text;
        Kind kind;
        // Stays 0 for the kinds that have no strength. The switch below reads it only for the GCR
        // and smooth rows.
        double strength;
    };
    // Names are matched without regard to case. A number selects the strength directly, its sign
    // selects the kind, and a comma works as the decimal point: "-1.5" is smooth with strength 1.5
    // and "1,5" is plain with the same strength. The named strengths run from 1.0 for "GCRMax"
    // over 1.5 and 2.0 to 3.0 for "UCR", and "0" is refused like an unknown name.
    const Row rows[] = {
        {"-1.5", Smooth, 1.5},      {"1.5", GCR, 1.5},           {"1,5", GCR, 1.5},
        {"gcrmax", GCR, 1.0},       {"GCRMax", GCR, 1.0},        {"UCR", GCR, 3.0},
        {"GCR", GCR, 2.0},          {"gcr2", GCR, 1.5},          {"ucrsmooth", Smooth, 3.0},
        {"GCRSmooth", Smooth, 2.0}, {"GCR2Smooth", Smooth, 1.5}, {"gcrmaxsmooth", Smooth, 1.0},
        {"Auto", Smooth, 2.0},      {"minK", MinK, 0},           {"MAXK", MaxK, 0},
        {"MuchK", MuchK, 0},        {"link", LinK, 0},           {"Banana", Refused, 0},
        {"0", Refused, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.text);
        AmbrixProfiler profiler;
        SetOptions(profiler, {{"BlackGeneration", row.text},
                              {"BlackStart", "20"},
                              {"BlackWidth", "80"},
                              {"InkTotal", "320"}});
        VhVector limits;
        double total = 400.0;
        if (row.kind == Refused)
        {
            // A refused text ends in an exception, not in a null separation. A null result is kept
            // for data that cannot be separated.
            EXPECT_EQ(VhErrorCodeOf([&] { Separate(profiler, limits, total); }), VhArgErr);
            continue;
        }
        VhObjectPtr<VhColorSeparationBase> separation = Separate(profiler, limits, total);
        ASSERT_NE(separation.Get(), nullptr);
        // A reference to the object is needed for typeid to report its dynamic type.
        VhColorSeparationBase& s = *separation;
        switch (row.kind)
        {
        case GCR:
        case Smooth:
        {
            EXPECT_EQ(typeid(s) == typeid(VhSmoothSeparation), row.kind == Smooth);
            // The cast succeeds for plain and smooth separations alike, because the smooth class
            // is derived from the plain one. The exact class is therefore told by typeid, and the
            // cast only gives access to the parameters.
            auto* gcr = dynamic_cast<VhGCRSeparation*>(&s);
            ASSERT_NE(gcr, nullptr);
            EXPECT_EQ(typeid(s) == typeid(VhGCRSeparation), row.kind == GCR);
            EXPECT_DOUBLE_EQ(gcr->GetStrength(), row.strength);
            EXPECT_DOUBLE_EQ(gcr->GetBlackStart(), 20.0);
            EXPECT_DOUBLE_EQ(gcr->GetBlackWidth(), 80.0);
            break;
        }
        case MinK:
            EXPECT_TRUE(typeid(s) == typeid(VhMinKSeparation));
            break;
        case MaxK:
            EXPECT_TRUE(typeid(s) == typeid(VhMaxKSeparation));
            break;
        case MuchK:
            EXPECT_TRUE(typeid(s) == typeid(VhMuchKSeparation));
            break;
        case LinK:
            EXPECT_TRUE(typeid(s) == typeid(VhLinearKSeparation));
            break;
        case Refused:
            break;
        }
        // The total limit has to reach each kind of separation, whichever way it builds its black.
        double maxTotal = 0.0;
        separation->GetMaxInk(maxTotal);
        EXPECT_NEAR(maxTotal, 320.0, 1e-9);
    }
}

// Whatever the black generation, no colour of the input grid leaves the separation with more
// ink than the total limit or more black than the black limit.
TEST(AmbrixSeparationTest, SeparationsKeepTheInkLimits)
{
    struct Row
    {
        const char* name;
        std::vector<SeparationOption> options;
    };
    // In the last row the total comes from the limits, 80 + 80 + 80 + 60 = 300. The rows without
    // "InkMax" run with the full default limits, so the total is the only brake on cyan, magenta
    // and yellow.
    const Row rows[] = {
        {"GCR at 300", {{"InkTotal", "300"}}},
        {"UCR at 260", {{"BlackGeneration", "UCR"}, {"InkTotal", "260"}}},
        {"smooth with limited black",
         {{"BlackGeneration", "-1.5"}, {"InkMax", "95 90 90 85"}, {"InkTotal", "320"}}},
        {"MaxK at 280", {{"BlackGeneration", "MaxK"}, {"InkTotal", "280"}}},
        {"LinK with black start", {{"BlackGeneration", "LinK"}, {"BlackStart", "30"}}},
        {"no total", {{"InkMax", "80 80 80 60"}, {"InkTotal", "0"}}},
    };
    const std::vector<VhVector> grid = InputGrid();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        AmbrixProfiler profiler;
        SetOptions(profiler, row.options);
        VhVector limits;
        double total = 400.0;
        VhObjectPtr<VhColorSeparationBase> separation = Separate(profiler, limits, total);
        ASSERT_NE(separation.Get(), nullptr);
        // The total is judged once at the end from the largest sum, while single inks are asserted
        // for each colour. The half percent allowed on both bounds leaves room for numerical
        // error.
        double worst = 0.0;
        for (const VhVector& in : grid)
        {
            VhVector out;
            separation->ConvertColor(out, VhColorTypeCMYK, in);
            ASSERT_EQ(out.GetSize(), 4);
            worst = std::max(worst, out.Sum());
            // The limits are the darkest colour; a single ink may go further, black never.
            for (int32_t i = 0; i < 3; ++i)
                ASSERT_LE(out[i], 100.0 + 1e-9) << "channel " << i;
            ASSERT_LE(out[3], limits[3] + 0.5);
        }
        EXPECT_LE(worst, total + 0.5);
    }
}

// A black limit of 0 still separates normal CMYK data (black stays 0); data whose black ink is
// not the fourth channel get no separation.
TEST(AmbrixSeparationTest, BlackLimitZero)
{
    {
        AmbrixProfiler profiler;
        LoadFogra29(profiler, BlackRow::Fourth);
        SetOptions(profiler, {{"InkMax", "100 100 100 0"}});
        VhVector limits;
        double total = 400.0;
        VhObjectPtr<VhColorSeparationBase> separation = Separate(profiler, limits, total);
        ASSERT_NE(separation.Get(), nullptr);
        // The zero has to survive in the limits, and the loop below confirms that no input colour
        // brings black back.
        EXPECT_LE(limits[3], 0.0);
        for (const VhVector& in : InputGrid())
        {
            VhVector out;
            separation->ConvertColor(out, VhColorTypeCMYK, in);
            ASSERT_LE(out[3], 1e-9);
        }
    }
    {
        AmbrixProfiler profiler;
        // The row typed as black holds yellow here, and no channel order is passed. The outcome is
        // a null separation without an exception, which the caller has to handle.
        LoadFogra29(profiler, BlackRow::First);
        SetOptions(profiler, {{"InkMax", "100 100 100 0"}});
        VhVector limits;
        double total = 400.0;
        EXPECT_EQ(Separate(profiler, limits, total).Get(), nullptr);
    }
}

TEST(AmbrixSeparationTest, OwnProfilesHandTheirSettingsOver)
{
    // "ProfilerVersion" is stored along with the settings, and the six texts are written in the
    // profiler's own option format, so they can be compared literally after reading.
    const std::vector<SeparationOption> stored = {
        {"ProfilerVersion", "1.9.114"}, {"BlackGeneration", "GCR2Smooth"}, {"BlackStart", "12"},
        {"BlackWidth", "80"},           {"InkMax", "95 85 85 90"},         {"InkTotal", "310"},
    };
    struct Row
    {
        const char* name;
        // Selects what is taken over. 0 means everything, 7 covers the three black settings, of
        // which bit 4 is the width, and 8 | 16 covers the two ink limits.
        int32_t flags;
        bool scrambled;
        std::vector<SeparationOption> expected;
    };
    const Row rows[] = {
        {"all five",
         0,
         false,
         {{"BlackGeneration", "GCR2Smooth"},
          {"BlackStart", "12"},
          {"BlackWidth", "80"},
          {"InkMax", "95 85 85 90"},
          {"InkTotal", "310"}}},
        {"scrambled, all five",
         0,
         true,
         {{"BlackGeneration", "GCR2Smooth"}, {"InkMax", "95 85 85 90"}, {"InkTotal", "310"}}},
        {"black only",
         7,
         false,
         {{"BlackGeneration", "GCR2Smooth"},
          {"BlackStart", "12"},
          {"BlackWidth", "80"},
          {"InkMax", "untouched"},
          {"InkTotal", "untouched"}}},
        {"limits only",
         8 | 16,
         false,
         {{"BlackGeneration", "untouched"}, {"InkMax", "95 85 85 90"}, {"InkTotal", "310"}}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhICCProfile> profile =
            SettingsProfile(VhFourCC("prtr"), VhColorTypeCMYK, stored, row.scrambled);
        AmbrixProfiler profiler;
        // The marker text shows whether a key was written: keys outside the flags must still read
        // "untouched" afterwards.
        for (const char* key : {"BlackGeneration", "InkMax", "InkTotal"})
            profiler.SetOption(key, "untouched");
        profiler.ReadSeparationFromProfile(*profile, row.flags);
        for (const SeparationOption& option : row.expected)
            EXPECT_EQ(VhTestStr(profiler.GetOptions().GetString(option.key, "")), option.value)
                << option.key;
    }
    // A key the stored settings lack arrives as an empty text.
    VhObjectPtr<VhICCProfile> partial =
        SettingsProfile(VhFourCC("prtr"), VhColorTypeCMYK, {{"ProfilerVersion", "1"}}, false);
    AmbrixProfiler profiler;
    profiler.SetOption("BlackWidth", "50");
    // Bit 4 asks for the black width, which the profile lacks. The option is not skipped but
    // replaced, so the earlier "50" is lost and the key stays with an empty text.
    profiler.ReadSeparationFromProfile(*partial, 4);
    EXPECT_TRUE(profiler.GetOptions().HasKey("BlackWidth"));
    EXPECT_EQ(VhTestStr(profiler.GetOptions().GetString("BlackWidth", "x")), "");
}

TEST(AmbrixSeparationTest, OnlyPrinterProfilesOfInksAreRead)
{
    const std::vector<SeparationOption> stored = {{"ProfilerVersion", "1"}, {"InkTotal", "250"}};
    struct Row
    {
        const char* name;
        uint32_t deviceClass;
        VhColorType space;
        const char* expected;
    };
    // Only the printer class with four or more inks is read. CMY is a space of inks as well, but
    // it has no black and leaves the option alone like RGB does.
    const Row rows[] = {
        {"CMYK printer", VhFourCC("prtr"), VhColorTypeCMYK, "250"},
        {"display", VhFourCC("mntr"), VhColorTypeCMYK, "untouched"},
        {"RGB printer", VhFourCC("prtr"), VhColorTypeRGB, "untouched"},
        {"CMY printer", VhFourCC("prtr"), VhColorTypeCMY, "untouched"},
        {"six colours", VhFourCC("prtr"), VhColorTypeNCLR(6), "250"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhICCProfile> profile =
            SettingsProfile(row.deviceClass, row.space, stored, false);
        AmbrixProfiler profiler;
        profiler.SetOption("InkTotal", "untouched");
        profiler.ReadSeparationFromProfile(*profile, 0);
        EXPECT_EQ(VhTestStr(profiler.GetOption("InkTotal", "")), row.expected);
    }
}

// The settings import of a saved profile takes the stored separation settings unchanged.
TEST(AmbrixSeparationTest, ImportingAnOwnProfile)
{
    VhObjectPtr<VhICCProfile> profile = SettingsProfile(VhFourCC("prtr"), VhColorTypeCMYK,
                                                        {{"ProfilerVersion", "1.9.114"},
                                                         {"BlackGeneration", "-1.25"},
                                                         {"BlackStart", "7"},
                                                         {"BlackWidth", "90"},
                                                         {"InkMax", "100 90 90 95"},
                                                         {"InkTotal", "330"}},
                                                        false);
    // The profile is written to disk and read back, so the stored settings have to survive the
    // file format and not just a copy in memory.
    const std::string path = (VhTestFolder() / "own.icc").string();
    profile->WriteFile(VhFileSpec(path.c_str()), 0, false);
    AmbrixProfiler profiler;
    profiler.ImportOptions(VhFileSpec(path.c_str()));
    // The numbers are compared as texts. "-1.25" has to keep its sign, which stands for smooth
    // black generation.
    const SeparationOption expected[] = {{"BlackGeneration", "-1.25"},
                               {"BlackStart", "7"},
                               {"BlackWidth", "90"},
                               {"InkMax", "100 90 90 95"},
                               {"InkTotal", "330"}};
    for (const SeparationOption& option : expected)
        EXPECT_EQ(VhTestStr(profiler.GetOption(option.key, "")), option.value) << option.key;
}

// An outside profile is analysed: its black device value, total ink and the black start that
// LittleCMS finds in the same tables.
TEST(AmbrixSeparationTest, AnalysingAColprofProfile)
{
    VhObjectPtr<VhICCProfile> profile(SeparationReadProfile(VH_INKLIMIT_PROFILE), true);
    AmbrixProfiler profiler;
    profiler.ReadSeparationFromProfile(*profile, 0);

    const VhString inkMax = profiler.GetOption("InkMax", "");
    // Without this check, subtracting the eight characters of " Profile" from a shorter text would
    // give a start far beyond its end, and substr would throw.
    ASSERT_GE(inkMax.Length(), 8);
    EXPECT_EQ(VhTestStr(inkMax).substr(size_t(inkMax.Length()) - 8), " Profile");
    const std::vector<double> limits = Numbers(inkMax);
    ASSERT_EQ(limits.size(), 4u);
    const LcmsCMYK oracle(VH_INKLIMIT_PROFILE, true, INTENT_PERCEPTUAL);
    ASSERT_TRUE(oracle.IsValid());
    const std::vector<double> black = oracle.Apply({0, 0, 0});
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(limits[i], black[i], 2.0) << "channel " << i;

    const VhString inkTotal = profiler.GetOption("InkTotal", "");
    // The total is written without decimals, so turning it into an integer and back has to give
    // the same text.
    EXPECT_EQ(VhTestStr(inkTotal), std::to_string(inkTotal.ToLong()));
    EXPECT_NEAR(inkTotal.ToDouble(), 300.0, 3.0);
    // The analysis does not measure a width but stores the full 100.
    EXPECT_EQ(VhTestStr(profiler.GetOption("BlackWidth", "")), "100");

    // -1 marks that nothing has been found yet. The loop goes down the neutral axis from L 100 in
    // steps of 1 and stops at the first colour with more than 1 percent black. The smallest of the
    // other three inks at that point is the black start.
    double blackStart = -1.0;
    for (int32_t step = 0; step < 100 && blackStart < 0.0; ++step)
    {
        const std::vector<double> cmyk = oracle.Apply({100.0 - step, 0, 0});
        if (cmyk[3] > 1.0) blackStart = std::min({cmyk[0], cmyk[1], cmyk[2]});
    }
    ASSERT_GE(blackStart, 0.0);
    EXPECT_NEAR(profiler.GetOption("BlackStart", "").ToDouble(), blackStart, 2.0);

    const std::string generation = VhTestStr(profiler.GetOption("BlackGeneration", ""));
    // The analysis may settle on any of these names. The test accepts each of them, because the
    // exact choice depends on the profile's tables.
    const char* const candidates[] = {"UCRSmooth", "GCRSmooth", "GCR2Smooth", "GCRMaxSmooth",
                                      "MinK",      "MaxK",      "LinK"};
    EXPECT_NE(std::find(std::begin(candidates), std::end(candidates), generation),
              std::end(candidates))
        << generation;

    // The " Profile" text selects the profile mode later: the limits come back from it.
    profiler.SetOptionProfile("DstProfile", profile.Get());
    VhVector again;
    double total = 400.0;
    profiler.CalcInkLimits(again, total, 0, nullptr);
    // "InkTotal" holds a whole number, while the profile mode computes the total anew, so the two
    // may differ by a fraction.
    EXPECT_NEAR(total, inkTotal.ToDouble(), 1.0);
}

// A profile whose tables cannot be read leaves the analysis quietly; what it set stays.
TEST(AmbrixSeparationTest, FailingAnalysisNeverThrows)
{
    // With no stored settings the profile counts as an outside one and is analysed, and that fails
    // because it has no tables. The default width has already been set by then, whereas the
    // earlier black generation is kept.
    VhObjectPtr<VhICCProfile> bare = SettingsProfile(VhFourCC("prtr"), VhColorTypeCMYK, {}, false);
    AmbrixProfiler profiler;
    profiler.SetOption("BlackGeneration", "UCR");
    EXPECT_NO_THROW(profiler.ReadSeparationFromProfile(*bare, 0));
    EXPECT_EQ(VhTestStr(profiler.GetOption("BlackGeneration", "")), "UCR");
    EXPECT_EQ(VhTestStr(profiler.GetOption("BlackWidth", "")), "100");
}

TEST(AmbrixSeparationTest, BlackGenerationFromAProfile)
{
    VhObjectPtr<VhICCProfile> profile(SeparationReadProfile(VH_INKLIMIT_PROFILE), true);
    // A second profiler reads the profile directly and provides the expected texts, so this test
    // does not depend on what the analysis finds.
    AmbrixProfiler reference;
    reference.ReadSeparationFromProfile(*profile, 0);

    AmbrixProfiler profiler;
    profiler.SetOptionProfile("RefProfile", profile.Get());
    // "RefProfile" is used twice: as the name under which the profile is attached and as the black
    // generation that asks for its analysis.
    SetOptions(profiler, {{"BlackGeneration", "RefProfile"}, {"InkTotal", "300"}});
    VhVector limits;
    double total = 400.0;
    VhObjectPtr<VhColorSeparationBase> separation = Separate(profiler, limits, total);
    ASSERT_NE(separation.Get(), nullptr);
    // Creating the separation replaces "RefProfile" in the options with the analysed name and also
    // fills in start and width. A later call therefore works with the resolved settings.
    for (const char* key : {"BlackGeneration", "BlackStart", "BlackWidth"})
        EXPECT_EQ(VhTestStr(profiler.GetOption(key, "")), VhTestStr(reference.GetOption(key, "")))
            << key;
    // Flags 7 leave the ink limits to the options.
    EXPECT_EQ(VhTestStr(profiler.GetOptions().GetString("InkMax", "")), "100 100 100 100");
}

TEST(AmbrixSeparationTest, EngineFunctionHandsOutTheSeparation)
{
    // A null profiler gives a null handle instead of an error.
    EXPECT_EQ(VhGetProfilerSeparation(nullptr, 0), nullptr);
    struct Row
    {
        const char* name;
        std::vector<SeparationOption> options;
        bool separation;
    };
    // "Banana" makes CreateSeparation throw. The engine function does not let the exception out,
    // so its callers see only a null handle.
    const Row rows[] = {
        {"defaults", {}, true},
        {"limited", {{"InkTotal", "280"}, {"BlackGeneration", "GCRMax"}}, true},
        {"unknown black generation", {{"BlackGeneration", "Banana"}}, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        AmbrixProfiler profiler;
        SetOptions(profiler, row.options);
        VhTrafoRef handle = VhGetProfilerSeparation(&profiler, 0);
        ASSERT_EQ(handle != nullptr, row.separation);
        if (!handle) continue;
        // The handle works like any other transform and names CMY as its source type, which is why
        // three numbers go in and four come out.
        EXPECT_EQ(VhGetTrafoSrcType(handle), int32_t(VhColorTypeCMY));
        const double in[3] = {100, 100, 100};
        double out[4] = {};
        EXPECT_EQ(VhDoTrafo(handle, in, out), 0);
        EXPECT_GT(out[3], 0.0);
        // Only the first row has no options. It runs with the default total of 400, the other one
        // with its own 280.
        const double limit = row.options.empty() ? 400.0 : 280.0;
        EXPECT_LE(out[0] + out[1] + out[2] + out[3], limit + 0.5);
        EXPECT_NE(VhTestStr(profiler.GetOption(".LastInkTotal", "")), "");
        // The handle belongs to the caller and has to be given back in each round. The rows with a
        // null handle have left the loop body before this point.
        VhFreeVhTrafoRef(handle);
    }
    // RGB data with the default limits have no separation.
    AmbrixProfiler rgb;
    // The default "InkMax" has four numbers and does not fit three channels, so the black value is
    // zero and there is nothing to hand out.
    LoadRGB(rgb);
    EXPECT_EQ(VhGetProfilerSeparation(&rgb, 0), nullptr);
}

namespace
{
// The header and the stored data have tests of their own; here they are only recorded.
class LinkProfiler : public AmbrixProfiler
{
public:
    void ApplyHeaderOptions(VhICCProfile&) override { headerApplied = true; }
    void StoreMeasurementData(VhICCProfile&, const VhMatrix& device, const VhMatrix&,
                              int32_t mask) override
    {
        storedMask = mask;
        storedPatches = device.GetCols();
    }
    bool headerApplied = false;
    // -1 shows that the measurement data were never stored, which the row without saved data
    // expects.
    int32_t storedMask = -1;
    int32_t storedPatches = 0;
};

// In LittleCMS a float format with a byte count of 0 means 64-bit doubles, since 8 does not fit
// into the three bits of that field.
constexpr cmsUInt32Number kCMYDouble =
    FLOAT_SH(1) | COLORSPACE_SH(PT_CMY) | CHANNELS_SH(3) | BYTES_SH(0);
} // namespace

// The link from the source space to the printer's inks is the separation itself, as LittleCMS
// reads the written table: same inks within the table's interpolation, never above the total.
TEST(AmbrixSeparationTest, ColorSeparationLink)
{
    struct Row
    {
        const char* name;
        const char* srcSpace;
        VhColorType srcType;
        cmsUInt32Number format;
        // Converts the engine's channel range into that of LittleCMS, whose double formats take
        // RGB from 0 to 1 but inks from 0 to 100.
        double scale;
        const char* saveData;
        // The mask the link step hands to StoreMeasurementData, or -1 if it is not called. A
        // setting of 15 arrives as 12, so the two lowest bits are left out for a link.
        int32_t mask;
    };
    const Row rows[] = {
        {"RGB source", "RGB", VhColorTypeRGB, TYPE_RGB_DBL, 1.0 / 255, "0", -1},
        {"CMY source with stored data", "CMY", VhColorTypeCMY, kCMYDouble, 1.0, "15", 12},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const std::vector<SeparationOption> options = {{"InkTotal", "300"},
                                             {"BlackGeneration", "GCR2"},
                                             {"ProfileSize", "0"},
                                             {"SrcSpace", row.srcSpace},
                                             {"SaveProfilerData", row.saveData}};
        LinkProfiler profiler;
        LoadFogra29(profiler, BlackRow::Fourth);
        SetOptions(profiler, options);
        profiler.CalcColorSeparation(nullptr);
        EXPECT_TRUE(profiler.headerApplied);
        EXPECT_EQ(profiler.storedMask, row.mask);
        if (row.mask > 0)
        {
            EXPECT_GT(profiler.storedPatches, 0);
        }
        VhICCProfile& link = profiler.GetProfile();
        // In a device link the colour space field names the source and the PCS field the
        // destination device, so the inks are expected in pcs.
        EXPECT_EQ(link.GetHeader().deviceClass, VhFourCC("link"));
        EXPECT_EQ(link.GetHeader().colorSpace, uint32_t(row.srcType));
        EXPECT_EQ(link.GetHeader().pcs, uint32_t(VhColorTypeCMYK));
        EXPECT_NE(link.FindTag(VhFourCC("pseq")), nullptr);

        // The same data and options in a second profiler give the separation that the table was
        // filled from. It is evaluated directly, so the comparison shows only what the table and
        // its file format add.
        AmbrixProfiler reference;
        LoadFogra29(reference, BlackRow::Fourth);
        SetOptions(reference, options);
        VhVector limits;
        double total = 0.0;
        VhObjectPtr<VhColorSeparationBase> separation(
            reference.CreateSeparation(limits, total, 0, nullptr), true);
        ASSERT_NE(separation.Get(), nullptr);
        EXPECT_LE(total, 300.0);

        const std::string path = (VhTestFolder() / "separation.icc").string();
        link.WriteFile(VhFileSpec(path.c_str()), 0, false);
        cmsHPROFILE file = cmsOpenProfileFromFile(path.c_str(), "r");
        ASSERT_NE(file, nullptr);
        // The second profile is null because a device link already contains both ends of the
        // conversion.
        cmsHTRANSFORM lcms =
            cmsCreateTransform(file, row.format, nullptr, TYPE_CMYK_DBL, INTENT_PERCEPTUAL, 0);
        ASSERT_NE(lcms, nullptr);
        // On the grid nodes (ProfileSize 0 gives 11 points) the table holds the separation
        // itself; between them it interpolates, and the total can only stay below the limit.
        struct Samples
        {
            int32_t steps;
            double tolerance;
        };
        // Ten steps hit the 11 grid points exactly, so the tolerance is small. Six steps mostly
        // fall between them, for example 1/6 between the points at 0.1 and 0.2, and there the
        // table can only approximate the separation.
        for (const Samples samples : {Samples{10, 0.05}, Samples{6, 2.5}})
        {
            double worstTotal = 0.0, worstDifference = 0.0;
            const int32_t n = samples.steps + 1;
            for (int32_t k = 0; k < n * n * n; ++k)
            {
                // The index k is read as three digits in base n. With n = 7 and k = 10 the digits
                // are 3, 1 and 0, so the colour lies at 3/6, 1/6 and 0 of each channel's maximum.
                VhVector in(3, row.srcType);
                for (int32_t i = 0, rest = k; i < 3; ++i, rest /= n)
                    in[i] = double(rest % n) / samples.steps * VhColorChannelMax(row.srcType, i);
                double lcmsIn[3], lcmsOut[4];
                for (int32_t i = 0; i < 3; ++i)
                    lcmsIn[i] = in[i] * row.scale;
                cmsDoTransform(lcms, lcmsIn, lcmsOut, 1);
                VhVector expected;
                separation->ConvertColor(expected, VhColorTypeCMYK, in);
                double sum = 0.0;
                for (int32_t o = 0; o < 4; ++o)
                {
                    sum += lcmsOut[o];
                    worstDifference =
                        std::max(worstDifference, std::fabs(lcmsOut[o] - expected[o]));
                }
                worstTotal = std::max(worstTotal, sum);
            }
            // Compared with the total that the reference profiler computed, so a table that
            // exceeds the separation's own limit is noticed even if it stays below 400.
            EXPECT_LE(worstTotal, total + 0.5) << samples.steps << " steps";
            EXPECT_LT(worstDifference, samples.tolerance) << samples.steps << " steps";
        }
        cmsDeleteTransform(lcms);
        cmsCloseProfile(file);
    }
}

TEST(AmbrixSeparationTest, ColorSeparationFailuresKeepTheResult)
{
    struct Row
    {
        const char* name;
        bool data;
        const char* srcSpace;
        int32_t code;
    };
    const Row rows[] = {
        {"no device values", false, "RGB", VhNoMeasurementData},
        {"unknown source space", true, "Banana", VhArgErr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        LinkProfiler profiler;
        if (row.data) LoadRGB(profiler);
        profiler.SetOption("SrcSpace", row.srcSpace);
        // The class set here marks an earlier result. Both failures have to be found before the
        // header is turned into that of a link, otherwise the caller would be left with a
        // half-changed profile.
        profiler.GetProfile().GetHeader().deviceClass = VhFourCC("prtr");
        EXPECT_EQ(VhErrorCodeOf([&] { profiler.CalcColorSeparation(nullptr); }), row.code);
        EXPECT_EQ(profiler.GetProfile().GetHeader().deviceClass, VhFourCC("prtr"));
        EXPECT_FALSE(profiler.headerApplied);
    }
}

namespace
{
// Six inks: CMYK as FOGRA29 prints them, and orange and green whose solids the engine's CMYK
// conversion gives (half magenta and full yellow, full cyan and yellow), mixed into every
// FOGRA29 patch without black in three steps each.
void LoadSixInks(AmbrixProfiler& profiler)
{
    VhMatrix cmyk, lab;
    ReadTi3(kSeparationFogra29Ti3, cmyk, lab);
    std::vector<std::vector<double>> columns;
    std::vector<VhVector> colours;
    for (int32_t c = 0; c < cmyk.GetCols(); ++c)
    {
        // The measured patches keep their Lab values and get 0 for the two extra inks.
        std::vector<double> inks = {cmyk(0, c), cmyk(1, c), cmyk(2, c), cmyk(3, c), 0.0, 0.0};
        columns.push_back(inks);
        colours.push_back(lab.GetColumn(c));
    }
    for (int32_t o = 0; o <= 2; ++o)
        for (int32_t g = 0; g <= 2; ++g)
            for (int32_t c = 0; c <= 2; ++c)
                for (int32_t m = 0; m <= 2; ++m)
                {
                    if (o + g == 0) continue;
                    VhVector mixed(4, VhColorTypeCMYK);
                    // One step of orange counts as 25 magenta and 50 yellow, one step of green as
                    // 50 cyan and 50 yellow. With c, m and o at 1 and g at 0 the mixture is 50,
                    // 75, 50 without black, while the device column records 50, 50, 0, 0, 50, 0.
                    // Sums above 100 are cut, since no ink prints more than solid.
                    mixed[0] = std::min(100.0, 50.0 * c + 50.0 * g);
                    mixed[1] = std::min(100.0, 50.0 * m + 25.0 * o);
                    mixed[2] = std::min(100.0, 50.0 * (o + g));
                    // Must stay paired with the colour pushed below, because both lists are read
                    // with the same index afterwards. Of the 81 combinations, the 9 without orange
                    // and green are skipped, so 72 patches are added.
                    columns.push_back({50.0 * c, 50.0 * m, 0.0, 0.0, 50.0 * o, 50.0 * g});
                    VhDefaultColorTrafo convert(VhColorTypeCMYK, VhColorTypeLab);
                    colours.push_back(convert.Apply(mixed));
                }
    const int32_t n = int32_t(columns.size());
    VhMatrix device(6, n, VhColorTypeNCLR(6)), measured(3, n, VhColorTypeLab);
    for (int32_t c = 0; c < n; ++c)
    {
        for (int32_t r = 0; r < 6; ++r)
            device(r, c) = columns[size_t(c)][size_t(r)];
        for (int32_t r = 0; r < 3; ++r)
            measured(r, c) = colours[size_t(c)][r];
    }
    SeparationSetData(profiler, device, measured);
}
} // namespace

// More than four inks: the link ends in all six channels, moves the secondaries of orange and
// green into their own inks and keeps the total ink limit.
TEST(AmbrixSeparationTest, ColorSeparationForSixInks)
{
    LinkProfiler profiler;
    LoadSixInks(profiler);
    SetOptions(profiler, {{"InkTotal", "300"}, {"ProfileSize", "0"}, {"SrcSpace", "RGB"}});
    profiler.CalcColorSeparation(nullptr);
    VhICCProfile& link = profiler.GetProfile();
    EXPECT_EQ(link.GetHeader().colorSpace, uint32_t(VhColorTypeRGB));
    EXPECT_EQ(link.GetHeader().pcs, uint32_t(VhColorTypeNCLR(6)));
    // Uses only the tables inside the link, so the test sees what was written and not the
    // separation behind it.
    VhObjectPtr<VhTrafo> table(link.CreateDeviceToPCSTrafo(0, VhICCOwnTables, nullptr), true);
    // The extra inks take over where their hue lies, and only there.
    struct Row
    {
        const char* name;
        VhVector rgb;
        bool orange;
        bool green;
    };
    const Row rows[] = {
        {"orange", VhVector(3, VhColorTypeRGB, 255.0, 128.0, 0.0), true, false},
        {"green", VhVector(3, VhColorTypeRGB, 0.0, 160.0, 60.0), false, true},
        {"grey", VhVector(3, VhColorTypeRGB, 128.0, 128.0, 128.0), false, false},
        {"white", VhVector(3, VhColorTypeRGB, 255.0, 255.0, 255.0), false, false},
        {"black", VhVector(3, VhColorTypeRGB, 0.0, 0.0, 0.0), false, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhVector inks = table->Apply(row.rgb);
        ASSERT_EQ(inks.GetSize(), 6);
        // Index 4 is orange and index 5 green, following the order of the device rows in
        // LoadSixInks. Comparing two truth values covers both cases: the ink has to be there for
        // its own hue and must stay at 10 percent or less for the others.
        EXPECT_EQ(inks[4] > 10.0, row.orange) << inks[4];
        EXPECT_EQ(inks[5] > 10.0, row.green) << inks[5];
        EXPECT_LE(inks.Sum(), 300.5);
        EXPECT_GE(inks.Min(), 0.0);
    }
    // Row 3 is white, which has to leave the paper free of ink. Reordering the rows would break
    // this check.
    EXPECT_NEAR(table->Apply(rows[3].rgb).Sum(), 0.0, 0.01);
    double worstTotal = 0.0;
    for (int32_t k = 0; k < 216; ++k)
    {
        // 216 colours from three digits in base 6, each worth 51, so every channel runs from 0 to
        // 255. For k = 100 the colour is 204, 204, 102.
        const VhVector rgb(3, VhColorTypeRGB, 51.0 * (k % 6), 51.0 * (k / 6 % 6), 51.0 * (k / 36));
        worstTotal = std::max(worstTotal, table->Apply(rgb).Sum());
    }
    EXPECT_LE(worstTotal, 300.5);
}

// Data whose black ink comes first: with the channel order the separation finds its black and
// the link puts it back into the first channel.
TEST(AmbrixSeparationTest, ChannelOrder)
{
    AmbrixProfiler profiler;
    LoadFogra29(profiler, BlackRow::First);
    // The same data and limits as in the black limit test, where no separation was possible. The
    // only addition is the channel order, which "Auto" derives from the data.
    SetOptions(profiler, {{"InkMax", "100 100 100 0"}, {"ChannelOrder", "Auto"}});
    VhObjectPtr<VhColorOrderTrafo> order(profiler.GetChannelOrder(), true);
    ASSERT_NE(order.Get(), nullptr);
    VhVector limits;
    double total = 400.0;
    // The order has to be handed over explicitly, since CreateSeparation works with the one it is
    // given.
    VhObjectPtr<VhColorSeparationBase> separation(
        profiler.CreateSeparation(limits, total, 0, order.Get()), true);
    EXPECT_NE(separation.Get(), nullptr);

    LinkProfiler linker;
    LoadFogra29(linker, BlackRow::First);
    SetOptions(linker, {{"InkTotal", "320"}, {"ProfileSize", "0"}, {"ChannelOrder", "Auto"}});
    linker.CalcColorSeparation(nullptr);
    VhObjectPtr<VhTrafo> table(
        linker.GetProfile().CreateDeviceToPCSTrafo(0, VhICCOwnTables, nullptr), true);
    // Black is the RGB colour with all channels at zero, and cyan the one without red. The device
    // data run K, C, M, Y, so these two have to appear in channels 0 and 1.
    const VhVector black = table->Apply(VhVector(3, VhColorTypeRGB, 0.0, 0.0, 0.0));
    const VhVector cyan = table->Apply(VhVector(3, VhColorTypeRGB, 0.0, 255.0, 255.0));
    ASSERT_EQ(black.GetSize(), 4);
    // Full black in the first channel, cyan in the second.
    EXPECT_GT(black[0], 80.0);
    EXPECT_GT(cyan[1], 90.0);
    EXPECT_LT(cyan[0], 1.0);
    EXPECT_LE(black.Sum(), 320.5);
}

// The automatic ink maximum is the darkest neutral the press prints within the smaller of
// "InkTotal" and "InkTotalMinimum": on uncoated FOGRA29 full black and the most cyan, with
// magenta and yellow sharing the rest. It is the darkest colour, not a cap on single inks: those
// still print solid through the separation. A fifth ink that the data never use changes nothing.
// ArgyllCMS's profile of the same data, run by LittleCMS, judges the colour against the darkest
// near-neutral patch within the total.
TEST(AmbrixSeparationTest, AutomaticInkMaximumOnPressData)
{
    struct AutoInkRow
    {
        const char* name;
        bool fifthInk;
        std::vector<SeparationOption> options;
        double total;
    };
    // The smaller of the two totals wins. By default these are 400 and 300, so 300 applies. An
    // "InkTotal" of 280 undercuts the 300, and a minimum raised to 340 is still below 400 and
    // takes effect.
    const AutoInkRow rows[] = {
        {"defaults: the minimum below the total", false, {}, 300.0},
        {"a fifth ink at zero", true, {}, 300.0},
        {"total below the minimum", false, {{"InkTotal", "280"}}, 280.0},
        {"raised minimum", false, {{"InkTotalMinimum", "340"}}, 340.0},
    };
    VhMatrix cmyk, lab;
    ReadTi3(kSeparationFogra29Ti3, cmyk, lab);
    // The fifth row is zero in every patch, so this data set describes the same press with one
    // unused channel and has to give the same result.
    VhMatrix fiveInks(5, cmyk.GetCols(), VhNColorType(5));
    for (int32_t j = 0; j < cmyk.GetCols(); ++j)
        for (int32_t i = 0; i < 5; ++i)
            fiveInks(i, j) = i < 4 ? cmyk(i, j) : 0.0;
    const LcmsCMYK press((std::string(VH_LUT_PROFILES_DIR) + "/fogra29_v2.icc").c_str(), false,
                         INTENT_RELATIVE_COLORIMETRIC);
    ASSERT_TRUE(press.IsValid());
    for (const AutoInkRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        AmbrixProfiler profiler;
        SeparationSetData(profiler, row.fifthInk ? fiveInks : cmyk, lab);
        SetOptions(profiler, row.options);
        VhVector limits;
        double total = 400.0;
        VhObjectPtr<VhColorSeparationBase> separation = Separate(profiler, limits, total);
        ASSERT_NE(separation.Get(), nullptr);
        ASSERT_GE(limits.GetSize(), 4);
        // An ink that the data never use must not take part in the black, otherwise it would use
        // up part of the total.
        for (int32_t i = 4; i < limits.GetSize(); ++i)
            EXPECT_EQ(limits[i], 0.0);
        EXPECT_NEAR(total, row.total, 0.05);
        EXPECT_NEAR(limits.Sum(), row.total, 0.5);
        EXPECT_GT(limits[3], 99.5);
        EXPECT_GE(limits[0], std::max(limits[1], limits[2]));

        // The darkest near-neutral patch within the total, through the same oracle.
        int32_t darkest = -1;
        for (int32_t j = 0; j < cmyk.GetCols(); ++j)
            if (cmyk.GetColumn(j).Sum() <= row.total + 0.01 &&
                std::hypot(lab(1, j), lab(2, j)) < 1.5 &&
                (darkest < 0 || lab(0, j) < lab(0, darkest)))
                darkest = j;
        ASSERT_GE(darkest, 0);
        // The patch goes through the press profile as well, instead of using its measured Lab. Any
        // error of the profile then affects both colours and does not distort the comparison.
        const std::vector<double> patch =
            press.Apply({cmyk(0, darkest), cmyk(1, darkest), cmyk(2, darkest), cmyk(3, darkest)});
        const std::vector<double> printed =
            press.Apply({limits[0], limits[1], limits[2], limits[3]});
        // A lower L is darker, so the limits may be at most 0.3 lighter than the best printed
        // patch, and the next check keeps them close to neutral.
        EXPECT_LT(printed[0], patch[0] + 0.3);
        EXPECT_LT(std::hypot(printed[1], printed[2]), 2.5);

        for (int32_t ink = 0; ink < 3; ++ink)
        {
            // A single full ink is far below the total. It has to come out solid even where the
            // limit for that channel is lower, since magenta and yellow are reduced only in the
            // darkest colour.
            VhVector solid(3, VhColorTypeCMY, 0.0, 0.0, 0.0);
            solid.GetRef(ink) = 100.0;
            VhVector out;
            separation->ConvertColor(out, VhColorTypeCMYK, solid);
            EXPECT_GT(out[ink], 99.5) << "ink " << ink;
        }
    }
}

// The modes that read the destination profile start, like the others, from full ink when "InkMax"
// names the mode with fewer numbers than the printer has inks: a bare "AutoProfile" gives the same
// black point and a separation, not an empty list and a printer without black generation.
TEST(AmbrixSeparationTest, ProfileModesWithoutNumbersStartFromFullInk)
{
    struct BareModeRow
    {
        const char* name;
        const char* inkMax;
        // The same mode written with all four numbers, which provides the expected limits and
        // total.
        const char* reference;
    };
    const BareModeRow rows[] = {
        {"bare AutoProfile", "AutoProfile", "100 100 100 100 AutoProfile"},
        {"two numbers and AutoProfile", "100 100 AutoProfile", "100 100 100 100 AutoProfile"},
        {"bare Profile", "Profile", "100 100 100 100 Profile"},
    };
    VhMatrix cmyk, lab;
    ReadTi3(kSeparationFogra29Ti3, cmyk, lab);
    const std::string press = std::string(VH_LUT_PROFILES_DIR) + "/fogra29_v2.icc";
    auto blackPointOf = [&](const char* inkMax, VhVector& limits, double& total)
    {
        // The profiler lives only inside this function, so limits and total are returned through
        // the references. Separate() replaces the incoming total, and the zeros passed by the
        // caller do not matter.
        AmbrixProfiler profiler;
        SeparationSetData(profiler, cmyk, lab);
        SetOptions(profiler, {{"InkMax", inkMax}, {"DstProfile", press.c_str()}});
        return Separate(profiler, limits, total);
    };
    for (const BareModeRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhVector expected, limits;
        double expectedTotal = 0.0, total = 0.0;
        // The reference has to be meaningful first: a separation, four limits and a sum above 250.
        // Otherwise two empty results could agree with each other and the comparison would show
        // nothing.
        ASSERT_NE(blackPointOf(row.reference, expected, expectedTotal).Get(), nullptr);
        ASSERT_EQ(expected.GetSize(), 4);
        EXPECT_GT(expected.Sum(), 250.0);
        EXPECT_NE(blackPointOf(row.inkMax, limits, total).Get(), nullptr);
        ASSERT_EQ(limits.GetSize(), 4);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_NEAR(limits[i], expected[i], 0.01) << "channel " << i;
        EXPECT_NEAR(total, expectedTotal, 0.01);
    }
}
