/*
 * Maps node numbers of a colour grid to addresses in a block owned by the caller, and converts the
 * values found there. The setters of the grid sizes recount the nodes at once, and that cached
 * count later bounds each node number. Shape, output count, precision and data can be set in any
 * order, since they are tested together only when a node is touched: the readers and writers all
 * get their address from Node. The vector versions pick the stored type from the precision, while
 * the byte and word versions demand one precision.
 */
#include "VhCLUT.h"

#include "VhError.h"

#include <algorithm>

VhCLUT::VhCLUT()
{
    m_GridSizes.SetGrowthStep(10000);
}

void VhCLUT::Init()
{
    m_OutputCount = 0;
    m_GridSizes.RemoveAll();
    m_NodeCount = 0;
    m_Precision = 0;
    m_Data = nullptr;
}

void VhCLUT::SetInputCount(int32_t n)
{
    m_GridSizes.SetCount(n);
    CountNodes();
}

void VhCLUT::SetGridSize(int32_t channel, int32_t size)
{
    m_GridSizes.At(channel) = size;
    CountNodes();
}

int32_t VhCLUT::GetGridSize(int32_t channel) const
{
    return m_GridSizes.GetAt(channel);
}

void VhCLUT::SetGridSizes(const VhRefArray<int32_t>& sizes)
{
    m_GridSizes = sizes;
    CountNodes();
}

// Sizes 17, 17, 17 give 4913. A size of zero or below counts as 0 and so empties the whole grid.
void VhCLUT::CountNodes()
{
    const int32_t n = m_GridSizes.GetCount();
    // An empty product would be 1, so a grid without channels is set to 0 nodes here.
    int64_t count = n > 0 ? 1 : 0;
    // Stopping as soon as the count passes INT32_MAX keeps the product within 64 bits: the last
    // multiplication is at most (2^31 - 1) squared.
    for (int32_t i = 0; i < n && count <= INT32_MAX; ++i)
        count *= std::max(m_GridSizes.GetAt(i), 0);
    m_NodeCount = std::min<int64_t>(count, int64_t(INT32_MAX) + 1);
}

int32_t VhCLUT::GetNodeCount() const
{
    if (m_NodeCount > INT32_MAX) VH_THROW_MSG(VhMemFullErr, "colour grid of more than 2^31 nodes");
    return static_cast<int32_t>(m_NodeCount);
}

int32_t VhCLUT::NodeIndex(const VhRefArray<int32_t>& coordinates) const
{
    const int32_t n = m_GridSizes.GetCount();
    if (coordinates.GetCount() < n)
        VH_THROW_MSG(VhIndexError, "fewer grid coordinates than input channels");
    // Works from the last channel, whose stride is 1. With sizes 3, 4, 5 the coordinates 1, 2, 3
    // give 3 + 2 * 5 + 1 * 20 = 33. Each coordinate has to be below its channel's size for the
    // result to name that node.
    int64_t index = 0, stride = 1;
    for (int32_t i = n - 1; i >= 0; --i)
    {
        index += int64_t(coordinates.GetAt(i)) * stride;
        stride *= m_GridSizes.GetAt(i);
    }
    return static_cast<int32_t>(index);
}

void VhCLUT::NodeCoordinates(int32_t node, VhRefArray<int32_t>& coordinates) const
{
    const int32_t n = m_GridSizes.GetCount();
    if (coordinates.GetCount() < n)
        VH_THROW_MSG(VhIndexError, "fewer grid coordinates than input channels");
    // The reverse of NodeIndex, by repeated division. In a 3, 4, 5 grid node 33 gives 33 % 5 = 3,
    // then 6 % 4 = 2, then 1. A size of 0 yields coordinate 0 instead of a division by zero.
    for (int32_t i = n - 1; i >= 0; --i)
    {
        const int32_t g = m_GridSizes.GetAt(i);
        coordinates.At(i) = g > 0 ? node % g : 0;
        node = g > 0 ? node / g : 0;
    }
}

