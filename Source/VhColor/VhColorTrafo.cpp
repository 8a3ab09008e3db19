/*
 * Converts colours between CIE, density, device, n-channel and normalized types, one colour at a
 * time. VhColorTrafo walks a colour from type to type, with each step choosing the next from the
 * current type and the target, until the target is reached or an error is thrown.
 * VhDefaultColorTrafo adds a direct route for frequent pairs, and the free functions try that
 * first on one shared converter before they fall back to the walk. RGB is the bridge between XYZ
 * and the ink types, so the RGB matrices and the white of the transform shape every crossing. The
 * norm transforms map channel ranges to fractions and back.
 */
#include "VhColorTrafo.h"

#include "VhCIEValueSteps.h"
#include "VhColorSeparation.h"
#include "VhDataBase.h"
#include "VhError.h"
#include "VhStandardColors.h"
#include "VhTrafoList.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
// Bounds the walk, so that two steps undoing each other end in the wrong type error instead of an
// endless loop. The longest useful routes take only a handful of steps.
constexpr int32_t MaxWalkSteps = 100;

[[noreturn]] void ThrowWrongType(VhColorType from, VhColorType to)
{
    VH_THROW_MSG(VhWrongDataType,
                 VhString::Format("no conversion from %s to %s", VhColorTypeName(from).CStr(),
                                  VhColorTypeName(to).CStr())
                     .CStr());
}

// Works on a copy, so callers may assign the result over the input. A negative size keeps the
// number of channels.
VhVector Relabel(const VhVector& in, VhColorType type, int32_t size)
{
    VhVector out(in);
    if (size >= 0 && size != out.GetSize()) out.Resize(size);
    out.SetType(type);
    return out;
}

// The 3 x 3 RGB matrices as plain numbers for the per-colour steps.
struct RGBMatrices
{
    double toXYZ[3][3];
    double toRGB[3][3];
};

// Filled on first use and then only read, so the per-colour steps index plain arrays instead of
// going through the matrix accessors.
const RGBMatrices& RGBMatrixValues()
{
    static const RGBMatrices values = []
    {
        RGBMatrices m{};
        const VhMatrix& a = VhRGBToXYZMatrix();
        const VhMatrix& b = VhXYZToRGBMatrix();
        for (int32_t r = 0; r < 3; ++r)
            for (int32_t c = 0; c < 3; ++c)
            {
                m.toXYZ[r][c] = a.Get(r, c);
                m.toRGB[r][c] = b.Get(r, c);
            }
        return m;
    }();
    return values;
}

// The uncovered fractions of overprinted inks multiply.
void Cover(double& value, double fraction)
{
    value = 100.0 - (100.0 - value) * fraction;
}

// Channels 4 to 6 are red, green and blue: each covers two of cyan, magenta and yellow. False for
// every other channel.
bool CoverSecondary(VhVector& result, int32_t channel, double fraction)
{
    if (channel < 4 || channel > 6) return false;
    // The skipped index is the ink the secondary colour lacks: channel 4, red, leaves cyan alone
    // and covers magenta and yellow.
    for (int32_t k = 0; k < 3; ++k)
        if (k != channel - 4) Cover(result[k], fraction);
    return true;
}

// The walk's RGB to XYZ step under white.
VhCIESteps::Values3 RGBToXYZValues(VhCIESteps::Values3 rgb, const double* white)
{
    const RGBMatrices& m = RGBMatrixValues();
    double linear[3] = {rgb.a / 255.0, rgb.b / 255.0, rgb.c / 255.0};
    // The tone curve is a plain square: 127.5 becomes 0.5 and then 0.25 linear. Negative values
    // stay linear because squaring would lose their sign, and XYZToRGBValues treats them the same
    // way, so out-of-gamut colours survive a round trip.
    for (double& v : linear)
        v = v > 0 ? v * v : v;
    const double* d50 = VhD50XYZ().GetData();
    double xyz[3];
    // The matrix is made for D50, so each XYZ component is scaled by the ratio of the two whites.
    // RGB 255, 255, 255 therefore lands on the given white.
    for (int32_t r = 0; r < 3; ++r)
        xyz[r] =
            (m.toXYZ[r][0] * linear[0] + m.toXYZ[r][1] * linear[1] + m.toXYZ[r][2] * linear[2]) *
            white[r] / d50[r];
    return {xyz[0], xyz[1], xyz[2]};
}

