#pragma once

#include "VhMatrix.h"

// How well a measured strip matches the expected one, 0..1 (one patch per column): 0 when the
// patch counts differ or a colour type is unknown. The grey profiles of the two strips are
// correlated (r = |Pearson|, s = 2r - r²), and for strips of more than one patch the Lab steps
// between neighbours must point the same way: each expected step counts with its length, positive
// when the measured step agrees (non-negative dot product), and the positive part of the sum over
// the total length weights s. Flat profiles correlate 1 when both are flat, else 0; strips without
// any expected step keep the weight 1. shuffle is accepted for callers and changes nothing.
double VhStripCorrelation(const VhMatrix& expected, const VhMatrix& measured, bool shuffle);
