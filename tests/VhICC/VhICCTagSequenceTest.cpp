/*
 * Builds profile sequence tags in memory, compares the bytes they write with expected hex, and
 * reads such bytes back. Entries come from plain text, from an ID with a description tag, or from
 * a whole profile, and each pairs a 16-byte ID with an embedded multi-language text tag. Tags on
 * the stack are not released, while those from VhTestReadTag and Clone are released by the test
 * that got them. The last test feeds inconsistent counts, offsets and sizes and expects the read
 * itself to throw.
 */
#include "VhICCTagText.h"

#include "VhICCProfile.h"

#include "VhBuffer.h"
#include "VhByteOrder.h"
#include "VhError.h"
#include "VhICCTagTestTools.h"
#include "VhXStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// 'psid' with the one-letter entry A, as the format lays it out.
const std::string EntryA = "70736964 00000000 00000001 00000014 0000002E"
                           "00000000000000000000000000000000 6D6C7563 00000000"
                           "00000001 0000000C 656E5553 00000002 0000001C 0041 0000";

TEST(VhICCTagSequenceTest, EmptyAndOneEntry)
{
    VhICCSequenceIdentifierTag tag(VhICCSigProfileSequenceId);
    EXPECT_EQ(tag.GetCount(), 0);
    // An empty tag is the type, the reserved word and a zero count, 4 bytes each.
    EXPECT_EQ(tag.GetElementSize(), 12);
    EXPECT_EQ(VhTestToHex(VhTestWriteTag(tag)), "707369640000000000000000");

    tag.AddEntry("A");
    ASSERT_EQ(tag.GetCount(), 1);
    // The 12-byte header and one 8-byte table row put the entry at 20 (0x14). The entry has 46
    // bytes (0x2E), 16 of ID and 30 of text tag, so it ends at 66 and padding brings the element
    // to 68.
    EXPECT_EQ(tag.GetElementSize(), 68);
    EXPECT_EQ(VhTestToHex(VhTestWriteTag(tag)), VhTestToHex(VhTestHex(EntryA)));
    EXPECT_STREQ(tag.GetDescriptionTag(0)->GetText().CStr(), "A");
    // The embedded description carries the signature of the sequence tag, not VhICCSigDesc.
    EXPECT_EQ(tag.GetDescriptionTag(0)->GetSignature(), VhICCSigProfileSequenceId);

    tag.Clear();
    EXPECT_EQ(tag.GetCount(), 0);
    EXPECT_EQ(VhTestToHex(VhTestWriteTag(tag)), "707369640000000000000000");
}

TEST(VhICCTagSequenceTest, ReadPrintCloneAndWriteBack)
{
    VhICCSequenceIdentifierTag built(VhICCSigProfileSequenceId);
    uint8_t id[16];
    for (int i = 0; i < 16; ++i)
        id[i] = uint8_t(0xA0 + i);
    VhICCMLUCTag description(VhICCSigDesc);
    description.SetText("Printer", VhFourCC("deDE"));
    built.AddEntry(id, description);
    // An entry added from text alone gets an ID of sixteen zero bytes, as the printed form below
    // shows.
    built.AddEntry("Monitor profile");
    const std::vector<uint8_t> element = VhTestWriteTag(built);

    VhICCTag* tag = VhTestReadTag(element, VhICCSigProfileSequenceId);
    ASSERT_STREQ(tag->ClassName(), "VhICCSequenceIdentifierTag");
    auto* psid = static_cast<VhICCSequenceIdentifierTag*>(tag);
    ASSERT_EQ(psid->GetCount(), 2);
    uint8_t readId[16];
    psid->GetProfileID(0, readId);
    EXPECT_EQ(VhTestToHex(readId, 16), VhTestToHex(id, 16));
    EXPECT_STREQ(psid->GetDescriptionTag(0)->GetText().CStr(), "Printer");
    EXPECT_STREQ(psid->GetDescriptionTag(1)->GetText().CStr(), "Monitor profile");
    EXPECT_EQ(VhTestPrintedTag(*tag), "Number of profiles identifiers: 2\n"
                             "id: a0a1a2a3a4a5a6a7a8a9aaabacadaeaf\ndescription: Printer\n"
                             "id: 00000000000000000000000000000000\n"
                             "description: Monitor profile\n");
    // Written after the accessors and the printing have run, so this also shows that they leave
    // the stored entries unchanged.
    EXPECT_EQ(VhTestToHex(VhTestWriteTag(*tag)), VhTestPadded(element));

    VhICCTag* copy = tag->Clone();
    auto* psidCopy = static_cast<VhICCSequenceIdentifierTag*>(copy);
    ASSERT_EQ(psidCopy->GetCount(), 2);
    EXPECT_STREQ(psidCopy->GetDescriptionTag(1)->GetText().CStr(), "Monitor profile");
    EXPECT_EQ(VhTestToHex(VhTestWriteTag(*copy)), VhTestToHex(element));
    copy->Release();

    // With two entries the valid indexes are 0 and 1; the first index past the end and a negative
    // one both throw.
    EXPECT_THROW(psid->GetProfileID(2, readId), VhError);
    EXPECT_THROW(psid->GetDescriptionTag(-1), VhError);
    tag->Release();
}

