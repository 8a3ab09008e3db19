#pragma once

#include "VhGraphScript.h"
#include "VhwxWinBase.h"

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/window.h>

#include <memory>

// A window that draws the chart of a graph script. The engine appends commands with VhGraphCmd;
// every paint runs the whole script into an off-screen bitmap. A left press reports the point in
// graph units with VhGraphPointSelected.
class VhwxGraphPane : public wxWindow, public VhwxCommObject
{
public:
    VhwxGraphPane(wxWindow* parent, int id, const wxSize& size, int32_t engineHandle);

    // The toolkit owns the pane.
    void Release() override;
    int32_t HandleMessage(const VhCommMessage& message) override;

    // Exactly "show" redraws at once and exactly "clear" empties the script; everything is
    // appended with a blank in front.
    void AddCommand(const VhString& command);
    void Clear();
    void SetRange(double xmin, double ymin, double xmax, double ymax);
    void MoveTo(double x, double y);
    void LineTo(double x, double y);
    void AddPoint(double x, double y);
    void SetColour(int red, int green, int blue);
    void Redraw();
    void SetGrid(bool on) { m_Reader->SetGrid(on); }
    bool GetGrid() const { return m_Reader->GetGrid(); }
    // A picture under the chart: a path, or the bare name of one of the program's pictures.
    void SetBackgroundImage(const wxString& path);
    void ClearBackgroundImage() { m_Background.reset(); }
    const VhString& GetScript() const { return m_Script; }
    // The chart as the next paint copies it to the screen: the whole script run on a bitmap of
    // the window's size.
    wxBitmap DrawChart();

    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;

protected:
    // A derived pane draws its own background or grid through its own reader.
    void SetReader(std::unique_ptr<VhGraphScript> reader) { m_Reader = std::move(reader); }
    virtual void OnPaint(wxPaintEvent& event);
    virtual void OnSize(wxSizeEvent& event);
    virtual void OnLeftDown(wxMouseEvent& event);

private:
    struct BackgroundImage
    {
        std::unique_ptr<wxImage> image;
        wxRect rect;
    };
    friend class VhwxGraphCanvas;

    void UpdatePixelRect();

    std::unique_ptr<BackgroundImage> m_Background;
    VhString m_Script;
    std::unique_ptr<VhGraphScript> m_Reader;
};
