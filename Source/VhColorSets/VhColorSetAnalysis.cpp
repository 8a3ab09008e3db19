/*
 * Classifies colour patches, finds key ones such as paper, black and the process solids, and
 * filters or reduces chart pairs. The lookups share one path: the patch nearest to a nominal
 * device colour is found in the device matrix, and its column index then reads the measurement
 * matrix, so both must list their patches in the same order. Classification turns a colour into a
 * bit set by one of three rules chosen from its type, and the counting, selecting and filtering
 * functions test those bits against a mask. Functions that change matrices collect the surviving
 * column indices first and apply the same list to both matrices, which keeps the pair aligned.
 */
#include "VhColorSetAnalysis.h"

#include "VhColorTrafo.h"
#include "VhColorTools.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhMathTools.h"
#include "VhSplitApply.h"
#include "VhStatistics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
// Distance in channel units within which a value counts as zero or as lying on a channel end; for
// gray by conversion it is the largest allowed spread between channels.
constexpr double ChannelZero = 0.01;
constexpr double CornerDistance = 0.1;
// Chroma above which a solid counts as chromatic.
constexpr double ChromaticSolid = 15.0;

// The search runs in device space and only the index crosses over to the measurements. The type is
// set explicitly because the callers convert the result to Lab or LCh.
VhVector MeasuredNearest(const VhMatrix& device, const VhMatrix& measured, const VhVector& target)
{
    VhVector color = measured.GetColumn(VhFindNearestColumn(device, target));
    color.SetType(measured.GetType());
    return color;
}

// Lower means darker. Half the chroma is added so that a neutral black beats a slightly deeper but
// coloured one: L* 20 with C* 4 gives 22, while L* 18 with C* 12 gives 24.
double Darkness(const VhVector& color)
{
    const VhVector lch = VhConvertColor(VhColorTypeLCh, color);
    return lch[0] + 0.5 * lch[1];
}

// A null pointer is skipped, so callers can leave out results they don't need.
void Assign(int32_t* out, int32_t value)
{
    if (out) *out = value;
}

// The columns of m in the given order, m's rows and type.
VhMatrix PickColumns(const VhMatrix& m, const std::vector<int32_t>& columns)
{
    VhMatrix out(m.GetRows(), int32_t(columns.size()), m.GetType());
    for (int32_t k = 0; k < int32_t(columns.size()); ++k)
        out.SetColumn(k, m.GetColumn(columns[size_t(k)]));
    return out;
}

// Takes the number of channels lying at either end of their range, out of n. An edge has at most
// one channel strictly between the ends, so a corner is an edge too: with n = 4, a count of 3
// gives some-at-ends and edge, and 4 adds all-at-ends.
uint32_t CountFlags(int32_t ext, int32_t n)
{
    uint32_t flags = 0;
    if (ext >= n) flags |= VhPatchAllAtEnds;
    if (ext > 0) flags |= VhPatchSomeAtEnds;
    if (ext + 1 >= n) flags |= VhPatchEdge;
    return flags;
}

// Channels run from 0 to 255, and a channel at 0 counts as low. Thus (255, 0, 0) has two low and
// one high channel and becomes one ink, primary and solid, while (255, 255, 0) with one low
// channel becomes two inks. The else keeps a channel from being counted at both ends under a large
// tolerance.
uint32_t ClassifyRGB(const VhVector& c, double t)
{
    const int32_t n = c.GetSize();
    int32_t low = 0;
    int32_t high = 0;
    for (int32_t i = 0; i < n; ++i)
    {
        if (c[i] <= t)
            ++low;
        else if (255.0 - c[i] <= t)
            ++high;
    }
    // Both first-inks flags are set regardless of the values, so masks asking for them accept RGB
    // patches.
    uint32_t flags = CountFlags(low + high, n) | VhPatchFirstThreeInks | VhPatchFirstFourInks;
    if (low > 0 && high > 0) flags |= VhPatchLowAndHigh;
    if (high == 3) flags |= VhPatchWhite;
    if (low == 3) flags |= VhPatchBlack;
    if (low == 2) flags |= VhPatchOneInk | VhPatchPrimary;
    if (low == 2 && high == 1) flags |= VhPatchSolid;
    if (low == 1) flags |= VhPatchTwoInks;
    // Channels 1 and 2 are each compared with channel 0 only, so they may differ from one another
    // by up to twice the tolerance.
    if (n >= 3 && std::fabs(c[0] - c[1]) <= t && std::fabs(c[0] - c[2]) <= t)
        flags |= VhPatchNeutral;
    return flags;
}