// A description is taken from either kind of text tag, and a profile without an ID yields zeros.
// The language check skips 16 hex digits, which are the record count and record size of the text
// data, to reach the code 66724652, "frFR".
TEST(VhICCTagSequenceTest, AddProfileTakesIDAndDescription)
{
    uint8_t id[16];
    for (int i = 0; i < 16; ++i)
        id[i] = uint8_t(i + 1);

    VhICCProfileBasic withMLUC;
    withMLUC.SetProfileID(id);
    auto* mluc = new VhICCMLUCTag(VhICCSigDesc);
    mluc->SetText("Printer", VhFourCC("frFR"));
    withMLUC.AddTag(mluc, true);

    VhICCProfileBasic withDesc;
    auto* desc = new VhICCDescriptionTag(VhICCSigDesc);
    desc->SetText("Old monitor");
    withDesc.AddTag(desc, true);

    VhICCSequenceIdentifierTag tag(VhICCSigProfileSequenceId);
    tag.AddProfile(withMLUC);
    tag.AddProfile(withDesc);
    ASSERT_EQ(tag.GetCount(), 2);
    uint8_t read[16];
    tag.GetProfileID(0, read);
    EXPECT_EQ(VhTestToHex(read, 16), VhTestToHex(id, 16));
    EXPECT_STREQ(tag.GetDescriptionTag(0)->GetText().CStr(), "Printer");
    // The copy keeps the profile tag's language.
    EXPECT_EQ(VhTestFileData(*tag.GetDescriptionTag(0)).substr(16, 8), "66724652");
    tag.GetProfileID(1, read);
    EXPECT_EQ(VhTestToHex(read, 16), std::string(32, '0'));
    EXPECT_STREQ(tag.GetDescriptionTag(1)->GetText().CStr(), "Old monitor");
}

struct ICCTagSequenceHostileRow
{
    const char* name;
    std::string element;
};

TEST(VhICCTagSequenceTest, HostileDataIsInvalidTag)
{
    // Each row breaks one rule. Two rows need a table up to 28, but the first element ends at 20.
    // The values near 2^32 catch 32-bit sums: 12 + 8 * 0xFFFFFFFF wraps to 4, and 0xFFFFFFF0 +
    // 0x2E wraps to 0x1E. EntryA.substr(44) drops the five header words with their four spaces, so
    // a row can put its own header before an intact entry. In the last row both table rows name
    // the same 46 bytes at 28.
    const ICCTagSequenceHostileRow rows[] = {
        {"count passes the data", "70736964 00000000 00000002 00000014 0000002E"},
        {"count near 2^32", "70736964 00000000 FFFFFFFF 00000014 0000002E"},
        {"entry passes the element",
         "70736964 00000000 00000001 00000014 00000100 00000000000000000000000000000000"
         "6D6C7563 00000000 00000000 0000000C"},
        {"entry offset inside the table",
         "70736964 00000000 00000001 00000008 0000002E" + EntryA.substr(44)},
        {"entry offset near 2^32",
         "70736964 00000000 00000001 FFFFFFF0 0000002E" + EntryA.substr(44)},
        {"entry shorter than its header", "70736964 00000000 00000001 00000014 00000010"
                                          "00000000000000000000000000000000 6D6C7563 00000000"},
        {"embedded record count passes the entry",
         "70736964 00000000 00000001 00000014 0000002E"
         "00000000000000000000000000000000 6D6C7563 00000000"
         "00010000 0000000C 656E5553 00000002 0000001C 0041 0000"},
        {"entries overlap", "70736964 00000000 00000002 0000001C 0000002E 0000001C 0000002E"
                            "00000000000000000000000000000000 6D6C7563 00000000"
                            "00000001 0000000C 656E5553 00000002 0000001C 0041 0000"},
    };
    for (const ICCTagSequenceHostileRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        try
        {
            VhICCTag* tag = VhTestReadTag(VhTestHex(row.element), VhICCSigProfileSequenceId);
            tag->Release();
            ADD_FAILURE() << "no error";
        }
        catch (const VhError& error)
        {
            EXPECT_EQ(error.GetCode(), VhInvalidICCTag);
        }
    }
}
} // namespace
