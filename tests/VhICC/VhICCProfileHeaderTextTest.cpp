/*
 * Checks how a profile header turns into labelled text and back, and how one labelled value is
 * found in such text. The round trip writes a header through a stream, overwrites a second header
 * with junk, reads the text into it and compares field by field. Table rows then give the reader
 * one or more edited lines and state the change they must make to a fresh header, where an empty
 * change means the text is ignored. Size and profile ID are written but not read back, so the
 * shared comparison leaves them out and the tests that need them check them separately.
 */
#include "VhBuffer.h"
#include "VhFileSpec.h"
#include "VhICCProfile.h"
#include "VhTestSupport.h"
#include "VhXStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace
{
// The stream writes into the local buffer, so the text is copied out, with the buffer's size as
// its length, before both go out of scope.
std::string HeaderText(VhICCProfileBasic& profile)
{
    VhBuffer buffer;
    VhXStream out(&buffer, false);
    profile.WriteHeaderText(out);
    return std::string(buffer.ToString().CStr(), size_t(buffer.GetSize()));
}

// Every field ReadHeaderText takes, so a stale value shows.
void Scramble(VhICCHeader& h)
{
    // Size and profile ID stay as they are, because the reader does not take them. A field added
    // to the reader belongs here and in ExpectReadFieldsEqual, or a value that is never read back
    // would go unnoticed.
    h.cmm = h.deviceClass = h.colorSpace = h.pcs = h.magic = h.platform = h.creator =
        VhFourCC("junk");
    h.version = h.flags = h.manufacturer = h.model = 0xDEADBEEF;
    h.attributes[0] = h.attributes[1] = 0xDEADBEEF;
    h.renderingIntent = 77;
    for (uint16_t& d : h.date)
        d = 1;
    h.illuminant[0] = h.illuminant[1] = h.illuminant[2] = 12345;
}

// Compares field by field instead of with memcmp, since size and profile ID may rightly differ
// between a header read from text and its source.
void ExpectReadFieldsEqual(const VhICCHeader& a, const VhICCHeader& b)
{
    EXPECT_EQ(a.cmm, b.cmm);
    EXPECT_EQ(a.version, b.version);
    EXPECT_EQ(a.deviceClass, b.deviceClass);
    EXPECT_EQ(a.colorSpace, b.colorSpace);
    EXPECT_EQ(a.pcs, b.pcs);
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(a.date[i], b.date[i]) << "date field " << i;
    EXPECT_EQ(a.magic, b.magic);
    EXPECT_EQ(a.platform, b.platform);
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_EQ(a.manufacturer, b.manufacturer);
    EXPECT_EQ(a.model, b.model);
    EXPECT_EQ(a.attributes[0], b.attributes[0]);
    EXPECT_EQ(a.attributes[1], b.attributes[1]);
    EXPECT_EQ(a.renderingIntent, b.renderingIntent);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(a.illuminant[i], b.illuminant[i]) << "illuminant " << i;
    EXPECT_EQ(a.creator, b.creator);
}
} // namespace

TEST(VhICCProfileHeaderText, WritesOneLabelledLinePerField)
{
    // Fields not set below show the constructor's defaults, such as MSFT, mntr and the illuminant,
    // so a changed default breaks this test too.
    VhICCProfileBasic profile;
    VhICCHeader& h = profile.GetHeader();
    h.size = 3144;
    h.platform = 0;
    h.flags = 0x2;
    h.manufacturer = 0x4150504C;
    h.model = 0xABC;
    h.attributes[0] = 0x1;
    h.attributes[1] = 0xF0000000;
    h.renderingIntent = 1;
    const uint16_t date[6] = {2024, 3, 5, 9, 7, 0};
    std::memcpy(h.date, date, sizeof date);
    // Gives sixteen different bytes, so a swapped or dropped one shows: i = 1 gives 27, printed
    // 1B, and i = 15 gives 265, which wraps to 9 and prints as 09.
    for (int32_t i = 0; i < 16; ++i)
        h.profileID[i] = uint8_t(i * 17 + 10);
    // The layout is compared byte for byte. Labels are padded to one width before the tab, month
    // and day have no leading zero while the time has, and manufacturer and model print as eight
    // hex digits, not as signatures. The profile ID is in upper case, the other hex values in
    // lower case.
    EXPECT_EQ(HeaderText(profile), "Size:            \t3144\n"
                                   "CMM:             \tMSFT\n"
                                   "Version:         \t02400000\n"
                                   "Device Class:    \tmntr\n"
                                   "Color Space:     \tRGB \n"
                                   "PCS:             \tXYZ \n"
                                   "Date:            \t2024-3-5 09:07:00\n"
                                   "Magic:           \tacsp\n"
                                   "Platform:        \t    \n"
                                   "Flags:           \t00000002\n"
                                   "Manufacturer:    \t4150504c\n"
                                   "Model:           \t00000abc\n"
                                   "Attributes:      \t00000001 f0000000\n"
                                   "RenderingIntent: \t1\n"
                                   "Illuminant:      \t0.964203 1.000000 0.824905\n"
                                   "Creator:         \tVnHt\n"
                                   "Profile ID:      \t0A1B2C3D4E5F708192A3B4C5D6E7F809\n");
}

