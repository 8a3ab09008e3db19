/*
 * Supplies inputs and a probe for tests of colour grids: lists of colours, their encoding as patch
 * records, and a grid subclass that counts layouts and repaints. The counters run from
 * construction on, so a test calls ResetCounts after its set-up and before the change it measures.
 */
#pragma once

#include "VhString.h"

#include <wx/colour.h>
#include <wx/gdicmn.h>

#include <cstdint>
#include <cstring>
#include <vector>

// The engine's colour text for these colours: six little-endian floats per patch.
inline VhString VhwxColourRecords(const std::vector<wxColour>& colours)
{
    std::vector<unsigned char> bytes;
    for (const wxColour& colour : colours)
    {
        const float values[6] = {
            float(colour.Red()), float(colour.Green()), float(colour.Blue()), 0.5f, 0.5f, 0.5f};
        for (float value : values)
        {
            uint32_t bits;
            // Copying the bits avoids an aliasing violation, and shifting out the low byte first
            // gives the same order whatever the host's. For 1.0f the bits are 0x3F800000, so the
            // bytes are 00 00 80 3F.
            std::memcpy(&bits, &value, sizeof bits);
            for (int shift = 0; shift < 32; shift += 8)
                bytes.push_back(uint8_t(bits >> shift));
        }
    }
    VhString text;
    text.SetHex(bytes.data(), int32_t(bytes.size()));
    return text;
}

// n distinct colours.
inline std::vector<wxColour> VhwxDistinctColours(int n, int seed = 0)
{
    std::vector<wxColour> colours;
    // The factors are odd, so a channel repeats after 256 steps and the colours differ up to n =
    // 256. With seed 0 the list starts (20, 60, 100), (57, 151, 153). Seed 1 starts at the second
    // of these, so lists with nearby seeds overlap.
    for (int i = 0; i < n; ++i)
        colours.emplace_back((37 * (i + seed) + 20) % 256, (91 * (i + seed) + 60) % 256,
                             (53 * (i + seed) + 100) % 256);
    return colours;
}

// A grid that counts its re-layouts and the areas it asks to repaint.
template <class Grid> class VhwxCountingGrid : public Grid
{
public:
    using Grid::Grid;

    void UpdateLayout() override
    {
        ++layouts;
        Grid::UpdateLayout();
    }
    void Refresh(bool erase = true, const wxRect* rect = nullptr) override
    {
        ++refreshes;
        // A null rect asks for the whole window. It counts as a refresh but adds no area, so rects
        // can be shorter than refreshes.
        if (rect) rects.push_back(*rect);
        Grid::Refresh(erase, rect);
    }
    void ResetCounts()
    {
        layouts = refreshes = 0;
        rects.clear();
    }

    int layouts = 0;
    int refreshes = 0;
    std::vector<wxRect> rects;
};