// For CMYK, neutral means black ink alone: (0, 0, 0, 60) passes but (50, 50, 50, 0) does not,
// although the same three values pass as CMY. Ink types other than these and gray are not neutral
// here, whatever their values.
bool InkNeutral(const VhVector& c, double t)
{
    const VhColorType type = c.GetType();
    if (type == VhColorTypeGray) return true;
    // Checked reads: a colour may carry fewer values than its type has channels.
    const double c0 = c.GetValue(0);
    if (type == VhColorTypeCMY)
        return std::fabs(c0 - c.GetValue(1)) <= t && std::fabs(c0 - c.GetValue(2)) <= t;
    if (type == VhColorTypeCMYK) return std::max({c0, c.GetValue(1), c.GetValue(2)}) <= t;
    return false;
}

// Channels are percentages. For CMYK (100, 50, 0, 100), one channel is low and two are high, so
// three are inked including black: this gives three inks with black, low-and-high, some-at-ends
// and edge. The last inked channel is 3, so it fits the first four inks but not the first three.
uint32_t ClassifyInks(const VhVector& c, double t)
{
    const int32_t n = c.GetSize();
    if (n == 0) return 0;
    int32_t low = 0;
    int32_t high = 0;
    // Stays -1 for bare paper, which therefore passes both first-inks tests below.
    int32_t lastInked = -1;
    for (int32_t i = 0; i < n; ++i)
    {
        if (c[i] <= t)
        {
            ++low;
            continue;
        }
        lastInked = i;
        if (100.0 - c[i] <= t) ++high;
    }
    // With fewer than four channels black reads as 0, so the tests for overprints with black
    // cannot succeed.
    const double k = n >= 4 ? c[3] : 0.0;
    const int32_t inked = n - low;
    uint32_t flags = CountFlags(low + high, n);
    if (low > 0 && high > 0) flags |= VhPatchLowAndHigh;
    if (low == n) flags |= VhPatchWhite;
    bool overprints = true;
    // Full CMY is the black of a three-ink set. Without this branch it would get no black flag,
    // since the other black test looks at channel 3 alone.
    if (c.GetType() == VhColorTypeCMY && high == 3)
    {
        flags |= VhPatchBlack;
    }
    else if (inked == 1)
    {
        overprints = false;
        if (100.0 - k <= t) flags |= VhPatchBlack;
        flags |= VhPatchOneInk;
        if (high == 1) flags |= VhPatchSolid;
        // Primary means that the single ink is one of the first three; a tint qualifies as well as
        // a solid. Black or a later ink alone is one ink but not primary.
        bool noFurtherInk = true;
        for (int32_t i = 3; i < n; ++i)
            noFurtherInk = noFurtherInk && c[i] <= t;
        if (noFurtherInk) flags |= VhPatchPrimary;
    }
    if (overprints)
    {
        if (inked == 2 && k <= t) flags |= VhPatchTwoInks;
        if (inked == 2 && k > t) flags |= VhPatchTwoInksWithBlack;
        if (inked == 3 && k > t) flags |= VhPatchThreeInksWithBlack;
    }
    if (lastInked < 3) flags |= VhPatchFirstThreeInks;
    if (lastInked < 4) flags |= VhPatchFirstFourInks;
    if (InkNeutral(c, t)) flags |= VhPatchNeutral;
    return flags;
}

