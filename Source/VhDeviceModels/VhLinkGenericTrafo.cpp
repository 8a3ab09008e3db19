/*
 * Turns a chain of colour transforms into a table link: curves before and after a grid of nodes,
 * held by m_Engine, with range vectors that map colour values to 8- and 16-bit codes. To build
 * one, the chain is split into input curves, middle and output curves, the engine is sized, and
 * FillTables lends the parts to the callbacks that fill the tables, on one thread or with the
 * nodes shared among workers. Once built, the Apply methods encode, run the engine and decode,
 * without the chain. The range vectors give the channel counts, so they must agree with the
 * engine's.
 */
#include "VhLinkGenericTrafo.h"

#include "VhBuffer.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhFile.h"
#include "VhFileSpec.h"
#include "VhLinearizationCurveTools.h"
#include "VhLinearizeGridPoints.h"
#include "VhLink.h"
#include "VhNumEncoding.h"
#include "VhProgress.h"
#include "VhSafeSave.h"
#include "VhSplitApply.h"
#include "VhSplitRun.h"
#include "VhStream.h"
#include "VhTrafoList.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <type_traits>
#include <utility>

namespace
{
constexpr uint32_t kBeginMarker = 0x54474542; // "BEGT"
constexpr uint32_t kEndMarker = 0x54474545;   // "EEGT"
constexpr int32_t kLittleEndian = 1;
// Returned by Callback in place of a part's own error, which waits in m_BuildError. FillTables
// tells by this code that the stored error is the one to raise.
constexpr int32_t kPartFailed = 45;
// Grid nodes in one piece of a divided sampling: fixed, so that the pieces do not depend on the
// number of processors. A model's 17 x 17 x 17 link made twenty pieces of 256 nodes (a
// millisecond each), whose third round left most of eight workers idle.
constexpr int32_t kSplitNodes = 64;

// Text without a leading number gives 0, which the callers below take as no grid, since they look
// for more than 2 points.
int32_t ParamAsInt(VhTrafo* trafo, int32_t id)
{
    return std::atoi(trafo->GetParam(id).CStr());
}

// The members of a list, nested lists opened; any other transform alone.
void Flatten(VhTrafo* trafo, VhTrafoList& members)
{
    if (auto* list = static_cast<VhTrafoList*>(trafo->CastTo("VhTrafoList")))
        members.AppendList(list, true);
    else
        members.Append(trafo, false);
}

// The tolerance follows the scale of the source type: at a scale of 100, a transform may stray
// from pure per-channel behaviour by 0.1 and still count as a curve.
bool IsCurveStage(VhTrafo* trafo)
{
    return VhIsPerChannelTrafo(trafo, 0.001 * VhColorTypeScale(trafo->GetSrcType()), 0);
}

// Vectors of one reading, checked as a whole before the link takes them.
VhVector ReadRangeVector(VhStream& stream, const char* name)
{
    VhVector v;
    try
    {
        v.Read(stream);
    }
    catch (const VhError& error)
    {
        // Running out of memory says nothing about the stream, so it passes unchanged. Any other
        // VhError becomes a format error that names the vector.
        if (error.GetCode() == VhMemFullErr) throw;
        VH_THROW_MSG(VhFormatErr, VhString::Format("link %s: %s", name, error.GetText()).CStr());
    }
    return v;
}

void CheckMarker(uint32_t found, uint32_t expected, const char* which)
{
    if (found != expected)
        VH_THROW_MSG(VhFormatErr, VhString::Format("link %s marker 0x%08X (0x%08X expected)", which,
                                                   found, expected)
                                      .CStr());
}
} // namespace

// The engine exists from the start but has no tables until a link is built or read. The base gets
// the interpolation kind used for its own learning grid.
VhLinkGenericTrafo::VhLinkGenericTrafo()
    : VhLutTrafo(VhHyperSquareSimplexLinear), m_Engine(std::make_unique<VhLinkGeneric>())
{
}

// Defined here because the unique_ptr to VhLinkGeneric needs the complete type where it is
// destroyed.
VhLinkGenericTrafo::~VhLinkGenericTrafo() = default;

// Channel counts and colour types are those of the range vectors, not of the engine. Whoever
// changes the one must set up the other to match, as LinkChains, LinkTrafos and Read do.
int32_t VhLinkGenericTrafo::GetSrcDim() const
{
    return m_RangeMin.GetSize();
}

int32_t VhLinkGenericTrafo::GetDstDim(int32_t) const
{
    return m_DstMin.GetSize();
}

VhColorType VhLinkGenericTrafo::GetSrcType() const
{
    return m_RangeMin.GetType();
}

VhColorType VhLinkGenericTrafo::GetDstType(VhColorType) const
{
    return m_DstMin.GetType();
}

