/*
 * Checks the gamut hull a device model gives: its samples and triangle mesh, black and white
 * points, signed distances, volumes, lightness slices and outlines. Calculate fills a gamut from a
 * model, while SetSamples loads samples without building a mesh, and the queries then work on what
 * is stored. An RGB gamut and a cylinder of known size are each built once and shared as
 * constants, so a test that changes a gamut works on its own copy. Later tests compare CMYK with a
 * seven-ink device and the hull sampled on one processor with the one sampled on many.
 */
#include "VhGamut.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhInverseTestModels.h"
#include "VhObjectPtr.h"
#include "VhStandardColors.h"
#include "VhSubstractiveInkTrafo.h"
#include "VhTestSupport.h"
#include "VhTrafoLutTrafo.h"
#include "../VhColor/VhColorTestTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>

namespace
{
// Uniform numbers 0..1 from a fixed seed.
struct Uniform
{
    explicit Uniform(unsigned seed) : engine(seed) {}
    // The distribution is made anew on each call, so the engine holds all the state, and the seed
    // together with the number of calls so far fixes the next number.
    double operator()() { return std::uniform_real_distribution<double>(0.0, 1.0)(engine); }
    std::mt19937 engine;
};

// The RGB cube onto a Lab cylinder around the neutral axis: red and green span a disk of radius
// 50 (the elliptical square-to-disk map), blue runs L* from 20 to 90.
VhVector Cylinder(const VhVector& in)
{
    // Channels 0..255 become -1..1. Full red with mid green gives u = 1, v = 0 and the point (50,
    // 0); full red and green give 50 * sqrt(0.5) = 35.36 on both axes, again at radius 50. The
    // square's edge thus lands on the circle.
    const double u = 2.0 * in.GetValue(0) / 255.0 - 1.0;
    const double v = 2.0 * in.GetValue(1) / 255.0 - 1.0;
    return Vec(VhColorTypeLab,
               {20.0 + 70.0 * in.GetValue(2) / 255.0, 50.0 * u * std::sqrt(1.0 - v * v / 2.0),
                50.0 * v * std::sqrt(1.0 - u * u / 2.0)});
}

// The lambda runs once, on the first call. Its model pointer is gone when it returns, so the tests
// work from what Calculate stored in the gamut.
const VhGamut& RGBGamut()
{
    static const VhGamut gamut = []
    {
        VhGamut g;
        VhObjectPtr<VhTrafo> model(new VhDefaultColorTrafo(VhColorTypeRGB, VhColorTypeLab), true);
        g.Calculate(model.Get(), 0);
        return g;
    }();
    return gamut;
}

const VhGamut& CylinderGamut()
{
    static const VhGamut gamut = []
    {
        VhGamut g;
        VhObjectPtr<VhTrafo> model(new RGBToLabTestTrafo(Cylinder), true);
        // The explicit resolution asks for a finer mesh than the default, since flat triangles cut
        // into the round side and the volume is compared within one percent.
        g.Calculate(model.Get(), 21);
        return g;
    }();
    return gamut;
}

// Consecutive vertices differ, and the last is not the first again.
void ExpectNoRepeats(const VhMatrix& polygon)
{
    const int32_t n = polygon.GetCols();
    // The modulo pairs the last vertex with the first. A polygon with one vertex would be compared
    // with itself, so the loop is skipped for it.
    for (int32_t c = 0; n > 1 && c < n; ++c)
        EXPECT_GT(polygon.GetColumn(c).SquaredDistance(polygon.GetColumn((c + 1) % n)), 0.0)
            << "vertex " << c;
}
} // namespace

