#include "VhFontProgram.h"

#include "VhError.h"
#include "VhFontMetric.h"
#include "VhFontMetricTables.h"
#include "VhGlobalData.h"
#include "VhObjectPtr.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace
{
std::string ProgramBytes(const VhFileSpec& spec)
{
    const std::string bytes = VhReadTestFile(spec.GetNativePath().CStr());
    EXPECT_FALSE(bytes.empty()) << spec.GetNativePath().CStr()
                                << " is missing: scripts/install-deps.sh installs fonts-urw-base35";
    return bytes;
}

VhFontProgram ReadProgram(const std::string& bytes)
{
    return VhReadType1Program(VhString(bytes.data(), int32_t(bytes.size()), true),
                              VhString("test"));
}

std::string Str(const VhString& text)
{
    return std::string(text.CStr(), size_t(text.Length()));
}

// eexec encryption as the Type 1 book gives it (key 55665, c1 52845, c2 22719).
std::string Eexec(const std::string& plain)
{
    uint32_t r = 55665;
    std::string cipher;
    for (const char p : plain)
    {
        const uint32_t c = (uint8_t(p) ^ (r >> 8)) & 0xFF;
        cipher += char(c);
        r = ((c + r) * 52845 + 22719) & 0xFFFF;
    }
    return cipher;
}

// A small font whose private dictionary holds the given text after four random bytes.
std::string FontWithPrivate(const std::string& privateText)
{
    return "%!PS-AdobeFont-1.0: Test-Regular 1.0\n/FontName /Test-Regular def\ncurrentfile eexec\r" +
           Eexec(std::string("\x5A\xF1\x03\xC7", 4) + privateText) + std::string(512, '0') +
           "\ncleartomark\n";
}
} // namespace

// Every standard font has its URW stand-in: a program whose three parts are the whole file, the
// encrypted part beginning after eexec and the 512 zeros of the end in the last, named as its
// metrics name it.
TEST(VhFontProgram, TheStandardFontsReadFromTheirURWFiles)
{
    for (const VhFontMetricTable& table : kVhStandardFontMetrics)
    {
        SCOPED_TRACE(table.fontName);
        const std::string bytes = ProgramBytes(VhStandardFontFile(table.fontName, "t1"));
        const VhFontProgram program = ReadProgram(bytes);
        EXPECT_EQ(Str(program.clearText + program.encrypted + program.trailer), bytes);
        EXPECT_EQ(Str(program.clearText).substr(program.clearText.Length() - 6), "eexec\r");
        const std::string trailer = Str(program.trailer);
        EXPECT_EQ(std::count(trailer.begin(), trailer.end(), '0'), 512);
        EXPECT_EQ(trailer.rfind("cleartomark"), trailer.size() - 12);
        // D050000L's private dictionary names no stem.
        if (std::string(table.fontName) != "ZapfDingbats")
        {
            EXPECT_GT(program.stemV, 20);
            EXPECT_LT(program.stemV, 250);
        }
        else
            EXPECT_EQ(program.stemV, 0);

        VhObjectPtr<VhFontMetric> metric(new VhFontMetric, true);
        metric->ParseAFM(VhString(ProgramBytes(VhStandardFontFile(table.fontName, "afm")).c_str()));
        EXPECT_EQ(program.fontName, metric->GetFontInfo().GetString("FontName", ""));
    }
    EXPECT_TRUE(VhStandardFontFile("Arial", "t1").GetNativePath().IsEmpty());
}

// The stand-ins draw every byte a report shows as wide as the built-in metrics measure it, so a
// report keeps its layout with them embedded.
TEST(VhFontProgram, URWWidthsAreTheStandardWidthsOfEveryShownByte)
{
    for (const VhFontMetricTable& table : kVhStandardFontMetrics)
    {
        SCOPED_TRACE(table.fontName);
        const VhFontMetric* standard = VhFontMetric::Get(table.fontName, false);
        VhObjectPtr<VhFontMetric> urw(new VhFontMetric, true);
        urw->ParseAFM(VhString(ProgramBytes(VhStandardFontFile(table.fontName, "afm")).c_str()));
        for (int32_t byte = 32; byte < 256; ++byte)
        {
            const char shown = char(byte);
            const VhString one(&shown, 1, true);
            // A byte the standard font has no glyph for (Symbol's 128, an apple in the URW font)
            // is no text a report shows.
            const int32_t width = standard->GetWinAnsiStringWidth(one);
            if (width == 0) continue;
            EXPECT_EQ(urw->GetWinAnsiStringWidth(one), width) << "byte " << byte;
        }
    }
}

