/*
 * Moves colour charts between VhColorChart and ICC profiles, Photoshop swatch files and patch
 * images, and leaves other kinds to the chart's own reader and writer. Reading and saving each
 * dispatch on the file kind. The profile and swatch readers clear the keywords through
 * StartChartRead and then add blocks. Swatch bytes pass through a bounds-checked reader into
 * temporary lists before the chart is filled, and the swatch writer builds both sections in memory
 * before it touches the file.
 */
#include "VhChartFile.h"

#include "VhBuffer.h"
#include "VhColorChart.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhFile.h"
#include "VhFileKind.h"
#include "VhICCProfile.h"
#include "VhICCProfileAuto.h"
#include "VhICCTagNamedColor.h"
#include "VhICCTagText.h"
#include "VhObjectPtr.h"
#include "VhPhotoShopImageResource.h"
#include "VhPixMap.h"
#include "VhPixMapTools.h"
#include "VhProfileTargetData.h"
#include "VhSafeSave.h"
#include "VhStream.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace
{
// Both directions use this id: ReadNamedColors stores the text of the last 'psid' entry under it,
// and VhWriteNamedColorProfile reads it back to write such an entry.
constexpr int32_t kChartKeywordReferenceProfile = 6;
// A colour record: the space and four words.
constexpr size_t kSwatchRecordBytes = 10;
// The largest count that the 16-bit count word of a section can hold.
constexpr size_t kSwatchMaxColors = 65535;

// The keywords go, the blocks stay: a chart read from a file keeps the blocks of other types.
void StartChartRead(VhColorChart& chart, const VhFileSpec& spec)
{
    chart.SetFileSpec(spec);
    chart.GetKeywords().RemoveAll();
    chart.GetCxFReader().Reset();
}

void ReadNamedColors(VhColorChart& chart, VhICCProfile& profile)
{
    VhAddProfileNamedColors(chart, profile);
    VhICCTag* tag = profile.FindTag(VhFourCC("psid"), true);
    auto* ids =
        tag ? static_cast<VhICCSequenceIdentifierTag*>(tag->CastTo("VhICCSequenceIdentifierTag"))
            : nullptr;
    // The last entry is taken, so of three entries the one at index 2. Without a usable tag the
    // keyword stays unset, since StartChartRead has emptied the keywords.
    if (ids && ids->GetCount() > 0)
        chart.SetKeywordById(kChartKeywordReferenceProfile,
                             ids->GetDescriptionTag(ids->GetCount() - 1)->GetText());
}

void ReadProfileChart(VhColorChart& chart, const VhFileSpec& spec)
{
    StartChartRead(chart, spec);
    VhObjectPtr<VhICCProfile> profile(new VhICCProfile, true);
    profile->ReadFile(spec, VhICCReadAll);
    const VhICCHeader& header = profile->GetHeader();
    if (header.deviceClass == VhICCClassNamedColor)
    {
        ReadNamedColors(chart, *profile);
        return;
    }
    VhMatrix device, measured;
    VhReadProfileTargetData(device, *profile, VhTargetDataPreferTrg2, &chart.GetKeywords());
    VhReadProfileTargetData(measured, *profile, VhTargetDataPreferTrg2 | VhTargetDataMeasurements,
                            &chart.GetKeywords());
    if (header.deviceClass == VhICCClassPrinter || header.deviceClass == VhICCClassMonitor)
        chart.SetKeyword("REFERENCE_PROFILE", spec.GetFileName());
    // An empty matrix is not added, so a profile that lacks device or measured data leaves the
    // chart's block of that kind alone.
    if (device.GetCols() > 0) chart.AddData(VhNormalizeSpectralData(device), false);
    if (measured.GetCols() > 0) chart.AddData(VhNormalizeSpectralData(measured), false);
}

// Big-endian reading that refuses to run past the end of the data.
class SwatchReader
{
public:
    // The bytes are borrowed, not copied, and must outlive the reader.
    SwatchReader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}

    // Cannot wrap below zero, because the position moves only after Need has confirmed the bytes.
    size_t Left() const { return m_Size - m_At; }
    uint16_t Read16()
    {
        Need(2);
        const uint16_t value = uint16_t((m_Data[m_At] << 8) | m_Data[m_At + 1]);
        m_At += 2;
        return value;
    }
    uint32_t Read32()
    {
        // The high word needs its own statement: with both reads in one expression the compiler
        // could evaluate them in either order and swap the halves.
        const uint32_t high = Read16();
        return (high << 16) | Read16();
    }
    void Need(size_t bytes) const
    {
        // Comparing with the bytes left, rather than adding to the position, keeps a huge request
        // from overflowing the sum and passing.
        if (bytes > Left())
            VH_THROW_MSG(VhFormatErr,
                         VhString::Format("a swatch file cut short: %zu bytes wanted, %zu left",
                                          bytes, Left())
                             .CStr());
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_At = 0;
};

// A name: trailing 0 characters dropped, inner ones as blanks.
VhString ReadSwatchName(SwatchReader& reader)
{
    const uint32_t units = reader.Read32();
    // The whole name is checked before a character is stored, so an absurd length fails at once
    // instead of growing the vector.
    reader.Need(size_t(units) * 2);
    std::vector<uint16_t> text;
    for (uint32_t i = 0; i < units; ++i)
        text.push_back(reader.Read16());
    while (!text.empty() && text.back() == 0)
        text.pop_back();
    // The cleaned characters are written again as a length followed by 16-bit units, so that
    // VhStreamReadUnicodeString can do the conversion. The length must be the trimmed one, and the
    // buffer has to be rewound before reading.
    VhBuffer buffer;
    VhStreamWriteInt32(buffer, uint32_t(text.size()), 0);
    for (uint16_t unit : text)
        VhStreamWriteInt16(buffer, unit == 0 ? uint16_t(' ') : unit, 0);
    buffer.Seek(0, 0);
    return VhStreamReadUnicodeString(buffer, true);
}

// Colours of one type, one column each.
VhMatrix SwatchBlock(const std::vector<VhVector>& colors)
{
    // The block takes its row count and type from the first colour, which an empty list does not
    // have.
    if (colors.empty()) return VhMatrix();
    VhMatrix block(colors.front().GetSize(), int32_t(colors.size()), colors.front().GetType());
    for (size_t j = 0; j < colors.size(); ++j)
        block.SetColumn(int32_t(j), colors[j]);
    return block;
}

void WritePatchImage(const VhColorChart& chart, const VhFileSpec& spec)
{
    VhObjectPtr<VhPixMap> image(VhPixMap::CreateForFile(spec), true);
    if (!image.Get())
        VH_THROW_MSG(VhPtrInvalid,
                     ("No image class writes this kind of file: " + spec.GetPath()).CStr());
    VhMatrix colors = chart.GetData(0);
    // An image holds no spectra: they are drawn as their Lab colours.
    if (VhColorTypeClass(colors.GetType()) == VhColorClassCIE && colors.GetRows() > 3)
        colors = VhConvertColorMatrix(VhColorTypeLab, colors);
    int32_t rows = 0, cols = 0;
    VhChartGridSize(rows, cols, colors.GetCols(), 0);
    VhMakePatchImage(*image, colors, rows);
    image->Write(spec, nullptr);
}
} // namespace

