/*
 * Interpolates inside a unit cell by turning an input into corner weights and summing the corner
 * values with them. Weights picks one of the static weight builders by kind, and GetWeights feeds
 * its result to VhWeightInterpolation::Apply, which fetches values through the virtual
 * GetDstPoint. Learning runs the other way: Learn stores the flags, LearnSamples goes through the
 * columns, and LearnSample spreads the error of each sample over the corners through AddToCorner.
 * The base cell holds no values, so a subclass has to supply GetDstPoint, and SetDstPoint as well
 * if it is to learn.
 */
#include "VhHyperSquareTrafo.h"

#include "VhError.h"
#include "VhString.h"

#include <array>
#include <cmath>
#include <utility>

namespace
{
// 2^n weights must stay a vector one can hold.
constexpr int32_t kMaxCellChannels = 16;

int32_t CornerBit(int32_t channels, int32_t channel)
{
    return 1 << (channels - 1 - channel);
}

// Starts with the last channel, the lowest corner bit, and doubles the filled part of w for each
// further channel. For x = (0.25, 0.5) the pair {0.5, 0.5} becomes {0.375, 0.375, 0.125, 0.125}.
void MultilinearWeights(const VhVector& x, VhVector& w)
{
    const int32_t n = x.GetSize();
    w[0] = 1.0 - x[n - 1];
    w[1] = x[n - 1];
    for (int32_t k = n - 2, b = 2; k >= 0; --k, b *= 2)
    {
        for (int32_t i = 0; i < b; ++i)
        {
            // The upper half has to be taken from w[i] before the next line reduces it.
            w[b + i] = w[i] * x[k];
            w[i] -= w[i] * x[k];
        }
    }
}

using ChannelOrder = std::array<int32_t, kMaxCellChannels>;

// Channels by falling fraction into order, answering their count; equal fractions keep their
// order, so the corners between them get weight 0 whatever that order is. A fixed array: as a
// growing vector it cost three heap blocks on every lookup of a tetrahedral table.
int32_t FallingOrder(const VhVector& x, int32_t skip, ChannelOrder& order)
{
    int32_t count = 0;
    for (int32_t k = 0; k < x.GetSize(); ++k)
        if (k != skip) order[size_t(count++)] = k;
    for (int32_t i = 0; i + 1 < count; ++i)
        for (int32_t j = 0; j + 1 < count - i; ++j)
            if (x[order[size_t(j + 1)]] > x[order[size_t(j)]])
                std::swap(order[size_t(j)], order[size_t(j + 1)]);
    return count;
}

// The simplex walk from corner 0 along the falling channels; skip (or -1) stays low.
void SimplexWeights(const VhVector& x, int32_t skip, VhVector& w)
{
    // Writes only the corners on the walk, so w must come in zeroed, and at least one channel must
    // remain after the skip. For x = (0.2, 0.7, 0.5) the order is 1, 2, 0 and corners 0, 2, 3 and
    // 7 get 0.3, 0.2, 0.3 and 0.2; the differences telescope to a sum of 1.
    const int32_t n = x.GetSize();
    ChannelOrder s;
    const int32_t count = FallingOrder(x, skip, s);
    int32_t corner = 0;
    w[0] = 1.0 - x[s[0]];
    for (int32_t m = 0; m + 1 < count; ++m)
    {
        corner |= CornerBit(n, s[size_t(m)]);
        w[corner] = x[s[size_t(m)]] - x[s[size_t(m + 1)]];
    }
    corner |= CornerBit(n, s[size_t(count - 1)]);
    w[corner] = x[s[size_t(count - 1)]];
}

// Splits every weight of a corner without the channel's bit along that channel.
void SplitLinear(const VhVector& x, int32_t channel, VhVector& w)
{
    const int32_t b = CornerBit(x.GetSize(), channel);
    const double f = x[channel];
    for (int32_t i = 0; i < w.GetSize(); ++i)
    {
        // Corners that have the bit are the targets of the split; splitting them again would spoil
        // what was just written. They must be empty beforehand, because the next line overwrites
        // them.
        if (i & b || w[i] == 0.0) continue;
        w[i + b] = f * w[i];
        w[i] = (1.0 - f) * w[i];
    }
}

// Six pyramids from the cell centre over the first three channels; the centre counts as the mean
// of the all-low and the all-high corner.
void PyramidWeights(const VhVector& x, VhVector& w)
{
    // The first three channels own the top three corner bits, so their corners are computed as
    // 0..7 and shifted into place. The remaining channels are split in at the end.
    const int32_t n = x.GetSize();
    const int32_t shift = n - 3;
    const double a0 = std::fabs(x[0] - 0.5), a1 = std::fabs(x[1] - 0.5), a2 = std::fabs(x[2] - 0.5);
    // d becomes the channel farthest from the centre, which names the pyramid; u and v are the
    // other two. For x = (0.9, 0.5, 0.7) d is 0 on the high side, t is 0.1 and s is 0.8.
    int32_t d = 1;
    if (a0 > a1 && a0 > a2)
        d = 0;
    else if (a1 <= a2)
        d = 2;
    const int32_t u = d == 0 ? 1 : 0;
    const int32_t v = d == 2 ? 1 : 2;
    const bool high = !(x[d] < 0.5);
    const double t = high ? 1.0 - x[d] : x[d];
    const double s = 1.0 - 2.0 * t;
    double fu = x[u], fv = x[v];
    // Projects the point from the centre onto the pyramid's face, so 0.7 becomes 0.2 / 0.8 + 0.5 =
    // 0.75. At the centre itself s is 0 and the division has to be skipped; the face then gets no
    // weight.
    if (s > 0.0)
    {
        fu = (fu - 0.5) / s + 0.5;
        fv = (fv - 0.5) / s + 0.5;
    }
    const int32_t face = high ? 4 >> d : 0;
    const int32_t bu = 4 >> u, bv = 4 >> v;
    w[face << shift] += s * (1.0 - fu) * (1.0 - fv);
    w[(face | bv) << shift] += s * (1.0 - fu) * fv;
    w[(face | bu) << shift] += s * fu * (1.0 - fv);
    w[(face | bu | bv) << shift] += s * fu * fv;
    // The centre's weight 2t is halved between the two corners. Either may also be a corner of the
    // face, so these lines add instead of assigning: in the example corner 7 gets 0.3 + 0.1.
    w[0] += t;
    w[7 << shift] += t;
    for (int32_t k = 3; k < n; ++k)
        SplitLinear(x, k, w);
}
} // namespace

