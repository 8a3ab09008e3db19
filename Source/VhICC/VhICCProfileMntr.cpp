/*
 * Fills a display profile from a display model: the header's types, the numeric tags and four
 * 16-bit tables between RGB and XYZ. Both the numeric tags and the tables start from what the
 * display gives for pure red, green, blue, black and white, adapted to D50 by a method number from
 * the caller. SetLutTags stores 'B2A1' before it makes 'B2A0', because the second looks the first
 * up in the profile and copies its grid and output curves. The profile's version is read while
 * tags are built, so it has to be set before SetLuminance, SetMatrixTags or SetLutTags runs.
 */
#include "VhICCProfileMntr.h"

#include "VhColorLinearization.h"
#include "VhColorTools.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhGamma.h"
#include "VhICC4BlackPointTrafo.h"
#include "VhICCLutTrafo.h"
#include "VhICCTag.h"
#include "VhICCTagLut.h"
#include "VhICCTagNumeric.h"
#include "VhLinearizeGridPoints.h"
#include "VhMatrix.h"
#include "VhMonitorTrafo.h"
#include "VhObjectPtr.h"
#include "VhStandardColors.h"
#include "VhTrafoList.h"
#include "VhTrafoTools.h"
#include "VhWhiteXYZTrafo.h"

#include <cmath>

namespace
{
constexpr int32_t kMntrCurveEntries = 256;
// Input entries of the two tables towards RGB. They hold inverse tone curves, which are steep near
// black: for gamma 2.0 the first step of 256 entries already reaches sqrt(1/255) = 0.063, the
// first of 4096 only sqrt(1/4095) = 0.016.
constexpr int32_t kMntrInverseEntries = 4096;
// Only spaces the grid nodes when the display has no tone curves. The grid is filled through the
// inverse of the same curves, so the value does not shift the colours at the nodes.
constexpr double kMntrDefaultGamma = 2.0;

VhVector MntrRGB(double r, double g, double b)
{
    return VhVector(3, VhColorTypeRGB, r, g, b);
}

// The display may answer in another colour type; the arithmetic on primaries below needs XYZ.
VhVector MntrXYZ(VhTrafo& display, const VhVector& rgb)
{
    return VhConvertColor(VhColorTypeXYZ, display.Apply(rgb));
}

// The display's red, green, blue, black and white in XYZ.
struct MntrColors
{
    // MntrPrimaries fills these by position, so a new order here has to be repeated there.
    VhVector red, green, blue, black, white;
};

MntrColors MntrPrimaries(VhTrafo& display)
{
    return {MntrXYZ(display, MntrRGB(255, 0, 0)), MntrXYZ(display, MntrRGB(0, 255, 0)),
            MntrXYZ(display, MntrRGB(0, 0, 255)), MntrXYZ(display, MntrRGB(0, 0, 0)),
            MntrXYZ(display, MntrRGB(255, 255, 255))};
}

// The matrix model's primaries adapted to D50 (black not counted).
MntrColors MntrModelPrimaries(VhRGBXYZMatrixTrafo& model, int32_t method)
{
    MntrColors c;
    model.RGBToXYZ(c.red, MntrRGB(255, 0, 0));
    model.RGBToXYZ(c.green, MntrRGB(0, 255, 0));
    model.RGBToXYZ(c.blue, MntrRGB(0, 0, 255));
    model.RGBToXYZ(c.black, MntrRGB(0, 0, 0));
    model.RGBToXYZ(c.white, MntrRGB(255, 255, 255));
    // The arguments run white, blue, red, green, black, unlike the struct, and share one type, so
    // the compiler would not notice a swap. The white is only read: c.white stays as the model
    // gave it.
    VhAdaptMonitorPrimaries(c.white, c.blue, c.red, c.green, c.black, method);
    return c;
}

// Columns red, green, blue.
VhMatrix MntrPrimaryMatrix(const VhVector& red, const VhVector& green, const VhVector& blue)
{
    // Multiplied by linear RGB amounts of 0..1 this gives XYZ; its inverse takes XYZ back to those
    // amounts.
    VhMatrix m(3, 3);
    for (int32_t r = 0; r < 3; ++r)
    {
        m(r, 0) = red.GetValue(r);
        m(r, 1) = green.GetValue(r);
        m(r, 2) = blue.GetValue(r);
    }
    return m;
}

// The display's tone curves, or three gamma 2.0 curves.
VhColorLinearization MntrToneCurves(VhMonitorTrafo& display)
{
    // Returned by value, so callers can rework the curves without touching the display's own.
    if (display.GetLinearization()) return *display.GetLinearization();
    VhColorLinearization curves(VhColorTypeRGB);
    for (int32_t c = 0; c < 3; ++c)
        curves.GetCurve(c).SetCurveCode(kMntrDefaultGamma);
    return curves;
}

// The tone curves re-expressed as grid coordinates of a g-point RGB grid.
VhColorLinearization* MntrGridInputCurves(VhMonitorTrafo& display, int32_t gridPoints)
{
    // The caller owns the result and has to put it into a VhObjectPtr that takes the reference
    // over.
    auto* curves = new VhColorLinearization(MntrToneCurves(display));
    VhLinearizeGridPoints(gridPoints, VhColorTypeRGB, VhColorTypeXYZ).SetFromLinearization(*curves);
    return curves;
}

VhICCLutTag* NewMntrTable(uint32_t signature, int32_t inputEntries, int32_t gridPoints, bool toPCS)
{
    auto* tag = new VhICCLutTag(signature);
    tag->Allocate16(3, 3, inputEntries, kMntrCurveEntries, gridPoints);
    // What a caller does not fill afterwards keeps this default: 'A2B1' gets no output curves, and
    // 'B2A1' gets a grid only when the display has an inverse correction.
    tag->ResetToDefault(toPCS ? VhColorTypeRGB : VhColorTypeXYZ,
                        toPCS ? VhColorTypeXYZ : VhColorTypeRGB);
    return tag;
}
} // namespace

