#pragma once

#include "VhAppMeasInstrumentBase.h"

class VhError;

// The windows of the hand-held instruments, which the user moves from patch to patch or pulls
// along a strip and whose button starts each reading. The base opens the instrument, answers
// the button on the idle tick, measures and beeps; each class adds the dialogue of its
// instrument.
class VhAppMeasHandheldBase : public VhAppMeasInstrumentBase
{
public:
    VhAppMeasHandheldBase();

    // A chart of one patch starts on the first idle tick without a selection by the user.
    int32_t HandleMessage(const VhCommMessage& message) override;
    // Failures stop measuring, tell the user and pass on.
    VhMeasDevice* OpenDevice() override;
    // A VhError of the measurement gives the error beep and leaves the current patch.
    void DoMeasurement() override;
    // Polls the button: pressed, it measures. Without a device nothing happens.
    void PollDevice() override;

protected:
    // The name used when the window's device-name text is empty.
    virtual const char* GetDefaultDeviceName() const = 0;
    // The class name the debug lines carry.
    virtual const char* GetMeasClassName() const = 0;
    // The calibrate flag the device manager opens the instrument with.
    virtual bool CalibratesOnOpen() const { return true; }
    // Sets up the opened instrument before the measuring mode is given.
    virtual void PrepareOpenedDevice() {}
    // The order of the found message and the mode list.
    virtual bool SendsModesFirst() const { return false; }
    // Whether a failed opening still needs the user to be told.
    virtual bool AlertsOpenFailure(const VhError& error) const;
    // The mode that decides between patch and strip measuring.
    virtual int32_t GetScanDecisionMode() { return m_MeasureMode; }
    virtual void AfterScanMeasurement() {}
    // True when the one-patch start took the tick.
    bool StartSinglePatchChart(const VhCommMessage& message);
    // The strip along a line or across the lines, read after the empty trigger; with sendColors
    // every expected colour goes to the instrument first; with exact the strip needs one reading
    // per patch, no more.
    void MeasureLineStrip(bool sendColors, bool exact = false);
};

// eye-one: calibrated on every opening, a two-pass strip scan and a status light.
class VhAppMeasi1Reflective : public VhAppMeasHandheldBase
{
public:
    void Init(VhMeasDevice* presetDevice) override;
    VhMeasDevice* OpenDevice() override;
    void CloseDevice() override;
    void PollDevice() override;
    void DoScanMeasurement() override;
    // Takes the measuring mode saved for the device name now set.
    void LoadSavedMeasureMode() { LoadMeasureMode(); }

protected:
    const char* GetDefaultDeviceName() const override { return "eye-one"; }
    const char* GetMeasClassName() const override { return "VhAppMeasi1Reflective"; }
    bool CalibratesOnOpen() const override { return false; }
    void PrepareOpenedDevice() override;
    bool AlertsOpenFailure(const VhError& error) const override;
    void AfterScanMeasurement() override;

private:
    void RejectStrip();
};

// ColorMunki: the strip's colours go to the instrument before the trigger.
class VhAppMeasMunkiReflective : public VhAppMeasHandheldBase
{
public:
    void DoScanMeasurement() override { MeasureLineStrip(true); }

protected:
    const char* GetDefaultDeviceName() const override { return "ColorMunki"; }
    const char* GetMeasClassName() const override { return "VhAppMeasMunkiReflective"; }
    void PrepareOpenedDevice() override;
};

// Konica Minolta FD-7/5: the trigger alone starts the strip.
class VhAppMeasKMFDReflective : public VhAppMeasHandheldBase
{
public:
    void Init(VhMeasDevice* presetDevice) override;
    void DoScanMeasurement() override { MeasureLineStrip(false); }

protected:
    const char* GetDefaultDeviceName() const override { return "Konica Minolta FD-7/5"; }
    const char* GetMeasClassName() const override { return "VhAppMeasKMFDReflective"; }
};

// datacolor 1005: reports a scanned strip itself; its samples are read one by one and cleared.
class VhAppMeasDataColor1005Reflective : public VhAppMeasHandheldBase
{
public:
    int32_t HandleMessage(const VhCommMessage& message) override;
    void PollDevice() override;
    void DoScanMeasurement() override;

protected:
    const char* GetDefaultDeviceName() const override { return "datacolor 1005"; }
    const char* GetMeasClassName() const override { return "VhAppMeasDataColor1005Reflective"; }
    void PrepareOpenedDevice() override;
    bool SendsModesFirst() const override { return true; }
    int32_t GetScanDecisionMode() override { return MapMeasureMode(m_MeasureMode); }
};
