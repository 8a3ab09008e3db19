/*
 * Builds complete reports with VhPDFWriter, saves them and checks the files through command line
 * tools instead of the writer's own state. Sources supplies the same gradient in several colour
 * types, file formats and depths, and the tests place these through Place. SaveReport closes every
 * report the same way, ending the writer, saving and running qpdf over the result. The large test
 * reads pages, fonts, images and links by position, so the order in which WriteFullReport and
 * Sources emit things is part of what it checks. The other tests compare rendered pages, either
 * two encodings of one image or a fixed report against stored pictures.
 */
#include "VhColors.h"
#include "VhDocWriterRecorder.h"
#include "VhError.h"
#include "VhPDFWriter.h"
#include "VhTestSupport.h"
#include "VhTrafo.h"

#include "VhPDFReportTestTools.h"
#include "VhReportTestTools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

// Whole reports through the PDF writer, judged by the PDF tools of poppler, qpdf, mupdf,
// ghostscript and ImageMagick.

namespace
{
// Both profiles are read from these system paths, so the machine running the tests needs them
// installed.
const char* kPDFReportSRGB = "/usr/share/color/icc/sRGB.icc";
const char* kPDFReportCMYK = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
// Pixel size of every test image; the pdfimages check expects exactly these numbers back.
constexpr int32_t kImageWidth = 64, kImageHeight = 48;

// A final newline adds no empty line, but blank lines inside the text are kept: "a\n\nb\n" gives
// "a", "" and "b". Callers rely on this when they index lines by number.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size())
    {
        const size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// Splits at runs of spaces, so the padded columns of the tools' tables come out as consecutive
// fields. After the last field at is npos, which makes the next search fail and ends the loop.
std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    size_t at = 0;
    while (true)
    {
        at = line.find_first_not_of(' ', at);
        if (at == std::string::npos) break;
        const size_t end = line.find(' ', at);
        fields.push_back(line.substr(at, end - at));
        at = end;
    }
    return fields;
}

// One image source of the report: a file of a format, or a pixmap of a depth.
struct Source
{
    std::string name;
    VhColorType type;
    std::string file; // empty for a pixmap
    // 1 for 8 bits per channel, 2 for 16; files are written with 1.
    int32_t format = 1;
    VhObjectPtr<VhPixMap> pixmap;
};

std::vector<Source> Sources(const std::filesystem::path& folder)
{
    RegisterImageFormats();
    std::vector<Source> sources;
    // Three colour types, each with three files and two pixmaps, make 15 sources. Their order
    // decides the image order in the full report.
    const std::pair<const char*, VhColorType> types[] = {
        {"gray", VhColorTypeGray}, {"rgb", VhColorTypeRGB}, {"cmyk", VhColorTypeCMYK}};
    for (const auto& [name, type] : types)
    {
        for (const char* extension : {"tif", "jpg", "psd"})
        {
            const auto path = folder / (std::string(name) + "." + extension);
            WriteImageFile(*GradientImage(kImageWidth, kImageHeight, type, 1), path);
            sources.push_back({std::string(name) + " " + extension, type, path.string(), 1, {}});
        }
        for (const int32_t format : {1, 2})
            sources.push_back({std::string(name) + (format == 1 ? " 8-bit" : " 16-bit"), type, "",
                               format, GradientImage(kImageWidth, kImageHeight, type, format)});
    }
    return sources;
}

void Place(VhPDFWriter& w, const Source& source, int32_t mode, double width, double height,
           double x, double y)
{
    // Set ahead of every placement, so each image gets its own mode whatever the one before it
    // used.
    w.SetOption("ImageEncoding", VhString::Format("%d", mode));
    if (source.file.empty())
        w.ImageFromPixMap(source.pixmap.Get(), width, height, x, y, "");
    else
        w.Image(VhFileSpec(VhString(source.file.c_str())), width, height, x, y, "");
}

// pdfimages' encoding for a source placed in a mode: a JPEG file keeps its data except in Flate
// modes; the small images of other sources are Flate unless DCT is asked for.
const char* ExpectedEncoding(const Source& source, int32_t mode)
{
    const bool jpegFile = source.file.ends_with(".jpg");
    // Tested first because these modes override even a JPEG file. A jpg in mode 0 gives "jpeg" and
    // in mode 3 "image"; a tif gives "jpeg" in mode 2 alone.
    if (mode == 3 || mode == 4) return "image";
    if (jpegFile) return "jpeg";
    return mode == 2 ? "jpeg" : "image";
}

const char* ColorName(VhColorType type)
{
    return type == VhColorTypeGray ? "gray" : (type == VhColorTypeRGB ? "rgb" : "cmyk");
}

std::filesystem::path SaveReport(VhPDFWriter& writer, const std::filesystem::path& path)
{
    // The document is ended before it is saved, and qpdf reads the saved file. A failed check is
    // recorded but the path is still returned, so the caller's own checks run too.
    writer.End();
    writer.Save(VhFileSpec(VhString(path.string().c_str())));
    const std::string check = ToolOutput("qpdf --check " + VhQuoted(path));
    EXPECT_TRUE(VhTestContains(check, "No syntax or stream encoding errors")) << check;
    return path;
}

// The report of every option family the writer offers, but spot inks (their ink models are not
// built yet).
void WriteFullReport(VhPDFWriter& w, const std::vector<Source>& sources)
{
    // The literal is split after \xBC because the f that follows is a hex digit and would be read
    // as part of the escape.
    w.SetOption("Title", "Pr\xC3\xBC" "fbericht \xE2\x80\x93 alle Optionen");
    w.SetOption("Author", "Report test");
    w.SetOption("Bookmarks", "1");
    w.SetOption("BlendingColorSpace", "CMYK");
    // The names given here are used again below as the first word of a fill colour, so the spaces
    // are added before the swatches.
    w.AddICCColorSpace("RGB-sRGB", VhFileSpec(VhString(kPDFReportSRGB)), "RGB");
    w.AddICCColorSpace("Press", VhFileSpec(VhString(kPDFReportCMYK)), "CMYK");
    const VhObjectPtr<PowerDisplay> display(new PowerDisplay, true);
    w.AddCalRGBColorSpace("Display", display.Get());
    // DestOutputProfile refers to the Press space added above; the test later looks for its four
    // channels.
    w.SetOption("OutputIntent", "<</Type /OutputIntent /S /GTS_PDFX /OutputConditionIdentifier "
                                "(Press) /DestOutputProfile /Press>>");

    w.Label("colours", "Colours");
    w.SetOption("Font", "Helvetica");
    w.SetOption("TextSize", "14");
    w.Text("Colours and fonts\n");
    w.SetOption("TextSize", "10");
    // Both links point forward: their labels are set on later pages. The images link comes first,
    // and the test reads it as the first annotation of page 1.
    w.Link("images", "to the images\n");
    w.Link("table", "to the table\n");
    w.BeginLayer("Swatches");
    w.BeginGraphic(495, 60, 0, -4);
    const char* fills[] = {"RGB 255 0 0", "CMYK 0 100 100 0", "Gray 50", "Lab 60 40 -30",
                           "RGB-sRGB 0 128 255", "Press 100 0 0 0", "Display 0 200 0"};
    // Steps of 70 with 60 wide swatches put the last one at 420 to 480, inside the 495 wide
    // graphic.
    for (int32_t i = 0; i < 7; ++i)
    {
        w.SetOption("FillColor", fills[i]);
        w.FillRect(i * 70.0, 0, 60, 60);
    }
    // The half transparent bar runs from 30 to 430 and so overlaps all seven swatches; Alpha is
    // emptied afterwards so that later drawing does not inherit it.
    w.SetOption("Alpha", "0.5");
    w.SetOption("FillColor", "CMYK 0 0 100 0");
    w.FillRect(30, 20, 400, 20);
    w.SetOption("Alpha", "");
    w.EndGraphic(2);
    w.EndLayer("");
    for (const char* font : {"Times-Roman", "Courier", "Symbol", "ZapfDingbats"})
    {
        w.SetOption("Font", font);
        w.Text("abcdef ");
    }
    w.SetOption("Font", "Helvetica");
    w.SetOption("Bold", "1");
    w.Text("bold\n");
    w.SetOption("Bold", "0");

    // Starting a page before the label puts the images label on page 2, where the test expects the
    // link to lead.
    w.NewPage(-1);
    w.Label("images", "Images");
    w.Text("Images in every encoding\n");
    // Sources outside, modes inside: the test finds an image's row as s * 5 + mode, so swapping
    // the loops or adding a mode means changing it there too.
    for (const Source& source : sources)
    {
        w.BeginGraphic(495, 40, 0, -4);
        // The fifth image ends at 4 * 60 + 48 = 288, left of the source name at 310.
        for (int32_t mode = 0; mode <= 4; ++mode)
            Place(w, source, mode, 48, 36, mode * 60.0, 2);
        w.DrawText(source.name.c_str(), 310, 15);
        w.EndGraphic(2);
    }

    w.NewPage(-1);
    w.Label("table", "Table");
    w.Text("A table across a page break\n");
    w.SetOption("TableCellColorEven", "240 240 240");
    w.SetOption("TableCellColorOdd", "220 235 255");
    w.BeginTable(3);
    // Enough rows to run past one page. The number of the last row, 89, is what the test searches
    // for to prove that the table is complete.
    for (int32_t row = 0; row < 90; ++row)
    {
        w.TableCell(VhString::Format("row %d", row));
        w.TableCell("plain cell");
        VhVector red(3, VhColorTypeRGB, 200, 30, 30);
        w.ColoredTableCell("recorded", VhVector(), red);
    }
    w.EndTable();
}
} // namespace

