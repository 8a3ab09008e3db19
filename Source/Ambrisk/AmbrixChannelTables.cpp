/*
 * Writes the colorant table for one side of an ICC profile, which gives each ink channel a name
 * and a colour. A table found in the side's own profile is cloned as the starting point, otherwise
 * a new one is made, and then the channel options overwrite single entries. A channel that is
 * written without stated values gets its colour from a transform, which is chosen when it is first
 * needed. A side whose colour type is not an n-colour type is left without a table.
 */
#include "AmbrixProfiler.h"

#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhICCTag.h"
#include "VhICCTagNumeric.h"
#include "VhObjectPtr.h"

#include <vector>

namespace
{
constexpr uint32_t kInputTable = VhFourCC("clrt");
constexpr uint32_t kOutputTable = VhFourCC("clot");

// Strips blanks and tabs only. A text made of nothing else becomes empty, because the second loop
// stops where the first one ended.
VhString Trimmed(const VhString& text)
{
    const char* begin = text.CStr();
    const char* end = begin + text.Length();
    while (begin < end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t'))
        --end;
    return VhString(begin, int32_t(end - begin));
}

// Name, colour type and values of a channel text; empty fields keep their place.
struct ChannelText
{
    VhString name;
    VhString type;
    VhString values;
};

// Only the first two commas or semicolons separate; everything after them belongs to the values.
// "Cyan, Lab ; 55 -37 -50" gives "Cyan", "Lab" and "55 -37 -50". The loop runs up to and including
// the end position, which closes the last field, so plain "Cyan" gives a name and two empty
// fields.
ChannelText SplitChannelText(const VhString& text)
{
    VhString fields[3];
    int32_t field = 0;
    const char* start = text.CStr();
    const char* end = start + text.Length();
    for (const char* p = start; p <= end; ++p)
        if (p == end || ((*p == ',' || *p == ';') && field < 2))
        {
            fields[field++] = Trimmed(VhString(start, int32_t(p - start)));
            start = p + 1;
            if (field == 3) break;
        }
    return {fields[0], fields[1], fields[2]};
}

// The colour that a channel text states: its type's first four characters, blank padded, and one
// number per channel.
VhVector StatedColor(const ChannelText& text, const VhString& key)
{
    char signature[5] = {' ', ' ', ' ', ' ', 0};
    for (int32_t i = 0; i < 4 && i < text.type.Length(); ++i)
        signature[i] = text.type.CStr()[i];
    const VhColorType type = VhFourCC(signature);
    const int32_t channels = VhColorTypeChannels(type);
    VhRefArray<VhString> numbers;
    text.values.Tokenize(numbers, " \t");
    // An unknown colour type and a wrong number of values end in the same error. Past this check
    // there is exactly one number for each channel that the loop below fills.
    if (channels <= 0 || numbers.GetCount() != channels)
        VH_THROW_MSG(VhArgErr, VhString::Format("\"%s\" states %d values for the colour type "
                                                "\"%s\", which takes %d",
                                                key.CStr(), numbers.GetCount(),
                                                text.type.CStr(), channels)
                                   .CStr());
    VhVector color(channels, type);
    for (int32_t i = 0; i < channels; ++i)
        color[i] = numbers.GetAt(i).ToDouble();
    return color;
}

// A storage type of 0 means that no fixed space applies, and the colour is kept in the type it
// has.
VhVector StoredAs(VhColorType storage, const VhVector& color)
{
    if (storage == 0 || color.GetType() == storage) return color;
    VhVector out;
    return VhConvertColor(out, storage, color);
}
} // namespace

// Reads the colour spaces from the header of the target, so that header must be complete before
// the call. For the output side the space comes from the pcs field, which in a device link holds
// the destination's device space.
void AmbrixProfiler::WriteChannelTables(VhICCProfile& target, VhICCProfile* sideProfile,
                                        VhTrafo* sideTrafo, bool outputSide)
{
    const VhICCHeader header = static_cast<const VhICCProfile&>(target).GetHeader();
    const VhColorType side = VhColorType(outputSide ? header.pcs : header.colorSpace);
    if (!VhIsNColorType(side)) return;
    const int32_t n = VhColorTypeChannels(side);
    const bool link = header.deviceClass == VhICCClassLink;
    // Colourant values belong in the profile's connection space; a link stores Lab.
    const VhColorType pcs = VhColorType(header.pcs);
    const VhColorType storage = link ? VhColorTypeLab : VhIsCIEColorType(pcs) ? pcs : 0;
    const uint32_t signature = outputSide ? kOutputTable : kInputTable;

    VhObjectPtr<VhColorantTableTag> table;
    // Marks the channels that already have an entry; these are skipped later unless an option text
    // names them.
    std::vector<bool> done(size_t(n), false);
    // The input signature is looked up for the output side too, since a profile describes its own
    // device channels under it. The clone gets the signature of the requested side further down.
    VhICCTag* given = sideProfile ? sideProfile->FindTag(kInputTable, true) : nullptr;
    if (given && given->CastTo("VhColorantTableTag"))
    {
        // The changes go into a clone, so the tag inside the side profile keeps its colours and
        // signature.
        VhObjectPtr<VhICCTag> clone(given->Clone(), true);
        table = VhObjectPtr<VhColorantTableTag>(
            static_cast<VhColorantTableTag*>(clone->CastTo("VhColorantTableTag")));
        const VhICCHeader& sideHeader = static_cast<const VhICCProfile&>(*sideProfile).GetHeader();
        const VhColorType sidePCS = sideHeader.deviceClass == VhICCClassLink
                                        ? VhColorTypeLab
                                        : VhColorType(sideHeader.pcs);
        for (int32_t i = 0; i < n; ++i)
        {
            // Colours are read in the side profile's connection space and put back in the
            // target's, so XYZ entries become Lab when the target is a link.
            table->SetPCSValue(i, StoredAs(storage, table->GetPCSValue(i, sidePCS)));
            done[size_t(i)] = true;
        }
        table->SetSignature(signature);
    }
    else
    {
        table = VhObjectPtr<VhColorantTableTag>(new VhColorantTableTag(signature), true);
        table->SetCount(n);
    }

    VhObjectPtr<VhTrafo> toPCS;
    // Tries the side's profile, the transform handed in, the target's own tables if its connection
    // space is a CIE one, and last a default conversion to Lab. The result stays in toPCS, so the
    // choice is made once however many channels ask for it.
    const auto channelTrafo = [&]() -> VhTrafo* {
        if (toPCS.Get()) return toPCS.Get();
        if (sideProfile)
            toPCS = VhObjectPtr<VhTrafo>(
                sideProfile->CreateDeviceToPCSTrafo(1, VhICCOwnTables, nullptr), true);
        if (!toPCS.Get() && sideTrafo) toPCS = VhObjectPtr<VhTrafo>(sideTrafo);
        if (!toPCS.Get() && VhIsCIEColorType(pcs))
            toPCS = VhObjectPtr<VhTrafo>(target.CreateDeviceToPCSTrafo(1, VhICCOwnTables, nullptr),
                                         true);
        if (!toPCS.Get())
            toPCS = VhObjectPtr<VhTrafo>(new VhDefaultColorTrafo(side, VhColorTypeLab), true);
        return toPCS.Get();
    };

    const char* prefix = outputSide ? "DstChannelInfo" : "ChannelInfo";
    for (int32_t i = 0; i < n; ++i)
    {
        const VhString key = VhString::Format("%s%d", prefix, i);
        const VhString text = GetOption(key, "");
        // A copied entry survives only without an option text. Any text rewrites the whole entry:
        // if it states just a name, the colour is computed anew from the transform and not taken
        // from the copied table.
        if (text.IsEmpty() && done[size_t(i)]) continue;
        const ChannelText parts = SplitChannelText(text);
        VhVector color;
        if (!parts.values.IsEmpty())
            color = StatedColor(parts, key);
        else
            color = channelTrafo()->Apply(VhChannelColor(side, i));
        VhString name = parts.name;
        // The name falls back from the stated one to a name derived from the colour and then to a
        // number. Option keys count from 0 but these names from 1, so "ChannelInfo0" belongs to
        // "Channel 1".
        if (name.IsEmpty()) name = VhColorNameOf(color);
        if (name.IsEmpty()) name = VhString::Format("Channel %d", i + 1);
        table->SetName(i, name);
        table->SetPCSValue(i, StoredAs(storage, color));
        done[size_t(i)] = true;
    }
    target.AddTag(table.Get(), false);
}
