/*
 * Reads and writes ICC profiles through streams and files, and computes their MD5 digests. Reading
 * goes from the header to the tag directory to the element data, and the mode decides how far it
 * gets; the directory step gives the tags the offsets by which the data step finds their elements.
 * Writing needs the opposite preparation: tags are sorted if wanted and then laid out, because the
 * directory entries and the header size come from that layout. Saving to a file writes a temporary
 * one, adds the profile ID where the version calls for it, and only then commits it to the target.
 */
#include "VhICCProfile.h"

#include "VhByteOrder.h"
#include "VhError.h"
#include "VhFile.h"
#include "VhICCTag.h"
#include "VhICCTagNamedColor.h"
#include "VhMD5.h"
#include "VhSafeSave.h"
#include "VhSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

// A macro rather than a function, so that __LINE__ gives the line of the failing check.
#define VH_ICC_THROW(code, text) throw VhError((code), (text), "VhICCProfile", __LINE__)

namespace
{
VhString Sig(uint32_t signature)
{
    return "'" + VhString().SetFourCC(signature) + "'";
}

uint32_t Big32(const uint8_t* p)
{
    // Works the same on any host byte order: 00 00 01 02 gives 258. Each byte is widened before
    // the shift, since a first byte of 0x80 or more would not fit a signed int shifted by 24.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

int64_t StreamLength(VhStream& stream)
{
    // The position is put back at the end, because the directory is read on from where the stream
    // stood before the call.
    const int64_t position = stream.Tell();
    stream.Seek(0, VhSeekFromEnd);
    const int64_t length = stream.Tell();
    stream.Seek(position, VhSeekStart);
    return length;
}

// 'MCH1' to 'MCHF' name the same n-colour spaces as '1CLR' to 'FCLR'.
uint32_t MapColorSpace(uint32_t space)
{
    // Compares the first three characters only. 'MCH6' has the last byte '6', which moves to the
    // front and gives '6CLR'; 'MCH0' is outside both ranges and stays as it is.
    if ((space & 0xFFFFFF00u) != VhFourCC("MCH\0")) return space;
    const uint32_t last = space & 0xFF;
    const bool digit = last >= '1' && last <= '9';
    const bool letter = last >= 'A' && last <= 'F';
    return digit || letter ? (last << 24) | VhFourCC("\0CLR") : space;
}

// One row of the tag table in host byte order; the offset counts from the start of the profile,
// not of the stream.
struct TableEntry
{
    uint32_t signature;
    uint32_t offset;
    uint32_t size;
};

// The padded size of an element in the file.
constexpr uint64_t Padded(uint64_t size)
{
    // 13 becomes 16 and 16 stays 16. The 64-bit type keeps a size close to 4 GiB from wrapping to
    // a small number.
    return (size + 3) & ~uint64_t(3);
}

// The place in this list is the rank that SortTags compares, so moving an entry changes the tag
// order of sorted profiles.
constexpr uint32_t TagOrder[] = {
    VhICCSigDesc,    VhICCSigCopyright, VhICCSigWhitePoint, VhICCSigBlackPoint, VhICCSigGrayTRC,
    VhICCSigRedXYZ,  VhICCSigGreenXYZ,  VhICCSigBlueXYZ,    VhICCSigRedTRC,     VhICCSigGreenTRC,
    VhICCSigBlueTRC, VhICCSigA2B0,      VhICCSigA2B1,       VhICCSigA2B2,       VhICCSigB2A0,
    VhICCSigB2A1,    VhICCSigB2A2,      VhICCSigGamt,
};

// The text in what opens a parenthesis that the format closes: "FileNotOpen (for writing" and
// error 2 give "FileNotOpen (for writing, errno=2): " and the path.
[[noreturn]] void ThrowFileError(int32_t code, const char* what, int error, const VhString& path)
{
    VH_ICC_THROW(code, VhString::Format("%s, errno=%d): %s", what, error, path.CStr()).CStr());
}

} // namespace

// A signature that is not in the list gets the list's length, 18, as its rank, so such tags sort
// behind all the listed ones.
int32_t VhICCProfileBasic::TagRank(uint32_t signature)
{
    const uint32_t* end = std::end(TagOrder);
    return int32_t(std::find(std::begin(TagOrder), end, signature) - std::begin(TagOrder));
}

void VhICCProfileBasic::Read(VhStream& stream, int32_t mode)
{
    // A profile may begin anywhere in the stream; tag offsets are relative to this position.
    const int64_t start = stream.Tell();
    RemoveAllTags();

    // Zeroed, so that a short read still leaves defined bytes for the copy into m_Header, which
    // comes before the length check.
    uint8_t bytes[VhICCHeaderSize] = {};
    uint32_t got = 0;
    stream.Read(bytes, VhICCHeaderSize, &got);
    std::memcpy(&m_Header, bytes, VhICCHeaderSize);
    VhICCSwapHeader(m_Header);
    if (got < VhICCHeaderSize)
        VH_ICC_THROW(VhFormatErr,
                     (stream.GetDescription() +
                      VhString::Format(": %u bytes, an ICC profile header has 128", unsigned(got)))
                         .CStr());
    if (m_Header.magic != VhICCMagic)
        VH_ICC_THROW(VhFormatErr, (stream.GetDescription() + ": no ICC profile (signature " +
                                   Sig(m_Header.magic) + " at byte 36, not 'acsp')")
                                      .CStr());

    m_SourceName =
        stream.GetDescription() + VhString::Format("\tPos:%ld", static_cast<long>(stream.Tell()));
    // Done before the directory is read, because named colour tags take their ranges from these
    // two fields.
    m_Header.colorSpace = MapColorSpace(m_Header.colorSpace);
    m_Header.pcs = MapColorSpace(m_Header.pcs);
    // The modes are ordered: a value below VhICCReadDirectory stops after the header, one below
    // VhICCReadAll after the directory.
    if (mode < VhICCReadDirectory) return;

    ReadTagDirectory(stream, start, StreamLength(stream));
    if (mode < VhICCReadAll) return;
    for (VhICCTag* tag : m_Tags)
    {
        // Elements may lie in the file in another order than their table entries, or share bytes,
        // so each one is sought afresh.
        stream.Seek(start + tag->GetOffset(), VhSeekStart);
        ReadTagData(tag, stream);
    }
}

// Expects the stream right behind the header, at the tag count. The limit is the end of the
// stream; the size field of the header plays no part. Afterwards m_Tags holds typed tags with
// offset and size, but without their data.
void VhICCProfileBasic::ReadTagDirectory(VhStream& stream, int64_t start, int64_t end)
{
    uint8_t word[4] = {};
    uint32_t got = 0;
    stream.Read(word, 4, &got);
    // A profile that ends after its header has no tags.
    const uint32_t count = got == 4 ? Big32(word) : 0;
    if (count > VhICCMaxTagCount)
        VH_ICC_THROW(VhFormatErr, (stream.GetDescription() +
                                   VhString::Format(": %u tags, at most %u are allowed", count,
                                                    unsigned(VhICCMaxTagCount)))
                                      .CStr());
    if (count == 0) return;

    // Every offset and size comes from the file: the table and each element must lie inside the
    // data before anything is read or allocated.
    const int64_t available = end - start;
    // Three tags need 128 + 4 + 3 * 12 = 168 bytes.
    const uint64_t tableEnd = VhICCHeaderSize + 4 + uint64_t(count) * VhICCTagTableEntrySize;
    if (available < 0 || tableEnd > uint64_t(available))
        VH_ICC_THROW(VhFormatErr,
                     (stream.GetDescription() +
                      VhString::Format(": the table of %u tags needs %llu bytes, the "
                                       "profile data end after %lld",
                                       count, static_cast<unsigned long long>(tableEnd),
                                       static_cast<long long>(available)))
                         .CStr());
    std::vector<uint8_t> table(size_t(count) * VhICCTagTableEntrySize);
    got = 0;
    stream.Read(table.data(), uint32_t(table.size()), &got);
    if (got < table.size())
        VH_ICC_THROW(VhFormatErr,
                     (stream.GetDescription() + VhString::Format(": tag table cut short")).CStr());
    const int64_t afterTable = stream.Tell();

    std::vector<TableEntry> entries(count);
    uint64_t total = tableEnd;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint8_t* p = table.data() + size_t(i) * VhICCTagTableEntrySize;
        TableEntry& entry = entries[i];
        entry = {Big32(p), Big32(p + 4), Big32(p + 8)};
        // The sum is taken in 64 bits: offset 0xFFFFFFF0 with 0x20 bytes would wrap to 0x10 in 32
        // bits and pass. The second limit is there because SetElementSize takes a signed 32-bit
        // number.
        if (uint64_t(entry.offset) + entry.size > uint64_t(available) || entry.size > INT32_MAX)
            VH_ICC_THROW(
                VhFormatErr,
                (stream.GetDescription() + ": tag " + Sig(entry.signature) +
                 VhString::Format(" at offset %u with %u bytes ends beyond the profile "
                                  "data (%lld bytes)",
                                  entry.offset, entry.size, static_cast<long long>(available)))
                    .CStr());
        // Counts shared elements once per entry: three entries naming the same 1.5 GiB add up to
        // 4.5 GiB, and the profile is refused below.
        total += Padded(entry.size);
    }
    // Elements that share their bytes in the file get their own copies, and the profile must stay
    // writable with 32-bit offsets.
    if (total > UINT32_MAX)
        VH_ICC_THROW(VhFormatErr, (stream.GetDescription() +
                                   VhString::Format(": the tags of %u entries need %llu bytes",
                                                    count, static_cast<unsigned long long>(total)))
                                      .CStr());

