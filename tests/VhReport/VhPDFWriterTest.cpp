/*
 * Drives VhPDFWriter through drawing, text, layer, block and colour calls and compares the exact
 * PDF content text, cursor positions and lists that result. A table of operations pairs a callable
 * with its expected text; RunSteps plays each one on a fresh writer, and two tests walk the same
 * table, one of them under a decimal comma locale. The other tests build their own writers to look
 * at page breaks, callbacks, fonts, links, blocks and colour spaces. Begin comes before any
 * drawing, GetText returns the page still being written, and GetPage returns a finished one.
 */
#include "PDFDoc.h"
#include "PDFObj.h"
#include "VhColors.h"
#include "VhIntern.h"
#include "VhPDFReportTestTools.h"
#include "VhPDFWriter.h"
#include "VhReportTestTools.h"
#include "VhTestSupport.h"
#include "VhTrafo.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
using Steps = std::function<void(VhPDFWriter&)>;

// Uses a new writer per call, so colours, fonts or open layers left by one row cannot change the
// text of the next. The steps run after Begin, and the text is read without FinishPages, which is
// why many expected strings end with the text object still open.
std::string RunSteps(const Steps& steps)
{
    VhPDFWriter writer;
    writer.Begin();
    steps(writer);
    return FromVh(writer.GetText());
}

// A 60 point wide text area in Courier 10, where every character is 6 points wide.
void Narrow(VhPDFWriter& w, int rightEdge)
{
    // RightMargin is counted from a page width of 595: an edge of 110 gives 485 and ten characters
    // from the left edge at 50, while 80 gives 30 points, or five characters. The font must be
    // mono for these counts to hold.
    w.SetOption("Font", "mono");
    w.SetOption("RightMargin", VhString::Format("%d", 595 - rightEdge));
}

// The prefix for a first run at the default cursor: text object, font, then stroke and fill
// colours. A change to the default margins, font size or colours shows up in every row built on
// it.
const std::string kTextStart = "BT 50.0 792.0 Td\n /F1 10 Tf  0 0 0 RG\n1 w\n 0 0 0 rg\n";

// One table entry: the steps to play and the exact text they must leave. The name only serves as
// the trace shown when a comparison fails.
struct OperationRow
{
    const char* name;
    Steps steps;
    std::string expected;
};

