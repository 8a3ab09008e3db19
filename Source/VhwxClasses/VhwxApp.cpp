/*
 * Stands between the toolkit's event loop and the engine. A timer hands the engine one queued
 * message per tick, or an idle message when none waits, and the engine's own messages come in
 * through HandleMessage, which translates, quits, sets the busy cursor or shows a standard dialog.
 * Answers go back as separate messages and not as return values. The instance, the busy depth and
 * the modal flag are shared by the whole program; while the flag is set, ticks send nothing.
 */
#include "VhwxApp.h"

#include "VhDataBase.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhErrorText.h"
#include "VhLanguage.h"
#include "VhwxEngine.h"
#include "VhwxRadioBoxDialog.h"
#include "VhwxUtils.h"
#include "VhwxWinBase.h"

#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <exception>
#include <memory>

namespace
{
VhwxApp* g_Instance = nullptr;
int32_t g_BusyDepth = 0;
bool g_Modal = false;

const int kTimerInterval = 250;
} // namespace

VhwxApp::VhwxApp() : VhCommObject(0, true)
{
    if (!g_Instance) g_Instance = this;
    // The program's endpoints send through the bound engine entries.
    VhCommSetSendFunctions(CallAppEntry, CallUIEntry);
    // A provisional owner until OnInit makes the application the owner; from then on the ticks
    // reach the handler bound below.
    m_Timer.SetOwner(&m_Timer, wxWindow::NewControlId());
    Bind(wxEVT_TIMER, &VhwxApp::SendNextQueuedMessage, this);
}

VhwxApp::~VhwxApp()
{
    m_Timer.Stop();
    if (m_DataBase) m_DataBase->Release();
    m_DataBase = nullptr;
    if (g_Instance == this) g_Instance = nullptr;
}

VhwxApp* VhwxApp::GetInstance()
{
    // The constructor stores the new object in g_Instance itself, so the result of new is not
    // needed here.
    if (!g_Instance) new VhwxApp;
    return g_Instance;
}

VhDataBase* VhwxApp::GetDataBase()
{
    // Created on first use; the application keeps its reference until its destructor releases it.
    if (!m_DataBase) m_DataBase = new VhDataBase;
    return m_DataBase;
}

bool VhwxApp::OnInit()
{
    m_Timer.SetOwner(this, wxWindow::NewControlId());
    m_Timer.Start(kTimerInterval, wxTIMER_CONTINUOUS);
    return true;
}

int VhwxApp::OnExit()
{
    m_Timer.Stop();
    return wxApp::OnExit();
}

bool VhwxApp::OnExceptionInMainLoop()
{
    VhString text;
    VhString logged;
    try
    {
        // Throws the exception now being handled once more to sort it by type, so this may only
        // run while one is active. VhError comes first because it has one text for the user and
        // another for the log.
        throw;
    }
    catch (const VhError& error)
    {
        text = VhErrorUserText(error);
        logged = error.GetMessage();
    }
    catch (const std::exception& error)
    {
        text = error.what();
    }
    catch (...)
    {
        text = "Unknown error";
    }
    VhDebugPrintf(3, "Event handler failed: %s\n", (logged.IsEmpty() ? text : logged).CStr());
    ShowMessageBox(nullptr, text, VhShowError, wxDefaultPosition, false);
    // True tells the toolkit to go on with the event loop instead of ending the program.
    return true;
}

void VhwxApp::SendNextQueuedMessage(wxTimerEvent&)
{
    // A skipped tick loses nothing: the messages stay queued for a later one.
    if (VhIsYielding() || g_Modal) return;
    VhCommMessage message(VhIdleMessage, 0, 0, VhString(), 0);
    if (m_Queue.GetCount() > 0)
    {
        message = m_Queue.GetAt(0);
        // Taken out before it is sent, so that a tick arriving during the send cannot deliver it
        // twice. With one message per tick, three queued messages need three ticks, about 750 ms.
        m_Queue.RemoveAt(0);
    }
    SendToApp(message);
}

void VhwxApp::SetUTF8Strings()
{
    VhLanguage::GetInstance()->SetTextEncoding(VhTextEncodingUTF8);
}

void VhwxApp::QueueMessage(const VhCommMessage& message)
{
    m_Queue.Append(message);
}

