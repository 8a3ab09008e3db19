/*
 * Builds links and other profiles with the engine from transforms, curve parts and colour pairs,
 * then judges them from outside the engine. Profile files are joined into an engine chain, a
 * builder turns the chain or its samples into a table in the A2B0 tag, and the table is inspected
 * in memory or written to the test folder. LittleCMS then opens the written file, so the build and
 * the write must come first. Its results are compared with the chain, with a LittleCMS transform
 * or with a fixed number. The random inks come from fixed seeds, and the tests write under
 * different file names.
 */
#include "VhICCProfileAuto.h"
#include "VhICCProfileLink.h"

#include "VhCalcColorLinearization.h"
#include "VhColorLinearization.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhICCConcatenation.h"
#include "VhICCProfileTestTools.h"
#include "VhICCTag.h"
#include "VhICCTagLut.h"
#include "VhICCTagText.h"
#include "VhLink.h"
#include "VhMathTools.h"
#include "VhObjectPtr.h"
#include "VhRampSamples.h"
#include "VhTestSupport.h"
#include "VhTrafoList.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace VhICCTest;

namespace
{
// A LittleCMS transform in its float formats, from one profile (a link) or from two.
class LinkBuilderLcms
{
public:
    // With one profile the second handle is null, which makes LittleCMS use the first profile as a
    // device link. The formats describe the layout of the buffers later given to Apply and must
    // fit the link's channels.
    LinkBuilderLcms(const std::string& path, cmsUInt32Number in, cmsUInt32Number out,
                    cmsUInt32Number intent)
    {
        // A profile that can't be opened gives a null handle; the transform then stays null too
        // and IsValid reports it.
        m_Profiles[0] = cmsOpenProfileFromFile(path.c_str(), "r");
        if (m_Profiles[0])
            m_Transform = cmsCreateTransform(m_Profiles[0], in, nullptr, out, intent, 0);
    }
    // Joins two device profiles, or one device profile and Lab, with the given intent. The out
    // format belongs to the second profile.
    LinkBuilderLcms(const std::string& from, const std::string& to, cmsUInt32Number in,
                    cmsUInt32Number out, cmsUInt32Number intent)
    {
        // Both handles are stored before either is checked, so the destructor closes the one that
        // did open when the other fails.
        m_Profiles[0] = cmsOpenProfileFromFile(from.c_str(), "r");
        // "*Lab" stands for LittleCMS's own D50 Lab profile.
        m_Profiles[1] =
            to == "*Lab" ? cmsCreateLab4Profile(nullptr) : cmsOpenProfileFromFile(to.c_str(), "r");
        if (m_Profiles[0] && m_Profiles[1])
            m_Transform = cmsCreateTransform(m_Profiles[0], in, m_Profiles[1], out, intent, 0);
    }
    // Members are released by hand because LittleCMS hands out raw handles. Null checks cover a
    // constructor that stopped halfway.
    ~LinkBuilderLcms()
    {
        if (m_Transform) cmsDeleteTransform(m_Transform);
        for (cmsHPROFILE profile : m_Profiles)
            if (profile) cmsCloseProfile(profile);
    }
    // A copy would hold the same raw handles, and both destructors would release them.
    LinkBuilderLcms(const LinkBuilderLcms&) = delete;
    LinkBuilderLcms& operator=(const LinkBuilderLcms&) = delete;

