#pragma once

#include "VhICCProfile.h"

class VhMatrix;

// An abstract profile ('abst') from XYZ to XYZ; otherwise a plain profile.
class VhICCProfileAbst : public VhICCProfile
{
public:
    VhICCProfileAbst();

    // A new 'A2B0' ('mft2' of 2-entry curves and 2 grid points, a pass-through apart from the
    // matrix) holding the 3 x 3 matrix; VhDimMismatch for another shape.
    virtual void SetMatrix(const VhMatrix& matrix);
};
