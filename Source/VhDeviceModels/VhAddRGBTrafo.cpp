/*
 * Converts between RGB on 0..255 and XYZ with an additive model. The transform classes hold the
 * primaries and the black and derive the white from them; the setters for primaries, black and
 * white change these vectors and end in Rebuild, which passes five matching columns to the model's
 * Init. The model turns the columns into a matrix, its inverse and a black, and does the
 * arithmetic for RGBToXYZ and XYZToRGB. The curve class puts one tone curve per channel in front
 * of the matrix, and its curves are fitted against the matrix as it stands, so primaries, black
 * and white have to be set first.
 */
#include "VhAddRGBTrafo.h"

#include "VhColorTools.h"
#include "VhError.h"
#include "VhSpectral.h"
#include "VhStandardColors.h"
#include "VhStatistics.h"
#include "VhWhiteXYZTrafo.h"
#include "VhXYZTrafoBase.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace
{
VhVector XYZ(double x, double y, double z)
{
    return VhVector(3, VhColorTypeXYZ, x, y, z);
}

VhVector RGB(double r, double g, double b)
{
    return VhVector(3, VhColorTypeRGB, r, g, b);
}

void RequireThree(const VhVector& v, const char* what)
{
    if (v.GetSize() != 3)
        VH_THROW_MSG(VhDimMismatch,
                     VhString::Format("%s of %d values (3 needed)", what, v.GetSize()).CStr());
}

// Column i of a model's XYZ matrix; a matrix of another CIE type is converted.
VhVector XYZColumn(const VhMatrix& m, int32_t i)
{
    VhVector c = m.GetColumn(i);
    // A matrix without a type is taken to hold XYZ already: its numbers are only tagged, not
    // converted.
    if (m.GetType() == 0 || m.GetType() == VhColorTypeXYZ)
    {
        c.SetType(VhColorTypeXYZ);
        return c;
    }
    return VhConvertColor(VhColorTypeXYZ, c);
}

// With blackFactor -2 this is the additive white. Each primary contains the black once, so their
// sum holds it three times and two have to go. With Y values 23, 71 and 8 and a black of 1, the
// white is 102 - 2 = 100.
VhVector Sum3(const VhVector& r, const VhVector& g, const VhVector& b, const VhVector& k,
              double blackFactor)
{
    VhVector w = XYZ(0, 0, 0);
    for (int32_t i = 0; i < 3; ++i)
        w[i] = r.GetValue(i) + g.GetValue(i) + b.GetValue(i) + blackFactor * k.GetValue(i);
    return w;
}

VhVector Minus(const VhVector& a, const VhVector& b)
{
    VhVector d = VhSubtractVectors(a, b);
    d.SetType(VhColorTypeXYZ);
    return d;
}

VhVector Plus(const VhVector& a, const VhVector& b)
{
    VhVector s = VhAddVectors(a, b);
    s.SetType(VhColorTypeXYZ);
    return s;
}

VhVector Clipped(const VhVector& in, double low, double high)
{
    VhVector out(in);
    out.Clip(low, high, 0, 2);
    return out;
}
} // namespace

// Until Init runs, the identity matrices and the zero black pass numbers through unchanged in both
// directions.
VhRGBXYZMatrixOffsetTrafo::VhRGBXYZMatrixOffsetTrafo()
    : m_Matrix(3, 3), m_Inverse(3, 3), m_Black(XYZ(0, 0, 0)), m_White(VhD50XYZ())
{
    m_Matrix.SetIdentity();
    m_Inverse.SetIdentity();
}

void VhRGBXYZMatrixOffsetTrafo::Init(const VhMatrix& device, const VhMatrix& xyz)
{
    VhVector red, green, blue;
    FindCorners(device, xyz, red, green, blue);
    BuildMatrix(red, green, blue, m_Black);
}