    // Must be checked before Apply, which passes the transform on without a test of its own.
    bool IsValid() const { return m_Transform != nullptr; }
    cmsHPROFILE Profile() const { return m_Profiles[0]; }
    // Converts one colour. The input needs as many doubles as the in format has channels, and
    // outputs must be at least the channel count of the out format, since LittleCMS writes
    // straight into the vector. CMYK doubles run from 0 to 100, RGB doubles from 0 to 1, and Lab
    // keeps its usual units.
    std::vector<double> Apply(const std::vector<double>& in, size_t outputs) const
    {
        std::vector<double> out(outputs);
        cmsDoTransform(m_Transform, in.data(), out.data(), 1);
        return out;
    }

private:
    cmsHPROFILE m_Profiles[2] = {nullptr, nullptr};
    cmsHTRANSFORM m_Transform = nullptr;
};

fs::path LinkTestProfile(const char* name)
{
    return fs::path(VH_LUT_PROFILES_DIR) / name;
}

// The engine's chain of the profiles with one intent for every step.
VhObjectPtr<VhTrafoList> LinkTestChain(const std::vector<fs::path>& files, int32_t intent)
{
    // The list of specs is complete before pointers into it are taken. Taking them while it still
    // grows would leave them dangling after a reallocation.
    std::vector<VhFileSpec> specs;
    for (const fs::path& file : files)
        specs.emplace_back(VhString(file.c_str()));
    std::vector<const VhFileSpec*> pointers;
    for (const VhFileSpec& spec : specs)
        pointers.push_back(&spec);
    // One intent for each file, so the array length matches the count passed below.
    const std::vector<int32_t> intents(files.size(), intent);
    VhObjectPtr<VhTrafoList> chain(new VhTrafoList(), true);
    VhICCConcatenateFiles(chain.Get(), int32_t(files.size()), pointers.data(), intents.data(), 0);
    return chain;
}

// iccdump's full listing of a written profile must succeed and show no error.
void ExpectIccdumpReads(const fs::path& file)
{
    // Standard error is merged in so that messages sent there are searched too. Searching for
    // "rror" finds both "Error" and "error".
    const std::string out = RunCommand("iccdump -v3 " + VhQuoted(file) + " 2>&1");
    EXPECT_EQ(out.find("rror"), std::string::npos) << out.substr(0, 400);
}

// Finds the table that the builders store under A2B0, the tag LittleCMS reads for the perceptual
// intent. The result is null when the tag is missing, so callers assert on it first. It points
// into the profile and must not outlive it.
VhICCLutTag* LinkTable(VhICCProfileBasic& profile)
{
    VhICCTag* tag = profile.FindTag(VhICCSigA2B0);
    return tag ? static_cast<VhICCLutTag*>(tag->CastTo("VhICCLutTag")) : nullptr;
}

// An exception that hands back the source colour of a CMYK link.
class SplitLinkSourceException : public VhUseRefVectorTrafo
{
public:
    // Only the dimensions and colour types are given here; the values pass through the inherited
    // Apply. The arguments of GetDstDim and GetDstType are ignored because the answer is four
    // channels of CMYK whatever is proposed.
    int32_t GetSrcDim() const override { return 4; }
    int32_t GetDstDim(int32_t) const override { return 4; }
    VhColorType GetSrcType() const override { return VhColorTypeCMYK; }
    VhColorType GetDstType(VhColorType) const override { return VhColorTypeCMYK; }
};

// An exception that takes the cyan out of a CMYK link's result.
class SplitLinkNoCyanException : public SplitLinkSourceException
{
public:
    VhVector Apply(const VhVector& in) override
    {
        // The copy is unshared before it is written, so that clearing cyan can't reach the
        // caller's vector.
        VhVector out = in;
        out.Unshare();
        out[0] = 0.0;
        return out;
    }
};

// Whether every grid node of the table holds its own normalised coordinates.
bool LinkGridIsIdentity(VhICCLutTag& tag)
{
    // The expected coordinates come from the node index alone. With 4 inputs and 9 grid points
    // there are 9 * 9 * 9 * 9 = 6561 nodes, and the coordinates move in steps of 1/8.
    const int32_t inputs = tag.GetInputChannels(), grid = tag.GetGridPoints();
    for (int32_t k = 0; k < int32_t(tag.GetNodeCount()); ++k)
    {
        VhVector node;
        tag.GetGridEntry(node, k);
        const VhVector at = VhGridIndexToVector(k, inputs, grid);
        // Output c is compared with input c, so the table needs at least as many outputs as
        // inputs. The tolerance of 1/65535 is one step of a 16-bit table value.
        for (int32_t c = 0; c < inputs; ++c)
            if (std::fabs(node[c] - at[c]) > 1.0 / 65535) return false;
    }
    return true;
}
} // namespace

