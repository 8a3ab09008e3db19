#pragma once

#include "VhwxSliderPanel.h"

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

class VhwxSliderPanelFooter;

// The bubble beside the task panel: a picture with two texts that describe the task under the
// mouse.
class VhwxPelto3SliderInfoPanel : public VhwxSliderInfoPanel
{
public:
    VhwxPelto3SliderInfoPanel(wxWindow* owner, wxWindowID id, const wxSize& size,
                              const wxPoint& position);

    // Picture, texts, colours and text centres of the info key; false, changing nothing, when
    // its picture cannot be read. Shows the bubble otherwise.
    virtual bool SetInfo(const wxString& key);
    void DrawContent(wxDC& dc) override;

    const wxString& GetText1() const { return m_Text1; }
    const wxString& GetText2() const { return m_Text2; }
    const wxColour& GetColour1() const { return m_Colour1; }
    const wxColour& GetColour2() const { return m_Colour2; }
    const wxPoint& GetPosition1() const { return m_Position1; }
    const wxPoint& GetPosition2() const { return m_Position2; }
    // The factor the picture and the text places were shrunk by to fit the main window.
    double GetScale() const { return m_Scale; }

private:
    wxString m_Text1;
    wxString m_Text2;
    wxColour m_Colour1;
    wxColour m_Colour2;
    wxPoint m_Position1{0, 0};
    wxPoint m_Position2{0, 0};
    double m_Scale = 1.0;
};

// The standard edition's task panel: it slides out beside the main window's page area with the
// seven task buttons under three headers and the Home and Preferences links in its footer, and
// shows the information bubble of the task under the mouse.
class VhwxPelto3SlidePanel : public VhwxSliderPanel
{
public:
    static constexpr int kInterval = 10;
    static constexpr int kDuration = 100;
    static constexpr int kFadeDelay = 25;

    VhwxPelto3SlidePanel(wxWindow* parent, wxWindowID id);
    ~VhwxPelto3SlidePanel() override;

    // Hiding hides the bubble first.
    bool Show(bool show = true) override;
    wxSizer* CreateContent(wxWindow* window) override;
    void AfterContent() override;
    // Left edge of the parent's client area, centred on the anchor (the owner) vertically.
    wxPoint GetSlidePosition() override;
    // Sliding out hides the bubble at once.
    void Slide(bool open) override;
    // Hyperlinks go to the parent without closing the panel.
    void OnCommand(wxCommandEvent& event) override;
    // Over a task button of the open panel, with popups on: that task's bubble fades in; elsewhere
    // it fades out.
    void OnMouse(wxMouseEvent& event) override;

    // Anchors the panel to a window's place on the screen (its client origin and its size).
    void AnchorTo(wxWindow* anchor);
    // The open panel's height; its width stays.
    void SetPanelHeight(int height);
    // Fades the bubble to 254 or to 0, a step of the clock's milliseconds after each delay.
    void FadeInfoPanel(bool show, int delayMilliseconds);
    // A window of that id among the panel's descendants holds the screen point.
    bool ButtonContainsPoint(int id, const wxPoint& screenPoint) const;

    void SetPopups(bool popups) { m_Popups = popups; }
    bool GetPopups() const { return m_Popups; }
    // Whether the main window shows a task page, not the home page.
    void SetTaskPageShown(bool shown) { m_TaskPageShown = shown; }
    bool IsTaskPageShown() const { return m_TaskPageShown; }
    // Marked when the home page shows the panel open.
    void MarkOpen(bool open = true) { m_OpenMark = open; }
    bool IsMarkedOpen() const { return m_OpenMark; }
    // Whether the main window wants the panel shown; ShowWanted applies it.
    void SetWantedShown(bool shown) { m_WantedShown = shown; }
    bool IsWantedShown() const { return m_WantedShown; }
    // Shown only while wanted and not closed.
    void ShowWanted();

    VhwxPelto3SliderInfoPanel* GetInfoPanel() const { return m_InfoPanel; }
    VhwxSliderPanelFooter* GetFooter() const { return m_Footer; }
    int GetInfoAlpha() const { return m_InfoAlpha; }

private:
    VhwxSliderPanelFooter* m_Footer = nullptr;
    VhwxPelto3SliderInfoPanel* m_InfoPanel = nullptr;
    bool m_Popups = true;
    int m_InfoAlpha = 0;
    bool m_TaskPageShown = false;
    bool m_OpenMark = false;
    bool m_WantedShown = true;
};
