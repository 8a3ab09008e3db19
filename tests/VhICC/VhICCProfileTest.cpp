/*
 * Checks the profile object in memory: its header defaults, its ordered tag list, the typed
 * setters and getters on top of that list, and the sharing of tags between copies. Tags and
 * profiles are reference counted, so many tests follow the counts through AddTag, assignment and
 * Release, and a change in who holds a reference shows up there first. XYZ values sit in the tags
 * with white at 1, while the profile's getters and setters use the engine's scale of 100. Stored
 * bytes are compared with literal ones, and the display white with standard chromaticities and
 * LittleCMS.
 */
#include "VhICCProfile.h"

#include "VhError.h"
#include "VhICCProfileTestTools.h"
#include "VhICCTag.h"
#include "VhICCTagNumeric.h"
#include "VhICCTagText.h"
#include "VhStandardColors.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace VhICCTest;

namespace
{
// Makes a tag of a chosen type under a chosen signature, also in pairs that do not belong
// together. The data is what follows the element's 8 header bytes; with empty data SetData is not
// called. The caller owns the one reference, so pass it to AddTag with adopt or release it.
VhICCTag* RawTag(uint32_t signature, uint32_t type, const std::string& data = "")
{
    VhICCTag* tag = CreateICCTag(type, signature);
    if (!data.empty()) tag->SetData(data.data(), int32_t(data.size()), 0);
    return tag;
}

// The values are on the tag's own scale, with white at 1 and not at 100. The caller owns the
// returned reference.
VhICCXYZTag* XYZTag(uint32_t signature, double x, double y, double z)
{
    auto* tag = new VhICCXYZTag(signature);
    tag->SetXYZ(VhVector(3, VhColorTypeXYZ, x, y, z));
    return tag;
}

// A failed ASSERT leaves this helper but not the calling test, which goes on to its next check. It
// does protect the three reads below from a vector of another size.
void ExpectColor(const VhVector& color, double x, double y, double z, double tolerance)
{
    ASSERT_EQ(color.GetSize(), 3);
    EXPECT_NEAR(color.GetValue(0), x, tolerance);
    EXPECT_NEAR(color.GetValue(1), y, tolerance);
    EXPECT_NEAR(color.GetValue(2), z, tolerance);
}
} // namespace

TEST(VhICCProfileTest, DefaultHeader)
{
    ProfileRef p;
    const VhICCHeader& h = p->GetHeader();
    struct Row
    {
        const char* name;
        uint32_t value;
        uint32_t expected;
    };
    // The illuminant is D50 as s15Fixed16: 0xF6D6 is 63190, and 63190 / 65536 = 0.9642; 0xD32D is
    // 54061 and gives 0.8249. In the version the first byte is the major number and the next half
    // byte the minor one.
    const Row rows[] = {
        {"size", h.size, 0},
        {"CMM", h.cmm, Sig("MSFT")},
        {"version 2.4.0", h.version, 0x02400000},
        {"class", h.deviceClass, Sig("mntr")},
        {"colour space", h.colorSpace, Sig("RGB ")},
        {"PCS", h.pcs, Sig("XYZ ")},
        {"magic", h.magic, Sig("acsp")},
        {"platform", h.platform, Sig("MSFT")},
        {"flags", h.flags, 0},
        {"manufacturer", h.manufacturer, 0},
        {"model", h.model, 0},
        {"attributes high", h.attributes[0], 0},
        {"attributes low", h.attributes[1], 0},
        {"intent", h.renderingIntent, 0},
        {"illuminant X", uint32_t(h.illuminant[0]), 0x0000F6D6},
        {"illuminant Y", uint32_t(h.illuminant[1]), 0x00010000},
        {"illuminant Z", uint32_t(h.illuminant[2]), 0x0000D32D},
        {"creator", h.creator, Sig("VnHt")},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.value, row.expected);
    }
    // One buffer of zeros serves both fields; it needs at least the 28 bytes of the larger one.
    const uint8_t zero[44] = {};
    EXPECT_EQ(std::memcmp(h.profileID, zero, 16), 0);
    EXPECT_EQ(std::memcmp(h.reserved, zero, 28), 0);
    EXPECT_EQ(p->GetTagCount(), 0);
    VhString name;
    EXPECT_TRUE(p->GetSourceName(name).IsEmpty());

    // The creation date is now; the day may turn while the test runs.
    const VhDateTime before = VhDateTime::Now();
    // A second profile is needed, as p was created before the first time was taken and could be
    // older than it.
    ProfileRef q;
    const VhDateTime created = q->GetCreationDate();
    const VhDateTime after = VhDateTime::Now();
    EXPECT_TRUE(created.IsValid());
    EXPECT_LE(before.Compare(created), 0);
    EXPECT_GE(after.Compare(created), 0);
}

