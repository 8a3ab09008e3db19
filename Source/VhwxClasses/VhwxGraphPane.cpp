/*
 * Collects graph commands in a text script and turns the whole script into a picture at each
 * paint. AddCommand appends both the engine's text from HandleMessage and the commands that the
 * drawing methods format. DrawChart lets the reader run the script, and the reader calls back into
 * VhwxGraphCanvas, which draws with a wxGraphicsContext. The reader also converts a click back to
 * graph units, so its pixel rectangle has to follow the window's size.
 */
#include "VhwxGraphPane.h"

#include "VhCommandNames.h"
#include "VhwxProgramFiles.h"
#include "VhwxUtils.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/graphics.h>
#include <wx/settings.h>

#include <algorithm>
#include <vector>

// Draws the reader's calls with the toolkit's vector graphics on the pane's off-screen bitmap.
class VhwxGraphCanvas : public VhGraphCanvas
{
public:
    // The font is a copy, so changes made by a script end with that one drawing. Pane and context
    // are only referenced and must outlive the canvas.
    VhwxGraphCanvas(VhwxGraphPane& pane, wxGraphicsContext& context, const wxFont& font)
        : m_Pane(pane), m_Context(context), m_Font(font)
    {
    }

    void SetColour(const VhGraphColour& colour) override
    {
        // One colour serves filling, outline and text. The pen is built anew with the stored
        // width, which would otherwise be lost with each change of colour.
        m_Colour = wxColour(colour.red, colour.green, colour.blue, colour.alpha);
        m_Context.SetBrush(wxBrush(m_Colour));
        m_Context.SetPen(wxPen(m_Colour, m_PenWidth));
        m_Context.SetFont(m_Font, m_Colour);
    }
    void SetPenWidth(int32_t width) override
    {
        m_PenWidth = std::clamp(width, 0, 1000);
        m_Context.SetPen(wxPen(m_Colour, m_PenWidth));
    }
    void SetFont(int32_t size, int32_t weight, const VhGraphColour& colour) override
    {
        m_Font.SetPointSize(size);
        m_Font.SetWeight(weight == 300   ? wxFONTWEIGHT_LIGHT
                         : weight == 700 ? wxFONTWEIGHT_BOLD
                                         : wxFONTWEIGHT_NORMAL);
        // This colour reaches the text only: brush and pen keep m_Colour, and the next SetColour
        // recolours the text as well.
        m_Context.SetFont(m_Font, wxColour(colour.red, colour.green, colour.blue, colour.alpha));
    }
    void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override
    {
        m_Context.StrokeLine(x1, y1, x2, y2);
    }
    void Rectangle(int32_t x, int32_t y, int32_t width, int32_t height) override
    {
        m_Context.DrawRectangle(x, y, width, height);
    }
    void Ellipse(int32_t x, int32_t y, int32_t width, int32_t height) override
    {
        m_Context.DrawEllipse(x, y, width, height);
    }
    void Polygon(const std::vector<std::pair<int32_t, int32_t>>& points) override
    {
        // Needs at least one point, because the first one starts the path.
        wxGraphicsPath path = m_Context.CreatePath();
        path.MoveToPoint(points[0].first, points[0].second);
        for (size_t i = 1; i < points.size(); ++i)
            path.AddLineToPoint(points[i].first, points[i].second);
        path.CloseSubpath();
        // Under the odd-even rule, a region that a self-crossing outline encloses twice stays
        // unfilled.
        m_Context.DrawPath(path, wxODDEVEN_RULE);
    }
    void MeasureText(const VhString& text, double& width, double& height) override
    {
        m_Context.GetTextExtent(VhToWxString(text), &width, &height);
    }
    void Text(const VhString& text, int32_t x, int32_t y, double angle) override
    {
        // The overload with an angle takes radians.
        if (angle == 0.0)
            m_Context.DrawText(VhToWxString(text), x, y);
        else
            m_Context.DrawText(VhToWxString(text), x, y, angle);
    }
    void Clip(int32_t x, int32_t y, int32_t width, int32_t height) override
    {
        m_Context.Clip(x, y, width, height);
    }
    void Unclip() override { m_Context.ResetClip(); }
    void BackgroundImage() override
    {
        const auto& record = m_Pane.m_Background;
        if (!record || !record->image || !record->image->IsOk()) return;
        const wxRect& rect = record->rect;
        if (rect.width <= 0 || rect.height <= 0 || rect.width - rect.x <= 0) return;
        // Scaled from the stored original at each paint, so repeated resizing does not wear the
        // picture down.
        const wxBitmap bitmap(
            record->image->Scale(rect.width - rect.x, rect.height, wxIMAGE_QUALITY_HIGH));
        // The image's bottom edge sets its place: with y 0 and height 300 in a pane 300 high, 0 +
        // 300 - 300 puts it at the top.
        m_Context.DrawBitmap(bitmap, rect.x, rect.y + rect.height - m_Pane.GetSize().y, rect.width,
                             rect.height);
    }

private:
    VhwxGraphPane& m_Pane;
    wxGraphicsContext& m_Context;
    wxFont m_Font;
    wxColour m_Colour = *wxBLACK;
    int m_PenWidth = 1;
};

VhwxGraphPane::VhwxGraphPane(wxWindow* parent, int id, const wxSize& size, int32_t engineHandle)
    : wxWindow(parent, id, wxDefaultPosition, size, 0, "panel"), VhwxCommObject(engineHandle),
      m_Reader(std::make_unique<VhGraphScript>())
{
    // wxWidgets then leaves the background to the paint handler and does not erase it first, which
    // avoids flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_Reader->SetPixelRect(size.x, size.y);
    Bind(wxEVT_PAINT, [this](wxPaintEvent& event) { OnPaint(event); });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) { OnSize(event); });
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) { OnLeftDown(event); });
}

