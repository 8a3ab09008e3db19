/*
 * Answers questions about colour types, such as class, channel count, names, ranges and kinship,
 * from one constant table. Types outside the table are recognised by an "mc" or "nm" prefix with
 * the channel count coded in base 36 behind it. Lookups by type go through a hash index built on
 * first use, while lookups by name walk the table in its order. Most public functions rest on the
 * class, channel and bounds lookups, so a new type needs its table entry first and then a look at
 * the explicit type lists further down.
 */
#include "VhColors.h"

#include "VhError.h"
#include "VhString.h"
#include "VhVector.h"

#include <array>
#include <cstddef>
#include <initializer_list>

namespace
{
// The classes are colour types themselves and have table entries with 0 channels whose class is
// the entry itself. VhColorTypeClass of a class therefore returns that class.
constexpr VhColorType CIE = VhColorClassCIE;
constexpr VhColorType DCS = VhColorClassDevice;
constexpr VhColorType OTHR = VhColorClassOther;
constexpr VhColorType NORM = VhColorClassNorm;

// One row of the type table. Bounds left out of a row are zero, so a row must spell out those of
// all its channels, up to four.
struct ColorTypeEntry
{
    VhColorType type;
    VhColorType colorClass;
    int32_t channels;
    const char* name;
    // Bounds of channels 0..3; a type with more channels uses those of channel 0 for all.
    double low[4];
    double high[4];
    // The single scale for the whole type that VhColorTypeScale reports, apart from the channel
    // bounds: Lab has 256, the width of -128..128, although L only reaches 100.
    double scale;
};

// Half-width of the nominal a and b ranges; the ICC encodings end a little lower, see ChannelMax.
constexpr double kAb = 128.0;

// In the order of the name lookup: where several names match a text, the first entry wins.
constexpr ColorTypeEntry kColorTypes[] = {
    {CIE, CIE, 0, "CIESpace", {}, {}, 100},
    {DCS, DCS, 0, "DevSpace", {}, {}, 100},
    {NORM, NORM, 0, "NormSpace", {}, {}, 1},
    {OTHR, OTHR, 0, "OtherSpace", {}, {}, 100},
    {VhColorTypeRefl, CIE, 36, "Remission", {0, 0, 0, 0}, {2, 2, 2, 2}, 2},
    {VhColorTypeEmis, CIE, 36, "Emission", {0, 0, 0, 0}, {2000, 2000, 2000, 2000}, 2000},
    {VhColorTypeTran, CIE, 36, "Transmission", {0, 0, 0, 0}, {2, 2, 2, 2}, 2},
    {VhColorTypeKelv, CIE, 1, "Kelvin", {1000}, {30000}, 30000},
    {VhColorTypeLabX, CIE, 4, "LabX", {0, -kAb, -kAb, 0}, {100, kAb, kAb, 100}, 256},
    {VhColorTypeXYZ, CIE, 3, "XYZ", {0, 0, 0}, {200, 200, 200}, 200},
    {VhColorTypeLab, CIE, 3, "Lab", {0, -kAb, -kAb}, {100, kAb, kAb}, 256},
    {VhColorTypeLuv, CIE, 3, "Luv", {0, -kAb, -kAb}, {100, kAb, kAb}, 256},
    {VhColorTypeYxy, CIE, 3, "Yxy", {0, 0, 0}, {200, 1, 1}, 200},
    {VhColorTypeRGB, DCS, 3, "RGB", {0, 0, 0}, {255, 255, 255}, 255},
    {VhColorTypeGray, DCS, 1, "GRAY", {0}, {100}, 100},
    {VhColorTypeHSV, DCS, 3, "HSV", {0, 0, 0}, {360, 100, 100}, 360},
    {VhColorTypeHLS, DCS, 3, "HLS", {0, 0, 0}, {360, 100, 100}, 360},
    {VhColorTypeCMYK, DCS, 4, "CMYK", {0, 0, 0, 0}, {100, 100, 100, 100}, 100},
    {VhColorTypeCMY, DCS, 3, "CMY", {0, 0, 0}, {100, 100, 100}, 100},
    {VhColorTypeNCLR(1), DCS, 1, "1CLR", {0}, {100}, 100},
    {VhColorTypeNCLR(2), DCS, 2, "2CLR", {0, 0}, {100, 100}, 100},
    {VhColorTypeNCLR(3), DCS, 3, "3CLR", {0, 0, 0}, {100, 100, 100}, 100},
    {VhColorTypeNCLR(4), DCS, 4, "4CLR", {0, 0, 0, 0}, {100, 100, 100, 100}, 100},
    {VhColorTypeNCLR(5), DCS, 5, "5CLR", {0, 0, 0, 0}, {100, 100, 100, 100}, 100},
    {VhColorTypeNCLR(6), DCS, 6, "6CLR", {0, 0, 0, 0}, {100, 100, 100, 100}, 100},
    {VhColorTypeNCLR(7), DCS, 7, "7CLR", {0, 0, 0, 0}, {100, 100, 100, 100}, 100},
    {VhColorTypeNCLR(8), DCS, 8, "8CLR", {0, 0, 0, 0}, {100, 100, 100, 100}, 100},
    {VhColorTypeNCLR(9), DCS, 9, "9CLR", {0, 0, 0, 0}, {100, 100, 100, 100}, 100},
    {VhColorTypeNCLR(10), DCS, 10, "ACLR", {0, 0, 0, 0}, {100, 100, 100, 100}, 100},
    {VhColorTypeNCLR(11), DCS, 11, "BCLR", {0, 0, 0, 0}, {100, 100, 100, 100}, 100},
    {VhColorTypeNCLR(12), DCS, 12, "CCLR", {0, 0, 0, 0}, {100, 100, 100, 100}, 100},
    {VhColorTypeNCLR(13), DCS, 13, "DCLR", {0, 0, 0, 0}, {100, 100, 100, 100}, 100},
    {VhColorTypeNCLR(14), DCS, 14, "ECLR", {0, 0, 0, 0}, {100, 100, 100, 100}, 100},
    {VhColorTypeNCLR(15), DCS, 15, "FCLR", {0, 0, 0, 0}, {100, 100, 100, 100}, 100},
    {VhColorTypeLCh, CIE, 3, "LCh", {0, 0, 0}, {100, 255, 360}, 360},
    {VhColorTypeLChu, CIE, 3, "LCh-uv", {0, 0, 0}, {100, 255, 360}, 360},
    {VhColorTypeJCh, CIE, 3, "JCh", {0, 0, 0}, {100, 255, 360}, 360},
    {VhColorTypeJab, CIE, 3, "Jab", {0, -kAb, -kAb}, {100, kAb, kAb}, 256},
    {VhColorTypeYuv, CIE, 3, "Yu'v'", {0, 0, 0}, {200, 1, 1}, 200},
    {VhMakeColorType('n', 'm', '0', '1'), NORM, 1, "nm01", {0}, {1}, 1},
    {VhMakeColorType('n', 'm', '0', '2'), NORM, 2, "nm02", {0, 0}, {1, 1}, 1},
    {VhMakeColorType('n', 'm', '0', '3'), NORM, 3, "nm03", {0, 0, 0}, {1, 1, 1}, 1},
    {VhMakeColorType('n', 'm', '0', '4'), NORM, 4, "nm04", {0, 0, 0, 0}, {1, 1, 1, 1}, 1},
    {VhMakeColorType('n', 'm', '0', '5'), NORM, 5, "nm05", {0, 0, 0, 0}, {1, 1, 1, 1}, 1},
    {VhMakeColorType('n', 'm', '0', '6'), NORM, 6, "nm06", {0, 0, 0, 0}, {1, 1, 1, 1}, 1},
    {VhMakeColorType('n', 'm', '0', '7'), NORM, 7, "nm07", {0, 0, 0, 0}, {1, 1, 1, 1}, 1},
    {VhMakeColorType('n', 'm', '0', '8'), NORM, 8, "nm08", {0, 0, 0, 0}, {1, 1, 1, 1}, 1},
    {VhMakeColorType('n', 'm', '0', '9'), NORM, 9, "nm09", {0, 0, 0, 0}, {1, 1, 1, 1}, 1},
    {VhMakeColorType('n', 'm', '0', 'A'), NORM, 10, "nm0A", {0, 0, 0, 0}, {1, 1, 1, 1}, 1},
    {VhMakeColorType('n', 'm', '0', 'B'), NORM, 11, "nm0B", {0, 0, 0, 0}, {1, 1, 1, 1}, 1},
    {VhMakeColorType('n', 'm', '0', 'C'), NORM, 12, "nm0C", {0, 0, 0, 0}, {1, 1, 1, 1}, 1},
    {VhMakeColorType('n', 'm', '0', 'D'), NORM, 13, "nm0D", {0, 0, 0, 0}, {1, 1, 1, 1}, 1},
    {VhMakeColorType('n', 'm', '0', 'E'), NORM, 14, "nm0E", {0, 0, 0, 0}, {1, 1, 1, 1}, 1},
    {VhMakeColorType('n', 'm', '0', 'F'), NORM, 15, "nm0F", {0, 0, 0, 0}, {1, 1, 1, 1}, 1},
    {VhColorTypeDENS, OTHR, 4, "CMYK-Density", {0, 0, 0, 0}, {10, 10, 10, 10}, 10},
    {VhColorTypeXYZN, CIE, 3, "XYZN", {0, 0, 0}, {1, 1, 1}, 1},
    {VhColorTypeLcs, CIE, 3, "Lcs", {0, -150, -150}, {100, 150, 150}, 256},
    {VhColorTypeLcsh, CIE, 3, "Lcsh", {0, 0, 0}, {100, 255, 360}, 360},
    // Repeats of earlier entries: they never win a lookup but keep the list at its known length.
    {VhColorTypeKelv, CIE, 1, "Kelvin", {1000}, {30000}, 30000},
    {VhColorTypeEmis, CIE, 36, "Emission", {0, 0, 0, 0}, {2000, 2000, 2000, 2000}, 2000},
    {VhColorTypeRefl, CIE, 36, "Remission", {0, 0, 0, 0}, {2, 2, 2, 2}, 2},
    {VhColorTypeTran, CIE, 36, "Transmission", {0, 0, 0, 0}, {2, 2, 2, 2}, 2},
    {VhColorTypeDens, CIE, 36, "Density", {0, 0, 0, 0}, {10, 10, 10, 10}, 10},
};
// Pins the row count, so that adding or dropping a row is a deliberate step.
static_assert(std::size(kColorTypes) == 63);

// Open-addressed table of the entries by type: every channel bound of every limited colour looks
// its type up, so the search must not walk the list. A repeat never displaces its first entry.
constexpr uint32_t kEntrySlots = 256;
using EntryTable = std::array<const ColorTypeEntry*, kEntrySlots>;

// The multiplication wraps modulo 2^32 and the shift keeps its top 8 bits, a slot of 0..255. The
// shift and kEntrySlots belong together: another table size needs another shift.
uint32_t EntrySlot(VhColorType type)
{
    return (static_cast<uint32_t>(type) * 2654435761u) >> 24;
}

const EntryTable& EntriesByType()
{
    // Built once, on the first call, and only read afterwards; the language makes this
    // initialisation thread-safe. The slots point into kColorTypes, which lives as long as the
    // program.
    static const EntryTable table = []
    {
        EntryTable slots{};
        for (const ColorTypeEntry& entry : kColorTypes)
        {
            uint32_t slot = EntrySlot(entry.type);
            // Moves on past slots taken by other types and stops at an empty one or at the same
            // type. In the latter case the slot is left alone, which keeps the first of two
            // repeated rows.
            while (slots[slot] && slots[slot]->type != entry.type)
                slot = (slot + 1) % kEntrySlots;
            if (!slots[slot]) slots[slot] = &entry;
        }
        return slots;
    }();
    return table;
}

// Null for a type without a row, which callers then test for the two coded families.
const ColorTypeEntry* FindEntry(VhColorType type)
{
    const EntryTable& table = EntriesByType();
    // An empty slot ends the search, because insertion would have used it. With 63 rows in 256
    // slots there is one to be found, so the loop ends for an unknown type too.
    for (uint32_t slot = EntrySlot(type); table[slot]; slot = (slot + 1) % kEntrySlots)
        if (table[slot]->type == type) return table[slot];
    return nullptr;
}

// The characters 'm', 'c' and 'n', 'm' in the upper two bytes of a signature.
constexpr uint32_t kMcPrefix = 0x6D630000u;
constexpr uint32_t kNmPrefix = 0x6E6D0000u;

uint32_t HighHalf(VhColorType type)
{
    return static_cast<uint32_t>(type) & 0xFFFF0000u;
}

// Looks at the prefix alone. Whether the two characters behind it code a valid count is left to
// FamilyChannels.
bool IsMcFamily(VhColorType type)
{
    return HighHalf(type) == kMcPrefix;
}

bool IsNmFamily(VhColorType type)
{
    return HighHalf(type) == kNmPrefix;
}

// '0'..'9' give 0..9 and 'A'..'Z' give 10..35. Other characters give values outside that range,
// '!' for instance 33 - 48 = -15, and are not rejected here.
int32_t DigitValue(uint32_t c)
{
    return c <= 64 ? static_cast<int32_t>(c) - 48 : static_cast<int32_t>(c) - 55;
}

// The channel count coded in the two low characters of an "mc" or "nm" signature.
int32_t FamilyChannels(VhColorType type)
{
    const uint32_t t = static_cast<uint32_t>(type);
    // "0G" codes 36 * 0 + 16 = 16 channels. A count outside 0..VhMaxColorChannels is answered as
    // 0.
    const int32_t n = 36 * DigitValue((t >> 8) & 0xFF) + DigitValue(t & 0xFF);
    return n >= 0 && n <= VhMaxColorChannels ? n : 0;
}

// The inverse of DigitValue for d below 36: 9 becomes '9', 10 becomes 'A'.
char Base36Digit(uint32_t d)
{
    return static_cast<char>(d < 10 ? '0' + d : 'A' + d - 10);
}

// Writes what FamilyChannels reads back: 16 channels become "0G", since 16 / 36 is 0 and 16 % 36
// is 16. The count must have passed CheckChannelCount.
VhColorType Base36Type(char a, char b, int32_t channels)
{
    const uint32_t n = static_cast<uint32_t>(channels);
    return VhMakeColorType(a, b, Base36Digit(n / 36), Base36Digit(n % 36));
}

void CheckChannelCount(int32_t channels)
{
    // As unsigned, a negative count becomes huge, -1 for instance 4294967295, so one comparison
    // rejects both ends. Zero passes.
    if (static_cast<uint32_t>(channels) > static_cast<uint32_t>(VhMaxColorChannels))
        VH_THROW_MSG(VhDimMismatch, VhString::Format("%d channels; a colour type has at most %d",
                                                     channels, VhMaxColorChannels)
                                        .CStr());
}

bool IsOneOf(VhColorType type, std::initializer_list<VhColorType> types)
{
    for (VhColorType t : types)
        if (t == type) return true;
    return false;
}

// Nominal bounds of a channel; a channel the type does not have gets 0..100. Answers the type's
// channel count.
int32_t ChannelBounds(VhColorType type, int32_t channel, double& low, double& high)
{
    // Set first, so that both outputs are defined on each way out, including the early return for
    // a channel the type lacks.
    low = 0.0;
    high = 100.0;
    const ColorTypeEntry* entry = FindEntry(type);
    const int32_t channels = entry ? entry->channels : VhColorTypeChannels(type);
    if (channel < 0 || channel >= channels) return channels;
    if (entry)
    {
        // Only four bounds are stored, so wider types share those of channel 0: band 20 of a
        // remission reads high[0] = 2.
        const int32_t k = channels > 4 ? 0 : channel;
        low = entry->low[k];
        high = entry->high[k];
    }
    else if (IsNmFamily(type))
        high = 1.0;
    return channels;
}

// Only the upper bound depends on the encoding. Channels without a special ICC limit keep their
// nominal maximum, as L of Lab does with 100.
double ChannelMax(VhColorType type, int32_t channel, int32_t encoding)
{
    double low = 0.0;
    double high = 0.0;
    const int32_t channels = ChannelBounds(type, channel, low, high);
    if (encoding == VhColorEncodingNominal || channel < 0 || channel >= channels) return high;
    // The a and b axes, or u and v. Lcs is left out and keeps its 150 in each encoding.
    const bool ab =
        (channel == 1 || channel == 2) &&
        IsOneOf(type, {VhColorTypeLab, VhColorTypeLuv, VhColorTypeJab, VhColorTypeLabX});
    // The ICC codes stop short of the nominal 128: 127 with 8 bits and 32767 / 256 = 127.996 with
    // 16 bits.
    if (ab) return encoding == VhColorEncodingICC8 ? 127.0 : 32767.0 / 256.0;
    if (type == VhColorTypeXYZ)
        return encoding == VhColorEncodingICC8 ? 199.21875 : 100.0 * (1.0 + 32767.0 / 32768.0);
    return high;
}

void CheckEncoding(int32_t encoding)
{
    // Counts on the nominal encoding having the lowest number and ICC16 the highest.
    if (encoding < VhColorEncodingNominal || encoding > VhColorEncodingICC16)
        VH_THROW_MSG(VhArgErr, VhString::Format("colour encoding %d", encoding).CStr());
}

// Punctuation does not end a word: the '-' in "LCh-uv" keeps "LCh" from matching there.
bool IsDelimiter(char c)
{
    return c == '\0' || c == '\t' || c == '\n' || c == '\r' || c == ' ';
}
} // namespace

