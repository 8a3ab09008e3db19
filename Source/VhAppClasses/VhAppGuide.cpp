/*
 * Runs a wizard: messages from the window become steps between panels, and the guide answers with
 * the index now shown and the state of its two buttons. Every change of page goes through GoTo,
 * which asks the old panel, swaps the two and falls back to the old one when the new one fails.
 * The step methods are virtual, so a derived guide can skip pages, and the buttons follow because
 * they are computed from the same methods. Closing saves the panel settings and gives up the
 * guide's own reference.
 */
#include "VhAppGuide.h"

#include "VhApplication.h"
#include "VhCommandNames.h"
#include "VhDataBase.h"
#include "VhError.h"

#include <exception>

namespace
{
constexpr int32_t GrowthStep = 10000;
constexpr int32_t NextCommand = 4700;
constexpr int32_t JumpCommand = 4702;
} // namespace

VhAppGuide::VhAppGuide() : VhCommObject(0, true)
{
    SetPartner(GetHandle());
    m_Panels.SetGrowthStep(GrowthStep);
}

VhAppGuide::~VhAppGuide()
{
    // Gives back the references that AddPanel took over. Without panels m_Last is -1 and the loop
    // does not run.
    for (int32_t i = 0; i <= m_Last && i < m_Panels.GetCount(); ++i)
        if (VhAppPanel* panel = m_Panels.GetAt(i)) panel->Release();
}

void VhAppGuide::Start(int32_t openCommand)
{
    // The window is opened before the panels are made, because a panel sends to it from its
    // constructor. CreatePanels has to add at least one panel: in an empty guide GetPanel(0)
    // throws VhIndexError.
    SendToUI(VhCommMessage(openCommand, 0, GetHandle(), VhString(""), 0));
    LoadGuideSettings();
    CreatePanels();
    m_Current = 0;
    GetPanel(0)->Activate();
    UpdateButtons();
}

void VhAppGuide::CreatePanels() {}

void VhAppGuide::AddPanel(VhAppPanel* panel)
{
    if (!panel) return;
    // The count before the append is the index of the new panel, so the first one makes m_Last 0.
    m_Last = m_Panels.GetCount();
    m_Panels.Append(panel);
}

VhAppPanel* VhAppGuide::GetPanel(int32_t index) const
{
    if (index < 0 || index > m_Last || index >= m_Panels.GetCount()) VH_THROW(VhIndexError);
    return m_Panels.GetAt(index);
}

VhAppPanel* VhAppGuide::CurrentPanel() const
{
    return GetPanel(m_Current);
}

void VhAppGuide::SendSupports(int32_t command, bool enabled)
{
    SendToUI(
        VhCommMessage(VhSupportsCommand, GetPartner(), command, VhString(enabled ? "1" : "0"), 0));
}

void VhAppGuide::UpdateButtons()
{
    // A button is enabled when its step leads to another page. On the first of three panels
    // PrevIndex() stays 0, which disables Back, and NextIndex() is 1, which enables Next.
    SendSupports(VhGuidePrevPanel, PrevIndex() != m_Current);
    SendSupports(NextCommand, NextIndex() != m_Current);
}

void VhAppGuide::LoadSettings(VhDataBase& settings)
{
    for (int32_t i = 0; i <= m_Last; ++i)
        GetPanel(i)->LoadSettings(settings);
}

void VhAppGuide::SaveSettings(VhDataBase& settings)
{
    for (int32_t i = 0; i <= m_Last; ++i)
        GetPanel(i)->SaveSettings(settings);
}

int32_t VhAppGuide::NextIndex()
{
    return m_Current < m_Last ? m_Current + 1 : m_Last;
}

int32_t VhAppGuide::PrevIndex()
{
    return m_Current > 0 ? m_Current - 1 : 0;
}

void VhAppGuide::GoTo(int32_t index)
{
    if (m_Last < 0 || index < 0 || index > m_Last) return;
    VhAppPanel* previous = m_Current >= 0 && m_Current <= m_Last ? GetPanel(m_Current) : nullptr;
    // Going to the current index skips the question and the deactivation and simply activates the
    // page again.
    if (index != m_Current && previous)
    {
        if (!previous->CanDeActivate(index > m_Current)) return;
        previous->Deactivate();
    }
    try
    {
        GetPanel(index)->Activate();
        // Moved only after Activate has succeeded, so in the handler below m_Current still names
        // the old page.
        m_Current = index;
    }
    catch (const VhError& error)
    {
        // The previous page comes back; the user still learns why the new one could not open,
        // unless it was cancelled.
        if (previous && previous != GetPanel(index)) previous->Activate();
        SendToUI(VhCommMessage(JumpCommand, GetPartner(), m_Current, VhString(""), 0));
        UpdateButtons();
        if (error.GetCode() == VhCancel) return;
        throw;
    }
    SendToUI(VhCommMessage(JumpCommand, GetPartner(), m_Current, VhString(""), 0));
    UpdateButtons();
}

void VhAppGuide::LoadGuideSettings()
{
    try
    {
        VhApplication* application = VhGetApplication();
        if (!application) return;
        VhDataBase* preferences = application->GetPreferences();
        VhDataBase* settings = preferences->GetOrCreateSubDataBase("GuideSettings", true);
        if (settings) LoadSettings(*settings);
    }
    catch (const VhError&)
    {
    }
}

void VhAppGuide::SaveGuideSettings()
{
    VhApplication* application = VhGetApplication();
    if (!application) return;
    VhDataBase* settings = new VhDataBase();
    try
    {
        SaveSettings(*settings);
    }
    catch (...)
    {
        // Needed only when saving fails; after a success the object goes to the preferences and is
        // not released here.
        settings->Release();
        throw;
    }
    application->GetPreferences()->SetSubDataBase("GuideSettings", settings, true);
}

int32_t VhAppGuide::HandleMessage(const VhCommMessage& message)
{
    switch (message.GetCommand())
    {
    case NextCommand:
        // The panel is asked before Commit, so a refusal leaves its input uncommitted. GoTo asks
        // again when the index changes, so CanDeActivate must bear two calls for one step.
        if (CurrentPanel()->CanDeActivate(true))
        {
            CurrentPanel()->Commit();
            GoTo(NextIndex());
        }
        break;
    case VhGuidePrevPanel:
        if (CurrentPanel()->CanDeActivate(false))
        {
            CurrentPanel()->Commit();
            GoTo(PrevIndex());
        }
        break;
    case JumpCommand:
        // The incoming value is a panel id, while the answer GoTo sends under the same command
        // carries an index. An unknown id changes no page.
        for (int32_t i = 0; i <= m_Last; ++i)
        {
            CurrentPanel()->Commit();
            if (GetPanel(i)->GetPanelId() == message.GetValue1())
            {
                GoTo(i);
                break;
            }
        }
        break;
    case VhCloseWindow:
        Close();
        break;
    default:
        break;
    }
    return 0;
}

void VhAppGuide::Close()
{
    // The user interface may confirm the close with one of its own inside the send.
    if (m_Closed) return;
    m_Closed = true;
    // Settings that cannot be saved must not keep the window open: it closes, then the user
    // hears why the settings were lost.
    std::exception_ptr saveError;
    try
    {
        SaveGuideSettings();
    }
    catch (...)
    {
        saveError = std::current_exception();
    }
    SendToUI(VhCommMessage(VhCloseWindow, GetPartner(), 0, VhString(""), 0));
    // This may delete the guide, so only the local saveError is used afterwards.
    Release();
    if (saveError) std::rethrow_exception(saveError);
}