TEST(VhGamutTest, ResolutionsOfMeshAndSamples)
{
    struct Row
    {
        const char* name;
        int32_t resolution;
        int32_t samples;
        int32_t maxTriangles;
    };
    // With n points per cube edge the surface has 6 * (n - 1)^2 + 2 samples: 8 for two, 602 for
    // eleven, and 2402 for 21, which resolutions 0 and 1 fall back to. Resolution 2 reduces the
    // samples but leaves the mesh at its default size.
    const Row rows[] = {
        {"default", 0, 2402, 384},
        {"one", 1, 2402, 384},
        {"two: box corners", 2, 8, 384},
        {"eleven", 11, 602, 2400},
    };
    VhObjectPtr<VhTrafo> model(new VhDefaultColorTrafo(VhColorTypeRGB, VhColorTypeLab), true);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhGamut g;
        g.Calculate(model.Get(), row.resolution);
        EXPECT_EQ(g.GetSamples().GetCols(), row.samples);
        EXPECT_EQ(g.GetSamples().GetType(), VhColorTypeLab);
        EXPECT_LE(g.GetTriangleCount(), row.maxTriangles);
        // A mesh of the finer grid has more triangles than the coarse one can hold.
        EXPECT_GT(g.GetTriangleCount(), row.maxTriangles / 2);
    }
}

TEST(VhGamutTest, BlackAndWhiteAreTheModelsOwn)
{
    const VhGamut& g = RGBGamut();
    ExpectNear(g.GetBlackPoint(), VhConvertColor(VhColorTypeLab, VhRGBBlack()), 1e-9);
    ExpectNear(g.GetWhitePoint(), VhConvertColor(VhColorTypeLab, VhRGBWhite()), 1e-9);

    // Searched in the samples: the darkest and the whitest sample.
    VhGamut searched;
    // Empty black and white points make the gamut look for them among the samples instead of
    // taking given ones.
    searched.SetSamples(g.GetSamples(), VhVector(), VhVector());
    EXPECT_NEAR(searched.GetBlackPoint().GetValue(0), 0.0, 1e-6);
    EXPECT_NEAR(searched.GetWhitePoint().GetValue(0), 100.0, 1e-6);
}

TEST(VhGamutTest, SignedDistanceAlongTheCentreLine)
{
    const VhGamut& g = RGBGamut();
    Uniform random(26);
    for (int32_t i = 0; i < 20; ++i)
    {
        // The numbers are drawn inside a braced list, which C++ evaluates from left to right, so
        // the seed gives the same probes with any order of evaluation the compiler uses for
        // ordinary arguments.
        const VhVector probe =
            Vec(VhColorTypeLab,
                {10.0 + 80.0 * random(), -120.0 + 240.0 * random(), -120.0 + 240.0 * random()});
        VhVector boundary;
        // Used here for its third argument, which receives the point where the line from the
        // centre through the probe crosses the hull.
        g.GetSignedDistance(probe, VhVector(), &boundary);
        EXPECT_NEAR(g.GetSignedDistance(boundary, VhVector()), 0.0, 1e-6);
        // With no centre given the distance is measured from the sample median, so the ray has to
        // start there too. Scaled to length one, a step of d along it changes the distance by
        // exactly d.
        VhVector ray = VhSubtractVectors(boundary, g.GetSampleMedian());
        ray.Divide(ray.Norm());
        for (double d : {0.5, 3.0, 12.0})
            EXPECT_NEAR(
                g.GetSignedDistance(VhAddVectors(boundary, VhScaleVector(d, ray)), VhVector()), d,
                1e-6);
        EXPECT_LT(
            g.GetSignedDistance(VhSubtractVectors(boundary, VhScaleVector(2.0, ray)), VhVector()),
            0.0);
    }
}

TEST(VhGamutTest, VolumeAgainstItselfAndSlicesOutsideTheLightnessRange)
{
    const VhGamut& g = RGBGamut();
    double other = 0, both = 0, either = 0;
    // The pointers receive the other gamut's volume, the intersection and the union. For a gamut
    // against itself all four must be equal to the last bit, hence no tolerance.
    const double own = g.GetVolume(&g, &other, &both, &either);
    EXPECT_GT(own, 1e5);
    EXPECT_EQ(other, own);
    EXPECT_EQ(both, own);
    EXPECT_EQ(either, own);

    const double white = g.GetWhitePoint().GetValue(0);
    const double black = g.GetBlackPoint().GetValue(0);
    // A slice at the exact white or black lightness is empty, just like one beyond it, so callers
    // must expect a matrix without columns.
    EXPECT_EQ(g.GetLightnessSlice(white).GetCols(), 0);
    EXPECT_EQ(g.GetLightnessSlice(white + 1).GetCols(), 0);
    EXPECT_EQ(g.GetLightnessSlice(black).GetCols(), 0);
    EXPECT_EQ(g.GetLightnessSlice(black - 1).GetCols(), 0);
    const VhMatrix slice = g.GetLightnessSlice(50.0);
    ASSERT_EQ(slice.GetCols(), 32);
    for (int32_t i = 0; i < 32; ++i)
        EXPECT_NEAR(slice(0, i), 50.0, 1e-9) << "a horizontal slice, point " << i;
}