VhColorType VhDeviceColorType(int32_t channels)
{
    CheckChannelCount(channels);
    switch (channels)
    {
    case 0:
        return VhColorTypeNone;
    case 1:
        return VhColorTypeGray;
    case 3:
        return VhColorTypeCMY;
    case 4:
        return VhColorTypeCMYK;
    default:
        break;
    }
    return channels < 16 ? VhColorTypeNCLR(channels) : Base36Type('m', 'c', channels);
}

// Differs from VhDeviceColorType only for 1 and 3 channels, which stay n-colour; 4 channels are
// still CMYK.
VhColorType VhMultichannelColorType(int32_t channels)
{
    CheckChannelCount(channels);
    if (channels >= 1 && channels <= 3) return VhColorTypeNCLR(channels);
    return VhDeviceColorType(channels);
}

// As VhMultichannelColorType, but 4 channels stay 4CLR as well. Zero channels give no type at all.
VhColorType VhNColorType(int32_t channels)
{
    CheckChannelCount(channels);
    if (channels >= 1 && channels <= 4) return VhColorTypeNCLR(channels);
    return VhDeviceColorType(channels);
}

// Zero channels give "nm00", which is of the norm class and not VhColorTypeNone.
VhColorType VhNormColorType(int32_t channels)
{
    CheckChannelCount(channels);
    return Base36Type('n', 'm', channels);
}

