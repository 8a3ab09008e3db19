#pragma once

#include "PDFDoc.h"
#include "PDFFilterFactory.h"

#include "VhBuffer.h"
#include "VhColors.h"
#include "VhObjectPtr.h"
#include "VhModuleMgr.h"
#include "VhPixMap.h"
#include "VhPixMapJpeg.h"
#include "VhPixMapPSD.h"
#include "VhPixMapTiff.h"
#include "VhTestSupport.h"
#include "VhTrafo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

// The bytes of the whole document as a save without the private-pixmap option writes them.
inline std::string SavedBytes(PDFDoc& doc)
{
    PDFInstallFilterHooks();
    VhObjectPtr<VhBuffer> buffer(new VhBuffer, true);
    doc.Save(buffer.Get(), PDFSaveKeepModified, false);
    uint32_t size = 0;
    const uint8_t* data = buffer->GetData(&size);
    return std::string(reinterpret_cast<const char*>(data), size);
}

inline std::filesystem::path WriteTestPDF(const std::filesystem::path& folder,
                                          const std::string& name, const std::string& bytes)
{
    const std::filesystem::path path = folder / name;
    VhWriteTestFile(path, bytes);
    return path;
}

// The standard output of a tool that must succeed.
inline std::string ToolOutput(const std::string& command)
{
    const VhCommandResult result = VhRunCommand(command);
    EXPECT_EQ(result.status, 0) << command << "\n" << result.output;
    return result.output;
}

// qpdf's view of the file with every stream uncompressed and each object on its own lines.
inline std::string QDFText(const std::filesystem::path& pdf)
{
    return ToolOutput("qpdf --qdf --object-streams=disable --stream-data=uncompress " +
                      VhQuoted(pdf) + " -");
}

// A smooth image: every channel a ramp of its own direction, so JPEG keeps it well.
inline VhObjectPtr<VhPixMap> GradientImage(int32_t width, int32_t height, VhColorType type,
                                           int32_t format)
{
    VhObjectPtr<VhPixMap> pixmap(new VhPixMap, true);
    pixmap->Create(width, height, type, format, 0, -1);
    const int32_t channels = pixmap->GetChannelCount();
    const int32_t bytes = pixmap->GetBytesPerSample();
    for (int32_t y = 0; y < height; ++y)
    {
        uint8_t* row = pixmap->LockRowForWrite(y);
        for (int32_t x = 0; x < width; ++x)
            for (int32_t c = 0; c < channels; ++c)
            {
                const double t = c % 2 == 0 ? double(x) / std::max(1, width - 1)
                                            : double(y) / std::max(1, height - 1);
                const double v = c >= 2 ? 0.25 + 0.5 * t : t;
                uint8_t* sample = row + (size_t(x) * size_t(channels) + size_t(c)) * size_t(bytes);
                if (bytes == 1)
                    *sample = uint8_t(v * 255 + 0.5);
                else
                {
                    const auto word = uint16_t(v * 65535 + 0.5);
                    std::memcpy(sample, &word, 2);
                }
            }
        pixmap->UnlockData();
    }
    return pixmap;
}

// Writes the image into a file of the kind its name says, through that format's class.
inline void WriteImageFile(VhPixMap& image, const std::filesystem::path& path)
{
    const VhFileSpec spec(path.string().c_str());
    VhObjectPtr<VhPixMap> file(VhPixMap::CreateForFile(spec), true);
    ASSERT_TRUE(file.Get()) << path;
    file->CopyFrom(image);
    file->Write(spec, nullptr);
}

// The image classes that read and write TIFF, JPEG and PSD files, as the engine registers them.
inline void RegisterImageFormats()
{
    VhPixMapTiffRegister(VhModuleMgrRegisterCallback);
    VhPixMapJpegRegister(VhModuleMgrRegisterCallback);
    VhPixMapPSDRegister(VhModuleMgrRegisterCallback);
}

// A display with a pure power curve of 2 and known primaries, answering XYZ 0..100: the source
// of the CalRGB spaces.
class PowerDisplay : public VhTrafo
{
public:
    VhVector Apply(const VhVector& in) override
    {
        static const double primaries[3][3] = {
            {0.4361, 0.2225, 0.0139}, {0.3851, 0.7169, 0.0971}, {0.1431, 0.0606, 0.7141}};
        VhVector out(3, VhColorTypeXYZ);
        for (int32_t channel = 0; channel < 3; ++channel)
        {
            const double linear = (in[channel] / 255.0) * (in[channel] / 255.0);
            for (int32_t i = 0; i < 3; ++i)
                out[i] += 100.0 * linear * primaries[channel][i];
        }
        return out;
    }
};