    m_Tags.reserve(count);
    for (const TableEntry& entry : entries)
    {
        // An element shorter than its type signature reads the missing bytes as zero.
        uint8_t typeBytes[4] = {};
        stream.Seek(start + entry.offset, VhSeekStart);
        // The range check above keeps the difference from being negative; an offset exactly at the
        // end reads nothing and leaves the type zero.
        stream.Read(typeBytes, uint32_t(std::min<int64_t>(4, available - entry.offset)), nullptr);
        VhICCTag* tag = CreateICCTag(Big32(typeBytes), entry.signature);
        if (!tag) VH_ICC_THROW(VhMemFullErr, "VhMemFullErr");
        tag->SetOffset(entry.offset);
        tag->SetElementSize(int32_t(entry.size));
        // Named colours decode over the ranges of the profile's own colour spaces.
        auto* named = static_cast<VhNamedColor2TypeTag*>(tag->CastTo("VhNamedColor2TypeTag"));
        const VhColorType pcs = VhColorType(m_Header.pcs);
        // The ranges must be known before ReadTagData decodes the colours, and they are set only
        // for a connection space of three channels.
        if (named && VhColorTypeChannels(pcs) == 3)
            named->SetColorSpaces(VhColorType(m_Header.colorSpace), pcs);
        SetColorantEncoding(tag);
        AddTag(tag, true);
    }
    // The loop above has moved the stream, so a caller who stops at the directory finds it behind
    // the table again.
    stream.Seek(afterTable, VhSeekStart);
}

