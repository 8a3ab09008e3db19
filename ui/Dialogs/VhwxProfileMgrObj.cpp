#include "VhwxProfileMgrObj.h"

#include "VhCommandNames.h"

void VhwxProfileMgrObj::RefreshProfiles()
{
    if (GetBroadcastDepth() != 0) return;
    SendToApp(VhCommMessage(VhUpdateICCProfiles, GetPartner(), 0));
}
