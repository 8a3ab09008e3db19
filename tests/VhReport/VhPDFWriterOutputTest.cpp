/*
 * Checks finished PDF files from the outside, by reading them back with independent tools. Most
 * tests hand their options and content as a function to EndedReport, which runs it between Begin
 * and End, saves the file and has qpdf check it. The tests then query the path it returns with
 * pdfinfo, pdftotext, pdffonts, mutool or Ghostscript and look for fragments of their output. The
 * tests of the empty report and of failing definitions drive the writer themselves, because they
 * look at its state after End.
 */
#include "VhColors.h"
#include "VhError.h"
#include "VhGlobalData.h"
#include "VhICCProfile.h"
#include "VhPDFWriter.h"

#include "VhPDFReportTestTools.h"
#include "VhReportTestTools.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>

namespace
{
// The tests that use these profiles read them from the system's colour folders, so the files must
// be installed there.
const char* kPDFWriterOutputSRGB = "/usr/share/color/icc/sRGB.icc";
const char* kPDFWriterOutputCMYK = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

// Writes a report through steps, ends and saves it, and checks it with qpdf.
std::filesystem::path EndedReport(const std::string& name,
                                  const std::function<void(VhPDFWriter&)>& steps)
{
    PDFInstallFilterHooks();
    VhPDFWriter writer;
    writer.Begin();
    // The steps run on an open report and so call neither Begin nor End. Two reports of one name
    // go to the same path, and the later one replaces the earlier, as happens with the rows of the
    // version test.
    steps(writer);
    writer.End();
    const auto path = VhTestFolder() / (name + ".pdf");
    writer.Save(VhFileSpec(path.string().c_str()));
    const std::string check = ToolOutput("qpdf --check " + VhQuoted(path));
    // ToolOutput already expects a zero exit status; this looks for qpdf's own verdict as well. As
    // an EXPECT it lets the path be returned after a failure, so the caller's checks still run.
    EXPECT_TRUE(VhTestContains(check, "No syntax or stream encoding errors")) << check;
    return path;
}
} // namespace

TEST(VhPDFWriterOutput, SmallReportWithDefaults)
{
    const auto pdf = EndedReport("small", [](VhPDFWriter& w) { w.Text("Hello, report"); });
    const std::string info = ToolOutput("pdfinfo " + VhQuoted(pdf));
    // The runs of spaces are pdfinfo's column padding and part of the match.
    EXPECT_TRUE(VhTestContains(info, "Producer:        VhPDFWriter")) << info;
    EXPECT_TRUE(VhTestContains(info, "Pages:           1")) << info;
    EXPECT_TRUE(VhTestContains(info, "Page size:       595.22 x 842 pts")) << info;
    // The creation date the catalog wrote is removed again when the option is unset.
    EXPECT_FALSE(VhTestContains(info, "CreationDate")) << info;
    EXPECT_TRUE(
        VhTestContains(ToolOutput("pdftotext " + VhQuoted(pdf) + " -"), "Hello, report"));
    // mutool numbers array elements from 1.
    const std::string action = ToolOutput("mutool show " + VhQuoted(pdf) + " trailer/Root/OpenAction");
    EXPECT_TRUE(VhTestContains(action, "/FitV -32768")) << action;
    EXPECT_TRUE(VhTestContains(action, "/S /GoTo")) << action;
    EXPECT_TRUE(VhTestContains(
        ToolOutput("mutool show " + VhQuoted(pdf) + " trailer/Root/Pages/MediaBox"),
        "[ 0 0 595.22 842 ]"));
}

