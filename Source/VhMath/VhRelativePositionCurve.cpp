/*
 * Measures how evenly a transform moves along a straight colour path by comparing each transformed
 * sample with the two transformed ends.
 */
#include "VhRelativePositionCurve.h"

#include "VhError.h"
#include "VhTrafo.h"

VhVector VhRelativePositionCurve(VhTrafo* trafo, const VhVector& a, const VhVector& b, int32_t n)
{
    if (!trafo) VH_THROW_MSG(VhArgErr, "no transform to measure the positions through");
    if (n < 2) VH_THROW_MSG(VhArgErr, "a position curve needs at least 2 samples");
    if (a.GetSize() != b.GetSize() || a.GetSize() == 0)
        VH_THROW_MSG(VhArgErr, "the ends of the path differ in size");
    const VhVector start = trafo->Apply(a);
    const VhVector end = trafo->Apply(b);
    VhVector out(n);
    VhVector color(a.GetSize(), a.GetType());
    for (int32_t i = 0; i < n; ++i)
    {
        const double t = double(i) / (n - 1);
        for (int32_t k = 0; k < a.GetSize(); ++k)
            color[k] = (1.0 - t) * a[k] + t * b[k];
        const VhVector c = trafo->Apply(color);
        const double d1 = c.Distance(start);
        const double d2 = c.Distance(end);
        // A transform that changes nothing gives t itself. If both ends transform alike, d1 equals
        // d2 and a sample that lands elsewhere gives 0.5.
        out[i] = d1 + d2 > 0.0 ? d1 / (d1 + d2) : 0.0;
    }
    return out;
}
