/*
 * Checks how VhPhotoShopImageResource reads and writes lists of "8BIM" blocks, and how it decodes
 * the resolution, alpha channel names and display records inside them. Helpers build blocks by
 * hand, pass them through a VhBuffer, and compare the result as byte strings. Other helpers cut
 * the block list out of PSD, JPEG and TIFF files. Two tests run the convert and exiftool programs,
 * so that the class also meets data made by other software. The last tests cover the conversion
 * between Photoshop colours and colour vectors.
 */
#include "VhPhotoShopImageResource.h"

#include "VhBuffer.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhObjectPtr.h"
#include "VhPixMapTestTools.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
using ResourceBytes = std::string;
namespace fs = std::filesystem;

// Keeps one resource list alive for the length of a test and forwards -> and * to it, so tests can
// pass *resources to the helpers below.
struct Resources
{
    VhObjectPtr<VhPhotoShopImageResource> ptr{new VhPhotoShopImageResource, true};
    VhPhotoShopImageResource* operator->() const { return ptr.Get(); }
    VhPhotoShopImageResource& operator*() const { return *ptr.Get(); }
};

// One block as a writer lays it out: name and data padded to even lengths.
ResourceBytes Block(uint32_t id, const ResourceBytes& name, const ResourceBytes& data)
{
    // The name is stored behind a single length byte, so it can hold at most 255 characters.
    ResourceBytes out = "8BIM" + Be16(id) + char(name.size()) + name;
    // The length byte counts towards the even length. An empty name takes 1 byte and needs a pad,
    // while "abc" takes 1 + 3 = 4 bytes and needs none.
    if (name.size() % 2 == 0) out += '\0';
    out += Be32(uint32_t(data.size())) + data;
    // The size field holds the length without this pad: "xyz" is stored as size 3 and followed by
    // four bytes in all. A reader has to skip the pad by itself.
    if (data.size() % 2 != 0) out += '\0';
    return out;
}

// An error from Read passes through to the caller, so tests can wrap this call in VhErrorCodeOf
// and still look at what was read before it.
void ReadInto(VhPhotoShopImageResource& resources, const ResourceBytes& bytes)
{
    VhObjectPtr<VhBuffer> buffer(new VhBuffer(bytes.data(), uint32_t(bytes.size())), true);
    resources.Read(*buffer);
}

ResourceBytes Written(const VhPhotoShopImageResource& resources)
{
    VhObjectPtr<VhBuffer> buffer(new VhBuffer, true);
    resources.Write(*buffer);
    const VhString text = buffer->ToString();
    // The length is passed along because blocks contain zero bytes; building the string from the
    // pointer alone would stop at the first one.
    return ResourceBytes(text.CStr(), size_t(text.Length()));
}

ResourceBytes DataOf(const VhPhotoShopImageResource& resources, int32_t id)
{
    const int32_t index = resources.FindResource(id);
    // A missing resource must not look like a resource with no data, which comes back as "".
    if (index < 0) return "<none>";
    const uint8_t* data = resources.GetResourceData(index);
    return ResourceBytes(reinterpret_cast<const char*>(data),
                         size_t(resources.GetResourceSize(index)));
}

// Reads four bytes at an offset: 01 02 03 04 gives 0x04030201 when little is set and 0x01020304
// otherwise. Since at() throws past the end, a truncated file stops the test instead of giving a
// wrong number.
uint32_t Get32(const ResourceBytes& b, size_t at, bool little)
{
    uint32_t v = 0;
    // The cast to uint8_t comes before the widening; a signed char of 0xFF would otherwise set all
    // the upper bits of the result.
    for (int k = 0; k < 4; ++k)
        v |= uint32_t(uint8_t(b.at(at + k))) << (little ? 8 * k : 8 * (3 - k));
    return v;
}

uint32_t Get16(const ResourceBytes& b, size_t at, bool little)
{
    return little ? uint8_t(b.at(at)) | uint8_t(b.at(at + 1)) << 8
                  : uint8_t(b.at(at)) << 8 | uint8_t(b.at(at + 1));
}

