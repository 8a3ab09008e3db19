#include "VhICCTagLut.h"

#include "VhByteOrder.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhICCLutTrafo.h"
#include "VhICCProfile.h"
#include "VhICCTagInternal.h"
#include "VhMathTools.h"
#include "VhObjectPtr.h"
#include "VhProgress.h"
#include "VhSplitApply.h"
#include "VhSplitRun.h"
#include "VhSystem.h"
#include "VhNumEncoding.h"
#include "VhXStream.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using namespace VhICCTagBytes;

namespace
{
constexpr int32_t MatrixAt = 4;
constexpr int32_t Lut8TablesAt = 40;
constexpr int32_t Lut16EntriesAt = 40;
constexpr int32_t Lut16TablesAt = 44;
constexpr int32_t MaxGridPoints = 255;
constexpr int32_t MaxEntries = 4096;
constexpr double LabDown = 256.0 / 257.0;
constexpr double LabUp = 257.0 / 256.0;

[[noreturn]] void ThrowIndex(const char* what, int64_t index, int64_t count)
{
    VH_THROW_MSG(VhIndexError, VhString::Format("LUT %s %lld outside 0..%lld", what,
                                                (long long)index, (long long)count - 1)
                                   .CStr());
}

void CheckSize(const VhVector& v, int32_t wanted, const char* side)
{
    if (v.GetSize() != wanted)
        VH_THROW_MSG(VhDimMismatch, VhString::Format("LUT %s entry of %d values, the table has %d",
                                                     side, v.GetSize(), wanted)
                                        .CStr());
}

// g^i, or -1 once it passes limit.
int64_t PowerUpTo(int64_t g, int32_t i, int64_t limit)
{
    int64_t p = 1;
    for (int32_t k = 0; k < i; ++k)
        if ((p *= g) > limit) return -1;
    return p;
}

std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    size_t start = 0;
    while ((start = line.find_first_not_of(" \t\r\n", start)) != std::string::npos)
    {
        const size_t end = line.find_first_of(" \t\r\n", start);
        words.push_back(line.substr(start, end - start));
        start = end;
    }
    return words;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(uint8_t(c)));
    return text;
}
} // namespace

VhICCLutTag::VhICCLutTag(uint32_t signature) : VhICCTag(signature)
{
    SetType(VhICCTypeLut16);
}

VhICCLutTag::Layout VhICCLutTag::CheckedLayout() const
{
    const uint8_t* data = RawData();
    const int64_t size = GetDataSize();
    const int32_t order = GetByteOrder();
    Layout l;
    const int64_t head = IsLut8() ? Lut8TablesAt : Lut16TablesAt;
    if (size < head)
        ThrowInvalid(*this, VhString::Format("data of %lld bytes, the header needs %lld",
                                             (long long)size, (long long)head));
    l.inputs = data[0], l.outputs = data[1], l.grid = data[2];
    if (l.inputs < 1 || l.inputs > MaxChannels || l.outputs < 1 || l.outputs > MaxChannels)
        ThrowInvalid(*this, VhString::Format("%d inputs and %d outputs, 1 to %d allowed", l.inputs,
                                             l.outputs, MaxChannels));
    if (l.grid < 2)
        ThrowInvalid(*this, VhString::Format("grid of %d points, at least 2 needed", l.grid));
    if (IsLut8())
        l.inEntries = l.outEntries = 256;
    else
    {
        l.value = 2;
        l.inEntries = Get16(data + Lut16EntriesAt, order);
        l.outEntries = Get16(data + Lut16EntriesAt + 2, order);
        if (l.inEntries < 2 || l.inEntries > MaxEntries || l.outEntries < 2 ||
            l.outEntries > MaxEntries)
            ThrowInvalid(*this, VhString::Format("curves of %d and %d entries, 2 to %d allowed",
                                                 l.inEntries, l.outEntries, MaxEntries));
    }
    l.nodes = PowerUpTo(l.grid, l.inputs, size);
    l.inTables = head;
    l.gridStart = head + int64_t(l.value) * l.inputs * l.inEntries;
    l.outTables = l.nodes < 0 ? -1 : l.gridStart + int64_t(l.value) * l.outputs * l.nodes;
    l.end = l.outTables < 0 ? -1 : l.outTables + int64_t(l.value) * l.outputs * l.outEntries;
    if (l.end < 0 || l.end > size)
        ThrowInvalid(*this,
                     VhString::Format("%d inputs, %d outputs, %d grid points and curves of %d "
                                      "and %d entries do not fit data of %lld bytes",
                                      l.inputs, l.outputs, l.grid, l.inEntries, l.outEntries,
                                      (long long)size));
    return l;
}

