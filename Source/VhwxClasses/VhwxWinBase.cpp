/*
 * Links a toolkit window to its engine model through messages both ways and keeps its position and
 * size in the preferences. Closing can take a round trip: RequestClose asks the partner, and a
 * close message arriving in HandleMessage ends in CloseWindow. Geometry hangs on the window name,
 * which RestoreGeometry settles before it reads the stored value; move and size events write it
 * back from then on.
 */
#include "VhwxWinBase.h"

#include "VhCommandNames.h"
#include "VhwxApp.h"
#include "VhwxControlProxy.h"
#include "VhwxPrefs.h"
#include "VhwxUtils.h"

#include <wx/app.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>
#include <wx/window.h>

namespace
{
VhString GeometryKey(const wxWindow& window)
{
    return VhString("GUI/") + VhFromWxString(window.GetName());
}

// Up to four numbers; missing ones are 0.
void ApplyGeometryText(wxWindow* window, const VhString& geometry)
{
    int32_t numbers[4] = {};
    for (int32_t i = 0; i < 4; ++i)
        numbers[i] = geometry.GetToken(i).ToLong();
    VhApplyWindowRect(window, numbers[0], numbers[1], numbers[2], numbers[3]);
}

// The window of the message the engine handles; a weak reference, as handling it may close it.
wxWeakRef<wxWindow> g_AnsweredWindow;
} // namespace

long VhWindowBaseStyle(long style)
{
    return style & wxRESIZE_BORDER ? style | wxMINIMIZE_BOX | wxMAXIMIZE_BOX : style;
}

int32_t VhwxWinBase::SendToApp(const VhCommMessage& message)
{
    wxWindow* const before = g_AnsweredWindow.get();
    g_AnsweredWindow = GetWindow();
    const int32_t result = VhwxCommObject::SendToApp(message);
    g_AnsweredWindow = before;
    return result;
}

wxWindow* VhwxWinBase::GetAnsweredWindow()
{
    return g_AnsweredWindow.get();
}

void VhwxWinBase::Release()
{
    // With a count of 1 the call does nothing, so the base class never sees the last reference go.
    if (GetRefCount() > 1) VhwxCommObject::Release();
}

int32_t VhwxWinBase::HandleMessage(const VhCommMessage& message)
{
    // Must come first: past this test the window is known to exist.
    if (IsGoing()) return 0;
    wxWindow* window = GetWindow();
    const int32_t command = message.GetCommand();
    if (VhIsStandardDialogRequest(command))
    {
        // Requests for target 0 are the application's.
        if (message.GetTarget() != 0) RouteStandardDialog(message, window);
        return 0;
    }
    switch (command)
    {
    // Straight to CloseWindow: RequestClose would send the same command back to the partner.
    case VhCloseWindow:
    case VhQuit:
        CloseWindow();
        break;
    case VhGUISettings:
    {
        // "Main 10 20 300 200" splits into the name "Main" and the rest, which holds the four
        // numbers.
        const VhString text = message.GetText();
        int32_t position = 0;
        const VhString name = text.NextToken(position, false, " \t");
        ApplyGeometry(name, text.Mid(position));
        break;
    }
    default:
        break;
    }
    return 0;
}

bool VhwxWinBase::IsGoing()
{
    wxWindow* window = GetWindow();
    // A destroyed top-level window lives on until the application deletes it at idle time, so a
    // non-null pointer is not enough.
    return !window || window->IsBeingDeleted() ||
           (wxTheApp && wxTheApp->IsScheduledForDestruction(window));
}

void VhwxWinBase::SaveGeometry()
{
    wxWindow* window = GetWindow();
    if (!window) return;
    const wxPoint position = window->GetPosition();
    const wxSize size = window->GetSize();
    VhwxPrefs().SetValue(GeometryKey(*window),
                         VhString::Format(" %d %d %d %d", position.x, position.y, size.x, size.y));
}

