/*
 * Answers each input from a fresh local selection of nodes. Select lets the finder search and
 * hands the found points to the interpolation, which Apply then evaluates. That selection is state
 * of the shared members, so two Apply calls must not run on one set at the same time.
 */
#include "VhInterpolationPointSet.h"

#include "VhError.h"

VhInterpolationPointSet::VhInterpolationPointSet(VhPointInterpolation* interpolation,
                                                 VhFindInterpolationPoints* finder, bool adopt)
    : m_Interpolation(interpolation), m_Finder(finder)
{
    if (!interpolation || !finder)
    {
        // A member that is given is still released when it was handed over.
        if (adopt && interpolation) ReleaseHeld(interpolation);
        if (adopt && finder) ReleaseHeld(finder);
        VH_THROW_MSG(VhArgErr, "interpolation point set without interpolation or finder");
    }
    // Either way the set now holds one reference to each member, which the destructor gives back.
    if (!adopt)
    {
        interpolation->Retain();
        finder->Retain();
    }
}

VhInterpolationPointSet::~VhInterpolationPointSet()
{
    ReleaseHeldQuietly(m_Interpolation);
    ReleaseHeldQuietly(m_Finder);
}

int32_t VhInterpolationPointSet::GetSrcDim() const
{
    // Dimensions and types are those of the finder's current selection, not of the interpolation.
    return m_Finder->GetFoundSrcPoints().GetRows();
}

int32_t VhInterpolationPointSet::GetDstDim(int32_t) const
{
    return m_Finder->GetFoundDstPoints().GetRows();
}

VhColorType VhInterpolationPointSet::GetSrcType() const
{
    return m_Finder->GetFoundSrcPoints().GetType();
}

VhColorType VhInterpolationPointSet::GetDstType(VhColorType) const
{
    return m_Finder->GetFoundDstPoints().GetType();
}

void VhInterpolationPointSet::Select(const VhVector& in)
{
    m_Finder->Find(in);
    m_Interpolation->SetPoints(m_Finder->GetFoundSrcPoints(), m_Finder->GetFoundDstPoints());
}

VhVector VhInterpolationPointSet::Apply(const VhVector& in)
{
    Select(in);
    return m_Interpolation->Apply(in);
}

void VhInterpolationPointSet::SetAllPoints(const VhMatrix& positions, const VhMatrix& values)
{
    // New nodes reach the interpolation only with the next Select.
    m_Finder->SetSrcPoints(positions);
    m_Finder->SetDstPoints(values);
}

void VhInterpolationPointSet::SetNodePositions(const VhMatrix& positions)
{
    m_Finder->SetSrcPoints(positions);
}

void VhInterpolationPointSet::SetNodeValues(const VhMatrix& values)
{
    m_Finder->SetDstPoints(values);
}

VhCombinedInterpolationPointSet::VhCombinedInterpolationPointSet(
    VhPointInterpolation* interpolation, VhFindInterpolationPoints* finder, VhTrafo* baseTrafo,
    bool adopt)
try : VhInterpolationPointSet(interpolation, finder, adopt),
    m_Combined(new VhCombinedInterpolation(interpolation, baseTrafo, false))
{
    // m_Combined was created without adopting, so the reference handed over by the caller is still
    // to be released.
    if (adopt && baseTrafo) ReleaseHeld(baseTrafo);
}
catch (...)
{
    // A handed-over base transform is released with the set that failed to take it.
    if (adopt && baseTrafo) ReleaseHeldQuietly(baseTrafo);
}

VhCombinedInterpolationPointSet::~VhCombinedInterpolationPointSet()
{
    // Released before the base destructor lets go of the interpolation and the finder.
    ReleaseHeldQuietly(m_Combined);
}

VhVector VhCombinedInterpolationPointSet::Apply(const VhVector& in)
{
    // m_Combined was built on the same interpolation object, so the selection has to be in place
    // before it is applied.
    Select(in);
    return m_Combined->Apply(in);
}