VhVector VhWeightInterpolation::Apply(const VhVector& in)
{
    const VhVector w = GetWeights(in);
    VhVector out = VhScaleVector(w.GetValue(0), GetDstPoint(0));
    // The loop below writes into out, so it must not share its storage with another vector.
    out.Unshare();
    // Summed in place: every point of a cell is read once per interpolation.
    for (int32_t i = 1; i < w.GetSize(); ++i)
    {
        const double weight = w[i];
        if (weight == 0.0) continue;
        const VhVector point = GetDstPoint(i);
        // Node 0 fixes the length of the result; a subclass could deliver nodes of differing
        // lengths.
        if (point.GetSize() != out.GetSize())
            VH_THROW_MSG(VhDimMismatch, VhString::Format("vectors of %d and %d elements",
                                                         out.GetSize(), point.GetSize())
                                            .CStr());
        for (int32_t c = 0; c < out.GetSize(); ++c)
            out[c] += weight * point[c];
    }
    return out;
}

// The kind is not checked here; a bad one is reported by Weights at the first use.
VhHyperSquareTrafo::VhHyperSquareTrafo(int32_t kind) : m_Kind(kind) {}

void VhHyperSquareTrafo::SetKind(int32_t kind)
{
    if (kind < VhHyperSquareMultilinear || kind > VhHyperSquarePyramid)
        VH_THROW_MSG(VhArgErr, VhString::Format("interpolation kind %d", kind).CStr());
    m_Kind = kind;
}

VhVector VhHyperSquareTrafo::GetSrcPoint(int32_t)
{
    VH_THROW_MSG(VhUndefProc, "a plain cell has no node positions");
}

VhVector VhHyperSquareTrafo::GetDstPoint(int32_t)
{
    VH_THROW_MSG(VhUndefProc, "a plain cell has no node values");
}

VhVector VhHyperSquareTrafo::GetWeights(const VhVector& fractions)
{
    return Weights(m_Kind, fractions);
}

VhVector VhHyperSquareTrafo::Weights(int32_t kind, const VhVector& fractions)
{
    if (kind < VhHyperSquareMultilinear || kind > VhHyperSquarePyramid)
        VH_THROW_MSG(VhUndefProc,
                     VhString::Format("interpolation kind %d is not 0..4", kind).CStr());
    const int32_t n = fractions.GetSize();
    if (n < 1 || n > kMaxCellChannels)
        VH_THROW_MSG(
            VhArgErr,
            VhString::Format("a cell of %d channels (1 to %d)", n, kMaxCellChannels).CStr());
    VhVector x(fractions);
    x.Unshare();
    VhVector w(1 << n);
    switch (kind)
    {
    case VhHyperSquareMultilinear:
        MultilinearWeights(x, w);
        break;
    case VhHyperSquareSimplex:
        SimplexWeights(x, -1, w);
        break;
    case VhHyperSquareSimplexLinear:
        // Below four channels there is no channel 3 to treat linearly.
        if (n < 4)
        {
            SimplexWeights(x, -1, w);
        }
        else
        {
            SimplexWeights(x, 3, w);
            SplitLinear(x, 3, w);
        }
        break;
    case VhHyperSquareScaledMultilinear:
    {
        // Stretches the input until its largest fraction is 1, interpolates there, scales back by
        // m and gives corner 0 the rest. For x = (0.25, 0.5), m is 0.5 and corners 0, 1 and 3 get
        // 0.5, 0.25 and 0.25.
        const double m = x.Max();
        if (m > 0.0)
        {
            MultilinearWeights(VhDivideVector(x, m), w);
            w.Scale(m);
            w[0] += 1.0 - m;
        }
        else
        {
            // With all fractions 0 there is nothing to divide by, and the simplex walk puts the
            // whole weight on corner 0.
            SimplexWeights(x, -1, w);
        }
        break;
    }
    default:
        // Only the pyramid kind gets here, since other values were rejected above. Its pyramids
        // need three channels.
        if (n < 3)
            MultilinearWeights(x, w);
        else
            PyramidWeights(x, w);
        break;
    }
    return w;
}

