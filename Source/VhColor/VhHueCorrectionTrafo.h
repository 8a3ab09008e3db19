#pragma once

#include "VhTrafo.h"

#include <cstdint>

// Bends the hue of colours near one direction of the chroma plane (channels 1 and 2): inside the
// 90-degree cone around the direction the colour turns by an angle that fades out towards the
// cone's edge and vanishes at the direction's own length. Its colour type is 0, so colours are
// bent as they come, whatever their type.
class VhHueCorrectionTrafo : public VhTrafo
{
public:
    // Flag bit 0 makes Apply bend backwards.
    static constexpr int32_t InverseFlag = 1;

    // (a, b) is the direction, bend the turn in degrees.
    VhHueCorrectionTrafo(double a, double b, double bendDegrees, int32_t flags);

    VhColorType GetDstType(VhColorType srcType) const override;
    VhVector Apply(const VhVector& in) override;

    // Both work in place on one pair; BendInverse undoes BendForward.
    virtual void BendForward(double& a, double& b) const;
    virtual void BendInverse(double& a, double& b) const;

private:
    // Coordinates along and across the direction, in units of its length.
    void ToCone(double a, double b, double& g, double& h) const;
    void FromCone(double g, double h, double& a, double& b) const;

    VhMatrix m_Direction;
    VhMatrix m_DirectionInverse;
    double m_Bend = 0.0;
    int32_t m_Flags = 0;
};
