/*
 * Gives the profiling pages their common ground: the shared job, the guide's services and short
 * ways to send commands to the window. Activate ends in the virtual Refresh, so a page usually
 * overrides just that to fill its controls.
 */
#include "VhAppProfilingPanel.h"

#include "VhAppProfilingGuide.h"
#include "VhCommandNames.h"

VhAppProfilingPanel::VhAppProfilingPanel(VhAppProfilingGuide* guide, int32_t panelId,
                                         VhProfilingJob* job)
    : VhAppPanel(guide, guide->GetHandle(), panelId, 0), m_Job(job)
{
}

void VhAppProfilingPanel::Activate()
{
    VhAppPanel::Activate();
    Refresh();
}

void VhAppProfilingPanel::Refresh() {}

VhAppProfilingGuide* VhAppProfilingPanel::ProfilingGuide() const
{
    // The cast is unchecked; it holds because the constructor accepts no other kind of guide.
    return static_cast<VhAppProfilingGuide*>(m_Guide);
}

const VhProfilingSeams& VhAppProfilingPanel::Seams() const
{
    return ProfilingGuide()->GetSeams();
}

void VhAppProfilingPanel::Alert(const char* text)
{
    SendText(VhShowAlert, VhString(text));
}

void VhAppProfilingPanel::SendText(int32_t command, const VhString& text, int32_t value1,
                                   int32_t value2)
{
    SendToUI(VhCommMessage(command, GetPartner(), value1, text, value2));
}

void VhAppProfilingPanel::SendValue(int32_t command, int32_t value1, int32_t value2)
{
    SendToUI(VhCommMessage(command, GetPartner(), value1, VhString(""), value2));
}

const char* VhProfileTypeName(int32_t profileType)
{
    // Values other than 1 count as CMYK.
    return profileType == 1 ? "RGB Printer" : "CMYK Printer";
}
