#pragma once

#include "VhColorSeparation.h"
#include "VhString.h"
#include "VhVector.h"

// A separation for the black generation named by the engine's options: the words "UCR", "GCR",
// "GCR2", "GCRMax", their "...Smooth" forms, "LinK", "PreferK", "InkLimit", "NoK", "MinK",
// "MaxK", "MuchK", "Auto", "FullUCR" and "RGB", matched case-sensitively; any other text is a
// strength (a positive number the GCR rule, a negative one the smooth rule). Empty and "None"
// give null. The caller owns the one reference of the new object. A text that is no non-zero
// number fails with VhArgErr.
VhColorSeparationBase* CreateSeparationByName(const VhString& name, const VhVector& inkMax,
                                              double blackStart, double blackWidth, double total);

// A copy whose channel sum is target: above it cyan, magenta and yellow are scaled down; below
// it they move towards their common maximum (at least 100); else every channel moves by the
// same amount. Nothing is clipped.
VhVector VhAdjustInkSum(const VhVector& inkMax, double target);

// Prepares an ink maximum for display and storage: channels 4 and up become 0, the others are
// kept within 0..100, a total of 0 or less becomes the channel sum (at least 300), a sum above
// the total is brought down to it (black too when the colours alone cannot), and with round the
// channels become whole numbers within 0..100 whose sum is the rounded sum.
void VhNormalizeInkMax(VhVector& inkMax, double& total, bool round);