// The edge cases of the computed links in one table: each row builds a profile and states what
// it must hold.
TEST(VhICCLinkBuildersTest, EdgeCases)
{
    // These two profiles serve the sequence rows, where the description text shows which profile
    // landed in which entry.
    VhObjectPtr<VhICCProfile> first(new VhICCProfile, true);
    VhObjectPtr<VhICCProfile> second(new VhICCProfile, true);
    first->SetDescriptionTag("first profile");
    second->SetDescriptionTag("second profile");
    VhMatrix cmykData;
    VhMakeRampSamples(cmykData, VhColorTypeCMYK, 11);

    // Build and check are separate so that the loop can give each row a fresh link. The lambdas
    // may capture the locals by reference because they run before this test returns.
    struct LinkEdgeRow
    {
        const char* name;
        std::function<void(VhICCProfileLink&)> build;
        std::function<void(VhICCProfileLink&)> check;
    };
    // Gives null when the tag is absent, which is what two of the rows expect.
    auto sequenceIds = [](VhICCProfileBasic& profile)
    {
        VhICCTag* tag = profile.FindTag(Sig("psid"));
        return tag ? static_cast<VhICCSequenceIdentifierTag*>(
                         tag->CastTo("VhICCSequenceIdentifierTag"))
                   : nullptr;
    };
    const LinkEdgeRow rows[] = {
        {"no profiles: no 'psid'",
         [](VhICCProfileLink& link)
         { EXPECT_EQ(link.SetSequenceIdTag(nullptr, nullptr, nullptr), 0); },
         [&](VhICCProfileLink& link) { EXPECT_EQ(sequenceIds(link), nullptr); }},
        {"two profiles: two entries in argument order",
         [&](VhICCProfileLink& link)
         { EXPECT_EQ(link.SetSequenceIdTag(first.Get(), nullptr, second.Get()), 2); },
         [&](VhICCProfileLink& link)
         {
             // A failed ASSERT inside a lambda returns from the lambda only, so the loop still
             // goes on to the next row.
             VhICCSequenceIdentifierTag* ids = sequenceIds(link);
             ASSERT_NE(ids, nullptr);
             // Three arguments were passed with a null in the middle. The null takes no entry, so
             // the last profile sits at index 1 and not at 2.
             ASSERT_EQ(ids->GetCount(), 2);
             EXPECT_STREQ(ids->GetDescriptionTag(0)->GetText().CStr(), "first profile");
             EXPECT_STREQ(ids->GetDescriptionTag(1)->GetText().CStr(), "second profile");
         }},
        {"three empty paths: no 'psid'",
         [](VhICCProfileLink& link) { link.SetSequenceIdTagFromFiles("", "", ""); },
         [&](VhICCProfileLink& link) { EXPECT_EQ(sequenceIds(link), nullptr); }},
        {"split CMYK data that curves explain: curves only, identity grid",
         [&](VhICCProfileLink& link)
         { link.BuildFromData(cmykData, cmykData, nullptr, 256, 256, 9, true, nullptr); },
         [](VhICCProfileLink& link)
         {
             // Input and output of the pairs are the same matrix, so one curve per channel
             // describes them completely and nothing is left for the grid to correct.
             VhICCLutTag* tag = LinkTable(link);
             ASSERT_NE(tag, nullptr);
             EXPECT_EQ(tag->GetGridPoints(), 9);
             EXPECT_TRUE(LinkGridIsIdentity(*tag));
             EXPECT_EQ(link.GetHeader().colorSpace, uint32_t(VhColorTypeCMYK));
             EXPECT_EQ(link.GetHeader().pcs, uint32_t(VhColorTypeCMYK));
         }},
        {"split CMYK data that curves explain, with an exception: the grid holds it",
         [&](VhICCProfileLink& link)
         {
             // The exception lives only as long as this lambda. That is enough, because the check
             // reads the finished table and doesn't evaluate the exception again.
             VhObjectPtr<VhTrafo> noCyan(new SplitLinkNoCyanException, true);
             link.BuildFromData(cmykData, cmykData, noCyan.Get(), 256, 256, 9, true, nullptr);
         },
         [](VhICCProfileLink& link)
         {
             VhICCLutTag* tag = LinkTable(link);
             ASSERT_NE(tag, nullptr);
             VhVector solid;
             // The last node has every input at its maximum, whatever order the channels are
             // counted in. For 9 points its index is 6560. The pairs alone would give cyan 1
             // there, so a value near 0 shows that the exception reached the grid.
             tag->GetGridEntry(solid, int32_t(tag->GetNodeCount()) - 1);
             EXPECT_LT(solid[0], 0.01);
         }},
    };
    for (const LinkEdgeRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhICCProfileLink> link(new VhICCProfileLink, true);
        row.build(*link);
        row.check(*link);
    }

    // The expected header class, sequence tag and table sizes of one build. One entries field
    // serves both the input and the output curves, as the rows ask for equal lengths.
    struct AutoEdgeRow
    {
        const char* name;
        std::function<void(VhICCProfileAuto&)> build;
        uint32_t deviceClass;
        bool sequenceDesc;
        int32_t grid;
        int32_t entries;
        // The table's output for normalised input 0.25 on every channel, when it matters.
        double outputAtQuarter;
    };
    VhObjectPtr<VhTrafo> xyzToLab(new VhDefaultColorTrafo(VhColorTypeXYZ, VhColorTypeLab), true);
    VhObjectPtr<VhTrafo> cmykToCmyk(new VhDefaultColorTrafo(VhColorTypeCMYK, VhColorTypeCMYK),
                                    true);
    // A curve that squares every ink value, channel by channel.
    VhObjectPtr<VhColorLinearization> squares(new VhColorLinearization(VhColorTypeCMYK), true);
    // The ends stay fixed at 0 and 1, and between them the curve sags: sample 64 holds (64/255)^2,
    // about 0.063. An input of 0.25 therefore comes out as 0.0625, the value the row with these
    // curves expects.
    for (int32_t c = 0; c < 4; ++c)
    {
        VhVector samples(256);
        for (int32_t j = 0; j < 256; ++j)
            samples[j] = (j / 255.0) * (j / 255.0);
        squares->GetCurve(c).SetValues(samples);
    }
    // VhICCProfileAuto takes the grid size before the two entry counts, while the VhICCProfileLink
    // builders take it after them. The last row still expects 0.25 from two nodes per channel,
    // because interpolating between 0 and 1 reproduces the identity exactly.
    const AutoEdgeRow autoRows[] = {
        {"XYZ to Lab: abstract without 'pseq'",
         [&](VhICCProfileAuto& p) { p.BuildFromTrafo(xyzToLab.Get(), 9, 256, 256, nullptr); },
         VhICCClassAbstract, false, 9, 256, -1.0},
        {"CMYK to CMYK: link with an empty 'pseq'",
         [&](VhICCProfileAuto& p) { p.BuildFromTrafo(cmykToCmyk.Get(), 5, 256, 256, nullptr); },
         VhICCClassLink, true, 5, 256, 0.25},
        {"quality 0 picks the built-in grid",
         [&](VhICCProfileAuto& p) { p.BuildFromTrafo(cmykToCmyk.Get(), 0, 256, 256, nullptr); },
         VhICCClassLink, true, VhLinkGridSize(4, 0), 256, 0.25},
        {"only output curves: identity grid and input curves, the curves at the end",
         [&](VhICCProfileAuto& p)
         { p.BuildFromParts(nullptr, nullptr, squares.Get(), 5, 256, 256, nullptr); },
         VhICCClassLink, true, 5, 256, 0.0625},
        {"grid 1 and entries 0 become 2",
         [&](VhICCProfileAuto& p)
         { p.BuildFromParts(cmykToCmyk.Get(), nullptr, nullptr, 1, 0, 0, nullptr); },
         VhICCClassLink, true, 2, 2, 0.25},
    };
    for (const AutoEdgeRow& row : autoRows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhICCProfileAuto> profile(new VhICCProfileAuto, true);
        row.build(*profile);
        EXPECT_EQ(profile->GetHeader().deviceClass, row.deviceClass);
        EXPECT_EQ(profile->FindTag(VhICCSigProfileSequenceDesc) != nullptr, row.sequenceDesc);
        VhICCLutTag* tag = LinkTable(*profile);
        // Here an ASSERT ends the whole test, unlike those inside the row lambdas above.
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(tag->GetGridPoints(), row.grid);
        EXPECT_EQ(tag->GetInputEntries(), row.entries);
        EXPECT_EQ(tag->GetOutputEntries(), row.entries);
        // A negative value marks a row without a number to check. It also keeps the XYZ to Lab
        // profile away from the CMYK formats used below.
        if (row.outputAtQuarter < 0.0) continue;
        // The rows share one file name. The LittleCMS object below is local to the loop body, so
        // it has closed the file before the next row writes it again.
        const fs::path file = VhTestFolder() / "edge.icc";
        profile->WriteFile(VhFileSpec(VhString(file.c_str())), 0, true);
        ExpectIccdumpReads(file);
        // The intent is already built into a link's table; perceptual is asked for here because it
        // leads LittleCMS to A2B0.
        const LinkBuilderLcms lcms(file.string(), TYPE_CMYK_DBL, TYPE_CMYK_DBL, INTENT_PERCEPTUAL);
        ASSERT_TRUE(lcms.IsValid());
        EXPECT_TRUE(cmsIsTag(lcms.Profile(), cmsSigProfileSequenceDescTag));
        // LittleCMS counts ink in percent, so 0.25 goes in as 25 and the result is divided by 100.
        // For the squared curves about 6.25 is expected, with 0.4 percent of ink as the allowance.
        const std::vector<double> out = lcms.Apply({25.0, 25.0, 25.0, 25.0}, 4);
        for (double v : out)
            EXPECT_NEAR(v / 100.0, row.outputAtQuarter, 0.004);
    }
}

