/*
 * Builds the transforms between device colours and the connection space from a profile's tags.
 * CreateDeviceToPCSTrafo and CreatePCSToDeviceTrafo resolve the intent and call the builder for
 * it. The builders lead to CreateTagOrFallback, which reads the LUT tag asked for, else the table
 * of intent 0, else falls back to the RGB matrix model or the gray curve. Absolute and higher
 * intents wrap such a chain in a white or rendering transform on its connection-space side. Input
 * and output types come from the header, and a returned transform carries one reference that
 * belongs to the caller.
 */
#include "VhICCProfile.h"

#include "VhAdaptICC4LabNorm.h"
#include "VhAddRGBTrafo.h"
#include "VhColorLinearization.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhGrayTRCTrafo.h"
#include "VhHyperSquareTrafo.h"
#include "VhICC4BlackPointTrafo.h"
#include "VhICCLutTrafo.h"
#include "VhICCTag.h"
#include "VhICCTagLut.h"
#include "VhICCTagLut4.h"
#include "VhICCTagNumeric.h"
#include "VhLink.h"
#include "VhLinkGenericTrafo.h"
#include "VhOOGTrafo.h"
#include "VhRenderingIntent.h"
#include "VhStandardColors.h"
#include "VhTrafoList.h"
#include "VhWhiteXYZTrafo.h"

#include <algorithm>

namespace
{
// ICC parametric curves are sampled this finely, as in the LUT tags.
constexpr int32_t ParametricSamples = 32768;

VhString SignatureText(uint32_t signature)
{
    VhString text;
    return text.SetFourCC(signature);
}

// The held object with one more reference, for the caller.
template <class T> T* HandOut(const VhObjectPtr<T>& object)
{
    // The pointer drops its own reference when the calling method ends; without this one the
    // caller would receive a destroyed object.
    object->Retain();
    return object.Get();
}

// CreateLutTagTrafo takes its direction from this: a signature that is not one of these three is
// read as connection space to device.
bool IsA2BTag(uint32_t signature)
{
    return signature == VhICCSigA2B0 || signature == VhICCSigA2B1 || signature == VhICCSigA2B2;
}

// The tables of the perceptual and saturation intents, which version 4 relates to a reference
// medium with a black above zero.
bool IsPerceptualTag(uint32_t signature)
{
    return signature == VhICCSigA2B0 || signature == VhICCSigA2B2 || signature == VhICCSigB2A0 ||
           signature == VhICCSigB2A2;
}

double SquaredDistance(const VhVector& a, const VhVector& b)
{
    double sum = 0.0;
    // Only the components both vectors have are compared, so an empty vector is at distance 0 from
    // anything.
    for (int32_t i = 0; i < std::min(a.GetSize(), b.GetSize()); ++i)
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    return sum;
}

// Whether a version-4 table with Lab input reads a* and b* in the (a + 128) / 255 encoding of
// version 4: the Lab white should come out of the table as the white of its output type.
bool NeedsLabAdapter(VhTrafoList& table, VhColorType output)
{
    VhColor2NormTrafo toNorm(VhColorTypeLab);
    const VhVector plain = toNorm.Apply(VhLabWhite());
    VhAdaptICC4LabNorm adapter(true);
    const VhVector adapted = adapter.Apply(plain);
    VhDefaultColorTrafo toOutput(VhColorTypeLab, output);
    VhColor2NormTrafo outputNorm(output);
    const VhVector expected = outputNorm.Apply(toOutput.Apply(VhLabWhite()));
    // The white is sent through the table once as it is and once adapted, and the nearer result
    // decides. At a tie the values stay unadapted.
    return SquaredDistance(expected, table.Apply(plain)) >
           SquaredDistance(expected, table.Apply(adapted));
}

// Grid points per input channel of a LUT tag; 0 without a grid.
int32_t TableGridPoints(VhICCTag* tag)
{
    if (auto* lut = static_cast<VhICCLutTag*>(tag->CastTo("VhICCLutTag")))
        return lut->GetGridPoints();
    auto* lut4 = static_cast<VhICC4LutTag*>(tag->CastTo("VhICC4LutTag"));
    if (!lut4) return 0;
    const VhCLUT grid = lut4->GetGrid();
    // The channels of this grid may differ in size, and the largest counts: 17, 17 and 33 points
    // give 33.
    int32_t points = 0;
    for (int32_t c = 0; c < grid.GetInputCount(); ++c)
        points = std::max(points, grid.GetGridSize(c));
    return points;
}

// A rendering transform of the connection space with its four points.
VhXYZTrafoBase* CreateRendering(int32_t intent, const VhVector& srcBlack, const VhVector& srcWhite,
                                const VhVector& dstBlack, const VhVector& dstWhite)
{
    VhXYZTrafoBase* rendering = VhCreateRenderingIntentTrafo(uint32_t(intent), 1);
    if (!rendering)
        VH_THROW_MSG(VhTrafoCreationErr,
                     VhString::Format("no rendering transform for intent %d", intent).CStr());
    // Held while the points are set, so that an exception there releases the transform.
    VhObjectPtr<VhXYZTrafoBase> held(rendering, true);
    rendering->SetPoints(srcBlack, srcWhite, dstBlack, dstWhite);
    return HandOut(held);
}
} // namespace

