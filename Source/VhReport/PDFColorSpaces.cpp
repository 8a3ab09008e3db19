/*
 * Turns ICC profiles, n-colour profiles and lists of named inks into PDF colour space arrays. The
 * profile and ink builders each assemble a colour transform and the channel names, then hand both
 * to PDFMakeTintColorSpace, which writes the family, the names, the alternate space and the tint
 * function. That function is either a table of 8-bit samples or a PostScript program, depending on
 * the channel count or the mode asked for. The ICCBased builder stands apart and embeds the
 * profile's bytes in a stream. Functions here throw when the document is missing and return a null
 * object when a profile is missing or unsuitable.
 */
#include "PDFColorSpaces.h"

#include "PDFDoc.h"
#include "PDFKeys.h"
#include "PDFTools.h"

#include "VhBuffer.h"
#include "VhColorTools.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhError.h"
#include "VhFile.h"
#include "VhICCProfile.h"
#include "VhICCTag.h"
#include "VhICCTagNumeric.h"
#include "VhIntern.h"
#include "VhMathTools.h"
#include "VhObjectPtr.h"
#include "VhSimpleInkTrafo.h"
#include "VhSubstractiveInkTrafo.h"
#include "VhTrafo.h"
#include "VhTrafoList.h"

#include <vector>

