#pragma once

#include "VhColorTrafo.h"

// Rescales normalised a* and b* around version-4 tables: in front of a table (true) the engine's
// (a + 128) / 256 becomes the table's (a + 128) / 255; behind it (false) the factor is 256/257.
// L* and any further values pass unchanged.
class VhAdaptICC4LabNorm : public VhColorTrafo
{
public:
    explicit VhAdaptICC4LabNorm(bool beforeTable);

    VH_CAST_CLASS(VhAdaptICC4LabNorm, VhColorTrafo)
    VhVector Apply(const VhVector& in) override;

private:
    double m_Factor;
};
