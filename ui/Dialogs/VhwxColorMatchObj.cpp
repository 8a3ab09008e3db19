#include "VhwxColorMatchObj.h"

#include "VhwxControlProxy.h"
#include "VhwxFileDropTarget.h"

namespace
{
const int32_t kDropFile = 12301;
const int kDropTargets[] = {10304, 10305, 10306};
} // namespace

VhwxColorMatchObj::VhwxColorMatchObj(wxWindow* frame, int32_t engineHandle)
    : VhwxCommObject(engineHandle), m_Frame(frame)
{
}

void VhwxColorMatchObj::BindModel(int32_t handle)
{
    SetPartner(handle);
    for (const int id : kDropTargets)
    {
        wxWindow* control = VhwxControlProxy(m_Frame, id).GetControl();
        if (control) VhSetFileDropTarget(control, kDropFile, handle, 0, 0);
    }
}
