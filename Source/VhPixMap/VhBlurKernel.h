#pragma once

#include <cstdint>

// Blur kernel tables hold 255 weights: entry 0 the centre, entry k the weight at distance k. Their
// length is the index of the first zero entry.
constexpr int32_t VhBlurKernelSize = 255;

// Chooses the kernel for a radius and mode and builds its table; both are rewritten: modes 0 and 2
// become the tent (4, radius x 2.3) from radius 2 on and the Gaussian below, whose small radii
// are widened; modes 3 and 4 are tents. Returns the length, 0 for an unknown mode.
int32_t VhSelectBlurKernel(double& radius, int32_t& mode, uint32_t* table);
int32_t VhMakeGaussKernel(double radius, uint32_t* table);
int32_t VhMakeTentKernel(double radius, uint32_t* table);
// out[i] = the weighted mean of in[i + k] for |k| < length that lie in the line, the kernel
// renormalised to what lies inside.
void VhKernelFilterLine(int32_t* out, const int32_t* in, int32_t n, const uint32_t* table,
                        int32_t length);
// The same with the weights a - |k|, in constant time per sample.
void VhTentFilterLine(int32_t* out, const int32_t* in, int32_t n, int32_t a);
// Counts each differing sample into bin min(100, headroom x 100 / difference), bin 100 below the
// threshold; returns the number counted.
int32_t VhSharpenHeadroomHistogram(const int32_t* values, int32_t n, uint32_t* histogram,
                                   const int32_t* blurred, int32_t threshold);
