#pragma once

#include "VhDataBase.h"
#include "VhFontMetricTables.h"
#include "VhObject.h"
#include "VhString.h"

#include <cstdint>
#include <vector>

// Advance widths and kerning of one font, in 1/1000 of the font size. The 14 standard PDF fonts
// are built in; other fonts are read from AFM files among the resources ("FontMetrics").
class VhFontMetric : public VhObject
{
public:
    struct CharMetric
    {
        int32_t code = -1;
        int32_t width = 0;
        VhString name;
    };
    struct KernPair
    {
        int32_t first = 0;
        int32_t second = 0;
        int32_t value = 0;
    };

    VhFontMetric();
    // With either table null the metric stays empty. The encoding scheme goes to the font
    // information.
    VhFontMetric(const VhFontMetricGlyph* glyphs, int32_t glyphCount,
                 const VhFontMetricKernPair* kerning, int32_t kerningCount,
                 const VhString& encodingScheme = VhString());
    VhFontMetric(const VhFontMetric&) = delete;
    VhFontMetric& operator=(const VhFontMetric&) = delete;

    VH_CAST_CLASS(VhFontMetric, VhObject)

    const VhDataBase& GetFontInfo() const { return m_FontInfo; }
    int32_t GetCharCount() const { return int32_t(m_Chars.size()); }
    // VhIndexError outside the metrics.
    const CharMetric& GetChar(int32_t index) const;
    int32_t GetKernPairCount() const { return int32_t(m_Kerning.size()); }
    const KernPair& GetKernPair(int32_t index) const;

    // Bytes taken as codes of the font's own encoding; kerning of adjacent pairs included.
    int32_t GetStringWidth(const VhString& text) const;
    // Bytes as a PDF viewer shows them with /WinAnsiEncoding: a font of the Adobe standard
    // encoding measures each byte by its WinAnsi glyph name and kerns only glyphs its encoding
    // reaches; any other font measures its own codes.
    int32_t GetWinAnsiStringWidth(const VhString& text) const;
    // Fills an empty metric. "CH" codes throw VhUndefProc.
    void ParseAFM(const VhString& text);
    // The code of the first metric of that name, 0 when none has it.
    int32_t FindCode(const VhString& name) const;

    // Shared metrics stay owned by the object manager; with privateCopy a new metric is read
    // from the resources and the caller owns it. VhNotFound when no metric of that name exists.
    static VhFontMetric* Get(const VhString& fontName, bool privateCopy);

private:
    void IndexShownBytes();
    int32_t KerningOf(int32_t first, int32_t second) const;

    std::vector<CharMetric> m_Chars;
    std::vector<KernPair> m_Kerning;
    VhDataBase m_FontInfo;
    // Per byte, as GetWinAnsiStringWidth shows it: width and the code kerning looks up (-1: none).
    int32_t m_ShownWidth[256] = {};
    int32_t m_ShownCode[256] = {};
};

// UTF-8 text as the bytes of PDF's WinAnsiEncoding (Windows-1252): the typographic quotes,
// dashes and the euro sign of 0x80-0x9F included. Characters it lacks become "?", except the
// Greek capital delta, which becomes "d" (as in dE).
VhString VhUTF8ToWinAnsi(const VhString& utf8);