uint8_t* VhICCLutTag::Checked(uint32_t type, Layout& layout)
{
    if (GetType() != type)
        ThrowInvalid(*this, VhString::Format("the access needs type %s", Quote(type).CStr()));
    if (!RawData())
        VH_THROW_MSG(
            VhPtrInvalid,
            VhString::Format("LUT tag %s has no data", Quote(GetSignature()).CStr()).CStr());
    layout = CheckedLayout();
    ToHostOrder();
    return RawData();
}

uint32_t VhICCLutTag::GetCode(const uint8_t* at) const
{
    return IsLut8() ? *at : Get16(at, GetByteOrder());
}

void VhICCLutTag::PutCode(uint8_t* at, uint32_t code)
{
    if (IsLut8())
        *at = uint8_t(code);
    else
        Put16(at, code & 0xFFFF, GetByteOrder());
}

void VhICCLutTag::Allocate8(int32_t inputs, int32_t outputs, int32_t gridPoints)
{
    if (inputs < 1 || inputs > MaxChannels || outputs < 1 || outputs > MaxChannels ||
        gridPoints < 2 || gridPoints > MaxGridPoints)
        VH_THROW_MSG(VhArgErr, VhString::Format("An 8-bit LUT of %d inputs, %d outputs and %d grid "
                                                "points cannot be laid out",
                                                inputs, outputs, gridPoints)
                                   .CStr());
    const int64_t nodes = PowerUpTo(gridPoints, inputs, INT32_MAX);
    const int64_t size =
        nodes < 0 ? -1 : Lut8TablesAt + 256 * int64_t(inputs + outputs) + int64_t(outputs) * nodes;
    if (size < 0 || size > INT32_MAX - 8) VH_THROW_MSG(VhMemFullErr, "8-bit LUT too large");
    SetType(VhICCTypeLut8);
    SetData(nullptr, int32_t(size), VhGetHostByteOrder());
    uint8_t* data = RawData();
    data[0] = uint8_t(inputs), data[1] = uint8_t(outputs), data[2] = uint8_t(gridPoints);
}

void VhICCLutTag::Allocate16(int32_t inputs, int32_t outputs, int32_t inputEntries,
                             int32_t outputEntries, int32_t gridPoints)
{
    if (inputs < 1 || inputs > MaxChannels || outputs < 1 || outputs > MaxChannels ||
        gridPoints < 2 || gridPoints > MaxGridPoints || inputEntries < 2 ||
        inputEntries > MaxEntries || outputEntries < 2 || outputEntries > MaxEntries)
        VH_THROW_MSG(VhArgErr,
                     VhString::Format("A 16-bit LUT of %d inputs, %d outputs, %d grid "
                                      "points and curves of %d and %d entries cannot "
                                      "be laid out",
                                      inputs, outputs, gridPoints, inputEntries, outputEntries)
                         .CStr());
    const int64_t nodes = PowerUpTo(gridPoints, inputs, INT32_MAX);
    const int64_t size =
        nodes < 0 ? -1
                  : Lut16TablesAt + 2 * (int64_t(inputs) * inputEntries +
                                         int64_t(outputs) * outputEntries + outputs * nodes);
    if (size < 0 || size > INT32_MAX - 8) VH_THROW_MSG(VhMemFullErr, "16-bit LUT too large");
    SetType(VhICCTypeLut16);
    const int32_t order = VhGetHostByteOrder();
    SetData(nullptr, int32_t(size), order);
    uint8_t* data = RawData();
    data[0] = uint8_t(inputs), data[1] = uint8_t(outputs), data[2] = uint8_t(gridPoints);
    Put16(data + Lut16EntriesAt, uint32_t(inputEntries), order);
    Put16(data + Lut16EntriesAt + 2, uint32_t(outputEntries), order);
}

VhICCLutTag::Layout VhICCLutTag::LayoutOrNone() const
{
    return (IsLut8() || IsLut16()) && RawData() ? CheckedLayout() : Layout();
}

void VhICCLutTag::SetMatrix(const VhMatrix& matrix)
{
    if (matrix.GetRows() != 3 || matrix.GetCols() != 3)
        VH_THROW_MSG(VhDimMismatch, VhString::Format("A LUT matrix is 3 x 3, not %d x %d",
                                                     matrix.GetRows(), matrix.GetCols())
                                        .CStr());
    if (!IsLut8() && !IsLut16()) return;
    Layout l;
    uint8_t* data = Checked(GetType(), l);
    for (int32_t k = 0; k < 9; ++k)
        Put32(data + MatrixAt + 4 * k, uint32_t(VhDoubleToS15Fixed16(matrix.Get(k / 3, k % 3))),
              GetByteOrder());
}