TEST(VhGamutTest, OutlinesHaveAtMostOneHundredVerticesWithoutRepeats)
{
    const VhGamut& g = RGBGamut();
    // The braced list holds copies of both polygons for the whole loop, so the reference stays
    // valid.
    for (const VhMatrix& polygon : {g.GetOutline(), g.GetConvexOutline()})
    {
        EXPECT_GT(polygon.GetCols(), 10);
        EXPECT_LE(polygon.GetCols(), 100);
        ExpectNoRepeats(polygon);
    }
    // The sRGB-like primaries: the most chromatic outline vertex is far out.
    const VhVector lch = g.GetMaxChromaColor(VhColorTypeLCh);
    EXPECT_EQ(lch.GetType(), VhColorTypeLCh);
    // Component 1 of an LCh colour is the chroma.
    EXPECT_GT(lch.GetValue(1), 80.0);

    // At a vertex's own hue the outline answers that vertex.
    const VhMatrix outline = g.GetOutline();
    for (int32_t c = 0; c < outline.GetCols(); c += 7)
        ExpectNear(VhOutlineAtHue(outline, outline.GetColumn(c), 0.0), outline.GetColumn(c), 1e-9);
}

TEST(VhGamutTest, CylinderVolumeAndDistances)
{
    const VhGamut& g = CylinderGamut();
    // Circle area times height, with L* running from 20 to 90: about 549779, so the one percent
    // tolerance is about 5500.
    const double exact = std::numbers::pi * 50.0 * 50.0 * 70.0;
    EXPECT_NEAR(g.GetVolume(nullptr), exact, 0.01 * exact);
    struct Row
    {
        const char* name;
        double lightness, chroma, hue, centre, distance, tolerance;
    };
    // The distance is counted from the surface along the line from the centre. At L* 50 chroma 60
    // is 60 - 50 = 10 outside and chroma 30 is 20 inside; on the axis 95 - 90 = 5 and 20 - 12 = 8.
    // The side is a faceted circle and needs a tolerance of 0.2, while the flat ends are exact.
    const Row rows[] = {
        {"outside", 50.0, 60.0, 30.0, 50.0, 10.0, 0.2},
        {"inside", 50.0, 30.0, 200.0, 50.0, -20.0, 0.2},
        {"above the top", 95.0, 0.0, 0.0, 55.0, 5.0, 1e-9},
        {"below the bottom", 12.0, 0.0, 0.0, 55.0, 8.0, 1e-9},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhVector lab = VhConvertColor(
            VhColorTypeLab, Vec(VhColorTypeLCh, {row.lightness, row.chroma, row.hue}));
        EXPECT_NEAR(g.GetSignedDistance(lab, Vec(VhColorTypeLab, {row.centre, 0, 0})), row.distance,
                    row.tolerance);
    }
    // Outline points at any hue lie on the circle.
    for (double hue = 0; hue < 360; hue += 17)
    {
        // The query is LCh and so is the answer, which is why components 1 and 2 are read as
        // chroma and hue.
        const VhVector p = g.GetOutlineAtHue(Vec(VhColorTypeLCh, {50, 80, hue}), 0.0);
        EXPECT_NEAR(p.GetValue(1), 50.0, 0.3) << hue;
        EXPECT_NEAR(p.GetValue(2), hue, 1.0);
        const VhVector near = g.GetNearestOutlinePoint(Vec(VhColorTypeLCh, {50, 80, hue}), 0.0);
        EXPECT_NEAR(near.GetValue(1), 50.0, 0.3) << hue;
    }
}

