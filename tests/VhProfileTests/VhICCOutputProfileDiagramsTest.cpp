/*
 * Checks the diagrams and tables of VhICCOutputProfileTest by the drawing calls they emit, not by
 * rendered output. DiagramCalls runs one drawing against a recorder and returns each call as seven
 * strings, the tag first and its arguments after it. CallsTagged and HasDiagramCall then pick
 * calls out by tag or by exact match, and the tests compare counts, coordinates and order. The
 * transforms fed in are mostly small functions with known results, so an expected coordinate can
 * be worked out by hand. The last test instead reads an installed sRGB profile and takes its
 * reference values from LittleCMS's transicc.
 */
#include "VhICCOutputProfileTest.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhDocWriterRecorder.h"
#include "VhMatrix.h"
#include "VhTestSupport.h"
#include "VhXMLWriter.h"

#include "../VhProfileQuality/VhProfileTestTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using DiagramCall = std::array<std::string, 7>;

// Every recorded call of the drawing, numbers with two decimals.
std::vector<DiagramCall> DiagramCalls(const std::function<void(VhICCOutputProfileTest&)>& draw)
{
    // Declared before the report, which works on the bare pointer, so the recorder is destroyed
    // after it.
    VhObjectPtr<VhDocWriterRecorder> recorder(new VhDocWriterRecorder, true);
    VhICCOutputProfileTest report(recorder.Get(), VhDataBase());
    // The drawing has to finish before the records are read, since the loop runs up to the call
    // count.
    draw(report);
    std::vector<DiagramCall> calls;
    for (int32_t i = 0; i < recorder->GetCallCount(); ++i)
    {
        std::array<VhString, 7> c;
        recorder->GetRecord(i, c[0], c[1], c[2], c[3], c[4], c[5], c[6]);
        DiagramCall call;
        // Converted to std::string so that whole calls compare with ==. Numbers stay text, which
        // is why the tests expect "228.00" and not 228.
        for (size_t k = 0; k < c.size(); ++k)
            call[k] = c[k].CStr();
        calls.push_back(call);
    }
    return calls;
}

// Keeps the order of drawing, which the tests rely on when they take the first or last rectangle
// or match moves to rings by index.
std::vector<DiagramCall> CallsTagged(const std::vector<DiagramCall>& calls, const char* tag)
{
    std::vector<DiagramCall> found;
    for (const DiagramCall& call : calls)
        if (call[0] == tag) found.push_back(call);
    return found;
}

// Matches all seven fields, so a wanted call must spell out its unused arguments as empty strings.
bool HasDiagramCall(const std::vector<DiagramCall>& calls, const DiagramCall& wanted)
{
    for (const DiagramCall& call : calls)
        if (call == wanted) return true;
    return false;
}

// sRGB into Lab, as the colour converter has it.
VhObjectPtr<VhTrafo> DiagramRGBToLab()
{
    // The function's result is given the type Lab by FunctionTrafo itself. The true hands the new
    // object's first reference to the pointer, so it is freed with the last holder.
    return VhObjectPtr<VhTrafo>(
        new VhProfileTestTools::FunctionTrafo(VhColorTypeRGB, VhColorTypeLab,
                                              [](const VhVector& in)
                                              { return VhConvertColor(VhColorTypeLab, in); }),
        true);
}

