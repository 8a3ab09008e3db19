/*
 * Connects the frame's window events to their handlers and passes them on to the page managers,
 * the task panel or OnCommand. Menu, hyperlink and banner clicks meet in OnCommand, so one place
 * acts on an id whatever control raised it. Size and sash changes request a layout and start
 * m_Timer, and OnTimer does the costlier work once they have settled. Members that may be null,
 * such as the panel and the banner, are tested before use.
 */
#include "VhwxPelto3Dlg.h"

#include "VhCommandNames.h"
#include "VhFileSpec.h"
#include "VhSystem.h"
#include "VhwxBannerPanes.h"
#include "VhwxBook.h"
#include "VhwxLayout.h"
#include "VhwxPelto3SlidePanel.h"
#include "VhwxUtils.h"

#include <wx/bmpbuttn.h>
#include <wx/hyperlink.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/splitter.h>

namespace
{
// Size and sash changes settle for this long before the frame timer's tick.
const int kSettleMilliseconds = 200;
const int kBatchOverview = 10528;

// Includes kBatchOverview, so the hyperlink and the hot area of the bottom banner lead to the same
// command.
const int kLinkIds[] = {10524, 10526, 10528, 25007, 25008};
} // namespace

void VhwxPelto3Dlg::BindEvents()
{
    // Every menu command and control event comes here, ahead of the frame's own menu handler.
    Bind(wxEVT_MENU, &VhwxPelto3Dlg::OnMenu, this);
    for (const auto type : {wxEVT_BUTTON, wxEVT_CHECKBOX, wxEVT_CHOICE, wxEVT_RADIOBUTTON,
                            wxEVT_RADIOBOX, wxEVT_SLIDER, wxEVT_COMBOBOX, wxEVT_TEXT})
        Bind(type, &VhwxPelto3Dlg::OnCommand, this);
    BindTypedNumberFields();
    Bind(wxEVT_ACTIVATE, &VhwxPelto3Dlg::OnActivate, this);
    Bind(wxEVT_TIMER, &VhwxPelto3Dlg::OnTimer, this, m_Timer.GetId());
    Bind(wxEVT_HYPERLINK, &VhwxPelto3Dlg::OnHyperlink, this);
    Bind(wxEVT_CHILD_FOCUS, &VhwxPelto3Dlg::OnChildFocus, this);
    for (const auto type : {wxEVT_SPLITTER_SASH_POS_CHANGED, wxEVT_SPLITTER_SASH_POS_CHANGING})
        Bind(type, &VhwxPelto3Dlg::OnSplitterSash, this, 10001);
    for (const int list : {10144, 10036})
        for (const auto type :
             {wxEVT_LIST_ITEM_SELECTED, wxEVT_LIST_ITEM_DESELECTED, wxEVT_LIST_ITEM_RIGHT_CLICK})
            Bind(type, &VhwxPelto3Dlg::OnListEvent, this, list);
    // The task panel stays as high as the page book, also when the menu bar settles later.
    if (m_PageBook && m_SlidePanel)
        m_PageBook->Bind(wxEVT_SIZE,
                         [this](wxSizeEvent& event)
                         {
                             // Skip lets the book handle its own size event as well; without it
                             // the pages would not be resized.
                             m_SlidePanel->SetPanelHeight(event.GetSize().y);
                             event.Skip();
                         });
    // The bottom banner hands its clicks to the frame.
    for (const auto type :
         {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
          wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_MOTION,
          wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW, wxEVT_MOUSEWHEEL})
        Bind(type, &VhwxPelto3Dlg::OnMouse, this);
}

void VhwxPelto3Dlg::OnMenu(wxCommandEvent& event)
{
    switch (event.GetId())
    {
    case 25001:
        OnOpenEditTargetsFolder(event);
        return;
    case 25002:
        OnOpenTestchartsFolder(event);
        return;
    case 5020:
        OnOpenReadme(event);
        return;
    case 25003:
        OnCheckForUpdate(event);
        return;
    default:
        // The ids above have handlers of their own; all other menu commands share the path of the
        // control events.
        OnCommand(event);
    }
}

void VhwxPelto3Dlg::OnActivate(wxActivateEvent& event)
{
    if (event.GetActive())
    {
        RefreshProfileLists();
        // With a page book, the panel is left alone on page 0 and slid in on the other pages. On
        // deactivation it is moved only when the frame itself is off the screen, so switching to
        // another window does not touch it.
        if (m_SlidePanel && (!m_PageBook || GetCurrentPage() != 0) &&
            m_SlidePanel->IsShownOnScreen())
            m_SlidePanel->Slide(false);
    }
    else if (m_SlidePanel && !IsShownOnScreen())
        m_SlidePanel->Slide(false);
    event.Skip();
}

