#include "VhInstalledProfiles.h"

#include "VhProfileList.h"

VhRefArray<VhFileSpec> VhProfileListInstalledProfiles::GetProfiles(uint32_t colorSpace,
                                                                   uint32_t creator)
{
    VhProfileList found;
    VhProfileListMgr::Instance()->GetProfiles(&found, 0, colorSpace, 0, creator, 0, 0, 0, -1);
    VhRefArray<VhFileSpec> specs;
    for (int32_t i = 0; i < found.GetCount(); ++i)
        specs.Append(found.PeekAt(i));
    return specs;
}

void VhInstallInstalledProfileList()
{
    static VhProfileListInstalledProfiles list;
    VhProfilingSeams seams = VhGetProfilingSeams();
    if (seams.profiles) return;
    seams.profiles = &list;
    VhSetProfilingSeams(seams);
}
