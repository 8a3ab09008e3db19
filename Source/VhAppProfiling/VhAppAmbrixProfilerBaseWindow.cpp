/*
 * Prepares printed-chart data for a profiler and passes the finished job to the batch queue. A
 * derived window opens through OpenWithPanes, fills its two matrices and their panes with
 * LoadPaneData, copies them into a profiler with SetProfilerMatrices, then gives that profiler
 * away in RunProfiler. Nothing is computed here.
 */
#include "VhAppAmbrixProfilerBaseWindow.h"

#include "VhAppColorFrame.h"
#include "VhAppWindowTools.h"
#include "VhBatchJobQueue.h"
#include "VhColorData.h"
#include "VhCommandNames.h"
#include "VhError.h"
#include "VhVectorDataSet.h"

#include <algorithm>

VhAppAmbrixProfilerBaseWindow::VhAppAmbrixProfilerBaseWindow(int32_t refPaneId, int32_t measPaneId)
    : VhCommObject(0, true), m_RefPane(0, refPaneId, 0), m_MeasPane(0, measPaneId, 0),
      m_RefPaneId(refPaneId), m_MeasPaneId(measPaneId)
{
    SetPartner(GetHandle());
}

int32_t VhAppAmbrixProfilerBaseWindow::HandleMessage(const VhCommMessage& message)
{
    if (message.GetCommand() == VhCloseWindow) CloseWindow();
    return 0;
}

void VhAppAmbrixProfilerBaseWindow::OpenWithPanes(int32_t openCommand)
{
    // The constructor made both panes with owner 0. They get the window's handle here, before the
    // open command goes out.
    m_RefPane.Bind(GetHandle(), m_RefPaneId, 0);
    m_MeasPane.Bind(GetHandle(), m_MeasPaneId, 0);
    SendToUI(VhCommMessage(openCommand, 0, GetHandle()));
}

void VhAppAmbrixProfilerBaseWindow::RunProfiler(VhProfilerRef profiler, const VhFileSpec& target,
                                                int32_t profileFormat, int32_t options)
{
    VhBatchJobQueue* queue = VhGetBatchJobQueue();
    if (!queue)
    {
        // Without a batch profiler nothing would compute the job: say so instead of dropping it.
        VhFreeVhProfilerRef(profiler);
        VH_THROW_MSG(VhNotFound, "There is no batch profiler to compute the profile");
    }
    try
    {
        // Opened before the job is added. If opening throws, the queue has not taken the profiler
        // yet, so it is freed here before the error goes on.
        queue->OpenWindow();
    }
    catch (...)
    {
        VhFreeVhProfilerRef(profiler);
        throw;
    }
    // Outside the try block on purpose: from this call on the queue owns the profiler, and freeing
    // it here after a throw could free it twice.
    queue->AddJob(profiler, target, profileFormat, options, 0);
}

void VhAppAmbrixProfilerBaseWindow::CloseWindow()
{
    VhCloseWindowModel(this);
}

void VhAppAmbrixProfilerBaseWindow::SendToWindow(int32_t command, int32_t value1,
                                                 const VhString& text, int32_t value2)
{
    SendToUI(VhCommMessage(command, GetPartner(), value1, text, value2));
}

void VhAppAmbrixProfilerBaseWindow::LoadPaneData(VhMatrix& data, VhAppColorFrame& pane,
                                                 const VhFileSpec& spec, VhColorType type,
                                                 const VhMatrix* device,
                                                 const std::function<void(const VhMatrix&)>& check)
{
    // Loaded and checked in a local matrix, so a read error or a refusing check leaves both the
    // old data and the pane untouched.
    VhMatrix loaded;
    VhLoadColorData(loaded, spec, type, device, nullptr);
    if (check) check(loaded);
    data = loaded;
    pane.SetData(data, 0);
    pane.Send();
}

void VhAppAmbrixProfilerBaseWindow::SetProfilerMatrices(VhProfilerRef profiler,
                                                        const VhMatrix& device,
                                                        const VhMatrix& measured)
{
    VhVectorDataSet deviceSet{};
    VhVectorDataSet measuredSet{};
    VhInitVectorDataSetFromMatrix(&deviceSet, &device);
    VhInitVectorDataSetFromMatrix(&measuredSet, &measured);
    VhSetProfilerData(profiler, std::max(device.GetCols(), measured.GetCols()), &deviceSet,
                      &measuredSet);
}