int32_t VhICCProfile::ResolveIntent(int32_t intent) const
{
    // Only the low 16 bits of the header field count: 0x00010001 resolves to 1. An explicit intent
    // passes through unchanged.
    return intent == VhICCHeaderIntent ? int32_t(m_Header.renderingIntent & 0xFFFF) : intent;
}

uint32_t VhICCProfile::GetA2BTagForIntent(int32_t intent)
{
    intent = ResolveIntent(intent);
    const uint32_t chosen = intent == 0 || intent == 11 ? VhICCSigA2B0
                            : intent == 2               ? VhICCSigA2B2
                                                        : VhICCSigA2B1;
    // 'A2B0' is also the answer when the profile has no such table, so the caller still has to
    // look the tag up.
    return FindTag(chosen, true) ? chosen : VhICCSigA2B0;
}

uint32_t VhICCProfile::GetB2ATagForIntent(int32_t intent)
{
    // Follows the tables of the other direction: intent 2 in a profile without 'A2B2' gives
    // 'B2A0'.
    switch (GetA2BTagForIntent(intent))
    {
    case VhICCSigA2B1:
        return VhICCSigB2A1;
    case VhICCSigA2B2:
        return VhICCSigB2A2;
    default:
        return VhICCSigB2A0;
    }
}

VhTrafo* VhICCProfile::CreateDeviceToPCSTrafo(int32_t intent, int32_t gridSize,
                                              int32_t* outGridSize)
{
    // The out-of-gamut mark has no meaning in this direction; it is removed so that the switch
    // sees the plain intent.
    intent = ResolveIntent(intent & ~VhICCIntentMarkOutOfGamut);
    VhTrafo* built = nullptr;
    switch (intent)
    {
    case 0:
        built = CreateA2B0Trafo(0);
        break;
    case 1:
        built = CreateA2B1Trafo(1);
        break;
    case 2:
        built = CreateA2B2Trafo(2);
        break;
    // Intent 19 takes the same path as 3, but its number is passed on, because SetupRGBModel adds
    // the black for it.
    case 3:
    case 19:
        built = CreateAbsoluteDeviceToPCSTrafo(intent);
        break;
    default:
        built = CreateIntentDeviceToPCSTrafo(intent);
    }
    if (!built)
        throw VhError(
            VhTrafoCreationErr,
            VhString::Format("the profile builds no device-to-PCS transform for intent %d", intent)
                .CStr(),
            "VhICCProfile", __LINE__);
    // Held from here on, so that the chain is released if the grid lookup or the linking throws.
    VhObjectPtr<VhTrafo> trafo(built, true);
    // Nobody asks for a grid size, so the chain goes out as it is, without a look at the tags.
    if (gridSize == VhICCOwnTables && !outGridSize) return HandOut(trafo);

    int32_t grid = gridSize;
    if (VhICCTag* tag = FindTag(GetA2BTagForIntent(intent), true))
    {
        const int32_t own = TableGridPoints(tag);
        if (own > 0)
        {
            const int32_t wanted = VhLinkGridSize(VhColorTypeChannels(m_Header.colorSpace),
                                                  grid == VhICCOwnTables ? 0 : grid);
            // A link finer than the profile's own table would only interpolate the table.
            if (VhRoundUpLinkGridSize(own) < wanted) grid = own;
        }
    }
    // 0 says that no table limited the size, for instance for a matrix profile asked for its own
    // tables.
    if (outGridSize) *outGridSize = grid == VhICCOwnTables ? 0 : grid;
    if (gridSize == VhICCOwnTables) return HandOut(trafo);

    // The chain is sampled into a single grid, and the caller gets only that link.
    VhObjectPtr<VhLinkGenericTrafo> link(new VhLinkGenericTrafo, true);
    link->LinkTrafo(trafo.Get(), grid, nullptr);
    return HandOut(link);
}

