/*
 * Turns a text script into drawing calls on a canvas: Paint sets the starting state, clears the
 * canvas and hands the script to Run, which reads command words together with their numbers. The
 * current point is held in graph units and mapped to pixels only when something is drawn, so the
 * range in force at that moment counts. Colours go through ApplyColour, which remembers the last
 * one so that ClearCanvas can put it back. SetPixelRect has to come before Paint, since the
 * default rectangle is empty and maps points to 0.
 */
#include "VhGraphScript.h"

#include "VhScriptTokens.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
// Far enough outside any canvas; keeps coordinates from huge or extreme ranges within int.
constexpr double kPixelLimit = 1.0e6;
// Larger fonts than this only exhaust the text renderer.
constexpr int32_t kMaxFontSize = 1000;
// A grid with more lines than this comes only from a degenerate range.
constexpr double kMaxGridLines = 10000.0;
// Grid indices beyond this no longer step by one in a double.
constexpr double kMaxGridIndex = 4503599627370496.0;

// Drops the fraction towards zero. NaN and infinity give 0 and the clamp holds the rest, because
// converting a double outside the int range is undefined.
int32_t Truncate(double value)
{
    if (!std::isfinite(value)) return 0;
    return static_cast<int32_t>(std::clamp(value, -kPixelLimit, kPixelLimit));
}

// Wraps into 0..255 for negative input too: 300 gives 44, and -1 gives 255.
int32_t Channel(int32_t value)
{
    return ((value % 256) + 256) % 256;
}

VhGraphColour GridColour(double index, int32_t alpha)
{
    const int32_t grey = VhGraphGridGrey(index);
    return {grey, grey, grey, alpha};
}
} // namespace

void VhGraphGridSteps(double width, double height, double& stepX, double& stepY)
{
    // The cast cuts towards zero: for 200 by 30 the logarithms 2.3 and 1.48 give 2 and 1, one
    // decade apart, so dy becomes 2 and both steps are 10. For 200 by 3 the exponents 2 and 0
    // stay, with steps 10 and 0.1.
    int32_t dx = static_cast<int32_t>(std::log10(width));
    int32_t dy = static_cast<int32_t>(std::log10(height));
    if (dx == dy - 1)
        dx = dy;
    else if (dy == dx - 1)
        dy = dx;
    stepX = std::pow(10.0, dx - 1);
    stepY = std::pow(10.0, dy - 1);
}

bool VhGraphGridCountable(double first, double last)
{
    return std::isfinite(first) && std::isfinite(last) && last - first <= kMaxGridLines &&
           std::abs(first) <= kMaxGridIndex && std::abs(last) <= kMaxGridIndex;
}

int32_t VhGraphGridGrey(double index)
{
    // Negative tens get 128 as well: fmod gives -0.0 for -20, which equals 0.0.
    return index == 0.0 ? 64 : std::fmod(index, 10.0) == 0.0 ? 128 : 192;
}

void VhGraphScript::SetPixelRect(int32_t width, int32_t height)
{
    m_Left = 0;
    m_Top = 0;
    m_Right = width;
    // Bottom is the larger pixel value, which makes m_Top - m_Bottom negative in ToPixelY and so
    // turns graph y upwards.
    m_Bottom = height;
    m_Width = width;
    m_Height = height;
}

void VhGraphScript::SetRange(double xmin, double ymin, double xmax, double ymax)
{
    m_XMin = xmin;
    m_YMin = ymin;
    m_XMax = xmax;
    m_YMax = ymax;
}

void VhGraphScript::ResetRange()
{
    SetRange(0.0, 0.0, 1.0, 1.0);
    // Equal ends count as unset in DrawGrid, which then falls back to the graph range.
    m_GridX1 = m_GridX2 = m_GridY1 = m_GridY2 = 0.0;
}

int32_t VhGraphScript::ToPixelX(double x) const
{
    if (m_XMax == m_XMin) return 0;
    // The 0.5 makes Truncate round positive results to the nearest pixel: with 200 pixels and
    // range 0..1, x = 0.25 gives 50.5 and so 50.
    return Truncate((x - m_XMin) / (m_XMax - m_XMin) * (m_Right - m_Left) + m_Left + 0.5);
}

