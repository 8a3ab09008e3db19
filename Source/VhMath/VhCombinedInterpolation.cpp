/*
 * Adds to a base transform the weighted errors it makes at the interpolation's nodes. Where one
 * node has weight 1 and the others 0, the base result at that node is thereby replaced with the
 * node's own value. With one member missing the other works alone, and with both present the
 * interpolation decides the dimensions and colour types. The object holds one reference to each
 * member until it is replaced or the object is destroyed.
 */
#include "VhCombinedInterpolation.h"

#include "VhError.h"

namespace
{
// The new object is retained before the old one is released, so setting the object already held
// cannot destroy it in between. A null object just drops the held one.
template <class T> void Replace(T*& held, T* object, bool adopt)
{
    if (object && !adopt) object->Retain();
    T* old = held;
    held = object;
    if (old) VhTrafo::ReleaseHeld(old);
}
} // namespace

VhCombinedInterpolation::VhCombinedInterpolation(VhWeightInterpolation* interpolation,
                                                 VhTrafo* baseTrafo, bool adopt)
{
    SetInterpolation(interpolation, adopt);
    SetBaseTrafo(baseTrafo, adopt);
}

VhCombinedInterpolation::~VhCombinedInterpolation()
{
    ReleaseHeldQuietly(m_Interpolation);
    ReleaseHeldQuietly(m_BaseTrafo);
}

void VhCombinedInterpolation::SetBaseTrafo(VhTrafo* trafo, bool adopt)
{
    Replace(m_BaseTrafo, trafo, adopt);
}

void VhCombinedInterpolation::SetInterpolation(VhWeightInterpolation* interpolation, bool adopt)
{
    Replace(m_Interpolation, interpolation, adopt);
}

int32_t VhCombinedInterpolation::GetSrcDim() const
{
    if (m_Interpolation) return m_Interpolation->GetSrcDim();
    return m_BaseTrafo ? m_BaseTrafo->GetSrcDim() : 0;
}

int32_t VhCombinedInterpolation::GetDstDim(int32_t srcDim) const
{
    if (m_Interpolation) return m_Interpolation->GetDstDim(srcDim);
    return m_BaseTrafo ? m_BaseTrafo->GetDstDim(srcDim) : srcDim;
}

VhColorType VhCombinedInterpolation::GetSrcType() const
{
    if (m_Interpolation) return m_Interpolation->GetSrcType();
    return m_BaseTrafo ? m_BaseTrafo->GetSrcType() : 0;
}

VhColorType VhCombinedInterpolation::GetDstType(VhColorType srcType) const
{
    if (m_Interpolation) return m_Interpolation->GetDstType(srcType);
    return m_BaseTrafo ? m_BaseTrafo->GetDstType(srcType) : srcType;
}

VhVector VhCombinedInterpolation::Apply(const VhVector& in)
{
    if (!m_BaseTrafo)
    {
        if (!m_Interpolation)
            VH_THROW_MSG(VhUnexpectedErr, "combined interpolation with neither member");
        return m_Interpolation->Apply(in);
    }
    VhVector out = m_BaseTrafo->Apply(in);
    if (!m_Interpolation) return out;
    const VhVector weights = m_Interpolation->GetWeights(in);
    for (int32_t i = 0; i < weights.GetSize(); ++i)
    {
        // A zero weight adds nothing, and skipping it saves a run of the base transform at that
        // node.
        if (weights[i] == 0.0) continue;
        // If the base gives 0.5 and two nodes miss by 0.1 and 0.3 with weights 0.75 and 0.25, the
        // result is 0.5 + 0.075 + 0.075 = 0.65.
        const VhVector miss = VhSubtractVectors(
            m_Interpolation->GetDstPoint(i), m_BaseTrafo->Apply(m_Interpolation->GetSrcPoint(i)));
        out.Add(VhScaleVector(weights[i], miss));
    }
    out.SetType(GetDstType(0));
    return out;
}
