/*
 * Decodes lookup-table tag data in place and turns their elements into transforms. CheckedLayout
 * reads the header offsets in the current byte order and refuses data whose elements do not fit.
 * Checked runs it first, then brings the data to host order, and GetElement hands out addresses
 * inside the data on that basis. Curve runs are walked by CurveRunEnd and copied into separate
 * tags by ReadCurves, while the matrix and grid are read directly from the tag. BuildTrafoList
 * chains the elements present in an order that depends on the tag type.
 */
#include "VhICCTagLut4.h"

#include "VhByteOrder.h"
#include "VhError.h"
#include "VhICCLutTrafo.h"
#include "VhICCTagInternal.h"
#include "VhICCTagNumeric.h"
#include "VhTrafoList.h"
#include "VhXStream.h"

#include <exception>

using namespace VhICCTagBytes;

namespace
{
constexpr int32_t Lut4HeaderSize = 24; // data bytes before the first element
// Data bytes 0 and 1 hold the channel counts; the five 4-byte offsets fill bytes 4 to 23.
constexpr int32_t OffsetsAt = 4;
constexpr int32_t MatrixSize = 48;
// Grid points per input are single bytes from 0, the precision is byte 16, and the values start at
// 20.
constexpr int32_t GridHeaderSize = 20;
// Header order of the offsets: B, matrix, M, grid, A; by element kind.
constexpr int32_t OffsetSlot[5] = {4, 0, 2, 1, 3};
const char* const KindName[5] = {"A curves", "B curves", "M curves", "matrix", "grid"};

} // namespace

VhICC4LutTag::VhICC4LutTag(uint32_t signature) : VhICCTag(signature)
{
    // The type decides direction: CurveCount, CheckedLayout and BuildTrafoList treat any type
    // other than this one as 'mBA '.
    SetType(VhICCTypeLutAToB);
}

// Walks the run curve by curve, since a curve's start is known only from the length of the one
// before. Types and counts are read big-endian whatever the tag's current order, because SwapBytes
// leaves embedded curves alone. With a count of 0 the start is returned and used stays unset.
int64_t VhICC4LutTag::CurveRunEnd(int64_t at, int32_t count, int64_t* used) const
{
    const int64_t size = GetDataSize();
    const uint8_t* data = RawData();
    for (int32_t c = 0; c < count; ++c)
    {
        // Twelve bytes cover the 8-byte curve header and the 4 bytes holding the entry count or
        // function type, which must be readable before the length can be worked out.
        if (at + 12 > size)
            ThrowInvalid(*this, VhString::Format("curve %d at data byte %lld leaves data of %lld "
                                                 "bytes",
                                                 c, (long long)at, (long long)size));
        const uint32_t type = Get32(data + at, VhBigEndian);
        int64_t length = 0;
        if (type == VhICCTypeParametricCurve)
            length = 4 + 4 * int64_t(VhICCParametricCurveTag::ParameterCount(
                                 Get16(data + at + 8, VhBigEndian)));
        else if (type == VhICCTypeCurve)
            length = 4 + 2 * int64_t(Get32(data + at + 8, VhBigEndian));
        else
            ThrowInvalid(*this, VhString::Format("curve %d has type %s", c, Quote(type).CStr()));
        if (at + 8 + length > size)
            ThrowInvalid(*this,
                         VhString::Format("curve %d of %lld bytes at data byte %lld leaves "
                                          "data of %lld bytes",
                                          c, (long long)length, (long long)at, (long long)size));
        if (used) *used = at + 8 + length;
        // The next curve starts on a multiple of 4 from this one. A 'curv' of 3 entries has length
        // 4 + 6 = 10, so its own bytes end at 18 and the next begins at 20. The padding is not
        // checked against the size, so the returned position can lie past the data when the last
        // curve ends without padding.
        at += 8 + ((length + 3) & ~int64_t(3));
    }
    return at;
}

