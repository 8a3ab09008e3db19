#pragma once

#include "VhwxTrackball.h"
#include "VhwxWinBase.h"

#include <wx/glcanvas.h>
#include <wx/timer.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// An OpenGL view of a colour set as a cloud of points in the unit cube, with wire cube, grid,
// marker cross and the drawing of a 3D scene script. Dragging turns it like a trackball, a
// release during a drag lets it spin on, dragging with the right button or Ctrl zooms.
// Everything but the rotation is compiled into one display list, so turning only replays it.
class Vhwx3DColorPane : public wxGLCanvas, public VhwxCommObject
{
public:
    struct Point
    {
        float red, green, blue, x, y, z;
    };
    enum Flags
    {
        kWireCube = 1,
        kMarker = 2,
        kGridLines = 4
    };
    // The list name of a view that has none yet.
    static constexpr unsigned kNoList = 1281;

    Vhwx3DColorPane(wxWindow* parent, int id, const wxSize& size, int32_t engineHandle);
    ~Vhwx3DColorPane() override;

    // The toolkit owns the view.
    void Release() override;
    int32_t HandleMessage(const VhCommMessage& message) override;

    // A view angle of 0 or less keeps the angle.
    void SetViewOptions(int flags, double viewAngle);
    void SetPointSize(float size);
    // Hexadecimal digits of 24-byte records: red, green, blue (0..255), x, y, z (0..1) as
    // little-endian floats.
    void SetPoints(const VhString& data);
    void RebuildList();
    // Draws into the list after everything else.
    virtual void DrawExtra() {}

    // Milliseconds of a steady clock; tests give their own.
    void SetClock(std::function<int64_t()> clock) { m_Clock = std::move(clock); }
    void SetViewAngle(float angle) { m_ViewAngle = angle; }

    wxGLContext* GetContext();
    const std::vector<Point>& GetPoints() const { return m_Points; }
    float GetPointSize() const { return m_PointSize; }
    int GetDrawMode() const { return m_DrawMode; }
    int GetColourMode() const { return m_ColourMode; }
    int GetDisplayFlags() const { return m_Flags; }
    float GetCameraDistance() const { return m_CameraDistance; }
    float GetViewAngle() const { return m_ViewAngle; }
    const VhQuaternion& GetRotation() const { return m_Rotation; }
    const std::vector<int32_t>& GetHiddenPoints() const { return m_Hidden; }
    bool IsSpinning() const { return m_SpinTimer.IsRunning(); }

protected:
    virtual void OnPaint(wxPaintEvent& event);
    virtual void OnSize(wxSizeEvent& event);
    virtual void OnMouse(wxMouseEvent& event);
    virtual void OnSpinTimer(wxTimerEvent& event);

private:
    void Render();
    void DrawDecorations();
    void DrawPoints();
    void Changed();
    bool ReadMarker(const VhString& text);

    std::vector<Point> m_Points;
    float m_CameraDistance = -5.0f;
    float m_PointSize = -1.0f;
    float m_Marker[3] = {0.0f, 0.0f, 0.0f};
    VhString m_Script;
    int m_Flags = 0;
    int m_DrawMode = 0;
    int m_ColourMode = 0;
    unsigned m_List = kNoList;
    // A list changed while the view was not on screen is compiled at the next paint.
    bool m_ListStale = false;
    wxTimer m_SpinTimer;
    int64_t m_LastDrag = 0;
    std::vector<int32_t> m_Hidden;
    int m_LastX = 0, m_LastY = 0;
    VhQuaternion m_Rotation;
    float m_ViewAngle = 45.0f;
    VhQuaternion m_SpinStep;
    std::unique_ptr<wxGLContext> m_Context;
    std::function<int64_t()> m_Clock;
};
