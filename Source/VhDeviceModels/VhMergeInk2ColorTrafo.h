#pragma once

#include "VhSubstractiveInkTrafo.h"
#include "VhTrafo.h"

#include <cstdint>

// Prints extra inks on top of the colour of another transform: the first channels go through
// the base transform, the ones after it are laid on that colour in channel order by the ink
// model. Ink records of the base's channels exist but are not used.
class VhMergeInk2ColorTrafo : public VhSubstractiveInkTrafo
{
public:
    VhMergeInk2ColorTrafo() = default;
    VhMergeInk2ColorTrafo(const VhMergeInk2ColorTrafo&) = delete;
    VhMergeInk2ColorTrafo& operator=(const VhMergeInk2ColorTrafo&) = delete;
    ~VhMergeInk2ColorTrafo() override;

    int32_t GetDstDim(int32_t srcDim) const override;
    VhColorType GetDstType(VhColorType srcType) const override;
    VhVector Apply(const VhVector& in) override;

    // Without adopt the transform is retained; with adopt the caller's reference is taken over.
    void SetBaseTrafo(VhTrafo* trafo, bool adopt);
    VhTrafo* GetBaseTrafo() const { return m_BaseTrafo; }
    // Makes the tone of ownChannel respond along its ramp as referenceChannel of the reference
    // (or of the base) does. A negative reference channel is the reference's last, at most black;
    // a negative own channel is the first after the base's.
    void MatchToneCurve(VhTrafo* reference, int32_t referenceChannel, int32_t ownChannel);

private:
    VhTrafo* m_BaseTrafo = nullptr;
};
