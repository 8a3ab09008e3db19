/*
 * Checks the two readers of tone value text: one turns a semicolon-separated table into a matrix,
 * the other splits a line of plain numbers into three aim blocks. The table tests feed layout A,
 * with one line per nominal step, and layout B, with one line per channel, and expect the same
 * orientation from both. Malformed input to either reader must end in VhFormatErr.
 */
#include "VhPsoToneValueText.h"

#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct ToneValueTextRow
{
    const char* name;
    std::string text;
    // Expected size after reading: one row per nominal value, and one column for the nominal
    // values plus one per channel, whichever way the text was laid out.
    int32_t rows;
    int32_t cols;
    // (row, col, value) checks.
    std::vector<std::vector<double>> cells;
};

// Builds a header and eleven steps, twelve lines in all. Each cell differs from its neighbours, so
// a swapped row or column shows: step 5 gives "50%;5;6.5;7;8".
std::string LayoutAText(const char* lineEnd, bool finalEnd)
{
    std::string text = "Nominal;Cyan;Magenta;Yellow;Black";
    for (int32_t step = 0; step <= 10; ++step)
    {
        // The line end goes before each step, so the text ends without one unless finalEnd asks
        // for it.
        text += lineEnd;
        text += std::to_string(step * 10) + "%;" + std::to_string(step) + ";" +
                std::to_string(step + 1) + ".5;" + std::to_string(step + 2) + ";" +
                std::to_string(step + 3);
    }
    if (finalEnd) text += lineEnd;
    return text;
}

TEST(VhPsoToneValueText, ReadsBothLayoutsWithEveryLineEnd)
{
    const std::vector<std::vector<double>> layoutACells = {
        {0, 0, 0}, {5, 0, 50}, {5, 2, 6.5}, {10, 4, 13}, {10, 1, 10}};
    const std::vector<ToneValueTextRow> rows = {
        {"layout A, CR LF", LayoutAText("\r\n", false), 11, 5, layoutACells},
        {"layout A, LF", LayoutAText("\n", false), 11, 5, layoutACells},
        {"layout A, CR", LayoutAText("\r", false), 11, 5, layoutACells},
        {"layout A, final CR LF adds no line", LayoutAText("\r\n", true), 11, 5, layoutACells},
        {"layout B, CR LF",
         "TVI;25;50;75\r\nCyan;12;15;10\r\nMagenta;13;16;11\r\nYellow;11;14;9\r\nBlack;14;17;12",
         3,
         5,
         {{0, 0, 25}, {2, 0, 75}, {1, 1, 15}, {0, 4, 14}, {2, 3, 9}}},
        {"layout B, LF and a final line end",
         "TVI;40%;80%\nCyan;14;10\nBlack;16;11\n",
         2,
         3,
         {{0, 0, 40}, {1, 0, 80}, {1, 2, 11}}},
    };
    for (const ToneValueTextRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhMatrix values = VhPsoReadToneValueText(VhString(row.text.c_str()));
        // The size is asserted first because the cell checks below index the matrix with these
        // bounds.
        ASSERT_EQ(values.GetRows(), row.rows);
        ASSERT_EQ(values.GetCols(), row.cols);
        for (const auto& cell : row.cells)
            EXPECT_DOUBLE_EQ(values(int32_t(cell[0]), int32_t(cell[1])), cell[2]);
    }
}

TEST(VhPsoToneValueText, TwelveLinesWithoutCyanAreLayoutB)
{
    // Twelve lines, as many as layout A has, but no Cyan: the line count alone must not select
    // layout A. The eleven channels become columns 1 to 11 beside the two nominal values.
    std::string text = "Nominal;10;20";
    for (int32_t line = 1; line < 12; ++line)
        text += "\nChannel" + std::to_string(line) + ";" + std::to_string(line) + ";0";
    const VhMatrix values = VhPsoReadToneValueText(VhString(text.c_str()));
    EXPECT_EQ(values.GetRows(), 2);
    EXPECT_EQ(values.GetCols(), 12);
    EXPECT_DOUBLE_EQ(values(0, 11), 11);
}

TEST(VhPsoToneValueText, MalformedTextsAreFormatErrors)
{
    const std::vector<std::pair<const char*, const char*>> rows = {
        {"empty", ""},
        {"line ends only", "\r\n\r\n"},
        {"nominal line alone", "TVI;25;50"},
        {"no nominal value", "TVI\nCyan"},
        {"channel line short", "TVI;25;50;75\nCyan;12;15"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.first);
        EXPECT_EQ(VhErrorCodeOf([&] { VhPsoReadToneValueText(VhString(row.second)); }),
                  VhFormatErr);
    }
}

TEST(VhPsoToneValueText, SplitsAimTextsIntoThreeBlocks)
{
    // A block is a count n, n nominal values, then n increases. Tabs, repeated blanks and a
    // decimal comma are accepted, so "10,5" reads as 10.5.
    const std::vector<VhPsoToneValueAim> blocks =
        VhPsoParseToneValueAims("3 0 50 100 0 14 0\r\n3\t0 50 100  0 18 0\n3 0 50 100 0 10,5 0");
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_DOUBLE_EQ(blocks[0].increase[1], 14);
    EXPECT_DOUBLE_EQ(blocks[1].increase[1], 18);
    EXPECT_DOUBLE_EQ(blocks[2].increase[1], 10.5);
    EXPECT_DOUBLE_EQ(blocks[2].nominal[2], 100);
    // The last row is a count far beyond any index (found by fuzzing).
    for (const std::string& bad : {std::string(), std::string("3 0 50 100 0 14 0"),
                                   std::string("2 0 100 0 0 2 0 100 0 0 2 0 100 0"),
                                   std::string("2 0 100 0 0 x 2 0 100 0 0 2 0 100 0 0"),
                                   std::string("0 0 0"), std::string(64, '4') + "\n"})
    {
        SCOPED_TRACE(bad);
        // Among the rejected texts, one has a single block, one lacks the last increase of its
        // third block, and one has a stray word between blocks.
        EXPECT_EQ(VhErrorCodeOf([&] { VhPsoParseToneValueAims(bad.c_str()); }), VhFormatErr);
    }
}
} // namespace