namespace
{
constexpr uint32_t kLinkClass = VhMakeColorType('l', 'i', 'n', 'k');

// The n-colour profile's colours: the extended intent that the DeviceN space samples, and its
// grid per channel.
constexpr int32_t kProfileDeviceNIntent = 27;
// The finer grid serves fewer than ten channels. That is the same limit at which sample mode 0
// drops from 3 to 2 points, so keep the two in step when either changes.
constexpr int32_t kProfileDeviceNFineGrid = 3;
constexpr int32_t kProfileDeviceNGrid = 2;

// The white point is D50, the one ICC profiles use for their Lab values. The a and b limits must
// stay equal to the Range that PDFMakeTintColorSpace writes for a Lab target, because the
// function's results are read in this space.
const char* kLabAlternate = "[/Lab <</WhitePoint [ 0.9642 1 0.825] /Range [ -128 127 -128 127]>>]";

// [0 1 0 1 ...] with count pairs.
PDFObj UnitRanges(PDFDoc& doc, int32_t count)
{
    const PDFObj array = doc.NewArray(false, 2 * count);
    for (int32_t i = 0; i < count; ++i)
    {
        array.ArrayAppend(PDFObj::NewInt(0));
        array.ArrayAppend(PDFObj::NewInt(1));
    }
    return array;
}

// Accepts an array of names or a single bare name, because a Separation space carries its one name
// without an array; the channel number is then ignored.
const char* ChannelName(const PDFObj& names, int32_t channel)
{
    const PDFObj name = names.Fetch().GetType() == PDFObjArray ? names.ArrayGet(channel) : names;
    return name.GetName();
}

// The program multiplies one running product per output component by (1 - t v) for every
// channel's tint t; CMYK output turns each product p into 1 - p at the end, RGB output keeps it.
VhString PostScriptProgram(VhTrafo& transform, VhColorType deviceType, bool cmyk,
                           const PDFObj& names)
{
    // The tints lie on the stack with the last channel on top, under the running products. The
    // loop therefore goes from the last channel down, and each pass drops its tint so that the
    // next one is found at the same depth.
    const int32_t n = VhColorTypeChannels(deviceType);
    const int32_t outputs = cmyk ? 4 : 3;
    VhString text = cmyk ? "{\n1 1 1 1\n" : "{\n1 1 1\n";
    for (int32_t channel = n - 1; channel >= 0; --channel)
    {
        // The solid is the colour of this channel alone at full tint. CMYK gives percentages and
        // RGB gives 0 to 255, hence the different divisors below.
        const VhVector solid = VhConvertColor(cmyk ? VhColorTypeCMYK : VhColorTypeRGB,
                                              transform.Apply(VhChannelColor(deviceType, channel)));
        text += VhString::Format("%% channel %d: ", channel) + ChannelName(names, channel) + "\n";
        for (int32_t c = 0; c < outputs; ++c)
        {
            // Each roll brings the next product to the top, so after one round they are back in
            // order. For CMYK the factor is 1 - t v: two inks with 50 % black, both at full tint,
            // leave 0.5 * 0.5 = 0.25, which ends as 0.75 black. For RGB the absorption is 1 - v,
            // so at full tint the factor is v itself, the solid's own component.
            if (cmyk)
                text += VhString::Format("4 -1 roll\n%.3f\n5 index mul\n1 exch sub\nmul\n",
                                         solid[c] / 100.0);
            else
                text += VhString::Format("3 -1 roll\n1 %.3f sub\n4 index mul\n1 exch sub\nmul\n",
                                         solid[c] / 255.0);
        }
        text += cmyk ? "5 -1 roll pop\n" : "4 -1 roll pop\n";
    }
    // Four rounds of roll and subtract touch each product once and leave them in C, M, Y, K order.
    if (cmyk)
        for (int32_t c = 0; c < 4; ++c)
            text += "4 -1 roll 1 exch sub\n";
    return text + "}\n";
}

// R^N grid points, the first channel fastest as PDF orders samples, M bytes each.
std::vector<uint8_t> Samples(VhTrafo& transform, VhColorType deviceType, VhColorType targetType,
                             int32_t steps)
{
    // The table grows as steps to the power n: nine channels at 3 steps give 19683 points, sixteen
    // at 2 steps give 65536. The index is narrowed to 32 bits in the loop, so the point count must
    // stay within that range.
    const int32_t n = VhColorTypeChannels(deviceType);
    const int32_t m = VhColorTypeChannels(targetType);
    const VhVector low = VhColorRangeMin(targetType, 1), high = VhColorRangeMax(targetType, 1);
    int64_t points = 1;
    for (int32_t i = 0; i < n; ++i)
        points *= steps;
    std::vector<uint8_t> samples(size_t(points) * size_t(m));
    for (int64_t i = 0; i < points; ++i)
    {
        // The grid vector varies its last component fastest, so it is turned round to make channel
        // 0 the fastest. Without this the channels of the table would be read in the opposite
        // order.
        const VhVector grid = VhGridIndexToVector(int32_t(i), n, steps);
        VhVector reversed(n);
        for (int32_t k = 0; k < n; ++k)
            reversed[k] = grid[n - 1 - k];
        VhVector device;
        VhNormToColor(device, reversed, deviceType);
        const VhVector target = VhConvertColor(targetType, transform.Apply(device));
        // The bytes are scaled between low and high, and a reader spreads them over the function's
        // Range again, so both must span the same values. With -128 to 127, byte 128 comes back as
        // 0.
        target.To8Bit(&samples[size_t(i) * size_t(m)], low, high);
    }
    return samples;
}

// The solid of an ink; an empty one is the process ink of that name, any other a half black.
VhVector InkSolid(const VhString& name, const VhVector& solid)
{
    // A given solid wins even for a process name. The names are compared exactly, so an unlisted
    // ink such as "Gold" without a solid becomes 50 % black.
    if (solid.GetSize() > 0) return solid;
    static const char* const process[] = {"Cyan", "Magenta", "Yellow", "Black"};
    for (int32_t k = 0; k < 4; ++k)
        if (name == process[k]) return VhChannelColor(VhColorTypeCMYK, k);
    return VhVector(4, VhColorTypeCMYK, 0.0, 0.0, 0.0, 50.0);
}

// Position counts as well as spelling: "Black" passes for k = 3 and fails for k = 0. The caller
// keeps k within 0 to 3, the bounds of the table.
bool IsProcessName(const VhString& name, int32_t k)
{
    static const char* const english[] = {"Cyan", "Magenta", "Yellow", "Black"};
    if (name == VhColorChannelName(VhColorTypeCMYK, k, 0) || name == english[k]) return true;
    return (k == 2 && name == "Gelb") || (k == 3 && name == "Schwarz");
}
} // namespace

