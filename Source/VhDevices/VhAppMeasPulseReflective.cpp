#include "VhAppMeasPulseReflective.h"

#include "VhCommandNames.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhLanguage.h"
#include "VhMeasDevice.h"
#include "VhMessageCollector.h"
#include "VhVector.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{
// Every answer of the Pulse is read into a buffer of this size.
constexpr int32_t kPulseAnswerSize = 8192;
// The battery level below which the user is warned; one level is a quarter of the charge.
constexpr int32_t kPulseLowBattery = 2;
constexpr int32_t kPulseBatteryStep = 25;
constexpr const char* kPulseStripSeparators = "\n\r\t ,";
constexpr const char* kPulseFieldSeparators = " \n\r";

int32_t PulseNumber(const VhString& text)
{
    return static_cast<int32_t>(std::atol(text.CStr()));
}
} // namespace

VhString VhAppMeasPulseReflective::SendCommand(const char* key, const VhString& value)
{
    if (!m_Device) return VhString("");
    std::vector<char> answer(kPulseAnswerSize, 0);
    try
    {
        m_Device->Query(key, value.CStr(), answer.data(), kPulseAnswerSize);
    }
    catch (const VhError& error)
    {
        if (error.GetCode() != VhMeasDeviceNotFound) throw;
        // Other holders of the shared device see it closed for this moment.
        VhDebugPrintf(0, "VhAppMeasPulseReflective: reconnecting after '%s'", error.GetText());
        m_Synchronised = false;
        m_Device->Close();
        m_Device->Open();
        std::fill(answer.begin(), answer.end(), 0);
        m_Device->Query(key, value.CStr(), answer.data(), kPulseAnswerSize);
    }
    answer.back() = 0;
    return VhString(answer.data());
}

int32_t VhAppMeasPulseReflective::GetBatteryLevel()
{
    return PulseNumber(SendCommand("BatteryStatus", VhString("6")));
}

void VhAppMeasPulseReflective::PrepareOpenedDevice()
{
    if (!m_Device) return;
    const int32_t level = GetBatteryLevel();
    if (level < kPulseLowBattery)
        SendToUI(VhCommMessage(
            VhShowAlert, 0, 0,
            VhString::Format(VhTranslateFormat("Battery charge low! (<= %d%%)").CStr(),
                             level * kPulseBatteryStep),
            0));
    m_Device->SetMode(5);
}

void VhAppMeasPulseReflective::SendLength(int32_t count)
{
    // The instrument reads the number left-aligned in two places.
    SendCommand("SendReceive", VhString::Format("000%-2dDS", count));
}

void VhAppMeasPulseReflective::Init(VhMeasDevice* presetDevice)
{
    VhAppMeasReflectiveBase::Init(presetDevice);
    m_Synchronised = false;
    SendToWindow(VhMeasureWinShowStatus, 0, VhString("Initializing..."));
    SendToWindow(VhSupportsCommand, VhMeasureWinManualSelection, VhString("1"));
    SendToWindow(VhSupportsCommand, VhMeasureWinIgnoreTID, VhString("1"));
    SendToWindow(VhMeasureWinIgnoreTID, m_IgnoreTargetId ? 1 : 0, VhString(""));
}

void VhAppMeasPulseReflective::SetChart(const VhColorChart& chart, int32_t rowLength)
{
    VhAppMeasReflectiveBase::SetChart(chart, rowLength);
    if (m_IgnoreTargetId) SendLength(GetLineCount());
}

void VhAppMeasPulseReflective::SendMeasureModes()
{
    static constexpr const char* kPulseModeNames[] = {
        "MeasureModePatchRow", "MeasureModePatchColumn", "MeasureModeScanRow"};
    SendToWindow(VhSupportsCommand, VhMeasureWinMode, VhString(""), -1);
    for (int32_t mode = ModePatchRow; mode <= ModeScanRow; ++mode)
        SendToWindow(VhSupportsCommand, VhMeasureWinMode, VhString(kPulseModeNames[mode]), mode);
}

