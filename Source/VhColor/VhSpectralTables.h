#pragma once

#include "VhColors.h"
#include "VhMatrix.h"
#include "VhVector.h"

#include <cstdint>
#include <span>

// Every spectrum has 36 samples, sample i at 380 + 10 i nm.
constexpr int32_t VhSpectralSamples = 36;
constexpr int32_t VhSpectralFirstNm = 380;
constexpr int32_t VhSpectralStepNm = 10;

// The stored tables, each made once on first use and shared read-only by every thread. Observer
// tables are 3 x 36 (rows X, Y, Z); the D50-scaled forms the engine computes with are in
// VhSpectral.h.
const VhMatrix& VhXYZWeightTable();
const VhMatrix& VhXYZWeightTable10();
const VhMatrix& VhCIE1931BandTable();
// The CIE 2006 2 and 10 degree XYZ functions in 10 nm bands, in the scale they were stored in.
const VhMatrix& VhStockmanTable2();
const VhMatrix& VhStockmanTable10();
// Used as stored, without D50 scaling.
const VhMatrix& VhConeObserver2Matrix();
const VhMatrix& VhConeObserver10Matrix();

// 4 x 36 "DENS" tables: rows cyan (red filter), magenta, yellow, visual; each row sums to 1.
const VhMatrix& VhStatusADensityWeights();
const VhMatrix& VhStatusEDensityWeights();
const VhMatrix& VhStatusIDensityWeights();
const VhMatrix& VhStatusTDensityWeights();
const VhMatrix& VhStatusMDensityWeights();

// The CIE daylight components and the 61 colour temperatures with their M1 and M2.
const VhVector& VhDaylightS0();
const VhVector& VhDaylightS1();
const VhVector& VhDaylightS2();
const VhVector& VhDaylightTemperatureTable();
const VhVector& VhDaylightM1Table();
const VhVector& VhDaylightM2Table();

// A red, a green and a blue band (3 x 36, "XYZ "), the basis of the emission fit.
const VhMatrix& VhEmissionBasisMatrix();

// The CIE fluorescent illuminants in 10 nm bands ("emis"), in a relative scale of their own.
const VhVector& VhF1Spectrum();
const VhVector& VhF2Spectrum();
const VhVector& VhF3Spectrum();
const VhVector& VhF4Spectrum();
const VhVector& VhF5Spectrum();
const VhVector& VhF6Spectrum();
const VhVector& VhF7Spectrum();
const VhVector& VhF8Spectrum();
const VhVector& VhF9Spectrum();
const VhVector& VhF10Spectrum();
const VhVector& VhF11Spectrum();
const VhVector& VhF12Spectrum();

// Robertson's isotemperature lines on the CIE 1960 UCS: reciprocal temperature in 1/MK, the
// line's point (u, v) on the Planckian locus and its slope t.
struct VhIsotemperatureLine
{
    double mired;
    double u;
    double v;
    double t;
};
std::span<const VhIsotemperatureLine> VhRobertsonIsotemperatureLines();