// A type without channels, an unknown one included, leads to "nm00".
VhColorType VhNormColorTypeOf(VhColorType type)
{
    return VhNormColorType(VhColorTypeChannels(type));
}

// The table decides first, then the prefix; VhColorTypeNone means that the type is unknown.
VhColorType VhColorTypeClass(VhColorType type)
{
    if (const ColorTypeEntry* entry = FindEntry(type)) return entry->colorClass;
    if (IsMcFamily(type)) return DCS;
    if (IsNmFamily(type)) return NORM;
    return VhColorTypeNone;
}

// Unknown types and the classes both have 0 channels, so 0 alone does not tell them apart.
int32_t VhColorTypeChannels(VhColorType type)
{
    if (const ColorTypeEntry* entry = FindEntry(type)) return entry->channels;
    if (IsMcFamily(type) || IsNmFamily(type)) return FamilyChannels(type);
    return 0;
}

// A type without a row is spelled out from its four characters, the highest byte first, so 16
// device channels read "mc0G".
VhString VhColorTypeName(VhColorType type)
{
    if (type == VhColorTypeNone) return VhString("NoSpace");
    if (const ColorTypeEntry* entry = FindEntry(type)) return VhString(entry->name);
    VhString name;
    const uint32_t t = static_cast<uint32_t>(type);
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        const char c = static_cast<char>((t >> shift) & 0xFF);
        // Blanks and unprintable bytes are left out; when nothing remains, the name is "None".
        if (c >= 33 && c <= 126) name += c;
    }
    return name.IsEmpty() ? VhString("None") : name;
}

