#include "VhICCConcatenation.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhICCProfile.h"
#include "VhTestSupport.h"
#include "VhTrafoList.h"
#include "VhWhiteXYZTrafo.h"

#include <gtest/gtest.h>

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

TEST(VhICCConcatenationTest, RelativeLightness)
{
    VhObjectPtr<StubProfile> src(new StubProfile("src", VhICCClassMonitor, kRGB, kLab), true);
    src->SetXYZTag(VhFourCC("wtpt"), VhVector(3, kXYZ, 95.0, 100.0, 108.0));
    VhObjectPtr<StubProfile> spaceDst(new StubProfile("dst", VhICCClassColorSpace, kRGB, kXYZ),
                                      true);
    spaceDst->SetXYZTag(VhFourCC("wtpt"), VhVector(3, kXYZ, 90.0, 92.0, 81.0));
    VhObjectPtr<StubProfile> prnDst(new StubProfile("prn", VhICCClassPrinter, kCMYK, kLab), true);
    prnDst->SetXYZTag(VhFourCC("wtpt"), VhVector(3, kXYZ, 85.0, 88.0, 70.0));
    VhObjectPtr<StubProfile> linkDst(new StubProfile("link", VhICCClassLink, kRGB, kCMYK), true);

    EXPECT_EQ(VhCreateRelativeLightnessTrafo(src.Get(), prnDst.Get(), 1), nullptr);
    EXPECT_EQ(VhCreateRelativeLightnessTrafo(src.Get(), linkDst.Get(), 19), nullptr);

    struct Row
    {
        const char* name;
        StubProfile* dst;
        VhVector white; // where the source white goes; 'wtpt' is stored in 16.16 fixed point
    };
    const double ratio = 81.0 / 108.0;
    const std::vector<Row> rows = {
        {"printer: its media white", prnDst.Get(), VhVector(3, kXYZ, 85.0, 88.0, 70.0)},
        {"other class: the source white scaled", spaceDst.Get(),
         VhVector(3, kXYZ, 95.0 * ratio, 100.0 * ratio, 81.0)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhTrafo> trafo(VhCreateRelativeLightnessTrafo(src.Get(), row.dst, 19), true);
        ASSERT_NE(trafo.Get(), nullptr);
        EXPECT_EQ(trafo->GetRefCount(), 1);
        const VhVector out = trafo->Apply(VhVector(3, kXYZ, 95.0, 100.0, 108.0));
        for (int32_t c = 0; c < 3; ++c)
            EXPECT_NEAR(out.GetValue(c), row.white.GetValue(c), 2e-3);
    }
}
