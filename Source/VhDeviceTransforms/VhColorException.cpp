/*
 * Corrects the colours a link produces so that chosen source colours, such as pure inks, solids,
 * greys, black, white and listed spots, come out as wanted. Apply settles which colour is the
 * source and which the transformed one; ApplyException then builds a target colour and hands all
 * three to the rules for the source type. A rule turns the distance from its ideal colour into a
 * weight of 0..1 with Falloff, and the result is blended towards the target by that weight. The
 * flag bits choose the rules and the tolerance sets how far they reach. The rule sets compare
 * against cached reference colours, so they call UpdateWorkingColors before reading them. The free
 * functions at the end purify single colours and work out which flags may be set, and which follow
 * from others.
 */
#include "VhColorException.h"

#include "VhColorTools.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhLinearizeGridPoints.h"
#include "VhLinkGeneric.h"
#include "VhRenderingIntent.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr VhColorType TypeCMY = VhColorTypeCMY;
constexpr VhColorType TypeRGB = VhColorTypeRGB;
constexpr int32_t BlendEase = 2;

// The RGB values of cyan, magenta, yellow, red, green and blue.
constexpr double PrimaryRGB[6][3] = {{0, 255, 255}, {255, 0, 255}, {255, 255, 0},
                                     {255, 0, 0},   {0, 255, 0},   {0, 0, 255}};

VhVector Converted(VhColorType type, const VhVector& color)
{
    VhVector out;
    VhConvertColor(out, type, color);
    return out;
}

// The index must be 0..5, in the order of PrimaryRGB: 0..2 are the ink primaries and 3..5 the
// overprints of two inks.
VhVector RGBColor(int32_t index)
{
    return VhVector(3, TypeRGB, PrimaryRGB[index][0], PrimaryRGB[index][1], PrimaryRGB[index][2]);
}

// x moved toward target by t.
void Toward(VhVector& x, const VhVector& target, double t)
{
    // Channels that only one of the two colours has are left as they are; t 0 changes nothing and
    // t 1 lands on the target.
    for (int32_t i = 0; i < x.GetSize() && i < target.GetSize(); ++i)
        x[i] += t * (target[i] - x[i]);
}

VhVector Blend(const VhVector& from, const VhVector& to, double t)
{
    VhVector out;
    return VhBlendColors(out, from, to, t, BlendEase);
}

// Distance from the neutral axis of three channels.
double NeutralDistance(const VhVector& color)
{
    // The sum of squares less three times the squared mean is the squared distance to the grey of
    // the same mean: 30, 0, 0 has mean 10, and 900 - 300 = 600 gives about 24.5. For an exact grey
    // the difference can round to just below 0, which the absolute value keeps out of the square
    // root.
    const double mean = color.Mean();
    return std::sqrt(std::fabs(color.SumOfSquares() - 3.0 * mean * mean));
}

double Hypot3(double a, double b, double c)
{
    return std::sqrt(a * a + b * b + c * c);
}

// Every channel set to 0 where the reference has no ink.
VhVector ZeroWhereEmpty(const VhVector& color, const VhVector& reference)
{
    VhVector out = color;
    for (int32_t i = 0; i < out.GetSize() && i < reference.GetSize(); ++i)
        if (reference[i] <= 0.0) out[i] = 0.0;
    return out;
}

// Black above four times the source's goes back into the chromatic inks.
void MoveExcessBlack(VhVector& color, double sourceBlack)
{
    // With 50 black and 10 in the source, the excess is 10. An ink of 20 then becomes 100 - 90 *
    // 80 / 100 = 28, as when two coverages overlap, and black drops to 40. With no black in the
    // source the whole black moves. The colour needs at least four channels.
    const double excess = color[3] - 4.0 * sourceBlack;
    if (excess <= 0.0) return;
    for (int32_t i = 0; i < 3; ++i)
        color[i] = 100.0 - (100.0 - excess) * (100.0 - color[i]) / 100.0;
    color[3] -= excess;
}

// Index of the only smallest (or largest) of the first three channels, -1 when it is shared.
int32_t StrictExtreme(const VhVector& color, bool largest)
{
    // A better value clears an earlier tie: looking for the smallest, 50, 50, 20 gives 2, while
    // 20, 20, 50 gives -1. Values are compared exactly, so the slightest difference settles the
    // index.
    int32_t best = 0;
    bool shared = false;
    for (int32_t i = 1; i < 3; ++i)
    {
        const bool better = largest ? color[i] > color[best] : color[i] < color[best];
        if (better)
        {
            best = i;
            shared = false;
        }
        else if (color[i] == color[best])
            shared = true;
    }
    return shared ? -1 : best;
}

// Keeps one ink's partners: the weakest ink goes, the others keep at least a share of the
// reference's.
void KeepSecondary(VhVector& p, const VhVector& e, int32_t a, int32_t v, int32_t b, double share)
{
    // std::max only raises the two partners: with share 0.25 and a reference of 40, an ink of 6
    // becomes 10 and one of 30 stays.
    p[a] = 0.0;
    p[v] = std::max(p[v], share * e[v]);
    p[b] = std::max(p[b], share * e[b]);
}

void ZeroFrom(VhVector& p, int32_t first)
{
    for (int32_t i = first; i < p.GetSize(); ++i)
        p[i] = 0.0;
}

// Extra inks that are no more than a trace of the chromatic ones go.
void DropTraces(VhVector& p, int32_t first)
{
    // With a strongest chromatic ink of 80 the limit is 10, so an extra ink of 9 goes and one of
    // 12 stays. The fixed 2 still clears small amounts when there is hardly any chromatic ink.
    const double limit = 0.1 * p.Max(0, 2) + 2.0;
    for (int32_t i = first; i < p.GetSize(); ++i)
        if (p[i] <= limit) p[i] = 0.0;
}

// True when at least one bit of the mask is set, so a mask of several flags reads as "or". HasAll
// needs the complete mask.
bool Has(uint32_t flags, uint32_t mask)
{
    return (flags & mask) != 0;
}

bool HasAll(uint32_t flags, uint32_t mask)
{
    return (flags & mask) == mask;
}
} // namespace

// The ink limit starts with a total of 400 and no limits for single inks, until SetInkLimit
// replaces them. The reference colours are filled here for the declared types; the rule sets
// refresh them when they are handed colours of other types.
VhColorException::VhColorException(VhColorType srcType, VhColorType dstType)
    : m_SrcType(srcType), m_DstType(dstType), m_SrcLinearization(srcType),
      m_DstLinearization(dstType), m_InkLimit(400.0, VhVector())
{
    m_Spots.SetGrowthStep(10000);
    m_SrcLinearization.SetColorType(srcType);
    m_DstLinearization.SetColorType(dstType);
    UpdateWorkingColors(srcType, dstType);
}

bool VhColorException::IsValid() const
{
    return true;
}

int32_t VhColorException::GetSrcDim() const
{
    return VhColorTypeChannels(m_SrcType);
}

int32_t VhColorException::GetDstDim(int32_t) const
{
    return VhColorTypeChannels(m_DstType);
}

VhColorType VhColorException::GetSrcType() const
{
    return m_SrcType;
}

VhColorType VhColorException::GetDstType(VhColorType) const
{
    return m_DstType;
}

VhVector VhColorException::Apply(const VhVector& in)
{
    VhVector out;
    // A reference vector takes precedence: it is the source, and the incoming colour counts as
    // already transformed. Otherwise the reference transform, if there is one, is run here on the
    // incoming colour. With neither, the colour serves as both source and transformed colour.
    const VhVector source = GetRefVector();
    if (source.GetSize() > 0) return ApplyException(out, source, in);
    if (VhTrafo* link = GetRefTrafo())
    {
        const VhVector transformed = link->Apply(in);
        return ApplyException(out, in, transformed);
    }
    return ApplyException(out, in, in);
}

// DirectTarget undoes the source linearization and applies the destination one; the grey curve
// feeds the LinearizeGray rules. Of the grey curve just the values are taken over.
void VhColorException::SetLinearizations(const VhColorLinearization& source,
                                         const VhColorLinearization& destination,
                                         const VhCurveLinearization& greyCurve)
{
    m_SrcLinearization = source;
    m_DstLinearization = destination;
    m_GreyCurve.SetValues(greyCurve.GetValues());
}

uint32_t VhColorException::SetFlags(uint32_t flags)
{
    m_Flags = flags;
    return flags;
}

// Returns the bits passed in, not the combined set; GetFlags gives that.
uint32_t VhColorException::AddFlags(uint32_t flags)
{
    m_Flags |= flags;
    return flags;
}

uint32_t VhColorException::GetFlags() const
{
    return m_Flags;
}

// The tolerance is a fraction of the channel range: 0.1 reaches 10 in ink and 25.5 in RGB. Spots
// store their fade width when SetParameters reads them, so a tolerance set later does not change
// spots already read.
void VhColorException::SetTolerance(double tolerance)
{
    m_Tolerance = tolerance;
}

