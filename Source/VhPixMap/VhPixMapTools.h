#pragma once

#include "VhColorTrafo.h"
#include "VhDataBase.h"
#include "VhICCProfile.h"
#include "VhMatrix.h"
#include "VhObjectPtr.h"
#include "VhPixMap.h"
#include "VhStream.h"

#include <cstdint>
#include <functional>
#include <vector>

class VhProgress;
class VhTrafo;

// A read-only stream over an image's pixel bytes in the pixel layout (rows top down, interleaved
// samples, no padding, 16-bit samples in host order), for embedding images in documents. In
// streaming mode the rows come strip by strip from the open file of a format class that can
// stream, and the stream cannot seek.
class VhPixMapStream : public VhStreamImplemented
{
public:
    // With adopt set the stream takes over the caller's reference. Streaming needs the request,
    // a format class that can stream and "SupportsStreaming" in the image's info.
    VhPixMapStream(VhPixMap* pixmap, bool adopt, bool streaming);
    ~VhPixMapStream() override;
    VhPixMapStream(const VhPixMapStream&) = delete;
    VhPixMapStream& operator=(const VhPixMapStream&) = delete;

    // At or beyond the end nothing is delivered.
    void Read(void* buffer, uint32_t count, uint32_t* countRead) override;
    // Whence 0 from the start, 1 back from the end, 2 from the position; unchecked otherwise.
    void Seek(int64_t offset, int32_t whence) override;
    int64_t Tell() override { return int64_t(m_Position); }
    bool CanSeek() override { return !m_Streaming; }
    uint64_t GetLength() const { return m_Length; }

private:
    void ReadStrip();

    uint64_t m_Position = 0;
    uint64_t m_Length = 0;
    VhObjectPtr<VhPixMap> m_PixMap;
    bool m_Streaming = false;
    std::vector<uint8_t> m_Strip;
    size_t m_StripPosition = 0;
};

// The stream over the pixels of the image file at path (opened for strip reading when its
// format class can stream); null when no image class reads the file. For the stream hook of PDF
// documents; the caller owns the one reference.
VhStream* VhPixMapStreamForFile(const VhString& path);