VhTrafo* VhICCProfile::CreatePCSToDeviceTrafo(int32_t intent)
{
    // Read before the next line strips it from the intent.
    const bool mark = (intent & VhICCIntentMarkOutOfGamut) != 0;
    intent = ResolveIntent(intent & ~VhICCIntentMarkOutOfGamut);
    VhTrafo* built = nullptr;
    switch (intent)
    {
    case 0:
        built = CreateB2A0Trafo(0);
        break;
    case 1:
        built = CreateB2A1Trafo(1);
        break;
    case 2:
        built = CreateB2A2Trafo(2);
        break;
    case 3:
    case 19:
        built = CreateAbsolutePCSToDeviceTrafo(intent);
        break;
    default:
        built = CreateIntentPCSToDeviceTrafo(intent);
    }
    if (!built)
        throw VhError(
            VhTrafoCreationErr,
            VhString::Format("the profile builds no PCS-to-device transform for intent %d", intent)
                .CStr(),
            "VhICCProfile", __LINE__);
    VhObjectPtr<VhTrafo> trafo(built, true);
    if (!mark) return HandOut(trafo);
    // The way back for the same resolved intent, with the profile's own tables, so that the
    // interpolation of a link does not enter the gamut check.
    VhObjectPtr<VhTrafo> check(CreateDeviceToPCSTrafo(intent, VhICCOwnTables, nullptr), true);
    return new VhOOGTrafo(trafo.Get(), check.Get(), false);
}

