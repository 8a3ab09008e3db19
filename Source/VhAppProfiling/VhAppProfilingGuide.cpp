/*
 * Opens the printer profiling guide on its command and decides which pages can be reached from the
 * current one. The index functions take the page proposed by the base guide and move it past pages
 * that the current job skips. The job is shared with the panels by pointer, so a change of its
 * task or measuring flag alters the route at once. UpdateButtons must run after such a change, or
 * the tabs still show the old route.
 */
#include "VhAppProfilingGuide.h"

#include "VhAppProfilingCheckPanel.h"
#include "VhAppProfilingMeasPanel.h"
#include "VhAppProfilingSavePanel.h"
#include "VhAppProfilingSelectTargetPanel.h"
#include "VhAppProfilingSelectTaskPanel.h"
#include "VhAppProfilingSettingsPanel.h"
#include "VhAppWindowTools.h"
#include "VhCommandFactory.h"

namespace
{
constexpr int32_t OpenProfilingGuide = 11000;

void OpenGuide(const VhCommMessage&)
{
    VhAppProfilingGuide* guide = new VhAppProfilingGuide();
    try
    {
        guide->Start(OpenProfilingGuide);
    }
    catch (...)
    {
        // The window is open by now: it closes again with the model.
        VhCloseWindowModel(guide);
        throw;
    }
}

VhCommandRegistration g_GuideCommand(OpenProfilingGuide, &OpenGuide);
} // namespace

VhAppProfilingGuide::VhAppProfilingGuide() : m_Seams(VhGetProfilingSeams()) {}

void VhAppProfilingGuide::CreatePanels()
{
    // The order must match the page indices in the header, because NextIndex and PrevIndex compare
    // against them.
    AddPanel(new VhAppProfilingSelectTaskPanel(this, &m_Job));
    AddPanel(new VhAppProfilingSelectTargetPanel(this, &m_Job));
    AddPanel(new VhAppProfilingMeasPanel(this, &m_Job));
    AddPanel(new VhAppProfilingSettingsPanel(this, &m_Job));
    AddPanel(new VhAppProfilingSavePanel(this, &m_Job));
    AddPanel(new VhAppProfilingCheckPanel(this, &m_Job));
}

void VhAppProfilingGuide::UpdateButtons()
{
    VhAppGuide::UpdateButtons();
    const int32_t previous = PrevIndex();
    const int32_t next = NextIndex();
    for (int32_t i = 0; i <= m_Last; ++i)
        SendSupports(GetPanel(i)->GetPanelId(),
                     i == 0 || i == m_Current || i == previous || i == next);
}

void VhAppProfilingGuide::LoadSettings(VhDataBase& settings)
{
    VhAppGuide::LoadSettings(settings);
    m_Job.LoadSettings(settings);
    m_Job.LoadCharts();
}

void VhAppProfilingGuide::SaveSettings(VhDataBase& settings)
{
    VhAppGuide::SaveSettings(settings);
    m_Job.SaveSettings(settings);
}

int32_t VhAppProfilingGuide::NextIndex()
{
    // The tests build on each other: without measuring and with task 1, a proposed 2 becomes 3 and
    // then 4.
    int32_t index = VhAppGuide::NextIndex();
    if (m_Current == CheckPage) index = TaskPage;
    if (!m_Job.doMeasurement && index == MeasPage) ++index;
    if (m_Job.task == 1 && index == SettingsPage) ++index;
    return index;
}

int32_t VhAppProfilingGuide::PrevIndex()
{
    int32_t index = VhAppGuide::PrevIndex();
    // Settings is tested first, so with task 1 a proposed 3 drops to 2 and then to 1.
    if (m_Job.task == 1 && index == SettingsPage) --index;
    if (index == MeasPage) --index;
    return index;
}
