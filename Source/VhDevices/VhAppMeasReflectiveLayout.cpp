// The chart grid of the reflective measuring window and the order patches and strips are
// measured in.
#include "VhAppMeasReflectiveBase.h"

#include "VhDebug.h"
#include "VhError.h"
#include "VhVector.h"

#include <cstdlib>

namespace
{
// A label part: the letter 'A' + value, or the number value + 1.
VhString MeasLabelPart(int32_t value, bool letter)
{
    if (letter) return VhString(static_cast<char>('A' + value));
    return VhString::Format("%d", value + 1);
}

// Right-aligned to two characters, filled with '0' on the left.
VhString MeasLabelPadded(const VhString& part)
{
    VhString out = part;
    while (out.Length() < 2)
        out = VhString("0") + out;
    return out;
}

// Rounds up so that a partly filled last line still counts: 10 patches at 4 per line give 3. A
// zero divisor gives 0, which covers a layout of 0.
int32_t MeasCeilDiv(int32_t a, int32_t b)
{
    return b == 0 ? 0 : (a + b - 1) / b;
}
} // namespace

// The sign of the layout gives the numbering direction and its size the line length: 4 means four
// patches across, numbered row by row; -4 means four down, numbered column by column. The other
// side follows from the patch count, so 10 patches make a grid 4 wide and 3 high, or 3 wide and 4
// high. A layout of 0 makes both sides 0.
int32_t VhAppMeasReflectiveBase::GridWidth()
{
    const int32_t layout = m_DataPane.GetLayout();
    const int32_t n = m_DataPane.GetPatchCount();
    return layout > 0 ? layout : MeasCeilDiv(n, -layout);
}

int32_t VhAppMeasReflectiveBase::GridHeight()
{
    const int32_t layout = m_DataPane.GetLayout();
    const int32_t n = m_DataPane.GetPatchCount();
    return layout < 0 ? -layout : MeasCeilDiv(n, layout);
}

bool VhAppMeasReflectiveBase::IsColumnMajor()
{
    return m_DataPane.GetLayout() < 0;
}

// A line is a run of consecutive patch indices: a grid column when column-major, otherwise a grid
// row. Index / length is therefore the line and index % length the place in it.
int32_t VhAppMeasReflectiveBase::GetLineLength()
{
    return IsColumnMajor() ? GridHeight() : GridWidth();
}

int32_t VhAppMeasReflectiveBase::GetLineCount()
{
    return IsColumnMajor() ? GridWidth() : GridHeight();
}

// Here row counts across the width and col down the height: at width 4, row 2 and col 1 give index
// 6 in a row-major grid. Outside the grid the target keeps its old value, so the caller has to set
// it beforehand.
void VhAppMeasReflectiveBase::GetIndex(int32_t row, int32_t col, int32_t* index)
{
    const int32_t w = GridWidth();
    const int32_t h = GridHeight();
    if (!index || row < 0 || row >= w || col < 0 || col >= h) return;
    *index = IsColumnMajor() ? col + row * h : row + col * w;
    VhDebugPrintf(1, "VhAppMeasReflectiveBase::GetIndex -> row: %d, col: %d, index: %d", row, col,
                  *index);
}

// Reverses GetIndex: index 6 at width 4 gives row 2 and col 1 in a row-major grid. Either target
// may be null; both become -1 when the index is no patch or the grid has no lines.
void VhAppMeasReflectiveBase::GetPosition(int32_t index, int32_t* row, int32_t* col)
{
    if (row) *row = -1;
    if (col) *col = -1;
    if (index < 0 || index >= PatchCount()) return;
    const int32_t ln = GetLineLength();
    if (ln <= 0) return;
    const bool columnMajor = IsColumnMajor();
    if (row) *row = columnMajor ? index / ln : index % ln;
    if (col) *col = columnMajor ? index % ln : index / ln;
}

