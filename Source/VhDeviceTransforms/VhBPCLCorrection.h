#pragma once

#include "VhTrafo.h"

// Lifts dark lightness: L* becomes L* (1 + k 10000 / (L*^4 + 10000)), so black stays black, L* 10
// rises by the factor 1 + k/2 and light colours hardly move. The colour keeps its type.
class VhBPCLCorrection : public VhTrafo
{
public:
    VhBPCLCorrection() = default;

    VH_CAST_CLASS(VhBPCLCorrection, VhTrafo)
    VhVector Apply(const VhVector& in) override;

    void SetStrength(double strength) { m_Strength = strength; }
    double GetStrength() const { return m_Strength; }

private:
    double m_Strength = 0.0;
};
