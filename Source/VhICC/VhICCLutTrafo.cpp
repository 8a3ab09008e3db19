/*
 * Turns the parts of LUT tags into separate transform steps: curves, a matrix and an interpolated
 * grid. Each step is filled from its tag before use. The curve and matrix steps copy what they
 * need, while the grid steps hold a reference to the tag and go back to it for their nodes.
 * Differences between the tables' coding of gray and Lab and the engine's are folded into the
 * curves, so the grids work on plain normalised values. Curve sets found to be identities pass
 * their input straight through.
 */
#include "VhICCLutTrafo.h"

#include "VhColors.h"
#include "VhError.h"
#include "VhICCTagInternal.h"
#include "VhICCTagLut.h"
#include "VhICCTagLut4.h"
#include "VhICCTagNumeric.h"
#include "VhNumEncoding.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Parametric curves are sampled this finely.
constexpr int32_t ParametricSamples = 32768;
// Curves of fewer samples are resampled this finely before they are composed.
constexpr int32_t ComposeSamples = 256;
constexpr double IdentityTolerance = 1e-8;
// 65280 / 65535 equals 256 / 257, the place of L* 100 in the legacy 16-bit coding; LabUp is its
// reciprocal.
constexpr double LabDown = 256.0 / 257.0;
constexpr double LabUp = 257.0 / 256.0;
constexpr double Lab8Up = 256.0 / 255.0;
constexpr int32_t Lab8Samples = 257;

// A null tag and a tag without data raise different errors. The size is fetched only because
// GetData reports it.
void CheckTag(VhICCLutTag* tag)
{
    if (!tag) VH_THROW_MSG(VhArgErr, "A LUT transform needs its tag");
    int32_t size = 0;
    if (!tag->GetData(&size, VhGetHostByteOrder()))
        VH_THROW_MSG(VhPtrInvalid, "The LUT tag of a transform has no data");
}

bool Near(double a, double b)
{
    return std::fabs(a - b) <= IdentityTolerance;
}
} // namespace

// The flag bypasses the curves altogether, so it has to be brought up to date after each change to
// them.
VhVector VhICCLutLinTrafo::Apply(const VhVector& in)
{
    return m_AllIdentity ? in : VhVectorLinearization::Apply(in);
}

bool VhICCLutLinTrafo::IsIdentity() const
{
    return m_AllIdentity;
}

// Curves that pass the identity test are replaced by the exact identity, even when others in the
// set do not pass. A set without curves counts as identity.
void VhICCLutLinTrafo::UpdateIdentity()
{
    bool all = true;
    for (int32_t c = 0; c < GetCount(); ++c)
    {
        VhCurveLinearization& curve = GetCurve(c);
        if (curve.IsIdentity(-1))
            curve.SetIdentity();
        else
            all = false;
    }
    m_AllIdentity = all;
}

void VhICCLutLinTrafo::ReadCurves(VhICCLutTag* tag, bool output)
{
    CheckTag(tag);
    const int32_t channels = output ? tag->GetOutputChannels() : tag->GetInputChannels();
    const int32_t entries = output ? tag->GetOutputEntries() : tag->GetInputEntries();
    std::vector<VhVector> samples;
    for (int32_t c = 0; c < channels; ++c)
        samples.emplace_back(entries);
    VhVector codes;
    // The tag delivers one entry for all channels at a time, while a curve needs all entries of
    // one channel, so the loop transposes: channel c of entry e becomes sample e of curve c.
    for (int32_t e = 0; e < entries; ++e)
    {
        // Spaces 0: the codes over their full range, no Lab factor.
        output ? tag->GetOutputEntry(codes, e, 0, 0) : tag->GetInputEntry(codes, e, 0, 0);
        for (int32_t c = 0; c < channels; ++c)
            samples[c].GetValueRef(e) = codes.GetValue(c);
    }
    // The flag is cleared before the new curves go in, since a leftover true would make Apply skip
    // them.
    m_AllIdentity = false;
    SetCount(channels);
    for (int32_t c = 0; c < channels; ++c)
        GetCurve(c).SetValues(samples[c]);
}

