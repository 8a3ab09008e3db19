/*
 * Reads and writes JPEG files for an image and converts between plain samples and the JPEG pixel
 * format, in which colour types other than RGB and Lab are complemented. Reading goes from the
 * header through the saved markers (profile, Photoshop resources, metadata) to the pixels, and
 * ends by making the samples plain. Writing checks the image, fills a temporary file with header,
 * markers and rows, and commits it last. Library calls that can fail run through VhJpegGuarded,
 * their arguments packed in small step structs because the callback takes a single void pointer; a
 * false result is turned into a VhError.
 */
#include "VhPixMapJpeg.h"

#include "VhBuffer.h"
#include "VhColors.h"
#include "VhDebug.h"
#include "VhDebugTimer.h"
#include "VhError.h"
#include "VhGlobalData.h"
#include "VhImageFileSave.h"
#include "VhJpegErrorGuard.h"
#include "VhPixMapRegister.h"
#include "VhProgress.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr int kApp1 = JPEG_APP0 + 1;
constexpr int kApp2 = JPEG_APP0 + 2;
constexpr int kApp13 = JPEG_APP0 + 13;
// Twelve bytes of "ICC_PROFILE" with its NUL, then one byte for the piece's number and one for the
// number of pieces.
constexpr uint32_t kIccHeader = 14;
// The largest piece that still fits in a marker behind its header: 65533 - 14.
constexpr uint32_t kIccChunk = 65519;
constexpr uint32_t kResourceChunk = 32000;
// A marker's 16-bit length counts its own two bytes, which leaves 65535 - 2 for the data.
constexpr uint32_t kMarkerLimit = 65533;

[[noreturn]] void ThrowJpegError()
{
    throw VhError(VhFormatErr, "JPEG error", __FILE__, __LINE__);
}

// Tells whether the file holds the complement of the image's samples, so that a plain 0 is 255 in
// the file. This is so for gray and CMYK, and for any other type but RGB and Lab.
bool Inverted(VhColorType type)
{
    return type != VhColorTypeRGB && type != VhColorTypeLab;
}

// A decompressor or compressor, its error manager and the open file, freed together however the
// read or write ends; a written file's temporary goes with the save unless it was committed.
template <class Info, void (*Destroy)(Info*)>
struct JpegCodec
{
    // The library object refers to its error manager, so it is destroyed before the manager is
    // deleted. Each part is checked, as Open may have stopped halfway.
    ~JpegCodec()
    {
        if (created) Destroy(&info);
        if (file) std::fclose(file);
        delete error;
    }

    // A file that does not open is VhFileNotOpen with the failure text.
    void Open(const char* path, const char* mode, const VhString& failure, void (*create)(void*))
    {
        file = std::fopen(path, mode);
        if (!file) VH_THROW_MSG(VhFileNotOpen, failure.CStr());
        error = VhNewJpegErrorManager();
        // The error manager has to be in place before the create call, which already reports its
        // failures through it.
        info.err = &error->base;
        if (!VhJpegGuarded(*error, create, &info)) ThrowJpegError();
        // Set after the create call has succeeded, so the destructor does not destroy an object
        // that was never set up.
        created = true;
    }

    Info info{};
    VhJpegErrorManager* error = nullptr;
    FILE* file = nullptr;
    bool created = false;
};
using Decoder = JpegCodec<jpeg_decompress_struct, jpeg_destroy_decompress>;
using Encoder = JpegCodec<jpeg_compress_struct, jpeg_destroy_compress>;

struct MarkerStep
{
    j_compress_ptr info;
    int code;
    const uint8_t* data;
    uint32_t length;
};

// The library accepts markers after jpeg_start_compress and before the first row, and refuses data
// longer than kMarkerLimit. Callers cut or skip their data to stay within that.
void WriteMarker(Encoder& encoder, int code, const std::vector<uint8_t>& data)
{
    MarkerStep step{&encoder.info, code, data.data(), uint32_t(data.size())};
    if (!VhJpegGuarded(
            *encoder.error,
            [](void* p)
            {
                auto* s = static_cast<MarkerStep*>(p);
                jpeg_write_marker(s->info, s->code, s->data, s->length);
            },
            &step))
        ThrowJpegError();
}

} // namespace