double VhColorException::GetTolerance() const
{
    return m_Tolerance;
}

// Reads one entry per line, by the first word: GridSize, Spot, Range or TAC, without regard to
// case. Lines with another key or too few words are passed over. The spots are replaced as a
// whole, while the total ink band stays as it was unless a TAC line sets it. A GridSize line acts
// on the Spot lines after it.
void VhColorException::SetParameters(const VhString& text)
{
    m_Spots.RemoveAll();
    int32_t gridSize = 0;
    int32_t linePos = 0;
    for (VhString line = text.NextToken(linePos, false, "\n\r"); !line.IsEmpty();
         line = text.NextToken(linePos, false, "\n\r"))
    {
        VhRefArray<VhString> words;
        int32_t wordPos = 0;
        for (VhString word = line.NextToken(wordPos, false, " \t"); !word.IsEmpty();
             word = line.NextToken(wordPos, false, " \t"))
            words.Append(word);
        const int32_t count = words.GetCount();
        if (count == 0) continue;
        const VhString& key = words.GetAt(0);
        // IgnoreTAC may stand anywhere in the line. It clears respectInkLimit for the spot, so
        // that colours inside it are not brought under the ink limit afterwards.
        const bool ignoreTAC = line.Find("IgnoreTAC", 0, true) >= 0;
        if (key.CompareNoCase("GridSize") == 0 && count >= 2)
            gridSize = words.GetAt(1).ToLong();
        else if (key.CompareNoCase("Spot") == 0 && count >= 3)
        {
            const VhColorType type = VhColorTypeFromName(words.GetAt(1));
            const int32_t n = VhColorTypeChannels(type);
            // The key and the type name take two words, so a CMYK spot needs at least six. A spot
            // of unknown type or with missing channel values is dropped.
            if (type == 0 || !VhIsKnownColorType(type) || n <= 0 || count < n + 2) continue;
            VhVector color(n, type);
            for (int32_t i = 0; i < n; ++i)
                color[i] = words.GetAt(i + 2).ToDouble();
            VhColorExceptionSpot spot;
            // Without a border the box is the single colour, and the protection fades out over the
            // width around it.
            spot.lower = color;
            spot.upper = color;
            spot.width = m_Tolerance * VhColorTypeScale(type);
            // An option follows the n channel values, its name at word n + 2 and its value at n +
            // 3. A CMYK spot with a border therefore has at least eight words, as in "Spot CMYK 0
            // 50 100 0 Border 5".
            if (count >= n + 4 && words.GetAt(n + 2).CompareNoCase("Border") == 0)
            {
                if (words.GetAt(n + 3).CompareNoCase("Auto") == 0)
                {
                    // The border is the cell of the link's grid; no link has a larger grid.
                    if (gridSize > VhLinkGeneric::MaxGridPoints)
                        VH_THROW_MSG(VhArgErr,
                                     VhString::Format("an automatic border in a grid of %d "
                                                      "points (at most %d)",
                                                      gridSize, VhLinkGeneric::MaxGridPoints)
                                         .CStr());
                    // Without a grid size above 1, a grid of 11 points is assumed.
                    // BracketGridPoints fills the box with the grid points around the colour.
                    const VhLinearizeGridPoints grid(gridSize > 1 ? gridSize : 11, type, type);
                    grid.BracketGridPoints(color, spot.lower, spot.upper);
                    const double near = 0.001 * VhColorTypeScale(type);
                    // A channel that lies on a grid point would sit on the edge of its cell. Its
                    // side of the box shrinks to a sliver around the value instead, 0.1 to either
                    // side on a scale of 100.
                    for (int32_t i = 0; i < n; ++i)
                        if (std::fabs(color[i] - spot.lower[i]) <= near ||
                            std::fabs(color[i] - spot.upper[i]) <= near)
                        {
                            spot.lower[i] = color[i] - near;
                            spot.upper[i] = color[i] + near;
                        }
                }
                else
                {
                    const double border = words.GetAt(n + 3).ToDouble();
                    for (int32_t i = 0; i < n; ++i)
                    {
                        spot.lower[i] = color[i] - border;
                        spot.upper[i] = color[i] + border;
                    }
                }
            }
            // Radius may follow the colour directly, or come after the border and its value, which
            // the next test looks for two words further on.
            if (count >= n + 4 && words.GetAt(n + 2).CompareNoCase("Radius") == 0)
                spot.radius = words.GetAt(n + 3).ToDouble();
            if (count >= n + 6 && words.GetAt(n + 4).CompareNoCase("Radius") == 0)
                spot.radius = words.GetAt(n + 5).ToDouble();
            spot.respectInkLimit = !ignoreTAC;
            m_Spots.Append(spot);
        }
        else if (key.CompareNoCase("Range") == 0 && count >= 11 &&
                 words.GetAt(1).CompareNoCase("CMYK") == 0 &&
                 words.GetAt(6).CompareNoCase("CMYK") == 0)
        {
            // Words 2 to 5 hold the lower corner and 7 to 10 the upper one, each after its type
            // name, which is why the line needs at least 11 words. The box works like that of a
            // spot with a border.
            VhColorExceptionSpot spot;
            spot.lower = VhVector(4, VhColorTypeCMYK);
            spot.upper = VhVector(4, VhColorTypeCMYK);
            for (int32_t i = 0; i < 4; ++i)
            {
                spot.lower[i] = words.GetAt(i + 2).ToDouble();
                spot.upper[i] = words.GetAt(i + 7).ToDouble();
            }
            spot.width = m_Tolerance * 100.0;
            spot.respectInkLimit = !ignoreTAC;
            m_Spots.Append(spot);
        }
        else if (key.CompareNoCase("TAC") == 0 && count >= 5 &&
                 words.GetAt(1).CompareNoCase("Min") == 0 &&
                 words.GetAt(3).CompareNoCase("Max") == 0)
        {
            // SpotWeight uses this band of total ink only when the maximum is above 0 and above
            // the minimum.
            m_TotalMin = words.GetAt(2).ToDouble();
            m_TotalMax = words.GetAt(4).ToDouble();
        }
    }
}

void VhColorException::SetInkLimit(const VhVector& inkMax, double total)
{
    VhVector limits = inkMax;
    // Black gets no limit of its own; it is held back by the total alone. The total also decides
    // when TriplexBelowTAC applies.
    if (limits.GetSize() > 3) limits[3] = 100.0;
    m_InkLimit.SetInkMax(limits);
    m_InkLimit.SetTotalLimit(total);
    m_InkLimit.SetMode(3);
}

// Builds the target, runs the rules, then lets extra inks override them. The output is assigned
// last, so it may be the same object as one of the inputs. With no flags or with
// SuppressExceptions the transformed colour passes through unchanged.
VhVector& VhColorException::ApplyException(VhVector& out, const VhVector& source,
                                           const VhVector& transformed)
{
    if (m_Flags == 0 || Has(m_Flags, SuppressExceptions))
    {
        out = transformed;
        return out;
    }
    const int32_t nS = source.GetSize();
    const int32_t nT = transformed.GetSize();
    VhVector result = transformed;
    VhVector target;
    if (Has(m_Flags, FilterExceptions))
    {
        DirectTarget(target, source, transformed);
        // The filter rules know four channels. They are skipped when the source uses each of its
        // extra inks, and the transformed colour then stays as the starting point for the step on
        // extra inks.
        if (nS <= 4 || source.Min(4) <= 0.0) FilterRules(result, source, transformed, target);
    }
    else
    {
        if (Has(m_Flags, Purify))
            PurifiedTarget(target, source, transformed);
        else
            DirectTarget(target, source, transformed);
        // The named types are tested first; other sources of four or more channels are treated
        // like CMYK, by their first four. A source of three channels that is neither CMY nor RGB,
        // such as Lab, matches no branch and no rule runs on it.
        const VhColorType type = source.GetType();
        if (type == TypeCMY)
        {
            // Worked on as RGB; the result comes back in its own type.
            VhVector corrected;
            RGBRules(corrected, Converted(TypeRGB, source), Converted(TypeRGB, transformed),
                     target);
            result = Converted(transformed.GetType(), corrected);
        }
        else if (type == VhColorTypeCMYK)
            CMYKRules(result, source, transformed, target);
        else if (type == VhColorTypeGray)
            GrayRules(result, source, transformed, target);
        else if (type == TypeRGB)
            RGBRules(result, source, transformed, target);
        else if (nS >= 4)
            CMYKRules(result, source, transformed, target);
    }
    if ((nS >= 3 && nT >= 5) || (nS >= 5 && nT >= 4))
    {
        // Extra inks: as soon as the source or the link uses them, the link's own result wins.
        VhVector own = transformed;
        const double extra = nS >= 5 ? source.Max(4) : 0.0;
        double amount = extra;
        if (nT >= 5)
        {
            const double ownMax = own.Max();
            // The link's own colour is raised to the strength of the corrected one, so that the
            // blend does not lighten the result: with maxima of 60 and 80 it is scaled by 1.33.
            if (ownMax > 0.0 && ownMax < result.Max()) own.Scale(result.Max() / ownMax);
            amount = std::max(amount, own.Max(4));
        }
        if (amount > 0.0)
        {
            // Falloff is 1 for no extra ink and 0 once the amount reaches the width, so a trace of
            // extra ink keeps most of the corrected colour and a larger amount leaves the link's
            // own.
            VhVector blended = Blend(own, result, Falloff(amount, std::min(m_Tolerance, 10.0)));
            const uint32_t pure = m_Flags & (PurePrimaries | PureC | PureM | PureY);
            // True when the two larger channels add up to more than 509, that is when the colour
            // needs hardly more than one ink: 255, 255, 128 gives 128 + 510 - 638 = 0. The test on
            // the sum below does the same for ink sources.
            const bool rgbSecondary =
                source.GetType() == TypeRGB && source.Min(0, 2) + 510.0 - source.Sum(0, 2) < 1.0;
            if (rgbSecondary || source.Sum() - source.Max(0, 2) < 1.0)
                VhPurifyColor(blended, blended, source, pure);
            if (extra <= 0.0)
            {
                // The source has no extra ink, so the corrected first four channels stay, and an
                // extra ink is taken over only when it is more than a trace: above 10 for a
                // strongest chromatic ink of 80.
                const double limit = 0.1 * result.Max(0, 2) + 2.0;
                for (int32_t i = 4; i < nT && i < result.GetSize(); ++i)
                    if (blended[i] > limit) result[i] = blended[i];
            }
            else
                result = blended;
            // The blend can leave values just off the ends of the range again, so the snap is
            // repeated. Without ClipToEdge the mask is 0 and the colour comes back unchanged.
            VhPurifyColor(result, result, source, m_Flags & ClipToEdge);
        }
    }
    out = result;
    return out;
}