void VhRGBXYZMatrixOffsetTrafo::FindCorners(const VhMatrix& device, const VhMatrix& xyz,
                                            VhVector& red, VhVector& green, VhVector& blue)
{
    // At least one column is required, so that each corner search below has a column to find.
    if (device.GetRows() != 3 || xyz.GetRows() != 3 || device.GetCols() != xyz.GetCols() ||
        device.GetCols() < 1)
        VH_THROW_MSG(VhDimMismatch,
                     VhString::Format("model colours %d x %d and %d x %d (3 x n each needed)",
                                      device.GetRows(), device.GetCols(), xyz.GetRows(),
                                      xyz.GetCols())
                         .CStr());
    // The nearest column is taken at whatever distance it lies. Data without a full red therefore
    // supplies its closest colour as if it were the red primary.
    red = XYZColumn(xyz, VhFindNearestColumn(device, RGB(255, 0, 0)));
    green = XYZColumn(xyz, VhFindNearestColumn(device, RGB(0, 255, 0)));
    blue = XYZColumn(xyz, VhFindNearestColumn(device, RGB(0, 0, 255)));
    m_Black = XYZColumn(xyz, VhFindNearestColumn(device, RGB(0, 0, 0)));
    // The white is computed from the corners; a measured white column in the data plays no part in
    // it.
    m_White = Sum3(red, green, blue, m_Black, -2.0);
}

void VhRGBXYZMatrixOffsetTrafo::BuildMatrix(const VhVector& red, const VhVector& green,
                                            const VhVector& blue, const VhVector& offset)
{
    VhVector r = Minus(red, offset);
    VhVector g = Minus(green, offset);
    VhVector b = Minus(blue, offset);
    // After this step r + g + b equals the white minus the offset, so RGB (255, 255, 255) plus the
    // offset lands on the white. The primaries must be reduced by the offset before they are
    // scaled.
    VhScalePrimariesToWhite(r, g, b, Minus(m_White, offset));
    VhMatrix m(3, 3);
    const VhVector* columns[3] = {&r, &g, &b};
    // Dividing by 255 lets the matrix take RGB on 0..255: a green column with Y = 71 contributes
    // 71 at G = 255 and about 35.6 at G = 128.
    for (int32_t j = 0; j < 3; ++j)
        for (int32_t i = 0; i < 3; ++i)
            m(i, j) = columns[j]->GetValue(i) / 255.0;
    VhMatrix inverse;
    m.Invert(inverse, true);
    // Matrix and inverse are stored together, once both exist, so the two directions stay a
    // matching pair.
    m_Matrix = m;
    m_Inverse = inverse;
}

VhVector& VhRGBXYZMatrixOffsetTrafo::ToXYZ(VhVector& out, const VhVector& rgb) const
{
    RequireThree(rgb, "RGB colour");
    out = Plus(VhMultiplyMatrixVector(m_Matrix, rgb.GetSubVector(0, 3)), m_Black);
    return out;
}

// Subtracts the black before the inverse matrix, undoing ToXYZ step by step. Nothing is clipped
// here, so a colour outside the gamut gives values below 0 or above 255; limiting them is left to
// the calling transform.
VhVector& VhRGBXYZMatrixOffsetTrafo::ToRGB(VhVector& out, const VhVector& xyz) const
{
    RequireThree(xyz, "XYZ colour");
    out = VhMultiplyMatrixVector(m_Inverse, Minus(xyz.GetSubVector(0, 3), m_Black));
    out.SetType(VhColorTypeRGB);
    return out;
}

VhMatrix& VhRGBXYZMatrixOffsetTrafo::GetMatrix(VhMatrix& out) const
{
    out = m_Matrix;
    return out;
}

VhMatrix& VhRGBXYZMatrixOffsetTrafo::GetInverseMatrix(VhMatrix& out) const
{
    out = m_Inverse;
    return out;
}

VhRGBXYZMatrixBPCTrafo::VhRGBXYZMatrixBPCTrafo() : m_ModelBlack(XYZ(0, 0, 0)) {}

