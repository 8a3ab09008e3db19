#pragma once

#include "VhColorType.h"
#include "VhLinearization.h"
#include "VhRefArray.h"
#include "VhTrafo.h"
#include "VhMatrix.h"
#include "VhVector.h"

#include <cstdint>

// Places the nodes of a regular grid non-uniformly per channel: maps uniform grid coordinates
// (normalised values 0..1) to the chosen grid positions. Channel i reads its grid vector as a
// curve sampled uniformly over 0..1; channels without one pass unchanged. Keeps the colour type.
class VhLinearizeGridPoints : public VhTrafo
{
public:
    VhLinearizeGridPoints() = default;
    VhLinearizeGridPoints(int32_t gridSize, VhColorType srcType, VhColorType dstType);

    VH_CAST_CLASS(VhLinearizeGridPoints, VhTrafo)
    int32_t GetSrcDim() const override;
    int32_t GetDstDim(int32_t srcDim) const override;
    VhColorType GetSrcType() const override;
    VhColorType GetDstType(VhColorType srcType) const override;
    VhVector Apply(const VhVector& in) override;
    void InitParams() override;

    // The grid positions around a colour, per channel in the colour's type: lower is the highest
    // position at or below the value, upper the lowest position at or above it other than the
    // first, so that a value on the first position gets the first cell. A channel without a grid
    // vector, or a value beyond the positions, keeps its value.
    virtual void BracketGridPoints(const VhVector& color, VhVector& lower, VhVector& upper) const;

    // The built-in positions for a link of gridSize points from srcType to dstType: tables for
    // CMYK and for more than four channels, uniform otherwise. Fewer than 2 points: VhArgErr,
    // nothing changed.
    void SetupGridPoints(int32_t gridSize, VhColorType srcType, VhColorType dstType);
    // Positions where a chart's device values gather: per channel 0, every 256-level bin of the
    // channel's histogram holding more than sqrt(channels * samples / 2) values, and 1, then
    // thinned and filled to gridSize points (none when gridSize <= 0). Mode 1, 2, 3 first average
    // the histograms of the first three, first four or all channels. Mode 5 and a grid of 1
    // point are VhArgErr, nothing changed.
    void SetFromSamples(int32_t gridSize, const VhMatrix& device, int32_t mode);
    const VhRefArray<VhVector>& GetGridVectors() const { return m_GridVectors; }
    // Rewrites the curves of a per-channel linearization so that each delivers uniform grid
    // coordinates of this grid, channel by channel as far as both go.
    void SetFromLinearization(VhVectorLinearization& linearization) const;
    // The curve afterwards maps x to the grid coordinate (0..1) of its old value, placing the old
    // value at grid position g[s] on node s. A curve with fewer samples than the grid has points
    // is sampled at 256 points first. A grid of fewer than 2 points is VhArgErr.
    static void RemapCurve(VhCurveLinearization& curve, const VhVector& grid);

protected:
    // Normalised values through each channel's grid vector, forwards or backwards.
    VhVector Map(const VhVector& in, bool inverse) const;

private:
    VhColorType m_ColorType = 0;
    VhRefArray<VhVector> m_GridVectors;
};

// The inverse: colour values back to uniform grid coordinates.
class VhDeLinearizeGridPoints : public VhLinearizeGridPoints
{
public:
    VhDeLinearizeGridPoints(int32_t gridSize, VhColorType srcType, VhColorType dstType);

    VH_CAST_CLASS(VhDeLinearizeGridPoints, VhLinearizeGridPoints)
    VhVector Apply(const VhVector& in) override;
};

// Whether the transform is nothing but independent per-channel curves: its parameter 1 answers
// when set; otherwise every node of a test grid (a lookup table's own grid, else
// VhLinkGridSize (channels, quality) points over the nominal range) must match, within the
// tolerance, the curves read along the axes. A negative tolerance means 0.001 of the output
// type's scale. A null transform is per-channel.
bool VhIsPerChannelTrafo(VhTrafo* trafo, double tolerance, int32_t quality);