TEST(VhICCProfileTest, ClassNames)
{
    ProfileRef p;
    EXPECT_STREQ(p->ClassName(), "VhICCProfile");
    EXPECT_EQ(p->CastTo("VhICCProfile"), p.profile);
    // The expected pointer is converted by static_cast, as a base class need not start at the same
    // address as the whole object.
    EXPECT_EQ(p->CastTo("VhICCProfileBasic"), static_cast<VhICCProfileBasic*>(p.profile));
    EXPECT_EQ(p->CastTo("VhObject"), static_cast<VhObject*>(p.profile));
    EXPECT_EQ(p->CastTo("VhICCTag"), nullptr);
    // The cast goes by the real class: an object of the base class must not answer to the derived
    // name.
    auto* basic = new VhICCProfileBasic;
    EXPECT_STREQ(basic->ClassName(), "VhICCProfileBasic");
    EXPECT_EQ(basic->CastTo("VhICCProfile"), nullptr);
    basic->Release();
}

TEST(VhICCProfileTest, AddTagReplacesAtTheEnd)
{
    ProfileRef p;
    // The test keeps its own reference by adding without adopt: one from new and one from the
    // profile make 2. This lets it look at the old tag after the profile has dropped it.
    VhICCTag* oldWhite = XYZTag(Sig("wtpt"), 0.9, 1.0, 0.8);
    p->AddTag(oldWhite, false);
    p->AddTag(RawTag(Sig("desc"), Sig("desc")), true);
    p->AddTag(RawTag(Sig("cprt"), Sig("text")), true);
    EXPECT_EQ(oldWhite->GetRefCount(), 2);

    VhICCTag* newWhite = XYZTag(Sig("wtpt"), 0.95, 1.0, 1.09);
    p->AddTag(newWhite, true);
    // A replacement does not take the old position. 'wtpt' was first and is now last, and this
    // order is also what the conversion in SetVersion shows.
    EXPECT_EQ(TagSignatures(*p),
              (std::vector<uint32_t>{Sig("desc"), Sig("cprt"), Sig("wtpt")}));
    EXPECT_EQ(p->FindTag(Sig("wtpt")), newWhite);
    EXPECT_EQ(oldWhite->GetRefCount(), 1) << "the replaced tag is released";
    EXPECT_EQ(newWhite->GetRefCount(), 1) << "adopt hands the caller's reference over";
    oldWhite->Release();

    // Without adopt the caller keeps its reference; adding the same tag again changes nothing.
    VhICCTag* text = RawTag(Sig("targ"), Sig("text"));
    p->AddTag(text, false);
    // Here the replaced tag and the new one are the same object. The count must stay at 2: a
    // second retain would leak it, and a release too many would destroy it early.
    p->AddTag(text, false);
    EXPECT_EQ(text->GetRefCount(), 2);
    EXPECT_EQ(p->GetTagCount(), 4);
    text->Release();

    // Adding null is allowed and leaves the list alone.
    p->AddTag(nullptr, true);
    EXPECT_EQ(p->GetTagCount(), 4);
}

TEST(VhICCProfileTest, FindTagAndIndexes)
{
    ProfileRef p;
    // A tag list can hold a type that does not fit its signature. With true FindTag hides such a
    // tag, with false it returns it.
    VhICCTag* curveWhite = RawTag(Sig("wtpt"), Sig("curv"), std::string(4, '\0'));
    p->AddTag(curveWhite, true);
    EXPECT_EQ(p->FindTag(Sig("wtpt"), true), nullptr) << "a 'curv' is no valid white point";
    EXPECT_EQ(p->FindTag(Sig("wtpt"), false), curveWhite);
    EXPECT_EQ(p->FindTag(Sig("bkpt"), false), nullptr);
    // The white point getter does not take the curve for a colour and falls back to D50.
    VhVector white;
    ExpectColor(p->GetMediaWhitePoint(white, false), 96.42, 100.0, 82.49, 1e-9);

    EXPECT_EQ(p->GetTagAt(0), curveWhite);
    // One tag makes 0 the sole valid index; 1 is the first past the end.
    for (int32_t index : {-1, 1, 1000})
    {
        SCOPED_TRACE(index);
        EXPECT_EQ(VhErrorCodeOf([&] { p->GetTagAt(index); }), VhIndexError);
    }
}