// The walk's XYZ to RGB step under white.
VhCIESteps::Values3 XYZToRGBValues(VhCIESteps::Values3 xyz, const double* white)
{
    const RGBMatrices& m = RGBMatrixValues();
    const double* d50White = VhD50XYZ().GetData();
    const double d50[3] = {xyz.a * d50White[0] / white[0], xyz.b * d50White[1] / white[1],
                           xyz.c * d50White[2] / white[2]};
    double rgb[3];
    for (int32_t r = 0; r < 3; ++r)
    {
        const double v = m.toRGB[r][0] * d50[0] + m.toRGB[r][1] * d50[1] + m.toRGB[r][2] * d50[2];
        rgb[r] = (v > 0 ? std::sqrt(v) : v) * 255.0;
    }
    return {rgb[0], rgb[1], rgb[2]};
}

VhCIESteps::Values3 RGBToCMYValues(VhCIESteps::Values3 rgb)
{
    return {100.0 - rgb.a / 255.0 * 100.0, 100.0 - rgb.b / 255.0 * 100.0,
            100.0 - rgb.c / 255.0 * 100.0};
}
} // namespace

VhColorTrafo::VhColorTrafo(VhColorType srcType, VhColorType dstType) : VhCIETrafo(srcType, dstType)
{
}

VhColorTrafo::~VhColorTrafo() = default;

void VhColorTrafo::ReadParams(VhDataBase& dataBase)
{
    VhCIETrafo::ReadParams(dataBase);
    // The display names are longer than four characters for some types ("CMYK-Density"), so
    // they are looked up by name; a four-character code of an older file still reads.
    auto typeOf = [&dataBase](const char* key) -> VhColorType
    {
        const VhString text = dataBase.GetString(key, VhString());
        if (text.IsEmpty() || text == VhColorTypeName(0)) return 0;
        // The name is accepted only if it is spelled exactly as the type's display name. Looser
        // matches wait until the four-character code has been tried.
        for (VhColorType type : {VhColorTypeFromName(text)})
            if (type != 0 && VhColorTypeName(type) == text) return type;
        // Short texts are padded with blanks, so "RGB" becomes the code 'RGB '. Longer texts are
        // cut to their first four characters, which is why the full name has to be tried before
        // this.
        char code[4] = {' ', ' ', ' ', ' '};
        for (int32_t i = 0; i < 4 && i < text.Length(); ++i)
            code[i] = text[i];
        const VhColorType fourCC = VhMakeColorType(code[0], code[1], code[2], code[3]);
        if (VhIsKnownColorType(fourCC)) return fourCC;
        const VhColorType named = VhColorTypeFromName(text);
        // A text that matches nothing still yields its four-character code, so the type is not
        // silently turned into 0.
        return named != 0 ? named : fourCC;
    };
    SetSrcType(typeOf("SrcType"));
    SetDstType(typeOf("DstType"));
}

void VhColorTrafo::WriteParams(VhDataBase& dataBase)
{
    VhCIETrafo::WriteParams(dataBase);
    dataBase.SetString("SrcType", VhColorTypeName(m_SrcType));
    dataBase.SetString("DstType", VhColorTypeName(m_DstType));
}

void VhColorTrafo::InitParams()
{
    VhCIETrafo::InitParams();
    if (VhIsNormColorType(m_SrcType) || VhIsNormColorType(m_DstType)) SetParam(1, "1");
}

VhVector& VhColorTrafo::ConvertColor(VhVector& out, VhColorType dst, const VhVector& in)
{
    // With no target given, the transform's own target type applies, then its source type. If both
    // are 0, the colour is copied unchanged.
    if (dst == 0) dst = m_DstType != 0 ? m_DstType : m_SrcType;
    if (dst == 0 || in.GetType() == dst)
    {
        out = in;
        return out;
    }
    // Among XYZ, Lab and LCh the walk is a single step of the base's value route: taken at
    // once, without the walk's copy and type lookups.
    if (ConvertValueTypes(out, dst, in)) return out;
    return WalkColorTypes(out, dst, in);
}

