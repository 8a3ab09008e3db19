#pragma once

#include "VhAppPanel.h"
#include "VhCommObject.h"
#include "VhRefArray.h"

#include <cstdint>

class VhDataBase;

// A window model that leads the user through a fixed row of panels with Next and Back, as a
// wizard does. The engine keeps the current panel and the page buttons; the user interface only
// shows what it is told. The guide owns its panels and keeps their settings in the preferences
// under "GuideSettings".
class VhAppGuide : public VhCommObject
{
public:
    VhAppGuide();
    ~VhAppGuide() override;

    VH_CAST_CLASS(VhAppGuide, VhCommObject)
    int32_t HandleMessage(const VhCommMessage& message) override;

    // Opens the window with the open command, reads the settings, makes the panels and shows the
    // first one.
    void Start(int32_t openCommand);

    virtual void CreatePanels();
    // Takes over the caller's reference; null is ignored.
    virtual void AddPanel(VhAppPanel* panel);
    virtual void UpdateButtons();
    virtual void LoadSettings(VhDataBase& settings);
    virtual void SaveSettings(VhDataBase& settings);
    virtual int32_t NextIndex();
    virtual int32_t PrevIndex();
    virtual void GoTo(int32_t index);

    // Errors while reading are ignored: the guide starts with its defaults.
    void LoadGuideSettings();
    void SaveGuideSettings();

    int32_t GetCurrentIndex() const { return m_Current; }
    int32_t GetLastIndex() const { return m_Last; }
    // VhIndexError outside 0 .. last index.
    VhAppPanel* GetPanel(int32_t index) const;

protected:
    void SendSupports(int32_t command, bool enabled);

    int32_t m_Current = 0;
    int32_t m_Last = -1;
    VhRefArray<VhAppPanel*> m_Panels;

private:
    // Saves the settings, tells the user interface and releases the guide; a failed save is
    // raised only after the guide has closed.
    void Close();
    VhAppPanel* CurrentPanel() const;

    bool m_Closed = false;
};