// Ends come from the nominal bounds of each channel of the type. Neutrality needs both opponent
// channels near 0, or just the chroma in the cylindrical types; other types get the end flags
// alone.
uint32_t ClassifyCIE(const VhVector& c, double t)
{
    const VhColorType type = c.GetType();
    const int32_t n = c.GetSize();
    int32_t ext = 0;
    for (int32_t i = 0; i < n; ++i)
    {
        double low = 0.0;
        double high = 0.0;
        VhColorChannelBounds(type, i, low, high);
        if (std::fabs(c[i] - low) <= t || std::fabs(c[i] - high) <= t) ++ext;
    }
    const uint32_t flags = CountFlags(ext, n);
    bool neutral = false;
    if (type == VhColorTypeLab || type == VhColorTypeJab || type == VhColorTypeLcs ||
        type == VhColorTypeLuv)
        neutral = std::fabs(c.GetValue(1)) <= t && std::fabs(c.GetValue(2)) <= t;
    else if (type == VhColorTypeLCh || type == VhColorTypeJCh || type == VhColorTypeLChu ||
             type == VhColorTypeLcsh)
        neutral = std::fabs(c.GetValue(1)) <= t;
    if (!neutral) return flags;
    // The value is black, neutral and all-at-ends (0x4000, 0x80, 0x20); the one for L = 100 below
    // is white, neutral and all-at-ends (0x100, 0x80, 0x20). Both are added whatever the a and b
    // channels contributed to the end count, so they must follow the flag constants if those
    // change.
    if (std::fabs(c[0]) <= t) return flags | 0x40a0;
    if (std::fabs(100.0 - c[0]) <= t) return flags | 0x1a0;
    return flags | VhPatchNeutral;
}

// The smaller coefficient of the colour in the basis of two primaries (least squares).
double PairCoefficient(const VhVector& p, const VhVector& q, const VhVector& color)
{
    // The primaries form the columns of the basis, so the solution holds the amounts of p and q
    // that mix to the colour. Both are non-negative exactly when the colour lies in the wedge
    // between them, which makes the smaller one a measure of fit: for p = (1, 0) and q = (0, 1),
    // colour (2, 3) gives 2 and (-1, 3) gives -1.
    VhMatrix basis(2, 2);
    basis.SetValues(2, 2, p[0], q[0], p[1], q[1]);
    const VhVector x = VhSolveLeastSquares(basis, color);
    return std::min(x[0], x[1]);
}

// Lightness is dropped, leaving a* and b*, so that a sector depends on hue and chroma alone.
VhVector HuePlaneOf(const VhVector& color)
{
    const VhVector lab = VhConvertColor(VhColorTypeLab, color);
    return VhVector(2, 0, lab[1], lab[2]);
}
} // namespace

void VhGetPaperAndBlack(const VhMatrix& device, const VhMatrix& measured, VhVector& black,
                        VhVector& paper)
{
    if (device.GetCols() <= 1)
    {
        VhFindWhiteAndBlack(measured, black, paper);
        return;
    }
    const VhColorType type = device.GetType();
    // Starts from the four-colour black. Only sets with more than three channels also try black
    // ink alone and the three-colour black, and a candidate must be strictly darker to replace the
    // current choice.
    VhVector darkest = MeasuredNearest(device, measured, VhDefaultColor(type, VhBlackFourColor));
    if (device.GetRows() > 3)
    {
        for (const int32_t kind : {VhBlackInkOnly, VhBlackThreeColor})
        {
            VhVector candidate = MeasuredNearest(device, measured, VhDefaultColor(type, kind));
            if (Darkness(darkest) > Darkness(candidate)) darkest = candidate;
        }
    }
    paper = MeasuredNearest(device, measured, VhWhiteColor(type));
    black = darkest;
}

