#pragma once

#include "VhObject.h"
#include "VhString.h"
#include "VhVector.h"

#include <cstdint>

class VhDocWriter;

// Draws a graph script, the same text the user interface shows in its graph panes, into a report
// writer's graphic of width x height points. Data coordinates map onto that box with y growing
// upwards; line widths and point sizes are dots at 100 per inch.
class Graph2DocWriter : public VhObject
{
public:
    // The writer is not owned and must outlive the reader.
    Graph2DocWriter(VhDocWriter* writer, int32_t width, int32_t height);

    void Run(const VhString& script);

    virtual void ApplyBackground();
    virtual void DrawGrid();

    // Box coordinates of a data value; a value without a finite place (empty range, infinite or
    // beyond the integer range) lands on the nearer edge of the box.
    int32_t MapX(double x) const;
    int32_t MapY(double y) const;

private:
    void Clear();
    // Painting ends the writer's path: the pen goes back to the current point, so that a line
    // after a point, a rectangle, a text or a clear starts where the graph pane starts it.
    void MoveToCurrent();

    VhDocWriter* m_Writer;
    int32_t m_Width;
    int32_t m_Height;
    double m_XMin = 0.0, m_XMax = 1.0;
    double m_YMin = 0.0, m_YMax = 1.0;
    double m_GridXMin = 0.0, m_GridXMax = 0.0, m_GridYMin = 0.0, m_GridYMax = 0.0;
    bool m_Grid = true;
    double m_PointSize = 2.0;
    double m_X = 0.0, m_Y = 0.0;
    VhVector m_Background;
};

// Draws the script with a reader of its own inside SaveState and RestoreState, so the colour,
// alpha and line width the script sets end with the chart.
void VhDrawGraphScript(VhDocWriter* writer, const VhString& script, int32_t width, int32_t height);