TEST(VhGamutTest, MeshRaysMatchTheTriangleTest)
{
    // The hull's prepared crossing test against the plain triangle's.
    const VhGamut& g = RGBGamut();
    const VhRefArray<VhTriangle>& triangles = g.GetTriangles();
    Uniform random(7);
    for (int32_t i = 0; i < 50; ++i)
    {
        const VhVector origin =
            Vec(VhColorTypeLab,
                {20.0 + 60.0 * random(), -20.0 + 40.0 * random(), -20.0 + 40.0 * random()});
        // Subtracting 0.5 lets each component take either sign. The length has to be one so that
        // the dot product below is a distance along the ray.
        VhVector direction = Vec(VhColorTypeLab, {random() - 0.5, random() - 0.5, random() - 0.5});
        direction.Divide(direction.Norm());
        // The reference answer is the origin itself unless some triangle is crossed ahead of it.
        VhVector expected = origin;
        // Slightly below zero, so that a crossing at the origin still counts when rounding puts it
        // a little behind.
        double best = -1e-6;
        for (int32_t t = 0; t < triangles.GetCount(); ++t)
        {
            VhVector crossing;
            if (!triangles.GetAt(t).IntersectRay(origin, direction, &crossing)) continue;
            const double ahead =
                VhSubtractVectors(crossing, origin).GetValue(0) * direction.GetValue(0) +
                VhSubtractVectors(crossing, origin).GetValue(1) * direction.GetValue(1) +
                VhSubtractVectors(crossing, origin).GetValue(2) * direction.GetValue(2);
            // Keeps the farthest crossing ahead, which is where the ray finally leaves the mesh
            // when it meets several triangles.
            if (ahead > best)
            {
                best = ahead;
                expected = crossing;
            }
        }
        expected.SetType(VhColorTypeLab);
        ExpectNear(g.CastRay(origin, direction), expected, 1e-9);
    }
}

TEST(VhGamutTest, FewTrianglesFallBackToBisectionOnTheSamples)
{
    // Samples alone (no mesh): the boundary of the cylinder is found between the samples.
    const VhGamut& cylinder = CylinderGamut();
    VhGamut g;
    g.SetSamples(cylinder.GetSamples(), cylinder.GetBlackPoint(), cylinder.GetWhitePoint());
    // Makes sure that there is no mesh, otherwise the search below would not be using the samples
    // alone.
    ASSERT_EQ(g.GetTriangleCount(), 0);
    for (double hue : {0.0, 45.0, 130.0, 260.0})
    {
        SCOPED_TRACE(hue);
        // Lightness 0 and chroma 1 give a horizontal direction of length one. It is converted
        // because FindBoundary refuses an LCh direction, as the refused-input test shows.
        const VhVector direction = VhConvertColor(VhColorTypeLab, Vec(VhColorTypeLCh, {0, 1, hue}));
        // L* 55 is the middle of the cylinder's 20..90, far from both ends, so the horizontal line
        // meets the round side.
        const VhVector p = g.FindBoundary(Vec(VhColorTypeLab, {55, 0, 0}), direction);
        EXPECT_EQ(p.GetType(), VhColorTypeLab);
        // The tolerance is 4 instead of the mesh's 0.3 because the boundary is inferred from
        // separate sample points.
        EXPECT_NEAR(std::hypot(p.GetValue(1), p.GetValue(2)), 50.0, 4.0);
    }
}

TEST(VhGamutTest, RefusedInput)
{
    // A copy, because the calls below empty the gamut and the shared one is constant and used by
    // other tests.
    VhGamut g = RGBGamut();
    const VhVector black = g.GetBlackPoint();
    // Three rows but no samples give an index error; four rows give a dimension error, whatever
    // the number of columns.
    EXPECT_EQ(VhErrorCodeOf([&] { g.SetSamples(VhMatrix(3, 0, VhColorTypeLab), {}, {}); }),
              VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { g.SetSamples(VhMatrix(4, 5, VhColorTypeCMYK), {}, {}); }),
              VhDimMismatch);
    EXPECT_EQ(g.GetSamples().GetCols(), 2402) << "a refused matrix changes nothing";
    EXPECT_EQ(VhErrorCodeOf(
                  [&] {
                      g.FindBoundary(VhLabMidGray(), Vec(VhColorTypeLCh, {0, 1, 0}));
                  }),
              VhWrongDataType);

    // Null empties samples and mesh and keeps the points.
    g.Calculate(nullptr, 0);
    EXPECT_EQ(g.GetSamples().GetCols(), 0);
    EXPECT_EQ(g.GetTriangleCount(), 0);
    ExpectNear(g.GetBlackPoint(), black, 0.0);
    // With the samples gone a distance query raises an error instead of returning a number.
    EXPECT_EQ(VhErrorCodeOf([&] { g.GetSignedDistance(VhLabMidGray(), VhVector()); }),
              VhIndexError);
}

