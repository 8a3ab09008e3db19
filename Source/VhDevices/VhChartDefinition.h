#pragma once

#include "VhString.h"

#include <cstdint>

class VhDataBase;
class VhFileSpec;

// The physical geometry of one named chart for a measuring table: patches and their spread over
// pages, chart size, gaps and the chart's corners on the table. It lives in two key = value files,
// a default one beside the program and the user's, whose values win key by key; each chart is a
// block named after it.
struct VhChartDefinition
{
    int32_t numberOfPages = -1;
    int32_t numberOfPatches = -1;
    int32_t patchesPerPageX = -1;
    int32_t patchesPerPageY = -1;
    double chartWidth = -1.0;
    double chartHeight = -1.0;
    double patchGapX = -1.0;
    double patchGapY = -1.0;
    // Derived by the measuring-table window; never stored in the files.
    double patchWidth = -1.0;
    double patchHeight = -1.0;
    // Eight integers x0 y0 ... x3 y3 in the table's units, separated by blanks, tabs or line ends.
    VhString targetCorners;
    VhString chartName;
    bool useMarkerPositioning = false;
    VhString userFileName = kFileName;
    VhString defaultFileName = kFileName;

    static constexpr const char* kFileName = "ChartDefinitions.txt";

    // The one definition of the process, which the measuring-table window loads, edits and saves.
    static VhChartDefinition& GetInstance();

    // An empty user file name becomes the default file name.
    void Reset();
    // Missing files are skipped; read errors of the files pass on.
    void Load(const VhString& name);
    // Writes the merged files with this chart's block to the user file, never half written.
    void Save();
    // -1 without patches per page; stored as the number of pages.
    int32_t ComputePageCount();
    // The chart size from the corners, for scales (table units per millimetre) above 0.
    void SetSizeFromCorners(double xScale, double yScale);

    // The user file: in the per-user configuration folder, without the application's sub-folder.
    VhFileSpec GetUserFileSpec() const;
    VhFileSpec GetDefaultFileSpec() const;

private:
    // The default file's values with the user file's merged over them.
    void ReadMergedFiles(VhDataBase& merged) const;
};