// Replaces the curve c(x) by c(g0 + (g1 - g0) x), which changes how its input is read. The new
// samples are interpolated from the old curve, so the sample count decides how well its corners
// survive. An explicit count must be at least 2, because the spacing divides by n - 1.
void VhICCLutLinTrafo::ComposeInput(int32_t channel, double g0, double g1, int32_t samples)
{
    VhCurveLinearization& curve = GetCurve(channel);
    const int32_t size = curve.GetValues().GetSize();
    const int32_t n = samples > 0 ? samples : size < 3 ? ComposeSamples : size;
    VhVector values(n);
    // With g0 = 1 and g1 = 0 the first sample reads the old curve at 1 and the last one at 0,
    // which mirrors it.
    for (int32_t k = 0; k < n; ++k)
        values.GetValueRef(k) = curve.Evaluate(g0 + (g1 - g0) * double(k) / double(n - 1));
    curve.SetValues(values);
}

// Replaces the curve c(x) by g0 + (g1 - g0) c(x). The mapping is linear and works on the samples
// themselves, so their number stays and no interpolation error is added. From 1 to 0, a sample of
// 0.3 becomes 0.7.
void VhICCLutLinTrafo::ComposeOutput(int32_t channel, double g0, double g1)
{
    VhCurveLinearization& curve = GetCurve(channel);
    if (curve.GetValues().GetSize() < 3) curve.Resample(ComposeSamples);
    VhVector samples = curve.GetValues();
    // The loop writes through references, so the vector must own its storage first; otherwise the
    // curve's values could change underneath it.
    samples.Unshare();
    for (int32_t k = 0; k < samples.GetSize(); ++k)
        samples.GetValueRef(k) = g0 + (g1 - g0) * samples.GetValue(k);
    curve.SetValues(samples);
}

// For a* = 0 the engine sends 128 / 256 = 0.5, which falls on sample 128 of the 257. That sample
// was read from the old curve at 128 / 256 x 256 / 255 = 128 / 255, the 8-bit code of a* = 0.
void VhICCLut8InputTrafo::SetTag(VhICCLutTag* tag, VhColorType type)
{
    ReadCurves(tag, false);
    // The engine's gray is ink (0 = white); the table's gray is light (0 = black).
    if (type == VhColorTypeGray) ComposeInput(0, 1.0, 0.0);
    // 8-bit Lab codes a* and b* as (a + 128) / 255, the engine as (a + 128) / 256. The 256
    // samples of c at j / 255 become corners of c(x 256/255) at j / 256: 257 samples hold the
    // composition exactly, where 256 would cut the corners of a stepped table.
    if (type == VhColorTypeLab)
        for (int32_t c = 1; c < 3 && c < GetCount(); ++c)
            ComposeInput(c, 0.0, Lab8Up, Lab8Samples);
    // The identity test comes last because composing can turn an identity curve into another one:
    // a straight gray curve is mirrored, and a flag set earlier would let the input pass
    // unmirrored.
    UpdateIdentity();
}

// L* 50 arrives as 0.5 and reads the table at 0.5 x 256 / 257, which is 32640 / 65535.
void VhICCLut16InputTrafo::SetTag(VhICCLutTag* tag, VhColorType type)
{
    ReadCurves(tag, false);
    if (type == VhColorTypeGray) ComposeInput(0, 1.0, 0.0);
    // Legacy 16-bit L*: 100 is coded 65280.
    if (type == VhColorTypeLab) ComposeInput(0, 0.0, LabDown);
    UpdateIdentity();
}

void VhICCLut8OutputTrafo::SetTag(VhICCLutTag* tag, VhColorType type)
{
    ReadCurves(tag, true);
    if (type == VhColorTypeGray) ComposeOutput(0, 1.0, 0.0);
    if (type == VhColorTypeLab)
        for (int32_t c = 1; c < 3 && c < GetCount(); ++c)
            ComposeOutput(c, 0.0, LabDown);
    UpdateIdentity();
}

// The output side undoes the legacy L* coding: a table value of 65280 / 65535 times 257 / 256
// gives 1.0, the engine's L* 100.
void VhICCLut16OutputTrafo::SetTag(VhICCLutTag* tag, VhColorType type)
{
    ReadCurves(tag, true);
    if (type == VhColorTypeGray) ComposeOutput(0, 1.0, 0.0);
    if (type == VhColorTypeLab) ComposeOutput(0, 0.0, LabUp);
    UpdateIdentity();
}

VhICCLutMatrixTrafo::VhICCLutMatrixTrafo() : m_Matrix(3, 3)
{
    m_Matrix.SetIdentity();
}

