#include "VhICCLutTrafo.h"

#include "VhColors.h"
#include "VhError.h"
#include "VhICCTagLut4.h"
#include "VhICCTagNumeric.h"
#include "VhNumEncoding.h"

#include <algorithm>

namespace
{
// Parametric curves are sampled this finely.
constexpr int32_t ParametricSamples = 32768;
} // namespace

void* VhICCLinTrafo::CastTo(const char* name)
{
    return VhStrEqual(name, "VhICCLinTrafo") ? this : VhVectorLinearization::CastTo(name);
}

const char* VhICCLinTrafo::ClassName() const
{
    return "VhICCLinTrafo";
}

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
            for (int32_t k = 0; k < samples.GetSize(); ++k)
                samples.GetValueRef(k) = std::clamp(samples.GetValue(k), 0.0, 1.0);
            curve.SetValues(samples);
        }
        else
            VH_THROW_MSG(VhMissingICCTag,
                         VhString::Format("Curve %d of a LUT is no curve tag", int32_t(i)).CStr());
    }
}

void* VhICC4LutMatrixTrafo::CastTo(const char* name)
{
    return VhStrEqual(name, "VhICC4LutMatrixTrafo") ? this : VhTrafo::CastTo(name);
}

const char* VhICC4LutMatrixTrafo::ClassName() const
{
    return "VhICC4LutMatrixTrafo";
}

void VhICC4LutMatrixTrafo::SetTag(VhICC4LutTag& tag)
{
    const std::array<int32_t, 12> e = tag.GetMatrix12();
    m_Matrix = VhMatrix(3, 3);
    m_Offset = VhVector(3);
    for (int32_t k = 0; k < 9; ++k)
        m_Matrix.GetRef(k / 3, k % 3) = VhS15Fixed16ToDouble(e[k]);
    for (int32_t j = 0; j < 3; ++j)
        m_Offset.GetValueRef(j) = VhS15Fixed16ToDouble(e[9 + j]);
}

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

void* VhICC4LutLutTrafo::CastTo(const char* name)
{
    return VhStrEqual(name, "VhICC4LutLutTrafo") ? this : VhLutTrafo::CastTo(name);
}

const char* VhICC4LutLutTrafo::ClassName() const
{
    return "VhICC4LutLutTrafo";
}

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
    if (value.GetSize() != o)
        VH_THROW_MSG(VhDimMismatch, VhString::Format("A node of %d values given %d", o,
                                                     value.GetSize())
                                        .CStr());
    std::vector<uint16_t> words(static_cast<size_t>(o));
    std::vector<uint8_t> bytes(static_cast<size_t>(o));
    for (int32_t c = 0; c < o; ++c)
    {
        words[c] = VhDoubleToWord(value.GetValue(c), 0, 1);
        bytes[c] = VhDoubleToByte(value.GetValue(c), 0, 1);
    }
    grid.GetPrecision() == VhCLUT::Precision8 ? grid.SetNodeBytes(index, bytes.data())
                                              : grid.SetNodeWords(index, words.data());
}
