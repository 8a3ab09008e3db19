/*
 * Drives the measuring instrument for the test window: opens the measuring window, binds it to the
 * current chart, takes over its readings and closes it again. StartMeasurement and
 * MeasurePaperWhite create and bind m_MeasWindow, TakeMeasurement copies its values into m_Chart,
 * and CloseMeasureWindow lets it go. m_MeasWindow may be null at any time between these calls, so
 * the methods test it first. m_InstrumentInfoPending makes the first reading after a start or an
 * instrument step record the device's details. The evaluation reference list is rebuilt whenever
 * the window or its chart changes hands.
 */
#include "VhAppPrtrTestWindow.h"

#include "VhAppColorWindow.h"
#include "VhAppMeasDevice.h"
#include "VhAppMeasReflectiveBase.h"
#include "VhAppMeasWindowFactory.h"
#include "VhAppWindowTools.h"
#include "VhColors.h"
#include "VhCommandNames.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhLanguage.h"
#include "VhMeasDevice.h"
#include "VhMeasDeviceMgr.h"
#include "VhProfileList.h"

#include <cstdlib>

namespace
{
constexpr uint32_t kMeasuringPrinterClass = VhFourCC("prtr");
// Opens (or shows again) the measuring window of a model: the window model itself leaves that to
// its owner when the owner keeps it open.
constexpr int32_t kMeasuringWindowOpen = 4600;
constexpr uint32_t kMeasuringProfileFlags = 1 | 16;
// The one 90-patch strip whose measurement repeats its first patch in patches 58 and 59.
constexpr int32_t kMeasuringZebraStripId = 5;
constexpr int32_t kMeasuringZebraPatches = 90;
// The one instrument that measures a strip file laid on its table, and the busy text meanwhile.
constexpr const char* kMeasuringTableName = "barbieri Spectro LFP/Spectropad";
constexpr const char* kMeasuringBusy = "BusyMessage";

// The instrument's answer to a string command, empty when it fails.
VhString MeasuringQuery(VhMeasDevice* device, const char* key)
{
    // The buffer is zeroed and one byte longer than the length passed on, so the answer stays
    // terminated even when it fills all 999 characters.
    char answer[1000] = {};
    try
    {
        device->Query(key, "", answer, 999);
    }
    catch (const VhError&)
    {
        return "";
    }
    return answer;
}

// Turns a failed creation into null, so callers have a single case to test.
VhAppMeasReflectiveBase* MeasuringMakeWindow(const VhString& instrument)
{
    try
    {
        return CreateMeasWindow(instrument);
    }
    catch (const VhError&)
    {
        return nullptr;
    }
}
} // namespace

// Binds the measuring window to the current chart and instrument. init marks a start requested by
// the user: it initialises the window again even if a device is open, and allows it to open the
// instrument. Any error closes the window instead of reaching the caller.
void VhAppPrtrTestWindow::StartMeasurement(bool init)
{
    try
    {
        if (m_MeasWindow) MeasurementChanged(false);
        m_InstrumentName = m_DeviceChooser->GetDeviceName();
        if (!m_MeasWindow) m_MeasWindow = MeasuringMakeWindow(m_InstrumentName);
        // Without a choice in the window the device manager's selection measures.
        if (m_MeasWindow && m_InstrumentName.IsEmpty())
            m_InstrumentName = m_MeasWindow->GetDeviceName();
        if (!m_MeasWindow || !m_DataWindow) return;
        m_MeasWindow->SetOwner(VhAppMeasWindowBase::OwnerKeepOpen, GetHandle());
        if (init || !m_MeasWindow->GetDevice()) m_MeasWindow->Init(nullptr);
        // Only a start the user asked for opens the instrument by itself.
        m_MeasWindow->SetAutoOpen(init);
        ShowMeasWindow();
        // Imported values survive a start; otherwise measuring begins with an empty set.
        if (!m_Imported) ClearMeasuredData();
        ListEvalReferences();
        SetEvalReference(m_EvalReference, false);
        // The chart is passed on after the evaluation profile is set, so the window has its
        // reference when it receives the patches.
        m_MeasWindow->SetChart(m_Chart, m_DataWindow->GetRowLength());
        SendWedgeToInstrument();
        m_Evaluation.SetKeyword("MeasurementDevice", m_InstrumentName);
        // The next TakeMeasurement will write the instrument keywords once for this start.
        m_InstrumentInfoPending = true;
        SendToWindow(VhMeasureWinShowStatus, 0,
                     VhTranslateText("eMeasurementStartedStr", "Measurement started"), 0);
    }
    catch (const VhError&)
    {
        CloseMeasureWindow();
    }
}

