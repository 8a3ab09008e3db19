#pragma once

#include "VhMathTools.h"
#include "VhMatrix.h"
#include "VhObject.h"
#include "VhObjectPtr.h"
#include "VhRefArray.h"
#include "VhVector.h"

#include <cstdint>
#include <functional>
#include <vector>

class VhTrafo;
class VhTrafoList;

// A closed polygon in the chroma plane, held once in the Cartesian form of a colour type with the
// hue of every vertex in its polar form, so that repeated hue and nearest-point lookups do not
// convert the polygon again.
class VhOutlinePolygon
{
public:
    VhOutlinePolygon() = default;
    // Every vertex pushed offset units away from the vertices' centroid in the chroma plane.
    VhOutlinePolygon(const VhMatrix& polygon, VhColorType cartesian, double offset);

    VhColorType GetType() const { return m_Type; }
    int32_t GetCount() const { return int32_t(m_Hues.size()); }
    // The point of the polygon at the hue of q (q in this polygon's type, hue in degrees of the
    // polar form), in this polygon's type.
    VhVector AtHue(const VhVector& q, double hue) const;
    // The nearest point of the closed polygon to q in the chroma plane, moved shift units towards
    // q when it is farther than that; q and the result in this polygon's type.
    VhVector Nearest(const VhVector& q, double shift) const;

private:
    VhColorType m_Type = 0;
    std::vector<double> m_Vertices;
    std::vector<double> m_Hues;
};

// What a device can reach: the image of the surface of the device's value cube under its forward
// transform. A coarse triangle mesh answers ray queries (where a line from an inner point leaves
// the gamut); dense surface samples give the statistics, the black and white points and the two
// outlines of the gamut's projection on the chroma plane (a convex one and a refined one).
//
// Queries only read the hull and build their own temporaries, so several threads may query one
// hull; Calculate and SetSamples must not run while it is queried.
class VhGamut : public VhObject
{
public:
    VhGamut() = default;

    // Resolution 0 for the defaults: a mesh of 5 points per cube edge and 21 samples per edge.
    // Null empties the samples and the mesh and keeps everything else. A printer is sampled
    // through one fixed separation of the RGB cube, via CMYK when it has more than four channels.
    // With forWorker, which makes a trafo answering as this one for another worker (null when it
    // cannot), the samples are taken on every processor; the hull is the same.
    void Calculate(VhTrafo* trafo, int32_t resolution,
                   const std::function<VhObjectPtr<VhTrafo>()>& forWorker = {});
    // Takes the samples (shared) and recomputes statistics, points and outlines; an empty black or
    // white is searched in the samples. The mesh stays. No samples is VhIndexError and samples that
    // are not three channels VhDimMismatch, both before anything changes.
    void SetSamples(const VhMatrix& samples, const VhVector& black, const VhVector& white);

    VhVector GetBlackPoint() const { return m_BlackPoint; }
    VhVector GetWhitePoint() const { return m_WhitePoint; }
    // The refined outline.
    VhMatrix GetOutline() const { return m_Outline; }
    VhMatrix GetConvexOutline() const { return m_ConvexOutline; }
    VhMatrix GetSamples() const { return m_Samples; }
    VhVector GetSampleMin() const { return m_SampleMin; }
    VhVector GetSampleMax() const { return m_SampleMax; }
    VhVector GetSampleMedian() const { return m_SampleMedian; }
    const VhRefArray<VhTriangle>& GetTriangles() const { return m_Triangles; }
    int32_t GetTriangleCount() const { return m_Triangles.GetCount(); }

    // The boundary point reached from point along direction (both of one colour type, else
    // VhWrongDataType), in point's type. With 4 triangles or fewer it bisects on the samples.
    VhVector FindBoundary(const VhVector& point, const VhVector& direction) const;
    // Measured along the line from the centre (empty: the samples' median) through the colour:
    // positive outside, negative inside, 0 on the boundary.
    double GetSignedDistance(const VhVector& color, const VhVector& centre,
                             VhVector* boundary = nullptr) const;
    // 32 boundary points around the neutral axis at the lightness; empty at or above the white's
    // lightness and at or below the black's.
    VhMatrix GetLightnessSlice(double lightness) const;
    // Cubic Lab units, from 20 slices of 16 sectors each; with another gamut also its volume, the
    // intersection and the union.
    double GetVolume(const VhGamut* other, double* otherVolume = nullptr,
                     double* intersection = nullptr, double* unionVolume = nullptr) const;
    VhVector GetOutlineAtHue(const VhVector& color, double offset) const;
    VhVector GetNearestOutlinePoint(const VhVector& color, double shift) const;
    // The refined-outline vertex of greatest chroma, in the type.
    VhVector GetMaxChromaColor(VhColorType type) const;
    // The farthest crossing of the mesh ahead of the origin (up to 1e-6 behind counts), typed as
    // the origin; the origin itself when nothing is crossed.
    VhVector CastRay(const VhVector& origin, const VhVector& direction) const;
    // Hue-wise chroma scaling from the source gamut to this one over 17 hues 22.5 degrees apart:
    // the source's chroma at each hue and the factor that brings it towards this gamut.
    void ComputeChromaScaling(const VhGamut& source, VhColorType type, VhVector& chromas,
                              VhVector& factors) const;

private:
    // A mesh triangle prepared for Cramer's rule: origin, both edges and their cross product.
    struct RayFace
    {
        double origin[3];
        double edge1[3];
        double edge2[3];
        double normal[3];
    };

    // Samples through lists[w] on worker w.
    void BuildTriangles(const std::vector<VhObjectPtr<VhTrafoList>>& lists, int32_t resolution);
    // Appends a triangle that is set up, with its face for the ray casts.
    void KeepTriangle(const VhTriangle& triangle);
    VhVector FindBlackPoint() const;
    VhVector FindWhitePoint() const;
    VhVector BisectBoundary(const VhVector& start, const VhVector& direction) const;
    // The polygon view of the outline for a query in type, from the cache when it fits.
    // scratch receives a new view when the cached one does not fit.
    static const VhOutlinePolygon& OutlineView(const VhMatrix& polygon,
                                               const VhOutlinePolygon& cached, VhColorType type,
                                               double offset, VhOutlinePolygon& scratch);

    VhMatrix m_Samples;
    VhVector m_SampleMin;
    VhVector m_SampleMax;
    VhVector m_BlackPoint;
    VhVector m_WhitePoint;
    VhVector m_SampleMedian;
    VhMatrix m_Outline;
    VhMatrix m_ConvexOutline;
    VhRefArray<VhTriangle> m_Triangles;
    std::vector<RayFace> m_Faces;
    VhOutlinePolygon m_OutlineView;
    VhOutlinePolygon m_ConvexView;
};

// The point of the polygon at the colour's hue, every vertex first pushed offset units away from
// the vertices' centroid; in the colour's type.
VhVector VhOutlineAtHue(const VhMatrix& polygon, const VhVector& color, double offset);
// The nearest point of the closed polygon in the chroma plane, moved shift units towards the
// colour when farther; in the colour's type.
VhVector VhNearestOnOutline(const VhMatrix& polygon, const VhVector& color, double shift);
// The samples farthest out in 100 hue directions, in hue order, without repeats.
VhMatrix VhConvexOutline(const VhMatrix& samples);
// The samples nearest to the convex outline pushed out by 20 in the same directions, each with
// the convex outline's lightness at its hue.
VhMatrix VhRefinedOutline(const VhMatrix& samples, const VhMatrix& convex);
