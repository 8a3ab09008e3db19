/*
 * Plays a graph script into a report writer, word by word. Run reads a command, takes its operands
 * from the same token stream and turns them into writer calls, with MapX and MapY converting
 * script coordinates to the chart's box. The current point, ranges, point size, background and
 * grid switch are kept between commands, so a command depends on those before it. A word that
 * matches no command is skipped. VhDrawGraphScript wraps the run in a saved writer state.
 */
#include "Graph2DocWriter.h"

#include "VhColors.h"
#include "VhDocWriter.h"
#include "VhError.h"
#include "VhGraphScript.h"
#include "VhScriptTokens.h"

#include <algorithm>
#include <cmath>

namespace
{
// Dots per inch of line widths and point sizes, as the graph panes draw them.
constexpr double kResolution = 100.0;

// Maps low..high linearly to 0..size and rounds by adding 0.5 before the cast: 5 in 0..10 with
// size 200 gives 100.5, hence 100. Values outside the range land outside the box and are not
// clamped. An empty range puts values above low at size and the others at 0.
int32_t ToBox(double value, double low, double high, int32_t size)
{
    if (high == low) return value > low ? size : 0;
    const double box = (value - low) / (high - low) * size + 0.5;
    // Casting NaN or a number beyond int32_t is undefined, so such results are replaced first.
    if (std::isnan(box) || box < -2147483648.0) return 0;
    if (box >= 2147483648.0) return size;
    return static_cast<int32_t>(box);
}

int32_t ColourValue(int32_t value)
{
    return std::clamp(value, 0, 255);
}

VhString RGBOption(int32_t red, int32_t green, int32_t blue)
{
    return VhString::Format("RGB %d %d %d", red, green, blue);
}

// The grid indices i with low < i x step < high, the first one past the truncated start so that
// a negative start that is no multiple of the step gets no line of its own; false when they are
// too many or too far from zero to count.
bool GridIndices(double low, double high, double step, int64_t& first, int64_t& last)
{
    const double from = std::trunc(low / step) + 1.0, to = std::trunc(high / step);
    // Checked before the casts, which need values that fit an int64_t.
    if (!VhGraphGridCountable(from, to)) return false;
    first = static_cast<int64_t>(from);
    last = static_cast<int64_t>(to);
    return true;
}
} // namespace

Graph2DocWriter::Graph2DocWriter(VhDocWriter* writer, int32_t width, int32_t height)
    : m_Writer(writer), m_Width(width), m_Height(height),
      m_Background(3, VhColorTypeRGB, 255.0, 255.0, 255.0)
{
    // Every other method uses the writer without a test and relies on this one.
    if (!writer) VH_THROW_MSG(VhPtrInvalid, "a chart needs a report writer");
}

int32_t Graph2DocWriter::MapX(double x) const
{
    return ToBox(x, m_XMin, m_XMax, m_Width);
}

int32_t Graph2DocWriter::MapY(double y) const
{
    return ToBox(y, m_YMin, m_YMax, m_Height);
}

void Graph2DocWriter::ApplyBackground()
{
    m_Writer->SetOption("Color", RGBOption(int32_t(m_Background[0]), int32_t(m_Background[1]),
                                           int32_t(m_Background[2])));
}