VhICCProfileMntr::VhICCProfileMntr()
{
    m_Header.deviceClass = VhICCClassMonitor;
    // The tables are built between RGB and XYZ whatever the header says, while the readers in the
    // base class take their input and output types from the header. The two have to agree.
    m_Header.colorSpace = uint32_t(VhColorTypeRGB);
    m_Header.pcs = uint32_t(VhColorTypeXYZ);
}

void VhICCProfileMntr::SetVideoCardGamma(VhGamma& gamma)
{
    // The pointer takes over the new tag's first reference, and AddTag with false leaves it there,
    // so the tag is not released twice. The other setters work the same way.
    VhObjectPtr<VhICCGammaTag> tag(new VhICCGammaTag(VhFourCC("vcgt")), true);
    tag->SetFromGamma(gamma);
    AddTag(tag.Get(), false);
}

void VhICCProfileMntr::SetLuminance(const VhVector& white)
{
    // Not scaled, unlike 'wtpt': a white with Y = 120 is stored with 120.
    VhVector xyz = VhConvertColor(VhColorTypeXYZ, white);
    if (IsVersion4())
    {
        xyz[0] = 0.0;
        xyz[2] = 0.0;
    }
    VhObjectPtr<VhICCXYZTag> tag(new VhICCXYZTag(VhFourCC("lumi")), true);
    tag->SetXYZ(xyz);
    AddTag(tag.Get(), false);
}

void VhICCProfileMntr::SetAdaptation(const VhVector& white, int32_t method)
{
    VhMatrix matrix(3, 3);
    matrix.SetIdentity();
    if (method != 0)
    {
        VhVector xyz = VhConvertColor(VhColorTypeXYZ, white);
        // With both whites at the same Y the matrix carries the change of white only, not one of
        // luminance: Y = 250 is scaled by 0.4. A white with Y = 0 is left alone, as it has no
        // factor.
        if (xyz[1] != 0.0) xyz.Scale(100.0 / xyz[1]);
        VhWhiteXYZTrafo adaptation(xyz, VhD50XYZ(), method);
        matrix = adaptation.GetMatrix();
    }
    VhObjectPtr<VhChromaticAdaptationTag> tag(new VhChromaticAdaptationTag(VhFourCC("chad")), true);
    tag->SetMatrix(matrix);
    AddTag(tag.Get(), false);
}

