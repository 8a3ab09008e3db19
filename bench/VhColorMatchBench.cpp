// The image colour conversion window converting a 4000 x 3000 RGB TIFF (12 Mpixel, sRGB) into
// CMYK through colprof's FOGRA29 profile, file to file, beside LittleCMS's tificc on the same
// files with the same profiles and intent. Both read, convert and write the whole image.

#include "VhAppColorMatch.h"
#include "VhApplication.h"
#include "VhBenchImages.h"
#include "VhColors.h"
#include "VhCommandNames.h"
#include "VhModuleMgr.h"
#include "VhObjectPtr.h"
#include "VhPixMap.h"
#include "VhPixMapTiff.h"
#include "VhProfileList.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

constexpr int32_t kColorMatchBenchWidth = 4000;
constexpr int32_t kColorMatchBenchHeight = 3000;

struct ColorMatchBenchFiles
{
    fs::path folder;
    fs::path source;
    fs::path printer;
};

const ColorMatchBenchFiles& BenchFiles()
{
    static const ColorMatchBenchFiles files = []
    {
        ColorMatchBenchFiles made;
        made.folder = fs::temp_directory_path() / "VhColorMatchBench";
        fs::create_directories(made.folder / "icc");
        made.printer = made.folder / "icc" / "fogra29_v2.icc";
        fs::copy_file(fs::path(VH_LUT_PROFILES_DIR) / "fogra29_v2.icc", made.printer,
                      fs::copy_options::overwrite_existing);
        fs::copy_file("/usr/share/color/icc/sRGB.icc", made.folder / "icc" / "sRGB.icc",
                      fs::copy_options::overwrite_existing);
        made.source = made.folder / "photo.tif";
        VhPixMapTiffRegister(VhModuleMgrRegisterCallback);
        const VhFileSpec spec(VhString(made.source.c_str()));
        VhObjectPtr<VhPixMap> image(VhPixMap::CreateForFile(spec), true);
        image->Create(kColorMatchBenchWidth, kColorMatchBenchHeight, VhColorTypeRGB,
                      VhPixMapFormat8, 0, 0);
        const std::vector<uint8_t> square = VhMakeGradientImage<uint8_t>(kColorMatchBenchWidth);
        image->SetPixels8(0, 0, kColorMatchBenchWidth, kColorMatchBenchHeight, square.data());
        image->Write(spec, nullptr);
        return made;
    }();
    return files;
}

void BM_ColorMatchModel(benchmark::State& state)
{
    const ColorMatchBenchFiles& files = BenchFiles();
    VhApplication application;
    VhRefArray<VhFileSpec> folders;
    folders.Append(VhFileSpec(VhString((files.folder / "icc").c_str())));
    VhProfileListMgr::Instance()->SetSystemFolders(folders);
    VhProfileListMgr::Instance()->SetDirty(true);
    VhAppColorMatch* model = new VhAppColorMatch();
    const auto send = [&](int32_t command, int32_t value1, const std::string& text)
    {
        VhCommObject::Broadcast(
            VhCommMessage(command, model->GetHandle(), value1, VhString(text.c_str()), 0));
    };
    send(VhColorMatchSrcFile, 0, files.source.string());
    const auto indexOf = [](const VhProfileList& list, const char* name)
    {
        for (int32_t i = 0; i < list.GetCount(); ++i)
            if (list.PeekAt(i).GetFileName() == VhString(name)) return i;
        return -1;
    };
    send(12304, indexOf(model->GetSourceList(), "sRGB.icc"), "");
    send(12305, indexOf(model->GetDestinationList(), "fogra29_v2.icc"), "");
    send(VhColorMatchRendering, 1, "");
    for (auto _ : state)
        send(VhColorMatchStart, 0, "");
    model->Release();
    VhProfileListMgr::DestroyInstance();
    state.SetItemsProcessed(state.iterations() * int64_t(kColorMatchBenchWidth) *
                            kColorMatchBenchHeight);
}

void BM_ColorMatchTificc(benchmark::State& state)
{
    const ColorMatchBenchFiles& files = BenchFiles();
    const std::string command = "tificc -i/usr/share/color/icc/sRGB.icc -o" +
                                files.printer.string() + " -t1 " + files.source.string() + " " +
                                (files.folder / "tificc.tif").string() + " > /dev/null 2>&1";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("tificc failed");
    state.SetItemsProcessed(state.iterations() * int64_t(kColorMatchBenchWidth) *
                            kColorMatchBenchHeight);
}
} // namespace

BENCHMARK(BM_ColorMatchModel)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ColorMatchTificc)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