void VhICCProfileBasic::ReadTagData(VhICCTag* tag, VhStream& stream)
{
    if (tag) tag->Read(stream);
}

void VhICCProfileBasic::WriteTagData(VhICCTag* tag, VhStream& stream)
{
    if (tag) tag->Write(stream);
}

// Places the elements one after another behind the table, in the order of m_Tags, so sorting has
// to come first. With two tags the first element starts at 128 + 4 + 24 = 156; if its total size
// is 20, the second starts at 176.
void VhICCProfileBasic::LayoutTags()
{
    uint64_t offset = VhICCHeaderSize + 4 + uint64_t(m_Tags.size()) * VhICCTagTableEntrySize;
    for (VhICCTag* tag : m_Tags)
    {
        // An element read with fewer than 8 bytes is written as a whole one, so that every element
        // is written at the place its directory entry names.
        if (int64_t(tag->GetElementSize()) != int64_t(tag->GetDataSize()) + 8)
            tag->SetElementSize(tag->GetDataSize() + 8);
        // Checked before the cast below, which would cut a larger offset down to a wrong one.
        if (offset > UINT32_MAX)
            VH_ICC_THROW(VhFormatErr, VhString::Format("ICC profile larger than 4 GiB: tag %s at "
                                                       "offset %llu",
                                                       Sig(tag->GetSignature()).CStr(),
                                                       static_cast<unsigned long long>(offset))
                                          .CStr());
        tag->SetOffset(uint32_t(offset));
        offset += uint64_t(tag->GetTotalSize());
    }
    // The last element can start below 4 GiB and still end above it, which the check in the loop
    // does not see.
    if (offset > UINT32_MAX)
        VH_ICC_THROW(VhFormatErr, VhString::Format("ICC profile of %llu bytes, larger than 4 GiB",
                                                   static_cast<unsigned long long>(offset))
                                      .CStr());
    m_Header.size = uint32_t(offset);
}

