#pragma once

// The middle one of three values; VhMedian3(x, lo, hi) clamps x between two limits given in
// either order.
double VhMedian3(double a, double b, double c);
