#pragma once

#include "VhLutTrafo.h"
#include "VhMatrix.h"
#include "VhObject.h"
#include "VhRefArray.h"

#include <cstdint>

// The neighbour average of a grid node, read from a snapshot of a table taken by Init, so that
// averages never see values changed since. Modes: 0 and 1 every channel on its own; 2 (RGB-like)
// the grey diagonal of a three-channel grid along the diagonal; 3 (Lab-like) the neutral axis of a
// three-channel grid along channel 0; 4 the axis of the fourth channel alone (the black of CMYK)
// along that channel. Elsewhere modes 2 to 4 use the per-channel rule.
class CalcLUTAverageDstVector : public VhObject
{
public:
    CalcLUTAverageDstVector() = default;

    virtual void Init(int32_t mode, VhLutTrafo* lut);
    // Empty when the node has no neighbour to average; VhArgErr for a mode outside 0..4.
    virtual VhVector Calc(int32_t node);

private:
    int32_t m_Mode = 0;
    VhMatrix m_Table;
    VhRefArray<int32_t> m_GridSizes;
};

// Mode 0 as chosen for a table of that source type: 2 for RGB, 3 for Lab, Luv and Lcs, 4 for four
// or more channels, otherwise 0.
int32_t VhSmoothingModeOf(VhColorType srcType);

// Pulls every node whose distance to its neighbour average exceeds threshold grid steps (one step
// of the output range along the first input channel) towards that average; the farther out, the
// closer to it. Mode 0 chooses by the table's source type; mode 10 smooths the grid lines instead.
// All new values are computed before any is written, so an error leaves the table untouched.
void VhSmoothLUT(VhLutTrafo* lut, int32_t mode, double threshold);
// Smooths every grid line as a curve, one line after another.
void VhSmoothLUTLines(VhLutTrafo* lut);
// Smooths every table in a transform or chain; mode 0 takes the mode of the chain's input.
void VhSmoothLUTTrafos(VhTrafo* trafo, int32_t mode, double threshold);