// Runs the engine over pixels whose channels lie side by side, by giving it one pointer per
// channel and a step of a whole pixel. With n = 3, channel 1 is read at elements 1, 4, 7 and so
// on. Only the input and output arrays of the current precision are used. The caller has checked n
// and m against the engine's limits, which size the arrays here.
void VhLinkGenericTrafo::RunInterleaved(int32_t count, const uint8_t* in8, const uint16_t* in16,
                                        uint8_t* out8, uint16_t* out16, VhProgress* progress)
{
    const int32_t n = GetSrcDim();
    const int32_t m = GetDstDim(n);
    const uint8_t* src8[VhLinkGeneric::MaxInputs];
    const uint16_t* src16[VhLinkGeneric::MaxInputs];
    uint8_t* dst8[VhLinkGeneric::MaxOutputs];
    uint16_t* dst16[VhLinkGeneric::MaxOutputs];
    int32_t srcSteps[VhLinkGeneric::MaxInputs], dstSteps[VhLinkGeneric::MaxOutputs];
    for (int32_t c = 0; c < n; ++c)
    {
        src8[c] = in8 + c;
        src16[c] = in16 + c;
        srcSteps[c] = n;
    }
    for (int32_t c = 0; c < m; ++c)
    {
        dst8[c] = out8 + c;
        dst16[c] = out16 + c;
        dstSteps[c] = m;
    }
    // A precision that is neither of the two 8-bit input kinds runs as 16 bits. Apply and
    // ApplyMatrix choose their buffers and ranges by the same rule, and the three must stay in
    // step.
    if (m_Precision == Precision8)
        m_Engine->Apply8(count, src8, dst8, srcSteps, dstSteps, progress);
    else if (m_Precision == Precision8To16)
        m_Engine->Apply8To16(count, src8, dst16, srcSteps, dstSteps, progress);
    else
        m_Engine->Apply16(count, src16, dst16, srcSteps, dstSteps, progress);
}

// One colour goes through the same tables as an image would: it is encoded to codes over the range
// of the precision's width, looked up, and decoded over the destination's range. The result
// therefore carries the rounding of those codes.
VhVector VhLinkGenericTrafo::Apply(const VhVector& in)
{
    const int32_t n = GetSrcDim();
    const int32_t m = GetDstDim(n);
    // The code arrays below have a fixed size, so the counts are checked before anything is
    // written to them.
    if (in.GetSize() != n || n <= 0 || n > VhLinkGeneric::MaxInputs || m <= 0 ||
        m > VhLinkGeneric::MaxOutputs)
        VH_THROW_MSG(VhDimMismatch, VhString::Format("link of %d to %d channels given %d values", n,
                                                     m, in.GetSize())
                                        .CStr());
    uint8_t in8[VhLinkGeneric::MaxInputs], out8[VhLinkGeneric::MaxOutputs];
    uint16_t in16[VhLinkGeneric::MaxInputs], out16[VhLinkGeneric::MaxOutputs];
    VhVector out;
    if (m_Precision == Precision8 || m_Precision == Precision8To16)
        in.To8Bit(in8, m_Src8Min, m_Src8Max);
    else
        in.To16Bit(in16, m_Src16Min, m_Src16Max);
    RunInterleaved(1, in8, in16, out8, out16, nullptr);
    if (m_Precision == Precision8)
        out.SetFrom8Bit(out8, m_Dst8Min, m_Dst8Max);
    else
        out.SetFrom16Bit(out16, m_Dst16Min, m_Dst16Max);
    out.SetType(GetDstType(0));
    return out;
}

// Colours are the columns of the matrix and channels its rows. All columns are encoded into one
// interleaved buffer, run in a single call and decoded again.
VhMatrix VhLinkGenericTrafo::ApplyMatrix(const VhMatrix& in, VhProgress* progress)
{
    const int32_t cols = in.GetCols();
    const int32_t n = GetSrcDim();
    const int32_t m = GetDstDim(n);
    const bool src8 = m_Precision == Precision8 || m_Precision == Precision8To16;
    const bool dst8 = m_Precision == Precision8;
    const VhVector& srcLow = src8 ? m_Src8Min : m_Src16Min;
    const VhVector& srcHigh = src8 ? m_Src8Max : m_Src16Max;
    const VhVector& dstLow = dst8 ? m_Dst8Min : m_Dst16Min;
    const VhVector& dstHigh = dst8 ? m_Dst8Max : m_Dst16Max;
    // Anything Apply would refuse goes through it, for its error.
    if (cols <= 0 || in.GetRows() != n || n <= 0 || n > VhLinkGeneric::MaxInputs || m <= 0 ||
        m > VhLinkGeneric::MaxOutputs || srcLow.GetSize() != n || srcHigh.GetSize() != n ||
        dstLow.GetSize() != m || dstHigh.GetSize() != m || !in.GetData())
        return VhLutTrafo::ApplyMatrix(in, progress);
    // Colour by colour through the engine cost more in the calls than in the tables. The codes
    // are those of Apply's vectors.
    const size_t count = static_cast<size_t>(cols);
    // Just the buffers of the widths in use get memory; the other two stay empty and are not read.
    std::vector<uint8_t> in8(src8 ? count * n : 0), out8(dst8 ? count * m : 0);
    std::vector<uint16_t> in16(src8 ? 0 : count * n), out16(dst8 ? 0 : count * m);
    for (int32_t c = 0; c < n; ++c)
    {
        const double low = srcLow.GetValue(c), high = srcHigh.GetValue(c);
        for (int32_t i = 0; i < cols; ++i)
        {
            // Pixel i starts at element i * n, so with three channels in(1, 2) goes to element 7.
            // The index is worked out in size_t so that large matrices do not overflow 32 bits.
            const size_t at = static_cast<size_t>(i) * n + c;
            if (src8)
                in8[at] = VhDoubleToByte(in(c, i), low, high);
            else
                in16[at] = VhDoubleToWord(in(c, i), low, high);
        }
    }
    RunInterleaved(cols, in8.data(), in16.data(), out8.data(), out16.data(), progress);
    VhMatrix result(m, cols, GetDstType(0));
    for (int32_t c = 0; c < m; ++c)
    {
        const double low = dstLow.GetValue(c), high = dstHigh.GetValue(c);
        for (int32_t i = 0; i < cols; ++i)
        {
            const size_t at = static_cast<size_t>(i) * m + c;
            result(c, i) =
                dst8 ? VhByteToDouble(out8[at], low, high) : VhWordToDouble(out16[at], low, high);
        }
    }
    if (progress) progress->SetProgress(1.0);
    return result;
}

