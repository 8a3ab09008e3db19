// CSC gamut texts: any bytes read into consistent blocks or end in a VhError.
#include "VhCSCFile.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhFuzzQuiet.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

// Reads the bytes as CSC text into a device and a CIE matrix, then traps if a filled matrix has a
// row count other than its colour type's channels, or if the two differ in columns.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536) return 0;
    const VhString text(reinterpret_cast<const char*>(data), static_cast<int32_t>(size), true);
    VhMatrix device, cie;
    CSCFormatMatrixReader reader(&device, &cie);
    try
    {
        reader.ReadString(text);
    }
    catch (const VhError&)
    {
        return 0;
    }
    for (const VhMatrix* block : {&device, &cie})
        if (block->GetCols() > 0 && block->GetRows() != VhColorTypeChannels(block->GetType()))
            __builtin_trap();
    // Columns are compared only when both blocks are filled, since an empty one has nothing to
    // pair.
    if (device.GetCols() > 0 && cie.GetCols() > 0 && device.GetCols() != cie.GetCols())
        __builtin_trap();
    return 0;
}