void VhRGBXYZMatrixBPCTrafo::Init(const VhMatrix& device, const VhMatrix& xyz)
{
    VhVector red, green, blue;
    FindCorners(device, xyz, red, green, blue);
    const double whiteSum = m_White.Sum();
    // The black is scaled by the ratio to this sum, so a zero has to be caught before the
    // division.
    if (whiteSum == 0.0) VH_THROW_MSG(VhDivZero, "RGB model white with X + Y + Z = 0");
    VhVector e(m_White);
    // E is the white scaled down to the black's X + Y + Z. A white of (96.42, 100, 82.49) sums to
    // 278.91, so a black that sums to 2.7891 gives the factor 0.01 and E = (0.9642, 1, 0.8249).
    e.Scale(m_Black.Sum() / whiteSum);
    e.SetType(VhColorTypeXYZ);
    // The matrix is built around E, not around the measured black, so both conversions have to add
    // or subtract m_ModelBlack to match it.
    BuildMatrix(red, green, blue, e);
    m_ModelBlack = e;
}

// The matrix runs from E to the white, and the shift then moves E to the measured black. RGB (0,
// 0, 0) comes out of the matrix as E and leaves as m_Black.
VhVector& VhRGBXYZMatrixBPCTrafo::ToXYZ(VhVector& out, const VhVector& rgb) const
{
    RequireThree(rgb, "RGB colour");
    const VhVector x = Plus(VhMultiplyMatrixVector(m_Matrix, rgb.GetSubVector(0, 3)), m_ModelBlack);
    out = VhShiftBlackPoint(x, m_ModelBlack, m_Black, m_White);
    return out;
}

VhVector& VhRGBXYZMatrixBPCTrafo::ToRGB(VhVector& out, const VhVector& xyz) const
{
    RequireThree(xyz, "XYZ colour");
    VhVector x = xyz.GetSubVector(0, 3);
    x.SetType(VhColorTypeXYZ);
    // The two blacks change places compared with ToXYZ: the measured black goes back to E before
    // the inverse matrix, which knows only E, is applied.
    x = VhShiftBlackPoint(x, m_Black, m_ModelBlack, m_White);
    out = VhMultiplyMatrixVector(m_Inverse, Minus(x, m_ModelBlack));
    out.SetType(VhColorTypeRGB);
    return out;
}

VhRGBXYZBaseTrafo::VhRGBXYZBaseTrafo(VhColorType srcType, VhColorType dstType)
    : VhColorTrafo(srcType, dstType), m_Black(XYZ(0, 0, 0))
{
    // The base class version is named explicitly because this class's own RGBToXYZ throws
    // VhUndefProc as long as there is no model, and during construction there is none.
    VhColorTrafo::RGBToXYZ(m_Red, RGB(255, 0, 0));
    VhColorTrafo::RGBToXYZ(m_Green, RGB(0, 255, 0));
    VhColorTrafo::RGBToXYZ(m_Blue, RGB(0, 0, 255));
    for (VhVector* p : {&m_Red, &m_Green, &m_Blue})
        p->SetType(VhColorTypeXYZ);
}

VhRGBXYZBaseTrafo::~VhRGBXYZBaseTrafo()
{
    // Gives back the one reference that SetModel left with this object.
    ReleaseHeldQuietly(m_Model);
}

VhColorType VhRGBXYZBaseTrafo::GetDstType(VhColorType srcType) const
{
    if (m_DstType != 0) return m_DstType;
    if (srcType == VhColorTypeRGB) return VhColorTypeXYZ;
    if (VhColorTypeClass(srcType) == VhColorClassCIE) return VhColorTypeRGB;
    return VhColorTrafo::GetDstType(srcType);
}

VhVector& VhRGBXYZBaseTrafo::ConvertColor(VhVector& out, VhColorType type, const VhVector& in)
{
    // Type 0 is resolved from the input: RGB goes to XYZ and a CIE colour to RGB. An input of
    // another kind reaches the base class with type 0 still in place.
    if (type == 0)
    {
        if (in.GetType() == VhColorTypeRGB)
            type = VhColorTypeXYZ;
        else if (VhColorTypeClass(in.GetType()) == VhColorClassCIE)
            type = VhColorTypeRGB;
    }
    return VhColorTrafo::ConvertColor(out, type, in);
}