bool VhLinkGenericTrafo::Supports8Bit() const
{
    return true;
}

bool VhLinkGenericTrafo::Supports16Bit() const
{
    return true;
}

// The plane methods take codes as they are and do not look at m_Precision: the method called
// decides the widths. No range is applied, so the caller's codes must already be in the encoding
// the tables were built for.
void VhLinkGenericTrafo::ApplyPlanes8(int32_t count, const uint8_t* const* src, uint8_t* const* dst,
                                      const int32_t* srcSteps, const int32_t* dstSteps,
                                      VhProgress* progress)
{
    m_Engine->Apply8(count, src, dst, srcSteps, dstSteps, progress);
}

void VhLinkGenericTrafo::ApplyPlanes16(int32_t count, const uint16_t* const* src,
                                       uint16_t* const* dst, const int32_t* srcSteps,
                                       const int32_t* dstSteps, VhProgress* progress)
{
    m_Engine->Apply16(count, src, dst, srcSteps, dstSteps, progress);
}

// Interleaved pixels that may carry further channels behind the link's own. The extras count
// elements, not bytes: three inputs with srcExtra = 1 give a step of 4. No plane points at the
// extra elements, so nothing is passed from source to destination for them.
void VhLinkGenericTrafo::ApplyBuffer8To16(int32_t count, const uint8_t* src, uint16_t* dst,
                                          int32_t srcExtra, int32_t dstExtra, VhProgress* progress)
{
    const int32_t n = m_Engine->GetInputCount();
    const int32_t m = m_Engine->GetOutputCount();
    // The counts come from the engine, so a link without tables is refused here, before the plane
    // arrays are filled.
    if (!src || !dst || n <= 0 || m <= 0 || srcExtra < 0 || dstExtra < 0)
        VH_THROW_MSG(VhArgErr, "8-to-16-bit buffers of a link that is not built");
    const uint8_t* srcPlanes[VhLinkGeneric::MaxInputs];
    uint16_t* dstPlanes[VhLinkGeneric::MaxOutputs];
    int32_t srcSteps[VhLinkGeneric::MaxInputs], dstSteps[VhLinkGeneric::MaxOutputs];
    for (int32_t c = 0; c < n; ++c)
    {
        srcPlanes[c] = src + c;
        srcSteps[c] = n + srcExtra;
    }
    for (int32_t c = 0; c < m; ++c)
    {
        dstPlanes[c] = dst + c;
        dstSteps[c] = m + dstExtra;
    }
    ApplyPlanes8To16(count, srcPlanes, dstPlanes, srcSteps, dstSteps, progress);
}

void VhLinkGenericTrafo::ApplyPlanes8To16(int32_t count, const uint8_t* const* src,
                                          uint16_t* const* dst, const int32_t* srcSteps,
                                          const int32_t* dstSteps, VhProgress* progress)
{
    m_Engine->Apply8To16(count, src, dst, srcSteps, dstSteps, progress);
}

// The qualified call goes to the interpolation of the base and passes by this class's own Apply,
// which would encode the value and use the engine's tables.
VhVector VhLinkGenericTrafo::GetLearnedValue(const VhVector& in)
{
    return VhWeightInterpolation::Apply(in);
}

// The grid lies between the curves, so a sample given at the ends of the link is first carried to
// it: the input forward through the input curves, the target backward through the output curves.
// Curves whose count does not match the vector, as after a Reset, are left out and the value is
// used as it stands.
void VhLinkGenericTrafo::LearnSample(const VhVector& in, const VhVector& target)
{
    VhVector x(in), y(target);
    if (m_InputLinearization.GetCount() == x.GetSize() && x.GetSize() > 0)
        x = m_InputLinearization.ApplyForward(x);
    if (m_OutputLinearization.GetCount() == y.GetSize() && y.GetSize() > 0)
        y = m_OutputLinearization.ApplyInverse(y);
    VhLutTrafo::LearnSample(x, y);
}

VhVector VhLinkGenericTrafo::GetNodeValue(int32_t index)
{
    uint16_t words[VhLinkGeneric::MaxOutputs] = {};
    m_Engine->GetNodeValues(index, words);
    VhVector value;
    value.SetFrom16Bit(words, m_DstMin, m_DstMax);
    value.SetType(GetDstType(0));
    return value;
}

// Uses the same range as GetNodeValue, so a value read from a node and put back keeps its codes up
// to rounding. The size check comes first because To16Bit writes into an array of fixed length and
// the engine then takes one word for each output.
void VhLinkGenericTrafo::SetNodeValue(int32_t index, const VhVector& value)
{
    uint16_t words[VhLinkGeneric::MaxOutputs];
    if (value.GetSize() != m_Engine->GetOutputCount())
        VH_THROW_MSG(VhDimMismatch, "node value of the wrong size");
    value.To16Bit(words, m_DstMin, m_DstMax);
    m_Engine->SetNodeValues(index, words);
}

