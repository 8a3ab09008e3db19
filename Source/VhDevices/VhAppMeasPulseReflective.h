#pragma once

#include "VhAppMeasHandheldReflective.h"

class VhString;

// The Pulse strip reader measures on its own and keeps its readings. The window never triggers:
// each idle tick copies the strips and spots the instrument holds into the chart, after checking
// the instrument's target definition against the chart unless the user switched that check off
// and chooses the strip by hand.
//
// Strips are grid columns: strip s holds s + i * W (row-major) or s * H + i (column-major).
class VhAppMeasPulseReflective : public VhAppMeasHandheldBase
{
public:
    int32_t HandleMessage(const VhCommMessage& message) override;
    void Init(VhMeasDevice* presetDevice) override;
    void SetChart(const VhColorChart& chart, int32_t rowLength) override;
    // The instrument measures by itself.
    void DoMeasurement() override {}
    void DoScanMeasurement() override {}
    // Errors pass on; the window core then waits for the user.
    void PollDevice() override;
    // Patches along and across, and strips along the grid columns only.
    void SendMeasureModes() override;

    // Copies one strip (from 0) of the instrument into the chart. VhNoMeasurementData for a
    // missing reading, except in the grid's last strip; the readings before stay stored. Without
    // a device, as ReceiveSpots, nothing happens.
    virtual void ReceiveStrip(int32_t strip);
    // Copies that many spot readings into the current and following patches.
    virtual void ReceiveSpots(int32_t count);
    // False when the instrument holds none; VhMeasureUnexpectedReply when a wanted field is
    // missing.
    virtual bool GetTargetDefinition(int32_t* total, int32_t* stripLength);
    virtual void CheckStoredData();
    virtual bool MatchesTarget(int32_t total, int32_t stripLength);
    // "" without a device. A lost connection (VhMeasDeviceNotFound) costs one reconnection of the
    // shared device and one more try; only the second failure is thrown.
    virtual VhString SendCommand(const char* key, const VhString& value);
    virtual int32_t GetBatteryLevel();

    bool IsTargetIdVerified() const { return m_TargetIdVerified; }
    bool IsSynchronising() const { return m_Synchronising; }
    bool IsTargetIdIgnored() const { return m_IgnoreTargetId; }
    bool IsSynchronised() const { return m_Synchronised; }
    int32_t GetLastStrip() const { return m_LastStrip; }

protected:
    const char* GetDefaultDeviceName() const override { return "Pulse"; }
    const char* GetMeasClassName() const override { return "VhAppMeasPulseReflective"; }
    // Battery warning, then the strip reading mode.
    void PrepareOpenedDevice() override;

private:
    // Tells the instrument a length of the chart while the target id is ignored.
    void SendLength(int32_t count);
    // A yes/no question to the user; true for yes.
    bool AskUser(const char* question);
    void ReceiveListedStrips();

    bool m_TargetIdVerified = false;
    bool m_Synchronising = false;
    bool m_IgnoreTargetId = true;
    bool m_Synchronised = false;
    int32_t m_LastStrip = -1;
};
