/*
 * Keeps a sequence of profile IDs with multi-language descriptions in two forms: a list of entry
 * objects and the packed 'psid' bytes. Adding or clearing entries changes the list and then
 * Compose rebuilds the bytes; when the data are replaced from outside, DataChanged has Parse
 * rebuild the list. The flag m_Composing stops the first path from setting off the second. Parse
 * and SwapBytes both rely on EntryPlaces to check the layout before they touch an entry. The list
 * holds one reference to each description, which ReleaseEntries gives back.
 */
#include "VhByteOrder.h"
#include "VhError.h"
#include "VhICCProfile.h"
#include "VhICCTagInternal.h"
#include "VhICCTagText.h"
#include "VhXStream.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace VhICCTagBytes;

namespace
{
// Profile ID, type signature and reserved word in front of each entry's 'mluc' data.
constexpr int64_t EntryHeader = 24;

[[noreturn]] void ThrowInvalidSequence(const VhString& detail)
{
    VH_THROW_MSG(VhInvalidICCTag, ("Invalid ICC 'psid' tag: " + detail).CStr());
}

// Where one entry lies, recorded before any conversion, so the numbers stay usable while the bytes
// are being reversed.
struct EntryPlace
{
    int64_t offset; // from the start of the data
    // Includes the 24 header bytes but not the padding that Compose puts behind an entry.
    int64_t size;
    int64_t records; // of the embedded 'mluc' data, read in the order of the table
};

// The entry table of 'psid' data in the given order, every entry checked to lie inside the data
// behind the table, so that converting or parsing never leaves the buffer.
std::vector<EntryPlace> EntryPlaces(const uint8_t* data, int64_t size, int32_t order)
{
    if (size < 4) ThrowInvalidSequence(VhString::Format("data of %lld bytes", (long long)size));
    const int64_t count = Get32(data, order);
    // With 64-bit arithmetic even the largest 32-bit count cannot wrap, and the reserve below is
    // limited to a table that really fits.
    const int64_t tableEnd = 4 + 8 * count;
    if (tableEnd > size)
        ThrowInvalidSequence(VhString::Format("%lld entries do not fit %lld bytes",
                                              (long long)count, (long long)size));
    std::vector<EntryPlace> places;
    places.reserve(size_t(count));
    for (int64_t i = 0; i < count; ++i)
    {
        // Stored offsets count from the start of the element, 8 bytes before the data. With two
        // entries the first may be stored as 28, which gives 20, just behind the table of 4 + 8 *
        // 2 bytes.
        const int64_t offset = int64_t(Get32(data + 4 + 8 * i, order)) - 8;
        const int64_t length = Get32(data + 8 + 8 * i, order);
        if (offset < tableEnd || length < EntryHeader || offset + length > size)
            ThrowInvalidSequence(VhString::Format(
                "entry %lld of %lld bytes at offset %lld lies outside "
                "the element of %lld bytes",
                (long long)i, (long long)length, (long long)offset + 8, (long long)size + 8));
        const uint8_t* mluc = data + offset + EntryHeader;
        const int64_t mlucSize = length - EntryHeader;
        // The 'mluc' part starts with a count and a second 32-bit word, followed by records of 12
        // bytes, so two records need 32 bytes. The value -1 marks a part too short to hold even
        // the count.
        const int64_t records = mlucSize >= 4 ? int64_t(Get32(mluc, order)) : -1;
        if (records < 0 || mlucSize < 12 * records + 8)
            ThrowInvalidSequence(VhString::Format("entry %lld: 'mluc' data of %lld bytes",
                                                  (long long)i, (long long)mlucSize));
        places.push_back({offset, length, records});
    }
    // Entries that share bytes would be converted twice.
    std::vector<EntryPlace> sorted = places;
    // A copy is sorted because the result must keep the order of the table, which is the order of
    // the profiles.
    std::sort(sorted.begin(), sorted.end(),
              [](const EntryPlace& a, const EntryPlace& b) { return a.offset < b.offset; });
    // Once sorted by offset, comparing neighbours finds any overlap. Gaps are allowed, since
    // padding produces them.
    for (size_t i = 1; i < sorted.size(); ++i)
        if (sorted[i - 1].offset + sorted[i - 1].size > sorted[i].offset)
            ThrowInvalidSequence(VhString::Format("entries overlap at offset %lld",
                                                  (long long)sorted[i].offset + 8));
    return places;
}
} // namespace

