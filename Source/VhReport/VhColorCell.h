#pragma once

#include "VhVector.h"

class VhDocWriter;

// One table cell holding a colour value: in an XML report its raw values with two decimals,
// separated by blanks, under the XML naming options of its colour space; in every other report
// the values rounded to whole numbers and joined by " / ".
void VhWriteColorCell(VhDocWriter* writer, const VhVector& color);