int32_t VhwxApp::HandleMessage(const VhCommMessage& message)
{
    switch (message.GetCommand())
    {
    case VhIdleMessage:
        VhSafeYield();
        break;
    case VhQuit:
        ExitMainLoop();
        break;
    case VhTranslate:
        SendToApp(
            VhCommMessage(VhTranslate, GetPartner(), 0, VhTranslateText(message.GetText()), 0));
        break;
    case VhCustomCmd:
        HandleCustomCommand(message.GetText());
        break;
    default:
        // A request addressed to a window is shown by that window.
        if (VhIsStandardDialogRequest(message.GetCommand()) && message.GetTarget() == 0)
            HandleStandardDialog(message, nullptr);
        break;
    }
    return 0;
}

// The commands here must match those that HandleStandardDialog handles; one missing here is never
// passed on by HandleMessage.
bool VhIsStandardDialogRequest(int32_t command)
{
    switch (command)
    {
    case VhInformationMessage:
    case VhShowAlert:
    case VhShowError:
    case VhAskYesNo:
    case VhAskOKCancel:
    case VhAskYesNoDefaultNo:
    case VhSelectSaveFile:
    case VhSelectLoadFile:
    case VhSelectLoadFiles:
    case VhSelectRadioBox:
    case VhShowNotification:
        return true;
    default:
        return false;
    }
}

void VhwxApp::HandleCustomCommand(const VhString& text)
{
    if (text == "BeginBusyCursor")
    {
        // Calls may nest, and only the outermost pair touches the cursor: begin, begin, end, end
        // gives depths 1, 2, 1, 0. A surplus end is ignored.
        if (++g_BusyDepth == 1) wxBeginBusyCursor(wxHOURGLASS_CURSOR);
    }
    else if (text == "EndBusyCursor")
    {
        if (g_BusyDepth > 0 && --g_BusyDepth == 0) wxEndBusyCursor();
    }
    else if (text == "SendIdle")
    {
        // Handled as a tick at the next pass of the event loop.
        wxTimerEvent event(m_Timer);
        // The handler is bound for any id, so it takes this event just like a real tick.
        event.SetId(0);
        AddPendingEvent(event);
    }
}

// Returns true only when the user answers OK or Yes to a question; messages, unknown kinds and
// boxes not shown give false.
bool VhwxApp::ShowMessageBox(wxWindow* parent, const VhString& text, int32_t kind,
                             const wxPoint& position, bool translate)
{
    const VhwxModalScope modal;
    const VhString message = translate ? VhTranslateText(text) : text;
    const char* captionKey = nullptr;
    long style = 0;
    bool showEmpty = true;
    switch (kind)
    {
    case VhInformationMessage:
        captionKey = "Information";
        style = wxOK | wxICON_INFORMATION;
        showEmpty = false;
        break;
    case VhShowAlert:
        captionKey = "Alert";
        style = wxOK | wxICON_EXCLAMATION;
        showEmpty = false;
        break;
    case VhShowError:
        captionKey = "Error";
        style = wxOK | wxICON_ERROR;
        showEmpty = false;
        break;
    case VhAskYesNo:
        captionKey = "Question";
        style = wxYES_NO | wxICON_QUESTION;
        break;
    case VhAskOKCancel:
        captionKey = "Question";
        style = wxOK | wxCANCEL | wxICON_QUESTION;
        break;
    case VhAskYesNoDefaultNo:
        captionKey = "Question";
        style = wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION;
        break;
    default:
        return false;
    }
    // An empty message is dropped, but an empty question is still asked, as its sender waits for
    // an answer.
    if (message.IsEmpty() && !showEmpty) return false;
    // A box of the application's own stands over the window whose request the engine answers,
    // such as a dialog over the main window, not under it.
    wxWindow* owner = parent ? parent : VhwxWinBase::GetAnsweredWindow();
    const int result =
        VhShowMessageBoxAt(owner, message, VhTranslateText(captionKey), style, position);
    // The result is compared with the wxID_ button ids, not with the wxOK and wxYES style flags,
    // which are other numbers.
    if (kind == VhAskOKCancel) return result == wxID_OK;
    if (kind == VhAskYesNo || kind == VhAskYesNoDefaultNo) return result == wxID_YES;
    return false;
}

void VhwxApp::Reply(int32_t target, int32_t value1, const VhString& text, int32_t value2)
{
    SendToApp(VhCommMessage(VhReply, target, value1, text, value2));
}