TEST(VhICCOutputProfileDiagrams, GamutGridLinesAtTheCentreAndAHundredUnits)
{
    // At a size of 256 one Lab unit is one drawing unit: a* = 100 lies at 128 + 100 = 228. Its
    // label stands 2 to the right of that line and 3 above the axis value, at 230 and 131.
    const std::vector<DiagramCall> calls =
        DiagramCalls([](VhICCOutputProfileTest& report) { report.DrawGamutGrid(256); });
    // The axes at 128, a* and b* = +-100 at 28 and 228, the frame to 255; the a* labels beside
    // their lines.
    for (const DiagramCall& wanted :
         std::vector<DiagramCall>{{"FillRect", "0.00", "0.00", "255.00", "255.00", "", ""},
                                  {"Move", "128.00", "0.00", "", "", "", ""},
                                  {"Line", "128.00", "255.00", "", "", "", ""},
                                  {"Move", "228.00", "0.00", "", "", "", ""},
                                  {"Move", "28.00", "0.00", "", "", "", ""},
                                  {"Move", "0.00", "228.00", "", "", "", ""},
                                  {"Move", "0.00", "28.00", "", "", "", ""},
                                  {"DrawText", "100", "230.00", "131.00", "", "", ""},
                                  {"DrawText", "-100", "30.00", "131.00", "", "", ""},
                                  {"DrawText", "-100", "131.00", "31.00", "", "", ""}})
        EXPECT_TRUE(HasDiagramCall(calls, wanted)) << wanted[0] << " " << wanted[1];
    // Ten moves mean ten separate grid lines. The final call is a Line, so the labels are written
    // before the grid is complete.
    EXPECT_EQ(CallsTagged(calls, "Move").size(), 10u);
    EXPECT_EQ(calls.back()[0], "Line");
}

TEST(VhICCOutputProfileDiagrams, GamutRingsCloseOnTheirFirstPoint)
{
    const VhObjectPtr<VhTrafo> lab = DiagramRGBToLab();
    // Zero rings must draw no outline at all, neither a Move nor a Line.
    for (int32_t rings : {0, 1, 5})
    {
        SCOPED_TRACE(rings);
        const std::vector<DiagramCall> calls =
            DiagramCalls([&](VhICCOutputProfileTest& report)
                         { report.DrawGamutOutline(256, lab.Get(), rings, false); });
        const std::vector<DiagramCall> moves = CallsTagged(calls, "Move");
        ASSERT_EQ(moves.size(), size_t(rings));
        // A ring is one Move and 24 Lines, the last of which returns to the start; five rings give
        // 120 Lines.
        EXPECT_EQ(CallsTagged(calls, "Line").size(), size_t(24 * rings));
        if (rings > 0)
        {
            // Call 0 is the first ring's Move and calls 1 to 24 are its Lines, so call 24 is the
            // closing one. This holds only while nothing is recorded ahead of the first Move. With
            // no rings there is no such call, hence the condition.
            EXPECT_EQ(calls[24][1], moves[0][1]);
        }
    }
    // The outer ring of sRGB passes through its red primary, plotted at size * a* / 256.
    const std::vector<DiagramCall> ring = DiagramCalls(
        [&](VhICCOutputProfileTest& report) { report.DrawGamutOutline(256, lab.Get(), 1, false); });
    // Red goes through the same converter as the drawing's transform, so this checks the plotting
    // and not the colorimetry.
    const VhVector red =
        VhConvertColor(VhColorTypeLab, VhVector(3, VhColorTypeRGB, 255.0, 0.0, 0.0));
    // The tolerance of 0.01 covers the rounding of recorded numbers to two decimals.
    EXPECT_NEAR(std::stod(ring[0][1]), 128 + red[1], 0.01);
    EXPECT_NEAR(std::stod(ring[0][2]), 128 + red[2], 0.01);
}

TEST(VhICCOutputProfileDiagrams, CurveGridNamesItsColourType)
{
    // Returns the labels of one curve grid in drawing order, so the comparisons fix both their
    // text and their sequence.
    const auto texts = [](uint32_t code)
    {
        std::vector<std::string> found;
        for (const DiagramCall& call : CallsTagged(
                 DiagramCalls([code](VhICCOutputProfileTest& r) { r.DrawCurveGrid(200, code); }),
                 "DrawText"))
            found.push_back(call[1]);
        return found;
    };
    // A code of 0 adds no label beyond "L".
    EXPECT_EQ(texts(0), (std::vector<std::string>{"L"}));
    EXPECT_EQ(texts(uint32_t(VhColorTypeCMYK)), (std::vector<std::string>{"L", "CMYK"}));
    // The label is the four-character code of the colour type, so "RGB " keeps its trailing blank.
    EXPECT_EQ(texts(uint32_t(VhColorTypeRGB)), (std::vector<std::string>{"L", "RGB "}));
}

// One pattern with its expected number of rectangles and the graphic's width as the recorder
// writes it.
struct TestPatternRow
{
    const char* name;
    bool cmyk;
    size_t patches;
    const char* width;
};