VhVector& VhColorTrafo::WalkColorTypes(VhVector& out, VhColorType dst, const VhVector& in)
{
    // The walk runs on this copy and out is written only at the end, so out may be the same vector
    // as in, and an error in the loop leaves it untouched.
    VhVector b(in);
    // A colour without a recognised type class is taken to be of the transform's source type.
    if (VhColorTypeClass(b.GetType()) == 0) b.SetType(m_SrcType);
    // Normalized values carry no hint of the colour type they came from, so they are scaled
    // straight to the ranges of dst and do not pass through the loop. A normalized target is
    // handled likewise, from the colour's present type.
    if (VhIsNormColorType(b.GetType()))
    {
        const VhVector work(b);
        return VhNormToColor(out, work, dst);
    }
    if (VhIsNormColorType(dst))
    {
        const VhVector work(b);
        return VhColorToNorm(out, work);
    }

    // As an example, CMYK to Lab takes four steps: CMYK to CMY, CMY to RGB, RGB to XYZ, and XYZ to
    // Lab. Each branch must change the type of b, since the type alone decides what happens next.
    const VhColorType dstClass = VhColorTypeClass(dst);
    for (int32_t step = 0; step < MaxWalkSteps && b.GetType() != dst; ++step)
    {
        const VhColorType t = b.GetType();
        if (t == VhColorTypeDENS)
        {
            VhVector cmy(3, VhColorTypeCMY);
            // Density 2.0 counts as full coverage: 0.8 becomes 40, and anything from 2.0 upwards
            // is held at 100.
            for (int32_t i = 0; i < 3; ++i)
                cmy[i] = std::clamp(b.GetValue(i) * 50.0, 0.0, 100.0);
            b = cmy;
        }
        else if (VhColorTypeClass(t) == VhColorClassCIE)
        {
            if (dst == VhColorTypeDENS || dstClass == VhColorClassCIE)
                VhCIETrafo::ConvertColor(b, dst, b);
            else
            {
                VhCIETrafo::ConvertColor(b, VhColorTypeXYZ, b);
                XYZToRGB(b, b);
            }
        }
        else if (t == VhColorTypeNCLR(1))
        {
            // A single channel is mixed through its own ink colour when one was set with
            // SetChannelColor; otherwise it is read as plain gray coverage.
            if (m_ChannelColors[0].GetType() != 0)
                NColorToCMY(b, b);
            else
                b.SetType(VhColorTypeGray);
        }
        else if (VhIsNColorType(t))
        {
            if (VhIsNColorType(dst))
                NColorToNColor(b, b, dst);
            else if (dst == VhColorTypeCMYK)
                NColorToCMYK(b, b);
            else
                NColorToCMY(b, b);
        }
        else if (t == VhColorTypeCMY)
        {
            // The small channel counts are tested before the general n-channel branch, which would
            // also match them but would keep only the first value instead of a weighted gray for
            // one channel.
            if (dst == VhColorTypeNCLR(1))
            {
                ToGray(b, b);
                b.SetType(dst);
            }
            else if (dst == VhColorTypeNCLR(2))
                b = Relabel(b, dst, 2);
            else if (dst == VhColorTypeNCLR(3))
                b.SetType(dst);
            else if (dst == VhColorTypeCMYK)
                CMYToCMYK(b, b);
            else if (dst == VhColorTypeGray)
                ToGray(b, b);
            else if (VhIsNColorType(dst))
                NColorToNColor(b, b, dst);
            else
                CMYToRGB(b, b);
        }
        else if (t == VhColorTypeCMYK)
        {
            if (VhIsNColorType(dst))
                CMYKToNColor(b, b, dst);
            else
                CMYKToCMY(b, b);
        }
        else if (t == VhColorTypeGray)
            GrayToCMY(b, b);
        else if (t == VhColorTypeHLS)
            VhHLSToRGB(b, b);
        else if (t == VhColorTypeHSV)
            VhHSVToRGB(b, b);
        else if (t == VhColorTypeRGB)
        {
            if (dst == VhColorTypeHLS)
                VhRGBToHLS(b, b);
            else if (dst == VhColorTypeHSV)
                VhRGBToHSV(b, b);
            else if (dstClass == VhColorClassDevice)
                RGBToCMY(b, b);
            else
                RGBToXYZ(b, b);
        }
        else
            ThrowWrongType(in.GetType(), dst);
    }
    // Reached with a different type only when the step limit ran out.
    if (b.GetType() != dst) ThrowWrongType(in.GetType(), dst);
    out = std::move(b);
    return out;
}