void VhwxWinBase::SaveGeometryIfRestored()
{
    // Move and size events that come before RestoreGeometry would otherwise overwrite the stored
    // place before it is read.
    if (m_SavesGeometry) SaveGeometry();
}

VhwxWinBase* VhwxWinBase::RestoreGeometry(const VhString& name)
{
    wxWindow* window = GetWindow();
    if (!window)
    {
        m_SavesGeometry = true;
        return nullptr;
    }
    const VhString wanted = name.IsEmpty() ? VhFromWxString(window->GetName()) : name;
    if (!wanted.IsEmpty())
    {
        // Cleared first, so that the window does not find itself under the name.
        window->SetName(wxString());
        MakeUniqueName(wanted);
    }
    // Read under the final name: a second "Main" has become "Main-2" and has its own entry.
    const VhString geometry = VhwxPrefs().GetValue(GeometryKey(*window), VhString());
    if (geometry.IsEmpty())
        window->Centre(wxBOTH);
    else
        ApplyGeometryText(window, geometry);
    // Set after placing, so that on a first call the events this causes are not saved.
    m_SavesGeometry = true;
    return this;
}

void VhwxWinBase::ApplyGeometry(const VhString& name, const VhString& geometry)
{
    wxWindow* window = GetWindow();
    if (window && VhFromWxString(window->GetName()) == name) ApplyGeometryText(window, geometry);
}

void VhwxWinBase::MakeUniqueName(const VhString& text)
{
    wxWindow* window = GetWindow();
    if (!window) return;
    const VhString base = text.ReplaceChar(' ', '-');
    VhString candidate = base;
    for (int n = 2; n <= 999; ++n)
    {
        if (!wxWindow::FindWindowByName(VhToWxString(candidate))) break;
        // Tested in the next round: with "Tone-Curve" taken, "Tone-Curve-2" is tried, then
        // "Tone-Curve-3".
        candidate = VhString::Format("%s-%d", base.CStr(), n);
    }
    window->SetName(VhToWxString(candidate));
}

void VhwxWinBase::TranslateControl(int id)
{
    VhwxControlProxy control(GetWindow(), id);
    const VhString text = control.GetText();
    if (!text.IsEmpty()) control.SetLocalizedText(text, text);
}

void VhwxWinBase::RequestClose(wxCloseEvent&)
{
    // The event is not skipped, so the toolkit's default handler does not destroy the window while
    // the model decides.
    if (GetPartner() != 0)
        SendToApp(VhCommMessage(VhCloseWindow, GetPartner(), 0, VhString(), 0));
    else
        CloseWindow();
}

void VhwxWinBase::OnCommandClose(wxCommandEvent& event)
{
    if (event.GetId() != VhCloseWindow)
    {
        event.Skip();
        return;
    }
    wxCloseEvent close;
    RequestClose(close);
}

void VhwxWinBase::OnMove(wxMoveEvent& event)
{
    event.Skip();
    SaveGeometryIfRestored();
}

void VhwxWinBase::OnSize(wxSizeEvent& event)
{
    SaveGeometryIfRestored();
    // Skipping lets the toolkit's own size handling, such as sizer layout, still run.
    event.Skip();
}

void VhwxWinBase::RouteStandardDialog(const VhCommMessage& message, wxWindow*)
{
    VhCommMessage copy = message;
    // Target 0 marks the request as the application's; the other values stay.
    copy.Set(message.GetCommand(), 0, message.GetValue1(), message.GetText(), message.GetValue2());
    VhwxApp::GetInstance()->HandleStandardDialog(copy, GetWindow());
}

void VhwxWinBase::ShowHelp(const VhString& topic)
{
    SendToApp(VhCommMessage(VhHelp, 0, 0, topic, 0));
}

void VhwxWinBase::BindWindowEvents(wxWindow* window)
{
    // The handlers capture this object, so it must outlive the window's events; overrides in
    // derived classes are reached.
    window->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) { RequestClose(event); });
    window->Bind(wxEVT_MOVE, [this](wxMoveEvent& event) { OnMove(event); });
    window->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) { OnSize(event); });
}