TEST(VhICCProfileTest, RemoveTags)
{
    // With inList true the listed tags go, with false the tags not listed go. Note the last row:
    // an empty list with false clears the profile.
    struct Row
    {
        const char* name;
        std::vector<uint32_t> list;
        bool inList;
        std::vector<uint32_t> left;
    };
    // The fourth signature is never added, so the rows that list it also show that an absent one
    // does no harm.
    const uint32_t a = Sig("desc"), b = Sig("cprt"), c = Sig("wtpt"), d = Sig("zzzz");
    const Row rows[] = {
        {"remove listed", {b, d}, true, {a, c}},
        {"keep listed", {b, d}, false, {b}},
        {"remove nothing", {}, true, {a, b, c}},
        {"keep nothing", {}, false, {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ProfileRef p;
        for (uint32_t signature : {a, b, c})
            p->AddTag(RawTag(signature, Sig("text")), true);
        p->RemoveTags(row.list, row.inList);
        EXPECT_EQ(TagSignatures(*p), row.left);
    }

    ProfileRef p;
    p->AddTag(RawTag(a, Sig("text")), true);
    // Removing a tag that is not there changes nothing and raises no error.
    p->RemoveTag(b);
    EXPECT_EQ(p->GetTagCount(), 1);
    p->RemoveTag(a);
    EXPECT_EQ(p->GetTagCount(), 0);
}

TEST(VhICCProfileTest, TagTextByType)
{
    ProfileRef p;
    auto* desc = new VhICCDescriptionTag(Sig("desc"));
    desc->SetText("Gr\xC3\xBCn");
    p->AddTag(desc, true);
    auto* mluc = new VhICCMLUCTag(Sig("dmnd"));
    mluc->SetText("Maker \xE2\x9C\x93", 0);
    p->AddTag(mluc, true);
    p->SetTextTag(Sig("cprt"), "No rights");
    // A 'desc' written with the wrong byte order: only the text from element byte 12 counts.
    p->AddTag(RawTag(Sig("dmdd"), Sig("csed"), std::string("\0\0\0\x05Model\0", 10)), true);
    // An 'XYZ ' tag under a text signature: its type holds no text, so the row below expects an
    // empty string.
    p->AddTag(XYZTag(Sig("vued"), 1, 1, 1), true);

    struct Row
    {
        const char* name;
        uint32_t signature;
        const char* text;
    };
    const Row rows[] = {
        {"desc", Sig("desc"), "Gr\xC3\xBCn"}, {"mluc", Sig("dmnd"), "Maker \xE2\x9C\x93"},
        {"text", Sig("cprt"), "No rights"},   {"csed", Sig("dmdd"), "Model"},
        {"invalid type", Sig("vued"), ""},    {"missing", Sig("targ"), ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The string starts filled, so the rows without text prove that GetTagText clears its
        // output and does not leave the old words in it.
        VhString text("old");
        EXPECT_STREQ(p->GetTagText(text, row.signature).CStr(), row.text);
    }
    VhString text;
    EXPECT_STREQ(p->GetDescription(text).CStr(), "Gr\xC3\xBCn");

    // Setting the text keeps each tag's type.
    for (uint32_t signature : {Sig("desc"), Sig("dmnd"), Sig("cprt")})
    {
        const uint32_t type = p->FindTag(signature)->GetType();
        p->SetTagText(signature, "\xC3\x86ra");
        EXPECT_STREQ(p->GetTagText(text, signature).CStr(), "\xC3\x86ra");
        EXPECT_EQ(p->FindTag(signature)->GetType(), type);
    }
    int32_t size = 0;
    const uint8_t* data = p->FindTag(Sig("cprt"))->GetData(&size, 0);
    // The UTF-8 bytes go into the 'text' tag as they are: two for the first letter, two for "ra"
    // and one zero make 5. The explicit length keeps that zero in the expected string.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size_t(size)),
              std::string("\xC3\x86ra", 5))
        << "the text and its terminating zero";
}

TEST(VhICCProfileTest, SetTagTextOfAMissingTag)
{
    // The plain profile changes only tags that exist; the full one creates a 'text' tag.
    auto* basic = new VhICCProfileBasic;
    // The base class ignores a missing tag without an error, so a caller that needs the text
    // stored must use the full class or add the tag first.
    basic->SetTagText(Sig("targ"), "x");
    EXPECT_EQ(basic->GetTagCount(), 0);
    basic->Release();

    ProfileRef p;
    p->SetTagText(Sig("targ"), "Chart");
    ASSERT_NE(p->FindTag(Sig("targ")), nullptr);
    EXPECT_EQ(p->FindTag(Sig("targ"))->GetType(), Sig("text"));
    VhString text;
    EXPECT_STREQ(p->GetTagText(text, Sig("targ")).CStr(), "Chart");
}

TEST(VhICCProfileTest, SetVersionConvertsTexts)
{
    // The first three values describe the profile before the call, flags is the argument of
    // SetVersion, and the last three are what must come out.
    struct Row
    {
        const char* name;
        uint32_t version;
        uint32_t descType;
        uint32_t cprtType;
        int32_t flags;
        uint32_t expectedVersion;
        uint32_t expectedDescType;
        uint32_t expectedCprtType;
    };
    const uint32_t desc = Sig("desc"), mluc = Sig("mluc"), text = Sig("text");
    // With 2 or 4 the header gets 2.4 or 4.2 whatever minor version it had. With 0 the number
    // stays and the texts are brought to the type of that version. In the two "already" rows the
    // types fit from the start, so just the number changes and no tag is replaced.
    const Row rows[] = {
        {"to 2", 0x04200000, mluc, mluc, 2, 0x02400000, desc, text},
        {"6 acts as 2", 0x04200000, mluc, mluc, 6, 0x02400000, desc, text},
        {"to 4", 0x02100000, desc, text, 4, 0x04200000, mluc, mluc},
        {"0 keeps 4 and converts", 0x04400000, desc, text, 0, 0x04400000, mluc, mluc},
        {"0 keeps 2 and converts", 0x02300000, mluc, mluc, 0, 0x02300000, desc, text},
        {"already 2", 0x04200000, desc, text, 2, 0x02400000, desc, text},
        {"already 4", 0x02400000, mluc, mluc, 4, 0x04200000, mluc, mluc},
    };
    // The text has to survive the change of type. The dash lies outside Latin-1, so a conversion
    // that kept single bytes alone would lose it.
    const VhString description("Gr\xC3\xBCn \xE2\x80\x93 \xC3\x86r\xC3\xB8");
    const VhString copyright("\xC2\xA9 2024 Varnholt");
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ProfileRef p;
        p->GetHeader().version = row.version;
        // SetDescriptionTag and SetCopyrightTag write 'mluc', the version-4 type, whatever the
        // header says. The version-2 types are therefore built by hand or through SetTextTag.
        if (row.descType == desc)
        {
            auto* tag = new VhICCDescriptionTag(Sig("desc"));
            tag->SetText(description);
            p->AddTag(tag, true);
        }
        else
            p->SetDescriptionTag(description);
        if (row.cprtType == text)
            p->SetTextTag(Sig("cprt"), copyright);
        else
            p->SetCopyrightTag(copyright);
        // This tag keeps its type in both versions. It marks the place behind which the converted
        // tags must appear.
        p->SetTextTag(Sig("targ"), "chart");

        p->SetVersion(row.flags);
        EXPECT_EQ(p->GetHeader().version, row.expectedVersion);
        EXPECT_EQ(p->FindTag(Sig("desc"))->GetType(), row.expectedDescType);
        EXPECT_EQ(p->FindTag(Sig("cprt"))->GetType(), row.expectedCprtType);
        VhString out;
        EXPECT_STREQ(p->GetDescription(out).CStr(), description.CStr());
        EXPECT_STREQ(p->GetTagText(out, Sig("cprt")).CStr(), copyright.CStr());
        // Converted tags are replacements and go to the end.
        std::vector<uint32_t> order{Sig("targ")};
        std::vector<uint32_t> kept{Sig("desc"), Sig("cprt")};
        std::vector<uint32_t> moved;
        for (uint32_t signature : {Sig("desc"), Sig("cprt")})
        {
            const bool converted =
                (signature == Sig("desc") ? row.descType != row.expectedDescType
                                          : row.cprtType != row.expectedCprtType);
            if (converted) moved.push_back(signature);
        }
        // The expected order is the unconverted tags, then 'targ', then the converted ones. "to 2"
        // converts both and gives targ, desc, cprt; "already 2" converts none and gives desc,
        // cprt, targ.
        std::vector<uint32_t> expected;
        for (uint32_t signature : kept)
            if (std::find(moved.begin(), moved.end(), signature) == moved.end())
                expected.push_back(signature);
        expected.push_back(Sig("targ"));
        expected.insert(expected.end(), moved.begin(), moved.end());
        EXPECT_EQ(TagSignatures(*p), expected);
    }
}

TEST(VhICCProfileTest, TypedSetters)
{
    ProfileRef p;
    p->SetXYZTag(Sig("wtpt"), VhVector(3, VhColorTypeXYZ, 96.42, 100.0, 82.49));
    auto* white = static_cast<VhICCXYZTag*>(p->FindTag(Sig("wtpt"))->CastTo("VhICCXYZTag"));
    ASSERT_NE(white, nullptr);
    int32_t size = 0;
    const uint8_t* data = white->GetData(&size, 0);
    ASSERT_EQ(size, 12);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), 12),
              std::string("\x00\x00\xF6\xD6\x00\x01\x00\x00\x00\x00\xD3\x2D", 12))
        << "the engine's scale times 0.01 in s15Fixed16";

    // A curve is stored as a 4-byte count and 16-bit samples: 3, then 0, 0x8000 and 0xFFFF. The
    // middle one is 0.5 * 65535 = 32767.5, rounded up.
    p->SetCurveTag(Sig("kTRC"), VhVector(3, 0, 0.0, 0.5, 1.0));
    data = p->FindTag(Sig("kTRC"))->GetData(&size, 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size_t(size)),
              std::string("\0\0\0\x03\x00\x00\x80\x00\xFF\xFF", 10));

    // Language and country are one four-letter code. It stands at bytes 8 to 11 of the data, after
    // the number of records and the record size.
    p->SetDescriptionTag("Abc", Sig("deDE"));
    EXPECT_EQ(p->FindTag(Sig("desc"))->GetType(), Sig("mluc"));
    data = p->FindTag(Sig("desc"))->GetData(&size, 0);
    ASSERT_GE(size, 12);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data) + 8, 4), "deDE");
    // The header still says version 2 here, and the setter writes 'mluc' all the same; SetVersion
    // is what brings the types in line.
    p->SetCopyrightTag("C");
    EXPECT_EQ(p->FindTag(Sig("cprt"))->GetType(), Sig("mluc"));
    EXPECT_EQ(TagSignatures(*p),
              (std::vector<uint32_t>{Sig("wtpt"), Sig("kTRC"), Sig("desc"), Sig("cprt")}));
}

