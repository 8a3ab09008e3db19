/*
 * Writes gamuts as text: scripts for a three-dimensional Lab scene, and tab-separated lines and
 * point lists for a flat a*, b* diagram. MakeGamutScript walks the six faces of the source colour
 * cube, lays a grid on each with MakeFaceGrid, takes it to Lab and hands it to MakeSurfaceScript
 * and MakeMeshScript. These three share one numbering, in which grid point (row, column) is matrix
 * column row * n + column, so it must be changed in all of them together. The functions work from
 * their arguments and keep no state between calls.
 */
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhGamutView.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace
{
// The attribute lets the compiler check the arguments against the format: parameter 2 is the
// format and the values start at 3.
void AppendGamutScriptF(std::string& out, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

void AppendGamutScriptF(std::string& out, const char* format, ...)
{
    char buffer[160];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length < 0) return;
    // vsnprintf returns the length the full text needs without its terminator, so 159 characters
    // still fit the buffer and 160 take the path below.
    if (length < int(sizeof buffer))
    {
        out.append(buffer, size_t(length));
        return;
    }
    std::string big(size_t(length) + 1, '\0');
    // The first pass has used up the argument list, so it must be started again before the second.
    va_start(args, format);
    std::vsnprintf(big.data(), big.size(), format, args);
    va_end(args);
    out.append(big.data(), size_t(length));
}

// Scene positions are a*, b*, L*.
void AppendGamutScenePosition(std::string& out, const VhMatrix& lab, int32_t col)
{
    // L* moves to the end as the height: Lab (50, 20, -30) is written as 20, -30, 50.
    AppendGamutScriptF(out, "%f %f %f\n", lab(1, col), lab(2, col), lab(0, col));
}

void AppendGamutSceneColor(std::string& out, double r, double g, double b)
{
    AppendGamutScriptF(out, "%f %f %f\n", r, g, b);
}

void AppendGamutSceneVertex(std::string& out, const VhMatrix& colors, const VhMatrix& positions,
                            int32_t col)
{
    AppendGamutSceneColor(out, colors(0, col), colors(1, col), colors(2, col));
    AppendGamutScenePosition(out, positions, col);
}

// The grid's points taken from the cube's type through the transform into Lab, one matrix
// application for the whole face.
VhMatrix GamutFaceToLab(VhTrafo& trafo, const VhMatrix& grid)
{
    // The grid's type can differ from the transform's source type, as when a Lab grid feeds an XYZ
    // source, so it is converted before the transform is applied.
    const VhMatrix source = VhConvertColorMatrix(trafo.GetSrcType(), grid);
    return VhConvertColorMatrix(VhColorTypeLab, trafo.ApplyMatrix(source, nullptr));
}

VhString GamutScriptText(const std::string& text)
{
    return VhString(text.data(), int32_t(text.size()));
}
} // namespace

VhMatrix VhGamutView::MakeFaceGrid(const VhVector& origin, const VhVector& u, const VhVector& v,
                                   int32_t n)
{
    const int32_t rows = origin.GetSize();
    VhMatrix grid(rows, n * n, origin.GetType());
    // With n = 3 the step is 0.5, and column 5 (i = 1, j = 2) is origin + 0.5 u + 1.0 v. A single
    // point gets step 0, which avoids dividing by zero and yields the origin.
    const double step = n > 1 ? 1.0 / (n - 1) : 0.0;
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j)
            for (int32_t r = 0; r < rows; ++r)
                grid(r, i * n + j) =
                    origin.GetValue(r) + i * step * u.GetValue(r) + j * step * v.GetValue(r);
    return grid;
}

VhString VhGamutView::MakeMeshScript(const VhMatrix& positions, int32_t n)
{
    std::string out;
    for (int32_t r = 0; r + 1 < n; ++r)
        for (int32_t c = 0; c + 1 < n; ++c)
        {
            // The first corner is repeated to close the outline. With n = 3, cell (0, 0) visits
            // points 0, 3, 4, 1, 0: one move and four lines.
            const int32_t corners[5] = {r * n + c, (r + 1) * n + c, (r + 1) * n + c + 1,
                                        r * n + c + 1, r * n + c};
            for (int32_t k = 0; k < 5; ++k)
            {
                out += k == 0 ? "m " : "l ";
                AppendGamutScenePosition(out, positions, corners[k]);
            }
        }
    return GamutScriptText(out);
}

