// Builds a CMYK printer profile from a CGATS measurement file and writes it, for timing beside
// ArgyllCMS colprof (bench/printer_profile_vs_colprof.sh runs both under GNU time).
//   VhPrinterProfileBuildDriver <data.ti3> <out.icc> [A2B grid] [B2A grid]

#include "VhColorChart.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhICCProfilePrtr.h"
#include "VhInkLimitSeparation.h"
#include "VhObjectPtr.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: %s data.ti3 out.icc [A2B grid] [B2A grid]\n", argv[0]);
        return 2;
    }
    const int a2b = argc > 3 ? std::atoi(argv[3]) : 17;
    const int b2a = argc > 4 ? std::atoi(argv[4]) : 33;
    try
    {
        VhColorChart chart;
        chart.ReadFile(VhFileSpec(VhString(argv[1])));
        const VhMatrix device = chart.GetData(VhColorTypeCMYK);
        const VhMatrix lab = chart.GetData(VhColorTypeLab);
        // The separation colprof is given below: GCR with a total ink of 300.
        VhObjectPtr<VhTrafo> separation(
            new VhGCRSeparation(VhVector(4, VhColorTypeCMYK, 100, 100, 100, 100), 2.0, 0.0,
                                100.0, 300.0),
            true);
        VhObjectPtr<VhICCProfilePrtr> profile(new VhICCProfilePrtr(), true);
        profile->BuildFromMeasurements(device, lab, separation.Get(), a2b, a2b, a2b, b2a, b2a, b2a,
                                       b2a, nullptr);
        profile->WriteFile(VhFileSpec(VhString(argv[2])), VhICCWriteVersion2, true);
    }
    catch (const VhError& error)
    {
        std::fprintf(stderr, "error %d: %s\n", error.GetCode(), error.GetText());
        return 1;
    }
    return 0;
}
