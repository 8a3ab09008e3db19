#pragma once

#include "VhVector.h"

// The error function that a minimiser minimises. Error writes the residual vector (the
// components the error measures) and returns the scalar error (0 or more); it may replace point by
// the admissible point it really evaluated.
class VhErrorFunc
{
public:
    virtual ~VhErrorFunc() = default;
    virtual double Error(VhVector& residual, VhVector& point) = 0;
};
