#pragma once

#include "VhColorType.h"
#include "VhDataBase.h"
#include "VhDictionary.h"
#include "VhFileSpec.h"
#include "VhICCProfile.h"
#include "VhObject.h"
#include "VhObjectPtr.h"
#include "VhPhotoShopImageResource.h"
#include "VhPixMapData.h"
#include "VhRefArray.h"
#include "VhStream.h"
#include "VhString.h"
#include "VhVector.h"

#include <cstdint>

class VhBuffer;
class VhProgress;
class VhTrafo;

// Sample formats: 1 and 2 plain 8- and 16-bit samples over the colour type's ICC range; 10 and 11
// the TIFF file encoding, 20 JPEG samples, 30 a one-byte variant without a converter. Only 1 and 2
// are understood by pixel access; the variants live between a file class's reading or writing and
// its ConvertFormat.
constexpr int32_t VhPixMapFormat8 = 1;
constexpr int32_t VhPixMapFormat16 = 2;
constexpr int32_t VhPixMapFormatTiff8 = 10;
constexpr int32_t VhPixMapFormatTiff16 = 11;
constexpr int32_t VhPixMapFormatJpeg = 20;
constexpr int32_t VhPixMapFormatOther8 = 30;

// A descriptive tag of an image file: nothing (kind 0), a text (1) or raw bytes (2, a VhBuffer).
struct VhNamedProperty
{
    VhNamedProperty() = default;
    explicit VhNamedProperty(const VhString& value) : kind(1), text(value) {}
    // With adopt set the property takes over the caller's reference.
    VhNamedProperty(VhObject* value, bool adopt) : kind(2), data(value, adopt) {}

    int32_t kind = 0;
    VhString text;
    VhObjectPtr<VhObject> data;
};

// A raster image: width x height pixels of one colour type, samples interleaved in the colour
// type's channel order, rows top down without padding, 16-bit samples in host byte order. The
// pixels live in a pixel store that is reached only through lock and unlock pairs, one lock at a
// time. Around them the image keeps what image files carry: resolution, profile, Photoshop
// resources, metadata blocks, named properties and an info data base. The file classes derive from
// it; the base reads and writes no file.
class VhPixMap : public VhObject
{
public:
    VhPixMap();
    ~VhPixMap() override;
    VhPixMap(const VhPixMap&) = delete;
    VhPixMap& operator=(const VhPixMap&) = delete;

    VH_CAST_CLASS(VhPixMap, VhObject)

    // No store and no profile, size 0; channel count, resolution, metadata and the rest stay.
    virtual void Reset();
    virtual VhPixMapData* GetData() const { return m_Store.Get(); }
    // With adopt set the image takes over the caller's reference; format 0 means 1. The store's
    // size is not checked against the geometry.
    virtual void SetData(VhPixMapData* store, bool adopt, int32_t format);
    // Format 0: the plain format of the current depth. The base converts between 1 and 2 into a
    // new store (16 to 8 bits keeps the high byte, 8 to 16 multiplies by 257); any other change is
    // VhFormatErr. Without a store nothing changes.
    virtual void ConvertFormat(int32_t format);
    virtual int32_t GetFormat() const { return m_Format; }
    // Geometry and colour type without pixels: the store goes.
    virtual void SetSize(int32_t width, int32_t height, VhColorType type, int32_t format);
    // byteSize 0: the size of the geometry. fill 0..255 sets every byte, -1 leaves them.
    virtual void Create(int32_t width, int32_t height, VhColorType type, int32_t format,
                        uint64_t byteSize, int32_t fill);
    // Only the file classes read and write files: VhUndefProc here.
    virtual void Read(const VhFileSpec& spec, VhProgress* progress);
    virtual void Write(const VhFileSpec& spec, VhProgress* progress);
    virtual int32_t GetHeight() const { return m_Height; }
    virtual int32_t GetWidth() const { return m_Width; }
    virtual VhColorType GetColorType() const { return m_ColorType; }
    virtual int32_t GetChannelCount() const { return m_ChannelCount; }
    virtual int32_t GetDataFormat() const { return m_Format; }
    virtual double GetXResolution() const { return m_XResolution; }
    virtual double GetYResolution() const { return m_YResolution; }
    virtual void SetXResolution(double resolution) { m_XResolution = resolution; }
    virtual void SetYResolution(double resolution) { m_YResolution = resolution; }
    // Written by the file classes; the base does not interpret it.
    virtual int32_t GetCompression() const { return m_Compression; }
    virtual void SetCompression(int32_t compression) { m_Compression = compression; }