void VhAddProfileNamedColors(VhColorChart& chart, VhICCProfile& profile)
{
    VhICCTag* tag = profile.FindTag(VhICCSigNamedColor2, true);
    // A tag found under the signature may still be of another type. The cast then gives null, and
    // the chart is left as it was.
    auto* named =
        tag ? static_cast<VhNamedColor2TypeTag*>(tag->CastTo("VhNamedColor2TypeTag")) : nullptr;
    if (!named) return;
    VhMatrix device, pcs;
    VhRefArray<VhString> names;
    named->GetColors(device, pcs, names);
    chart.AddNamedColors(device, pcs, names);
}

void VhReadChartFile(VhColorChart& chart, const VhFileSpec& spec)
{
    switch (VhDetectFileKind(spec))
    {
    case VhFileKindProfile:
        return ReadProfileChart(chart, spec);
    case VhFileKindSwatch:
        return VhReadSwatchFile(chart, spec);
    default:
        return chart.ReadFile(spec);
    }
}

void VhSaveChartFile(const VhColorChart& chart, const VhFileSpec& spec)
{
    const int32_t kind = spec.GetFileKind();
    if (kind == VhFileKindProfile) return VhWriteNamedColorProfile(chart, spec);
    if (kind == VhFileKindSwatch) return VhWriteSwatchFile(chart, spec, 0);
    // Image kinds are tested as one range, so a new image kind must be numbered inside it and no
    // other kind may be.
    if (kind >= VhFileKindFirstImage && kind <= VhFileKindLastImage)
        return WritePatchImage(chart, spec);
    chart.WriteFile(spec);
}

