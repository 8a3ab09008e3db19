// Builds a CMYK printer profile from a CGATS measurement file and writes it, for timing beside
// ArgyllCMS colprof (bench/printer_profile_vs_colprof.sh runs both under GNU time).
//   VhPrinterProfileBuildDriver <data.ti3> <out.icc> [A2B grid] [B2A grid]
//       fixed GCR with a total ink of 300, the separation colprof is given;
//   VhPrinterProfileBuildDriver --preset <data.ti3> <out.icc>
//       the printer window's default preset (GCRSmooth, ink maximum Auto, the window's profile
//       size), through the engine functions the window calls.
// On success it prints the seconds from reading the data to the written profile: the start and
// end of the process (loading the libraries, the kernel handing back its memory) take some 15 ms
// on a virtual machine, the same for one core and eight, and are no part of a build in the
// program, which has the engine loaded.

#include "AmbriskEngineApi.h"
#include "VhColorChart.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhICCProfilePrtr.h"
#include "VhInkLimitSeparation.h"
#include "VhObjectPtr.h"
#include "VhSystem.h"
#include "VhVectorDataSet.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
int BuildFixed(const VhMatrix& device, const VhMatrix& lab, const char* target, int a2b, int b2a)
{
    VhObjectPtr<VhTrafo> separation(
        new VhGCRSeparation(VhVector(4, VhColorTypeCMYK, 100, 100, 100, 100), 2.0, 0.0, 100.0,
                            300.0),
        true);
    VhObjectPtr<VhICCProfilePrtr> profile(new VhICCProfilePrtr(), true);
    profile->BuildFromMeasurements(device, lab, separation.Get(), a2b, a2b, a2b, b2a, b2a, b2a, b2a,
                                   nullptr);
    profile->WriteFile(VhFileSpec(VhString(target)), VhICCWriteVersion2, true);
    return 0;
}

// The options the printer window hands the profiler for its default preset and CMYK data.
const char* const PresetOptions[][2] = {
    {"ProfileType", "Printer"},
    {"SaveProfilerData", "1"},
    {"Copyright", "Copyright by the profile's maker. All rights reserved."},
    {"ProfileFormat", "0"},
    {"ProfileSize", "2"},
    {"Preset", "Default"},
    {"SrcType", "CMYK"},
    {"DstType", "Lab"},
    {"BlackGeneration", "GCRSmooth"},
    {"InkMax", "100 100 100 100 Auto"},
    {"InkTotal", "400.000000"},
    {"InkTotalMinimum", "275"},
    {"BlackStart", "0.000000"},
    {"BlackWidth", "100.000000"},
    {"PerceptualCompression", "0"},
    {"SaturationCompression", "0"},
    {"PerceptualChromaCompression", "0"},
    {"SaturationChromaCompression", "0"},
    {"BrightenerCorrection", "0.000000"},
    {"MeasurementCorrection", "0"},
    {"Exceptions", "0"},
    {"MultvEradeMode", "0"},
    {"MultvEradeStart", "-1"},
    {"PreservePrimaries", "-1"},
    {"MultvEradeGeneration", "0"},
};

int BuildPreset(const VhMatrix& device, const VhMatrix& lab, const char* target)
{
    void* profiler = VhNewVhProfilerRef();
    void* profile = VhNewICCProfileRef();
    void* spec = VhNewFileSpecRef();
    int32_t code = profiler && profile && spec ? 0 : VhMemFullErr;
    if (code == 0)
    {
        for (const auto& option : PresetOptions)
            VhSetProfilerOption(profiler, option[0], option[1]);
        VhVectorDataSet deviceSet;
        VhVectorDataSet measuredSet;
        VhInitVectorDataSetFromMatrix(&deviceSet, &device);
        VhInitVectorDataSetFromMatrix(&measuredSet, &lab);
        code = VhSetProfilerData(profiler, device.GetCols(), &deviceSet, &measuredSet);
    }
    if (code == 0) code = VhCalcProfile(profiler, profile, nullptr, nullptr);
    if (code == 0)
    {
        VhName2FileSpec(spec, target);
        code = VhWriteProfile(profile, spec, 0);
    }
    if (spec) VhFreeFileSpecRef(spec);
    if (profile) VhFreeICCProfileRef(profile);
    if (profiler) VhFreeVhProfilerRef(profiler);
    if (code != 0) std::fprintf(stderr, "error %d\n", int(code));
    return code == 0 ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    const bool preset = argc > 1 && std::strcmp(argv[1], "--preset") == 0;
    const int first = preset ? 2 : 1;
    if (argc < first + 2)
    {
        std::fprintf(stderr,
                     "usage: %s data.ti3 out.icc [A2B grid] [B2A grid]\n"
                     "       %s --preset data.ti3 out.icc\n",
                     argv[0], argv[0]);
        return 2;
    }
    // As the engine's AppInit sets it for the program.
    VhKeepFreedBlocksInHeap();
    try
    {
        const auto start = std::chrono::steady_clock::now();
        VhColorChart chart;
        chart.ReadFile(VhFileSpec(VhString(argv[first])));
        const VhMatrix device = chart.GetData(VhColorTypeCMYK);
        const VhMatrix lab = chart.GetData(VhColorTypeLab);
        const int code = preset
                             ? BuildPreset(device, lab, argv[first + 1])
                             : BuildFixed(device, lab, argv[2], argc > 3 ? std::atoi(argv[3]) : 17,
                                          argc > 4 ? std::atoi(argv[4]) : 33);
        if (code == 0)
            std::printf(
                "%.4f s from reading the data to the written profile\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        return code;
    }
    catch (const VhError& error)
    {
        std::fprintf(stderr, "error %d: %s\n", error.GetCode(), error.GetText());
        return 1;
    }
}