// The content text of each operation, as the document output will put it into the page stream.
const std::vector<OperationRow>& OperationRows()
{
    // Built on the first call and kept, so both tests that walk the table compare against the same
    // strings.
    static const std::vector<OperationRow> rows = {
        {"outlined rectangle",
         [](VhPDFWriter& w)
         {
             // Offsets 0, 0 put the origin of the graphic at the left and bottom margins, 50 and
             // 50, so the corner 10, 20 is written as 60.00 70.00.
             w.BeginGraphic(100, 50, 0, 0);
             w.DrawRect(10, 20, 30, 40);
         },
         " 0 0 0 RG\n1 w\n 60.00 70.00 30.00 40.00 re s\n"},
        {"filled rectangles share one colour",
         [](VhPDFWriter& w)
         {
             // The fill colour is written before the first rectangle only. The second one finds it
             // already in force and adds just its own path.
             w.BeginGraphic(100, 50, 0, 0);
             w.FillRect(10, 20, 30, 40);
             w.FillRect(1, 2, 3, 4);
         },
         " 0 0 0 rg\n 60.00 70.00 30.00 40.00 re f\n 51.00 52.00 3.00 4.00 re f\n"},
        {"circle with the factor 0.5522422",
         [](VhPDFWriter& w)
         {
             // The offsets 50, 50 add to the margins, which makes the centre 100, 100. Four curves
             // join the quarter points, with control points at 10 x 0.5522422 = 5.52 from the
             // axes; q and Q keep the shift from reaching later content.
             w.BeginGraphic(200, 200, 50, 50);
             w.DrawCircle(0, 0, 10);
         },
         " 0 0 0 RG\n1 w\nq 1 0 0 1 100.00 100.00 cm\n0.00 -10.00 m\n"
         "5.52 -10.00 10.00 -5.52 10.00 0.00 c\n10.00 5.52 5.52 10.00 0.00 10.00 c\n"
         "-5.52 10.00 -10.00 5.52 -10.00 0.00 c\n-10.00 -5.52 -5.52 -10.00 0.00 -10.00 c\n"
         "s Q\n"},
        {"filled circle",
         [](VhPDFWriter& w)
         {
             // The centre is 50 + 100 = 150 across and 50 up. The large radius brings out more
             // digits of the factor: 1000 x 0.5522422 = 552.24.
             w.BeginGraphic(200, 200, 0, 0);
             w.FillCircle(100, 0, 1000);
         },
         " 0 0 0 rg\nq 1 0 0 1 150.00 50.00 cm\n0.00 -1000.00 m\n"
         "552.24 -1000.00 1000.00 -552.24 1000.00 0.00 c\n"
         "1000.00 552.24 552.24 1000.00 0.00 1000.00 c\n"
         "-552.24 1000.00 -1000.00 552.24 -1000.00 0.00 c\n"
         "-1000.00 -552.24 -552.24 -1000.00 0.00 -1000.00 c\nf Q\n"},
        {"path stroked at the next state change with the colour it was drawn in",
         [](VhPDFWriter& w)
         {
             // Move and Line only add path segments. The stroke has to be written with black
             // before red takes effect, otherwise the two lines would come out in the colour meant
             // for the rectangle.
             w.BeginGraphic(100, 100, 0, 0);
             w.Move(0, 0);
             w.Line(10, 0);
             w.Line(10, 10);
             w.SetOption("Color", "RGB 255 0 0");
             w.DrawRect(0, 0, 1, 1);
         },
         "50.00 50.00 m\n60.00 50.00 l\n60.00 60.00 l\n 0 0 0 RG\n1 w\nS\n"
         " 1 0 0 RG\n1 w\n 50.00 50.00 1.00 1.00 re s\n"},
        {"path stroked at the end of the graphic",
         [](VhPDFWriter& w)
         {
             // Nothing after the path changes the colour here, so EndGraphic itself must write the
             // pending stroke.
             w.BeginGraphic(100, 100, 0, 0);
             w.Move(1, 2);
             w.Line(3, 4);
             w.EndGraphic(0);
         },
         "51.00 52.00 m\n53.00 54.00 l\n 0 0 0 RG\n1 w\nS\n"},
        {"clip, then colours and alpha again",
         [](VhPDFWriter& w)
         {
             // Q brings back the graphics state from before the clip, so the writer can no longer
             // rely on what it set in between. It writes stroke colour, line width, fill colour
             // and alpha again.
             w.BeginGraphic(100, 100, 0, 0);
             w.BeginClip(1, 2, 3, 4);
             w.EndClip();
         },
         "q 51.00 52.00 3.00 4.00 re W n\nQ\n 0 0 0 RG\n1 w\n 0 0 0 rg\n/gs1 gs\n"},
        {"shading into a box of the graphic",
         [](VhPDFWriter& w)
         {
             // The matrix stretches the unit square to 30 x 40 and moves it to 50 + 1, 50 + 2, so
             // the shading itself needs no knowledge of the box.
             w.BeginGraphic(100, 100, 0, 0);
             w.DrawShading("Sh1", 1, 2, 30, 40);
         },
         " 0 0 0 rg\nq 30.00 0 0 40.00 51.00 52.00 cm /Sh1 sh Q\n"},
        {"XObject centred at the cursor",
         [](VhPDFWriter& w) { w.DrawXObject("Im1", 100, 50, -1, -1); },
         " q 100.00 0 0 50.00 247.50 742.00 cm /Im1 Do\nQ\n"},
        {"XObject inside a graphic",
         [](VhPDFWriter& w)
         {
             // The x of 5 is an offset from the graphic's origin and gives 55. The y of -1 is not
             // taken as a coordinate, which would give 49, but stands for the origin itself.
             w.BeginGraphic(100, 100, 0, 0);
             w.DrawXObject("Im2", 10, 20, 5, -1);
         },
         " q 10.00 0 0 20.00 55.00 50.00 cm /Im2 Do\nQ\n"},
        {"alpha as a graphics-state resource",
         [](VhPDFWriter& w)
         {
             // Content streams have no direct alpha operator, so the value is selected through a
             // named graphics state. Like the colour, it is written once for both rectangles.
             w.SetOption("Alpha", "0.5");
             w.BeginGraphic(10, 10, 0, 0);
             w.FillRect(0, 0, 1, 1);
             w.FillRect(0, 0, 1, 1);
         },
         " 0 0 0 rg\n/gs0.5 gs\n 50.00 50.00 1.00 1.00 re f\n 50.00 50.00 1.00 1.00 re f\n"},
        {"comment gets one line end",
         [](VhPDFWriter& w)
         {
             // A line end is added only where the text lacks one. The unknown command leaves no
             // output and raises no error.
             w.Cmd("Comment", "x");
             w.Cmd("Comment", "y\n");
             w.Cmd("Unknown", "z");
         },
         "% x\n% y\n"},
        {"raw content after the current colours",
         [](VhPDFWriter& w) { w.Cmd("PDFWrite", "0 0 m"); }, " 0 0 0 RG\n1 w\n 0 0 0 rg\n0 0 m\n"},
        {"text object, font, colours and run", [](VhPDFWriter& w) { w.Text("Hello"); },
         kTextStart + "(Hello)Tj\n"},
        {"line advance of 1.2 x 10", [](VhPDFWriter& w) { w.Text("Hello\n"); },
         kTextStart + "(Hello)Tj\n0 -12 Td\n"},
        {"Latin-1 bytes, escapes and dropped zero bytes",
         [](VhPDFWriter& w)
         {
             // The literal is split after \x9f because a following e would be read as another hex
             // digit. The length of 14 is passed explicitly since the string holds a zero byte,
             // which would otherwise end it before the x.
             w.Text(VhString("Gr\xc3\xbc\xc3\x9f"
                             "e (a)\\\0x",
                             14, true));
         },
         kTextStart + "(Gr\xfc\xdf"
                      "e \\(a\\)\\\\x)Tj\n"},
        {"underlined run and the text object reopened at its start",
         [](VhPDFWriter& w)
         {
             // A line cannot be drawn inside a text object, so ET comes first. The underline spans
             // the run from 50 to 60, slightly below the baseline.
             w.SetOption("Underline", "1");
             w.Text("Hi");
         },
         kTextStart + "(Hi)Tj\nET\nq 0.50 w 50.0 791.3 m 60.0 791.3 l s Q\nBT 50.0 792.0 Td\n"},
        {"wrapped at blanks, finished lines keep their blank",
         [](VhPDFWriter& w)
         {
             // Ten characters of 6 points fill the 60 points exactly, and the blank after bbbb
             // counts as the tenth, so an exact fit does not wrap early.
             Narrow(w, 110);
             w.Text("aaaa bbbb cccc");
         },
         kTextStart + "(aaaa bbbb )Tj\n0 -12 Td\n(cccc)Tj\n"},
        {"a word wider than the line stands alone after an empty run",
         [](VhPDFWriter& w)
         {
             // Twenty characters need 120 points and offer no blank to break at. The word is not
             // split but moved whole to the next line, where it runs past the edge.
             Narrow(w, 110);
             w.Text("aaaaaaaaaaaaaaaaaaaa");
         },
         kTextStart + "()Tj\n0 -12 Td\n(aaaaaaaaaaaaaaaaaaaa)Tj\n"},
        {"right-aligned lines end at the edge, empty lines disappear",
         [](VhPDFWriter& w)
         {
             // Two characters take 12 points, so the run starts at 545 - 12 = 533. The second line
             // is at 780, one advance below 792, which shows that the empty line takes up no
             // height.
             w.SetOption("Font", "mono");
             w.SetOption("Align", "Right");
             w.Text("ab\n\ncd");
         },
         "BT 533.0 792.0 Td\n /F1 10 Tf  0 0 0 RG\n1 w\n 0 0 0 rg\n(ab)Tj\n0 -12 Td\nET\n"
         "BT 533.0 780.0 Td\n /F1 10 Tf (cd)Tj\nET\n"},
        {"centred line measured on the bytes shown",
         [](VhPDFWriter& w)
         {
             // The two letters are four bytes in UTF-8 but two in the output. Measured on those
             // two, the line starts at 297.5 - 6 = 291.5, expected here as 292.0; measured on four
             // it would start 6 points further left.
             w.SetOption("Font", "mono");
             w.SetOption("Align", "Center");
             w.Text("\xc3\xa4\xc3\xa4");
         },
         "BT 292.0 792.0 Td\n /F1 10 Tf  0 0 0 RG\n1 w\n 0 0 0 rg\n(\xe4\xe4)Tj\nET\n"},
        {"Tf size is the integer part of the text size",
         [](VhPDFWriter& w)
         {
             w.SetOption("TextSize", "10.5");
             w.Text("a");
         },
         "BT 50.0 792.0 Td\n /F1 10 Tf  0 0 0 RG\n1 w\n 0 0 0 rg\n(a)Tj\n"},
        {"text drawn into a graphic",
         [](VhPDFWriter& w)
         {
             // Centring in a graphic works around the given point and not the text area: 50 + 10 -
             // 6 = 54.
             w.SetOption("Font", "mono");
             w.BeginGraphic(100, 100, 0, 0);
             w.SetOption("Align", "Center");
             w.DrawText("ab", 10, 20);
         },
         " 0 0 0 rg\nBT 54.00 70.00 Td  /F1 10 Tf (ab)Tj\nET\n"},
        {"text turned by 90 degrees",
         [](VhPDFWriter& w)
         {
             // The shift to 51, 52 is written before the rotation, so the text turns around its
             // own drawing point and not around the page corner. The sign in -0.00 belongs to the
             // expected text.
             w.SetOption("Rotate", "90");
             w.BeginGraphic(100, 100, 0, 0);
             w.DrawText("a", 1, 2);
         },
         " 0 0 0 rg\nq 1 0 0 1 51.00 52.00 cm 0 1 -1 0 0 0 cm BT -0.00 0.00 Td  /F1 10 Tf "
         "(a)Tj\nET\nQ\n"},
        {"separator across the text area", [](VhPDFWriter& w) { w.Cmd("Separator", ""); },
         kTextStart + "0 -12 Td\nET\n50.00 779.00 m\n545.00 779.00 l\nS\nBT 50.0 767.0 Td\n"
                      " /F1 10 Tf 0 -12 Td\n"},
        {"areas: the cursor moves to their corners",
         [](VhPDFWriter& w)
         {
             // EndArea(1) leaves the cursor at the top right corner, 50 + 200 = 250 and 792, so
             // the next area starts beside the first. After the new BT the font is set again,
             // while the colours are not.
             w.BeginArea(200, 100, -2, -6);
             w.Text("a");
             w.EndArea(1);
             w.BeginArea(100, 100, -4, -6);
             w.Text("b");
             w.EndArea(0);
         },
         kTextStart + "(a)Tj\nET\nBT 250.0 792.0 Td\n /F1 10 Tf (b)Tj\nET\n"},
        {"layers closed out of order are opened again",
         [](VhPDFWriter& w)
         {
             // Marked content must nest, so closing A first closes B and then opens B again. The
             // second BeginLayer for B writes nothing, and the empty name closes the innermost
             // open layer.
             w.BeginLayer("A");
             w.BeginLayer("B");
             w.BeginLayer("B");
             w.EndLayer("A");
             w.EndLayer("");
         },
         "/OC /A BDC\n/OC /B BDC\nEMC\nEMC\n/OC /B BDC\nEMC\n"},
        {"a layer opened inside running text starts after ET",
         [](VhPDFWriter& w)
         {
             // ET must come before BDC so that the marked content encloses whole text objects.
             // Both names turn into the id a_b, which is why ending a/b closes the layer begun as
             // a b.
             w.Text("a");
             w.BeginLayer("a b");
             w.Text("b");
             w.EndLayer("a/b");
         },
         kTextStart + "(a)Tj\nET\n/OC /a_b BDC\nBT 54.0 792.0 Td\n /F1 10 Tf (b)Tj\nET\nEMC\n"},
    };
    return rows;
}

