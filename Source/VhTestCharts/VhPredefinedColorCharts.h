#pragma once

#include "VhMatrix.h"

#include <cstdint>

// The test charts the engine knows by number: characterisation targets, multichannel charts and
// media wedges. Device values as VhTestChartGenerators.h builds them, one patch per column.
enum VhPredefinedChartId : int32_t
{
    VhChartCMYK500 = 1,
    VhChartCMYK224 = 2,
    VhChartCMYKLarge = 3,
    VhChartRGB756 = 4,
    VhChartRGBLarge = 5,
    VhChartCMY756 = 6,
    VhChartCMYLarge = 7,
    VhChartRGBRandom = 8,
    VhChartCMYKRandom = 9,
    VhChartLabRandom = 10,
    VhChartCMYKECIBase = 11,
    VhChartECI2002 = 12,
    VhChartIT873 = 13,
    VhChartGray21 = 14,
    VhChartECIGray = 15,
    VhChartCMYKInterpolation = 16,
    VhChartCMYK256 = 17,
    VhChartMediaWedgeV2 = 18,
    VhChartMediaWedgeV3 = 19,
    VhChartRGBSurfaceGrid2 = 20,
    VhChartRGBSurfaceGrid5 = 21,
    VhChartRGBSurfaceGrid9 = 22,
    VhChartRGBSurfaceGrid17 = 23,
    VhChartLab756 = 24,
    VhChartLab2652 = 25,
    VhChartRGBGrid17 = 26,
    VhChartMultiChannel5 = 27,
    VhChartMultiChannel6 = 28,
    VhChartMultiChannel7 = 29,
    VhChartMultiChannel8 = 30,
    VhChartIT874 = 31,
    VhChartMultiChannel1 = 32,
    VhChartMultiChannel2 = 33,
    VhChartMultiChannel3 = 34,
    VhChartMultiChannel4 = 35,
    VhChart5CLRTestGrid = 36,
    VhChart6CLRTestGrid = 37,
    VhChart7CLRTestGrid = 38,
};

constexpr int32_t VhFirstPredefinedChart = VhChartCMYK500;
constexpr int32_t VhLastPredefinedChart = VhChart7CLRTestGrid;

// The chart of a number; rowLength (when given) receives the patches per printed row, 0 when the
// chart suggests none. An unknown number is VhArgErr, with out emptied and the row length 0.
VhMatrix& VhMakePredefinedChart(VhMatrix& out, int32_t chart, int32_t* rowLength = nullptr);
// The chart's name, "UndefinedChart" for an unknown number.
const char* VhPredefinedChartName(int32_t chart);
// The number of a chart name, 0 when no chart has it.
int32_t VhFindPredefinedChart(const char* name);

// The fixed layouts behind the catalogue.
VhMatrix VhMakeCMYK500Chart();
VhMatrix VhMakeCMYK224Chart();
VhMatrix VhMakeCMYKLargeChart();
VhMatrix VhMakeCMYKInterpolationChart();
VhMatrix VhMakeCMYKECIBaseChart();
VhMatrix VhMakeCMYK256Chart();
VhMatrix VhMakeRGB756Chart();
VhMatrix VhMakeRGBLargeChart();
VhMatrix VhMakeRGBGrid17Chart();
// Nine lightness planes of n x n a*/b* points and 3n neutrals: n (9n + 3) patches; n below 2 is
// VhArgErr.
VhMatrix VhMakeLabChart(int32_t n);
VhMatrix VhMakeGray21Chart();
VhMatrix VhMakeECIGrayChart();
