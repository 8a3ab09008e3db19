// Writes the edit targets, the chart images that link editing reads back: each predefined chart
// that a chart image can show, as an 8-bit TIFF whose code strip names the chart and whose grid
// holds its patches, one block of pixels per patch on white. A chart with more or fewer patches
// than its grid has cells (CMYK-224 in a grid of 12 x 16) gets none: read back, its image could
// not be paired with the chart. Run by the build:
//   VhEditTargetWriter <folder>
#include "VhChartImageGrid.h"
#include "VhColorValues.h"
#include "VhError.h"
#include "VhObjectPtr.h"
#include "VhPixMapTiff.h"
#include "VhPredefinedColorCharts.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace
{
// Beyond the grid's far corner, as before its near one.
constexpr int32_t kMargin = 5;

// The cell of a pixel along one side of a grid of count cells from first to last.
int32_t CellOf(int32_t pixel, int32_t first, int32_t last, int32_t count)
{
    return int32_t(int64_t(pixel - first) * count / (last - first + 1));
}

void Fill(VhPixMap& image, const VhChartImageGrid& grid, int32_t top, int32_t bottom,
          const VhMatrix& colors)
{
    for (int32_t y = top; y <= bottom; ++y)
        for (int32_t x = grid.left; x <= grid.right; ++x)
        {
            const int32_t column = CellOf(x, grid.left, grid.right, grid.columns);
            const int32_t row = CellOf(y, top, bottom, grid.rows);
            image.SetPixel(x, y, colors.GetColumn(column * grid.rows + row));
        }
}

void WriteEditTarget(const VhChartImageGrid& grid, const std::filesystem::path& folder)
{
    VhMatrix chart;
    VhMakePredefinedChart(chart, grid.code);
    if (chart.GetCols() != grid.columns * grid.rows) return;
    const VhColorType type = chart.GetType();
    VhObjectPtr<VhPixMapTiff> image(new VhPixMapTiff, true);
    image->Create(grid.right + 1 + kMargin, grid.bottom + 1 + kMargin, type, VhPixMapFormat8, 0,
                  -1);
    const VhVector white = VhWhiteColor(type);
    for (int32_t y = 0; y < image->GetHeight(); ++y)
        for (int32_t x = 0; x < image->GetWidth(); ++x)
            image->SetPixel(x, y, white);

    // The strip's cells are the reference's black, or white for a bit of the code; they are a
    // few pixels high around the strip's row, as the patches are wide.
    const VhChartImageGrid& strip = VhChartImageCodeStrip;
    VhMatrix cells(VhColorTypeChannels(type), strip.columns, type);
    for (int32_t i = 0; i < strip.columns; ++i)
    {
        const bool set = i > 0 && (grid.code >> (i - 1)) & 1;
        cells.SetColumn(i, set ? white : VhDefaultColor(type, VhBlackAllInks));
    }
    Fill(*image, strip, strip.top - 1, strip.bottom + 1, cells);
    Fill(*image, grid, grid.top, grid.bottom, chart);

    const std::filesystem::path file =
        folder / (std::string(VhPredefinedChartName(grid.code)) + ".tif");
    image->Write(VhFileSpec(VhString(file.string().c_str())), nullptr);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    try
    {
        const std::filesystem::path folder(argv[1]);
        std::filesystem::create_directories(folder);
        for (const VhChartImageGrid& grid : VhChartImageGrids())
            WriteEditTarget(grid, folder);
    }
    catch (const VhError& error)
    {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.GetMessage());
        return 1;
    }
    return 0;
}
