#pragma once

#include "PDFObj.h"

#include "VhString.h"

class PDFDoc;

// The font dictionary of a report font, as an indirect object named resourceName. A standard
// font is embedded as the URW base 35 font of the same metrics when its files are found, with the
// widths and descriptor of those files: PDF/X takes no font that is not embedded, and every viewer
// then shows the same glyphs. Any other font, and one whose files are missing or broken, stays a
// base font the viewer supplies, and embedded says so.
PDFObj PDFMakeReportFont(PDFDoc& doc, const VhString& fontName, const VhString& resourceName,
                         bool& embedded);