void VhwxGraphPane::Release()
{
    // Gives up a reference only while another one remains, so this method never drops the last
    // one.
    if (GetRefCount() > 1) VhwxCommObject::Release();
}

int32_t VhwxGraphPane::HandleMessage(const VhCommMessage& message)
{
    if (!IsBeingDeleted() && message.GetCommand() == VhGraphCmd) AddCommand(message.GetText());
    return 0;
}

void VhwxGraphPane::AddCommand(const VhString& command)
{
    m_Script += " ";
    m_Script += command;
    // The test sees this one command, not the script: "show" inside a longer text is merely
    // appended. A plain "show" stays in the script, while "clear" goes with the rest, since it was
    // appended before Clear runs.
    if (command == "show")
        Redraw();
    else if (command == "clear")
        Clear();
}

void VhwxGraphPane::Clear()
{
    // SetRange writes to the reader too, so emptying the script alone would leave that range in
    // force.
    m_Reader->ResetRange();
    m_Script = VhString();
}

void VhwxGraphPane::SetRange(double xmin, double ymin, double xmax, double ymax)
{
    // Setting the reader directly lets the range count at once for converting clicks; the command
    // repeats it whenever the script runs.
    m_Reader->SetRange(xmin, ymin, xmax, ymax);
    AddCommand(VhString::Format("r %f %f %f %f", xmin, ymin, xmax, ymax));
}

void VhwxGraphPane::MoveTo(double x, double y)
{
    // The script keeps six decimals: 0.0000004 is stored as 0.000000, so very small units need
    // scaling beforehand.
    AddCommand(VhString::Format("m %f %f", x, y));
}

void VhwxGraphPane::LineTo(double x, double y)
{
    AddCommand(VhString::Format("l %f %f", x, y));
}

void VhwxGraphPane::AddPoint(double x, double y)
{
    AddCommand(VhString::Format("p %f %f", x, y));
}

void VhwxGraphPane::SetColour(int red, int green, int blue)
{
    AddCommand(VhString::Format("c %d %d %d", red, green, blue));
}

void VhwxGraphPane::Redraw()
{
    // Refresh only marks the window as stale; Update paints it before returning, without waiting
    // for the event loop.
    Refresh(false);
    Update();
}

void VhwxGraphPane::SetBackgroundImage(const wxString& path)
{
    // The old record goes first, so when no file is found the pane shows no picture instead of the
    // previous one.
    m_Background = std::make_unique<BackgroundImage>();
    m_Background->rect = wxRect(GetClientAreaOrigin(), GetClientSize());
    // A bare name is one of the program's pictures, found beside the program whatever the
    // current folder.
    const wxString found = VhToWxString(VhFindProgramFile(VhPathFromWxString(path)).GetPath());
    if (!found.empty() && wxFileName::FileExists(found))
        m_Background->image = std::make_unique<wxImage>(found);
}

void VhwxGraphPane::DoSetSize(int x, int y, int width, int height, int sizeFlags)
{
    // The base has to resize first, because the sizes read below are the new ones.
    wxWindow::DoSetSize(x, y, width, height, sizeFlags);
    const wxSize size = GetSize();
    m_Reader->SetPixelRect(size.x, size.y);
    const wxRect client(GetClientAreaOrigin(), GetClientSize());
    if (m_Background && m_Background->rect != client) m_Background->rect = client;
}

void VhwxGraphPane::UpdatePixelRect()
{
    wxSize size = GetSize();
    // Before the first layout the window may have no size; its least size then gives the reader a
    // rectangle to map to.
    if (size.x == 0 && size.y == 0) size = GetMinSize();
    m_Reader->SetPixelRect(size.x, size.y);
}

wxBitmap VhwxGraphPane::DrawChart()
{
    UpdatePixelRect();
    const wxSize size = GetSize();
    if (size.x <= 0 || size.y <= 0) return wxBitmap();
    wxBitmap bitmap(size);
    wxMemoryDC memory(bitmap);
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetPointSize(6);
    memory.SetFont(font);
    std::unique_ptr<wxGraphicsContext> context(wxGraphicsContext::Create(memory));
    if (context)
    {
        VhwxGraphCanvas canvas(*this, *context, font);
        m_Reader->Paint(m_Script, canvas);
    }
    // The order matters: destroying the context completes its drawing on the bitmap, and only then
    // may the bitmap be taken out of the DC for use elsewhere.
    context.reset();
    memory.SelectObject(wxNullBitmap);
    return bitmap;
}

void VhwxGraphPane::OnPaint(wxPaintEvent&)
{
    // Created even when there is no chart to draw, because a paint handler must make a wxPaintDC
    // for the window to count as painted.
    wxPaintDC screen(this);
    const wxBitmap chart = DrawChart();
    if (chart.IsOk()) screen.DrawBitmap(chart, 0, 0);
}

void VhwxGraphPane::OnSize(wxSizeEvent&)
{
    UpdatePixelRect();
    Refresh(true);
    Update();
}

void VhwxGraphPane::OnLeftDown(wxMouseEvent& event)
{
    const wxPoint point = event.GetPosition();
    const wxSize size = GetSize();
    if (point.x < 0 || point.x >= size.x || point.y < 0 || point.y > size.y) return;
    const VhString text =
        VhString::Format("%f %f", m_Reader->ToGraphX(point.x), m_Reader->ToGraphY(point.y));
    SendToApp(VhCommMessage(VhGraphPointSelected, GetPartner(), 0, text, 0));
}
