#include "VhDisplayTrafoSource.h"

namespace
{
VhDisplayTrafoSource* g_Source = nullptr;
}

void VhSetDisplayTrafoSource(VhDisplayTrafoSource* source)
{
    g_Source = source;
}

VhDisplayTrafoSource* VhGetDisplayTrafoSource()
{
    return g_Source;
}
