/*
 * Computes where the patches of a grid lie, decodes their colours and makes their label texts,
 * without drawing anything. The geometry works in steps: label margins give the grid area, the
 * area and the shape give the patch size, and the size gives positions. HitTest goes the other way
 * and starts from the position of patch 0, so margins and centring count the same in both
 * directions. Nothing is cached; a change to a field takes effect at the next call.
 */
#include "VhwxPatchGridGeometry.h"

#include "VhError.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
// Clamps to 0 .. 255 and drops the fraction: 254.9 gives 254.
unsigned char ChannelFromFloat(float value)
{
    // NaN reads as 0 instead of reaching a conversion without a defined result.
    if (!(value >= 0.0f)) return 0;
    if (value > 255.0f) return 255;
    return static_cast<unsigned char>(value);
}

// Shifts build the value independently of the host's byte order, and memcpy reinterprets the bits
// without breaking the aliasing rules.
float LittleEndianFloat(const unsigned char* bytes)
{
    const uint32_t bits = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                          uint32_t(bytes[3]) << 24;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Rounds up, for a not negative and b positive: 7 by 3 gives 3. The 64-bit sum cannot overflow for
// int counts, and the result is capped to fit an int.
int CeilDiv(int64_t a, int64_t b)
{
    return int(std::min<int64_t>((a + b - 1) / b, INT_MAX));
}
} // namespace

VhwxPatchColors VhwxDecodePatchColors(const VhString& text)
{
    VhwxPatchColors colors;
    if (text.IsEmpty()) return colors;
    int32_t bytes = 0;
    try
    {
        bytes = text.HexByteCount();
        std::vector<unsigned char> buffer(size_t(bytes) + 1);
        text.DecodeHex(buffer.data(), bytes);
        // Six floats of four bytes make 24 bytes a patch; a remainder is dropped, so 50 bytes give
        // 2 patches.
        colors.count = bytes / 24;
        colors.rgb.resize(size_t(colors.count) * 3);
        for (int i = 0; i < colors.count; ++i)
            for (int c = 0; c < 3; ++c)
                colors.rgb[size_t(i) * 3 + c] =
                    ChannelFromFloat(LittleEndianFloat(&buffer[size_t(i) * 24 + size_t(c) * 4]));
    }
    catch (const VhError&)
    {
        colors.rgb.clear();
        // bytes is still 0 when HexByteCount threw, but already holds the length when DecodeHex
        // did.
        colors.count = bytes / 24;
    }
    return colors;
}

// For 10 patches, 3 gives 3 rows and 4 columns, filled by column; -3 gives 4 rows and 3 columns,
// filled by row. A negative count is taken as 0.
VhwxPatchGridShape VhwxShapeForRowLength(int rowLength, int count)
{
    if (rowLength == 0) VH_THROW(VhMathErr);
    // Widened so that the most negative length from a message has a positive size.
    const int64_t length = std::abs(int64_t(rowLength));
    const int side = int(std::min<int64_t>(length, INT_MAX));
    const int other = CeilDiv(std::max(count, 0), length);
    VhwxPatchGridShape shape;
    shape.columnMajor = rowLength > 0;
    shape.rows = shape.columnMajor ? side : other;
    shape.columns = shape.columnMajor ? other : side;
    return shape;
}

VhString VhwxPatchLabelLetters(int k)
{
    VhString text;
    if (k < 0) return text;
    // The first letter counts whole alphabets less one: 25 is "Z", 26 is "AA", 52 is "BA".
    if (k >= 26) text += char('A' + (k / 26 - 1) % 26);
    text += char('A' + k % 26);
    return text;
}

VhString VhwxRowLabel(int row, int flags)
{
    // Numbers win when both row flags are set; row 0 reads "01".
    if (flags & VhwxPatchFlags::RowNumbers) return VhString::Format("%02d", row + 1);
    return VhwxPatchLabelLetters(row);
}

VhString VhwxColumnLabel(int column, int flags)
{
    if (flags & VhwxPatchFlags::ColumnLetters) return VhwxPatchLabelLetters(column);
    return VhString::Format("%d", column + 1);
}

int VhwxRowLabelStep(int patchHeight)
{
    // Height 12 or more labels each row, height 5 every third (12 / 6 + 1), height 0 every 13th.
    // The added 1 also keeps the divisor above zero.
    return 12 / (std::max(patchHeight, 0) + 1) + 1;
}