void VhICCProfileBasic::SortTags()
{
    // Stable: tags of one rank keep the profile's order, so a file does not depend on which tag
    // was replaced last.
    std::stable_sort(m_Tags.begin(), m_Tags.end(), [](VhICCTag* a, VhICCTag* b)
                     { return TagRank(a->GetSignature()) < TagRank(b->GetSignature()); });
}

// Writes from the stream's current position without seeking, and the offsets count from there. The
// call also changes the profile: tag order, offsets and header size remain as they were written.
void VhICCProfileBasic::Write(VhStream& stream, int32_t versionFlags, bool sort)
{
    SetVersion(versionFlags);
    if (sort) SortTags();
    LayoutTags();

    // The byte order is swapped in a copy, so m_Header stays in host order.
    VhICCHeader header = m_Header;
    VhICCSwapHeader(header);
    // The ID depends on the finished bytes and cannot be known yet. It stays zero unless
    // VhWriteProfileID is run on the result, as WriteFile does for version 4.
    std::memset(header.profileID, 0, sizeof header.profileID);
    stream.Write(&header, VhICCHeaderSize, nullptr);
    VhStreamWriteInt32(stream, uint32_t(m_Tags.size()), VhBigEndian);
    for (VhICCTag* tag : m_Tags)
        tag->WriteDirectoryEntry(stream);
    for (size_t i = 0; i < m_Tags.size(); ++i)
    {
        const uint32_t offset = m_Tags[i]->GetOffset();
        const bool written =
            std::any_of(m_Tags.begin(), m_Tags.begin() + std::ptrdiff_t(i),
                        [offset](VhICCTag* t) { return t->GetOffset() == offset; });
        if (!written) WriteTagData(m_Tags[i], stream);
    }
}

void VhICCProfileBasic::ReadFile(const VhFileSpec& spec, int32_t mode)
{
    // Cleared before the file is opened, so that a failure to open it does not leave the tags of
    // an earlier profile.
    RemoveAllTags();
    VhFile file(spec, VhFileModeRead);
    file.Open(VhFileModeRead, false, true);
    Read(file, mode);
    file.Close();
}

void VhICCProfileBasic::WriteFile(const VhFileSpec& spec, int32_t versionFlags, bool sort)
{
    const VhString path = spec.GetNativePath();
    if (path.IsEmpty() || !spec.HasFileName())
        VH_ICC_THROW(VhFileNotOpen, ("FileNotOpen (no file name): " + path).CStr());
    const VhString target = VhSafeSave::ResolveTarget(path);
    // A file the user made read-only stays as it is, as it would for a write in place.
    if (VhSafeSave::CheckWritable(target, true) != 0)
        ThrowFileError(VhFileNotOpen, "FileNotOpen (for writing", EACCES, target);
    {
        // The block ends the life of the temporary before the install step below uses the saved
        // file.
        VhSafeSave temporary;
        if (const int error = temporary.TryOpen(target))
            ThrowFileError(VhFileNotOpen, "FileNotOpen (for writing", error, target);
        VhFileSpec temporarySpec;
        temporarySpec.SetPath(temporary.GetTempPath());
        VhFile file(temporarySpec, VhFileModeWrite);
        file.Open(VhFileModeWrite, false, true);
        Write(file, versionFlags, sort);
        // Closed first, because VhWriteProfileID opens the same path itself and its digest has to
        // cover all the bytes.
        file.Close();
        // Before the commit, so that the target receives the profile with its ID already in place.
        if (IsVersion4()) VhWriteProfileID(temporarySpec);
        const char* step = "";
        if (const int error = temporary.TryCommit(&step))
            ThrowFileError(VhFileWriteFailed, ("FileWriteFailed (" + VhString(step)).CStr(), error,
                           target);
    }
    // A profile written into the colour-profile folder is there for the colour managers already;
    // the install step copies profiles that were written elsewhere under that name.
    const VhFileSpec installed(spec.GetFileName(), VhFolderKindInstalledProfiles);
    if (installed.GetPath() == spec.GetPath()) VhSystem::InstallColorProfile(spec);
}