VhTrafoList* VhICCProfile::CreateLutTagTrafo(uint32_t signature)
{
    const bool toPCS = IsA2BTag(signature);
    const VhColorType input = toPCS ? m_Header.colorSpace : m_Header.pcs;
    const VhColorType output = toPCS ? m_Header.pcs : m_Header.colorSpace;
    // Simplex-linear interpolation serves ink input, device to device tables and device input of
    // printer profiles; XYZ input gets the simplex kind, and what remains is multilinear. The
    // order matters, as the first match wins.
    int32_t kind = VhHyperSquareMultilinear;
    if (VhIsInkColorType(input) || (VhIsDeviceColorType(input) && VhIsDeviceColorType(output)) ||
        (VhIsDeviceColorType(input) && m_Header.deviceClass == VhICCClassPrinter))
        kind = VhHyperSquareSimplexLinear;
    else if (input == VhColorTypeXYZ)
        kind = VhHyperSquareSimplex;

    VhICCTag* tag = FindTag(signature, true);
    // A tag of some other class fails both casts and is reported like a missing one.
    auto* lut4 = tag ? static_cast<VhICC4LutTag*>(tag->CastTo("VhICC4LutTag")) : nullptr;
    auto* lut = tag ? static_cast<VhICCLutTag*>(tag->CastTo("VhICCLutTag")) : nullptr;
    if (!lut4 && !lut)
        throw VhError(VhMissingICCTag,
                      VhString::Format("no LUT tag '%s'", SignatureText(signature).CStr()).CStr(),
                      "VhICCProfile", __LINE__);

    // Applied only at an end that is a CIE type. A version-4 perceptual table from RGB to Lab is
    // converted at its output, one from Lab to Lab at both ends.
    const bool blackScaling = IsPerceptualTag(signature) && IsVersion4();
    VhObjectPtr<VhTrafoList> list(new VhTrafoList, true);
    list->Append(new VhDefaultColorTrafo(input, input), true);
    if (blackScaling && VhIsCIEColorType(input))
    {
        // Callers work with black at zero, the table with the raised black, so the black is lifted
        // on the way in and taken down on the way out. The default transform after it returns to
        // the type the normalising step expects.
        list->Append(new VhZeroToICC4PerceptualBlackPointTrafo, true);
        list->Append(new VhDefaultColorTrafo(0, input), true);
    }
    list->Append(new VhColor2NormTrafo(input), true);
    if (lut4)
    {
        // Kept in a list of its own first, because NeedsLabAdapter has to run the bare table
        // before it is known whether an adapter goes in front.
        VhObjectPtr<VhTrafoList> table(new VhTrafoList, true);
        lut4->BuildTrafoList(*table, kind);
        // Towards a device the white test cannot tell the encodings apart: both whites print as
        // no ink, up to the table's rounding, which then decides. Such tables get the encoding
        // their format prescribes.
        if (input == VhColorTypeLab &&
            (VhIsDeviceColorType(output) || NeedsLabAdapter(*table, output)))
            list->Append(new VhAdaptICC4LabNorm(true), true);
        list->AppendList(table.Get(), false);
        if (output == VhColorTypeLab) list->Append(new VhAdaptICC4LabNorm(false), true);
    }
    else
    {
        // The tag's matrix takes part for XYZ input only, ahead of the input curves. This is the
        // stage the display profile's 'B2A1' and 'B2A0' put their primaries into.
        if (input == VhColorTypeXYZ) list->Append(lut->CreateMatrixTrafo(), true);
        // Lab to Lab tables read and write their own encoding at both ends.
        const bool labToLab = input == VhColorTypeLab && output == VhColorTypeLab;
        list->Append(lut->CreateInputTrafo(labToLab ? 0 : input), true);
        list->Append(lut->CreateLutTrafo(kind), true);
        list->Append(lut->CreateOutputTrafo(labToLab ? 0 : output), true);
    }
    list->Append(new VhNorm2ColorTrafo(output), true);
    if (blackScaling && VhIsCIEColorType(output))
    {
        list->Append(new VhICC4ToZeroPerceptualBlackPointTrafo, true);
        list->Append(new VhDefaultColorTrafo(0, output), true);
    }
    return HandOut(list);
}

VhTrafoList* VhICCProfile::CreateTagOrFallback(uint32_t signature, int32_t intent)
{
    // The profile's table comes first. Without it the tags of intents 1 and 2 go to the builder of
    // table 0, which returns here with 'A2B0' or 'B2A0', so the fallback takes one step at most
    // before it reaches the models below.
    if (FindTag(signature, true)) return CreateLutTagTrafo(signature);
    switch (signature)
    {
    case VhICCSigA2B1:
    case VhICCSigA2B2:
        return CreateA2B0Trafo(intent);
    case VhICCSigB2A1:
    case VhICCSigB2A2:
        return CreateB2A0Trafo(intent);
    default:
        break;
    }
    // Without tables only RGB and gray can be modelled; a CMYK profile without them ends in the
    // error below.
    const bool toPCS = signature == VhICCSigA2B0;
    if (m_Header.colorSpace == VhColorTypeRGB)
        return toPCS ? CreateRGBToXYZTrafo(intent) : CreateXYZToRGBTrafo(intent);
    if (m_Header.colorSpace == VhColorTypeGray)
    {
        // The list only wraps the single gray transform to fit the return type.
        VhObjectPtr<VhTrafoList> list(new VhTrafoList, true);
        list->Append(CreateGrayTRCTrafo(toPCS), true);
        return HandOut(list);
    }
    throw VhError(VhMissingICCTag,
                  VhString::Format("no tag '%s' and no matrix or gray model for the colour space",
                                   SignatureText(signature).CStr())
                      .CStr(),
                  "VhICCProfile", __LINE__);
}