// The strip runs down the height, with k counting down and strip choosing the place across. Its
// members are consecutive in a column-major grid and one width apart in a row-major one, where
// strip 2 at width 4 gives 2, 6, 10.
int32_t VhAppMeasReflectiveBase::GetColumnStripIndex(int32_t k, int32_t strip)
{
    const int32_t w = GridWidth();
    const int32_t h = GridHeight();
    if (k < 0 || k > h || strip < 0 || strip > w) return -1;
    return IsColumnMajor() ? k + strip * h : strip + k * w;
}

// The counterpart that runs across the width: in a column-major grid of height 4, strip 1 gives 1,
// 5, 9.
int32_t VhAppMeasReflectiveBase::GetRowStripIndex(int32_t k, int32_t strip)
{
    const int32_t w = GridWidth();
    const int32_t h = GridHeight();
    if (k < 0 || k > w || strip < 0 || strip > h) return -1;
    return IsColumnMajor() ? strip + k * h : k + strip * w;
}

// Expresses the mode relative to the lines. In the result the row modes follow consecutive indices
// and the column modes step from line to line, so callers need no case for the layout.
int32_t VhAppMeasReflectiveBase::MapMeasureMode(int32_t mode)
{
    if (mode < ModePatchRow || mode > ModeScanColumn)
        throw VhError(VhArgErr, VhString::Format("measuring mode %d outside 0..3", mode).CStr(),
                      __FILE__, __LINE__);
    if (IsColumnMajor()) return mode;
    // Row and column change places in a row-major grid, while patch modes stay patch modes and
    // scan modes stay scan modes.
    static constexpr int32_t kRowMajorModes[4] = {ModePatchColumn, ModePatchRow, ModeScanColumn,
                                                  ModeScanRow};
    return kRowMajorModes[mode];
}

// Lists the patches that are read together with this one, each followed by a space, which is the
// form EvaluateMeasurement splits again. At line length 4 and three lines, index 6 gives "4 5 6 7
// " along the line or "2 6 10 " across the lines; in a patch mode it is just "6 ".
VhString VhAppMeasReflectiveBase::GetPatchIndexList(int32_t index)
{
    if (index < 0 || index >= PatchCount()) return VhString("");
    const int32_t mapped = MapMeasureMode(m_MeasureMode);
    const int32_t ln = GetLineLength();
    VhString list;
    if (mapped == ModeScanRow)
    {
        const int32_t line = index / ln;
        for (int32_t i = 0; i < ln; ++i)
            list += VhString::Format("%d ", line * ln + i);
    }
    else if (mapped == ModeScanColumn)
    {
        const int32_t position = index % ln;
        const int32_t lines = GetLineCount();
        for (int32_t i = 0; i < lines; ++i)
            list += VhString::Format("%d ", position + i * ln);
    }
    else
        list = VhString::Format("%d ", index);
    return list;
}

// Each kind returns an empty text when the length it would divide by is 0, and so does an unknown
// kind.
VhString VhAppMeasReflectiveBase::GetPatchLabel(int32_t index, int32_t kind)
{
    const int32_t n = PatchCount();
    if (index > n) index = n;
    const int32_t ln = GetLineLength();
    switch (kind)
    {
    case 0:
        if (ln <= 0) return VhString("");
        return MeasLabelPart(index % ln, (m_LabelFlags & 2) != 0);
    case 1:
        if (ln <= 0) return VhString("");
        return MeasLabelPart(index / ln, (m_LabelFlags & 1) != 0);
    case 2:
    {
        const int32_t lines = GetLineCount();
        // A grid without lines has no numbering.
        if (lines <= 0) return VhString("");
        return VhString::Format("%d", (index % lines) * (n / lines) + index / lines + 1);
    }
    case 3:
    {
        if (ln <= 0) return VhString("");
        const bool columnMajor = IsColumnMajor();
        // Position across and down, whichever way the patches are numbered: index 23 in columns of
        // 10 is x 2 and y 3, which reads "03/04" when both parts are numbers.
        const int32_t x = columnMajor ? index / ln : index % ln;
        const int32_t y = columnMajor ? index % ln : index / ln;
        return MeasLabelPadded(MeasLabelPart(x, (m_LabelFlags & 1) != 0)) + "/" +
               MeasLabelPadded(MeasLabelPart(y, (m_LabelFlags & 2) != 0));
    }
    default:
        return VhString("");
    }
}

