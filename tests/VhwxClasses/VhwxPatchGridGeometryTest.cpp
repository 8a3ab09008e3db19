/*
 * Checks the arithmetic behind a grid of colour patches with tables of worked cases. The cases
 * follow the way from data to screen: hexadecimal text becomes colours, a row length becomes rows
 * and columns, and these with the area give patch size, grid rectangle and patch positions. Hit
 * testing goes the opposite way, from a point to a patch index, and must agree with the positions.
 * Labels and their spacing come last.
 */
#include "VhwxPatchGridGeometry.h"

#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace
{
using namespace VhwxPatchFlags;

std::string Zeros(int digits)
{
    return std::string(size_t(digits), '0');
}

// The colours lie in one flat array, three values per patch, so patch i starts at i * 3.
std::string PatchGridGeometryRgb(const VhwxPatchColors& colors, int i)
{
    return std::to_string(colors.rgb[size_t(i) * 3]) + " " +
           std::to_string(colors.rgb[size_t(i) * 3 + 1]) + " " +
           std::to_string(colors.rgb[size_t(i) * 3 + 2]);
}

// The window size is stored in the grid, while the methods also take a size as an argument. The
// two can differ, as in the case "mode 2 in a narrower window".
VhwxPatchGridGeometry Grid(int flags, int aspectMode, int rows, int columns, int count,
                           const wxSize& window)
{
    VhwxPatchGridGeometry grid;
    grid.flags = flags;
    grid.aspectMode = aspectMode;
    grid.rows = rows;
    grid.columns = columns;
    grid.count = count;
    grid.windowSize = window;
    return grid;
}
} // namespace

TEST(VhwxPatchGridGeometryTest, ColourTextDecodes)
{
    struct Case
    {
        const char* name;
        std::string text;
        int count;
        bool hasColours;
        const char* first; // colour of patch 0 when there are colours
    };
    // -3.0, 300.0 and 127.9 as little-endian floats, then three unused floats.
    const std::string clamped = "000040C000009643CDCCFF42" + Zeros(24);
    // A patch takes six floats, which is 24 bytes or 48 digits; the first three are its colour. So
    // 100 digits hold two patches and four digits are left over, and 46 digits hold none. An odd
    // length gives count 0, but a bad digit in text of valid length keeps the count and drops the
    // colours.
    const Case cases[] = {
        {"channels clamped and truncated", clamped, 1, true, "0 255 127"},
        {"lower-case digits", "000040c000009643cdccff42" + Zeros(24), 1, true, "0 255 127"},
        {"NaN reads as 0, infinity as 255", "0000C07F0000807F000000C3" + Zeros(24), 1, true,
         "0 255 0"},
        {"100 digits give 2 patches", Zeros(100), 2, true, "0 0 0"},
        {"23 bytes give none", Zeros(46), 0, true, ""},
        {"an odd number of digits gives nothing", Zeros(99), 0, false, ""},
        {"a digit that is not hexadecimal keeps the count", "0G" + Zeros(46), 1, false, ""},
        {"empty", "", 0, false, ""},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        const VhwxPatchColors colors = VhwxDecodePatchColors(row.text.c_str());
        EXPECT_EQ(colors.count, row.count);
        // Callers can therefore meet a count above 0 with no colours at all, and must test the
        // array before indexing it.
        if (!row.hasColours)
        {
            EXPECT_TRUE(colors.rgb.empty());
            continue;
        }
        ASSERT_EQ(colors.rgb.size(), size_t(row.count) * 3);
        if (row.count > 0)
        {
            EXPECT_EQ(PatchGridGeometryRgb(colors, 0), row.first);
        }
    }
}

TEST(VhwxPatchGridGeometryTest, RowLengthGivesTheShape)
{
    struct Case
    {
        const char* name;
        int rowLength, count;
        int rows, columns;
        bool columnMajor;
    };
    // A positive length is the number of rows, a negative one the number of columns, and the other
    // side is rounded up: 10 patches in 4 rows need 3 columns. INT_MIN has no positive counterpart
    // in an int, so its size is held at INT_MAX, and the rounding must not overflow there.
    const Case cases[] = {
        {"4 rows numbered down the columns", 4, 10, 4, 3, true},
        {"4 columns numbered along the rows", -4, 10, 3, 4, false},
        {"exact fit", 5, 10, 5, 2, true},
        {"no patches", 3, 0, 3, 0, true},
        {"most negative length", INT_MIN, 5, 1, INT_MAX, false},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        const VhwxPatchGridShape shape = VhwxShapeForRowLength(row.rowLength, row.count);
        EXPECT_EQ(shape.rows, row.rows);
        EXPECT_EQ(shape.columns, row.columns);
        EXPECT_EQ(shape.columnMajor, row.columnMajor);
    }
    // Length 0 would divide by zero and is reported as an error, not turned into an empty shape.
    EXPECT_EQ(VhErrorCodeOf([] { VhwxShapeForRowLength(0, 10); }), VhMathErr);
}