void VhAppPrtrTestWindow::SendWedgeToInstrument()
{
    if (!m_MeasWindow || m_InstrumentName != kMeasuringTableName || m_WedgeIndex < 0 ||
        m_WedgeIndex >= m_Wedges.GetCount())
        return;
    // The busy message goes off again also when the table refuses the strip.
    const VhUIMessageGuard busy(VhCommMessage(VhCustomCmd, GetHandle(), 1, kMeasuringBusy, 0),
                                VhCommMessage(VhCustomCmd, GetHandle(), 0, kMeasuringBusy, 0));
    // The strip is named by its file's base name, without folder or extension.
    m_MeasWindow->PositionDevice(VhFileSpec(m_Wedges.GetAt(m_WedgeIndex).file).GetBaseName());
}

void VhAppPrtrTestWindow::ShowMeasWindow()
{
    // Without an open device there is nothing to show, and no message is sent.
    if (m_MeasWindow && m_MeasWindow->GetDevice())
        SendToUI(
            VhCommMessage(kMeasuringWindowOpen, 0, m_MeasWindow->GetHandle(), VhString(""), 0));
}

// Takes the window's current readings into the chart, records the instrument's details if they are
// pending, and tells the user interface which functions the number and type of patches allow.
void VhAppPrtrTestWindow::TakeMeasurement()
{
    if (!m_MeasWindow || m_Closing) return;
    if (!m_InstrumentName.IsEmpty() && m_InstrumentInfoPending)
    {
        m_Chart.SetKeyword("INSTRUMENT", m_InstrumentName);
        m_Chart.SetKeyword("MEASUREMENT_SOURCE", m_InstrumentName);
        if (VhMeasDevice* device = m_MeasWindow->GetDevice())
        {
            m_Chart.SetKeyword("INSTRUMENTATION", MeasuringQuery(device, "Instrumentation"));
            m_Evaluation.SetKeyword("MeasurementDeviceInfo", "");
            // An instrument that fails to answer gives an empty string, which counts as not
            // supporting conditions.
            if (MeasuringQuery(device, "SupportsMeasurementConditions").Compare("1") == 0)
            {
                const VhString names = MeasuringQuery(device, "GetMeasurementConditionNames");
                const int32_t current =
                    std::atoi(MeasuringQuery(device, "GetMeasurementCondition").CStr());
                int32_t start = 0;
                // Skips as many tab-divided names as the current index says. With "M0\tM1\tM2" and
                // index 1, start moves from 0 to 3, the next tab is at 5, and the name is "M1". An
                // index beyond the list makes start -1, and no name is set.
                for (int32_t i = 0; i < current && start >= 0; ++i)
                {
                    start = names.FindChar('\t', start);
                    if (start >= 0) ++start;
                }
                if (start >= 0)
                {
                    const int32_t end = names.FindChar('\t', start);
                    // The last name has no tab after it; the length -1 then takes the rest of the
                    // text.
                    const VhString name = names.Mid(start, end < 0 ? -1 : end - start);
                    if (!name.IsEmpty()) m_Evaluation.SetKeyword("MeasurementDeviceInfo", name);
                }
            }
        }
        m_InstrumentInfoPending = false;
    }
    if (m_WedgeId == VhWedgeNone) SelectWedge(0, true);
    VhMatrix measured = m_MeasWindow->GetMeasurements();
    // The zebra strip's instrument leaves patches 58 and 59 to the first patch's reading.
    if (m_WedgeId == kMeasuringZebraStripId && measured.GetCols() == kMeasuringZebraPatches)
    {
        measured.SetColumn(58, measured.GetColumn(0));
        measured.SetColumn(59, measured.GetColumn(0));
    }
    m_Chart.AddData(measured, true);
    UpdateJobState();
    const int32_t n = measured.GetCols();
    const bool spectral = VhIsSpectralColorType(measured.GetType());
    // State 0 needs at least one spectral patch, state 1 any patch, and states 2 and 3 more than
    // one patch.
    SendToWindow(VhPrtrTestMeasureState, 0, "", spectral && n >= 1 ? 1 : 0);
    SendToWindow(VhPrtrTestMeasureState, 1, "", n >= 1 ? 1 : 0);
    SendToWindow(VhPrtrTestMeasureState, 2, "", n > 1 ? 1 : 0);
    SendToWindow(VhPrtrTestMeasureState, 3, "", n > 1 ? 1 : 0);
}

