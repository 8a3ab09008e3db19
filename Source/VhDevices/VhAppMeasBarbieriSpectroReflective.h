#pragma once

#include "VhAppMeasReflectiveBase.h"
#include "VhThread.h"

#include <cstdint>

// The worker of a measuring-table run: its one call blocks in the table's plug-in until the page
// is measured or the run is cancelled. It uses the device it was started on and nothing else of
// the window.
class VhBarbieriMeasureThread : public VhThread
{
public:
    explicit VhBarbieriMeasureThread(VhMeasDevice* device) : m_Device(device) {}

    // Cancels the table's run, which makes the blocking call return, and requests the stop, so
    // that Stop waits no longer than its bound.
    void RequestStop() override;
    void Run() override;

private:
    VhMeasDevice* m_Device;
};

// The window of the barbieri Spectro LFP measuring table and of its smaller variant, the
// Spectropad: the table moves its head over a chart laid on it, page by page. The chart geometry
// is the process-wide chart definition; a page is measured in a worker thread while the idle tick
// collects progress, page changes and readings. Always in the strip mode along the lines.
//
// Ownership as the window base: Close gives the creator's reference back.
class VhAppMeasBarbieriSpectroReflective : public VhAppMeasReflectiveBase
{
public:
    static constexpr const char* kDefaultDeviceName = "barbieri Spectro LFP/Spectropad";
    static constexpr const char* kSpectropadName = "barbieri Spectropad";
    // Ids of the chart options in 4613, the same in both directions.
    enum TargetOption : int32_t
    {
        TargetCorners = 0,
        HeadPosition = 1,
        AutoPositioning = 2,
        Observer = 3,
        Illuminant = 4,
        MeasurementCondition = 5,
        ApertureSize = 6,
        RunAutoPositioning = 7,
        MarkerPositioning = 8,
        SetUpEnd = 9,
    };

    VhAppMeasBarbieriSpectroReflective();
    ~VhAppMeasBarbieriSpectroReflective() override;

    int32_t HandleMessage(const VhCommMessage& message) override;
    void Init(VhMeasDevice* presetDevice) override;
    // Failures stop measuring, tell the user and pass on.
    VhMeasDevice* OpenDevice() override;
    // Saves the chart definition and ends a run before the device is given back.
    void CloseDevice() override;
    void StartMeasuring() override;
    // Sets the chart named up on the table; the owner calls it after SetChart. VhArgErr when
    // neither the definition nor the grid gives the patches per page.
    void PositionDevice(const VhString& chartName) override;
    // A table run of the current page; a failure ends the run and warns.
    void DoMeasurement() override;
    void PollDevice() override;
    void SendMeasureModes() override;
    void MarkCurrentPatches() override;
    void UpdateDisplay() override;
    void UpdateGuidance() override;
    // Any mode is the strip mode along the lines.
    void SetMeasureMode(int32_t mode) override;
    // Takes the index in the table's order. VhUnexpectedErr without a grid.
    void StorePatchMeasurement(int32_t index, const VhVector& color) override;

    virtual bool IsButtonPressed();
    virtual void GetStepsPerMM(double* x, double* y);
    virtual void SetTargetCorners(const VhString& text);
    // Asks once; an empty answer is reported as it is.
    virtual void SendPosition();
    virtual void SetAutoPositioning(const VhString& text);
    virtual void SetMarkerPositioning(const VhString& text);
    // "-1" asks for the setting without changing or storing it.
    virtual void SetObserver(const VhString& text);
    virtual void SetIlluminant(const VhString& text);
    virtual void SetMeasurementCondition(const VhString& text);
    virtual void SetApertureSize(const VhString& text);
    // Sends the page's expected colours and starts the run's thread. VhUnexpectedErr without a
    // grid or current patch, VhIndexError for a page beyond the chart.
    virtual void StartTableMeasurement();
    // Reads the page's readings in full after a run and stores them.
    virtual void TransferPageMeasurements();
    virtual void SetCompletionShown(bool shown) { m_CompletionNotice = !shown; }
    virtual void StartStop(bool start);
    virtual bool IsSpectropad();

    VhBarbieriMeasureThread* GetMeasureThread() const { return m_MeasureThread; }
    int32_t GetPage() const { return m_Page; }
    int32_t GetPartPosition() const { return m_PartPosition; }
    const VhString& GetStatusText() const { return m_StatusText; }

private:
    // The device's answer; an empty value goes to the table as no value.
    VhString AskTable(const char* key, const VhString& value, int32_t size);
    void TellTable(const char* key, const VhString& value = VhString());
    // Ends the run's thread. False when it did not end within the bound: it keeps the device,
    // which the window then forgets without giving it back.
    bool EndMeasureThread();
    void SetTableOption(const char* key, const char* preferenceSuffix, int32_t id,
                        const VhString& text);
    void SetTableSwitch(const char* key, int32_t id, const VhString& text);
    void ApplyChartOptions(const VhString& text);
    void HandleTargetOption(int32_t id, const VhString& text);
    void HandleTableTick();
    void StoreLastReading();
    void SaveChartDefinition();

    VhBarbieriMeasureThread* m_MeasureThread = nullptr;
    VhString m_StatusText;
    int32_t m_Page = 0;
    bool m_CompletionNotice = true;
    int32_t m_LastMark[2] = {0, 0};
};