VhVector VhICCLutMatrixTrafo::Apply(const VhVector& in)
{
    return VhMultiplyMatrixVector(m_Matrix, in);
}

// Parameter 1 is set for any matrix whose off-diagonal elements vanish, not just for the identity:
// a diagonal of 2, 1, 1 sets it although IsIdentity answers false. The fixed bounds need a matrix
// of 3 x 3.
void VhICCLutMatrixTrafo::InitParams()
{
    VhTrafo::InitParams();
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 3; ++c)
            if (r != c && !Near(m_Matrix.Get(r, c), 0.0)) return;
    SetParam(1, "1");
}

// The diagonal is compared with its first element and that element with 1, each within the
// tolerance; a matrix that is not square is rejected before any element is read.
bool VhICCLutMatrixTrafo::IsIdentity() const
{
    if (m_Matrix.GetRows() != m_Matrix.GetCols()) return false;
    const double first = m_Matrix.Get(0, 0);
    for (int32_t r = 0; r < m_Matrix.GetRows(); ++r)
        for (int32_t c = 0; c < m_Matrix.GetCols(); ++c)
            if (!Near(m_Matrix.Get(r, c), r == c ? first : 0.0)) return false;
    return Near(first, 1.0);
}

void VhICCLutMatrixTrafo::SetTag(VhICCLutTag* tag)
{
    CheckTag(tag);
    m_Matrix = tag->GetMatrix();
}

VhICCLutLutTrafo::VhICCLutLutTrafo(int32_t kind, uint32_t tagType)
    : VhLutTrafo(kind), m_TagType(tagType)
{
}

VhICCLutLutTrafo::~VhICCLutLutTrafo()
{
    ReleaseHeldQuietly(m_Tag);
}

// Type, data and dimensions are checked and read before any member changes, so a rejected tag
// leaves the previous one in place. Null drops the tag and empties the grid.
void VhICCLutLutTrafo::SetTag(VhICCLutTag* tag)
{
    int32_t inputs = 0, outputs = 0, grid = 0;
    if (tag)
    {
        if (tag->GetType() != m_TagType)
            VH_THROW_MSG(VhInvalidICCTag,
                         VhString::Format("A grid transform of %s tags given a %s tag",
                                          VhICCTagBytes::Quote(m_TagType).CStr(),
                                          VhICCTagBytes::Quote(tag->GetType()).CStr())
                             .CStr());
        CheckTag(tag);
        inputs = tag->GetInputChannels();
        outputs = tag->GetOutputChannels();
        grid = tag->GetGridPoints();
        tag->Retain();
    }
    // The new tag was retained above before the old one is released here, so setting the same tag
    // again cannot destroy it.
    if (m_Tag) m_Tag->Release();
    m_Tag = tag;
    m_Outputs = outputs;
    if (tag)
        SetUniformGridSize(inputs, grid);
    else
        SetGridSizes(VhRefArray<int32_t>());
}

int32_t VhICCLutLutTrafo::GetSrcDim() const
{
    return m_Tag ? GetGridSizes().GetCount() : 0;
}

int32_t VhICCLutLutTrafo::GetDstDim(int32_t srcDim) const
{
    return m_Tag ? m_Outputs : VhLutTrafo::GetDstDim(srcDim);
}

VhColorType VhICCLutLutTrafo::GetSrcType() const
{
    return VhNormColorType(GetSrcDim());
}

VhColorType VhICCLutLutTrafo::GetDstType(VhColorType srcType) const
{
    return VhNormColorType(GetDstDim(VhColorTypeChannels(srcType)));
}

// A grid of two points per input that maps each corner to itself interpolates to the identity, so
// testing the corners is enough. Any larger grid size, a different number of outputs or a single
// inexact value ends the test without setting the parameter.
void VhICCLutLutTrafo::InitParams()
{
    VhLutTrafo::InitParams();
    if (!m_Tag) return;
    CheckTag(m_Tag);
    const int32_t n = GetGridSizes().GetCount();
    for (int32_t c = 0; c < n; ++c)
        if (GetGridSize(c) != 2) return;
    // The bits of k spell the corner with the first input as the highest bit: for three inputs, k
    // = 5 is binary 101 and gives (1, 0, 1).
    for (int32_t k = 0; k < (1 << n); ++k)
    {
        VhVector corner(n);
        for (int32_t j = 0; j < n; ++j)
            corner.GetValueRef(j) = (k >> (n - 1 - j)) & 1 ? 1.0 : 0.0;
        const VhVector out = Apply(corner);
        if (out.GetSize() != n) return;
        for (int32_t j = 0; j < n; ++j)
            if (out.GetValue(j) != corner.GetValue(j)) return;
    }
    SetParam(1, "1");
}