void VhFindCMYKChannelsFromSolids(const VhMatrix& solids, int32_t* cyan, int32_t* magenta,
                                  int32_t* yellow, int32_t* black)
{
    // Order is cyan, magenta, yellow, black. With no solids, every role stays -1.
    int32_t roles[4] = {-1, -1, -1, -1};
    if (solids.GetCols() > 0)
    {
        const VhVector references[3] = {VhVector(3, VhColorTypeLab, 60.0, -80.0, -80.0),
                                        VhVector(3, VhColorTypeLab, 60.0, 80.0, 20.0),
                                        VhVector(3, VhColorTypeLab, 80.0, -30.0, 80.0)};
        double chromaSum = 0.0;
        for (int32_t r = 0; r < 3; ++r)
        {
            const int32_t column = VhFindNearestColumn(solids, references[r]);
            VhVector solid = solids.GetColumn(column);
            solid.SetType(VhColorTypeLab);
            const VhVector lch = VhConvertColor(VhColorTypeLCh, solid);
            // Some column is always nearest, even in a set without such an ink, so a nearly
            // neutral match is rejected here. Its chroma still enters the sum.
            roles[r] = lch[1] > ChromaticSolid ? column : -1;
            chromaSum += lch[1];
        }
        const int32_t column =
            VhFindNearestColumn(solids, VhVector(3, VhColorTypeLab, 10.0, 0.0, 0.0));
        VhVector solid = solids.GetColumn(column);
        solid.SetType(VhColorTypeLab);
        const VhVector lch = VhConvertColor(VhColorTypeLCh, solid);
        // The chroma limit for black grows with the chromas found for the three colours. If these
        // sum to 210, the limit is 42, so a tinted black of chroma 20 is still accepted. A solid
        // darker than L* 10 is accepted whatever its chroma.
        const bool chromatic = lch[1] >= ChromaticSolid && lch[1] >= 0.2 * chromaSum;
        roles[3] = chromatic && lch[0] >= 10.0 ? -1 : column;
        // When two roles chose the same column the earlier one keeps it, so black loses to any
        // colour and yellow loses to cyan and magenta.
        for (int32_t r = 1; r < 4; ++r)
            for (int32_t s = 0; s < r; ++s)
                if (roles[r] == roles[s]) roles[r] = -1;
    }
    Assign(cyan, roles[0]);
    Assign(magenta, roles[1]);
    Assign(yellow, roles[2]);
    Assign(black, roles[3]);
}

void VhFindChartCMYKChannels(const VhMatrix& device, const VhMatrix& measured, int32_t* cyan,
                             int32_t* magenta, int32_t* yellow, int32_t* black)
{
    const VhColorType type = device.GetType();
    const int32_t n = VhColorTypeChannels(type);
    // Column i holds the solid of device channel i, so the column indices returned by the role
    // search are channel indices. The conversion to Lab is needed because the references are Lab
    // values.
    VhMatrix solids(3, n, VhColorTypeLab);
    for (int32_t i = 0; i < n; ++i)
    {
        const VhVector solid = MeasuredNearest(device, measured, VhChannelColor(type, i));
        solids.SetColumn(i, VhConvertColor(VhColorTypeLab, solid));
    }
    VhFindCMYKChannelsFromSolids(solids, cyan, magenta, yellow, black);
}