PDFObj PDFMakeICCColorSpace(PDFDoc* doc, const VhICCProfileSpec& spec)
{
    if (!doc) VH_THROW_MSG(VhPtrInvalid, "no document for the ICC colour space");
    VhObjectPtr<VhICCProfile> profile(spec.GetProfile(), true);
    if (!profile.Get()) return PDFObj();
    const VhICCHeader& header = profile->GetHeader();
    const VhColorType type = header.colorSpace;
    // A device link leads from one device space to another and not to a connection space, so it
    // cannot define an ICCBased space.
    if (header.deviceClass == kLinkClass ||
        (type != VhColorTypeCMYK && type != VhColorTypeGray && type != VhColorTypeRGB))
        return PDFObj();
    const PDFObj dict = doc->NewDict(false);
    dict.DictSet(PDFKey("N"), PDFObj::NewInt(VhColorTypeChannels(type)), true);
    dict.DictSet(PDFKey("Alternate"), PDFDeviceColorSpace(type), true);
    dict.DictSet(PDFKey("Filter"), doc->NewName(false, PDFKey("FlateDecode")), true);
    VhObjectPtr<VhBuffer> bytes(new VhBuffer, true);
    PDFObj stream;
    try
    {
        // A profile held in memory is serialised; one known just by its file name is copied byte
        // for byte below.
        if (spec.HasProfile() || !spec.HasFileName())
            profile->Write(*bytes, 0, false);
        else
        {
            // A profile file goes in as its bytes: rewriting it would change them, and an output
            // intent names the very profile.
            VhFile file(spec, VhFileModeRead);
            const VhString data = file.ReadToString();
            bytes->Write(data.CStr(), uint32_t(data.Length()), nullptr);
        }
        // Writing left the position at the end; the stream has to be read from the start.
        bytes->Seek(0, VhSeekStart);
        stream = doc->NewStream(true, bytes.Get(), false, 0, false, dict, true, 0, true);
    }
    catch (...)
    {
        PDFObj(dict).Free(true);
        throw;
    }
    // The dictionary is released here on success and in the handler on failure, so each path frees
    // it once.
    PDFObj(dict).Free(true);
    const PDFObj array = doc->NewArray(true, 2);
    array.ArraySet(0, doc->NewName(false, PDFKey("ICCBased")), true);
    array.ArraySet(1, stream, true);
    return array;
}

PDFObj PDFMakeTintColorSpace(PDFObj& out, VhTrafo* transform, VhColorType deviceType,
                             VhColorType targetType, PDFObj& alternate, PDFDoc* doc,
                             const PDFObj& names, int32_t sampleMode)
{
    if (!doc) VH_THROW_MSG(VhPtrInvalid, "no document for the DeviceN colour space");
    const int32_t n = VhColorTypeChannels(deviceType);
    const int32_t m = VhColorTypeChannels(targetType);
    // The array is an indirect object, and out refers to it before its entries are filled in.
    const PDFObj space = doc->NewArray(true, 4);
    out = space;
    PDFObj namesValue = names;
    const PDFObj fetched = names.Fetch();
    // The one-element array [/All] is unwrapped to the bare name, because a Separation space takes
    // a name. The array handed in is freed on the way, so the caller must not use its names handle
    // afterwards. Any other one-element array stays a DeviceN space; a bare name with one channel
    // gives a Separation.
    const bool all = fetched.GetType() == PDFObjArray && fetched.ArrayCount() == 1 &&
                     fetched.ArrayGet(0).IsName(PDFKey("All"));
    const bool separation = all || (n == 1 && fetched.GetType() == PDFObjName);
    if (all)
    {
        namesValue.Free(true);
        namesValue = doc->NewName(false, PDFKey("All"));
    }
    space.ArraySet(0, doc->NewName(false, PDFKey(separation ? "Separation" : "DeviceN")), true);
    space.ArraySet(1, namesValue, true);

    // Up to 9 channels take 3 points each, 10 to 16 take 2, and beyond that the sample table would
    // grow too large, so the PostScript program takes over.
    if (sampleMode == 0) sampleMode = n <= 9 ? 3 : (n <= 16 ? 2 : -1);
    if (!transform || (sampleMode < 1 && sampleMode != -1))
    {
        space.ArraySet(2, PDFObj(), true);
        space.ArraySet(3, PDFObj(), true);
        return space;
    }

    PDFObj function;
    if (sampleMode == -1)
    {
        // This branch replaces whatever alternate held. The program computes in CMYK or RGB, so a
        // target other than CMYK, Lab included, gets DeviceRGB.
        const bool cmyk = targetType == VhColorTypeCMYK;
        alternate = doc->NewName(false, PDFKey(cmyk ? "DeviceCMYK" : "DeviceRGB"));
        space.ArraySet(2, alternate, true);
        const VhString program = PostScriptProgram(*transform, deviceType, cmyk, namesValue);
        VhObjectPtr<VhBuffer> buffer(new VhBuffer(program.CStr(), uint32_t(program.Length())),
                                     true);
        function = doc->NewStream(true, buffer.Get(), false, 0, false, doc->ParseObject("<<>>"),
                                  false, -1, true);
        function.DictSet(PDFKey("FunctionType"), PDFObj::NewInt(4), true);
        function.DictSet(PDFKey("Domain"), UnitRanges(*doc, n), true);
        function.DictSet(PDFKey("Range"), UnitRanges(*doc, cmyk ? 4 : 3), true);
    }
    else
    {
        // The caller keeps an alternate it gave; one made here belongs to the array, and the
        // caller's handle refers to it there.
        if (!alternate.IsNull())
            space.ArraySet(2, alternate.IsRef() ? alternate : alternate.Copy(false, true), true);
        else
        {
            alternate = PDFDeviceColorSpace(targetType);
            if (alternate.IsNull()) alternate = doc->ParseObject(kLabAlternate);
            space.ArraySet(2, alternate, true);
        }
        const std::vector<uint8_t> samples =
            Samples(*transform, deviceType, targetType, sampleMode);
        // No local pointer holds this buffer: the true in the next call hands it over, where calls
        // that pass an object held by a pointer say false.
        VhBuffer* buffer = new VhBuffer(samples.data(), uint32_t(samples.size()));
        function = doc->NewStream(true, buffer, true, 0, false,
                                  doc->ParseObject("<</Filter [/FlateDecode]>>"), false,
                                  sampleMode * n, false);
        function.DictSet(PDFKey("FunctionType"), PDFObj::NewInt(0), true);
        function.DictSet(PDFKey("Domain"), UnitRanges(*doc, n), true);
        function.DictSet(PDFKey("Range"),
                         targetType == VhColorTypeLab
                             ? doc->ParseObject("[0 100 -128 127 -128 127]")
                             : UnitRanges(*doc, m),
                         true);
        // Size repeats the step count for each channel; the product of its entries must equal the
        // number of points that Samples produced.
        const PDFObj size = doc->NewArray(false, n);
        for (int32_t i = 0; i < n; ++i)
            size.ArrayAppend(PDFObj::NewInt(sampleMode));
        function.DictSet(PDFKey("Size"), size, true);
        function.DictSet(PDFKey("BitsPerSample"), PDFObj::NewInt(8), true);
    }
    space.ArraySet(3, function, true);
    return space;
}

