#pragma once

#include "VhCombinedInterpolation.h"
#include "VhFindInterpolationPoints.h"
#include "VhInterpolation.h"
#include "VhTrafo.h"

// Interpolates locally over a scattered point set: the finder selects nodes near every input and
// the interpolation works on that selection only. The finder holds all nodes.
class VhInterpolationPointSet : public VhTrafo
{
public:
    // Both must be given (VhArgErr otherwise); with adopt the caller's references are taken over.
    VhInterpolationPointSet(VhPointInterpolation* interpolation, VhFindInterpolationPoints* finder,
                            bool adopt);
    VhInterpolationPointSet(const VhInterpolationPointSet&) = delete;
    VhInterpolationPointSet& operator=(const VhInterpolationPointSet&) = delete;
    ~VhInterpolationPointSet() override;

    VH_CAST_CLASS(VhInterpolationPointSet, VhTrafo)

    int32_t GetSrcDim() const override;
    int32_t GetDstDim(int32_t srcDim) const override;
    VhColorType GetSrcType() const override;
    VhColorType GetDstType(VhColorType srcType) const override;
    VhVector Apply(const VhVector& in) override;

    // The matrices are shared with the finder.
    virtual void SetAllPoints(const VhMatrix& positions, const VhMatrix& values);
    virtual void SetNodePositions(const VhMatrix& positions);
    virtual void SetNodeValues(const VhMatrix& values);

protected:
    // Hands the finder's selection for the input to the interpolation.
    void Select(const VhVector& in);
    VhPointInterpolation* Interpolation() const { return m_Interpolation; }

private:
    VhPointInterpolation* m_Interpolation;
    VhFindInterpolationPoints* m_Finder;
};

// A base transform corrected by the interpolated misses of the selected nodes.
class VhCombinedInterpolationPointSet : public VhInterpolationPointSet
{
public:
    VhCombinedInterpolationPointSet(VhPointInterpolation* interpolation,
                                    VhFindInterpolationPoints* finder, VhTrafo* baseTrafo,
                                    bool adopt);
    ~VhCombinedInterpolationPointSet() override;

    VH_CAST_CLASS(VhCombinedInterpolationPointSet, VhInterpolationPointSet)

    VhVector Apply(const VhVector& in) override;

private:
    VhCombinedInterpolation* m_Combined;
};
