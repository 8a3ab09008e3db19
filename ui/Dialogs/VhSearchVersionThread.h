#pragma once

#include "VhFetchURL.h"
#include "VhString.h"
#include "VhThread.h"

#include <wx/dialog.h>

#include <functional>

class wxCloseEvent;
class wxKeyEvent;

// The small borderless window shown while the version file is fetched. Esc or closing it asks the
// search to stop.
class VhwxSearchProgressDialog : public wxDialog
{
public:
    explicit VhwxSearchProgressDialog(const VhString& text);

    void SetStopFunction(std::function<void()> stop) { m_Stop = std::move(stop); }

private:
    void OnCharHook(wxKeyEvent& event);
    void OnClose(wxCloseEvent& event);

    std::function<void()> m_Stop;
};

// The fetch of the version file in a thread of its own, so that the program stays responsive and
// the fetch can be stopped; its progress window shows meanwhile. A stop request ends the transfer
// at libcurl's next progress call, at the latest a second later. The window belongs to the main
// thread: made, shown, hidden and destroyed there, never touched by the body.
class VhSearchVersionThread : public VhThread
{
public:
    VhSearchVersionThread(const VhString& address, const VhFetchSettings& settings);
    ~VhSearchVersionThread() override;

    // Shows the progress window, then starts the body.
    void Start() override;
    // Hides the progress window, then asks the body to stop.
    void RequestStop() override;
    // The fetch; its error lands in the error record.
    void Run() override;

    // After the body's end: the text fetched, empty when none arrived, and why none did.
    const VhString& GetBody() const { return m_Body; }
    const VhString& GetFailure() const { return m_Failure; }
    VhwxSearchProgressDialog* GetProgressDialog() const { return m_Progress; }

private:
    VhString m_Address;
    VhFetchSettings m_Settings;
    VhString m_Body;
    VhString m_Failure;
    VhwxSearchProgressDialog* m_Progress;
};