VhMatrix& VhColorException::ApplyExceptionMatrix(VhMatrix& out, const VhMatrix& source,
                                                 const VhMatrix& transformed)
{
    VhMatrix result = transformed;
    if (!Has(m_Flags, SuppressExceptions))
    {
        // Each column is one colour. Columns without a partner in the source keep the transformed
        // values.
        const int32_t columns = std::min(source.GetCols(), transformed.GetCols());
        VhVector corrected;
        for (int32_t j = 0; j < columns; ++j)
            result.SetColumn(
                j, ApplyException(corrected, source.GetColumn(j), transformed.GetColumn(j)));
    }
    out = result;
    return out;
}

VhRefArray<int32_t>& VhColorException::FindAffectedColors(VhRefArray<int32_t>& list,
                                                          const VhMatrix& colors,
                                                          bool selectUnchanged)
{
    list.RemoveAll();
    list.SetGrowthStep(10000);
    // The flags are changed for the probe below and must be put back on each way out, also when a
    // conversion throws. Until then the object holds flags its caller did not set, so it must not
    // be used from elsewhere meanwhile.
    const uint32_t saved = m_Flags;
    if (colors.GetType() == VhColorTypeGray) m_Flags &= ~(FilterExceptions | Purify);
    try
    {
        if (colors.GetCols() > 0)
        {
            // A result that differs from every colour, so that a rule that keeps a colour shows.
            VhMatrix moved = colors;
            moved.Scale(0.9);
            moved.AddScalar(3.0);
            // Scaling by 0.9 and adding 3 leaves a value of 30 where it was. The extra 6 off the
            // first channel makes a colour of 30 in each channel move too, to 24 in the first.
            for (int32_t j = 0; j < moved.GetCols(); ++j)
                moved.GetRef(0, j) -= 6.0;
            // Keeps the probe within the values that occur in the list, since the step above can
            // push the first channel below them.
            moved.Clip(colors.Min(), colors.Max());
            VhMatrix corrected;
            ApplyExceptionMatrix(corrected, colors, moved);
            for (int32_t j = 0; j < colors.GetCols(); ++j)
            {
                // A colour counts as affected when the rules move the probe by more than 0.01.
                // With selectUnchanged the test is turned round, and the indices of the untouched
                // colours are listed.
                const bool changed = moved.GetColumn(j).Distance(corrected.GetColumn(j)) > 0.01;
                if (changed != selectUnchanged) list.Append(j);
            }
        }
    }
    catch (...)
    {
        m_Flags = saved;
        throw;
    }
    m_Flags = saved;
    return list;
}

// Returns the strongest protection of the colour by the total ink band or a spot, from 0 for none
// to 1 for full. The search ends at the first full match, and that spot decides about the ink
// limit. When the band alone gives 1, no spot is looked at and the limit stays respected.
double VhColorException::SpotWeight(const VhVector& color, bool* respectInkLimit)
{
    bool respect = true;
    double weight = 0.0;
    const double sum = color.Sum();
    if (m_TotalMax > 0.0 && m_TotalMax > m_TotalMin && VhIsInkColorType(color.GetType()))
    {
        // Outside the band the weight fades over the tolerance: for a band of 200 to 300 and
        // tolerance 0.1, totals of 195 and 305 both give 0.5.
        if (sum < m_TotalMin)
        {
            const double below = Falloff(m_TotalMin - sum, m_Tolerance * 100.0);
            if (below >= 0.0) weight = below;
        }
        else if (sum > m_TotalMax)
            weight = std::max(0.0, Falloff(sum - m_TotalMax, m_Tolerance * 100.0));
        else
            weight = 1.0;
    }
    for (int32_t s = 0; s < m_Spots.GetCount() && weight < 1.0; ++s)
    {
        const VhColorExceptionSpot& spot = m_Spots.GetAt(s);
        // A spot with another number of channels cannot be compared with the colour.
        if (spot.lower.GetSize() != color.GetSize()) continue;
        double squares = 0.0;
        for (int32_t i = 0; i < color.GetSize(); ++i)
        {
            // The distance is 0 inside the box and otherwise runs to its nearest point. With a box
            // of 25..35, channels of 38 and 39 are 3 and 4 outside, which makes 5; a radius of 2
            // leaves 3, and a width of 10 gives a weight of 0.7.
            double d = 0.0;
            if (spot.lower[i] > color[i])
                d = spot.lower[i] - color[i];
            else if (spot.upper[i] < color[i])
                d = color[i] - spot.upper[i];
            squares += d * d;
        }
        // Everything within the radius around the box is protected fully.
        const double distance = std::max(0.0, std::sqrt(squares) - spot.radius);
        weight = std::max(weight, Falloff(distance, spot.width));
        if (distance <= 0.0) respect = spot.respectInkLimit;
    }
    if (respectInkLimit) *respectInkLimit = respect;
    return weight;
}

// Falls in a straight line from 1 at distance 0 to 0 at the width: 2.5 of 10 gives 0.75. Distance
// 0 is answered first, so a width of 0 is never divided by and stands for an exact match, which
// several rules ask for.
double VhColorException::Falloff(double distance, double width) const
{
    const double d = std::fabs(distance);
    if (d == 0.0) return 1.0;
    if (d < width) return 1.0 - d / width;
    return 0.0;
}

// The colour the source would have without the link: converted straight to the destination type,
// with the source linearization undone before and the destination one applied after. A
// linearization is skipped when its type differs from that of the colour.
VhVector& VhColorException::DirectTarget(VhVector& out, const VhVector& source,
                                         const VhVector& transformed)
{
    const int32_t nS = source.GetSize();
    const int32_t nT = transformed.GetSize();
    const VhColorType dstType = transformed.GetType();
    VhVector x = source;
    if (m_SrcLinearization.GetSrcType() == x.GetType()) x = m_SrcLinearization.ApplyInverse(x);
    if (nS <= 3 && nT >= 4)
    {
        // The source has no black, so the common part of its three inks becomes black and is taken
        // out of the converted inks. If these are 30, 50, 70 before and after the conversion, the
        // result is 0, 20, 40 with 30 black.
        const VhVector cmy = Converted(TypeCMY, x);
        const double black = cmy.Min();
        x = Converted(dstType, cmy);
        x[3] = black;
        const double grey = x.Min(0, 2);
        for (int32_t i = 0; i < 3; ++i)
            x[i] -= grey;
    }
    else if (nS >= 4 && nT == 1)
    {
        // A destination with one channel takes the source's black alone; the chromatic inks do not
        // count.
        const double black = x[3];
        x = VhWhiteColor(dstType);
        x[0] = black;
    }
    else
        x = Converted(dstType, x);
    if (m_DstLinearization.GetSrcType() == x.GetType()) x = m_DstLinearization.ApplyForward(x);
    VhLimitColor(x, 0.0);
    out = x;
    return out;
}

