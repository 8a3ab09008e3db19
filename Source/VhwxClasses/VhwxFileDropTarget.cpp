#include "VhwxFileDropTarget.h"

#include "VhwxApp.h"
#include "VhwxUtils.h"

#include <wx/utils.h>
#include <wx/window.h>

bool VhwxFileDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& fileNames)
{
    wxBeginBusyCursor(wxHOURGLASS_CURSOR);
    for (const wxString& name : fileNames)
    {
        VhwxApp::GetInstance()->QueueMessage(
            VhCommMessage(m_Command, m_Target, m_Value1, VhPathFromWxString(name), m_Value2));
    }
    wxEndBusyCursor();
    return true;
}

void VhSetFileDropTarget(wxWindow* window, int32_t command, int32_t target, int32_t value1,
                         int32_t value2)
{
    // GTK keeps one drop target per window, so setting the new one replaces any native one.
    if (window) window->SetDropTarget(new VhwxFileDropTarget(command, target, value1, value2));
}