// The first pass wants the whole text to be a name, the second accepts a name as a word between
// other text, such as "Lab 50 0 0". Both ignore case.
VhColorType VhColorTypeFromName(const VhString& text)
{
    for (const ColorTypeEntry& entry : kColorTypes)
        if (text.CompareNoCase(entry.name) == 0) return entry.type;

    const char* data = text.CStr();
    const int32_t length = text.Length();
    for (const ColorTypeEntry& entry : kColorTypes)
    {
        const int32_t at = text.Find(entry.name, 0, true);
        if (at < 0) continue;
        const int32_t end = at + VhString(entry.name).Length();
        // The name must stand free on both sides, so "Lab" is not found in "Label" and "XYZ" not
        // in "XYZN". Among several names the table order decides, not the place in the text: "CMYK
        // RGB" gives RGB.
        const bool startOk = at == 0 || IsDelimiter(data[at - 1]);
        const bool endOk = end >= length || IsDelimiter(data[end]);
        if (startOk && endOk) return entry.type;
    }
    return VhColorTypeNone;
}

// Style 0 builds names from the type's display name. Style 1 prefers long channel names and higher
// styles short ones, but types without such a list fall through to the general rules.
VhString VhColorChannelName(VhColorType type, int32_t channel, int32_t style)
{
    const int32_t channels = VhColorTypeChannels(type);
    // This check also keeps the channel within the name arrays below, which have one entry per
    // channel of their types.
    if (channel < 0 || channel >= channels) return VhString();

    if (style >= 1)
    {
        static const char* const cmyk[] = {"Cyan", "Magenta", "Yellow", "Black"};
        static const char* const lab[] = {"L", "A", "B"};
        static const char* const rgbLong[] = {"Red", "Green", "Blue"};
        static const char* const rgbShort[] = {"R", "G", "B"};
        static const char* const xyz[] = {"X", "Y", "Z"};
        if (type == VhColorTypeCMY || type == VhColorTypeCMYK) return VhString(cmyk[channel]);
        if (type == VhColorTypeGray) return VhString("Gray");
        if (type == VhColorTypeLab) return VhString(lab[channel]);
        if (type == VhColorTypeRGB)
            return VhString(style == 1 ? rgbLong[channel] : rgbShort[channel]);
        if (type == VhColorTypeXYZ) return VhString(xyz[channel]);
        if (VhIsNColorType(type))
            return VhString::Format("MCH_%d", style == 1 ? channel : channel + 1);
    }

    // Spectral bands lie 10 nm apart from 380 nm on: channel 0 is 380 and channel 35 is 730.
    const int32_t nm = 380 + 10 * channel;
    if (type == VhColorTypeDens) return VhString::Format("Density_%d", nm);
    if (type == VhColorTypeEmis) return VhString::Format("E_%d", nm);
    if (type == VhColorTypeRefl) return VhString::Format("SPECTRAL_NM_%d", nm);
    if (type == VhColorTypeTran) return VhString::Format("T_%d", nm);

    VhString name = VhColorTypeName(type);
    if (channels < 2) return name;
    // Letters of the name can only stand for channels when there are enough of them. The n-colour
    // names must be kept out explicitly, since "4CLR" has four letters for four channels. They are
    // numbered from 1, as in "4CLR_1".
    if (channels > 4 || name.Length() < channels || VhIsNColorType(type))
        return name + VhString::Format("_%d", channel + 1);
    // Takes the letter at the channel's place: channel 1 of HSV becomes "HSV_S".
    return name + '_' + name.CharAt(channel);
}