void VhAppPrtrTestWindow::CloseMeasureWindow()
{
    if (m_MeasWindow)
    {
        VhAppMeasReflectiveBase* window = m_MeasWindow;
        // The member is cleared before the window closes, so methods reached during closing see no
        // window and return early.
        m_MeasWindow = nullptr;
        window->ResetMarks();
        window->CloseDevice();
        window->Close();
    }
    ListEvalReferences();
}

// Rebuilds the list of reference profiles for the chart's colour type. The message index i equals
// the position in m_EvalReferences, so both have to be filled in step.
void VhAppPrtrTestWindow::ListEvalReferences()
{
    SendToWindow(VhPrtrTestEvalList, -1, "", 0);
    m_EvalReferences.RemoveAll();
    m_EvalReference = "";
    const VhColorType type = m_Chart.GetData(VhColorClassDevice).GetType();
    // References are of use only with measured values or with a device that can supply them;
    // otherwise the list stays empty and is reported as not offered.
    const bool offered = m_Chart.GetData(VhColorClassCIE).GetCols() > 0 ||
                         (m_MeasWindow && m_MeasWindow->GetDevice());
    if (offered)
    {
        VhProfileList profiles;
        VhProfileListMgr::Instance()->GetProfiles(&profiles, kMeasuringPrinterClass, type, 0, 0, 0,
                                                  0, kMeasuringProfileFlags, -1);
        for (int32_t i = 0; i < profiles.GetCount(); ++i)
        {
            const VhFileSpec file = profiles.GetAt(i);
            m_EvalReferences.Append(file);
            SendToWindow(VhPrtrTestEvalList, i, file.GetPath(), 0);
        }
        LoadEvalReference(type);
    }
    SendToWindow(VhPrtrTestEvalReference, offered ? 1 : 0, m_EvalReference, 0);
}

VhFileSpec VhAppPrtrTestWindow::FindEvalReferenceFile(const VhString& name) const
{
    const int32_t index = VhFindFileNameInList(m_EvalReferences, name);
    // An unknown name gives an empty file, which SetEvalReference takes as having no reference.
    return index < 0 ? VhFileSpec() : m_EvalReferences.GetAt(index);
}

// Chooses the profile the window judges against. apply also judges the existing readings again;
// callers that set a chart right afterwards pass false.
void VhAppPrtrTestWindow::SetEvalReference(const VhString& name, bool apply)
{
    const VhFileSpec file = FindEvalReferenceFile(name);
    SendToWindow(VhColorMarkColors, 0, "255 128 0", 0);
    if (m_MeasWindow)
    {
        m_MeasWindow->SetEvaluationProfile(file);
        if (apply) m_MeasWindow->EvaluateAllMeasurements();
    }
    // Callers pass m_EvalReference itself as name, so name must not be read after this assignment.
    m_EvalReference = file.HasFileName() ? file.GetFileName() : VhString("");
    if (m_EvalReference.IsEmpty()) SendToWindow(VhMeasureWinShowWarning, 0, "", 0);
}

// Selects the paper white wedge and binds a measuring window to it. An already open device is
// kept, and the instrument is never opened automatically here.
void VhAppPrtrTestWindow::MeasurePaperWhite()
{
    SelectWedge(VhWedgePaperWhite, true);
    if (!m_MeasWindow) m_MeasWindow = MeasuringMakeWindow(m_InstrumentName);
    if (m_MeasWindow)
    {
        m_MeasWindow->SetOwner(VhAppMeasWindowBase::OwnerKeepOpen, GetHandle());
        if (!m_MeasWindow->GetDevice()) m_MeasWindow->Init(nullptr);
        m_MeasWindow->SetAutoOpen(false);
        ShowMeasWindow();
        // The row length comes from the chart itself, as the data window is brought up only
        // afterwards.
        if (m_MeasWindow->GetDevice()) m_MeasWindow->SetChart(m_Chart, m_Chart.GetRowLength(true));
    }
    ShowDataWindow();
    SendSelectedWedge();
    SendReferenceInfo();
}

void VhAppPrtrTestWindow::InstrumentStep()
{
    if (VhMeasDeviceMgr::IsPseudoDevice(m_InstrumentName))
        SendToWindow(VhMeasureWinComplete, 0, "", 0);
    // The instrument's settings may have changed with this step, so its details are read again at
    // the next measurement.
    m_InstrumentInfoPending = true;
}
