#include "PDFReportFonts.h"

#include "VhGlobalData.h"
#include "VhPDFWriter.h"

#include "VhPDFReportTestTools.h"
#include "VhReportTestTools.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{
const char* const kDefaultFontFolder = "/usr/share/fonts/type1/urw-base35";

struct EmbeddedFontRow
{
    const char* standard;
    const char* embedded;
    const char* encoding;
};

const EmbeddedFontRow kEmbeddedFonts[] = {
    {"Times-Roman", "NimbusRoman-Regular", "WinAnsi"},
    {"Times-Bold", "NimbusRoman-Bold", "WinAnsi"},
    {"Times-Italic", "NimbusRoman-Italic", "WinAnsi"},
    {"Times-BoldItalic", "NimbusRoman-BoldItalic", "WinAnsi"},
    {"Helvetica", "NimbusSans-Regular", "WinAnsi"},
    {"Helvetica-Bold", "NimbusSans-Bold", "WinAnsi"},
    {"Helvetica-Oblique", "NimbusSans-Italic", "WinAnsi"},
    {"Helvetica-BoldOblique", "NimbusSans-BoldItalic", "WinAnsi"},
    {"Courier", "NimbusMonoPS-Regular", "WinAnsi"},
    {"Courier-Bold", "NimbusMonoPS-Bold", "WinAnsi"},
    {"Courier-Oblique", "NimbusMonoPS-Italic", "WinAnsi"},
    {"Courier-BoldOblique", "NimbusMonoPS-BoldItalic", "WinAnsi"},
    {"Symbol", "StandardSymbolsPS", "Builtin"},
    {"ZapfDingbats", "D050000L", "Builtin"},
};

// Points the font folder elsewhere while it lives.
class FontFolder
{
public:
    explicit FontFolder(const std::string& folder)
        : m_Saved(VhGlobalDataGetString("PDFFontFolder", kDefaultFontFolder, true))
    {
        VhGlobalDataSetString("PDFFontFolder", folder.c_str());
    }
    ~FontFolder() { VhGlobalDataSetString("PDFFontFolder", m_Saved); }
    FontFolder(const FontFolder&) = delete;
    FontFolder& operator=(const FontFolder&) = delete;

private:
    VhString m_Saved;
};

std::filesystem::path FontsReport(const std::string& name,
                                  const std::function<void(VhPDFWriter&)>& steps)
{
    PDFInstallFilterHooks();
    VhPDFWriter writer;
    writer.Begin();
    steps(writer);
    writer.End();
    const auto path = VhTestFolder() / (name + ".pdf");
    writer.Save(VhFileSpec(path.string().c_str()));
    return path;
}

// A line in every one of the 14 fonts: letters, digits and a kerning pair, the euro sign in the
// text fonts (the symbol fonts have no glyph of its byte in common).
void EveryStandardFont(VhPDFWriter& writer)
{
    writer.SetOption("TextSize", "11");
    for (const EmbeddedFontRow& row : kEmbeddedFonts)
    {
        writer.SetOption("Font", row.standard);
        const bool text = std::string(row.encoding) == "WinAnsi";
        writer.Text(VhString(row.standard) + " AVWAY 0.125 " + (text ? "\xE2\x82\xAC " : "") +
                    "12 Grau\n");
    }
}

// pdffonts' rows after its two header lines, as fields.
std::vector<std::vector<std::string>> FontRows(const std::filesystem::path& pdf)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(ToolOutput("pdffonts " + VhQuoted(pdf)));
    std::string line;
    for (int n = 0; std::getline(lines, line); ++n)
    {
        if (n < 2) continue;
        std::istringstream words(line);
        std::vector<std::string> fields;
        for (std::string word; words >> word;)
            fields.push_back(word);
        rows.push_back(fields);
    }
    return rows;
}

// Where poppler lays out each word along its line: its left and right ends. The heights come from
// the fonts' ascent and descent, which the embedded fonts describe themselves, and the text of a
// symbol font from its glyph names, which the URW fonts name otherwise.
std::string WordSpans(const std::filesystem::path& pdf)
{
    const std::string html = ToolOutput("pdftotext -bbox " + VhQuoted(pdf) + " -");
    std::string spans;
    for (size_t at = html.find("<word "); at != std::string::npos; at = html.find("<word ", at + 1))
    {
        const auto attribute = [&](const char* name)
        {
            const size_t from = html.find(name, at) + std::strlen(name) + 2;
            return html.substr(from, html.find('"', from) - from);
        };
        spans += attribute("xMin") + " " + attribute("xMax") + "\n";
    }
    return spans;
}
} // namespace