TEST(VhPDFWriterOutput, EmptyReportHasOneEmptyPageAndSecondEndChangesNothing)
{
    PDFInstallFilterHooks();
    VhPDFWriter writer;
    writer.Begin();
    // No page is started and no text written: End alone must supply the one page that the tools
    // find below.
    writer.End();
    const VhString first = writer.GetText();
    writer.End();
    EXPECT_EQ(FromVh(writer.GetText()), FromVh(first));
    const auto path = VhTestFolder() / "empty.pdf";
    writer.Save(VhFileSpec(path.string().c_str()));
    EXPECT_TRUE(VhTestContains(ToolOutput("qpdf --check " + VhQuoted(path)), "No syntax"));
    EXPECT_TRUE(VhTestContains(ToolOutput("pdfinfo " + VhQuoted(path)), "Pages:           1"));
    // The open action reaches the page that exists.
    const std::string action = ToolOutput("mutool show " + VhQuoted(path) + " trailer/Root/OpenAction/D/1");
    // The path follows the destination's first element to its object, so a reference to anything
    // but a page would not show this type.
    EXPECT_TRUE(VhTestContains(action, "/Type /Page")) << action;
}

TEST(VhPDFWriterOutput, InfoEntriesAndUnicodeTitle)
{
    const auto pdf = EndedReport("info",
                                 [](VhPDFWriter& w)
                                 {
                                     // The literal is split because a hex escape takes in every
                                     // hex digit that follows: unsplit, the f, b and e of
                                     // "fbericht" would join \xBC. The arrow is outside
                                     // PDFDocEncoding, so it only survives if the title is stored
                                     // as a Unicode string.
                                     w.SetOption("Title", "Pr\xC3\xBC" "fbericht \xE2\x86\x92 Druck");
                                     w.SetOption("Author", "Lab");
                                     w.SetOption("CreationDate", "D:20240102030405");
                                     w.SetOption("Producer", "Test producer");
                                     w.Text("x");
                                 });
    // With -isodates the date is printed in a fixed form that does not depend on the locale.
    const std::string info = ToolOutput("pdfinfo -isodates " + VhQuoted(pdf));
    EXPECT_TRUE(VhTestContains(info, "Title:           Pr\xC3\xBC"
                                         "fbericht \xE2\x86\x92 Druck"))
        << info;
    EXPECT_TRUE(VhTestContains(info, "Author:          Lab")) << info;
    EXPECT_TRUE(VhTestContains(info, "Producer:        Test producer")) << info;
    EXPECT_TRUE(VhTestContains(info, "CreationDate:    2024-01-02T03:04:05")) << info;
}

// Without the programs of the standard fonts they stay base fonts the viewer supplies.
TEST(VhPDFWriterOutput, FontsWithoutProgramsAreNonEmbeddedType1)
{
    // Keeps the current folder so that it can be set again after the checks. The setting is global
    // and not part of one writer.
    const VhString folder =
        VhGlobalDataGetString("PDFFontFolder", "/usr/share/fonts/type1/urw-base35", true);
    // The test folder stands in as the font folder, so the writer finds no font programs there.
    VhGlobalDataSetString("PDFFontFolder", VhTestFolder().c_str());
    const auto pdf = EndedReport("fonts",
                                 [](VhPDFWriter& w)
                                 {
                                     for (const char* font :
                                          {"Helvetica", "Symbol", "ZapfDingbats", "Courier"})
                                     {
                                         // Each font change is followed by text, so that every
                                         // font of the list is used in the report.
                                         w.SetOption("Font", font);
                                         w.Text("abc\n");
                                     }
                                 });
    const std::string fonts = ToolOutput("pdffonts " + VhQuoted(pdf));
    // A font and the encoding expected on its line of the pdffonts table.
    struct Row
    {
        const char* font;
        const char* encoding;
    };
    for (const Row& row : {Row{"Helvetica", "WinAnsi"}, Row{"Symbol", "Symbol  "},
                           Row{"ZapfDingbats", "ZapfDingbats  "}, Row{"Courier", "WinAnsi"}})
    {
        SCOPED_TRACE(row.font);
        // The space after the name keeps a longer name that begins alike, such as Helvetica-Bold,
        // from matching. The line is then cut out from the name up to the next line break.
        const size_t at = fonts.find(std::string(row.font) + " ");
        ASSERT_NE(at, std::string::npos) << fonts;
        const std::string line = fonts.substr(at, fonts.find('\n', at) - at);
        // The trailing space matters: pdffonts prints "Type 1C" for an embedded compact font,
        // which must not pass.
        EXPECT_TRUE(VhTestContains(line, "Type 1 ")) << line;
        EXPECT_TRUE(VhTestContains(line, row.encoding)) << line;
        EXPECT_TRUE(VhTestContains(line, " no  ")) << line;
    }
    VhGlobalDataSetString("PDFFontFolder", folder);
}

