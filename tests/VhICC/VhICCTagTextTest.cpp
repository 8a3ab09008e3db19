/*
 * Checks the text-bearing ICC tags against exact bytes. A tag is either filled by a setter and
 * compared in file order, or read from hex by VhTestReadTag, decoded with GetText and written
 * back; writing after the decoding shows that GetText does not change what a file receives. Row
 * tables pair element data with the expected text or error code. VhTestReadTag hands out raw
 * pointers, so a test releases the tag after its last check.
 */
#include "VhICCTagText.h"

#include "VhBuffer.h"
#include "VhByteOrder.h"
#include "VhError.h"
#include "VhICCTagTestTools.h"
#include "VhTestSupport.h"
#include "VhXStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The 96 bytes are the ASCII count (4), the text with its NUL (4), the Unicode language and count
// (8), five UTF-16 units for mark, letters and NUL (10), the ScriptCode code and count (3) and a
// fixed field of 67 bytes, of which the text uses 4 and zeros fill 63.
TEST(VhICCTagTextTest, DescriptionOfAbcIsByteExact)
{
    VhICCDescriptionTag tag(VhICCSigDesc);
    tag.SetText("Abc");
    EXPECT_EQ(tag.GetDataSize(), 96);
    // SetText leaves the numbers in host order, while VhTestFileData asks for order 0, the file
    // order, so the expected bytes hold on hosts of either endianness.
    EXPECT_EQ(tag.GetByteOrder(), VhGetHostByteOrder());
    const std::string expected = "00000004 41626300 00000000 00000005 FEFF004100620063 0000"
                                 "0000 04 41626300" +
                                 std::string(63 * 2, '0');
    EXPECT_EQ(VhTestFileData(tag), VhTestToHex(VhTestHex(expected)));
    EXPECT_STREQ(tag.GetText().CStr(), "Abc");
    EXPECT_STREQ(tag.GetSummary().CStr(), "Abc");
    EXPECT_EQ(VhTestPrintedTag(tag), "Abc\n");

    // The same bytes read from a file give the same text.
    std::vector<uint8_t> element = VhTestHex("64657363 00000000");
    const std::vector<uint8_t> data = VhTestHex(expected);
    element.insert(element.end(), data.begin(), data.end());
    VhICCTag* read = VhTestReadTag(element, VhICCSigDesc);
    EXPECT_STREQ(static_cast<VhICCDescriptionTag*>(read)->GetText().CStr(), "Abc");
    EXPECT_EQ(VhTestToHex(VhTestWriteTag(*read)), VhTestToHex(element));
    read->Release();
}

TEST(VhICCTagTextTest, DescriptionScriptCodeHoldsAtMost67Bytes)
{
    const std::string text(70, 'x');
    VhICCDescriptionTag tag(VhICCSigDesc);
    tag.SetFromText(text.c_str());
    int32_t size = 0;
    const uint8_t* data = tag.GetData(&size, 0);
    // For n ASCII characters the size is 3n + 87: n + 1 bytes of ASCII, 2(n + 2) of Unicode and 82
    // of fixed fields, so 297 for 70.
    ASSERT_EQ(size, 3 * 70 + 87);
    // A count byte and 67 text bytes end the data. The cut text leaves no room for a NUL, so the
    // comparison passes an explicit length.
    const uint8_t* script = data + size - 68;
    EXPECT_EQ(script[0], 67);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(script + 1), 67), std::string(67, 'x'));
    EXPECT_EQ(tag.GetText().CStr(), text);
}

TEST(VhICCTagTextTest, DescriptionTextOutsideLatin1)
{
    // The ASCII part gets '?', the Unicode part keeps the text.
    VhICCDescriptionTag tag(VhICCSigDesc);
    tag.SetText("\xE6\x97\xA5\xE6\x9C\xAC caf\xC3\xA9");
    EXPECT_STREQ(tag.GetText().CStr(), "\xE6\x97\xA5\xE6\x9C\xAC caf\xC3\xA9");
    int32_t size = 0;
    const uint8_t* data = tag.GetData(&size, 0);
    // Skips the 4-byte count. Each of the two three-byte UTF-8 characters becomes a single '?',
    // and the accented e becomes its Mac Roman byte 8E.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data + 4)), "?? caf\x8E");
}

struct DescReadRow
{
    const char* name;
    std::string data; // after the element header
    const char* text; // null: code
    int32_t code;
};