// FOGRA29 to TR003 (relative colorimetric, 17 points), evaluated by LittleCMS: the table follows
// the engine's chain at the nodes of a uniform 17-point grid. Beside it LittleCMS's own link of the
// same two profiles; the two differ where the engine and LittleCMS evaluate the profiles
// differently (dark yellow through TR003's table), so those figures are reported with a bound of
// their own.
TEST(VhICCLinkBuildersTest, LinkBesideLinkicc)
{
    const fs::path fogra = LinkTestProfile("fogra29_v2.icc");
    const fs::path tr003 = LinkTestProfile("tr003_v2.icc");
    const fs::path ours = VhTestFolder() / "fogra29_tr003.icc";
    const fs::path theirs = VhTestFolder() / "fogra29_tr003_linkicc.icc";
    // The options give relative colorimetric, 17 grid points and profile version 2.4, so the
    // intent and grid match the engine's link below.
    RunCommand("linkicc -t1 -n17 -r2.4 -o " + VhQuoted(theirs) + " " + VhQuoted(fogra) + " " +
               VhQuoted(tr003) + " > /dev/null 2>&1");

    // Intent 1 is relative colorimetric in the ICC numbering, the same as -t1 above.
    VhObjectPtr<VhTrafoList> chain = LinkTestChain({fogra, tr003}, 1);
    VhObjectPtr<VhICCProfileAuto> link(new VhICCProfileAuto, true);
    link->BuildFromTrafo(chain.Get(), 17, 256, 256, nullptr);
    EXPECT_LT(link->GetHeader().version, VhICCVersion4Min);
    link->WriteFile(VhFileSpec(VhString(ours.c_str())), 0, true);
    ExpectIccdumpReads(ours);

    const LinkBuilderLcms ourLink(ours.string(), TYPE_CMYK_DBL, TYPE_CMYK_DBL, INTENT_PERCEPTUAL);
    const LinkBuilderLcms theirLink(theirs.string(), TYPE_CMYK_DBL, TYPE_CMYK_DBL,
                                    INTENT_PERCEPTUAL);
    // Turns CMYK printed on the TR003 condition into Lab, so that the two links can also be
    // compared by the colour they would print.
    const LinkBuilderLcms print(tr003.string(), "*Lab", TYPE_CMYK_DBL, TYPE_Lab_DBL,
                                INTENT_RELATIVE_COLORIMETRIC);
    ASSERT_TRUE(ourLink.IsValid());
    ASSERT_TRUE(theirLink.IsValid());
    ASSERT_TRUE(print.IsValid());

    double fromChain = 0.0, fromLinkicc = 0.0;
    // Visits all 17^4 = 83521 nodes. A node coordinate of 4/16 becomes 25 percent ink, and since
    // chain and LittleCMS both use 0 to 100 the results compare without scaling.
    for (int32_t k = 0; k < 17 * 17 * 17 * 17; ++k)
    {
        const VhVector at = VhGridIndexToVector(k, 4, 17);
        VhVector cmyk(4, VhColorTypeCMYK);
        std::vector<double> in(4);
        for (int32_t c = 0; c < 4; ++c)
            in[size_t(c)] = cmyk[c] = 100.0 * at[c];
        const VhVector want = chain->Apply(cmyk);
        const std::vector<double> a = ourLink.Apply(in, 4);
        const std::vector<double> b = theirLink.Apply(in, 4);
        for (int32_t c = 0; c < 4; ++c)
        {
            // These are the largest differences of a single ink over all nodes, not averages.
            fromChain = std::max(fromChain, std::fabs(a[size_t(c)] - want[c]));
            fromLinkicc = std::max(fromLinkicc, std::fabs(a[size_t(c)] - b[size_t(c)]));
        }
    }
    std::mt19937 random(8017);
    std::uniform_real_distribution<double> ink(0.0, 100.0);
    double sum = 0.0, largest = 0.0;
    constexpr int32_t kLinkSeededSamples = 2000;
    for (int32_t k = 0; k < kLinkSeededSamples; ++k)
    {
        // A braced list is evaluated from left to right, so the draws always fill cyan, magenta,
        // yellow and black in that order.
        const std::vector<double> in{ink(random), ink(random), ink(random), ink(random)};
        // Both link results go through the same print profile, so the colour difference comes from
        // the links alone.
        const std::vector<double> a = print.Apply(ourLink.Apply(in, 4), 3);
        const std::vector<double> b = print.Apply(theirLink.Apply(in, 4), 3);
        const cmsCIELab labA{a[0], a[1], a[2]}, labB{b[0], b[1], b[2]};
        const double d = cmsCIE2000DeltaE(&labA, &labB, 1.0, 1.0, 1.0);
        sum += d;
        largest = std::max(largest, d);
    }
    const double mean = sum / kLinkSeededSamples;
    std::printf("FOGRA29 to TR003 link: nodes off the chain %.3f %%, off linkicc %.3f %%; "
                "printed dE00 beside linkicc mean %.3f max %.3f\n",
                fromChain, fromLinkicc, mean, largest);
    // The CMYK grid is denser in the light tones, so uniform nodes fall between grid points.
    EXPECT_LE(fromChain, 2.0);
    EXPECT_LE(fromLinkicc, 4.0);
    EXPECT_LE(mean, 0.4);
    EXPECT_LE(largest, 1.5);
}