int32_t VhGraphScript::ToPixelY(double y) const
{
    if (m_YMax == m_YMin) return 0;
    // With 100 pixels and range 0..1, y = 0.25 gives 0.25 * -100 + 100 + 0.5 = 75.5, so pixel 75,
    // a quarter of the way up.
    return Truncate((y - m_YMin) / (m_YMax - m_YMin) * (m_Top - m_Bottom) + m_Bottom + 0.5);
}

double VhGraphScript::ToGraphX(int32_t px) const
{
    if (m_Right == m_Left) return 0.0;
    // The cast to double prevents an integer division: pixel 50 of 200 gives 0.25 of the range,
    // not 0.
    return m_XMin + double(px - m_Left) / (m_Right - m_Left) * (m_XMax - m_XMin);
}

double VhGraphScript::ToGraphY(int32_t py) const
{
    if (m_Top == m_Bottom) return 0.0;
    return m_YMin + double(py - m_Bottom) / (m_Top - m_Bottom) * (m_YMax - m_YMin);
}

void VhGraphScript::ApplyColour(VhGraphCanvas& canvas, const VhGraphColour& colour)
{
    m_Applied = colour;
    canvas.SetColour(colour);
    // SetFont carries the colour too, so the font goes out again with the new one.
    canvas.SetFont(m_FontSize, m_FontWeight, colour);
}

void VhGraphScript::DrawBackground(VhGraphCanvas& canvas)
{
    ApplyColour(canvas, m_Background);
    canvas.Rectangle(0, 0, m_Width, m_Height);
    canvas.BackgroundImage();
}

void VhGraphScript::LineTo(VhGraphCanvas& canvas, double x, double y)
{
    // Both ends are mapped here, so an "r" between "m" and "l" also shifts the pixel at which the
    // line starts.
    canvas.Line(ToPixelX(m_X), ToPixelY(m_Y), ToPixelX(x), ToPixelY(y));
    m_X = x;
    m_Y = y;
}

void VhGraphScript::DrawGrid(VhGraphCanvas& canvas)
{
    const bool xSet = m_GridX2 > m_GridX1;
    const bool ySet = m_GridY2 > m_GridY1;
    const double x0 = xSet ? m_GridX1 : m_XMin, x1 = xSet ? m_GridX2 : m_XMax;
    const double y0 = ySet ? m_GridY1 : m_YMin, y1 = ySet ? m_GridY2 : m_YMax;
    // A reversed or empty range draws no grid and never reaches the logarithms in
    // VhGraphGridSteps, which need extents above 0.
    if (!std::isfinite(x1 - x0) || !std::isfinite(y1 - y0) || x1 <= x0 || y1 <= y0) return;
    double stepX = 0.0, stepY = 0.0;
    VhGraphGridSteps(x1 - x0, y1 - y0, stepX, stepY);
    const int32_t alpha = m_Colour.alpha;
    // A line's place is index times step, which avoids the drift of adding the step repeatedly.
    // For 0..1 the step is 0.1 and the indices run from 0 to 10; the strict test in the loop drops
    // both ends and leaves nine lines.
    const double iFirst = std::trunc(x0 / stepX), iLast = std::trunc(x1 / stepX);
    if (VhGraphGridCountable(iFirst, iLast))
    {
        for (double i = iFirst; i <= iLast; ++i)
        {
            const double v = i * stepX;
            if (!(x0 < v && v < x1)) continue;
            ApplyColour(canvas, GridColour(i, alpha));
            // LineTo starts at the current point, so that is put on the line's first end.
            m_X = v;
            m_Y = y0;
            LineTo(canvas, v, y1);
        }
    }
    const double jFirst = std::trunc(y0 / stepY), jLast = std::trunc(y1 / stepY);
    if (VhGraphGridCountable(jFirst, jLast))
    {
        for (double j = jFirst; j <= jLast; ++j)
        {
            const double h = j * stepY;
            if (!(y0 < h && h < y1)) continue;
            ApplyColour(canvas, GridColour(j, alpha));
            m_X = x0;
            m_Y = h;
            LineTo(canvas, x1, h);
        }
    }
    ApplyColour(canvas, {0, 0, 0, alpha});
    // The frame appears only when both axes have a grid range; the four calls chain through the
    // current point back to the start.
    if (xSet && ySet)
    {
        m_X = x0;
        m_Y = y0;
        LineTo(canvas, x0, y1);
        LineTo(canvas, x1, y1);
        LineTo(canvas, x1, y0);
        LineTo(canvas, x0, y0);
    }
}

