#include "VhLinkGeneric.h"

#include "VhError.h"
#include "VhLink.h"
#include "VhLinkGenericKernel.h"
#include "VhProgress.h"
#include "VhSplitRun.h"
#include "VhThread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <new>
#include <utility>

namespace
{
// Byte sizes travel as signed 32-bit numbers, so no table may pass this many samples.
constexpr int64_t kMaxGridSamples = INT32_MAX / 2;

// Coordinate of grid digit d: d x 65536 / (g - 1), the last node at 0xFFFF.
uint16_t GridCoordinate(int32_t digit, int32_t gridPoints)
{
    if (gridPoints < 2) return 0;
    if (digit == gridPoints - 1) return 0xFFFF;
    return uint16_t(int64_t(digit) * 65536 / (gridPoints - 1));
}

void CheckCallback(int32_t result)
{
    if (result != 0) throw VhError(result, "err", __FILE__, __LINE__);
}

// Visits every node in node order with its 16-bit coordinates; nodeValues (coordinates, values)
// fills the node's samples and answers 0 or an error code. Progress at most once a second.
template <class F>
void SampleNodes(int32_t gridPoints, int32_t inputs, int32_t outputs, int32_t nodeCount,
                 uint16_t* grid, F&& nodeValues, VhProgress* progress)
{
    using Clock = std::chrono::steady_clock;
    int32_t digits[VhLinkGeneric::MaxInputs] = {};
    uint16_t coordinates[VhLinkGeneric::MaxInputs];
    for (int32_t c = 0; c < inputs; ++c)
        coordinates[c] = 0;
    Clock::time_point reported = Clock::now();
    for (int32_t node = 0; node < nodeCount; ++node)
    {
        if (progress && Clock::now() - reported > std::chrono::milliseconds(1000))
        {
            progress->SetProgress(double(node) / double(nodeCount - 1));
            reported = Clock::now();
        }
        CheckCallback(nodeValues(coordinates, grid + int64_t(node) * outputs));
        for (int32_t c = inputs - 1; c >= 0; --c)
        {
            if (++digits[c] < gridPoints)
            {
                coordinates[c] = GridCoordinate(digits[c], gridPoints);
                break;
            }
            digits[c] = 0;
            coordinates[c] = 0;
        }
    }
    if (progress) progress->SetProgress(1.0);
}

// k x 65535 / 4095 for the curve entry k.
uint16_t CurveInput(int32_t k)
{
    return uint16_t(k * 65535 / 4095);
}

// Each channel's curve at its entries, through the callback when there is one, into one row of
// the table per channel.
void SampleCurves(VhLinkGeneric::CurveCallback curve, void* userData, int32_t channels,
                  uint16_t* table)
{
    uint16_t samples[VhLinkGeneric::MaxOutputs];
    for (int32_t k = 0; k < VhLinkGeneric::CurveLength; ++k)
    {
        for (int32_t c = 0; c < channels; ++c)
            samples[c] = CurveInput(k);
        if (curve) CheckCallback(curve(samples, samples, userData));
        for (int32_t c = 0; c < channels; ++c)
            table[size_t(c) * VhLinkGeneric::CurveLength + k] = samples[c];
    }
}

// The loop for one call, by sample widths, input count, output count and grid.
void Dispatch(const VhLinkTables& t, const VhLinkCall& call)
{
    // Two points have no shift: their step cells divide by the cell width 65535.
    const bool power = t.shift > 0;
    // 8-bit to 16-bit conversions use step cells outside the 3- and 4-input loops.
    const bool shiftCells = !(call.srcBits == 8 && call.dstBits != 8);
    if (!power)
    {
        if (t.inputs < 4)
            VhLinkRunSimplex(t, false, call);
        else
            VhLinkRunLinear3(t, false, call);
    }
    else if (t.inputs == 3 && t.outputs <= 8)
        VhLinkRunTetrahedral(t, call);
    else if (t.inputs == 4 && t.outputs <= 8)
        VhLinkRunPrism(t, call);
    else if (t.inputs < 4)
        VhLinkRunSimplex(t, shiftCells, call);
    else
        VhLinkRunLinear3(t, shiftCells, call);
}

// The piece of call that starts at pixel first, without progress.
VhLinkCall Piece(const VhLinkCall& call, int32_t first)
{
    VhLinkCall piece = call;
    piece.count = std::min(VhLinkPiecePixels, call.count - first);
    piece.progress = nullptr;
    const ptrdiff_t srcSize = call.srcBits == 8 ? 1 : 2;
    const ptrdiff_t dstSize = call.dstBits == 8 ? 1 : 2;
    for (int32_t c = 0; c < VhLinkGeneric::MaxInputs && call.src[c]; ++c)
        piece.src[c] =
            static_cast<const char*>(call.src[c]) + ptrdiff_t(first) * call.srcStrides[c] * srcSize;
    for (int32_t c = 0; c < VhLinkGeneric::MaxOutputs && call.dst[c]; ++c)
        piece.dst[c] =
            static_cast<char*>(call.dst[c]) + ptrdiff_t(first) * call.dstStrides[c] * dstSize;
    return piece;
}
} // namespace

