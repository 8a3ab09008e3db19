#pragma once

#include "VhString.h"

#include <cstdint>
#include <utility>
#include <vector>

struct VhGraphColour
{
    int32_t red = 0, green = 0, blue = 0, alpha = 255;
    bool operator==(const VhGraphColour&) const = default;
};

// The grid steps of a range of the given width and height (both above 0): a power of ten a
// decade below each extent, the two exponents made equal when they lie one decade apart.
void VhGraphGridSteps(double width, double height, double& stepX, double& stepY);
// True when the grid indices first .. last can be stepped through one at a time: few enough
// for a grid, and near enough to zero for a double to count them.
bool VhGraphGridCountable(double first, double last);
// The grey of grid line k (at k times the step): the zero line darkest, every tenth line darker.
int32_t VhGraphGridGrey(double index);

// What a graph script draws on, in whole pixels with y growing downwards. Every operation does
// nothing here, so a canvas overrides only what it shows.
class VhGraphCanvas
{
public:
    virtual ~VhGraphCanvas() = default;
    // Brush, pen and text take the colour.
    virtual void SetColour(const VhGraphColour&) {}
    virtual void SetPenWidth(int32_t) {}
    // Point size and weight (300 light, 400 normal, 700 bold), the text in the colour.
    virtual void SetFont(int32_t, int32_t, const VhGraphColour&) {}
    virtual void Line(int32_t, int32_t, int32_t, int32_t) {}
    // Filled with the brush and outlined with the pen.
    virtual void Rectangle(int32_t, int32_t, int32_t, int32_t) {}
    virtual void Ellipse(int32_t, int32_t, int32_t, int32_t) {}
    // Closed, filled by the odd-even rule and outlined.
    virtual void Polygon(const std::vector<std::pair<int32_t, int32_t>>&) {}
    virtual void MeasureText(const VhString&, double& width, double& height)
    {
        width = height = 0.0;
    }
    // The text's box has its top-left corner at the point, turned counter-clockwise by the angle.
    virtual void Text(const VhString&, int32_t, int32_t, double) {}
    // Intersected with the clip in force.
    virtual void Clip(int32_t, int32_t, int32_t, int32_t) {}
    virtual void Unclip() {}
    // Drawn over the background colour when the canvas is cleared.
    virtual void BackgroundImage() {}
};

// The reader of graph scripts and the drawing state that persists between runs: colours, grid
// flag and pen width persist, the rest is reset at every run.
class VhGraphScript
{
public:
    virtual ~VhGraphScript() = default;

    // The pixel rectangle onto which the graph range maps; the canvas is width x height.
    void SetPixelRect(int32_t width, int32_t height);
    void SetRange(double xmin, double ymin, double xmax, double ymax);
    // Range 0..1 in both axes and no grid range.
    void ResetRange();
    void SetGrid(bool on) { m_Grid = on; }
    bool GetGrid() const { return m_Grid; }

    // Clears the canvas with the state as it stands, resets the run state and runs the script.
    void Paint(const VhString& script, VhGraphCanvas& canvas);
    void Run(const VhString& script, VhGraphCanvas& canvas);

    int32_t ToPixelX(double x) const;
    int32_t ToPixelY(double y) const;
    double ToGraphX(int32_t px) const;
    double ToGraphY(int32_t py) const;

    const VhGraphColour& GetColour() const { return m_Colour; }
    const VhGraphColour& GetBackgroundColour() const { return m_Background; }

protected:
    // Background colour (and image) over the whole canvas.
    virtual void DrawBackground(VhGraphCanvas& canvas);
    virtual void DrawGrid(VhGraphCanvas& canvas);
    void ApplyColour(VhGraphCanvas& canvas, const VhGraphColour& colour);
    void ClearCanvas(VhGraphCanvas& canvas);
    void LineTo(VhGraphCanvas& canvas, double x, double y);
    void DrawText(VhGraphCanvas& canvas, const VhString& text, double x, double y);

private:
    double m_XMin = 0.0, m_XMax = 1.0, m_YMin = 0.0, m_YMax = 1.0;
    double m_GridX1 = 0.0, m_GridX2 = 0.0, m_GridY1 = 0.0, m_GridY2 = 0.0;
    int32_t m_Left = 0, m_Bottom = 0, m_Right = 0, m_Top = 0;
    int32_t m_Width = 0, m_Height = 0;
    double m_X = 0.0, m_Y = 0.0;
    bool m_Grid = true;
    double m_PointRadius = 2.0;
    int32_t m_HAlign = 0, m_VAlign = 3, m_Rotation = 0;
    int32_t m_FontSize = 6, m_FontWeight = 400, m_PenWidth = 1;
    VhGraphColour m_Colour;
    VhGraphColour m_Background{255, 255, 255, 255};
    VhGraphColour m_Applied;
};