TEST(VhPDFWriterOutput, OutlineOnlyWithBookmarksOneAndLinksToLabels)
{
    // Returns the steps for one value of the option, so that both reports below have the same
    // content and differ only in Bookmarks. The captured pointer refers to a string literal and so
    // stays valid after write returns.
    const auto write = [](const char* bookmarks)
    {
        return [bookmarks](VhPDFWriter& w)
        {
            w.SetOption("Bookmarks", bookmarks);
            w.Label("intro", "Introduction");
            w.Text("Introduction\n");
            // A label with an empty title can be a link's target but gets no outline entry.
            w.Label("silent", "");
            // This link comes before its label, which is set on the next page. Targets therefore
            // cannot be settled at the Link call.
            w.Link("results", "see the results\n");
            w.NewPage(-1);
            w.Label("results", "Results");
            w.Text("Results\n");
            w.Link("silent", "back\n");
            w.Link("nowhere", "dropped\n");
        };
    };
    const auto pdf = EndedReport("bookmarks", write("1"));
    const std::string outline = ToolOutput("mutool show " + VhQuoted(pdf) + " outline");
    EXPECT_TRUE(VhTestContains(outline, "Introduction")) << outline;
    EXPECT_TRUE(VhTestContains(outline, "Results")) << outline;
    EXPECT_EQ(outline.find("silent"), std::string::npos) << outline;
    const std::string qdf = QDFText(pdf);
    EXPECT_TRUE(VhTestContains(qdf, "/PageMode /UseOutlines"));
    // Two links: to the results page and back to the silent label; the unknown target is dropped.
    size_t links = 0;
    for (size_t at = qdf.find("/Subtype /Link"); at != std::string::npos;
         at = qdf.find("/Subtype /Link", at + 1))
        ++links;
    EXPECT_EQ(links, 2u);
    // The first element of the link's destination is a page. mutool starts both outputs with the
    // object number, so comparing the text up to the first space shows whether the link leads to
    // page 2.
    const std::string dest =
        ToolOutput("mutool show " + VhQuoted(pdf) + " pages/1/Annots/1/Dest/1");
    const std::string page2 = ToolOutput("mutool show " + VhQuoted(pdf) + " pages/2");
    EXPECT_EQ(dest.substr(0, dest.find(' ')), page2.substr(0, page2.find(' '))) << dest << page2;

    // Only the value "1" asks for an outline; "true" gives none, though the labels are the same.
    const auto plain = EndedReport("true", write("true"));
    EXPECT_FALSE(VhTestContains(QDFText(plain), "/Outlines"));
}

TEST(VhPDFWriterOutput, BlendingSpaceGivesEveryPageItsOwnGroup)
{
    const auto pdf = EndedReport("blending",
                                 [](VhPDFWriter& w)
                                 {
                                     w.SetOption("BlendingColorSpace", "Gray");
                                     w.Text("one");
                                     w.NewPage(-1);
                                     w.Text("two");
                                 });
    const std::string a = ToolOutput("mutool show " + VhQuoted(pdf) + " pages/1/Group");
    const std::string b = ToolOutput("mutool show " + VhQuoted(pdf) + " pages/2/Group");
    EXPECT_TRUE(VhTestContains(a, "/CS /DeviceGray")) << a;
    EXPECT_TRUE(VhTestContains(a, "/S /Transparency")) << a;
    // The first line of each output carries the object number. The two groups have the same
    // content, so differing first lines show that they are separate objects and not one shared by
    // both pages.
    EXPECT_NE(a.substr(0, a.find('\n')), b.substr(0, b.find('\n')));
}