// The steps below work on plain values, with the arithmetic of VhAdaptXYZByScaling, and write
// the caller's vector in place: the walk takes them per colour.
VhVector& VhColorTrafo::RGBToXYZ(VhVector& out, const VhVector& rgb)
{
    VhCIESteps::StoreValues(out, VhColorTypeXYZ,
                            RGBToXYZValues(VhCIESteps::ReadValues(rgb), m_White.GetData()));
    return out;
}

VhVector& VhColorTrafo::XYZToRGB(VhVector& out, const VhVector& xyz)
{
    VhCIESteps::StoreValues(out, VhColorTypeRGB,
                            XYZToRGBValues(VhCIESteps::ReadValues(xyz), m_White.GetData()));
    return out;
}

VhVector& VhColorTrafo::RGBToCMY(VhVector& out, const VhVector& rgb)
{
    VhCIESteps::StoreValues(out, VhColorTypeCMY, RGBToCMYValues(VhCIESteps::ReadValues(rgb)));
    return out;
}

VhVector& VhColorTrafo::CMYToRGB(VhVector& out, const VhVector& cmy)
{
    VhVector rgb(3, VhColorTypeRGB);
    for (int32_t i = 0; i < 3; ++i)
        rgb[i] = 255.0 - cmy.GetValue(i) / 100.0 * 255.0;
    out = rgb;
    return out;
}

VhVector& VhColorTrafo::ToGray(VhVector& out, const VhVector& in)
{
    // Weights magenta by one half, cyan by three eighths and yellow by one eighth: 40, 60, 80
    // gives (120 + 240 + 80) / 8 = 55. The weights add up to one, so equal parts g give g back and
    // GrayToCMY followed by this step changes nothing.
    const double gray = (3 * in.GetValue(0) + 4 * in.GetValue(1) + in.GetValue(2)) / 8.0;
    out = VhVector(1, VhColorTypeGray, gray, 0.0);
    return out;
}

VhVector& VhColorTrafo::GrayToCMY(VhVector& out, const VhVector& gray)
{
    const double g = gray.GetValue(0);
    out = VhVector(3, VhColorTypeCMY, g, g, g);
    return out;
}

VhVector& VhColorTrafo::CMYToCMYK(VhVector& out, const VhVector& cmy)
{
    // The default black generation is that of a plain separation made now, without building one.
    const double e = VhColorSeparationBase::DefaultRemovalFactor();
    // CMYKToCMY uses the same removal factor, so the two directions must change together.
    return VhColorSeparationBase::ComposeCMYK(out, cmy, VhColorSeparationBase::MaxBlack(cmy, e), e);
}

VhVector& VhColorTrafo::CMYKToCMY(VhVector& out, const VhVector& cmyk)
{
    return VhColorSeparationBase::DecomposeCMYK(out, cmyk,
                                                VhColorSeparationBase::DefaultRemovalFactor());
}

VhVector& VhColorTrafo::CMYKToNColor(VhVector& out, const VhVector& cmyk, VhColorType type)
{
    // The first four channels are taken over as cyan, magenta, yellow and black, and any further
    // inks are set to zero in the loop below. A type with fewer than four channels drops the rest.
    VhVector result = Relabel(cmyk, type, VhColorTypeChannels(type));
    for (int32_t i = 4; i < result.GetSize(); ++i)
        result[i] = 0.0;
    out = result;
    return out;
}

// Overprints all channels into CMYK. A channel with its own colour adds that colour in proportion
// to its value; the others count as CMYK for 0 to 3, red, green and blue for 4 to 6, and black
// beyond that.
VhVector& VhColorTrafo::NColorToCMYK(VhVector& out, const VhVector& color)
{
    VhVector result(4, VhColorTypeCMYK);
    for (int32_t i = 0; i < color.GetSize(); ++i)
    {
        const double v = color.GetValue(i);
        if (i < ChannelColors && m_ChannelColors[i].GetSize() > 3)
        {
            const VhVector& e = m_ChannelColors[i];
            // Both factors are percentages, hence the 10000: an ink with 80 cyan printed at 50
            // leaves 1 - 4000 / 10000 = 0.6 uncovered, which is 40 cyan on bare paper.
            for (int32_t k = 0; k < 4; ++k)
                Cover(result[k], 1.0 - e.GetValue(k) * v / 10000.0);
            continue;
        }
        const double f = 1.0 - v / 100.0;
        if (i < 4)
            Cover(result[i], f);
        else if (!CoverSecondary(result, i, f))
            Cover(result[3], f);
    }
    out = result;
    return out;
}