void VhGraphScript::ClearCanvas(VhGraphCanvas& canvas)
{
    m_X = m_Y = 0.0;
    // DrawBackground and DrawGrid overwrite m_Applied, so the drawing colour is saved first; a
    // "clear" in mid-script then leaves it as it was.
    const VhGraphColour remembered = m_Applied;
    DrawBackground(canvas);
    if (m_Grid) DrawGrid(canvas);
    ApplyColour(canvas, remembered);
}

void VhGraphScript::Paint(const VhString& script, VhGraphCanvas& canvas)
{
    m_FontSize = 6;
    m_FontWeight = 400;
    canvas.SetPenWidth(m_PenWidth);
    // Black reaches the canvas and m_Applied only; m_Colour keeps the colour of an earlier run,
    // which the font commands use.
    ApplyColour(canvas, {0, 0, 0, 255});
    // Has to precede ResetRange: this clear draws its grid with the ranges left by the last script
    // or by SetRange.
    ClearCanvas(canvas);
    ResetRange();
    m_X = m_Y = 0.0;
    m_PointRadius = 2.0;
    m_HAlign = 0;
    m_VAlign = 3;
    m_Rotation = 0;
    Run(script, canvas);
}

void VhGraphScript::DrawText(VhGraphCanvas& canvas, const VhString& text, double x, double y)
{
    double width = 0.0, height = 0.0;
    canvas.MeasureText(text, width, height);
    const int32_t w = Truncate(width + 0.5), h = Truncate(height + 0.5);
    int32_t px = ToPixelX(x), py = ToPixelY(y);
    // 1 puts the text's right edge on the point, 2 its centre, other values its left edge.
    // Vertically 2 centres, 3 puts the bottom edge there, other values the top.
    const int32_t shiftH = m_HAlign == 1 ? -w : m_HAlign == 2 ? -(w / 2) : 0;
    const int32_t shiftV = m_VAlign == 2 ? -(h / 2) : m_VAlign == 3 ? -h : 0;
    if (m_Rotation == 90)
    {
        // Turned text runs upwards, so the shift along it goes to y with its sign reversed. A
        // centred text 40 wide starts 20 pixels below the point, where the unturned one starts 20
        // to the left.
        py -= shiftH;
        px += shiftV;
    }
    else
    {
        px += shiftH;
        py += shiftV;
    }
    canvas.Text(text, px, py, m_Rotation * std::numbers::pi / 180.0);
}

