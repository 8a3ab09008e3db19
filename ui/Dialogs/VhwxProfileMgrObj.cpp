#include "VhwxProfileMgrObj.h"

#include "VhCommandNames.h"

#include <wx/listctrl.h>

void VhwxProfileMgrObj::RefreshProfiles()
{
    if (GetBroadcastDepth() != 0) return;
    SendToApp(VhCommMessage(VhUpdateICCProfiles, GetPartner(), 0));
}

void VhwxProfileMgrObj::OnTimer()
{
    if (m_LayoutDue && m_Page) m_Page->Layout();
    m_LayoutDue = false;
    m_PendingListEvent = 0;
}

void VhwxProfileMgrObj::OnListEvent(wxListEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LIST_COL_RIGHT_CLICK ||
        (event.GetId() == 10036 && GetBroadcastDepth() == 0 &&
         (type == wxEVT_LIST_ITEM_SELECTED || type == wxEVT_LIST_ITEM_DESELECTED)))
        m_PendingListEvent = type;
}