VhVector& VhRGBXYZBaseTrafo::RGBToXYZ(VhVector& out, const VhVector& rgb)
{
    if (!m_Model) VH_THROW_MSG(VhUndefProc, "RGB to XYZ without an RGB model");
    RequireThree(rgb, "RGB colour");
    VhVector xyz;
    // The result is collected in a local vector, so out may be the same object as rgb. Clipping
    // the device side limits what the model sees; clipping XYZ afterwards limits what it returns.
    m_Model->ToXYZ(xyz, m_ClipDevice ? Clipped(rgb, 0.0, 255.0) : rgb);
    if (m_ClipXYZ) xyz.Clip(0.0, 200.0, 0, 2);
    xyz.SetType(VhColorTypeXYZ);
    out = std::move(xyz);
    return out;
}

VhVector& VhRGBXYZBaseTrafo::XYZToRGB(VhVector& out, const VhVector& xyz)
{
    if (!m_Model) VH_THROW_MSG(VhUndefProc, "XYZ to RGB without an RGB model");
    RequireThree(xyz, "XYZ colour");
    VhVector rgb;
    // The order mirrors RGBToXYZ: XYZ is limited before the model and RGB after it.
    m_Model->ToRGB(rgb, m_ClipXYZ ? Clipped(xyz, 0.0, 200.0) : xyz);
    if (m_ClipDevice) rgb.Clip(0.0, 255.0, 0, 2);
    rgb.SetType(VhColorTypeRGB);
    out = std::move(rgb);
    return out;
}

void VhRGBXYZBaseTrafo::SetModel(VhRGBXYZTrafo* model, bool adopt)
{
    // The new model is retained before the old one is released, so setting the model already held
    // is harmless: its count goes from 1 to 2 and back to 1.
    if (model && !adopt) model->Retain();
    VhRGBXYZTrafo* old = m_Model;
    m_Model = model;
    ReleaseHeld(old);
    // The new model knows nothing of the current primaries until it is rebuilt. With a null model
    // this does nothing, and later conversions throw.
    Rebuild();
}

void VhRGBXYZBaseTrafo::GetPrimaryXYZ(VhVector& red, VhVector& green, VhVector& blue) const
{
    red = m_Red;
    green = m_Green;
    blue = m_Blue;
}

VhVector& VhRGBXYZBaseTrafo::GetBlack(VhVector& out) const
{
    out = m_Black;
    return out;
}

VhVector VhRGBXYZBaseTrafo::GetWhite() const
{
    return Sum3(m_Red, m_Green, m_Blue, m_Black, -2.0);
}

// Converts through this transform itself, so an RGB argument is read with the primaries and curves
// in force at the time of the call.
VhVector VhRGBXYZBaseTrafo::ToXYZ3(const VhVector& color)
{
    VhVector xyz;
    ConvertColor(xyz, VhColorTypeXYZ, color);
    RequireThree(xyz, "RGB model colour");
    return xyz;
}

void VhRGBXYZBaseTrafo::SetFromTrafo(VhCIETrafo& trafo)
{
    VhVector c[5];
    const VhVector device[5] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(0, 0, 0),
                                RGB(255, 255, 255)};
    // All five colours are read before the first setter runs, so the setters cannot disturb a
    // source that is this same object.
    for (int32_t i = 0; i < 5; ++i)
        trafo.ConvertColor(c[i], VhColorTypeXYZ, device[i]);
    SetPrimaries(c[0], c[1], c[2]);
    SetBlack(c[3]);
    // The white comes last because SetPrimaries and SetBlack do not set it to the given colour.
    // SetWhite also scales the black, so c[3] is kept unchanged only if the X + Y + Z of the white
    // was already right.
    SetWhite(c[4]);
}