VhString VhGamutView::MakeSurfaceScript(const VhMatrix& colors, const VhMatrix& positions,
                                        const VhMatrix& centres, int32_t n)
{
    std::string out;
    // Cells become four triangles around a centre only if there is exactly one centre per cell; an
    // empty matrix selects plain quads.
    const bool fans = n >= 2 && centres.GetCols() == (n - 1) * (n - 1);
    for (int32_t r = 0; r + 1 < n; ++r)
        for (int32_t c = 0; c + 1 < n; ++c)
        {
            const int32_t p00 = r * n + c;
            const int32_t p01 = r * n + c + 1;
            const int32_t p11 = (r + 1) * n + c + 1;
            const int32_t p10 = (r + 1) * n + c;
            if (!fans)
            {
                out += "q\n";
                for (const int32_t corner : {p00, p10, p11, p01})
                    AppendGamutSceneVertex(out, colors, positions, corner);
                continue;
            }
            double mean[3];
            // The centre takes the mean colour of its four corners, while its position comes from
            // its own sample in centres.
            for (int32_t k = 0; k < 3; ++k)
                mean[k] = (colors(k, p00) + colors(k, p01) + colors(k, p11) + colors(k, p10)) / 4.0;
            // Centres are numbered by cells, n - 1 to a row: with n = 3, cell (1, 0) has corners
            // 3, 4, 7, 6 and centre 2.
            const int32_t centre = r * (n - 1) + c;
            const int32_t edges[4][2] = {{p00, p01}, {p01, p11}, {p11, p10}, {p10, p00}};
            for (const auto& edge : edges)
            {
                out += "t\n";
                AppendGamutSceneColor(out, mean[0], mean[1], mean[2]);
                AppendGamutScenePosition(out, centres, centre);
                AppendGamutSceneVertex(out, colors, positions, edge[0]);
                AppendGamutSceneVertex(out, colors, positions, edge[1]);
            }
        }
    return GamutScriptText(out);
}

VhString VhGamutView::MakeGamutScript(VhTrafo* samplingTrafo, int32_t n, int32_t flags)
{
    if (n < 3) VH_THROW_MSG(VhArgErr, "A gamut face needs at least 3 points per edge");
    std::string surface;
    std::string mesh;
    if (flags & VhGamutScriptSurface)
    {
        // The two flags combine to four levels: 255 plain, 191 translucent, 127 faint, and 63 for
        // both.
        int32_t opacity = (flags & VhGamutScriptTranslucent) ? 191 : 255;
        if (flags & VhGamutScriptFaint) opacity -= 128;
        AppendGamutScriptF(surface, "o %d\n", opacity);
    }
    // The mesh follows the surface in the same script, so it sets full opacity again.
    if (flags & VhGamutScriptMesh) mesh = "o 255\nc 192 192 192\n";

    if (samplingTrafo)
    {
        VhColorType cubeType = samplingTrafo->GetSrcType();
        const bool cie = VhIsCIEColorType(cubeType);
        // For any CIE source the faces are those of the nominal Lab range, and GamutFaceToLab
        // converts the points to the real source type.
        if (cie) cubeType = VhColorTypeLab;
        const VhVector low = VhColorRangeMin(cubeType, VhColorEncodingNominal);
        const VhVector high = VhColorRangeMax(cubeType, VhColorEncodingNominal);
        VhMatrix colors(3, n * n, VhColorTypeRGB);
        colors.Fill(255.0);
        // Stays empty for device colours, which makes MakeSurfaceScript draw quads.
        VhMatrix centres;
        for (int32_t k = 0; k < 3; ++k)
            for (int32_t side = 0; side < 2; ++side)
            {
                VhVector origin(3, cubeType, 0.0, 0.0, 0.0);
                VhVector u(3, cubeType, 0.0, 0.0, 0.0);
                VhVector v(3, cubeType, 0.0, 0.0, 0.0);
                origin.GetValueRef(k) = side;
                // Both sides of a channel wind alike seen from outside the cube.
                const bool first = (side == 1) != ((flags & VhGamutScriptInward) != 0);
                // For channel 0 the upper side gets u along channel 1 and v along channel 2, and
                // the lower side has them swapped. The inward flag swaps both sides.
                u.GetValueRef(first ? (k + 1) % 3 : (k + 2) % 3) = 1.0;
                v.GetValueRef(first ? (k + 2) % 3 : (k + 1) % 3) = 1.0;
                for (int32_t r = 0; r < 3; ++r)
                {
                    const double range = high.GetValue(r) - low.GetValue(r);
                    // The origin is scaled and shifted, but u and v are offsets and only scaled.
                    // For a range of -100 to 100, side 0 starts at -100, side 1 at 100, and an
                    // edge is 200 long.
                    origin.GetValueRef(r) = low.GetValue(r) + origin.GetValue(r) * range;
                    u.GetValueRef(r) *= range;
                    v.GetValueRef(r) *= range;
                }
                const VhMatrix positions =
                    GamutFaceToLab(*samplingTrafo, MakeFaceGrid(origin, u, v, n));
                if (cie)
                {
                    VhVector centreOrigin(origin);
                    VhVector centreU(u);
                    VhVector centreV(v);
                    for (int32_t r = 0; r < 3; ++r)
                    {
                        // Moves the grid half a cell inwards and shrinks it to n - 1 points per
                        // edge. With n = 3 the offset is 0.25 and the edge factor 0.5, so the
                        // centres lie at 0.25 and 0.75 of the edge.
                        centreOrigin.GetValueRef(r) +=
                            0.5 / (n - 1) * (u.GetValue(r) + v.GetValue(r));
                        centreU.GetValueRef(r) *= double(n - 2) / (n - 1);
                        centreV.GetValueRef(r) *= double(n - 2) / (n - 1);
                    }
                    centres = GamutFaceToLab(*samplingTrafo,
                                             MakeFaceGrid(centreOrigin, centreU, centreV, n - 1));
                }
                if (flags & VhGamutScriptSurface)
                {
                    // With the white flag the 255 filled in before the loop stays for all faces;
                    // otherwise each face overwrites the colours.
                    if (!(flags & VhGamutScriptWhite))
                        colors = VhConvertColorMatrix(VhColorTypeRGB, positions);
                    const VhString cells = MakeSurfaceScript(colors, positions, centres, n);
                    surface.append(cells.CStr(), size_t(cells.Length()));
                }
                if (flags & VhGamutScriptMesh)
                {
                    const VhString lines = MakeMeshScript(positions, n);
                    mesh.append(lines.CStr(), size_t(lines.Length()));
                }
            }
    }
    // Full opacity and black are set at the end even if nothing was drawn, so the script is never
    // empty.
    return GamutScriptText(surface + mesh + "o 255\n c 0 0 0\n");
}

