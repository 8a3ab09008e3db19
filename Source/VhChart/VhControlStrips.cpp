#include "VhControlStrips.h"

VhString VhControlStripNames[VhControlStripCount];
VhMeasTableChartLayout VhMeasTableChartSettings;
VhString VhDefaultChartDefinitionsFile;
VhString VhChartDefinitionsFile;

namespace
{
// Two strips are known under two numbers each (4 and 9, 5 and 10).
const char* const kStripNames[VhControlStripCount] = {
    "Varnholt Color Control Strip CMYK Large",
    "Varnholt Color Control Strip RGB Large",
    "Media Wedge V3",
    "System Brunner Proof ZebraStrip v1-0-C",
    "Media Wedge V2.2",
    "Varnholt Color Control Strip CMYK Small",
    "Varnholt Color Control Strip RGB Small",
    "Idealliance ISO 12647-7 Control Strip 2007",
    "mediaNOVA Proof Control Beta",
    "Media Wedge V2.2",
    "Varnholt Color Control Strip CMYK Small",
    "ECI bvdm TVI 10 i1",
    "M10er66H v1.2 VPR",
    "QERM",
    "GrayCON",
    "Custom Strip",
};

// Runs while the library is loaded, after the objects above are constructed (same file, earlier
// definitions) and before any other code of the library.
const bool kTablesReady = []
{
    VhResetControlStripTables();
    return true;
}();
} // namespace

void VhResetControlStripTables()
{
    VhDefaultChartDefinitionsFile = "ChartDefinitions.txt";
    VhChartDefinitionsFile = VhString();
    if (VhChartDefinitionsFile.IsEmpty()) VhChartDefinitionsFile = VhDefaultChartDefinitionsFile;
    for (double& value : VhMeasTableChartSettings.reals)
        value = -1.0;
    for (int32_t& value : VhMeasTableChartSettings.integers)
        value = -1;
    VhMeasTableChartSettings.flag = false;
    for (VhString& text : VhMeasTableChartSettings.texts)
        text = "";
    for (int32_t i = 0; i < VhControlStripCount; ++i)
        VhControlStripNames[i] = kStripNames[i];
}