TEST(VhPDFWriter, ContentTextOfEveryOperation)
{
    for (const OperationRow& row : OperationRows())
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(RunSteps(row.steps), row.expected);
    }
}

// Number formatting that follows the locale would write 60,00 here, which is not a PDF number. The
// whole table must therefore give the same bytes as before.
TEST(VhPDFWriter, SameContentTextInADecimalCommaLocale)
{
    LocaleScope german("de_DE.UTF-8");
    if (!german.IsSet()) GTEST_SKIP() << "de_DE.UTF-8 is not generated (scripts/install-deps.sh)";
    for (const OperationRow& row : OperationRows())
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(RunSteps(row.steps), row.expected);
    }
    // Option values are read with the comma in this locale while the output keeps the point: 50,5
    // percent becomes 0.505, and 1,5 x 10 gives an advance of 15.
    VhPDFWriter writer;
    writer.Begin();
    writer.SetOption("FillColor", "Gray 50,5");
    writer.SetOption("LineHeight", "1,5");
    writer.Text("a\n");
    EXPECT_EQ(FromVh(writer.GetText()),
              "BT 50.0 792.0 Td\n /F1 10 Tf  0 0 0 RG\n1 w\n 0.505 g\n(a)Tj\n0 -15 Td\n");
}

// The expected text covers only the colour operators; the test appends the rectangle that brings
// them out.
struct ColorRow
{
    const char* name;
    const char* key;
    const char* value;
    std::string expected;
};