TEST(VhPDFReport, SmallReportEndsAndPassesQpdf)
{
    PDFInstallFilterHooks();
    VhPDFWriter writer;
    writer.Begin();
    writer.Text("A first report");
    const auto pdf = SaveReport(writer, VhTestFolder() / "first.pdf");
    EXPECT_TRUE(VhTestContains(ToolOutput("pdftotext " + VhQuoted(pdf) + " -"), "A first report"));
}

TEST(VhPDFReport, EveryOptionFamily)
{
    PDFInstallFilterHooks();
    const std::filesystem::path folder = VhTestFolder();
    const std::vector<Source> sources = Sources(folder);
    VhPDFWriter writer;
    writer.Begin();
    WriteFullReport(writer, sources);
    const auto pdf = SaveReport(writer, folder / "full.pdf");
    const std::string quoted = VhQuoted(pdf);

    const std::string info = ToolOutput("pdfinfo " + quoted);
    EXPECT_TRUE(VhTestContains(info, "Producer:        VhPDFWriter")) << info;
    EXPECT_TRUE(VhTestContains(info, "Page size:       595.22 x 842 pts")) << info;
    EXPECT_TRUE(VhTestContains(info, "Title:           Pr\xC3\xBC"
                                   "fbericht \xE2\x80\x93 alle Optionen"))
        << info;
    const int32_t pages = std::atoi(info.substr(info.find("Pages:") + 6).c_str());
    // Colours, images and table each start a page and the table runs over onto another, which
    // makes at least four.
    EXPECT_GE(pages, 4) << info;

    // Only Type 1 fonts, every one embedded (the URW stand-ins of the standard fonts); WinAnsi
    // except the two symbol fonts, which keep their own encodings.
    const std::vector<std::string> fonts = Lines(ToolOutput("pdffonts " + quoted));
    // pdffonts prints two header lines, so seven lines mean at least five fonts. The assertion
    // also guards the indexing below.
    ASSERT_GE(fonts.size(), 7u);
    for (size_t i = 2; i < fonts.size(); ++i)
    {
        SCOPED_TRACE(fonts[i]);
        // "Type 1" contains a space and fills two fields, which moves the encoding to f[3] and the
        // embedded flag to f[4].
        const std::vector<std::string> f = Fields(fonts[i]);
        EXPECT_EQ(f[1] + " " + f[2], "Type 1");
        const bool symbolic = f[0] == "StandardSymbolsPS" || f[0] == "D050000L";
        EXPECT_EQ(f[3], symbolic ? std::string("Builtin") : std::string("WinAnsi"));
        EXPECT_EQ(f[4], "yes");
    }

    // Every image at full size, 8 bits, in its colour space and encoding, in placement order.
    const std::vector<std::string> images = Lines(ToolOutput("pdfimages -list " + quoted));
    // Two header lines and five images for each of the 15 sources make 77. A different count would
    // shift every row below, so the test stops here.
    ASSERT_EQ(images.size(), 2 + sources.size() * 5);
    for (size_t s = 0; s < sources.size(); ++s)
        for (int32_t mode = 0; mode <= 4; ++mode)
        {
            SCOPED_TRACE(sources[s].name + " mode " + std::to_string(mode));
            const std::vector<std::string> f = Fields(images[2 + s * 5 + size_t(mode)]);
            EXPECT_EQ(f[3], std::to_string(kImageWidth));
            EXPECT_EQ(f[4], std::to_string(kImageHeight));
            EXPECT_EQ(f[5], ColorName(sources[s].type));
            // Holds for the 16-bit pixmaps too: they are expected in the file at 8 bits per
            // channel.
            EXPECT_EQ(f[7], "8");
            EXPECT_EQ(f[8], ExpectedEncoding(sources[s], mode));
        }

    // Ink where CMYK was drawn: the swatch page carries all four inks.
    const std::vector<std::string> coverage =
        Lines(ToolOutput("gs -q -dNOPAUSE -dBATCH -sDEVICE=inkcov -o - " + quoted));
    ASSERT_FALSE(coverage.empty());
    const std::vector<std::string> first = Fields(coverage[0]);
    for (int32_t ink = 0; ink < 4; ++ink)
        EXPECT_GT(std::stod(first[size_t(ink)]), 0.001) << coverage[0];

    const std::string outline = ToolOutput("mutool show " + quoted + " outline");
    for (const char* label : {"Colours", "Images", "Table"})
        EXPECT_TRUE(VhTestContains(outline, label)) << outline;

    // The links on page 1 jump to the pages that hold their labels (mutool counts from 1).
    const std::string toImages = ToolOutput("mutool show " + quoted + " pages/1/Annots/1/Dest/1");
    const std::string imagePage = ToolOutput("mutool show " + quoted + " pages/2");
    // Dest/1 shows a reference such as "12 0 R" and the page starts with "12 0 obj", so comparing
    // up to the first space compares object numbers.
    EXPECT_EQ(toImages.substr(0, toImages.find(' ')), imagePage.substr(0, imagePage.find(' ')));

    const std::string group = ToolOutput("mutool show " + quoted + " pages/3/Group");
    EXPECT_TRUE(VhTestContains(group, "/CS /DeviceCMYK")) << group;
    const std::string intent =
        ToolOutput("mutool show " + quoted + " trailer/Root/OutputIntents/1/DestOutputProfile");
    // N is the channel count of the embedded profile, 4 for CMYK. The message is cut short because
    // the object carries the profile's stream.
    EXPECT_TRUE(VhTestContains(intent, "/N 4")) << intent.substr(0, 300);

    // Table rows near the page end stay above the bottom margin: no word reaches below 50 points
    // from the page bottom.
    const std::string boxes = ToolOutput("pdftotext -bbox " + quoted + " -");
    // These y values grow downwards from the top of the page, so the largest yMax belongs to the
    // lowest word and may be at most 792.
    double lowest = 0.0;
    for (size_t at = boxes.find("yMax=\""); at != std::string::npos;
         at = boxes.find("yMax=\"", at + 1))
        lowest = std::max(lowest, std::stod(boxes.substr(at + 6)));
    EXPECT_LE(lowest, 842.0 - 50.0) << "a word reaches into the bottom margin";
    // pdftotext splits "row 89" at the space, so the number stands as a word of its own.
    EXPECT_TRUE(VhTestContains(boxes, ">89</word>")) << "the table's last row is missing";
}

