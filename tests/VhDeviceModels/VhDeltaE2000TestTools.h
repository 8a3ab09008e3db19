#pragma once

#include "VhMatrix.h"
#include "VhTrafo.h"
#include "VhVector.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <vector>

// CIEDE2000 by LittleCMS, an oracle independent of the engine's own colour differences.
inline double DeltaE2000(const VhVector& a, const VhVector& b)
{
    const cmsCIELab x{a[0], a[1], a[2]};
    const cmsCIELab y{b[0], b[1], b[2]};
    return cmsCIE2000DeltaE(&x, &y, 1.0, 1.0, 1.0);
}

struct DeltaStatistics
{
    double mean = 0.0;
    double p95 = 0.0;
    double max = 0.0;
};

// Mean, 95th percentile and maximum of the model's differences from the measured Lab columns.
inline DeltaStatistics DeltaE2000Of(VhTrafo& model, const VhMatrix& device, const VhMatrix& lab)
{
    std::vector<double> deltas;
    for (int32_t j = 0; j < device.GetCols(); ++j)
        deltas.push_back(DeltaE2000(model.Apply(device.GetColumn(j)), lab.GetColumn(j)));
    std::sort(deltas.begin(), deltas.end());
    DeltaStatistics s;
    for (double d : deltas)
        s.mean += d;
    s.mean /= double(deltas.size());
    s.p95 = deltas[size_t(std::ceil(0.95 * double(deltas.size()))) - 1];
    s.max = deltas.back();
    return s;
}