// A chain that is itself a link is taken over table by table, with its ranges, precision and
// curves, and nothing is sampled. Any other transform is built as a divided link with a single
// chain.
void VhLinkGenericTrafo::LinkTrafo(VhTrafo* trafo, int32_t quality, VhProgress* progress)
{
    if (!trafo) VH_THROW_MSG(VhArgErr, "no transform to link");
    const int32_t g = UseGridFor(trafo, quality);
    if (auto* link = static_cast<VhLinkGenericTrafo*>(trafo->CastTo("VhLinkGenericTrafo")))
    {
        if (link == this) return;
        m_Engine->CopyFrom(*link->m_Engine, g);
        m_RangeMin = link->m_RangeMin;
        m_RangeMax = link->m_RangeMax;
        m_DstMin = link->m_DstMin;
        m_DstMax = link->m_DstMax;
        m_Src16Min = link->m_Src16Min;
        m_Src16Max = link->m_Src16Max;
        m_Dst16Min = link->m_Dst16Min;
        m_Dst16Max = link->m_Dst16Max;
        m_Src8Min = link->m_Src8Min;
        m_Src8Max = link->m_Src8Max;
        m_Dst8Min = link->m_Dst8Min;
        m_Dst8Max = link->m_Dst8Max;
        m_Precision = link->m_Precision;
        m_InputLinearization = link->m_InputLinearization;
        m_OutputLinearization = link->m_OutputLinearization;
        return;
    }
    LinkChains({VhObjectPtr<VhTrafo>(trafo)}, g, progress);
}

// The first chain decides how the link is made. If it is a link already, its tables are copied and
// the other chains have nothing to do. All chains are checked for null before UseGridFor changes
// the grid size, so a missing one leaves the link as it was.
void VhLinkGenericTrafo::LinkTrafoSplit(const std::vector<VhObjectPtr<VhTrafo>>& chains,
                                        int32_t quality, VhProgress* progress)
{
    if (chains.empty() || !chains.front().Get()) VH_THROW_MSG(VhArgErr, "no transform to link");
    VhTrafo* trafo = chains.front().Get();
    if (chains.size() == 1 || trafo->CastTo("VhLinkGenericTrafo"))
    {
        LinkTrafo(trafo, quality, progress);
        return;
    }
    for (const VhObjectPtr<VhTrafo>& chain : chains)
        if (!chain.Get()) VH_THROW_MSG(VhPtrInvalid, "a worker of a divided link has no chain");
    LinkChains(chains, UseGridFor(trafo, quality), progress);
}

// A positive quality alone fixes the grid. Zero or less lets the grids found inside the transform
// take part. The base's grid is set to the same size as the engine will get.
int32_t VhLinkGenericTrafo::UseGridFor(VhTrafo* trafo, int32_t quality)
{
    const int32_t n = trafo->GetSrcDim();
    const int32_t g =
        quality > 0 ? VhLinkGridSize(n, quality) : VhLinkGridSizeForTrafo(trafo, quality);
    SetUniformGridSize(n, g);
    return g;
}

// The first chain gives the link's ends and types; every chain gives a middle of its own.
void VhLinkGenericTrafo::LinkChains(const std::vector<VhObjectPtr<VhTrafo>>& chains, int32_t g,
                                    VhProgress* progress)
{
    VhTrafo* trafo = chains.front().Get();
    const int32_t n = trafo->GetSrcDim();
    VhTrafoList input, output;
    std::vector<VhObjectPtr<VhTrafo>> middles;
    for (const VhObjectPtr<VhTrafo>& chain : chains)
    {
        VhObjectPtr<VhTrafoList> middle(new VhTrafoList, true);
        // Later chains are split as well, since only their middles are wanted; their input and
        // output curves go with these two lists at the end of the pass.
        VhTrafoList ownInput, ownOutput;
        VhSplitTrafoForLink(chain.Get(), middles.empty() ? input : ownInput, *middle,
                            middles.empty() ? output : ownOutput, g);
        middles.push_back(VhObjectPtr<VhTrafo>(middle.Get()));
    }
    const VhColorType srcType = trafo->GetSrcType();
    // The ranges must stand and the engine must have its size before the tables are filled: the
    // sampling encodes and decodes with these ranges and asks the engine for its nodes.
    SetColorTypes(srcType, trafo->GetDstType(srcType));
    m_Engine->Init(n, trafo->GetDstDim(n), g);
    m_InputLinearization.Reset();
    m_OutputLinearization.Reset();
    BuildLinkSplit(input.GetCount() ? &input : nullptr, middles,
                   output.GetCount() ? &output : nullptr, progress);
}

