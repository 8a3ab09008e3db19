#pragma once

#include <cstdint>
#include <iterator>

// One glyph of a built-in metric: the code in the font's own encoding (-1 where the encoding does
// not reach it), the advance width in 1/1000 of the font size and the glyph name.
struct VhFontMetricGlyph
{
    int32_t code;
    int32_t width;
    const char* name;
};

struct VhFontMetricKernPair
{
    int32_t first;
    int32_t second;
    int32_t value;
};

struct VhFontMetricTable
{
    const char* fontName;
    const char* encodingScheme;
    const VhFontMetricGlyph* glyphs;
    int32_t glyphCount;
    const VhFontMetricKernPair* kerning;
    int32_t kerningCount;
};

constexpr int32_t kVhStandardFontCount = 14;
// The 14 standard PDF fonts; written by scripts/generate_font_metrics.py.
extern const VhFontMetricTable kVhStandardFontMetrics[kVhStandardFontCount];
// The glyph name of each byte in PDF's WinAnsiEncoding, empty where it has none.
extern const char* const kVhWinAnsiGlyphNames[256];
