/*
 * Answers a colour with the device value whose sampled colour lies nearest. Sample runs a forward
 * model over a regular device grid and leaves two matrices in step: column i of the colours is the
 * image of column i of the device values. The base finder looks colours up through a tree over the
 * colour matrix, while the surface finder scans the columns with its own metric, in order of
 * lightness where it can. Build, SampleGrid followed by Index, or CopySamples has to come before a
 * lookup. Apply also records the matched colour and its distance, so a lookup changes the object.
 */
#include "VhFindNextColorTrafo.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhKDVectorTree.h"
#include "VhLink.h"
#include "VhMathTools.h"
#include "VhSplitApply.h"

#include <algorithm>
#include <cmath>

VhFindNextColorTrafo::VhFindNextColorTrafo() = default;

VhFindNextColorTrafo::~VhFindNextColorTrafo() = default;

int32_t VhFindNextColorTrafo::GetSrcDim() const
{
    return m_Colours.GetRows();
}

int32_t VhFindNextColorTrafo::GetDstDim(int32_t) const
{
    return m_DeviceValues.GetRows();
}

VhColorType VhFindNextColorTrafo::GetSrcType() const
{
    return m_Colours.GetType();
}

VhColorType VhFindNextColorTrafo::GetDstType(VhColorType) const
{
    return m_DeviceValues.GetType();
}

VhVector VhFindNextColorTrafo::Apply(const VhVector& in)
{
    if (!m_Tree.Get()) return VhVector();
    m_Tree->FindNearest(in);
    int32_t points = 0, visited = 0, found = -1;
    double treeDistance = 0.0;
    m_Tree->GetSearchResult(points, visited, found, treeDistance);
    if (found < 0) return VhVector();
    m_LastColour = m_Colours.GetColumn(found);
    // The tree has already chosen the column by its own measure. The distance reported is computed
    // afresh with m_Difference, so another metric there changes GetLastDistance but not the sample
    // returned.
    m_LastDistance = m_Difference.Difference(in, m_LastColour);
    return m_DeviceValues.GetColumn(found);
}

void VhFindNextColorTrafo::Build(VhTrafo* forward, int32_t quality)
{
    Sample(forward, quality, false);
    if (!forward)
    {
        // Sample has just emptied the matrices, so an old tree would name columns that are gone.
        m_Tree = VhObjectPtr<VhKDVectorTree>();
        return;
    }
    Index();
}

void VhFindNextColorTrafo::SampleGrid(VhTrafo* forward, int32_t quality)
{
    // An existing tree still describes the earlier samples until Index runs, so no lookup may come
    // between the two steps.
    Sample(forward, quality, false);
}

void VhFindNextColorTrafo::Index()
{
    if (!m_Tree.Get()) m_Tree = VhObjectPtr<VhKDVectorTree>(new VhKDVectorTree, true);
    m_Tree->Build(m_Colours);
}

void VhFindNextColorTrafo::CopySamples(const VhFindNextColorTrafo& from)
{
    m_DeviceValues = from.m_DeviceValues;
    m_Colours = from.m_Colours;
    m_GridSize = from.m_GridSize;
    // A search keeps its state in the tree, so each finder has a tree of its own.
    m_Tree = from.m_Tree.Get() ? VhObjectPtr<VhKDVectorTree>(new VhKDVectorTree(*from.m_Tree), true)
                               : VhObjectPtr<VhKDVectorTree>();
}

double VhFindNextColorTrafo::GetLastDistance() const
{
    return m_LastDistance;
}

VhVector& VhFindNextColorTrafo::GetLastColour(VhVector& out) const
{
    out = m_LastColour;
    out.Unshare();
    return out;
}

int32_t VhFindNextColorTrafo::GetGridSize() const
{
    return m_GridSize;
}

void VhFindNextColorTrafo::Clear()
{
    m_DeviceValues = VhMatrix();
    m_Colours = VhMatrix();
    m_GridSize = 0;
}

void VhFindNextColorTrafo::Sample(VhTrafo* forward, int32_t quality, bool keepSurfaceOnly)
{
    if (!forward)
    {
        Clear();
        return;
    }
    const int32_t n = forward->GetSrcDim();
    const VhColorType type = forward->GetSrcType();
    const int32_t g = VhLinkGridSize(n, quality);
    // Counted in 64 bits and checked after each factor, so the product cannot wrap before the
    // test. With 17 points per channel, seven channels give 410338673 columns and pass, while an
    // eighth channel throws.
    int64_t total = 1;
    for (int32_t i = 0; i < n; ++i)
    {
        total *= g;
        if (total > INT32_MAX) VH_THROW_MSG(VhArgErr, "the sample grid of the finder is too large");
    }
    VhMatrix device(n, static_cast<int32_t>(total), type);
    int32_t kept = 0;
    for (int32_t i = 0; i < static_cast<int32_t>(total); ++i)
    {
        const VhVector x = VhGridIndexToVector(i, n, g);
        // A point stays as soon as one channel is 0 or 1: of the 125 points of a 5 by 5 by 5 grid,
        // the 27 inner ones are dropped and 98 remain. Kept points are packed to the left in grid
        // order, which the tie rule of the surface finder relies on.
        if (keepSurfaceOnly && n > 0 && x.Min() > 0.0 && x.Max() < 1.0) continue;
        for (int32_t c = 0; c < n; ++c)
            device(c, kept) = x[c] * VhColorChannelMax(type, 0);
        ++kept;
    }
    if (kept < device.GetCols())
    {
        VhMatrix cut(n, kept, type);
        for (int32_t c = 0; c < n; ++c)
            for (int32_t i = 0; i < kept; ++i)
                cut(c, i) = device(c, i);
        device = cut;
    }
    // A link only reads its tables, so the workers share it; any other transform may keep state
    // and stays on the calling thread.
    if (forward->CastTo("VhLinkGenericTrafo"))
        m_Colours = VhApplyMatrixSplit(
            device, VhWorkerChains(device.GetCols(), [&] { return VhObjectPtr<VhTrafo>(forward); }),
            nullptr);
    else
        m_Colours = forward->ApplyMatrix(device, nullptr);
    // Reached only after forward has answered, so an exception from it leaves the earlier samples
    // and grid size together.
    m_DeviceValues = device;
    m_GridSize = g;
}

