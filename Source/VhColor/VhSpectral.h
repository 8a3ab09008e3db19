#pragma once

#include "VhColors.h"
#include "VhMatrix.h"
#include "VhSpectralTables.h"
#include "VhString.h"
#include "VhVector.h"

#include <cstdint>

// Observer tables scaled so that the 5000 K daylight gives exactly D50, and the light sources made
// from them. Each is made once on first use and shared read-only by every thread.
const VhMatrix& VhXYZWeightMatrix();
const VhMatrix& VhXYZWeightMatrix10();
const VhMatrix& VhCIE1931BandMatrix();
// The CIE 2006 functions with one factor on all three rows, so that the 5000 K daylight has Y = 100
// and keeps the chromaticity these functions give it.
const VhMatrix& VhStockman2DegMatrix();
const VhMatrix& VhStockman10DegMatrix();
const VhVector& VhDaylight5000Spectrum();
const VhVector& VhDaylight6500Spectrum();
// The Planck radiator of 2850 K at Y = 100.
const VhVector& VhIlluminantASpectrum();
const VhVector& VhEqualEnergySpectrum();
const VhVector& VhZeroSpectrum();

// Every function below writes its result into out and answers it; out may be one of the inputs.
VhVector& VhConstantSpectrum(VhVector& out, VhColorType type, double value);
VhVector& VhSpectrumToXYZ(VhVector& out, const VhVector& spectrum, const VhMatrix& weights);
// A spectrum whose Y under weights is 0 cannot be scaled and is copied unchanged.
VhVector& VhScaleSpectrumToY(VhVector& out, const VhVector& spectrum, const VhMatrix& weights,
                             double y);
VhVector& VhReflectanceToXYZ(VhVector& out, const VhVector& reflectance, const VhVector& illuminant,
                             const VhMatrix& weights);
VhVector& VhReflectanceToEmission(VhVector& out, const VhVector& reflectance,
                                  const VhVector& illuminant);
// A sample where the illuminant is 0 gives 1.
VhVector& VhEmissionToReflectance(VhVector& out, const VhVector& emission,
                                  const VhVector& illuminant);
VhVector& VhEmissionToTransmission(VhVector& out, const VhVector& emission,
                                   const VhVector& illuminant);

// Light sources, scaled to Y = 100 under weights. Temperatures in K.
VhVector& VhPlanckSpectrum(VhVector& out, double kelvin, const VhMatrix& weights);
// CIE daylight from 4000 K to 25000 K, the Planck radiator outside.
VhVector& VhDaylightSpectrum(VhVector& out, double kelvin, const VhMatrix& weights);
// The daylight with its samples from 380 nm to 420 nm faded out.
VhVector& VhDaylightSpectrumUVCut(VhVector& out, double kelvin, const VhMatrix& weights);
VhVector& VhDaylightXYZ(VhVector& out, double kelvin, const VhMatrix& weights);
VhVector VhDaylightXYZ(double kelvin, const VhMatrix& weights = VhXYZWeightMatrix());

// Robertson's method; 0 when a component is below 1e-20 or the colour lies outside the lines.
double VhCorrelatedColorTemperature(const VhVector& xyz);

// Each row of weights multiplied so that the 5000 K daylight made with them gives exactly D50.
VhMatrix& VhScaleWeightsToD50(VhMatrix& out, const VhMatrix& weights);
