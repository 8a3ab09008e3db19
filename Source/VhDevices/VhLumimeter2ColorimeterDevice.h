#pragma once

#include "VhMeasDevice.h"
#include "VhVector.h"

// Makes a luminance meter answer like a colorimeter: the chromaticity comes from the nominal
// colour of the patch being shown, the luminance from the meter. The manager puts it over every
// device that answers "Lumimeter" with "1".
class VhLumimeter2ColorimeterDevice : public VhMeasDeviceLayer
{
public:
    explicit VhLumimeter2ColorimeterDevice(VhMeasDevice* device);

    // Keeps a copy of the colour, then passes it on.
    void SetPatchColor(const VhVector& color) override;
    // The patch colour's xy with the meter's element 1 as Y; VhIndexError for a reading of fewer
    // than two elements.
    void Measure(VhVectorData& result) override;
    // "White" with three numbers stores an XYZ white the chromaticity is adapted to; any other
    // value clears it (D50 again). Other keys go to the meter.
    int32_t Query(const char* key, const char* value, char* answer, int32_t answerSize) override;

    const VhVector& GetWhite() const { return m_White; }
    const VhVector& GetPatchColor() const { return m_PatchColor; }

private:
    VhVector m_White;
    VhVector m_PatchColor;
};

// The XYZ of the patch colour (adapted from D50 to an XYZ white) with its luminance replaced by
// element 1 of the meter's reading.
VhVector VhLumimeterToXYZ(const VhVector& patchColor, const VhVector& reading,
                          const VhVector& white);