VhMatrix VhICCLutTag::GetMatrix()
{
    VhMatrix matrix(3, 3);
    matrix.SetIdentity();
    if (!RawData() || (!IsLut8() && !IsLut16())) return matrix;
    Layout l;
    const uint8_t* data = Checked(GetType(), l);
    for (int32_t k = 0; k < 9; ++k)
        matrix.GetRef(k / 3, k % 3) =
            VhS15Fixed16ToDouble(int32_t(Get32(data + MatrixAt + 4 * k, GetByteOrder())));
    return matrix;
}

template <typename Code>
void VhICCLutTag::TableEntry(EntryTable table, int32_t index, Code* values, bool write)
{
    Layout l;
    uint8_t* data = Checked(sizeof(Code) == 1 ? VhICCTypeLut8 : VhICCTypeLut16, l);
    const bool grid = table == EntryTable::Grid, input = table == EntryTable::Input;
    const int64_t count = grid ? l.nodes : input ? l.inEntries : l.outEntries;
    if (index < 0 || index >= count)
        ThrowIndex(grid ? "grid node" : input ? "input entry" : "output entry", index, count);
    // A curve's entries follow each other, a grid node's channels follow each other.
    const int64_t base = grid ? l.gridStart : input ? l.inTables : l.outTables;
    const int64_t first = grid ? int64_t(l.outputs) * index : index;
    const int64_t step = grid ? 1 : count;
    for (int32_t c = 0; c < (input ? l.inputs : l.outputs); ++c)
    {
        uint8_t* at = data + base + l.value * (first + step * c);
        write ? PutCode(at, values[c]) : void(values[c] = Code(GetCode(at)));
    }
}

void VhICCLutTag::InputEntry8(int32_t index, uint8_t* values, bool write)
{
    TableEntry(EntryTable::Input, index, values, write);
}

void VhICCLutTag::OutputEntry8(int32_t index, uint8_t* values, bool write)
{
    TableEntry(EntryTable::Output, index, values, write);
}

void VhICCLutTag::GridEntry8(int32_t node, uint8_t* values, bool write)
{
    TableEntry(EntryTable::Grid, node, values, write);
}

void VhICCLutTag::InputEntry16(int32_t index, uint16_t* values, bool write)
{
    TableEntry(EntryTable::Input, index, values, write);
}

void VhICCLutTag::OutputEntry16(int32_t index, uint16_t* values, bool write)
{
    TableEntry(EntryTable::Output, index, values, write);
}

void VhICCLutTag::GridEntry16(int32_t node, uint16_t* values, bool write)
{
    TableEntry(EntryTable::Grid, node, values, write);
}

bool VhICCLutTag::InputCorrected(int32_t channel, VhColorType inSpace, VhColorType outSpace) const
{
    // 8-bit Lab input is the lut8 encoding itself: a* and b* need no factor there.
    return IsLut16() && channel == 0 && inSpace == VhColorTypeLab && outSpace != VhColorTypeLab;
}

bool VhICCLutTag::OutputCorrected(int32_t channel, VhColorType inSpace, VhColorType outSpace) const
{
    if (outSpace != VhColorTypeLab || inSpace == VhColorTypeLab) return false;
    return IsLut8() ? channel == 1 || channel == 2 : channel == 0;
}

double VhICCLutTag::CurveFactor(CurveSide side, int32_t channel, VhColorType inSpace,
                                VhColorType outSpace, bool write) const
{
    const bool output = side == CurveSide::Output;
    if (!(output ? OutputCorrected(channel, inSpace, outSpace)
                 : InputCorrected(channel, inSpace, outSpace)))
        return 1.0;
    // The input side shrinks the codes it writes and widens those it reads; the output side the
    // other way round.
    return output == write ? LabUp : LabDown;
}

void VhICCLutTag::CurveCodes(CurveSide side, int32_t index, uint16_t* codes, int32_t count,
                             bool write)
{
    const bool output = side == CurveSide::Output;
    if (IsLut8())
    {
        std::vector<uint8_t> bytes(codes, codes + count);
        output ? OutputEntry8(index, bytes.data(), write) : InputEntry8(index, bytes.data(), write);
        if (!write) std::copy(bytes.begin(), bytes.end(), codes);
    }
    else
        output ? OutputEntry16(index, codes, write) : InputEntry16(index, codes, write);
}