double VhColorChannelMin(VhColorType type, int32_t channel)
{
    double low = 0.0;
    double high = 0.0;
    ChannelBounds(type, channel, low, high);
    return low;
}

double VhColorChannelMax(VhColorType type, int32_t channel)
{
    return ChannelMax(type, channel, VhColorEncodingNominal);
}

void VhColorChannelBounds(VhColorType type, int32_t channel, double& low, double& high)
{
    ChannelBounds(type, channel, low, high);
}

double VhColorChannelMaxICC8(VhColorType type, int32_t channel)
{
    return ChannelMax(type, channel, VhColorEncodingICC8);
}

double VhColorChannelMaxICC16(VhColorType type, int32_t channel)
{
    return ChannelMax(type, channel, VhColorEncodingICC16);
}

// Types without a row get 1 for the norm family and 100 otherwise, unknown types included.
double VhColorTypeScale(VhColorType type)
{
    if (const ColorTypeEntry* entry = FindEntry(type)) return entry->scale;
    if (IsNmFamily(type)) return 1.0;
    return 100.0;
}

// The encoding is checked but changes nothing in the result, as lower bounds are the same in all
// of them.
VhVector VhColorRangeMin(VhColorType type, int32_t encoding)
{
    CheckEncoding(encoding);
    VhVector result(VhColorTypeChannels(type), type);
    for (int32_t i = 0; i < result.GetSize(); ++i)
        result[i] = VhColorChannelMin(type, i);
    return result;
}