void VhwxPatchGridGeometry::GetLabelMargins(int* left, int* top, wxSize& size) const
{
    int l = (flags & (VhwxPatchFlags::RowLetters | VhwxPatchFlags::RowNumbers)) ? 25 : 0;
    int t = (flags & (VhwxPatchFlags::ColumnNumbers | VhwxPatchFlags::ColumnLetters)) ? 20 : 0;
    // With size and window both 400 x 300 and row labels only, m is 300: the area becomes 275 x
    // 300 and starts at x = 75.
    if (aspectMode == 2)
    {
        // A centred square: the smaller side of what is in view on both axes.
        const int a = std::min(size.x, windowSize.x);
        const int b = std::min(size.y, windowSize.y);
        const int m = std::min(a, b);
        size = wxSize(size.x - l - a + m, size.y - t - b + m);
        l += (a - m) / 2;
        t += (b - m) / 2;
    }
    else
    {
        if (aspectMode == 4) l += 20;
        size = wxSize(size.x - l, size.y - t);
    }
    if (left) *left = l;
    if (top) *top = t;
}

wxRect VhwxPatchGridGeometry::GetGridRect(const wxSize& size) const
{
    int left = 0, top = 0;
    wxSize area = size;
    GetLabelMargins(&left, &top, area);
    return wxRect(left, top, area.x, area.y);
}

wxSize VhwxPatchGridGeometry::GetPatchSize(const wxSize& size) const
{
    if (rows == 0 || columns == 0) return wxSize(1, 1);
    const wxRect grid = GetGridRect(size);
    int w = grid.width / columns;
    int h = grid.height / rows;
    switch (aspectMode)
    {
    // The larger side may make the grid exceed its area; the default below takes the smaller,
    // which fits both ways.
    case 1:
        w = h = std::max(w, h);
        break;
    case 3:
        // Keeps patches at 4 : 3 inside their cell: 100 x 60 becomes 80 x 60, and 40 x 60 becomes
        // 40 x 30.
        if (3 * w > 4 * h)
            w = 4 * h / 3;
        else
            h = 3 * w / 4;
        break;
    case 4:
        h = w;
        break;
    case 5:
        break;
    default:
        w = h = std::min(w, h);
        break;
    }
    // Margins wider than the size leave a negative area, which ends here as size 0.
    return wxSize(std::max(w, 0), std::max(h, 0));
}

void VhwxPatchGridGeometry::GetCentreOffset(int* x, int* y) const
{
    // Works from windowSize, not from a virtual size: 4 columns of 50 in a window 260 wide add 30
    // to x.
    const wxSize patch = GetPatchSize(windowSize);
    if (x) *x += std::abs(columns * patch.x - windowSize.x) / 2;
    if (y) *y += std::abs(rows * patch.y - windowSize.y) / 2;
}

wxPoint VhwxPatchGridGeometry::GetPatchPosition(int i, int w, int h, const wxSize& size) const
{
    const wxRect grid = GetGridRect(size);
    int x, row;
    // With 3 rows, patch 7 filled by column lies in column 2, row 1; with 4 columns, filled by
    // row, it lies in column 3, row 1.
    if (flags & VhwxPatchFlags::ColumnMajor)
    {
        x = grid.x + w * (rows > 0 ? i / rows : 0);
        row = rows > 0 ? i % rows : 0;
    }
    else
    {
        x = grid.x + w * (columns > 0 ? i % columns : 0);
        row = columns > 0 ? i / columns : 0;
    }
    int y = grid.y + h * row;
    if (flags & VhwxPatchFlags::Centred) GetCentreOffset(&x, &y);
    return wxPoint(x, y);
}

int VhwxPatchGridGeometry::HitTest(const wxPoint& point, const wxSize& size) const
{
    if (count < 1 || rows < 1 || columns < 1) return -1;
    const wxSize patch = GetPatchSize(size);
    if (patch.x <= 0 || patch.y <= 0) return -1;
    const wxPoint origin = GetPatchPosition(0, patch.x, patch.y, size);
    const int dx = point.x - origin.x, dy = point.y - origin.y;
    // Must precede the division, which rounds towards zero and would put a point just left of the
    // grid in column 0.
    if (dx < 0 || dy < 0) return -1;
    const int column = dx / patch.x, row = dy / patch.y;
    if (column >= columns || row >= rows) return -1;
    const int64_t index = (flags & VhwxPatchFlags::ColumnMajor) ? int64_t(column) * rows + row
                                                                : int64_t(row) * columns + column;
    // The last row or column may be partly filled; its empty cells are no patch.
    return index < count ? int(index) : -1;
}