TEST(VhICCOutputProfileDiagrams, TestPatternsFillColumnsOfPatches)
{
    // Both transforms return their input unchanged, as only the layout and the colour space option
    // are checked here.
    VhObjectPtr<VhTrafo> same(
        new VhProfileTestTools::FunctionTrafo(VhColorTypeCMYK, VhColorTypeCMYK,
                                              [](const VhVector& in) { return in; }),
        true);
    VhObjectPtr<VhTrafo> rgb(new VhProfileTestTools::FunctionTrafo(VhColorTypeRGB, VhColorTypeRGB,
                                                                   [](const VhVector& in)
                                                                   { return in; }),
                             true);
    // 6 642 patches make 82 full columns of 81; 756 make 28 columns of 27.
    const TestPatternRow rows[] = {{"CMYK", true, 6642, "246.00"}, {"RGB", false, 756, "252.00"}};
    for (const TestPatternRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const std::vector<DiagramCall> calls = DiagramCalls(
            [&](VhICCOutputProfileTest& report)
            {
                if (row.cmyk)
                    report.DrawCMYKTestPattern(same.Get(), VhString());
                else
                    report.DrawRGBTestPattern(rgb.Get(), "OutputCS");
            });
        const std::vector<DiagramCall> graphic = CallsTagged(calls, "BeginGraphic");
        ASSERT_EQ(graphic.size(), 1u);
        // The patches are square: 246 / 82 columns = 3 and 243 / 81 rows = 3 for CMYK, 252 / 28 =
        // 9 and 243 / 27 = 9 for RGB.
        EXPECT_EQ(graphic[0][1], row.width);
        EXPECT_EQ(graphic[0][2], "243.00");
        const std::vector<DiagramCall> rects = CallsTagged(calls, "FillRect");
        ASSERT_EQ(rects.size(), row.patches);
        // The first patch ends exactly at the height of 243: 243 - 3 = 240 for CMYK and 243 - 9 =
        // 234 for RGB. The columns therefore fill from high y to low y.
        EXPECT_EQ(rects[0][2], row.cmyk ? "240.00" : "234.00");
        EXPECT_TRUE(HasDiagramCall(
            calls, {"Option", "ColorSpace", row.cmyk ? "CMYK" : "OutputCS", "", "", "", ""}));
    }
}

// A number of samples offered to the drawing for groups of five or nine, and the number of
// graphics that should result.
struct SampleGroupRow
{
    const char* name;
    int32_t group;
    int32_t samples;
    size_t graphics;
};