namespace
{
// What the processor offers, asked once.
bool HasFeature(VhLinkLanes lanes)
{
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    static const bool sse41 = __builtin_cpu_supports("sse4.1");
    switch (lanes)
    {
    case VhLinkLanes::Avx2:
        return avx2;
    case VhLinkLanes::Sse41:
        return sse41;
    default:
        return true;
    }
#else
    return lanes == VhLinkLanes::Best || lanes == VhLinkLanes::Scalar;
#endif
}

std::atomic<VhLinkLanes> g_Lanes{VhLinkLanes::Best};
} // namespace

bool VhLinkSetLanes(VhLinkLanes lanes)
{
    if (!HasFeature(lanes)) return false;
    g_Lanes.store(lanes, std::memory_order_relaxed);
    return true;
}

VhLinkLanes VhLinkActiveLanes()
{
    const VhLinkLanes lanes = g_Lanes.load(std::memory_order_relaxed);
    if (lanes != VhLinkLanes::Best) return lanes;
    if (HasFeature(VhLinkLanes::Avx2)) return VhLinkLanes::Avx2;
    if (HasFeature(VhLinkLanes::Sse41)) return VhLinkLanes::Sse41;
    return VhLinkLanes::Scalar;
}

int32_t VhLinkThreadCount(int32_t count)
{
    if (count < VhLinkSplitPixels) return 1;
    const int32_t pieces = (count + VhLinkPiecePixels - 1) / VhLinkPiecePixels;
    return std::min(VhProcessorCount(), pieces);
}

void VhLinkRunSplit(const VhLinkCall& call, VhLinkPieceRun run, const void* context)
{
    const int32_t threads = VhLinkThreadCount(call.count);
    if (threads <= 1)
    {
        run(context, call);
        return;
    }
    const int32_t pieces = (call.count + VhLinkPiecePixels - 1) / VhLinkPiecePixels;
    const int32_t wholePieces = call.count / VhLinkPiecePixels;
    VhRunPieces(
        pieces, threads,
        [&](int32_t piece, int32_t) { run(context, Piece(call, piece * VhLinkPiecePixels)); },
        [&](int32_t finished)
        {
            if (call.progress && finished <= wholePieces)
                call.progress->SetProgress(double(int64_t(finished) * VhLinkPiecePixels - 1) /
                                           double(call.count - 1));
        });
}

VhLinkGeneric::~VhLinkGeneric() = default;

VhLinkGeneric::GridLayout VhLinkGeneric::MakeLayout(int32_t inputs, int32_t outputs,
                                                    int32_t gridPoints, int32_t countError,
                                                    int32_t sizeError)
{
    if (inputs < 1 || inputs > MaxInputs)
        throw VhError(countError, "link input count must be 1 to 16", __FILE__, __LINE__);
    if (outputs < 1 || outputs > MaxOutputs)
        throw VhError(countError, "link output count must be 1 to 36", __FILE__, __LINE__);
    if (gridPoints < 2 || gridPoints > MaxGridPoints)
        throw VhError(countError, "link grid points must be 2 to 65", __FILE__, __LINE__);
    int64_t samples = outputs;
    for (int32_t i = 0; i < inputs; ++i)
    {
        samples *= gridPoints;
        if (samples > kMaxGridSamples)
            throw VhError(sizeError, "link grid too large", __FILE__, __LINE__);
    }

    GridLayout layout;
    layout.gridPoints = gridPoints;
    layout.inputs = inputs;
    layout.outputs = outputs;
    layout.gridSamples = int32_t(samples);
    for (int32_t k = 6; k >= 1; --k)
        if (VhPowerGridSize(k) == gridPoints) layout.shift = k;
    int32_t stride = outputs;
    for (int32_t i = inputs - 1; i >= 0; --i)
    {
        layout.axisStride[i] = stride;
        for (int32_t j = 0; j < gridPoints; ++j)
            layout.nodeOffset[i][j] = j * stride;
        stride *= gridPoints;
    }
    return layout;
}