void VhReadSwatchData(VhColorChart& chart, const uint8_t* data, size_t size)
{
    SwatchReader reader(data, size);
    // Everything is collected here first. An exception from a truncated section therefore leaves
    // the chart's blocks and sample names unchanged.
    std::vector<VhVector> lab, device;
    std::vector<std::pair<int32_t, VhString>> names;
    for (int32_t section = 0; section < 2 && reader.Left() >= 2; ++section)
    {
        const uint16_t version = reader.Read16();
        // An unknown version ends the reading without an error. Where a second section would
        // start, this keeps the colours of the first.
        if (version != 1 && version != 2) break;
        if (section == 1 && version == 2)
        {
            // The named section replaces the first one.
            lab.clear();
            device.clear();
            names.clear();
        }
        const uint16_t count = reader.Read16();
        // Checks the least the section can take: ten colours need 100 bytes in version 1 and 140
        // in version 2, where each has at least a four-byte name length. The characters of the
        // names are checked one name at a time in ReadSwatchName.
        reader.Need(size_t(count) * (kSwatchRecordBytes + (version == 2 ? 4 : 0)));
        for (uint16_t k = 0; k < count; ++k)
        {
            VhPhotoShopColor color = {};
            color.space = reader.Read16();
            for (uint16_t& word : color.words)
                word = reader.Read16();
            const VhVector vector = VhPhotoShopColorToVector(color);
            if (vector.GetType() == VhColorTypeLab) lab.push_back(vector);
            // A device colour of another type than the first one's has no column to go to.
            else if (vector.GetSize() > 0 &&
                     (device.empty() || vector.GetType() == device.front().GetType()))
                device.push_back(vector);
            if (version == 2)
            {
                // The name is read even when its colour was not kept, because the next record
                // starts right after it.
                const VhString name = ReadSwatchName(reader);
                names.emplace_back(int32_t(std::max(lab.size(), device.size())) - 1, name);
            }
        }
    }
    // A name that came before any colour was kept has index -1 and is dropped.
    for (const auto& [patch, name] : names)
        if (patch >= 0) chart.SetSampleString(1, patch, name);
    if (!lab.empty()) chart.AddData(SwatchBlock(lab), false);
    if (!device.empty()) chart.AddData(SwatchBlock(device), false);
}

void VhReadSwatchFile(VhColorChart& chart, const VhFileSpec& spec)
{
    VhFile file(spec, VhFileModeRead);
    file.Open(VhFileModeRead, false, true);
    const int64_t length = file.GetLength();
    // A negative length is clamped to 0, as the conversion to size_t would turn it into an
    // enormous allocation.
    std::vector<uint8_t> bytes(size_t(std::max<int64_t>(length, 0)));
    uint32_t got = 0;
    if (!bytes.empty()) file.Read(bytes.data(), uint32_t(bytes.size()), &got);
    file.Close();
    StartChartRead(chart, spec);
    // The count actually read is passed on, not the file length, so a short read is parsed only as
    // far as bytes arrived.
    VhReadSwatchData(chart, bytes.data(), got);
}