void VhRGBXYZBaseTrafo::SetFromMeasurements(const VhMatrix& device, const VhMatrix& measured)
{
    if (device.GetCols() != measured.GetCols() || device.GetCols() < 1)
        VH_THROW_MSG(VhDimMismatch, VhString::Format("%d device and %d measured colours",
                                                     device.GetCols(), measured.GetCols())
                                        .CStr());
    const VhVector targets[5] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(0, 0, 0),
                                 RGB(255, 255, 255)};
    VhVector c[5];
    // Each target takes the nearest device column at any distance, and two targets may share one
    // if the data is sparse.
    for (int32_t i = 0; i < 5; ++i)
        c[i] = measured.GetColumn(VhFindNearestColumn(device, targets[i]));
    SetPrimaries(c[0], c[1], c[2]);
    SetBlack(c[3]);
    SetWhite(c[4]);
}

void VhRGBXYZBaseTrafo::SetPrimaries(const VhVector& red, const VhVector& green,
                                     const VhVector& blue)
{
    // The model is rebuilt only after all three conversions, so RGB arguments are all read through
    // the same, previous model.
    m_Red = ToXYZ3(red);
    m_Green = ToXYZ3(green);
    m_Blue = ToXYZ3(blue);
    Rebuild();
}

// Afterwards GetWhite returns the given white: the reduced primaries sum to W - K, adding K to
// each gives W + 2K, and GetWhite takes 2K off again. m_Black must already hold its new value.
void VhRGBXYZBaseTrafo::ScaleAroundBlack(const VhVector& white)
{
    VhVector r = Minus(m_Red, m_Black);
    VhVector g = Minus(m_Green, m_Black);
    VhVector b = Minus(m_Blue, m_Black);
    VhScalePrimariesToWhite(r, g, b, Minus(white, m_Black));
    m_Red = Plus(r, m_Black);
    m_Green = Plus(g, m_Black);
    m_Blue = Plus(b, m_Black);
}

void VhRGBXYZBaseTrafo::SetBlack(const VhVector& color)
{
    // GetWhite depends on m_Black, so the white is saved before the black changes. With primaries
    // whose Y sums to 100 and a black going from 0 to 1, the white would otherwise drop to 98.
    const VhVector white = GetWhite();
    m_Black = ToXYZ3(color);
    ScaleAroundBlack(white);
    Rebuild();
}

void VhRGBXYZBaseTrafo::SetWhiteKelvin(double kelvin)
{
    SetWhite(VhDaylightXYZ(kelvin, VhXYZWeightMatrix()));
}

void VhRGBXYZBaseTrafo::SetWhite(const VhVector& color)
{
    // Uses the general conversion and not ToXYZ3, so this model's own primaries have no influence
    // on the white it is given.
    VhVector white = VhConvertColor(VhColorTypeXYZ, color);
    RequireThree(white, "RGB model white");
    const double oldSum = GetWhite().Sum();
    if (oldSum == 0.0) VH_THROW_MSG(VhDivZero, "RGB model white with X + Y + Z = 0");
    // Keeps the ratio of black to white: if X + Y + Z of the white halves, so does the black. This
    // has to precede ScaleAroundBlack, which counts the primaries from the new black.
    m_Black.Scale(white.Sum() / oldSum);
    ScaleAroundBlack(white);
    Rebuild();
}

void VhRGBXYZBaseTrafo::AdaptWhite(const VhVector& color, int32_t method)
{
    const VhVector white = ToXYZ3(color);
    VhWhiteXYZTrafo adaptation(GetWhite(), white, method);
    // The loop changes the four vectors without rebuilding the model, which stays out of step with
    // them until SetWhite below.
    for (VhVector* p : {&m_Red, &m_Green, &m_Blue, &m_Black})
    {
        *p = adaptation.Apply(*p);
        p->SetType(VhColorTypeXYZ);
    }
    // Brings the white exactly onto the target, whatever the adaptation left over, and rebuilds
    // the model.
    SetWhite(white);
}

