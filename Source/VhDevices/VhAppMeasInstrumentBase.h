#pragma once

#include "VhAppMeasReflectiveBase.h"

#include <cstdint>
#include <vector>

// What the windows of the hand-held instruments and of the pseudo devices share: the four
// measuring modes they offer, one patch measured against its device values, and the patches of
// the strip around the current one. Class query and class name stay the reflective base's.
class VhAppMeasInstrumentBase : public VhAppMeasReflectiveBase
{
public:
    // Offers the four measuring modes after clearing the window's list.
    void SendMeasureModes() override;

    // Measures the current patch once.
    virtual void MeasurePatch();
    // Measures the strip of the current patch.
    virtual void DoScanMeasurement() = 0;

    // The patches of the current patch's strip: a whole line, or with the mapped crosswise mode
    // the same position in every line (the position is the current patch's own). A strip of a
    // short last line ends with the chart. VhMathErr for a current patch at or below -line length,
    // VhIndexError when no patch of the chart is left in the strip.
    std::vector<int32_t> GetStripPatches(int32_t current);

protected:
    // The device's answer read as a decimal number.
    int32_t QueryDeviceNumber(const char* key, const char* value = "");
    // Readings until the device gives an empty one, as columns; never more than the chart could
    // hold, so a device that never ends its strip cannot hang the window.
    VhMatrix ReadStripReadings(bool selectSamples);
    // Steps 2 to 7 of measuring one patch, with an open device. A device that gives no reading
    // for the patch is VhNoMeasurementData: nothing is stored.
    void MeasureCurrentPatch();
    // The debug line of a measurement with the measuring class's name.
    void LogMeasurement(const char* className);
    VhMatrix DeviceColumns(const std::vector<int32_t>& patches) const;
};