// T and the precision passed in must belong together, because the untyped data pointer is cast to
// T on the strength of that comparison alone.
template <class T> T* VhCLUT::Node(int32_t node, int32_t precision) const
{
    if (node < 0 || node >= GetNodeCount())
        VH_THROW_MSG(VhIndexError,
                     VhString::Format("node %d outside a grid of %d", node, GetNodeCount()).CStr());
    if (m_Precision != precision)
        VH_THROW_MSG(VhArgErr, VhString::Format("grid of precision %d read or written as %d",
                                                m_Precision, precision)
                                   .CStr());
    if (!m_Data) VH_THROW_MSG(VhPtrInvalid, "colour grid without data");
    // The offset is counted in values, not bytes, and is widened first because node times output
    // count can exceed 32 bits.
    return static_cast<T*>(m_Data) + int64_t(node) * m_OutputCount;
}

void VhCLUT::GetNodeBytes(int32_t node, uint8_t* out) const
{
    const uint8_t* p = Node<uint8_t>(node, Precision8);
    std::copy(p, p + m_OutputCount, out);
}

void VhCLUT::GetNodeWords(int32_t node, uint16_t* out) const
{
    const uint16_t* p = Node<uint16_t>(node, Precision16);
    std::copy(p, p + m_OutputCount, out);
}

void VhCLUT::SetNodeBytes(int32_t node, const uint8_t* values)
{
    std::copy(values, values + m_OutputCount, Node<uint8_t>(node, Precision8));
}

void VhCLUT::SetNodeWords(int32_t node, const uint16_t* values)
{
    std::copy(values, values + m_OutputCount, Node<uint16_t>(node, Precision16));
}

// A longer vector is accepted; the elements past the output count are neither read nor written.
void VhCLUT::CheckVector(const VhVector& v) const
{
    if (v.GetSize() < m_OutputCount)
        VH_THROW_MSG(
            VhIndexError,
            VhString::Format("node of %d values given %d", m_OutputCount, v.GetSize()).CStr());
}

void VhCLUT::GetNode(int32_t node, VhVector& out) const
{
    if (m_Precision == Precision8)
    {
        CheckVector(out);
        const uint8_t* p = Node<uint8_t>(node, Precision8);
        // Unshare follows the checks, so a refused call does not get this far, and precedes the
        // writes through out[i].
        out.Unshare();
        for (int32_t i = 0; i < m_OutputCount; ++i)
            out[i] = p[i] / 255.0;
    }
    else if (m_Precision == Precision16)
    {
        CheckVector(out);
        const uint16_t* p = Node<uint16_t>(node, Precision16);
        out.Unshare();
        for (int32_t i = 0; i < m_OutputCount; ++i)
            out[i] = p[i] / 65535.0;
    }
    else if (m_Precision == PrecisionDouble)
    {
        CheckVector(out);
        const double* p = Node<double>(node, PrecisionDouble);
        out.Unshare();
        for (int32_t i = 0; i < m_OutputCount; ++i)
            out[i] = p[i];
    }
}

void VhCLUT::SetNode(int32_t node, const VhVector& values)
{
    // NaN counts as 0; integer samples are truncated, not rounded.
    auto unit = [](double v) { return v > 0.0 ? std::min(v, 1.0) : 0.0; };
    if (m_Precision == Precision8)
    {
        CheckVector(values);
        uint8_t* p = Node<uint8_t>(node, Precision8);
        // 0.5 * 255 = 127.5 is stored as 127, which GetNode returns as about 0.498. Only 1.0 and
        // above reach 255.
        for (int32_t i = 0; i < m_OutputCount; ++i)
            p[i] = uint8_t(unit(values.GetValue(i)) * 255.0);
    }
    else if (m_Precision == Precision16)
    {
        CheckVector(values);
        uint16_t* p = Node<uint16_t>(node, Precision16);
        for (int32_t i = 0; i < m_OutputCount; ++i)
            p[i] = uint16_t(unit(values.GetValue(i)) * 65535.0);
    }
    else if (m_Precision == PrecisionDouble)
    {
        CheckVector(values);
        double* p = Node<double>(node, PrecisionDouble);
        for (int32_t i = 0; i < m_OutputCount; ++i)
            p[i] = values.GetValue(i);
    }
}
