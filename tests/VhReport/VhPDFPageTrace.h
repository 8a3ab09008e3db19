/*
 * Runs mutool on one page of a PDF and turns its line-based trace into lists of text runs, line
 * segments and filled boxes that a test can query. ReadPageTrace walks the output once as a small
 * state machine: an opening tag sets the matrix, colour and kind, and the point and glyph lines
 * after it are mapped through that matrix and gathered. Runs and paths take their order from one
 * shared counter, so comparing two order values tells which was drawn first. The small helpers
 * pick attributes out of a line, undo XML escapes and apply the matrices.
 */
#pragma once

// What a page draws, as mupdf's `mutool trace` reports it: the runs of text with their boxes and
// the stroked and filled paths, in drawing order and in device space (points, y down from the top
// of the page). Layout tests compare these rectangles instead of rendered pixels.
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace vhpagetrace
{
struct Box
{
    double left = 0, top = 0, right = 0, bottom = 0;

    bool Intersects(const Box& other) const
    {
        // Strict comparisons, so boxes that merely share an edge do not intersect; Contains is
        // inclusive, so a box contains itself.
        return left < other.right && other.left < right && top < other.bottom &&
               other.top < bottom;
    }
    bool Contains(const Box& other) const
    {
        return left <= other.left && other.right <= right && top <= other.top &&
               other.bottom <= bottom;
    }
};

struct TextRun
{
    std::string text;
    // From the baseline up by the font's cap height (0.7 em) and down by its descent (0.2 em).
    Box box;
    int order = 0;
};

struct Segment
{
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::string color;
    int order = 0;

    // Whether the segment passes through the box (sampled finely enough for text boxes).
    bool Crosses(const Box& box) const
    {
        // The 201 samples include both end points, spaced 1/200 of the length apart: 3 points on a
        // 600 point line. A segment running exactly along an edge of the box does not count as
        // crossing.
        for (int i = 0; i <= 200; ++i)
        {
            const double t = i / 200.0;
            const double x = x1 + t * (x2 - x1), y = y1 + t * (y2 - y1);
            if (x > box.left && x < box.right && y > box.top && y < box.bottom) return true;
        }
        return false;
    }
};

struct Fill
{
    Box box;
    std::string color;
    int order = 0;
};

struct PageTrace
{
    std::vector<TextRun> texts;
    std::vector<Segment> strokes;
    std::vector<Fill> fills;

    // Matches the whole run, not a part of it. The pointers refer into texts, so they hold only
    // while this PageTrace lives and texts is unchanged.
    std::vector<const TextRun*> Texts(const std::string& text) const
    {
        std::vector<const TextRun*> found;
        for (const TextRun& run : texts)
            if (run.text == text) found.push_back(&run);
        return found;
    }
};

inline std::string Attribute(const std::string& line, const std::string& name)
{
    // The leading space keeps a short name such as x from matching the tail of a longer attribute
    // name.
    const std::string key = " " + name + "=\"";
    const size_t at = line.find(key);
    if (at == std::string::npos) return std::string();
    const size_t from = at + key.size();
    return line.substr(from, line.find('"', from) - from);
}

inline std::string Unescaped(std::string text)
{
    // The ampersand must come last: "&amp;lt;" then ends as the literal "&lt;", where decoding it
    // first would go on to give "<".
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, character] : entities)
        for (size_t at; (at = text.find(entity)) != std::string::npos;)
            text.replace(at, std::string(entity).size(), character);
    return text;
}

// The six numbers of a transform attribute.
inline std::vector<double> Matrix(const std::string& text)
{
    std::istringstream numbers(text);
    std::vector<double> m;
    for (double v; numbers >> v;)
        m.push_back(v);
    // A missing or malformed attribute falls back to the identity, so callers can index all six
    // entries.
    if (m.size() != 6) m = {1, 0, 0, 1, 0, 0};
    return m;
}

inline void Apply(const std::vector<double>& m, double x, double y, double& outX, double& outY)
{
    // With m = 1 0 0 -1 0 842, the point (10, 800) maps to (10, 42): m[4] and m[5] hold the shift.
    outX = m[0] * x + m[2] * y + m[4];
    outY = m[1] * x + m[3] * y + m[5];
}

