/*
 * Checks the colourant tables that a profiler writes into profiles with N-colour sides. Names and
 * Lab values can come from channel options, from a side profile's own table or from the solids of
 * a side model, and the tests cover how these sources combine. Target makes an empty profile with
 * just the header fields that matter, WriteChannelTables fills it, and ReadBack writes it to disk
 * and reads the table with LittleCMS, so the check does not rest on the engine's own reader.
 * Failing or unsuitable cases must leave the target without tags.
 */
#include "AmbrixProfiler.h"

#include "VhColors.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhICCProfile.h"
#include "VhICCTagNumeric.h"
#include "VhObjectPtr.h"
#include "VhTestSupport.h"
#include "VhTrafo.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
struct Solid
{
    const char* name;
    double l, a, b;
};

// Six inks whose solids are plain examples of their colour names.
const Solid kSolids[] = {
    {"Cyan", 55, -37, -50},  {"Magenta", 48, 74, -3}, {"Yellow", 89, -5, 93},
    {"Black", 16, 0, 0},     {"Green", 50, -60, 20},  {"Blue", 30, 20, -60},
};

// A six-ink printer that prints the solid of its strongest channel.
class SolidsTrafo : public VhTrafo
{
public:
    int32_t GetSrcDim() const override { return 6; }
    int32_t GetDstDim(int32_t) const override { return 3; }
    VhColorType GetSrcType() const override { return VhColorTypeNCLR(6); }
    VhColorType GetDstType(VhColorType) const override { return VhColorTypeLab; }
    VhVector Apply(const VhVector& in) override
    {
        // The comparison is strict, so ties go to the lower channel and an input of all zeros
        // gives Cyan. The index goes straight into kSolids, so the input may not have more than
        // six channels.
        int32_t strongest = 0;
        for (int32_t i = 1; i < in.GetSize(); ++i)
            if (in.GetValue(i) > in.GetValue(strongest)) strongest = i;
        const Solid& s = kSolids[strongest];
        return VhVector(3, VhColorTypeLab, s.l, s.a, s.b);
    }
};

VhObjectPtr<VhICCProfile> Target(uint32_t deviceClass, const char* space, const char* pcs)
{
    // The profile has header fields but no tags, which is why a tag count of 0 later proves that
    // nothing was written. Signatures take four characters, hence the padding blank in "Lab " and
    // "RGB ".
    VhObjectPtr<VhICCProfile> profile(new VhICCProfile, true);
    profile->GetHeader().deviceClass = deviceClass;
    profile->GetHeader().colorSpace = VhString(space).ToFourCC();
    profile->GetHeader().pcs = VhString(pcs).ToFourCC();
    return profile;
}

struct ChannelTablesEntry
{
    std::string name;
    cmsCIELab lab;
};

// The colourant table as LittleCMS reads it from the written file.
std::vector<ChannelTablesEntry> ReadBack(VhICCProfile& profile, cmsTagSignature signature,
                                         const char* file)
{
    const fs::path path = VhTestFolder() / file;
    // The version flag and the decoding below belong together: version 2 Lab puts a lightness of
    // 100 at 65280, so reading it with the version 4 scale would shift the values.
    profile.WriteFile(VhFileSpec(path.c_str()), VhICCWriteVersion2, true);
    std::vector<ChannelTablesEntry> entries;
    cmsHPROFILE h = cmsOpenProfileFromFile(path.c_str(), "r");
    // A file that cannot be opened gives an empty list, which the callers' size checks turn into a
    // failure before an entry is indexed.
    if (!h) return entries;
    // The list belongs to the open profile, so its entries have to be copied out before the
    // profile is closed. A missing tag gives null, and the loop condition then ends at once.
    auto* list = static_cast<cmsNAMEDCOLORLIST*>(cmsReadTag(h, signature));
    for (cmsUInt32Number i = 0; list && i < cmsNamedColorCount(list); ++i)
    {
        char name[256] = {};
        cmsUInt16Number pcs[3] = {};
        cmsNamedColorInfo(list, i, name, nullptr, nullptr, pcs, nullptr);
        ChannelTablesEntry entry{name, {}};
        // A version 2 file holds legacy 16-bit Lab, as ArgyllCMS's iccdump reads it too.
        cmsLabEncoded2FloatV2(&entry.lab, pcs);
        entries.push_back(entry);
    }
    cmsCloseProfile(h);
    return entries;
}
} // namespace