// Each axis takes the script's grid range when its maximum exceeds its minimum, and the visible
// range otherwise.
void Graph2DocWriter::DrawGrid()
{
    const bool xSet = m_GridXMax > m_GridXMin, ySet = m_GridYMax > m_GridYMin;
    const double x0 = xSet ? m_GridXMin : m_XMin, x1 = xSet ? m_GridXMax : m_XMax;
    const double y0 = ySet ? m_GridYMin : m_YMin, y1 = ySet ? m_GridYMax : m_YMax;
    // The negated comparison also turns away NaN limits, which a plain test for an empty range
    // would let through.
    if (!(x1 > x0 && y1 > y0) || !std::isfinite(x1 - x0) || !std::isfinite(y1 - y0)) return;
    double stepX = 0.0, stepY = 0.0;
    VhGraphGridSteps(x1 - x0, y1 - y0, stepX, stepY);
    // The grey depends on the grid index, so lines of the same index look alike on both axes.
    const auto line = [this](int64_t index, double ax, double ay, double bx, double by)
    {
        const int32_t grey = VhGraphGridGrey(double(index));
        m_Writer->SetOption("Color", RGBOption(grey, grey, grey));
        m_Writer->Move(MapX(ax), MapY(ay));
        m_Writer->Line(MapX(bx), MapY(by));
    };
    int64_t first = 0, last = 0;
    if (GridIndices(x0, x1, stepX, first, last))
        for (int64_t i = first; i <= last; ++i)
        {
            const double x = double(i) * stepX;
            // Lines on the border are left out. For 0..10 with step 2 the indices run from 1 to 5,
            // and index 5 gives x = 10, which is dropped here.
            if (x0 < x && x < x1) line(i, x, y0, x, y1);
        }
    if (GridIndices(y0, y1, stepY, first, last))
        for (int64_t j = first; j <= last; ++j)
        {
            const double y = double(j) * stepY;
            if (y0 < y && y < y1) line(j, x0, y, x1, y);
        }
    m_Writer->SetOption("Color", RGBOption(0, 0, 0));
    // The frame is drawn only when the script gave a grid range for both axes.
    if (xSet && ySet)
    {
        m_Writer->Move(MapX(x0), MapY(y0));
        m_Writer->Line(MapX(x0), MapY(y1));
        m_Writer->Line(MapX(x1), MapY(y1));
        m_Writer->Line(MapX(x1), MapY(y0));
        m_Writer->Line(MapX(x0), MapY(y0));
    }
}

void Graph2DocWriter::Clear()
{
    // The grid changes the writer's colour, so the state is saved to give the script its own
    // colour back afterwards.
    m_Writer->SaveState();
    ApplyBackground();
    if (m_Grid) DrawGrid();
    m_Writer->RestoreState();
}

// The current point is held in script units and mapped anew on each call, so it follows the ranges
// in force at that time.
void Graph2DocWriter::MoveToCurrent()
{
    m_Writer->Move(MapX(m_X), MapY(m_Y));
}