void VhRGBXYZBaseTrafo::Rebuild()
{
    if (!m_Model) return;
    VhMatrix device(3, 5, VhColorTypeRGB);
    const VhVector devices[5] = {RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255),
                                 RGB(255, 255, 255)};
    VhMatrix xyz(3, 5, VhColorTypeXYZ);
    // The column order has to match devices above. The matrix models here derive their white from
    // the other four columns, and GetWhite uses the same formula, so the fifth agrees with it.
    const VhVector colors[5] = {m_Black, m_Red, m_Green, m_Blue, GetWhite()};
    for (int32_t i = 0; i < 5; ++i)
    {
        device.SetColumn(i, devices[i]);
        xyz.SetColumn(i, colors[i]);
    }
    m_Model->Init(device, xyz);
}

VhRGBXYZMatrixTrafo::VhRGBXYZMatrixTrafo(VhColorType srcType, VhColorType dstType)
    : VhRGBXYZBaseTrafo(srcType, dstType)
{
    // The new model's first reference is handed over, so nothing is released here.
    SetModel(new VhRGBXYZMatrixBPCTrafo(), true);
}

VhRGBXYZCurveTrafo::VhRGBXYZCurveTrafo(VhColorType srcType, VhColorType dstType)
    : VhRGBXYZMatrixTrafo(srcType, dstType), m_Curves(VhColorTypeRGB)
{
    for (int32_t i = 0; i < 3; ++i)
        m_Curves.GetCurve(i).SetCurveCode(2.0);
}

VhVector& VhRGBXYZCurveTrafo::RGBToXYZ(VhVector& out, const VhVector& rgb)
{
    VhVector device = rgb;
    device.SetType(VhColorTypeRGB);
    // The curves run before the base conversion, so m_ClipDevice limits the linear values that
    // come out of them and not the device values that go in.
    return VhRGBXYZBaseTrafo::RGBToXYZ(out, m_Curves.ApplyForward(device));
}

VhVector& VhRGBXYZCurveTrafo::XYZToRGB(VhVector& out, const VhVector& xyz)
{
    VhVector linear;
    VhRGBXYZBaseTrafo::XYZToRGB(linear, xyz);
    // The base conversion gives linear RGB, already clipped if m_ClipDevice is set; the inverse
    // curves then turn it into device values.
    out = m_Curves.ApplyInverse(linear);
    out.SetType(VhColorTypeRGB);
    return out;
}

void VhRGBXYZCurveTrafo::SetMidColor(const VhVector& color)
{
    VhVector linear;
    // The base version leaves the curves out and so gives linear RGB. A linear value of 63.75 is
    // the level 0.25, which makes the curve gamma 2, since 0.5 squared is 0.25.
    VhRGBXYZBaseTrafo::XYZToRGB(linear, ToXYZ3(color));
    for (int32_t i = 0; i < 3; ++i)
        m_Curves.GetCurve(i).SetGammaThrough(linear[i] / 255.0);
}

void VhRGBXYZCurveTrafo::SetMidLevel(double level)
{
    for (int32_t i = 0; i < 3; ++i)
        m_Curves.GetCurve(i).SetGammaThrough(level);
}