// Starts from the transformed colour, not from the source as DirectTarget does, and cleans it with
// the straight conversion p as the yardstick: first the split between black and chromatic grey,
// then a bound for each channel, then the fixed points white, black and the solids.
VhVector& VhColorException::PurifiedTarget(VhVector& out, const VhVector& source,
                                           const VhVector& transformed)
{
    const int32_t n = transformed.GetSize();
    const VhColorType dstType = transformed.GetType();
    VhVector result = transformed;
    VhVector p = Converted(dstType, source);
    UpdateWorkingColors(source.GetType(), dstType);
    if (n > 3)
    {
        double grey = p.Min(0, 2);
        if (source.GetType() == TypeRGB)
        {
            // An RGB black converts to full chromatic inks. The flags choose whether it should be
            // built from the black ink alone or from the full black, with PureBlack going first.
            if (grey >= 99.9)
            {
                if (Has(m_Flags, PureBlack))
                    p = m_DstInkBlack;
                else if (Has(m_Flags, FullBlack))
                    p = m_DstFullBlack;
            }
            else if (Has(m_Flags, LinearizeGray | IgnoreGray))
            {
                // The common part of the inks moves into black: 60, 50, 40 without black becomes
                // 20, 10, 0 with 40 black. The grey is read again below, because p has changed and
                // the next two steps depend on it.
                for (int32_t i = 0; i < 3; ++i)
                    p[i] -= grey;
                p[3] = 100.0 - (100.0 - grey) * (100.0 - p[3]) / 100.0;
            }
            grey = p.Min(0, 2);
        }
        if (grey <= 0.0 && p[3] > 0.0)
        {
            // Black without a chromatic grey: the result's grey goes into its black.
            const double lightest = result.Min(0, 2);
            const double black = result[3];
            const double combined = 100.0 - (100.0 - black) * (100.0 - lightest) / 100.0;
            // With 20 black and a smallest ink of 10, the combined black is 100 - 80 * 90 / 100 =
            // 28, and an ink of 50 becomes 100 - 90 * 50 / 82, about 45. Counting from 110 instead
            // of 100 keeps the divisor at 10 or more when the black reaches 100.
            for (int32_t i = 0; i < 3; ++i)
                result[i] = 100.0 - (110.0 - black) * (100.0 - result[i]) / (110.0 - combined);
            result[3] = combined;
        }
        if (grey > 0.0 && p[3] <= 0.0)
        {
            // A chromatic grey without black: the result's black goes into the chromatic inks.
            for (int32_t i = 0; i < 3; ++i)
                result[i] = 100.0 - (100.0 - result[3]) * (100.0 - result[i]) / 100.0;
            result[3] = 0.0;
        }
    }
    for (int32_t i = 0; i < result.GetSize() && i < p.GetSize(); ++i)
    {
        // Holds a channel near the clean end of its range close to p and leaves strong colours
        // free. An ink absent in p is capped at 0, one of 5 at 6, and one of 50 at 150, which is
        // no limit; black in p loosens the cap. In RGB a channel of 255 must stay 255, while one
        // of 235 may drop to 228.6.
        if (dstType == TypeRGB)
            result[i] = std::max(result[i], p[i] - 0.016 * (255.0 - p[i]) * (255.0 - p[i]));
        else
            result[i] =
                std::min(result[i], p[i] + 0.04 * p[i] * p[i] + (n > 3 ? 0.04 * p[i] * p[3] : 0.0));
    }
    if (Has(m_Flags, PureWhite))
    {
        // The width of 0 makes this an exact match: only the source's own white is set to the
        // destination's white.
        const double t = Falloff(source.Distance(m_SrcWhite), 0.0);
        if (t > 0.0) Toward(result, m_DstWhite, t);
    }
    if (Has(m_Flags, PureBlack))
    {
        // The reach around black is a fixed twentieth of the range and does not follow the
        // tolerance.
        const double t =
            Falloff(source.Distance(m_SrcInkBlack), 0.05 * VhColorTypeScale(source.GetType()));
        if (t > 0.0) Toward(result, m_DstInkBlack, t);
    }
    if (Has(m_Flags, FullCMY | FullRGB | MaxCMY | MaxRGB))
    {
        // Solids reach at least 0.3 of the range, 30 in ink, even when the tolerance is smaller.
        const double width = std::max(m_Tolerance, 0.3) * VhColorTypeScale(source.GetType());
        double t = 0.0;
        if (Has(m_Flags, FullCMY | MaxCMY)) t = LargestFalloff(source, m_SrcPrimaries, width);
        if (Has(m_Flags, FullRGB | MaxRGB))
            t = std::max(t, LargestFalloff(source, m_SrcPrimaries + 3, width));
        if (t > 0.0)
        {
            // With a Full flag the solid is the straight conversion. With just a Max flag it is
            // the link's own result, stripped to its two main inks and raised to full strength.
            VhVector pure = p;
            if (!Has(m_Flags, FullCMY | FullRGB))
                VhPurifyColor(pure, result, source, MaxCMY | PreserveZeroBlack | PureSecondaries);
            Toward(result, pure, t);
        }
    }
    VhLimitColor(result, 0.0);
    out = result;
    return out;
}

// Snapping can raise an ink from 98 to 100 and with it the total, so the ink limit comes after the
// snap. It is left out for colours in a spot with IgnoreTAC.
void VhColorException::ClipResultToEdge(VhVector& result, const VhVector& source, bool respect)
{
    if (!Has(m_Flags, ClipToEdge)) return;
    VhPurifyColor(result, result, source, ClipToEdge);
    if (respect) result = m_InkLimit.Apply(result);
}

VhVector& VhColorException::GrayRules(VhVector& out, const VhVector& source,
                                      const VhVector& current, const VhVector& target)
{
    UpdateWorkingColors(source.GetType(), current.GetType());
    bool respect = true;
    double q = std::max(0.0, SpotWeight(source, &respect));
    // Grey counts as ink here: 0 is paper and 100 is black.
    const double grey = source[0];
    VhVector aim = target;
    VhVector result = current;
    if (Has(m_Flags, PureBlack | FullBlack | Preserve100Black))
    {
        // Near black the target moves to the pure black ink by the same weight as the blend: with
        // tolerance 0.1, a grey of 95 gives 0.5.
        const double t = Falloff(std::fabs(100.0 - grey), m_Tolerance * 100.0);
        q = std::max(q, t);
        Toward(aim, m_DstInkBlack, t);
    }
    if (Has(m_Flags, PureWhite)) q = std::max(q, Falloff(std::fabs(grey), 0.0));
    bool correct = q > 0.0;
    if (Has(m_Flags, IgnoreGray | LinearizeGray))
    {
        // A grey becomes a black-only tint over the paper.
        const double t =
            Has(m_Flags, IgnoreGray) ? grey / 100.0 : m_GreyCurve.Evaluate(grey / 100.0);
        aim = VhAddVectors(VhScaleVector(t, m_DstInkBlack), VhScaleVector(1.0 - t, m_DstWhite));
        q = 1.0;
        correct = true;
    }
    if (correct)
    {
        if (respect) aim = m_InkLimit.Apply(aim);
        result = Blend(current, aim, q);
    }
    ClipResultToEdge(result, source, respect);
    out = result;
    return out;
}