// A link from pairs that LittleCMS made from sRGB to Adobe RGB, and from pairs of a FOGRA29 to
// TR003 link: at points it never saw the table follows LittleCMS's transform, within 1 % of the
// range on average and 10 % at most between the scattered pairs.
TEST(VhICCLinkBuildersTest, LinkFromData)
{
    // One source of pairs. An empty "to" means that "from" is itself a link and is opened without
    // a second profile.
    struct LinkDataRow
    {
        const char* name;
        std::string from;
        std::string to;
        VhColorType type;
        cmsUInt32Number format;
        // Engine units per LittleCMS unit.
        double scale;
        int32_t pairs;
    };
    const fs::path fogra = LinkTestProfile("fogra29_v2.icc");
    const fs::path tr003 = LinkTestProfile("tr003_v2.icc");
    const fs::path cmykLink = VhTestFolder() / "fogra29_tr003_data.icc";
    RunCommand("linkicc -t1 -n17 -o " + VhQuoted(cmykLink) + " " + VhQuoted(fogra) + " " +
               VhQuoted(tr003) + " > /dev/null 2>&1");
    const LinkDataRow rows[] = {
        {"sRGB to Adobe RGB", "/usr/share/color/icc/sRGB.icc",
         "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc", VhColorTypeRGB, TYPE_RGB_DBL, 255.0,
         500},
        {"FOGRA29 to TR003", cmykLink.string(), "", VhColorTypeCMYK, TYPE_CMYK_DBL, 1.0, 1000},
    };
    for (const LinkDataRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Both branches create the object in place, which C++17 guarantees. The class can't be
        // copied, so a named object in either branch would not compile.
        const LinkBuilderLcms source =
            row.to.empty() ? LinkBuilderLcms(row.from, row.format, row.format, INTENT_PERCEPTUAL)
                           : LinkBuilderLcms(row.from, row.to, row.format, row.format,
                                             INTENT_RELATIVE_COLORIMETRIC);
        ASSERT_TRUE(source.IsValid());
        const int32_t n = VhColorTypeChannels(row.type);
        // The maximum of channel 0 stands for all channels of the type.
        const double range = VhColorChannelMax(row.type, 0);
        std::mt19937 random(4242);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        // Draws in LittleCMS units: 0 to 255/255 = 1 for RGB and 0 to 100/1 = 100 for CMYK.
        auto sample = [&]
        {
            std::vector<double> v(size_t(n), 0.0);
            for (double& x : v)
                x = unit(random) * range / row.scale;
            return v;
        };
        // One row per channel and one column per pair; both matrices hold engine units, hence the
        // scaling when they are filled.
        VhMatrix input(n, row.pairs, row.type), output(n, row.pairs, row.type);
        for (int32_t k = 0; k < row.pairs; ++k)
        {
            const std::vector<double> in = sample();
            const std::vector<double> out = source.Apply(in, size_t(n));
            for (int32_t c = 0; c < n; ++c)
            {
                input(c, k) = in[size_t(c)] * row.scale;
                output(c, k) = out[size_t(c)] * row.scale;
            }
        }
        VhObjectPtr<VhICCProfileLink> link(new VhICCDeviceProfileLink, true);
        // Without the split flag and without an exception, the table must be derived from the
        // scattered pairs alone.
        link->BuildFromData(input, output, nullptr, 256, 256, 17, false, nullptr);
        const fs::path file = VhTestFolder() / "fromdata.icc";
        link->WriteFile(VhFileSpec(VhString(file.c_str())), 0, true);
        ExpectIccdumpReads(file);
        const LinkBuilderLcms built(file.string(), row.format, row.format, INTENT_PERCEPTUAL);
        ASSERT_TRUE(built.IsValid());
        double sum = 0.0, largest = 0.0;
        constexpr int32_t kLinkHeldOut = 200;
        for (int32_t k = 0; k < kLinkHeldOut; ++k)
        {
            // The generator simply runs on after the pairs, so these are new points and not the
            // ones the link was built from.
            const std::vector<double> in = sample();
            const std::vector<double> want = source.Apply(in, size_t(n));
            const std::vector<double> got = built.Apply(in, size_t(n));
            for (int32_t c = 0; c < n; ++c)
            {
                // Brings both colour types to a share of the range: an RGB error of 0.02 gives
                // 0.02 * 255 / 255, and a CMYK error of 2 percent gives 2 * 1 / 100, also 0.02.
                const double d = std::fabs(got[size_t(c)] - want[size_t(c)]) * row.scale / range;
                // The sum collects the channel average of a sample, while the maximum below looks
                // at single channels.
                sum += d / n;
                largest = std::max(largest, d);
            }
        }
        std::printf("%s from %d pairs: off LittleCMS mean %.4f max %.4f of the range\n", row.name,
                    row.pairs, sum / kLinkHeldOut, largest);
        EXPECT_LE(sum / kLinkHeldOut, 0.01);
        EXPECT_LE(largest, 0.1);
    }
}

