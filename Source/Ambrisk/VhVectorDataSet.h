#pragma once

#include "AmbriskEngineApi.h"
#include "VhMatrix.h"

#include <cstdint>

// The most channels a data set's colour type may have; the sample buffer holds that many.
constexpr int32_t VhVectorDataSetMaxChannels = 36;

// A set over the matrix's columns (the matrix must outlive the set); a matrix without columns
// gives type 0 and no function. A null set is returned as null.
VhVectorDataSet* VhInitVectorDataSetFromMatrix(VhVectorDataSet* set, const VhMatrix* matrix);
// The sample function of VhInitVectorDataSetFromMatrix: 3 without a matrix, VhIndexError for a
// column outside it.
int32_t VhMatrixColumnSample(int32_t index, double* values, void* matrix);
// One column per sample, typed with the set's colour type. No set, no function or a count of 0 or
// less give an empty matrix; more than 36 channels are VhDimMismatch. A set that ends early gives
// the samples it delivered.
VhMatrix VhMatrixFromDataSet(int32_t count, const VhVectorDataSet* set);
