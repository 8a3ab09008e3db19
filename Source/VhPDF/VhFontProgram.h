#pragma once

#include "VhFileSpec.h"
#include "VhString.h"

#include <cstdint>

// A Type 1 font program in the three parts a PDF file embeds it in (FontFile): the clear text up
// to eexec, the encrypted part in binary and the zeros and cleartomark that end it.
struct VhFontProgram
{
    VhString fontName;
    VhString clearText;
    VhString encrypted;
    VhString trailer;
    // The dominant vertical stem of the private dictionary (/StdVW), 0 when it names none or one
    // wider than the em square.
    int32_t stemV = 0;
};

// From the text form of a Type 1 font (the encrypted part binary or in hexadecimal digits).
// VhFormatErr, naming source, when the bytes hold no eexec part or no font name.
VhFontProgram VhReadType1Program(const VhString& bytes, const VhString& source);

// The file of the URW base 35 font that stands in for one of the 14 standard fonts with the same
// metrics, with the extension "t1" (the program) or "afm" (its metrics), in the folder the setting
// "PDFFontFolder" names (Debian's fonts-urw-base35 by default). Empty for any other font name.
VhFileSpec VhStandardFontFile(const VhString& standardName, const char* extension);