TEST(VhICCTagTextTest, DescriptionReading)
{
    // The counts near the limits probe for wrapping sums: FFFFFFF8 plus the 12 bytes of the three
    // numeric fields is 4 in 32 bits, and 7FFFFFFF units of two bytes make FFFFFFFE. In the NUL
    // row the ASCII part says A and the Unicode part Hi, so a filled Unicode part wins.
    const DescReadRow rows[] = {
        {"Mac Roman part when the Unicode part is empty", "00000004 63618E00 00000000 00000000",
         "ca\xC3\xA9", 0},
        {"Unicode part cut at its NUL", "00000002 41 00 00000000 00000004 0048 0069 0000 0041",
         "Hi", 0},
        {"little-endian Unicode with its mark", "00000001 00 00000000 00000003 FFFE 4800 6900",
         "Hi", 0},
        {"no ScriptCode part", "00000002 5800 00000000 00000000", "X", 0},
        {"four bytes", "00000001", nullptr, VhInvalidICCTag},
        {"ASCII count passes the data", "00000010 41420000 00000000 00000000", nullptr,
         VhInvalidICCTag},
        {"ASCII count near 2^32", "FFFFFFF8 41420000 00000000 00000000", nullptr, VhInvalidICCTag},
        {"Unicode count passes the data", "00000001 00 00000000 00000010 0041", nullptr,
         VhInvalidICCTag},
        {"Unicode count near 2^31", "00000001 00 00000000 7FFFFFFF 0041", nullptr, VhInvalidICCTag},
    };
    for (const DescReadRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> element = VhTestHex("64657363 00000000" + row.data);
        VhICCTag* tag = VhTestReadTag(element, VhICCSigDesc);
        auto* desc = static_cast<VhICCDescriptionTag*>(tag);
        if (row.text)
        {
            EXPECT_STREQ(desc->GetText().CStr(), row.text);
        }
        else
        {
            EXPECT_EQ(VhErrorCodeOf([&] { desc->GetText(); }), row.code);
            // A failed conversion leaves the bytes and the flag as they were.
            EXPECT_EQ(desc->GetByteOrder(), 0);
        }
        // Holds for the error rows too: data that cannot be decoded is still written as it was
        // read. The X row has 22 bytes and gets 2 of padding.
        EXPECT_EQ(VhTestToHex(VhTestWriteTag(*tag)), VhTestPadded(element));
        tag->Release();
    }
}

TEST(VhICCTagTextTest, MLUCOfHiIsByteExact)
{
    VhICCMLUCTag tag(VhICCSigCopyright);
    tag.SetText("Hi");
    // One record of 12 bytes: enUS, a length of 4 bytes and the offset 1C. The offset counts from
    // the start of the element: 8 header bytes, 8 for record count and size, 12 for the record,
    // together 28. The string has no NUL.
    EXPECT_EQ(VhTestFileData(tag), "000000010000000C656E5553000000040000001C00480069");
    EXPECT_STREQ(tag.GetText().CStr(), "Hi");
    EXPECT_STREQ(tag.GetSummary().CStr(), "Hi");
    EXPECT_EQ(VhTestPrintedTag(tag), "Hi");

    tag.SetText("Hallo", VhFourCC("deDE"));
    // Hex digits 16 to 23 are data bytes 8 to 11, the language and country of the record.
    // SetFromText takes no language and goes back to enUS.
    EXPECT_EQ(VhTestFileData(tag).substr(16, 8), "64654445");
    tag.SetFromText("x");
    EXPECT_EQ(VhTestFileData(tag).substr(16, 8), "656E5553");
}

struct MLUCReadRow
{
    const char* name;
    std::string data;
    const char* text;
    int32_t code;
};

TEST(VhICCTagTextTest, MLUCReading)
{
    // Offsets include the 8 header bytes, so the string after two records starts at 8 + 8 + 24 =
    // 40, hex 28. The row without a record has exactly 28 bytes and so fails on its count, not on
    // its length. Offset FFFFFFFE plus length 4 would wrap to 2 in 32 bits and seem to fit.
    const MLUCReadRow rows[] = {
        {"first record wins even when the second is English",
         "00000002 0000000C 6465 4445 00000004 00000028 656E 5553 00000004 0000002C"
         "00480069 00410042",
         "Hi", 0},
        {"a record size other than 12 is ignored",
         "00000001 00000010 656E 5553 00000002 0000001C 0041", "A", 0},
        {"record string up to the end", "00000001 0000000C 656E 5553 00000004 0000001C 00480069",
         "Hi", 0},
        {"element under 28 bytes", "00000001 0000000C 656E 5553 00000000", nullptr,
         VhInvalidICCTag},
        {"no record", "00000000 0000000C 00000000 00000000 00000000", nullptr, VhInvalidICCTag},
        {"string passes the element", "00000001 0000000C 656E 5553 00000006 0000001C 00480069",
         nullptr, VhInvalidICCTag},
        {"string offset near 2^32", "00000001 0000000C 656E 5553 00000004 FFFFFFFE 00480069",
         nullptr, VhInvalidICCTag},
        {"string offset inside the header",
         "00000001 0000000C 656E 5553 00000004 00000004 00480069", nullptr, VhInvalidICCTag},
        {"record count passes the data", "00100000 0000000C 656E 5553 00000004 0000001C 00480069",
         nullptr, VhInvalidICCTag},
    };
    for (const MLUCReadRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> element = VhTestHex("6D6C7563 00000000" + row.data);
        VhICCTag* tag = VhTestReadTag(element, VhICCSigCopyright);
        auto* mluc = static_cast<VhICCMLUCTag*>(tag);
        if (row.text)
            EXPECT_STREQ(mluc->GetText().CStr(), row.text);
        else
            EXPECT_EQ(VhErrorCodeOf([&] { mluc->GetText(); }), row.code);
        EXPECT_EQ(VhTestToHex(VhTestWriteTag(*tag)), VhTestPadded(element));
        tag->Release();
    }
}