void VhHyperSquareTrafo::SetDstPoint(int32_t, const VhVector&)
{
    VH_THROW_MSG(VhUndefProc, "a plain cell has no node values to set");
}

int32_t VhHyperSquareTrafo::Learn(const VhMatrix& srcPoints, const VhMatrix& dstPoints,
                                  int32_t flags)
{
    const int32_t count = srcPoints.GetCols();
    if (count <= 0) return 0;
    if (dstPoints.GetCols() < count)
        VH_THROW_MSG(
            VhDimMismatch,
            VhString::Format("%d samples but %d targets", count, dstPoints.GetCols()).CStr());
    // LearnSample reads the flags from the member, so they are set before the first sample.
    // Surplus targets are ignored.
    m_LearnFlags = flags;
    LearnSamples(srcPoints, dstPoints, 0, count);
    return count;
}

void VhHyperSquareTrafo::LearnSamples(const VhMatrix& srcPoints, const VhMatrix& dstPoints,
                                      int32_t first, int32_t end)
{
    // Each sample is evaluated against the nodes as the earlier ones left them, so the column
    // order affects the result.
    for (int32_t i = first; i < end; ++i)
        LearnSample(srcPoints.GetColumn(i), dstPoints.GetColumn(i));
}

VhVector VhHyperSquareTrafo::GetDifference(const VhVector& current, const VhVector& target)
{
    return VhSubtractVectors(target, current);
}

void VhHyperSquareTrafo::LearnSample(const VhVector& in, const VhVector& target)
{
    const VhVector c = GetWeights(in);
    const double s = c.Sum();
    // Written as a negation so that a NaN sum is turned away too.
    if (!(s > 0.0)) return;
    const VhVector r = GetDifference(GetLearnedValue(in), target);
    VhVector q(c);
    // Dividing by the sum of squares makes one step cancel the whole error: weights 0.75 and 0.25
    // give e = 0.625 and shares 1.2 and 0.4, and 0.75 * 1.2 + 0.25 * 0.4 = 1. Dividing by the
    // largest weight gives shares 1 and 1/3 and cancels only about 0.83 of it. Clipping cuts 1.2
    // to 1 and likewise leaves a remainder.
    const double e = m_LearnFlags & VhLearnScaleByLargest ? q.Max() : VhDotProduct(q, q);
    if (e > 0.0) q.Scale(s / e);
    if (m_LearnFlags & VhLearnClipShares) q.Clip(0.0, 1.0);
    for (int32_t i = 0; i < q.GetSize(); ++i)
        if (q[i] != 0.0) AddToCorner(i, c[i], VhScaleVector(q[i], r));
}

VhVector VhHyperSquareTrafo::GetLearnedValue(const VhVector& in)
{
    return Apply(in);
}

void VhHyperSquareTrafo::AddToCorner(int32_t i, double, const VhVector& delta)
{
    // Reads, corrects and writes back the node at once; the weight is not used here.
    SetDstPoint(i, VhAddVectors(GetDstPoint(i), delta));
}

VhHyperSquareTrafo2::VhHyperSquareTrafo2(int32_t kind, const VhMatrix& cornerValues)
    : VhHyperSquareTrafo(kind), m_CornerValues(cornerValues)
{
}

int32_t VhHyperSquareTrafo2::GetDstDim(int32_t) const
{
    return m_CornerValues.GetRows();
}

VhColorType VhHyperSquareTrafo2::GetDstType(VhColorType) const
{
    return m_CornerValues.GetType();
}

VhVector VhHyperSquareTrafo2::GetDstPoint(int32_t i)
{
    // Column i is corner i, so the columns must follow the cell's bit order, channel 0 being the
    // highest bit.
    return m_CornerValues.GetColumn(i);
}
