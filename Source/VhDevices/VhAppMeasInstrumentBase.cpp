#include "VhAppMeasInstrumentBase.h"

#include "VhCommandNames.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhMeasDevice.h"
#include "VhVector.h"

#include <cstdlib>

namespace
{
// The answer buffer of the instruments' numeric answers.
constexpr int32_t kInstrumentAnswerSize = 10;

constexpr const char* kInstrumentModeNames[] = {"MeasureModePatchRow", "MeasureModePatchColumn",
                                                "MeasureModeScanRow", "MeasureModeScanColumn"};
} // namespace

void VhAppMeasInstrumentBase::SendMeasureModes()
{
    SendToWindow(VhSupportsCommand, VhMeasureWinMode, VhString(""), -1);
    for (int32_t mode = ModePatchRow; mode <= ModeScanColumn; ++mode)
        SendToWindow(VhSupportsCommand, VhMeasureWinMode, VhString(kInstrumentModeNames[mode]),
                     mode);
}

int32_t VhAppMeasInstrumentBase::QueryDeviceNumber(const char* key, const char* value)
{
    char answer[kInstrumentAnswerSize] = {};
    m_Device->Query(key, value, answer, kInstrumentAnswerSize);
    answer[kInstrumentAnswerSize - 1] = 0;
    return static_cast<int32_t>(std::atol(answer));
}

std::vector<int32_t> VhAppMeasInstrumentBase::GetStripPatches(int32_t current)
{
    const int32_t ln = GetLineLength();
    std::vector<int32_t> patches;
    if (ln > 0 && MapMeasureMode(ModeScanColumn) == m_MeasureMode)
    {
        if (current / ln + 1 <= 0)
            throw VhError(VhMathErr,
                          VhString::Format("no crosswise strip for patch %d", current).CStr(),
                          __FILE__, __LINE__);
        const int32_t lines = GetLineCount();
        for (int32_t k = 0; k < lines; ++k)
            patches.push_back(current % ln + k * ln);
    }
    else if (ln > 0)
    {
        for (int32_t k = 0; k < ln; ++k)
            patches.push_back(ln * (current / ln) + k);
    }
    while (!patches.empty() && patches.back() >= PatchCount())
        patches.pop_back();
    if (patches.empty())
        throw VhError(VhIndexError, VhString::Format("patch %d has no strip", current).CStr(),
                      __FILE__, __LINE__);
    return patches;
}

VhMatrix VhAppMeasInstrumentBase::DeviceColumns(const std::vector<int32_t>& patches) const
{
    VhMatrix columns(m_DeviceValues.GetRows(), static_cast<int32_t>(patches.size()),
                     m_DeviceValues.GetType());
    for (size_t k = 0; k < patches.size(); ++k)
        columns.SetColumn(static_cast<int32_t>(k), m_DeviceValues.GetColumn(patches[k]));
    return columns;
}

VhMatrix VhAppMeasInstrumentBase::ReadStripReadings(bool selectSamples)
{
    std::vector<VhVector> readings;
    while (static_cast<int32_t>(readings.size()) <= PatchCount())
    {
        if (selectSamples)
        {
            char answer[kInstrumentAnswerSize] = {};
            m_Device->Query("GetStripData",
                            VhString::Format("%d", static_cast<int32_t>(readings.size())).CStr(),
                            answer, kInstrumentAnswerSize);
        }
        VhVector reading;
        m_Device->Measure(reading);
        if (reading.GetSize() == 0) break;
        readings.push_back(reading);
    }
    if (readings.empty()) return VhMatrix();
    VhMatrix measured(readings.front().GetSize(), static_cast<int32_t>(readings.size()),
                      readings.front().GetType());
    for (size_t j = 0; j < readings.size(); ++j)
        measured.SetColumn(static_cast<int32_t>(j), readings[j]);
    return measured;
}

void VhAppMeasInstrumentBase::MeasurePatch()
{
    if (!m_Device) OpenDevice();
    if (!m_Device) return;
    MeasureCurrentPatch();
}

void VhAppMeasInstrumentBase::MeasureCurrentPatch()
{
    const int32_t patch = m_CurrentPatch;
    VhVector color = m_DeviceValues.GetColumn(patch);
    const VhMatrix expected(color);
    m_Device->SetPatchColor(color);
    m_Device->Measure(color);
    if (color.GetSize() == 0)
        throw VhError(VhNoMeasurementData,
                      VhString::Format("no reading for patch %d", patch).CStr(), __FILE__,
                      __LINE__);
    StorePatchMeasurement(patch, color);
    if (EvaluateMeasurement(expected, VhMatrix(color), GetPatchIndexList(patch)))
        IncActColor(false);
    UpdateDisplay();
}

void VhAppMeasInstrumentBase::LogMeasurement(const char* className)
{
    VhDebugPrintf(0, "%s::DoMeasurement -> Measuring mode %s, index %s", className,
                  GetMeasureModeName(m_MeasureMode).CStr(),
                  GetPatchLabel(m_CurrentPatch, 3).CStr());
}