TEST(AmbrixChannelTablesTest, StatedNamesAndColoursReachTheFile)
{
    AmbrixProfiler profiler;
    VhObjectPtr<VhICCProfile> target = Target(VhICCClassPrinter, "6CLR", "Lab ");
    for (int32_t i = 0; i < 6; ++i)
    {
        const Solid& s = kSolids[i];
        // The first text reads "Ink Cyan, Lab; 55 -37 -50". Comma, semicolon and blanks all
        // separate its parts, but the blank inside the name must survive, as the expected "Ink
        // Cyan" shows.
        profiler.SetOption(VhString::Format("ChannelInfo%d", i),
                           VhString::Format("Ink %s, Lab; %g %g %g", s.name, s.l, s.a, s.b));
    }
    // Neither a side profile nor a side model is given, so names and colours can come only from
    // the options.
    profiler.WriteChannelTables(*target, nullptr, nullptr, false);
    const std::vector<ChannelTablesEntry> entries =
        ReadBack(*target, cmsSigColorantTableTag, "stated.icc");
    ASSERT_EQ(entries.size(), 6u);
    for (int32_t i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(kSolids[i].name);
        EXPECT_EQ(entries[i].name, std::string("Ink ") + kSolids[i].name);
        // The tolerance leaves room for 16-bit rounding: one step is about 0.0015 in L and 1/256,
        // about 0.004, in a and b.
        EXPECT_NEAR(entries[i].lab.L, kSolids[i].l, 0.01);
        EXPECT_NEAR(entries[i].lab.a, kSolids[i].a, 0.01);
        EXPECT_NEAR(entries[i].lab.b, kSolids[i].b, 0.01);
    }
    // Only the input side was asked for, so the output-side table must be absent.
    EXPECT_EQ(target->FindTag(VhFourCC("clot")), nullptr);
}

TEST(AmbrixChannelTablesTest, UnstatedChannelsTakeTheSideModelsSolidAndItsColourName)
{
    struct Row
    {
        const char* name;
        bool outputSide;
        uint32_t deviceClass;
        const char* space;
        const char* pcs;
        cmsTagSignature tag;
    };
    const Row rows[] = {
        {"input side of a printer", false, VhICCClassPrinter, "6CLR", "Lab ",
         cmsSigColorantTableTag},
        {"output side of a link", true, VhICCClassLink, "CMYK", "6CLR",
         cmsSigColorantTableOutTag},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        AmbrixProfiler profiler;
        // One named channel on the side; the others get the names of their colours.
        profiler.SetOption(row.outputSide ? "DstChannelInfo4" : "ChannelInfo4", "Special Green");
        VhObjectPtr<VhICCProfile> target = Target(row.deviceClass, row.space, row.pcs);
        VhObjectPtr<VhTrafo> side(new SolidsTrafo, true);
        profiler.WriteChannelTables(*target, nullptr, side.Get(), row.outputSide);
        const std::vector<ChannelTablesEntry> entries = ReadBack(*target, row.tag, "side.icc");
        ASSERT_EQ(entries.size(), 6u);
        for (int32_t i = 0; i < 6; ++i)
        {
            const Solid& s = kSolids[i];
            // The solids were chosen so that the name derived from the colour is the ink's own
            // name; channel 4 would be "Green" without the stated one.
            EXPECT_EQ(entries[i].name, i == 4 ? std::string("Special Green") : s.name);
            EXPECT_NEAR(entries[i].lab.L, s.l, 0.01) << i;
            EXPECT_NEAR(entries[i].lab.a, s.a, 0.01) << i;
            EXPECT_NEAR(entries[i].lab.b, s.b, 0.01) << i;
        }
    }
}