TEST(VhPDFWriterOutput, LayersWithoutBookmarksUseOC)
{
    const auto pdf = EndedReport("layers",
                                 [](VhPDFWriter& w)
                                 {
                                     // The name holds a space and parentheses to test two
                                     // spellings. In the /Name string the parentheses are escaped
                                     // with backslashes, while in the resource name each of the
                                     // three characters becomes an underscore: "Marks (print)"
                                     // turns into Marks__print_.
                                     w.BeginLayer("Marks (print)");
                                     w.Text("marked");
                                     w.EndLayer("");
                                 });
    const std::string qdf = QDFText(pdf);
    // The report has a layer but sets no bookmarks, so the viewer is asked to open the layer
    // panel; the bookmark test above expects /UseOutlines here.
    EXPECT_TRUE(VhTestContains(qdf, "/PageMode /UseOC"));
    EXPECT_TRUE(VhTestContains(qdf, "/Type /OCMD"));
    EXPECT_TRUE(VhTestContains(qdf, "/Name (Marks \\(print\\))"));
    EXPECT_TRUE(VhTestContains(qdf, "/OC /Marks__print_ BDC"));
}

TEST(VhPDFWriterOutput, ColorSpacesAndOutputIntent)
{
    const auto pdf = EndedReport(
        "spaces",
        [](VhPDFWriter& w)
        {
            w.AddICCColorSpace("RGB-sRGB", VhFileSpec(VhString(kPDFWriterOutputSRGB)), "RGB");
            w.AddICCColorSpace("Press", VhFileSpec(VhString(kPDFWriterOutputCMYK)), "CMYK");
            // The intent names its profile by the colour space registered above, /Press. In the
            // saved file that name must have become the profile itself, which the check of /N 4
            // reads through the DestOutputProfile key.
            w.SetOption("OutputIntent",
                        "<</Type /OutputIntent /S /GTS_PDFX /OutputConditionIdentifier "
                        "(Press) /DestOutputProfile /Press>>");
            // A colour is the name of its space followed by the components: percentages for the
            // CMYK space, 0 to 255 for the RGB one.
            w.SetOption("FillColor", "Press 0 100 100 0");
            w.BeginGraphic(100, 100, 0, 0);
            w.FillRect(0, 0, 50, 50);
            w.SetOption("FillColor", "RGB-sRGB 0 0 255");
            w.FillRect(50, 50, 50, 50);
            w.EndGraphic(2);
        });
    const std::string intent = ToolOutput("mutool show " + VhQuoted(pdf) +
                                          " trailer/Root/OutputIntents/1/DestOutputProfile");
    // Four components tell the CMYK profile from the RGB one registered beside it.
    EXPECT_TRUE(VhTestContains(intent, "/N 4")) << intent.substr(0, 200);
    const std::string space = ToolOutput("mutool show " + VhQuoted(pdf) +
                                         " trailer/Root/Pages/Resources/ColorSpace/Press");
    EXPECT_TRUE(VhTestContains(space, "/ICCBased")) << space;
    // Ghostscript's ink coverage: the CMYK square is magenta and yellow ink only.
    const std::string coverage =
        ToolOutput("gs -q -dNOPAUSE -dBATCH -sDEVICE=inkcov -o - " + VhQuoted(pdf));
    // inkcov prints one line a page with the coverage of cyan, magenta, yellow and black. Four
    // zeros would mean a page without ink, so this shows that the squares were painted but not in
    // which amounts.
    EXPECT_FALSE(VhTestContains(coverage, " 0.00000  0.00000  0.00000  0.00000")) << coverage;
}