int32_t VhHueSectorOfColor(const VhVector& primary0, const VhVector& primary1,
                           const VhVector& primary2, const VhVector& color)
{
    VhVector p[3] = {HuePlaneOf(primary0), HuePlaneOf(primary1), HuePlaneOf(primary2)};
    VhVector c = HuePlaneOf(color);
    // Moving the origin to the mean of the primaries puts it inside their triangle, so the three
    // wedges together cover the plane. With centred primaries (1, 0), (0, 1) and (-1, -1), colour
    // (1, 1) scores 1 for the pair 0 and 1 and -1 for the other two, so the result is 2. Ties go
    // to the lower index.
    const VhVector mean = VhScaleVector(VhAddVectors(VhAddVectors(p[0], p[1]), p[2]), 1.0 / 3.0);
    for (VhVector& primary : p)
        primary.Subtract(mean);
    c.Subtract(mean);
    const double m12 = PairCoefficient(p[1], p[2], c);
    const double m02 = PairCoefficient(p[0], p[2], c);
    const double m01 = PairCoefficient(p[0], p[1], c);
    if (m12 >= m02 && m12 >= m01) return 0;
    if (m02 >= m12 && m02 >= m01) return 1;
    return 2;
}

int32_t VhFindChartHueSector(const VhMatrix& device, const VhMatrix& measured,
                             const VhVector& color)
{
    const VhColorType type = device.GetType();
    return VhHueSectorOfColor(MeasuredNearest(device, measured, VhChannelColor(type, 0)),
                              MeasuredNearest(device, measured, VhChannelColor(type, 1)),
                              MeasuredNearest(device, measured, VhChannelColor(type, 2)), color);
}

uint32_t VhClassifyColor(const VhVector& color, double tolerance)
{
    const VhColorType type = color.GetType();
    // RGB is taken first because its range and the meaning of a low channel differ from the inks.
    // The tolerance is in the units of the colour's own channels.
    if (type == VhColorTypeRGB) return ClassifyRGB(color, tolerance);
    if (VhColorTypeClass(type) == VhColorClassDevice) return ClassifyInks(color, tolerance);
    return ClassifyCIE(color, tolerance);
}

int32_t VhCountColorsOfClass(const VhMatrix& colors, uint32_t mask, double tolerance)
{
    // One shared bit is enough; a mask of 0 counts nothing.
    int32_t count = 0;
    for (int32_t j = 0; j < colors.GetCols(); ++j)
        if (VhClassifyColor(colors.GetColumn(j), tolerance) & mask) ++count;
    return count;
}

void VhSelectPatchesByClass(VhMatrix& outDevice, VhMatrix& outMeasured, const VhMatrix& device,
                            const VhMatrix& measured, uint32_t mask)
{
    std::vector<int32_t> selected;
    for (int32_t j = 0; j < device.GetCols(); ++j)
        if (VhClassifyColor(device.GetColumn(j), 1e-8) & mask) selected.push_back(j);
    // Both results are complete before either output is written, so the outputs may be the input
    // matrices themselves.
    VhMatrix newDevice = PickColumns(device, selected);
    VhMatrix newMeasured = PickColumns(measured, selected);
    outDevice = std::move(newDevice);
    outMeasured = std::move(newMeasured);
}

void VhPatchFilter::RemovePatches(const std::vector<bool>& removed)
{
    // One pass over each matrix: a patch at a time rebuilt the matrix for every patch removed.
    const auto kept = [&](int32_t cols)
    {
        // Columns past the end of the flag list are kept: three flags with the middle one set,
        // applied to five measured columns, leave columns 0, 2, 3 and 4.
        std::vector<int32_t> columns;
        for (int32_t j = 0; j < cols; ++j)
            if (size_t(j) >= removed.size() || !removed[size_t(j)]) columns.push_back(j);
        return columns;
    };
    const std::vector<int32_t> device = kept(m_Device->GetCols());
    if (int32_t(device.size()) == m_Device->GetCols()) return;
    VhMatrix newDevice = PickColumns(*m_Device, device);
    // When both pointers name one matrix, the device result already covers it. Otherwise both new
    // matrices are built before either is replaced, so an exception while picking columns leaves
    // the pair as it was.
    if (m_Measured && m_Measured != m_Device)
    {
        VhMatrix newMeasured = PickColumns(*m_Measured, kept(m_Measured->GetCols()));
        *m_Measured = std::move(newMeasured);
    }
    *m_Device = std::move(newDevice);
}