TEST(VhwxPatchGridGeometryTest, PatchSizeByAspectMode)
{
    struct Case
    {
        const char* name;
        int flags, mode, rows, columns;
        wxSize size, window, patch;
        wxRect grid;
    };
    const int labels = RowLetters | ColumnNumbers;
    // For 2 rows and 3 columns in 300 x 100 a cell is 100 x 50: mode 0 takes the smaller side,
    // mode 1 the larger, mode 5 both. Mode 3 keeps 4:3, so height 100 gives width 133. Mode 2 uses
    // the narrower window, 200 / 2 = 100, and centres the 200 high grid in 300, which leaves 50
    // above. Labels take 25 on the left and 20 on top. Zero rows give a 1 x 1 patch, but -1 rows
    // and columns give 0 x 0.
    const Case cases[] = {
        {"mode 3 wide area", 0, 3, 1, 4, {800, 100}, {800, 100}, {133, 100}, {0, 0, 800, 100}},
        {"mode 3 narrow area", 0, 3, 1, 4, {400, 100}, {400, 100}, {100, 75}, {0, 0, 400, 100}},
        {"mode 0 square that fits", 0, 0, 2, 3, {300, 100}, {300, 100}, {50, 50}, {0, 0, 300, 100}},
        {"mode 1 larger side", 0, 1, 2, 3, {300, 100}, {300, 100}, {100, 100}, {0, 0, 300, 100}},
        {"mode 2 centred square",
         0,
         2,
         2,
         2,
         {400, 300},
         {400, 300},
         {150, 150},
         {50, 0, 300, 300}},
        {"mode 2 in a narrower window",
         0,
         2,
         2,
         2,
         {400, 300},
         {200, 300},
         {100, 100},
         {0, 50, 400, 200}},
        {"mode 4 square by width",
         0,
         4,
         2,
         3,
         {320, 100},
         {320, 100},
         {100, 100},
         {20, 0, 300, 100}},
        {"mode 5 stretched", 0, 5, 2, 3, {300, 100}, {300, 100}, {100, 50}, {0, 0, 300, 100}},
        {"unknown mode as 0", 0, 9, 2, 3, {300, 100}, {300, 100}, {50, 50}, {0, 0, 300, 100}},
        {"label margins", labels, 0, 2, 2, {225, 220}, {225, 220}, {100, 100}, {25, 20, 200, 200}},
        {"numbers and letters share the margins",
         RowNumbers | ColumnLetters,
         5,
         2,
         2,
         {225, 220},
         {225, 220},
         {100, 100},
         {25, 20, 200, 200}},
        {"no rows", 0, 0, 0, 3, {300, 100}, {300, 100}, {1, 1}, {0, 0, 300, 100}},
        {"area smaller than the margins",
         labels,
         0,
         2,
         2,
         {10, 10},
         {10, 10},
         {0, 0},
         {25, 20, -15, -10}},
        {"no layout yet", 0, 0, -1, -1, {300, 100}, {300, 100}, {0, 0}, {0, 0, 300, 100}},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        const VhwxPatchGridGeometry grid =
            Grid(row.flags, row.mode, row.rows, row.columns, 4, row.window);
        EXPECT_EQ(grid.GetPatchSize(row.size), row.patch);
        EXPECT_EQ(grid.GetGridRect(row.size), row.grid);
    }
}

TEST(VhwxPatchGridGeometryTest, PatchPositions)
{
    struct Case
    {
        const char* name;
        int flags, rows, columns, index;
        wxSize window;
        wxPoint expected;
    };
    // Index 6 with 4 rows, numbered down the columns, is column 6 / 4 = 1 and row 6 % 4 = 2, so
    // (100, 200). Numbered along 4 columns it is column 2 and row 1. Centred patches of 150 in a
    // width of 400 start at (400 - 300) / 2 = 50.
    const Case cases[] = {
        {"down the columns", ColumnMajor, 4, 3, 6, {300, 400}, {100, 200}},
        {"along the rows", 0, 3, 4, 6, {400, 300}, {200, 100}},
        {"after the label margins", RowNumbers | ColumnLetters, 3, 4, 5, {425, 320}, {125, 120}},
        {"centred across", Centred, 2, 2, 0, {400, 300}, {50, 0}},
        {"centred, last patch", Centred, 2, 2, 3, {400, 300}, {200, 150}},
        {"centred down", Centred, 2, 2, 3, {300, 400}, {150, 200}},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        const VhwxPatchGridGeometry grid =
            Grid(row.flags, 0, row.rows, row.columns, row.rows * row.columns, row.window);
        const wxSize patch = grid.GetPatchSize(row.window);
        EXPECT_EQ(grid.GetPatchPosition(row.index, patch.x, patch.y, row.window), row.expected);
    }
}

