#pragma once

#include "VhMatrix.h"
#include "VhString.h"
#include "VhVector.h"

#include <vector>

// The table of a tone-value text file: one row per nominal step, column 0 the nominal tone value
// in percent, columns 1.. the tone value increase of each channel in the file's order. Fields are
// separated by ';', lines by CR LF, LF or CR. Two layouts: twelve lines whose first names "Cyan"
// (a header, then one line per step), or anything else (a line of nominal values, then one line
// per channel). A line with too few fields, or a text without a step, is VhFormatErr.
VhMatrix VhPsoReadToneValueText(const VhString& text);

// The lines of a text split at CR LF, LF or CR; a final line end adds no line.
std::vector<VhString> VhPsoSplitLines(const VhString& text);

// One block of a tone-value aim: nominal tone values and their increases, both in percent.
struct VhPsoToneValueAim
{
    VhVector nominal;
    VhVector increase;
};

// The three blocks (optimum, maximum, minimum) of an aim text: numbers separated by blanks, tabs
// or line ends, '.' or ',' as decimal point, each block a count k, k nominal values and k
// increases. A text that ends inside a block, or a count below 1, is VhFormatErr.
std::vector<VhPsoToneValueAim> VhPsoParseToneValueAims(const VhString& text);