    // The pixel as a colour of the image's type over its ICC range. No store: VhBufferError; a
    // pixel outside: VhIndexError; a format other than 1 or 2: VhFormatErr.
    virtual VhVector GetPixel(int32_t x, int32_t y);
    // Brings a variant format to 1 or 2 first.
    virtual void SetPixel(int32_t x, int32_t y, const VhVector& color);
    // rows x count pixels from (x, y) as 8-bit samples, row r at buffer + r x count x channels.
    virtual void GetPixels8(int32_t x, int32_t y, int32_t count, int32_t rows, uint8_t* buffer);
    virtual void SetPixels8(int32_t x, int32_t y, int32_t count, int32_t rows,
                            const uint8_t* buffer);

    // No new reference. With matching set, null when the profile's colour space is not the image's.
    virtual VhICCProfile* GetProfile(bool matching) const;
    virtual void SetProfile(VhICCProfile* profile, bool adopt);
    // Attaches the profile of the file when it is usable; read errors pass through.
    virtual void LoadProfile(const VhFileSpec& spec);
    // Monitor, printer and input profiles; not links, abstract or colour-space profiles.
    virtual bool IsProfileUsable(const VhICCProfile* profile) const;

    virtual VhPhotoShopImageResource* GetImageResources() const { return m_Resources.Get(); }
    virtual void SetImageResources(VhPhotoShopImageResource* resources, bool adopt);

    // Metadata blocks: a kind number of the file class (the TIFF class: 0 EXIF, 1 XMP) and a
    // stream shared, never copied. Indexes outside the blocks are VhIndexError.
    virtual int32_t GetMetadataCount() const { return m_MetadataKinds.GetCount(); }
    virtual VhStream* GetMetadataStream(int32_t index) const;
    virtual void SetMetadataStream(int32_t index, VhStream* stream, bool adopt);
    virtual int32_t GetMetadataKind(int32_t index) const;
    virtual void AddMetadata(int32_t kind, VhStream* stream, bool adopt);
    virtual void RemoveMetadata(int32_t index);
    // The source's blocks (shared) and named properties; the image itself as source keeps its own.
    virtual void CopyMetadataFrom(const VhPixMap& source);

    // A property of kind 0 when the name is unknown.
    virtual VhNamedProperty GetProperty(const VhString& name) const;
    virtual void SetProperty(const VhString& name, const VhNamedProperty& property);
    // Settings of the open file; "SupportsStreaming" tells that rows come strip by strip.
    virtual VhDataBase& GetInfo() { return m_Info; }

    // "Type", "ColorType", "Width", "Height", "Format", "Compression" and "Data": compression 0
    // the raw bytes, 1 upper-case hexadecimal text.
    virtual void WriteToDataBase(VhDataBase& dataBase, int32_t compression);
    // Everything is checked against the geometry before anything is allocated: VhFormatErr for
    // a bad size or a data length that does not match, VhUndefProc for an unknown format or
    // compression.
    virtual void ReadFromDataBase(const VhDataBase& dataBase);

    // Strip-wise reading and writing, for the file classes that can: VhUndefProc here.
    virtual bool CanStream() const { return false; }
    virtual void OpenRead(const VhFileSpec& spec);
    virtual void ReadImage(VhProgress* progress);
    virtual void ReadStripwise(VhProgress* progress);
    virtual void CloseRead();
    virtual int32_t GetRowsPerStrip() const;
    virtual void SetRowsPerStrip(int32_t rows);
    virtual void ReadRows(uint8_t* buffer, int32_t firstRow, int32_t rowCount);
    virtual void WriteRows(const uint8_t* buffer, int32_t firstRow, int32_t rowCount, bool encode);
    virtual void OpenWrite(const VhFileSpec& spec);
    virtual void CloseWrite();