void VhICCLutTag::SetCurveEntry(CurveSide side, int32_t index, const VhVector& values,
                                VhColorType inSpace, VhColorType outSpace)
{
    const bool output = side == CurveSide::Output;
    const int32_t n = output ? GetOutputChannels() : GetInputChannels();
    CheckSize(values, n, output ? "output" : "input");
    std::vector<uint16_t> codes(static_cast<size_t>(n));
    for (int32_t c = 0; c < n; ++c)
    {
        const double b = CurveFactor(side, c, inSpace, outSpace, true);
        codes[c] = IsLut8() ? VhDoubleToByte(values.GetValue(c), 0, b)
                            : VhDoubleToWord(values.GetValue(c), 0, b);
    }
    CurveCodes(side, index, codes.data(), n, true);
}

void VhICCLutTag::SetInputEntry(int32_t index, const VhVector& values, VhColorType inSpace,
                                VhColorType outSpace)
{
    SetCurveEntry(CurveSide::Input, index, values, inSpace, outSpace);
}

void VhICCLutTag::SetOutputEntry(int32_t index, const VhVector& values, VhColorType inSpace,
                                 VhColorType outSpace)
{
    SetCurveEntry(CurveSide::Output, index, values, inSpace, outSpace);
}

void VhICCLutTag::GetCurveEntry(CurveSide side, VhVector& out, int32_t index, VhColorType inSpace,
                                VhColorType outSpace)
{
    const bool output = side == CurveSide::Output;
    const int32_t n = output ? GetOutputChannels() : GetInputChannels();
    std::vector<uint16_t> codes(static_cast<size_t>(n));
    CurveCodes(side, index, codes.data(), n, false);
    out.Resize(n);
    out.SetType(VhColorClassNorm);
    for (int32_t c = 0; c < n; ++c)
    {
        const double b = CurveFactor(side, c, inSpace, outSpace, false);
        out.GetValueRef(c) =
            IsLut8() ? VhByteToDouble(codes[c], 0, b) : VhWordToDouble(codes[c], 0, b);
    }
}

void VhICCLutTag::GetInputEntry(VhVector& out, int32_t index, VhColorType inSpace,
                                VhColorType outSpace)
{
    GetCurveEntry(CurveSide::Input, out, index, inSpace, outSpace);
}

void VhICCLutTag::GetOutputEntry(VhVector& out, int32_t index, VhColorType inSpace,
                                 VhColorType outSpace)
{
    GetCurveEntry(CurveSide::Output, out, index, inSpace, outSpace);
}

void VhICCLutTag::SetGridEntry(int32_t node, const VhVector& values)
{
    CheckSize(values, GetOutputChannels(), "grid");
    // Written in place: a table filled node by node made two code buffers per node.
    const bool lut8 = IsLut8();
    Layout l;
    uint8_t* data = Checked(lut8 ? VhICCTypeLut8 : VhICCTypeLut16, l);
    if (node < 0 || node >= l.nodes) ThrowIndex("grid node", node, l.nodes);
    uint8_t* at = data + l.gridStart + int64_t(l.value) * l.outputs * node;
    for (int32_t c = 0; c < l.outputs; ++c)
        PutGridValue(at, c, values.UncheckedValue(c));
}

void VhICCLutTag::PutGridValue(uint8_t* at, int32_t channel, double value)
{
    if (IsLut8())
        at[channel] = VhDoubleToByte(value, 0, 1);
    else
        PutCode(at + 2 * channel, VhDoubleToWord(value, 0, 1));
}

void VhICCLutTag::GetGridEntry(VhVector& out, int32_t node)
{
    // Read once per node of every interpolation: one check of the layout, no buffers.
    const bool lut8 = IsLut8();
    Layout l;
    const uint8_t* data = Checked(lut8 ? VhICCTypeLut8 : VhICCTypeLut16, l);
    if (node < 0 || node >= l.nodes) ThrowIndex("grid node", node, l.nodes);
    const uint8_t* at = data + l.gridStart + int64_t(l.value) * l.outputs * node;
    out.Resize(l.outputs);
    out.SetType(VhColorClassNorm);
    for (int32_t c = 0; c < l.outputs; ++c)
        out.GetValueRef(c) =
            lut8 ? VhByteToDouble(at[c], 0, 1) : VhWordToDouble(GetCode(at + 2 * c), 0, 1);
}