// Without a middle, or with just one, there is nothing to share out and BuildLink fills the tables
// through the callbacks. With several, the callers must have built the middles alike, because
// which worker samples which node depends on timing.
void VhLinkGenericTrafo::BuildLinkSplit(VhTrafo* input,
                                        const std::vector<VhObjectPtr<VhTrafo>>& middles,
                                        VhTrafo* output, VhProgress* progress)
{
    if (middles.empty() || !middles.front().Get())
    {
        BuildLink(input, nullptr, output, progress);
        return;
    }
    if (middles.size() == 1)
    {
        BuildLink(input, middles.front().Get(), output, progress);
        return;
    }
    for (const VhObjectPtr<VhTrafo>& middle : middles)
        if (!middle.Get()) VH_THROW_MSG(VhPtrInvalid, "a worker of a divided link has no chain");
    // The workers sample the nodes, each node from its own coordinates into its own values,
    // while the first two threads to start a piece also make the input and the output stage
    // around the grid, side by side: they go through the first chain's ends, and only the caller
    // (worker 0) runs the first chain's middle. Left to the caller, they waited for it whenever it
    // came late to its own job (still waking workers) and found every piece taken, and were then
    // made with every worker idle; made by one thread, they outlasted the nodes.
    const int32_t nodes = m_Engine->GetNodeCount();
    const VhColorType srcType = GetSrcType();
    // Does the work of VhLinkGridCallback for one node, but with the worker's own middle instead
    // of m_MiddleTrafo. Both use the 16-bit ranges at either end and must be changed together, or
    // a divided link would differ from an undivided one.
    const auto sample = [&](VhTrafo& middle, int32_t node)
    {
        uint16_t coordinates[VhLinkGeneric::MaxInputs];
        uint16_t values[VhLinkGeneric::MaxOutputs];
        m_Engine->GetNodeCoordinates(node, coordinates);
        VhVector v;
        v.SetFrom16Bit(coordinates, m_Src16Min, m_Src16Max);
        v.SetType(srcType);
        middle.Apply(v).To16Bit(values, m_Dst16Min, m_Dst16Max);
        m_Engine->SetNodeValues(node, values);
    };
    const auto stage = [&](int32_t which)
    {
        if (which == 0)
            BuildInputStage(input);
        else
            BuildOutputStage(output);
    };
    // The middle is passed as null because the workers call theirs directly. The two ends are
    // needed in the members, as the stages still run through the curve callbacks.
    FillTables(input, nullptr, output,
               [&]
               {
                   // The first node is sampled here: profile tables that put their data in host
                   // order on the first reading do so before the workers share them.
                   if (nodes > 0) sample(*middles.front(), 0);
                   std::atomic<int32_t> stagesTaken{0};
                   // Node 0 is already done, so the rest is divided and rounded up. A 17 x 17 x 17
                   // grid has 4913 nodes: 4912 remain and give 77 pieces, the last holding the 48
                   // nodes from 4865 to 4912.
                   const int32_t pieces = (nodes - 1 + kSplitNodes - 1) / kSplitNodes;
                   VhRunPieces(
                       pieces,
                       int32_t(std::min<size_t>(middles.size(), size_t(std::max(pieces, 1)))),
                       [&](int32_t piece, int32_t worker)
                       {
                           // The plain load spares later pieces the atomic addition. It decides
                           // nothing: several threads may pass it at once, and the value fetch_add
                           // returns then gives each stage to exactly one of them. The counter can
                           // thus end above 2, which the loop after the pieces allows for.
                           if (stagesTaken.load(std::memory_order_relaxed) < 2)
                           {
                               const int32_t which = stagesTaken.fetch_add(1);
                               if (which < 2) stage(which);
                           }
                           const int32_t end = std::min(nodes, 1 + (piece + 1) * kSplitNodes);
                           for (int32_t node = 1 + piece * kSplitNodes; node < end; ++node)
                               sample(*middles[size_t(worker)], node);
                       },
                       VhPieceProgress(progress, pieces));
                   // A grid of one node has no piece, and a job of one piece runs one stage.
                   for (int32_t which = stagesTaken.load(); which < 2; ++which)
                       stage(which);
               });
}

// Builds from parts that are already separate, over ranges the caller gives. Channel counts and
// types are read from the middle, or from the input or output part if there is none, so the parts
// must agree with each other.
void VhLinkGenericTrafo::LinkTrafos(VhTrafo* input, VhTrafo* middle, VhTrafo* output,
                                    const VhVector& srcMin, const VhVector& srcMax,
                                    const VhVector& dstMin, const VhVector& dstMax, int32_t quality,
                                    VhProgress* progress)
{
    VhTrafo* reference = middle ? middle : input ? input : output;
    if (!reference) VH_THROW_MSG(VhArgErr, "a link needs at least one part");
    const int32_t n = reference->GetSrcDim();
    const int32_t m = reference->GetDstDim(n);
    const VhColorType srcType = reference->GetSrcType();
    const VhColorType dstType = reference->GetDstType(srcType);
    const int32_t g = VhLinkGridSize(n, quality);
    if (n <= 0 || m <= 0)
        VH_THROW_MSG(VhDimMismatch,
                     VhString::Format("link parts of %d to %d channels", n, m).CStr());
    if (srcMin.GetSize() != n || srcMax.GetSize() != n || dstMin.GetSize() != m ||
        dstMax.GetSize() != m)
        VH_THROW_MSG(VhDimMismatch, "link ranges of the wrong size");
    m_Engine->Init(n, m, g);
    SetUniformGridSize(n, g);
    // The vectors are copied because they need the types of the parts, whatever type the caller's
    // have; GetSrcType and GetDstType read the type from them.
    VhVector sMin(srcMin), sMax(srcMax), dMin(dstMin), dMax(dstMax);
    sMin.SetType(srcType);
    sMax.SetType(srcType);
    dMin.SetType(dstType);
    dMax.SetType(dstType);
    SetRange(sMin, sMax);
    // All widths share one range here, so 8- and 16-bit codes stand for the same values apart from
    // rounding. SetColorTypes, in contrast, takes a range of its own for each encoding.
    m_DstMin = m_Dst16Min = m_Dst8Min = dMin;
    m_DstMax = m_Dst16Max = m_Dst8Max = dMax;
    m_Src16Min = m_Src8Min = sMin;
    m_Src16Max = m_Src8Max = sMax;
    m_InputLinearization.Reset();
    m_OutputLinearization.Reset();
    BuildLink(input, middle, output, progress);
}