    // Locks of the store; no store, or a store that refuses, is VhGeneralErr. Every lock is
    // ended by UnlockData before the next.
    uint8_t* LockRange(uint64_t offset, uint64_t length);
    uint8_t* LockRangeForWrite(uint64_t offset, uint64_t length);
    uint8_t* LockRangeForUpdate(uint64_t offset, uint64_t length);
    void UnlockData();
    uint8_t* LockDataForRead();
    uint8_t* LockDataForWrite();
    uint8_t* LockRowForRead(int32_t row);
    uint8_t* LockRowForWrite(int32_t row);
    uint8_t* LockRowForUpdate(int32_t row);
    uint8_t* LockPixelsForRead(int32_t x, int32_t y, int32_t count);
    uint8_t* LockPixelsForWrite(int32_t x, int32_t y, int32_t count);

    // Transforms of the samples in place; the image ends in format 1 or 2. The transform's
    // input and output must fit the channel count (VhFormatErr). A channel index outside the
    // image is VhIndexError. Every lock is ended, also when a transform fails half way.
    virtual void ApplyTrafo(VhTrafo& trafo);
    // A one-in one-out transform on one channel, or on every channel for -1.
    virtual void ApplyChannelTrafo(VhTrafo& trafo, int32_t channel);
    // The two-in one-out transform gets this image's value and the source's and replaces this
    // image's value; rows outside either image are VhIndexError.
    virtual void MergeChannel(VhPixMap& source, VhTrafo& trafo, int32_t channel,
                              int32_t sourceChannel, int32_t firstRow, int32_t firstSourceRow,
                              int32_t rowCount);
    // A tone operation or a blend mode sampled into a lookup link first.
    virtual void AdjustChannel(int32_t channel, double opacity, int32_t mode, double value);
    virtual void BlendChannel(VhPixMap& source, int32_t channel, int32_t sourceChannel,
                              double opacity, int32_t mode, double value);

    // The source's pixels (format 1 or 2 by its depth), resolution, matching profile, metadata
    // and Photoshop resources. The source itself is VhArgErr.
    virtual void CopyFrom(VhPixMap& source);
    // The part of the source inside the rectangle, its bytes as they are; negative coordinates
    // count as 0.
    virtual void CropFrom(VhPixMap& source, int32_t x, int32_t y, int32_t width, int32_t height);
    // The rectangle must lie inside both images, which need the same channel count and depth.
    virtual void CopyRect(VhPixMap& source, int32_t sourceX, int32_t sourceY, int32_t width,
                          int32_t height, int32_t x, int32_t y);

    // Draws the source with its top-left pixel at (x, y), pixel by pixel through a blend mode;
    // what falls outside this image is skipped.
    virtual void Composite(int32_t x, int32_t y, VhPixMap& source, int32_t mode);
    // In place; bytes of formats 1, 10, 20, 30 and words of 2, 11; another format VhUndefProc.
    virtual void FlipVertical();
    virtual void FlipHorizontal();
    // An encoded image is brought to its plain format first; the result goes to a new store.
    virtual void Transpose();
    // Counter-clockwise by 90 degrees.
    virtual void RotateLeft();
    virtual void Rotate180();
    // Clockwise by 90 degrees.
    virtual void RotateRight();
    // Methods: 0 and 5, 7 Catmull-Rom, 1 nearest or point sampling, 2 linear or area average,
    // 3 quadratic or tent, 4 B-spline, 6 Mitchell-Netravali; 8 to 11 and 100 filters for
    // reducing (VhResampleWeights).
    virtual void Resize(int32_t width, int32_t height, int32_t method);
    // The source's pixels resampled to this image's size, horizontally first; both need the same
    // channels and depth.
    void ResampleFrom(VhPixMap& source, int32_t method);
    // Kernel modes of VhSelectBlurKernel: 0 and 2 the automatic choice, 1 and 5 Gaussian, 3 and 4
    // tent.
    virtual void Blur(double radius, int32_t mode);
    // 25 weights row by row around each pixel, on 8-bit samples; images below 5 x 5 stay.
    virtual void Convolve5x5(const int32_t* weights, int32_t divisor);
    // Sharpens against a blurred copy, differences below the threshold (0..1) left alone, in
    // bands of about 100 MiB.
    virtual void UnsharpMask(double radius, double amount, double threshold, int32_t mode);
    // The 1 % quantile of headroom over difference in percent (0..100) when the channel is
    // sharpened with the radius; 101 when no sample differs.
    virtual double MeasureSharpenLimit(int32_t channel, double radius, double threshold);