int32_t VhAppMeasPulseReflective::HandleMessage(const VhCommMessage& message)
{
    switch (message.GetCommand())
    {
    case VhIdleMessage:
        StartSinglePatchChart(message);
        return VhAppMeasReflectiveBase::HandleMessage(message);
    case VhColorSelection:
        ResumePolling();
        if (!m_IgnoreTargetId || message.GetValue2() != 1 || message.GetValue1() == -1) return 0;
        if (PatchCount() > 0)
            SendToWindow(VhMeasureWinComplete, 0, VhString(""), IsCMYKChart() ? 1 : 0);
        m_CurrentPatch = message.GetValue1();
        UpdateMarks();
        return 0;
    case VhMeasureWinSelectedStrip:
        ResumePolling();
        if (!m_IgnoreTargetId) return 0;
        m_SelectedStrip = message.GetValue1();
        MarkSelectedStrip();
        return 0;
    case VhMeasureWinIgnoreTID:
        ResumePolling();
        m_IgnoreTargetId = message.GetValue1() != 0;
        if (m_IgnoreTargetId) SendLength(GetLineCount());
        return 0;
    default:
        return VhAppMeasReflectiveBase::HandleMessage(message);
    }
}

bool VhAppMeasPulseReflective::GetTargetDefinition(int32_t* total, int32_t* stripLength)
{
    const VhString answer = SendCommand("SendTargetDefinition", VhString(""));
    if (answer.IsEmpty()) return false;
    const auto field = [&answer](const char* name)
    {
        const int32_t at = answer.Find(name);
        if (at < 0)
            throw VhError(VhMeasureUnexpectedReply,
                          VhString::Format("target definition without '%s'", name).CStr(), __FILE__,
                          __LINE__);
        int32_t position = answer.FindChar(':', at) + 1;
        return PulseNumber(answer.NextToken(position, false, kPulseFieldSeparators));
    };
    if (stripLength) *stripLength = field("Strip Length:");
    if (total) *total = field("Total Patches:");
    return true;
}

bool VhAppMeasPulseReflective::MatchesTarget(int32_t total, int32_t stripLength)
{
    const int32_t ln = GetLineLength();
    if (ln <= 0) return false;
    const int32_t patches = PatchCount();
    const int32_t lines = patches / ln;
    if (ln == 1 && total < stripLength && total == patches) return true;
    return stripLength == lines && lines * (ln - 1) < total && total <= lines * ln;
}

bool VhAppMeasPulseReflective::AskUser(const char* question)
{
    VhMessageCollector collector;
    SendToUI(VhCommMessage(VhAskYesNo, 0, collector.GetHandle(), VhString(question), 0));
    return collector.GetCount() > 0 && collector.GetMessage(0).GetValue1() != 0;
}

void VhAppMeasPulseReflective::CheckStoredData()
{
    int32_t total = 0;
    int32_t stripLength = 0;
    if (GetTargetDefinition(&total, &stripLength) && MatchesTarget(total, stripLength))
    {
        if (AskUser("The instrument contains strip data from a previous measurement. "
                    "Synchronize measurement data?"))
        {
            m_TargetIdVerified = true;
            m_Synchronising = true;
        }
        else
        {
            SendCommand("ClearStripData", VhString(""));
            m_Synchronising = false;
        }
    }
    else
        SendCommand("ClearStripData", VhString(""));
    if (PulseNumber(SendCommand("Spots", VhString(""))) > 0 &&
        AskUser("The instrument contains spot data from a previous measurement. Throw Away?"))
        SendCommand("ClearSpotData", VhString(""));
    if (m_IgnoreTargetId) SendLength(GridHeight());
}

void VhAppMeasPulseReflective::ReceiveListedStrips()
{
    const VhString answer = SendCommand("Strips", VhString(""));
    int32_t position = 0;
    const int32_t width = GridWidth();
    const int32_t height = GridHeight();
    while (true)
    {
        if (m_Synchronising)
            SendToUI(VhCommMessage(
                VhMeasureWinShowStatus, 0, 0,
                VhTranslateNumbered(VhString("Synchronizing strip %1"), m_CurrentPatch + 1), 0));
        const VhString token = answer.NextToken(position, false, kPulseStripSeparators);
        if (token.IsEmpty()) break;
        const int32_t f = PulseNumber(token);
        const int32_t s = IsColumnMajor() ? (height > 0 ? m_CurrentPatch / height : 0)
                                          : (width > 0 ? m_CurrentPatch % width : 0);
        m_CurrentPatch = s;
        if (m_IgnoreTargetId || f == 0) m_LastStrip = s;
        ReceiveStrip(f - 1);
        if (m_CurrentPatch == s)
        {
            IncActColor(false);
            UpdateDisplay();
        }
        if (m_CurrentPatch != f && f >= 1 && !m_IgnoreTargetId && !m_Synchronising &&
            m_CurrentPatch > 0)
            --m_CurrentPatch;
    }
}