// Begins with a count of zero, which EntryPlaces accepts as a valid empty table.
VhICCSequenceIdentifierTag::VhICCSequenceIdentifierTag(uint32_t signature) : VhICCTag(signature)
{
    SetType(VhICCTypeProfileSequenceId);
    const uint8_t empty[4] = {};
    SetData(empty, 4, VhBigEndian);
}

VhICCSequenceIdentifierTag::~VhICCSequenceIdentifierTag()
{
    ReleaseEntries();
}

int32_t VhICCSequenceIdentifierTag::GetCount() const
{
    return int32_t(m_Entries.size());
}

void VhICCSequenceIdentifierTag::GetProfileID(int32_t index, uint8_t id[16]) const
{
    if (index < 0 || index >= GetCount()) VH_THROW(VhIndexError);
    std::memcpy(id, m_Entries[size_t(index)].id, 16);
}

// No reference is added for the caller. The pointer lasts while the entry does, and both Clear and
// Parse release the entries.
VhICCMLUCTag* VhICCSequenceIdentifierTag::GetDescriptionTag(int32_t index) const
{
    if (index < 0 || index >= GetCount()) VH_THROW(VhIndexError);
    return m_Entries[size_t(index)].description;
}

// Copies the description's data into a tag of its own, so the caller keeps ownership of the one
// passed in. Reading and storing name the same byte order, which keeps bytes and order matched.
void VhICCSequenceIdentifierTag::AddEntry(const uint8_t id[16], VhICCMLUCTag& description)
{
    Entry entry;
    std::memcpy(entry.id, id, 16);
    entry.description = new VhICCMLUCTag(VhICCSigProfileSequenceId);
    try
    {
        int32_t size = 0;
        const uint8_t* data = description.GetData(&size, GetByteOrder());
        entry.description->SetData(data, size, GetByteOrder());
        m_Entries.push_back(entry);
    }
    catch (...)
    {
        // Reached while the new tag does not yet belong to the list. After push_back the list owns
        // it, which is why Compose runs outside the try block: a failure there must not release it
        // here.
        entry.description->Release();
        throw;
    }
    Compose();
}

void VhICCSequenceIdentifierTag::AddEntry(const VhString& text)
{
    Entry entry;
    entry.description = new VhICCMLUCTag(VhICCSigProfileSequenceId);
    try
    {
        entry.description->SetText(text, 0);
        m_Entries.push_back(entry);
    }
    catch (...)
    {
        entry.description->Release();
        throw;
    }
    Compose();
}

// A multi-language description is copied whole, with its translations. When the profile has none
// of that type, its plain description text is wrapped in a temporary tag.
void VhICCSequenceIdentifierTag::AddProfile(VhICCProfileBasic& profile)
{
    uint8_t id[16];
    profile.GetProfileID(id);
    VhICCTag* desc = profile.FindTag(VhICCSigDesc, true);
    if (desc && desc->GetType() == VhICCTypeMLUC)
    {
        if (auto* mluc = static_cast<VhICCMLUCTag*>(desc->CastTo("VhICCMLUCTag")))
        {
            AddEntry(id, *mluc);
            return;
        }
    }
    VhString text;
    profile.GetDescription(text);
    VhICCMLUCTag* description = new VhICCMLUCTag(VhICCSigProfileSequenceId);
    try
    {
        description->SetText(text, 0);
        AddEntry(id, *description);
    }
    catch (...)
    {
        description->Release();
        throw;
    }
    // AddEntry made its own copy, so the temporary is released on success as well as on failure.
    description->Release();
}

// Composing the empty list leaves four bytes with a count of zero, the same state as after
// construction.
void VhICCSequenceIdentifierTag::Clear()
{
    ReleaseEntries();
    Compose();
}

void VhICCSequenceIdentifierTag::SwapBytes()
{
    uint8_t* data = RawData();
    if (data)
    {
        // Every entry is checked before the first byte changes, so a failure leaves the data as
        // they were.
        const std::vector<EntryPlace> places = EntryPlaces(data, GetDataSize(), GetByteOrder());
        for (const EntryPlace& place : places)
        {
            uint8_t* entry = data + place.offset;
            // The 16 ID bytes before this word are a plain byte string and keep their order.
            Swap32At(entry + 16);
            uint8_t* mluc = entry + EntryHeader;
            Swap32At(mluc);
            Swap32At(mluc + 4);
            // The number of records comes from the earlier check, because the count in the data
            // has just been reversed and can no longer be read in the old order.
            for (int64_t i = 0; i < place.records; ++i)
            {
                uint8_t* record = mluc + 8 + 12 * i;
                Swap16At(record);
                Swap16At(record + 2);
                Swap32At(record + 4);
                Swap32At(record + 8);
            }
        }
        Swap32At(data);
        // Each table entry is an offset and a size, hence two words per entry.
        for (size_t i = 0; i < 2 * places.size(); ++i)
            Swap32At(data + 4 + 4 * i);
    }
    VhICCTag::SwapBytes();
}