VhPixMapJpeg::VhPixMapJpeg() = default;

// Returns the value actually kept: 130 gives 100 and -5 gives 0.
int32_t VhPixMapJpeg::SetQuality(int32_t quality)
{
    m_Quality = std::clamp(quality, 0, 100);
    return m_Quality;
}

// Kind 0 is the one kind that has a marker; for the others -1 tells Write to pass the metadata
// over.
int32_t VhPixMapJpeg::MetadataKindToMarker(int32_t kind)
{
    return kind == 0 ? kApp1 : -1;
}

// The APP13 marker also gives -1. Metadata kept from it is therefore not written back as metadata;
// Write builds that marker from the image resources instead.
int32_t VhPixMapJpeg::MarkerToMetadataKind(int32_t marker)
{
    return marker == kApp1 ? 0 : -1;
}

// Handles the steps between plain samples and the JPEG format itself and leaves other conversions
// to the base class. On the way to JPEG the base class first reduces the samples to 8 bits; on the
// way back it runs last, to reach the requested plain format.
void VhPixMapJpeg::ConvertFormat(int32_t format)
{
    const int32_t current = GetFormat();
    if (format == current) return;
    const bool toPlain = current == VhPixMapFormatJpeg &&
                         (format == 0 || format == VhPixMapFormat8 || format == VhPixMapFormat16);
    const bool toJpeg = current < VhPixMapFormatTiff8 && format == VhPixMapFormatJpeg;
    if (!toPlain && !toJpeg)
    {
        VhPixMap::ConvertFormat(format);
        return;
    }
    if (toJpeg) VhPixMap::ConvertFormat(VhPixMapFormat8);
    // The complement works on single bytes, so it has to be done while the samples are 8 bits
    // wide. It undoes itself (0 becomes 255 and 255 becomes 0), so one loop serves both
    // directions.
    if (Inverted(GetColorType()) && GetData())
    {
        VhDebugTimer timer("JPEG CONVERT", VhDebugPixMap);
        const uint64_t bytes = GetRowBytes();
        for (int32_t y = 0; y < GetHeight(); ++y)
        {
            uint8_t* row = LockRowForUpdate(y);
            VhStoreLockScope scope(GetData());
            for (uint64_t i = 0; i < bytes; ++i)
                row[i] = uint8_t(255 - row[i]);
        }
    }
    // The same store is set again under its new format. An image without pixels gets here too and
    // just changes its label.
    SetData(GetData(), false, toPlain ? VhPixMapFormat8 : VhPixMapFormatJpeg);
    if (toPlain) VhPixMap::ConvertFormat(format);
}

