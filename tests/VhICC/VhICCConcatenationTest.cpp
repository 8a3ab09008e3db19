#include "VhICCConcatenation.h"

#include "VhColorDifference.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhICCProfile.h"
#include "VhTestSupport.h"
#include "VhTrafoList.h"
#include "VhWhiteXYZTrafo.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t kRGB = VhFourCC("RGB ");
constexpr uint32_t kCMYK = VhFourCC("CMYK");
constexpr uint32_t kLab = VhFourCC("Lab ");
constexpr uint32_t kXYZ = VhFourCC("XYZ ");

// A step of a stub profile: it names its profile, its direction and its intent.
class StepTrafo : public VhTrafo
{
public:
    StepTrafo(std::string label, VhColorType src, VhColorType dst)
        : label(std::move(label)), m_Src(src), m_Dst(dst)
    {
    }
    int32_t GetSrcDim() const override { return VhColorTypeChannels(m_Src); }
    int32_t GetDstDim(int32_t) const override { return VhColorTypeChannels(m_Dst); }
    VhColorType GetSrcType() const override { return m_Src; }
    VhColorType GetDstType(VhColorType) const override { return m_Dst; }

    const std::string label;

private:
    VhColorType m_Src, m_Dst;
};

// A profile given only by its header; its transforms record the calls made to build them.
class StubProfile : public VhICCProfile
{
public:
    StubProfile(std::string name, uint32_t deviceClass, uint32_t space, uint32_t pcs,
                int32_t headerIntent = 0)
        : m_Name(std::move(name))
    {
        GetHeader().deviceClass = deviceClass;
        GetHeader().colorSpace = space;
        GetHeader().pcs = pcs;
        SetRenderingIntent(headerIntent);
    }
    VhTrafo* CreateDeviceToPCSTrafo(int32_t intent, int32_t gridSize, int32_t* out) override
    {
        calls.push_back("D2P " + std::to_string(intent) + " grid " + std::to_string(gridSize) +
                        (out ? " out" : ""));
        return new StepTrafo(m_Name + ":D2P:" + std::to_string(intent), GetHeader().colorSpace,
                             GetHeader().pcs);
    }
    VhTrafo* CreatePCSToDeviceTrafo(int32_t intent) override
    {
        calls.push_back("P2D " + std::to_string(intent));
        return new StepTrafo(m_Name + ":P2D:" + std::to_string(intent), GetHeader().pcs,
                             GetHeader().colorSpace);
    }

    std::vector<std::string> calls;

private:
    std::string m_Name;
};

std::vector<std::string> Describe(VhTrafoList& list)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < list.GetCount(); ++i)
    {
        VhTrafo* t = list.GetAt(i);
        if (auto* step = dynamic_cast<StepTrafo*>(t))
            out.push_back(step->label);
        else if (dynamic_cast<VhWhiteXYZTrafo*>(t))
            out.push_back("lightness");
        else if (dynamic_cast<VhColorTrafo*>(t))
            out.push_back("convert " + std::string(VhColorTypeName(t->GetSrcType()).CStr()) + ">" +
                          VhColorTypeName(t->GetDstType(0)).CStr());
        else
            out.push_back("?");
    }
    return out;
}

struct Profiles
{
    VhObjectPtr<StubProfile> mon{new StubProfile("mon", VhICCClassMonitor, kRGB, kLab, 2), true};
    VhObjectPtr<StubProfile> monXYZ{new StubProfile("monXYZ", VhICCClassMonitor, kRGB, kXYZ), true};
    VhObjectPtr<StubProfile> prn{new StubProfile("prn", VhICCClassPrinter, kCMYK, kLab, 3), true};
    VhObjectPtr<StubProfile> proof{new StubProfile("proof", VhICCClassPrinter, kCMYK, kLab), true};
    VhObjectPtr<StubProfile> scan{new StubProfile("scan", VhICCClassInput, kRGB, kLab), true};
    VhObjectPtr<StubProfile> abst{new StubProfile("abst", VhICCClassAbstract, kLab, kLab), true};
    VhObjectPtr<StubProfile> cmykLink{new StubProfile("cmykLink", VhICCClassLink, kCMYK, kCMYK),
                                      true};
    VhObjectPtr<StubProfile> rgbLink{new StubProfile("rgbLink", VhICCClassLink, kRGB, kCMYK), true};
    VhObjectPtr<StubProfile> space{new StubProfile("space", VhICCClassColorSpace, kRGB, kLab),
                                   true};
};
} // namespace