// Colours of other types go through the colour converter before they are stored; the expected
// values are LittleCMS's cmsLab2XYZ, cmsLCh2Lab and cmsxyY2XYZ (D50), stored on 0..1.
TEST(VhICCProfileTest, SetXYZTagConvertsOtherColourTypes)
{
    // The colour is on the scale of its own type, while x, y and z are what the tag holds, with
    // white at 1. The tolerance leaves room for the steps of 1/65536 in which the tag stores them.
    struct Row
    {
        const char* name;
        VhVector color;
        double x, y, z;
        double tolerance;
    };
    const Row rows[] = {
        {"Lab white", VhVector(3, VhColorTypeLab, 100.0, 0.0, 0.0), 0.9642, 1.0, 0.8249, 1e-4},
        {"Lab blue", VhVector(3, VhColorTypeLab, 50.0, 20.0, -30.0), 0.2177435158950019,
         0.18418651851244416, 0.30656705919523153, 1e-4},
        {"Lab green", VhVector(3, VhColorTypeLab, 75.0, -40.0, 60.0), 0.33711512138461597,
         0.48278104370822905, 0.09380722365051866, 1e-4},
        {"Lab dark", VhVector(3, VhColorTypeLab, 20.0, 5.0, 5.0), 0.03169715440624052,
         0.029890524416745258, 0.019165110043141885, 1e-4},
        {"LCh", VhVector(3, VhColorTypeLCh, 60.0, 30.0, 120.0), 0.23559525848814622,
         0.2812333429004879, 0.11954891291982946, 1e-4},
        {"XYZ as it is", VhVector(3, VhColorTypeXYZ, 50.0, 40.0, 30.0), 0.5, 0.4, 0.3, 1e-4},
        {"untyped as XYZ", VhVector(3, VhColorTypeNone, 50.0, 40.0, 30.0), 0.5, 0.4, 0.3, 1e-4},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ProfileRef p;
        ASSERT_EQ(VhErrorCodeOf([&] { p->SetXYZTag(Sig("wtpt"), row.color); }), 0);
        auto* tag = static_cast<VhICCXYZTag*>(p->FindTag(Sig("wtpt"))->CastTo("VhICCXYZTag"));
        ASSERT_NE(tag, nullptr);
        ExpectColor(tag->GetXYZ(), row.x, row.y, row.z, row.tolerance);
    }
}