// Fills the caller's array and returns that same array. Collecting stops at the first column that
// cannot be read or is empty, so the result can be shorter than the strip but has no gaps.
VhRefArray<VhVector>& VhAppMeasReflectiveBase::GetStripColors(VhRefArray<VhVector>& colors,
                                                              const VhMatrix& matrix, int32_t strip,
                                                              bool rowStrip)
{
    colors.RemoveAll();
    colors.SetGrowthStep(10000);
    const int32_t layout = m_DataPane.GetLayout();
    const int32_t w = GridWidth();
    const int32_t h = GridHeight();
    VhDebugPrintf(0, "Scan dir: %s, Strip size: %d, length: %d, width: %d, height: %d",
                  rowStrip ? "V" : "H", layout, std::abs(layout), h, w);
    const int32_t count = rowStrip ? w : h;
    for (int32_t k = 0; k < count; ++k)
    {
        const int32_t index = rowStrip ? GetRowStripIndex(k, strip) : GetColumnStripIndex(k, strip);
        VhVector color;
        try
        {
            color = matrix.GetColumn(index);
        }
        catch (const VhError& error)
        {
            VhDebugPrintf(0, "Could not get column vector! Error: %s", error.GetText());
            break;
        }
        if (color.GetSize() == 0) break;
        colors.Append(color);
        VhString values;
        color.Format(values);
        VhDebugPrintf(0, "%02d (%02d) color vector: %s", k, index, values.CStr());
    }
    return colors;
}

// Moves m_CurrentPatch one step in the measuring order. -1 stands for the end of the chart; while
// patches are still unmeasured, the patch info supplies the place to continue instead.
void VhAppMeasReflectiveBase::IncActColor(bool backward)
{
    VhDebugPrintf(0, "VhAppMeasReflectiveBase::IncActColor");
    const int32_t mapped = MapMeasureMode(m_MeasureMode);
    const int32_t n = PatchCount();
    const int32_t ln = GetLineLength();
    const int32_t c = m_CurrentPatch;
    int32_t next = c;
    switch (mapped)
    {
    case ModePatchRow:
        next = backward ? c - 1 : c + 1;
        break;
    case ModePatchColumn:
        if (!backward)
        {
            // Steps from line to line at the same place, then starts again one place further on.
            // With 12 patches in lines of 4, patch 1 leads to 5 and 9, then to 9 % 4 + 1 = 2. The
            // last patch is tested first, since 11 would otherwise lead back to 4.
            if (c + 1 >= n)
                next = -1;
            else if (c + ln < n)
                next = c + ln;
            else if (c >= 0)
                next = c % ln + 1;
        }
        else
        {
            if (c - 1 < 0)
                next = -1;
            else if (c - ln >= 0)
                next = c - ln;
            else if (c < n)
                next = c % ln - 1;
        }
        break;
    case ModeScanRow:
        next = backward ? ln * (c / ln - 1) : ln * (c / ln + 1) + 1;
        break;
    default:
        if (!backward)
        {
            // A strip across the lines is known by its place in the line, so 9 at line length 4
            // moves on to 2. Reaching the line length means that the last strip is done.
            if (c >= 0) next = c % ln + 1;
            if (next >= ln) next = -1;
        }
        else
        {
            next = c - 1;
            if (next < 0) next = 0;
        }
        break;
    }
    // Everything outside the chart becomes -1 first, so the next test only has to look for a
    // negative value.
    if (next >= n || next < -1) next = -1;
    if (GetMeasuredCount() < n && next < 0) next = m_PatchInfo.GetUnmeasuredStripNr();
    m_CurrentPatch = next;
}