TEST(VhPDFReport, ImagesRenderAlikePassedThroughAndReEncoded)
{
    PDFInstallFilterHooks();
    const std::filesystem::path folder = VhTestFolder();
    for (const Source& source : Sources(folder))
    {
        SCOPED_TRACE(source.name);
        // The data as the source holds it (JPEG files kept, others DCT), against Flate.
        const int32_t encoded = source.file.ends_with(".jpg") ? 1 : 2;
        VhPDFWriter writer;
        writer.Begin();
        Place(writer, source, encoded, 256, 192, -1, -1);
        writer.NewPage(-1);
        Place(writer, source, 3, 256, 192, -1, -1);
        std::string base = source.name;
        // The name serves as file name and as pdftoppm prefix: "gray 8-bit" becomes "gray-8-bit".
        for (char& c : base)
            if (c == ' ') c = '-';
        const auto pdf = SaveReport(writer, folder / (base + ".pdf"));
        const auto prefix = folder / base;
        ToolOutput("pdftoppm -r 36 " + VhQuoted(pdf) + " " + VhQuoted(prefix));
        const std::string a = (prefix.string() + "-1.ppm"), b = (prefix.string() + "-2.ppm");
        const VhCommandResult psnr = VhRunCommand(
            "compare -metric PSNR " + VhQuoted(a) + " " + VhQuoted(b) + " null:", true);
        // Identical pages have an infinite ratio, printed as "inf"; 1000 stands in for it and
        // passes the limit of 35.
        const double value = psnr.output.find("inf") != std::string::npos
                                 ? 1000.0
                                 : std::atof(psnr.output.c_str());
        EXPECT_GE(value, 35.0) << psnr.output;
        // The ramp of the first channel runs from no ink (white) on the left to full ink on the
        // right: gray and cyan take the red away to the right; RGB's red rises instead.
        const auto pixel = [&](const std::string& file, int32_t x)
        {
            const std::string text = ToolOutput("convert " + VhQuoted(file) + " -crop 1x1+" +
                                                std::to_string(x) +
                                                "+100 -format '%[fx:255*u.r]' info:");
            return std::atof(text.c_str());
        };
        // At 36 dpi the page is 298 pixels wide; the image spans its middle 128 pixels.
        const double left = pixel(b, 88), right = pixel(b, 208);
        if (source.type == VhColorTypeRGB)
            EXPECT_LT(left, right);
        else
            EXPECT_GT(left, right + 60);
    }
}