void VhPatchFilter::RemoveOutsideRange(int32_t channel, double low, double high)
{
    if (channel < 0 || channel >= m_Device->GetRows()) return;
    std::vector<bool> removed(size_t(m_Device->GetCols()));
    for (int32_t j = 0; j < m_Device->GetCols(); ++j)
    {
        const double v = m_Device->Get(channel, j);
        // Both limits belong to the kept range. A NaN fails both comparisons and stays.
        removed[size_t(j)] = v < low || v > high;
    }
    RemovePatches(removed);
}

void VhPatchFilter::RemoveByClass(uint32_t required, uint32_t excluded, double tolerance)
{
    if (excluded == 0 && required == 0) return;
    // Each patch is classified alone, so a large set is classified in pieces over the workers.
    const int32_t cols = m_Device->GetCols();
    // Bytes rather than vector<bool>, because the latter packs neighbouring flags into one word
    // and spans written by different workers would then race at their borders.
    std::vector<uint8_t> verdicts(size_t(std::max(cols, 0)));
    VhRunColumnSpans(cols, 512,
                     [&](int32_t first, int32_t end)
                     {
                         for (int32_t j = first; j < end; ++j)
                         {
                             const uint32_t flags =
                                 VhClassifyColor(m_Device->GetColumn(j), tolerance);
                             verdicts[size_t(j)] =
                                 excluded != 0 ? (flags & excluded) != 0 : (flags & required) == 0;
                         }
                     });
    RemovePatches(std::vector<bool>(verdicts.begin(), verdicts.end()));
}

void VhExtractSubspaceColors(VhMatrix& device, VhMatrix& measured, VhColorType target)
{
    const VhColorType source = device.GetType();
    // Compatible types need only the new label: no patch is dropped, and the measurements stay as
    // they are.
    if (VhColorTypesCompatible(source, target))
    {
        device.SetType(target);
        return;
    }
    const int32_t d = VhColorTypeChannels(target);
    const int32_t r = device.GetRows();
    if (d >= r)
        VH_THROW_MSG(VhArgErr, VhString::Format("cannot reduce %d channels of %s to %d of %s", r,
                                                VhColorTypeName(source).CStr(), d,
                                                VhColorTypeName(target).CStr())
                                   .CStr());
    const bool toGray = target == VhColorTypeGray;
    // Equal amounts of CMY or RGB convert to a gray, so those sources keep their balanced patches.
    // Other ink sets need a channel 3 to supply the gray, and an ink source with fewer than four
    // channels that is not CMY is refused below.
    const bool grayByConversion = toGray && (source == VhColorTypeCMY || source == VhColorTypeRGB);
    // Gray from an ink set comes from its black, channel 3.
    const bool grayFromBlack = toGray && !grayByConversion && r >= 4;
    const bool nests = VhIsInkColorType(source) && VhIsInkColorType(target);
    if (!(nests || (toGray && source == VhColorTypeRGB)) ||
        (toGray && !grayByConversion && !grayFromBlack))
        VH_THROW_MSG(VhArgErr, VhString::Format("%s colours do not hold %s colours",
                                                VhColorTypeName(source).CStr(),
                                                VhColorTypeName(target).CStr())
                                   .CStr());
    std::vector<int32_t> kept;
    std::vector<VhVector> values;
    for (int32_t j = 0; j < device.GetCols(); ++j)
    {
        VhVector patch = device.GetColumn(j);
        patch.SetType(source);
        if (grayByConversion)
        {
            // The spread across channels decides: RGB (128, 128, 128) is kept and (128, 128, 130)
            // is dropped.
            if (patch.Max() - patch.Min() > ChannelZero) continue;
            values.push_back(VhConvertColor(VhColorTypeGray, patch));
        }
        else if (grayFromBlack)
        {
            bool blackOnly = true;
            // Only channel 3 may carry ink: (0, 0, 0, 40) becomes gray 40, while (5, 0, 0, 40) is
            // skipped.
            for (int32_t i = 0; i < r; ++i)
                blackOnly = blackOnly && (i == 3 || std::fabs(patch[i]) <= ChannelZero);
            if (!blackOnly) continue;
            values.push_back(VhVector(1, target, patch[3], 0.0));
        }
        else
        {
            bool inside = true;
            // The smaller ink set is taken to be the leading channels of the larger one, so the
            // channels beyond it must be empty. CMYK to CMY keeps the patches without black.
            for (int32_t i = d; i < r; ++i)
                inside = inside && std::fabs(patch[i]) <= ChannelZero;
            if (!inside) continue;
            values.push_back(patch.GetSubVector(0, d));
        }
        kept.push_back(j);
    }
    const int32_t k = int32_t(kept.size());
    VhMatrix newDevice(d, k, target);
    for (int32_t j = 0; j < k; ++j)
        for (int32_t i = 0; i < d; ++i)
            newDevice(i, j) = values[size_t(j)].GetValue(i);
    // The addresses are compared because one matrix may be passed for both parameters; it then
    // just receives the reduced device values.
    if (&measured != &device) measured = PickColumns(measured, kept);
    device = std::move(newDevice);
}