TEST(VhGamutTest, MultiInkHullContainsItsCMYKPart)
{
    VhObjectPtr<VhCMYKInkModelTrafo> process(new VhCMYKInkModelTrafo, true);
    VhObjectPtr<VhCMYKInkModelTrafo> sevenInks(NewSevenBandInkModel(), true);
    VhGamut cmyk;
    cmyk.Calculate(process.Get(), 0);
    VhGamut seven;
    seven.Calculate(sevenInks.Get(), 0);
    // The number of samples depends on the resolution and not on the number of inks.
    EXPECT_EQ(seven.GetSamples().GetCols(), 2402);
    EXPECT_EQ(seven.GetSamples().GetType(), VhColorTypeLab);
    // Black and white come from CMYK alone: no extra ink is laid on the neutral axis.
    ExpectNear(seven.GetBlackPoint(), cmyk.GetBlackPoint(), 1e-9);
    ExpectNear(seven.GetWhitePoint(), cmyk.GetWhitePoint(), 1e-9);

    // The fixed separation moves some blue into violet, so a few CMYK samples lie a little
    // outside; the mesh itself cuts corners by about half a unit. Pure magenta is a vertex of
    // both meshes: a ray aimed at it must not slip between the triangles that share it.
    const VhMatrix samples = cmyk.GetSamples();
    int32_t outside = 0;
    for (int32_t c = 0; c < samples.GetCols(); ++c)
    {
        const double d = seven.GetSignedDistance(samples.GetColumn(c), VhVector());
        EXPECT_LT(d, 8.0) << "CMYK sample " << c;
        if (d > 1.0) ++outside;
    }
    // The division is between integers, so with 2402 samples fewer than 120 may lie more than one
    // unit outside, and none as much as 8.
    EXPECT_LT(outside, samples.GetCols() / 20);
    double cmykVolume = 0.0;
    double intersection = 0.0;
    const double sevenVolume = seven.GetVolume(&cmyk, &cmykVolume, &intersection);
    // Compares volumes because single samples may stick out: at least 98 percent of the CMYK gamut
    // has to be shared, while the seven-ink gamut is over a fifth larger.
    EXPECT_GT(intersection, 0.98 * cmykVolume);
    EXPECT_GT(sevenVolume, 1.2 * cmykVolume);

    struct Row
    {
        const char* name;
        double hue;
        double gain;
    };
    // Each gain is the least chroma the outline has to win at that hue over CMYK. At hue 160, for
    // example, a CMYK outline of 60 would require more than 80.
    const Row rows[] = {{"orange", 40, 8}, {"green", 160, 20}, {"violet", 280, 12}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhVector q = VhConvertColor(VhColorTypeLab, Vec(VhColorTypeLCh, {50, 50, row.hue}));
        // The query is Lab, so the outline point is converted to LCh before its component 1 can be
        // read as chroma.
        const double before = VhConvertColor(VhColorTypeLCh, cmyk.GetOutlineAtHue(q, 0))[1];
        const double after = VhConvertColor(VhColorTypeLCh, seven.GetOutlineAtHue(q, 0))[1];
        EXPECT_GT(after, before + row.gain);
    }
}