// With no ink limits the ink-limited linearization of a transform is the plain one of its ramps.
TEST(VhICCLinkBuildersTest, LinearizationWithoutLimitsIsPlain)
{
    VhObjectPtr<VhICCProfile> profile(new VhICCProfile, true);
    profile->ReadFile(VhFileSpec(VhString(LinkTestProfile("fogra29_v2.icc").c_str())),
                      VhICCReadAll);
    VhObjectPtr<VhTrafo> model(profile->CreateDeviceToPCSTrafo(1, -3, nullptr), true);
    VhColorLinearization limited(VhColorTypeCMYK), plain(VhColorTypeCMYK);
    // The empty vector stands for no ink limits.
    VhCalcTrafoInkLimitLinearization(limited, model.Get(), VhVector());
    VhMatrix ramps;
    VhMakeRampSamples(ramps, VhColorTypeCMYK, 0);
    // Repeats the work by hand: ramps go through the same model and the curves are computed from
    // the pairs of ink and result.
    VhCalcColorLinearization(ramps, model->ApplyMatrix(ramps)).Compute(plain);
    for (int32_t c = 0; c < 4; ++c)
    {
        // Compares 21 points from 0 to 1 in steps of 0.05. EXPECT_DOUBLE_EQ allows only a few
        // units in the last place, so a merely similar calculation would fail.
        for (int32_t j = 0; j <= 20; ++j)
            EXPECT_DOUBLE_EQ(limited.GetCurve(c).Evaluate(j / 20.0),
                             plain.GetCurve(c).Evaluate(j / 20.0))
                << "channel " << c << " at " << j;
    }
}