VhTrafoList* VhICCProfile::CreateA2B0Trafo(int32_t intent)
{
    // The intent plays no part when a table is found. It is passed along for the RGB matrix model,
    // which treats its black by it.
    return CreateTagOrFallback(VhICCSigA2B0, intent);
}

VhTrafoList* VhICCProfile::CreateA2B1Trafo(int32_t intent)
{
    return CreateTagOrFallback(VhICCSigA2B1, intent);
}

VhTrafoList* VhICCProfile::CreateA2B2Trafo(int32_t intent)
{
    return CreateTagOrFallback(VhICCSigA2B2, intent);
}

VhTrafoList* VhICCProfile::CreateB2A0Trafo(int32_t intent)
{
    return CreateTagOrFallback(VhICCSigB2A0, intent);
}

VhTrafoList* VhICCProfile::CreateB2A1Trafo(int32_t intent)
{
    return CreateTagOrFallback(VhICCSigB2A1, intent);
}

VhTrafoList* VhICCProfile::CreateB2A2Trafo(int32_t intent)
{
    return CreateTagOrFallback(VhICCSigB2A2, intent);
}

VhTrafoList* VhICCProfile::CreateAbsoluteDeviceToPCSTrafo(int32_t intent)
{
    VhObjectPtr<VhTrafoList> relative(CreateA2B1Trafo(intent), true);
    // Without a device side and a CIE side there is no media white to apply, so a device link
    // stays relative.
    if (!VhIsDeviceColorType(m_Header.colorSpace) || !VhIsCIEColorType(m_Header.pcs))
        return HandOut(relative);
    VhVector media;
    GetMediaWhitePoint(media, true);
    // The relative chain puts the media white at D50, and this moves it to the measured one: for
    // paper with Y = 80 the white goes from 100 to 80.
    VhObjectPtr<VhWhiteXYZTrafo> white(new VhWhiteXYZTrafo(VhD50XYZ(), media, 0), true);
    VhObjectPtr<VhTrafoList> list(new VhTrafoList, true);
    list->Append(relative.Get(), false);
    list->Append(white.Get(), false);
    // The white step leaves its own type behind, while the profile promises the header's
    // connection space, for example Lab.
    list->Append(new VhDefaultColorTrafo(white->GetDstType(0), m_Header.pcs), true);
    return HandOut(list);
}

VhTrafoList* VhICCProfile::CreateAbsolutePCSToDeviceTrafo(int32_t intent)
{
    VhObjectPtr<VhTrafoList> relative(CreateB2A1Trafo(intent), true);
    if (!VhIsDeviceColorType(m_Header.colorSpace) || !VhIsCIEColorType(m_Header.pcs))
        return HandOut(relative);
    VhVector media;
    GetMediaWhitePoint(media, true);
    VhObjectPtr<VhTrafoList> list(new VhTrafoList, true);
    // The opposite of the step towards the connection space, and in front, since the table expects
    // colours relative to D50. Behind the table it would meet device values.
    list->Append(new VhWhiteXYZTrafo(media, VhD50XYZ(), 0), true);
    list->Append(relative.Get(), false);
    return HandOut(list);
}

VhTrafoList* VhICCProfile::CreateIntentDeviceToPCSTrafo(int32_t intent)
{
    // The rendering transform needs CIE values at its end of the chain. A link has device values
    // there, so it gets its plain table instead.
    if (!VhIsCIEColorType(m_Header.pcs)) return CreateA2B0Trafo(intent);
    return CreateIntentTrafo(intent, true);
}

VhTrafoList* VhICCProfile::CreateIntentPCSToDeviceTrafo(int32_t intent)
{
    if (!VhIsCIEColorType(m_Header.pcs)) return CreateB2A0Trafo(intent);
    return CreateIntentTrafo(intent, false);
}