struct SummaryRow
{
    const char* name;
    std::string text;
    std::string summary;
};

TEST(VhICCTagTextTest, TextTag)
{
    // A summary ends at the first line end or after 255 characters and then gets dots. Exactly 255
    // characters already count as cut, though nothing is missing; 254 do not.
    const SummaryRow rows[] = {
        {"one line", "Copyright X", "Copyright X"},
        {"CR LF", "first\r\nsecond", "first ..."},
        {"CR", "first\rsecond", "first ..."},
        {"300 characters", std::string(300, 'a'), std::string(255, 'a') + " ..."},
        {"255 characters", std::string(255, 'b'), std::string(255, 'b') + " ..."},
        {"254 characters", std::string(254, 'c'), std::string(254, 'c')},
    };
    for (const SummaryRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhICCTextTag tag(VhICCSigCopyright);
        tag.SetFromText(row.text.c_str());
        EXPECT_EQ(tag.GetDataSize(), int32_t(row.text.size()) + 1);
        EXPECT_EQ(tag.GetByteOrder(), 0);
        EXPECT_EQ(tag.GetText().CStr(), row.text);
        EXPECT_EQ(tag.GetSummary().CStr(), row.summary);
        EXPECT_EQ(VhTestPrintedTag(tag), row.text);
    }
    VhICCTextTag empty(VhICCSigCopyright);
    EXPECT_STREQ(empty.GetText().CStr(), "");
    EXPECT_STREQ(empty.GetSummary().CStr(), "");
}

TEST(VhICCTagTextTest, CSEDTag)
{
    // Unlike in the text tag, a cut at a line end adds no dots here, and exactly 255 characters
    // count as whole.
    const SummaryRow rows[] = {
        {"one line", "Old profile", "Old profile"},
        {"line end without dots", "first\nsecond", "first"},
        {"300 characters", std::string(300, 'a'), std::string(255, 'a') + " ..."},
        {"255 characters", std::string(255, 'b'), std::string(255, 'b')},
    };
    for (const SummaryRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> element = VhTestHex("63736564 00000000 04000000");
        element.insert(element.end(), row.text.begin(), row.text.end());
        element.push_back(0);
        VhICCTag* tag = VhTestReadTag(element, VhICCSigDesc);
        // The element's type csed decides the class, not the signature passed in. The assertion
        // stops the test before a static_cast to a class the tag does not have.
        ASSERT_STREQ(tag->ClassName(), "VhCSEDTag");
        auto* csed = static_cast<VhCSEDTag*>(tag);
        EXPECT_EQ(csed->GetText().CStr(), row.text);
        EXPECT_EQ(csed->GetSummary().CStr(), row.summary);
        // This class cannot be set from text; the write that follows shows that the refused call
        // left the bytes alone.
        EXPECT_EQ(VhErrorCodeOf([&] { tag->SetFromText("x"); }), VhUndefProc);
        EXPECT_EQ(VhTestToHex(VhTestWriteTag(*tag)), VhTestPadded(element));
        tag->Release();
    }
    // Mac Roman decoding, and no NUL up to the end of the data.
    VhICCTag* tag = VhTestReadTag(VhTestHex("63736564 00000000 00000000 8E8E"), VhICCSigDesc);
    EXPECT_STREQ(static_cast<VhCSEDTag*>(tag)->GetText().CStr(), "\xC3\xA9\xC3\xA9");
    tag->Release();
    tag = VhTestReadTag(VhTestHex("63736564 00000000 00000000"), VhICCSigDesc);
    EXPECT_STREQ(static_cast<VhCSEDTag*>(tag)->GetText().CStr(), "");
    tag->Release();
}

TEST(VhICCTagTextTest, DataAndSequenceDescriptionTags)
{
    const uint8_t bytes[] = {1, 2, 3};
    VhBuffer buffer(bytes, 3);
    VhDataTag data(VhICCSigPs2CSA);
    data.SetFromBuffer(buffer);
    EXPECT_EQ(data.GetByteOrder(), VhGetHostByteOrder());
    // A 4-byte number 1 precedes the three bytes. With the 8 header bytes the element has 15
    // bytes, which Write pads to 16.
    EXPECT_EQ(VhTestFileData(data), "00000001010203");
    EXPECT_EQ(VhTestToHex(VhTestWriteTag(data)), "646174610000000000000001010203"
                                                 "00");

    VhICCSequenceDescTag sequence(VhICCSigProfileSequenceDesc);
    EXPECT_EQ(sequence.GetElementSize(), 12);
    EXPECT_EQ(VhTestToHex(VhTestWriteTag(sequence)), "707365710000000000000000");
    // The order argument makes no difference for this tag, and a null size pointer is accepted.
    EXPECT_EQ(sequence.GetData(nullptr, 1), sequence.GetData(nullptr, 0));
}
} // namespace