void VhICCProfileMntr::SetMatrixTags(VhMonitorTrafo& display, int32_t method, bool d50White)
{
    MntrColors c = MntrPrimaries(display);
    SetLuminance(c.white);
    // From here the primaries and the black are relative to D50, while c.white is still the
    // measured white that 'wtpt' and 'chad' are made from.
    VhAdaptMonitorPrimaries(c.white, c.blue, c.red, c.green, c.black, method);
    SetXYZTag(VhFourCC("rXYZ"), c.red);
    SetXYZTag(VhFourCC("gXYZ"), c.green);
    SetXYZTag(VhFourCC("bXYZ"), c.blue);
    SetXYZTag(VhFourCC("bkpt"), c.black);
    VhVector white = c.white;
    if (white[1] != 0.0) white.Scale(100.0 / white[1]);
    SetXYZTag(VhFourCC("wtpt"), d50White ? VhD50XYZ() : white);
    SetAdaptation(c.white, method);
}

void VhICCProfileMntr::SetLutTags(VhMonitorTrafo& display, int32_t gridPoints, int32_t method)
{
    const MntrColors measured = MntrPrimaries(display);
    // Shared by 'A2B1' and 'B2A1', so that both directions use the same adaptation.
    VhObjectPtr<VhTrafo> toD50(new VhWhiteXYZTrafo(measured.white, VhD50XYZ(), method), true);

    // 'A2B1': the display itself behind its tone curves' inverse, adapted to D50.
    {
        VhObjectPtr<VhColorLinearization> input(MntrGridInputCurves(display, gridPoints), true);
        // The grid is reached through the input curves, so its nodes have to be filled through
        // their inverse. If a curve sends 0.5 to 0.25, the node at 0.25 must hold the display's
        // colour for 0.5.
        VhObjectPtr<VhColorLinearization> inverse(new VhColorLinearization(*input), true);
        inverse->Invert();
        VhObjectPtr<VhTrafoList> chain(new VhTrafoList(), true);
        chain->Append(new VhDefaultColorTrafo(VhColorTypeRGB, VhColorTypeRGB), true);
        chain->Append(inverse.Get(), false);
        chain->Append(&display, false);
        chain->Append(toD50.Get(), false);
        chain->Append(new VhDefaultColorTrafo(0, VhColorTypeXYZ), true);
        VhNormalizeTrafoList(*chain);
        VhObjectPtr<VhICCLutTag> tag(
            NewMntrTable(VhICCSigA2B1, kMntrCurveEntries, gridPoints, true), true);
        tag->SetInputCurves(input.Get(), VhColorTypeRGB, VhColorTypeXYZ);
        tag->SetGridFrom(chain.Get(), nullptr);
        AddTag(tag.Get(), false);
    }

    // 'B2A1': a matrix to the primaries lifted by the black, the inverse tone curves after it.
    {
        VhVector red = toD50->Apply(measured.red), green = toD50->Apply(measured.green);
        VhVector blue = toD50->Apply(measured.blue), black = toD50->Apply(measured.black);
        // Each measured primary contains the display's black once. It is taken out here, and the
        // three are scaled to D50 less black, so that adding the black once gives D50 again.
        for (VhVector* p : {&red, &green, &blue})
            for (int32_t i = 0; i < 3; ++i)
                (*p)[i] -= black[i];
        VhVector d50LessBlack = VhD50XYZ();
        for (int32_t i = 0; i < 3; ++i)
            d50LessBlack[i] -= black[i];
        VhScalePrimariesToWhite(red, green, blue, d50LessBlack);
        // The black as amounts e of the three primaries. XYZ is then primaries times (rgb + e),
        // and scaling each column by 1 + e makes the inverse give (rgb + e) / (1 + e): white stays
        // 1, black becomes e / (1 + e). The scaling has to wait until e is solved from the
        // unscaled columns.
        const VhVector e =
            VhMultiplyMatrixVector(VhInvertMatrix(MntrPrimaryMatrix(red, green, blue)), black);
        red.Scale(1.0 + e[0]);
        green.Scale(1.0 + e[1]);
        blue.Scale(1.0 + e[2]);
        VhMatrix primaries = MntrPrimaryMatrix(red, green, blue);
        // The inverse then expects XYZ divided by 200: Y = 100 arrives as 0.5, and D50 still comes
        // out as 1, 1, 1.
        primaries.Scale(1.0 / 200.0);
        VhObjectPtr<VhICCLutTag> tag(
            NewMntrTable(VhICCSigB2A1, kMntrInverseEntries, gridPoints, false), true);
        tag->SetMatrix(VhInvertMatrix(primaries));
        if (display.GetLinearization())
        {
            VhObjectPtr<VhColorLinearization> curves(
                new VhColorLinearization(*display.GetLinearization()), true);
            // Absolute values, so that offsets of opposite sign, such as 0.02 and -0.02, do not
            // cancel and skip the lift.
            const double offset = std::fabs(e[0]) + std::fabs(e[1]) + std::fabs(e[2]);
            for (int32_t c = 0; c < 3; ++c)
            {
                VhCurveLinearization& curve = curves->GetCurve(c);
                // Done first, so that the lift and the inversion work at the density of the
                // table's input curves.
                curve.Resample(kMntrInverseEntries);
                if (offset > 0.0)
                {
                    VhVector samples = curve.GetValues();
                    samples.Unshare();
                    // The same lift the matrix gives the linear amounts. With e = 0.01 a sample of
                    // 0 becomes 0.0099 and 1 stays 1, so after the inversion 0.0099 leads back to
                    // device 0.
                    for (int32_t j = 0; j < samples.GetSize(); ++j)
                        samples[j] = (samples[j] + e[c]) / (e[c] + 1.0);
                    curve.SetValues(samples);
                }
            }
            curves->Invert();
            tag->SetInputCurves(curves.Get(), VhColorTypeXYZ, VhColorTypeRGB);
        }
        if (display.GetInverseCorrection())
        {
            VhObjectPtr<VhTrafoList> grid(new VhTrafoList(), true);
            grid->Append(new VhDefaultColorTrafo(VhColorTypeRGB, VhColorTypeRGB), true);
            grid->Append(display.GetInverseCorrection(), false);
            grid->Append(new VhDefaultColorTrafo(0, VhColorTypeRGB), true);
            VhNormalizeTrafoList(*grid);
            tag->SetGridFrom(grid.Get(), nullptr);
        }
        // The device values the card must be sent: through the calibration curves backwards.
        if (display.GetOutputCurves())
        {
            VhObjectPtr<VhColorLinearization> output(
                new VhColorLinearization(*display.GetOutputCurves()), true);
            output->Invert();
            tag->SetOutputCurves(output.Get(), VhColorTypeXYZ, VhColorTypeRGB);
        }
        AddTag(tag.Get(), false);
    }

    // 'A2B0': the display with the black at zero.
    {
        VhObjectPtr<VhRGBXYZMatrixTrafo> model(new VhRGBXYZMatrixTrafo(0, 0), true);
        if (display.GetMatrixModel())
        {
            const MntrColors c = MntrModelPrimaries(*display.GetMatrixModel(), method);
            model->SetPrimaries(c.red, c.green, c.blue);
        }
        VhObjectPtr<VhColorLinearization> input(MntrGridInputCurves(display, gridPoints), true);
        VhObjectPtr<VhColorLinearization> inverse(new VhColorLinearization(*input), true);
        inverse->Invert();
        VhObjectPtr<VhTrafoList> chain(new VhTrafoList(), true);
        chain->Append(new VhDefaultColorTrafo(VhColorTypeRGB, VhColorTypeRGB), true);
        // Device values pass calibration, correction, tone curves and matrix in this order; the
        // tables towards RGB undo the same stages from the matrix backwards.
        if (display.GetOutputCurves()) chain->Append(display.GetOutputCurves(), false);
        if (display.GetCorrection()) chain->Append(display.GetCorrection(), false);
        if (display.GetLinearization()) chain->Append(display.GetLinearization(), false);
        chain->Append(model.Get(), false);
        chain->Append(new VhDefaultColorTrafo(0, VhColorTypeXYZ), true);
        VhNormalizeTrafoList(*chain);
        // Put in front only after normalising, so it runs ahead of the RGB entry transform; in
        // 'A2B1' it stands behind that transform.
        chain->Prepend(inverse.Get(), false);
        VhObjectPtr<VhICCLutTag> tag(
            NewMntrTable(VhICCSigA2B0, kMntrCurveEntries, gridPoints, true), true);
        tag->SetInputCurves(input.Get(), VhColorTypeRGB, VhColorTypeXYZ);
        tag->SetGridFrom(chain.Get(), nullptr);
        if (IsVersion4())
        {
            // Raises the zero black to the version-4 perceptual black. The step works on XYZ,
            // hence the conversions from and to normalised values around it; CreateLutTagTrafo
            // takes the black down again on reading.
            VhObjectPtr<VhTrafoList> output(new VhTrafoList(), true);
            output->Append(new VhNorm2ColorTrafo(VhColorTypeXYZ), true);
            output->Append(new VhZeroToICC4PerceptualBlackPointTrafo(), true);
            output->Append(new VhColor2NormTrafo(VhColorTypeXYZ), true);
            tag->SetOutputCurves(output.Get(), VhColorTypeRGB, VhColorTypeXYZ);
        }
        AddTag(tag.Get(), false);
    }

    // 'B2A0': the matrix of the black-free primaries, the grid and output curves of 'B2A1'.
    auto* b2a1 = static_cast<VhICCLutTag*>(FindTag(VhICCSigB2A1));
    if (!b2a1) VH_THROW_MSG(VhMissingICCTag, "a display profile's 'B2A0' is made from its 'B2A1'");
    {
        // The same grid size as 'B2A1', so that nodes are copied onto nodes without interpolation.
        VhObjectPtr<VhICCLutTag> tag(
            NewMntrTable(VhICCSigB2A0, kMntrInverseEntries, b2a1->GetGridPoints(), false), true);
        VhMatrix matrix(3, 3);
        matrix.SetIdentity();
        if (display.GetMatrixModel())
        {
            const MntrColors c = MntrModelPrimaries(*display.GetMatrixModel(), method);
            VhMatrix primaries = MntrPrimaryMatrix(c.red, c.green, c.blue);
            primaries.Scale(1.0 / 200.0);
            matrix = VhInvertMatrix(primaries);
            tag->SetMatrix(matrix);
        }
        VhObjectPtr<VhTrafoList> input(new VhTrafoList(), true);
        if (IsVersion4())
        {
            // The tag's matrix runs before the input curves, on XYZ that still has the raised
            // black. The curves therefore undo the matrix, take the black to zero in XYZ and apply
            // the matrix again.
            input->Append(new VhMatrixTrafo(VhInvertMatrix(matrix)), true);
            input->Append(new VhNorm2ColorTrafo(VhColorTypeXYZ), true);
            input->Append(new VhICC4ToZeroPerceptualBlackPointTrafo(), true);
            input->Append(new VhColor2NormTrafo(VhColorTypeXYZ), true);
            input->Append(new VhMatrixTrafo(matrix), true);
        }
        if (display.GetLinearization())
        {
            // Inverted without the lift used for 'B2A1', since black is zero here.
            auto* curves = new VhColorLinearization(*display.GetLinearization());
            curves->Invert();
            input->Append(curves, true);
        }
        if (input->GetCount() > 0) tag->SetInputCurves(input.Get(), VhColorTypeXYZ, VhColorTypeRGB);
        VhObjectPtr<VhICCLutLutTrafo> grid(b2a1->CreateLutTrafo(0), true);
        tag->SetGridFrom(grid.Get(), nullptr);
        VhObjectPtr<VhICCLutLinTrafo> output(b2a1->CreateOutputTrafo(VhColorTypeRGB), true);
        if (output.Get()) tag->SetOutputCurves(output.Get(), VhColorTypeXYZ, VhColorTypeRGB);
        AddTag(tag.Get(), false);
    }
}

void VhAdaptMonitorPrimaries(const VhVector& white, VhVector& blue, VhVector& red, VhVector& green,
                             VhVector& black, int32_t method)
{
    VhWhiteXYZTrafo adaptation(VhConvertColor(VhColorTypeXYZ, white), VhD50XYZ(), method);
    for (VhVector* color : {&red, &green, &blue, &black})
        *color = adaptation.Apply(VhConvertColor(VhColorTypeXYZ, *color));
    // Measured primaries need not add up to the white. This makes full red, green and blue
    // together give exactly D50.
    VhScalePrimariesToWhite(red, green, blue, VhD50XYZ());
}