void VhRGBXYZCurveTrafo::FitCurves(const VhMatrix& device, const VhMatrix& measured)
{
    const int32_t n = device.GetCols();
    if (device.GetRows() < 3 || measured.GetCols() != n)
        VH_THROW_MSG(VhDimMismatch,
                     VhString::Format("tone curves from %d x %d device and %d measured colours",
                                      device.GetRows(), n, measured.GetCols())
                         .CStr());
    std::vector<std::pair<double, double>> points[3];
    for (int32_t j = 0; j < n; ++j)
    {
        VhVector linear;
        // Linear RGB comes from the matrix alone, so the result depends on the primaries, black
        // and white set before this call.
        VhRGBXYZBaseTrafo::XYZToRGB(linear, ToXYZ3(measured.GetColumn(j)));
        // Each sample serves all three channels: in an additive model the linear value of a
        // channel depends on that channel's device value alone, whatever the other two are.
        for (int32_t i = 0; i < 3; ++i)
            points[i].emplace_back(device(i, j) / 255.0, linear[i] / 255.0);
    }
    // The fit looks x up among its points, so each channel's x values rise, one point per x.
    for (int32_t i = 0; i < 3; ++i)
    {
        std::sort(points[i].begin(), points[i].end());
        std::vector<double> xs;
        std::vector<double> ys;
        std::vector<int32_t> counts;
        for (const auto& [x, y] : points[i])
        {
            // Samples with exactly the same device value are merged into their mean: x = 0.5 with
            // y = 0.20 and y = 0.24 becomes one point with y = 0.22. The sort above has placed
            // them side by side.
            if (!xs.empty() && xs.back() == x)
            {
                ys.back() += y;
                ++counts.back();
                continue;
            }
            xs.push_back(x);
            ys.push_back(y);
            counts.push_back(1);
        }
        const int32_t count = static_cast<int32_t>(xs.size());
        VhVector x(count);
        VhVector y(count);
        for (int32_t k = 0; k < count; ++k)
        {
            x[k] = xs[static_cast<size_t>(k)];
            y[k] = ys[static_cast<size_t>(k)] / counts[static_cast<size_t>(k)];
        }
        m_Curves.GetCurve(i).FitPower(x, y, 256);
    }
}

namespace
{
// One row of the table below: primaries holds the XYZ of red, green and blue in that order, and
// curve is a code for SetCurveCode, either a plain gamma or a named curve.
struct StandardSpace
{
    double primaries[3][3];
    double curve;
};

// The primaries as published for each space (D50); space 0 keeps the default conversion's.
constexpr StandardSpace StandardSpaces[VhStandardRGBTrafo::SpaceCount] = {
    {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 2.0},
    {{{65.03, 32.03, 0}, {17.8, 60.21, 6.78}, {13.59, 7.77, 75.71}}, 1.8},
    {{{60.97, 31.11, 1.95}, {20.53, 62.57, 6.09}, {14.92, 6.32, 74.46}}, 2.2},
    {{{43.61, 22.25, 1.39}, {38.51, 71.69, 9.71}, {14.31, 6.06, 71.41}},
     VhCurveLinearization::SRGBDecoding},
    {{{65.03, 32.03, 0}, {17.8, 60.21, 6.78}, {13.59, 7.77, 75.71}},
     VhCurveLinearization::LightnessToLuminance},
    {{{67.13, 30.33, 0}, {17.46, 66.38, 4.07}, {11.83, 3.29, 78.42}}, 2.2},
};
} // namespace

VhStandardRGBTrafo::VhStandardRGBTrafo(VhColorType srcType, VhColorType dstType, int32_t space)
    : VhRGBXYZCurveTrafo(srcType, dstType)
{
    // Checked before the table is indexed. The base constructors have already run and left a
    // usable default model.
    if (space < 0 || space >= SpaceCount)
        VH_THROW_MSG(
            VhArgErr,
            VhString::Format("standard RGB space %d (0..%d)", space, SpaceCount - 1).CStr());
    const StandardSpace& row = StandardSpaces[space];
    SetBlack(XYZ(0, 0, 0));
    // Row 0 holds only zeros. Setting them as primaries would make the white zero, and rebuilding
    // the model would throw VhDivZero.
    if (space != 0)
    {
        const auto& p = row.primaries;
        SetPrimaries(XYZ(p[0][0], p[0][1], p[0][2]), XYZ(p[1][0], p[1][1], p[1][2]),
                     XYZ(p[2][0], p[2][1], p[2][2]));
    }
    // The tabled primaries are rounded, and this takes up the difference: for sRGB their X values
    // sum to 96.43 and are scaled to a white of 96.42.
    SetWhite(VhD50XYZ());
    for (int32_t i = 0; i < 3; ++i)
        m_Curves.GetCurve(i).SetCurveCode(row.curve);
}