// The encrypted part in hexadecimal digits, as older files keep it, reads as the same bytes.
TEST(VhFontProgram, HexadecimalEexecPartReadsAsBinary)
{
    const std::string bytes = ProgramBytes(VhStandardFontFile("Symbol", "t1"));
    const VhFontProgram binary = ReadProgram(bytes);
    std::string hex;
    for (int32_t i = 0; i < binary.encrypted.Length(); ++i)
    {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", uint8_t(binary.encrypted.GetAt(i)));
        hex += digits;
        if (i % 32 == 31) hex += "\n";
    }
    const VhFontProgram read =
        ReadProgram(Str(binary.clearText) + hex + "\n" + Str(binary.trailer));
    EXPECT_EQ(Str(read.encrypted), Str(binary.encrypted));
    EXPECT_EQ(read.stemV, binary.stemV);
    EXPECT_EQ(read.fontName, binary.fontName);
}

// The stem comes from the decrypted private dictionary, whatever bytes the cipher passes through;
// a number beyond the em square, however many digits it has, is no stem.
TEST(VhFontProgram, StemIsReadWithinTheEmSquare)
{
    struct Row
    {
        const char* name;
        const char* privateText;
        int32_t stem;
    };
    const Row rows[] = {
        {"a plain stem", "dup /Private 8 dict dup begin /StdVW [88] def end", 88},
        {"blanks inside the brackets", "/StdVW [ 140 ] def", 140},
        {"the em square itself", "/StdVW [1000] def", 1000},
        {"one past the em square", "/StdVW [1001] def", 0},
        {"more digits than any integer holds", "/StdVW [12157521910000000000000000] def", 0},
        {"no number", "/StdVW [] def", 0},
        {"no stem", "/StdHW [50] def", 0},
        {"the bracket too far away", "/StdVW                 [70] def", 0},
        // Every byte value passes through the decryption, the high ones above all.
        {"after bytes of every value",
         "\xFF\xFE\xFD\x80\x7F\x01 /StdVW [77] def \xFF\xFF\xFF\xFF", 77},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhFontProgram program = ReadProgram(FontWithPrivate(row.privateText));
        EXPECT_EQ(program.stemV, row.stem);
        EXPECT_EQ(program.fontName, VhString("Test-Regular"));
    }
}

TEST(VhFontProgram, WhatIsNoProgramIsRefused)
{
    const std::string bytes = ProgramBytes(VhStandardFontFile("Helvetica", "t1"));
    const size_t eexec = bytes.find("eexec");
    const std::string clear = bytes.substr(0, eexec);
    const VhFontProgram whole = ReadProgram(bytes);
    struct Row
    {
        const char* name;
        std::string bytes;
        const char* why;
    };
    const Row rows[] = {
        {"empty", "", "no PostScript header"},
        {"an AFM file", "StartFontMetrics 3.0\n", "no PostScript header"},
        {"the clear text alone", clear, "no eexec part"},
        {"cut in the encrypted part", bytes.substr(0, eexec + 500), "no cleartomark"},
        {"no encrypted part", Str(whole.clearText) + Str(whole.trailer), "an empty eexec part"},
        {"no font name",
         "%!PS-AdobeFont-1.0\ncurrentfile eexec\r" + Str(whole.encrypted) + Str(whole.trailer),
         "no /FontName"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhError error = VhErrorOf([&] { ReadProgram(row.bytes); });
        EXPECT_EQ(error.GetCode(), VhFormatErr);
        EXPECT_EQ(std::string(error.GetText()),
                  std::string("No Type 1 font program (") + row.why + "): test");
    }
}

// The folder is a setting, so that a system with the fonts elsewhere finds them.
TEST(VhFontProgram, TheFolderIsASetting)
{
    EXPECT_STREQ(VhStandardFontFile("Courier-Bold", "afm").GetNativePath().CStr(),
                 "/usr/share/fonts/type1/urw-base35/NimbusMonoPS-Bold.afm");
    const VhString saved =
        VhGlobalDataGetString("PDFFontFolder", "/usr/share/fonts/type1/urw-base35", true);
    VhGlobalDataSetString("PDFFontFolder", "/opt/fonts");
    EXPECT_STREQ(VhStandardFontFile("ZapfDingbats", "t1").GetNativePath().CStr(),
                 "/opt/fonts/D050000L.t1");
    VhGlobalDataSetString("PDFFontFolder", saved);
}