VhVector& VhColorTrafo::NColorToCMY(VhVector& out, const VhVector& color)
{
    // The result is labelled CMYK although only its first three channels are covered; black inks
    // go into cyan, magenta and yellow instead. The walk therefore takes CMYKToCMY as its next
    // step.
    VhVector result(4, VhColorTypeCMYK);
    for (int32_t i = 0; i < color.GetSize(); ++i)
    {
        const double v = color.GetValue(i);
        if (i < ChannelColors && m_ChannelColors[i].GetSize() > 3)
        {
            const VhVector& e = m_ChannelColors[i];
            for (int32_t k = 0; k < 3; ++k)
            {
                // Lays the ink's own black over each of its three chromatic parts: 40 cyan with 50
                // black gives 100 - 50 * 0.6 = 70.
                const double folded =
                    100.0 - (100.0 - e.GetValue(3)) * (1.0 - e.GetValue(k) / 100.0);
                Cover(result[k], 1.0 - folded * v / 10000.0);
            }
            continue;
        }
        const double f = 1.0 - v / 100.0;
        if (i < 3)
            Cover(result[i], f);
        else if (!CoverSecondary(result, i, f))
            for (int32_t k = 0; k < 3; ++k)
                Cover(result[k], f);
    }
    out = result;
    return out;
}

VhVector& VhColorTrafo::NColorToNColor(VhVector& out, const VhVector& color, VhColorType type)
{
    out = Relabel(color, type, VhColorTypeChannels(type));
    return out;
}

void VhColorTrafo::SetChannelColor(int32_t channel, const VhVector& color)
{
    // Bad channels and untyped colours are ignored without an error, so an untyped colour does not
    // clear one set earlier.
    if (channel < 0 || channel >= ChannelColors || color.GetType() == 0) return;
    VhVector cmyk;
    VhConvertColor(cmyk, VhColorTypeCMYK, color);
    m_ChannelColors[channel] = cmyk;
}

VhDefaultColorTrafo::VhDefaultColorTrafo(VhColorType srcType, VhColorType dstType)
    : VhColorTrafo(srcType, dstType)
{
}

// Takes RGB to XYZ, Lab or LCh, and those three to RGB, CMY or CMYK, in one go. For any other
// pair, or fewer than three values, it returns false before writing out, so the caller can still
// convert the same input. The arithmetic is shared with the walk's steps and must stay so, or
// results would depend on the route.
bool VhDefaultColorTrafo::ConvertDeviceValues(VhVector& out, VhColorType type,
                                              const VhVector& in) const
{
    const auto isCIE = [](VhColorType t)
    { return t == VhColorTypeXYZ || t == VhColorTypeLab || t == VhColorTypeLCh; };
    const VhColorType from = in.GetType();
    const double* white = m_White.GetData();
    if (from == VhColorTypeRGB && isCIE(type) && in.GetSize() >= 3)
    {
        VhCIESteps::Values3 v = RGBToXYZValues(VhCIESteps::ReadValues(in), white);
        if (type != VhColorTypeXYZ) v = VhCIESteps::XYZToLabValues(v, white);
        if (type == VhColorTypeLCh) v = VhCIESteps::ToPolarValues(v);
        VhCIESteps::StoreValues(out, type, v);
        return true;
    }
    if (!isCIE(from) || in.GetSize() < 3) return false;
    if (type != VhColorTypeRGB && type != VhColorTypeCMY && type != VhColorTypeCMYK) return false;
    VhCIESteps::Values3 v = VhCIESteps::ReadValues(in);
    if (from == VhColorTypeLCh) v = VhCIESteps::ToRectangularValues(v);
    if (from != VhColorTypeXYZ) v = VhCIESteps::LabToXYZValues(v, white);
    v = XYZToRGBValues(v, white);
    if (type == VhColorTypeRGB)
    {
        VhCIESteps::StoreValues(out, type, v);
        return true;
    }
    v = RGBToCMYValues(v);
    if (type == VhColorTypeCMY)
    {
        VhCIESteps::StoreValues(out, type, v);
        return true;
    }
    // Four values always live inside the vector.
    if (out.GetSize() != 4) out = VhVector(4, type);
    out.SetType(type);
    const double cmy[3] = {v.a, v.b, v.c};
    VhColorSeparationBase::SeparateValues(cmy, VhColorSeparationBase::DefaultRemovalFactor(),
                                          &out[0]);
    return true;
}

