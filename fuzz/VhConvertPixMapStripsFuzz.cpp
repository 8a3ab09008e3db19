// The image conversion's streaming road on TIFF files from anywhere: bands of strips read,
// converted through a small link and written on overlapping threads, cancelled after a few bands
// or not. Any bytes end in a converted file of the source's size or in a VhError that leaves the
// old file as it was, and nothing else beside it; never a crash, a hang or a race.
//   VhConvertPixMapStripsFuzz -rss_limit_mb=2048 corpus/ seeds/
// The last byte of the input sets the band size, the one before it the band a cancel comes at.
// Seeds: TIFFs of a few strips from ImageMagick and tiffcp (fuzz/make-seeds.sh).
#include "VhColorTrafo.h"
#include "VhError.h"
#include "VhFuzzInputFile.h"
#include "VhFuzzQuiet.h"
#include "VhImageFuzzTools.h"
#include "VhLinkGenericTrafo.h"
#include "VhPixMapTiff.h"
#include "VhPixMapTools.h"
#include "VhProgress.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

const char kOldContent[] = "the old file";

// A folder of the process's own for the converted file, so that what a conversion leaves beside
// it shows; it goes when the process ends.
struct StripsFuzzFolder
{
    fs::path path;
    StripsFuzzFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "VhConvertPixMapStripsFuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) __builtin_trap();
        path = pattern;
    }
    ~StripsFuzzFolder()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

// One small link a source colour type, into CMYK; none where the converter has no road.
VhLinkGenericTrafo* StripsFuzzLink(VhColorType type)
{
    static std::map<VhColorType, VhObjectPtr<VhLinkGenericTrafo>> links;
    const auto found = links.find(type);
    if (found != links.end()) return found->second.Get();
    VhObjectPtr<VhLinkGenericTrafo> link;
    try
    {
        VhObjectPtr<VhDefaultColorTrafo> converter(new VhDefaultColorTrafo(type, VhColorTypeCMYK),
                                                   true);
        link = VhObjectPtr<VhLinkGenericTrafo>(new VhLinkGenericTrafo, true);
        link->LinkTrafo(converter.Get(), 0, nullptr);
    }
    catch (const VhError&)
    {
        link = VhObjectPtr<VhLinkGenericTrafo>();
    }
    return links.emplace(type, link).first->second.Get();
}

// Cancels as the user's Stop does, at the given report of progress (0: never).
class StripsFuzzProgress : public VhProgress
{
public:
    explicit StripsFuzzProgress(int32_t cancelAt) : m_CancelAt(cancelAt) {}
    void SetProgress(double) override
    {
        if (++m_Reports == m_CancelAt) VH_THROW_MSG(VhCancel, "stopped");
    }

private:
    int32_t m_CancelAt;
    int32_t m_Reports = 0;
};

std::string StripsFuzzContent(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > (1 << 20)) return 0;
    static const StripsFuzzFolder folder;
    const fs::path output = folder.path / "converted.tif";
    const VhFileSpec spec = VhFuzzInputFile("VhConvertPixMapStripsFuzz", data, size);
    VhSetStripBandPixels(1 + int64_t(data[size - 1]) * 64);
    VhObjectPtr<VhPixMapTiff> source(new VhPixMapTiff, true);
    VhLinkGenericTrafo* link = nullptr;
    try
    {
        source->OpenRead(spec);
        const uint64_t sampleBytes = uint64_t(std::max(source->GetChannelCount(), 4)) * 2;
        if (source->GetInfo().GetBool("SupportsStreaming", false) &&
            !VhFuzzHugeImage(uint64_t(source->GetWidth()), uint64_t(source->GetHeight()),
                             sampleBytes))
            link = StripsFuzzLink(source->GetColorType());
    }
    catch (const VhError&)
    {
        return 0;
    }
    if (!link) return 0;

    {
        std::ofstream old(output, std::ios::binary | std::ios::trunc);
        old << kOldContent;
    }
    bool converted = false;
    int32_t lastRow = 0;
    {
        VhObjectPtr<VhPixMapTiff> destination(new VhPixMapTiff, true);
        StripsFuzzProgress progress(data[size - 2] % 4);
        try
        {
            VhSizeConvertedPixMap(*destination, *source, *link);
            VhConvertPixMapStrips(
                *destination, VhFileSpec(VhString(output.c_str())), *source, *link, &progress,
                [&](int32_t first, int32_t rows, const uint8_t*, const uint8_t*)
                {
                    // Bands come in the order of the file, each after the one before.
                    if (first != lastRow || rows <= 0) __builtin_trap();
                    lastRow = first + rows;
                });
            converted = true;
        }
        catch (const VhError&)
        {
        }
    }
    source->CloseRead();
    if (std::distance(fs::directory_iterator(folder.path), fs::directory_iterator()) != 1)
        __builtin_trap();
    if (!converted)
    {
        if (StripsFuzzContent(output) != kOldContent) __builtin_trap();
        return 0;
    }
    if (lastRow != source->GetHeight()) __builtin_trap();
    VhObjectPtr<VhPixMapTiff> written(new VhPixMapTiff, true);
    try
    {
        written->OpenRead(VhFileSpec(VhString(output.c_str())));
    }
    catch (const VhError&)
    {
        __builtin_trap();
    }
    if (written->GetWidth() != source->GetWidth() || written->GetHeight() != source->GetHeight() ||
        written->GetChannelCount() != 4)
        __builtin_trap();
    written->CloseRead();
    return 0;
}