    // By the format code; an unknown code is VhUndefProc.
    int32_t GetBytesPerSample() const;
    uint64_t GetRowOffset(int32_t row) const;
    uint64_t GetRowBytes() const;
    uint64_t GetPixelOffset(int32_t x, int32_t y) const;
    uint64_t GetDataSize() const;
    // A memory store below the allocation limit, a temporary-file store from it on; the caller
    // owns the one reference.
    VhPixMapData* NewStore(uint64_t size, int32_t fill) const;
    int32_t GetAllocationLimit() const { return m_AllocationLimit; }
    // In MiB; -1 keeps every new store in memory, 0 none.
    void SetAllocationLimit(int32_t limit) { m_AllocationLimit = limit; }

    // The file class for the file's kind, created through the module manager (PSD, JPEG, TIFF,
    // and PPM or JPEG 2000 when a module registers them); null for any other file or when the
    // class cannot be made. The module's create function returns its object as a VhObject. The
    // file is not read.
    static VhPixMap* CreateForFile(const VhFileSpec& spec);

protected:
    // The resources as a file stores them, a resolution they hold first matched to the image's.
    VhObjectPtr<VhBuffer> WriteImageResources(VhPhotoShopImageResource& resources) const;
    // Every row of the created image through ReadRows, rows at a time, each strip reported to
    // progress.
    void ReadAllRows(int64_t rows, VhProgress* progress);
    // Rows per band of UnsharpMask: the first of 1000, 1100, ... of at least 100 MiB.
    virtual int32_t UnsharpBandRows(uint64_t rowBytes) const;

private:
    void CheckPixel(int32_t x, int32_t y) const;
    void CheckRect(int32_t x, int32_t y, int32_t count, int32_t rows) const;
    // The ICC encoding of the format: 1 for 8-bit samples, 2 for 16-bit ones.
    int32_t PlainEncoding() const;
    uint8_t* Locked(uint8_t* bytes);
    void CheckChannel(int32_t channel) const;

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_ChannelCount = 0;
    VhColorType m_ColorType = 0;
    int32_t m_Format = 0;
    int32_t m_Compression = 0;
    double m_XResolution = 72.0;
    double m_YResolution = 72.0;
    VhRefArray<int32_t> m_MetadataKinds;
    VhRefArray<VhObjectPtr<VhStream>> m_MetadataStreams;
    VhDictionary<VhString, VhNamedProperty> m_Properties;
    VhObjectPtr<VhPhotoShopImageResource> m_Resources;
    VhDataBase m_Info;
    VhObjectPtr<VhPixMapData> m_Store;
    VhObjectPtr<VhICCProfile> m_Profile;
    int32_t m_AllocationLimit;
};

// Bytes per sample of a format code; an unknown code is VhUndefProc.
int32_t VhBytesPerSample(int32_t format);
// File kinds of images: Photoshop, PICT, JPEG, TIFF, PNG, TGA, Scitex CT, GIF, PPM, JPEG 2000 and
// Mac icons.
bool VhIsImageFileType(int32_t kind);
