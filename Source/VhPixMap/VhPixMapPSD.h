#pragma once

#include "VhPixMap.h"
#include "VhPlugin.h"
#include "VhRefArray.h"
#include "VhSafeSave.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// A raster image read from and written to Photoshop documents: PSD (version 1) and large
// documents (PSB, version 2), 8 or 16 bits a sample, raw or run-length (PackBits) image data,
// grey, indexed, RGB, CMYK, multichannel and Lab. Ink-like channels are stored with 0 = full ink
// and complemented on the way. The header and every count are checked against the file before
// anything is allocated. Reading keeps the resources, takes the profile and resolution from them;
// writing goes to a temporary file that is put in place when the file is complete.
class VhPixMapPSD : public VhPixMap
{
public:
    VhPixMapPSD();
    ~VhPixMapPSD() override;

    VH_CAST_CLASS(VhPixMapPSD, VhPixMap)

    void Read(const VhFileSpec& spec, VhProgress* progress) override;
    // 16-bit images are written raw; 8-bit ones raw at compression setting 0, run-length
    // otherwise.
    void Write(const VhFileSpec& spec, VhProgress* progress) override;

    // Reads the header, colour-mode data, resources and the row table; the image gets its size.
    void OpenRead(const VhFileSpec& spec) override;
    // The image data by strips, then an indexed image becomes RGB.
    void ReadImage(VhProgress* progress) override;
    void ReadStripwise(VhProgress* progress) override;
    void CloseRead() override;
    int32_t GetRowsPerStrip() const override { return m_RowsPerStrip; }
    void SetRowsPerStrip(int32_t rows) override { m_RowsPerStrip = rows > 0 ? rows : 1; }
    void ReadRows(uint8_t* buffer, int32_t firstRow, int32_t rowCount) override;
    // Strip-wise run-length writing after OpenWrite: each channel goes to a temporary file of its
    // own until CloseWrite joins them.
    void WriteRows(const uint8_t* buffer, int32_t firstRow, int32_t rowCount, bool encode) override;
    void OpenWrite(const VhFileSpec& spec) override;
    // Writes what strip-wise writing collected, closes the file and puts it in place.
    void CloseWrite() override;

    // 7 (multichannel) or 4 (CMYK with extra channels) for n-colour images.
    void SetColorMode(int32_t mode) { m_ColorMode = mode; }
    int32_t GetColorMode() const { return m_ColorMode; }
    int32_t GetVersion() const { return m_Version; }

private:
    bool IsInverted(int32_t channel);
    int32_t WriteColorMode() const;
    // The compression field of the file written: 16-bit data and setting 0 are raw.
    int32_t WriteCompression() const;
    void ReadRawRow(uint8_t* row, int32_t channel, int32_t fileRow);
    void ReadPackedRow(uint8_t* row, int32_t channel, int32_t fileRow);
    void GatherRow(const uint8_t* pixels, int32_t channel, std::vector<uint8_t>& row);
    // Each channel's rows in file order, with their place in the row-count table.
    using PlaneRowWriter = std::function<void(size_t index, const std::vector<uint8_t>& row)>;
    void WritePlaneRows(VhProgress* progress, const PlaneRowWriter& write);
    void WriteRaw(VhProgress* progress);
    void WritePacked(VhProgress* progress);
    uint32_t EncodeRow(const std::vector<uint8_t>& row, VhStream& stream);
    void WriteCounts(VhStream& stream, const std::vector<uint32_t>& counts);
    void ExpandIndexed();
    // Drops the open file; an unfinished write leaves no file behind.
    void Abandon();

    int32_t m_ColorMode = -1;
    int16_t m_Version = 1;
    int32_t m_FileChannels = 0;
    int32_t m_Depth = 8;
    VhObjectPtr<VhStream> m_Stream;
    std::vector<uint8_t> m_ColorModeData;
    std::vector<uint32_t> m_RowCounts;
    uint32_t m_LongestCount = 0;
    std::vector<int64_t> m_RowOffsets;
    int64_t m_DataStart = 0;
    int32_t m_RowsPerStrip = 100;
    VhRefArray<VhObjectPtr<VhStream>> m_ChannelStreams;
    std::unique_ptr<VhSafeSave> m_Save;
    VhString m_SavePath;
};

// Registers "PixMapPSD" under "VhPixMap"; nothing for a null callback.
void VhPixMapPSDRegister(VhRegisterModuleFunc registerModule);
