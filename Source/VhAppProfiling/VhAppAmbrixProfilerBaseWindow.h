#pragma once

#include "AmbriskEngineApi.h"
#include "VhAppColorFrame.h"
#include "VhAppWindowTools.h"
#include "VhColorType.h"
#include "VhCommObject.h"
#include "VhFileSpec.h"
#include "VhMatrix.h"

#include <cstdint>
#include <functional>

// The windows that re-compute a profile from a printed chart: they never compute themselves but
// hand a prepared profiler to the batch queue. The windows keep the class name "VhCommObject";
// the partner handle is their own and addresses every message they send.
class VhAppAmbrixProfilerBaseWindow : public VhCommObject
{
public:
    // The ids of the window's panes of the chart's reference and measured values.
    VhAppAmbrixProfilerBaseWindow(int32_t refPaneId, int32_t measPaneId);

    // Opens the batch window and queues the job; the queue owns the profiler from the call on,
    // also when there is no queue to take it (the profiler is freed and the save refused).
    virtual void RunProfiler(VhProfilerRef profiler, const VhFileSpec& target,
                             int32_t profileFormat, int32_t options);
    // The close; the windows handle their other commands themselves.
    int32_t HandleMessage(const VhCommMessage& message) override;
    // "VhCloseWindow" to the window, then the window's reference goes.
    virtual void CloseWindow();

    const VhMatrix& GetRefData() const { return m_RefData; }
    const VhMatrix& GetMeasData() const { return m_MeasData; }

protected:
    // Binds the panes and asks the user interface to open the window with the command.
    void OpenWithPanes(int32_t openCommand);
    void SendToWindow(int32_t command, int32_t value1, const VhString& text, int32_t value2 = 0);
    // The chart file's colours of the type into the matrix and its pane; device values (may be
    // null) are converted when the file is a profile. The check (may be empty) sees the colours
    // first and refuses them by throwing. The matrix keeps its data on an error.
    static void LoadPaneData(VhMatrix& data, VhAppColorFrame& pane, const VhFileSpec& spec,
                             VhColorType type, const VhMatrix* device,
                             const std::function<void(const VhMatrix&)>& check = {});
    // The data sets of both matrices; the sample count is the larger column count.
    static void SetProfilerMatrices(VhProfilerRef profiler, const VhMatrix& device,
                                    const VhMatrix& measured);

    VhMatrix m_RefData;
    VhMatrix m_MeasData;
    VhAppColorFrame m_RefPane;
    VhAppColorFrame m_MeasPane;

private:
    int32_t m_RefPaneId;
    int32_t m_MeasPaneId;
};

// The dispatcher's opening of a window of type W: the only reference is the window's own,
// released when it closes or when opening fails.
template <class W> void VhOpenAmbrixProfilerWindow(const VhCommMessage&)
{
    VhOpenWindowModel(new W(), [](W& window) { window.OpenWindow(); });
}