const double* VhDefaultColorTrafo::GetWhiteValues() const
{
    return m_White.GetData();
}

void VhDefaultColorTrafo::InitParams()
{
    VhColorTrafo::InitParams();
    if (m_SrcType != 0 && m_SrcType == m_DstType) SetParam(1, "1");
}

VhColor2NormTrafo::VhColor2NormTrafo(VhColorType type)
{
    SetColorType(type);
}

VhColorType VhColor2NormTrafo::GetSrcType() const
{
    return m_ColorType;
}

VhColorType VhColor2NormTrafo::GetDstType(VhColorType) const
{
    return m_NormType;
}

VhVector VhColor2NormTrafo::Apply(const VhVector& in)
{
    VhVector out(in.GetSize(), m_NormType);
    for (int32_t i = 0; i < in.GetSize(); ++i)
        out[i] = (in.GetValue(i) - m_Min.GetValue(i)) / m_Range.GetValue(i);
    return out;
}

void VhColor2NormTrafo::InitParams()
{
    SetParam(1, "1");
}

void VhColor2NormTrafo::SetColorType(VhColorType type)
{
    // The lookups below finish before any member changes, so if one of them throws, the old type
    // keeps its matching minimum and range.
    if (type == m_ColorType) return;
    const VhColorType normType = VhNormColorTypeOf(type);
    VhVector low = VhColorRangeMin(type, VhColorEncodingNominal);
    VhVector range = VhColorRangeMax(type, VhColorEncodingNominal);
    range.Subtract(low);
    m_ColorType = type;
    m_NormType = normType;
    m_Min = low;
    m_Range = range;
}

VhNorm2ColorTrafo::VhNorm2ColorTrafo(VhColorType type) : VhColor2NormTrafo(type) {}

VhColorType VhNorm2ColorTrafo::GetSrcType() const
{
    return m_NormType;
}

VhColorType VhNorm2ColorTrafo::GetDstType(VhColorType) const
{
    return m_ColorType;
}

VhVector VhNorm2ColorTrafo::Apply(const VhVector& in)
{
    VhVector out(in.GetSize(), m_ColorType);
    // Inverts the base class's Apply with the same minimum and range: for a minimum of -100 and a
    // range of 200, 50 becomes 0.75 there and 0.75 becomes 50 here.
    for (int32_t i = 0; i < in.GetSize(); ++i)
        out[i] = m_Min.GetValue(i) + in.GetValue(i) * m_Range.GetValue(i);
    return out;
}

namespace
{
VhDefaultColorTrafo& SharedConverter()
{
    // Made once even when two threads ask first; never destroyed before the last user at exit.
    static VhDefaultColorTrafo* const converter = new VhDefaultColorTrafo(0, 0);
    return *converter;
}
} // namespace

// The converter copies a colour already of the type itself.
VhVector& VhConvertColorShared(VhVector& out, VhColorType type, const VhVector& in)
{
    VhDefaultColorTrafo& converter = SharedConverter();
    // The cheapest route goes first; each returns false for pairs it does not handle, and only
    // then does the general walk run.
    if (VhCIESteps::Convert(out, type, in, converter.GetWhiteValues()) ||
        converter.ConvertDeviceValues(out, type, in))
        return out;
    return converter.ConvertColor(out, type, in);
}

VhVector VhConvertColor(VhColorType type, const VhVector& in)
{
    VhVector out;
    return VhConvertColor(out, type, in);
}

VhMatrix& VhConvertColorMatrix(VhMatrix& out, VhColorType type, const VhMatrix& in)
{
    if (in.GetType() == type)
    {
        out = in;
        return out;
    }
    return SharedConverter().ConvertColorMatrix(out, type, in);
}

VhMatrix VhConvertColorMatrix(VhColorType type, const VhMatrix& in)
{
    VhMatrix out;
    return VhConvertColorMatrix(out, type, in);
}