// Collects the largest weight q over the active rules and blends once at the end, so rules that
// overlap do not add up. Some rules also move the target itself towards a cleaner colour; the
// others just raise q.
VhVector& VhColorException::RGBRules(VhVector& out, const VhVector& source, const VhVector& current,
                                     const VhVector& target)
{
    UpdateWorkingColors(source.GetType(), current.GetType());
    bool respect = true;
    double q = std::max(0.0, SpotWeight(source, &respect));
    // The complements are the amounts of cyan, magenta and yellow, on 0..255.
    const double c0 = 255.0 - source[0];
    const double c1 = 255.0 - source[1];
    const double c2 = 255.0 - source[2];
    const double largest = source.Max(0, 2);
    const double smallest = source.Min(0, 2);
    const double w = m_Tolerance * 255.0;
    // The reach for greys shrinks towards white, so a light tint is not taken for a grey: a
    // largest channel of 250 leaves at most 5.
    const double greyWidth = std::min({w, 255.0 - largest, 50.0});
    // The reach for pure colours is no wider than the spread of the channels, so it closes towards
    // neutral colours. With tolerance 0.1, the light yellow 255, 250, 240 has a spread of 15 and
    // lies 5 from pure yellow, which gives 0.67.
    const double chromaWidth = std::min(w, largest - smallest);
    VhVector aim = target;
    const VhVector sourceInAim = Converted(aim.GetType(), source);
    if (Has(m_Flags, PureBlack | FullBlack))
    {
        const double t = Falloff(source.Distance(m_SrcInkBlack), w);
        q = std::max(q, t);
        // An ink destination gets the pure black ink, a destination without black the straight
        // conversion of the source.
        Toward(aim, m_DstInkBlack.GetSize() > 3 ? m_DstInkBlack : sourceInAim, t);
    }
    if (Has(m_Flags, PureWhite)) q = std::max(q, Falloff(source.Distance(m_SrcWhite), 0.0));
    // The first pass covers cyan, magenta and yellow, the second red, green and blue, which follow
    // them in m_SrcPrimaries. The target moves to the straight conversion of the source.
    for (int32_t group = 0; group < 2; ++group)
        if (Has(m_Flags, group == 0 ? FullCMY : FullRGB))
            for (int32_t i = 0; i < 3; ++i)
            {
                const double t = Falloff(source.Distance(m_SrcPrimaries[3 * group + i]), w);
                q = std::max(q, t);
                Toward(aim, sourceInAim, t);
            }
    // The Max rules leave the target alone. For the ink primaries the weight ends at 0.6, so a
    // share of the link's own colour remains even at an exact primary; FilterRules uses the same
    // factor for RGB sources.
    if (Has(m_Flags, MaxCMY)) q = std::max(q, 0.6 * LargestFalloff(source, m_SrcPrimaries, w));
    if (Has(m_Flags, MaxRGB)) q = std::max(q, LargestFalloff(source, m_SrcPrimaries + 3, w));
    // The middle one of the three channels. Duplex applies where it is near 0, Triplex where the
    // smallest is: 200, 5, 0 has a middle of 5, which with tolerance 0.1 gives about 0.8.
    const double median = source.Sum(0, 2) - largest - smallest;
    if (Has(m_Flags, Duplex)) q = std::max(q, Falloff(median, w));
    if (Has(m_Flags, Triplex)) q = std::max(q, Falloff(smallest, w));
    if (Has(m_Flags, PureC | PurePrimaries))
        q = std::max(q, Falloff(std::hypot(c1, c2), chromaWidth));
    if (Has(m_Flags, PureM | PurePrimaries))
        q = std::max(q, Falloff(std::hypot(c0, c2), chromaWidth));
    if (Has(m_Flags, PureY | PurePrimaries))
        q = std::max(q, Falloff(std::hypot(c0, c1), chromaWidth));
    // A pair of inks is pure when the third ink is missing, so the complement of one channel is
    // enough.
    if (Has(m_Flags, PureMY | PureSecondaries)) q = std::max(q, Falloff(c0, chromaWidth));
    if (Has(m_Flags, PureCY | PureSecondaries)) q = std::max(q, Falloff(c1, chromaWidth));
    if (Has(m_Flags, PureCM | PureSecondaries)) q = std::max(q, Falloff(c2, chromaWidth));
    // For a destination with black the distance counts four times, which narrows the neutral zone
    // to a quarter.
    const double neutral =
        NeutralDistance(source.GetSubVector(0, 3)) * (current.GetSize() < 4 ? 1.0 : 4.0);
    if (Has(m_Flags, IgnoreGray))
        q = std::max(q, Falloff(neutral, greyWidth));
    else if (Has(m_Flags, LinearizeGray))
    {
        const double t = Falloff(neutral, greyWidth);
        q = std::max(q, t);
        // The curve is read at the darkness halfway between the largest and smallest channel: 102,
        // 102, 102 gives 1 - 204 / 510 = 0.6. By weight t its value replaces the target's black,
        // and the chromatic inks of the target stay.
        if (t > 0.0 && aim.GetSize() > 3)
            aim[3] = 100.0 * t * m_GreyCurve.Evaluate(1.0 - (largest + smallest) / 510.0) +
                     (1.0 - t) * aim[3];
    }
    VhVector result = current;
    if (q > 0.0) result = Blend(current, aim, q);
    ClipResultToEdge(result, source, respect);
    out = result;
    return out;
}

// Works like RGBRules, with one weight q and one blend, but on ink amounts where 0 is paper and
// with black as a fourth channel. What must hold whatever the blend gives, such as limits,
// snapping and full black, comes after it.
VhVector& VhColorException::CMYKRules(VhVector& out, const VhVector& source,
                                      const VhVector& current, const VhVector& target)
{
    UpdateWorkingColors(source.GetType(), current.GetType());
    bool respect = true;
    double q = std::max(0.0, SpotWeight(source, &respect));
    const double c = source[0];
    const double m = source[1];
    const double y = source[2];
    const double k = source[3];
    const double w = m_Tolerance * 100.0;
    const double largest = source.Max();
    // The widths end at the inks the colour has, so a light colour does not match just because its
    // inks are small: 3, 2, 2, 0 lies 4.1 from neutral, beyond its width of 3, where a plain width
    // of 10 would give 0.59.
    const double greyWidth = std::min({w, largest, 40.0});
    const double chromaWidth = std::min(w, source.Max(0, 2) - source.Min(0, 2));
    const double inkWidth = std::min(w, largest);
    VhVector aim = target;
    VhVector result = current;
    const VhVector sourceInAim = Converted(aim.GetType(), source);
    // Set before the blend, which starts from this result; a rule with a high weight can still
    // move the black towards the target.
    if (Has(m_Flags, BlackOverprint) && k > 99.6 && result.GetSize() > 3)
    {
        result[3] = 100.0;
        if (respect) result = Limited(result);
    }
    // Exactly 100 black is wanted here, so the width is 0. The weight of 1 then brings in the
    // target in full.
    if (Has(m_Flags, Preserve100Black)) q = std::max(q, Falloff(100.0 - k, 0.0));
    if (Has(m_Flags, PureBlack))
    {
        const double t = Falloff(source.Distance(m_SrcInkBlack), w);
        q = std::max(q, t);
        // A destination with fewer than four channels takes its cached black; with four or more
        // the converted source is the better target, as it already holds the black as asked for.
        Toward(aim, m_DstInkBlack.GetSize() < 4 ? m_DstInkBlack : sourceInAim, t);
    }
    if (Has(m_Flags, PureWhite)) q = std::max(q, Falloff(source.Distance(m_SrcWhite), 0.0));
    for (int32_t group = 0; group < 2; ++group)
        if (Has(m_Flags, group == 0 ? FullCMY : FullRGB))
            for (int32_t i = 0; i < 3; ++i)
            {
                const double t = Falloff(source.Distance(m_SrcPrimaries[3 * group + i]), w);
                q = std::max(q, t);
                Toward(aim, sourceInAim, t);
            }
    if (Has(m_Flags, MaxCMY)) q = std::max(q, LargestFalloff(source, m_SrcPrimaries, w));
    if (Has(m_Flags, MaxRGB)) q = std::max(q, LargestFalloff(source, m_SrcPrimaries + 3, w));
    // A single ink is pure when the other two and black are near 0: 60, 3, 4, 0 lies 5 from pure
    // cyan, and with a reach of 10 this gives 0.5.
    if (Has(m_Flags, PureC | PurePrimaries)) q = std::max(q, Falloff(Hypot3(m, y, k), chromaWidth));
    if (Has(m_Flags, PureM | PurePrimaries)) q = std::max(q, Falloff(Hypot3(c, y, k), chromaWidth));
    if (Has(m_Flags, PureY | PurePrimaries)) q = std::max(q, Falloff(Hypot3(c, m, k), chromaWidth));
    if (Has(m_Flags, PureMY | PureSecondaries))
        q = std::max(q, Falloff(std::hypot(c, k), chromaWidth));
    if (Has(m_Flags, PureCY | PureSecondaries))
        q = std::max(q, Falloff(std::hypot(m, k), chromaWidth));
    if (Has(m_Flags, PureCM | PureSecondaries))
        q = std::max(q, Falloff(std::hypot(y, k), chromaWidth));
    // Duplex allows one chromatic ink beside black, so two of the three must be near 0; Triplex
    // allows two, so one near 0 will do. Black does not enter the distance in either case.
    if (Has(m_Flags, Duplex))
        q = std::max({q, Falloff(std::hypot(c, m), inkWidth), Falloff(std::hypot(c, y), inkWidth),
                      Falloff(std::hypot(m, y), inkWidth)});
    if (Has(m_Flags, Triplex) ||
        (Has(m_Flags, TriplexBelowTAC) && source.Sum() <= m_InkLimit.GetTotalLimit()))
        q = std::max({q, Falloff(c, inkWidth), Falloff(m, inkWidth), Falloff(y, inkWidth)});
    if (Has(m_Flags, IgnoreGray | LinearizeGray))
    {
        // A grey in this type is black alone, so the distance is that of the three chromatic inks
        // from 0. IgnoreGray carries the source's black over unchanged.
        q = std::max(q, Falloff(Hypot3(c, m, y), greyWidth));
        if (Has(m_Flags, IgnoreGray) && aim.GetSize() >= 4) aim[3] = k;
    }
    if (q > 0.0)
    {
        if (respect) aim = Limited(aim);
        result = Blend(result, aim, q);
    }
    // No chromatic ink may exceed the source's. Black is held to the source's only when a
    // chromatic ink is missing there, since a colour of three inks may need black for its grey.
    if (Has(m_Flags, LimitPrimaries) && result.GetSize() > 3)
    {
        for (int32_t i = 0; i < 3; ++i)
            result[i] = std::min(result[i], source[i]);
        if (std::min({c, m, y}) <= 0.0) result[3] = std::min(result[3], k);
    }
    ClipResultToEdge(result, source, respect);
    if (Has(m_Flags, PreserveZeroBlack) && result.GetSize() > 3) MoveExcessBlack(result, k);
    // An exact full black is replaced outright, past the blend and the limits above. FullBlack is
    // tested last and therefore wins when both flags are set.
    const bool fullBlack = source.Distance(m_SrcFullBlack) < 0.1;
    if (Has(m_Flags, FullBlackToBlack) && fullBlack)
        result = VhDefaultColor(current.GetType(), VhBlackInkOnly);
    if (Has(m_Flags, FullBlack) && fullBlack)
        result = VhDefaultColor(current.GetType(), VhBlackAllInks);
    out = result;
    return out;
}

