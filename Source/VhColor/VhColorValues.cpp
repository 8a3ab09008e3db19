/*
 * Turns colour types into concrete colours, and text into colours and back. Channel counts, ranges
 * and names come from the type lookups of VhColors, so a type without a case of its own here
 * follows that table. Parsing tries light source names first, then a type name inside the text,
 * and last the plain numbers; an empty vector from a helper means no match and lets the next
 * attempt run. Limiting works in place and in a fixed order: hue, then chroma, then single
 * channels. Nothing is remembered from one call to the next.
 */
#include "VhColorValues.h"

#include "VhCLocale.h"
#include "VhColorTrafo.h"
#include "VhError.h"
#include "VhSpectral.h"
#include "VhSpectralTables.h"
#include "VhStandardColors.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace
{
constexpr VhColorType TypeRGB = VhColorTypeRGB;
constexpr VhColorType TypeCMY = VhColorTypeCMY;
constexpr VhColorType TypeGray = VhColorTypeGray;

// Gives every channel the same value, as the flat spectrum of a white needs.
VhVector Filled(VhColorType type, int32_t n, double value)
{
    VhVector v(n, type);
    v.Fill(value);
    return v;
}

bool IsOneOf(VhColorType type, std::initializer_list<VhColorType> types)
{
    return std::find(types.begin(), types.end(), type) != types.end();
}

bool IsBlankChar(char c)
{
    return c == '\0' || c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Picks fewer decimals the larger the channel's range: four below 10, two for CIE types or below
// 100, else one. The fixed widths add a column for the sign only when the channel can be negative.
// Each format ends in a blank, which separates the values and is trimmed after the last one.
const char* DefaultFormat(double maximum, double minimum, bool cie, int32_t flags)
{
    const bool fixed = (flags & VhFormatColorFixedWidth) != 0;
    const bool negative = minimum < 0;
    if (maximum < 10) return !fixed ? "%.4f " : negative ? "%7.4f " : "%6.4f ";
    if (cie || maximum < 100) return !fixed ? "%.2f " : negative ? "%6.2f " : "%5.2f ";
    if (maximum < 1000) return !fixed ? "%.1f " : negative ? "%6.1f " : "%5.1f ";
    return "%.1f ";
}

// Matches the start of the text for daylight but the whole text for the other names. An empty
// vector means that no light source was recognised.
VhVector LightSourceSpectrum(const VhString& text)
{
    const int32_t n = text.Length();
    VhVector out;
    if (n >= 3 && text[0] == 'D' && IsDigit(text[1]) && IsDigit(text[2]))
    {
        // The two digits are hundreds of kelvin: "D50" gives 50 * 100 = 5000.
        const double kelvin = text.Mid(1, 2).ToDouble() * 100.0;
        if (n > 4 && text[3] == 'U' && text[4] == 'V')
            return VhDaylightSpectrumUVCut(out, kelvin, VhXYZWeightMatrix());
        // A third digit rules daylight out, so "D500" falls through to the names below and ends
        // empty, while "D50 " still counts as D50.
        if (n == 3 || !IsDigit(text[3]))
            return VhDaylightSpectrum(out, kelvin, VhXYZWeightMatrix());
    }
    if (text == "A") return VhIlluminantASpectrum();
    if (text == "Equal" || text == "Uniform") return VhEqualEnergySpectrum();
    using Table = const VhVector& (*)();
    // Ordered by number, F1 at index 0, because the loop below pairs entry i with the name F(i +
    // 1).
    static const Table fluorescent[] = {VhF1Spectrum, VhF2Spectrum,  VhF3Spectrum,  VhF4Spectrum,
                                        VhF5Spectrum, VhF6Spectrum,  VhF7Spectrum,  VhF8Spectrum,
                                        VhF9Spectrum, VhF10Spectrum, VhF11Spectrum, VhF12Spectrum};
    for (int32_t i = 0; i < 12; ++i)
        if (text == VhString::Format("F%d", i + 1)) return fluorescent[i]();
    return VhVector();
}

// Unlike the spectrum lookup, this one wants the whole text to be the name, so "D50UV" has no
// answer here.
VhVector LightSourceXYZ(const VhString& text)
{
    // Two digits are required: "DEN" is no temperature.
    if (text.Length() == 3 && text[0] == 'D' && IsDigit(text[1]) && IsDigit(text[2]))
        return VhDaylightXYZ(text.Mid(1, 2).ToDouble() * 100.0, VhXYZWeightMatrix());
    if (text == "A") return VhIlluminantAXYZ();
    // "C" has no spectrum in LightSourceSpectrum, so for type 0 this is where that name is
    // resolved.
    if (text == "C") return VhIlluminantCXYZ();
    if (text == "F2") return VhF2XYZ();
    if (text == "F7") return VhF7XYZ();
    if (text == "F11") return VhF11XYZ();
    return VhVector();
}

// Copies the pieces between the matches. The search resumes behind each match in the original
// text, so a word that only forms when two pieces meet is kept.
VhString RemoveAll(const VhString& text, const VhString& word)
{
    // An empty word would not move start forward, so it must not enter the loop.
    if (word.IsEmpty()) return text;
    VhString result;
    int32_t start = 0;
    for (int32_t at = text.Find(word, 0); at >= 0; at = text.Find(word, start))
    {
        result += text.Mid(start, at - start);
        start = at + word.Length();
    }
    // Adds the tail behind the last match, or the whole text when there was none.
    result += text.Mid(start);
    return result;
}

// Here the text decides how many values there are; the callers choose a type from that count
// afterwards.
VhVector AllNumbers(const VhString& text)
{
    VhVector v;
    v.Parse(text);
    return v;
}

// The one place where strict matters: it throws with the given code, otherwise the caller returns
// the empty vector as its result.
VhVector Failed(bool strict, VhErrorCode code, const VhString& message)
{
    if (strict) VH_THROW_MSG(code, message.CStr());
    return VhVector();
}
} // namespace

// Types with a fixed black return early and ignore kind. The rest are filled channel by channel up
// to their maximum.
VhVector VhDefaultColor(VhColorType type, int32_t kind)
{
    using namespace std;
    if (IsOneOf(type, {VhColorTypeXYZ, VhColorTypeRGB, VhColorTypeHLS, VhColorTypeHSV,
                       VhColorTypeLab, VhColorTypeLuv, VhColorTypeJab, VhColorTypeJCh,
                       VhColorTypeLCh, VhColorTypeLChu, VhColorTypeLcs, VhColorTypeLcsh}))
        return VhVector(3, type, 0.0, 0.0, 0.0);
    // Luminance 0 with a nearly neutral chromaticity; 0, 0 would be a point far from neutral.
    if (type == VhColorTypeYxy || type == VhColorTypeYuv) return VhVector(3, type, 0.0, 0.33, 0.33);
    if (type == VhColorTypeLabX) return VhVector(4, type, 0.0, 0.0, 0.0, 100.0);
    if (type == TypeCMY) return VhVector(3, type, 100.0, 100.0, 100.0);
    if (type == TypeGray) return VhVector(1, type, 100.0, 0.0);
    if (IsOneOf(type, {VhColorTypeRefl, VhColorTypeEmis, VhColorTypeTran}))
        return VhVector(VhSpectralSamples, type);

    const int32_t n = VhColorTypeChannels(type);
    VhVector v(n, type);
    for (int32_t i = 0; i < n; ++i)
    {
        // For CMYK the kinds give 100 100 100 100 for all inks, 0 0 0 100 for ink only and 100 100
        // 100 0 for three colours. Below four channels there is no channel 3 to stand alone, so
        // ink only fills them all. An unknown kind also fills them all.
        bool full = true;
        if (kind == VhBlackThreeColor)
            full = i < 3;
        else if (kind == VhBlackFourColor)
            full = i < 4;
        else if (kind == VhBlackInkOnly && n >= 4)
            full = i == 3;
        v[i] = full ? VhColorChannelMax(type, i) : 0.0;
    }
    return v;
}

// XYZ, Yxy and Yu'v' are derived from the D50 white; the other types have fixed values or fall to
// their channel minimum.
VhVector VhWhiteColor(VhColorType type)
{
    const VhVector& d50 = VhD50XYZ();
    if (type == VhColorTypeHLS) return VhVector(3, type, 0.0, 100.0, 0.0);
    if (type == VhColorTypeHSV) return VhVector(3, type, 0.0, 0.0, 100.0);
    if (IsOneOf(type, {VhColorTypeJCh, VhColorTypeJab, VhColorTypeLCh, VhColorTypeLChu,
                       VhColorTypeLab, VhColorTypeLcs, VhColorTypeLcsh, VhColorTypeLuv}))
        return VhVector(3, type, 100.0, 0.0, 0.0);
    if (type == VhColorTypeLabX) return VhVector(4, type, 100.0, 0.0, 0.0, 0.0);
    if (type == TypeRGB) return VhVector(3, type, 255.0, 255.0, 255.0);
    if (type == VhColorTypeXYZ) return d50;
    const double x = d50.GetValue(0);
    const double y = d50.GetValue(1);
    const double z = d50.GetValue(2);
    if (type == VhColorTypeYuv)
    {
        // The CIE 1976 u'v' denominator. For a white of 96.42, 100, 82.49 it is 1843.89, which
        // gives u' = 0.2092 and v' = 0.4881.
        const double d = x + 15 * y + 3 * z;
        return VhVector(3, type, y, 4 * x / d, 9 * y / d);
    }
    if (type == VhColorTypeYxy) return VhVector(3, type, 100.0, x / (x + y + z), y / (x + y + z));
    if (IsOneOf(type, {VhColorTypeEmis, VhColorTypeRefl, VhColorTypeTran}))
        return Filled(type, VhSpectralSamples, 1.0);
    // For inks the minimum is 0 in each channel, which is bare paper.
    const int32_t n = VhColorTypeChannels(type);
    VhVector v(n, type);
    for (int32_t i = 0; i < n; ++i)
        v[i] = VhColorChannelMin(type, i);
    return v;
}

// The result need not have the type asked for: three-channel CIE types are answered with an RGB
// colour, so callers must read the type from the vector.
VhVector VhChannelColor(VhColorType type, int32_t channel)
{
    const int32_t n = VhColorTypeChannels(type);
    if (channel < 0 || channel >= n) return VhVector();
    if (type == TypeRGB)
    {
        VhVector v = VhRGBBlack();
        v.GetValueRef(channel) = 255.0;
        return v;
    }
    if (type == TypeGray) return VhVector(1, type, 100.0, 0.0);
    if (n == 3 && VhColorTypeClass(type) == VhColorClassCIE)
    {
        if (channel == 0) return VhVector(3, TypeRGB, 127.5, 127.5, 127.5);
        if (channel == 1) return VhVector(3, TypeRGB, 224.0, 0.0, 224.0);
        return VhVector(3, TypeRGB, 224.0, 224.0, 0.0);
    }
    // One channel at its maximum and the others at their minimum: channel 1 of CMYK gives 0 100 0
    // 0.
    VhVector v(n, type);
    for (int32_t i = 0; i < n; ++i)
        v[i] = i == channel ? VhColorChannelMax(type, i) : VhColorChannelMin(type, i);
    return v;
}

// The order matters: clamping single channels first would turn a hue of 370 into 360 instead of
// 10, and would shift the hue of a Lab colour by cutting a and b separately.
void VhLimitColor(VhVector& color, double tolerance)
{
    const VhColorType type = color.GetType();
    if (VhColorTypeClass(type) == 0)
        VH_THROW_MSG(VhWrongDataType, VhString::Format("cannot limit a colour of type %s",
                                                       VhColorTypeName(type).CStr())
                                          .CStr());
    const int32_t size = color.GetSize();

    // Index of the hue channel, first in HLS and HSV, third in the polar CIE types, or -1 for a
    // type without one.
    int32_t hue = -1;
    if (type == VhColorTypeHLS || type == VhColorTypeHSV)
        hue = 0;
    else if (IsOneOf(type, {VhColorTypeJCh, VhColorTypeLCh, VhColorTypeLChu, VhColorTypeLcsh}))
        hue = 2;
    if (hue >= 0 && hue < size)
    {
        double& h = color.GetValueRef(hue);
        // fmod keeps the sign of its argument, so -390 becomes -30 here and 330 after the next
        // step.
        h = std::fmod(h, 360.0);
        if (h < 0) h += 360.0;
    }

    if (size >= 3 && IsOneOf(type, {VhColorTypeLab, VhColorTypeLuv, VhColorTypeJab, VhColorTypeLabX,
                                    VhColorTypeLcs}))
    {
        // The smaller of the two channel ratios scales both, which keeps a : b. Lab with a = 160
        // and b = 64 has f = 128 / 160 = 0.8 and becomes 128 and 51.2.
        double f = 1.0;
        for (int32_t i = 1; i <= 2; ++i)
        {
            const double v = color.GetValue(i);
            double low = 0.0, high = 0.0;
            VhColorChannelBounds(type, i, low, high);
            double r = 1.0;
            if (v < low)
                r = low / v;
            else if (v > high)
                r = high / v;
            if (r < f) f = r;
        }
        if (f < 1.0)
        {
            color.GetValueRef(1) *= f;
            color.GetValueRef(2) *= f;
        }
    }

    // With tolerance 0.5 an ink value of 0.3 becomes 0 and 99.7 becomes 100. With -5 a value of -3
    // stays and -6 becomes 0. Channels beyond those of the type are held to 0..100.
    for (int32_t i = 0; i < size; ++i)
    {
        double low = 0.0, high = 0.0;
        VhColorChannelBounds(type, i, low, high);
        double& v = color.GetValueRef(i);
        if (v < low + tolerance)
            v = low;
        else if (v > high - tolerance)
            v = high;
    }
}

// A caller's format is applied to each channel in turn, so it must take exactly one double and
// bring its own separator.
VhString VhFormatColor(const VhVector& color, const char* format, int32_t flags)
{
    const VhColorType type = color.GetType();
    const bool cie = VhColorTypeClass(type) == VhColorClassCIE;
    VhString text;
    for (int32_t i = 0; i < color.GetSize(); ++i)
    {
        const char* f = format ? format
                               : DefaultFormat(VhColorChannelMax(type, i),
                                               VhColorChannelMin(type, i), cie, flags);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        text += VhString::Format(f, color.GetValue(i));
#pragma GCC diagnostic pop
    }
    if (flags & VhFormatColorWithName)
    {
        const int32_t n = text.Length();
        // A caller's format may end without a blank, and the name must not run into the last
        // digit.
        if (n > 0 && !IsBlankChar(text[n - 1])) text += " ";
        text += VhColorTypeName(type);
    }
    // Drops the separator behind the last value.
    int32_t n = text.Length();
    while (n > 0 && IsBlankChar(text[n - 1]))
        --n;
    return text.Left(n);
}

// A type name found in the text overrides the type argument. A class in place of a type leaves the
// choice to the count of numbers.
VhVector VhParseColor(VhColorType type, const VhString& text, bool strict)
{
    // Spectra come before XYZ, so with type 0 "D50" yields the daylight spectrum; XYZ has to be
    // asked for by type.
    if (type == 0 || type == VhColorTypeEmis)
    {
        VhVector light = LightSourceSpectrum(text);
        if (light.GetSize() > 0) return light;
    }
    if (type == 0 || type == VhColorClassCIE || type == VhColorTypeXYZ)
    {
        VhVector white = LightSourceXYZ(text);
        if (white.GetSize() > 0) return white;
    }

    VhString numbers = text;
    const VhColorType named = VhColorTypeFromName(text);
    if (named != 0)
    {
        // The name must go before the numbers are read, since names such as "4CLR" hold a digit
        // themselves.
        numbers = RemoveAll(text, VhColorTypeName(named));
        type = named;
    }

    if (type == VhColorClassDevice)
    {
        VhVector v = AllNumbers(numbers);
        // Three device numbers are read as RGB, where VhDeviceColorType would answer CMY. Other
        // counts follow that function: one is GRAY, four are CMYK.
        v.SetType(v.GetSize() == 3 ? TypeRGB : VhDeviceColorType(v.GetSize()));
        return v;
    }
    if (type == VhColorClassNorm)
    {
        VhVector v = AllNumbers(numbers);
        v.SetType(VhNormColorType(v.GetSize()));
        return v;
    }
    if (type == VhColorClassCIE)
    {
        VhVector v = AllNumbers(numbers);
        // Three numbers are taken as Lab and a full set of spectral samples as a remission; any
        // other count is ambiguous.
        if (v.GetSize() == 3)
            v.SetType(VhColorTypeLab);
        else if (v.GetSize() == VhSpectralSamples)
            v.SetType(VhColorTypeRefl);
        else
            return Failed(strict, VhWrongDataType,
                          VhString::Format("%d numbers are no CIE colour", v.GetSize()));
        return v;
    }

    const int32_t n = VhColorTypeChannels(type);
    // Type 0 without a name in the text and types without channels end here with an empty vector,
    // whatever strict says.
    if (n <= 0) return VhVector();
    VhVector v(n, type);
    const char* p = numbers.CStr();
    // Numbers are read in the C locale whatever the user's locale is.
    const VhCLocaleScope cLocale;
    for (int32_t i = 0; i < n; ++i)
    {
        float value = 0.0f;
        int32_t used = 0;
        // The result counts %f but not %n: 1 is a number read, 0 is text that is no number, EOF is
        // the end of the text. "10 20" for CMYK meets EOF at i = 2. Numbers beyond the n wanted
        // are not looked at.
        const int read = std::sscanf(p, "%f%n", &value, &used);
        if (read == EOF)
            return Failed(strict, VhBufferTooSmall,
                          VhString::Format("%s needs %d values, the text has %d",
                                           VhColorTypeName(type).CStr(), n, i));
        if (read != 1)
            return Failed(strict, VhWrongDataType,
                          VhString::Format("value %d of a %s colour is no number", i + 1,
                                           VhColorTypeName(type).CStr()));
        v[i] = value;
        // %n gave the characters taken, leading blanks included, so the next read starts right
        // behind this number.
        p += used;
    }
    return v;
}

// Works on lightness, chroma and hue of JCh, so it names what is seen and not the inks. Any
// exception on the way ends as the empty string.
VhString VhColorNameOf(const VhVector& color)
{
    try
    {
        VhVector jch;
        VhConvertColor(jch, VhColorTypeJCh, color);
        if (jch.GetSize() < 3) return VhString();
        const double j = jch.GetValue(0);
        const double c = jch.GetValue(1);
        double h = jch.GetValue(2);
        if (h < 0) h += 360.0;
        // Below chroma 15 the hue says little, so lightness alone decides: 20 is Black, 50 Gray,
        // 80 White.
        if (c < 15) return j < 30 ? "Black" : j < 70 ? "Gray" : "White";
        // Magenta spans the wrap at 360 and is tested first; the following tests need only an
        // upper limit. Hue 350 is Magenta, 30 Red, 300 Violet.
        if (h < 20 || h > 315) return "Magenta";
        if (h < 45) return "Red";
        if (h < 80) return "Orange";
        if (h < 110) return "Yellow";
        if (h < 185) return "Green";
        if (h < 240) return "Cyan";
        if (h < 280) return "Blue";
        return "Violet";
    }
    catch (...)
    {
        return VhString();
    }
}

VhString VhMakeUniqueName(VhRefArray<VhString>& list, const VhString& name)
{
    VhString candidate = name;
    auto taken = [&list](const VhString& s)
    {
        for (int32_t i = 0; i < list.GetCount(); ++i)
            if (list.GetAt(i).Compare(s) == 0) return true;
        return false;
    };
    // The suffix goes onto the original name, not onto the last candidate: "a", "a-2", "a-3", not
    // "a-2-3".
    for (int32_t k = 2; taken(candidate); ++k)
        candidate = name + VhString::Format("-%d", k);
    list.Append(candidate);
    return candidate;
}

VhVector VhExtrapolateCurveEnds(const VhVector& curve, int32_t first, int32_t last)
{
    // For an empty curve no index is valid, so it throws as well.
    const int32_t n = curve.GetSize();
    if (first < 0 || first >= n || last < 0 || last >= n)
        VH_THROW_MSG(
            VhIndexError,
            VhString::Format("curve ends %d and %d outside 0..%d", first, last, n - 1).CStr());
    VhVector out(curve);
    // The writes below must land in out's own storage and not in the caller's curve.
    out.Unshare();
    // Taken over the whole input, including values outside first..last that are about to be
    // replaced.
    const double top = curve.Max();
    // std::clamp needs its low bound not above the high one, so a curve whose maximum is negative
    // is held to top..0.
    auto clamp = [top](double v) { return std::clamp(v, std::min(top, 0.0), std::max(top, 0.0)); };
    // Each step builds on the value just written, so the line runs on: with 30 and 40 at indices 2
    // and 3, index 1 gets 20 and index 0 gets 10. A step needs a neighbour behind it, so first at
    // the last index changes nothing.
    for (int32_t j = first; j >= 1 && j + 1 < n; --j)
        out[j - 1] = clamp(2 * out[j] - out[j + 1]);
    // The mirror image towards the end; last at index 0 has no neighbour before it and leaves the
    // tail as it is.
    for (int32_t j = last; j >= 1 && j + 1 < n; ++j)
        out[j + 1] = clamp(2 * out[j] - out[j - 1]);
    return out;
}
