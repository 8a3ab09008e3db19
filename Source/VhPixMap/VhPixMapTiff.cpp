/*
 * Moves raster images between TIFF files and the engine's pixel store, converting samples where
 * the two encodings differ. A read goes through OpenRead, which checks the tags and sets up the
 * image, then ReadImage, which fetches palette images whole and others strip by strip, then
 * CloseRead. A write goes through OpenWrite, WriteRows for each strip and CloseWrite, which puts
 * the finished file in place. The handle, the palette reader and the pending save are members, and
 * Abandon releases them on failure, on reopening and on destruction. Library errors are only noted
 * by the handler, so library calls are followed by ThrowLastError to turn them into exceptions.
 * m_Photometric records the encoding that Decode has to undo.
 */
#include "VhPixMapTiff.h"

#include "VhBuffer.h"
#include "VhColors.h"
#include "VhDebug.h"
#include "VhDebugTimer.h"
#include "VhError.h"
#include "VhImageFileSave.h"
#include "VhPixMapRegister.h"
#include "VhProgress.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <unistd.h>
#include <vector>

#include <tiffio.h>

namespace
{
// No single allocation of the library may pass this: a forged header must not claim the machine.
constexpr tmsize_t kMaxSingleAllocation = tmsize_t(256) << 20;

// Ties a TIFF tag to the property name it is kept under. The kind tells how libtiff hands the tag
// over: 1 is one NUL-ended string, 2 is a count followed by a pointer to bytes.
struct DescriptiveTag
{
    uint32_t tag;
    const char* property;
    int32_t kind;
};

// Shared by ReadProperties and WriteProperties, so a new row travels both ways. Its kind must
// match libtiff's own definition of the tag, because the variable arguments of TIFFGetField are
// not checked by the compiler.
constexpr DescriptiveTag kDescriptiveTags[] = {
    {33432, "Copyright", 1},  {315, "Artist", 1},         {306, "DateTime", 1},
    {269, "DocumentName", 1}, {316, "HostComputer", 1},   {270, "ImageDescription", 1},
    {271, "Make", 1},         {272, "Model", 1},          {305, "Software", 1},
    {700, "XMP", 2},          {33723, "RICHTIFFIPTC", 2},
};

// Warnings do not end a read or write. The non-zero result tells libtiff the message is dealt
// with, so it is not passed on to the global handler.
int WarningHandler(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

// Mirrors each sample within its range: in 8 bits 0 becomes 255 and 200 becomes 55. A second pass
// restores the input.
template <class T> void Complement(T* samples, uint64_t count)
{
    const T top = T(~T(0));
    for (uint64_t i = 0; i < count; ++i)
        samples[i] = T(top - samples[i]);
}

// Moves a and b between signed and offset form and leaves the first channel alone. The pixel must
// have at least three channels, which TranscodeStepFor checks before choosing this step.
template <class T> void ShiftAB(T* samples, uint64_t pixels, int32_t channels)
{
    // 128 for 8 bits, 32768 for 16. The sum wraps on purpose: a signed -1 is stored as 255, and
    // 255 + 128 gives 127, one below the neutral 128. Adding the half twice comes back to the
    // start, so one function serves both directions.
    const T half = T(T(~T(0)) / 2 + 1);
    for (uint64_t p = 0; p < pixels; ++p)
    {
        T* pixel = samples + p * uint64_t(channels);
        pixel[1] = T(pixel[1] + half);
        pixel[2] = T(pixel[2] + half);
    }
}

// Channels before first keep their values; with first = 4 and six channels only the samples at
// index 4 and 5 of each pixel change.
template <class T> void ComplementFrom(T* samples, uint64_t pixels, int32_t channels, int32_t first)
{
    const T top = T(~T(0));
    for (uint64_t p = 0; p < pixels; ++p)
        for (int32_t c = first; c < channels; ++c)
            samples[p * uint64_t(channels) + uint64_t(c)] =
                T(top - samples[p * uint64_t(channels) + uint64_t(c)]);
}

// Each of these steps is its own inverse, which is why Decode and Encode can share Transcode. A
// step without that property would need a direction.
enum class TranscodeStep
{
    None,
    Complement,
    ShiftAB,
    ComplementInksFrom4,
};

// The one place that knows how each colour type differs between file and engine.
TranscodeStep TranscodeStepFor(VhColorType type, int32_t channels, bool complementGray,
                               bool shiftLab)
{
    if (type == VhColorTypeCMYK || type == VhColorTypeRGB) return TranscodeStep::None;
    if (type == VhColorTypeGray)
        return complementGray ? TranscodeStep::Complement : TranscodeStep::None;
    if (type == VhColorTypeLab)
        return shiftLab && channels >= 3 ? TranscodeStep::ShiftAB : TranscodeStep::None;
    // Up to four inks need no change, so only images with a fifth channel or more pay for a pass
    // over the samples.
    if (VhIsInkColorType(type) && channels > 4) return TranscodeStep::ComplementInksFrom4;
    return TranscodeStep::None;
}

// Grey is written as WhiteIsZero, the engine's own polarity.
TranscodeStep EncodeStepFor(VhColorType type, int32_t channels)
{
    // These two flags must agree with PhotometricFor: grey goes out as MINISWHITE and needs no
    // complement, Lab goes out as CIELAB and needs the shift. Changing one side alone would write
    // files whose tag contradicts their samples.
    return TranscodeStepFor(type, channels, false, true);
}

template <class T>
void Transcode(uint8_t* bytes, uint64_t pixels, int32_t channels, TranscodeStep step)
{
    // Works in place on tightly packed samples, so for 16 bits the buffer must be aligned for
    // uint16_t and hold pixels * channels of them.
    T* samples = reinterpret_cast<T*>(bytes);
    switch (step)
    {
    case TranscodeStep::None:
        return;
    case TranscodeStep::Complement:
        Complement(samples, pixels * uint64_t(channels));
        return;
    case TranscodeStep::ShiftAB:
        ShiftAB(samples, pixels, channels);
        return;
    case TranscodeStep::ComplementInksFrom4:
        ComplementFrom(samples, pixels, channels, 4);
        return;
    }
}

// Names the encoding that EncodeStepFor produces for the type. A type without a counterpart here
// keeps the current value.
int32_t PhotometricFor(VhColorType type, int32_t current)
{
    if (type == VhColorTypeCMYK) return PHOTOMETRIC_SEPARATED;
    if (type == VhColorTypeGray) return PHOTOMETRIC_MINISWHITE;
    if (type == VhColorTypeLab) return PHOTOMETRIC_CIELAB;
    if (type == VhColorTypeRGB) return PHOTOMETRIC_RGB;
    if (VhIsInkColorType(type)) return PHOTOMETRIC_SEPARATED;
    return current;
}

// A palette file counts as RGB because its indices are expanded before they are stored. For
// separated files the number of samples picks the type, and a count outside 1 to
// VhMaxColorChannels gives VhColorTypeNone, which OpenRead refuses.
VhColorType ColorTypeFor(int32_t photometric, int32_t samples)
{
    switch (photometric)
    {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
        return VhColorTypeGray;
    case PHOTOMETRIC_RGB:
    case PHOTOMETRIC_PALETTE:
        return VhColorTypeRGB;
    case PHOTOMETRIC_SEPARATED:
        return samples > 0 && samples <= VhMaxColorChannels ? VhDeviceColorType(samples)
                                                            : VhColorTypeNone;
    case PHOTOMETRIC_CIELAB:
    case PHOTOMETRIC_ICCLAB:
        return VhColorTypeLab;
    default:
        return VhColorTypeNone;
    }
}

[[noreturn]] void ThrowRead(int32_t code, const char* what, const VhFileSpec& spec)
{
    VH_THROW_MSG(code, VhString::Format("%s: %s", what, spec.GetNativePath().CStr()).CStr());
}
} // namespace

VhPixMapTiff::VhPixMapTiff()
{
    m_InkNames.SetGrowthStep(10000);
    SetCompression(COMPRESSION_LZW);
}

VhPixMapTiff::~VhPixMapTiff()
{
    Abandon();
}

// The name of the library's function that failed says nothing to a user and is left out.
int VhPixMapTiff::ErrorHandler(TIFF*, void* user, const char*, const char* format,
                               va_list arguments)
{
    // The user pointer is the one given to TIFFOpenOptionsSetErrorHandlerExtR, the image itself.
    // The call comes from inside the C library, so nothing is thrown here; the error is stored for
    // ThrowLastError. If several arrive before that, the last one stands.
    auto* self = static_cast<VhPixMapTiff*>(user);
    char message[1024];
    // Longer messages are cut to 1023 characters and stay NUL-ended.
    std::vsnprintf(message, sizeof message, format, arguments);
    self->m_LastErrorCode = VhIOErr;
    self->m_LastErrorText = VhString(message);
    return 1;
}

void VhPixMapTiff::ThrowLastError(const VhString& what)
{
    // A zero code means the library reported nothing, so this can be called after any step at no
    // cost.
    if (m_LastErrorCode == 0) return;
    const int32_t code = m_LastErrorCode;
    const VhString detail = m_LastErrorText;
    // Forgotten before the throw, so that the same error does not surface again in a later
    // operation on this image.
    m_LastErrorCode = 0;
    m_LastErrorText = VhString();
    VhString text = what;
    // A pending save is what tells a write from a read when the default wording is chosen.
    if (text.IsEmpty())
        text = m_Save ? VhString::Format("The TIFF file %s could not be written", m_SavePath.CStr())
                      : VhString::Format("The TIFF file %s could not be read", m_ReadPath.CStr());
    text += " (TIFF library: " + detail + ")";
    throw VhError(code, text.CStr(), __FILE__, __LINE__);
}

TIFF* VhPixMapTiff::RequireFile() const
{
    if (!m_Tiff) VH_THROW_MSG(VhPtrInvalid, "no TIFF file open");
    return m_Tiff;
}

void VhPixMapTiff::Abandon()
{
    // The reader works on the open handle and so has to be ended before the handle is closed. Each
    // pointer is cleared after its release, which makes repeated calls harmless.
    if (m_Reader)
    {
        TIFFRGBAImageEnd(m_Reader);
        delete m_Reader;
        m_Reader = nullptr;
    }
    if (m_Tiff)
    {
        // Closing a handle opened for writing can still flush to the temporary file, so it comes
        // before the save is dropped. It can also report an error through the handler; callers
        // therefore clear m_LastErrorCode after Abandon, not before.
        TIFFClose(m_Tiff);
        m_Tiff = nullptr;
    }
    // The temporary file of an unfinished write goes with the save.
    m_Save.reset();
}

int32_t VhPixMapTiff::TagToMetadataKind(int32_t tag)
{
    if (tag == TIFFTAG_XMLPACKET) return 1;
    if (tag == TIFFTAG_EXIFIFD) return 0;
    return -1;
}

int32_t VhPixMapTiff::MetadataKindToTag(int32_t kind)
{
    if (kind == 0) return TIFFTAG_EXIFIFD;
    if (kind == 1) return TIFFTAG_XMLPACKET;
    return -1;
}

// Undoes the encoding named by m_Photometric: black-is-zero grey is complemented, so a white 255
// becomes 0, and CIELAB gets its a and b shifted. ICCLAB already stores them with the offset and
// is left alone. The buffer must hold only the image's own channels, with extra file samples
// already removed.
void VhPixMapTiff::Decode(uint8_t* buffer, uint64_t pixels, int32_t bytesPerSample)
{
    const TranscodeStep step =
        TranscodeStepFor(GetColorType(), GetChannelCount(), m_Photometric == PHOTOMETRIC_MINISBLACK,
                         m_Photometric == PHOTOMETRIC_CIELAB);
    if (bytesPerSample == 2)
        Transcode<uint16_t>(buffer, pixels, GetChannelCount(), step);
    else
        Transcode<uint8_t>(buffer, pixels, GetChannelCount(), step);
}

// Goes by colour type alone and does not look at m_Photometric. ConvertStore and OpenWrite set
// that member to the matching value.
void VhPixMapTiff::Encode(uint8_t* buffer, uint64_t pixels, int32_t bytesPerSample)
{
    const TranscodeStep step = EncodeStepFor(GetColorType(), GetChannelCount());
    if (bytesPerSample == 2)
        Transcode<uint16_t>(buffer, pixels, GetChannelCount(), step);
    else
        Transcode<uint8_t>(buffer, pixels, GetChannelCount(), step);
}

void VhPixMapTiff::ConvertStore(bool encode)
{
    // An image that has only a size and type so far has no samples to convert.
    if (!GetData()) return;
    VhDebugTimer timer("TIFF CONVERT", VhDebugPixMap);
    const int32_t bytes = GetBytesPerSample();
    const uint64_t pixels = uint64_t(GetWidth()) * uint64_t(GetHeight());
    {
        uint8_t* data = LockRangeForUpdate(0, GetDataSize());
        VhStoreLockScope scope(GetData());
        if (encode)
            Encode(data, pixels, bytes);
        else
            Decode(data, pixels, bytes);
    }
    // The tag has to follow the samples. For grey read as MINISBLACK, the store now holds
    // white-is-zero values; with the old tag kept, the next Decode would complement them and
    // invert the image.
    if (encode) m_Photometric = PhotometricFor(GetColorType(), m_Photometric);
}

// Goes through the engine's plain formats, since the base class does the change of depth. From
// Tiff8 to Tiff16, the samples are decoded, relabelled as plain 8-bit, widened by the base class,
// encoded and labelled Tiff16.
void VhPixMapTiff::ConvertFormat(int32_t format)
{
    if (format == GetFormat()) return;
    if (GetFormat() == VhPixMapFormatTiff8 || GetFormat() == VhPixMapFormatTiff16)
    {
        const bool wide = GetFormat() == VhPixMapFormatTiff16;
        // The samples are decoded before the store gets its plain label; the label alone changes
        // no pixels.
        ConvertStore(false);
        SetData(GetData(), false, wide ? VhPixMapFormat16 : VhPixMapFormat8);
    }
    if (format == VhPixMapFormatTiff8 || format == VhPixMapFormatTiff16)
    {
        const bool wide = format == VhPixMapFormatTiff16;
        // Brings the image to the plain format of the right depth first, because Encode expects
        // engine samples of 8 or 16 bits.
        VhPixMap::ConvertFormat(wide ? VhPixMapFormat16 : VhPixMapFormat8);
        ConvertStore(true);
        SetData(GetData(), false, format);
        return;
    }
    VhPixMap::ConvertFormat(format);
}

void VhPixMapTiff::Read(const VhFileSpec& spec, VhProgress* progress)
{
    try
    {
        OpenRead(spec);
        ReadImage(progress);
        // Closing may still make the library report something, so the error check comes after it.
        CloseRead();
        ThrowLastError();
    }
    catch (...)
    {
        // The file is closed first, then the partly read image is dropped. The error code is
        // cleared last because closing can set it again.
        Abandon();
        Reset();
        m_LastErrorCode = 0;
        throw;
    }
    ConvertFormat(0);
}

void VhPixMapTiff::OpenRead(const VhFileSpec& spec)
{
    Abandon();
    m_LastErrorCode = 0;
    // Names are appended further down, so those of an earlier file must go first.
    m_InkNames.RemoveAll();
    const VhString path = spec.GetNativePath();
    m_ReadPath = path;
    // A file that cannot be opened at all is told apart from one the library refuses.
    if (access(path.CStr(), R_OK) != 0) ThrowRead(VhFileNotOpen, "cannot open the TIFF file", spec);
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) VH_THROW(VhMemFullErr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxSingleAllocation);
    // The handle keeps this pointer for as long as it is open, so the image must stay at the same
    // address until the file is closed.
    TIFFOpenOptionsSetErrorHandlerExtR(options, ErrorHandler, this);
    TIFFOpenOptionsSetWarningHandlerExtR(options, WarningHandler, nullptr);
    // The "m" turns off memory mapping, so the file is read through ordinary reads.
    TIFF* file = TIFFOpenExt(path.CStr(), "rm", options);
    TIFFOpenOptionsFree(options);
    if (!file)
    {
        Reset();
        // Throws only if the library gave a reason; otherwise the general message below is used.
        ThrowLastError(
            VhString::Format("%s is not a TIFF image this program can read", path.CStr()));
        ThrowRead(VhFileNotOpen, "cannot open the TIFF file", spec);
    }
    // From here on the member owns the handle. If a later check throws, Read's handler, the next
    // opening or the destructor closes it.
    m_Tiff = file;