// Replaces the image's profile, resources, metadata and pixels with those of the file. The markers
// are evaluated before the pixels, and ReadPixels depends on it: it takes the resolution from the
// resources when they hold one.
void VhPixMapJpeg::Read(const VhFileSpec& spec, VhProgress* progress)
{
    VhDebugTimer timer("JPEG READ", VhDebugPixMap);
    Decoder decoder;
    decoder.Open(spec.GetNativePath().CStr(), "rb",
                 VhString::Format("cannot open the JPEG file %s", spec.GetNativePath().CStr()),
                 [](void* p) { jpeg_create_decompress(static_cast<j_decompress_ptr>(p)); });
    struct SourceStep
    {
        j_decompress_ptr info;
        FILE* file;
    } source{&decoder.info, decoder.file};
    const bool headerRead = VhJpegGuarded(
        *decoder.error,
        [](void* p)
        {
            auto* s = static_cast<SourceStep*>(p);
            jpeg_stdio_src(s->info, s->file);
            // Markers are kept only if asked for before the header is read. The limit 0xFFFF is
            // above any marker's length, so none is cut short.
            jpeg_save_markers(s->info, kApp2, 0xFFFF);
            jpeg_save_markers(s->info, kApp13, 0xFFFF);
            jpeg_save_markers(s->info, kApp1, 0xFFFF);
            jpeg_read_header(s->info, TRUE);
            // Three components under an Adobe marker of transform 0 are RGB as they stand.
            j_decompress_ptr info = s->info;
            if (info->num_components == 3 && info->jpeg_color_space == JCS_YCbCr &&
                !info->saw_JFIF_marker && info->saw_Adobe_marker && info->Adobe_transform == 0)
                info->jpeg_color_space = JCS_RGB;
        },
        &source);
    if (!headerRead) ThrowJpegError();
    jpeg_decompress_struct& info = decoder.info;
    // The saved markers live in the library's image pool, which finishing the read frees.
    while (GetMetadataCount() > 0)
        RemoveMetadata(GetMetadataCount() - 1);
    // ReadProfile returns without setting anything when the file has no usable profile, so the
    // previous one has to go first.
    SetProfile(nullptr, true);
    ReadProfile(info, spec);
    ReadResources(info);
    ReadMetadataMarkers(info, kApp13);
    ReadMetadataMarkers(info, kApp1);
    try
    {
        ReadPixels(decoder.info, *decoder.error, progress);
    }
    catch (...)
    {
        // Nothing of a file that failed stays with the image.
        Reset();
        SetImageResources(nullptr, true);
        while (GetMetadataCount() > 0)
            RemoveMetadata(GetMetadataCount() - 1);
        throw;
    }
}

// Decodes into a store of its own and hands it to the image after the library has finished without
// an error. The samples arrive as the file has them, so they are labelled as JPEG format and the
// closing ConvertFormat makes them plain.
void VhPixMapJpeg::ReadPixels(jpeg_decompress_struct& info, VhJpegErrorManager& error,
                              VhProgress* progress)
{

    if (!VhJpegGuarded(
            error, [](void* p) { jpeg_start_decompress(static_cast<j_decompress_ptr>(p)); }, &info))
        ThrowJpegError();
    // The output dimensions and components are valid only once decompression has started.
    const uint64_t width = info.output_width;
    const uint64_t height = info.output_height;
    const auto components = int32_t(info.output_components);
    const uint64_t rowBytes = width * uint64_t(components);
    // The image keeps its dimensions as int32_t, so larger ones are refused before the casts
    // below.
    if (width == 0 || height == 0 || width > uint64_t(INT32_MAX) || height > uint64_t(INT32_MAX))
        ThrowJpegError();
    VhObjectPtr<VhPixMapData> store(NewStore(rowBytes * height, -1), true);
    std::vector<uint8_t> line(rowBytes);
    struct LineStep
    {
        j_decompress_ptr info;
        JSAMPROW row;
    } step{&info, line.data()};
    while (info.output_scanline < info.output_height)
    {
        // The library advances output_scanline with each row it delivers, so the row's number has
        // to be taken before the call to place the line in the store.
        const uint64_t row = info.output_scanline;
        if (!VhJpegGuarded(
                error,
                [](void* p)
                {
                    auto* s = static_cast<LineStep*>(p);
                    jpeg_read_scanlines(s->info, &s->row, 1);
                },
                &step))
            ThrowJpegError();
        store->WriteBytes(line.data(), row * rowBytes, rowBytes);
        if (progress) progress->SetProgress(double(info.output_scanline) / double(height));
    }
    if (!VhJpegGuarded(
            error, [](void* p) { jpeg_finish_decompress(static_cast<j_decompress_ptr>(p)); },
            &info))
        ThrowJpegError();

    VhColorType type = VhColorTypeNone;
    // What counts is the colour space the library delivers, not the one in the file: YCbCr data
    // usually arrive as RGB. For other spaces the number of components decides.
    switch (info.out_color_space)
    {
    case JCS_GRAYSCALE:
        type = VhColorTypeGray;
        break;
    case JCS_RGB:
        type = VhColorTypeRGB;
        break;
    case JCS_CMYK:
        type = VhColorTypeCMYK;
        break;
    default:
        type = VhDeviceColorType(components);
        break;
    }
    SetSize(int32_t(width), int32_t(height), type, VhPixMapFormatJpeg);
    SetData(store.Get(), false, VhPixMapFormatJpeg);

    double x = 72;
    double y = 72;
    // Unit 1 is dots per inch and unit 2 dots per centimetre, so 118 dots per centimetre become
    // 118 * 2.54 = 299.72. Any other unit gives just a ratio of the pixel's sides, and 72 stays.
    if (info.density_unit == 1 || info.density_unit == 2)
    {
        const double factor = info.density_unit == 2 ? 2.54 : 1.0;
        x = info.X_density * factor;
        y = info.Y_density * factor;
    }
    if (VhPhotoShopImageResource* resources = GetImageResources())
    {
        double horizontal = 0;
        double vertical = 0;
        // A resolution in the Photoshop resources takes precedence over the density in the header.
        if (resources->GetResolution(horizontal, vertical))
        {
            x = horizontal;
            y = vertical;
        }
    }
    SetXResolution(x);
    SetYResolution(y);
    // Has to come after SetData, since the JPEG label on the store is what makes the conversion
    // complement gray and CMYK samples.
    ConvertFormat(0);
}