// Turns RGB into CMY so that larger numbers mean more ink; every other type is passed on as it is.
VhMatrix VhInkValues(const VhMatrix& device)
{
    return device.GetType() == VhColorTypeRGB ? VhConvertColorMatrix(VhColorTypeCMY, device)
                                              : device;
}

VhVector& VhColorToNorm(VhVector& out, const VhVector& in)
{
    const VhColorType type = in.GetType();
    VhVector result(in);
    if (VhIsKnownColorType(type) && !VhIsNormColorType(type))
    {
        for (int32_t i = 0; i < result.GetSize(); ++i)
        {
            const double low = VhColorChannelMin(type, i);
            const double high = VhColorChannelMax(type, i);
            result.GetValueRef(i) = (result.GetValue(i) - low) / (high - low);
        }
    }
    // The normalized type depends only on the channel count, so the way back needs the colour type
    // from the caller. Unknown or already normalized input keeps its values and only gets this
    // label.
    result.SetType(VhNormColorType(result.GetSize()));
    out = result;
    return out;
}

VhVector& VhNormToColor(VhVector& out, const VhVector& in, VhColorType type)
{
    if (type == VhColorClassNorm || !VhIsKnownColorType(type))
    {
        out = Relabel(in, type, -1);
        return out;
    }
    const int32_t n = VhColorTypeChannels(type);
    VhVector result(n, type);
    // Surplus input values are dropped, and channels the input lacks are not written here.
    for (int32_t i = 0; i < n && i < in.GetSize(); ++i)
    {
        const double low = VhColorChannelMin(type, i);
        const double high = VhColorChannelMax(type, i);
        result[i] = low + in.GetValue(i) * (high - low);
    }
    out = result;
    return out;
}

void VhNormalizeTrafoList(VhTrafoList& list)
{
    auto colourClass = [](VhColorType type)
    {
        const VhColorType c = VhColorTypeClass(type);
        return c == VhColorClassCIE || c == VhColorClassDevice || c == VhColorClassOther;
    };
    // Both end types are read before the list changes, because prepending a transform alters what
    // the list reports as its source.
    const VhColorType src = list.GetSrcType();
    const VhColorType dst = list.GetDstType(src);
    if (colourClass(src)) list.Prepend(new VhNorm2ColorTrafo(src), true);
    if (colourClass(dst)) list.Append(new VhColor2NormTrafo(dst), true);
}

const VhMatrix& VhRGBToXYZMatrix()
{
    static const VhMatrix matrix = []
    {
        // The rows add up to 96.42, 100 and 82.49, the D50 white, so linear RGB 1, 1, 1 gives
        // exactly that white. Changing one value without keeping the row sums would tint the
        // grays.
        static const double values[3][3] = {
            {42.65, 36.95, 16.82}, {22.61, 68.66, 8.73}, {1.16, 9.51, 71.82}};
        VhMatrix m(3, 3);
        for (int32_t r = 0; r < 3; ++r)
            for (int32_t c = 0; c < 3; ++c)
                m.GetRef(r, c) = values[r][c];
        return m;
    }();
    return matrix;
}

const VhMatrix& VhXYZToRGBMatrix()
{
    // Derived from the forward matrix, so a change there carries over to both directions.
    static const VhMatrix matrix = VhInvertMatrix(VhRGBToXYZMatrix());
    return matrix;
}

VhVector& VhHSVToRGB(VhVector& out, const VhVector& hsv)
{
    const double s = hsv.GetValue(1) / 100.0;
    const double v = hsv.GetValue(2) / 100.0;
    double r = v, g = v, b = v;
    if (s != 0.0)
    {
        double h = hsv.GetValue(0);
        // Only one turn is added or removed, so the hue should lie within one turn of the range
        // 0..360.
        if (h >= 360.0)
            h -= 360.0;
        else if (h < 0.0)
            h += 360.0;
        h /= 60.0;
        // The whole part picks one of six sectors and f is the position inside it: hue 90 at full
        // saturation and value gives i = 1 and f = 0.5, so the result is 127.5, 255, 0.
        const int32_t i = static_cast<int32_t>(h);
        const double f = h - i;
        const double p = v * (1 - s);
        const double q = v * (1 - s * f);
        const double t = v * (1 - s * (1 - f));
        switch (i)
        {
        case 0:
            r = v, g = t, b = p;
            break;
        case 1:
            r = q, g = v, b = p;
            break;
        case 2:
            r = p, g = v, b = t;
            break;
        case 3:
            r = p, g = q, b = v;
            break;
        case 4:
            r = t, g = p, b = v;
            break;
        default:
            r = v, g = p, b = q;
            break;
        }
    }
    out = VhVector(3, VhColorTypeRGB, r * 255.0, g * 255.0, b * 255.0);
    return out;
}

