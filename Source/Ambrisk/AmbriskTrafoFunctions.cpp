/*
 * Creates, joins, queries, applies and frees transform handles for the C interface. A handle wraps
 * one transform, reached through VhABXTrafoOf and VhABXTrafoGet; functions that create a handle
 * answer null on failure. Colour exceptions form a new chain around a link, while the replacement
 * options change a handle in place by putting a replacement transform around what it holds. The
 * handle stays the same for the caller throughout.
 */
#include "AmbriskEngineApi.h"
#include "VhABXTrafo.h"
#include "VhCallbackTrafo.h"
#include "VhColorException.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhObjectPtr.h"
#include "VhRefArray.h"
#include "VhReplaceColorTrafo.h"
#include "VhTrafoList.h"

#include <cstring>
#include <memory>

namespace
{
// The answer for a handle that holds no transform.
constexpr int32_t EmptyHandle = 45;

// A colour of the replacement texts: a colour-type name and one number per channel; empty when
// the name is unknown or a number is missing.
VhVector ReadColor(const VhRefArray<VhString>& tokens, int32_t& next)
{
    if (next >= tokens.GetCount()) return VhVector();
    const VhString name = tokens.GetAt(next++);
    const VhColorType type = VhColorTypeFromName(name);
    // Turning the type back into its name and comparing accepts only the exact spelling, even
    // where the lookup itself is more lenient.
    if (type == 0 || VhColorTypeName(type) != name) return VhVector();
    const int32_t channels = VhColorTypeChannels(type);
    if (channels <= 0 || next + channels > tokens.GetCount())
    {
        // Moving the cursor to the end makes the reads that follow fail too, so leftover numbers
        // are not taken for a colour. "CMYK 0 0 0" needs 1 + 4 tokens but has 4, and gives an
        // empty colour.
        next = tokens.GetCount();
        return VhVector();
    }
    VhVector color(channels, type);
    for (int32_t c = 0; c < channels; ++c)
        color[c] = tokens.GetAt(next++).ToDouble();
    VhLimitColor(color, 0.0);
    return color;
}

// The replacement transform of the handle, made around the handle's transform when it is none.
VhReplaceColorTrafo* ReplaceTrafo(VhABXTrafo* handle)
{
    auto* replace = static_cast<VhReplaceColorTrafo*>(VhABXTrafoGet(handle, "VhReplaceColorTrafo"));
    if (replace) return replace;
    // The wrapper is built while the handle still holds the old transform, hence the false, and
    // then takes its place. Later calls find this wrapper by its class name, so replacements
    // gather in one object instead of nesting.
    replace = new VhReplaceColorTrafo(handle->m_Trafo, false);
    VhABXTrafoSet(handle, replace, true);
    return replace;
}

int32_t AddReplacement(VhABXTrafo* handle, const char* value, int32_t colorCount)
{
    VhRefArray<VhString> tokens;
    VhString(value ? value : "").Tokenize(tokens, " \t\r\n");
    int32_t next = 0;
    VhVector colors[4];
    for (int32_t i = 0; i < colorCount; ++i)
        colors[i] = ReadColor(tokens, next);
    int32_t kind = 0;
    double tolerance = 1.0;
    // Keyword and value pairs follow the colours, and unknown keywords are skipped with their
    // value. "RGB 1 0 0 CMYK 0 1 1 0 Mode 1 Tolerance 2" has 13 tokens: the colours end at index
    // 9, then kind becomes 1 and tolerance 2.
    for (; next + 1 < tokens.GetCount(); next += 2)
    {
        if (tokens.GetAt(next).CompareNoCase("Mode") == 0)
            kind = tokens.GetAt(next + 1).ToLong();
        else if (tokens.GetAt(next).CompareNoCase("Tolerance") == 0)
            tolerance = tokens.GetAt(next + 1).ToDouble();
    }
    // Tested before ReplaceTrafo, so a text with a missing or unreadable colour leaves the
    // handle's transform as it was.
    for (int32_t i = 0; i < colorCount; ++i)
        if (colors[i].GetSize() == 0) return VhArgErr;
    VhReplaceColorTrafo* replace = ReplaceTrafo(handle);
    if (kind != VhReplaceColorTrafo::ListBypass && kind != VhReplaceColorTrafo::ListInput &&
        kind != VhReplaceColorTrafo::ListOutput)
        VH_THROW_MSG(VhArgErr, "A colour replacement's mode is 1, 2 or 4");
    if (colorCount == 2)
        replace->AddReplacement(colors[0], colors[1], kind, tolerance);
    else
        replace->AddGradientReplacement(colors[0], colors[1], colors[2], colors[3], kind,
                                        tolerance);
    return 0;
}
} // namespace

