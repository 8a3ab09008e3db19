/*
 * Renders pages filled with a single spot ink swatch and checks that the colour on the page is the
 * one the ink model predicts. A table supplies inks, tints and expected values; each row becomes a
 * PDF, either through the report writer or with the DeviceN space built directly, and MuPDF and
 * ghostscript turn it into a small image whose middle pixel is compared. Rows without expected
 * numbers are compared with a handwritten PDF of the same Lab colour, rendered by the same
 * program. The tests need mutool and gs to be installed.
 */
#include "PDFColorSpaces.h"

#include "PDFDoc.h"
#include "PDFDocTool.h"

#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhPDFWriter.h"
#include "VhTestSupport.h"

#include "VhPDFReportTestTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace
{
VhVector SwatchLab(double l, double a, double b)
{
    return VhVector(3, VhColorTypeLab, l, a, b);
}

// The channel values of the middle pixel of a binary PPM or PAM image of 8-bit samples.
std::vector<int> SwatchPixel(const std::filesystem::path& image)
{
    const std::string bytes = VhReadTestFile(image);
    std::istringstream header(bytes);
    std::string magic, word;
    header >> magic;
    int width = 0, height = 0, depth = 0;
    // P7 is the PAM format used for CMYK, with named header entries ending at ENDHDR. Values of
    // entries not asked for, such as MAXVAL, are simply read as words that match nothing.
    if (magic == "P7")
    {
        while (header >> word && word != "ENDHDR")
        {
            if (word == "WIDTH") header >> width;
            if (word == "HEIGHT") header >> height;
            if (word == "DEPTH") header >> depth;
        }
    }
    else if (magic == "P6")
    {
        // Width, height and the largest value, with comment lines between them.
        std::vector<int> numbers;
        while (numbers.size() < 3 && header >> word)
        {
            // The rest of a comment line is dropped, so numbers inside it are not taken for sizes.
            if (word[0] == '#')
                std::getline(header, word);
            else
                numbers.push_back(std::atoi(word.c_str()));
        }
        if (numbers.size() == 3) width = numbers[0], height = numbers[1], depth = 3;
    }
    // One whitespace byte separates the header from the samples. For an unknown format width and
    // depth are still 0, and the check below returns an empty pixel.
    const auto data = size_t(header.tellg()) + 1;
    // A page of 100 points at 18 dpi is 25 pixels square, so the middle pixel is row 12, column
    // 12, the 312th after the first. With four channels its samples start 1248 bytes into the
    // data.
    const size_t at =
        data + (size_t(height / 2) * size_t(width) + size_t(width / 2)) * size_t(depth);
    if (width <= 0 || depth <= 0 || at + size_t(depth) > bytes.size()) return {};
    std::vector<int> pixel;
    for (int c = 0; c < depth; ++c)
        pixel.push_back(uint8_t(bytes[at + size_t(c)]));
    return pixel;
}

// A page of the size of the swatch reports filled with one Lab colour (D50), written by hand.
std::string SwatchLabReference(const VhVector& lab)
{
    const std::string content =
        VhString::Format("/L cs %g %g %g sc 0 0 100 100 re f\n", lab[0], lab[1], lab[2]).CStr();
    // An object's number is its position in this list plus one, and the references such as "4 0 R"
    // depend on that order. The Lab range is written out because its default in PDF stops at -100
    // and 100.
    const std::vector<std::string> objects = {
        "<</Type /Catalog /Pages 2 0 R>>",
        "<</Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 100 100]>>",
        "<</Type /Page /Parent 2 0 R /Contents 4 0 R /Resources <</ColorSpace <</L [/Lab "
        "<</WhitePoint [0.9642 1 0.8249] /Range [-128 127 -128 127]>>]>>>>>>",
        "<</Length " + std::to_string(content.size()) + ">>\nstream\n" + content + "endstream",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i)
    {
        // The offset must be taken before the object is appended, since the cross-reference table
        // points at the first byte of "1 0 obj" and its like.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    // Each cross-reference entry has to be exactly 20 bytes: ten digits, a space, five digits, a
    // space, the letter, a space and the newline.
    for (const size_t offset : offsets)
        pdf += VhString::Format("%010zu 00000 n \n", offset).CStr();
    // Size counts the free entry 0 too, so four objects give 5.
    pdf += "trailer\n<</Size " + std::to_string(objects.size() + 1) +
           " /Root 1 0 R>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

struct SwatchInk
{
    const char* name;
    // The writer's "SpotColor." option.
    std::string solid;
};

struct SwatchRow
{
    const char* name;
    std::vector<SwatchInk> inks;
    // One tint an ink from 0 (unprinted) to 1 (full tone), in the order of the inks.
    std::vector<double> tints;
    // 2: a report of the writer, which samples two points an ink; otherwise the space made
    // directly with that sample mode (0, the automatic choice: a PostScript function for more
    // than 16 inks).
    int32_t mode;
    // CMYK or RGB, 0..255, as a renderer shows the swatch; empty: as the renderer shows the Lab.
    std::vector<double> expected;
    // Chooses the renderers' output, four channels in a PAM or three in a PPM, and for a directly
    // made space also its alternate, CMYK or Lab.
    bool cmyk;
    // Used only when the expected values are empty.
    VhVector lab;
    // MuPDF shows a DeviceN colour in CMYK as the sum of its colourants' alternates, and black
    // for 17 colourants: it is a peer for one printed ink of a few.
    bool mutool;
};

// The inks printed over each other, 1 - prod(1 - t v) per CMYK component.
std::vector<double> SwatchOverprint(const std::vector<std::vector<double>>& solids,
                                    const std::vector<double>& tints)
{
    std::vector<double> out;
    for (size_t c = 0; c < 4; ++c)
    {
        double light = 1.0;
        // Blue 100 60 0 0 under Warm 0 40 90 10, both at full tone, leaves 0.4 * 0.6 = 0.24 of the
        // light in magenta, which gives 255 * 0.76 = 193.8.
        for (size_t i = 0; i < solids.size(); ++i)
            light *= 1.0 - tints[i] * solids[i][c] / 100.0;
        out.push_back(255.0 * (1.0 - light));
    }
    return out;
}

// The RGB variant of the inks over each other, prod(1 - t (1 - v)) per RGB component of the
// inks' solids as the engine shows Lab in RGB.
std::vector<double> SwatchRGBProduct(const std::vector<VhVector>& solids,
                                     const std::vector<double>& tints)
{
    // Starts from white paper, and each ink takes light away. A solid's component of 102 at tint
    // 0.5 multiplies by 1 - 0.5 * (1 - 0.4) = 0.7, so 255 becomes 178.5.
    std::vector<double> out(3, 255.0);
    for (size_t i = 0; i < solids.size(); ++i)
    {
        const VhVector rgb = VhConvertColor(VhColorTypeRGB, solids[i]);
        for (size_t c = 0; c < 3; ++c)
            out[c] *= 1.0 - tints[i] * (1.0 - rgb[int32_t(c)] / 255.0);
    }
    return out;
}

std::vector<SwatchRow> SwatchRows()
{
    const std::vector<SwatchInk> orangeLab = {{"Orange", "Lab 70 40 70"}};
    std::vector<SwatchInk> seventeen;
    std::vector<std::vector<double>> seventeenCMYK;
    static const char* const names[] = {"S0", "S1",  "S2",  "S3",  "S4",  "S5",  "S6",  "S7", "S8",
                                        "S9", "S10", "S11", "S12", "S13", "S14", "S15", "S16"};
    // The solids vary from ink to ink so that mixed-up inks change the result: S0 is 0 80 0 0, S5
    // is 25 60 30 0 and S16 is 80 16 0 40, the only one with black.
    for (int32_t i = 0; i < 17; ++i)
    {
        const std::vector<double> cmyk = {5.0 * i, 80.0 - 4.0 * i, i % 2 ? 30.0 : 0.0,
                                          i == 16 ? 40.0 : 0.0};
        seventeenCMYK.push_back(cmyk);
        seventeen.push_back(
            {names[i],
             VhString::Format("CMYK %g %g %g %g", cmyk[0], cmyk[1], cmyk[2], cmyk[3]).CStr()});
    }
    std::vector<SwatchInk> seventeenLab;
    std::vector<VhVector> seventeenLabSolids;
    for (int32_t i = 0; i < 17; ++i)
    {
        // The same formulas appear in the text below; the two must agree, as the vector feeds the
        // expected values and the text feeds the document.
        seventeenLabSolids.push_back(SwatchLab(45.0 + 2 * i, 40.0 - 5 * i, 30.0 - 3 * i));
        seventeenLab.push_back(
            {names[i],
             VhString::Format("Lab %g %g %g", 45.0 + 2 * i, 40.0 - 5 * i, 30.0 - 3 * i).CStr()});
    }
    // S0 is printed fully, S5 by half and S16 by three quarters. The overprint formula is linear
    // in each single tint, so interpolating between an ink's two samples meets it at these
    // fractions as well. For black only S16 counts: 0.75 * 0.4 = 0.3, or 76.5 of 255.
    std::vector<double> some(17, 0.0), zero(17, 0.0);
    some[0] = 1.0;
    some[5] = 0.5;
    some[16] = 0.75;
    std::vector<double> eighth(17, 0.0);
    eighth[7] = 1.0;
    const std::vector<SwatchInk> blueWarm = {{"Blue", "CMYK 100 60 0 0"},
                                             {"Warm", "CMYK 0 40 90 10"}};
    const std::vector<std::vector<double>> blueWarmCMYK = {{100, 60, 0, 0}, {0, 40, 90, 10}};
    return {
        {"Orange at full tone", orangeLab, {1.0}, 2, {}, false, SwatchLab(70, 40, 70), true},
        {"Orange unprinted is the paper",
         orangeLab,
         {0.0},
         2,
         {255, 255, 255},
         false,
         VhVector(),
         true},
        {"two CMYK inks, the second alone",
         blueWarm,
         {0.0, 1.0},
         2,
         SwatchOverprint(blueWarmCMYK, {0.0, 1.0}),
         true,
         VhVector(),
         true},
        {"two CMYK inks over each other",
         blueWarm,
         {1.0, 1.0},
         2,
         SwatchOverprint(blueWarmCMYK, {1.0, 1.0}),
         true,
         VhVector(),
         false},
        {"17 CMYK inks sampled, three of them printed", seventeen, some, 2,
         SwatchOverprint(seventeenCMYK, some), true, VhVector(), false},
        {"17 Lab inks sampled, the eighth at full tone",
         seventeenLab,
         eighth,
         2,
         {},
         false,
         seventeenLabSolids[7],
         false},
        {"17 CMYK inks through PostScript, three of them printed", seventeen, some, 0,
         SwatchOverprint(seventeenCMYK, some), true, VhVector(), false},
        {"17 CMYK inks through PostScript, none printed",
         seventeen,
         zero,
         0,
         {0, 0, 0, 0},
         true,
         VhVector(),
         false},
        {"17 Lab inks through PostScript, three of them printed", seventeenLab, some, 0,
         SwatchRGBProduct(seventeenLabSolids, some), false, VhVector(), false},
        {"another ink without a solid is half black",
         {{"Orange", ""}},
         {1.0},
         3,
         {0, 0, 0, 127.5},
         true,
         VhVector(),
         true},
    };
}

// A page of 100 by 100 points filled with the swatch: a report of the writer with its spot
// inks, or a document with the space made directly.
std::filesystem::path SwatchDocument(const SwatchRow& row, const std::string& name)
{
    PDFInstallFilterHooks();
    const std::filesystem::path path = VhTestFolder() / (name + ".pdf");
    VhString tints;
    // Each tint brings its own leading space, so the string can be put directly behind "Spot" or
    // "cs".
    for (const double tint : row.tints)
        tints += VhString::Format(" %g", tint);
    if (row.mode == 2)
    {
        VhPDFWriter writer;
        writer.SetOption("PageWidth", "100");
        writer.SetOption("PageHeight", "100");
        writer.Begin();
        VhRefArray<VhString> inks;
        for (const SwatchInk& ink : row.inks)
        {
            inks.Append(ink.name);
            writer.SetOption(VhString("SpotColor.") + ink.name, ink.solid.c_str());
        }
        // The call passes ink names only; the solids reach the writer through the "SpotColor."
        // options set in the loop above.
        writer.AddDeviceNColorSpace("Spot", inks);
        writer.SetOption("FillColor", "Spot" + tints);
        writer.BeginGraphic(10, 10, 0, 0);
        // Far larger than the 100 point page, so the middle pixel is covered wherever the small
        // graphic is placed.
        writer.FillRect(-500, -500, 1000, 1000);
        writer.EndGraphic(0);
        writer.End();
        writer.Save(VhFileSpec(path.string().c_str()));
        return path;
    }
    PDFDocTool tool(nullptr, false);
    PDFDoc& doc = *tool.GetDoc();
    tool.CreateCatalog();
    // The box is set on the page tree's root, from which PDF pages inherit it.
    tool.GetPages().DictSet(VhTestKey("MediaBox"), doc.ParseObject("[0 0 100 100]"), true);
    VhRefArray<VhString> names;
    VhRefArray<VhVector> solids;
    for (const SwatchInk& ink : row.inks)
    {
        names.Append(ink.name);
        solids.Append(VhParseColor(0, ink.solid.c_str(), false));
    }
    // Expected values of a CMYK row can be checked directly against the rendered channels;
    // otherwise the space goes through Lab and the renderer converts to RGB.
    const VhColorType target = row.cmyk ? VhColorTypeCMYK : VhColorTypeLab;
    const PDFObj page = tool.AddPage("/Spot cs" + tints + " sc 0 0 100 100 re f\n");
    tool.AddResource(page, "ColorSpace", "Spot",
                     PDFMakeInkDeviceN(names, solids, &doc, target, row.mode));
    VhWriteTestFile(path, SavedBytes(doc));
    return path;
}
} // namespace

// The writer's DeviceN swatches of spot inks, rendered by MuPDF and by ghostscript, show the
// colour the ink model gives: CMYK inks print over each other, a Lab ink is its solid at full
// tone and the paper unprinted.
TEST(PDFColorSpaces, RenderedSwatchesShowTheirInksColours)
{
    struct Renderer
    {
        const char* name;
        const char* cmyk;
        const char* rgb;
    };
    // In each command the first %s is the image to write and the second the PDF to read. Both
    // programs run at 18 dpi, which is enough for one flat colour.
    const Renderer renderers[] = {
        {"mutool", "mutool draw -q -r 18 -c cmyk -o %s %s", "mutool draw -q -r 18 -c rgb -o %s %s"},
        {"ghostscript", "gs -q -dNOPAUSE -dBATCH -dSAFER -r18 -sDEVICE=pamcmyk32 -o %s %s",
         "gs -q -dNOPAUSE -dBATCH -dSAFER -r18 -sDEVICE=ppmraw -o %s %s"},
    };
    double largest = 0.0;
    int32_t index = 0;
    for (const SwatchRow& row : SwatchRows())
    {
        SCOPED_TRACE(row.name);
        // The running index keeps the files of the rows apart.
        const std::filesystem::path pdf = SwatchDocument(row, "swatch" + std::to_string(index++));
        for (const Renderer& renderer : renderers)
        {
            SCOPED_TRACE(renderer.name);
            if (!row.mutool && std::string(renderer.name) == "mutool") continue;
            const std::filesystem::path image =
                pdf.parent_path() /
                (pdf.stem().string() + "-" + renderer.name + (row.cmyk ? ".pam" : ".ppm"));
            const auto render =
                [&](const std::filesystem::path& source, const std::filesystem::path& target)
            {
                ToolOutput(VhString::Format(row.cmyk ? renderer.cmyk : renderer.rgb,
                                            VhQuoted(target).c_str(), VhQuoted(source).c_str())
                               .CStr());
                return SwatchPixel(target);
            };
            const std::vector<int> pixel = render(pdf, image);
            std::vector<double> expected = row.expected;
            if (expected.empty())
            {
                const std::filesystem::path reference =
                    WriteTestPDF(pdf.parent_path(), pdf.stem().string() + "-lab.pdf",
                                 SwatchLabReference(row.lab));
                // The same renderer shows the reference, so its own way of converting Lab to RGB
                // affects both sides alike and only the path through the inks is compared. Rows
                // that come here have cmyk false, hence the .ppm name.
                for (const int value : render(reference, pdf.parent_path() / "reference.ppm"))
                    expected.push_back(value);
            }
            ASSERT_EQ(pixel.size(), expected.size());
            for (size_t c = 0; c < pixel.size(); ++c)
            {
                // Two steps of 255 leave room for rounding in the samples and in the renderers.
                EXPECT_NEAR(pixel[c], expected[c], 2.0) << c;
                largest = std::max(largest, std::fabs(pixel[c] - expected[c]));
            }
        }
    }
    // Stores the largest deviation over all rows and renderers with the test result, to show how
    // much of the tolerance is used.
    RecordProperty("LargestDifference", std::to_string(largest));
}