// Written and read back, every field comes back; a zero signature prints as blanks and returns
// as blanks.
TEST(VhICCProfileHeaderText, ReadsBackWhatItWrote)
{
    // These profiles must be installed on the machine that runs the test; they supply real headers
    // of different origin.
    for (const char* path :
         {"/usr/share/color/icc/ghostscript/default_cmyk.icc",
          "/usr/share/color/icc/colord/sRGB.icc", "/usr/share/color/argyll/ref/Rec2020.icm"})
    {
        SCOPED_TRACE(path);
        VhICCProfileBasic original;
        original.ReadFile(VhFileSpec(VhString(path)), VhICCReadHeader);
        const std::string text = HeaderText(original);
        VhICCProfileBasic copy;
        Scramble(copy.GetHeader());
        // Illuminant values must survive exactly although the text has six decimals. One
        // fixed-point step is 1/65536, about 0.000015, so six decimals still tell neighbouring
        // values apart.
        copy.ReadHeaderText(VhString(text.c_str()));
        VhICCHeader expected = original.GetHeader();
        for (uint32_t* sig :
             {&expected.cmm, &expected.deviceClass, &expected.colorSpace, &expected.pcs,
              &expected.magic, &expected.platform, &expected.creator})
            if (*sig == 0) *sig = 0x20202020;
        ExpectReadFieldsEqual(copy.GetHeader(), expected);
    }

    // Repeats the blank signature case without depending on what the installed files contain.
    VhICCProfileBasic zero;
    zero.GetHeader().cmm = 0;
    zero.GetHeader().creator = 0;
    zero.ReadHeaderText(VhString(HeaderText(zero).c_str()));
    EXPECT_EQ(zero.GetHeader().cmm, 0x20202020u);
    EXPECT_EQ(zero.GetHeader().creator, 0x20202020u);
}

struct HeaderEditRow
{
    const char* name;
    const char* text;
    // Applied to a copy of the fresh header to build the expected result; an empty body states
    // that the text must change nothing.
    std::function<void(VhICCHeader&)> change;
};