void VhICCLutTag::SumGridEntries(const int32_t* nodes, const double* weights, int32_t count,
                                 VhVector& out)
{
    const bool lut8 = IsLut8();
    Layout l;
    const uint8_t* data = Checked(lut8 ? VhICCTypeLut8 : VhICCTypeLut16, l);
    const int32_t order = GetByteOrder();
    out.Resize(l.outputs);
    out.SetType(VhColorClassNorm);
    for (int32_t i = 0; i < count; ++i)
    {
        if (i > 0 && weights[i] == 0.0) continue;
        const int32_t node = nodes[i];
        if (node < 0 || node >= l.nodes) ThrowIndex("grid node", node, l.nodes);
        const uint8_t* at = data + l.gridStart + int64_t(l.value) * l.outputs * node;
        for (int32_t c = 0; c < l.outputs; ++c)
        {
            const double value =
                lut8 ? VhByteToDouble(at[c], 0, 1) : VhWordToDouble(Get16(at + 2 * c, order), 0, 1);
            double& sum = out.GetValueRef(c);
            sum = i == 0 ? weights[0] * value : sum + weights[i] * value;
        }
    }
}

VhColorType VhICCLutTag::GetInputSpace(const VhICCProfileBasic* profile) const
{
    if (!profile) return 0;
    const uint32_t s = GetSignature();
    const bool toPCS = s == VhICCSigA2B0 || s == VhICCSigA2B1 || s == VhICCSigA2B2;
    return toPCS ? profile->GetHeader().colorSpace : profile->GetHeader().pcs;
}

VhColorType VhICCLutTag::GetOutputSpace(const VhICCProfileBasic* profile) const
{
    if (!profile) return 0;
    const uint32_t s = GetSignature();
    const bool toPCS = s == VhICCSigA2B0 || s == VhICCSigA2B1 || s == VhICCSigA2B2;
    return toPCS ? profile->GetHeader().pcs : profile->GetHeader().colorSpace;
}

void VhICCLutTag::SetInputCurves(VhTrafo* linearization, VhColorType inSpace, VhColorType outSpace)
{
    const int32_t entries = GetInputEntries(), channels = GetInputChannels();
    for (int32_t e = 0; e < entries; ++e)
    {
        VhVector v(channels, VhColorClassNorm);
        for (int32_t c = 0; c < channels; ++c)
            v.GetValueRef(c) = double(e) / double(entries - 1);
        if (inSpace == VhColorTypeGray) v.GetValueRef(0) = 1.0 - v.GetValue(0);
        if (linearization) v = linearization->Apply(v);
        SetInputEntry(e, v, inSpace, outSpace);
    }
}

void VhICCLutTag::SetOutputCurves(VhTrafo* trafo, VhColorType inSpace, VhColorType outSpace)
{
    const int32_t entries = GetOutputEntries(), channels = GetOutputChannels();
    for (int32_t e = 0; e < entries; ++e)
    {
        VhVector v(channels, VhColorClassNorm);
        for (int32_t c = 0; c < channels; ++c)
            v.GetValueRef(c) = double(e) / double(entries - 1);
        if (trafo) v = trafo->Apply(v);
        if (outSpace == VhColorTypeGray && v.GetSize() > 0) v.GetValueRef(0) = 1.0 - v.GetValue(0);
        SetOutputEntry(e, v, inSpace, outSpace);
    }
}

void VhICCLutTag::SetGridFrom(VhTrafo* trafo, VhProgress* progress)
{
    if (!trafo) VH_THROW_MSG(VhInvalidTrafo, "A LUT grid is filled from a transform");
    const int64_t nodes = GetNodeCount();
    const int32_t inputs = GetInputChannels(), grid = GetGridPoints();
    uint32_t clock = VhSystem::GetClock();
    for (int64_t k = 0; k < nodes; ++k)
    {
        if (progress && VhSystem::ElapsedClock(clock) > 200)
        {
            progress->SetProgress(double(k) / double(nodes));
            clock = VhSystem::GetClock();
        }
        SetGridEntry(int32_t(k), trafo->Apply(VhGridIndexToVector(int32_t(k), inputs, grid)));
    }
    if (progress) progress->SetProgress(1.0);
}

void VhICCLutTag::SetGridFromSplit(const std::vector<VhObjectPtr<VhTrafo>>& chains,
                                   VhProgress* progress)
{
    if (chains.empty() || !chains.front().Get())
        VH_THROW_MSG(VhInvalidTrafo, "A LUT grid is filled from a transform");
    const int32_t nodes = int32_t(GetNodeCount());
    const int32_t inputs = GetInputChannels(), grid = GetGridPoints();
    // Row c holds channel c of every node, the last channel running fastest, as
    // VhGridIndexToVector gives it; written over the workers, like the codes after them.
    std::vector<int32_t> strides(static_cast<size_t>(inputs));
    for (int32_t c = inputs - 1, stride = 1; c >= 0; --c, stride *= grid)
        strides[size_t(c)] = stride;
    VhMatrix positions = VhMatrix::Unfilled(inputs, nodes);
    VhRunSpanPieces(size_t(nodes), sizeof(double) * size_t(inputs),
                    [&](size_t first, size_t count)
                    {
                        for (int32_t c = 0; c < inputs; ++c)
                            for (int32_t k = int32_t(first); k < int32_t(first + count); ++k)
                                positions(c, k) =
                                    double(k / strides[size_t(c)] % grid) / (grid - 1);
                    });
    SetGridNodes(VhApplyMatrixSplit(positions, chains, progress));
    if (progress) progress->SetProgress(1.0);
}