TEST(VhICCProfileTest, DataTagFromFile)
{
    const fs::path file = VhTestFolder() / "payload.bin";
    // The length is given because the payload begins with a zero byte, where a plain C string
    // would end. The zero and 0xFF show that the file is taken as binary data.
    const std::string payload = std::string("\x00\x01\xFF", 3) + std::string(3000, 'x');
    VhWriteTestFile(file, payload);
    ProfileRef p;
    p->SetDataTagFromFile(Sig("ps2i"), VhFileSpec(VhString(file.c_str())));
    VhICCTag* tag = p->FindTag(Sig("ps2i"));
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->GetType(), Sig("data"));
    int32_t size = 0;
    const uint8_t* data = tag->GetData(&size, 0);
    // The tag's data starts with a 4-byte flag, 1 for binary, and the file's bytes follow
    // unchanged.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size_t(size)),
              std::string("\0\0\0\x01", 4) + payload);

    // The file has to be opened before a tag is added: after the failure the list must still hold
    // the first tag alone, with no empty 'ps2s' beside it.
    const int32_t code = VhErrorCodeOf(
        [&] {
            p->SetDataTagFromFile(Sig("ps2s"), VhFileSpec(VhString((file.string() + "x").c_str())));
        });
    EXPECT_EQ(code, VhFileNotOpen);
    EXPECT_EQ(TagSignatures(*p), std::vector<uint32_t>{Sig("ps2i")});
}

