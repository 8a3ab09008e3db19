#include "VhwxABXBatchObj.h"

#include "VhwxControlProxy.h"

#include <wx/listctrl.h>

#include <algorithm>

void VhwxABXBatchObj::FitColumns()
{
    auto* list = dynamic_cast<wxListCtrl*>(VhwxControlProxy(m_Page, 10144).GetControl());
    if (!list || list->GetColumnCount() < 3) return;
    int others = 0;
    for (int column = 0; column < list->GetColumnCount(); ++column)
        if (column != 2) others += list->GetColumnWidth(column);
    list->SetColumnWidth(2, std::max(50, list->GetClientSize().x - others));
}

void VhwxABXBatchObj::OnListEvent(wxListEvent& event)
{
    m_PendingListEvent = event.GetEventType();
}