VhICC4LutTag::Layout VhICC4LutTag::CheckedLayout() const
{
    const uint8_t* data = RawData();
    const int64_t size = GetDataSize();
    if (size < Lut4HeaderSize)
        ThrowInvalid(*this, VhString::Format("data of %lld bytes, the header needs %d",
                                             (long long)size, Lut4HeaderSize));
    Layout l;
    l.inputs = data[0], l.outputs = data[1];
    if (l.inputs < 1 || l.inputs > MaxChannels || l.outputs < 1 || l.outputs > MaxChannels)
        ThrowInvalid(*this, VhString::Format("%d inputs and %d outputs, 1 to %d allowed", l.inputs,
                                             l.outputs, MaxChannels));
    const bool aToB = GetType() == VhICCTypeLutAToB;
    int64_t end[5] = {};
    for (int32_t kind = 0; kind < 5; ++kind)
    {
        // GetByteOrder must still describe the offsets here, so this works both before and after a
        // swap. The A curves, kind 0, use slot 4 and so the offset at data byte 20.
        const uint32_t offset = Get32(data + OffsetsAt + 4 * OffsetSlot[kind], GetByteOrder());
        if (offset == 0) continue;
        // Offsets count from the start of the element, whose first 8 bytes are not part of the
        // data: offset 32 is data position 24, the lowest one accepted.
        const int64_t at = int64_t(offset) - 8;
        if (at < Lut4HeaderSize || at >= size)
            ThrowInvalid(*this, VhString::Format("%s at offset %u outside the element of %lld "
                                                 "bytes",
                                                 KindName[kind], offset, (long long)size + 8));
        l.at[kind] = at;
        if (kind == Matrix && at + MatrixSize > size)
            ThrowInvalid(*this, VhString::Format("matrix at offset %u leaves the element", offset));
        if (kind == Matrix) end[kind] = at + MatrixSize;
        // For 'mAB ' the A curves run per input and the B and M curves per output; for 'mBA ' it
        // is the other way round.
        if (kind <= MCurves)
            CurveRunEnd(at, (kind == ACurves) == aToB ? l.inputs : l.outputs, &end[kind]);
        if (kind != Grid) continue;
        if (at + GridHeaderSize > size)
            ThrowInvalid(*this, VhString::Format("grid at offset %u leaves the element", offset));
        l.precision = data[at + 16];
        if (l.precision != 1 && l.precision != 2)
            ThrowInvalid(*this, VhString::Format("grid precision %d", l.precision));
        // 16-bit values are read in place, so they must be aligned.
        if (l.precision == 2 && at % 2 != 0)
            ThrowInvalid(*this, VhString::Format("16-bit grid at odd offset %u", offset));
        int64_t values = l.outputs;
        for (int32_t c = 0; c < l.inputs; ++c)
        {
            if (data[at + c] < 2)
                ThrowInvalid(*this,
                             VhString::Format("grid of %d points on input %d", data[at + c], c));
            // Stopping once the product exceeds the data size keeps it far from 64-bit overflow,
            // and the size check below then refuses the tag. Three inputs of 17 points and 3
            // outputs give 17 * 17 * 17 * 3 = 14739 values, or 20 + 29478 bytes at 16 bits.
            if ((values *= data[at + c]) > size) break;
        }
        if (at + GridHeaderSize + values * l.precision > size)
            ThrowInvalid(*this, VhString::Format("grid at offset %u leaves the element", offset));
        l.gridValues = values;
        end[kind] = at + GridHeaderSize + values * l.precision;
    }
    // The matrix and 16-bit grid values change order in place, and the other elements are read
    // in either order: bytes shared with them would read wrong and write back changed.
    for (int32_t kind : {Matrix, Grid})
    {
        if (l.at[kind] < 0 || (kind == Grid && l.precision != 2)) continue;
        // Ranges are half-open, so elements that merely touch pass. Curve runs are not compared
        // with each other and may share bytes, since they are never swapped.
        for (int32_t other = 0; other < 5; ++other)
            if (other != kind && l.at[other] >= 0 && l.at[other] < end[kind] &&
                l.at[kind] < end[other])
                ThrowInvalid(
                    *this, VhString::Format("%s overlaps the %s", KindName[kind], KindName[other]));
    }
    return l;
}

uint8_t* VhICC4LutTag::Checked(Layout& layout)
{
    if (!RawData())
        VH_THROW_MSG(
            VhPtrInvalid,
            VhString::Format("LUT tag %s has no data", Quote(GetSignature()).CStr()).CStr());
    // The check comes before the conversion, so a refused tag is left in its old order. The
    // positions stay valid afterwards, as swapping moves no element.
    layout = CheckedLayout();
    ToHostOrder();
    return RawData();
}

// Runs the complete layout check, so a malformed tag throws here even though only one byte is
// wanted.
int32_t VhICC4LutTag::GetInputChannels()
{
    return RawData() ? CheckedLayout().inputs : 0;
}

int32_t VhICC4LutTag::GetOutputChannels()
{
    return RawData() ? CheckedLayout().outputs : 0;
}

int32_t VhICC4LutTag::CurveCount(int32_t kind)
{
    const bool inputSide = (kind == ACurves) == (GetType() == VhICCTypeLutAToB);
    return inputSide ? GetInputChannels() : GetOutputChannels();
}

uint8_t* VhICC4LutTag::GetElement(int32_t kind)
{
    // A kind out of range or missing data gives null, but data that fail the layout check throw.
    if (kind < 0 || kind > 4 || !RawData()) return nullptr;
    Layout l;
    uint8_t* data = Checked(l);
    return l.at[kind] < 0 ? nullptr : data + l.at[kind];
}

