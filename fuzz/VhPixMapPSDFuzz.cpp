// Photoshop documents from anywhere: every header field and count is checked against the file,
// so any bytes read into an image or end in a VhError.
//   VhPixMapPSDFuzz -rss_limit_mb=2048 corpus/ seeds/
// Seeds: the files of the PSD tests (ImageMagick run-length and raw documents, ours).
#include "VhError.h"
#include "VhFuzzInputFile.h"
#include "VhFuzzQuiet.h"
#include "VhImageFuzzTools.h"
#include "VhPixMapPSD.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20)) return 0;
    if (size >= 26)
    {
        const auto big16 = [&](size_t at) { return uint64_t(data[at]) << 8 | data[at + 1]; };
        const uint64_t height = big16(14) << 16 | big16(16);
        const uint64_t width = big16(18) << 16 | big16(20);
        if (VhFuzzHugeImage(width, height, big16(12) * 2)) return 0;
    }
    const VhFileSpec spec = VhFuzzInputFile("VhPixMapPSDFuzz", data, size);
    VhObjectPtr<VhPixMapPSD> image(new VhPixMapPSD, true);
    try
    {
        image->OpenRead(spec);
        image->ReadImage(nullptr);
        image->CloseRead();
    }
    catch (const VhError&)
    {
    }
    return 0;
}