// GetWeights has to run first, as GetCornerNode(i) names the node that belongs to weight i of that
// call. The tag then sums the weighted nodes in one pass instead of building a vector for each.
// Without weights the base class handles the input.
VhVector VhICCLutLutTrafo::Apply(const VhVector& in)
{
    const VhVector weights = GetWeights(in);
    const int32_t count = weights.GetSize();
    if (count == 0) return VhLutTrafo::Apply(in);
    if (!m_Tag) VH_THROW_MSG(VhPtrInvalid, "LUT transform without its tag");
    std::vector<int32_t> nodes(static_cast<size_t>(count));
    std::vector<double> values(nodes.size());
    for (int32_t i = 0; i < count; ++i)
    {
        nodes[size_t(i)] = GetCornerNode(i);
        values[size_t(i)] = weights.GetValue(i);
    }
    VhVector out;
    m_Tag->SumGridEntries(nodes.data(), values.data(), count, out);
    return out;
}

VhVector VhICCLutLutTrafo::GetNodeValue(int32_t index)
{
    if (!m_Tag) VH_THROW_MSG(VhPtrInvalid, "LUT transform without its tag");
    VhVector value;
    m_Tag->GetGridEntry(value, index);
    return value;
}

// The value goes into the tag itself, so other holders of the same tag see the change as well.
void VhICCLutLutTrafo::SetNodeValue(int32_t index, const VhVector& value)
{
    if (!m_Tag) VH_THROW_MSG(VhPtrInvalid, "LUT transform without its tag");
    m_Tag->SetGridEntry(index, value);
}

VhICCLut8LutTrafo::VhICCLut8LutTrafo(int32_t kind) : VhICCLutLutTrafo(kind, VhICCTypeLut8) {}

VhICCLut16LutTrafo::VhICCLut16LutTrafo(int32_t kind) : VhICCLutLutTrafo(kind, VhICCTypeLut16) {}

VhDefaultLutTrafo::VhDefaultLutTrafo(int32_t inputs, int32_t outputs)
    : m_Inputs(inputs), m_Outputs(outputs)
{
}

// Channels are matched by position up to the smaller of the two counts: four values into three
// outputs lose the fourth.
VhVector VhDefaultLutTrafo::Apply(const VhVector& in)
{
    VhVector out(m_Outputs, VhColorClassNorm);
    for (int32_t c = 0; c < m_Outputs && c < in.GetSize(); ++c)
        out.GetValueRef(c) = in.GetValue(c);
    return out;
}

// Both kinds of curve tag end up as sampled curves. A null entry or another kind of tag raises an
// error, by which time the count is changed and the curves before it are already replaced.
void VhICCLinTrafo::SetCurves(const std::vector<VhICCTag*>& curves)
{
    SetCount(int32_t(curves.size()));
    for (size_t i = 0; i < curves.size(); ++i)
    {
        VhCurveLinearization& curve = GetCurve(int32_t(i));
        VhICCTag* tag = curves[i];
        if (auto* table = tag ? static_cast<VhICCCurveTag*>(tag->CastTo("VhICCCurveTag")) : nullptr)
        {
            VhVector values;
            table->GetCurve(values, 0.0, 1.0);
            curve.SetValues(values);
        }
        else if (auto* formula = tag ? static_cast<VhICCParametricCurveTag*>(
                                           tag->CastTo("VhICCParametricCurveTag"))
                                     : nullptr)
        {
            int32_t type = 0;
            VhVector parameters;
            formula->GetParameters(type, parameters);
            curve.SetICCParametric(type, parameters, ParametricSamples);
            VhVector samples = curve.GetValues();
            // A formula can leave the range 0 to 1, so its samples are clamped to it.
            for (int32_t k = 0; k < samples.GetSize(); ++k)
                samples.GetValueRef(k) = std::clamp(samples.GetValue(k), 0.0, 1.0);
            curve.SetValues(samples);
        }
        else
            VH_THROW_MSG(VhMissingICCTag,
                         VhString::Format("Curve %d of a LUT is no curve tag", int32_t(i)).CStr());
    }
}