void VhICC4LutTag::ReadCurves(const uint8_t* first, int32_t count, std::vector<VhICCTag*>& curves)
{
    Layout l;
    const uint8_t* data = Checked(l);
    if (first < data || first >= data + GetDataSize())
        VH_THROW_MSG(VhArgErr, "Embedded curves must lie inside the tag");
    int64_t at = first - data;
    // Checks the entire run before the caller's vector is touched, so a bad run leaves it as it
    // was.
    CurveRunEnd(at, count);
    curves.clear();
    try
    {
        for (int32_t c = 0; c < count; ++c)
        {
            const uint32_t type = Get32(data + at, VhBigEndian);
            const int64_t next = CurveRunEnd(at, 1);
            const int64_t length = type == VhICCTypeParametricCurve
                                       ? 4 + 4 * int64_t(VhICCParametricCurveTag::ParameterCount(
                                                     Get16(data + at + 8, VhBigEndian)))
                                       : 4 + 2 * int64_t(Get32(data + at + 8, VhBigEndian));
            VhICCTag* curve = type == VhICCTypeParametricCurve
                                  ? static_cast<VhICCTag*>(new VhICCParametricCurveTag(0))
                                  : new VhICCCurveTag(0);
            // Stored before SetData, so that the handler below also releases this curve if filling
            // it throws.
            curves.push_back(curve);
            // The curve's data begin after its 8-byte header and exclude the padding; they are
            // passed as big-endian because they are still in file order.
            curve->SetData(data + at + 8, int32_t(length), VhBigEndian);
            at = next;
        }
    }
    catch (...)
    {
        for (VhICCTag* curve : curves)
            curve->Release();
        curves.clear();
        throw;
    }
}

std::array<int32_t, 12> VhICC4LutTag::GetMatrix12()
{
    // In s15Fixed16, 65536 stands for 1.0 and 98304 for 1.5.
    std::array<int32_t, 12> m = {65536, 0, 0, 0, 65536, 0, 0, 0, 65536, 0, 0, 0};
    if (const uint8_t* matrix = GetElement(Matrix))
        for (int32_t k = 0; k < 12; ++k)
            m[k] = int32_t(Get32(matrix + 4 * k, GetByteOrder()));
    return m;
}

VhCLUT VhICC4LutTag::GetGrid()
{
    VhCLUT grid;
    uint8_t* at = GetElement(Grid);
    if (!at) return grid;
    const int32_t inputs = GetInputChannels();
    grid.SetInputCount(inputs);
    for (int32_t c = 0; c < inputs; ++c)
        grid.SetGridSize(c, at[c]);
    grid.SetOutputCount(GetOutputChannels());
    grid.SetPrecision(at[16]);
    // The grid points into the tag's own bytes, which must therefore outlive it; GetElement has
    // already put 16-bit values into host order.
    grid.SetData(at + GridHeaderSize);
    return grid;
}

VhICCLinTrafo* VhICC4LutTag::CreateCurvesTrafo(int32_t kind)
{
    if (kind < ACurves || kind > MCurves) return nullptr;
    const uint8_t* first = GetElement(kind);
    if (!first) return nullptr;
    std::vector<VhICCTag*> curves;
    ReadCurves(first, CurveCount(kind), curves);
    auto* trafo = new VhICCLinTrafo;
    // The exception is held back so that the curve references are released on both paths before
    // the transform is dropped and the error passed on.
    std::exception_ptr failure;
    try
    {
        trafo->SetCurves(curves);
    }
    catch (...)
    {
        failure = std::current_exception();
    }
    for (VhICCTag* curve : curves)
        curve->Release();
    if (failure)
    {
        trafo->Release();
        std::rethrow_exception(failure);
    }
    return trafo;
}

VhICC4LutMatrixTrafo* VhICC4LutTag::CreateMatrixTrafo()
{
    if (!GetElement(Matrix)) return nullptr;
    auto* trafo = new VhICC4LutMatrixTrafo;
    trafo->SetTag(*this);
    return trafo;
}

VhICC4LutLutTrafo* VhICC4LutTag::CreateLutTrafo(int32_t interpolationKind)
{
    auto* trafo = new VhICC4LutLutTrafo(interpolationKind);
    try
    {
        trafo->SetTag(this);
    }
    catch (...)
    {
        trafo->Release();
        throw;
    }
    return trafo;
}

