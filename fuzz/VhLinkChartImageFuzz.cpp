// The link creator reads the bar code and the patches of any chart image the user opens: any
// pixels and any code must end in colours or a VhError, never in a crash or a read outside the
// image. Bytes: colour kind, width and height (16-bit big-endian), the chart code asked for
// (0: read the bar code), then the 8-bit samples, repeated to fill the image.
#include "VhAppLinkCreatorWindow.h"
#include "VhColors.h"
#include "VhDataBase.h"
#include "VhError.h"
#include "VhFuzzQuiet.h"
#include "VhObjectPtr.h"
#include "VhPixMap.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6) return 0;
    const VhColorType kinds[] = {VhColorTypeRGB, VhColorTypeCMYK, VhColorTypeGray,
                                 VhColorTypeNCLR(6)};
    const VhColorType type = kinds[data[0] % 4];
    // Every chart grid fits into 300 x 300 pixels; larger images only take longer.
    const int32_t width = ((data[1] << 8) | data[2]) % 301;
    const int32_t height = ((data[3] << 8) | data[4]) % 301;
    int32_t code = data[5];
    const uint8_t* samples = data + 6;
    const size_t count = size - 6;
    try
    {
        VhObjectPtr<VhPixMap> image(new VhPixMap, true);
        image->Create(width, height, type, VhPixMapFormat8, 0, 255);
        const int32_t channels = image->GetChannelCount();
        if (count > 0 && width > 0)
        {
            std::vector<uint8_t> row(size_t(width) * size_t(channels));
            size_t next = 0;
            for (int32_t y = 0; y < height; ++y)
            {
                for (uint8_t& sample : row)
                    sample = samples[next++ % count];
                image->SetPixels8(0, y, width, 1, row.data());
            }
        }
        VhDataBase keywords;
        const VhMatrix colors = VhReadLinkChartImage(*image, code, &keywords);
        if (colors.GetCols() > 0 && colors.GetRows() != channels) __builtin_trap();
    }
    catch (const VhError&)
    {
    }
    return 0;
}