TEST(AmbrixChannelTablesTest, TablesOnlyForNColourSides)
{
    struct Row
    {
        const char* name;
        uint32_t deviceClass;
        const char* space;
        const char* pcs;
        bool outputSide;
    };
    // The side asked for decides, not the profile as a whole: the link has a 6CLR input but a CMYK
    // output, and the printer's output side is its Lab connection space.
    const Row rows[] = {
        {"CMYK printer", VhICCClassPrinter, "CMYK", "Lab ", false},
        {"RGB printer", VhICCClassPrinter, "RGB ", "Lab ", false},
        {"CMYK link output", VhICCClassLink, "6CLR", "CMYK", true},
        {"Lab side of a printer", VhICCClassPrinter, "6CLR", "Lab ", true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        AmbrixProfiler profiler;
        VhObjectPtr<VhICCProfile> target = Target(row.deviceClass, row.space, row.pcs);
        profiler.WriteChannelTables(*target, nullptr, nullptr, row.outputSide);
        EXPECT_EQ(target->GetTagCount(), 0);
    }
}

TEST(AmbrixChannelTablesTest, SideProfileTableIsTakenOverAndCheckedForItsEntries)
{
    struct Row
    {
        const char* name;
        int32_t sideEntries;
        int32_t code;
    };
    const Row rows[] = {
        {"as many entries as channels", 6, 0},
        {"fewer entries than channels", 4, VhIndexError},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhICCProfile> side = Target(VhICCClassPrinter, "6CLR", "Lab ");
        VhObjectPtr<VhColorantTableTag> given(new VhColorantTableTag(VhFourCC("clrt")), true);
        // The side table gets either as many entries as the side has channels or two too few; the
        // short one must be refused, not padded.
        given->SetCount(row.sideEntries);
        for (int32_t i = 0; i < row.sideEntries; ++i)
        {
            const Solid& s = kSolids[i];
            given->SetName(i, VhString("Side ") + s.name);
            given->SetPCSValue(i, VhVector(3, VhColorTypeLab, s.l, s.a, s.b));
        }
        side->AddTag(given.Get(), false);

        AmbrixProfiler profiler;
        // Channel 1 is stated as well as present in the side table. The stated text wins, so a
        // comes out as 60 instead of Magenta's 74, while channel 0 keeps the side's entry.
        profiler.SetOption("DstChannelInfo1", "Renamed,Lab,50 60 0");
        VhObjectPtr<VhICCProfile> link = Target(VhICCClassLink, "CMYK", "6CLR");
        const int32_t code = VhErrorCodeOf(
            [&] { profiler.WriteChannelTables(*link, side.Get(), nullptr, true); });
        EXPECT_EQ(code, row.code);
        if (code != 0)
        {
            // The error must come before the table is attached, so a failed call leaves the link
            // as it was. There is then nothing to read back, and the row ends here.
            EXPECT_EQ(link->GetTagCount(), 0);
            continue;
        }
        const std::vector<ChannelTablesEntry> entries =
            ReadBack(*link, cmsSigColorantTableOutTag, "taken.icc");
        ASSERT_EQ(entries.size(), 6u);
        EXPECT_EQ(entries[0].name, "Side Cyan");
        EXPECT_NEAR(entries[0].lab.b, -50.0, 0.01);
        EXPECT_EQ(entries[1].name, "Renamed");
        EXPECT_NEAR(entries[1].lab.a, 60.0, 0.01);
        // The side profile keeps its own table.
        auto* own = static_cast<VhColorantTableTag*>(
            side->FindTag(VhFourCC("clrt"))->CastTo("VhColorantTableTag"));
        // The rename applies to the link's table alone. If both profiles shared one tag, this name
        // would now read "Renamed".
        EXPECT_EQ(own->GetName(1), VhString("Side Magenta"));
    }
}

TEST(AmbrixChannelTablesTest, StatedValuesMustFitTheirColourType)
{
    // Lab needs exactly three numbers, so two and four both fail, and "Zzzz" is no known colour
    // type.
    const char* texts[] = {"Cyan,Lab,50 0", "Cyan,Lab,50 0 0 1", "Cyan,Zzzz,1 2 3"};
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        AmbrixProfiler profiler;
        profiler.SetOption("ChannelInfo0", text);
        VhObjectPtr<VhICCProfile> target = Target(VhICCClassPrinter, "6CLR", "Lab ");
        // The side model could supply a colour for channel 0, so the expected error shows that a
        // faulty stated value is not quietly replaced by the model's solid.
        VhObjectPtr<VhTrafo> side(new SolidsTrafo, true);
        EXPECT_EQ(VhErrorCodeOf(
                      [&] { profiler.WriteChannelTables(*target, nullptr, side.Get(), false); }),
                  VhArgErr);
        EXPECT_EQ(target->GetTagCount(), 0);
    }
}