void VhLinkGeneric::TakeTables(const GridLayout& layout, std::vector<uint16_t>& inputCurves,
                               std::vector<uint16_t>& inputTable8,
                               std::vector<uint16_t>& outputCurves,
                               std::vector<uint8_t>& outputTable8, std::vector<uint16_t>& grid,
                               bool inputCurvesOn, bool outputCurvesOn)
{
    m_InputCurves = std::move(inputCurves);
    m_InputTable8 = std::move(inputTable8);
    m_OutputCurves = std::move(outputCurves);
    m_OutputTable8 = std::move(outputTable8);
    m_Grid = std::move(grid);
    m_InputCurvesOn = inputCurvesOn;
    m_OutputCurvesOn = outputCurvesOn;
    m_GridPoints = layout.gridPoints;
    m_InputCount = layout.inputs;
    m_OutputCount = layout.outputs;
    m_GridShift = layout.shift;
    for (int32_t i = 0; i < MaxInputs; ++i)
    {
        m_AxisStride[i] = layout.axisStride[i];
        for (int32_t j = 0; j < MaxGridPoints; ++j)
            m_NodeOffset[i][j] = layout.nodeOffset[i][j];
    }
}

void VhLinkGeneric::Init(int32_t inputs, int32_t outputs, int32_t quality)
{
    if (inputs > MaxInputs || outputs > MaxOutputs || inputs < 1 || outputs < 1)
        VH_THROW_MSG(VhArgErr, "link channel counts must be 1 to 16 inputs and 1 to 36 outputs");
    const GridLayout layout =
        MakeLayout(inputs, outputs, VhLinkGridSize(inputs, quality), VhArgErr, VhMemFullErr);
    std::vector<uint16_t> inputCurves, inputTable8, outputCurves, grid;
    std::vector<uint8_t> outputTable8;
    try
    {
        inputCurves.resize(size_t(inputs) * CurveLength);
        inputTable8.resize(size_t(inputs) * 256);
        outputCurves.resize(size_t(outputs) * CurveLength);
        outputTable8.resize(size_t(outputs) * CurveLength);
        grid.resize(size_t(layout.gridSamples));
    }
    catch (const std::bad_alloc&)
    {
        VH_THROW_MSG(VhMemFullErr, "link tables cannot be allocated");
    }
    TakeTables(layout, inputCurves, inputTable8, outputCurves, outputTable8, grid, false, false);
}

void VhLinkGeneric::BuildTables(CurveCallback inputCurve, Input8Callback input8,
                                GridCallback gridCallback, CurveCallback outputCurve,
                                Output8Callback output8, void* userData, VhProgress* progress)
{
    StartBuild();
    BuildInputStage(inputCurve, input8, userData);
    const int32_t n = m_InputCount;
    const int32_t m = m_OutputCount;
    if (gridCallback)
    {
        SampleNodes(
            m_GridPoints, n, m, GetNodeCount(), m_Grid.data(),
            [&](const uint16_t* coordinates, uint16_t* values)
            { return gridCallback(coordinates, values, userData); },
            progress);
    }
    else
    {
        // Without a middle stage each output channel repeats the input channel of its number.
        SampleNodes(
            m_GridPoints, n, m, GetNodeCount(), m_Grid.data(),
            [&](const uint16_t* coordinates, uint16_t* values)
            {
                for (int32_t c = 0; c < m; ++c)
                    values[c] = c < n ? coordinates[c] : 0;
                return 0;
            },
            progress);
    }
    BuildOutputStage(outputCurve, output8, userData);
    m_InputCurvesOn = inputCurve != nullptr;
    m_OutputCurvesOn = outputCurve != nullptr;
}

void VhLinkGeneric::BuildInputCurves(CurveCallback inputCurve, Input8Callback input8,
                                     void* userData)
{
    m_InputCurvesOn = false;
    CheckSized();
    BuildInputStage(inputCurve, input8, userData);
    m_InputCurvesOn = inputCurve != nullptr;
}

