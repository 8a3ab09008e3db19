// TIFF files from anywhere: any bytes read into an image or end in a VhError, never a crash, a
// hang or an allocation beyond the library's cap.
//   VhPixMapTiffFuzz -rss_limit_mb=2048 corpus/ seeds/
// Seeds: the files of the TIFF tests (ImageMagick, tiffcp and tests/data/pixmap/make_tiffs.py).
#include "VhError.h"
#include "VhFuzzInputFile.h"
#include "VhFuzzQuiet.h"
#include "VhImageFuzzTools.h"
#include "VhPixMapTiff.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20)) return 0;
    const VhFileSpec spec = VhFuzzInputFile("VhPixMapTiffFuzz", data, size);
    VhObjectPtr<VhPixMapTiff> image(new VhPixMapTiff, true);
    try
    {
        image->OpenRead(spec);
        const uint64_t sampleBytes = uint64_t(std::max(image->GetChannelCount(), 4)) * 2;
        if (!VhFuzzHugeImage(uint64_t(image->GetWidth()), uint64_t(image->GetHeight()),
                             sampleBytes))
            image->ReadImage(nullptr);
        image->CloseRead();
    }
    catch (const VhError&)
    {
    }
    return 0;
}