// RGB values are divided by 255 and Gray and CMYK values by 100, while Lab values pass unchanged.
// So 127.5 becomes 0.5 and 51 becomes 0.2. Too few values are filled with 0, and too many are cut
// to what the space takes.
TEST(VhPDFWriter, ColourOperatorsAndScales)
{
    const ColorRow rows[] = {
        {"RGB fill", "FillColor", "RGB 255 0 0", " 1 0 0 rg\n"},
        {"numbers take the ColorSpace option", "FillColor", "255 0 127.5", " 1 0 0.5 rg\n"},
        {"grey", "FillColor", "Gray 50", " 0.5 g\n"},
        {"CMYK", "FillColor", "CMYK 0 0 0 100", " 0 0 0 1 k\n"},
        {"Lab unscaled", "FillColor", "Lab 50 20 -30", "/Lab cs  50 20 -30 sc\n"},
        {"missing values written as 0", "FillColor", "RGB", " 0 0 0 rg\n"},
        {"one value of three", "FillColor", "RGB 255", " 1 0 0 rg\n"},
        {"surplus values dropped", "FillColor", "Gray 10 20 30", " 0.1 g\n"},
        {"negative zero", "FillColor", "RGB -0.0001 0 0", " 0 0 0 rg\n"},
        {"RGB- in the name scales by 1/255", "FillColor", "My-RGB-Space 255 51 0",
         "/My-RGB-Space cs  1 0.2 0 sc\n"},
        {"ICC space of kind CMYK", "FillColor", "Printer 10 20 30 40",
         "/Printer cs  0.1 0.2 0.3 0.4 sc\n"},
        {"ICC space of kind Gray scales by 0.01", "FillColor", "Grey 50", "/Grey cs  0.5 sc\n"},
        {"Gray kind takes one value", "FillColor", "Grey 100 20", "/Grey cs  1 sc\n"},
        {"stroke CMYK with line width", "StrokeColor", "CMYK 0 0 0 100", " 0 0 0 1 K\n1 w\n"},
    };
    for (const ColorRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhPDFWriter writer;
        writer.Begin();
        // The kind given here decides how many values are read and how they are scaled: Printer
        // takes four and Grey one, both divided by 100.
        writer.AddICCColorSpace("Printer", VhFileSpec("/tmp/printer.icc"), "CMYK");
        writer.AddICCColorSpace("Grey", VhFileSpec("/tmp/grey.icc"), "Gray");
        writer.SetOption(row.key, row.value);
        writer.BeginGraphic(10, 10, 0, 0);
        // Comparing through VhString tests the characters; two plain char pointers would compare
        // addresses. The key picks the operation because an outline writes only the stroke colour
        // and a filled rectangle only the fill colour.
        const bool stroke = VhString(row.key) == "StrokeColor";
        if (stroke)
            writer.DrawRect(0, 0, 1, 1);
        else
            writer.FillRect(0, 0, 1, 1);
        EXPECT_EQ(FromVh(writer.GetText()),
                  row.expected +
                      (stroke ? " 50.00 50.00 1.00 1.00 re s\n" : " 50.00 50.00 1.00 1.00 re f\n"));
    }
    VhPDFWriter writer;
    writer.Begin();
    EXPECT_EQ(writer.GetColorSpaces().GetString("Lab", ""),
              "[/Lab << /WhitePoint [0.9642 1 0.8250] /Range [-128 127 -128 127]>>]");
    // Setting an unknown space is accepted. The error comes when the colour is first needed, so it
    // is the drawing call that is wrapped.
    writer.SetOption("FillColor", "Nope 1 2");
    const VhError error = VhErrorOf([&] { writer.FillRect(0, 0, 1, 1); });
    EXPECT_EQ(error.GetCode(), VhNotFound);
    EXPECT_STREQ(error.GetText(), "Color space: Nope");
    writer.SetOption("FillColor", "");
    EXPECT_STREQ(VhErrorOf([&] { writer.FillRect(0, 0, 1, 1); }).GetText(), "Color space: ");
    // Using an alpha value also registers its resource under the name the content refers to, with
    // the same value for filling and stroking.
    writer.SetOption("Alpha", "0.5");
    writer.SetOption("FillColor", "RGB 0 0 0");
    writer.FillRect(0, 0, 1, 1);
    EXPECT_EQ(writer.GetResources().GetString("ExtGState/gs0.5", ""), "<</ca 0.5/CA 0.5>>");
}