void VhLinkGeneric::BuildOutputCurves(CurveCallback outputCurve, Output8Callback output8,
                                      void* userData)
{
    m_OutputCurvesOn = false;
    CheckSized();
    BuildOutputStage(outputCurve, output8, userData);
    m_OutputCurvesOn = outputCurve != nullptr;
}

void VhLinkGeneric::StartBuild()
{
    m_InputCurvesOn = false;
    m_OutputCurvesOn = false;
    CheckSized();
}

void VhLinkGeneric::CheckSized() const
{
    if (m_InputCurves.empty() || m_InputTable8.empty() || m_OutputCurves.empty() ||
        m_OutputTable8.empty() || m_Grid.empty())
        VH_THROW_MSG(VhArgErr, "link tables are built before they are sized");
}

void VhLinkGeneric::BuildInputStage(CurveCallback inputCurve, Input8Callback input8, void* userData)
{
    const int32_t n = m_InputCount;
    uint16_t samples[MaxOutputs];
    uint8_t bytes[MaxOutputs];
    SampleCurves(inputCurve, userData, n, m_InputCurves.data());
    for (int32_t b = 0; b < 256; ++b)
    {
        if (input8)
        {
            for (int32_t c = 0; c < n; ++c)
                bytes[c] = uint8_t(b);
            CheckCallback(input8(bytes, samples, userData));
        }
        else
        {
            for (int32_t c = 0; c < n; ++c)
                samples[c] = uint16_t(b * 257);
        }
        for (int32_t c = 0; c < n; ++c)
            m_InputTable8[size_t(c) * 256 + b] = samples[c];
    }
}

void VhLinkGeneric::BuildOutputStage(CurveCallback outputCurve, Output8Callback output8,
                                     void* userData)
{
    const int32_t m = m_OutputCount;
    uint16_t samples[MaxOutputs];
    uint8_t bytes[MaxOutputs];
    SampleCurves(outputCurve, userData, m, m_OutputCurves.data());
    for (int32_t k = 0; k < CurveLength; ++k)
    {
        for (int32_t c = 0; c < m; ++c)
            samples[c] = CurveInput(k);
        if (output8)
        {
            CheckCallback(output8(samples, bytes, userData));
        }
        else
        {
            for (int32_t c = 0; c < m; ++c)
                bytes[c] = uint8_t(samples[c] >> 8);
        }
        for (int32_t c = 0; c < m; ++c)
            m_OutputTable8[size_t(c) * CurveLength + k] = bytes[c];
    }
}

void VhLinkGeneric::CopyFrom(const VhLinkGeneric& source, int32_t grid)
{
    source.CheckTables();
    if (source.m_InputCount > MaxInputs || source.m_OutputCount > MaxOutputs)
        VH_THROW_MSG(VhArgErr, "link source has too many channels");
    const int32_t n = source.m_InputCount;
    const int32_t m = source.m_OutputCount;
    std::vector<uint16_t> inputCurves, inputTable8, outputCurves, values;
    std::vector<uint8_t> outputTable8;
    GridLayout layout;
    try
    {
        inputCurves = source.m_InputCurves;
        inputTable8 = source.m_InputTable8;
        outputCurves = source.m_OutputCurves;
        outputTable8 = source.m_OutputTable8;
        if (grid == source.m_GridPoints)
        {
            layout = MakeLayout(n, m, grid, VhArgErr, VhMemFullErr);
            values = source.m_Grid;
        }
        else
        {
            layout = MakeLayout(n, m, VhLinkGridSize(n, grid), VhArgErr, VhMemFullErr);
            values.resize(size_t(layout.gridSamples));
        }
    }
    catch (const std::bad_alloc&)
    {
        VH_THROW_MSG(VhMemFullErr, "link tables cannot be allocated");
    }

    if (grid != source.m_GridPoints)
    {
        // The source's grid alone, read through its own loops; its curves were copied above and
        // its flags are left alone, so it may keep converting on other threads.
        const VhLinkTables gridOnly = source.Tables(false);
        const int32_t ones[MaxOutputs] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                          1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
        SampleNodes(
            layout.gridPoints, n, m, layout.gridSamples / m, values.data(),
            [&](const uint16_t* coordinates, uint16_t* nodeValues)
            {
                const uint16_t* src[MaxInputs];
                uint16_t* dst[MaxOutputs];
                for (int32_t c = 0; c < n; ++c)
                    src[c] = coordinates + c;
                for (int32_t c = 0; c < m; ++c)
                    dst[c] = nodeValues + c;
                Dispatch(gridOnly,
                         VhLinkMakeCall(gridOnly, 1, src, dst, ones, ones, 16, 16, nullptr));
                return 0;
            },
            nullptr);
    }

    TakeTables(layout, inputCurves, inputTable8, outputCurves, outputTable8, values,
               source.m_InputCurvesOn, source.m_OutputCurvesOn);
}

