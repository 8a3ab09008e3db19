#include "VhSearchVersionThread.h"

#include "VhLanguage.h"
#include "VhwxUtils.h"

#include <wx/animate.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <utility>

namespace
{
enum
{
    kIdAnimation = 19000,
    kIdProgressText = 19001,
};
} // namespace

VhwxSearchProgressDialog::VhwxSearchProgressDialog(const VhString& text)
    : wxDialog(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
               wxSTAY_ON_TOP | wxNO_BORDER, "dialog")
{
    SetBackgroundColour(*wxWHITE);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* animation = new wxAnimationCtrl(this, kIdAnimation, wxNullAnimation, wxDefaultPosition,
                                          wxSize(24, 24), wxNO_BORDER, "animationctrl");
    if (wxFileName::FileExists("throbber.gif") && animation->LoadFile("throbber.gif"))
        animation->Play();
    row->Add(animation, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(new wxStaticText(this, kIdProgressText, VhToWxString(text), wxDefaultPosition,
                              wxDefaultSize, 0, "staticText"),
             0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    SetSizerAndFit(row);
    Layout();
    Bind(wxEVT_CHAR_HOOK, &VhwxSearchProgressDialog::OnCharHook, this);
    Bind(wxEVT_CLOSE_WINDOW, &VhwxSearchProgressDialog::OnClose, this);
}

void VhwxSearchProgressDialog::OnCharHook(wxKeyEvent& event)
{
    if (event.GetKeyCode() != WXK_ESCAPE)
    {
        event.Skip();
        return;
    }
    if (m_Stop) m_Stop();
}

void VhwxSearchProgressDialog::OnClose(wxCloseEvent& event)
{
    // The window stays until its thread goes; closing it only stops the search.
    if (event.CanVeto()) event.Veto();
    if (m_Stop) m_Stop();
}

VhSearchVersionThread::VhSearchVersionThread(const VhString& address,
                                             const VhFetchSettings& settings)
    : m_Address(address), m_Settings(settings),
      m_Progress(new VhwxSearchProgressDialog(VhLanguage::GetInstance()->Translate(
          "Searching for update ...", "Searching for update ...", false)))
{
    // The stop waits for the body without a bound: the transfer ends within its own limits.
    SetStopWait(int32_t(m_Settings.connectTimeoutMs + m_Settings.totalTimeoutMs + 5000));
    m_Settings.stopped = [this] { return IsStopRequested(); };
    m_Progress->SetStopFunction([this] { RequestStop(); });
    m_Progress->CentreOnScreen(wxBOTH);
    m_Progress->Layout();
    m_Progress->Refresh();
}

VhSearchVersionThread::~VhSearchVersionThread()
{
    // The body reads the members: it ends before they go.
    if (IsRunning())
    {
        VhThread::RequestStop();
        Stop();
    }
    m_Progress->SetStopFunction({});
    m_Progress->Destroy();
}

void VhSearchVersionThread::Start()
{
    m_Progress->Show();
    m_Progress->Update();
    VhThread::Start();
}

void VhSearchVersionThread::RequestStop()
{
    m_Progress->Hide();
    VhThread::RequestStop();
}

void VhSearchVersionThread::Run()
{
    if (IsStopRequested()) return;
    m_Body = VhFetchURL(m_Address, m_Settings, &m_Failure);
}