// Sets the ranges in three encodings: nominal, ICC 16-bit and ICC 8-bit. They are kept apart
// because the same colour type can have different end values in each, so a code is only meaningful
// with the range of its own width.
void VhLinkGenericTrafo::SetColorTypes(VhColorType srcType, VhColorType dstType)
{
    SetRange(VhColorRangeMin(srcType, VhColorEncodingNominal),
             VhColorRangeMax(srcType, VhColorEncodingNominal));
    m_DstMin = VhColorRangeMin(dstType, VhColorEncodingNominal);
    m_DstMax = VhColorRangeMax(dstType, VhColorEncodingNominal);
    m_Src16Min = VhColorRangeMin(srcType, VhColorEncodingICC16);
    m_Src16Max = VhColorRangeMax(srcType, VhColorEncodingICC16);
    m_Dst16Min = VhColorRangeMin(dstType, VhColorEncodingICC16);
    m_Dst16Max = VhColorRangeMax(dstType, VhColorEncodingICC16);
    m_Src8Min = VhColorRangeMin(srcType, VhColorEncodingICC8);
    m_Src8Max = VhColorRangeMax(srcType, VhColorEncodingICC8);
    m_Dst8Min = VhColorRangeMin(dstType, VhColorEncodingICC8);
    m_Dst8Max = VhColorRangeMax(dstType, VhColorEncodingICC8);
}

void VhLinkGenericTrafo::SetQuality(int32_t quality)
{
    const int32_t n = m_RangeMin.GetSize();
    const int32_t m = m_DstMin.GetSize();
    const int32_t g = VhLinkGridSize(n, quality);
    m_Engine->Init(n, m, g);
    SetUniformGridSize(n, g);
}

// Runs one conversion for the engine and turns a VhError into a return code, so that the exception
// does not pass through the engine's loops. If several fail, the first error is kept and the
// others give just the code.
template <class F> int32_t VhLinkGenericTrafo::Callback(bool ready, F&& convert)
{
    if (!ready) return VhArgErr;
    try
    {
        convert();
    }
    catch (const VhError& error)
    {
        // The input and output stages of a divided build may fail at once.
        std::lock_guard<std::mutex> lock(m_BuildErrorLock);
        if (!m_BuildError) m_BuildError = std::make_unique<VhError>(error);
        return kPartFailed;
    }
    return 0;
}

// One curve sample for either end of the link. An end stage starts and finishes in the same colour
// type, which VhSplitTrafoForLink sees to, so one pair of ranges for each width serves both sides.
template <class In, class Out>
int32_t VhLinkGenericTrafo::CurveCallback(const In* in, Out* out, bool input)
{
    const VhVector& min8 = input ? m_Src8Min : m_Dst8Min;
    const VhVector& max8 = input ? m_Src8Max : m_Dst8Max;
    const VhVector& min16 = input ? m_Src16Min : m_Dst16Min;
    const VhVector& max16 = input ? m_Src16Max : m_Dst16Max;
    return Callback(in && out,
                    [&]
                    {
                        VhVector v;
                        // The widths of In and Out choose the ranges separately. An 8-bit input
                        // table is read over the 8-bit range and written over the 16-bit one,
                        // which moves the value between the two encodings on its way to the grid.
                        if constexpr (std::is_same_v<In, uint8_t>)
                            v.SetFrom8Bit(in, min8, max8);
                        else
                            v.SetFrom16Bit(in, min16, max16);
                        v.SetType(input ? GetSrcType() : GetDstType(0));
                        if (VhTrafo* trafo = input ? m_InputTrafo : m_OutputTrafo)
                            v = trafo->Apply(v);
                        if constexpr (std::is_same_v<Out, uint8_t>)
                            v.To8Bit(out, min8, max8);
                        else
                            v.To16Bit(out, min16, max16);
                    });
}

// The userData of these callbacks is the pointer BuildLink and the two stage methods pass as this,
// so it may be cast straight back to the class.
int32_t VhLinkInputCurveCallback(uint16_t* in, uint16_t* out, void* userData)
{
    auto* link = static_cast<VhLinkGenericTrafo*>(userData);
    return link ? link->CurveCallback(in, out, true) : VhArgErr;
}

int32_t VhLinkInputTable8Callback(const uint8_t* in, uint16_t* out, void* userData)
{
    auto* link = static_cast<VhLinkGenericTrafo*>(userData);
    return link ? link->CurveCallback(in, out, true) : VhArgErr;
}

// Computes one node: the coordinates are decoded as a source colour, run through the middle and
// encoded as the destination. It works only while FillTables has m_MiddleTrafo set.
int32_t VhLinkGridCallback(const uint16_t* coordinates, uint16_t* values, void* userData)
{
    auto* link = static_cast<VhLinkGenericTrafo*>(userData);
    if (!link) return VhArgErr;
    return link->Callback(coordinates && values && link->m_MiddleTrafo,
                          [&]
                          {
                              VhVector v;
                              v.SetFrom16Bit(coordinates, link->m_Src16Min, link->m_Src16Max);
                              v.SetType(link->GetSrcType());
                              link->m_MiddleTrafo->Apply(v).To16Bit(values, link->m_Dst16Min,
                                                                    link->m_Dst16Max);
                          });
}

