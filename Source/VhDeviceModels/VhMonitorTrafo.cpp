#include "VhMonitorTrafo.h"

#include "VhColors.h"
#include "VhStandardColors.h"

namespace
{
constexpr double kMonitorDefaultGamma = 2.0;

VhVector MonitorRGB(double r, double g, double b)
{
    return VhVector(3, VhColorTypeRGB, r, g, b);
}

// Curves of 'RGB ' with every curve the gamma.
VhColorLinearization* MonitorGammaCurves(double gamma)
{
    auto* curves = new VhColorLinearization(VhColorTypeRGB);
    for (int32_t c = 0; c < 3; ++c)
        curves->GetCurve(c).SetCurveCode(gamma);
    return curves;
}
} // namespace

VhMonitorTrafo::VhMonitorTrafo() : VhColorTrafo(VhColorTypeRGB, VhColorTypeXYZ)
{
    Reset();
}

void* VhMonitorTrafo::CastTo(const char* name)
{
    return VhStrEqual(name, "VhMonitorTrafo") ? this : VhColorTrafo::CastTo(name);
}

const char* VhMonitorTrafo::ClassName() const
{
    return "VhMonitorTrafo";
}

VhVector& VhMonitorTrafo::RGBToXYZ(VhVector& out, const VhVector& rgb)
{
    VhVector v(rgb);
    v.SetType(VhColorTypeRGB);
    if (m_OutputCurves.Get()) v = m_OutputCurves->ApplyForward(v);
    if (m_Correction.Get()) v = m_Correction->Apply(v);
    if (m_ToneCurves.Get()) v = m_ToneCurves->ApplyForward(v);
    v.SetType(VhColorTypeRGB);
    if (m_Matrix.Get()) return m_Matrix->RGBToXYZ(out, v);
    return VhColorTrafo::RGBToXYZ(out, v);
}

VhVector& VhMonitorTrafo::XYZToRGB(VhVector& out, const VhVector& xyz)
{
    VhVector v;
    if (m_Matrix.Get())
        m_Matrix->XYZToRGB(v, xyz);
    else
        VhColorTrafo::XYZToRGB(v, xyz);
    v.SetType(VhColorTypeRGB);
    if (m_ToneCurves.Get()) v = m_ToneCurves->ApplyInverse(v);
    if (m_InverseCorrection.Get()) v = m_InverseCorrection->Apply(v);
    if (m_OutputCurves.Get()) v = m_OutputCurves->ApplyInverse(v);
    v.SetType(VhColorTypeRGB);
    out = v;
    return out;
}

void VhMonitorTrafo::Reset()
{
    ResetMatrix();
    ResetToneCurves();
    m_Correction = VhObjectPtr<VhTrafo>();
    m_InverseCorrection = VhObjectPtr<VhTrafo>();
    ResetOutputCurves();
}

void VhMonitorTrafo::ResetMatrix()
{
    if (!m_Matrix.Get())
        m_Matrix = VhObjectPtr<VhRGBXYZMatrixTrafo>(new VhRGBXYZMatrixTrafo(0, 0), true);
    VhVector red, green, blue;
    m_Matrix->RGBToXYZ(red, MonitorRGB(255, 0, 0));
    m_Matrix->RGBToXYZ(green, MonitorRGB(0, 255, 0));
    m_Matrix->RGBToXYZ(blue, MonitorRGB(0, 0, 255));
    m_Matrix->SetPrimaries(red, green, blue);
    m_Matrix->SetBlack(VhVector(3, VhColorTypeXYZ, 0.0, 0.0, 0.0));
    m_Matrix->SetWhite(VhD50XYZ());
}

void VhMonitorTrafo::ResetToneCurves()
{
    SetToneCurveGamma(kMonitorDefaultGamma);
}

void VhMonitorTrafo::ResetOutputCurves()
{
    m_OutputCurves = VhObjectPtr<VhColorLinearization>(MonitorGammaCurves(1.0), true);
}

void VhMonitorTrafo::SetToneCurveGamma(double gamma)
{
    m_ToneCurves = VhObjectPtr<VhColorLinearization>(MonitorGammaCurves(gamma), true);
}

void VhMonitorTrafo::SetOutputCurves(const VhColorLinearization& curves)
{
    m_OutputCurves = VhObjectPtr<VhColorLinearization>(new VhColorLinearization(curves), true);
}

void VhMonitorTrafo::SetCorrection(VhTrafo* correction, VhTrafo* inverse)
{
    m_Correction = VhObjectPtr<VhTrafo>(correction);
    m_InverseCorrection = VhObjectPtr<VhTrafo>(inverse);
}