namespace
{
// A report whose pages never change unless the writer does: no dates, fixed content.
void WriteFixedReport(VhPDFWriter& w)
{
    // Any change to this content, its order or its sizes changes the rendered pages, and the
    // committed pictures must then be written anew.
    w.SetOption("Font", "Helvetica");
    w.SetOption("TextSize", "14");
    w.Text("Fixed report\n");
    w.SetOption("TextSize", "10");
    w.Text("Running text wraps at the right edge of the page area; this line is long enough to "
           "show where the writer breaks it into a second line.\n");
    w.BeginGraphic(495, 50, 0, -4);
    const char* fills[] = {"RGB 255 0 0", "CMYK 0 100 100 0", "Gray 50", "Lab 60 40 -30"};
    for (int32_t i = 0; i < 4; ++i)
    {
        w.SetOption("FillColor", fills[i]);
        w.FillRect(i * 60.0, 0, 50, 50);
    }
    w.EndGraphic(2);
    // Puts the fill colour back to black after the Lab swatch, before the images and the table.
    w.SetOption("FillColor", "RGB 0 0 0");
    const VhObjectPtr<VhPixMap> gray = GradientImage(kImageWidth, kImageHeight, VhColorTypeGray, 1);
    const VhObjectPtr<VhPixMap> rgb = GradientImage(kImageWidth, kImageHeight, VhColorTypeRGB, 2);
    // A Flate mode, so no JPEG loss enters pictures that are compared pixel by pixel.
    w.SetOption("ImageEncoding", "3");
    w.ImageFromPixMap(gray.Get(), 128, 96, -1, -1, "");
    w.ImageFromPixMap(rgb.Get(), 128, 96, -1, -1, "");
    w.SetOption("TableCellColorEven", "230 230 230");
    w.BeginTable(3);
    for (int32_t row = 0; row < 45; ++row)
    {
        w.TableCell(VhString::Format("row %d", row));
        // Rows 0, 7, 14 and so on up to 42 get two lines, which mixes row heights within the
        // table.
        w.TableCell(row % 7 == 0 ? "two\nlines" : "cell");
        w.TableCell("right");
    }
    w.EndTable();
}
} // namespace

