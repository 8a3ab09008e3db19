// JPEG files from anywhere: any bytes read into an image with its profile, resources and markers
// or end in a VhError, never in libjpeg's exit() or a crash.
//   VhPixMapJpegFuzz -rss_limit_mb=2048 corpus/ seeds/
// Seeds: the files of the JPEG tests (ImageMagick grey, RGB and Adobe CMYK, exiftool profiles).
#include "PDFFilterFuzzTools.h"
#include "VhError.h"
#include "VhFuzzInputFile.h"
#include "VhFuzzQuiet.h"
#include "VhPixMapJpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20) || PDFFuzzHugeImage(data, size)) return 0;
    const VhFileSpec spec = VhFuzzInputFile("VhPixMapJpegFuzz", data, size);
    VhObjectPtr<VhPixMapJpeg> image(new VhPixMapJpeg, true);
    try
    {
        image->Read(spec, nullptr);
    }
    catch (const VhError&)
    {
    }
    return 0;
}