void VhwxPelto3Dlg::OnCloseWindow(wxCloseEvent& event)
{
    ShowSlidePanel(false);
    m_Timer.Stop();
    // The engine unbinds the program while it quits, so the geometry is stored now.
    SaveGeometryIfRestored();
    SendToApp(VhCommMessage(VhQuit, 0, 0));
    // Where a veto is possible the frame stays alive after VhQuit has been sent, and its end is
    // left to the quitting program. If the close cannot be refused, the frame destroys itself.
    if (event.CanVeto())
        event.Veto();
    else
        Destroy();
}

void VhwxPelto3Dlg::OnMove(wxMoveEvent& event)
{
    if (m_SlidePanel) m_SlidePanel->FollowParent(event);
    event.Skip();
}

void VhwxPelto3Dlg::OnSize(wxSizeEvent& event)
{
    m_ProfileMgr.RequestLayout();
    // Starting again replaces a running countdown, so during a drag the tick comes 200 ms after
    // the last size event, not once per event.
    m_Timer.StartOnce(kSettleMilliseconds);
    if (m_SlidePanel) m_SlidePanel->FollowParent(event);
    if (GetCurrentPage() == 16)
        if (wxWindow* preview = FindWindow(10306)) VhLayoutAgain(preview->GetContainingSizer());
    VhwxWinBase::OnSize(event);
}

void VhwxPelto3Dlg::OnTimer(wxTimerEvent&)
{
    // Page 17 belongs to the batch list and page 18 to the profile manager, as in OnListEvent.
    if (GetCurrentPage() == 17) m_Batch.FitColumns();
    m_ProfileMgr.OnTimer();
    if (m_SlidePanel)
    {
        // The frame's size has settled: the panel takes its place beside it.
        wxSizeEvent settled(wxSize(0, 0));
        m_SlidePanel->FollowParent(settled);
    }
}

void VhwxPelto3Dlg::OnListEvent(wxListEvent& event)
{
    const int page = GetCurrentPage();
    if (page == 17)
        m_Batch.OnListEvent(event);
    else if (page == 18)
        m_ProfileMgr.OnListEvent(event);
}

void VhwxPelto3Dlg::OnMouse(wxMouseEvent& event)
{
    event.Skip();
    if (!event.LeftDown() || !m_BottomBanner) return;
    wxPoint point = event.GetPosition();
    if (event.GetEventObject() != m_BottomBanner)
    {
        auto* source = dynamic_cast<wxWindow*>(event.GetEventObject());
        // The hot area is in the banner's coordinates, so a point from another window is converted
        // by way of the screen. An event without a source window is taken to hold screen
        // coordinates already.
        point = m_BottomBanner->ScreenToClient(source ? source->ClientToScreen(point) : point);
    }
    if (!m_BottomBanner->GetHotRect(1).Contains(point)) return;
    wxCommandEvent command(wxEVT_MENU, kBatchOverview);
    command.SetEventObject(this);
    // Called directly rather than queued, so the command has run when this handler returns.
    OnCommand(command);
}

void VhwxPelto3Dlg::OnHyperlink(wxHyperlinkEvent& event)
{
    for (const int id : kLinkIds)
        if (event.GetId() == id)
        {
            // Returning without Skip marks the link as handled, which keeps the control from
            // opening its address in the browser. Links not in the list are skipped and get that
            // default.
            OnCommand(event);
            return;
        }
    event.Skip();
}

void VhwxPelto3Dlg::OnChildFocus(wxChildFocusEvent& event)
{
    m_ProfileMgr.OnChildFocus(event);
}

void VhwxPelto3Dlg::OnSplitterSash(wxSplitterEvent& event)
{
    m_ProfileMgr.RequestLayout();
    m_Timer.StartOnce(kSettleMilliseconds);
    event.Skip();
}

void VhwxPelto3Dlg::OnInternalIdle()
{
    // The toolkit does its own delayed work in this call, so it must stay. The rest runs in each
    // idle pass and should return quickly when nothing has changed.
    VhwxFrame::OnInternalIdle();
    // Layouts that settle later (menu bar, pages) move the home button without a frame event.
    if (m_SlidePanel) m_SlidePanel->FollowOwnerIfMoved();
    m_ProfileMgr.OnIdle();
    m_Batch.ShowPendingPopup();
}

void VhwxPelto3Dlg::SetButtonImage(int id, const VhString& fileName)
{
    auto* button = dynamic_cast<wxBitmapButton*>(FindWindow(id));
    if (!button) return;
    const VhFileSpec spec(fileName);
    // A missing file, an unreadable image or a control of another type leaves the button's present
    // picture in place.
    if (!VhSystem::FileExists(spec)) return;
    // Silences the toolkit's log messages until the function returns, so a damaged image brings up
    // no message box.
    wxLogNull quiet;
    wxImage image;
    // The type is fixed, so the PNG image handler must be registered before this is called, and
    // other formats are refused.
    if (!image.LoadFile(VhToWxString(spec.GetPath()), wxBITMAP_TYPE_PNG)) return;
    button->SetBitmapLabel(wxBitmap(image));
    button->Refresh();
    button->Layout();
}
