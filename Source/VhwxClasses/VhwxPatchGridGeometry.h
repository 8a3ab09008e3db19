#pragma once

#include "VhString.h"

#include <wx/gdicmn.h>

#include <vector>

// Flag bits of a patch grid.
namespace VhwxPatchFlags
{
enum : int
{
    RowLetters = 0x01,
    RowNumbers = 0x02,
    ColumnNumbers = 0x04,
    ColumnLetters = 0x08,
    ScrollRows = 0x10,
    ColumnMajor = 0x40,
    Centred = 0x80,
    PatchOutline = 0x100
};
}

// Patch colours decoded from the engine's colour text: three bytes (red, green, blue) per patch.
// The count can exceed what rgb holds when the text had a digit that is not hexadecimal; such
// patches show white.
struct VhwxPatchColors
{
    std::vector<unsigned char> rgb;
    int count = 0;
};

// Hexadecimal pairs of little-endian 32-bit floats, six per patch, of which the first three are
// red, green and blue on 0 .. 255. Never throws: an odd number of digits gives nothing, another
// fault gives the count without colours.
VhwxPatchColors VhwxDecodePatchColors(const VhString& text);

// Rows and columns for a row length: n > 0 lays n rows out column by column, n < 0 lays -n
// columns out row by row. VhMathErr for 0.
struct VhwxPatchGridShape
{
    int rows = 0;
    int columns = 0;
    bool columnMajor = false;
};
VhwxPatchGridShape VhwxShapeForRowLength(int rowLength, int count);

// Label texts: letters count "A".."Z", "AA".."AZ", "BA" ... from 0.
VhString VhwxPatchLabelLetters(int k);
VhString VhwxRowLabel(int row, int flags);
VhString VhwxColumnLabel(int column, int flags);
// Only every n-th row is labelled, so that labels of low rows do not overlap.
int VhwxRowLabelStep(int patchHeight);

// Where the patches of a grid lie, from its flags, aspect mode, shape and the window's full size.
// Sizes passed in are the grid's virtual size unless said otherwise; patches touch each other.
struct VhwxPatchGridGeometry
{
    int flags = 0;
    int aspectMode = 0;
    int rows = -1;
    int columns = -1;
    // Patches shown.
    int count = 0;
    wxSize windowSize;

    // Label margins; the size becomes the grid area.
    void GetLabelMargins(int* left, int* top, wxSize& size) const;
    wxRect GetGridRect(const wxSize& size) const;
    wxSize GetPatchSize(const wxSize& size) const;
    // Adds the offsets that centre the grid in the window.
    void GetCentreOffset(int* x, int* y) const;
    wxPoint GetPatchPosition(int i, int w, int h, const wxSize& size) const;
    // The patch under a point of the virtual area, -1 for none.
    int HitTest(const wxPoint& point, const wxSize& size) const;
};