void VhwxApp::HandleStandardDialog(const VhCommMessage& message, wxWindow* parent)
{
    const VhwxModalScope modal;
    int32_t command = message.GetCommand();
    // A notification carries the kind of box in its first value. Only the three plain messages are
    // let through, since a question would need a reply to a target that this request has no room
    // for.
    if (command == VhShowNotification)
    {
        command = message.GetValue1();
        if (command != VhInformationMessage && command != VhShowAlert && command != VhShowError)
            return;
    }
    switch (command)
    {
    case VhInformationMessage:
    case VhShowAlert:
    case VhShowError:
    {
        VhString text = message.GetText();
        const int32_t code = message.GetValue1();
        // A message without text may give a number from 10000 to 19998 instead, which is then
        // translated and shown like any text.
        if (text.IsEmpty() && code >= 10000 && code <= 19998) text.SetLong(code);
        ShowMessageBox(parent, text, command);
        break;
    }
    case VhAskYesNo:
    case VhAskOKCancel:
    case VhAskYesNoDefaultNo:
    {
        const bool yes = ShowMessageBox(parent, message.GetText(), command);
        // In a question the first value names the target of the reply: 1 stands for Yes or OK, 0
        // for the rest.
        Reply(message.GetValue1(), yes ? 1 : 0, VhString(), 0);
        break;
    }
    case VhSelectSaveFile:
    case VhSelectLoadFile:
    case VhSelectLoadFiles:
        AnswerFileDialog(message, parent);
        break;
    case VhSelectRadioBox:
        AnswerRadioBox(message);
        break;
    default:
        break;
    }
}

void VhwxApp::AnswerFileDialog(const VhCommMessage& message, wxWindow* parent)
{
    const int32_t command = message.GetCommand();
    std::unique_ptr<wxFileDialog> dialog(
        command == VhSelectLoadFiles
            ? VhCreateFileDialog(parent, message.GetText(),
                                 wxFD_OPEN | wxFD_MULTIPLE | wxSTAY_ON_TOP)
            : VhCreateOpenSaveDialog(command == VhSelectSaveFile, message.GetText(), parent));
    if (dialog->ShowModal() != wxID_OK)
    {
        // On both paths the dialog is destroyed before the reply goes out, so it is gone while the
        // engine acts on the answer. The choice therefore has to be read out first.
        dialog.reset();
        Reply(message.GetValue1(), 0, VhString(), 0);
        return;
    }
    const VhFileDialogChoice choice = VhReadFileDialogChoice(*dialog);
    dialog.reset();
    VhString paths;
    for (size_t i = 0; i < choice.paths.size(); ++i)
    {
        // Two chosen files arrive as one text, such as "a.txt;b.txt", with the filter's index as
        // the second value.
        if (i > 0) paths += ";";
        paths += VhPathFromWxString(choice.paths[i]);
    }
    Reply(message.GetValue1(), 1, paths, choice.filterIndex);
}

void VhwxApp::AnswerRadioBox(const VhCommMessage& message)
{
    VhRefArray<VhString> choices;
    // The choices come as one text separated by tabs, and each is translated on its own. The reply
    // carries the chosen text and its index.
    message.GetText().Split(choices, '\t');
    for (int32_t i = 0; i < choices.GetCount(); ++i)
        choices[i] = VhTranslateText(choices.GetAt(i));
    std::unique_ptr<VhwxRadioBoxDialog> dialog(
        new VhwxRadioBoxDialog(choices, "test box", message.GetValue2(), wxSize(300, -1)));
    if (dialog->ShowModal() == wxID_OK)
        Reply(message.GetValue1(), 1, dialog->GetSelectedText(), dialog->GetSelection());
    else
        Reply(message.GetValue1(), 0, VhString(), 0);
}

int32_t VhwxApp::GetBusyDepth()
{
    return g_BusyDepth;
}

// Remembers the earlier state instead of simply clearing the flag at the end. When
// HandleStandardDialog calls ShowMessageBox, the inner scope puts back true and only the outer one
// false, so ticks stay blocked until the whole request is done.
VhwxModalScope::VhwxModalScope() : m_Saved(g_Modal)
{
    g_Modal = true;
}

VhwxModalScope::~VhwxModalScope()
{
    g_Modal = m_Saved;
}

bool VhwxApp::IsModal()
{
    return g_Modal;
}