// With the split flag a CMYK link moves the chain's own channel response into the output curves;
// the table's result stays that of the chain.
TEST(VhICCLinkBuildersTest, SplitKeepsTheResult)
{
    VhObjectPtr<VhTrafoList> chain =
        LinkTestChain({LinkTestProfile("fogra29_v2.icc"), LinkTestProfile("tr003_v2.icc")}, 1);
    struct LinkSplitRow
    {
        const char* name;
        bool split;
    };
    // Filled by the unsplit row and read by the split one, so the unsplit row has to come first in
    // the list.
    double unsplitMiddle = 0.0;
    for (const LinkSplitRow& row : {LinkSplitRow{"whole grid", false}, LinkSplitRow{"split", true}})
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhICCProfileLink> link(new VhICCProfileLink, true);
        link->BuildFromTrafo(chain.Get(), 256, 256, 17, row.split, nullptr);
        VhICCLutTag* tag = LinkTable(*link);
        ASSERT_NE(tag, nullptr);
        // The response moved into the output curves changes them.
        VhVector middle;
        // Entry 128 of 256 lies near the middle of the curve, where a moved response shows; the
        // ends of a curve could agree in both builds.
        tag->GetOutputEntry(middle, 128, VhColorTypeCMYK, VhColorTypeCMYK);
        if (row.split)
            EXPECT_GT(std::fabs(middle[0] - unsplitMiddle), 0.01);
        else
            unsplitMiddle = middle[0];
        const fs::path file = VhTestFolder() / "split.icc";
        link->WriteFile(VhFileSpec(VhString(file.c_str())), 0, true);
        const LinkBuilderLcms lcms(file.string(), TYPE_CMYK_DBL, TYPE_CMYK_DBL, INTENT_PERCEPTUAL);
        ASSERT_TRUE(lcms.IsValid());
        // Seeded anew in each row, so both builds are measured with the same 500 inks.
        std::mt19937 random(77);
        std::uniform_real_distribution<double> ink(0.0, 100.0);
        double sum = 0.0;
        for (int32_t k = 0; k < 500; ++k)
        {
            VhVector cmyk(4, VhColorTypeCMYK);
            std::vector<double> in(4);
            for (int32_t c = 0; c < 4; ++c)
                in[size_t(c)] = cmyk[c] = ink(random);
            // The chain is the reference for both rows: splitting may change how the table is
            // divided into curves and grid, but not what comes out.
            const VhVector want = chain->Apply(cmyk);
            const std::vector<double> got = lcms.Apply(in, 4);
            for (int32_t c = 0; c < 4; ++c)
                sum += std::fabs(got[size_t(c)] - want[c]) / 4;
        }
        std::printf("%s: mean difference from the chain %.3f %%\n", row.name, sum / 500);
        EXPECT_LE(sum / 500, 0.5);
    }
}