// Computes both digests in one pass over the whole stream from position 0. Either pointer may be
// null; each other one receives 16 bytes. The stream is left where reading stopped.
void VhComputeProfileDigests(VhStream& stream, uint8_t* profileID, uint8_t* digest)
{
    stream.Seek(0, VhSeekFromEnd);
    const int64_t length = stream.Tell();
    stream.Seek(0, VhSeekStart);
    VhMD5Context idContext;
    VhMD5Context plainContext;
    VhMD5Init(&idContext);
    VhMD5Init(&plainContext);
    // Flags, rendering intent and the ID itself are not part of the ID.
    static constexpr int64_t Zeroed[3][2] = {{44, 48}, {64, 68}, {84, 100}};
    uint8_t chunk[1024];
    for (int64_t position = 0; position < length;)
    {
        uint32_t got = 0;
        stream.Read(chunk, uint32_t(std::min<int64_t>(sizeof chunk, length - position)), &got);
        // Without progress the loop would never reach its end.
        if (got == 0) break;
        // The plain digest goes first, because the ID branch clears bytes in the same chunk.
        if (digest) VhMD5Update(&plainContext, chunk, got);
        if (profileID)
        {
            for (const auto& range : Zeroed)
            {
                // Clears the part of the range that lies in this chunk. Had the first read given
                // 90 bytes, the range 84 to 100 would clear bytes 84 to 89 now and the first 10
                // bytes of the next chunk.
                const int64_t from = std::max(range[0], position);
                const int64_t to = std::min(range[1], position + got);
                if (from < to) std::memset(chunk + (from - position), 0, size_t(to - from));
            }
            VhMD5Update(&idContext, chunk, got);
        }
        position += got;
    }
    uint8_t result[16];
    VhMD5Final(result, &idContext);
    if (profileID) std::memcpy(profileID, result, 16);
    VhMD5Final(result, &plainContext);
    if (digest) std::memcpy(digest, result, 16);
}

void VhComputeProfileFileDigests(const VhFileSpec& spec, uint8_t* profileID, uint8_t* digest)
{
    VhFile file(spec, VhFileModeRead);
    file.Open(VhFileModeRead, false, true);
    VhComputeProfileDigests(file, profileID, digest);
    file.Close();
}

// Changes 16 bytes of the file in place. The digest treats the old ID as zero, so a second call on
// the same file gives the same result.
void VhWriteProfileID(const VhFileSpec& spec)
{
    // Opening for update would create a missing file.
    if (!VhSystem::FileExists(spec))
        VH_ICC_THROW(VhFileNotOpen, ("FileNotOpen (no such file): " + spec.GetPath()).CStr());
    VhFile file(spec, VhFileModeReadWrite);
    file.Open(VhFileModeReadWrite, false, true);
    // The ID goes into an existing profile header only; a new or short file is no profile.
    if (file.GetLength() < VhICCHeaderSize)
        VH_ICC_THROW(VhFormatErr, (file.GetDescription() + ": no ICC profile header").CStr());
    uint8_t id[16];
    VhComputeProfileDigests(file, id, nullptr);
    // The digest pass has moved the stream away. 84 is where the last of its zeroed ranges begins.
    file.Seek(84, VhSeekStart);
    file.Write(id, sizeof id, nullptr);
    file.Close();
}
