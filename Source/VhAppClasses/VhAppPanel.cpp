/*
 * Gives a guide page its default behaviour: it announces and shows itself through messages to the
 * guide's window, agrees to being left and keeps no settings, so a derived page overrides just the
 * hooks it needs.
 */
#include "VhAppPanel.h"

#include "VhCommandNames.h"

VhAppPanel::VhAppPanel(VhAppGuide* guide, int32_t partner, int32_t panelId, int32_t panelData)
    : VhCommObject(partner, true), m_PanelId(panelId), m_PanelData(panelData), m_Guide(guide)
{
    SendToUI(VhCommMessage(VhGuideEnablePanel, partner, panelId, VhString(""), 0));
}

void VhAppPanel::Activate()
{
    SendToUI(VhCommMessage(m_PanelId, GetPartner(), m_PanelData, VhString(""), 0));
    m_Active = true;
}

void VhAppPanel::Deactivate()
{
    m_Active = false;
}

void VhAppPanel::Commit() {}

bool VhAppPanel::CanDeActivate(bool)
{
    return true;
}

void VhAppPanel::LoadSettings(VhDataBase&) {}

void VhAppPanel::SaveSettings(VhDataBase&) {}