void VhICCSequenceIdentifierTag::Print(VhXStream& out)
{
    out.Printf("Number of profiles identifiers: %d\n", GetCount());
    for (const Entry& entry : m_Entries)
    {
        out.WriteString("id: ");
        for (uint8_t byte : entry.id)
            out.Printf("%02x", byte);
        out.WriteString("\n");
        if (entry.description)
        {
            out.WriteString("description: ");
            entry.description->Print(out);
        }
        out.WriteString("\n");
    }
}

// While Compose stores its bytes the list is the source; parsing then would release the very
// descriptions just written and make pointers from GetDescriptionTag invalid.
void VhICCSequenceIdentifierTag::DataChanged()
{
    if (!m_Composing) Parse();
}

// The old entries go first, so data that fail the check leave an empty list and not entries of
// earlier data.
void VhICCSequenceIdentifierTag::Parse()
{
    ReleaseEntries();
    if (!RawData()) return;
    ToHostOrder();
    const uint8_t* data = RawData();
    const int32_t order = GetByteOrder();
    const std::vector<EntryPlace> places = EntryPlaces(data, GetDataSize(), order);
    // With the space reserved, push_back below does not allocate, so it cannot fail while a new
    // description has no owner.
    m_Entries.reserve(places.size());
    for (const EntryPlace& place : places)
    {
        Entry entry;
        std::memcpy(entry.id, data + place.offset, 16);
        entry.description = new VhICCMLUCTag(VhICCSigProfileSequenceId);
        // Added before SetData, so that the list already owns the description if its data are
        // rejected.
        m_Entries.push_back(entry);
        entry.description->SetData(data + place.offset + EntryHeader,
                                   int32_t(place.size - EntryHeader), order);
    }
}

// Works in two passes: the first adds up the size, the second fills one zeroed buffer. Both must
// round alike, or entries would run past the end.
void VhICCSequenceIdentifierTag::Compose()
{
    const int32_t order = VhGetHostByteOrder();
    const int64_t count = int64_t(m_Entries.size());
    int64_t total = 4 + 8 * count;
    for (const Entry& entry : m_Entries)
    {
        if (!entry.description) VH_THROW_MSG(VhPtrInvalid, "'psid' entry without description");
        // Each entry is padded to a multiple of four bytes: 41 bytes of description take up 44.
        total += EntryHeader + ((entry.description->GetDataSize() + 3) & ~int64_t(3));
    }
    if (total > INT32_MAX - 8) VH_THROW_MSG(VhArgErr, "'psid' tag too large");

    std::vector<uint8_t> data(size_t(total), 0);
    Put32(data.data(), uint32_t(count), order);
    // Counts from the start of the element, so 8 is added to the table size here and taken off
    // again when writing. Two entries start at 28; if the first has 40 description bytes, the
    // second starts at 28 + 24 + 40 = 92.
    int64_t offset = 12 + 8 * count;
    for (int64_t i = 0; i < count; ++i)
    {
        VhICCMLUCTag* description = m_Entries[size_t(i)].description;
        int32_t size = 0;
        const uint8_t* bytes = description->GetData(&size, order);
        Put32(data.data() + 4 + 8 * i, uint32_t(offset), order);
        // The table records the size without padding, so Parse hands back exactly the
        // description's own bytes.
        Put32(data.data() + 8 + 8 * i, uint32_t(size + EntryHeader), order);
        uint8_t* entry = data.data() + offset - 8;
        std::memcpy(entry, m_Entries[size_t(i)].id, 16);
        Put32(entry + 16, description->GetType(), order);
        if (bytes && size > 0) std::memcpy(entry + EntryHeader, bytes, size_t(size));
        offset += EntryHeader + ((size + 3) & ~int64_t(3));
    }

    m_Composing = true;
    try
    {
        SetData(data.data(), int32_t(total), order);
    }
    catch (...)
    {
        // The flag must be reset on failure too, or later changes of the data would no longer be
        // parsed.
        m_Composing = false;
        throw;
    }
    m_Composing = false;
}

// Clearing the list after the release keeps a second call, such as the destructor's, from
// releasing the same tags again.
void VhICCSequenceIdentifierTag::ReleaseEntries() noexcept
{
    for (Entry& entry : m_Entries)
        if (entry.description) entry.description->Release();
    m_Entries.clear();
}