void VhICCLutTag::SetGridNodes(const VhMatrix& values)
{
    Layout l;
    uint8_t* data = Checked(IsLut8() ? VhICCTypeLut8 : VhICCTypeLut16, l);
    if (values.GetRows() != l.outputs)
        VH_THROW_MSG(VhDimMismatch,
                     VhString::Format("LUT grid entry of %d values, the table has %d",
                                      values.GetRows(), l.outputs)
                         .CStr());
    if (values.GetCols() != l.nodes)
        VH_THROW_MSG(VhDimMismatch, VhString::Format("%d LUT grid entries, the table has %lld",
                                                     values.GetCols(), (long long)l.nodes)
                                        .CStr());
    VhRunSpanPieces(size_t(values.GetCols()), sizeof(double) * size_t(l.outputs),
                    [&](size_t first, size_t count)
                    {
                        for (int32_t node = int32_t(first); node < int32_t(first + count); ++node)
                        {
                            uint8_t* at = data + l.gridStart + int64_t(l.value) * l.outputs * node;
                            for (int32_t c = 0; c < l.outputs; ++c)
                                PutGridValue(at, c, values(c, node));
                        }
                    });
}

void VhICCLutTag::ResetToDefault(VhColorType inSpace, VhColorType outSpace)
{
    SetInputCurves(nullptr, inSpace, outSpace);
    SetOutputCurves(nullptr, inSpace, outSpace);
    // Over the workers: every table of a profile build starts here, and a grid of 33 points a
    // side took milliseconds on the calling thread.
    const int32_t inputs = GetInputChannels(), outputs = GetOutputChannels();
    SetGridFromSplit(
        VhWorkerChains(
            GetNodeCount(),
            [&] { return VhObjectPtr<VhTrafo>(new VhDefaultLutTrafo(inputs, outputs), true); }),
        nullptr);
    VhMatrix identity(3, 3);
    identity.SetIdentity();
    SetMatrix(identity);
}

namespace
{
// Sets a new transform up from the tag; on failure it is released and never handed out.
template <class Trafo, class SetUp> Trafo* SetUpOrRelease(Trafo* trafo, SetUp setUp)
{
    try
    {
        setUp(*trafo);
    }
    catch (...)
    {
        trafo->Release();
        throw;
    }
    return trafo;
}
} // namespace

VhICCLutLinTrafo* VhICCLutTag::CreateInputTrafo(VhColorType space)
{
    if (!IsLut8() && !IsLut16()) ThrowInvalid(*this, "input curves need a version-2 table");
    VhICCLutLinTrafo* trafo = IsLut8() ? static_cast<VhICCLutLinTrafo*>(new VhICCLut8InputTrafo)
                                       : new VhICCLut16InputTrafo;
    SetUpOrRelease(trafo,
                   [&](VhICCLutLinTrafo& t)
                   {
                       t.SetTag(this, space);
                       if (!t.IsIdentity()) t.SetParam(2, VhString().SetLong(GetGridPoints()));
                   });
    if (trafo->IsIdentity())
    {
        trafo->Release();
        return nullptr;
    }
    return trafo;
}

VhICCLutLinTrafo* VhICCLutTag::CreateOutputTrafo(VhColorType space)
{
    if (!IsLut8() && !IsLut16()) ThrowInvalid(*this, "output curves need a version-2 table");
    VhICCLutLinTrafo* trafo = IsLut8() ? static_cast<VhICCLutLinTrafo*>(new VhICCLut8OutputTrafo)
                                       : new VhICCLut16OutputTrafo;
    SetUpOrRelease(trafo, [&](VhICCLutLinTrafo& t) { t.SetTag(this, space); });
    if (trafo->IsIdentity())
    {
        trafo->Release();
        return nullptr;
    }
    return trafo;
}