VhTrafoList* VhICCProfile::CreateIntentTrafo(int32_t intent, bool toPCS)
{
    const VhVector& black = VhBlackXYZ();
    const VhVector& d50 = VhD50XYZ();
    VhVector media;
    GetMediaWhitePoint(media, true);
    // Both directions map the same points; only the side each point stands on differs.
    VhVector deviceBlack;
    // The case below changes only the points its intent moves; a white left at D50 on both sides
    // stays where it is.
    VhVector deviceWhite = d50;
    VhVector pcsWhite = d50;
    auto tables = [&](bool perceptual)
    {
        if (toPCS) return perceptual ? CreateA2B0Trafo(intent) : CreateA2B1Trafo(intent);
        return perceptual ? CreateB2A0Trafo(intent) : CreateB2A1Trafo(intent);
    };
    VhObjectPtr<VhTrafoList> base;
    switch (intent)
    {
    case 9:
    case 10:
        // Intents 9 and 10 are 0 and 1 with the device's black mapped to VhBlackXYZ, hence the
        // subtraction of 9. The whites are equal, so only the black moves.
        base = VhObjectPtr<VhTrafoList>(tables(intent == 9), true);
        if (toPCS)
            GetBlackPoint(deviceBlack, intent - 9, nullptr, true);
        else
            GetBPCBlackPoint(deviceBlack, intent - 9, nullptr, true);
        break;
    case 11:
    case 12:
        base = VhObjectPtr<VhTrafoList>(tables(intent == 11), true);
        // Black stands at the same point on both sides, so these two only move the white, between
        // D50 and the media white.
        deviceBlack = black;
        pcsWhite = media;
        break;
    default:
        // The absolute chain leaves the device's white at the media white, so that is where the
        // rendering has to pick it up; its counterpart in the connection space is D50.
        base = VhObjectPtr<VhTrafoList>(toPCS ? CreateAbsoluteDeviceToPCSTrafo(intent)
                                              : CreateAbsolutePCSToDeviceTrafo(intent),
                                        true);
        ComputeBlackPoint(deviceBlack, 0, 3);
        deviceWhite = media;
    }
    // The first pair of points is the source, the second the destination, so the two sides trade
    // places with the direction.
    VhObjectPtr<VhXYZTrafoBase> rendering(
        toPCS ? CreateRendering(intent, deviceBlack, deviceWhite, black, pcsWhite)
              : CreateRendering(intent, black, pcsWhite, deviceBlack, deviceWhite),
        true);
    VhObjectPtr<VhTrafoList> list(new VhTrafoList, true);
    if (!toPCS)
    {
        // The rendering works in the connection space: ahead of the table on the way to the
        // device, behind it on the way back.
        list->Append(rendering.Get(), false);
        list->Append(base.Get(), false);
        return HandOut(list);
    }
    list->Append(base.Get(), false);
    list->Append(rendering.Get(), false);
    list->Append(new VhDefaultColorTrafo(rendering->GetDstType(0), m_Header.pcs), true);
    return HandOut(list);
}

void VhICCProfile::SetupRGBModel(VhRGBXYZBaseTrafo& model, int32_t intent)
{
    VhVector red, green, blue;
    GetPrimaries(red, green, blue);
    model.SetPrimaries(red, green, blue);
    // Only these intents take the media black into the model; for others it is not set here.
    if (intent == 17 || intent == 18 || intent == 19)
    {
        VhVector black;
        model.SetBlack(GetMediaBlackPoint(black, false));
    }
    // Only RGB is clipped: the adapted primaries of wide-gamut spaces (Rec. 2020, P3, CIE RGB)
    // give in-gamut colours a negative Z, and clipping XYZ would move them by up to 1.5 DeltaE.
    model.SetClipDevice(true);
    model.SetClipXYZ(false);
}

void VhICCProfile::GetRGBTRC(VhVectorLinearization& linearization)
{
    // The count is set before the curves are fetched by index. The order red, green, blue has to
    // match the channels, and a missing curve tag ends in the error of GetCurve.
    linearization.SetCount(3);
    GetCurve(linearization.GetCurve(0), VhICCSigRedTRC);
    GetCurve(linearization.GetCurve(1), VhICCSigGreenTRC);
    GetCurve(linearization.GetCurve(2), VhICCSigBlueTRC);
}