TEST(VhICCProfileTest, TypedGetters)
{
    // The tags put into an empty profile, the flag passed to GetMediaWhitePoint, and the three
    // colours expected on the engine's scale.
    struct Row
    {
        const char* name;
        uint32_t deviceClass;
        std::vector<Element> tags;
        bool monitorFlag;
        double white[3];
        double luminance[3];
        double black[3];
    };
    // Encodes the numbers as s15Fixed16 by adding a half and cutting off, which rounds correctly
    // for values from 0 up but not for negative ones.
    auto xyz = [](const char* signature, double x, double y, double z)
    {
        std::string data(12, '\0');
        Put32(data, 0, uint32_t(int32_t(x * 65536 + 0.5)));
        Put32(data, 4, uint32_t(int32_t(y * 65536 + 0.5)));
        Put32(data, 8, uint32_t(int32_t(z * 65536 + 0.5)));
        return Element{Sig(signature), data};
    };
    const double d50[3] = {96.42, 100.0, 82.49};
    // The luminance is stored in absolute units, so 80 is read as 80, while a white of 0.95 is
    // read as 95. A 'lumi' with Y alone takes its colour from the white: 95 * 80 / 100 = 76 and
    // 109 * 80 / 100 = 87.2. Without 'lumi' the luminance is the white point itself, and for a
    // display that is the stored one, not the D50 the flag asks for.
    const Row rows[] = {
        {"no tags",
         Sig("prtr"),
         {},
         false,
         {d50[0], d50[1], d50[2]},
         {d50[0], d50[1], d50[2]},
         {0, 0, 0}},
        {"luminance without X and Z scales the white",
         Sig("prtr"),
         {xyz("lumi", 0, 80, 0), xyz("wtpt", 0.95, 1.0, 1.09)},
         false,
         {95, 100, 109},
         {76, 80, 87.2},
         {0, 0, 0}},
        {"luminance as stored",
         Sig("mntr"),
         {xyz("lumi", 76, 80, 87), xyz("bkpt", 0.01, 0.02, 0.03)},
         false,
         {d50[0], d50[1], d50[2]},
         {76, 80, 87},
         {1, 2, 3}},
        {"display asked with the monitor flag answers D50",
         Sig("mntr"),
         {xyz("wtpt", 0.95, 1.0, 1.09)},
         true,
         {d50[0], d50[1], d50[2]},
         {95, 100, 109},
         {0, 0, 0}},
        {"printer asked with the monitor flag",
         Sig("prtr"),
         {xyz("wtpt", 0.95, 1.0, 1.09)},
         true,
         {95, 100, 109},
         {95, 100, 109},
         {0, 0, 0}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ProfileRef p;
        p->GetHeader().deviceClass = row.deviceClass;
        for (const Element& element : row.tags)
            p->AddTag(RawTag(element.signature, Sig("XYZ "), element.bytes), true);
        // One vector serves the three getters in turn, so each must overwrite what the one before
        // left in it.
        VhVector color;
        ExpectColor(p->GetMediaWhitePoint(color, row.monitorFlag), row.white[0], row.white[1],
                    row.white[2], 1e-3);
        ExpectColor(p->GetLuminance(color), row.luminance[0], row.luminance[1], row.luminance[2],
                    1e-3);
        ExpectColor(p->GetMediaBlackPoint(color, false), row.black[0], row.black[1], row.black[2],
                    1e-3);
    }
}

// The white a display shows: a version-4 display profile holds D50 in 'wtpt' by rule and its
// 'chad' takes it back to the display's own white, whose chromaticity the colour space's standard
// gives; every other profile answers its 'wtpt' as LittleCMS reads it.
TEST(VhICCProfileTest, DisplayWhiteOfVersion4DisplayProfiles)
{
    const std::string folder = VhTestFolder().string();
    const std::string lcms = folder + "/lcms_srgb_v4.icc";
    const std::string lcmsD65 = folder + "/lcms_srgb_v4_wtpt_d65.icc";
    {
        // One LittleCMS profile is saved twice. The first file must be written before the white
        // point is changed, or both would hold D65 and the case that follows the rule would be
        // lost.
        cmsHPROFILE own = cmsCreate_sRGBProfile();
        cmsSetProfileVersion(own, 4.3);
        ASSERT_TRUE(cmsSaveProfileToFile(own, lcms.c_str()));
        // A white point that breaks the rule stands as written.
        const cmsCIExyY d65 = {0.3127, 0.3290, 1.0};
        cmsCIEXYZ white;
        cmsxyY2XYZ(&white, &d65);
        ASSERT_TRUE(cmsWriteTag(own, cmsSigMediaWhitePointTag, &white));
        ASSERT_TRUE(cmsSaveProfileToFile(own, lcmsD65.c_str()));
        cmsCloseProfile(own);
    }
    struct DisplayWhiteRow
    {
        const char* name;
        std::string path;
        // The standard white's chromaticity, or 0: the 'wtpt' as LittleCMS reads it.
        double x;
        double y;
    };
    // sRGB and Adobe RGB: D65; ProPhoto RGB: D50.
    const DisplayWhiteRow rows[] = {
        {"colord sRGB, version 4", "/usr/share/color/icc/colord/sRGB.icc", 0.3127, 0.3290},
        {"colord Adobe RGB, version 4", "/usr/share/color/icc/colord/AdobeRGB1998.icc", 0.3127,
         0.3290},
        {"colord ProPhoto RGB, version 4", "/usr/share/color/icc/colord/ProPhotoRGB.icc", 0.3457,
         0.3585},
        {"LittleCMS sRGB, version 4", lcms, 0.3127, 0.3290},
        {"version 4 with a 'wtpt' other than D50", lcmsD65, 0, 0},
        {"colord sRGB, version 2", "/usr/share/color/icc/sRGB.icc", 0, 0},
        {"ArgyllCMS sRGB, version 2", "/usr/share/color/argyll/ref/sRGB.icm", 0, 0},
        {"printer profile, version 4", VH_LUT_PROFILES_DIR "/fogra29_v4.icc", 0, 0},
    };
    for (const DisplayWhiteRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        ProfileRef p;
        p->ReadFile(VhFileSpec(VhString(row.path.c_str())), VhICCReadAll);
        VhVector white;
        p->GetDisplayWhitePoint(white);
        ASSERT_EQ(white.GetSize(), 3);
        // Without 'lumi' the luminance colour is that white.
        VhVector luminance;
        // A profile that has a valid 'lumi' is left out, since its luminance comes from that tag.
        if (!p->FindTag(VhFourCC("lumi"), true))
            ExpectColor(p->GetLuminance(luminance), white[0], white[1], white[2], 1e-9);
        // Chromaticity is a share of the sum: for D65, 95.047 / (95.047 + 100 + 108.883) = 0.3127.
        // It says nothing about brightness, so Y is checked separately to be 100.
        if (row.x > 0)
        {
            const double sum = white[0] + white[1] + white[2];
            EXPECT_NEAR(white[0] / sum, row.x, 2e-4);
            EXPECT_NEAR(white[1] / sum, row.y, 2e-4);
            EXPECT_NEAR(white[1], 100.0, 0.01);
            continue;
        }
        cmsHPROFILE other = cmsOpenProfileFromFile(row.path.c_str(), "r");
        ASSERT_NE(other, nullptr);
        // The pointer leads into the open profile, so the comparison has to come before
        // cmsCloseProfile.
        const auto* stored =
            static_cast<const cmsCIEXYZ*>(cmsReadTag(other, cmsSigMediaWhitePointTag));
        ASSERT_NE(stored, nullptr);
        ExpectColor(white, 100 * stored->X, 100 * stored->Y, 100 * stored->Z, 1e-6);
        cmsCloseProfile(other);
    }
}

TEST(VhICCProfileTest, Primaries)
{
    ProfileRef p;
    p->AddTag(XYZTag(Sig("rXYZ"), 0.4361, 0.2225, 0.0139), true);
    p->AddTag(XYZTag(Sig("gXYZ"), 0.3851, 0.7169, 0.0971), true);
    VhVector r, g, b;
    // Two of three primaries are not enough: the call raises an error and does not make up the
    // missing one.
    EXPECT_EQ(VhErrorCodeOf([&] { p->GetPrimaries(r, g, b); }), VhMissingICCTag);
    p->AddTag(XYZTag(Sig("bXYZ"), 0.1431, 0.0606, 0.7141), true);
    p->GetPrimaries(r, g, b);
    ExpectColor(r, 43.61, 22.25, 1.39, 1e-3);
    ExpectColor(g, 38.51, 71.69, 9.71, 1e-3);
    ExpectColor(b, 14.31, 6.06, 71.41, 1e-3);
    EXPECT_EQ(b.GetType(), VhColorTypeXYZ);
}

TEST(VhICCProfileTest, CopiesShareTags)
{
    ProfileRef a;
    a->SetTextTag(Sig("cprt"), "one");
    a->GetHeader().model = 7;
    a->SetSourceName("source");
    VhICCTag* tag = a->FindTag(Sig("cprt"));

    // The copy gets its own header, name and tag list, but the list points to the same tag
    // objects. The tag's count goes to 2, while the new profile starts with its own count of 1.
    auto* b = new VhICCProfile(*a);
    EXPECT_EQ(b->GetRefCount(), 1);
    EXPECT_EQ(b->FindTag(Sig("cprt")), tag);
    EXPECT_EQ(tag->GetRefCount(), 2);
    EXPECT_EQ(b->GetHeader().model, 7u);
    VhString text;
    EXPECT_STREQ(b->GetSourceName(text).CStr(), "source");
    b->SetTagText(Sig("cprt"), "two");
    EXPECT_STREQ(a->GetTagText(text, Sig("cprt")).CStr(), "two") << "a shared tag changes in both";

    ProfileRef c;
    c->SetTextTag(Sig("targ"), "chart");
    VhICCTag* old = c->FindTag(Sig("targ"));
    // An extra reference keeps the old tag alive past the assignment, so its count can still be
    // read.
    old->Retain();
    *c = *b;
    EXPECT_EQ(old->GetRefCount(), 1) << "assignment releases the tags the target held";
    old->Release();
    EXPECT_EQ(TagSignatures(*c), std::vector<uint32_t>{Sig("cprt")});
    // The profiles a, b and c now hold the tag. Assigning c to itself must leave the count at 3,
    // although assignment releases the tags of its target.
    EXPECT_EQ(tag->GetRefCount(), 3);
    *c = *c;
    EXPECT_EQ(tag->GetRefCount(), 3);

    // The test's reference makes 4; destroying b and emptying c takes two away. The 2 left are a's
    // and the test's own.
    tag->Retain();
    b->Release();
    c->RemoveAllTags();
    EXPECT_EQ(tag->GetRefCount(), 2);
    tag->Release();
}

TEST(VhICCProfileTest, RenderingIntentFromEngineIntent)
{
    struct Row
    {
        int32_t engine;
        uint32_t icc;
    };
    // The engine numbers more intents than ICC has: 17, 19 and 27 go to 1, and 11, 12, 18 and 26
    // go to 3. The others tried here, among them -1 and 99, fall back to 0 and raise no error.
    const Row rows[] = {{0, 0},  {1, 1},  {17, 1}, {19, 1}, {27, 1}, {2, 2},  {3, 3},  {11, 3},
                        {12, 3}, {18, 3}, {26, 3}, {9, 0},  {10, 0}, {20, 0}, {-1, 0}, {99, 0}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.engine);
        ProfileRef p;
        // The 77 is no ICC intent. It shows that the rows expecting 0 really write it and do not
        // just find the default.
        p->GetHeader().renderingIntent = 77;
        p->SetRenderingIntent(row.engine);
        EXPECT_EQ(p->GetHeader().renderingIntent, row.icc);
    }
}