// The image-resource section of a PSD file.
ResourceBytes PsdResources(const ResourceBytes& file)
{
    // A PSD file starts with a 26-byte header, followed by the colour mode data with its own
    // 4-byte length.
    const size_t modeData = 26;
    // Skips the mode data to reach the length field of the resource section. Without mode data
    // that field is at 26 + 4 + 0 = 30, and the blocks start at 34.
    const size_t section = modeData + 4 + Get32(file, modeData, false);
    return file.substr(section + 4, Get32(file, section, false));
}

// The blocks of the first APP13 "Photoshop 3.0" segment of a JPEG file.
ResourceBytes JpegResources(const ResourceBytes& file)
{
    // The explicit length of 14 keeps the closing zero, which is part of the mark in the file; the
    // literal alone would give 13 characters.
    const ResourceBytes mark("Photoshop 3.0\0", 14);
    // The walk starts behind the two-byte start marker and goes on only while a marker and a
    // length, four bytes together, can still be read.
    for (size_t at = 2; at + 4 <= file.size();)
    {
        const uint32_t marker = Get16(file, at, false);
        const uint32_t length = Get16(file, at + 2, false);
        // Other programs may use APP13 for their own data, so the mark is compared as well. The
        // segment length includes its own two bytes, which is why 2 and the mark's 14 are taken
        // off.
        if (marker == 0xFFED && file.compare(at + 4, mark.size(), mark) == 0)
            return file.substr(at + 4 + mark.size(), length - 2 - mark.size());
        // The length leaves out the two marker bytes, so they are added here to land on the next
        // marker.
        at += 2 + length;
    }
    return "";
}

// The data of tag 34377 in the first directory of a TIFF file.
ResourceBytes TiffResources(const ResourceBytes& file)
{
    // A TIFF file names its byte order in its first bytes, "II" for little-endian and "MM" for
    // big-endian; every later number depends on it.
    const bool little = file[0] == 'I';
    const size_t directory = Get32(file, 4, little);
    const uint32_t count = Get16(file, directory, little);
    for (uint32_t i = 0; i < count; ++i)
    {
        // A directory is a 2-byte count followed by entries of 12 bytes: tag, type, item count at
        // 4 and value or offset at 8. Entry 2 thus starts 2 + 24 = 26 bytes into the directory.
        const size_t entry = directory + 2 + 12 * i;
        // The item count is used as a byte length, which holds for item types of one byte. The
        // last field is an offset only when the data is longer than four bytes, as a list with any
        // complete block is.
        if (Get16(file, entry, little) == 34377)
            return file.substr(Get32(file, entry + 8, little), Get32(file, entry + 4, little));
    }
    return "";
}

// A JPEG file with the blocks in an APP13 segment right behind its start marker.
ResourceBytes WithApp13(const ResourceBytes& jpeg, const ResourceBytes& blocks)
{
    // The payload and the two bytes of its length field must fit in 16 bits, so the blocks can
    // take at most 65535 - 2 - 14 = 65519 bytes.
    const ResourceBytes payload = ResourceBytes("Photoshop 3.0\0", 14) + blocks;
    return jpeg.substr(0, 2) + "\xFF\xED" + Be16(uint32_t(payload.size() + 2)) + payload +
           jpeg.substr(2);
}
} // namespace

// The three blocks differ in where a pad is due: an empty name with even data, a 14-letter name
// with odd data, and an odd name with no data at all.
TEST(VhPhotoShopImageResource, BlocksAreLaidOutWithTheirPadBytes)
{
    Resources resources;
    resources->SetResourceData(resources->AddResource(1000, ""), 4, "abcd");
    resources->SetResourceData(resources->AddResource(1001, "ResolutionInfo"), 3, "xyz");
    resources->SetResourceData(resources->AddResource(1002, "abc"), 0, nullptr);
    // The length byte "\x03" is a literal of its own because a hex escape takes in every hex digit
    // that follows, and a, b and c are hex digits.
    const ResourceBytes expected = "8BIM" + Be16(1000) + ResourceBytes("\0\0", 2) + Be32(4) +
                                   "abcd" + "8BIM" + Be16(1001) + "\x0EResolutionInfo" +
                                   ResourceBytes(1, '\0') + Be32(3) + "xyz" +
                                   ResourceBytes(1, '\0') + "8BIM" + Be16(1002) +
                                   "\x03"
                                   "abc" +
                                   Be32(0);
    EXPECT_EQ(Written(*resources), expected);
    // The header of an unnamed block is 4 + 2 + 2 + 4 = 12 bytes: signature, id, padded name and
    // size. With "abcd" the block takes 16.
    EXPECT_EQ(Written(*resources).substr(0, 12).size() + 4, 16u);

    Resources again;
    ReadInto(*again, expected);
    ASSERT_EQ(again->GetCount(), 3);
    EXPECT_EQ(ResourceBytes(again->GetResourceName(1).CStr()), "ResolutionInfo");
    EXPECT_EQ(DataOf(*again, 1001), "xyz");
    // Writing the list that was read must give the same bytes, so no pad or name gets lost on the
    // way in.
    EXPECT_EQ(Written(*again), expected);
}