TEST(VhPDFWriterOutput, BadColorSpaceDefinitionsFail)
{
    PDFInstallFilterHooks();
    // One failing definition: add registers it, and code is the error that End must then raise.
    struct Row
    {
        const char* name;
        std::function<void(VhPDFWriter&)> add;
        int32_t code;
    };
    const Row rows[] = {
        {"Lab profile", [](VhPDFWriter& w)
         {
             // The profile is handed to the writer together with the flag true, and the test does
             // not release it afterwards.
             auto* profile = new VhICCProfile;
             profile->ReadFile(VhFileSpec(VhString(kPDFWriterOutputSRGB)), VhICCReadAll);
             // Changes the colour space in memory only, after reading: the file on disk stays an
             // RGB profile.
             profile->GetHeader().colorSpace = VhColorTypeLab;
             w.AddICCProfileColorSpace("L", profile, true, "");
         },
         VhGeneralErr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhPDFWriter writer;
        writer.Begin();
        row.add(writer);
        writer.Text("content");
        // Only End is expected to throw. The definition is added outside this check, so an error
        // raised already by the add call would fail the test.
        EXPECT_EQ(VhErrorCodeOf([&] { writer.End(); }), row.code);
        // Nothing of a PDF file is left behind; the page is stored.
        EXPECT_TRUE(writer.GetText().IsEmpty());
        EXPECT_EQ(writer.GetPageCount(), 1);
    }
}

TEST(VhPDFWriterOutput, TextBeyondLatin1ComesBackThroughWinAnsi)
{
    // Euro, en dash, low and high double quotes, single quotes, ellipsis, trade mark, Z caron.
    const std::string text = "Preis 5 \xE2\x82\xAC \xE2\x80\x93 \xE2\x80\x9EZitat\xE2\x80\x9C "
                             "\xE2\x80\x9Ax\xE2\x80\x98 \xE2\x80\xA6 \xE2\x84\xA2 \xC5\xBD\xC3\xA9";
    // Em dashes and ellipses are wider than the "?" they used to become.
    const std::string dashes = "\xE2\x80\x94\xE2\x80\xA6\xE2\x80\x94\xE2\x80\xA6";
    const auto pdf = EndedReport("winansi",
                                 [&](VhPDFWriter& w)
                                 {
                                     // The line break ends the left-aligned line before the
                                     // alignment changes for the dashes.
                                     w.Text(VhString(text.c_str()) + "\n");
                                     w.SetOption("Align", "Right");
                                     w.Text(VhString(dashes.c_str()) + "\n");
                                 });
    const std::string shown = ToolOutput("pdftotext -enc UTF-8 " + VhQuoted(pdf) + " -");
    EXPECT_TRUE(VhTestContains(shown, text)) << shown;
    EXPECT_TRUE(VhTestContains(shown, dashes)) << shown;
    // Poppler's own widths of the standard font put the right-aligned line at the right edge.
    const std::string boxes = ToolOutput("pdftotext -bbox -enc UTF-8 " + VhQuoted(pdf) + " -");
    // In the -bbox output each word is an element with its box in the attributes and the text
    // between the tags. The search finds the text first and then goes back to the nearest xMax,
    // which belongs to the same word.
    const size_t word = boxes.find(">" + dashes + "<");
    ASSERT_NE(word, std::string::npos) << boxes;
    const size_t xMax = boxes.rfind("xMax=\"", word);
    ASSERT_NE(xMax, std::string::npos);
    // The 6 skips the characters xMax=" and std::stod stops at the closing quote. Had the writer
    // measured the line with other widths than Poppler's, its right end would miss the edge at
    // 545.
    EXPECT_NEAR(std::stod(boxes.substr(xMax + 6)), 545.0, 1.0) << boxes.substr(xMax, 40);
}

TEST(VhPDFWriterOutput, HeaderVersionFollowsTheFeaturesWritten)
{
    // Copies of a version 4.2 profile that claim 4.0 and 4.1 in their header.
    const std::string v42 = VhReadTestFile("/usr/share/color/icc/ghostscript/ps_rgb.icc");
    // Byte 8 of an ICC header is the major version and the high half of byte 9 the minor one, so
    // 04 20 reads as 4.2. The explicit length makes the comparison cover exactly these two bytes.
    ASSERT_EQ(v42.substr(8, 2), std::string("\x04\x20", 2));
    const auto claiming = [&](char minor)
    {
        std::string bytes = v42;
        // Only the version byte changes: 0x10 makes the copy claim 4.1. The rest of the profile
        // stays that of version 4.2.
        bytes[9] = minor;
        // The minor byte goes into the file name, as in v4-10.icc, so the copies do not overwrite
        // each other.
        const auto path = VhTestFolder() / VhString::Format("v4-%02x.icc", uint8_t(minor)).CStr();
        VhWriteTestFile(path, bytes);
        return path.string();
    };
    // A case of the version rule: what the steps add to the report, the PDF version its header
    // must then carry, and the profile to compare with the embedded one.
    struct VersionRow
    {
        const char* name;
        std::function<void(VhPDFWriter&)> steps;
        const char* version;
        // The profile embedded, empty for none.
        std::string profile;
    };
    const auto profile = [](const std::string& path)
    {
        // The path is captured by value because the returned function runs later, when the
        // parameter of the outer call is gone.
        return [path](VhPDFWriter& w)
        { w.AddICCColorSpace("RGB-Space", VhFileSpec(VhString(path.c_str())), "RGB"); };
    };
    const std::string v40 = claiming(0x00), v41 = claiming(0x10), v42copy = claiming(0x20);
    const std::string v21 = "/usr/share/color/icc/ghostscript/srgb.icc";
    const std::string v44 = "/usr/share/color/icc/colord/sRGB.icc";
    // The PDF version rises with the ICC version: profiles up to 2.1 stay at 1.4, 4.0 needs 1.5,
    // 4.1 needs 1.6, and both 4.2 and 4.4 need 1.7. Optional content alone raises it to 1.5.
    const VersionRow rows[] = {
        {"text only", [](VhPDFWriter&) {}, "1.4", ""},
        {"ICC 2.1 profile", profile(v21), "1.4", v21},
        {"ICC 4.0 profile", profile(v40), "1.5", v40},
        {"ICC 4.1 profile", profile(v41), "1.6", v41},
        {"ICC 4.2 profile", profile(v42copy), "1.7", v42copy},
        {"ICC 4.4 profile", profile(v44), "1.7", v44},
        {"optional content", [](VhPDFWriter& w) { w.BeginLayer("Marks"); }, "1.5", ""},
    };
    for (const VersionRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const auto pdf = EndedReport("version",
                                     [&](VhPDFWriter& w)
                                     {
                                         row.steps(w);
                                         w.Text("x");
                                     });
        // Nine characters are "%PDF-" with five, the version with three, and the line break.
        // pdfinfo is asked as well below, since it reports the version a reader arrives at.
        EXPECT_EQ(VhReadTestFile(pdf).substr(0, 9), std::string("%PDF-") + row.version + "\n");
        const std::string info = ToolOutput("pdfinfo " + VhQuoted(pdf));
        EXPECT_TRUE(VhTestContains(info, std::string("PDF version:     ") + row.version + "\n"))
            << info;
        if (row.profile.empty()) continue;
        // Reading the profile's version leaves the embedded profile whole: as long as its header
        // says, and of the version of its file.
        const std::string embedded = ToolOutput("mutool show -b " + VhQuoted(pdf) +
                                                " trailer/Root/Pages/Resources/ColorSpace/RGB-Space/2");
        // An ICC header is 128 bytes long. The assertion also guards the indexing below against
        // output that is too short.
        ASSERT_GE(embedded.size(), 128u);
        // The cast to uint8_t keeps bytes from 0x80 up from turning negative, and size_t gives the
        // shift by 24 enough room.
        const auto byte = [&](size_t i) { return size_t(uint8_t(embedded[i])); };
        // The first four bytes hold the profile's size, most significant byte first. A profile
        // embedded from a later read position, or cut short, would disagree with it.
        EXPECT_EQ(byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3), embedded.size());
        EXPECT_EQ(embedded.substr(8, 2), VhReadTestFile(row.profile).substr(8, 2));
    }
}