// Pages rendered by poppler against the renderings committed beside the test data. The
// generator script sets VH_REPORT_RENDERINGS to write new ones there instead, deliberately.
TEST(VhPDFReport, FixedReportMatchesCommittedRenderings)
{
    PDFInstallFilterHooks();
    const std::filesystem::path folder = VhTestFolder();
    VhPDFWriter writer;
    writer.Begin();
    WriteFixedReport(writer);
    const auto pdf = SaveReport(writer, folder / "fixed.pdf");
    ToolOutput("pdftoppm -r 40 -png " + VhQuoted(pdf) + " " + VhQuoted(folder / "fixed"));
    const char* target = std::getenv("VH_REPORT_RENDERINGS");
    // With the variable set, its folder takes the place of the test data folder and receives the
    // new pictures.
    const std::filesystem::path committed =
        target ? std::filesystem::path(target) : std::filesystem::path(VH_TEST_DATA_DIR) / "report";
    // The first two pages are compared; the names carry no leading zero, as pdftoppm pads only to
    // the digits of the page count.
    for (int32_t page = 1; page <= 2; ++page)
    {
        SCOPED_TRACE(page);
        const std::string name = "fixed-" + std::to_string(page) + ".png";
        if (target)
        {
            std::filesystem::copy_file(folder / name, committed / name,
                                       std::filesystem::copy_options::overwrite_existing);
            // When writing, the copy is the whole job and nothing is compared.
            continue;
        }
        const VhCommandResult differing =
            VhRunCommand("compare -metric AE " + VhQuoted(folder / name) + " " +
                             VhQuoted(committed / name) + " null:",
                         true);
        // AE is the number of differing pixels, and not a single one is accepted.
        EXPECT_EQ(std::atoi(differing.output.c_str()), 0) << differing.output;
        // Needed beside the count: atoi also gives 0 for output that does not start with a number,
        // such as a message about a file that cannot be opened.
        EXPECT_TRUE(std::filesystem::exists(committed / name));
    }
}
