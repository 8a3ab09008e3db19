#pragma once

// The numerics most engine code needs: colour vectors and matrices, integer vectors, the
// transform base and the one-dimensional curves.
#include "VhLinearization.h"
#include "VhMatrix.h"
#include "VhTrafo.h"
#include "VhVector.h"
#include "VhVectorTmpl.h"