// Unlike the other rule sets this one keeps a weight for each kind of rule. Nearly all corrections
// are worked out from the same base and merged by channel, so that the strongest change wins
// instead of changes piling up.
VhVector& VhColorException::FilterRules(VhVector& out, const VhVector& source,
                                        const VhVector& current, const VhVector& target)
{
    const bool rgb = source.GetType() == TypeRGB;
    // RGB is measured as CMY, so one set of ink distances serves both. A source with one channel
    // counts as black without chromatic inks.
    const VhVector inks = rgb ? Converted(TypeCMY, source) : source;
    const int32_t n = source.GetSize();
    const double c = n >= 3 ? inks[0] : 0.0;
    const double m = n >= 3 ? inks[1] : 0.0;
    const double y = n >= 3 ? inks[2] : 0.0;
    const double k = n >= 4 ? inks[3] : (n == 1 ? inks[0] : 0.0);
    const double lo = std::min({c, m, y});
    const double hi = std::max({c, m, y});
    const double w = m_Tolerance * 100.0;
    const double largest = inks.Max();
    const double greyWidth = std::min(w, std::min(largest, 40.0));
    const double chromaWidth = std::min(w, hi - lo);
    const double inkWidth = std::min(largest, w);
    VhVector result = current;
    VhVector aim = target;
    const bool inkResult = current.GetSize() > 3;
    bool respect = inkResult;
    double black = 0, white = 0, primaries = 0, secondaries = 0, duplex = 0, triplex = 0, grey = 0;
    double spot = 0;
    // Cyan, magenta, yellow, red, green, blue.
    double solids[6] = {};
    // The references must have the type of the ink colour, not of the source, because the
    // distances below are taken from the ink colour.
    UpdateWorkingColors(inks.GetType(), current.GetType());
    if (n > 3 && Has(m_Flags, BlackOverprint | Preserve100Black) && k > 99.6 && inkResult)
    {
        result[3] = 100.0;
        aim[3] = 100.0;
        if (respect)
        {
            result = Limited(result);
            aim = Limited(aim);
        }
    }
    const double spotWeight = SpotWeight(inks, &respect);
    if (spotWeight >= 0.0) spot = spotWeight;
    if (Has(m_Flags, LinearizeGray | IgnoreGray))
    {
        // A source with fewer than three channels is grey throughout. With three, grey means equal
        // inks; with black present, it means no chromatic ink.
        if (n < 3)
            grey = 1.0;
        else if (n == 3)
            grey = Falloff(NeutralDistance(inks), greyWidth);
        else
            grey = Falloff(Hypot3(c, m, y), greyWidth);
    }
    if (Has(m_Flags, PureBlack))
        black = Falloff(inks.Distance(VhDefaultColor(inks.GetType(), VhBlackInkOnly)), w);
    if (Has(m_Flags, PureWhite)) white = Falloff(inks.Distance(VhWhiteColor(inks.GetType())), 0.0);
    const double factor = rgb ? 0.6 : 1.0;
    for (int32_t i = 0; i < 6; ++i)
    {
        const bool cmy = i < 3;
        // The factor of 1.3 narrows the zone around the solids: a distance of 5 counts as 6.5 and
        // gives 0.35 for a reach of 10.
        const double weight = Falloff(1.3 * inks.Distance(m_SrcPrimaries[i]), w);
        if (Has(m_Flags, cmy ? MaxCMY : MaxRGB)) solids[i] = (cmy ? factor : 1.0) * weight;
        if (Has(m_Flags, cmy ? FullCMY : FullRGB)) solids[i] = std::max(solids[i], weight);
    }
    if (Has(m_Flags, PureC | PurePrimaries)) primaries = Falloff(Hypot3(m, y, k), chromaWidth);
    if (Has(m_Flags, PureM | PurePrimaries))
        primaries = std::max(primaries, Falloff(Hypot3(c, y, k), chromaWidth));
    if (Has(m_Flags, PureY | PurePrimaries))
        primaries = std::max(primaries, Falloff(Hypot3(c, m, k), chromaWidth));
    if (Has(m_Flags, PureMY | PureSecondaries))
        secondaries = Falloff(std::hypot(c, k), chromaWidth);
    if (Has(m_Flags, PureCY | PureSecondaries))
        secondaries = std::max(secondaries, Falloff(std::hypot(m, k), chromaWidth));
    if (Has(m_Flags, PureCM | PureSecondaries))
        secondaries = std::max(secondaries, Falloff(std::hypot(y, k), chromaWidth));
    if (n > 3)
    {
        if (Has(m_Flags, Duplex))
            duplex =
                std::max({Falloff(std::hypot(c, m), inkWidth), Falloff(std::hypot(c, y), inkWidth),
                          Falloff(std::hypot(m, y), inkWidth)});
        if (Has(m_Flags, Triplex) ||
            (Has(m_Flags, TriplexBelowTAC) && inks.Sum() <= m_InkLimit.GetTotalLimit()))
            triplex = std::max({Falloff(c, inkWidth), Falloff(m, inkWidth), Falloff(y, inkWidth)});
        if (Has(m_Flags, Duplex | Triplex | TriplexBelowTAC))
        {
            // Near a single ink or a solid the duplex and triplex corrections give way.
            const double narrow = std::min(chromaWidth, 10.0);
            double single =
                std::max({Falloff(Hypot3(m, y, k), narrow), Falloff(Hypot3(c, y, k), narrow),
                          Falloff(Hypot3(c, m, k), narrow)});
            // A weight of 0.8 for a single ink leaves a fifth of the duplex weight. The two-ink
            // solids join afterwards, since they conflict with the triplex rule but not with the
            // duplex one. What was taken away is passed on to the secondaries.
            duplex *= 1.0 - single;
            single = std::max({single, solids[3], solids[4], solids[5]});
            triplex *= 1.0 - single;
            secondaries = std::max(secondaries, single);
        }
    }
    // From here on the base stays fixed, and the merges measure their changes against it.
    const VhVector base = result;
    if (grey > 0.0)
    {
        VhVector neutral;
        if (Has(m_Flags, IgnoreGray))
        {
            neutral = aim;
            if (inkResult) neutral[3] = k;
        }
        else if (n < 4 || current.GetSize() < 4)
        {
            // An ink destination takes the target. One without black gets its mean in each
            // channel, which makes the colour neutral and keeps its average.
            neutral = inkResult ? aim : base;
            if (!inkResult) neutral.Fill(base.Mean());
        }
        else
            neutral = ZeroWhereEmpty(base, aim);
        result = Blend(result, neutral, grey);
    }
    auto merge = [&](double weight, const VhVector& toward)
    {
        // The candidate starts from the base, not from the result so far, so a rule is not
        // affected by the ones merged before it.
        if (weight > 0.0) MergeFarther(result, base, result, Blend(base, toward, weight));
    };
    merge(black, m_DstInkBlack);
    merge(white, m_DstWhite);
    for (int32_t order = 0; order < 6; ++order)
    {
        // Red, green and blue come before cyan, magenta and yellow.
        const int32_t i = (order + 3) % 6;
        if (solids[i] <= 0.0) continue;
        VhVector solid;
        // A Full flag asks for the exact primary, a Max flag for the base reduced to its two main
        // inks and brought to full strength.
        if (Has(m_Flags, i < 3 ? FullCMY : FullRGB))
            solid = Converted(base.GetType(), RGBColor(i));
        else
            VhPurifyColor(solid, base, inks, MaxCMY | PreserveZeroBlack | PureSecondaries);
        merge(solids[i], solid);
    }
    if (primaries > 0.0)
    {
        VhVector pure;
        merge(primaries, VhPurifyColor(pure, base, inks, PurePrimaries | PreserveZeroBlack));
    }
    if (secondaries > 0.0)
    {
        VhVector pure;
        merge(secondaries, VhPurifyColor(pure, base, inks, PureSecondaries | PreserveZeroBlack));
    }
    for (const double weight : {duplex, triplex})
    {
        if (weight <= 0.0) continue;
        // With Purify the inks missing in the target are removed by a merge. Without it the result
        // so far is blended towards the target, so this step builds on the earlier ones.
        if (Has(m_Flags, Purify))
            merge(weight, ZeroWhereEmpty(base, aim));
        else
            result = Blend(result, aim, weight);
    }
    merge(spot, aim);
    if (Has(m_Flags, LimitPrimaries) && inkResult)
    {
        result[0] = std::min(result[0], c);
        result[1] = std::min(result[1], m);
        result[2] = std::min(result[2], y);
        if (lo <= 0.0) result[3] = std::min(result[3], k);
    }
    ClipResultToEdge(result, inks, respect);
    if (Has(m_Flags, PreserveZeroBlack) && inkResult) MoveExcessBlack(result, k);
    const bool fullBlack = inks.Distance(m_SrcFullBlack) < 0.1;
    if (Has(m_Flags, FullBlackToBlack) && fullBlack)
        result = VhDefaultColor(current.GetType(), VhBlackInkOnly);
    if (Has(m_Flags, FullBlack) && fullBlack)
        result = VhDefaultColor(current.GetType(), VhBlackAllInks);
    out = result;
    return out;
}