void VhICC4LutMatrixTrafo::SetTag(VhICC4LutTag& tag)
{
    const std::array<int32_t, 12> e = tag.GetMatrix12();
    m_Matrix = VhMatrix(3, 3);
    m_Offset = VhVector(3);
    // The first nine numbers fill the matrix row by row, so k = 5 lands in row 1, column 2; the
    // last three are the offsets. In this fixed-point format 65536 stands for 1.0.
    for (int32_t k = 0; k < 9; ++k)
        m_Matrix.GetRef(k / 3, k % 3) = VhS15Fixed16ToDouble(e[k]);
    for (int32_t j = 0; j < 3; ++j)
        m_Offset.GetValueRef(j) = VhS15Fixed16ToDouble(e[9 + j]);
}

// Clamping waits until the offset is added: a product of 1.2 with an offset of -0.3 gives 0.9,
// where clamping the product first would give 0.7.
VhVector VhICC4LutMatrixTrafo::Apply(const VhVector& in)
{
    VhVector out = VhMultiplyMatrixVector(m_Matrix, in);
    for (int32_t j = 0; j < 3; ++j)
        out.GetValueRef(j) = std::clamp(out.GetValue(j) + m_Offset.GetValue(j), 0.0, 1.0);
    return out;
}

VhICC4LutLutTrafo::VhICC4LutLutTrafo(int32_t kind) : VhLutTrafo(kind) {}

VhICC4LutLutTrafo::~VhICC4LutLutTrafo()
{
    if (m_Tag) m_Tag->Release();
}

// The grid is read before any member changes, and the new tag is retained before the old one is
// released, which keeps a tag that is set twice alive. With null, the sizes and the output count
// come from an empty grid.
void VhICC4LutLutTrafo::SetTag(VhICC4LutTag* tag)
{
    VhCLUT grid;
    if (tag) grid = tag->GetGrid();
    if (tag) tag->Retain();
    if (m_Tag) m_Tag->Release();
    m_Tag = tag;
    SetGridSizes(grid.GetGridSizes());
    m_Outputs = grid.GetOutputCount();
}

int32_t VhICC4LutLutTrafo::GetSrcDim() const
{
    return GetGridSizes().GetCount();
}

int32_t VhICC4LutLutTrafo::GetDstDim(int32_t srcDim) const
{
    return m_Tag ? m_Outputs : VhLutTrafo::GetDstDim(srcDim);
}

VhColorType VhICC4LutLutTrafo::GetSrcType() const
{
    return VhNormColorType(GetSrcDim());
}

VhColorType VhICC4LutLutTrafo::GetDstType(VhColorType srcType) const
{
    return VhNormColorType(GetDstDim(VhColorTypeChannels(srcType)));
}

VhVector VhICC4LutLutTrafo::GetNodeValue(int32_t index)
{
    if (!m_Tag) VH_THROW_MSG(VhPtrInvalid, "LUT transform without its tag");
    const VhCLUT grid = m_Tag->GetGrid();
    VhVector value(grid.GetOutputCount(), VhColorClassNorm);
    grid.GetNode(index, value);
    return value;
}

void VhICC4LutLutTrafo::SetNodeValue(int32_t index, const VhVector& value)
{
    if (!m_Tag) VH_THROW_MSG(VhPtrInvalid, "LUT transform without its tag");
    VhCLUT grid = m_Tag->GetGrid();
    const int32_t o = grid.GetOutputCount();
    // The size must match exactly, since the loop below reads one value for each output of the
    // node.
    if (value.GetSize() != o)
        VH_THROW_MSG(VhDimMismatch, VhString::Format("A node of %d values given %d", o,
                                                     value.GetSize())
                                        .CStr());
    std::vector<uint16_t> words(static_cast<size_t>(o));
    std::vector<uint8_t> bytes(static_cast<size_t>(o));
    // Both codings of the range 0 to 1 are prepared, and the grid's precision then picks the bytes
    // or the words.
    for (int32_t c = 0; c < o; ++c)
    {
        words[c] = VhDoubleToWord(value.GetValue(c), 0, 1);
        bytes[c] = VhDoubleToByte(value.GetValue(c), 0, 1);
    }
    grid.GetPrecision() == VhCLUT::Precision8 ? grid.SetNodeBytes(index, bytes.data())
                                              : grid.SetNodeWords(index, words.data());
}