void VhAppMeasPulseReflective::PollDevice()
{
    if (!m_Synchronised)
    {
        SendCommand("Sync", VhString(""));
        CheckStoredData();
    }
    if (!m_TargetIdVerified && !m_IgnoreTargetId && m_MeasureMode == ModeScanRow)
    {
        int32_t total = 0;
        int32_t stripLength = 0;
        if (!GetTargetDefinition(&total, &stripLength))
            SendToUI(VhCommMessage(VhMeasureWinShowStatus, 0, 0,
                                   VhTranslateText("Please measure TID", "Please measure TID"), 0));
        else if (MatchesTarget(total, stripLength))
            m_TargetIdVerified = true;
        else
        {
            SendToUI(VhCommMessage(VhMeasureWinShowWarning, 0, 0,
                                   VhTranslateText("Wrong TID!", "Wrong TID!"), 0));
            SendCommand("ClearStripData", VhString(""));
        }
    }
    const bool accepting = m_TargetIdVerified || m_IgnoreTargetId;
    if (m_MeasureMode == ModeScanRow && accepting) ReceiveListedStrips();
    if (m_MeasureMode == ModePatchRow || m_MeasureMode == ModePatchColumn)
    {
        const int32_t spots = PulseNumber(SendCommand("Spots", VhString("")));
        if (spots > 0) ReceiveSpots(spots);
    }
    if (m_MeasureMode == ModeScanRow && accepting)
    {
        if (m_Synchronising)
            m_CurrentPatch = 0;
        else if (!m_IgnoreTargetId && m_PatchInfo.GetUnmeasuredStripNr() >= 0)
            m_CurrentPatch = m_PatchInfo.GetUnmeasuredStripNr();
        m_CurrentPatch = std::clamp(m_CurrentPatch, 0, std::max(m_PatchInfo.GetCount() - 1, 0));
    }
    if (accepting && m_PatchInfo.GetUnmeasuredStripNr() >= 0)
    {
        UpdateMarks();
        UpdateGuidance();
    }
    m_Synchronised = true;
    m_Synchronising = false;
}

void VhAppMeasPulseReflective::ReceiveStrip(int32_t strip)
{
    if (!m_Device) return;
    SendToUI(VhCommMessage(VhMeasureWinShowStatus, 0, 0,
                           VhTranslateNumbered(VhString("Receiving strip %1"),
                                               (m_LastStrip != -1 ? m_LastStrip : strip) + 1),
                           0));
    SendCommand("GetStripData", VhString::Format("%d", strip + 1));
    const int32_t s = m_LastStrip != -1 ? m_LastStrip : strip;
    const int32_t width = GridWidth();
    const int32_t height = GridHeight();
    const bool columnMajor = IsColumnMajor();
    for (int32_t i = 0; i < height; ++i)
    {
        VhVector reading;
        m_Device->Measure(reading);
        if (reading.GetSize() == 0)
        {
            // The last strip of a chart may be short.
            if (s + 1 == width) continue;
            throw VhError(VhNoMeasurementData,
                          VhString::Format("strip %d has no reading %d", s + 1, i + 1).CStr(),
                          __FILE__, __LINE__);
        }
        StorePatchMeasurement(columnMajor ? s * height + i : s + i * width, reading);
    }
    if (m_IgnoreTargetId)
    {
        m_LastStrip = m_CurrentPatch;
        SendLength(height);
    }
    else
        m_LastStrip = -1;
    UpdateDisplay();
}

void VhAppMeasPulseReflective::ReceiveSpots(int32_t count)
{
    if (!m_Device) return;
    if (count == 1)
        SendToWindow(VhMeasureWinShowStatus, 0,
                     VhTranslateText("Receiving spot measurement", "Receiving spot measurement"));
    else
        SendToUI(VhCommMessage(
            VhMeasureWinShowStatus, 0, 0,
            VhTranslateNumbered(VhString("Receiving %1 spot measurements"), count), 0));
    VhVector reading;
    for (int32_t k = 0; k < count; ++k)
    {
        m_Device->SetPatchColor(reading);
        m_Device->Measure(reading);
        if (reading.GetSize() == 0)
            throw VhError(VhNoMeasurementData,
                          VhString::Format("spot %d gave no reading", k + 1).CStr(), __FILE__,
                          __LINE__);
        StorePatchMeasurement(m_CurrentPatch, reading);
        IncActColor(false);
        UpdateDisplay();
    }
    SendToWindow(VhMeasureWinShowStatus, 0, VhString(""));
}