void Graph2DocWriter::Run(const VhString& script)
{
    VhScriptTokens tokens(script);
    VhString word;
    // Clips the script leaves open are closed at its end, and an "unclip" without a clip is
    // dropped, so the writer's graphic states stay paired.
    int32_t openClips = 0;
    const auto readPoint = [&tokens](double& x, double& y)
    {
        x = tokens.NextReal();
        y = tokens.NextReal();
    };
    while (tokens.Next(word, true))
    {
        if (word.CStr()[0] == '#')
        {
            tokens.SkipLine();
        }
        else if (word == "clear")
        {
            Clear();
            m_X = m_Y = 0.0;
            MoveToCurrent();
        }
        else if (word == "m")
        {
            readPoint(m_X, m_Y);
            MoveToCurrent();
        }
        else if (word == "l")
        {
            readPoint(m_X, m_Y);
            m_Writer->Line(MapX(m_X), MapY(m_Y));
        }
        else if (word == "f")
        {
            double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
            readPoint(x1, y1);
            readPoint(x2, y2);
            // The differences are taken in double because two mapped int32_t values can lie
            // further apart than int32_t holds. The width is negative when the second corner maps
            // left of the first.
            m_Writer->FillRect(MapX(x1), MapY(y1), double(MapX(x2)) - MapX(x1),
                               double(MapY(y2)) - MapY(y1));
            // The script's current point is not changed by a rectangle, so the writer is put back
            // on it.
            MoveToCurrent();
        }
        else if (word == "t")
        {
            VhString text;
            tokens.Next(text, true);
            double x = 0.0, y = 0.0;
            readPoint(x, y);
            m_Writer->DrawText(VhScriptText(text), MapX(x), MapY(y));
            MoveToCurrent();
        }
        else if (word == "p")
        {
            readPoint(m_X, m_Y);
            // Point sizes are converted from 100 to 72 units per inch: size 5 becomes 3.6.
            m_Writer->FillCircle(MapX(m_X), MapY(m_Y), 72.0 / kResolution * m_PointSize);
            MoveToCurrent();
        }
        else if (word == "ps")
        {
            m_PointSize = tokens.NextReal();
        }
        else if (word == "al")
        {
            // Alignment and angle are pane matters: the report writer anchors text itself.
            tokens.NextInteger();
            // The operands must be consumed even though they have no effect, or they would be
            // taken for the next commands.
            tokens.NextInteger();
        }
        else if (word == "rot")
        {
            tokens.NextInteger();
        }
        else if (word == "clip")
        {
            const int32_t x1 = tokens.NextInteger(), y1 = tokens.NextInteger();
            const int32_t x2 = tokens.NextInteger(), y2 = tokens.NextInteger();
            m_Writer->BeginClip(MapX(x1), MapY(y1), double(MapX(x2)) - MapX(x1),
                                double(MapY(y2)) - MapY(y1));
            ++openClips;
        }
        else if (word == "unclip")
        {
            if (openClips > 0)
            {
                m_Writer->EndClip();
                --openClips;
            }
        }
        else if (word == "c")
        {
            // Red and green are read in a declaration of their own because the evaluation order of
            // function arguments is not fixed. Only the last component may be read inside the
            // call.
            const int32_t red = tokens.NextInteger(), green = tokens.NextInteger();
            m_Writer->SetOption("Color", RGBOption(ColourValue(red), ColourValue(green),
                                                   ColourValue(tokens.NextInteger())));
        }
        else if (word == "bc")
        {
            const int32_t red = tokens.NextInteger(), green = tokens.NextInteger();
            m_Background = VhVector(3, VhColorTypeRGB, ColourValue(red), ColourValue(green),
                                    ColourValue(tokens.NextInteger()));
        }
        else if (word == "o")
        {
            // Opacity comes as 0..255 and is passed on as a fraction: 128 becomes "0.50".
            m_Writer->SetOption(
                "Alpha", VhString::Format("%.2f", ColourValue(tokens.NextInteger()) / 255.0));
        }
        else if (word == "lw")
        {
            m_Writer->SetOption(
                "LineWidth", VhString::Format("%.2f", 72.0 / kResolution * tokens.NextInteger()));
        }
        else if (word == "r")
        {
            // Affects only coordinates mapped from here on; what is already drawn stays where it
            // is.
            readPoint(m_XMin, m_YMin);
            readPoint(m_XMax, m_YMax);
        }
        else if (word == "gridrange")
        {
            readPoint(m_GridXMin, m_GridYMin);
            readPoint(m_GridXMax, m_GridYMax);
        }
        else if (word == "grid")
        {
            VhString state;
            // Any word other than "on", or the end of the script, switches the grid off. The
            // switch shows at the next "clear", which is what draws the grid.
            m_Grid = tokens.Next(state) && state == "on";
        }
        else if (word == "e")
        {
            tokens.NextReal();
        }
    }
    for (; openClips > 0; --openClips)
        m_Writer->EndClip();
}

void VhDrawGraphScript(VhDocWriter* writer, const VhString& script, int32_t width, int32_t height)
{
    // Constructed before the writer is used, so a null writer ends in the constructor's
    // VhPtrInvalid.
    Graph2DocWriter reader(writer, width, height);
    writer->SaveState();
    try
    {
        reader.Run(script);
    }
    catch (...)
    {
        // Restores the state on failure too, so that the save above keeps its counterpart, and
        // then passes the exception on unchanged.
        writer->RestoreState();
        throw;
    }
    writer->RestoreState();
}