// Puts together a profile spread over several APP2 markers. Each piece carries its number, counted
// from 1, and the total, so pieces are sorted into slots first and joined afterwards. If any piece
// is missing or contradicts the others, the image stays without a profile.
void VhPixMapJpeg::ReadProfile(jpeg_decompress_struct& info, const VhFileSpec& spec)
{
    // Points into the marker memory of the library, so the pieces must be joined before
    // decompression finishes.
    struct Chunk
    {
        const uint8_t* data = nullptr;
        uint32_t length = 0;
        bool seen = false;
    };
    std::vector<Chunk> chunks;
    int32_t markers = 0;
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next)
    {
        if (marker->marker != kApp2 || marker->data_length < kIccHeader ||
            std::memcmp(marker->data, "ICC_PROFILE", 11) != 0)
            continue;
        const int32_t sequence = marker->data[12];
        const int32_t count = marker->data[13];
        // The first piece sets the number of slots. If piece 2 of 2 comes first, it goes to slot 1
        // and slot 0 waits for the other. A count of 0 ends the search at once, as no piece number
        // can satisfy the check below.
        if (markers == 0)
        {
            markers = count;
            chunks.resize(size_t(count));
        }
        // Disagreeing counts, numbers out of range or seen twice: the sequence is broken.
        if (count != markers || sequence == 0 || sequence > markers ||
            chunks[size_t(sequence - 1)].seen)
            return;
        chunks[size_t(sequence - 1)] = {marker->data + kIccHeader, marker->data_length - kIccHeader,
                                        true};
    }
    if (markers == 0) return;
    std::vector<uint8_t> bytes;
    for (const Chunk& chunk : chunks)
    {
        // A slot never filled means a piece is missing, and joining the rest would give a damaged
        // profile.
        if (!chunk.seen) return;
        bytes.insert(bytes.end(), chunk.data, chunk.data + chunk.length);
    }
    if (bytes.empty()) return;
    try
    {
        VhObjectPtr<VhBuffer> buffer(new VhBuffer(bytes.data(), uint32_t(bytes.size())), true);
        VhObjectPtr<VhICCProfile> profile(new VhICCProfile, true);
        profile->Read(*buffer, VhICCReadAll);
        profile->SetSourceName(spec.GetNativePath());
        SetProfile(profile.Get(), false);
    }
    catch (const VhError&)
    {
        // An unreadable profile leaves the image without one.
    }
}