// Two endings are told apart. Once a full "8BIM" has been seen, a cut or oversized block is a
// VhFormatErr; anything else in place of the signature ends the list quietly. In both cases the
// blocks read so far stay.
TEST(VhPhotoShopImageResource, HostileBlocksEndInAnErrorAndKeepWhatCameBefore)
{
    struct Row
    {
        const char* name;
        ResourceBytes bytes;
        int32_t code;
        int32_t entries;
    };
    const ResourceBytes good = Block(1000, "", "ab");
    // Size 5 with four bytes left is the smallest overrun. 0xFFFFFFF0 is the other extreme: added
    // to a position in 32 bits it can wrap round to a small number, so a range check has to hold
    // against that too.
    const Row rows[] = {
        {"size far past the data",
         good + "8BIM" + Be16(1005) + ResourceBytes(2, '\0') + Be32(0xFFFFFFF0u) + "abcd",
         VhFormatErr, 1},
        {"size one past the data",
         good + "8BIM" + Be16(1005) + ResourceBytes(2, '\0') + Be32(5) + "abcd", VhFormatErr, 1},
        {"name cut short",
         good + "8BIM" + Be16(1005) +
             "\x09"
             "abc",
         VhFormatErr, 1},
        {"id cut short", good + "8BIM" + "\x03", VhFormatErr, 1},
        {"other signature ends the list",
         good + "8B64" + Be16(1) + ResourceBytes(2, '\0') + Be32(0), 0, 1},
        {"partial signature ends the list", good + "8BI", 0, 1},
        {"empty", "", 0, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Resources resources;
        EXPECT_EQ(VhErrorCodeOf([&] { ReadInto(*resources, row.bytes); }), row.code);
        // The count is checked after an error as well: the good block in front must still be
        // there.
        EXPECT_EQ(resources->GetCount(), row.entries);
    }
}

// With one entry only index 0 is valid, so 1 and -1 are the nearest wrong ones on either side.
TEST(VhPhotoShopImageResource, BadIndexesAreIndexErrors)
{
    Resources resources;
    resources->AddResource(1000, "");
    EXPECT_EQ(VhErrorCodeOf([&] { resources->GetResourceSize(1); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { resources->GetResourceData(-1); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { resources->SetResourceData(1, 1, "a"); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { resources->RemoveResource(1); }), VhIndexError);
    resources->RemoveResource(0);
    EXPECT_EQ(resources->GetCount(), 0);
    // Looking up an id that is not there is no error, unlike a bad index; it gives -1.
    EXPECT_EQ(resources->FindResource(1000), -1);
}

TEST(VhPhotoShopImageResource, ResolutionIsFixedPointPixelsPerInch)
{
    Resources resources;
    double h = 0;
    double v = 0;
    // Without a resolution record the answer is false rather than an error.
    EXPECT_FALSE(resources->GetResolution(h, v));
    resources->SetResolution(300, 300);
    // Resolutions are 16.16 fixed point: 300 is 0x12C, shifted up by 16 bits to 0x012C0000. The
    // record is 16 bytes, a value and two unit words for each direction, and a new record gets 1
    // for all its units.
    EXPECT_EQ(DataOf(*resources, 1005),
              Be32(0x012C0000) + Be16(1) + Be16(1) + Be32(0x012C0000) + Be16(1) + Be16(1));
    EXPECT_EQ(ResourceBytes(resources->GetResourceName(0).CStr()), "ResolutionInfo");
    ASSERT_TRUE(resources->GetResolution(h, v));
    EXPECT_EQ(h, 300);
    EXPECT_EQ(v, 300);

    // Units of an existing record stay; values past 32 bits stop at the end of the range.
    resources->SetResourceData(0, 16,
                               (Be32(0) + Be16(2) + Be16(3) + Be32(0) + Be16(2) + Be16(3)).data());
    resources->SetResolution(72.5, 1e12);
    // 72.5 is 0x48 in the upper half and 0.5 * 65536 = 0x8000 in the lower, hence 0x00488000.
    EXPECT_EQ(DataOf(*resources, 1005),
              Be32(0x00488000) + Be16(2) + Be16(3) + Be32(0x7FFFFFFF) + Be16(2) + Be16(3));

    // One byte short of the 16-byte record: it counts as no resolution and is not read in part.
    resources->SetResourceData(0, 15, ResourceBytes(15, '\1').data());
    EXPECT_FALSE(resources->GetResolution(h, v));
}

TEST(VhPhotoShopImageResource, ExiftoolReadsOurResolutionInsideAJpeg)
{
    const fs::path folder = VhTestFolder();
    RunTool("convert -size 4x4 xc:gray " + VhQuoted(folder / "plain.jpg"));
    Resources resources;
    resources->SetResolution(300, 300);
    VhWriteTestFile(folder / "ours.jpg",
                    WithApp13(VhReadTestFile(folder / "plain.jpg"), Written(*resources)));
    // Three -s options leave only the bare values, one per line, and -n turns off their
    // formatting, so the output can be compared as text.
    EXPECT_EQ(Output("exiftool -s -s -s -n -Photoshop:XResolution -Photoshop:YResolution " +
                     VhQuoted(folder / "ours.jpg")),
              "300\n300\n");
}

// Blocks written by other programs must survive reading and writing unchanged, including the kinds
// this class does not interpret.
TEST(VhPhotoShopImageResource, BlocksOfRealFilesComeBackByteForByte)
{
    const fs::path folder = VhTestFolder();
    const std::string tag = "-Photoshop:CopyrightFlag=True -Photoshop:URL=http://example.org/a "
                            "-Photoshop:GlobalAngle=30";
    RunTool("convert -size 3x2 xc:red -density 200 -units PixelsPerInch " +
            VhQuoted(folder / "x.tif"));
    // The PSD and JPEG files are made before exiftool adds its tags, and the PSD is not tagged at
    // all. So it has just the blocks that convert writes, and the table asks for only one there.
    RunTool("convert " + VhQuoted(folder / "x.tif") + " " + VhQuoted(folder / "x.psd"));
    RunTool("convert " + VhQuoted(folder / "x.tif") + " " + VhQuoted(folder / "x.jpg"));
    RunTool("exiftool -q -overwrite_original " + tag + " " + VhQuoted(folder / "x.jpg") + " " +
            VhQuoted(folder / "x.tif"));

    struct Row
    {
        const char* name;
        ResourceBytes blocks;
        int32_t minimumEntries;
    };
    const Row rows[] = {
        {"PSD", PsdResources(VhReadTestFile(folder / "x.psd")), 1},
        {"JPEG", JpegResources(VhReadTestFile(folder / "x.jpg")), 3},
        {"TIFF", TiffResources(VhReadTestFile(folder / "x.tif")), 3},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // An empty list would pass the byte comparison below without testing anything, so a failed
        // extraction has to stop here.
        ASSERT_FALSE(row.blocks.empty());
        Resources resources;
        ReadInto(*resources, row.blocks);
        // A lower bound, since the programs may write blocks beyond those the test asked for.
        EXPECT_GE(resources->GetCount(), row.minimumEntries);
        EXPECT_EQ(Written(*resources), row.blocks);
    }
    Resources psd;
    ReadInto(*psd, rows[0].blocks);
    double h = 0;
    double v = 0;
    ASSERT_TRUE(psd->GetResolution(h, v));
    // One step of 16.16 fixed point is about 0.000015, well inside this tolerance.
    EXPECT_NEAR(h, 200, 1e-3);
    Resources jpeg;
    ReadInto(*jpeg, rows[1].blocks);
    EXPECT_EQ(DataOf(*jpeg, 1034), ResourceBytes(1, '\1'));
}

// Resource 1006 holds the names as Pascal strings and fixes how many there are; 1045 holds Unicode
// names that replace them position by position. An empty Unicode name keeps the Pascal one. A
// Unicode name with no Pascal name at its position is a VhIndexError.
TEST(VhPhotoShopImageResource, AlphaChannelNamesTakeUnicodeNamesWhereTheyAreGiven)
{
    struct Row
    {
        const char* name;
        ResourceBytes pascal;
        ResourceBytes unicode;
        std::vector<std::string> names;
        int32_t code;
    };
    // A Unicode name is a count of 16-bit units, then the units; the count includes the closing
    // zero, so "Spot" has 5 and the empty name 1.
    const ResourceBytes spot = Be32(5) + Be16('S') + Be16('p') + Be16('o') + Be16('t') + Be16(0);
    const ResourceBytes empty = Be32(1) + Be16(0);
    // Unit 0xDC is one letter here but two bytes, C3 9C, in the UTF-8 names that come back.
    const ResourceBytes umlaut = Be32(3) + Be16(0xDC) + Be16('v') + Be16(0);
    // In the row with count 0x80000000, doubling the count to get bytes gives 0 in 32 bits, so it
    // must be refused by a check that does not wrap. Count 2 with a single unit is still accepted:
    // only the closing zero is absent.
    const Row rows[] = {
        {"Unicode second name",
         ResourceBytes("\x05"
               "Alpha"
               "\x04"
               "Rest"),
         empty + spot,
         {"Alpha", "Spot"},
         0},
        {"non-ASCII",
         ResourceBytes("\x02"
               "Uv"),
         umlaut,
         {"\xC3\x9Cv"},
         0},
        {"no Unicode names",
         ResourceBytes("\x01"
               "A"
               "\x00",
               3),
         "<none>",
         {"A", ""},
         0},
        {"Pascal name past the data",
         ResourceBytes("\x01"
               "A"
               "\x09"
               "BC"),
         "<none>",
         {"A"},
         0},
        {"count 0 ends the names",
         ResourceBytes("\x01"
               "A"
               "\x01"
               "B"),
         Be32(0) + spot,
         {"A", "B"},
         0},
        {"count past the data",
         ResourceBytes("\x01"
               "A"),
         Be32(0x80000000u) + Be16('X'),
         {"A"},
         0},
        {"last name without its zero",
         ResourceBytes("\x01"
               "A"),
         Be32(2) + Be16('Z'),
         {"Z"},
         0},
        {"Unicode name without a Pascal name",
         ResourceBytes("\x01"
               "A"),
         empty + spot,
         {},
         VhIndexError},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Resources resources;
        resources->SetResourceData(resources->AddResource(1006, ""), int32_t(row.pascal.size()),
                                   row.pascal.data());
        if (row.unicode != "<none>")
            resources->SetResourceData(resources->AddResource(1045, ""),
                                       int32_t(row.unicode.size()), row.unicode.data());
        VhRefArray<VhString> names;
        EXPECT_EQ(VhErrorCodeOf([&] { names = resources->GetAlphaChannelNames(); }), row.code);
        // When the call throws, names is never assigned, so there is nothing to compare.
        if (row.code != 0) continue;
        ASSERT_EQ(names.GetCount(), int32_t(row.names.size()));
        for (int32_t i = 0; i < names.GetCount(); ++i)
            EXPECT_EQ(std::string(names.GetAt(i).CStr()), row.names[size_t(i)]);
    }
}

TEST(VhPhotoShopImageResource, SetAlphaChannelNamesWritesBothResources)
{
    Resources resources;
    VhRefArray<VhString> names;
    names.Append(VhString("Spot"));
    names.Append(VhString("\xC3\x9Cv"));
    resources->SetAlphaChannelNames(names);
    // The Pascal length counts UTF-8 bytes, so the second name has length 3 although it has two
    // letters.
    EXPECT_EQ(DataOf(*resources, 1006), ResourceBytes("\x04"
                                              "Spot"
                                              "\x03"
                                              "\xC3\x9Cv"));
    // The same name also has count 3 here, but for another reason: two units and the closing zero.
    EXPECT_EQ(DataOf(*resources, 1045), Be32(5) + Be16('S') + Be16('p') + Be16('o') + Be16('t') +
                                            Be16(0) + Be32(3) + Be16(0xDC) + Be16('v') + Be16(0));
    EXPECT_EQ(ResourceBytes(resources->GetResourceName(0).CStr()), "Alpha Channel Names");
    EXPECT_EQ(ResourceBytes(resources->GetResourceName(1).CStr()), "Alpha Channel Unicode Names");
    const VhRefArray<VhString> back = resources->GetAlphaChannelNames();
    ASSERT_EQ(back.GetCount(), 2);
    EXPECT_STREQ(back.GetAt(1).CStr(), "\xC3\x9Cv");
    // Rewriting replaces the data of the same blocks.
    resources->SetAlphaChannelNames(VhRefArray<VhString>());
    EXPECT_EQ(resources->GetCount(), 2);
    EXPECT_EQ(DataOf(*resources, 1006), "");
}

// Resource 1007 holds each 13-byte record with a pad byte after it, 14 bytes a step. Resource 1077
// starts with a 4-byte version, and its records follow without pads. When 1007 is present its
// records win.
TEST(VhPhotoShopImageResource, DisplayRecordsComeFromThePlainResourceFirst)
{
    // Six 16-bit words and one byte make 13 bytes: colour space, four colour words, opacity and
    // kind.
    const ResourceBytes one =
        Be16(2) + Be16(0) + Be16(0xFFFF) + Be16(0x8000) + Be16(0) + Be16(50) + '\x01';
    const ResourceBytes two =
        Be16(7) + Be16(5000) + Be16(0xF830) + Be16(3000) + Be16(0) + Be16(100) + '\x02';
    struct Row
    {
        const char* name;
        ResourceBytes plain;
        ResourceBytes versioned;
        std::vector<uint16_t> spaces;
    };
    // The two resources of the first row disagree on purpose, so the result shows which one was
    // used. Three bytes left over are too few for a record and are dropped.
    const Row rows[] = {
        {"both present", one + '\0' + two + '\0', Be32(1) + two, {2, 7}},
        {"only versioned", "<none>", Be32(1) + two + one, {7, 2}},
        {"short tail ignored", one + '\0' + "abc", "<none>", {2}},
        {"version only", "<none>", Be32(1), {}},
        {"neither", "<none>", "<none>", {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Resources resources;
        if (row.plain != "<none>")
            resources->SetResourceData(resources->AddResource(1007, ""), int32_t(row.plain.size()),
                                       row.plain.data());
        if (row.versioned != "<none>")
            resources->SetResourceData(resources->AddResource(1077, ""),
                                       int32_t(row.versioned.size()), row.versioned.data());
        const VhRefArray<VhPhotoShopDisplayInfo> records = resources->GetChannelDisplayInfo();
        ASSERT_EQ(records.GetCount(), int32_t(row.spaces.size()));
        for (int32_t i = 0; i < records.GetCount(); ++i)
            EXPECT_EQ(records.GetAt(i).color.space, row.spaces[size_t(i)]);
    }

    Resources both;
    // The string has 14 bytes, and the 15th is its terminating zero; as a tail too short for a
    // record it adds no second entry.
    both->SetResourceData(both->AddResource(1007, ""), 15, (one + '\0').data());
    // 1077 holds only its version here, so the record that is read can only come from 1007.
    both->SetResourceData(both->AddResource(1077, ""), 4, Be32(1).data());
    const VhRefArray<VhPhotoShopDisplayInfo> records = both->GetChannelDisplayInfo();
    ASSERT_EQ(records.GetCount(), 1);
    EXPECT_EQ(records.GetAt(0).color.words[1], 0xFFFF);
    EXPECT_EQ(records.GetAt(0).opacity, 50);
    EXPECT_EQ(records.GetAt(0).kind, 1);
    VhRefArray<VhPhotoShopDisplayInfo> changed;
    VhPhotoShopDisplayInfo record = records.GetAt(0);
    record.kind = 3;
    changed.Append(record);
    both->SetChannelDisplayInfo(changed);
    // The first 12 bytes are everything before the kind, so only that byte may change. With 1007
    // present both resources are rewritten, each in its own layout.
    EXPECT_EQ(DataOf(*both, 1007), one.substr(0, 12) + '\x03' + '\0');
    EXPECT_EQ(DataOf(*both, 1077), Be32(1) + one.substr(0, 12) + '\x03');

    Resources fresh;
    fresh->SetChannelDisplayInfo(changed);
    // A list that has no 1007 does not get one; only 1077 is created.
    EXPECT_EQ(fresh->FindResource(1007), -1);
    EXPECT_EQ(DataOf(*fresh, 1077), Be32(1) + one.substr(0, 12) + '\x03');
    EXPECT_EQ(ResourceBytes(fresh->GetResourceName(0).CStr()), "Alpha Channel Settings");
}

// Each row is converted to a vector and back. CMYK words run backwards, 0 for full ink and 65535
// for none; Lab and grey are in hundredths, so 5000 becomes 50.
TEST(VhPhotoShopImageResource, PhotoshopColoursBecomeColourVectors)
{
    struct Row
    {
        const char* name;
        VhPhotoShopColor color;
        VhColorType type;
        std::vector<double> values;
    };
    // The full-scale values are asked for rather than written down, so the rows hold for whatever
    // nominal range the library uses.
    const VhVector cmykMax = VhColorRangeMax(VhColorTypeCMYK, VhColorEncodingNominal);
    const VhVector rgbMax = VhColorRangeMax(VhColorTypeRGB, VhColorEncodingNominal);
    // Lab words are signed: -2000 is kept as 0xF830 in the unsigned word and must come back as
    // -20. A colour space that is not known gives a vector without components.
    const Row rows[] = {
        {"CMYK full ink",
         {2, {0, 0, 0, 0}},
         VhColorTypeCMYK,
         {cmykMax[0], cmykMax[1], cmykMax[2], cmykMax[3]}},
        {"CMYK no ink", {2, {65535, 65535, 65535, 65535}}, VhColorTypeCMYK, {0, 0, 0, 0}},
        {"Lab", {7, {5000, uint16_t(-2000), 3000, 0}}, VhColorTypeLab, {50, -20, 30}},
        {"grey", {8, {2500, 0, 0, 0}}, VhColorTypeGray, {25}},
        {"RGB", {0, {65535, 0, 65535, 0}}, VhColorTypeRGB, {rgbMax[0], 0, rgbMax[2]}},
        {"unknown space", {3, {1, 2, 3, 4}}, 0, {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhVector vector = VhPhotoShopColorToVector(row.color);
        ASSERT_EQ(vector.GetSize(), int32_t(row.values.size()));
        // An empty vector has no colour type to check and nothing to convert back.
        if (row.values.empty()) continue;
        EXPECT_EQ(vector.GetType(), row.type);
        for (int32_t i = 0; i < vector.GetSize(); ++i)
            EXPECT_NEAR(vector[i], row.values[size_t(i)], 1e-9);
        // Back again to the same words.
        const VhPhotoShopColor back = VhVectorToPhotoShopColor(vector);
        EXPECT_EQ(back.space, row.color.space);
        // Only as many words as the vector has components are compared; the rest carry no colour.
        for (int32_t i = 0; i < vector.GetSize(); ++i)
            EXPECT_EQ(back.words[i], row.color.words[i]);
    }
}

TEST(VhPhotoShopImageResource, OtherColourTypesAreStoredAsCMYK)
{
    // XYZ has no row among the direct conversions above, so it goes through CMYK, which is space
    // 2.
    const VhPhotoShopColor color =
        VhVectorToPhotoShopColor(VhVector(3, VhColorTypeXYZ, 20, 21, 22));
    EXPECT_EQ(color.space, 2);
    // A mid grey takes some ink, not none and not all.
    EXPECT_LT(color.words[3], 65535);
    // Because the words run backwards, a value above 0 means less than full black and one below
    // 65535 means at least some.
    EXPECT_GT(color.words[3], 0);
}