TEST(VhwxPatchGridGeometryTest, HitTest)
{
    struct Case
    {
        const char* name;
        wxPoint point;
        int expected;
    };
    // Four columns of 50 x 50 patches after margins of 25 and 20; ten patches, so the last row
    // holds two.
    const VhwxPatchGridGeometry grid =
        Grid(RowLetters | ColumnNumbers, 0, 3, 4, 10, wxSize(225, 170));
    // A patch owns its left and top edge but not the next one's: x = 74 is patch 0, x = 75 patch
    // 1. Point (226, 30) falls in column 4, which needs its own check, since index 4 exists as the
    // first patch of the next row. Point (176, 121) gives 2 * 4 + 3 = 11, past the ten patches.
    const Case cases[] = {
        {"first patch, top left corner", {25, 20}, 0},
        {"first patch, bottom right corner", {74, 69}, 0},
        {"second patch", {75, 20}, 1},
        {"last patch", {75, 120}, 9},
        {"row label margin", {10, 50}, -1},
        {"column label margin", {30, 10}, -1},
        {"past the last patch of the short row", {176, 121}, -1},
        {"beyond the last column", {226, 30}, -1},
        {"below the last row", {30, 171}, -1},
        {"negative", {-5, -5}, -1},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(grid.HitTest(row.point, wxSize(225, 170)), row.expected);
    }

    // Patches of 150 start at x = 50, so 49 is outside. Point (210, 160) would be index 3, but
    // there are three patches.
    VhwxPatchGridGeometry columnMajor = Grid(ColumnMajor | Centred, 0, 2, 2, 3, wxSize(400, 300));
    EXPECT_EQ(columnMajor.HitTest(wxPoint(49, 10), wxSize(400, 300)), -1);
    EXPECT_EQ(columnMajor.HitTest(wxPoint(60, 160), wxSize(400, 300)), 1);
    EXPECT_EQ(columnMajor.HitTest(wxPoint(210, 10), wxSize(400, 300)), 2);
    EXPECT_EQ(columnMajor.HitTest(wxPoint(210, 160), wxSize(400, 300)), -1);
    columnMajor.count = 0;
    EXPECT_EQ(columnMajor.HitTest(wxPoint(60, 10), wxSize(400, 300)), -1);
    // The patch size is 0 here, so the hit test must return before dividing by it.
    EXPECT_EQ(Grid(0, 0, 2, 2, 4, wxSize(1, 1)).HitTest(wxPoint(0, 0), wxSize(1, 1)), -1);
}

TEST(VhwxPatchGridGeometryTest, Labels)
{
    struct Case
    {
        const char* name;
        VhString text;
        const char* expected;
    };
    // Letters have no zero digit, so 26 follows "Z" as "AA" and not "BA". When both flags are set,
    // numbers win for rows and letters for columns.
    const Case cases[] = {
        {"first letter", VhwxPatchLabelLetters(0), "A"},
        {"last single letter", VhwxPatchLabelLetters(25), "Z"},
        {"first double letter", VhwxPatchLabelLetters(26), "AA"},
        {"end of the A run", VhwxPatchLabelLetters(51), "AZ"},
        {"start of the B run", VhwxPatchLabelLetters(52), "BA"},
        {"row number with a leading zero", VhwxRowLabel(0, RowNumbers | RowLetters), "01"},
        {"ninth row", VhwxRowLabel(8, RowNumbers), "09"},
        {"tenth row", VhwxRowLabel(9, RowNumbers), "10"},
        {"row letters", VhwxRowLabel(27, RowLetters), "AB"},
        {"column number", VhwxColumnLabel(10, ColumnNumbers), "11"},
        {"column letters", VhwxColumnLabel(10, ColumnNumbers | ColumnLetters), "K"},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(row.text.CStr(), row.expected);
    }
}

TEST(VhwxPatchGridGeometryTest, RowLabelStep)
{
    struct Case
    {
        int height, step;
    };
    // The step says how many rows share one label. For the positive heights, step * height is at
    // least 12: 4 * 3 = 12, 5 * 3 = 15, 11 * 2 = 22. Heights of 0 and below give 13, without a
    // division by zero.
    const Case cases[] = {{4, 3}, {0, 13}, {5, 3}, {11, 2}, {12, 1}, {40, 1}, {-3, 13}};
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.height);
        EXPECT_EQ(VhwxRowLabelStep(row.height), row.step);
    }
}