VhString VhGamutView::FormatGamutLine(const VhString& name, const VhVector& color,
                                      const VhMatrix& points)
{
    std::string out(name.CStr(), size_t(name.Length()));
    const VhVector rgb = VhConvertColor(VhColorTypeRGB, color);
    // Colour values are cut, not rounded: 127.5 is written as 127.
    AppendGamutScriptF(out, "\t%d\t%d\t%d", int32_t(rgb.GetValue(0)), int32_t(rgb.GetValue(1)),
                       int32_t(rgb.GetValue(2)));
    // Without points the line holds just the name, the colour and the end mark.
    if (points.GetCols() > 0)
    {
        const VhMatrix lab = VhConvertColorMatrix(VhColorTypeLab, points);
        for (int32_t c = 0; c < lab.GetCols(); ++c)
            AppendGamutScriptF(out, "\t%5.1f\t%5.1f", lab(1, c), lab(2, c));
    }
    out += "\tend";
    return GamutScriptText(out);
}

VhString VhGamutView::MakeSliceLine(const VhGamut* gamut, const VhString& fileName,
                                    const VhVector& lineColor, int32_t lightness)
{
    VhMatrix points;
    // From 0 up the value selects a slice at that lightness, -1 the outline; anything lower leaves
    // the points empty, and the white point is still added.
    if (lightness >= 0)
        points = gamut->GetLightnessSlice(lightness);
    else if (lightness == -1)
        points = gamut->GetOutline();
    const VhVector white = VhConvertColor(VhColorTypeLab, gamut->GetWhitePoint());
    return FormatGamutLine(fileName, lineColor, points) +
           VhString::Format("\tWhite\t%5.1f\t%5.1f", white.GetValue(1), white.GetValue(2));
}

VhString VhGamutView::MakeDataPointsScript(const VhMatrix& labColors, int32_t lightness)
{
    if (labColors.GetCols() == 0) return VhString();
    std::string out = "c 255 255 255\nps 1\n";
    for (int32_t c = 0; c < labColors.GetCols(); ++c)
        if (lightness == -1 || std::fabs(labColors(0, c) - lightness) <= 2.0)
            AppendGamutScriptF(out, "p %d %d\n", int32_t(labColors(1, c)),
                               int32_t(labColors(2, c)));
    return GamutScriptText(out);
}

VhVector VhGamutView::DefaultLineColor(int32_t slot)
{
    // The remainder keeps the dividend's sign: slot 0 gives -160, read as hue 200.
    const double hue = std::fmod(160.0 * slot - 160.0, 360.0);
    const VhVector rgb =
        VhConvertColor(VhColorTypeRGB, VhVector(3, VhColorTypeHLS, hue, 50.0, 100.0));
    const double sum = rgb.GetValue(0) + rgb.GetValue(1) + rgb.GetValue(2);
    VhVector scaled(rgb);
    for (int32_t k = 0; k < 3; ++k)
        scaled.GetValueRef(k) = rgb.GetValue(k) * 255.0 / sum;
    return scaled;
}