// A word that matches no command is passed over, and so are surplus numbers after a command.
void VhGraphScript::Run(const VhString& script, VhGraphCanvas& canvas)
{
    VhScriptTokens tokens(script);
    VhString word;
    while (tokens.Next(word, true))
    {
        const char* w = word.CStr();
        if (w[0] == '#')
        {
            tokens.SkipLine();
        }
        else if (word == "clear")
        {
            ClearCanvas(canvas);
        }
        else if (word == "m")
        {
            m_X = tokens.NextReal();
            m_Y = tokens.NextReal();
        }
        else if (word == "l")
        {
            // Read in a statement of its own, because C++ leaves the order in which call arguments
            // are evaluated open.
            const double x = tokens.NextReal();
            LineTo(canvas, x, tokens.NextReal());
        }
        else if (word == "f")
        {
            const double x1 = tokens.NextReal(), y1 = tokens.NextReal();
            const double x2 = tokens.NextReal(), y2 = tokens.NextReal();
            // The larger graph y is the smaller pixel y, hence min for the top. On 100 by 100
            // pixels with range 0..1, "f 0.1 0.2 0.5 0.8" gives left 10, top 20, width 40, height
            // 60.
            const int32_t left = ToPixelX(x1), top = std::min(ToPixelY(y1), ToPixelY(y2));
            canvas.Rectangle(left, top, ToPixelX(x2) - left,
                             std::max(ToPixelY(y1), ToPixelY(y2)) - top);
        }
        else if (word == "fw")
        {
            const int32_t weight = tokens.NextInteger();
            if (weight >= 0)
            {
                m_FontWeight = weight == 91 ? 300 : weight == 92 ? 700 : 400;
                canvas.SetFont(m_FontSize, m_FontWeight, m_Colour);
            }
        }
        else if (word == "fs")
        {
            const int32_t size = tokens.NextInteger();
            if (size >= 0)
            {
                // 0 stands for the default size 6; a negative size never gets here and leaves the
                // font alone.
                m_FontSize = size == 0 ? 6 : std::min(size, kMaxFontSize);
                canvas.SetFont(m_FontSize, m_FontWeight, m_Colour);
            }
        }
        else if (word == "ft")
        {
            canvas.SetFont(m_FontSize, m_FontWeight, m_Colour);
        }
        else if (word == "t")
        {
            VhString text;
            tokens.Next(text, true);
            const double x = tokens.NextReal();
            DrawText(canvas, VhScriptText(text), x, tokens.NextReal());
        }
        else if (word == "p")
        {
            m_X = tokens.NextReal();
            m_Y = tokens.NextReal();
            // Radius 2 gives a box of 5 pixels, two on either side of the point's own pixel.
            const int32_t r = Truncate(m_PointRadius), d = Truncate(2.0 * m_PointRadius + 1.0);
            canvas.Ellipse(ToPixelX(m_X) - r, ToPixelY(m_Y) - r, d, d);
        }
        else if (word == "ps")
        {
            m_PointRadius = std::clamp(tokens.NextReal(), -kPixelLimit, kPixelLimit);
        }
        else if (word == "al")
        {
            m_HAlign = tokens.NextInteger();
            m_VAlign = tokens.NextInteger();
        }
        else if (word == "rot")
        {
            m_Rotation = tokens.NextInteger();
        }
        else if (word == "clip")
        {
            const int32_t x1 = ToPixelX(tokens.NextInteger()), y1 = ToPixelY(tokens.NextInteger());
            const int32_t x2 = ToPixelX(tokens.NextInteger()), y2 = ToPixelY(tokens.NextInteger());
            // The corners may come in either order, so the box is built from the minima and the
            // absolute differences.
            canvas.Clip(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1));
        }
        else if (word == "unclip")
        {
            canvas.Unclip();
        }
        else if (word == "c")
        {
            const int32_t red = tokens.NextInteger(), green = tokens.NextInteger();
            m_Colour = {Channel(red), Channel(green), Channel(tokens.NextInteger()),
                        m_Colour.alpha};
            ApplyColour(canvas, m_Colour);
        }
        else if (word == "bc")
        {
            const int32_t red = tokens.NextInteger(), green = tokens.NextInteger();
            // Stored only; the new background shows at the next clear.
            m_Background = {Channel(red), Channel(green), Channel(tokens.NextInteger()),
                            m_Background.alpha};
        }
        else if (word == "o")
        {
            m_Colour.alpha = Channel(tokens.NextInteger());
            ApplyColour(canvas, m_Colour);
        }
        else if (word == "bo")
        {
            m_Background.alpha = Channel(tokens.NextInteger());
        }
        else if (word == "lw")
        {
            m_PenWidth = tokens.NextInteger();
            canvas.SetPenWidth(m_PenWidth);
        }
        else if (word == "r")
        {
            const double x1 = tokens.NextReal(), y1 = tokens.NextReal();
            const double x2 = tokens.NextReal(), y2 = tokens.NextReal();
            SetRange(x1, y1, x2, y2);
        }
        else if (word == "e")
        {
            // The number is read and dropped, so that it is not taken for the next command word.
            tokens.NextReal();
        }
        else if (word == "poly")
        {
            const int32_t count = tokens.NextInteger();
            std::vector<std::pair<int32_t, int32_t>> points;
            for (int32_t i = 0; i < count; ++i)
            {
                // Every point past the end of the script is (0, 0); one of them draws the same.
                const bool atEnd = tokens.AtEnd();
                const double x = tokens.NextReal();
                points.emplace_back(ToPixelX(x), ToPixelY(tokens.NextReal()));
                if (atEnd) break;
            }
            if (!points.empty()) canvas.Polygon(points);
        }
        else if (word == "grid")
        {
            VhString state;
            // Anything but "on", a missing word included, turns the grid off; the change shows at
            // the next clear.
            m_Grid = tokens.Next(state) && state == "on";
        }
        else if (word == "gridrange")
        {
            // Takes effect at the next "clear" in this script, or else at the clear that opens the
            // next Paint, before ResetRange wipes it.
            m_GridX1 = tokens.NextReal();
            m_GridY1 = tokens.NextReal();
            m_GridX2 = tokens.NextReal();
            m_GridY2 = tokens.NextReal();
        }
    }
}