int32_t VhLinkOutputCurveCallback(uint16_t* in, uint16_t* out, void* userData)
{
    auto* link = static_cast<VhLinkGenericTrafo*>(userData);
    return link ? link->CurveCallback(in, out, false) : VhArgErr;
}

int32_t VhLinkOutputTable8Callback(const uint16_t* in, uint8_t* out, void* userData)
{
    auto* link = static_cast<VhLinkGenericTrafo*>(userData);
    return link ? link->CurveCallback(in, out, false) : VhArgErr;
}

// Null parts are allowed and hand the engine a null callback. The return value is 0 whenever the
// method returns; failures leave it as exceptions.
int32_t VhLinkGenericTrafo::BuildLink(VhTrafo* input, VhTrafo* middle, VhTrafo* output,
                                      VhProgress* progress)
{
    FillTables(input, middle, output,
               [&]
               {
                   VhSampleChannelCurves(m_InputLinearization, input);
                   VhSampleChannelCurves(m_OutputLinearization, output);
                   m_Engine->BuildTables(input ? VhLinkInputCurveCallback : nullptr,
                                         input ? VhLinkInputTable8Callback : nullptr,
                                         middle ? VhLinkGridCallback : nullptr,
                                         output ? VhLinkOutputCurveCallback : nullptr,
                                         output ? VhLinkOutputTable8Callback : nullptr, this,
                                         progress);
               });
    return 0;
}

// Together with BuildOutputStage this does the curve part of BuildLink. The two may run on
// different threads at once: each fills its own linearization and its own engine curves, and they
// share m_BuildError, which Callback locks.
void VhLinkGenericTrafo::BuildInputStage(VhTrafo* input)
{
    VhSampleChannelCurves(m_InputLinearization, input);
    m_Engine->BuildInputCurves(input ? VhLinkInputCurveCallback : nullptr,
                               input ? VhLinkInputTable8Callback : nullptr, this);
}

void VhLinkGenericTrafo::BuildOutputStage(VhTrafo* output)
{
    VhSampleChannelCurves(m_OutputLinearization, output);
    m_Engine->BuildOutputCurves(output ? VhLinkOutputCurveCallback : nullptr,
                                output ? VhLinkOutputTable8Callback : nullptr, this);
}

// The parts are lent to the callbacks through three plain pointers that are set just while fill
// runs. The caller keeps the parts alive until then. Since the pointers belong to the link, one
// link can have only one build running at a time.
void VhLinkGenericTrafo::FillTables(VhTrafo* input, VhTrafo* middle, VhTrafo* output,
                                    const std::function<void()>& fill)
{
    m_InputTrafo = input;
    m_MiddleTrafo = middle;
    m_OutputTrafo = output;
    m_BuildError.reset();
    try
    {
        fill();
    }
    catch (const VhError& error)
    {
        m_InputTrafo = m_MiddleTrafo = m_OutputTrafo = nullptr;
        // A part's own error (a cancel among them) reaches the caller as it was raised.
        if (error.GetCode() == kPartFailed && m_BuildError)
        {
            // Copied before the reset, which destroys the stored error.
            const VhError partError = *m_BuildError;
            m_BuildError.reset();
            throw partError;
        }
        m_BuildError.reset();
        throw;
    }
    m_InputTrafo = m_MiddleTrafo = m_OutputTrafo = nullptr;
    m_BuildError.reset();
}

void VhLinkGenericTrafo::ReadFromFile(const VhFileSpec& spec)
{
    VhFile file(spec, VhFileModeRead);
    Read(file);
}

// Everything is read into a new engine and local vectors and checked there. The members change
// only after the last check, so a stream that fails leaves the link as it was.
void VhLinkGenericTrafo::Read(VhStream& stream)
{
    CheckMarker(VhStreamReadInt32(stream, true, kLittleEndian), kBeginMarker, "begin");
    auto engine = std::make_unique<VhLinkGeneric>();
    engine->Read(stream);
    const VhVector srcMin = ReadRangeVector(stream, "source minimum");
    // The maxima are not used, but they must be read to bring the stream to the next item.
    ReadRangeVector(stream, "source maximum");
    const VhVector dstMin = ReadRangeVector(stream, "destination minimum");
    ReadRangeVector(stream, "destination maximum");
    CheckMarker(VhStreamReadInt32(stream, true, kLittleEndian), kEndMarker, "end");
    // The ranges come from the stored colour types, which must fit the tables.
    const VhColorType srcType = srcMin.GetType();
    const VhColorType dstType = dstMin.GetType();
    if (VhColorTypeChannels(srcType) != engine->GetInputCount() ||
        VhColorTypeChannels(dstType) != engine->GetOutputCount())
        VH_THROW_MSG(VhFormatErr,
                     VhString::Format("link colour types of %d and %d channels for "
                                      "tables of %d and %d",
                                      VhColorTypeChannels(srcType), VhColorTypeChannels(dstType),
                                      engine->GetInputCount(), engine->GetOutputCount())
                         .CStr());
    m_Engine = std::move(engine);
    SetColorTypes(srcType, dstType);
}

// The link is first written to memory, so an error in Write comes up before the file is touched.
void VhLinkGenericTrafo::WriteToFile(const VhFileSpec& spec)
{
    VhBuffer buffer;
    Write(buffer);
    uint32_t size = 0;
    const uint8_t* data = buffer.GetData(&size);
    VhSafeSave::SaveBytes(spec.GetNativePath(), data, size, "the link");
}