int32_t VhLinkGeneric::GetAxisStride(int32_t input) const
{
    if (input < 0 || input >= m_InputCount) VH_THROW(VhIndexError);
    return m_AxisStride[input];
}

int32_t VhLinkGeneric::GetNodeCount() const
{
    return m_OutputCount > 0 ? int32_t(m_Grid.size() / size_t(m_OutputCount)) : 0;
}

void VhLinkGeneric::GetNodeValues(int32_t node, uint16_t* values) const
{
    if (!values) return;
    if (node < 0 || node >= GetNodeCount()) VH_THROW_MSG(VhIndexError, "link node out of range");
    const uint16_t* p = m_Grid.data() + size_t(node) * m_OutputCount;
    for (int32_t o = 0; o < m_OutputCount; ++o)
        values[o] = p[o];
}

void VhLinkGeneric::SetNodeValues(int32_t node, const uint16_t* values)
{
    if (!values) return;
    if (node < 0 || node >= GetNodeCount()) VH_THROW_MSG(VhIndexError, "link node out of range");
    uint16_t* p = m_Grid.data() + size_t(node) * m_OutputCount;
    for (int32_t o = 0; o < m_OutputCount; ++o)
        p[o] = values[o];
}

void VhLinkGeneric::GetNodeCoordinates(int32_t node, uint16_t* coordinates) const
{
    if (node < 0 || node >= GetNodeCount()) VH_THROW_MSG(VhIndexError, "link node out of range");
    // The last input runs fastest, as in the walk of BuildTables.
    for (int32_t c = m_InputCount - 1; c >= 0; --c)
    {
        coordinates[c] = GridCoordinate(node % m_GridPoints, m_GridPoints);
        node /= m_GridPoints;
    }
}

VhLinkTables VhLinkGeneric::Tables(bool withCurves) const
{
    VhLinkTables t;
    t.gridPoints = m_GridPoints;
    t.inputs = m_InputCount;
    t.outputs = m_OutputCount;
    t.shift = m_GridShift;
    t.inputCurves = withCurves && m_InputCurvesOn ? m_InputCurves.data() : nullptr;
    t.inputTable8 = m_InputTable8.data();
    t.outputCurves = withCurves && m_OutputCurvesOn ? m_OutputCurves.data() : nullptr;
    t.outputTable8 = m_OutputTable8.data();
    t.grid = m_Grid.data();
    t.nodeOffset = m_NodeOffset;
    t.axisStride = m_AxisStride;
    return t;
}

void VhLinkGeneric::CheckTables() const
{
    if (m_InputCurves.empty() || m_InputTable8.empty() || m_OutputCurves.empty() ||
        m_OutputTable8.empty() || m_Grid.empty())
        VH_THROW_MSG(VhPtrInvalid, "link tables are missing");
}

void VhLinkGeneric::Apply16(int32_t count, const uint16_t* const* src, uint16_t* const* dst,
                            const int32_t* srcStrides, const int32_t* dstStrides,
                            VhProgress* progress) const
{
    Convert(count, src, dst, srcStrides, dstStrides, 16, 16, progress, Dispatch);
}

void VhLinkGeneric::Apply8(int32_t count, const uint8_t* const* src, uint8_t* const* dst,
                           const int32_t* srcStrides, const int32_t* dstStrides,
                           VhProgress* progress) const
{
    Convert(count, src, dst, srcStrides, dstStrides, 8, 8, progress, Dispatch);
}

void VhLinkGeneric::Apply8To16(int32_t count, const uint8_t* const* src, uint16_t* const* dst,
                               const int32_t* srcStrides, const int32_t* dstStrides,
                               VhProgress* progress) const
{
    Convert(count, src, dst, srcStrides, dstStrides, 8, 16, progress, Dispatch);
}
