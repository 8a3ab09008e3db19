#pragma once

#include "VhCommMessage.h"
#include "VhCommandNames.h"
#include "VhCommObject.h"
#include "VhRefArray.h"
#include "VhString.h"

#include <wx/app.h>
#include <wx/gdicmn.h>
#include <wx/timer.h>

#include <cstdint>

class VhDataBase;
class wxWindow;

// Keeps the application's idle messages off for its scope, while a modal window's loop runs
// inside the handling of an engine message; nested scopes keep them off until the outermost
// one ends.
class VhwxModalScope
{
public:
    VhwxModalScope();
    ~VhwxModalScope();
    VhwxModalScope(const VhwxModalScope&) = delete;
    VhwxModalScope& operator=(const VhwxModalScope&) = delete;

private:
    bool m_Saved;
};

// The user-interface program's application: a toolkit application that is also the message
// endpoint for target 0. It answers the engine's requests for standard dialogs, keeps the queue
// of messages for the engine and sends one of them, or an idle message, every 250 ms.
class VhwxApp : public wxApp, public VhCommObject
{
public:
    VhwxApp();
    ~VhwxApp() override;

    // The first application constructed; a plain one is made when there is none.
    static VhwxApp* GetInstance();
    // Values the windows share, such as the edition flag "KelvanorOEM"; created on first use.
    VhDataBase* GetDataBase();

    // Starts the queue timer.
    bool OnInit() override;
    int OnExit() override;
    // An exception that leaves an event handler is shown as an error box, and the program goes on.
    bool OnExceptionInMainLoop() override;

    // One queued message, or an idle message, per timer tick; nothing while a dialog is open.
    virtual void SendNextQueuedMessage(wxTimerEvent& event);
    // Translations stay UTF-8.
    virtual void SetUTF8Strings();
    // Answers a standard-dialog request with exactly one reply where the request asks for one.
    virtual void HandleStandardDialog(const VhCommMessage& message, wxWindow* parent);
    virtual void QueueMessage(const VhCommMessage& message);
    int32_t HandleMessage(const VhCommMessage& message) override;

    // A message box of kind 1000 to 1004 or 1022; true when Yes or OK was chosen.
    bool ShowMessageBox(wxWindow* parent, const VhString& text, int32_t kind,
                        const wxPoint& position = wxDefaultPosition, bool translate = true);

    int32_t GetQueueCount() const { return m_Queue.GetCount(); }
    static int32_t GetBusyDepth();
    // True while a message box or standard dialog of the application is open.
    static bool IsModal();

private:
    void HandleCustomCommand(const VhString& text);
    void Reply(int32_t target, int32_t value1, const VhString& text, int32_t value2);
    void AnswerFileDialog(const VhCommMessage& message, wxWindow* parent);
    void AnswerRadioBox(const VhCommMessage& message);

    wxTimer m_Timer;
    VhRefArray<VhCommMessage> m_Queue;
    VhDataBase* m_DataBase = nullptr;
};

// The message boxes and file, choice and notification requests that the application or a window
// answers with a standard dialog.
bool VhIsStandardDialogRequest(int32_t command);