// The standard fonts go into the file as their URW stand-ins, so the file holds every font it
// shows: pdffonts lists each as embedded, the three renderers draw the pages without complaint,
// and poppler lays every word out where it does with the viewer's own standard fonts.
TEST(PDFReportFonts, StandardFontsAreEmbeddedAndKeepTheirLayout)
{
    const auto pdf = FontsReport("embedded", EveryStandardFont);
    const std::vector<std::vector<std::string>> fonts = FontRows(pdf);
    ASSERT_EQ(fonts.size(), std::size(kEmbeddedFonts));
    for (const EmbeddedFontRow& row : kEmbeddedFonts)
    {
        SCOPED_TRACE(row.standard);
        const auto font = std::find_if(fonts.begin(), fonts.end(),
                                       [&](const std::vector<std::string>& f)
                                       { return !f.empty() && f[0] == row.embedded; });
        ASSERT_NE(font, fonts.end());
        ASSERT_GE(font->size(), 6u);
        EXPECT_EQ((*font)[1] + " " + (*font)[2], "Type 1");
        EXPECT_EQ((*font)[3], row.encoding);
        EXPECT_EQ((*font)[4], "yes");
    }
    const std::string text = ToolOutput("pdftotext " + VhQuoted(pdf) + " -");
    EXPECT_TRUE(VhTestContains(text, "Helvetica-Bold AVWAY 0.125 \xE2\x82\xAC 12 Grau")) << text;
    EXPECT_TRUE(VhTestContains(text, "Courier-Oblique AVWAY")) << text;

    const std::string check = ToolOutput("qpdf --check " + VhQuoted(pdf));
    EXPECT_TRUE(VhTestContains(check, "No syntax or stream encoding errors")) << check;
    for (const std::string& render :
         {"gs -q -dNOPAUSE -dBATCH -sDEVICE=nullpage " + VhQuoted(pdf),
          "mutool draw -q -o /dev/null " + VhQuoted(pdf),
          "pdftoppm -r 20 -png " + VhQuoted(pdf) + " " + VhQuoted(VhTestFolder() / "page")})
    {
        SCOPED_TRACE(render);
        const VhCommandResult result = VhRunCommand(render + " 2>&1");
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.output, "");
    }

    std::filesystem::path standard;
    {
        const FontFolder none(VhTestFolder().string());
        standard = FontsReport("standard", EveryStandardFont);
    }
    for (const std::vector<std::string>& font : FontRows(standard))
        EXPECT_EQ(font[4], "no") << font[0];
    const std::string embeddedSpans = WordSpans(pdf);
    EXPECT_EQ(std::count(embeddedSpans.begin(), embeddedSpans.end(), '\n'), 82);
    EXPECT_EQ(embeddedSpans, WordSpans(standard));
}

// PDF/X takes no font that is not embedded: without a program for every font of the report the
// file leaves out the output intent rather than claim what it is not.
TEST(PDFReportFonts, AReportWithAFontNotEmbeddedCarriesNoOutputIntent)
{
    struct Row
    {
        const char* name;
        const char* folder; // null: the fonts' own folder
        std::vector<const char*> fonts;
        bool intent;
    };
    const Row rows[] = {
        {"every font embedded", nullptr, {"Helvetica", "Times-Bold", "Symbol"}, true},
        {"no text, no fonts", nullptr, {}, true},
        {"no program in the folder", "", {"Helvetica"}, false},
        {"a font that is no standard font", nullptr, {"Helvetica", "Palatino-Roman"}, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const FontFolder folder(row.folder ? VhTestFolder().string() : kDefaultFontFolder);
        const auto pdf = FontsReport("intent",
                                     [&](VhPDFWriter& w)
                                     {
                                         w.AddICCColorSpace(
                                             "Press",
                                             VhFileSpec(VhString(
                                                 "/usr/share/color/icc/ghostscript/default_cmyk.icc")),
                                             "CMYK");
                                         w.SetOption("OutputIntent",
                                                     "<</Type /OutputIntent /S /GTS_PDFX "
                                                     "/OutputConditionIdentifier (Press) "
                                                     "/DestOutputProfile /Press>>");
                                         for (const char* font : row.fonts)
                                         {
                                             w.SetOption("Font", font);
                                             w.Text("Press sheet\n");
                                         }
                                     });
        const VhCommandResult intent =
            VhRunCommand("mutool show " + VhQuoted(pdf) + " trailer/Root/OutputIntents 2>&1");
        EXPECT_EQ(VhTestContains(intent.output, "/GTS_PDFX"), row.intent) << intent.output;
        bool everyFontEmbedded = true;
        for (const std::vector<std::string>& font : FontRows(pdf))
            everyFontEmbedded = everyFontEmbedded && font[4] == "yes";
        EXPECT_EQ(everyFontEmbedded, row.intent);
    }
}