    // The starting values matter for tags the file lacks: a size of 0 is refused below, and the
    // Defaulted calls fill in what TIFF prescribes. The photometric tag has no such default, so
    // its presence is remembered separately.
    uint16_t photometric = 0;
    uint16_t bits = 1;
    uint16_t samples = 1;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint32_t width = 0;
    uint32_t height = 0;
    TIFFGetFieldDefaulted(file, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(file, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(file, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetField(file, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(file, TIFFTAG_IMAGELENGTH, &height);
    const bool hasPhotometric = TIFFGetField(file, TIFFTAG_PHOTOMETRIC, &photometric) != 0;
    ThrowLastError();

    const VhColorType type = hasPhotometric ? ColorTypeFor(photometric, samples) : VhColorTypeNone;
    if (type == VhColorTypeNone)
        ThrowRead(VhWrongDataType,
                  VhString::Format("TIFF photometric interpretation %d", photometric).CStr(), spec);
    // ReadRows treats a strip as whole pixels with their samples side by side, which separate
    // planes do not give.
    if (planar != PLANARCONFIG_CONTIG)
        ThrowRead(VhWrongDataType, "TIFF with separate sample planes", spec);
    // The engine keeps sizes as int32_t; a larger value would turn negative in the casts below.
    if (width == 0 || height == 0 || width > uint32_t(INT32_MAX) || height > uint32_t(INT32_MAX))
        ThrowRead(VhFormatErr, VhString::Format("TIFF of %u x %u pixels", width, height).CStr(),
                  spec);
    m_Photometric = photometric;
    m_BitsPerSample = bits;
    m_SamplesPerPixel = samples;
    if (photometric == PHOTOMETRIC_PALETTE)
    {
        // The library's RGBA reader expands the palette; 16-bit palettes it cannot.
        if (bits == 16) ThrowRead(VhWrongDataType, "TIFF with a 16-bit palette", spec);
        char message[1024] = {};
        auto* reader = new (std::nothrow) TIFFRGBAImage();
        if (!reader) VH_THROW(VhMemFullErr);
        // With a stop flag of 0 the library carries on past damaged data. The errors still reach
        // the handler, and ReadWhole throws them once the call returns.
        if (!TIFFRGBAImageBegin(reader, file, 0, message))
        {
            delete reader;
            ThrowLastError();
            ThrowRead(VhFileReadFailed, message, spec);
        }
        // Without this the library delivers the rows from the bottom up.
        reader->req_orientation = ORIENTATION_TOPLEFT;
        // Stored only once it has begun, so Abandon never ends a reader that was not set up.
        m_Reader = reader;
    }
    else if (VhColorTypeChannels(type) > int32_t(samples))
        ThrowRead(VhWrongDataType,
                  VhString::Format("TIFF of %d samples per pixel for %s", samples,
                                   VhColorTypeName(type).CStr())
                      .CStr(),
                  spec);
    // Sets size, type and format only; the store is made later, in ReadWhole or ReadStripwise.
    // Palette indices of fewer than 8 bits also get the 8-bit format, since the reader expands
    // them to 8-bit colour.
    SetSize(int32_t(width), int32_t(height), type,
            bits == 16 ? VhPixMapFormatTiff16 : VhPixMapFormatTiff8);

    uint16_t unit = RESUNIT_INCH;
    float x = 0;
    float y = 0;
    TIFFGetFieldDefaulted(file, TIFFTAG_RESOLUTIONUNIT, &unit);
    const bool hasX = TIFFGetField(file, TIFFTAG_XRESOLUTION, &x) != 0;
    const bool hasY = TIFFGetField(file, TIFFTAG_YRESOLUTION, &y) != 0;
    // The image keeps pixels per inch: 118.11 per centimetre times 2.54 gives 300. Units other
    // than the centimetre are taken as they stand.
    const double factor = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
    const double xResolution = hasX ? x * factor : 0.0;
    SetXResolution(xResolution);
    // A file with only a horizontal resolution gets square pixels. With neither tag both stay 0,
    // for which OpenWrite later puts 72.
    SetYResolution(hasY ? y * factor : xResolution);

    uint16_t orientation = ORIENTATION_TOPLEFT;
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(file, TIFFTAG_ORIENTATION, &orientation);
    TIFFGetFieldDefaulted(file, TIFFTAG_COMPRESSION, &compression);
    m_Orientation = orientation;
    SetCompression(compression);

    ReadProfile(spec);

    uint16_t inks = 0;
    const char* names = nullptr;
    if (TIFFGetField(file, TIFFTAG_NUMBEROFINKS, &inks) && inks > 0 &&
        TIFFGetField(file, TIFFTAG_INKNAMES, &names) && names)
    {
        // The library keeps the names NUL-ended, one per ink it counted and never more than the
        // samples; no name is read beyond them.
        const int32_t count = std::min(int32_t(inks), int32_t(samples));
        for (int32_t i = 0; i < count; ++i)
        {
            m_InkNames.Append(VhString(names));
            // Steps over the name and its NUL: for "Cyan" that is 4 + 1 bytes, to the first letter
            // of the next name.
            names += std::strlen(names) + 1;
        }
    }

    uint32_t resourceBytes = 0;
    const void* resources = nullptr;
    if (TIFFGetField(file, TIFFTAG_PHOTOSHOP, &resourceBytes, &resources) && resources &&
        resourceBytes > 0)
    {
        VhObjectPtr<VhBuffer> buffer(new VhBuffer(resources, resourceBytes), true);
        VhObjectPtr<VhPhotoShopImageResource> blocks(new VhPhotoShopImageResource, true);
        // An error thrown while these blocks are parsed is not caught here and ends the opening,
        // unlike one in the colour profile.
        blocks->Read(*buffer);
        SetImageResources(blocks.Get(), false);
    }
    ReadProperties();
    ThrowLastError();
    // A palette image comes from the reader in one piece, so it is not offered for reading row by
    // row; both Lab encodings are excluded as well.
    if (!TIFFIsTiled(file))
        GetInfo().SetBool("SupportsStreaming", photometric != PHOTOMETRIC_PALETTE &&
                                                   photometric != PHOTOMETRIC_CIELAB &&
                                                   photometric != PHOTOMETRIC_ICCLAB);
}

void VhPixMapTiff::ReadProfile(const VhFileSpec& spec)
{
    uint32_t count = 0;
    const void* bytes = nullptr;
    // The pointer refers to memory of the open handle and must not be freed here.
    if (!TIFFGetField(m_Tiff, TIFFTAG_ICCPROFILE, &count, &bytes) || count == 0 || !bytes) return;
    try
    {
        VhObjectPtr<VhBuffer> buffer(new VhBuffer(bytes, count), true);
        VhObjectPtr<VhICCProfile> profile(new VhICCProfile, true);
        profile->Read(*buffer, VhICCReadAll);
        profile->SetSourceName(spec.GetNativePath());
        SetProfile(profile.Get(), false);
    }
    catch (const VhError&)
    {
        // A broken embedded profile leaves the image without one; the pixels are still good.
    }
}

void VhPixMapTiff::ReadProperties()
{
    for (const DescriptiveTag& row : kDescriptiveTags)
    {
        // The kind decides how many pointers TIFFGetField fills in. Asking for a text tag with the
        // count form, or the reverse, would make the library write through the wrong arguments.
        if (row.kind == 1)
        {
            const char* text = nullptr;
            if (TIFFGetField(m_Tiff, row.tag, &text) && text)
                SetProperty(row.property, VhNamedProperty(VhString(text)));
            continue;
        }
        uint32_t count = 0;
        const void* bytes = nullptr;
        if (!TIFFGetField(m_Tiff, row.tag, &count, &bytes) || !bytes || count == 0) continue;
        // The IPTC tag counts 32-bit words.
        const uint64_t size = row.tag == TIFFTAG_RICHTIFFIPTC ? uint64_t(count) * 4 : count;
        // The buffer's size is 32 bits wide. An IPTC count of 1073741824 words would be 4294967296
        // bytes and wrap to 0 in the cast, so such a tag is skipped.
        if (size > UINT32_MAX) continue;
        SetProperty(row.property, VhNamedProperty(new VhBuffer(bytes, uint32_t(size)), true));
    }
}

void VhPixMapTiff::ReadImage(VhProgress* progress)
{
    if (m_Photometric == PHOTOMETRIC_PALETTE)
        ReadWhole();
    else
        ReadStripwise(progress);
}

void VhPixMapTiff::ReadWhole()
{
    VhDebugTimer timer("TIFF READ", VhDebugPixMap);
    if (!m_Reader) VH_THROW_MSG(VhFileReadFailed, "TIFF palette image without reader");
    const uint64_t pixels = uint64_t(GetWidth()) * uint64_t(GetHeight());
    // Four bytes per pixel are needed while the reader fills the store, although the image keeps
    // fewer afterwards.
    VhObjectPtr<VhPixMapData> store(NewStore(pixels * 4, -1), true);
    const int32_t channels = GetChannelCount();
    bool done = false;
    {
        uint8_t* bytes = store->LockWrite(0, pixels * 4);
        if (!bytes) VH_THROW_MSG(VhGeneralErr, "pixel store gave no pixels");
        done = TIFFRGBAImageGet(m_Reader, reinterpret_cast<uint32_t*>(bytes), uint32_t(GetWidth()),
                                uint32_t(GetHeight())) != 0;
        if (done)
        {
            // The reader gives one host-order word per pixel with red in the lowest byte.
            for (uint64_t p = 0; p < pixels; ++p)
            {
                uint32_t word;
                // The word is copied out before its place is overwritten. Packing in place works
                // from the front because the output never overtakes the input: with three
                // channels, pixel 2 is read from bytes 8 to 11 and written to 6 to 8.
                std::memcpy(&word, bytes + p * 4, 4);
                for (int32_t c = 0; c < channels; ++c)
                    bytes[p * uint64_t(channels) + uint64_t(c)] = uint8_t(word >> (8 * c));
            }
        }
        store->Unlock();
    }
    // The reader serves a single image and is released before either check below can throw.
    TIFFRGBAImageEnd(m_Reader);
    delete m_Reader;
    m_Reader = nullptr;
    ThrowLastError();
    // Covers a failure for which the library left no message.
    if (!done) VH_THROW_MSG(VhFileReadFailed, "the TIFF palette image could not be read");
    SetData(store.Get(), false, VhPixMapFormatTiff8);
    ConvertFormat(0);
}

void VhPixMapTiff::ReadStripwise(VhProgress* progress)
{
    VhDebugTimer timer("TIFF READ (STRIPWISE)", VhDebugPixMap);
    // ReadRows counts samples in whole bytes, so packed depths such as 1 or 4 bits cannot pass
    // through it.
    if (m_BitsPerSample != 8 && m_BitsPerSample != 16)
        VH_THROW_MSG(VhGeneralErr,
                     VhString::Format("TIFF of %d bits per sample", m_BitsPerSample).CStr());
    // The bit depth does not tell 16-bit floats from 16-bit integers; only this tag does.
    uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    TIFFGetFieldDefaulted(m_Tiff, TIFFTAG_SAMPLEFORMAT, &sampleFormat);
    if (sampleFormat == SAMPLEFORMAT_IEEEFP)
        VH_THROW_MSG(VhGeneralErr, "TIFF of floating-point samples");
    // The store gets a plain engine format, not the Tiff one set by OpenRead, because ReadRows
    // delivers its rows already decoded.
    Create(GetWidth(), GetHeight(), GetColorType(),
           m_BitsPerSample == 16 ? VhPixMapFormat16 : VhPixMapFormat8, 0, -1);
    // The strip height is handed on because ReadRows takes nothing but whole strips.
    ReadAllRows(GetRowsPerStrip(), progress);
    ConvertFormat(0);
}

void VhPixMapTiff::CloseRead()
{
    // Called for its exception alone: Abandon would accept a closed file silently.
    RequireFile();
    Abandon();
    GetInfo().SetBool("SupportsStreaming", false);
}

int32_t VhPixMapTiff::GetRowsPerStrip() const
{
    TIFF* file = RequireFile();
    uint32_t rows = 0;
    // A file without the tag gets the TIFF default of 4294967295, meaning one strip for
    // everything. The clamp turns it into INT32_MAX, and CheckStrip then limits the strip to the
    // image height.
    if (!TIFFGetFieldDefaulted(file, TIFFTAG_ROWSPERSTRIP, &rows) || rows == 0)
        rows = TIFFDefaultStripSize(file, 0);
    return int32_t(std::clamp<uint32_t>(rows, 1, uint32_t(INT32_MAX)));
}

// Belongs between OpenWrite, which sets a default, and the first WriteRows, since libtiff refuses
// to change the strip height once data is being written. Values below 1 become 1.
void VhPixMapTiff::SetRowsPerStrip(int32_t rows)
{
    TIFFSetField(RequireFile(), TIFFTAG_ROWSPERSTRIP, uint32_t(std::max(rows, 1)));
}

void VhPixMapTiff::CheckStrip(int32_t firstRow, int32_t rowCount) const
{
    const int32_t rows = GetRowsPerStrip();
    const int32_t height = GetHeight();
    // With 100 rows in strips of 32, the accepted pairs are 0 + 32, 32 + 32, 64 + 32 and 96 + 4.
    // The strip height is at least 1, so the remainder is defined, and the height test comes
    // before the subtraction.
    if (firstRow < 0 || firstRow >= height || firstRow % rows != 0 ||
        rowCount != std::min(rows, height - firstRow))
        VH_THROW_MSG(VhArgErr, VhString::Format("TIFF rows %d + %d are not one strip of %d rows",
                                                firstRow, rowCount, rows)
                                   .CStr());
}

// The buffer must hold GetRowBytes() * rowCount bytes. Depending on whether the file has extra
// samples, rows are read one by one and thinned out, or as a strip straight into the buffer.
void VhPixMapTiff::ReadRows(uint8_t* buffer, int32_t firstRow, int32_t rowCount)
{
    TIFF* file = RequireFile();
    CheckStrip(firstRow, rowCount);
    const int32_t channels = GetChannelCount();
    // A depth below 8 gives 0 here, which then fails the scan line test.
    const int32_t bytes = m_BitsPerSample / 8;
    const uint64_t wanted = GetRowBytes() * uint64_t(rowCount);
    const uint64_t scanline = uint64_t(TIFFScanlineSize64(file));
    const uint64_t stripBytes = scanline * uint64_t(rowCount);
    const uint64_t pixelBytes = uint64_t(m_SamplesPerPixel) * uint64_t(bytes);
    // The copying below relies on each file line being exactly width * pixelBytes long. The second
    // limit keeps the size within the signed type the library takes.
    if (scanline != uint64_t(GetWidth()) * pixelBytes || stripBytes > uint64_t(INT64_MAX))
        VH_THROW_MSG(VhGeneralErr, "TIFF scan lines of an unexpected size");
    const uint64_t pixels = uint64_t(GetWidth()) * uint64_t(rowCount);
    if (channels < m_SamplesPerPixel)
    {
        // Samples past the colour channels are dropped a scan line at a time: a file may claim
        // thousands of them, and a whole strip of them can be far larger than the image kept.
        if (scanline > uint64_t(kMaxSingleAllocation))
            VH_THROW_MSG(VhGeneralErr, VhString::Format("TIFF scan line of %llu bytes",
                                                        (unsigned long long)scanline)
                                           .CStr());
        std::vector<uint8_t> line(scanline);
        const uint64_t keep = uint64_t(channels) * uint64_t(bytes);
        const uint64_t width = uint64_t(GetWidth());
        for (int32_t row = 0; row < rowCount; ++row)
        {
            // Rows are requested in ascending order, which compressed strips need: the library can
            // only decode forward through them.
            const int status = TIFFReadScanline(file, line.data(), uint32_t(firstRow + row), 0);
            ThrowLastError();
            if (status < 0)
                VH_THROW_MSG(VhGeneralErr,
                             VhString::Format("TIFF row %d ends early", firstRow + row).CStr());
            uint8_t* out = buffer + uint64_t(row) * width * keep;
            // For 8-bit RGB with alpha, pixelBytes is 4 and keep is 3, so pixel 10 moves from byte
            // 40 of the line to byte 30 of the output row.
            for (uint64_t p = 0; p < width; ++p)
                std::memcpy(out + p * keep, line.data() + p * pixelBytes, keep);
        }
        // Runs after the extra samples are gone, since it steps by the image's channel count and
        // not the file's.
        Decode(buffer, pixels, bytes);
        return;
    }
    // The library fills stripBytes bytes, so this keeps it from running past the end of the
    // caller's buffer.
    if (stripBytes > wanted) VH_THROW_MSG(VhGeneralErr, "TIFF strip larger than its rows");
    const uint32_t strip = TIFFComputeStrip(file, uint32_t(firstRow), 0);
    const tmsize_t got = TIFFReadEncodedStrip(file, strip, buffer, tmsize_t(stripBytes));
    ThrowLastError();
    // A short strip is an error even without a message; otherwise the rest of the buffer would
    // pass for pixels.
    if (got < 0 || uint64_t(got) < stripBytes)
        VH_THROW_MSG(VhGeneralErr, VhString::Format("TIFF strip %u ends early", strip).CStr());
    Decode(buffer, pixels, bytes);
}

void VhPixMapTiff::Write(const VhFileSpec& spec, VhProgress* progress)
{
    VhDebugTimer timer("TIFF WRITE", VhDebugPixMap);
    if (!GetData()) VH_THROW_MSG(VhBufferError, "TIFF of an image without pixels");
    try
    {
        // Plain formats need encoding on the way out; the Tiff formats hold file samples already,
        // and encoding those again would undo them.
        const bool plain = GetFormat() == VhPixMapFormat8 || GetFormat() == VhPixMapFormat16;
        OpenWrite(spec);
        // 64-bit, because the strip height can be as large as INT32_MAX and r += rows must not
        // overflow.
        const int64_t rows = GetRowsPerStrip();
        const int64_t height = GetHeight();
        std::vector<uint8_t> strip;
        for (int64_t r = 0; r < height; r += rows)
        {
            const auto count = int32_t(std::min(rows, height - r));
            const uint64_t size = GetRowBytes() * uint64_t(count);
            strip.resize(size);
            {
                // The rows are copied out so that the store's lock scope ends before the slower
                // encoding and writing.
                const uint8_t* data = LockRange(GetRowOffset(int32_t(r)), size);
                VhStoreLockScope scope(GetData());
                std::memcpy(strip.data(), data, size);
            }
            WriteRows(strip.data(), int32_t(r), count, plain);
            if (progress) progress->SetProgress(double(r + count) / double(height));
        }
        CloseWrite();
    }
    catch (...)
    {
        // Drops the handle and the unfinished save, so the write is never committed.
        Abandon();
        m_LastErrorCode = 0;
        throw;
    }
}

void VhPixMapTiff::OpenWrite(const VhFileSpec& spec)
{
    Abandon();
    m_LastErrorCode = 0;
    const int32_t format = GetFormat();
    if (format != VhPixMapFormat8 && format != VhPixMapFormat16 && format != VhPixMapFormatTiff8 &&
        format != VhPixMapFormatTiff16)
        VH_THROW_MSG(VhFormatErr, VhString::Format("TIFF of pixel format %d", format).CStr());
    // An image without a store takes its rows through WriteRows alone.
    if (GetWidth() <= 0 || GetHeight() <= 0)
        VH_THROW_MSG(VhBufferError, "TIFF of an image without pixels");
    // Samples already in the file encoding are written as they stand.
    const bool encoded = format == VhPixMapFormatTiff8 || format == VhPixMapFormatTiff16;
    // For samples already encoded the member describes them, as OpenRead or ConvertStore left it,
    // and must not change.
    if (!encoded) m_Photometric = PhotometricFor(GetColorType(), m_Photometric);

    m_Save = std::make_unique<VhSafeSave>();
    VhOpenImageSave(*m_Save, spec);
    m_SavePath = spec.GetNativePath();
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) VH_THROW(VhMemFullErr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxSingleAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options, ErrorHandler, this);
    TIFFOpenOptionsSetWarningHandlerExtR(options, WarningHandler, nullptr);
    // The library writes to the temporary path; m_SavePath serves for messages and the final
    // commit.
    TIFF* file = TIFFOpenExt(m_Save->GetTempPath().CStr(), "w", options);
    TIFFOpenOptionsFree(options);
    if (!file)
    {
        ThrowLastError();
        VH_THROW_MSG(VhFileNotOpen,
                     VhString::Format("cannot write the TIFF file %s", m_SavePath.CStr()).CStr());
    }
    m_Tiff = file;
    const int32_t bits = GetBytesPerSample() * 8;
    TIFFSetField(file, TIFFTAG_IMAGEWIDTH, uint32_t(GetWidth()));
    TIFFSetField(file, TIFFTAG_IMAGELENGTH, uint32_t(GetHeight()));
    // The casts matter: 16-bit tags travel through variable arguments as int.
    TIFFSetField(file, TIFFTAG_PHOTOMETRIC, int(m_Photometric));
    TIFFSetField(file, TIFFTAG_PLANARCONFIG, int(PLANARCONFIG_CONTIG));
    TIFFSetField(file, TIFFTAG_SAMPLESPERPIXEL, int(GetChannelCount()));
    TIFFSetField(file, TIFFTAG_BITSPERSAMPLE, bits);
    // The library derives its suggestion from the length of a scan line, so width, samples and
    // bits must be set before this call.
    TIFFSetField(file, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(file, 0));
    TIFFSetField(file, TIFFTAG_ORIENTATION, m_Orientation);
    TIFFSetField(file, TIFFTAG_RESOLUTIONUNIT, int(RESUNIT_INCH));
    TIFFSetField(file, TIFFTAG_XRESOLUTION, GetXResolution() > 0 ? GetXResolution() : 72.0);
    TIFFSetField(file, TIFFTAG_YRESOLUTION, GetYResolution() > 0 ? GetYResolution() : 72.0);
    // With another compression value the tag is left unset and the library writes uncompressed
    // data.
    if (GetCompression() == COMPRESSION_LZW)
        TIFFSetField(file, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // Must come before the image resources are written, because it also takes the profile out of
    // them.
    WriteProfile();
    if (VhPhotoShopImageResource* resources = GetImageResources())
    {
        const VhObjectPtr<VhBuffer> buffer = WriteImageResources(*resources);
        uint32_t size = 0;
        const uint8_t* bytes = buffer->GetData(&size);
        if (size > 0) TIFFSetField(file, TIFFTAG_PHOTOSHOP, size, bytes);
    }
    WriteProperties();
    // The results of the calls above are not looked at one by one; a tag the library refused shows
    // up here through the handler.
    ThrowLastError();
}

// Stores the profile in its own tag, then removes profile blocks from the image's resources. That
// removal changes the image's own resource object, repeats until FindResource returns a negative
// index, and happens even when the image has no profile to write.
void VhPixMapTiff::WriteProfile()
{
    VhICCProfile* profile = GetProfile(false);
    if (profile)
    {
        try
        {
            VhObjectPtr<VhBuffer> buffer(new VhBuffer, true);
            profile->Write(*buffer, 0, false);
            uint32_t size = 0;
            const uint8_t* bytes = buffer->GetData(&size);
            // libtiff copies the bytes into its directory, so the buffer may go at the end of the
            // block.
            if (size > 0) TIFFSetField(m_Tiff, TIFFTAG_ICCPROFILE, size, bytes);
        }
        catch (const VhError&)
        {
            // A profile that cannot be written leaves the file without one.
        }
    }
    // The profile is stored once, in its own tag.
    if (VhPhotoShopImageResource* resources = GetImageResources())
        for (int32_t i = resources->FindResource(VhPSICCProfile); i >= 0;
             i = resources->FindResource(VhPSICCProfile))
            resources->RemoveResource(i);
}

void VhPixMapTiff::WriteProperties()
{
    for (const DescriptiveTag& row : kDescriptiveTags)
    {
        const VhNamedProperty property = GetProperty(row.property);
        // The kind checked here is that of the property, not of the table row. Properties that are
        // neither text nor data are passed over.
        if (property.kind == 1)
        {
            TIFFSetField(m_Tiff, row.tag, property.text.CStr());
            continue;
        }
        if (property.kind != 2 || !property.data.Get()) continue;
        auto* buffer = static_cast<VhBuffer*>(property.data->CastTo("VhBuffer"));
        if (!buffer) continue;
        uint32_t size = 0;
        const uint8_t* bytes = buffer->GetData(&size);
        if (size == 0 || !bytes) continue;
        if (row.tag == TIFFTAG_RICHTIFFIPTC)
        {
            // Counted in 32-bit words: the last one is padded with zeros.
            std::vector<uint8_t> words((size_t(size) + 3) / 4 * 4, 0);
            // Ten bytes make (10 + 3) / 4 * 4 = 12, so two zeros follow them and the tag gets a
            // count of 3.
            std::memcpy(words.data(), bytes, size);
            TIFFSetField(m_Tiff, row.tag, uint32_t(words.size() / 4), words.data());
        }
        else
            TIFFSetField(m_Tiff, row.tag, size, bytes);
    }
    // Runs after the table, so an XMP stream found here replaces an XMP property already set, as
    // both use the same tag.
    for (int32_t i = 0; i < GetMetadataCount(); ++i)
    {
        const int32_t tag = MetadataKindToTag(GetMetadataKind(i));
        auto* buffer = GetMetadataStream(i)
                           ? static_cast<VhBuffer*>(GetMetadataStream(i)->CastTo("VhBuffer"))
                           : nullptr;
        // An EXIF directory is an offset the library must write itself; only bytes go out here.
        if (tag != TIFFTAG_XMLPACKET || !buffer) continue;
        uint32_t size = 0;
        const uint8_t* bytes = buffer->GetData(&size);
        if (size > 0 && bytes) TIFFSetField(m_Tiff, uint32_t(tag), size, bytes);
    }
}

void VhPixMapTiff::WriteRows(const uint8_t* buffer, int32_t firstRow, int32_t rowCount, bool encode)
{
    TIFF* file = RequireFile();
    CheckStrip(firstRow, rowCount);
    const uint64_t size = GetRowBytes() * uint64_t(rowCount);
    const int32_t bytes = GetBytesPerSample();
    // The caller's rows stay as they are; the encoding happens in the strip's copy, made only
    // where the encoding changes samples.
    std::vector<uint8_t> copy;
    const uint8_t* data = buffer;
    // When no step applies, the caller's buffer goes to the library directly and the copy is
    // saved.
    if (encode && EncodeStepFor(GetColorType(), GetChannelCount()) != TranscodeStep::None)
    {
        copy.assign(buffer, buffer + size);
        Encode(copy.data(), uint64_t(GetWidth()) * uint64_t(rowCount), bytes);
        data = copy.data();
    }
    const uint32_t strip = TIFFComputeStrip(file, uint32_t(firstRow), 0);
    // The cast is there because the library's parameter is not const.
    const tmsize_t written =
        TIFFWriteEncodedStrip(file, strip, const_cast<uint8_t*>(data), tmsize_t(size));
    ThrowLastError();
    // A short count without a message from the library still fails the write.
    if (written != tmsize_t(size))
        VH_THROW_MSG(VhFileWriteFailed,
                     VhString::Format("TIFF strip %u of %s", strip, m_SavePath.CStr()).CStr());
}

void VhPixMapTiff::CloseWrite()
{
    TIFF* file = RequireFile();
    // TIFFClose returns nothing, so the directory is flushed first to learn whether it could be
    // written.
    const bool flushed = TIFFFlush(file) != 0;
    TIFFClose(file);
    // Cleared before anything below can throw, so that Abandon does not close the handle a second
    // time.
    m_Tiff = nullptr;
    GetInfo().SetBool("SupportsStreaming", false);
    ThrowLastError();
    if (!flushed)
        VH_THROW_MSG(VhFileWriteFailed,
                     VhString::Format("TIFF directory of %s", m_SavePath.CStr()).CStr());
    if (m_Save)
    {
        // Moved out of the member first, so the image holds no pending save even if the commit
        // throws. Committing comes last, once the data and the directory are written without
        // error.
        std::unique_ptr<VhSafeSave> save = std::move(m_Save);
        save->Commit(m_SavePath);
    }
}

void VhPixMapTiffRegister(VhRegisterModuleFunc registerModule)
{
    VhRegisterPixMapClass<VhPixMapTiff>(registerModule, "PixMapTiff");
}