TEST(VhICCConcatenationTest, DecisionTable)
{
    Profiles p;
    struct Row
    {
        const char* name;
        std::vector<StubProfile*> profiles;
        std::vector<int32_t> intents; // empty: none given
        int32_t mode;
        std::vector<std::string> expected;
    };
    const std::vector<Row> rows = {
        {"monitor to printer", {p.mon.Get(), p.prn.Get()}, {1, 1}, 0, {"mon:D2P:1", "prn:P2D:1"}},
        {"mode 1 ends in PCS",
         {p.mon.Get(), p.prn.Get()},
         {1, 1},
         1,
         {"mon:D2P:1", "prn:P2D:1", "prn:D2P:1"}},
        {"proof chain",
         {p.mon.Get(), p.prn.Get(), p.proof.Get()},
         {1, 3, 0},
         0,
         {"mon:D2P:1", "prn:P2D:1", "prn:D2P:3", "proof:P2D:3"}},
        {"XYZ meets Lab",
         {p.monXYZ.Get(), p.prn.Get()},
         {},
         0,
         {"monXYZ:D2P:0", "convert XYZ>Lab", "prn:P2D:0"}},
        {"one printer, mode 0", {p.prn.Get()}, {0}, 0, {"prn:D2P:0"}},
        {"one printer, mode 1", {p.prn.Get()}, {0}, 1, {"prn:D2P:0"}},
        {"abstract between printer and proofer",
         {p.scan.Get(), p.prn.Get(), p.abst.Get(), p.proof.Get()},
         {},
         0,
         {"scan:D2P:0", "prn:P2D:0", "prn:D2P:0", "abst:D2P:0", "proof:P2D:0"}},
        {"null entries and their intents",
         {nullptr, p.mon.Get(), nullptr, p.prn.Get()},
         {2, 5, 7, 1},
         0,
         {"mon:D2P:2", "prn:P2D:5"}},
        {"device values take the next intent",
         {p.mon.Get(), p.prn.Get(), p.proof.Get(), p.prn.Get()},
         {0, 1, 2, 3},
         0,
         {"mon:D2P:0", "prn:P2D:0", "prn:D2P:1", "proof:P2D:1", "proof:D2P:2", "prn:P2D:2"}},
        {"intent 20 is the header intent",
         {p.mon.Get(), p.prn.Get()},
         {20, 20},
         0,
         {"mon:D2P:2", "prn:P2D:2"}},
        {"intent 20 after device values",
         {p.rgbLink.Get(), p.prn.Get()},
         {0, 20},
         1,
         {"rgbLink:D2P:0", "prn:D2P:3"}},
        {"link fed by the device values of the source",
         {p.mon.Get(), p.rgbLink.Get()},
         {},
         0,
         {"mon:D2P:0", "mon:P2D:0", "rgbLink:D2P:0"}},
        // The printer stands in device values and the link takes them: it is not left again.
        {"printer values into a device link",
         {p.mon.Get(), p.prn.Get(), p.cmykLink.Get()},
         {},
         0,
         {"mon:D2P:0", "prn:P2D:0", "cmykLink:D2P:0"}},
        {"colour space profile is not left again",
         {p.space.Get(), p.prn.Get()},
         {},
         0,
         {"space:D2P:0", "prn:P2D:0"}},
        {"relative lightness needs a predecessor after position 0",
         {p.mon.Get(), p.prn.Get()},
         {19, 19},
         0,
         {"mon:D2P:19", "prn:P2D:19"}},
        {"relative lightness before the proofer",
         {p.mon.Get(), p.prn.Get(), p.proof.Get()},
         {19, 19, 19},
         0,
         {"mon:D2P:19", "prn:P2D:19", "prn:D2P:19", "lightness", "convert XYZ>Lab",
          "proof:P2D:19"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhTrafoList list;
        std::vector<VhICCProfile*> profiles(row.profiles.begin(), row.profiles.end());
        VhICCConcatenate(&list, static_cast<int32_t>(profiles.size()), profiles.data(),
                         row.intents.empty() ? nullptr : row.intents.data(), row.mode);
        EXPECT_EQ(Describe(list), row.expected);
    }
}

TEST(VhICCConcatenationTest, StepsAreBuiltFromTheProfilesOwnTables)
{
    Profiles p;
    VhTrafoList list;
    VhICCProfile* profiles[] = {p.mon.Get(), p.prn.Get()};
    const int32_t intents[] = {1, 1};
    VhICCConcatenate(&list, 2, profiles, intents, 1);
    EXPECT_EQ(p.mon->calls, std::vector<std::string>{"D2P 1 grid -3"});
    EXPECT_EQ(p.prn->calls, (std::vector<std::string>{"P2D 1", "D2P 1 grid -3"}));
    // The list holds the only references.
    for (int32_t i = 0; i < list.GetCount(); ++i)
        EXPECT_EQ(list.GetAt(i)->GetRefCount(), 1);
}

TEST(VhICCConcatenationTest, ProfileByProfile)
{
    Profiles p;
    struct Row
    {
        const char* name;
        StubProfile* before; // fills the list first (device-to-PCS), or null
        StubProfile* profile;
        bool forward;
        std::vector<std::string> expected;
        bool flag;
    };
    const std::vector<Row> rows = {
        {"printer on an empty list, backwards", nullptr, p.prn.Get(), false, {"prn:P2D:0"}, true},
        {"printer on an empty list, forwards", nullptr, p.prn.Get(), true, {"prn:D2P:0"}, false},
        {"link whatever the flag",
         p.rgbLink.Get(),
         p.cmykLink.Get(),
         false,
         {"rgbLink:D2P:0", "cmykLink:D2P:0"},
         true},
        {"forwards into PCS side when the data side does not fit",
         p.mon.Get(),
         p.prn.Get(),
         true,
         {"mon:D2P:0", "prn:P2D:0"},
         true},
        {"backwards into data side when the PCS side does not fit",
         p.rgbLink.Get(),
         p.prn.Get(),
         false,
         {"rgbLink:D2P:0", "prn:D2P:0"},
         false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhTrafoList list;
        if (row.before) VhICCConcatenateProfile(&list, row.before, 0, true);
        EXPECT_EQ(VhICCConcatenateProfile(&list, row.profile, 0, row.forward), row.flag);
        EXPECT_EQ(Describe(list), row.expected);
    }
}

TEST(VhICCConcatenationTest, Failures)
{
    Profiles p;
    VhTrafoList list;
    EXPECT_EQ(VhErrorCodeOf([&] { VhICCConcatenate(&list, 1, nullptr, nullptr, 0); }), VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([&] { VhICCConcatenateFiles(&list, 1, nullptr, nullptr, 0); }),
              VhArgErr);

    // The RGB profile is left again into RGB for the link, which takes CMYK.
    VhICCProfile* rgbThenLink[] = {p.mon.Get(), p.cmykLink.Get()};
    const VhError error = VhErrorOf([&] { VhICCConcatenate(&list, 2, rgbThenLink, nullptr, 0); });
    EXPECT_EQ(error.GetCode(), VhTrafoCreationErr);
    EXPECT_EQ(Describe(list), (std::vector<std::string>{"mon:D2P:0", "mon:P2D:0"}));
    EXPECT_NE(std::string(error.GetFile() ? error.GetFile() : "").find("VhICCConcatenation"),
              std::string::npos);

    VhTrafoList empty;
    VhFileSpec spec(VhString(VhTestFolder().string().c_str()));
    std::vector<const VhFileSpec*> eleven(11, &spec);
    EXPECT_EQ(VhErrorCodeOf([&] { VhICCConcatenateFiles(&empty, 11, eleven.data(), nullptr, 0); }),
              VhBufferTooSmall);
    EXPECT_EQ(empty.GetCount(), 0);
    // Ten fit; null entries are skipped.
    std::vector<const VhFileSpec*> ten(10, nullptr);
    EXPECT_EQ(VhErrorCodeOf([&] { VhICCConcatenateFiles(&empty, 10, ten.data(), nullptr, 0); }), 0);
    EXPECT_EQ(empty.GetCount(), 0);
}

TEST(VhICCConcatenationTest, FilesAreReadAndReleasedOnEveryPath)
{
    VhObjectPtr<VhICCProfile> written(new VhICCProfile, true);
    written->GetHeader().deviceClass = VhICCClassPrinter;
    written->GetHeader().colorSpace = kCMYK;
    written->GetHeader().pcs = kLab;
    written->SetDescriptionTag("printer");
    const VhFileSpec good(VhString((VhTestFolder() / "printer.icc").string().c_str()));
    written->WriteFile(good, 0, false);
    const VhFileSpec missing(VhString((VhTestFolder() / "missing.icc").string().c_str()));

    // A printer profile without tables builds no transforms: its failure passes through, and the
    // sanitizer sees every profile read released.
    VhTrafoList list;
    const VhFileSpec* specs[] = {nullptr, &good};
    EXPECT_EQ(VhErrorCodeOf([&] { VhICCConcatenateFiles(&list, 2, specs, nullptr, 0); }),
              VhMissingICCTag);
    const VhFileSpec* withMissing[] = {&good, &missing};
    EXPECT_NE(VhErrorCodeOf([&] { VhICCConcatenateFiles(&list, 2, withMissing, nullptr, 0); }), 0);
    EXPECT_EQ(list.GetCount(), 0);
}

// A display source answers D50 for its white, whatever its 'wtpt' says; an input profile's
// 'wtpt' counts. Towards a destination that is neither display nor printer the white is scaled
// down until no component exceeds the destination's.
TEST(VhICCConcatenationTest, RelativeLightness)
{
    VhObjectPtr<StubProfile> display(new StubProfile("src", VhICCClassMonitor, kRGB, kLab), true);
    display->SetXYZTag(VhFourCC("wtpt"), VhVector(3, kXYZ, 95.0, 100.0, 108.0));
    VhObjectPtr<StubProfile> input(new StubProfile("in", VhICCClassInput, kRGB, kLab), true);
    input->SetXYZTag(VhFourCC("wtpt"), VhVector(3, kXYZ, 95.0, 100.0, 108.0));
    VhObjectPtr<StubProfile> spaceDst(new StubProfile("dst", VhICCClassColorSpace, kRGB, kXYZ),
                                      true);
    spaceDst->SetXYZTag(VhFourCC("wtpt"), VhVector(3, kXYZ, 90.0, 92.0, 81.0));
    VhObjectPtr<StubProfile> prnDst(new StubProfile("prn", VhICCClassPrinter, kCMYK, kLab), true);
    VhObjectPtr<StubProfile> linkDst(new StubProfile("link", VhICCClassLink, kRGB, kCMYK), true);

    EXPECT_EQ(VhCreateRelativeLightnessTrafo(display.Get(), prnDst.Get(), 1), nullptr);
    EXPECT_EQ(VhCreateRelativeLightnessTrafo(display.Get(), prnDst.Get(), 3), nullptr);
    EXPECT_EQ(VhCreateRelativeLightnessTrafo(display.Get(), linkDst.Get(), 19), nullptr);

    struct Row
    {
        const char* name;
        StubProfile* source;
        VhVector sourceWhite;
        VhVector white; // where the source white goes; 'wtpt' is stored in 16.16 fixed point
    };
    const double inputRatio = 81.0 / 108.0;
    const double displayRatio = 92.0 / 100.0;
    const std::vector<Row> rows = {
        {"display source: D50", display.Get(), VhVector(3, kXYZ, 96.42, 100.0, 82.49),
         VhVector(3, kXYZ, 96.42 * displayRatio, 92.0, 82.49 * displayRatio)},
        {"input source: its media white", input.Get(), VhVector(3, kXYZ, 95.0, 100.0, 108.0),
         VhVector(3, kXYZ, 95.0 * inputRatio, 100.0 * inputRatio, 81.0)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhTrafo> trafo(VhCreateRelativeLightnessTrafo(row.source, spaceDst.Get(), 19),
                                   true);
        ASSERT_NE(trafo.Get(), nullptr);
        EXPECT_EQ(trafo->GetRefCount(), 1);
        const VhVector out = trafo->Apply(row.sourceWhite);
        for (int32_t c = 0; c < 3; ++c)
            EXPECT_NEAR(out.GetValue(c), row.white.GetValue(c), 2e-3);
    }
}

namespace
{
namespace fs = std::filesystem;

// LittleCMS's chain of the same profiles, all at one intent, doubles, no optimisation; device
// values as LittleCMS takes them: RGB 0..1, CMYK 0..100. A Lab or XYZ end is LittleCMS's own
// profile of that space.
class LcmsChain
{
public:
    LcmsChain(const std::vector<fs::path>& files, int32_t intent, cmsUInt32Number inFormat,
              cmsUInt32Number outFormat)
        : LcmsChain(files, std::vector<int32_t>(files.size(), intent), inFormat, outFormat)
    {
    }
    // One intent per profile, through the extended transform (no black-point compensation, no
    // partial adaptation).
    LcmsChain(const std::vector<fs::path>& files, std::vector<int32_t> intents,
              cmsUInt32Number inFormat, cmsUInt32Number outFormat)
    {
        if (inFormat == TYPE_XYZ_DBL)
        {
            m_Profiles.push_back(cmsCreateXYZProfile());
            intents.insert(intents.begin(), intents.front());
        }
        for (const fs::path& file : files)
            m_Profiles.push_back(cmsOpenProfileFromFile(file.c_str(), "r"));
        if (outFormat == TYPE_Lab_DBL || outFormat == TYPE_XYZ_DBL)
        {
            m_Profiles.push_back(outFormat == TYPE_Lab_DBL ? cmsCreateLab2Profile(nullptr)
                                                           : cmsCreateXYZProfile());
            intents.push_back(intents.back());
        }
        if (std::find(m_Profiles.begin(), m_Profiles.end(), nullptr) != m_Profiles.end()) return;
        const auto count = cmsUInt32Number(m_Profiles.size());
        if (std::adjacent_find(intents.begin(), intents.end(), std::not_equal_to<>()) ==
            intents.end())
        {
            m_Transform =
                cmsCreateMultiprofileTransform(m_Profiles.data(), count, inFormat, outFormat,
                                               cmsUInt32Number(intents[0]), cmsFLAGS_NOOPTIMIZE);
            return;
        }
        std::vector<cmsUInt32Number> lcmsIntents(intents.begin(), intents.end());
        std::vector<cmsBool> compensation(count, FALSE);
        std::vector<cmsFloat64Number> adaptation(count, 0.0);
        m_Transform = cmsCreateExtendedTransform(
            nullptr, count, m_Profiles.data(), compensation.data(), lcmsIntents.data(),
            adaptation.data(), nullptr, 0, inFormat, outFormat, cmsFLAGS_NOOPTIMIZE);
    }
    ~LcmsChain()
    {
        if (m_Transform) cmsDeleteTransform(m_Transform);
        for (cmsHPROFILE profile : m_Profiles)
            if (profile) cmsCloseProfile(profile);
    }
    LcmsChain(const LcmsChain&) = delete;
    LcmsChain& operator=(const LcmsChain&) = delete;

    bool Valid() const { return m_Transform != nullptr; }
    void Run(const double* in, double* out) { cmsDoTransform(m_Transform, in, out, 1); }

private:
    std::vector<cmsHPROFILE> m_Profiles;
    cmsHTRANSFORM m_Transform = nullptr;
};

void ConcatenateFiles(VhTrafoList& list, const std::vector<fs::path>& files, int32_t intent)
{
    std::vector<VhFileSpec> specs;
    for (const fs::path& file : files)
        specs.emplace_back(VhString(file.c_str()));
    std::vector<const VhFileSpec*> pointers;
    for (const VhFileSpec& spec : specs)
        pointers.push_back(&spec);
    const std::vector<int32_t> intents(files.size(), intent);
    VhICCConcatenateFiles(&list, int32_t(files.size()), pointers.data(), intents.data(), 0);
}

struct ChainDifference
{
    double worstInk = 0.0;    // fraction of the ink range
    double worstColour = 0.0; // CIEDE2000 of the inks' colours on the last profile
    double meanColour = 0.0;
};

// Our chain against LittleCMS's on a 17^3 RGB grid; the inks of both are compared as they are
// and as colours, both taken to Lab by LittleCMS through the last profile.
using ChainOracle = std::function<void(const double* rgb, double* cmyk)>;

ChainOracle Through(LcmsChain& chain)
{
    return [&chain](const double* in, double* out) { chain.Run(in, out); };
}

ChainDifference Compare(VhTrafoList& ours, const ChainOracle& theirs, LcmsChain& lastToLab)
{
    const int32_t steps = 17;
    VhColorDifference de00(VhColorDifference::E2000);
    ChainDifference difference;
    for (int32_t p = 0; p < steps * steps * steps; ++p)
    {
        const double rgb[3] = {double(p / (steps * steps)) / (steps - 1),
                               double(p / steps % steps) / (steps - 1),
                               double(p % steps) / (steps - 1)};
        double expected[4];
        theirs(rgb, expected);
        const VhVector device =
            ours.Apply(VhVector(3, kRGB, 255 * rgb[0], 255 * rgb[1], 255 * rgb[2]));
        EXPECT_EQ(device.GetType(), kCMYK);
        double actual[4];
        for (int32_t c = 0; c < 4; ++c)
        {
            actual[c] = device[c];
            difference.worstInk =
                std::max(difference.worstInk, std::abs(actual[c] - expected[c]) / 100);
        }
        double labExpected[3], labActual[3];
        lastToLab.Run(expected, labExpected);
        lastToLab.Run(actual, labActual);
        const double d =
            de00.Difference(VhVector(3, kLab, labExpected[0], labExpected[1], labExpected[2]),
                            VhVector(3, kLab, labActual[0], labActual[1], labActual[2]));
        difference.worstColour = std::max(difference.worstColour, d);
        difference.meanColour += d / (steps * steps * steps);
    }
    return difference;
}

fs::path LutProfile(const char* name)
{
    return fs::path(VH_LUT_PROFILES_DIR) / name;
}

fs::path GamutProfile(const char* name)
{
    return fs::path(VH_GAMUT_ORACLES_DIR) / name;
}
} // namespace

// Real profiles against LittleCMS: the source to the printer, and the proof chain, which LittleCMS
// builds by naming the printer twice. Each step alone agrees within the tolerances of the single
// profiles, and so do the chains:
// - Lab to ink: 2e-4 of the ink range on the Lab grid (3e-4 for absolute colorimetry). The
//   source's colours fall elsewhere in the cells, where our trilinear interpolation and
//   LittleCMS's tetrahedral one differ a little more: measured 2.5e-4, all of it from the
//   printer's table (the source step agrees within 1e-4 DeltaE).
// - Ink to Lab, the proof chain's extra step: CIEDE2000 mean 0.4 and max 2.5 (four inputs
//   interpolated in another order). The proofer's inks take that difference on, so they are
//   compared as colours.
TEST(VhICCConcatenationTest, RealProfilesAgreeWithLittleCMS)
{
    const fs::path srgb = "/usr/share/color/icc/colord/sRGB.icc";
    const fs::path adobe = "/usr/share/color/icc/colord/AdobeRGB1998.icc";
    const fs::path gsCMYK = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
    const fs::path fogra29 = LutProfile("fogra29_v2.icc");
    const fs::path fogra28 = GamutProfile("fogra28_v2.icc");
    struct Row
    {
        fs::path rgb, printer, proofer;
    };
    const std::vector<Row> rows = {
        {srgb, fogra29, fogra28},
        {adobe, gsCMYK, fogra29},
        {srgb, fogra28, gsCMYK},
    };
    for (const Row& row : rows)
        for (int32_t intent : {1, 3})
        {
            SCOPED_TRACE(row.rgb.filename().string() + " " + row.printer.filename().string() + " " +
                         row.proofer.filename().string() + " intent " + std::to_string(intent));
            VhTrafoList direct;
            ConcatenateFiles(direct, {row.rgb, row.printer}, intent);
            LcmsChain directOracle({row.rgb, row.printer}, intent, TYPE_RGB_DBL, TYPE_CMYK_DBL);
            LcmsChain printerToLab({row.printer}, intent, TYPE_CMYK_DBL, TYPE_Lab_DBL);
            ASSERT_TRUE(directOracle.Valid() && printerToLab.Valid());
            const ChainDifference d = Compare(direct, Through(directOracle), printerToLab);

            VhTrafoList proof;
            ConcatenateFiles(proof, {row.rgb, row.printer, row.proofer}, intent);
            LcmsChain proofOracle({row.rgb, row.printer, row.printer, row.proofer}, intent,
                                  TYPE_RGB_DBL, TYPE_CMYK_DBL);
            LcmsChain prooferToLab({row.proofer}, intent, TYPE_CMYK_DBL, TYPE_Lab_DBL);
            ASSERT_TRUE(proofOracle.Valid() && prooferToLab.Valid());
            const ChainDifference p = Compare(proof, Through(proofOracle), prooferToLab);
            std::printf("%s, %s, %s, intent %d: direct ink %.6f (dE00 %.4f); proof ink %.6f, "
                        "dE00 mean %.4f max %.4f\n",
                        row.rgb.filename().c_str(), row.printer.filename().c_str(),
                        row.proofer.filename().c_str(), intent, d.worstInk, d.worstColour,
                        p.worstInk, p.meanColour, p.worstColour);
            EXPECT_LE(d.worstInk, 3e-4);
            EXPECT_LE(p.worstColour, 2.5);
            EXPECT_LE(p.meanColour, 0.4);
        }
}

namespace
{
// The white the relative-lightness step of source to destination chooses, in LittleCMS's units.
cmsCIEXYZ ChosenWhite(const fs::path& source, const fs::path& destination)
{
    VhObjectPtr<VhICCProfile> src(new VhICCProfile, true);
    src->ReadFile(VhFileSpec(VhString(source.c_str())), VhICCReadAll);
    VhObjectPtr<VhICCProfile> dst(new VhICCProfile, true);
    dst->ReadFile(VhFileSpec(VhString(destination.c_str())), VhICCReadAll);
    VhObjectPtr<VhTrafo> step(VhCreateRelativeLightnessTrafo(src.Get(), dst.Get(), 19), true);
    VhVector white;
    src->GetMediaWhitePoint(white, true);
    const VhVector chosen = step->Apply(white);
    return {chosen[0] / 100, chosen[1] / 100, chosen[2] / 100};
}

// Whether LittleCMS's absolute colorimetric transforms reproduce a colour: its device values
// (0..1, inks 0..100), clipped to their range as any output is, lead back within 1 L*.
struct LcmsReproduction
{
    LcmsChain& toDevice;
    LcmsChain& toXYZ;
    double deviceMax;

    bool operator()(const cmsCIEXYZ& xyz) const
    {
        double device[4] = {};
        toDevice.Run(&xyz.X, device);
        for (double& v : device)
            v = std::clamp(v, 0.0, deviceMax);
        cmsCIEXYZ back;
        toXYZ.Run(device, &back.X);
        cmsCIELab a, b;
        cmsXYZ2Lab(cmsD50_XYZ(), &a, &xyz);
        cmsXYZ2Lab(cmsD50_XYZ(), &b, &back);
        return std::abs(a.L - b.L) <= 1.0;
    }
};
} // namespace

cmsCIEXYZ MediaWhite(const fs::path& file)
{
    cmsHPROFILE profile = cmsOpenProfileFromFile(file.c_str(), "r");
    const auto* white =
        profile ? static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, cmsSigMediaWhitePointTag))
                : nullptr;
    const cmsCIEXYZ result = white ? *white : cmsCIEXYZ{0, 0, 0};
    if (profile) cmsCloseProfile(profile);
    return result;
}

// Intent 19 in real chains. Between two profiles no lightness step comes in (the source at
// position 0 does not count): the chain is the absolute colorimetric one. In the proof chain the
// absolute colours of the printer are carried by Bradford adaptation from its media white to the
// white the proofer reproduces (checked below); LittleCMS builds that from its absolute transforms
// and its own Bradford adaptation.
TEST(VhICCConcatenationTest, RelativeLightnessInRealChains)
{
    const fs::path srgb = "/usr/share/color/icc/colord/sRGB.icc";
    const fs::path fogra29 = LutProfile("fogra29_v2.icc");
    const fs::path fogra28 = GamutProfile("fogra28_v2.icc");
    LcmsChain printerToLab({fogra29}, 3, TYPE_CMYK_DBL, TYPE_Lab_DBL);
    LcmsChain prooferToLab({fogra28}, 3, TYPE_CMYK_DBL, TYPE_Lab_DBL);
    ASSERT_TRUE(printerToLab.Valid() && prooferToLab.Valid());

    VhTrafoList direct;
    ConcatenateFiles(direct, {srgb, fogra29}, 19);
    LcmsChain absolute({srgb, fogra29}, 3, TYPE_RGB_DBL, TYPE_CMYK_DBL);
    ASSERT_TRUE(absolute.Valid());
    const ChainDifference d = Compare(direct, Through(absolute), printerToLab);
    EXPECT_LE(d.worstInk, 3e-4);

    VhTrafoList proof;
    ConcatenateFiles(proof, {srgb, fogra29, fogra28}, 19);
    LcmsChain printerToXYZ({fogra29}, 3, TYPE_CMYK_DBL, TYPE_XYZ_DBL);
    LcmsChain xyzToProofer({fogra28}, 3, TYPE_XYZ_DBL, TYPE_CMYK_DBL);
    ASSERT_TRUE(printerToXYZ.Valid() && xyzToProofer.Valid());
    const cmsCIEXYZ printerWhite = MediaWhite(fogra29);
    const cmsCIEXYZ prooferWhite = ChosenWhite(fogra29, fogra28);
    const ChainOracle adapted = [&](const double* rgb, double* cmyk)
    {
        double ink[4];
        absolute.Run(rgb, ink);
        cmsCIEXYZ xyz, carried;
        printerToXYZ.Run(ink, &xyz.X);
        cmsAdaptToIlluminant(&carried, &printerWhite, &prooferWhite, &xyz);
        xyzToProofer.Run(&carried.X, cmyk);
    };
    const ChainDifference p = Compare(proof, adapted, prooferToLab);
    std::printf("intent 19: direct ink %.6f (dE00 %.4f); proof ink %.6f, dE00 mean %.4f max %.4f\n",
                d.worstInk, d.worstColour, p.worstInk, p.meanColour, p.worstColour);
    EXPECT_LE(p.worstColour, 2.5);
    EXPECT_LE(p.meanColour, 0.4);
}

// Intent 19 towards a printer or a display: the source white, scaled as far as the destination
// still reproduces it at absolute colorimetric intent. Our transforms and LittleCMS's output clip
// to the device range (so the range tolerances, 1/255 and 0.02 for displays, never bind), and a
// colour counts as reproduced when its lightness comes back; the largest such scale is found here
// by bisection in LittleCMS, and ours lies within 1 % below it, with the source white's
// chromaticity.
TEST(VhICCConcatenationTest, RelativeLightnessScalesTheWhiteToWhatTheDestinationReproduces)
{
    const fs::path fogra29 = LutProfile("fogra29_v2.icc");
    struct Row
    {
        const char* name;
        fs::path destination;
        cmsUInt32Number deviceFormat;
        double deviceMax;
    };
    const std::vector<Row> rows = {
        {"printer TR003", LutProfile("tr003_v2.icc"), TYPE_CMYK_DBL, 100.0},
        {"printer FOGRA28", GamutProfile("fogra28_v2.icc"), TYPE_CMYK_DBL, 100.0},
        {"display sRGB", "/usr/share/color/icc/colord/sRGB.icc", TYPE_RGB_DBL, 1.0},
    };
    const cmsCIEXYZ source = MediaWhite(fogra29);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        LcmsChain toDevice({row.destination}, 3, TYPE_XYZ_DBL, row.deviceFormat);
        LcmsChain toXYZ({row.destination}, 3, row.deviceFormat, TYPE_XYZ_DBL);
        ASSERT_TRUE(toDevice.Valid() && toXYZ.Valid());
        const LcmsReproduction reproduces{toDevice, toXYZ, row.deviceMax};
        const auto scaled = [&](double s) {
            return cmsCIEXYZ{s * source.X, s * source.Y, s * source.Z};
        };
        double inside = 0.3;
        double outside = 1.5;
        ASSERT_TRUE(reproduces(scaled(inside)));
        ASSERT_FALSE(reproduces(scaled(outside)));
        for (int32_t i = 0; i < 40; ++i)
        {
            const double mid = (inside + outside) / 2;
            (reproduces(scaled(mid)) ? inside : outside) = mid;
        }

        const cmsCIEXYZ chosen = ChosenWhite(fogra29, row.destination);
        const double scale = chosen.Y / source.Y;
        std::printf("%s: scale %.4f, LittleCMS bisection %.4f\n", row.name, scale, inside);
        EXPECT_NEAR(chosen.X / source.X, scale, 1e-6);
        EXPECT_NEAR(chosen.Z / source.Z, scale, 1e-6);
        EXPECT_LE(std::abs(scale - inside), 0.01 * inside);
        EXPECT_TRUE(reproduces(scaled(std::min(scale, inside))));
    }
}

// A monitor, a printer and a CMYK device link after it: the link takes the printer's device
// values, so the printer is not left again into PCS. LittleCMS builds the same chain from the same
// three profiles; the link is LittleCMS's own ink-limiting link, saved as a file. The link's
// four-input table is interpolated in another order than LittleCMS's, which is worth up to 0.4 %
// of the ink range at the bend of the limit; as colours on the printer the two agree within
// 0.05 CIEDE2000.
TEST(VhICCConcatenationTest, PrinterValuesIntoADeviceLinkAgreeWithLittleCMS)
{
    const fs::path srgb = "/usr/share/color/icc/colord/sRGB.icc";
    const fs::path fogra29 = LutProfile("fogra29_v2.icc");
    const fs::path link = VhTestFolder() / "ink limit 260.icc";
    cmsHPROFILE made = cmsCreateInkLimitingDeviceLink(cmsSigCmykData, 260);
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(cmsSaveProfileToFile(made, link.c_str()));
    cmsCloseProfile(made);

    for (int32_t intent : {0, 1})
    {
        SCOPED_TRACE(intent);
        VhTrafoList ours;
        ConcatenateFiles(ours, {srgb, fogra29, link}, intent);
        ASSERT_EQ(ours.GetSrcType(), kRGB);
        ASSERT_EQ(ours.GetDstType(0), kCMYK);
        LcmsChain theirs({srgb, fogra29, link}, intent, TYPE_RGB_DBL, TYPE_CMYK_DBL);
        LcmsChain printerToLab({fogra29}, intent, TYPE_CMYK_DBL, TYPE_Lab_DBL);
        ASSERT_TRUE(theirs.Valid() && printerToLab.Valid());
        const ChainDifference d = Compare(ours, Through(theirs), printerToLab);
        std::printf("sRGB, FOGRA29, ink limit 260, intent %d: ink %.6f, dE00 mean %.4f max %.4f\n",
                    intent, d.worstInk, d.meanColour, d.worstColour);
        EXPECT_LE(d.worstInk, 5e-3);
        EXPECT_LE(d.worstColour, 0.1);
        // The link was applied: black comes out at the limit.
        EXPECT_NEAR(ours.Apply(VhVector(3, kRGB, 0.0, 0.0, 0.0)).Sum(), 260.0, 0.5);
    }
}
