// The "Standard" quality tests of colprof's FOGRA29 profile, which the profile computation runs
// after every profile it computes with "CalcProfileStatistic". Goal: 0.5 s. The peer:
// ArgyllCMS profcheck of the same profile against its measurements (one of the tests only, as a
// separate process).
#include "VhFileSpec.h"
#include "VhICCProfile.h"
#include "VhICCProfileTest.h"
#include "VhObjectPtr.h"
#include "VhTestResult.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace
{
const std::filesystem::path& ProfileTestFolder()
{
    static const std::filesystem::path folder = []
    {
        const std::filesystem::path f = std::filesystem::temp_directory_path() /
                                        ("vhprofiletestbench" + std::to_string(getpid()));
        std::filesystem::create_directories(f);
        std::filesystem::copy_file("/usr/share/color/icc/FOGRA29L.ti3", f / "fogra29.ti3");
        const std::string command =
            "cd '" + f.string() + "' && colprof -ql -bl -O fogra29.icc fogra29 >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) return std::filesystem::path();
        std::atexit([] { std::filesystem::remove_all(ProfileTestFolder()); });
        return f;
    }();
    return folder;
}

void BM_StandardProfileTests(benchmark::State& state)
{
    VhICCProfile profile;
    profile.ReadFile(VhFileSpec(VhString((ProfileTestFolder() / "fogra29.icc").c_str())),
                     VhICCReadAll);
    int64_t tests = 0;
    for (auto _ : state)
    {
        VhObjectPtr<VhICCProfileTest> runner(new VhICCProfileTest(&profile, false), true);
        runner->Run(VhProfileTestStandard);
        VhTestResult results;
        runner->GetResults(results);
        tests = results.GetTestCount();
        benchmark::DoNotOptimize(tests);
    }
    state.counters["tests"] = double(tests);
}
BENCHMARK(BM_StandardProfileTests)->Unit(benchmark::kMillisecond);

void BM_ProfcheckPeer(benchmark::State& state)
{
    const std::string command = "cd '" + ProfileTestFolder().string() +
                                "' && profcheck fogra29.ti3 fogra29.icc >/dev/null 2>&1";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("profcheck failed");
}
BENCHMARK(BM_ProfcheckPeer)->Unit(benchmark::kMillisecond);
} // namespace