void VhWriteSwatchFile(const VhColorChart& chart, const VhFileSpec& spec, VhColorType type)
{
    std::vector<VhMatrix> blocks;
    if (type == -1)
    {
        for (int32_t b = 0; b < chart.GetBlockCount(); ++b)
            blocks.push_back(chart.GetBlock(b));
    }
    else
        blocks.push_back(chart.GetData(type));
    size_t count = 0;
    // The loop works on the copies in blocks, so converting measured colours to Lab leaves the
    // chart itself unchanged. Device blocks keep their type.
    for (VhMatrix& block : blocks)
    {
        if (VhColorTypeClass(block.GetType()) == VhColorClassCIE &&
            block.GetType() != VhColorTypeLab)
            block = VhConvertColorMatrix(VhColorTypeLab, block);
        count += size_t(block.GetCols());
    }
    if (count > kSwatchMaxColors)
        VH_THROW_MSG(VhFormatErr, VhString::Format("%zu colours for a swatch file of at most %zu",
                                                   count, kSwatchMaxColors)
                                      .CStr());
    VhBuffer buffer;
    // Both sections carry the same colours, and the second adds the names. Three colours make a
    // first section of 34 bytes: version, count and three records of ten.
    for (uint32_t version = 1; version <= 2; ++version)
    {
        VhStreamWriteInt16(buffer, version, 0);
        VhStreamWriteInt16(buffer, uint32_t(count), 0);
        for (const VhMatrix& block : blocks)
            for (int32_t j = 0; j < block.GetCols(); ++j)
            {
                const VhPhotoShopColor color = VhVectorToPhotoShopColor(block.GetColumn(j));
                VhStreamWriteInt16(buffer, color.space, 0);
                for (uint16_t word : color.words)
                    VhStreamWriteInt16(buffer, word, 0);
                // The index j restarts with each block, so names belong to patch positions: column
                // 2 of every block written gets the name of sample 2.
                if (version == 2)
                    VhStreamWriteUnicodeString(
                        buffer,
                        chart.GetSampleString(1, j, VhString::Format("COLOR_%d", j)).Unquoted(),
                        true);
            }
    }
    uint32_t size = 0;
    const uint8_t* data = buffer.GetData(&size);
    VhSafeSave::SaveBytes(spec.GetNativePath(), data, size, "the swatches");
}

void VhWriteNamedColorProfile(const VhColorChart& chart, const VhFileSpec& spec)
{
    const VhString reference = chart.GetKeywordById(kChartKeywordReferenceProfile, "");
    const VhColorType deviceType = chart.GetData(VhColorClassDevice).GetType();
    const VhColorType measuredType = chart.GetData(VhColorClassCIE).GetType();
    // A chart without a known device type is written as CMYK. On the measured side XYZ stays XYZ
    // and everything else becomes Lab.
    const VhColorType space = VhIsKnownColorType(deviceType) ? deviceType : VhColorTypeCMYK;
    const VhColorType pcsType = measuredType == VhColorTypeXYZ ? VhColorTypeXYZ : VhColorTypeLab;
    VhMatrix device, pcs;
    VhRefArray<VhString> names;
    chart.GetNamedColors(space, pcsType, device, pcs, names);
    VhObjectPtr<VhICCProfileAuto> profile(new VhICCProfileAuto, true);
    profile->BuildNamedColorProfile(device, pcs, names);
    profile->SetCopyrightTag(VhString(VhICCDefaultCopyright));
    profile->SetDescriptionTag(spec.GetBaseName());
    if (!reference.IsEmpty())
    {
        VhObjectPtr<VhICCSequenceIdentifierTag> ids(
            new VhICCSequenceIdentifierTag(VhFourCC("psid")), true);
        ids->AddEntry(reference);
        profile->AddTag(ids.Get(), false);
    }
    profile->WriteFile(spec, 0, true);
}