PDFObj PDFMakeProfileDeviceN(const VhICCProfileSpec& spec, VhColorType deviceType, PDFDoc* doc)
{
    if (!doc) VH_THROW_MSG(VhPtrInvalid, "no document for the DeviceN colour space");
    const int32_t n = VhColorTypeChannels(deviceType);
    VhObjectPtr<VhICCProfile> profile(spec.GetProfile(), true);
    if (!profile.Get()) return PDFObj();
    VhObjectPtr<VhTrafo> transform;
    VhColorantTableTag* table = nullptr;
    if (deviceType == VhColorTypeCMY)
        transform =
            VhObjectPtr<VhTrafo>(new VhDefaultColorTrafo(VhColorTypeCMY, VhColorTypeLab), true);
    else if (profile->GetHeader().deviceClass == kLinkClass)
    {
        table = static_cast<VhColorantTableTag*>(profile->FindTag(VhICCSigColorantTableOut, true));
        // Without a table process stays true, so the branch for other colourants can use the table
        // unchecked. At most the first four names are tested: a link with the four process inks
        // and two more still counts as process, and its extra colours come from the table.
        bool process = true;
        for (int32_t k = 0; table && k < 4 && k < table->GetCount(); ++k)
            process = process && IsProcessName(table->GetName(k), k);
        // A link's header names its destination where a profile names its PCS: the colourant
        // values of a link are Lab.
        if (process)
        {
            auto* converter = new VhDefaultColorTrafo(deviceType, VhColorTypeLab);
            transform = VhObjectPtr<VhTrafo>(converter, true);
            for (int32_t k = 0; table && k < table->GetCount(); ++k)
                converter->SetChannelColor(k, table->GetPCSValue(k, VhColorTypeLab));
        }
        else
        {
            // Colourants other than the process inks mix as inks of their own solids.
            auto* inks = new VhSubstractiveInkTrafo;
            transform = VhObjectPtr<VhTrafo>(inks, true);
            for (int32_t k = 0; k < n; ++k)
                inks->AddInk(table->GetPCSValue(k, VhColorTypeLab));
        }
    }
    else
    {
        // The grid matches the sampling that mode 0 chooses below: 3 points up to nine channels, 2
        // from ten on.
        table = static_cast<VhColorantTableTag*>(profile->FindTag(VhICCSigColorantTable, true));
        transform = VhObjectPtr<VhTrafo>(
            profile->CreateDeviceToPCSTrafo(kProfileDeviceNIntent,
                                            n < 10 ? kProfileDeviceNFineGrid : kProfileDeviceNGrid,
                                            nullptr),
            true);
    }

    PDFObj names;
    if (deviceType == VhColorTypeCMY)
        names = doc->ParseObject("[/Cyan /Magenta /Yellow]");
    else
    {
        // The names stay in an array even for one channel, which makes the space a DeviceN unless
        // that single name is All. Without a table the channels are numbered from 1.
        names = doc->NewArray(false, n);
        for (int32_t k = 0; k < n; ++k)
        {
            const VhString name = table ? table->GetName(k) : VhString::Format("Channel %d", k + 1);
            names.ArrayAppend(doc->NewName(false, VhInternString(name, false)));
        }
    }
    PDFObj out, alternate;
    return PDFMakeTintColorSpace(out, transform.Get(), deviceType, VhColorTypeLab, alternate, doc,
                                 names, 0);
}

