#pragma once

#include "VhMatrix.h"

#include <cstdint>

// Cuts a colour set (device values, one patch per column) into strips that each span the whole
// lightness range, and orders every strip so that neighbours differ strongly, which keeps strip
// readers from losing their place. Construct, SetColors, Generate, GetColors.
class VhGenerateStrips
{
public:
    VhGenerateStrips() = default;
    virtual ~VhGenerateStrips() = default;

    // A length of 0 or less means the integer square root of the patch count.
    void SetColors(const VhMatrix& colors, int32_t stripLength);
    VhMatrix GetColors() const { return m_Colors; }
    int32_t GetStripLength() const { return m_StripLength; }
    // Replaces the colours by their strips, one after another.
    virtual void Generate();
    // The strip's patches spread by lightness, then exchanged where that separates neighbours
    // more; the index is for subclasses.
    virtual VhMatrix& OrderStrip(VhMatrix& out, const VhMatrix& strip, int32_t stripIndex);

private:
    VhMatrix m_Colors;
    int32_t m_StripLength = 0;
};

// Layout codes of VhArrangeChart.
constexpr int32_t VhArrangeUnchanged = 0;
constexpr int32_t VhArrangeReversed = 1;
constexpr int32_t VhArrangeTransposed = 2;
constexpr int32_t VhArrangeTurnedRight = 3;
constexpr int32_t VhArrangeTurnedAround = 4;
constexpr int32_t VhArrangeTurnedLeft = 5;
constexpr int32_t VhArrangeRowsReversed = 6;
constexpr int32_t VhArrangeEachRowReversed = 7;
constexpr int32_t VhArrangeByFirstChannel = 8;
constexpr int32_t VhArrangeByLastChannel = 9;
constexpr int32_t VhArrangeRandom = 10;
constexpr int32_t VhArrangeStrips = 11;
constexpr int32_t VhArrangeWithoutDuplicates = 12;
constexpr int32_t VhArrangeByHighestInk = 13;
constexpr int32_t VhArrangeForOptimization = 14;
constexpr int32_t VhArrangeByPriority = 15;

// Applies one arrangement to a chart laid out in rows of |row length| patches (0: the integer
// square root of count + 1) and writes the new row length back with the sign it came with. Turns
// and transpositions fill the unused places of the last row with zero patches. A set without
// rows or columns comes back unchanged; a code outside 0..15 is VhUndefProc.
VhMatrix& VhArrangeChart(VhMatrix& out, const VhMatrix& colors, int32_t* rowLength, int32_t code);