TEST(VhICCProfileHeaderText, TakesOnlyUsableValues)
{
    // Groups of numbers are all or nothing: two illuminant numbers or one attribute number leave
    // the old values. Signatures are fitted to four characters, so AB gains two blanks and abcdef
    // is cut to abcd. A rendering intent without a number becomes 0, whereas a manufacturer
    // without one keeps its value.
    const HeaderEditRow rows[] = {
        {"date and time without seconds", "Date:\t2024-3-5 9:07\n",
         [](VhICCHeader& h)
         {
             const uint16_t d[6] = {2024, 3, 5, 9, 7, 0};
             std::memcpy(h.date, d, sizeof d);
         }},
        {"date alone", "Date:\t2024 3 5\n",
         [](VhICCHeader& h)
         {
             const uint16_t d[6] = {2024, 3, 5, 0, 0, 0};
             std::memcpy(h.date, d, sizeof d);
         }},
        {"two illuminant numbers", "Illuminant:\t0.5 0.6\n", [](VhICCHeader&) {}},
        {"three illuminant numbers", "Illuminant:\t0.5 1 -0.25\n",
         [](VhICCHeader& h)
         {
             // Fixed point with 65536 as one: 0.5 is 0x8000, 1 is 0x10000 and -0.25 is -0x4000.
             h.illuminant[0] = 0x8000;
             h.illuminant[1] = 0x10000;
             h.illuminant[2] = -0x4000;
         }},
        {"short signature", "CMM:\tAB\n", [](VhICCHeader& h) { h.cmm = VhFourCC("AB  "); }},
        {"long signature", "Creator:\tabcdef\n",
         [](VhICCHeader& h) { h.creator = VhFourCC("abcd"); }},
        {"no intent number", "RenderingIntent:\tperceptual\n",
         [](VhICCHeader& h) { h.renderingIntent = 0; }},
        {"no manufacturer number", "Manufacturer:\tnone\n", [](VhICCHeader&) {}},
        {"one attribute number", "Attributes:\t12\n", [](VhICCHeader&) {}},
        {"two attribute numbers", "Attributes:\t12 ab\n",
         [](VhICCHeader& h)
         {
             // The attribute text is read as hexadecimal without a prefix, so 12 means 0x12, not
             // twelve.
             h.attributes[0] = 0x12;
             h.attributes[1] = 0xAB;
         }},
        {"hexadecimal fields", "Version:\t4300000\nFlags:\tff\nModel:\t0012abcd\n",
         [](VhICCHeader& h)
         {
             // Seven digits are enough: 4300000 is read as a number, and the missing leading zero
             // does not shift it.
             h.version = 0x04300000;
             h.flags = 0xFF;
             h.model = 0x12ABCD;
         }},
        {"last line without line feed", "PCS:\tLab ", [](VhICCHeader&) {}},
        {"empty value", "PCS:\t\n", [](VhICCHeader&) {}},
        {"label without tab", "PCS: Lab \n", [](VhICCHeader&) {}},
        {"anything between label and tab", "Color Space: (data)\tCMYK\n",
         [](VhICCHeader& h) { h.colorSpace = VhFourCC("CMYK"); }},
        {"size and profile ID are not read",
         "Size:\t99\nProfile ID:\t0102030405060708090A0B0C0D0E0F10\n", [](VhICCHeader&) {}},
    };
    for (const HeaderEditRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhICCProfileBasic profile;
        // Copied from the same object before reading, so defaults that differ between objects,
        // such as the creation date, cannot cause a mismatch.
        VhICCHeader expected = profile.GetHeader();
        row.change(expected);
        profile.ReadHeaderText(VhString(row.text));
        ExpectReadFieldsEqual(profile.GetHeader(), expected);
        // ExpectReadFieldsEqual skips these two, and the last row needs proof that Size and
        // Profile ID lines are ignored.
        EXPECT_EQ(profile.GetHeader().size, expected.size);
        EXPECT_EQ(std::memcmp(profile.GetHeader().profileID, expected.profileID, 16), 0);
    }
}

// A date that does not parse fails the whole text: no field changes, those before it included.
TEST(VhICCProfileHeaderText, ABadDateChangesNothing)
{
    VhICCProfileBasic profile;
    const VhICCHeader before = profile.GetHeader();
    const VhError error = VhErrorOf(
        [&]
        {
            // CMM and PCS hold usable values ahead of the bad date and Version follows it, so
            // storing fields as they are parsed would leave a half-changed header.
            profile.ReadHeaderText(
                VhString("CMM:\tAPPL\nPCS:\tLab \nDate:\t2024-3\nVersion:\t04300000\n"));
        });
    EXPECT_EQ(error.GetCode(), VhFormatErr);
    // Covers the whole structure, including the fields the text reader never takes.
    EXPECT_EQ(std::memcmp(&profile.GetHeader(), &before, sizeof before), 0);
}

struct FindValueRow
{
    const char* name;
    const char* text;
    const char* label;
    bool found;
    // Expected in the output string also when nothing is found, in which case it is empty.
    const char* value;
};

TEST(VhFindHeaderValue, TakesTheTextBetweenTabAndLineFeed)
{
    // The search for the tab does not stop at the end of the label's line: with PCS: followed
    // directly by a line feed, the value comes from the CMM line below. A value needs both the tab
    // and a closing line feed, and one of zero length counts as not found.
    const FindValueRow rows[] = {
        {"first character", "CMM:\tABCD\n", "CMM:", true, "ABCD"},
        {"later line", "x\nPCS:  \tLab \nmore\n", "PCS:", true, "Lab "},
        {"first occurrence", "PCS:\tXYZ \nPCS:\tLab \n", "PCS:", true, "XYZ "},
        {"tab on a later line", "PCS:\nCMM:\tABCD\n", "PCS:", true, "ABCD"},
        {"no label", "CMM:\tABCD\n", "PCS:", false, ""},
        {"no tab", "PCS: Lab\n", "PCS:", false, ""},
        {"no line feed", "PCS:\tLab", "PCS:", false, ""},
        {"empty", "PCS:\t\n", "PCS:", false, ""},
    };
    for (const FindValueRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Starts filled, so a failed search that leaves the old content in place is caught.
        VhString value("stale");
        EXPECT_EQ(VhFindHeaderValue(VhString(row.text), row.label, value), row.found);
        EXPECT_STREQ(value.CStr(), row.value);
    }
}