// An unknown type has no channels, so the result then holds no values.
VhVector VhColorRangeMax(VhColorType type, int32_t encoding)
{
    CheckEncoding(encoding);
    VhVector result(VhColorTypeChannels(type), type);
    for (int32_t i = 0; i < result.GetSize(); ++i)
        result[i] = ChannelMax(type, i, encoding);
    return result;
}

VhVector VhColorMinVector(VhColorType type)
{
    return VhColorRangeMin(type, VhColorEncodingNominal);
}

VhVector VhColorMaxVector(VhColorType type)
{
    return VhColorRangeMax(type, VhColorEncodingNominal);
}

namespace
{
struct PolarPair
{
    VhColorType cartesian;
    VhColorType polar;
};

// Each type appears in one pair at most, so the search order does not matter. RGB is paired with
// HLS; HSV has no pair and leads to the fallback.
constexpr std::array<PolarPair, 5> kPolarPairs = {{
    {VhColorTypeRGB, VhColorTypeHLS},
    {VhColorTypeLab, VhColorTypeLCh},
    {VhColorTypeLuv, VhColorTypeLChu},
    {VhColorTypeJab, VhColorTypeJCh},
    {VhColorTypeLcs, VhColorTypeLcsh},
}};
} // namespace

// Either member of a pair gives the polar one, so a type that is already polar comes back
// unchanged.
VhColorType VhPolarColorType(VhColorType type, VhColorType fallback)
{
    for (const PolarPair& pair : kPolarPairs)
        if (type == pair.cartesian || type == pair.polar) return pair.polar;
    return fallback;
}