TEST(VhPDFWriterOutput, GreyICCSpaceScalesItsPercentages)
{
    const auto pdf = EndedReport("grey",
                                 [](VhPDFWriter& w)
                                 {
                                     w.AddICCColorSpace(
                                         "Grey",
                                         VhFileSpec("/usr/share/color/icc/ghostscript/sgray.icc"),
                                         "Gray");
                                     // Components of a grey space are percentages: 50 must reach
                                     // the file as 0.5, which renders as about 127.5 of 255.
                                     // Written unscaled it would not give this middle grey.
                                     w.SetOption("FillColor", "Grey 50");
                                     w.BeginGraphic(200, 200, -1, -1);
                                     w.FillRect(0, 0, 200, 200);
                                     w.EndGraphic(2);
                                 });
    const auto pgm = VhTestFolder() / "grey.pgm";
    // At 36 dots per inch a point is half a pixel, so the swatch of 200 by 200 points covers about
    // 100 by 100 pixels.
    ToolOutput("mutool draw -q -r 36 -c gray -o " + VhQuoted(pgm) + " " + VhQuoted(pdf) + " 1");
    const std::string image = VhReadTestFile(pgm);
    // P5, width, height, maximum, then one byte a pixel: the swatch is the darkest area.
    std::istringstream header(image);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    header >> magic >> width >> height >> maximum;
    ASSERT_EQ(magic, "P5");
    // The pixels are taken from the end of the file by their number, so the length of the header
    // does not matter.
    const std::string pixels = image.substr(image.size() - size_t(width) * size_t(height));
    // The comparison casts to uint8_t because char may be signed; a light pixel of 200 would then
    // count as negative and pass for the darkest.
    const uint8_t darkest = uint8_t(*std::min_element(pixels.begin(), pixels.end(),
                                                      [](char a, char b)
                                                      { return uint8_t(a) < uint8_t(b); }));
    EXPECT_NEAR(darkest, 127.5, 2.0);
    const auto swatch = std::count(pixels.begin(), pixels.end(), char(darkest));
    // At least 6400 of the roughly 10000 swatch pixels must have the darkest value, which leaves
    // room for blended edges but rules out a few stray dark pixels.
    EXPECT_GT(swatch, 80 * 80);
}

TEST(VhPDFWriterOutput, TrailerCarriesTwoEqualIdentifiers)
{
    const auto pdf = EndedReport("id", [](VhPDFWriter& w) { w.Text("x"); });
    const std::string trailer = ToolOutput("qpdf --show-object=trailer " + VhQuoted(pdf));
    const size_t id = trailer.find("/ID [ <");
    ASSERT_NE(id, std::string::npos) << trailer;
    // The searched text is 7 characters long, so the first identifier starts at id + 7. It has 32
    // hex digits, that is 16 bytes.
    const std::string first = trailer.substr(id + 7, 32);
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos) << trailer;
    EXPECT_EQ(trailer.substr(id + 7 + 32, 4), "> <" + first.substr(0, 1)) << trailer;
    // Three characters, "> <", separate the identifiers, so the second one starts 32 + 3 = 35
    // characters after the first.
    EXPECT_EQ(trailer.substr(id + 7 + 35, 32), first) << trailer;
}