// The colour around (x, y): mode 0 the pixel, 1 the mean of 3 x 3, 2 a weighted 3 x 3, 3 and 4
// the darkest on the two diagonals of half-length radius, 5 the mean of a square of half-width
// radius, which must lie inside the image. Another mode is VhArgErr.
VhVector VhSamplePixel(VhPixMap& pixmap, int32_t x, int32_t y, int32_t mode, int32_t radius);
// Samples the image at the centres of a grid of columns x rows cells between four corners
// (top-left x0, y0; bottom-right x3, y3; top-right x1, y1; bottom-left x2, y2), column-major
// into one matrix column per sample. Negative values take defaults: the image's corners and a
// grid of about 1000 pixels per cell. With a data base its "Width", "Height" and "LGOROWLENGTH"
// receive the grid.
VhMatrix& VhSamplePixMap(VhMatrix& out, VhPixMap& pixmap, int32_t mode, VhDataBase* dataBase,
                         int32_t columns, int32_t rows, int32_t x0, int32_t y0, int32_t x3,
                         int32_t y3, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The samples VhSamplePixMap takes with its defaults (mode 0, the image's corners, cells of about
// 1000 pixels), gathered from the rows of an image as they pass by from the top, for an image that
// is never held whole. Rows are width pixels of the colour type in the format (1 or 2).
class VhPixMapGridSamples
{
public:
    VhPixMapGridSamples(int32_t width, int32_t height, VhColorType type, int32_t format);

    void TakeRows(const uint8_t* rows, int32_t firstRow, int32_t rowCount);
    // Once every row has passed: the matrix VhSamplePixMap gives for the whole image.
    VhMatrix GetSamples() const;

private:
    struct Point
    {
        int32_t y;
        int32_t x;
        int32_t index;
    };

    int32_t m_Width;
    int32_t m_Height;
    VhColorType m_Type;
    // Every sample's pixel, in the order of the matrix's columns.
    VhObjectPtr<VhPixMap> m_Samples;
    uint64_t m_PixelBytes = 0;
    // By row, and the first not yet passed.
    std::vector<Point> m_Points;
    size_t m_Next = 0;
};

// One pixel per colour of the matrix (one colour per column): layout > 0 that many rows filled
// column by column, < 0 that many columns filled row by row, 0 a near-square grid. Cells after the
// last colour are white.
void VhMakePatchImage(VhPixMap& pixmap, const VhMatrix& colors, int32_t layout);
// Changes the samples for display: 2 and 3 clear the channels after the fourth or third;
// 100 + i keeps channel i alone, 200 + i shows it as grey (RGB) or as black ink, 300 + i
// clears it. A black-ink view of an image of fewer than four channels other than RGB is
// VhFormatErr.
void VhApplyChannelView(VhPixMap& pixmap, int32_t view);
// Ink names and display colours of the profile's colorant table (the 'clot' tag of a device
// link, else 'clrt') go into the image's Photoshop resources, for n-colour images or when forced;
// the four process inks are skipped.
void VhSetChannelInfoFromProfile(VhICCProfile& profile, VhPixMap& pixmap, bool force);

// Converts a whole image into destination through the transform: CopyFrom without one, the
// buffer path when the transform has one, else pixel by pixel into an 8-bit destination.
void VhConvertPixMap(VhPixMap& destination, VhPixMap& source, VhTrafo* trafo, VhProgress* progress);
// The buffer path: the destination gets the source's size and resolution, the transform's output
// colour type and the source's depth; its profile, metadata and properties stay. A transform
// without buffer operations is VhArgErr; one whose channels do not fit the images VhFormatErr.
// Bands of rows go through the transform in one call each; progress is reported per row.
void VhConvertPixMapRows(VhPixMap& destination, VhPixMap& source, VhTrafo* trafo,
                         VhProgress* progress);
// Rows handed over by VhConvertPixMapStrips as they pass, from the top: the source's rows and the
// destination's, width pixels each in the engine's encoding.
using VhConvertedRows = std::function<void(int32_t firstRow, int32_t rowCount,
                                           const uint8_t* source, const uint8_t* destination)>;

// Gives the destination what VhConvertPixMapRows would: the source's size, resolution and depth
// and the transform's output colour type; but no store, so that its profile and channel
// information can be set before VhConvertPixMapStrips writes it. The same errors.
void VhSizeConvertedPixMap(VhPixMap& destination, VhPixMap& source, VhTrafo& trafo);
// Converts a source open for reading strip by strip ("SupportsStreaming") through the transform
// straight into the destination's file at spec, as VhConvertPixMapRows and Write would: bands of
// strips are read, converted and written in turn, and with threads the next band is read and the
// last written beside each band's conversion. Between bands, on the calling thread, progress goes
// up by the rows converted (a cancel stops there) and seen, when given, receives the band. The
// source stays open. The new file is in place when this returns; after an error the old one is
// as it was, and the unfinished one goes when the destination does.
void VhConvertPixMapStrips(VhPixMap& destination, const VhFileSpec& spec, VhPixMap& source,
                           VhTrafo& trafo, VhProgress* progress, const VhConvertedRows& seen);
// The pixels of VhConvertPixMapStrips' bands, in place of the sizes it picks for one thread and
// for several (0 restores them); fuzzing shrinks them, so that a small image spans several bands.
// Returns the size before.
int64_t VhSetStripBandPixels(int64_t pixels);
// A colour converter from the image's type to the destination type whose last channels take the
// display colours of the image's Photoshop resources (n-colour images only). The caller owns the
// one reference.
VhDefaultColorTrafo* VhMakeDisplayTrafo(const VhPixMap& pixmap, VhColorType destinationType);
