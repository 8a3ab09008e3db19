#pragma once

#include "VhColorType.h"
#include "VhRefArray.h"
#include "VhTrafo.h"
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

    void* CastTo(const char* name) override;
    const char* ClassName() const override;
    int32_t GetSrcDim() const override;
    int32_t GetDstDim(int32_t srcDim) const override;
    VhColorType GetSrcType() const override;
    VhColorType GetDstType(VhColorType srcType) const override;
    VhVector Apply(const VhVector& in) override;
    void InitParams() override;

    // The built-in positions for a link of gridSize points from srcType to dstType: tables for
    // CMYK and for more than four channels, uniform otherwise. Fewer than 2 points: VhArgErr,
    // nothing changed.
    void SetupGridPoints(int32_t gridSize, VhColorType srcType, VhColorType dstType);
    const VhRefArray<VhVector>& GetGridVectors() const { return m_GridVectors; }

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

    void* CastTo(const char* name) override;
    const char* ClassName() const override;
    VhVector Apply(const VhVector& in) override;
};

// Whether the transform is nothing but independent per-channel curves: its parameter 1 answers
// when set; otherwise every node of a test grid (a lookup table's own grid, else
// VhLinkGridSize (channels, quality) points over the nominal range) must match, within the
// tolerance, the curves read along the axes. A negative tolerance means 0.001 of the output
// type's scale. A null transform is per-channel.
bool VhIsPerChannelTrafo(VhTrafo* trafo, double tolerance, int32_t quality);
