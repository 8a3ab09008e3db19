/*
 * Checks reading, sorting, layout and writing of ICC profiles against literal bytes, second reads,
 * and results from md5 tools and LittleCMS. Data goes either through memory streams, with
 * ReadBytesInto and WriteToBytes, or through files, where a version-4 save also stores a profile
 * ID. Read modes 0, 1 and 2 take the header, the tag directory and everything; write flags 2 and 4
 * choose the version, and 0 keeps the header's. The offsets used throughout follow one layout: 128
 * header bytes, the tag count at 128, then 12-byte entries of signature, offset and size from 132,
 * then the elements.
 */
#include "VhICCProfile.h"

#include "VhBuffer.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhFile.h"
#include "VhICCProfileTestTools.h"
#include "VhICCTag.h"
#include "VhICCTagNumeric.h"
#include "VhICCTagText.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace VhICCTest;

namespace
{
VhFileSpec Spec(const fs::path& path)
{
    return VhFileSpec(VhString(path.c_str()));
}

// Reads profile bytes from memory; the error code, or 0 when the read succeeded.
int32_t ReadBytesInto(VhICCProfile& profile, const std::string& bytes, int32_t mode = 2)
{
    VhBuffer buffer(bytes.data(), uint32_t(bytes.size()));
    return VhErrorCodeOf([&] { profile.Read(buffer, mode); });
}

// Writes to memory, so the ID field at 84 comes out as zeros; a test that needs a stored ID has to
// go through WriteFile. The bytes are copied into the result because the buffer ends with this
// function.
std::string WriteToBytes(VhICCProfile& profile, int32_t flags = 0, bool sort = false)
{
    VhBuffer buffer;
    profile.Write(buffer, flags, sort);
    uint32_t size = 0;
    const uint8_t* data = buffer.GetData(&size);
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Gives an empty string both for a tag without data and for data of size 0, so comparing two
// results does not tell these cases apart. The 8 bytes of type and reserved space in front of an
// element are not part of the result.
std::string TagData(VhICCTag* tag)
{
    int32_t size = 0;
    const uint8_t* data = tag->GetData(&size, 0);
    return data ? std::string(reinterpret_cast<const char*>(data), size_t(size)) : std::string();
}

std::string Hex(const uint8_t* bytes, size_t n)
{
    std::string text;
    // Two digits and the terminating zero. The input is unsigned, so 0xF6 prints as f6 and is not
    // widened to a negative int, which would overflow the pair.
    char pair[3];
    for (size_t i = 0; i < n; ++i)
    {
        std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
        text += pair;
    }
    return text;
}

// The profile ID after ICC.1: MD5 of the file with flags, intent and ID taken as zero.
std::string HashlibProfileID(const fs::path& file)
{
    // Computed by a separate program, so that an error in the library's own MD5 or in its choice
    // of zeroed fields cannot cancel out. The slices are bytes 44 to 47, 64 to 67 and 84 to 99.
    const std::string line = "/usr/bin/python3 -c \"import hashlib,sys; "
                             "b=bytearray(open(sys.argv[1],'rb').read()); "
                             "b[44:48]=bytes(4); b[64:68]=bytes(4); b[84:100]=bytes(16); "
                             "print(hashlib.md5(b).hexdigest())\" " +
                             VhQuoted(file);
    const std::vector<std::string> lines = Lines(RunCommand(line));
    // If the command prints nothing, the empty string differs from any 32-digit ID, and the
    // caller's comparison fails instead of an index going out of range.
    return lines.empty() ? std::string() : lines[0];
}

std::string XYZData(uint32_t x, uint32_t y, uint32_t z)
{
    // The string starts empty and each Put32 has to extend it by four bytes. The values are
    // s15Fixed16 numbers: 0x10000 is 1.0 and 0xF6D6 is 63190 / 65536 = 0.9642.
    std::string data;
    Put32(data, 0, x);
    Put32(data, 4, y);
    Put32(data, 8, z);
    return data;
}

Element Text(const char* signature, const std::string& text)
{
    // The terminating zero belongs to the element and counts in its size: "free" gives 8 + 4 + 1 =
    // 13 bytes. It is added as a counted string, since a plain "\0" literal would append nothing.
    return {Sig(signature), MakeElement(Sig("text"), text + std::string(1, '\0'))};
}

// A tag whose element cannot be written: the write fails half-way through the file.
class BrokenTag : public VhICCTag
{
public:
    // Real data of four bytes lets the tag take part in the layout like any other; the failure
    // comes when its element is due to be written.
    BrokenTag() : VhICCTag(Sig("zzzz")) { SetData("abcd", 4, 0); }
    void Write(VhStream&) override { VH_THROW_MSG(VhFileWriteFailed, "disk full"); }
};
} // namespace

// Gives the header fields recognisable values, so that a swapped byte, a swapped word or a field
// at a wrong offset shows up in the comparison.
TEST(VhICCProfileFileTest, HeaderBytes)
{
    ProfileRef p;
    VhICCHeader& h = p->GetHeader();
    h.flags = 0x00010002;
    h.manufacturer = Sig("APPL");
    h.model = 0x12345678;
    h.attributes[0] = 0xA1A2A3A4;
    h.attributes[1] = 0xB1B2B3B4;
    h.renderingIntent = 3;
    const uint16_t date[6] = {2024, 3, 5, 9, 7, 59};
    std::memcpy(h.date, date, sizeof date);
    // A non-zero ID in memory makes the zeros expected at offset 84 meaningful: they must come
    // from the write, not from an unset field.
    for (int i = 0; i < 16; ++i)
        h.profileID[i] = uint8_t(i + 1);
    // The last of the 28 reserved bytes, at 100 + 27 = 127, is also the last byte of the header;
    // it shows that the reserved area is copied to its end.
    h.reserved[27] = 0x5A;
    const std::string bytes = WriteToBytes(*p);
    // 128 header bytes and the 4-byte tag count, with no entries behind them. The size field must
    // say the same: 0x84 is 132.
    ASSERT_EQ(bytes.size(), 132u);

    struct Row
    {
        const char* name;
        size_t offset;
        std::string expected;
    };
    // Literals with zero bytes carry an explicit length, because the string would otherwise stop
    // at the first zero. The date is six big-endian 16-bit numbers: 2024 is 07 E8 and 59 is 00 3B.
    const Row rows[] = {
        {"size", 0, std::string("\0\0\0\x84", 4)},
        {"CMM", 4, "MSFT"},
        {"version", 8, std::string("\x02\x40\0\0", 4)},
        {"class", 12, "mntr"},
        {"colour space", 16, "RGB "},
        {"PCS", 20, "XYZ "},
        {"date", 24, std::string("\x07\xE8\0\x03\0\x05\0\x09\0\x07\0\x3B", 12)},
        {"magic", 36, "acsp"},
        {"platform", 40, "MSFT"},
        {"flags", 44, std::string("\0\x01\0\x02", 4)},
        {"manufacturer", 48, "APPL"},
        {"model", 52, "\x12\x34\x56\x78"},
        {"attributes, high word first", 56, "\xA1\xA2\xA3\xA4\xB1\xB2\xB3\xB4"},
        {"intent", 64, std::string("\0\0\0\x03", 4)},
        {"illuminant", 68, std::string("\0\0\xF6\xD6\0\x01\0\0\0\0\xD3\x2D", 12)},
        {"creator", 80, "VnHt"},
        {"profile ID written as zero", 84, std::string(16, '\0')},
        {"reserved copied", 100, std::string(27, '\0') + "\x5A"},
        {"tag count", 128, std::string(4, '\0')},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Compared as hex text so that a failure prints readable digits for bytes that are not
        // characters.
        EXPECT_EQ(
            Hex(reinterpret_cast<const uint8_t*>(bytes.data()) + row.offset, row.expected.size()),
            Hex(reinterpret_cast<const uint8_t*>(row.expected.data()), row.expected.size()));
    }
    EXPECT_EQ(p->GetHeader().profileID[0], 1) << "the profile in memory keeps its ID";

    ProfileRef q;
    ASSERT_EQ(ReadBytesInto(*q, bytes), 0);
    VhICCHeader expected = p->GetHeader();
    // The ID is the one field expected to differ after the round trip. The comparison covers the
    // size as well, so the write must also have set the size in the header of p.
    std::memset(expected.profileID, 0, 16);
    EXPECT_EQ(std::memcmp(&q->GetHeader(), &expected, sizeof expected), 0);
}

TEST(VhICCProfileFileTest, ShortAndForeignData)
{
    const std::string valid = MakeProfile({});
    std::string foreign = valid;
    // The result is "acsP", which differs from the required "acsp" in the case of one letter; the
    // magic is compared exactly.
    foreign[36] = 'a';
    foreign[39] = 'P';
    struct Row
    {
        const char* name;
        std::string bytes;
        int32_t mode;
        int32_t code;
    };
    // The limits lie at the header: 127 bytes are refused even when just the header is wanted,
    // while 128 bytes are a complete profile without tags. With 130 bytes, two of the four count
    // bytes are there, and this also reads as no tags.
    const Row rows[] = {
        {"no bytes", "", 2, VhFormatErr},
        {"127 bytes", valid.substr(0, 127), 2, VhFormatErr},
        {"127 bytes, header only", valid.substr(0, 127), 0, VhFormatErr},
        {"wrong magic", foreign, 2, VhFormatErr},
        {"128 bytes, directory", valid.substr(0, 128), 1, 0},
        {"128 bytes, everything", valid.substr(0, 128), 2, 0},
        {"130 bytes: the count is cut", valid.substr(0, 130), 2, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ProfileRef p;
        // Put in before the read, so that a count of 0 afterwards proves the removal, also in the
        // rows where the read fails.
        p->SetTextTag(Sig("targ"), "left over");
        EXPECT_EQ(ReadBytesInto(*p, row.bytes, row.mode), row.code);
        EXPECT_EQ(p->GetTagCount(), 0) << "reading starts by removing every tag";
    }

    // The error names the stream.
    ProfileRef p;
    const fs::path file = VhTestFolder() / "cut.icc";
    VhWriteTestFile(file, valid.substr(0, 127));
    try
    {
        p->ReadFile(Spec(file), 2);
        // Without this line a read that raises no error would pass, since the checks sit in the
        // catch block.
        ADD_FAILURE() << "no error";
    }
    catch (const VhError& error)
    {
        EXPECT_EQ(error.GetCode(), VhFormatErr);
        EXPECT_NE(std::string(error.GetText()).find(file.string()), std::string::npos)
            << error.GetText();
    }
}

// The limit is 1000 tags. Counts with the top bit set must be refused too; read as signed numbers
// they would be negative and slip under a plain upper limit.
TEST(VhICCProfileFileTest, TagCountLimit)
{
    struct Row
    {
        const char* name;
        uint32_t count;
        int32_t code;
    };
    const Row rows[] = {
        {"1000 tags", 1000, 0},
        {"1001 tags", 1001, VhFormatErr},
        {"top bit set", 0x80000000u, VhFormatErr},
        {"all bits set", 0xFFFFFFFFu, VhFormatErr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // n table entries with their own signatures, all naming one 'text' element.
        const uint32_t n = std::min<uint32_t>(row.count, 1001);
        // At most 1001 entries are really built, however large the count claims to be. The row
        // with 1001 has a full table and valid elements, so its refusal comes from the limit and
        // not from missing data.
        std::string bytes = MakeProfile({});
        Put32(bytes, 128, row.count);
        // The shared element starts right behind the table: for 1000 entries at 132 + 12000 =
        // 12132.
        const uint32_t element = 132 + 12 * n;
        for (uint32_t i = 0; i < n; ++i)
        {
            // Each entry needs its own signature, because a repeated one replaces the earlier tag
            // and the final count would fall short of 1000.
            Put32(bytes, 132 + 12 * i, 0x54000000u + i);
            Put32(bytes, 136 + 12 * i, element);
            Put32(bytes, 140 + 12 * i, 12);
        }
        // 8 bytes of type and reserved space, three letters and the zero make the 12 bytes that
        // each entry names.
        bytes += MakeElement(Sig("text"), "abc") + std::string(1, '\0');
        ProfileRef p;
        EXPECT_EQ(ReadBytesInto(*p, bytes), row.code);
        if (row.code == 0)
        {
            EXPECT_EQ(p->GetTagCount(), int32_t(row.count));
        }
    }
}

TEST(VhICCProfileFileTest, DuplicateAndSharedEntries)
{
    // The four entries end at 132 + 48 = 180. The curve holds a count of 1 and the value 0x01CD,
    // which is 461 / 256, a gamma of about 1.8.
    std::string bytes = MakeProfile({
        {Sig("wtpt"), MakeElement(Sig("XYZ "), XYZData(1, 2, 3))},
        {Sig("rTRC"), MakeElement(Sig("curv"), std::string("\0\0\0\x01\x01\xCD", 6))},
        {Sig("wtpt"), MakeElement(Sig("XYZ "), XYZData(4, 5, 6))},
        Text("cprt", "free"),
    });
    // gTRC shares the element of rTRC.
    std::string shared = bytes.substr(132 + 12, 12);
    Put32(shared, 0, Sig("gTRC"));
    // Puts the fifth entry between the table and the elements: the header and count, the four old
    // entries, then the copy that kept the offset and size of rTRC but is called gTRC.
    std::string withShared = bytes.substr(0, 132) + bytes.substr(132, 48) + shared;
    Put32(withShared, 128, 5);
    // Every offset moves by the extra entry.
    for (int i = 0; i < 5; ++i)
        Put32(withShared, 136 + 12 * i, Get32(withShared, 136 + 12 * i) + 12);
    // The elements used to start at 180 and now start at 192, which is why 12 was added to the
    // offset of each entry, the shared one included.
    withShared += bytes.substr(132 + 48);

    ProfileRef p;
    ASSERT_EQ(ReadBytesInto(*p, withShared), 0);
    EXPECT_EQ(TagSignatures(*p),
              (std::vector<uint32_t>{Sig("rTRC"), Sig("wtpt"), Sig("cprt"), Sig("gTRC")}))
        << "the later 'wtpt' replaces the earlier and goes to the end";
    EXPECT_EQ(TagData(p->FindTag(Sig("wtpt"))), XYZData(4, 5, 6));
    VhICCTag* red = p->FindTag(Sig("rTRC"));
    VhICCTag* green = p->FindTag(Sig("gTRC"));
    // Two entries for one element become two tag objects, each with its own data, so that changing
    // or removing one leaves the other alone. The equal offsets record that they came from the
    // same place.
    EXPECT_NE(red, green);
    EXPECT_EQ(TagData(red), TagData(green));
    EXPECT_EQ(red->GetOffset(), green->GetOffset());

    // Written back, each tag has an element of its own.
    const std::string written = WriteToBytes(*p);
    ProfileRef q;
    ASSERT_EQ(ReadBytesInto(*q, written), 0);
    EXPECT_NE(q->FindTag(Sig("rTRC"))->GetOffset(), q->FindTag(Sig("gTRC"))->GetOffset());
    EXPECT_EQ(TagData(q->FindTag(Sig("gTRC"))), TagData(red));
    EXPECT_EQ(Get32(written, 0), uint32_t(written.size()));
}

TEST(VhICCProfileFileTest, EmbeddedProfile)
{
    const std::string profile = MakeProfile({
        {Sig("wtpt"), MakeElement(Sig("XYZ "), XYZData(0xF6D6, 0x10000, 0xD32D))},
        Text("cprt", "embedded"),
    });
    // Bytes that belong to no profile stand before and after it. Tag offsets count from the start
    // of the profile, so a reader that took them from the start of the stream would land in the
    // filler.
    const std::string bytes = std::string(1000, '\xEE') + profile + std::string(50, '\xEE');
    VhBuffer buffer(bytes.data(), uint32_t(bytes.size()));
    buffer.Seek(1000, VhSeekStart);
    ProfileRef p;
    p->Read(buffer, 2);
    VhString text;
    EXPECT_STREQ(p->GetTagText(text, Sig("cprt")).CStr(), "embedded");
    EXPECT_EQ(TagData(p->FindTag(Sig("wtpt"))), XYZData(0xF6D6, 0x10000, 0xD32D));
    // The position is where the header ends: 1000 + 128 = 1128. For the plain file below the
    // profile starts at 0, which gives 128.
    EXPECT_STREQ(p->GetSourceName(text).CStr(), "VhStream\tPos:1128");

    const fs::path file = VhTestFolder() / "plain.icc";
    VhWriteTestFile(file, profile);
    // The same object is read again, so the source name and the tags must now describe the file
    // and not the buffer.
    p->ReadFile(Spec(file), 1);
    EXPECT_EQ(p->GetSourceName(text), VhString(("VhFile\t" + file.string() + "\tPos:128").c_str()));
    EXPECT_EQ(p->GetTagCount(), 2);
    EXPECT_EQ(p->FindTag(Sig("cprt"))->GetDataSize(), 0) << "mode 1 reads no data";
}

TEST(VhICCProfileFileTest, NColourSpaces)
{
    struct Row
    {
        const char* stored;
        const char* read;
    };
    // The last character is a hexadecimal channel count from 1 to F, which moves to the front:
    // MCHA becomes ACLR, ten channels. G is no such digit and 0 is no channel count, so both stay
    // as stored, as do names of another form.
    const Row rows[] = {{"MCHA", "ACLR"}, {"MCH6", "6CLR"}, {"MCH1", "1CLR"}, {"MCHF", "FCLR"},
                        {"MCHG", "MCHG"}, {"MCH0", "MCH0"}, {"CMYK", "CMYK"}, {"6CLR", "6CLR"}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.stored);
        std::string bytes = MakeProfile({});
        Put32(bytes, 16, Sig(row.stored));
        Put32(bytes, 20, Sig(row.stored));
        ProfileRef p;
        ASSERT_EQ(ReadBytesInto(*p, bytes, 0), 0);
        EXPECT_EQ(p->GetHeader().colorSpace, Sig(row.read));
        EXPECT_EQ(p->GetHeader().pcs, Sig(row.read));
    }
}

// Sorting goes by rank and must be stable: unlisted signatures share one rank behind all listed
// ones, so just their original order separates them.
TEST(VhICCProfileFileTest, SortOrder)
{
    struct Row
    {
        const char* name;
        std::vector<const char*> before;
        std::vector<const char*> after;
    };
    const Row rows[] = {
        {"unlisted tags keep their order", {"U1  ", "U2  ", "desc"}, {"desc", "U1  ", "U2  "}},
        {"unlisted among listed", {"zzzz", "B2A0", "chad", "A2B0", "U1  ", "desc"},
         {"desc", "A2B0", "B2A0", "zzzz", "chad", "U1  "}},
        {"canonical order",
         {"gamt", "B2A2", "B2A1", "B2A0", "A2B2", "A2B1", "A2B0", "bTRC", "gTRC", "rTRC", "bXYZ",
          "gXYZ", "rXYZ", "kTRC", "bkpt", "wtpt", "cprt", "desc"},
         {"desc", "cprt", "wtpt", "bkpt", "kTRC", "rXYZ", "gXYZ", "bXYZ", "rTRC", "gTRC", "bTRC",
          "A2B0", "A2B1", "A2B2", "B2A0", "B2A1", "B2A2", "gamt"}},
        {"sorted stays", {"desc", "wtpt", "zzzz"}, {"desc", "wtpt", "zzzz"}},
        {"one tag", {"zzzz"}, {"zzzz"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ProfileRef p;
        for (const char* signature : row.before)
            p->SetTextTag(Sig(signature), "x");
        p->SortTags();
        std::vector<uint32_t> expected;
        for (const char* signature : row.after)
            expected.push_back(Sig(signature));
        EXPECT_EQ(TagSignatures(*p), expected);
    }
    // The 18 listed signatures have the ranks 0 to 17 in the canonical order above, and any other
    // signature gets 18.
    EXPECT_EQ(VhICCProfileBasic::TagRank(Sig("desc")), 0);
    EXPECT_EQ(VhICCProfileBasic::TagRank(Sig("gamt")), 17);
    EXPECT_EQ(VhICCProfileBasic::TagRank(Sig("chad")), 18);
}

TEST(VhICCProfileFileTest, Layout)
{
    struct Row
    {
        const char* name;
        std::vector<int32_t> dataSizes;
        std::vector<uint32_t> offsets;
        uint32_t size;
    };
    // Three entries end the table at 132 + 36 = 168. In the first row the elements take 8 + 12 =
    // 20, 8 + 5 = 13 and 8 bytes: 168 + 20 = 188, 188 + 13 = 201 padded to 204, and 204 + 8 = 212.
    // The last element is padded as well, as the third row shows: 192 + 9 = 201 becomes 204.
    const Row rows[] = {
        {"elements of 20, 13 and 8 bytes", {12, 5, 0}, {168, 188, 204}, 212},
        {"no tags", {}, {}, 132},
        {"padding of 1, 2 and 3", {3, 2, 1}, {168, 180, 192}, 204},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ProfileRef p;
        for (size_t i = 0; i < row.dataSizes.size(); ++i)
        {
            VhICCTag* tag = CreateICCTag(Sig("bina"), 0x54000000u + uint32_t(i));
            // The source is null because the layout depends on the size alone; the content does
            // not matter here.
            tag->SetData(nullptr, row.dataSizes[i], 0);
            p->AddTag(tag, true);
        }
        p->LayoutTags();
        for (size_t i = 0; i < row.offsets.size(); ++i)
            EXPECT_EQ(p->GetTagAt(int32_t(i))->GetOffset(), row.offsets[i]);
        EXPECT_EQ(p->GetHeader().size, row.size);
        EXPECT_EQ(WriteToBytes(*p).size(), size_t(row.size)) << "the layout is what is written";
    }
}

TEST(VhICCProfileFileTest, CanonicalFileRoundTrip)
{
    // The text record says 4 bytes at offset 0x1C = 28, counted from the start of the element: 8
    // bytes of type and reserved space plus 20 of count, record size and record. The literal is
    // split before "enUS" because the e would otherwise be read as a further digit of \x0C.
    const std::string bytes = MakeProfile(
        {
            {Sig("desc"), MakeElement(Sig("mluc"), std::string("\0\0\0\x01\0\0\0\x0C"
                                                               "enUS\0\0\0\x04\0\0\0\x1C\0H\0i",
                                                               24))},
            Text("targ", "odd"),
            {Sig("wtpt"), MakeElement(Sig("XYZ "), XYZData(0xF6D6, 0x10000, 0xD32D))},
            {Sig("priv"), MakeElement(Sig("priv"), "\x01\x02\x03")},
        },
        0x04200000);
    ProfileRef p;
    ASSERT_EQ(ReadBytesInto(*p, bytes), 0);
    // Equal to the last byte, so the write may not sort the tags, change the version or pad
    // differently. The three data bytes of 'priv' make an element of 11 bytes, which needs one
    // byte of padding.
    EXPECT_EQ(WriteToBytes(*p), bytes);
    VhString text;
    EXPECT_STREQ(p->GetDescription(text).CStr(), "Hi");
    // A type that the library has no class for must keep its type signature along with its data.
    EXPECT_EQ(p->FindTag(Sig("priv"))->GetType(), Sig("priv"));
}

TEST(VhICCProfileFileTest, ShortElementsAreWrittenWhole)
{
    // Elements of 0 and 4 bytes: the first reads nothing, the second only its type.
    std::string bytes = MakeProfile({
        {Sig("zer0"), MakeElement(Sig("text"), "")},
        {Sig("four"), MakeElement(Sig("sig "), "")},
        Text("cprt", "after"),
    });
    // The size fields of entries 0 and 1 are at 132 + 8 = 140 and 144 + 8 = 152. The elements
    // themselves stay 8 bytes long in the data; just the table claims less.
    Put32(bytes, 140, 0);
    Put32(bytes, 152, 4);
    ProfileRef p;
    ASSERT_EQ(ReadBytesInto(*p, bytes), 0);
    const std::string written = WriteToBytes(*p);
    ProfileRef q;
    ASSERT_EQ(ReadBytesInto(*q, written), 0);
    EXPECT_EQ(TagSignatures(*q), TagSignatures(*p));
    for (int32_t i = 0; i < q->GetTagCount(); ++i)
    {
        VhICCTag* tag = q->GetTagAt(i);
        SCOPED_TRACE(tag->GetSignature());
        // After the write each element has its full 8 leading bytes, even where the source had 0
        // or 4, so the table of the new profile describes complete elements.
        EXPECT_EQ(tag->GetElementSize(), tag->GetDataSize() + 8);
        EXPECT_EQ(tag->GetOffset() % 4, 0u);
    }
    VhString text;
    EXPECT_STREQ(q->GetTagText(text, Sig("cprt")).CStr(), "after");
    EXPECT_EQ(q->FindTag(Sig("four"))->GetType(), Sig("sig "));
}

TEST(VhICCProfileFileTest, OffsetsAndSizesOutsideTheData)
{
    const std::string good = MakeProfile({
        Text("cprt", "a text of some length"),
        {Sig("wtpt"), MakeElement(Sig("XYZ "), XYZData(1, 2, 3))},
    });
    const uint32_t length = uint32_t(good.size());
    struct Row
    {
        const char* name;
        size_t at;
        uint32_t value;
    };
    // Entry 1: offset at 148, size at 152.
    const Row rows[] = {
        {"offset past the end", 148, length},   {"offset far away", 148, 0xFFFFFFF0u},
        {"size past the end", 152, length},     {"size of 4 GiB", 152, 0xFFFFFFFFu},
        {"size above 2 GiB", 152, 0x80000000u}, {"offset and size wrap 32 bits", 148, 0xFFFFFFFCu},
        {"count beyond the table", 128, 40},    {"count 1000 beyond the data", 128, 1000},
    };
    // The counts fail for lack of data: 40 entries would need 132 + 480 = 612 bytes, more than
    // this small profile has, and 1000 is within the tag limit but needs 12132.
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::string bytes = good;
        Put32(bytes, row.at, row.value);
        // This row needs both fields: 0xFFFFFFFC + 0x10 is 0x0C in 32 bits, a small number that a
        // check of the wrapped sum would accept.
        if (std::string(row.name) == "offset and size wrap 32 bits") Put32(bytes, 152, 0x10);
        // Mode 1 reads no tag data, yet it must refuse the same entries, so the ranges are checked
        // while the directory is read.
        for (int32_t mode : {1, 2})
        {
            ProfileRef p;
            EXPECT_EQ(ReadBytesInto(*p, bytes, mode), VhFormatErr) << "mode " << mode;
        }
    }
    // The last element has 8 + 12 = 20 bytes and no padding, so losing a single byte already cuts
    // real data. The cuts at 140, 143 and 150 fall inside the table, which runs from 132 to 156.
    for (uint32_t cut : {length - 1, length - 12, 140u, 143u, 150u})
    {
        SCOPED_TRACE(cut);
        ProfileRef p;
        EXPECT_EQ(ReadBytesInto(*p, good.substr(0, cut)), VhFormatErr);
    }
    // A header that only claims the profile is smaller does not matter: the data are there.
    std::string claimed = good;
    Put32(claimed, 0, 10);
    ProfileRef p;
    EXPECT_EQ(ReadBytesInto(*p, claimed), 0);
}

TEST(VhICCProfileFileTest, ProfileIDOfWrittenFiles)
{
    const fs::path folder = VhTestFolder();
    ProfileRef p;
    VhICCHeader& h = p->GetHeader();
    // A header that LittleCMS writes back unchanged, so that cmsMD5computeID sees our bytes.
    h.cmm = Sig("lcms");
    h.platform = Sig("APPL");
    h.creator = Sig("lcms");
    h.renderingIntent = 1;
    p->SetDescriptionTag("ID test");
    p->SetCopyrightTag("No copyright");
    p->SetXYZTag(Sig("wtpt"), VhVector(3, VhColorTypeXYZ, 96.42, 100.0, 82.49));
    // The old ID in memory must neither reach the file nor be changed by the save; the last check
    // of this test compares it again.
    uint8_t stale[16];
    std::memset(stale, 0x77, 16);
    p->SetProfileID(stale);

    const fs::path v4 = folder / "v4.icc";
    p->WriteFile(Spec(v4), 4, true);
    const std::string bytes = VhReadTestFile(v4);
    ASSERT_GE(bytes.size(), 132u);
    const std::string stored = Hex(reinterpret_cast<const uint8_t*>(bytes.data()) + 84, 16);
    // Checked on its own, because a save that skipped the ID would leave 32 zeros in this field.
    EXPECT_NE(stored, std::string(32, '0'));
    EXPECT_EQ(stored, HashlibProfileID(v4));
    const std::vector<std::string> lcms = Oracle("id", {v4});
    ASSERT_EQ(lcms.size(), 1u);
    EXPECT_EQ(stored, lcms[0]) << "LittleCMS cmsMD5computeID";
    uint8_t id[16], digest[16];
    // The digest of the ID treats the stored ID as zero, so computing it from the finished file
    // gives the value already stored there. The plain digest covers the file as it is and matches
    // md5sum.
    VhComputeProfileFileDigests(Spec(v4), id, digest);
    EXPECT_EQ(Hex(id, 16), stored);
    EXPECT_EQ(Hex(digest, 16), Lines(RunCommand("md5sum " + VhQuoted(v4))).at(0).substr(0, 32));

    // Flags and intent do not take part in the ID; the attributes do.
    h.flags = 0x00000003;
    h.renderingIntent = 2;
    const fs::path flagged = folder / "flagged.icc";
    // With flags 0 the header keeps the version 4 set by the previous save. The ID covers the
    // version bytes, so it can equal the first one just because of that.
    p->WriteFile(Spec(flagged), 0, false);
    // The file content is a temporary that lives until the end of the full expression, so the
    // pointer stays valid while Hex reads it.
    EXPECT_EQ(Hex(reinterpret_cast<const uint8_t*>(VhReadTestFile(flagged).data()) + 84, 16),
              stored);
    EXPECT_EQ(HashlibProfileID(flagged), stored);
    // The attributes at 56 to 63 are outside the zeroed ranges, so this single bit has to give a
    // new ID.
    h.attributes[1] = 1;
    const fs::path attributed = folder / "attributed.icc";
    p->WriteFile(Spec(attributed), 0, false);
    EXPECT_EQ(Hex(reinterpret_cast<const uint8_t*>(VhReadTestFile(attributed).data()) + 84, 16),
              HashlibProfileID(attributed));
    EXPECT_NE(HashlibProfileID(attributed), stored);

    // Streams and version-2 files keep a zero ID.
    EXPECT_EQ(WriteToBytes(*p, 4).substr(84, 16), std::string(16, '\0'));
    const fs::path v2 = folder / "v2.icc";
    p->WriteFile(Spec(v2), 2, true);
    EXPECT_EQ(VhReadTestFile(v2).substr(84, 16), std::string(16, '\0'));
    EXPECT_EQ(std::memcmp(p->GetHeader().profileID, stale, 16), 0) << "memory keeps its own ID";
}

TEST(VhICCProfileFileTest, DigestsOfStreams)
{
    std::string bytes = MakeProfile({Text("cprt", "digest")});
    VhBuffer buffer(bytes.data(), uint32_t(bytes.size()));
    uint8_t id[16], digest[16], idOnly[16];
    VhComputeProfileDigests(buffer, id, digest);
    // The same buffer is used again without a seek, so equal IDs also show that the result does
    // not depend on where the first call left the stream. Passing null skips the plain digest.
    VhComputeProfileDigests(buffer, idOnly, nullptr);
    EXPECT_EQ(Hex(id, 16), Hex(idOnly, 16));
    // The flags, intent and ID bytes change the plain digest only.
    for (size_t at : {44u, 64u, 84u, 96u})
    {
        SCOPED_TRACE(at);
        std::string changed = bytes;
        // The last byte of each 4-byte field: 47, 67, 87 and 99. The last two lie in the ID, and
        // 99 is its final byte, so a range that ends too early is noticed.
        changed[at + 3] = '\x01';
        VhBuffer other(changed.data(), uint32_t(changed.size()));
        uint8_t id2[16], digest2[16];
        VhComputeProfileDigests(other, id2, digest2);
        EXPECT_EQ(Hex(id2, 16), Hex(id, 16));
        EXPECT_NE(Hex(digest2, 16), Hex(digest, 16));
    }
    std::string changed = bytes;
    // The first byte of the attributes, which does count towards the ID.
    changed[56] = '\x01';
    VhBuffer other(changed.data(), uint32_t(changed.size()));
    uint8_t id2[16];
    VhComputeProfileDigests(other, id2, nullptr);
    EXPECT_NE(Hex(id2, 16), Hex(id, 16));
}

TEST(VhICCProfileFileTest, FailedSavesKeepTheOldFile)
{
    const fs::path folder = VhTestFolder();
    const fs::path target = folder / "kept.icc";
    const std::string old = MakeProfile({Text("cprt", "old")});
    VhWriteTestFile(target, old);

    ProfileRef p;
    p->SetTextTag(Sig("cprt"), "new");
    // Added after 'cprt' and saved unsorted, so the error comes when part of the new profile has
    // already been written. The target may not have been touched by then.
    p->AddTag(new BrokenTag, true);
    try
    {
        p->WriteFile(Spec(target), 4, false);
        ADD_FAILURE() << "no error";
    }
    catch (const VhError& error)
    {
        EXPECT_EQ(error.GetCode(), VhFileWriteFailed);
    }
    EXPECT_EQ(VhReadTestFile(target), old);
    // The whole folder is listed, so a leftover would be found under any name.
    EXPECT_EQ(VhFolderEntries(folder), std::vector<std::string>{"kept.icc"}) << "no temporary file";

    // A read-only file is not replaced.
    p->RemoveTag(Sig("zzzz"));
    // Renaming a file over another needs write permission for the folder, not for the file it
    // replaces. The save therefore has to look at the target's own permissions to refuse this.
    ASSERT_EQ(chmod(target.c_str(), 0444), 0);
    EXPECT_EQ(VhErrorCodeOf([&] { p->WriteFile(Spec(target), 4, false); }), VhFileNotOpen);
    EXPECT_EQ(VhReadTestFile(target), old);
    // The mode 0640 differs from the 0644 that new files commonly get, which lets the check at the
    // end tell kept permissions from default ones.
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);

    // A folder that does not exist.
    EXPECT_EQ(VhErrorCodeOf([&] { p->WriteFile(Spec(folder / "none" / "x.icc"), 0, false); }),
              VhFileNotOpen);

    // The successful save replaces the file whole and keeps its permissions.
    p->WriteFile(Spec(target), 4, false);
    ProfileRef q;
    q->ReadFile(Spec(target), 2);
    VhString text;
    EXPECT_STREQ(q->GetTagText(text, Sig("cprt")).CStr(), "new");
    struct stat info;
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    // The mask removes the file type bits and leaves the nine permission bits.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(VhFolderEntries(folder), std::vector<std::string>{"kept.icc"});
}

TEST(VhICCProfileFileTest, SaveThroughASymbolicLink)
{
    const fs::path folder = VhTestFolder();
    const fs::path target = folder / "real.icc";
    const fs::path link = folder / "link.icc";
    VhWriteTestFile(target, MakeProfile({}));
    // Creating a link fails if the name exists, so one left by an earlier run is removed first;
    // removing a missing file is no error.
    fs::remove(link);
    fs::create_symlink(target, link);
    ProfileRef p;
    p->SetTextTag(Sig("cprt"), "through the link");
    p->WriteFile(Spec(link), 2, false);
    // Replacing the file by a rename onto the link's own name would turn the link into a plain
    // file and leave the target old. The save has to resolve the link first, and the read of the
    // target below confirms the other half.
    EXPECT_TRUE(fs::is_symlink(link));
    ProfileRef q;
    q->ReadFile(Spec(target), 2);
    VhString text;
    EXPECT_STREQ(q->GetTagText(text, Sig("cprt")).CStr(), "through the link");
}

TEST(VhICCProfileFileTest, WriteProfileIDNeedsAProfileFile)
{
    const fs::path folder = VhTestFolder();
    const fs::path missing = folder / "missing.icc";
    // Writing an ID changes an existing file in place, so opening must not create one.
    EXPECT_THROW(VhWriteProfileID(Spec(missing)), VhError);
    EXPECT_FALSE(fs::exists(missing)) << "no file is created";
    const fs::path tiny = folder / "tiny.icc";
    // Five bytes are less than a header. A write at offset 84 would extend the file, so its length
    // has to be checked before anything is stored.
    VhWriteTestFile(tiny, "short");
    EXPECT_THROW(VhWriteProfileID(Spec(tiny)), VhError);
    EXPECT_EQ(VhReadTestFile(tiny), "short");
}

TEST(VhICCProfileFileTest, WriteIntoTheColourFolder)
{
    // The name is relative and the folder kind supplies the directory. The same spec serves for
    // writing, for reading and for finding the path.
    const VhFileSpec spec(VhString("VhInstallTest.icc"), VhFolderKindInstalledProfiles);
    ProfileRef p;
    p->SetDescriptionTag("Installed");
    p->WriteFile(spec, 4, true);
    const fs::path written(spec.GetPath().CStr());
    EXPECT_EQ(written.parent_path(), VhTestHome() / ".local/share/icc");
    ProfileRef q;
    q->ReadFile(spec, 2);
    VhString text;
    EXPECT_STREQ(q->GetDescription(text).CStr(), "Installed");
    // The folder may hold other profiles, so the names are checked one by one instead of comparing
    // the whole list; a name with a leading dot counts as a leftover.
    for (const std::string& name : VhFolderEntries(written.parent_path()))
        EXPECT_NE(name[0], '.') << "no temporary file is left: " << name;
}

TEST(VhICCProfileFileTest, VersionSwitchReadsTheSameTextInLittleCMS)
{
    struct Row
    {
        const char* name;
        int32_t flags;
        const char* description;
        const char* copyright;
    };
    // A version-2 description is Mac Roman in the part that LittleCMS 2.14 reads, so its text
    // stays within what Mac Roman holds; a version-4 one is UTF-16.
    const Row rows[] = {
        {"version 2", 2, "Gr\xC3\xBCn \xC3\x86r\xC3\xB8 \xC2\xA9 \xC3\xA9t\xC3\xA9",
         "Copyright \xC2\xA9 Varnholt"},
        {"version 4", 4, "Gr\xC3\xBCn \xE2\x80\x93 \xE6\x97\xA5\xE6\x9C\xAC \xE2\x9C\x93",
         "\xC2\xA9 Varnholt"},
    };
    const fs::path folder = VhTestFolder();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Built as version 4, written as the row's version; then switched to the other version
        // and back.
        ProfileRef p;
        p->SetDescriptionTag(row.description);
        p->SetCopyrightTag(row.copyright);
        p->SetXYZTag(Sig("wtpt"), VhVector(3, VhColorTypeXYZ, 96.42, 100.0, 82.49));
        const std::vector<fs::path> files = {folder / (std::string(row.name) + ".icc"),
                                             folder / (std::string(row.name) + " twice.icc")};
        p->WriteFile(Spec(files[0]), row.flags, true);
        ProfileRef q;
        q->ReadFile(Spec(files[0]), 2);
        // The version decides the tag types: plain 'desc' and 'text' for version 2, 'mluc' for
        // both in version 4. The row's flags were applied on writing, so the types seen after
        // reading show that the tags were converted.
        EXPECT_EQ(q->FindTag(Sig("desc"))->GetType(), row.flags == 2 ? Sig("desc") : Sig("mluc"));
        EXPECT_EQ(q->FindTag(Sig("cprt"))->GetType(), row.flags == 2 ? Sig("text") : Sig("mluc"));
        // 6 - flags gives the other version: 2 becomes 4 and 4 becomes 2. The version-4 row thus
        // passes through a version-2 file, and its Japanese characters must survive there although
        // Mac Roman lacks them.
        q->WriteFile(Spec(files[1]), 6 - row.flags, false);
        q->ReadFile(Spec(files[1]), 2);
        q->WriteFile(Spec(files[1]), row.flags, false);
        q->ReadFile(Spec(files[1]), 2);
        VhString text;
        EXPECT_STREQ(q->GetDescription(text).CStr(), row.description);
        EXPECT_STREQ(q->GetTagText(text, Sig("cprt")).CStr(), row.copyright);

        VhString description(row.description);
        if (row.flags == 2)
        {
            // LittleCMS hands back the version-2 description as the Mac Roman bytes of the file,
            // so the expectation is converted to match: the two UTF-8 bytes C3 BC become the
            // single byte 9F.
            description = description.UTF8ToMacRoman();
            // Makes sure that the expectation itself lost no character in the conversion;
            // otherwise a damaged text could compare as equal.
            ASSERT_STREQ(description.MacRomanToUTF8().CStr(), row.description);
        }
        for (const fs::path& file : files)
        {
            SCOPED_TRACE(file.filename().string());
            const std::vector<std::string> lines = Oracle("text", {file});
            ASSERT_EQ(lines.size(), 2u);
            EXPECT_EQ(lines[0], Hex(reinterpret_cast<const uint8_t*>(description.CStr()),
                                    size_t(description.Length())));
            EXPECT_EQ(lines[1], Hex(reinterpret_cast<const uint8_t*>(row.copyright),
                                    std::strlen(row.copyright)));
        }
    }
}

// The colourant table's Lab values in a written file, as LittleCMS reads the tag: its PCS words
// unconverted.
std::vector<std::array<uint16_t, 3>> ColorantWords(const fs::path& file)
{
    std::vector<std::array<uint16_t, 3>> words;
    cmsHPROFILE h = cmsOpenProfileFromFile(file.c_str(), "r");
    // A file that cannot be opened gives an empty result, as does a missing table through the test
    // of list in the loop. Callers check the number of rows before they use one.
    if (!h) return words;
    auto* list = static_cast<cmsNAMEDCOLORLIST*>(cmsReadTag(h, cmsSigColorantTableTag));
    for (cmsUInt32Number i = 0; list && i < cmsNamedColorCount(list); ++i)
    {
        std::array<uint16_t, 3> pcs{};
        // The raw 16-bit PCS words are copied out here. The list belongs to the profile handle, so
        // the handle may be closed only after the loop, and the list is not freed separately.
        cmsNamedColorInfo(list, i, nullptr, nullptr, nullptr, pcs.data(), nullptr);
        words.push_back(pcs);
    }
    cmsCloseProfile(h);
    return words;
}

TEST(VhICCProfileFileTest, ColorantValuesTakeThePCSEncodingOfTheVersion)
{
    struct Row
    {
        const char* name;
        int32_t flags;
        // Paper white as ICC.1 codes it: legacy L* 100 at 0xFF00, version 4 at 0xFFFF.
        std::array<uint16_t, 3> white;
        // LittleCMS has one decoder for each encoding; using the one of the wrong version would
        // shift the values, so each row brings its own.
        void (*decode)(cmsCIELab*, const cmsUInt16Number*);
    };
    const Row rows[] = {
        {"version 2", 2, {0xFF00, 0x8000, 0x8000}, cmsLabEncoded2FloatV2},
        {"version 4", 4, {0xFFFF, 0x8080, 0x8080}, cmsLabEncoded2Float},
    };
    // The colours tell the encodings apart. L* 47.5 is 47.5 * 652.8 = 31008 = 0x7920 in the legacy
    // form and 47.5 * 655.35 = 31129 = 0x7999 in version 4. The last colour lies close to both
    // ends of the a* and b* range.
    const VhVector colours[] = {VhVector(3, VhColorTypeLab, 100.0, 0.0, 0.0),
                                VhVector(3, VhColorTypeLab, 47.5, 68.25, -48.0),
                                VhVector(3, VhColorTypeLab, 12.0, -127.5, 126.5)};
    const fs::path folder = VhTestFolder();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ProfileRef p;
        VhICCHeader& header = p->GetHeader();
        header.deviceClass = VhICCClassPrinter;
        header.colorSpace = Sig("CMY ");
        // The words of the table are coded in the connection space of the profile, so the header
        // must say Lab before the values are set.
        header.pcs = Sig("Lab ");
        auto* table = new VhColorantTableTag(VhICCSigColorantTable);
        p->AddTag(table, true);
        table->SetCount(3);
        for (int32_t i = 0; i < 3; ++i)
            table->SetPCSValue(i, colours[i]);
        // Written as the row's version, read, written as the other version and back.
        const fs::path once = folder / (std::string(row.name) + ".icc");
        const fs::path other = folder / (std::string(row.name) + " other.icc");
        const fs::path back = folder / (std::string(row.name) + " back.icc");
        p->WriteFile(Spec(once), row.flags, true);
        ProfileRef q;
        q->ReadFile(Spec(once), 2);
        q->WriteFile(Spec(other), 6 - row.flags, true);
        q->ReadFile(Spec(other), 2);
        q->WriteFile(Spec(back), row.flags, true);
        q->ReadFile(Spec(back), 2);
        // Fetched after the last ReadFile, because each read removes the tags of q and would leave
        // an earlier pointer dangling.
        auto* read = static_cast<VhColorantTableTag*>(
            q->FindTag(VhICCSigColorantTable)->CastTo("VhColorantTableTag"));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->HasVersion4Encoding(), row.flags == 4);
        // Both files have the row's version, one written directly and one after a detour through
        // the other version, so an encoding applied twice or not at all shows in the second.
        for (const fs::path& file : {once, back})
        {
            SCOPED_TRACE(file.filename().string());
            const auto words = ColorantWords(file);
            ASSERT_EQ(words.size(), 3u);
            EXPECT_EQ(words[0], row.white);
            for (int32_t i = 0; i < 3; ++i)
            {
                cmsCIELab lab{};
                row.decode(&lab, words[size_t(i)].data());
                // One step of a* or b* is about 1/256 = 0.0039, so the tolerance admits no more
                // than one step of rounding.
                EXPECT_NEAR(lab.L, colours[i][0], 0.004);
                EXPECT_NEAR(lab.a, colours[i][1], 0.004);
                EXPECT_NEAR(lab.b, colours[i][2], 0.004);
                const VhVector value = read->GetPCSValue(i, VhColorTypeLab);
                for (int32_t c = 0; c < 3; ++c)
                    EXPECT_NEAR(value[c], colours[i][c], 0.004);
            }
        }
    }
}