// Page numbers count from 1.
inline PageTrace ReadPageTrace(const std::filesystem::path& pdf, int page)
{
    const VhCommandResult run =
        VhRunCommand("mutool trace " + VhQuoted(pdf) + " " + std::to_string(page));
    // A failed run is reported without stopping; gtest's ASSERT macros cannot be used in a
    // function that returns a value.
    EXPECT_EQ(run.status, 0) << run.output.substr(0, 500);
    PageTrace trace;
    std::istringstream lines(run.output);
    std::string line;
    std::vector<double> ctm = {1, 0, 0, 1, 0, 0};
    std::string color;
    enum class Kind
    {
        None,
        Text,
        Stroke,
        Fill
    } kind = Kind::None;
    double size = 0, glyphY = 0;
    TextRun current;
    std::vector<std::pair<double, double>> points;
    double lastX = 0, lastY = 0, startX = 0, startY = 0;
    bool pathOpen = false;
    int order = 0;
    const auto endRun = [&]
    {
        if (!current.text.empty()) trace.texts.push_back(current);
        current = TextRun();
    };
    while (std::getline(lines, line))
    {
        const size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos) continue;
        const bool closing = line.compare(start, 2, "</") == 0;
        // Closing tags keep their ">" and opening tags lose whatever follows the name, so the
        // comparisons below see "</span>" but "<g".
        const std::string tag =
            closing ? line.substr(start, line.find('>', start) + 1 - start)
                    : line.substr(start, line.find_first_of(" >/", start + 1) - start);
        if (tag == "<fill_text" || tag == "<stroke_text")
        {
            kind = Kind::Text;
            ctm = Matrix(Attribute(line, "transform"));
        }
        else if (tag == "<span")
        {
            endRun();
            // trm holds four numbers; the two zeros fill it up to the six Matrix accepts. "12 0 0
            // 12" gives size 12.
            size = Matrix(Attribute(line, "trm") + " 0 0")[0];
            current.order = ++order;
        }
        else if (tag == "<g" && kind == Kind::Text)
        {
            double x = 0, y = 0;
            Apply(ctm, std::atof(Attribute(line, "x").c_str()),
                  std::atof(Attribute(line, "y").c_str()), x, y);
            // adv is a fraction of the font size: 0.5 at size 12 advances 6 points.
            const double advance = std::atof(Attribute(line, "adv").c_str()) * size;
            // A span may run on over lines (a wrapped cell): each line is a run of its own.
            if (!current.text.empty() &&
                (std::abs(y - glyphY) > 0.01 || x < current.box.right - 0.5 * size))
            {
                // endRun resets current, so the order is saved to let all lines of a span share
                // it. At size 10 with the run ending at 100, a glyph at 96 continues it and one at
                // 94 starts a new run.
                const int spanOrder = current.order;
                endRun();
                current.order = spanOrder;
            }
            glyphY = y;
            if (current.text.empty())
                current.box = Box{x, y - 0.7 * size, x + advance, y + 0.2 * size};
            // The maximum keeps the box from shrinking when a glyph is set slightly back.
            current.box.right = std::max(current.box.right, x + advance);
            current.text += Unescaped(Attribute(line, "unicode"));
        }
        else if (tag == "</span>")
            endRun();
        else if (tag == "<fill_path" || tag == "<stroke_path")
        {
            kind = tag == "<fill_path" ? Kind::Fill : Kind::Stroke;
            ctm = Matrix(Attribute(line, "transform"));
            color = Attribute(line, "color");
            points.clear();
            pathOpen = false;
            // Counted once per path, so all segments of one path carry the same order.
            ++order;
        }
        else if (tag == "<moveto" || tag == "<lineto" || tag == "<curveto")
        {
            // A curve is reduced to the straight line to its end point (x3, y3); its control
            // points enter neither strokes nor fill boxes.
            const bool curve = tag == "<curveto";
            double x = 0, y = 0;
            Apply(ctm, std::atof(Attribute(line, curve ? "x3" : "x").c_str()),
                  std::atof(Attribute(line, curve ? "y3" : "y").c_str()), x, y);
            // Must run before lastX and lastY are updated, as they still hold the segment's start.
            // A moveto draws nothing.
            if (kind == Kind::Stroke && tag != "<moveto" && pathOpen)
                trace.strokes.push_back(Segment{lastX, lastY, x, y, color, order});
            if (tag == "<moveto")
            {
                startX = x;
                startY = y;
            }
            points.emplace_back(x, y);
            lastX = x;
            lastY = y;
            pathOpen = true;
        }
        else if (tag == "<closepath" && kind == Kind::Stroke && pathOpen)
        {
            trace.strokes.push_back(Segment{lastX, lastY, startX, startY, color, order});
            // Closing returns the current point to the start of the subpath, from where a
            // following lineto continues.
            lastX = startX;
            lastY = startY;
        }
        else if (tag == "</fill_path>" && !points.empty())
        {
            // The box grows from the first point rather than from zero, which would stretch it to
            // the page corner.
            Fill fill{Box{points[0].first, points[0].second, points[0].first, points[0].second},
                      color, order};
            for (const auto& [x, y] : points)
            {
                fill.box.left = std::min(fill.box.left, x);
                fill.box.right = std::max(fill.box.right, x);
                fill.box.top = std::min(fill.box.top, y);
                fill.box.bottom = std::max(fill.box.bottom, y);
            }
            trace.fills.push_back(fill);
        }
    }
    return trace;
}
} // namespace vhpagetrace