// Joins the data of all Photoshop APP13 markers before parsing, because a resource block may begin
// in one marker and end in the next; Write itself cuts them at fixed lengths.
void VhPixMapJpeg::ReadResources(jpeg_decompress_struct& info)
{
    std::vector<uint8_t> bytes;
    bool found = false;
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next)
    {
        if (marker->marker != kApp13 || marker->data_length <= 9 || marker->data_length < 10 ||
            std::memcmp(marker->data, "Photoshop ", 10) != 0)
            continue;
        // The identifier ends at its NUL inside this marker; the data begin on an even offset.
        const auto* end =
            static_cast<const uint8_t*>(std::memchr(marker->data, 0, marker->data_length));
        if (!end) continue;
        // Goes to the first even offset behind the NUL. For "Photoshop 3.0" the NUL is at 13 and
        // (13 + 2) & ~1 gives 14; a NUL at 14 gives 16, skipping a filler byte. The result can lie
        // one past the marker's end, which the next line catches.
        const uint32_t start = (uint32_t(end - marker->data) + 2) & ~1u;
        if (start > marker->data_length) continue;
        found = true;
        bytes.insert(bytes.end(), marker->data + start, marker->data + marker->data_length);
    }
    // Without resource data in the file, the resources the image had before are dropped as well.
    if (!found || bytes.empty())
    {
        SetImageResources(nullptr, true);
        return;
    }
    VhObjectPtr<VhPhotoShopImageResource> resources(new VhPhotoShopImageResource, true);
    try
    {
        VhObjectPtr<VhBuffer> buffer(new VhBuffer(bytes.data(), uint32_t(bytes.size())), true);
        resources->Read(*buffer);
    }
    catch (const VhError&)
    {
        // The blocks before a broken one are kept.
    }
    SetImageResources(resources.Get(), false);
}

// Keeps each marker with the given code as a metadata entry of its own, with its identifier in
// front, so that an APP1 marker can be written back byte for byte.
void VhPixMapJpeg::ReadMetadataMarkers(jpeg_decompress_struct& info, int32_t code)
{
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next)
        if (int32_t(marker->marker) == code)
            AddMetadata(MarkerToMetadataKind(code), new VhBuffer(marker->data, marker->data_length),
                        true);
}

void VhPixMapJpeg::CreateImageResources()
{
    if (GetImageResources()) return;
    VhObjectPtr<VhPhotoShopImageResource> resources(new VhPhotoShopImageResource, true);
    const uint8_t flag = 1;
    resources->SetResourceData(resources->AddResource(VhPSCopyrightFlag, "Copyright Flag"), 1,
                               &flag);
    SetImageResources(resources.Get(), false);
}

