#pragma once

#include "PDFObj.h"

#include "VhColors.h"
#include "VhRefArray.h"
#include "VhString.h"
#include "VhVector.h"

#include <cstdint>

class PDFDoc;
class VhICCProfileSpec;
class VhTrafo;

// Colour spaces built from profiles and inks, as indirect objects of the document.

// [/ICCBased stream] for a gray, RGB or CMYK profile; null without a profile, for a device link
// or for any other data colour space.
PDFObj PDFMakeICCColorSpace(PDFDoc* doc, const VhICCProfileSpec& profile);

// A Separation or DeviceN space [family names alternate function] whose tint transform maps
// colours of deviceType through transform into targetType. Sample mode 0 chooses by the channel
// count, R >= 1 samples R points a channel, -1 writes a PostScript function that multiplies the
// inks' absorptions; without a transform or with another mode the array keeps two elements.
// alternate is taken when not null and gives back the alternate used; out receives the result.
PDFObj PDFMakeTintColorSpace(PDFObj& out, VhTrafo* transform, VhColorType deviceType,
                             VhColorType targetType, PDFObj& alternate, PDFDoc* doc,
                             const PDFObj& names, int32_t sampleMode);

// A DeviceN space named by the colourant table of an n-colour profile; null without a profile.
PDFObj PDFMakeProfileDeviceN(const VhICCProfileSpec& profile, VhColorType deviceType,
                             PDFDoc* doc);

// A DeviceN space for named inks with their solid colours (an empty solid: by its name).
PDFObj PDFMakeInkDeviceN(const VhRefArray<VhString>& names, const VhRefArray<VhVector>& solids,
                         PDFDoc* doc, VhColorType targetType, int32_t sampleMode);