// A table keeps the cell it interpolates in, so every worker samples the hull through a copy of
// its own (a seven-ink printer's workers share the one generation); the hull is the one a single
// model on one processor gives, to the bit, and a model that has no copies leaves the sampling on
// one.
TEST(VhGamutTest, HullSampledOnEveryProcessorIsTheHullOfOne)
{
    VhObjectPtr<VhCMYKInkModelTrafo> inks(new VhCMYKInkModelTrafo, true);
    VhObjectPtr<VhTrafoLutTrafo> table(new VhTrafoLutTrafo(2), true);
    table->SetTrafo(inks.Get(), VhRefArray<int32_t>(4, 9), VhTrafoLutTrafo::ModeTable);
    VhObjectPtr<VhCMYKInkModelTrafo> sevenInks(NewSevenBandInkModel(), true);
    struct Row
    {
        const char* name;
        VhTrafo* model;
        // Makes a separate model for a worker. The table's version copies the table through a
        // captured reference, so the table has to outlive the rows.
        std::function<VhObjectPtr<VhTrafo>()> copy;
    };
    const Row rows[] = {
        {"CMYK table", table.Get(),
         [&] { return VhObjectPtr<VhTrafo>(new VhTrafoLutTrafo(*table), true); }},
        {"seven inks", sevenInks.Get(),
         [] { return VhObjectPtr<VhTrafo>(NewSevenBandInkModel(), true); }},
    };
    // A factory that exists but returns an empty pointer. This differs from the empty function
    // passed for the reference run, where no factory is given at all.
    const auto none = [] { return VhObjectPtr<VhTrafo>(); };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const auto calculate =
            [&](bool alone, const std::function<VhObjectPtr<VhTrafo>()>& forWorker)
        {
            // Held through a pointer so that it can be created on demand and still last until the
            // lambda returns; a guard declared inside the if would end before Calculate runs.
            std::unique_ptr<VhTestOneProcessor> pinned;
            if (alone) pinned = std::make_unique<VhTestOneProcessor>();
            VhGamut gamut;
            gamut.Calculate(row.model, 0, forWorker);
            return gamut;
        };
        const VhGamut one = calculate(true, {});
        ASSERT_EQ(one.GetSamples().GetCols(), 2402);
        // Both runs are left free to use all processors: one gets a real copy for each worker, the
        // other gets empty pointers. Each has to equal the reference exactly.
        for (const VhGamut& many : {calculate(false, row.copy), calculate(false, none)})
        {
            const VhMatrix a = one.GetSamples(), b = many.GetSamples();
            ASSERT_EQ(b.GetCols(), a.GetCols());
            for (int32_t c = 0; c < a.GetCols(); ++c)
                for (int32_t r = 0; r < 3; ++r)
                    ASSERT_EQ(b(r, c), a(r, c)) << "sample " << c;
            // An assertion rather than an expectation, since the loop below indexes both meshes by
            // the same number.
            ASSERT_EQ(many.GetTriangleCount(), one.GetTriangleCount());
            for (int32_t t = 0; t < one.GetTriangleCount(); ++t)
            {
                const VhTriangle &x = one.GetTriangles().GetAt(t),
                                 &y = many.GetTriangles().GetAt(t);
                ExpectNear(y.origin, x.origin, 0.0);
                ExpectNear(y.vertex1, x.vertex1, 0.0);
                ExpectNear(y.vertex2, x.vertex2, 0.0);
            }
            ExpectNear(many.GetBlackPoint(), one.GetBlackPoint(), 0.0);
            ExpectNear(many.GetWhitePoint(), one.GetWhitePoint(), 0.0);
            const VhMatrix outline = one.GetOutline(), manyOutline = many.GetOutline();
            ASSERT_EQ(manyOutline.GetCols(), outline.GetCols());
            for (int32_t c = 0; c < outline.GetCols(); ++c)
                for (int32_t r = 0; r < 3; ++r)
                    ASSERT_EQ(manyOutline(r, c), outline(r, c)) << "outline vertex " << c;
            const VhVector probe = Vec(VhColorTypeLab, {55.0, 70.0, -20.0});
            // The probe has a chroma of about 73. Equal distances show that queries agree as well
            // as the stored data.
            EXPECT_EQ(many.GetSignedDistance(probe, VhVector()),
                      one.GetSignedDistance(probe, VhVector()));
        }
    }
}