TEST(VhICCProfileTest, ProfileID)
{
    ProfileRef p;
    uint8_t id[16];
    // Sixteen different bytes, so a reversed or shifted copy would show.
    for (int i = 0; i < 16; ++i)
        id[i] = uint8_t(0xA0 + i);
    p->SetProfileID(id);
    uint8_t out[16] = {};
    p->GetProfileID(out);
    EXPECT_EQ(std::memcmp(out, id, 16), 0);
    EXPECT_EQ(std::memcmp(p->GetHeader().profileID, id, 16), 0);
}

TEST(VhICCProfileTest, ProfileSpec)
{
    const fs::path file = VhTestFolder() / "gray.icc";
    fs::copy_file(VH_TEST_DATA_DIR "/filekinds/gray.icc", file,
                  fs::copy_options::overwrite_existing);

    VhICCProfileSpec fromFile{VhFileSpec(VhString(file.c_str()))};
    EXPECT_FALSE(fromFile.HasProfile());
    EXPECT_STREQ(fromFile.GetPath().CStr(), file.c_str());
    // GetProfile hands out a reference that the caller must release, both for a profile read from
    // the file and for one the spec holds. From a file it is a new object with a count of 1.
    VhICCProfile* read = fromFile.GetProfile();
    EXPECT_EQ(read->GetRefCount(), 1);
    EXPECT_GT(read->GetTagCount(), 0);
    EXPECT_NE(read->FindTag(Sig("kTRC")), nullptr);
    EXPECT_FALSE(fromFile.HasProfile()) << "a profile read from the file is not kept";
    read->Release();

    auto* profile = new VhICCProfile;
    {
        // With false the spec adds its own reference, 1 to 2. The copy makes 3 and the assigned
        // spec 4.
        VhICCProfileSpec retained(profile, false);
        EXPECT_EQ(profile->GetRefCount(), 2);
        VhICCProfileSpec copy(retained);
        EXPECT_EQ(profile->GetRefCount(), 3);
        VhICCProfileSpec assigned;
        assigned = copy;
        EXPECT_EQ(profile->GetRefCount(), 4);
        // The reference taken here is given back at once, so the count is 4 again. Assigning the
        // file spec then drops the one held by assigned, which leaves 3.
        VhICCProfile* held = assigned.GetProfile();
        EXPECT_EQ(held, profile);
        held->Release();
        assigned = fromFile;
        EXPECT_FALSE(assigned.HasProfile());
        EXPECT_EQ(profile->GetRefCount(), 3);
    }
    EXPECT_EQ(profile->GetRefCount(), 1);
    {
        // With true the spec takes over the test's reference. The Retain that follows is what
        // keeps the profile alive when the spec goes out of scope; without it the count read
        // afterwards would be that of a destroyed object.
        VhICCProfileSpec adopted(profile, true);
        profile->Retain();
        EXPECT_EQ(profile->GetRefCount(), 2);
    }
    EXPECT_EQ(profile->GetRefCount(), 1);
    profile->Release();

    // Building a spec for a missing file succeeds; the error comes when GetProfile tries to open
    // it.
    VhICCProfileSpec missing{VhFileSpec(VhString((file.string() + ".none").c_str()))};
    EXPECT_EQ(VhErrorCodeOf([&] { missing.GetProfile(); }), VhFileNotOpen);
}

TEST(VhICCProfileTest, DestructorReleasesTags)
{
    auto* p = new VhICCProfile;
    VhICCTag* tag = RawTag(Sig("targ"), Sig("text"));
    // Adding without adopt leaves the test one reference, so the tag outlives the profile and its
    // count can show that the destructor gave back exactly one.
    p->AddTag(tag, false);
    EXPECT_EQ(tag->GetRefCount(), 2);
    p->Release();
    EXPECT_EQ(tag->GetRefCount(), 1);
    tag->Release();
}