VhVector VhFindNextColorOnSurfaceTrafo::Apply(const VhVector& in)
{
    double best = 1000000.0;
    int32_t k = 0;
    bool found = false;
    VhVector column;
    const auto consider = [&](int32_t i)
    {
        column = m_Colours.GetColumn(i);
        const double d = m_Difference.Difference(in, column);
        // The bounded search visits samples out of grid order, so a tie is settled by the lower
        // column, as a plain scan would settle it. The found flag keeps a distance equal to the
        // starting limit from counting as a tie.
        if (d < best || (found && d == best && i < k))
        {
            best = d;
            k = i;
            found = true;
        }
    };
    // The rendering metrics measure Lcs lightness as one component of a Euclidean norm, so no
    // sample whose lightness alone is farther than the best so far can win: the samples are
    // searched outward from the target's lightness, and each side ends at the first such one.
    // The margin keeps rounding from dropping a tie.
    const int32_t metric = m_Difference.GetType();
    // Build leaves the order empty for colours that are not CIE, and the size test then sends them
    // to the plain scan.
    const bool bounded =
        (metric == VhColorDifference::Perceptual || metric == VhColorDifference::Colorimetric ||
         metric == VhColorDifference::Saturation) &&
        m_Order.size() == size_t(m_Colours.GetCols());
    if (bounded)
    {
        const double lightness = VhConvertColor(VhColorTypeLcs, in).GetValue(0);
        const auto gap = [&](ptrdiff_t p)
        { return std::fabs(lightness - m_Lightness[size_t(m_Order[size_t(p)])]); };
        const ptrdiff_t size = ptrdiff_t(m_Order.size());
        ptrdiff_t up =
            std::lower_bound(m_Order.begin(), m_Order.end(), lightness,
                             [&](int32_t i, double l) { return m_Lightness[size_t(i)] < l; }) -
            m_Order.begin();
        ptrdiff_t down = up - 1;
        for (;;)
        {
            // The negated comparison leaves a side open when its gap is NaN. With best at 3, a gap
            // of 2.5 above and 4 below, just the upper side goes on; best can only shrink, so the
            // lower one stays closed.
            const bool upOpen = up < size && !(gap(up) * (1.0 - 1e-9) > best);
            const bool downOpen = down >= 0 && !(gap(down) * (1.0 - 1e-9) > best);
            if (!upOpen && !downOpen) break;
            // The side with the smaller gap goes first, which tends to lower best early and end
            // the search sooner.
            if (upOpen && (!downOpen || !(gap(down) < gap(up))))
                consider(m_Order[size_t(up++)]);
            else
                consider(m_Order[size_t(down--)]);
        }
    }
    else
        for (int32_t i = 0; i < m_Colours.GetCols(); ++i)
            consider(i);
    // When nothing was found, k is still 0: the device value comes from column 0, but the last
    // colour is empty.
    m_LastColour = found ? m_Colours.GetColumn(k) : VhVector();
    m_LastDistance = best;
    return m_DeviceValues.GetColumn(k);
}

void VhFindNextColorOnSurfaceTrafo::Build(VhTrafo* forward, int32_t quality)
{
    Sample(forward, quality, true);
    m_Lightness.clear();
    m_Order.clear();
    if (!VhIsCIEColorType(m_Colours.GetType())) return;
    for (int32_t i = 0; i < m_Colours.GetCols(); ++i)
    {
        m_Lightness.push_back(VhConvertColor(VhColorTypeLcs, m_Colours.GetColumn(i)).GetValue(0));
        m_Order.push_back(i);
    }
    // Samples without a lightness go last, where the search upward still reaches them.
    std::stable_sort(m_Order.begin(), m_Order.end(),
                     [&](int32_t a, int32_t b)
                     {
                         // A plain la < lb would make NaN equivalent to every number and break the
                         // strict weak ordering std::stable_sort requires. Here NaN ranks above
                         // the numbers and equal to another NaN.
                         const double la = m_Lightness[size_t(a)];
                         const double lb = m_Lightness[size_t(b)];
                         return std::isnan(lb) ? !std::isnan(la) : la < lb;
                     });
}

void VhFindNextColorOnSurfaceTrafo::CopySamples(const VhFindNextColorOnSurfaceTrafo& from)
{
    // The order holds column numbers of the copied matrix, so samples, lightness and order have to
    // travel together.
    VhFindNextColorTrafo::CopySamples(from);
    m_Lightness = from.m_Lightness;
    m_Order = from.m_Order;
}