// Takes the candidate in the channels where it lies farther from the base than the current value:
// with base 50 and current 40, a candidate of 55 is dropped and one of 65 taken. A tie keeps the
// current value, so the earlier rule wins. All three colours need the same number of channels.
VhVector& VhColorException::MergeFarther(VhVector& out, const VhVector& base,
                                         const VhVector& current, const VhVector& candidate)
{
    VhVector result = current;
    for (int32_t i = 0; i < result.GetSize(); ++i)
        if (std::fabs(base[i] - candidate[i]) > std::fabs(base[i] - current[i]))
            result[i] = candidate[i];
    out = result;
    return out;
}

// Fills the reference colours again only when a type changes, since this runs for each colour. An
// empty white marks a set that has not been filled yet.
void VhColorException::UpdateWorkingColors(VhColorType srcType, VhColorType dstType)
{
    if (m_SrcColorsType != srcType || m_SrcWhite.GetSize() == 0)
    {
        m_SrcWhite = VhWhiteColor(srcType);
        m_SrcInkBlack = VhDefaultColor(srcType, VhBlackInkOnly);
        m_SrcFullBlack = VhDefaultColor(srcType, VhBlackAllInks);
        for (int32_t i = 0; i < 6; ++i)
            m_SrcPrimaries[i] = Converted(srcType, RGBColor(i));
        m_SrcColorsType = srcType;
    }
    if (m_DstColorsType != dstType || m_DstWhite.GetSize() == 0)
    {
        m_DstWhite = VhWhiteColor(dstType);
        m_DstInkBlack = VhDefaultColor(dstType, VhBlackInkOnly);
        m_DstFullBlack = VhDefaultColor(dstType, VhBlackAllInks);
        m_DstColorsType = dstType;
    }
}

// Reads three colours from the pointer on. Callers pass the start of m_SrcPrimaries for the inks,
// or the start plus 3 for red, green and blue.
double VhColorException::LargestFalloff(const VhVector& color, const VhVector* colors,
                                        double width) const
{
    double largest = 0.0;
    for (int32_t i = 0; i < 3; ++i)
        largest = std::max(largest, Falloff(color.Distance(colors[i]), width));
    return largest;
}

// Strips a colour down to the inks that the flags in the mask allow, with the reference deciding
// which inks matter. The steps run from single inks over pairs to black, full strength and the
// snap to the range ends, each on what the step before left. The output is assigned last, so it
// may be the input colour.
VhVector& VhPurifyColor(VhVector& out, const VhVector& color, const VhVector& reference,
                        uint32_t mask)
{
    using Ex = VhColorException;
    const int32_t n = color.GetSize();
    // One or two channels hold no mix of inks to clean, so the colour comes back as it is.
    if (n <= 2 || mask == 0)
    {
        out = color;
        return out;
    }
    const bool rgb = color.GetType() == TypeRGB;
    VhVector p = rgb ? Converted(TypeCMY, color) : color;
    VhVector e = reference;
    if (e.GetType() == TypeRGB)
        e = Converted(TypeCMY, e);
    else if (e.GetSize() < 3)
        e = p;
    // The weakest and strongest ink come from the reference; where it has a tie, the colour itself
    // decides.
    int32_t a = StrictExtreme(e, false);
    int32_t b = StrictExtreme(e, true);
    if (a < 0) a = p.MinIndex(0, 2);
    if (b < 0) b = p.MaxIndex(0, 2);
    // The indices 0, 1 and 2 add up to 3, so the remaining ink is what is left: weakest 0 and
    // strongest 2 give 1. The clamp keeps the index in range when both come out the same, as 0 and
    // 0 would give 3.
    const int32_t v = std::clamp(3 - a - b, 0, 2);
    // Extra inks lower the share that the partners must keep: 10 of an extra ink leaves 0.15, and
    // 25 or more leaves none.
    const double share = n > 4 ? std::max(0.0, 0.25 - 0.01 * p.Max(4)) : 0.25;
    if (Has(mask, Ex::PurePrimaries))
    {
        for (int32_t i = 0; i < 3; ++i)
            if (i != b) p[i] = 0.0;
        ZeroFrom(p, 3);
    }
    const uint32_t singles[3] = {Ex::PureC, Ex::PureM, Ex::PureY};
    // A flag for one ink acts only when that ink is the strongest, so the other hues pass
    // unchanged.
    if (Has(mask, singles[b]))
    {
        for (int32_t i = 0; i < 3; ++i)
            if (i != b) p[i] = 0.0;
        ZeroFrom(p, 3);
    }
    if (Has(mask, Ex::PureSecondaries))
    {
        KeepSecondary(p, e, a, v, b, share);
        if (n >= 4) DropTraces(p, 3);
    }
    // Indexed by the missing ink: without cyan the pair is magenta and yellow.
    const uint32_t pairs[3] = {Ex::PureMY, Ex::PureCY, Ex::PureCM};
    if (Has(mask, pairs[a]))
    {
        KeepSecondary(p, e, a, v, b, share);
        ZeroFrom(p, 3);
    }
    if (n >= 4)
    {
        if (Has(mask, Ex::Duplex | Ex::Triplex))
        {
            // The weakest chromatic share becomes black; the strongest ink keeps its amount.
            const double strongest = p.Max(0, 2);
            // Triplex on 60, 40, 20, 0 takes out 20, which leaves 40, 20, 0 with 20 black; scaling
            // by 60 / 40 then gives 60, 30, 0. Duplex takes out the larger of the two weaker inks,
            // here 40, so that just the strongest stays above 0.
            double grey = p[a];
            if (Has(mask, Ex::Duplex))
            {
                grey = -1e300;
                for (int32_t i = 0; i < 3; ++i)
                    if (i != b) grey = std::max(grey, p[i]);
            }
            for (int32_t i = 0; i < 3; ++i)
                p[i] -= grey;
            p[3] = 100.0 - (100.0 - grey) * (100.0 - p[3]) / 100.0;
            if (n > 4) DropTraces(p, 4);
            const double remaining = p.Max(0, 2);
            // Equal inks leave nothing after the grey is taken out, and the check avoids dividing
            // by 0.
            if (remaining > 0.0)
                for (int32_t i = 0; i < 3; ++i)
                    p[i] *= strongest / remaining;
        }
        if (Has(mask, Ex::PreserveZeroBlack)) p[3] = 0.0;
    }
    if (Has(mask, Ex::MaxCMY))
    {
        // Black is set aside so that it neither counts as the largest ink nor gets scaled: 50, 0,
        // 0, 20 becomes 100, 0, 0, 20.
        const double black = n >= 4 ? p[3] : 0.0;
        if (n >= 4) p[3] = 0.0;
        const double largest = p.Max();
        if (largest > 0.0) p.Scale(100.0 / largest);
        if (n >= 4) p[3] = black;
    }
    VhLimitColor(p, 0.0);
    if (rgb) p = Converted(TypeRGB, p);
    if (Has(mask, Ex::ClipToEdge))
    {
        // This runs after the way back to RGB, so the thresholds fit the final scale. In ink 0.8
        // becomes 0 and 98.5 becomes 100.
        const bool rgbResult = p.GetType() == TypeRGB;
        const double low = rgbResult ? 2.0 : 1.0;
        const double high = rgbResult ? 253.0 : 98.0;
        const double top = rgbResult ? 255.0 : 100.0;
        for (int32_t i = 0; i < p.GetSize(); ++i)
        {
            if (p[i] <= low)
                p[i] = 0.0;
            else if (p[i] >= high)
                p[i] = top;
        }
    }
    out = p;
    return out;
}