VhICCLutMatrixTrafo* VhICCLutTag::CreateMatrixTrafo()
{
    if (!IsLut8() && !IsLut16()) ThrowInvalid(*this, "a matrix needs a version-2 table");
    VhICCLutMatrixTrafo* trafo = IsLut8()
                                     ? static_cast<VhICCLutMatrixTrafo*>(new VhICCLut8MatrixTrafo)
                                     : new VhICCLut16MatrixTrafo;
    SetUpOrRelease(trafo, [&](VhICCLutMatrixTrafo& t) { t.SetTag(this); });
    if (trafo->IsIdentity())
    {
        trafo->Release();
        return nullptr;
    }
    return trafo;
}

VhICCLutLutTrafo* VhICCLutTag::CreateLutTrafo(int32_t interpolationKind)
{
    if (!IsLut8() && !IsLut16()) ThrowInvalid(*this, "a grid needs a version-2 table");
    VhICCLutLutTrafo* trafo =
        IsLut8() ? static_cast<VhICCLutLutTrafo*>(new VhICCLut8LutTrafo(interpolationKind))
                 : new VhICCLut16LutTrafo(interpolationKind);
    return SetUpOrRelease(trafo,
                          [&](VhICCLutLutTrafo& t)
                          {
                              t.SetTag(this);
                              t.SetParam(2, VhString().SetLong(GetGridPoints()));
                          });
}

void VhICCLutTag::SwapBytes()
{
    if (RawData() && (IsLut8() || IsLut16()))
    {
        // Checked before anything changes, so a refused tag keeps its bytes and its flag.
        const Layout l = CheckedLayout();
        uint8_t* data = RawData();
        for (int32_t k = 0; k < 9; ++k)
            Swap32At(data + MatrixAt + 4 * k);
        if (IsLut16())
            for (int64_t at = Lut16EntriesAt; at + 1 < l.end; at += 2)
                Swap16At(data + at);
    }
    VhICCTag::SwapBytes();
}

void VhICCLutTag::Print(VhXStream& out)
{
    if (!IsLut8() && !IsLut16()) return;
    Layout l;
    const uint8_t* data = Checked(GetType(), l);
    out.Printf("Input channels:     \t%d\n", l.inputs);
    out.Printf("Output channels:    \t%d\n", l.outputs);
    out.Printf("Input curve length: \t%d\n", l.inEntries);
    out.Printf("Output curve length:\t%d\n", l.outEntries);
    out.Printf("Grid size:          \t%d\n", l.grid);
    const VhMatrix m = GetMatrix();
    out.Printf("Matrix:             \t%.4f %.4f %.4f\n", m.Get(0, 0), m.Get(0, 1), m.Get(0, 2));
    for (int32_t r = 1; r < 3; ++r)
        out.Printf("                    \t%.4f %.4f %.4f\n", m.Get(r, 0), m.Get(r, 1), m.Get(r, 2));

    const auto code = [&](int64_t position) { return GetCode(data + l.value * position); };
    const int64_t inAt = l.inTables / l.value, gridAt = l.gridStart / l.value,
                  outAt = l.outTables / l.value;
    out.WriteString("\nInputCurves:\n");
    for (int32_t e = 0; e < l.inEntries; ++e)
    {
        out.Printf("%d", e);
        for (int32_t c = 0; c < l.inputs; ++c)
            out.Printf("\t%u", code(inAt + int64_t(l.inEntries) * c + e));
        out.WriteString("\n");
    }
    out.WriteString("\nLUT:\n");
    for (int64_t k = 0; k < l.nodes; ++k)
    {
        out.Printf("%lld", (long long)k);
        int64_t stride = l.nodes;
        for (int32_t c = 0; c < l.inputs; ++c)
        {
            stride /= l.grid;
            out.Printf("\t%lld", (long long)((k / stride) % l.grid));
        }
        for (int32_t c = 0; c < l.outputs; ++c)
            out.Printf("\t%u", code(gridAt + l.outputs * k + c));
        out.WriteString("\n");
    }
    out.WriteString("\nOutputCurves:\n");
    for (int32_t e = 0; e < l.outEntries; ++e)
    {
        out.Printf("%d", e);
        for (int32_t c = 0; c < l.outputs; ++c)
            out.Printf("\t%u", code(outAt + int64_t(l.outEntries) * c + e));
        out.WriteString("\n");
    }
}