extern "C" VhTrafoRef VhNewVhTrafoRef(void)
{
    try
    {
        return VhABXTrafoNew(new VhTrafo, true);
    }
    catch (...)
    {
        return nullptr;
    }
}

extern "C" VhTrafoRef VhNewCustomTrafoRef(int32_t srcDim, int32_t dstDim, int32_t srcType,
                                          int32_t dstType, VhTrafoFunc func, void* userData)
{
    try
    {
        return VhABXTrafoNew(new VhCallbackTrafo(srcDim, dstDim, static_cast<VhColorType>(srcType),
                                                 static_cast<VhColorType>(dstType), func, userData),
                             true);
    }
    catch (...)
    {
        return nullptr;
    }
}

extern "C" void VhFreeVhTrafoRef(VhTrafoRef trafo)
{
    delete VhABXTrafoOf(trafo);
}

// Linearizations and links are transform handles: one free function serves them all.
extern "C" void VhFreeVhLinearizationRef(VhTrafoRef) __attribute__((alias("VhFreeVhTrafoRef")));
// The alias attribute requires its target to be defined in this same translation unit, so these
// lines have to stay with VhFreeVhTrafoRef.
extern "C" void VhFreeVhLink8Ref(VhTrafoRef) __attribute__((alias("VhFreeVhTrafoRef")));
extern "C" void VhFreeVhLink16Ref(VhTrafoRef) __attribute__((alias("VhFreeVhTrafoRef")));

extern "C" VhTrafoRef VhConcatenateTrafos(VhTrafoRef t1, VhTrafoRef t2, VhTrafoRef t3,
                                          VhTrafoRef t4, VhTrafoRef t5, VhTrafoRef t6)
{
    try
    {
        // The false leaves the transforms with their handles too, so the caller still frees each
        // input handle as well as the new one.
        auto* list = new VhTrafoList(
            VhABXTrafoGet(VhABXTrafoOf(t1)), VhABXTrafoGet(VhABXTrafoOf(t2)),
            VhABXTrafoGet(VhABXTrafoOf(t3)), VhABXTrafoGet(VhABXTrafoOf(t4)),
            VhABXTrafoGet(VhABXTrafoOf(t5)), VhABXTrafoGet(VhABXTrafoOf(t6)), false);
        return VhABXTrafoNew(list, true);
    }
    catch (...)
    {
        return nullptr;
    }
}

extern "C" int32_t VhGetTrafoSrcDim(VhTrafoRef trafo)
{
    VhTrafo* t = VhABXTrafoGet(VhABXTrafoOf(trafo));
    return t ? t->GetSrcDim() : 0;
}

extern "C" int32_t VhGetTrafoDstDim(VhTrafoRef trafo)
{
    VhTrafo* t = VhABXTrafoGet(VhABXTrafoOf(trafo));
    return t ? t->GetDstDim(0) : 0;
}

extern "C" int32_t VhGetTrafoSrcType(VhTrafoRef trafo)
{
    VhTrafo* t = VhABXTrafoGet(VhABXTrafoOf(trafo));
    return t ? static_cast<int32_t>(t->GetSrcType()) : 0;
}

