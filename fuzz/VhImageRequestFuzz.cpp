// The preview request of the image views comes from the program as text: any text must end in a
// copy into a buffer of exactly the asked size or in nothing, never in a crash or a write beyond
// the buffer. The harness keeps the address itself and hands over a buffer of the asked size.
#include "VhAppColorMatch.h"
#include "VhColors.h"
#include "VhFuzzQuiet.h"
#include "VhPixMap.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096) return 0;
    const VhString text(reinterpret_cast<const char*>(data), static_cast<int32_t>(size), false);
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    uintptr_t address = 0;
    size_t bytes = 0;
    if (!VhParseImageRequest(text, x0, y0, x1, y1, address, bytes) || bytes > (1u << 20)) return 0;
    static VhPixMap* preview = []
    {
        auto* image = new VhPixMap;
        image->Create(7, 5, VhColorTypeRGB, VhPixMapFormat8, 0, 128);
        return image;
    }();
    std::vector<uint8_t> buffer(bytes + 1, 0xA5);
    VhCopyPreviewRegion(*preview, x0, y0, x1, y1, buffer.data(), bytes);
    if (buffer[bytes] != 0xA5) __builtin_trap();
    return 0;
}