// The order is that of Read: marker, tables, source minimum and maximum, destination minimum and
// maximum, marker. The minima also carry the colour types from which Read sets the ranges.
void VhLinkGenericTrafo::Write(VhStream& stream)
{
    VhStreamWriteInt32(stream, kBeginMarker, kLittleEndian);
    m_Engine->Write(stream);
    m_RangeMin.Write(stream);
    m_RangeMax.Write(stream);
    m_DstMin.Write(stream);
    m_DstMax.Write(stream);
    VhStreamWriteInt32(stream, kEndMarker, kLittleEndian);
}

void VhLinkGenericTrafo::SetPrecision(int32_t precision)
{
    m_Precision = precision;
}

// Fits the link's grid to the first grid of more than 2 points found among the members that take
// the chain's own channel count. Members with another count are passed over, since their nodes lie
// in a different space.
int32_t VhLinkGridSizeForTrafo(VhTrafo* trafo, int32_t quality)
{
    if (!trafo) VH_THROW_MSG(VhArgErr, "no transform to link");
    const int32_t n = trafo->GetSrcDim();
    VhTrafoList members;
    Flatten(trafo, members);
    int32_t m = 0;
    for (int32_t i = 0; i < members.GetCount() && m <= 2; ++i)
        if (members.GetAt(i)->GetSrcDim() == n) m = ParamAsInt(members.GetAt(i), 2);
    const int32_t q = VhLinkGridSize(n, quality);
    // An ICC grid may have up to 255 points; the engine holds 65.
    if (m > q) return std::min(m, int32_t(VhLinkGeneric::MaxGridPoints));
    // Rounds to a grid that holds every node of the member's. With m = 17 and q = 40 the result is
    // 16 * 2 + 1 = 33, so each step of the member's grid is split in two. The result can exceed q
    // by one: q = 32 also gives 33.
    if (m > 2) return (m - 1) * (q / (m - 1)) + 1;
    return q;
}

// Moves per-channel curves off both ends of the chain into input and output and leaves the rest
// for the grid. The three lists are emptied first. Input starts and ends in the source type and
// output in the destination type, as the callbacks encode both sides of a stage alike.
void VhSplitTrafoForLink(VhTrafo* trafo, VhTrafoList& input, VhTrafoList& middle,
                         VhTrafoList& output, int32_t quality)
{
    if (!trafo) VH_THROW_MSG(VhArgErr, "no transform to split");
    const VhColorType b = trafo->GetSrcType();
    const VhColorType r = trafo->GetDstType(b);
    const int32_t g = VhLinkGridSize(trafo->GetSrcDim(), quality);
    input.RemoveAll();
    middle.RemoveAll();
    output.RemoveAll();
    VhTrafoList work;
    Flatten(trafo, work);

    int32_t largestGrid = 0;
    while (work.GetCount() > 0)
    {
        VhTrafo* t = work.GetFirst();
        if (!IsCurveStage(t)) break;
        const int32_t f = ParamAsInt(t, 2);
        // A curve with its own grid is taken only if its points fall on nodes of the link's. For g
        // = 33, one of 17 points fits (32 is a multiple of 16) and one of 12 does not. The first
        // that does not fit ends the loop, as nothing behind it may be moved ahead of it.
        if (f > 2 && g > 2 && f != g && (f > g || (g - 1) % (f - 1) != 0)) break;
        input.Append(t, false);
        work.RemoveFirst();
        largestGrid = std::max(largestGrid, f);
    }
    while (work.GetCount() > 0)
    {
        VhTrafo* t = work.GetLast();
        if (!IsCurveStage(t)) break;
        // Taken from the back and put in front, the curves keep their order. If the input loop has
        // used up the whole chain, no output stage is left to find.
        output.Prepend(t, false);
        work.RemoveLast();
    }
    const VhColorType f = input.GetCount() ? input.GetDstType(b) : b;
    if (work.GetCount() > 0)
        middle.AppendList(&work, false);
    else
        middle.Append(new VhDefaultColorTrafo(f, f), true);

    const VhColorType gm = middle.GetDstType(f);
    // The codes between the stages are in the types b and r, whatever types the curves work in.
    // Where the input curves end in another type f, they convert back to b and the middle begins
    // by going from b to f again. The output side does the same with r and gm.
    if (input.GetCount() && f != b) input.Append(new VhDefaultColorTrafo(f, b), true);
    middle.Prepend(new VhDefaultColorTrafo(b, f), true);
    if (gm != r) middle.Append(new VhDefaultColorTrafo(gm, r), true);
    if (output.GetCount())
    {
        output.Prepend(new VhDefaultColorTrafo(r, gm), true);
        const VhColorType last = output.GetDstType(r);
        if (last != r) output.Append(new VhDefaultColorTrafo(last, r), true);
    }
    // Reached when no input curve with a grid of its own was taken. For ink sources the two
    // transforms are added as a pair with the same arguments, one before the grid and one behind
    // it. LinkChains builds the grid from this middle and the curves from this input, so neither
    // may be left out alone.
    if (largestGrid == 0 && VhIsInkColorType(b))
    {
        input.Append(new VhDeLinearizeGridPoints(g, b, r), true);
        middle.Prepend(new VhLinearizeGridPoints(g, b, r), true);
    }
}