void VhRemoveMaskedChannels(VhMatrix& device, VhMatrix& measured, const VhVector& mask)
{
    std::vector<int32_t> kept;
    // The sum is compared with exactly 0, so even a trace of a masked ink drops the patch. This
    // relies on mask entries and device values not being negative, as terms of opposite sign could
    // cancel.
    for (int32_t j = 0; j < device.GetCols(); ++j)
        if (VhDotProduct(mask, device.GetColumn(j)) == 0.0) kept.push_back(j);
    VhMatrix newDevice = PickColumns(device, kept);
    if (&measured != &device) measured = PickColumns(measured, kept);
    // Rows go from the last to the first so that the remaining indices still match the mask. With
    // mask (0, 1, 0, 1), removing row 1 first would move row 3 to position 2.
    for (int32_t i = newDevice.GetRows() - 1; i >= 0; --i)
        if (mask.GetValue(i) != 0.0) newDevice.RemoveRow(i);
    newDevice.SetType(VhDeviceColorType(newDevice.GetRows()));
    device = std::move(newDevice);
}

void VhFindChannelRamp(VhRefArray<int32_t>& ramp, const VhMatrix& device, int32_t channel,
                       bool unique)
{
    ramp.RemoveAll();
    ramp.SetGrowthStep(10000);
    // Channel values of the accepted patches, kept sorted and parallel to the ramp: entry i
    // belongs to ramp entry i.
    std::vector<double> keys;
    for (int32_t j = 0; j < device.GetCols(); ++j)
    {
        VhVector patch = device.GetColumn(j);
        const double key = patch.GetValue(channel);
        // Only the copy is changed. Clearing the ramp's own channel lets the maximum test see just
        // the other channels.
        patch.GetValueRef(channel) = 0.0;
        if (std::fabs(patch.MaxAbsValue()) > ChannelZero) continue;
        if (unique && std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
        // The upper bound places equal values after the earlier ones, so they stay in column
        // order. Values 50, 0, 100, 50 in columns 0 to 3 give the ramp 1, 0, 3, 2, or 1, 0, 2 with
        // unique.
        const auto at = std::upper_bound(keys.begin(), keys.end(), key);
        // The ramp is filled first because inserting into the keys invalidates the iterator.
        ramp.Insert(int32_t(at - keys.begin()), j);
        keys.insert(at, key);
    }
}

void VhCountPatchKinds(const VhMatrix& device, int32_t* singleChannel, int32_t* surface,
                       int32_t* inner)
{
    // The range of channel 0 stands for every channel, so the counts suit types whose channels
    // share one range.
    const double low = VhColorChannelMin(device.GetType(), 0);
    const double high = VhColorChannelMax(device.GetType(), 0);
    const int32_t n = device.GetRows();
    int32_t singles = 0;
    int32_t surfaces = 0;
    int32_t inside = 0;
    for (int32_t j = 0; j < device.GetCols(); ++j)
    {
        int32_t atMin = 0;
        int32_t atMax = 0;
        for (int32_t i = 0; i < n; ++i)
        {
            const double v = device(i, j);
            if (std::fabs(v - low) <= ChannelZero)
                ++atMin;
            else if (std::fabs(v - high) <= ChannelZero)
                ++atMax;
        }
        // The kinds overlap: (0, 0, 40, 0) in CMYK is both a single-channel and a surface patch.
        // Paper has all channels at the minimum, so it is surface but not single. Surface and
        // inner together add up to the number of patches.
        if (atMin == n - 1) ++singles;
        if (atMin + atMax > 0)
            ++surfaces;
        else
            ++inside;
    }
    Assign(singleChannel, singles);
    Assign(surface, surfaces);
    Assign(inner, inside);
}

bool VhHasAllCorners(const VhMatrix& device)
{
    const int32_t n = device.GetRows();
    // Corners lie a whole channel range apart, so each needs a patch of its own.
    if (n <= 0 || n >= 31 || device.GetCols() < (int32_t(1) << n)) return false;
    const VhColorType type = device.GetType();
    for (int32_t k = 0; k < (int32_t(1) << n); ++k)
    {
        // The index is split into one coordinate per channel on a grid of two steps, used below as
        // a fraction of the channel's range: 0 gives the minimum and 1 the maximum.
        VhVector corner = VhGridIndexToVector(k, n, 2);
        for (int32_t i = 0; i < n; ++i)
        {
            const double low = VhColorChannelMin(type, i);
            corner[i] = low + corner[i] * (VhColorChannelMax(type, i) - low);
        }
        double distance = 0.0;
        VhFindNearestColumn(device, corner, &distance);
        if (distance >= CornerDistance) return false;
    }
    return true;
}

VhMatrix& VhChannelHistogram(VhMatrix& out, const VhMatrix& colors, int32_t bins)
{
    if (bins < 1) VH_THROW_MSG(VhArgErr, VhString::Format("a histogram of %d bins", bins).CStr());
    const VhColorType type = colors.GetType();
    const bool known = VhIsKnownColorType(type);
    VhMatrix histogram(colors.GetRows(), bins, type);
    for (int32_t i = 0; i < colors.GetRows(); ++i)
    {
        const VhVector row = colors.GetRow(i);
        // An empty row has no minimum or maximum to take.
        if (row.GetSize() == 0) continue;
        const double low = known ? VhColorChannelMin(type, i) : row.Min();
        const double high = known ? VhColorChannelMax(type, i) : row.Max();
        for (int32_t j = 0; j < row.GetSize(); ++j)
        {
            const double v = row[j];
            // With 10 bins over 0 to 100, 37 falls into bin 3, and 100 gives 10, which is lowered
            // to the last bin 9; values below the range go to bin 0. When the range has no width,
            // the value itself, truncated, serves as the bin number, which also avoids dividing by
            // zero.
            const double x = std::trunc(high > low ? (v - low) * bins / (high - low) : v);
            // Compared as doubles, so values far out (or NaN) never reach an integer conversion.
            int32_t bin = 0;
            // NaN fails both comparisons and is counted in bin 0, so each row's counts add up to
            // its number of values.
            if (x > bins - 1)
                bin = bins - 1;
            else if (x > 0.0)
                bin = int32_t(x);
            histogram(i, bin) += 1.0;
        }
    }
    // The counts are gathered in a local matrix, so out may be the colour matrix itself.
    out = std::move(histogram);
    return out;
}