VhTrafoList* VhICCProfile::CreateRGBToXYZTrafo(int32_t intent)
{
    VhObjectPtr<VhRGBXYZMatrixTrafo> model(new VhRGBXYZMatrixTrafo(0, 0), true);
    SetupRGBModel(*model, intent);
    VhObjectPtr<VhColorLinearization> curves(new VhColorLinearization(VhColorTypeRGB), true);
    GetRGBTRC(*curves);
    // The curves work on RGB 0..255, not on normalised values.
    curves->SetParam(1, "0");
    // The list takes over the references it is given, so the held objects go in through HandOut;
    // their pointers drop their own at the end. Curves come before the matrix, which needs linear
    // RGB.
    return new VhTrafoList(new VhDefaultColorTrafo(VhColorTypeRGB, VhColorTypeRGB), HandOut(curves),
                           HandOut(model), new VhDefaultColorTrafo(0, VhColorTypeXYZ), nullptr,
                           nullptr, true);
}

VhTrafoList* VhICCProfile::CreateXYZToRGBTrafo(int32_t intent)
{
    VhObjectPtr<VhRGBXYZMatrixTrafo> model(new VhRGBXYZMatrixTrafo(0, 0), true);
    SetupRGBModel(*model, intent);
    VhObjectPtr<VhColorLinearization> curves(new VhColorLinearization(VhColorTypeRGB), true);
    GetRGBTRC(*curves);
    // The matrix gives linear RGB, which the inverted curves turn back into device values, so here
    // they follow the model.
    curves->Invert();
    curves->SetParam(1, "0");
    return new VhTrafoList(new VhDefaultColorTrafo(VhColorTypeXYZ, VhColorTypeXYZ), HandOut(model),
                           HandOut(curves), new VhDefaultColorTrafo(0, VhColorTypeRGB), nullptr,
                           nullptr, true);
}

void VhICCProfile::GetGrayTRC(VhVectorLinearization& linearization)
{
    linearization.SetCount(1);
    GetCurve(linearization.GetCurve(0), VhICCSigGrayTRC);
}

VhColorLinearization* VhICCProfile::CreateGrayLinearization()
{
    VhObjectPtr<VhColorLinearization> curves(new VhColorLinearization, true);
    GetGrayTRC(*curves);
    return HandOut(curves);
}

VhTrafo* VhICCProfile::CreateGrayTRCTrafo(bool toPCS)
{
    VhObjectPtr<VhGrayTRCTrafo> trafo(new VhGrayTRCTrafo, true);
    // The same curve for both directions, not inverted here; the direction lies only in the source
    // and destination types.
    GetGrayTRC(trafo->GetCurve());
    trafo->SetSrcType(toPCS ? VhColorTypeGray : m_Header.pcs);
    trafo->SetDstType(toPCS ? m_Header.pcs : VhColorTypeGray);
    return HandOut(trafo);
}

void VhICCProfile::GetCurve(VhCurveLinearization& curve, uint32_t signature)
{
    VhICCTag* tag = FindTag(signature, true);
    if (auto* table = tag ? static_cast<VhICCCurveTag*>(tag->CastTo("VhICCCurveTag")) : nullptr)
    {
        VhVector values;
        // Scaled to 0..1, the range in which the linearization holds its samples.
        table->GetCurve(values, 0.0, 1.0);
        curve.SetValues(values);
        return;
    }
    if (auto* formula =
            tag ? static_cast<VhICCParametricCurveTag*>(tag->CastTo("VhICCParametricCurveTag"))
                : nullptr)
    {
        int32_t type = 0;
        VhVector parameters;
        formula->GetParameters(type, parameters);
        // A formula is turned into samples, so both kinds of tag end as the same sort of curve and
        // can be inverted alike.
        curve.SetICCParametric(type, parameters, ParametricSamples);
        return;
    }
    throw VhError(VhMissingICCTag,
                  VhString::Format("no curve tag '%s'", SignatureText(signature).CStr()).CStr(),
                  "VhICCProfile", __LINE__);
}