// Split device-to-device pairs of a press-to-press chain are not per-channel: the curves go out
// and the grid keeps the rest, so the table still follows the chain. An exception transform
// that hands back the source colour sees device values, so the table is the identity then.
TEST(VhICCLinkBuildersTest, SplitDataKeepTheCrossChannelPart)
{
    VhObjectPtr<VhTrafoList> chain =
        LinkTestChain({LinkTestProfile("fogra29_v2.icc"), LinkTestProfile("tr003_v2.icc")}, 1);
    VhMatrix ramps;
    VhMakeRampSamples(ramps, VhColorTypeCMYK, 0);
    constexpr int32_t kSplitScattered = 200;
    // The ramps fill the first columns and the scattered inks the last 200. Ramps vary the
    // channels in a regular way, and the scattered mixtures add cross-channel information.
    VhMatrix input(4, ramps.GetCols() + kSplitScattered, VhColorTypeCMYK);
    std::mt19937 random(4711);
    std::uniform_real_distribution<double> ink(0.0, 100.0);
    for (int32_t k = 0; k < input.GetCols(); ++k)
        for (int32_t c = 0; c < 4; ++c)
            input(c, k) = k < ramps.GetCols() ? ramps(c, k) : ink(random);
    const VhMatrix output = chain->ApplyMatrix(input);

    struct SplitDataRow
    {
        const char* name;
        bool exception;
        // Mean distance, in percent, from the chain or (with the exception) from the input. The
        // few scattered pairs bound the first: the whole grid without curves lands as far.
        double mean;
    };
    for (const SplitDataRow& row : {SplitDataRow{"pairs alone", false, 4.0},
                                    SplitDataRow{"exception giving the source", true, 0.5}})
    {
        SCOPED_TRACE(row.name);
        // The pointer is empty for the row without an exception, and BuildFromData then works from
        // the pairs alone.
        VhObjectPtr<VhTrafo> exception(row.exception ? new SplitLinkSourceException : nullptr,
                                       true);
        VhObjectPtr<VhICCProfileLink> link(new VhICCDeviceProfileLink, true);
        link->BuildFromData(input, output, exception.Get(), 256, 256, 9, true, nullptr);
        VhICCLutTag* tag = LinkTable(*link);
        ASSERT_NE(tag, nullptr);
        // The curves did go out of the grid.
        VhVector quarter;
        // A straight curve would hold 64/255 = 25.1 percent at this entry, only 0.1 away from 25.
        // The threshold of 0.5 therefore can't be met by the rounding of the index.
        tag->GetOutputEntry(quarter, 64, VhColorTypeCMYK, VhColorTypeCMYK);
        EXPECT_GT(std::fabs(quarter[0] - 25.0), 0.5);
        const fs::path file = VhTestFolder() / "splitdata.icc";
        link->WriteFile(VhFileSpec(VhString(file.c_str())), 0, true);
        const LinkBuilderLcms lcms(file.string(), TYPE_CMYK_DBL, TYPE_CMYK_DBL, INTENT_PERCEPTUAL);
        ASSERT_TRUE(lcms.IsValid());
        double sum = 0.0;
        constexpr int32_t kSplitHeldOut = 200;
        for (int32_t k = 0; k < kSplitHeldOut; ++k)
        {
            VhVector cmyk(4, VhColorTypeCMYK);
            std::vector<double> in(4);
            // The generator also supplied the scattered pairs and isn't seeded again, so these
            // inks are new and differ between the two rows.
            for (int32_t c = 0; c < 4; ++c)
                in[size_t(c)] = cmyk[c] = ink(random);
            // With the exception the input itself is expected. The output curves are not straight,
            // as checked above, so the rest of the table has to cancel them for the source colour
            // to come out.
            const VhVector want = row.exception ? cmyk : chain->Apply(cmyk);
            const std::vector<double> got = lcms.Apply(in, 4);
            for (int32_t c = 0; c < 4; ++c)
                sum += std::fabs(got[size_t(c)] - want[c]) / 4;
        }
        std::printf("%s: mean difference %.3f %%\n", row.name, sum / kSplitHeldOut);
        EXPECT_LE(sum / kSplitHeldOut, row.mean);
    }
}