void VhICCLutTag::SetFromText(const VhString& text)
{
    if (!IsLut8() && !IsLut16()) return;
    VhICCLutTag copy(GetSignature());
    copy.SetType(GetType());
    int32_t size = 0;
    if (const uint8_t* data = GetData(&size, VhGetHostByteOrder()))
        copy.SetData(data, size, VhGetHostByteOrder());
    int32_t i = copy.GetInputChannels(), o = copy.GetOutputChannels(), n = copy.GetInputEntries(),
            m = copy.GetOutputEntries(), g = copy.GetGridPoints();

    enum Section
    {
        None,
        HeadI,
        HeadO,
        HeadN,
        HeadM,
        HeadG,
        Matrix,
        Input,
        Grid,
        Output
    };
    static const char* const keys[] = {
        "input channels:", "output channels:", "input curve length:", "output curve length:",
        "grid size:",      "matrix:",          "inputcurves:",        "lut:",
        "outputcurves:"};
    std::vector<std::string> lines;
    {
        const std::string all(text.CStr(), size_t(text.Length()));
        size_t start = 0;
        while (start <= all.size())
        {
            size_t end = all.find('\n', start);
            if (end == std::string::npos) end = all.size();
            if (end > start) lines.push_back(all.substr(start, end - start));
            start = end + 1;
        }
    }
    const auto lastNumbers = [](const std::vector<std::string>& words, size_t count)
    {
        std::vector<double> numbers;
        for (const std::string& w : words)
        {
            char* end = nullptr;
            const double v = std::strtod(w.c_str(), &end);
            if (end != w.c_str()) numbers.push_back(v);
        }
        if (numbers.size() < count)
            VH_THROW_MSG(VhIndexError, "LUT text: a header or matrix line without enough numbers");
        return std::vector<double>(numbers.end() - long(count), numbers.end());
    };

    Section section = None;
    for (size_t li = 0; li < lines.size(); ++li)
    {
        const std::string lower = Lower(lines[li]);
        for (int32_t k = 0; k < 9; ++k)
            if (lower.find(keys[k]) != std::string::npos)
            {
                section = Section(k + 1);
                break;
            }
        if (section == None) continue;
        const std::vector<std::string> words = Words(lines[li]);
        std::vector<long> values;
        for (const std::string& w : words)
            values.push_back(std::atol(w.c_str()));

        if (section >= Matrix && (copy.GetInputChannels() != i || copy.GetOutputChannels() != o ||
                                  copy.GetInputEntries() != n || copy.GetOutputEntries() != m ||
                                  copy.GetGridPoints() != g || !copy.RawData()))
        {
            if (copy.IsLut8())
                copy.Allocate8(i, o, g);
            else
                copy.Allocate16(i, o, n, m, g);
        }
        const auto header = [&]() { return int32_t(lastNumbers(words, 1)[0]); };
        switch (section)
        {
        case HeadI:
            i = header();
            break;
        case HeadO:
            o = header();
            break;
        case HeadN:
            n = header();
            break;
        case HeadM:
            m = header();
            break;
        case HeadG:
            g = header();
            break;
        case Matrix:
        {
            VhMatrix matrix(3, 3);
            for (int32_t r = 0; r < 3; ++r)
            {
                if (r > 0 && ++li >= lines.size())
                    VH_THROW_MSG(VhIndexError, "LUT text: the matrix has fewer than 3 rows");
                const std::vector<double> row = lastNumbers(Words(lines[li]), 3);
                for (int32_t c = 0; c < 3; ++c)
                    matrix.GetRef(r, c) = row[c];
            }
            copy.SetMatrix(matrix);
            break;
        }
        case Input:
        case Output:
        case Grid:
        {
            const int32_t channels = section == Input ? i : o;
            const size_t wanted = size_t(section == Grid ? i + o + 1 : channels + 1);
            if (values.size() != wanted) break;
            std::vector<uint16_t> codes;
            for (size_t k = wanted - size_t(channels); k < wanted; ++k)
                codes.push_back(uint16_t(copy.IsLut8() ? values[k] & 0xFF : values[k] & 0xFFFF));
            std::vector<uint8_t> bytes(codes.begin(), codes.end());
            const int32_t index = int32_t(values[0]);
            const EntryTable table = section == Input    ? EntryTable::Input
                                     : section == Output ? EntryTable::Output
                                                         : EntryTable::Grid;
            copy.IsLut8() ? copy.TableEntry(table, index, bytes.data(), true)
                          : copy.TableEntry(table, index, codes.data(), true);
            break;
        }
        case None:
            break;
        }
    }
    const uint8_t* data = copy.GetData(&size, VhGetHostByteOrder());
    SetData(data, data ? size : 0, VhGetHostByteOrder());
}

VhString VhICCLutTag::GetSummary()
{
    return VhString::Format("Input: %d, Output: %d, LUT: %d points", GetInputEntries(),
                            GetOutputEntries(), GetGridPoints());
}
