#pragma once

#include "VhAppPanel.h"

#include <cstdint>

class VhAppProfilingGuide;
struct VhProfilingJob;
struct VhProfilingSeams;

// A page of the guided printer profiling: it works on the guide's profiling job.
class VhAppProfilingPanel : public VhAppPanel
{
public:
    VhAppProfilingPanel(VhAppProfilingGuide* guide, int32_t panelId, VhProfilingJob* job);

    VH_CAST_CLASS(VhAppProfilingPanel, VhAppPanel)
    // The page's show command, then its lists and values.
    void Activate() override;
    // Sends the page's lists and values.
    virtual void Refresh();

protected:
    VhAppProfilingGuide* ProfilingGuide() const;
    const VhProfilingSeams& Seams() const;
    // Command 1001 to the guide's window.
    void Alert(const char* text);
    void SendText(int32_t command, const VhString& text, int32_t value1 = 0, int32_t value2 = 0);
    void SendValue(int32_t command, int32_t value1, int32_t value2 = 0);

    VhProfilingJob* m_Job;
};

// "CMYK Printer" (0) or "RGB Printer" (1).
const char* VhProfileTypeName(int32_t profileType);
