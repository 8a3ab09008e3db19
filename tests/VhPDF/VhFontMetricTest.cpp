/*
 * Checks font metrics: the built-in tables, the AFM parser, string widths with kerning, the
 * sharing of metrics, and the conversion from UTF-8 to Windows-1252. The kFonts rows drive the
 * tests that compare the tables with known counts and with AFM files read through ReadAFM. Other
 * tests parse short AFM texts whose results can be worked out by hand. The AFM files must be in
 * VH_AFM_DIR, and the last test needs python3. One test changes the process-wide resource and
 * object managers and restores them at its end.
 */
#include "VhFontMetric.h"
#include "VhObjectMgr.h"
#include "VhResourceMgr.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

namespace
{
std::string FromUTF8(const VhString& text)
{
    return std::string(text.CStr(), size_t(text.Length()));
}

// Handles code points up to U+FFFF, which covers Windows-1252. The euro sign U+20AC takes the last
// branch: 0xE0 | 2, 0x80 | 2 and 0x80 | 0x2C give E2 82 AC.
std::string UTF8Of(uint32_t c)
{
    std::string out;
    if (c < 0x80)
        out += char(c);
    else if (c < 0x800)
        out += {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
    else
        out += {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
    return out;
}

// Takes a Latin-1 code and gives its UTF-8 form: 0x81 becomes the two bytes C2 81.
VhString Latin1Char(int32_t c)
{
    return VhString(UTF8Of(uint32_t(c)).c_str());
}

std::string ReadAFM(const std::string& font)
{
    const std::string text = VhReadTestFile(std::string(VH_AFM_DIR) + "/" + font + ".afm");
    // Not fatal: the empty text is still returned, so a missing file also shows up as later
    // mismatches in the caller.
    EXPECT_FALSE(text.empty()) << "AFM file of " << font
                               << " missing: install libpdfbox2-java and configure again";
    return text;
}

// For strings of font codes, not UTF-8 text: the length goes along, and bytes from 0x80 up stand
// for one character each.
VhString Bytes(const std::string& text)
{
    return VhString(text.data(), int32_t(text.size()), true);
}

// Searches by name because glyphs without a code can be found in no other way. An unknown name
// records a failure and yields 0, so the caller goes on.
int32_t WidthOfGlyph(const VhFontMetric& metric, const char* name)
{
    for (int32_t i = 0; i < metric.GetCharCount(); ++i)
        if (metric.GetChar(i).name == name) return metric.GetChar(i).width;
    ADD_FAILURE() << "no glyph " << name;
    return 0;
}

struct FontRow
{
    const char* name;
    int32_t glyphs;
    // Glyphs that have a code. Helvetica has 149 of 315, so the other 166 carry a negative code
    // and are reached by name only.
    int32_t encoded;
    // Kerning pairs in the built-in table. A 1 marks a font without kerning, whose table holds a
    // single pair of zeros.
    int32_t kerning;
    const char* scheme;
};

// The fourteen standard PDF fonts. The names serve both as keys for VhFontMetric::Get and as AFM
// file names.
const FontRow kFonts[] = {
    {"Helvetica", 315, 149, 289, "AdobeStandardEncoding"},
    {"Helvetica-Bold", 315, 149, 252, "AdobeStandardEncoding"},
    {"Helvetica-Oblique", 315, 149, 289, "AdobeStandardEncoding"},
    {"Helvetica-BoldOblique", 315, 149, 252, "AdobeStandardEncoding"},
    {"Courier", 315, 149, 1, "AdobeStandardEncoding"},
    {"Courier-Bold", 315, 149, 1, "AdobeStandardEncoding"},
    {"Courier-Oblique", 315, 149, 1, "AdobeStandardEncoding"},
    {"Courier-BoldOblique", 315, 149, 1, "AdobeStandardEncoding"},
    {"Times-Roman", 315, 149, 206, "AdobeStandardEncoding"},
    {"Times-Bold", 315, 149, 223, "AdobeStandardEncoding"},
    {"Times-Italic", 315, 149, 213, "AdobeStandardEncoding"},
    {"Times-BoldItalic", 315, 149, 205, "AdobeStandardEncoding"},
    {"Symbol", 190, 189, 1, "FontSpecific"},
    {"ZapfDingbats", 202, 202, 1, "FontSpecific"},
};

TEST(VhFontMetric, BuiltInTablesHaveThePublishedCountsInCodeOrder)
{
    for (const FontRow& row : kFonts)
    {
        SCOPED_TRACE(row.name);
        const VhFontMetric* metric = VhFontMetric::Get(row.name, false);
        ASSERT_NE(metric, nullptr);
        EXPECT_EQ(metric->GetCharCount(), row.glyphs);
        EXPECT_EQ(metric->GetKernPairCount(), row.kerning);
        EXPECT_EQ(metric->GetFontInfo().GetString("EncodingScheme", ""), row.scheme);
        // Codes must not fall, and glyphs without a code must come last. The value 256 in previous
        // marks that such a glyph has been seen; from then on a code would have to exceed 1000,
        // which none up to 254 can, so an encoded glyph after it fails.
        int32_t encoded = 0, previous = 0;
        for (int32_t i = 0; i < metric->GetCharCount(); ++i)
        {
            const int32_t code = metric->GetChar(i).code;
            if (code < 0)
            {
                previous = 256;
                continue;
            }
            EXPECT_GT(code, previous == 256 ? 1000 : previous - 1) << "encoded after unencoded";
            EXPECT_GE(code, 32);
            EXPECT_LE(code, 254);
            previous = code;
            ++encoded;
        }
        EXPECT_EQ(encoded, row.encoded);
        // The lone pair is a placeholder when its value is 0, and then both of its codes must be 0
        // too.
        if (row.kerning == 1 && metric->GetKernPair(0).value == 0)
        {
            EXPECT_EQ(metric->GetKernPair(0).first, 0);
            EXPECT_EQ(metric->GetKernPair(0).second, 0);
        }
    }
}

TEST(VhFontMetric, ParsingEachAFMFileGivesTheBuiltInMetrics)
{
    for (const FontRow& row : kFonts)
    {
        SCOPED_TRACE(row.name);
        VhFontMetric parsed;
        parsed.ParseAFM(Bytes(ReadAFM(row.name)));
        const VhFontMetric* builtIn = VhFontMetric::Get(row.name, false);
        ASSERT_EQ(parsed.GetCharCount(), builtIn->GetCharCount());
        // Glyphs are matched by name, as the file need not list them in the table's order. With
        // equal counts and each built-in name found, neither side has a glyph the other lacks.
        std::map<std::string, std::pair<int32_t, int32_t>> byName;
        for (int32_t i = 0; i < parsed.GetCharCount(); ++i)
            byName[parsed.GetChar(i).name.CStr()] = {parsed.GetChar(i).code,
                                                     parsed.GetChar(i).width};
        for (int32_t i = 0; i < builtIn->GetCharCount(); ++i)
        {
            const VhFontMetric::CharMetric& glyph = builtIn->GetChar(i);
            ASSERT_TRUE(byName.count(glyph.name.CStr())) << glyph.name.CStr();
            EXPECT_EQ(byName[glyph.name.CStr()], std::make_pair(glyph.code, glyph.width))
                << glyph.name.CStr();
        }
        EXPECT_EQ(parsed.GetFontInfo().GetString("FontName", ""), row.name);
        EXPECT_EQ(parsed.GetFontInfo().GetString("EncodingScheme", ""), row.scheme);
        // These tables hold only the placeholder, so there are no pairs to compare with the file.
        if (row.kerning == 1) continue;
        ASSERT_EQ(parsed.GetKernPairCount(), builtIn->GetKernPairCount());
        for (int32_t i = 0; i < parsed.GetKernPairCount(); ++i)
        {
            // Pairs are compared by position, so the parser must keep them in the same order as
            // the table.
            EXPECT_EQ(parsed.GetKernPair(i).first, builtIn->GetKernPair(i).first);
            EXPECT_EQ(parsed.GetKernPair(i).second, builtIn->GetKernPair(i).second);
            EXPECT_EQ(parsed.GetKernPair(i).value, builtIn->GetKernPair(i).value);
        }
    }
}

TEST(VhFontMetric, HelveticaKernsAVAndCourierIsSixHundredPerCharacter)
{
    // Adobe's Helvetica: A 667, V 667, KPX A V -70.
    const VhFontMetric* helvetica = VhFontMetric::Get("Helvetica", false);
    EXPECT_EQ(helvetica->GetStringWidth("AV"), 667 + 667 - 70);
    EXPECT_EQ(helvetica->GetWinAnsiStringWidth("AV"), 667 + 667 - 70);
    // Kerning depends on the order of the letters: AV gives 1264 and VA, with a pair of its own,
    // 1254.
    EXPECT_EQ(helvetica->GetStringWidth("VA"), 667 + 667 - 80);
    // Codes without a glyph add no width.
    EXPECT_EQ(helvetica->GetStringWidth(VhString("\x01\x02\x1f", 3, true)), 0);
    std::string printable;
    // Codes 32 to 126, 95 characters, so the width expected is 57000; the three WinAnsi bytes
    // added below make it 58800.
    for (char c = 32; c < 127; ++c)
        printable += c;
    for (const char* font : {"Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique"})
    {
        SCOPED_TRACE(font);
        const VhFontMetric* courier = VhFontMetric::Get(font, false);
        EXPECT_EQ(courier->GetStringWidth(Bytes(printable)), 600 * int32_t(printable.size()));
        EXPECT_EQ(courier->GetWinAnsiStringWidth(Bytes(printable + "\xe4\xdf\xb0")),
                  600 * int32_t(printable.size() + 3));
    }
}

TEST(VhFontMetric, WinAnsiBytesMeasureByTheirGlyphAndKernOnlyStandardGlyphs)
{
    // A separately parsed copy supplies the expected widths by glyph name, so the test does not
    // lean on the byte mapping it checks.
    VhFontMetric afm;
    afm.ParseAFM(Bytes(ReadAFM("Helvetica")));
    const VhFontMetric* helvetica = VhFontMetric::Get("Helvetica", false);
    struct Row
    {
        const char* bytes;
        const char* glyph;
    };
    // Bytes of Windows-1252 with the glyph that must be measured. The no-break space 0xA0 has to
    // count as a plain space.
    const Row rows[] = {{"'", "quotesingle"},  {"`", "grave"},        {"\xe4", "adieresis"},
                        {"\xf6", "odieresis"}, {"\xfc", "udieresis"}, {"\xdf", "germandbls"},
                        {"\xb0", "degree"},    {"\x80", "Euro"},      {"\xa0", "space"}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.glyph);
        EXPECT_EQ(helvetica->GetWinAnsiStringWidth(row.bytes), WidthOfGlyph(afm, row.glyph));
    }
    // In the font's own encoding the apostrophe is quoteright and 0xE4 is not reached.
    EXPECT_EQ(helvetica->GetStringWidth("'"), WidthOfGlyph(afm, "quoteright"));
    // Adieresis is kerned with V in the AFM, but only WinAnsi reaches it: shown unkerned.
    EXPECT_EQ(helvetica->GetWinAnsiStringWidth("\xc4V"), 2 * 667);
    // Symbol keeps its own codes: 0x61 is alpha.
    EXPECT_EQ(VhFontMetric::Get("Symbol", false)->GetWinAnsiStringWidth("a"), 631);
}

TEST(VhFontMetric, ParseAFMKeepsEncodedKerningAndHeaderLines)
{
    VhFontMetric metric;
    // The text mixes line endings, has a blank line and spaces around the font name. The four
    // lines after StartKernPairs 4 include the comment, so Surplus comes after the declared block
    // and is kept as a header entry. Nothing after EndFontMetrics is read.
    metric.ParseAFM("StartFontMetrics 4.1\r\nFontName  Test One \r\n\r\n"
                    "StartCharMetrics 3\n"
                    "C 65 ; WX 600 ; N A ; B 0 0 1 1 ;\n"
                    "C 66 ; WX 500 ; N B ; L B A ;\n"
                    "C -1 ; WX 700 ; N Adieresis ;\n"
                    "EndCharMetrics\n"
                    "StartKernPairs 4\n"
                    "KPX A B -50\n"
                    "KPX A Adieresis -30\n"
                    "Comment inside\n"
                    "KPX B nothing 20\n"
                    "Surplus line\n"
                    "EndFontMetrics\n"
                    "After end\n");
    EXPECT_EQ(metric.GetCharCount(), 3);
    EXPECT_EQ(metric.FindCode("B"), 66);
    // -1 means that the glyph exists without a code, 0 that the name is unknown.
    EXPECT_EQ(metric.FindCode("Adieresis"), -1);
    EXPECT_EQ(metric.FindCode("missing"), 0);
    // Three KPX lines leave two pairs. Adieresis has no code, so its pair is dropped; the unknown
    // name "nothing" resolves to 0, so that pair stays, with 0 as its second code.
    ASSERT_EQ(metric.GetKernPairCount(), 2);
    EXPECT_EQ(metric.GetKernPair(0).value, -50);
    EXPECT_EQ(metric.GetKernPair(1).second, 0);
    // 600 + 500 - 50.
    EXPECT_EQ(metric.GetStringWidth("AB"), 1050);
    EXPECT_EQ(metric.GetFontInfo().GetString("FontName", ""), "Test One");
    EXPECT_EQ(metric.GetFontInfo().GetString("Surplus", ""), "line");
    // A keyword without a value is stored as an empty string; the default "x" would show that it
    // was missing.
    EXPECT_EQ(metric.GetFontInfo().GetString("EndCharMetrics", "x"), "");
    EXPECT_FALSE(metric.GetFontInfo().HasKey("After"));
}

TEST(VhFontMetric, HostileAFMFailsCleanlyOrStaysBounded)
{
    VhFontMetric hex;
    // Codes in hexadecimal, introduced by CH, are not taken: parsing ends with an error.
    const VhError error = VhErrorOf([&] { hex.ParseAFM("StartCharMetrics 1\nCH <41> ; WX 1\n"); });
    EXPECT_EQ(error.GetCode(), VhUndefProc);

    VhFontMetric huge;
    // The declared count is only an upper bound; one glyph line gives one glyph. A width too large
    // for 32 bits becomes INT32_MAX.
    huge.ParseAFM("StartCharMetrics 2000000000\nC 65 ; WX 99999999999 ; N A\n");
    EXPECT_EQ(huge.GetCharCount(), 1);
    EXPECT_EQ(huge.GetChar(0).width, INT32_MAX);
    EXPECT_EQ(VhErrorCodeOf([&] { huge.GetChar(1); }), VhIndexError);

    // Sums of such values stop at the limits, whichever way they run.
    VhFontMetric wide;
    // Code 65 appears twice, but either width overflows when doubled. BBB adds three times
    // -2000000000 and its kerning on top, far below INT32_MIN, so the sum has to be held at the
    // limit and must not wrap round.
    wide.ParseAFM("StartCharMetrics 3\nC 65 ; WX 99999999999 ; N A\nC 65 ; WX 2000000000 ; N A\n"
                  "C 66 ; WX -2000000000 ; N B\n"
                  "StartKernPairs 3\nKPX B B -2000000000\nKPX B B -2000000000\n"
                  "KPX B B -2000000000\n");
    EXPECT_EQ(wide.GetStringWidth("AA"), INT32_MAX);
    EXPECT_EQ(wide.GetWinAnsiStringWidth("AA"), INT32_MAX);
    EXPECT_EQ(wide.GetStringWidth("BBB"), INT32_MIN);
    EXPECT_EQ(wide.GetWinAnsiStringWidth("BBB"), INT32_MIN);

    VhFontMetric negative;
    // With a negative count no pair is read, and the KPX line is taken for a header entry instead.
    negative.ParseAFM("StartCharMetrics 1\nC 65 ; WX 1 ; N A\nStartKernPairs -5\nKPX A A 1\n");
    EXPECT_EQ(negative.GetKernPairCount(), 0);
    EXPECT_EQ(negative.GetFontInfo().GetString("KPX", ""), "A A 1");

    VhFontMetric noDigits;
    // Numbers are read up to the first character that is no digit: "x" gives 0 and "-12z" gives
    // -12. The empty name does not stop the glyph from being added.
    noDigits.ParseAFM("StartCharMetrics 1\nC x ; WX -12z ; N\n");
    EXPECT_EQ(noDigits.GetChar(0).code, 0);
    EXPECT_EQ(noDigits.GetChar(0).width, -12);
}

TEST(VhFontMetric, UnknownFontIsNotFoundAndResourceFilesAreShared)
{
    const VhError error = VhErrorOf([] { VhFontMetric::Get("No-Such-Font", false); });
    EXPECT_EQ(error.GetCode(), VhNotFound);
    EXPECT_STREQ(error.GetText(), "Font metric not found: No-Such-Font");

    const std::filesystem::path folder = VhTestFolder();
    // A metric is looked up as a file in the FontMetrics subfolder, named exactly like the font
    // and without an extension.
    VhWriteTestFile(folder / "FontMetrics" / "Mine",
                    "StartFontMetrics 4.1\nStartCharMetrics 1\nC 32 ; WX 250 ; N space ;\n"
                    "EndCharMetrics\nEndFontMetrics\n");
    VhResourceMgr::GetInstance()->AddFolder(folder.string().c_str());
    VhFontMetric* shared = VhFontMetric::Get("Mine", false);
    EXPECT_EQ(shared->GetStringWidth("  "), 500);
    // With false, repeated calls give the same object, so the caller must not change or release
    // it.
    EXPECT_EQ(VhFontMetric::Get("Mine", false), shared);
    // With true, the caller gets a metric of its own, holding the only reference, and has to
    // release it.
    VhFontMetric* own = VhFontMetric::Get("Mine", true);
    EXPECT_NE(own, shared);
    EXPECT_EQ(own->GetRefCount(), 1);
    own->Release();
    EXPECT_EQ(VhFontMetric::Get("Helvetica", false), VhFontMetric::Get("Helvetica", false));
    // The shared metric is registered under its name and the manager knows a test folder, so both
    // are removed for the tests that follow. The shared pointer must not be used after this.
    VhObjectMgr::Instance()->RemoveByName("Mine");
    VhResourceMgr::DeleteInstance();
}
} // namespace

TEST(VhFontMetric, UTF8BecomesWindows1252AsPythonEncodesIt)
{
    // Python's cp1252 codec: each byte 0x80-0xFF with the code point it stands for, or "-".
    const VhCommandResult table = VhRunCommand(
        "python3 -c \"import sys\nfor b in range(128, 256):\n"
        "    try: print(b, ord(bytes([b]).decode('cp1252')))\n"
        "    except UnicodeDecodeError: print(b, '-')\"");
    // Without the table the loop below would run over nothing, so the test stops here.
    ASSERT_EQ(table.status, 0) << table.output;
    std::istringstream lines(table.output);
    int32_t byte = 0;
    // Read as text because undefined bytes have "-" here; a defined one reads like "128 8364", the
    // euro sign.
    std::string codePoint;
    int32_t defined = 0;
    while (lines >> byte >> codePoint)
    {
        SCOPED_TRACE(byte);
        if (codePoint == "-")
        {
            // A code point the encoding lacks where its byte is undefined (C1 controls).
            EXPECT_EQ(FromUTF8(VhUTF8ToWinAnsi(Latin1Char(byte))), "?");
            continue;
        }
        const std::string utf8 = UTF8Of(uint32_t(std::stoul(codePoint)));
        EXPECT_EQ(FromUTF8(VhUTF8ToWinAnsi(VhString(utf8.c_str()))), std::string(1, char(byte)));
        ++defined;
    }
    // Of the 128 bytes from 0x80 up, five are undefined. The count also catches output that ended
    // early.
    EXPECT_EQ(defined, 123);
    struct CharRow
    {
        const char* name;
        const char* utf8;
        const char* winAnsi;
    };
    // A character without a place in the encoding becomes one question mark, not one for each of
    // its bytes, also for the four-byte form. The delta is an exception with a letter to stand in:
    // it becomes "d".
    for (const CharRow& row :
         {CharRow{"ASCII", "dE 2.5", "dE 2.5"}, CharRow{"Greek capital delta", "\xCE\x94" "E", "dE"},
          CharRow{"CJK", "\xE4\xB8\xAD", "?"}, CharRow{"outside the BMP", "\xF0\x9F\x98\x80x", "?x"},
          CharRow{"empty", "", ""}})
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FromUTF8(VhUTF8ToWinAnsi(VhString(row.utf8))), row.winAnsi);
    }
}
