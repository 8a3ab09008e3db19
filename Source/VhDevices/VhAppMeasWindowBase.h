#pragma once

#include "VhColorChart.h"
#include "VhCommObject.h"
#include "VhMatrix.h"
#include "VhRefArray.h"
#include "VhString.h"

#include <cstdint>
#include <vector>

class VhMeasDevice;

// What the measuring window knows of one patch.
struct PatchStatus
{
    int32_t index = -1;
    // From the evaluation against a profile; -1 = none.
    double difference = -1.0;
    bool measured = false;
    int32_t row = -1;
    int32_t column = -1;
    VhString text;
};

// The patch status list of a measuring window, one record per patch in patch order.
class PatchInfoHandler
{
public:
    void Add(int32_t index, double difference, int32_t row, int32_t column, const VhString& text);
    int32_t GetCount() const { return static_cast<int32_t>(m_Records.size()); }
    // VhIndexError outside the list.
    PatchStatus& At(int32_t index);
    // False outside the list.
    bool IsMeasured(int32_t index) const;
    // The first record not measured; -1 when there is none.
    int32_t GetUnmeasuredStripNr() const;
    // The indices of the records whose difference is at least the threshold, or below it.
    void SelectByDifference(VhRefArray<int32_t>& indices, double threshold, bool below) const;
    void RemoveAll();

private:
    std::vector<PatchStatus> m_Records;
};

// A translated text used as a printf format: the translation only when its conversions are the
// key's, in order, so that a faulty translation cannot read arguments that are not there.
VhString VhTranslateFormat(const VhString& key);
// A translated text whose "%1" stands for the number, formatted as "%d"; a translation with other
// conversions than the key's gives way to the key.
VhString VhTranslateNumbered(const VhString& key, int32_t number);

// The engine model of a measuring window: the chart being measured, the status of every patch,
// the patch to measure next and the device, all spoken to the window by messages. Instrument
// classes derive from the reflective window and replace the measuring.
//
// Ownership: whoever made the model holds one reference; Close ends the window (1101, then 4106
// to the owner with owner flag bit 1) and gives that reference back. A caller that reads the model
// after closing it retains it first. A second Close does nothing.
class VhAppMeasWindowBase : public VhCommObject
{
public:
    // Owner flag bit 0: stay open when every patch is measured; bit 1: send 4106 on close.
    static constexpr int32_t OwnerKeepOpen = 1;
    static constexpr int32_t OwnerNotifyEnd = 2;

    VhAppMeasWindowBase();
    ~VhAppMeasWindowBase() override;

    VH_CAST_CLASS(VhAppMeasWindowBase, VhCommObject)
    int32_t HandleMessage(const VhCommMessage& message) override;

    virtual void Init(VhMeasDevice* presetDevice);
    virtual void Close();
    virtual void SetOwner(int32_t flags, int32_t handle);
    virtual void SetChart(const VhColorChart& chart, int32_t rowLength);
    virtual VhMatrix GetMeasurements();
    virtual void ClearMeasurements();
    virtual bool IsComplete();
    // Clears the complete flag when a patch is unmeasured.
    virtual int32_t GetMeasuredCount();
    virtual bool IsPatchMeasured(int32_t index);
    virtual double GetPatchDifference(int32_t index);
    virtual void SetDeviceName(const VhString& name);
    virtual VhMeasDevice* GetDevice();
    virtual VhMeasDevice* OpenDeviceSilently();
    // Never throws: a failure is shown to the user and leaves no device.
    virtual VhMeasDevice* OpenDevice();
    virtual void CloseDevice();
    virtual VhString GetDeviceName();
    virtual VhString GetPatchText(int32_t index);
    virtual VhString GetPatchLabel(int32_t index, int32_t kind);
    virtual void StartMeasuring();
    // ResetMarks, and the system may sleep again.
    virtual void StopMeasuring();
    // No patch marked in its window, and no current patch.
    virtual void ResetMarks();
    virtual void PositionDevice(const VhString& text);
    virtual void ShowCurrentColor();
    virtual void DoMeasurement();

    int32_t GetCurrentPatch() const { return m_CurrentPatch; }
    void SetCurrentPatch(int32_t patch) { m_CurrentPatch = patch; }
    const VhMatrix& GetDeviceValues() const { return m_DeviceValues; }
    const VhColorChart& GetChart() const { return m_Chart; }
    int32_t GetRowLength() const { return m_RowLength; }
    int32_t GetOwnerFlags() const { return m_OwnerFlags; }
    bool IsClosed() const { return m_Closed; }

protected:
    // The idle tick of the window base: at the end of the chart stop and, unless kept open, close.
    void HandleIdleTick();
    // Sends to the window this model speaks for.
    void SendToWindow(int32_t command, int32_t value1, const VhString& text, int32_t value2 = 0);
    void SendLog(const VhString& text);

    VhMeasDevice* m_Device = nullptr;
    VhMeasDevice* m_PresetDevice = nullptr;
    int32_t m_CurrentPatch = -1;
    int32_t m_PartPosition = 0;
    VhMatrix m_DeviceValues;
    VhMatrix m_Measurements;
    VhString m_DeviceNameText;
    int32_t m_RowLength = 0;
    int32_t m_OwnerFlags = 0;
    int32_t m_OwnerHandle = 0;
    bool m_Complete = false;
    VhColorChart m_Chart;
    PatchInfoHandler m_PatchInfo;

private:
    bool m_Closed = false;
};
