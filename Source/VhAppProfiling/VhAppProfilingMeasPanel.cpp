/*
 * Runs the measurement of the chosen chart and turns the result into chart text and files.
 * Activating the page opens the device window and hands it the chart; the values stay with the
 * device until CanDeActivate or SaveToChosenFile fetches them into the job. Leaving the page
 * stores them as a temporary file, which the job remembers so that the saving page can replace it.
 * m_HasWindow records whether the device may be asked at all.
 */
#include "VhAppProfilingMeasPanel.h"

#include "VhAppProfilingGuide.h"
#include "VhColorChart.h"
#include "VhCommandNames.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhMessageCollector.h"
#include "VhObjectPtr.h"
#include "VhSafeSave.h"

namespace
{
constexpr int32_t MeasPanelId = 11070;

void WriteText(const VhString& path, const VhString& text)
{
    VhSafeSave save;
    save.Open(path, path);
    save.Write(text.CStr(), size_t(text.Length()), path);
    save.Commit(path);
}
} // namespace

VhString VhProfilingChartText(const VhProfilingJob& job, const VhString& instrument)
{
    VhColorChart chart;
    chart.SetKeyword("LGOROWLENGTH", VhString::Format("%d", job.referenceRowLength));
    chart.SetKeyword("PURPOSE", VhString::Format("%d", job.task));
    chart.SetKeyword("INSTRUMENT", instrument);
    chart.AppendData(job.measuredValues);
    chart.AppendData(job.deviceValues);
    return chart.WriteToString();
}

// Columns are patches. First values of 52, -1 and 0 count as 2, since zero is a valid reading.
int32_t VhMeasuredPatchCount(const VhMatrix& measured)
{
    int32_t count = 0;
    for (int32_t i = 0; i < measured.GetCols(); ++i)
        if (measured.GetRows() > 0 && measured.GetColumn(i).Get(0) >= 0) ++count;
    return count;
}

VhAppProfilingMeasPanel::VhAppProfilingMeasPanel(VhAppProfilingGuide* guide, VhProfilingJob* job)
    : VhAppProfilingPanel(guide, MeasPanelId, job)
{
}

void VhAppProfilingMeasPanel::Activate()
{
    // Activating a page that is already active skips this block, so it neither opens a second
    // window nor clears the job's values.
    if (!m_Active)
    {
        VhMeasuringDevices& devices = Seams().Devices();
        if (!devices.OpenMeasWindow(GetPartner()))
            VH_THROW_MSG(VhMeasDeviceNotFound, "No measuring device could be opened");
        m_HasWindow = true;
        VhDebugPrintf(0, "VhAppProfilingMeasPanel::Activate -> Using device %s\n",
                      devices.GetDeviceName().CStr());
        // The chart takes the earlier values along before the job's copy is cleared two steps
        // below; the other order would lose a partial measurement.
        const VhColorChart chart(m_Job->deviceValues, m_Job->measuredValues, nullptr);
        devices.StartChart(chart, m_Job->referenceRowLength);
        m_Job->measuredValues = VhMatrix();
    }
    VhAppProfilingPanel::Activate();
}

void VhAppProfilingMeasPanel::Refresh() {}

void VhAppProfilingMeasPanel::Deactivate()
{
    VhAppProfilingPanel::Deactivate();
    // Also reached without a window, for example when opening it failed; the flag keeps the close
    // call paired with a successful open.
    if (!m_HasWindow) return;
    m_HasWindow = false;
    Seams().Devices().CloseMeasWindow();
}

bool VhAppProfilingMeasPanel::CanDeActivate(bool forward)
{
    if (!m_HasWindow) return true;
    VhMeasuringDevices& devices = Seams().Devices();
    m_Job->measuredValues = devices.GetMeasurement();
    const int32_t measured = VhMeasuredPatchCount(m_Job->measuredValues);
    // With 99 of 100 patches measured, going forward is refused, while going back stores the 99.
    // The job already holds the fetched values in both cases.
    if (forward && measured < m_Job->deviceValues.GetCols())
    {
        Alert("Measurement not complete.");
        VhDebugPrintf(0, "VhAppProfilingMeasPanel::CanDeActivate -> %s\n",
                      "Measurement not complete");
        return false;
    }
    // With no patch measured there is nothing worth a file.
    if (measured == 0) return true;
    const VhString fileName =
        VhString("Temp ") + Seams().Now().ToFileString(false) + VhString(".txt");
    const VhString name = VhStoreProfilingFile(
        VhMeasurementDataFolder, fileName, VhProfilingChartText(*m_Job, devices.GetDeviceName()));
    m_Job->sampleFiles.AddFile(name);
    m_Job->temporaryMeasurementName = name;
    // Makes the saving page write the final measurement and delete this temporary one before it
    // computes.
    m_Job->measurementSaved = false;
    return true;
}

void VhAppProfilingMeasPanel::SaveToChosenFile()
{
    VhString path;
    {
        VhObjectPtr<VhMessageCollector> collector(new VhMessageCollector(), true);
        SendText(VhSelectSaveFile,
                 VhString("Select destination file\tUntitled.txt\tText Files (*.txt)|*.txt"),
                 collector->GetHandle());
        if (collector->GetCount() > 0) path = collector->GetMessage(0).GetText();
    }
    // No answer, or an empty one, means no file was chosen.
    if (path.IsEmpty()) return;
    // Without an open window the values already in the job are written, with an empty instrument
    // name.
    VhMeasuringDevices* devices = m_HasWindow ? &Seams().Devices() : nullptr;
    if (devices) m_Job->measuredValues = devices->GetMeasurement();
    VhColorChart chart(m_Job->deviceValues, m_Job->measuredValues, nullptr);
    chart.SetKeyword("INSTRUMENT", devices ? devices->GetDeviceName() : VhString(""));
    WriteText(path, chart.WriteToString());
}

int32_t VhAppProfilingMeasPanel::HandleMessage(const VhCommMessage& message)
{
    switch (message.GetCommand())
    {
    case VhMeasureWinActivate:
        if (message.GetValue1() != 0)
            Activate();
        else
            Deactivate();
        break;
    case VhProfilingSaveMeasurementData:
        SaveToChosenFile();
        break;
    default:
        break;
    }
    return 0;
}
