/*
 * Orders b and c, then limits a to that range.
 */
#include "VhMedian3.h"

double VhMedian3(double a, double b, double c)
{
    const double low = b < c ? b : c;
    const double high = b < c ? c : b;
    if (a < low) return low;
    if (a > high) return high;
    return a;
}