TEST(VhICCOutputProfileDiagrams, SampleGroupsDrawWholeGroupsOnly)
{
    VhObjectPtr<VhTrafo> half(new VhProfileTestTools::FunctionTrafo(VhColorTypeRGB, VhColorTypeRGB,
                                                                    [](const VhVector& in)
                                                                    {
                                                                        // Scale works in place, so it is applied to a vector
                                                                        // of its own and not to the caller's sample.
                                                                        VhVector out =
                                                                            in.Unshared();
                                                                        out.Scale(0.5);
                                                                        return out;
                                                                    }),
                              true);
    // Left-over samples are dropped: eleven in fives give two graphics and leave one out,
    // seventeen in nines give one and leave out eight.
    const SampleGroupRow rows[] = {
        {"four of five", 5, 4, 0},  {"five", 5, 5, 1}, {"eleven of five", 5, 11, 2},
        {"eight of nine", 9, 8, 0}, {"nine", 9, 9, 1}, {"seventeen of nine", 9, 17, 1}};
    for (const SampleGroupRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhMatrix samples(3, row.samples, VhColorTypeRGB);
        // The first channel grows by 10 per sample, up to 160 for the seventeenth, so the samples
        // are all different and stay within 0 to 255.
        for (int32_t i = 0; i < row.samples; ++i)
            samples.SetColumn(i, VhVector(3, VhColorTypeRGB, 10.0 * i, 0.0, 200.0));
        const std::vector<DiagramCall> calls = DiagramCalls(
            [&](VhICCOutputProfileTest& report)
            {
                if (row.group == 5)
                    report.DrawSampleGroups5(90, half.Get(), samples);
                else
                    report.DrawSampleGroups9(90, half.Get(), samples);
            });
        EXPECT_EQ(CallsTagged(calls, "BeginGraphic").size(), row.graphics);
        const std::vector<DiagramCall> rects = CallsTagged(calls, "FillRect");
        // Each sample is drawn twice, once as it is and once converted: eleven in fives make 2 * 5
        // * 2 = 20 rectangles.
        ASSERT_EQ(rects.size(), row.graphics * size_t(row.group) * 2);
        // Without a graphic there are no rectangles, and the indexing below would run past the
        // end.
        if (row.graphics == 0) continue;
        // The centre sample comes last, its conversion beside it.
        const DiagramCall& centre = rects[size_t(row.group) * 2 - 2];
        const DiagramCall& converted = rects[size_t(row.group) * 2 - 1];
        // The centre is half of the size of 90 for five samples and 50 for nine. Centring leaves
        // (90 - 50) / 2 = 20 at the side for nine; for five the 22.5 is recorded as 22.
        EXPECT_EQ(centre[1], row.group == 5 ? "22.00" : "20.00");
        EXPECT_EQ(centre[3], row.group == 5 ? "45.00" : "50.00");
        // The converted copy lies 110 further along, which is the size of 90 and a gap of 20.
        EXPECT_DOUBLE_EQ(std::stod(converted[1]), std::stod(centre[1]) + 110);
    }
}

TEST(VhICCOutputProfileDiagrams, ToneValueTablesOfThirteenAndElevenValues)
{
    const VhObjectPtr<VhTrafo> lab = DiagramRGBToLab();
    for (int32_t mode : {0, 3})
    {
        SCOPED_TRACE(mode);
        const std::vector<DiagramCall> calls = DiagramCalls(
            [&](VhICCOutputProfileTest& report) { report.WriteToneValueTable(lab.Get(), mode); });
        const std::vector<DiagramCall> tables = CallsTagged(calls, "BeginTable");
        // Two tables for each of the three RGB channels. The column counts of 14 and 12 are the
        // heading column plus thirteen or eleven tone values.
        ASSERT_EQ(tables.size(), 6u);
        EXPECT_EQ(tables[0][1], "14");
        EXPECT_EQ(tables[1][1], "12");
        std::vector<std::string> texts;
        for (const DiagramCall& call : CallsTagged(calls, "Text"))
            texts.push_back(call[1]);
        const std::vector<std::string> first = {"Tone Value", "1.00",  "2.00",  "3.00",  "4.00",
                                                "5.00",       "7.00",  "10.00", "15.00", "20.00",
                                                "25.00",      "30.00", "35.00", "40.00"};
        const std::vector<std::string> second = {"Tone Value", "45.00", "50.00", "55.00",
                                                 "60.00",      "65.00", "70.00", "75.00",
                                                 "80.00",      "85.00", "90.00", "95.00"};
        // The search wants the texts as one unbroken run, so a missing, extra or reordered tone
        // value makes it fail.
        const auto at = std::search(texts.begin(), texts.end(), first.begin(), first.end());
        EXPECT_NE(at, texts.end());
        EXPECT_NE(std::search(texts.begin(), texts.end(), second.begin(), second.end()),
                  texts.end());
        // Mode 0 is written as "native" and mode 3 as its number. The attributes are built with
        // VhXMLAttribute so that their quoting agrees with the XML writer's.
        EXPECT_TRUE(HasDiagramCall(
            calls, {"Option", "XML.AttList",
                    std::string(VhXMLAttribute("mode", mode == 0 ? "native" : "3").CStr()) + " " +
                        VhXMLAttribute("channel", "Red").CStr(),
                    "", "", "", ""}));
    }
}