// Every profile of the test-dependency packages is read, written back and read again: the same
// header (size and ID aside), the same tags in the same order, the same bytes in every tag; and
// LittleCMS reads and transforms the written file as it does the package's file. The profiles
// made from FOGRA29 data go the same way.
TEST(VhICCProfileFileTest, CorpusRoundTrip)
{
    std::vector<fs::path> corpus = CorpusFiles();
    for (const fs::path& file : GeneratedLutProfiles())
        corpus.push_back(file);
    // An empty list would let the loop pass without testing anything.
    ASSERT_FALSE(corpus.empty());
    const fs::path folder = VhTestFolder();
    std::vector<fs::path> pairs;
    for (size_t i = 0; i < corpus.size(); ++i)
    {
        const fs::path& original = corpus[i];
        SCOPED_TRACE(original.string());
        ProfileRef a;
        a->ReadFile(Spec(original), 2);
        // The index keeps files of the same name from different folders apart.
        const fs::path copy = folder / (std::to_string(i) + "-" + original.filename().string());
        a->WriteFile(Spec(copy), 0, false);
        ProfileRef b;
        b->ReadFile(Spec(copy), 2);
        // The reference is a fresh read of the original rather than a, since saving may change the
        // object that is saved.
        ProfileRef c;
        c->ReadFile(Spec(original), 2);

        VhICCHeader expected = c->GetHeader();
        VhICCHeader got = b->GetHeader();
        EXPECT_EQ(got.size, uint32_t(fs::file_size(copy)));
        const bool version4 = expected.version >= 0x04000000;
        uint8_t id[16] = {};
        // Below version 4 the ID array stays zero, which is then the expected content of the
        // field.
        if (version4) VhComputeProfileFileDigests(Spec(copy), id, nullptr);
        EXPECT_EQ(Hex(got.profileID, 16), Hex(id, 16));
        // The size may differ, as when the original shares elements between tags or pads them
        // differently. It was compared with the real file size above, so it can be left out here.
        expected.size = got.size = 0;
        std::memset(expected.profileID, 0, 16);
        std::memset(got.profileID, 0, 16);
        EXPECT_EQ(std::memcmp(&expected, &got, sizeof got), 0) << "header";

        ASSERT_EQ(TagSignatures(*b), TagSignatures(*c));
        for (int32_t t = 0; t < b->GetTagCount(); ++t)
        {
            VhICCTag* before = c->GetTagAt(t);
            VhICCTag* after = b->GetTagAt(t);
            SCOPED_TRACE(VhString().SetFourCC(before->GetSignature()).CStr());
            EXPECT_EQ(after->GetType(), before->GetType());
            // A plain truth check, so that a mismatch does not print the whole binary data of a
            // tag.
            EXPECT_TRUE(TagData(after) == TagData(before));
        }
        // Originals and copies alternate, and the comparison gives one verdict for each pair, so
        // verdict i belongs to corpus file i.
        pairs.push_back(original);
        pairs.push_back(copy);
    }
    const std::vector<std::string> verdicts = Oracle("compare", pairs);
    ASSERT_EQ(verdicts.size(), corpus.size());
    for (size_t i = 0; i < corpus.size(); ++i)
        EXPECT_EQ(verdicts[i], "OK") << corpus[i];
}

