/*
 * Implements the C entry points for ICC profiles, file specs, raw memory and engine-wide options.
 * Handles are bare object pointers, which Spec and Profile cast back before use. Calls into the
 * profile and chain code run inside a try block and answer 0 on success or the code of a caught
 * VhError. The concatenating functions share MakeChain, which owns the list while a lambda fills
 * it. The channel options read and write colourant tables through the same helpers, so both
 * directions agree on key, table and colour space.
 */
#include "AmbriskEngineApi.h"
#include "VhABXTrafo.h"
#include "VhBuffer.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhDensity.h"
#include "VhError.h"
#include "VhFileKind.h"
#include "VhFileSpec.h"
#include "VhGlobalData.h"
#include "VhICCConcatenation.h"
#include "VhICCProfile.h"
#include "VhICCTag.h"
#include "VhICCTagNumeric.h"
#include "VhObjectPtr.h"
#include "VhSafeSave.h"
#include "VhTrafoList.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace
{

VhFileSpec* Spec(VhFileSpecRef ref)
{
    return static_cast<VhFileSpec*>(ref);
}

VhICCProfile* Profile(VhICCProfileRef ref)
{
    return static_cast<VhICCProfile*>(ref);
}

// Hands a finished chain to a new handle, or releases it and answers the error's code.
template <typename Build> int32_t MakeChain(VhTrafoRef* out, Build build)
{
    // This pointer owns the list during the build, so an exception from build releases the
    // half-filled chain. The handle is made with false because the local pointer still has its own
    // hold, which ends on return.
    VhObjectPtr<VhTrafoList> list(new VhTrafoList, true);
    try
    {
        build(list.Get());
        *out = VhABXTrafoNew(list.Get(), false);
        return 0;
    }
    catch (const VhError& error)
    {
        *out = nullptr;
        return error.GetCode();
    }
}

// A bounded copy that always ends in a zero byte within size.
void CopyName(const VhString& text, char* out, int32_t size)
{
    if (!out || size <= 0) return;
    // strncpy writes no zero when the text fills the buffer, so the last byte is set afterwards.
    // With size 4, "abcdef" is first copied as "abcd" and then ends as "abc".
    strncpy(out, text.CStr(), static_cast<size_t>(size));
    out[size - 1] = 0;
}

void WriteTargetText(VhICCProfile& profile, const VhFileSpec& spec)
{
    int32_t size = 0;
    VhICCTag* tag = profile.FindTag(VhICCSigCharTarget, false);
    const uint8_t* data = tag ? tag->GetData(&size, 0) : nullptr;
    size_t length = 0;
    // The tag's size bounds the search for a zero byte, so text without a terminator is taken
    // whole. A missing or empty tag leaves length 0, and the save below then commits with nothing
    // written.
    if (data && size > 0)
        length = strnlen(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
    VhSafeSave save;
    save.Open(spec.GetPath(), spec.GetPath());
    if (length > 0) save.Write(data, length, spec.GetPath());
    save.Commit(spec.GetPath());
}

struct DensityName
{
    const char* prefix;
    int32_t status;
};

// Compared as prefixes from the top, so "Status-T, absolute" also selects VhDensityStatusT. No
// entry is the beginning of another, which makes their order irrelevant; a new entry has to
// preserve that.
constexpr DensityName DensityNames[] = {
    {"Status-A", VhDensityStatusA}, {"Status-E", VhDensityStatusE},
    {"Status-I", VhDensityStatusI}, {"Status-T", VhDensityStatusT},
    {"Status-M", VhDensityStatusM}, {"Maximum-Density", VhDensityStatusMaximum}};

// A new object for a caller across the C interface, which takes null for a failure.
template <class T> T* NewOrNull() noexcept
{
    try
    {
        return new T;
    }
    catch (...)
    {
        return nullptr;
    }
}
} // namespace

extern "C" VhVectorDataSet* VhInitVectorDataSet(VhVectorDataSet* set, int32_t type,
                                                VhSampleFunc sample, void* userData)
{
    if (!set) return nullptr;
    set->type = type;
    set->sampleFunc = sample;
    set->userData = userData;
    return set;
}

extern "C" int32_t VhAmbriskSetOption(const char* key, const char* value)
{
    if (!key) return VhArgErr;
    const VhString text(value ? value : "");
    try
    {
        if (strcmp(key, "OOGColor") == 0 || strcmp(key, "OOGLimit") == 0 ||
            strcmp(key, "OOGMethod") == 0)
        {
            VhGlobalDataSetString(key, text);
            return 0;
        }
        const bool merge = strcmp(key, "CustomRendering1MergeAbsoluteRelative") == 0;
        if (merge || strcmp(key, "CustomRendering1ScaleLuminance") == 0)
        {
            // Both rendering keys write the same two global values, so the later call replaces the
            // earlier one: the merge key stores mode 0, the luminance key mode 1, each with its
            // text as the factor.
            VhGlobalDataSetLong("CustomIntent0/mode", merge ? 0 : 1);
            VhGlobalDataSetString("CustomIntent0/factor", text);
            return 0;
        }
        if (strcmp(key, "DensityMode") == 0)
        {
            for (const DensityName& name : DensityNames)
            {
                if (strncmp(text.CStr(), name.prefix, strlen(name.prefix)) != 0) continue;
                VhSetDensityStatus(name.status);
                return 0;
            }
        }
        // A DensityMode value that matches no prefix, the empty text included, also ends here,
        // with the density status unchanged.
        return VhArgErr;
    }
    catch (const VhError& error)
    {
        return error.GetCode();
    }
}

extern "C" int32_t VhGetICCProfileTrafo(VhTrafoRef* out, VhICCProfileRef profile, int32_t toPCS,
                                        int32_t intent)
{
    if (!out || !profile) return VhArgErr;
    try
    {
        // The new transform is handed over to the handle, hence the true. A nonzero toPCS leads
        // from device values to the PCS, zero leads back.
        VhTrafo* trafo =
            toPCS ? Profile(profile)->CreateDeviceToPCSTrafo(intent, VhICCOwnTables, nullptr)
                  : Profile(profile)->CreatePCSToDeviceTrafo(intent);
        *out = VhABXTrafoNew(trafo, true);
        return 0;
    }
    catch (const VhError& error)
    {
        *out = nullptr;
        return error.GetCode();
    }
}

extern "C" int32_t VhConcatICCProfileRefs(VhTrafoRef* out, int32_t count,
                                          const VhICCProfileRef* profiles, const int32_t* intents)
{
    if (!out) return VhArgErr;
    if (!profiles) return VhArgErr;
    return MakeChain(out,
                     [&](VhTrafoList* list)
                     {
                         // std::max gives an empty array for a negative count, which would
                         // otherwise turn into a huge unsigned size.
                         std::vector<VhICCProfile*> chain(std::max(count, 0));
                         for (int32_t i = 0; i < count; ++i)
                             chain[i] = Profile(profiles[i]);
                         VhICCConcatenate(list, count, chain.data(), intents, 0);
                     });
}

extern "C" int32_t VhConcatICCProfiles(VhTrafoRef* out, int32_t count, const VhFileSpecRef* specs,
                                       const int32_t* intents)
{
    return VhConcatICCProfilesEx(out, 0, 0, count, specs, intents);
}

extern "C" int32_t VhConcatICCProfilesEx(VhTrafoRef* out, int32_t srcType, int32_t dstType,
                                         int32_t count, const VhFileSpecRef* specs,
                                         const int32_t* intents)
{
    if (!out) return VhArgErr;
    return MakeChain(
        out,
        [&](VhTrafoList* list)
        {
            const auto src = static_cast<VhColorType>(srcType);
            const auto dst = static_cast<VhColorType>(dstType);
            // This goes in before the profiles because the list runs in order and the caller's
            // type belongs at its input. A zero srcType leaves the input as the profiles give it.
            if (src) list->Append(new VhDefaultColorTrafo(src, src), true);
            std::vector<const VhFileSpec*> files;
            if (specs)
            {
                files.resize(std::max(count, 0));
                for (int32_t i = 0; i < count; ++i)
                    files[i] = Spec(specs[i]);
            }
            VhICCConcatenateFiles(list, count, specs ? files.data() : nullptr, intents, 0);
            const VhColorType chainType = list->GetDstType(src);
            if (dst == 0 || dst == chainType) return;
            // A conversion can be added only between CIE colour types. A chain ending in XYZ can
            // be extended to Lab, while one ending in CMYK and asked for Lab throws, which
            // MakeChain turns into an error code and a null handle.
            if (!VhIsCIEColorType(dst) || !VhIsCIEColorType(chainType))
                throw VhError(VhWrongDataType,
                              (VhString("The chain ends in ") + VhColorTypeName(chainType) +
                               ", which cannot be turned into " + VhColorTypeName(dst))
                                  .CStr(),
                              "AmbriskCMM", 0);
            list->Append(new VhDefaultColorTrafo(0, dst), true);
        });
}

extern "C" VhFileSpecRef VhNewFileSpecRef(void)
{
    return NewOrNull<VhFileSpec>();
}

extern "C" void VhFreeFileSpecRef(VhFileSpecRef spec)
{
    delete Spec(spec);
}

extern "C" VhFileSpecRef VhName2FileSpec(VhFileSpecRef spec, const char* path)
{
    if (!spec) return nullptr;
    VhString text(path ? path : "");
    // A single invalid UTF-8 sequence makes the whole path count as Latin-1. A lone byte E9, for
    // example, becomes the two bytes C3 A9.
    if (text.CountUTF8Errors() > 0) text = text.Latin1ToUTF8();
    Spec(spec)->SetPath(text);
    return spec;
}

extern "C" void VhFileSpec2Name(VhFileSpecRef spec, char* out, int32_t size)
{
    CopyName(spec ? Spec(spec)->GetFileName() : VhString(), out, size);
}

extern "C" void VhFileSpec2FullName(VhFileSpecRef spec, char* out, int32_t size)
{
    CopyName(spec ? Spec(spec)->GetPath() : VhString(), out, size);
}

extern "C" VhICCProfileRef VhNewICCProfileRef(void)
{
    return NewOrNull<VhICCProfile>();
}

extern "C" void VhFreeICCProfileRef(VhICCProfileRef profile)
{
    if (profile) Profile(profile)->Release();
}

extern "C" int32_t VhReadProfile(VhICCProfileRef profile, VhFileSpecRef spec)
{
    if (!profile || !spec) return VhArgErr;
    try
    {
        Profile(profile)->ReadFile(*Spec(spec), VhICCReadAll);
        return 0;
    }
    catch (const VhError& error)
    {
        return error.GetCode();
    }
}

extern "C" int32_t VhWriteProfile(VhICCProfileRef profile, VhFileSpecRef spec, int32_t flags)
{
    if (!profile || !spec) return VhArgErr;
    try
    {
        // This is the caller's own object, not a copy, so the description set below stays in it
        // after the file is written.
        VhICCProfile& p = *Profile(profile);
        const VhFileSpec& file = *Spec(spec);
        if (file.GetFileKind() == VhFileKindText)
        {
            WriteTargetText(p, file);
            return 0;
        }
        // A profile is named as its file, without the extension a user never reads as a name.
        p.SetDescriptionTag(file.GetBaseName());
        // Version 2 wins if both flags are set; with neither, 0 is passed.
        const int32_t version = (flags & VhICCWriteVersion2)   ? VhICCWriteVersion2
                                : (flags & VhICCWriteVersion4) ? VhICCWriteVersion4
                                                               : 0;
        p.WriteFile(file, version, false);
        return 0;
    }
    catch (const VhError& error)
    {
        return error.GetCode();
    }
}

extern "C" int32_t VhWriteProfileToMemory(VhICCProfileRef profile, void* buffer, uint32_t size,
                                          uint32_t* written)
{
    if (!profile) return VhArgErr;
    // A null buffer with a written pointer asks just for the length, so a caller can size the
    // buffer first and call again. The profile is serialized anew by each such call.
    if (!buffer && !written) return 0;
    try
    {
        VhObjectPtr<VhBuffer> stream(new VhBuffer, true);
        Profile(profile)->Write(*stream, 0, false);
        uint32_t length = 0;
        const uint8_t* data = stream->GetData(&length);
        // The length is reported before the size check, so a caller with too little room learns
        // what is needed: for 4000 bytes and a size of 1000, written becomes 4000 and the buffer
        // stays untouched.
        if (written) *written = length;
        if (!buffer) return 0;
        if (length > size) return VhBufferTooSmall;
        if (length > 0) memcpy(buffer, data, length);
        return 0;
    }
    catch (const VhError& error)
    {
        return error.GetCode();
    }
}

extern "C" int32_t VhReadProfileFromMemory(VhICCProfileRef profile, const void* data, int32_t size)
{
    // A negative size has to be refused before the cast below, which would turn -1 into
    // 4294967295.
    if (!profile || !data || size < 0) return VhArgErr;
    try
    {
        VhObjectPtr<VhBuffer> stream(new VhBuffer(data, static_cast<uint32_t>(size)), true);
        Profile(profile)->Read(*stream, VhICCReadAll);
        return 0;
    }
    catch (const VhError& error)
    {
        return error.GetCode();
    }
}

extern "C" void* VhNewMemory(int32_t size)
{
    // A negative size counts as 0, for which operator new still returns a pointer. The block must
    // go back through VhFreeMemory, since operator new does not pair with free.
    return ::operator new(static_cast<size_t>(std::max(size, 0)));
}

extern "C" void VhFreeMemory(void* block)
{
    ::operator delete(block);
}

namespace
{
// A channel-information key: side and colourant number; false for another key.
bool ParseChannelKey(const char* key, bool& destination, int32_t& channel)
{
    static constexpr char Source[] = "ChannelInfo";
    static constexpr char Destination[] = "DstChannelInfo";
    const char* number = nullptr;
    // Taking 1 off sizeof drops the terminating zero, so only the beginning of the key is compared
    // and the number may follow. "DstChannelInfo2" gives the destination side and channel 2.
    if (strncmp(key, Destination, sizeof Destination - 1) == 0)
    {
        destination = true;
        number = key + sizeof Destination - 1;
    }
    else if (strncmp(key, Source, sizeof Source - 1) == 0)
    {
        destination = false;
        number = key + sizeof Source - 1;
    }
    else
        return false;
    channel = VhString(number).ToLong();
    return true;
}

// The colourant table of a side: 'clot' serves the destination side, for names only in device
// links; 'clrt' serves the rest. Null when the profile has none.
VhColorantTableTag* ColorantTable(VhICCProfile& profile, bool destination, bool forName)
{
    const bool link = profile.GetHeader().deviceClass == VhICCClassLink;
    // In a device link the destination side reads 'clot' for names and values alike. In another
    // profile a destination value comes from 'clot' but its name from 'clrt', so one request can
    // use two different tables.
    const bool out = destination && (link || !forName);
    VhICCTag* tag = profile.FindTag(out ? VhICCSigColorantTableOut : VhICCSigColorantTable);
    return tag ? static_cast<VhColorantTableTag*>(tag->CastTo("VhColorantTableTag")) : nullptr;
}

// Name, colour-type name and values, separated by ',' or ';'; empty pieces stay in place.
std::vector<std::string> SplitValue(const char* value)
{
    // Starting with one empty piece gives even an empty value one token. "Cyan,,50 0 0" becomes
    // "Cyan", an empty piece and "50 0 0", so the numbers keep index 2.
    std::vector<std::string> tokens(1);
    for (const char* c = value; *c; ++c)
    {
        if (*c == ',' || *c == ';')
            tokens.emplace_back();
        else
            tokens.back() += *c;
    }
    return tokens;
}

// Colourant tables hold their values in the PCS, Lab for device links.
VhColorType ColorantPCS(VhICCProfile& profile)
{
    // The pcs field of a device link names its output colour space, such as CMYK, and so cannot
    // tell the type of the table's values. Lab is also the fallback for other headers whose field
    // is no CIE type.
    const VhICCHeader& header = profile.GetHeader();
    const auto pcs = static_cast<VhColorType>(header.pcs);
    return header.deviceClass == VhICCClassLink || !VhIsCIEColorType(pcs) ? VhColorTypeLab : pcs;
}
} // namespace

extern "C" int32_t VhGetProfileOption(VhICCProfileRef profile, const char* key, char* answer,
                                      int32_t size)
{
    if (!key || !*key) return 0;
    if (!profile) return VhArgErr;
    bool destination = false;
    int32_t channel = 0;
    if (!ParseChannelKey(key, destination, channel)) return VhArgErr;
    try
    {
        VhICCProfile& p = *Profile(profile);
        VhColorantTableTag* names = ColorantTable(p, destination, true);
        VhString name;
        if (names && channel >= 0 && channel < names->GetCount()) name = names->GetName(channel);
        // The general channel name of the colour space steps in when there is no table, the
        // channel is outside it or its name is empty. If that is empty too, the answer is
        // VhArgErr.
        if (name.IsEmpty())
        {
            const VhICCHeader& header = p.GetHeader();
            name = VhColorChannelName(
                static_cast<VhColorType>(destination ? header.pcs : header.colorSpace), channel, 1);
        }
        if (name.IsEmpty()) return VhArgErr;
        VhString text;
        VhColorantTableTag* values = ColorantTable(p, destination, false);
        if (values && channel >= 0 && channel < values->GetCount())
        {
            const VhVector pcs = values->GetPCSValue(channel, ColorantPCS(p));
            text =
                name + "," + VhColorTypeName(pcs.GetType()) + "," + VhFormatColor(pcs, nullptr, 0);
        }
        if (!answer || size <= 0) return 0;
        // Equality counts as too small to keep a byte for the terminating zero: a text of 20
        // characters needs a size of 21.
        if (text.Length() >= size) return VhBufferTooSmall;
        strncpy(answer, text.CStr(), static_cast<size_t>(size));
        return 0;
    }
    catch (const VhError& error)
    {
        return error.GetCode();
    }
}

extern "C" int32_t VhSetProfileOption(VhICCProfileRef profile, const char* key, const char* value)
{
    if (!key || !*key) return 0;
    if (!profile) return VhArgErr;
    bool destination = false;
    int32_t channel = 0;
    if (!ParseChannelKey(key, destination, channel)) return VhArgErr;
    try
    {
        VhICCProfile& p = *Profile(profile);
        const std::vector<std::string> tokens = SplitValue(value ? value : "");
        const auto token = [&](size_t i)
        { return i < tokens.size() ? VhString(tokens[i].c_str()) : VhString(); };
        VhColorantTableTag* names = ColorantTable(p, destination, true);
        const VhString name = token(0);
        if (!name.IsEmpty() && names && channel >= 0 && channel < names->GetCount())
            names->SetName(channel, name);
        const VhString typeName = token(1);
        const VhString numbers = token(2);
        VhColorantTableTag* values = ColorantTable(p, destination, false);
        // The name has already been set here, so a value such as "Cyan" renames the channel and
        // keeps its colour. A channel outside the table is skipped, not reported.
        if (typeName.IsEmpty() || numbers.IsEmpty() || !values || channel < 0 ||
            channel >= values->GetCount())
            return 0;
        VhVector color;
        color.Parse(numbers);
        color.SetType(typeName.ToFourCC());
        // The colour may arrive in another type; converting it to ColorantPCS stores it in the
        // type that VhGetProfileOption reads the table with.
        values->SetPCSValue(channel, VhConvertColor(ColorantPCS(p), color));
        return 0;
    }
    catch (const VhError& error)
    {
        return error.GetCode();
    }
}