TEST(VhICCOutputProfileDiagrams, LinkCurveDiagramStandsOnItsStrip)
{
    const VhObjectPtr<VhTrafo> lab = DiagramRGBToLab();
    const VhVector white(3, VhColorTypeRGB, 255.0, 255.0, 255.0);
    const VhVector black(3, VhColorTypeRGB, 0.0, 0.0, 0.0);
    const std::vector<DiagramCall> calls = DiagramCalls(
        [&](VhICCOutputProfileTest& report) {
            report.DrawLinkCurveDiagram(lab.Get(), white, black, 200, 20, 10, -2, "Input", 2,
                                        nullptr);
        });
    EXPECT_TRUE(
        HasDiagramCall(calls, {"BeginGraphic", "200.00", "232.00", "-2.00", "-4.00", "", ""}));
    EXPECT_TRUE(HasDiagramCall(calls, {"DrawText", "Input", "0.00", "213.00", "", "", ""}));
    // The label is the destination type of the transform, again a four-character code with its
    // trailing blank.
    EXPECT_TRUE(HasDiagramCall(calls, {"DrawText", "Lab ", "3.00", "200.00", "", "", ""}));
    // Three curves of 101 points, then the strip of 99 slices 8 points high.
    EXPECT_EQ(CallsTagged(calls, "Line").size(), 3u * 100u + 2u * 9u);
    const std::vector<DiagramCall> rects = CallsTagged(calls, "FillRect");
    ASSERT_EQ(rects.size(), 1u + 99u);
    EXPECT_EQ(rects.back()[4], "8.00");
    // The graphics state is restored as the very last call, after the graphic has been closed.
    EXPECT_EQ(calls.back()[0], "RestoreState");
    EXPECT_TRUE(HasDiagramCall(calls, {"EndGraphic", "2", "", "", "", "", ""}));
}
} // namespace

namespace
{
TEST(VhICCOutputProfileDiagrams, HueLinesOfSRGBEndAtItsPrimaries)
{
    VhICCProfile srgb;
    srgb.ReadFile(VhFileSpec("/usr/share/color/icc/sRGB.icc"), VhICCReadAll);
    // Intent 1 is relative colorimetric and must agree with the -t1 given to transicc below, or
    // the two sides would describe different colours.
    const VhObjectPtr<VhTrafo> trafo(srgb.CreateDeviceToPCSTrafo(1, VhICCOwnTables, nullptr), true);
    const std::vector<DiagramCall> calls =
        DiagramCalls([&](VhICCOutputProfileTest& report)
                     { report.DrawGamutOutline(256, trafo.Get(), 0, true); });
    // Six lines of eleven points from white to the full hue; three inks draw no dots.
    EXPECT_TRUE(CallsTagged(calls, "FillCircle").empty());
    // The last point of each polyline.
    std::vector<std::pair<double, double>> ends;
    for (const DiagramCall& call : calls)
    {
        // A Move opens a new polyline and each Line after it overwrites the stored point, so the
        // last one remains. The check for an empty list guards against a Line that comes before
        // any Move.
        if (call[0] == "Move") ends.emplace_back();
        if ((call[0] == "Move" || call[0] == "Line") && !ends.empty())
            ends.back() = {std::stod(call[1]), std::stod(call[2])};
    }
    ASSERT_EQ(ends.size(), 6u);
    // Eleven points are joined by ten segments, and six lines of ten make 60.
    EXPECT_EQ(CallsTagged(calls, "Line").size(), 60u);
    // LittleCMS's relative colorimetric Lab of red, yellow, green, cyan, blue and magenta.
    const VhCommandResult oracle =
        VhRunCommand("printf '255 0 0\\n255 255 0\\n0 255 0\\n0 255 255\\n0 0 255\\n255 0 255\\n' "
                     "| transicc -n -t1 -i /usr/share/color/icc/sRGB.icc -o '*Lab'");
    // A failed transicc stops the test here, before its output is parsed.
    ASSERT_EQ(oracle.status, 0);
    std::istringstream lab(oracle.output);
    for (size_t i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        double l = 0, a = 0, b = 0;
        // The lightness is read only to step past it, as the diagram plots a* and b* alone.
        ASSERT_TRUE(lab >> l >> a >> b);
        EXPECT_NEAR(ends[i].first, 128 + a, 1.0);
        EXPECT_NEAR(ends[i].second, 128 + b, 1.0);
    }
}
} // namespace