VhColorType VhCartesianColorType(VhColorType type, VhColorType fallback)
{
    for (const PolarPair& pair : kPolarPairs)
        if (type == pair.cartesian || type == pair.polar) return pair.cartesian;
    return fallback;
}

// Goes by class, so spectra, Kelvin and the CIE class itself count as well, but CMYK-Density, of
// the other class, does not.
bool VhIsCIEColorType(VhColorType type)
{
    return VhColorTypeClass(type) == CIE;
}

bool VhIsDeviceColorType(VhColorType type)
{
    return VhColorTypeClass(type) == DCS;
}

// CMYK, CMY and GRAY are not n-colour types here, although 4CLR, 3CLR and 1CLR have the same
// channel counts.
bool VhIsNColorType(VhColorType type)
{
    if (IsMcFamily(type)) return true;
    for (int32_t n = 1; n <= 15; ++n)
        if (type == VhColorTypeNCLR(n)) return true;
    return false;
}

// Leaves out the device types whose values are not ink amounts: RGB, HSV and HLS.
bool VhIsInkColorType(VhColorType type)
{
    return IsOneOf(type, {VhColorTypeCMY, VhColorTypeCMYK, VhColorTypeGray}) ||
           VhIsNColorType(type);
}

bool VhIsNormColorType(VhColorType type)
{
    return IsNmFamily(type);
}