extern "C" int32_t VhGetTrafoDstType(VhTrafoRef trafo)
{
    VhTrafo* t = VhABXTrafoGet(VhABXTrafoOf(trafo));
    return t ? static_cast<int32_t>(t->GetDstType(0)) : 0;
}

extern "C" int32_t VhDoTrafo(VhTrafoRef trafo, const double* in, double* out)
{
    VhTrafo* t = VhABXTrafoGet(VhABXTrafoOf(trafo));
    if (!t || !in || !out) return VhArgErr;
    try
    {
        const VhVector input(t->GetSrcDim(), t->GetSrcType(), in);
        const VhVector result = t->Apply(input);
        // The caller sizes out by VhGetTrafoDstDim, so a result of another length is refused
        // before the copy could write past that size.
        if (result.GetSize() != t->GetDstDim(0))
            throw VhError(VhDimMismatch, "VhDimMismatch", "AmbriskTrafo", 0);
        if (result.GetSize() > 0) memcpy(out, result.GetData(), sizeof(double) * result.GetSize());
        return 0;
    }
    catch (const VhError& error)
    {
        return error.GetCode();
    }
}

extern "C" VhTrafoRef VhNewExceptionTrafoRef(VhTrafoRef trafo, int32_t flags,
                                             double tolerancePercent, const char* definitions)
{
    VhTrafo* link = VhABXTrafoGet(VhABXTrafoOf(trafo));
    if (!link) return nullptr;
    try
    {
        VhObjectPtr<VhColorException> exception(
            new VhColorException(link->GetSrcType(), link->GetDstType(0)), true);
        exception->SetFlags(static_cast<uint32_t>(flags));
        // The tolerance arrives in percent: 5 is stored as 0.05.
        exception->SetTolerance(tolerancePercent * 0.01);
        exception->SetParameters(definitions ? definitions : "");
        // The feeder hands each input colour to the exception as the source of the link's result.
        VhObjectPtr<VhTrafoList> chain(
            new VhTrafoList(new VhSetRefVectorTrafo(exception.Get(), false), nullptr, nullptr,
                            nullptr, nullptr, nullptr, true),
            true);
        // The order matters: the feeder has to see the colour before the link changes it, and the
        // exception acts on the link's result. Link and exception are appended with false because
        // the caller's handle and the local pointer hold them.
        chain->Append(link, false);
        chain->Append(exception.Get(), false);
        return VhABXTrafoNew(chain.Get(), false);
    }
    catch (...)
    {
        return nullptr;
    }
}

extern "C" int32_t VhSetTrafoOption(VhTrafoRef trafo, const char* key, const char* value)
{
    if (!key || !*key) return 0;
    VhABXTrafo* handle = VhABXTrafoOf(trafo);
    if (!handle) return VhArgErr;
    const VhString name(key);
    const bool mode = name.CompareNoCase("ReplaceMode") == 0;
    const bool spot = name.CompareNoCase("ReplaceSpot") == 0;
    const bool gradient = name.CompareNoCase("ReplaceGradient") == 0;
    // Unknown keys are ignored with 0 before the transform is looked at, so EmptyHandle is
    // answered only for the three replacement keys.
    if (!mode && !spot && !gradient) return 0;
    if (!handle->m_Trafo) return EmptyHandle;
    try
    {
        if (spot) return AddReplacement(handle, value, 2);
        if (gradient) return AddReplacement(handle, value, 4);
        const VhString text(value ? value : "");
        // An empty or null value sets all eight low flag bits; "6" sets just the bits 2 and 4.
        ReplaceTrafo(handle)->SetFlags(text.IsEmpty() ? 255u
                                                      : static_cast<uint32_t>(text.ToLong()));
        return 0;
    }
    catch (const VhError& error)
    {
        return error.GetCode();
    }
}