// One channel's value along the hue circle: rising from m1 to m2 up to 60 degrees, flat until 180,
// falling until 240, then m1. With m1 = 0.2 and m2 = 0.8, hue 30 gives 0.5.
double VhHLSHueValue(double m1, double m2, double hue)
{
    if (hue >= 360.0)
        hue -= 360.0;
    else if (hue < 0.0)
        hue += 360.0;
    if (hue < 60.0) return m1 + (m2 - m1) * hue / 60.0;
    if (hue < 180.0) return m2;
    if (hue < 240.0) return m1 + (m2 - m1) * (240.0 - hue) / 60.0;
    return m1;
}

VhVector& VhHLSToRGB(VhVector& out, const VhVector& hls)
{
    const double h = hls.GetValue(0);
    const double l = hls.GetValue(1) / 100.0;
    const double s = hls.GetValue(2) / 100.0;
    const double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s;
    double r = l, g = l, b = l;
    if (s != 0.0)
    {
        const double m1 = 2 * l - m2;
        // The three channels read the same curve 120 degrees apart: hue 0, lightness 50,
        // saturation 100 has m2 = 1 and m1 = 0 and gives 255, 0, 0. Lightness is the second value
        // of the colour and saturation the third.
        r = VhHLSHueValue(m1, m2, h + 120.0);
        g = VhHLSHueValue(m1, m2, h);
        b = VhHLSHueValue(m1, m2, h - 120.0);
    }
    out = VhVector(3, VhColorTypeRGB, r * 255.0, g * 255.0, b * 255.0);
    return out;
}

namespace
{
// Hue in degrees of r, g, b 0..1 with max > min; the maximum tests go r, g, b.
double HueOf(double r, double g, double b, double max, double min)
{
    const double d = max - min;
    double h;
    // Exact comparison works because max is a copy of one of the three values. A red maximum with
    // more blue than green gives a negative angle: 1, 0, 0.5 yields -30, returned as 330.
    if (r == max)
        h = 60.0 * ((g - b) / d);
    else if (g == max)
        h = 60.0 * (2.0 + (b - r) / d);
    else
        h = 60.0 * (4.0 + (r - g) / d);
    return h < 0 ? h + 360.0 : h;
}
} // namespace

VhVector& VhRGBToHSV(VhVector& out, const VhVector& rgb)
{
    const double r = rgb.GetValue(0) / 255.0;
    const double g = rgb.GetValue(1) / 255.0;
    const double b = rgb.GetValue(2) / 255.0;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double s = max != 0.0 ? (max - min) / max : 0.0;
    // Grays and black have no hue; they get 0, which also keeps HueOf from dividing by a zero
    // difference.
    const double h = s == 0.0 ? 0.0 : HueOf(r, g, b, max, min);
    out = VhVector(3, VhColorTypeHSV, h, s * 100.0, max * 100.0);
    return out;
}

VhVector& VhRGBToHLS(VhVector& out, const VhVector& rgb)
{
    const double r = rgb.GetValue(0) / 255.0;
    const double g = rgb.GetValue(1) / 255.0;
    const double b = rgb.GetValue(2) / 255.0;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double l = (max + min) / 2.0;
    double h = 0.0;
    double s = 0.0;
    if (max != min)
    {
        // The divisor is the largest spread possible at this lightness, so a fully saturated light
        // colour also reaches 100: 255, 127.5, 127.5 has l = 0.75 and s = 0.5 / 0.5 = 1.
        s = l <= 0.5 ? (max - min) / (max + min) : (max - min) / (2.0 - max - min);
        h = HueOf(r, g, b, max, min);
    }
    out = VhVector(3, VhColorTypeHLS, h, l * 100.0, s * 100.0);
    return out;
}