void VhPixMapJpeg::Write(const VhFileSpec& spec, VhProgress* progress)
{
    VhDebugTimer timer("JPEG WRITE", VhDebugPixMap);
    // Colour type, format and size are checked before any file is opened, so an image that cannot
    // be written leaves no trace on disk.
    const VhColorType type = GetColorType();
    J_COLOR_SPACE space = JCS_UNKNOWN;
    if (type == VhColorTypeCMYK)
        space = JCS_CMYK;
    else if (type == VhColorTypeGray)
        space = JCS_GRAYSCALE;
    else if (type == VhColorTypeRGB)
        space = JCS_RGB;
    else
        VH_THROW_MSG(
            VhWrongDataType,
            VhString::Format("JPEG of colour type %s", VhColorTypeName(type).CStr()).CStr());
    const int32_t format = GetFormat();
    if (format != VhPixMapFormat8 && format != VhPixMapFormat16 && format != VhPixMapFormatJpeg)
        VH_THROW_MSG(VhFormatErr, VhString::Format("JPEG of pixel format %d", format).CStr());
    if (!GetData() || GetWidth() <= 0 || GetHeight() <= 0)
        VH_THROW_MSG(VhBufferError, "JPEG of an image without pixels");

    // Declared before the encoder and so destroyed after it: when an error ends the write, the
    // encoder closes the temporary file before the save lets go of it.
    VhSafeSave save;
    VhOpenImageSave(save, spec);
    Encoder encoder;
    encoder.Open(save.GetTempPath().CStr(), "wb",
                 VhString::Format("cannot write the JPEG file %s", spec.GetNativePath().CStr()),
                 [](void* p) { jpeg_create_compress(static_cast<j_compress_ptr>(p)); });

    struct SetupStep
    {
        j_compress_ptr info;
        FILE* file;
        J_COLOR_SPACE space;
        int quality;
        bool subsample;
        int unit;
        unsigned x;
        unsigned y;
    } setup{&encoder.info,
            encoder.file,
            space,
            int(m_Quality),
            VhGlobalDataGetBool("DefaultJPEGSubSampling", false, true),
            0,
            1,
            1};
    // Size, components and colour space must be set before jpeg_set_defaults, which chooses the
    // file's colour space and its tables from them.
    encoder.info.image_width = JDIMENSION(GetWidth());
    encoder.info.image_height = JDIMENSION(GetHeight());
    encoder.info.input_components = GetChannelCount();
    encoder.info.in_color_space = space;
    // Without a usable resolution the setup stays at unit 0 with 1 to 1, which states square
    // pixels and no density.
    if (GetXResolution() > 0 && GetYResolution() > 0)
    {
        setup.unit = 1;
        // The density fields have 16 bits and hold whole numbers: 299.72 is written as 299 and
        // 70000 as 65535.
        setup.x = unsigned(std::min(GetXResolution(), 65535.0));
        setup.y = unsigned(std::min(GetYResolution(), 65535.0));
    }
    const bool started = VhJpegGuarded(
        *encoder.error,
        [](void* p)
        {
            auto* s = static_cast<SetupStep*>(p);
            j_compress_ptr info = s->info;
            jpeg_stdio_dest(info, s->file);
            // Resets quality, sampling factors and density to the library's own, so everything
            // below has to follow it.
            jpeg_set_defaults(info);
            jpeg_set_quality(info, s->quality, TRUE);
            // With every factor at 1, the colour components keep the full resolution of the image.
            // Otherwise the library's defaults stay, which store the chroma of RGB images at half
            // width and height.
            if (!s->subsample)
                for (int c = 0; c < info->num_components; ++c)
                {
                    info->comp_info[c].h_samp_factor = 1;
                    info->comp_info[c].v_samp_factor = 1;
                }
            // The defaults drop the JFIF marker for CMYK; it is always written.
            info->write_JFIF_header = TRUE;
            info->density_unit = UINT8(s->unit);
            info->X_density = UINT16(s->x);
            info->Y_density = UINT16(s->y);
            // Writes the start of the file, including the JFIF marker, so the settings have to be
            // complete here. Further markers can be added from now until the first row.
            jpeg_start_compress(info, TRUE);
        },
        &setup);
    if (!started) ThrowJpegError();

    if (VhICCProfile* profile = GetProfile(true); profile && !VhIsNColorType(type))
    {
        std::vector<uint8_t> bytes;
        try
        {
            VhObjectPtr<VhBuffer> buffer(new VhBuffer, true);
            profile->Write(*buffer, 0, false);
            uint32_t size = 0;
            const uint8_t* data = buffer->GetData(&size);
            bytes.assign(data, data + size);
        }
        catch (const VhError&)
        {
            // A profile that cannot be written is left out.
            bytes.clear();
        }
        // Rounds up: 70000 bytes make 2 pieces, of 65519 and 4481 bytes, and an empty profile
        // makes none.
        const auto count = uint32_t((bytes.size() + kIccChunk - 1) / kIccChunk);
        // The number of pieces has to fit in one byte, so a profile that needs more than 255 is
        // left out as a whole.
        if (count <= 255)
            for (uint32_t i = 0; i < count; ++i)
            {
                const size_t begin = size_t(i) * kIccChunk;
                const size_t end = std::min(bytes.size(), begin + kIccChunk);
                std::vector<uint8_t> marker(kIccHeader);
                // Copies 12 bytes to take the NUL along; the piece's number and the total follow
                // it, laid out as ReadProfile expects.
                std::memcpy(marker.data(), "ICC_PROFILE", 12);
                marker[12] = uint8_t(i + 1);
                marker[13] = uint8_t(count);
                marker.insert(marker.end(), bytes.begin() + long(begin), bytes.begin() + long(end));
                WriteMarker(encoder, kApp2, marker);
            }
    }

    // Makes sure there are resources, since the next block uses them without a check.
    CreateImageResources();
    {
        const VhObjectPtr<VhBuffer> buffer = WriteImageResources(*GetImageResources());
        uint32_t size = 0;
        const uint8_t* data = buffer->GetData(&size);
        // Blocks are cut wherever a piece is full: 70000 bytes become 32000, 32000 and 6000.
        // ReadResources joins the pieces before it parses them.
        for (uint32_t begin = 0; begin < size; begin += kResourceChunk)
        {
            const uint32_t length = std::min(kResourceChunk, size - begin);
            std::vector<uint8_t> marker(14);
            // The text and its NUL take 14 bytes, an even number, so the data follow without a
            // filler byte.
            std::memcpy(marker.data(), "Photoshop 3.0", 14);
            marker.insert(marker.end(), data + begin, data + begin + length);
            WriteMarker(encoder, kApp13, marker);
        }
    }
    // Writes each entry as one marker and never splits it. Entries are passed over if their kind
    // has no marker, their stream is not a VhBuffer, or they are empty or longer than a marker can
    // hold.
    for (int32_t i = 0; i < GetMetadataCount(); ++i)
    {
        const int32_t code = MetadataKindToMarker(GetMetadataKind(i));
        VhStream* stream = GetMetadataStream(i);
        auto* buffer = stream ? static_cast<VhBuffer*>(stream->CastTo("VhBuffer")) : nullptr;
        if (code < 0 || !buffer) continue;
        uint32_t size = 0;
        const uint8_t* data = buffer->GetData(&size);
        if (size == 0 || !data || size > kMarkerLimit) continue;
        WriteMarker(encoder, code, std::vector<uint8_t>(data, data + size));
    }

    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    // An image in JPEG format already holds the file's encoding; complementing it again would turn
    // it into a negative.
    const bool inverted = Inverted(type) && format != VhPixMapFormatJpeg;
    // One row in 8 bits per sample, whatever the image's depth; 16-bit images are brought down by
    // GetPixels8.
    std::vector<uint8_t> line(size_t(width) * size_t(GetChannelCount()));
    struct LineStep
    {
        j_compress_ptr info;
        JSAMPROW row;
    } step{&encoder.info, line.data()};
    for (int32_t y = 0; y < height; ++y)
    {
        // The image keeps its own samples; the row copy gets the file's encoding.
        if (format == VhPixMapFormatJpeg)
        {
            const uint8_t* row = LockRowForRead(y);
            VhStoreLockScope scope(GetData());
            std::memcpy(line.data(), row, line.size());
        }
        else
            GetPixels8(0, y, width, 1, line.data());
        if (inverted)
            for (uint8_t& sample : line)
                sample = uint8_t(255 - sample);
        if (!VhJpegGuarded(
                *encoder.error,
                [](void* p)
                {
                    auto* s = static_cast<LineStep*>(p);
                    jpeg_write_scanlines(s->info, &s->row, 1);
                },
                &step))
            ThrowJpegError();
        if (progress) progress->SetProgress(double(y + 1) / double(height));
    }
    if (!VhJpegGuarded(
            *encoder.error, [](void* p) { jpeg_finish_compress(static_cast<j_compress_ptr>(p)); },
            &encoder.info))
        ThrowJpegError();
    // The file is taken from the encoder before it is closed, or its destructor would close it a
    // second time. The error flag has to be read first, as the stream is gone after fclose.
    // Closing also writes out what is still buffered, so a full disk may first show up there.
    FILE* file = encoder.file;
    encoder.file = nullptr;
    const bool failed = std::ferror(file) != 0;
    if (std::fclose(file) != 0 || failed)
        VH_THROW_MSG(VhFileWriteFailed,
                     VhString::Format("JPEG file %s", spec.GetNativePath().CStr()).CStr());
    // Reached only when all rows are written and the file has closed without an error, so a failed
    // write does not replace the target file.
    save.Commit(spec.GetNativePath());
}

void VhPixMapJpegRegister(VhRegisterModuleFunc registerModule)
{
    VhRegisterPixMapClass<VhPixMapJpeg>(registerModule, "PixMapJpeg");
}
