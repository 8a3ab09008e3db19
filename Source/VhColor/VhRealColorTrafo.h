#pragma once

#include "VhColorTypeTrafo.h"
#include "VhMatrix.h"
#include "VhVector.h"

// Physically realisable (real) colours: a colour is real when it and its complement to the D50
// white are non-negative and their chromaticities lie inside the spectral locus of the 5000 K
// daylight. The transform moves an unreal colour towards a neutral of its lightness (L* kept
// within 15..70) until it becomes real, and keeps the colour's type.
class VhRealColorTrafo : public VhColorTypeTrafo
{
public:
    VhRealColorTrafo();

    VH_CAST_CLASS(VhRealColorTrafo, VhColorTypeTrafo)
    VhColorType GetSrcType() const override;
    VhColorType GetDstType(VhColorType srcType) const override;
    // A real colour comes back unchanged; any other at most 1/1024 of its way to the neutral
    // inside the real region.
    VhVector Apply(const VhVector& in) override;

    bool VhIsRealColor(const VhVector& color) const;
    // Chromaticities x, y of the locus polygon, one column per corner; the last repeats the first.
    const VhMatrix& GetLocus() const { return m_Locus; }

private:
    bool InsideLocus(double x, double y) const;

    VhMatrix m_Locus;
};