void VhICC4LutTag::BuildTrafoList(VhTrafoList& list, int32_t interpolationKind)
{
    const bool aToB = GetType() == VhICCTypeLutAToB;
    // The two sequences mirror each other, with the M curves in the middle of both.
    const int32_t order[5] = {aToB ? ACurves : BCurves, aToB ? Grid : Matrix, MCurves,
                              aToB ? Matrix : Grid, aToB ? BCurves : ACurves};
    for (int32_t kind : order)
    {
        // Absent elements are skipped here, so the curve and matrix creators below do not return
        // null and SetParam has an object to act on.
        if (!GetElement(kind)) continue;
        VhTrafo* trafo = kind == Grid     ? static_cast<VhTrafo*>(CreateLutTrafo(interpolationKind))
                         : kind == Matrix ? static_cast<VhTrafo*>(CreateMatrixTrafo())
                                          : CreateCurvesTrafo(kind);
        // The M curves of an 'mAB ' sit between grid and matrix and do not work channel by
        // channel for the chain as a whole.
        if (kind == MCurves && aToB) trafo->SetParam(1, "0");
        list.Append(trafo, true);
    }
}

void VhICC4LutTag::SwapBytes()
{
    if (RawData())
    {
        // Checked before anything changes, so a refused tag keeps its bytes and its flag.
        const Layout l = CheckedLayout();
        uint8_t* data = RawData();
        // Values and matrix are swapped at positions taken from the layout before the offsets
        // themselves change. An 8-bit grid, the point counts and the precision are single bytes
        // and need nothing.
        if (l.at[Grid] >= 0 && l.precision == 2)
            for (int64_t k = 0; k < l.gridValues; ++k)
                Swap16At(data + l.at[Grid] + GridHeaderSize + 2 * k);
        if (l.at[Matrix] >= 0)
            for (int32_t k = 0; k < 12; ++k)
                Swap32At(data + l.at[Matrix] + 4 * k);
        for (int32_t k = 0; k < 5; ++k)
            Swap32At(data + OffsetsAt + 4 * k);
    }
    VhICCTag::SwapBytes();
}

void VhICC4LutTag::Print(VhXStream& out)
{
    VhCLUT grid = GetGrid();
    out.Printf("Input channels: %d\n", grid.GetInputCount());
    out.Printf("Output channels: %d\n", grid.GetOutputCount());
    out.WriteString("Grid size:");
    for (int32_t c = 0; c < grid.GetInputCount(); ++c)
        out.Printf(" %d", grid.GetGridSize(c));
    out.Printf("\nPrecision: %d\n", grid.GetPrecision());

    // Indexed by element kind, so the rows must follow the values of ACurves, BCurves and MCurves.
    static const char* const runs[3][2] = {{"A curves:\n", "A curve %d\n"},
                                           {"B curves:\n", "B curve %d\n"},
                                           {"M curves:\n", "M curve %d\n"}};
    for (int32_t kind : {int32_t(ACurves), int32_t(BCurves), int32_t(MCurves)})
    {
        out.WriteString(runs[kind][0]);
        if (const uint8_t* first = GetElement(kind))
        {
            std::vector<VhICCTag*> curves;
            ReadCurves(first, CurveCount(kind), curves);
            for (size_t c = 0; c < curves.size(); ++c)
            {
                out.Printf(runs[kind][1], int32_t(c));
                curves[c]->Print(out);
                curves[c]->Release();
            }
        }
        else
            out.WriteString("None\n");
        out.WriteString("\n");
    }
    out.WriteString("Matrix:\n");
    if (GetElement(Matrix))
    {
        const std::array<int32_t, 12> m = GetMatrix12();
        for (int32_t k = 0; k < 12; ++k)
            out.Printf("%d\t%f\n", k, m[k] / 65536.0);
    }
    else
        out.WriteString("None\n");
    out.WriteString("\nLUT:\n");
    VhRefArray<int32_t> index;
    index.SetCount(grid.GetInputCount());
    // One node's raw codes, reused for each node; the precision selects which of the two buffers
    // is filled.
    std::vector<uint16_t> words(size_t(grid.GetOutputCount()));
    std::vector<uint8_t> bytes(size_t(grid.GetOutputCount()));
    for (int32_t k = 0; k < grid.GetNodeCount(); ++k)
    {
        out.Printf("%d", k);
        grid.NodeCoordinates(k, index);
        for (int32_t c = 0; c < grid.GetInputCount(); ++c)
            out.Printf("\t%d", index[c]);
        if (grid.GetPrecision() == 1)
        {
            grid.GetNodeBytes(k, bytes.data());
            for (uint8_t b : bytes)
                out.Printf("\t%d", int32_t(b));
        }
        else
        {
            grid.GetNodeWords(k, words.data());
            for (uint16_t w : words)
                out.Printf("\t%d", int32_t(w));
        }
        out.WriteString("\n");
    }
}
