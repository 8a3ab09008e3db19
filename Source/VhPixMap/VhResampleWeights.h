#pragma once

#include <cstdint>
#include <vector>

// The Mitchell-Netravali cubic of parameters B and C at x.
double VhMitchellNetravali(double b, double c, double x);

// Resamples lines of int32 samples. Enlarging interpolates in integer arithmetic (methods 0 to 7;
// 8, 9 and 10 count as 4, 5 and 6); reducing filters with cached weights (0, 8, 9, 10, 11, 100),
// samples points (1), averages areas (2), weighs a tent within the span (3) or interpolates at the
// output centres (4 to 7). The weights are computed on the first line and kept for every further
// line of the same lengths until Clear.
class VhResampleWeights
{
public:
    // An unknown method is VhArgErr.
    void Resample(int32_t* dst, int32_t m, const int32_t* src, int32_t n, int32_t method);
    void Clear();

private:
    void Filter(int32_t* dst, int32_t m, const int32_t* src, int32_t n, double b, double c);

    std::vector<double> m_Weights;
    int32_t m_Support = 0;
};
