// Named-colour tags come from profile files of any origin: any element must give its colours,
// a chart and chart text, and go back into a tag through that text, or end in a VhError, never a
// crash or a read outside the data.
#include "VhBuffer.h"
#include "VhColorChart.h"
#include "VhError.h"
#include "VhFuzzQuiet.h"
#include "VhICCTagNamedColor.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > (1 << 16)) return 0;
    VhSetNamedColorTextCodec(&VhNamedColorsToText, &VhNamedColorsFromText);
    // The first byte picks the device space, as a profile header would.
    const VhColorType spaces[] = {0, VhColorTypeRGB, VhColorTypeCMYK, VhColorTypeGray,
                                  VhColorTypeNCLR(6)};
    const VhColorType space = spaces[data[0] % 5];
    VhBuffer stream(data + 1, uint32_t(size - 1));
    VhNamedColor2TypeTag tag(VhICCSigNamedColor2);
    tag.SetColorSpaces(space, VhColorTypeLab);
    tag.SetElementSize(int32_t(size - 1));
    try
    {
        tag.Read(stream);
        VhMatrix device, pcs;
        VhRefArray<VhString> names;
        tag.GetColors(device, pcs, names);
        if (pcs.GetCols() != names.GetCount()) __builtin_trap();
        VhColorChart chart;
        chart.AddNamedColors(device, pcs, names);
        if (chart.GetBlockCount() > 3) __builtin_trap();
        const VhString text = chart.WriteToString();
        VhNamedColor2TypeTag back(VhICCSigNamedColor2);
        back.SetColorSpaces(space, VhColorTypeLab);
        back.SetFromText(text);
        VhMatrix backDevice, backPcs;
        VhRefArray<VhString> backNames;
        back.GetColors(backDevice, backPcs, backNames);
    }
    catch (const VhError&)
    {
    }
    return 0;
}