bool VhIsSpectralColorType(VhColorType type)
{
    return IsOneOf(type, {VhColorTypeRefl, VhColorTypeTran, VhColorTypeEmis, VhColorTypeDens});
}

bool VhIsDensityOrSpectralColorType(VhColorType type)
{
    return type == VhColorTypeDENS || VhIsSpectralColorType(type);
}

bool VhIsWhiteRelativeColorType(VhColorType type)
{
    return IsOneOf(type, {VhColorTypeLab, VhColorTypeLabX, VhColorTypeLCh, VhColorTypeLChu,
                          VhColorTypeLuv, VhColorTypeJab, VhColorTypeJCh, VhColorTypeLcs,
                          VhColorTypeLcsh, VhColorTypeXYZN});
}

bool VhIsColorTypeClass(VhColorType type)
{
    return IsOneOf(type, {CIE, DCS, OTHR, NORM});
}

bool VhIsKnownColorType(VhColorType type)
{
    return VhColorTypeClass(type) != VhColorTypeNone;
}

// Two unknown types count as the same class, since both have the class VhColorTypeNone.
bool VhSameColorTypeClass(VhColorType a, VhColorType b)
{
    return VhColorTypeClass(a) == VhColorTypeClass(b);
}

// The loosest test: no type fits anything, and any two types of one class fit, such as RGB with
// CMYK.
bool VhColorTypesMatch(VhColorType a, VhColorType b)
{
    return a == b || a == VhColorTypeNone || b == VhColorTypeNone || VhSameColorTypeClass(a, b);
}

bool VhColorTypeMatchesClass(VhColorType a, VhColorType b)
{
    if (a == b || a == VhColorTypeNone || b == VhColorTypeNone) return true;
    // Exactly one of the two must be a class and the other a member of it: the CIE class matches
    // Lab, but Lab does not match XYZ. This relies on a class being its own class in the table.
    return VhIsColorTypeClass(a) != VhIsColorTypeClass(b) && VhSameColorTypeClass(a, b);
}

// Here VhColorTypeNone is no wildcard. Device types must be equal or the two names of one ink set,
// as with 4CLR and CMYK, so RGB and CMY are not compatible, while any two CIE types are.
bool VhColorTypesCompatible(VhColorType a, VhColorType b)
{
    if (a == b) return true;
    const auto pair = [a, b](VhColorType x, VhColorType y)
    { return (a == x && b == y) || (a == y && b == x); };
    if (pair(VhColorTypeNCLR(3), VhColorTypeCMY) || pair(VhColorTypeNCLR(4), VhColorTypeCMYK) ||
        pair(VhColorTypeNCLR(1), VhColorTypeGray))
        return true;
    return VhIsCIEColorType(a) && VhIsCIEColorType(b);
}