const char* ColorExceptionFlagName(uint32_t flag)
{
    // Entry i names bit i, so the order must follow the flag values. A combination of flags
    // matches no single bit and gives "Unknown".
    static const char* const names[32] = {"PureBlack",
                                          "BlackOverprint",
                                          "LinearizeGray",
                                          "IgnoreGray",
                                          "FullCMY",
                                          "PurePrimaries",
                                          "FullRGB",
                                          "PureWhite",
                                          "Duplex",
                                          "Triplex",
                                          "FullBlack",
                                          "Purify",
                                          "PureSecondaries",
                                          "LimitPrimaries",
                                          "PreserveZeroBlack",
                                          "TriplexBelowTAC",
                                          "ClipToEdge",
                                          "Preserve100Black",
                                          "FullBlackToBlack",
                                          "FilterExceptions",
                                          "PureC",
                                          "PureM",
                                          "PureY",
                                          "PureMY",
                                          "PureCY",
                                          "PureCM",
                                          "MaxCMY",
                                          "MaxRGB",
                                          "AutoOn",
                                          "AutoOff",
                                          "PreserveTVI",
                                          "SuppressExceptions"};
    if (flag == 0) return "None";
    for (int32_t bit = 0; bit < 32; ++bit)
        if (flag == (1u << bit)) return names[bit];
    return "Unknown";
}

const char* VhColorExceptionFlagHelp()
{
    return "PureBlack(1) + BlackOverprint(2) + LinearizeGray(4)|IgnoreGray(8)|PureGray(12) + "
           "PureCMY(16) + PurePrimaries(32) + PureRGB(64) + PureWhite(128) + Duplex(256) + "
           "Triplex(512) + FullBlack(1024) + Purify(2048) + PureSecondaries(4096) + "
           "LimitPrimaries(8192) + PreserveZeroBlack(16384) + TriplexBelowTAC(32768) + "
           "ClipToEdge(65536) + Preserve100Black(131072) + FullBlackToBlack(262144) + "
           "FilterExceptions(524288)";
}

uint32_t VhAllowedColorExceptionFlags(uint32_t current, VhColorType srcType, VhColorType dstType,
                                      int32_t intent)
{
    using Ex = VhColorException;
    const int32_t srcChannels = VhColorTypeChannels(srcType);
    const int32_t dstChannels = VhColorTypeChannels(dstType);
    uint32_t allowed = Ex::PureBlack | Ex::LinearizeGray | Ex::IgnoreGray;
    // The two masks differ in bits 20 to 25, which the name table lists as PureC to PureCM: the
    // flags for single inks and pairs can be chosen only with FilterExceptions.
    if (srcChannels >= 3 && dstChannels >= 3)
        allowed = Has(current, Ex::FilterExceptions) ? 0xFF0107Du : 0xC00107Du;
    if (srcChannels > 3 && dstChannels >= 3) allowed |= Ex::FullBlackToBlack;
    // By the name table these are BlackOverprint, Duplex, Triplex, FullBlack, LimitPrimaries,
    // PreserveZeroBlack, TriplexBelowTAC and Preserve100Black, which need a black channel on both
    // sides.
    if (srcChannels > 3 && dstChannels > 3) allowed |= 0x2E702u;
    if (VhIsInkColorType(srcType) && VhIsInkColorType(dstType)) allowed |= Ex::PreserveTVI;
    if (!VhIsRelativeRenderingIntent(static_cast<uint32_t>(intent))) allowed |= Ex::PureWhite;
    return allowed | Ex::Purify | Ex::ClipToEdge | Ex::FilterExceptions | Ex::AutoOn | Ex::AutoOff;
}

// Returns the flags that follow from the given ones, without adding the given ones themselves. The
// rules go from the strongest flag down, because each can set off the next; changing their order
// would cut such chains short.
uint32_t VhImpliedColorExceptionFlags(uint32_t flags, VhColorType srcType, VhColorType,
                                      int32_t intent)
{
    using Ex = VhColorException;
    uint32_t implied = 0;
    // A negative intent stands for none and skips this rule.
    if (intent >= 0 && VhIsCompressingRenderingIntent(static_cast<uint32_t>(intent)) &&
        Has(flags, Ex::LinearizeGray | Ex::Duplex | Ex::Triplex))
        implied = Ex::PureBlack;
    // Each rule reads the flags as the rules before it left them.
    auto has = [&](uint32_t mask) { return Has(flags | implied, mask); };
    auto hasAll = [&](uint32_t mask) { return HasAll(flags | implied, mask); };
    auto pairsImply = [&](uint32_t flag)
    {
        if (hasAll(Ex::PureMY | Ex::PureCY)) implied |= flag;
        if (hasAll(Ex::PureMY | Ex::PureCM)) implied |= flag;
        if (hasAll(Ex::PureCY | Ex::PureCM)) implied |= flag;
    };
    auto singlesFromPairs = [&]
    {
        if (has(Ex::PureMY)) implied |= Ex::PureM | Ex::PureY;
        if (has(Ex::PureCY)) implied |= Ex::PureC | Ex::PureY;
        if (has(Ex::PureCM)) implied |= Ex::PureC | Ex::PureM;
    };
    if (Has(flags, Ex::FilterExceptions))
    {
        // Triplex alone thus brings in Duplex, then LinearizeGray, then PureWhite.
        if (has(Ex::Triplex)) implied |= Ex::Duplex;
        if (has(Ex::Duplex)) implied |= Ex::LinearizeGray;
        if (has(Ex::LinearizeGray)) implied |= Ex::PureWhite;
    }
    else
    {
        if (has(Ex::Triplex)) implied |= Ex::Duplex | Ex::PureSecondaries;
        if (has(Ex::Duplex)) implied |= Ex::PureBlack | Ex::LinearizeGray | Ex::PurePrimaries;
        if (has(Ex::PureSecondaries))
            implied |= Ex::PureMY | Ex::PureCY | Ex::PureCM | Ex::PurePrimaries;
        pairsImply(Ex::PurePrimaries);
        if (has(Ex::PurePrimaries)) implied |= Ex::PureC | Ex::PureM | Ex::PureY;
        singlesFromPairs();
        if (Has(flags & implied, Ex::PureC | Ex::PureM | Ex::PureY | Ex::LinearizeGray))
            implied |= Ex::PureWhite;
    }
    if (has(Ex::FullCMY)) implied |= Ex::MaxCMY;
    if (has(Ex::FullRGB)) implied |= Ex::MaxRGB;
    if (VhIsInkColorType(srcType) && has(Ex::PurePrimaries) && has(Ex::FullCMY))
        implied |= Ex::MaxCMY;
    // With FilterExceptions or Purify the flags for solids are not derived from the pure ones.
    if (Has(flags, Ex::FilterExceptions | Ex::Purify)) return implied;
    if (has(Ex::PureSecondaries)) implied |= Ex::PureMY | Ex::PureCY | Ex::PureCM;
    // PureSecondaries alone has brought in the three pairs by now, which lead to FullRGB here, to
    // FullCMY through the single inks, and to both Max flags at the end.
    pairsImply(Ex::FullRGB);
    singlesFromPairs();
    if (has(Ex::PurePrimaries)) implied |= Ex::PureC | Ex::PureM | Ex::PureY;
    if (hasAll(Ex::PureC | Ex::PureM | Ex::PureY)) implied |= Ex::FullCMY;
    // Asked again, because the rules just above may have added the Full flags.
    if (has(Ex::FullCMY)) implied |= Ex::MaxCMY;
    if (has(Ex::FullRGB)) implied |= Ex::MaxRGB;
    return implied;
}

// Leaves out what the current flags already bring along, since switching such a flag by itself
// would have no effect. Flags that are not allowed are masked off first, so they imply nothing.
uint32_t VhSelectableColorExceptionFlags(uint32_t current, VhColorType srcType, VhColorType dstType,
                                         int32_t intent)
{
    const uint32_t allowed = VhAllowedColorExceptionFlags(current, srcType, dstType, intent);
    return allowed & ~VhImpliedColorExceptionFlags(current & allowed, srcType, dstType, intent);
}

uint32_t VhAdjustColorExceptionFlags(uint32_t current, VhColorType srcType, VhColorType dstType,
                                     int32_t intent, uint32_t requested)
{
    using Ex = VhColorException;
    const uint32_t allowed = VhAllowedColorExceptionFlags(current, srcType, dstType, intent);
    // Flags implied by the current set are taken out of the request and derived anew from what
    // remains. If Triplex was on and is now dropped, the Duplex that came with it goes too, even
    // though the request still holds it.
    uint32_t result = requested & allowed &
                      ~VhImpliedColorExceptionFlags(current & allowed, srcType, dstType, intent);
    result |= VhImpliedColorExceptionFlags(result, srcType, dstType, intent);
    // A complete set of single inks or pairs is also marked by its common flag.
    if (HasAll(result, Ex::PureC | Ex::PureM | Ex::PureY)) result |= Ex::PurePrimaries;
    if (HasAll(result, Ex::PureMY | Ex::PureCY | Ex::PureCM)) result |= Ex::PureSecondaries;
    if (VhIsInkColorType(srcType) && Has(result, Ex::PurePrimaries) && Has(result, Ex::MaxCMY))
        result |= Ex::FullCMY;
    return result;
}