// Cut and corrupted corpus profiles end in a format or tag error or in a profile that can be
// written and read again; nothing reads outside its buffers (the test build runs under
// AddressSanitizer).
TEST(VhICCProfileFileTest, HostileCorpusVariants)
{
    const std::vector<fs::path> corpus = CorpusFiles();
    // The seed is fixed and the sequence of this generator is set by the C++ standard, so a
    // failing variant comes up again in the next run.
    std::mt19937 random(20240305);
    size_t cases = 0;
    size_t refused = 0;
    for (const fs::path& path : corpus)
    {
        SCOPED_TRACE(path.string());
        const std::string original = VhReadTestFile(path);
        const uint32_t length = uint32_t(original.size());
        const uint32_t count = length >= 132 ? Get32(original, 128) : 0;
        std::vector<std::string> variants;
        // Large profiles get fewer variants of each kind, which keeps the run short.
        const bool large = length > 65536;

        // Cuts inside the header, the table, the first and last elements and spread over the rest.
        std::vector<uint32_t> cuts = {127, 131, 132 + 12 * count - 1, length - 1};
        if (!large)
            cuts.insert(cuts.end(), {0, 4, 128, 129, 132, 136, 144, 132 + 12 * count, length - 4});
        for (int k = 0; k < (large ? 2 : 4); ++k)
            cuts.push_back(uint32_t(random() % length));
        // Cut positions that do not lie inside the file are dropped here, such as a table end
        // computed from a count that the file cannot hold.
        for (uint32_t cut : cuts)
            if (cut < length) variants.push_back(original.substr(0, cut));

        // Hostile counts.
        const std::vector<uint32_t> counts =
            large ? std::vector<uint32_t>{count + 1, 1001, 0xFFFFFFFFu}
                  : std::vector<uint32_t>{count + 1, 1001, 0xFFFFFFFFu, 1000, count + 100, 0};
        // One more than the true count makes the first bytes of the elements pass for an entry,
        // 1001 breaks the limit, and 0 gives a valid profile without tags that should be accepted.
        for (uint32_t value : counts)
        {
            std::string bytes = original;
            Put32(bytes, 128, value);
            variants.push_back(bytes);
        }
        // Hostile offsets and sizes in a few table entries.
        const std::vector<uint32_t> hostile =
            large ? std::vector<uint32_t>{7, length, 0x80000000u, 0xFFFFFFF8u}
                  : std::vector<uint32_t>{3, 8, length - 2, length + 1, 0x80000000u, 0xFFFFFFF8u};
        const std::vector<uint32_t> entries = large
                                                  ? std::vector<uint32_t>{0, count - 1}
                                                  : std::vector<uint32_t>{0, count / 2, count - 1};
        for (uint32_t entry : entries)
        {
            // With a count of 0 the last index wraps to 0xFFFFFFFF; this test skips it, and also
            // entry 0, which does not exist then.
            if (entry >= count) continue;
            // Field 4 is the offset of an entry and field 8 its size, so each value is tried in
            // both places.
            for (size_t field : {4u, 8u})
                for (uint32_t value : hostile)
                {
                    std::string bytes = original;
                    Put32(bytes, 132 + 12 * entry + field, value);
                    variants.push_back(bytes);
                }
        }
        // Random bytes changed inside the tag data.
        for (int k = 0; k < 3; ++k)
        {
            // The header and the table stay whole, so the profile gets past the range checks and
            // the damage reaches the code that interprets single tags.
            std::string bytes = original;
            for (int j = 0; j < 8; ++j)
                bytes[132 + 12 * count + random() % (length - 132 - 12 * count)] = char(random());
            variants.push_back(bytes);
        }

        for (const std::string& bytes : variants)
        {
            ++cases;
            int32_t code = 0;
            try
            {
                ProfileRef p;
                VhBuffer in(bytes.data(), uint32_t(bytes.size()));
                p->Read(in, 2);
                VhString text;
                // Asks for the text to make the description tag parse its damaged data, which
                // merely loading the bytes might not do.
                p->GetDescription(text);
                const std::string written = WriteToBytes(*p);
                ProfileRef q;
                // ReadBytesInto turns an error into a code, so a failure of this second read is
                // reported here and is not counted below as a refusal of the variant.
                ASSERT_EQ(ReadBytesInto(*q, written), 0) << "a written profile reads again";
                EXPECT_EQ(q->GetTagCount(), p->GetTagCount());
            }
            catch (const VhError& error)
            {
                code = error.GetCode();
                ++refused;
            }
            // A code of 0 means that the variant was accepted and survived the round trip. Any
            // other error, such as one about files or memory, counts as a failure.
            EXPECT_TRUE(code == 0 || code == VhFormatErr || code == VhInvalidICCTag)
                << "code " << code << " for a variant of " << bytes.size() << " bytes";
        }
    }
    // Guards against a reader that accepts everything. With no corpus files at all this fails too,
    // because 0 is not greater than 0.
    EXPECT_GT(refused, cases / 3) << "the hostile variants are refused";
}