TEST(VhPDFWriter, DefaultPageAndEdges)
{
    VhPDFWriter writer;
    writer.Begin();
    EXPECT_EQ(writer.TopEdge(), 792);
    EXPECT_EQ(writer.GetX(), 50);
    EXPECT_EQ(writer.GetY(), 792);
    EXPECT_EQ(writer.RightEdge(), 545);
    EXPECT_EQ(writer.BottomEdge(), 50);
    EXPECT_EQ(writer.GetOption("PageAreaWidth", ""), "495");
    EXPECT_EQ(writer.GetOption("PageAreaHeight", ""), "742");
    // These negative codes make an area that covers the whole page area, so the four edges must
    // stay as they were.
    writer.BeginArea(-1, -7, -2, -4);
    EXPECT_EQ(writer.LeftEdge(), 50);
    EXPECT_EQ(writer.RightEdge(), 545);
    EXPECT_EQ(writer.TopEdge(), 792);
    EXPECT_EQ(writer.BottomEdge(), 50);
    // The cursor goes to the left edge and 12 points, one line advance, below the bottom edge: 50
    // - 12 = 38.
    writer.EndArea(2);
    EXPECT_EQ(writer.GetX(), 50);
    EXPECT_EQ(writer.GetY(), 38);
    // With the only area closed, each of these four closing calls has no matching opening call and
    // must raise an index error.
    EXPECT_EQ(VhErrorCodeOf([&] { writer.EndArea(0); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { writer.PopPosition(); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { writer.EndLayer(""); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { writer.EndBlock(); }), VhIndexError);
    writer.SetX(100);
    writer.PushPosition();
    writer.SetY(10);
    writer.PopPosition();
    EXPECT_EQ(writer.GetX(), 100);
    EXPECT_EQ(writer.GetY(), 38);
}

// Notes every page callback and checks that none runs inside another.
class PageNotes : public VhDocWriterCallback
{
public:
    // Asks for a page break from inside the callback, the case in which a writer could call itself
    // back without end. The depth goes down only after that break, so a nested call would be
    // noticed.
    void BeginPage(VhDocWriter* writer, int32_t page) override
    {
        Enter("begin", page);
        writer->Text("header");
        writer->NewPage(-1);
        --depth;
    }
    void EndPage(VhDocWriter* writer, int32_t page) override
    {
        Enter("end", page);
        writer->Text("footer");
        --depth;
    }
    // Tests the depth before raising it, so a value above 0 means another callback is still
    // running. Callers must lower the depth themselves when they finish.
    void Enter(const char* kind, int32_t page)
    {
        notes += std::string(kind) + " " + std::to_string(page) + ";";
        if (depth++ > 0) nested = true;
    }

    std::string notes;
    int depth = 0;
    bool nested = false;
};

// EndPage receives an index counted from 0 and BeginPage a number counted from 1. After page 0
// ends, the header goes on index 1 as number 2; the break in the callback moves on to index 2,
// which ends next, and index 3 then begins as number 4. FinishPages adds no further call.
TEST(VhPDFWriter, PageCallbacksGetTheRightNumbersAndNeverNest)
{
    VhPDFWriter writer;
    PageNotes notes;
    writer.SetCallback(&notes);
    writer.Begin();
    // A positive argument is the height needed. There are 742 points left, so 100 fit and no page
    // is finished; -1 breaks in any case.
    writer.NewPage(100);
    EXPECT_EQ(writer.GetPageCount(), 0);
    writer.NewPage(-1);
    writer.NewPage(-1);
    writer.FinishPages();
    // The break inside each BeginPage adds a page without calling back.
    EXPECT_EQ(notes.notes, "end 0;begin 2;end 2;begin 4;");
    EXPECT_FALSE(notes.nested);
    ASSERT_EQ(writer.GetPageCount(), 5);
    EXPECT_NE(FromVh(writer.GetPage(0)).find("(footer)Tj\nET\n"), std::string::npos);
    EXPECT_EQ(FromVh(writer.GetPage(1)).find("BT 50.0 792.0 Td\n"), 0u);
    EXPECT_NE(FromVh(writer.GetPage(1)).find("(header)"), std::string::npos);
}

TEST(VhPDFWriter, ColoursAreEmittedOncePerPage)
{
    VhPDFWriter writer;
    writer.Begin();
    writer.BeginGraphic(10, 10, 0, 0);
    writer.FillRect(0, 0, 1, 1);
    writer.FillRect(0, 0, 1, 1);
    writer.EndGraphic(0);
    // Each page has its own content stream that starts from the default graphics state, so the
    // writer must forget the colours it has written. Without that, the second page would lack its
    // fill colour.
    writer.NewPage(-1);
    writer.BeginGraphic(10, 10, 0, 0);
    writer.FillRect(0, 0, 1, 1);
    writer.FinishPages();
    for (int32_t page = 0; page < 2; ++page)
    {
        const std::string text = FromVh(writer.GetPage(page));
        EXPECT_EQ(text.find(" 0 0 0 rg\n"), 0u);
        EXPECT_EQ(text.find(" 0 0 0 rg\n", 1), std::string::npos);
    }
}

TEST(VhPDFWriter, FlowGraphicAndRunningTextBreakThePage)
{
    VhPDFWriter writer;
    writer.Begin();
    // From 120 a graphic 100 high would end at 20, below the margin of 50. It moves to the next
    // page, where its corner is 297.5 - 100 = 197.5 across and 792 - 100 = 692 up.
    writer.SetY(120);
    writer.BeginGraphic(200, 100, -1, -4);
    writer.FillRect(0, 0, 1, 1);
    EXPECT_EQ(writer.GetPageCount(), 1);
    EXPECT_EQ(FromVh(writer.GetText()),
              " 0 0 0 RG\n1 w\n 0 0 0 rg\n/gs1 gs\n/gs1 gs\n 197.50 692.00 1.00 1.00 re f\n");

    // Leaves 30 points between the top at 90 and the bottom at 60. The baselines are 90, 78 and
    // 66; the advance after c reaches 54 and breaks the page, so the new page is already opened
    // though it shows no text.
    VhPDFWriter small;
    small.SetOption("PageHeight", "100");
    small.SetOption("TopMargin", "10");
    small.SetOption("BottomMargin", "60");
    small.Begin();
    small.Text("a\nb\nc\n");
    ASSERT_EQ(small.GetPageCount(), 1);
    EXPECT_EQ(FromVh(small.GetPage(0)),
              "BT 50.0 90.0 Td\n /F1 10 Tf  0 0 0 RG\n1 w\n 0 0 0 rg\n(a)Tj\n0 -12 Td\n(b)Tj\n"
              "0 -12 Td\n(c)Tj\n0 -12 Td\nET\n");
    EXPECT_EQ(FromVh(small.GetText()),
              "BT 50.0 90.0 Td\n /F1 10 Tf  0 0 0 RG\n1 w\n 0 0 0 rg\n/gs1 gs\n");
}

TEST(VhPDFWriter, FlowGraphicBreaksOnlyWhenItWouldReachBelowTheBottomMargin)
{
    struct BreakRow
    {
        const char* name;
        double cursorY;
        int32_t pages;
    };
    // A graphic 100 high under the cursor; the bottom margin is 50.
    for (const BreakRow& row : {BreakRow{"ends on the margin", 150, 0},
                                BreakRow{"ends one point below it", 149, 1}})
    {
        SCOPED_TRACE(row.name);
        VhPDFWriter writer;
        writer.Begin();
        // 150 - 100 = 50 touches the margin and stays, 149 - 100 = 49 falls below it and breaks.
        writer.SetY(row.cursorY);
        writer.BeginGraphic(200, 100, -1, -4);
        EXPECT_EQ(writer.GetPageCount(), row.pages);
    }
}

TEST(VhPDFWriter, FontsMeasuringLabelsAndLinks)
{
    VhPDFWriter writer;
    writer.Begin();
    writer.SetOption("Font", "sans-serif");
    writer.SetOption("Bold", "1");
    // The -80 is the kerning between A and V, so measuring must look at pairs and not just add up
    // widths.
    EXPECT_EQ(writer.TextWidth("AV"), 10 * (722 + 667 - 80) / 1000.0); // Helvetica-Bold
    writer.SetOption("Bold", "0");
    writer.SetOption("Font", "Symbol");
    writer.SetOption("Bold", "1");
    EXPECT_EQ(writer.TextWidth("a"), 0.0); // Symbol-Bold has no metric
    writer.SetOption("Bold", "0");
    writer.SetOption("Font", "serif");
    writer.SetOption("Bold", "1");
    writer.TextWidth("a");
    writer.SetOption("Bold", "0");
    writer.SetOption("Font", "sans-serif");
    writer.TextWidth("a");
    // Fonts are listed in the order they were first measured, even if no text was written. Plain
    // Symbol was selected for a moment but never measured, so it is absent.
    const std::vector<VhString> expected = {"Helvetica-Bold", "Symbol-Bold", "Times-Bold",
                                            "Helvetica"};
    EXPECT_EQ(writer.GetFonts(), expected);
    EXPECT_EQ(writer.TextHeight("a\nb\n"), 24);
    EXPECT_EQ(writer.TextHeight("abc"), 12);
    EXPECT_EQ(writer.TextHeight(""), 0);

    writer.Label("L1", "first");
    writer.Text("x");
    // A label name is unique: the second call replaces the text and position of the first, and the
    // title loses its surrounding white space.
    writer.Label("L1", " Title \n");
    ASSERT_EQ(writer.GetLabels().size(), 1u);
    EXPECT_EQ(writer.GetLabels()[0].text, "Title");
    EXPECT_EQ(writer.GetLabels()[0].x, 50 + 5); // Helvetica x: 500 / 1000 x 10
    EXPECT_EQ(writer.GetLabels()[0].y, 802);
    EXPECT_EQ(writer.GetLabels()[0].page, 0);

    // Thirty points hold five characters, so the link wraps into three lines and gives one
    // rectangle for each. The blank fills the first two lines up to 80, while cccc ends at 50 + 24
    // = 74. The tops lie 8 above the baselines 792, 780 and 768.
    VhPDFWriter linker;
    linker.Begin();
    Narrow(linker, 80);
    linker.SetOption("LinkUnderline", "1");
    linker.Link("target", "aaaa bbbb cccc");
    ASSERT_EQ(linker.GetLinks().size(), 3u);
    const double tops[] = {800, 788, 776};
    const double rights[] = {80, 80, 74};
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(linker.GetLinks()[i].target, "target");
        EXPECT_EQ(linker.GetLinks()[i].left, 50);
        EXPECT_EQ(linker.GetLinks()[i].right, rights[i]);
        EXPECT_EQ(linker.GetLinks()[i].top, tops[i]);
        EXPECT_EQ(linker.GetLinks()[i].bottom, tops[i] - 10);
    }
    EXPECT_NE(
        FromVh(linker.GetText()).find("(cccc)Tj\nET\nq 0.50 w 50.0 767.3 m 74.0 767.3 l s Q\n"),
        std::string::npos);
    // Link turns underlining on for its own text only and must put the option back afterwards.
    EXPECT_EQ(linker.GetOption("Underline", ""), "");
}

TEST(VhPDFWriter, LayersBalanceOnEveryPage)
{
    VhPDFWriter writer;
    writer.Begin();
    writer.BeginLayer("Outer (one)");
    writer.BeginLayer("Inner");
    writer.Text("a");
    // BDC and EMC must pair up within one page stream, so the break closes both layers and opens
    // them again, outermost first, on the next page.
    writer.NewPage(-1);
    writer.Text("b");
    writer.EndLayer("Outer (one)");
    writer.FinishPages();
    ASSERT_EQ(writer.GetPageCount(), 2);
    EXPECT_EQ(FromVh(writer.GetPage(0)),
              "/OC /Outer__one_ BDC\n/OC /Inner BDC\n" + kTextStart + "(a)Tj\nET\nEMC\nEMC\n");
    EXPECT_EQ(FromVh(writer.GetPage(1)).find("/OC /Outer__one_ BDC\n/OC /Inner BDC\nBT"), 0u);
    for (int32_t page = 0; page < 2; ++page)
    {
        const std::string text = FromVh(writer.GetPage(page));
        // Counts openings against closings; a depth below 0 would be an EMC without its BDC, which
        // a plain comparison of totals would miss.
        int32_t depth = 0;
        for (size_t at = 0; at < text.size(); ++at)
        {
            if (text.compare(at, 4, "BDC\n") == 0) ++depth;
            if (text.compare(at, 4, "EMC\n") == 0)
            {
                EXPECT_GE(--depth, 0);
            }
        }
        EXPECT_EQ(depth, 0) << "page " << page;
    }
    ASSERT_EQ(writer.GetLayers().size(), 2u);
    EXPECT_EQ(writer.GetLayers()[0].second, "Outer (one)");
    // Different names can share an id, since characters such as blanks and slashes become
    // underscores.
    EXPECT_EQ(VhPDFWriter::LayerId("a b"), VhPDFWriter::LayerId("a/b"));
}

TEST(VhPDFWriter, UnnamedBlockMovesToANewPageWhenItDoesNotFit)
{
    VhPDFWriter writer;
    writer.Begin();
    writer.Cmd("Comment", "before");
    // Three lines of 100 points starting at 250 would end at -50, so the recorded block is placed
    // on a new page. There it ends at 792 - 300 = 492, and the two shifts around it cancel out
    // because it was recorded at that same place.
    writer.SetY(250);
    writer.SetOption("AbsLineHeight", "100");
    writer.BeginBlock("");
    writer.Text("a\nb\nc\n");
    writer.EndBlock();
    EXPECT_TRUE(writer.GetBlocks().empty());
    ASSERT_EQ(writer.GetPageCount(), 1);
    EXPECT_EQ(FromVh(writer.GetPage(0)), "% before\n");
    EXPECT_EQ(FromVh(writer.GetText()),
              "q 1 0 0 1 50.00 492.00 cm\nq 1 0 0 1 -50.00 -492.00 cm\n" + kTextStart +
                  "(a)Tj\n0 -100 Td\n(b)Tj\n0 -100 Td\n(c)Tj\n0 -100 Td\nET\nQ\nQ\n");
    EXPECT_EQ(writer.GetY(), 492);
}

// Labels and links recorded in a block stay out of the writer's lists until it is placed, then
// take the page and height of that place. The block is one line high, so the second placement lies
// 12 lower. The label is replaced, while the links add up.
TEST(VhPDFWriter, NamedBlockPlacedTwiceCopiesItsLabelsAndLinks)
{
    VhPDFWriter writer;
    writer.Begin();
    writer.NewPage(-1);
    writer.NewPage(-1);
    writer.BeginBlock("B");
    writer.Label("L", "t");
    writer.Link("L", "x\n");
    writer.EndBlock();
    EXPECT_TRUE(writer.GetLabels().empty());
    EXPECT_TRUE(writer.GetLinks().empty());
    EXPECT_EQ(writer.GetPageCount(), 2);
    writer.PlaceBlock("B");
    ASSERT_EQ(writer.GetLabels().size(), 1u);
    EXPECT_EQ(writer.GetLabels()[0].page, 2);
    EXPECT_EQ(writer.GetLabels()[0].y, 802);
    writer.PlaceBlock("B");
    EXPECT_EQ(writer.GetLabels()[0].y, 790);
    ASSERT_EQ(writer.GetLinks().size(), 2u);
    EXPECT_EQ(writer.GetLinks()[1].top, 800 - 12);
    // An unknown block name is ignored: the cursor stays at 792 - 2 x 12 = 768.
    writer.PlaceBlock("never recorded");
    EXPECT_EQ(writer.GetY(), 768);
}

TEST(VhPDFWriter, BlockInsideAnAreaAndPageBreaksWhileRecordingKeepThePage)
{
    VhPDFWriter writer;
    writer.Begin();
    writer.BeginArea(200, 300, -2, -6);
    writer.Cmd("Comment", "area");
    writer.BeginBlock("in area");
    writer.Text("inside");
    // A break while recording must not finish the page, since the block's content does not belong
    // to it yet. The named block is never placed, so the page keeps only the comment.
    writer.NewPage(-1);
    writer.EndBlock();
    writer.EndArea(0);
    writer.FinishPages();
    ASSERT_EQ(writer.GetPageCount(), 1);
    EXPECT_EQ(FromVh(writer.GetPage(0)), "% area\n");
    ASSERT_EQ(writer.GetBlocks().size(), 1u);
    EXPECT_NE(FromVh(writer.GetBlocks()[0].content).find("(inside)Tj"), std::string::npos);
    EXPECT_EQ(writer.GetBlocks()[0].width, 200);
}

TEST(VhPDFWriter, OptionalContentPropertiesListTheLayers)
{
    VhPDFWriter writer;
    writer.Begin();
    writer.BeginLayer("X");
    writer.BeginLayer("Y");
    writer.FinishPages();
    VhObjectPtr<PDFDoc> doc(new PDFDoc, true);
    const PDFObj catalog = doc->NewDict(true);
    doc->SetRoot(catalog);
    std::map<std::string, PDFObj> memberships;
    for (const char* name : {"X", "Y"})
    {
        const PDFObj group = doc->NewDict(true);
        group.DictSet(VhIntern("Name", true), doc->NewString(false, name), true);
        const PDFObj membership = doc->NewDict(true);
        membership.DictSet(VhIntern("OCGs", true), group, true);
        memberships[name] = membership;
    }
    // The layers are found through the membership dictionaries: each one leads to its group, and
    // those groups are listed both in OCGs and in the display order.
    writer.WriteOCProperties(doc.Get(), memberships);
    const PDFObj props = doc->GetRoot().DictLookup(VhIntern("OCProperties", true));
    ASSERT_EQ(props.DictLookup(VhIntern("OCGs", true)).ArrayCount(), 2);
    const PDFObj order = props.DictLookup(VhIntern("D", true)).DictLookup(VhIntern("Order", true));
    ASSERT_EQ(order.ArrayCount(), 2);
    VhString first, second;
    order.ArrayGet(0).DictLookup(VhIntern("Name", true)).GetString(first);
    order.ArrayGet(1).DictLookup(VhIntern("Name", true)).GetString(second);
    EXPECT_EQ(first, "X");
    EXPECT_EQ(second, "Y");
}
} // namespace

namespace
{
// In mono a character is 6 points wide. Three take exactly 18 and are cut to two, so the text must
// stay below the given width; 18.1 lets the third in. FitLinesToWidth cuts each line by itself and
// keeps the line breaks.
TEST(VhPDFWriter, FittingAndShorteningToAWidth)
{
    VhPDFWriter writer;
    writer.Begin();
    writer.SetOption("Font", "mono");
    EXPECT_EQ(writer.FitToWidth("abcdef", 18), "ab");
    EXPECT_EQ(writer.FitToWidth("abcdef", 18.1), "abc");
    EXPECT_EQ(writer.FitToWidth("abc", 0), "");
    EXPECT_EQ(writer.FitLinesToWidth("abcd\nef\nghijk", 19), "abc\nef\nghi");
    // The full path needs 33 x 6 = 198 points. Replacing both middle folders by dots leaves 15
    // characters, or 90 points, and the result goes into the page text.
    writer.ShortenPath("/a/bbbbbbbbbb/cccccccccc/file.txt", 120);
    EXPECT_EQ(FromVh(writer.GetText()),
              "BT 50.0 792.0 Td\n /F1 10 Tf  0 0 0 RG\n1 w\n 0 0 0 rg\n(/a/.../file.txt)Tj\n");
}

} // namespace

namespace
{
TEST(VhPDFWriter, CalRGBSpaceIsMeasuredThroughTheTransform)
{
    VhPDFWriter writer;
    writer.Begin();
    const VhObjectPtr<PowerDisplay> display(new PowerDisplay, true);
    writer.AddCalRGBColorSpace("Display", display.Get());
    EXPECT_EQ(FromVh(writer.GetColorSpaces().GetString("Display", "")),
              "[/CalRGB <<\n/WhitePoint [0.9642 1 0.8250]\n/Gamma [2.0 2.0 2.0]\n/Matrix "
              "[0.4361 0.2225 0.0139 0.3851 0.7169 0.0971 0.1431 0.0606 0.7141]\n>>]");
    // The measured space takes values on the RGB scale, so 51 is written as 51 / 255 = 0.2.
    writer.SetOption("FillColor", "Display 255 0 51");
    writer.BeginGraphic(1, 1, 0, 0);
    writer.FillRect(0, 0, 1, 1);
    EXPECT_EQ(FromVh(writer.GetText()), "/Display cs  1 0 0.2 sc\n 50.00 50.00 1.00 1.00 re f\n");
    EXPECT_EQ(VhErrorCodeOf([&] { writer.AddCalRGBColorSpace("None", nullptr); }), VhPtrInvalid);
}

// The flag tells who owns the reference. With false the writer adds its own, giving 2; with true
// it takes over the caller's, and the count stays at 1.
TEST(VhPDFWriter, ICCProfileSpacesHoldAReference)
{
    VhPDFWriter* writer = new VhPDFWriter;
    VhObject* kept = new VhObject;
    VhObject* adopted = new VhObject;
    writer->AddICCProfileColorSpace("RGB-Kept", kept, false, "");
    writer->AddICCProfileColorSpace("Adopted", adopted, true, "CMYK");
    EXPECT_EQ(kept->GetRefCount(), 2);
    EXPECT_EQ(adopted->GetRefCount(), 1);
    EXPECT_EQ(writer->GetICCProfile("Adopted"), adopted);
    EXPECT_EQ(writer->GetColorSpaces().GetString("Adopted", ""), "ICCPROFILE:Adopted");
    EXPECT_EQ(writer->GetColorSpaceKinds().GetString("Adopted", ""), "CMYK");
    EXPECT_TRUE(writer->HasColorSpace("RGB-Kept"));
    // Gives up the writer's references, so kept falls back to the test's own one. The adopted
    // object belonged to the writer and must not be touched or released after this.
    writer->Release();
    EXPECT_EQ(kept->GetRefCount(), 1);
    kept->Release();
}
}  // namespace
