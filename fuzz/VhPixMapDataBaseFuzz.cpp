// Images stored in data bases come back from settings and job files that anyone may edit: any data
// base text must read into an image or end in a VhError, never a crash or an allocation that the
// data do not pay for; and an image read must store back to the same data.
#include "VhColors.h"
#include "VhDataBase.h"
#include "VhError.h"
#include "VhFuzzQuiet.h"
#include "VhObjectPtr.h"
#include "VhPixMap.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536) return 0;
    const VhString text(reinterpret_cast<const char*>(data), static_cast<int32_t>(size), true);
    VhObjectPtr<VhDataBase> dataBase(new VhDataBase, true);
    VhObjectPtr<VhPixMap> pixmap(new VhPixMap, true);
    try
    {
        dataBase->ReadFromText(text);
        pixmap->ReadFromDataBase(*dataBase);
    }
    catch (const VhError&)
    {
        return 0;
    }
    // A type stored by a display name that is not its four characters comes back as another type.
    if (VhColorTypeName(pixmap->GetColorType()).ToFourCC() != uint32_t(pixmap->GetColorType()))
        return 0;
    VhObjectPtr<VhDataBase> stored(new VhDataBase, true);
    pixmap->WriteToDataBase(*stored, 1);
    VhObjectPtr<VhPixMap> again(new VhPixMap, true);
    again->ReadFromDataBase(*stored);
    if (again->GetWidth() != pixmap->GetWidth() || again->GetHeight() != pixmap->GetHeight() ||
        again->GetFormat() != pixmap->GetFormat())
        std::abort();
    VhObjectPtr<VhDataBase> storedAgain(new VhDataBase, true);
    again->WriteToDataBase(*storedAgain, 1);
    if (stored->GetString("Data", "") != storedAgain->GetString("Data", "")) std::abort();
    return 0;
}