PDFObj PDFMakeInkDeviceN(const VhRefArray<VhString>& names, const VhRefArray<VhVector>& solids,
                         PDFDoc* doc, VhColorType targetType, int32_t sampleMode)
{
    if (!doc) VH_THROW_MSG(VhPtrInvalid, "no document for the DeviceN colour space");
    // Surplus solids are ignored, but each name needs an entry, if only an empty one, since the
    // loop reads both arrays at the same index.
    if (solids.GetCount() < names.GetCount())
        VH_THROW_MSG(VhIndexError, VhString::Format("%d solid colours for %d inks",
                                                    solids.GetCount(), names.GetCount())
                                       .CStr());
    const VhColorType deviceType = VhColorTypeFromChannelNames(names);
    const int32_t n = names.GetCount();
    const bool cmyk = targetType == VhColorTypeCMYK;
    VhObjectPtr<VhSimpleInkTrafo> simple;
    VhObjectPtr<VhSubstractiveInkTrafo> subtractive;
    // Inks for a CMYK target are mixed from CMYK solids, inks for any other target from Lab
    // solids. Just one of the two pointers is filled, and the same flag must choose it in the loop
    // and in the list.
    if (cmyk)
        simple = VhObjectPtr<VhSimpleInkTrafo>(new VhSimpleInkTrafo, true);
    else
        subtractive = VhObjectPtr<VhSubstractiveInkTrafo>(new VhSubstractiveInkTrafo, true);
    for (int32_t i = 0; i < n; ++i)
    {
        const VhVector solid = InkSolid(names.GetAt(i), solids.GetAt(i));
        if (cmyk)
            simple->AddInk(VhConvertColor(VhColorTypeCMYK, solid));
        else
            subtractive->AddInk(VhConvertColor(VhColorTypeLab, solid));
    }
    VhObjectPtr<VhTrafo> converter(new VhDefaultColorTrafo(0, targetType), true);
    // Colours pass through the ink mixture first and then through the conversion to targetType.
    // The cast gives both arms of the conditional a common pointer type.
    VhObjectPtr<VhTrafoList> list(
        new VhTrafoList(cmyk ? static_cast<VhTrafo*>(simple.Get()) : subtractive.Get(),
                        converter.Get()),
        true);
    PDFObj namesValue;
    // A bare name leads to a Separation space, an array to DeviceN.
    if (n == 1)
        namesValue = doc->NewName(false, VhInternString(names.GetAt(0), false));
    else
    {
        namesValue = doc->NewArray(false, n);
        for (int32_t i = 0; i < n; ++i)
            namesValue.ArrayAppend(doc->NewName(false, VhInternString(names.GetAt(i), false)));
    }
    PDFObj out, alternate;
    return PDFMakeTintColorSpace(out, list.Get(), deviceType, targetType, alternate, doc,
                                 namesValue, sampleMode);
}
