#pragma once

#include "VhGraphScript.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// Writes every drawing call as a line of text; texts measure 5 pixels a byte by 10.
class VhGraphCanvasRecorder : public VhGraphCanvas
{
public:
    void SetColour(const VhGraphColour& c) override
    {
        Add("colour " + Numbers({c.red, c.green, c.blue, c.alpha}));
    }
    void SetFont(int32_t size, int32_t weight, const VhGraphColour&) override
    {
        Add("font " + Numbers({size, weight}));
    }
    void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override
    {
        Add("line " + Numbers({x1, y1, x2, y2}));
    }
    void Rectangle(int32_t x, int32_t y, int32_t w, int32_t h) override
    {
        Add("rect " + Numbers({x, y, w, h}));
    }
    void Ellipse(int32_t x, int32_t y, int32_t w, int32_t h) override
    {
        Add("ellipse " + Numbers({x, y, w, h}));
    }
    void Polygon(const std::vector<std::pair<int32_t, int32_t>>& points) override
    {
        std::string line = "poly";
        for (const auto& [x, y] : points)
            line += " " + std::to_string(x) + "," + std::to_string(y);
        Add(line);
    }
    void MeasureText(const VhString& text, double& width, double& height) override
    {
        width = 5.0 * text.Length();
        height = 10.0;
    }
    void Text(const VhString& text, int32_t x, int32_t y, double angle) override
    {
        Add("text [" + std::string(text.CStr()) + "] " + Numbers({x, y, int32_t(angle * 1000)}));
    }
    void Clip(int32_t x, int32_t y, int32_t w, int32_t h) override
    {
        Add("clip " + Numbers({x, y, w, h}));
    }
    void Unclip() override { Add("unclip"); }

    const std::vector<std::string>& Calls() const { return m_Calls; }
    // The calls of the given kind (the first word of the line).
    std::vector<std::string> Of(const std::string& kind) const
    {
        std::vector<std::string> found;
        for (const std::string& call : m_Calls)
        {
            if (call.compare(0, kind.size() + 1, kind + " ") == 0) found.push_back(call);
        }
        return found;
    }

private:
    static std::string Numbers(std::initializer_list<int32_t> values)
    {
        std::string text;
        for (const int32_t value : values)
            text += (text.empty() ? "" : " ") + std::to_string(value);
        return text;
    }
    void Add(const std::string& call) { m_Calls.push_back(call); }

    std::vector<std::string> m_Calls;
};
