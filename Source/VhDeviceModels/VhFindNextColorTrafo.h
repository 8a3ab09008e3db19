#pragma once

#include "VhColorDifference.h"
#include "VhMatrix.h"
#include "VhObjectPtr.h"
#include "VhTrafo.h"
#include "VhVector.h"

#include <cstdint>
#include <vector>

class VhKDVectorTree;

// Start values for the numerical inverse of a device model: the model is sampled once on a
// regular grid of device values, and a colour is answered with the device value of the nearest
// sampled colour. Colour in, device value out.
class VhFindNextColorTrafo : public VhTrafo
{
public:
    VhFindNextColorTrafo();
    VhFindNextColorTrafo(const VhFindNextColorTrafo&) = delete;
    VhFindNextColorTrafo& operator=(const VhFindNextColorTrafo&) = delete;
    ~VhFindNextColorTrafo() override;

    VH_CAST_CLASS(VhFindNextColorTrafo, VhTrafo)
    int32_t GetSrcDim() const override;
    int32_t GetDstDim(int32_t srcDim) const override;
    VhColorType GetSrcType() const override;
    VhColorType GetDstType(VhColorType srcType) const override;
    // Empty when never built.
    VhVector Apply(const VhVector& in) override;

    // Samples forward (device values in, colours out) on VhLinkGridSize (its inputs, quality)
    // points per channel; null empties the finder.
    virtual void Build(VhTrafo* forward, int32_t quality);
    // Build in two steps, for a caller that indexes beside other work: the samples of forward,
    // then the index over them.
    void SampleGrid(VhTrafo* forward, int32_t quality);
    void Index();
    // Takes the samples and index of a finder built before: the same answers without sampling
    // and indexing again. Its metric and last answer stay its own.
    void CopySamples(const VhFindNextColorTrafo& from);
    virtual double GetLastDistance() const;
    virtual VhVector& GetLastColour(VhVector& out) const;
    virtual int32_t GetGridSize() const;

    // The metric of the distances reported.
    VhColorDifference& GetDifference() { return m_Difference; }
    // One sampled device value per column, and its colour.
    const VhMatrix& GetDeviceValues() const { return m_DeviceValues; }
    const VhMatrix& GetColours() const { return m_Colours; }

protected:
    // Samples the grid; keepSurfaceOnly drops the points inside the cube.
    void Sample(VhTrafo* forward, int32_t quality, bool keepSurfaceOnly);
    void Clear();

    VhColorDifference m_Difference;
    VhMatrix m_DeviceValues;
    VhMatrix m_Colours;
    int32_t m_GridSize = 0;
    double m_LastDistance = 0.0;
    VhVector m_LastColour;

private:
    VhObjectPtr<VhKDVectorTree> m_Tree;
};

// Keeps only the grid points on the surface of the device cube (some channel at its minimum or
// maximum) and searches them one by one with the metric: for targets outside or at the edge of
// the gamut, where the nearest colour in the colours' own space misleads.
class VhFindNextColorOnSurfaceTrafo : public VhFindNextColorTrafo
{
public:
    VhFindNextColorOnSurfaceTrafo() = default;

    VH_CAST_CLASS(VhFindNextColorOnSurfaceTrafo, VhFindNextColorTrafo)
    // Of equally near samples the first in grid order wins; column 0 when none is nearer than
    // 1000000. A finder without samples fails with the matrix's index error.
    VhVector Apply(const VhVector& in) override;
    void Build(VhTrafo* forward, int32_t quality) override;
    void CopySamples(const VhFindNextColorOnSurfaceTrafo& from);

private:
    // Lcs lightness of every sample, for the bound of the rendering metrics, and the samples in
    // order of it.
    std::vector<double> m_Lightness;
    std::vector<int32_t> m_Order;
};
