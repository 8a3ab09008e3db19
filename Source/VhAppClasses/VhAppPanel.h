#pragma once

#include "VhCommObject.h"

#include <cstdint>

class VhAppGuide;
class VhDataBase;

// One page of a guide. Its partner is the guide's window, so it sends to that window and takes
// the messages addressed to it; the user interface knows the page by the panel id, which is also
// the command that shows it.
class VhAppPanel : public VhCommObject
{
public:
    // Tells the user interface at once that a page with this id exists.
    VhAppPanel(VhAppGuide* guide, int32_t partner, int32_t panelId, int32_t panelData);

    VH_CAST_CLASS(VhAppPanel, VhCommObject)

    // Shows the page.
    virtual void Activate();
    virtual void Deactivate();
    // Called before the guide leaves the page.
    virtual void Commit();
    // Asked before the guide leaves the page; forward when the target lies after it.
    virtual bool CanDeActivate(bool forward);
    virtual void LoadSettings(VhDataBase& settings);
    virtual void SaveSettings(VhDataBase& settings);

    int32_t GetPanelId() const { return m_PanelId; }
    int32_t GetPanelData() const { return m_PanelData; }
    bool IsActive() const { return m_Active; }
    VhAppGuide* GetGuide() const { return m_Guide; }

protected:
    int32_t m_PanelId;
    int32_t m_PanelData;
    bool m_Active = false;
    VhAppGuide* m_Guide;
};
